#pragma once
// kScribe: saves and loads object graphs through one call sequence. A
// persistent class names its fields one after another in
// scribecall_transcribe; the scribe writes them or reads them back by its
// mode. Values that something refers to get object ids, owned pointers are
// written as typed nested objects (re-created by class name through the class
// factories), plain references as object ids patched after the whole archive
// has been read. After a load every registered object gets its post-load
// call, last registered first.
//
// The persistent-class pattern:
//
//   void aThing::scribecall_transcribe(kScribe& scribe)
//   {
//       scribe.registerForPostLoad(*this);
//       const std::int32_t revision = scribe.transcribeRevision("aThing", 2, 1);
//       if (revision >= 1 && revision <= 2)
//           transcribe(scribe, revision); // scribe.transcribe("Position", m_position); ...
//   }
//
// Archives come from outside: every failure (a missing section, a truncated
// or malformed archive, an unknown class, a reference to an object of the
// wrong type) is recorded as a message and stops the pass; nothing is read
// past the archive's bytes. Callers test failed() after close(). The
// messages of an archive read from a file begin with the file's path.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Raw128.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/ScribeSystem/kScribeSystem_Archive.h"
#include "engine/ScribeSystem/kScribeSystem_Binary.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kScribe;
class kTextArchiveReader;

namespace kScribeImp
{
// One address per type: identifies the static type under which a value was
// read, so that a reference is only patched to an object of its own type.
template <class T>
inline constexpr char s_typeKey = 0;

template <class T>
inline const void* typeKey()
{
    return &s_typeKey<std::remove_cv_t<T>>;
}

// The number types an archive holds in place (see transcribe below).
template <class T>
inline constexpr bool isPlainNumber =
    std::is_same_v<T, bool> || std::is_same_v<T, char> || std::is_same_v<T, std::int16_t> ||
    std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::uint32_t> ||
    std::is_same_v<T, std::uint64_t> || std::is_same_v<T, float> || std::is_same_v<T, double>;

// Value types whose archive form is float sections alone, as binary word
// layouts: WORDS 4-byte words (the value's own section word first, then for
// each float its section word and its bits, with the section words of
// nested sections where they fall); VALUES marks the words that hold the
// floats, take() stores them. A run whose section words are all 0 is read in
// one step (kBinaryArchiveReader::takeQuietRun).
inline float floatAt(const char* words, int i)
{
    std::uint32_t bits;
    std::memcpy(&bits, words + 4 * i, 4);
    if constexpr (std::endian::native == std::endian::little)
        bits = __builtin_bswap32(bits);
    return std::bit_cast<float>(bits);
}

template <class T>
struct tFloatForm
{
    static constexpr int WORDS = 0;
};

// "X", "Y", "Z".
template <>
struct tFloatForm<kVectorF3>
{
    static constexpr int WORDS = 7;
    static constexpr std::uint32_t VALUES = 1u << 2 | 1u << 4 | 1u << 6;
    static void take(const char* w, kVectorF3& v)
    {
        v.x = floatAt(w, 2);
        v.y = floatAt(w, 4);
        v.z = floatAt(w, 6);
    }
};

// "X", "Y", "Z", "W" (and "R", "G", "B", "A", whose type takes them itself).
template <class T>
struct tFloatForm4
{
    static constexpr int WORDS = 9;
    static constexpr std::uint32_t VALUES = 1u << 2 | 1u << 4 | 1u << 6 | 1u << 8;
    static void take(const char* w, T& v)
    {
        v.x = floatAt(w, 2);
        v.y = floatAt(w, 4);
        v.z = floatAt(w, 6);
        v.w = floatAt(w, 8);
    }
};

template <>
struct tFloatForm<kVectorF4> : tFloatForm4<kVectorF4>
{
};

template <>
struct tFloatForm<kQuatF4> : tFloatForm4<kQuatF4>
{
};

template <>
struct tFloatForm<kColour> : tFloatForm4<kColour>
{
    static void take(const char* w, kColour& c)
    {
        c.r = floatAt(w, 2);
        c.g = floatAt(w, 4);
        c.b = floatAt(w, 6);
        c.a = floatAt(w, 8);
    }
};

// The section word, "Position" (its word and "X", "Y", "Z"), "Rotation"
// (its word and "X", "Y", "Z", "W") and "Scale".
template <>
struct tFloatForm<kTransform>
{
    static constexpr int WORDS = 19;
    static constexpr std::uint32_t VALUES =
        1u << 3 | 1u << 5 | 1u << 7 | 1u << 10 | 1u << 12 | 1u << 14 | 1u << 16 | 1u << 18;
    static void take(const char* w, kTransform& t)
    {
        t.x = floatAt(w, 3);
        t.y = floatAt(w, 5);
        t.z = floatAt(w, 7);
        t.rotation.x = floatAt(w, 10);
        t.rotation.y = floatAt(w, 12);
        t.rotation.z = floatAt(w, 14);
        t.rotation.w = floatAt(w, 16);
        t.scale = floatAt(w, 18);
    }
    // Tested on the values just taken, while they are still in registers:
    // read back from the object, the wide loads would wait for the narrow
    // stores that wrote it.
    static bool finite(const kTransform& t)
    {
        // One branch for the eight tests.
        int all = std::isfinite(t.x);
        all &= std::isfinite(t.y);
        all &= std::isfinite(t.z);
        all &= std::isfinite(t.rotation.x);
        all &= std::isfinite(t.rotation.y);
        all &= std::isfinite(t.rotation.z);
        all &= std::isfinite(t.rotation.w);
        all &= std::isfinite(t.scale);
        return all != 0;
    }
};

// The engine type record of class T, or null when T has none (or is only
// declared where this is instantiated).
template <class T>
inline const kTypeInfo* staticTypeInfo()
{
    if constexpr (requires { T::s_typeinfo; })
        return &T::s_typeinfo;
    else
        return nullptr;
}

// The dynamic type record of a value, or null.
template <class T>
inline const kTypeInfo* dynamicTypeInfo(const T& value)
{
    if constexpr (requires { value.typeinfo(); })
        return value.typeinfo();
    else
        return nullptr;
}
} // namespace kScribeImp

// A list of trivially copyable items that grows by blocks of BLOCK items and
// never moves them. A load adds an item or three per object: a contiguous
// list would copy all of them at every growth, into a block the heap clears
// first.
template <class T, std::int32_t BLOCK>
class ktBlockList
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>, "items are copied as bytes");
    static_assert(BLOCK > 0 && (BLOCK & (BLOCK - 1)) == 0, "blocks are indexed by shifts");

public:
    ktBlockList() = default;
    ktBlockList(const ktBlockList&) = delete;
    ktBlockList& operator=(const ktBlockList&) = delete;
    ~ktBlockList()
    {
        for (T* block : m_blocks)
            kMemorySystem::get().free(block);
    }

    std::int32_t getCount() const
    {
        return m_next ? m_before + BLOCK - static_cast<std::int32_t>(m_end - m_next) : 0;
    }
    const T& operator[](std::int32_t i) const
    {
        // Indexes are never negative: unsigned, the block and place are a
        // shift and a mask.
        const auto u = static_cast<std::uint32_t>(i);
        return m_blocks[static_cast<std::int32_t>(u / BLOCK)][u % BLOCK];
    }

    // Calls visit(item) for the items in order (FORWARD) or last first, as
    // long as it answers true; false when it stopped the walk. Before each
    // item, ahead(item) for the item AHEAD places further on in the walk
    // when it is in the same block: a walk that reaches memory through the
    // items asks for it before it needs it.
    template <bool FORWARD, std::int32_t AHEAD, class F, class A>
    bool visitAhead(F&& visit, A&& ahead) const
    {
        const std::int32_t blocks = m_blocks.getCount();
        const std::int32_t count = getCount();
        for (std::int32_t b = 0; b < blocks; ++b)
        {
            const std::int32_t block = FORWARD ? b : blocks - 1 - b;
            const T* items = m_blocks[block];
            const std::int32_t n = block == blocks - 1 ? count - block * BLOCK : BLOCK;
            for (std::int32_t i = 0; i < n; ++i)
            {
                if (i + AHEAD < n)
                    ahead(items[FORWARD ? i + AHEAD : n - 1 - i - AHEAD]);
                if (!visit(items[FORWARD ? i : n - 1 - i]))
                    return false;
            }
        }
        return true;
    }

    // False, nothing added, when no block can be had.
    bool add(const T& item)
    {
        if (m_next == m_end && !addBlock())
            return false;
        ::new (static_cast<void*>(m_next++)) T(item);
        return true;
    }

private:
    [[gnu::noinline]] bool addBlock()
    {
        if (m_blocks.getCount() == m_blocks.getCapacity() && !m_blocks.reserve(m_blocks.getCapacity() * 2 + 16))
            return false;
        void* block = kMemorySystem::get().malloc(sizeof(T) * BLOCK, 16, &m_blocks.getHeap());
        if (!block)
            return false;
        if (m_next)
            m_before += BLOCK;
        m_blocks.add(static_cast<T*>(block));
        m_next = static_cast<T*>(block);
        m_end = m_next + BLOCK;
        return true;
    }

    ktArray<T*> m_blocks;
    // The free part of the last block (both null before the first): an add
    // compares and moves one address.
    T* m_next = nullptr;
    T* m_end = nullptr;
    // The items in the blocks before the last.
    std::int32_t m_before = 0;
};

class kScribe
{
public:
    enum keScribeMode
    {
        BINARY_READ = 0,
        BINARY_WRITE = 1,
        TEXT_READ = 2,
        TEXT_WRITE = 3,
    };

    // Owned objects nested deeper than this fail the load (a corrupt archive
    // must not exhaust the stack).
    static constexpr std::int32_t MAX_OBJECT_DEPTH = 1024;

    // Creates the archive for the mode (on the heap that holds the scribe).
    // A reading scribe loads the file at once. A writing scribe saves to path
    // at close; with an empty path it keeps the bytes (getSavedBytes).
    kScribe(const kTokenPath& path, keScribeMode mode, bool swapBytes = false);
    // Reads an archive held in memory (the bytes are copied); read modes only.
    kScribe(std::int32_t size, const void* data, keScribeMode mode);
    // A writing scribe whose archive stays in memory.
    explicit kScribe(keScribeMode mode, bool swapBytes = false);
    kScribe(const kScribe&) = delete;
    kScribe& operator=(const kScribe&) = delete;
    ~kScribe();

    // Runs once: a writing scribe finalises and saves, a reading scribe
    // patches references and makes the post-load calls (both skipped after a
    // failure); then the archive is destroyed.
    void close();
    bool isClosed() const { return m_closed; }

    bool failed() const { return m_failed; }
    const ktArray<kString>& getErrorMessages() const { return m_errorMessages; }
    // Prints each message not printed before (from index from on, when
    // those before it are its owner's to report), once.
    void printErrorMessages(std::int32_t from = 0);
    void flagFailure(const kString& message);
    void missingTagFailure(const char* name);
    void objectInstantiateFailure(const kString& type, const kString& pool);
    // After a record's arrays that run in parallel have been read: when
    // their lengths differ, records "<record>: <n> <first> but <m> <second>
    // before <where>" and answers false (nothing may index one by the
    // other). True when writing or already failed.
    bool checkSameCount(const char* record, const char* first, std::int32_t firstCount, const char* second,
                        std::int32_t secondCount);
    // After a transform has been read: one holding a value that is not
    // finite (which no placement can be, and which would spread through
    // every position worked out from it) records "Transform <name> is not
    // finite before <where>" and answers false. True when writing or already
    // failed.
    bool checkFinite(const char* name, const kTransform& transform);

    bool isReading() const { return m_reader != nullptr; }
    bool isWriting() const { return m_writer != nullptr; }
    kABCArchiveReader* getReader() const { return m_reader; }
    // The reader when it is the binary one (null otherwise): reads through it
    // are direct calls the compiler can inline.
    kBinaryArchiveReader* getBinaryReader() const { return m_binaryReader; }
    kABCArchiveWriter* getWriter() const { return m_writer; }
    kABCArchive& getArchive() const { return *m_archive; }
    const kTokenPath& getPath() const { return m_path; }
    // The finished archive of an in-memory writing scribe, after close.
    const ktArray<char>& getSavedBytes() const { return m_savedBytes; }

    // Saving: remembers the section of the value at address (first
    // registration wins; null ignored).
    void registerSection(const void* address, std::int32_t section);
    // Saving: 0 for null, else the address's object id (new ids count up
    // from 1 in order of first request).
    std::int32_t getObjectOid(const void* address);
    // Loading: oid names the value at address (0 or null ignored; first
    // registration wins). typeKey and type describe the value for the
    // reference check: a reference is patched only to a value registered
    // with its own type key, or to an object whose type record derives from
    // the reference's.
    // (Most values are referenced by nothing: the test stays in the caller.)
    [[gnu::always_inline]] void registerObjectOid(std::int32_t oid, const void* address,
                                                  const void* typeKey = nullptr,
                                                  const kTypeInfo* type = nullptr)
    {
        if (oid != 0 && address) [[unlikely]]
            addLoadedObject(oid, address, typeKey, type);
    }
    // Loading: oid 0 nulls the slot at once, otherwise the slot is patched at
    // close with the value registered under oid (null when there is none).
    void registerReference(std::int32_t oid, void*& slot);
    template <class T>
    void registerReference(std::int32_t oid, T*& slot);
    void registerForPostLoad(kScribable& object)
    {
        if (!m_postLoad.add(&object))
            outOfMemoryReading();
    }

    // Writes the class's current revision, or reads the stored one and
    // checks it against [minimum, current].
    std::int32_t transcribeRevision(const char* className, std::int32_t current, std::int32_t minimum)
    {
        // Most classes were saved at their current revision.
        // (A failure halts the binary reader: the quick read then fails.)
        if (m_binaryReader && m_binaryReader->takeRevisionIf(current))
            return current;
        return readRevision(className, current, minimum);
    }

    // A named value: value types are written in place; a pointer is an owned
    // object (owned true) or a reference. The owned flag also applies to the
    // pointer elements of arrays.
    template <class T>
    void transcribe(const char* name, T& value, bool owned = false);
    // transcribe() of a value that is no handle.
    template <class T> void transcribePlain(const char* name, T& value, bool owned);

    template <class T>
    void saveObject(const char* name, T& value, bool owned = false);
    template <class T>
    void loadObject(const char* name, T& value, bool owned = false);
    template <class T>
    void savePointer(const char* name, T*& p);
    template <class T>
    void loadPointer(const char* name, T*& p);
    // The new object's registration and transcription (loadPointer).
    template <class T>
    void transcribeOwned(T*& p, void* object, std::int32_t oid);
    // References need no more than a declaration of T.
    template <class T>
    void saveReference(const char* name, T*& p);
    template <class T>
    void loadReference(const char* name, T*& p);
    template <class T>
    void transcribeReference(const char* name, T*& p)
    {
        if (m_writer)
            saveReference(name, p);
        else
            loadReference(name, p);
    }
    // A reference kept as a handle (a class that names what it refers to as
    // tReferenceTo and is made from its address): the same archive form as a
    // reference; when loading, the handle is made once the whole archive is
    // read, and stays null when the id names nothing.
    template <class H> void transcribeHandleReference(const char* name, H& handle);

    // A named section whose content is what content() transcribes; no object
    // id is kept for it. For temporaries and for views of fields.
    template <class F>
    void transcribeSection(const char* name, F&& content);
    // transcribe() of a temporary: the section is not registered, so no
    // reference can be patched to it.
    template <class T>
    void transcribeUnregistered(const char* name, T& value);

    // Turns a reader error into a failure; false when there was one.
    bool checkReader() { return !m_reader || !m_reader->hasError() || reportReaderError(); }

private:
    // The type key and type record of registered values and of references;
    // a load meets only a few distinct ones, so its lists name them by their
    // index in m_kinds and stay 16 bytes an item.
    struct tKind
    {
        const void* typeKey;
        const kTypeInfo* type;
    };
    struct tLoadedObject
    {
        const void* address;
        std::int32_t oid;
        std::int32_t kind;
    };
    // A pointer slot of any type takes the address's bits as they are (an
    // object is registered and referenced by the address of its own type).
    struct tPendingReference
    {
        void* slot;
        std::int32_t oid;
        std::int32_t kind;
    };
    // A handle to make from the value of oid once the archive is read.
    struct tPendingHandle
    {
        void* handle;
        void (*make)(void* handle, const void* address);
        std::int32_t oid;
        std::int32_t kind;
    };
    void queueHandle(std::int32_t oid, void* handle, void (*make)(void*, const void*), const void* typeKey,
                     const kTypeInfo* type);

    void createArchive(keScribeMode mode, bool swapBytes);
    // The failure for the reader's error (once); false.
    bool reportReaderError();
    // Opens a section for loading; records the failure and answers false
    // when it is missing or the archive is broken.
    bool openForLoad(const char* name, std::int32_t& oid)
    {
        const bool opened = m_binaryReader ? m_binaryReader->openSection(name, oid) : m_reader->openSection(name, oid);
        return (opened && !m_reader->hasError()) || openFailed(name, opened);
    }
    // The failures of a section that did not open (or a broken archive); false.
    bool openFailed(const char* name, bool opened);
    // Closes a section being read (the binary form has nothing to close).
    void closeForLoad(const char* name)
    {
        if (!m_binaryReader)
            m_reader->closeSection(name);
    }
    [[gnu::noinline]] void addLoadedObject(std::int32_t oid, const void* address, const void* typeKey,
                                           const kTypeInfo* type)
    {
        const std::int32_t kind = kindOf(typeKey, type);
        if (kind >= 0)
            addLoaded(oid, address, kind);
    }
    [[gnu::always_inline]] void addLoaded(std::int32_t oid, const void* address, std::int32_t kind)
    {
        // Saved archives number their values 1, 2, 3 ... in the order they
        // are read back: then the value of id n is item n - 1.
        m_loadedDense = m_loadedDense && oid == m_loadedObjects.getCount() + 1;
        if (!m_loadedObjects.add(tLoadedObject{address, oid, kind}))
            outOfMemoryReading();
    }
    // The index of (typeKey, type) in m_kinds, added when new; -1 (the
    // failure recorded) when the table cannot grow.
    [[gnu::noinline]] std::int32_t kindOf(const void* typeKey, const kTypeInfo* type);
    [[gnu::noinline]] void outOfMemoryReading();
    // transcribeRevision() past its fast path.
    std::int32_t readRevision(const char* className, std::int32_t current, std::int32_t minimum);
    // transcribe() past its fast path: the section of any kind of value.
    // Kept out of line so that transcribe() stays small enough to inline.
    template <class T>
    [[gnu::noinline]] void transcribeValue(const char* name, T& value, bool owned);
    // Most sections of a binary archive hold one number: the section word
    // and the number are taken together. False, nothing read, when the
    // reader is not the binary one or the section is not all there (the
    // caller then reads step by step and reports where it broke off).
    template <class T>
    [[gnu::always_inline]] bool takeBinaryValue(T& value)
    {
        std::int32_t oid = 0;
        if (!m_binaryReader || !m_binaryReader->takeValueSection(oid, value))
            return false;
        registerObjectOid(oid, &value, kScribeImp::typeKey<T>(), nullptr);
        return true;
    }
    // An owned object that names the class and heap of the owned object
    // before it (most do): made by the kept create function on the kept
    // heap and transcribed, its names compared where they lie instead of
    // read out. False, nothing read, when its header is not the kept one (or
    // it would nest too deeply): loadPointer then reads it step by step.
    template <class T>
    [[gnu::noinline]] bool takeKeptOwned(T*& p)
    {
        std::int32_t oid = 0;
        if (!m_binaryReader || m_objectDepth >= MAX_OBJECT_DEPTH ||
            !m_binaryReader->takeOwnedHeader(oid, m_loadHeader, m_loadHeaderLength))
            return false;
        p = static_cast<T*>(m_loadCreate(*m_loadHeap));
        if (!p) [[unlikely]]
        {
            objectInstantiateFailure(kString(m_loadTypeToken.str()), m_loadHeapName);
            return true;
        }
        if (oid != 0) [[unlikely]]
            addLoaded(oid, p, m_loadOwnerKind);
        ++m_objectDepth;
        p->scribecall_transcribe(*this);
        --m_objectDepth;
        checkReader(); // the binary form has no section end to read
        return true;
    }
    bool openForLoad(const char* name, std::int32_t& oid, kString& type, kString& pool);
    // typeKey and type are those of the slot's pointee type: the one decides
    // the other, so the kind of the last key serves a run of references of
    // one type.
    void queueReference(std::int32_t oid, void* slot, const void* typeKey, const kTypeInfo* type)
    {
        if (typeKey != m_referenceKey) [[unlikely]]
        {
            const std::int32_t kind = kindOf(typeKey, type);
            if (kind < 0)
                return;
            m_referenceKey = typeKey;
            m_referenceKind = kind;
        }
        if (!m_references.add(tPendingReference{slot, oid, m_referenceKind}))
            outOfMemoryReading();
    }
    void finalizeSave();
    void finalizeLoad();
    // Whether the value registered as target may fill the pending slot (its
    // type is the slot's or derives from it; the kinds differ): false, the
    // failure recorded, when not.
    [[gnu::noinline]] bool referenceFits(const tPendingReference& pending, const tLoadedObject& target);
    // The token of a class name read for an owned object. Archives name the
    // same few classes object after object: the last one is kept, so most
    // objects compare the name instead of interning it again.
    const kToken& typeToken(const kString& type)
    {
        const std::int32_t n = m_loadTypeToken.length();
        if (n > type.length() || std::memcmp(type.c_str(), m_loadTypeToken.str(), static_cast<std::size_t>(n)) != 0 ||
            type.c_str()[n] != '\0')
        {
            m_loadTypeToken = kToken(type);
            m_loadCreate = nullptr;
        }
        return m_loadTypeToken;
    }
    // The heap named pool. Archives name the same heap object after object:
    // the last one found is kept for the pass (no heap is destroyed while an
    // archive is being read into it).
    kABCHeap* loadHeap(const kString& pool)
    {
        if (m_loadHeap && pool.length() == m_loadHeapName.length() &&
            std::memcmp(pool.c_str(), m_loadHeapName.c_str(), static_cast<std::size_t>(pool.length())) == 0)
            return m_loadHeap;
        kABCHeap* heap = kMemorySystem::get().getHeap(pool.c_str());
        m_loadHeap = heap && m_loadHeapName.set(pool) ? heap : nullptr;
        return heap;
    }
    // The stored form of the names of an owned object whose class and heap
    // were found (the kept create function and heap): the next object that
    // names them is compared with it where it lies.
    void keepOwnedHeader(const kString& type, const kString& pool)
    {
        const std::int32_t n = 8 + type.length() + pool.length();
        if (!m_loadCreate || n > static_cast<std::int32_t>(sizeof m_loadHeader) || type.length() == 0 ||
            pool.length() == 0)
            return;
        char* out = m_loadHeader;
        for (const kString* name : {&type, &pool})
        {
            const auto length = static_cast<std::uint32_t>(name->length());
            const unsigned char bytes[4] = {static_cast<unsigned char>(length >> 24),
                                            static_cast<unsigned char>(length >> 16),
                                            static_cast<unsigned char>(length >> 8),
                                            static_cast<unsigned char>(length)};
            std::memcpy(out, bytes, 4);
            std::memcpy(out + 4, name->c_str(), static_cast<std::size_t>(length));
            out += 4 + length;
        }
        m_loadHeaderLength = n;
    }
    // A new object of the class named type from factory on heap (null as
    // kFactory::create answers). The create function found for the kept name
    // is kept with it: a name keeps its function once registered.
    void* createObject(const kFactory& factory, const kString& type, kABCHeap& heap)
    {
        const kToken& name = typeToken(type);
        if (!m_loadCreate || m_loadFactory != &factory)
        {
            m_loadFactory = &factory;
            m_loadCreate = factory.getCreateFunction(name);
        }
        return m_loadCreate ? m_loadCreate(heap) : nullptr;
    }

    // Saving: every (address, section) in registration order; sorted by
    // address once, at finalisation, where only the referenced addresses are
    // looked up (a fixed-size hash map would make large saves quadratic).
    ktArray<ktPair<const void*, std::int32_t>> m_sections;
    ktHashMap<const void*, std::int32_t, 1, 31, 32> m_objectIds;
    // Loading: every (oid, value) in registration order, sorted by oid once
    // the whole archive has been read.
    ktBlockList<tLoadedObject, 256> m_loadedObjects;
    bool m_loadedDense = true;
    ktBlockList<tPendingReference, 256> m_references;
    ktBlockList<tPendingHandle, 64> m_handles;
    ktBlockList<kScribable*, 1024> m_postLoad;
    ktArray<tKind> m_kinds;
    // The key whose kind m_referenceKind is (none at first: the key of no
    // type).
    const void* m_referenceKey = &m_referenceKey;
    std::int32_t m_referenceKind = -1;
    kTokenPath m_path;
    bool m_closed = false;
    bool m_failed = false;
    bool m_readerErrorReported = false;
    // The first failure is followed by a message naming the path (an
    // archive loaded from a file).
    bool m_namePath = false;
    std::int32_t m_objectDepth = 0;
    ktArray<kString> m_errorMessages;
    // How many of the messages printErrorMessages has dealt with.
    std::int32_t m_printedErrorMessages = 0;
    kString m_loadType;
    kString m_loadPool;
    kToken m_loadTypeToken;
    kString m_loadHeapName;
    kABCHeap* m_loadHeap = nullptr;
    const kFactory* m_loadFactory = nullptr;
    kFactory::tCreateFunction m_loadCreate = nullptr;
    // The static type under which the kept header was read (its type key)
    // and the type record of what the kept create function makes.
    const void* m_loadOwnerKey = nullptr;
    std::int32_t m_loadOwnerKind = -1;
    // The names of the last owned object as stored (m_loadHeaderLength
    // bytes, 0 when none is kept).
    char m_loadHeader[96];
    std::int32_t m_loadHeaderLength = 0;
    ktArray<char> m_savedBytes;
    kABCArchive* m_archive = nullptr;
    kABCArchiveReader* m_reader = nullptr;
    kBinaryArchiveReader* m_binaryReader = nullptr;
    kTextArchiveReader* m_textReader = nullptr;
    kABCArchiveWriter* m_writer = nullptr;
};

// The content of one value of each kind.
namespace kScribeImp
{
template <class V>
inline void streamValue(kScribe& s, V& v)
{
    if (kBinaryArchiveReader* binary = s.getBinaryReader())
        binary->stream(v);
    else
        s.getArchive().stream(v);
}

inline void transcribe(kScribe& s, bool& v, bool) { streamValue(s, v); }
inline void transcribe(kScribe& s, char& v, bool) { streamValue(s, v); }
inline void transcribe(kScribe& s, std::int16_t& v, bool) { streamValue(s, v); }
inline void transcribe(kScribe& s, std::int32_t& v, bool) { streamValue(s, v); }
inline void transcribe(kScribe& s, std::uint16_t& v, bool) { streamValue(s, v); }
inline void transcribe(kScribe& s, std::uint32_t& v, bool) { streamValue(s, v); }
inline void transcribe(kScribe& s, std::uint64_t& v, bool) { streamValue(s, v); }
inline void transcribe(kScribe& s, kRaw128& v, bool) { streamValue(s, v); }
inline void transcribe(kScribe& s, float& v, bool) { streamValue(s, v); }
inline void transcribe(kScribe& s, double& v, bool) { streamValue(s, v); }
inline void transcribe(kScribe& s, kString& v, bool) { streamValue(s, v); }

// "String": the token's text.
void transcribe(kScribe& s, kToken& token, bool);
// "Path": the path's text with '\' separators.
void transcribe(kScribe& s, kTokenPath& path, bool);
// "X", "Y", "Z" (and "W").
void transcribe(kScribe& s, kVectorF3& v, bool);
void transcribe(kScribe& s, kVectorF4& v, bool);
void transcribe(kScribe& s, kQuatF4& q, bool);
// "R", "G", "B", "A".
void transcribe(kScribe& s, kColour& c, bool);
// "Position" (a kVectorF3), "Rotation" (a kQuatF4), "Scale".
void transcribe(kScribe& s, kTransform& t, bool);

// Whether an array or map of count items fits the rest of the archive, and
// room for them; records the failure otherwise.
bool prepareCount(kScribe& s, std::int32_t count, std::int32_t sectionsPerItem);
void outOfMemory(kScribe& s);

// "Count", then Count sections "Item". Reading sets the count first.
template <class T>
void transcribe(kScribe& s, ktArray<T>& array, bool owned)
{
    std::int32_t count = array.getCount();
    s.transcribeUnregistered("Count", count);
    if (s.failed())
        return;
    if (s.isReading())
    {
        if (!prepareCount(s, count, 1))
            return;
        if (!array.setCount(count))
        {
            outOfMemory(s);
            return;
        }
    }
    for (std::int32_t i = 0; i < array.getCount() && !s.failed(); ++i)
        s.transcribe("Item", array[i], owned);
}

// "Count", then per entry "Key" (a kToken) and "Data" (a kString), in the
// map's iteration order. Reading inserts Count entries (an existing key keeps
// its text). Any map of tokens to strings that answers as the hash maps do.
template <class MAP>
    requires std::is_same_v<typename MAP::tPair, ktKeyPair<kToken, kString>>
void transcribe(kScribe& s, MAP& map, bool)
{
    std::int32_t count = static_cast<std::int32_t>(map.getCount());
    s.transcribeUnregistered("Count", count);
    if (s.failed())
        return;
    if (s.isWriting())
    {
        static_assert(requires(typename MAP::iterator it) { ++it; }, "only iterable maps are archived");
        for (auto it = map.begin(); it != map.end() && !s.failed(); ++it)
        {
            kToken key = it->key();
            s.transcribeUnregistered("Key", key);
            s.transcribe("Data", it->data());
        }
        return;
    }
    if (!prepareCount(s, count, 2))
        return;
    for (std::int32_t i = 0; i < count && !s.failed(); ++i)
    {
        kToken key;
        s.transcribeUnregistered("Key", key);
        if (s.failed())
            return;
        if (map.exists(key))
        {
            kString ignored;
            s.transcribeUnregistered("Data", ignored);
            continue;
        }
        // The text is read into its entry (texts can be long: no copy of
        // it); an entry whose text could not be read is taken out again.
        const auto entry = map.insert(key, kString());
        if (entry == map.end())
        {
            outOfMemory(s);
            return;
        }
        s.transcribeUnregistered("Data", entry->data());
        if (s.failed())
            map.remove(key);
    }
}

// A class: its scribecall_transcribe, or for plain value classes their
// transcribe(kScribe&).
template <class T>
void transcribe(kScribe& s, T& value, bool)
{
    if constexpr (requires { value.scribecall_transcribe(s); })
        value.scribecall_transcribe(s);
    else if constexpr (requires { value.transcribe(s); })
        value.transcribe(s);
    else
        static_assert(sizeof(T) == 0, "no archive form for this type (a `long` is std::int32_t in archives)");
}
} // namespace kScribeImp

// ---------------------------------------------------------------------------

template <class T>
inline void kScribe::registerReference(std::int32_t oid, T*& slot)
{
    if (oid == 0)
    {
        slot = nullptr;
        return;
    }
    queueReference(oid, &slot, kScribeImp::typeKey<T>(), kScribeImp::staticTypeInfo<T>());
}

template <class T>
inline void kScribe::transcribe(const char* name, T& value, bool owned)
{
    if constexpr (requires { typename T::tReferenceTo; })
        transcribeHandleReference(name, value);
    else
        transcribePlain(name, value, owned);
}

template <class T>
[[gnu::always_inline]] inline void kScribe::transcribePlain(const char* name, T& value, bool owned)
{
    // The quick reads below need no failure test: a failure halts the binary
    // reader, and transcribeValue() tests for it.
    if constexpr (kScribeImp::isPlainNumber<T>)
    {
        // Most fields are one number: taken here, in the caller, so that a
        // run of them costs a range check and a load each.
        if (takeBinaryValue(value))
            return;
    }
    else if constexpr (kScribeImp::tFloatForm<T>::WORDS > 0)
    {
        // Vectors, quaternions, colours and transforms: one range check for
        // the whole value when nothing refers to any part of it.
        using tForm = kScribeImp::tFloatForm<T>;
        const char* words = m_binaryReader ? m_binaryReader->takeQuietRun<tForm::WORDS, tForm::VALUES>() : nullptr;
        if (words)
        {
            tForm::take(words, value);
            if constexpr (std::is_same_v<T, kTransform>)
                if (!tForm::finite(value)) [[unlikely]]
                    checkFinite(name, value);
            return;
        }
    }
    else if constexpr (std::is_same_v<T, kString>)
    {
        std::int32_t oid = 0;
        if (m_binaryReader && m_binaryReader->takeStringSection(oid, value))
        {
            registerObjectOid(oid, &value, kScribeImp::typeKey<T>(), nullptr);
            return;
        }
    }
    else if constexpr (std::is_pointer_v<T>)
    {
        // A reference is its section word alone: the object id, taken here.
        std::int32_t oid = 0;
        if (!owned && m_binaryReader && m_binaryReader->takeSectionWord(oid))
        {
            value = nullptr;
            registerReference(oid, value);
            return;
        }
        if constexpr (requires { std::remove_pointer_t<T>::getFactory(); })
        {
            // The rest of the owned path is a call of its own: a reference
            // field of the same pointer type inlines without its weight.
            if (owned && m_loadOwnerKey == kScribeImp::typeKey<std::remove_pointer_t<T>>() && takeKeptOwned(value))
                return;
        }
    }
    transcribeValue(name, value, owned);
    if constexpr (std::is_same_v<T, kTransform>)
        checkFinite(name, value);
}

template <class T>
void kScribe::transcribeValue(const char* name, T& value, bool owned)
{
    if (m_failed)
        return;
    if constexpr (std::is_pointer_v<T>)
    {
        using tPointee = std::remove_pointer_t<T>;
        if constexpr (requires { tPointee::getFactory(); })
        {
            if (owned)
            {
                if (m_writer)
                    savePointer(name, value);
                else
                    loadPointer(name, value);
                return;
            }
        }
        else if (owned)
        {
            // Only classes with a factory can be owned through an archive.
            flagFailure(kString("Cannot own an object of this type: ") + name);
            return;
        }
        transcribeReference(name, value);
    }
    else if (m_writer)
        saveObject(name, value, owned);
    else
        loadObject(name, value, owned);
}

template <class T>
void kScribe::saveObject(const char* name, T& value, bool owned)
{
    if (m_failed || !m_writer)
        return;
    registerSection(&value, m_writer->createSection(name));
    kScribeImp::transcribe(*this, value, owned);
    m_writer->closeSection(name);
}

template <class T>
void kScribe::loadObject(const char* name, T& value, bool owned)
{
    if (m_failed || !m_reader)
        return;
    if constexpr (kScribeImp::isPlainNumber<T>)
    {
        if (takeBinaryValue(value))
            return;
    }
    std::int32_t oid = 0;
    if (!openForLoad(name, oid))
        return;
    registerObjectOid(oid, &value, kScribeImp::typeKey<T>(), kScribeImp::dynamicTypeInfo(value));
    kScribeImp::transcribe(*this, value, owned);
    if (checkReader() && !m_failed)
        closeForLoad(name);
}

template <class T>
void kScribe::savePointer(const char* name, T*& p)
{
    if (m_failed || !m_writer)
        return;
    const kString type(p ? tessan_typename(p) : "NULL");
    const kString pool(p ? kMemorySystem::get().whatHeap(p)->getName() : "");
    registerSection(p, m_writer->createSection(name, type, pool));
    if (p)
        p->scribecall_transcribe(*this);
    m_writer->closeSection(name);
}

template <class T>
void kScribe::loadPointer(const char* name, T*& p)
{
    if (m_failed || !m_reader)
        return;
    p = nullptr;
    std::int32_t oid = 0;
    // Read into the scribe's own strings, whose blocks serve object after
    // object; only used before the object's own transcription (which may
    // load nested objects through them).
    kString& type = m_loadType;
    kString& pool = m_loadPool;
    m_loadHeaderLength = 0;
    if (!openForLoad(name, oid, type, pool))
        return;
    // The text up to its first NUL is "NULL" (as a C-string comparison).
    if (type.length() >= 4 && std::memcmp(type.c_str(), "NULL", 5) == 0)
    {
        closeForLoad(name);
        return;
    }
    if (m_objectDepth >= MAX_OBJECT_DEPTH)
    {
        flagFailure(kString("Objects nested too deeply at ") + m_reader->where());
        return;
    }
    kABCHeap* heap = loadHeap(pool);
    void* object = heap ? createObject(T::getFactory(), type, *heap) : nullptr;
    if (!object)
    {
        objectInstantiateFailure(type, pool);
        return;
    }
    if (m_binaryReader && heap == m_loadHeap)
    {
        // Every object the kept create function makes is of this object's
        // class: its type record serves them all.
        keepOwnedHeader(type, pool);
        m_loadOwnerKind = kindOf(kScribeImp::typeKey<T>(), kScribeImp::dynamicTypeInfo(*static_cast<T*>(object)));
        m_loadOwnerKey = m_loadOwnerKind >= 0 ? kScribeImp::typeKey<T>() : nullptr;
    }
    transcribeOwned(p, object, oid);
    if (checkReader() && !m_failed)
        closeForLoad(name);
}

template <class T>
void kScribe::transcribeOwned(T*& p, void* object, std::int32_t oid)
{
    p = static_cast<T*>(object);
    registerObjectOid(oid, p, kScribeImp::typeKey<T>(), kScribeImp::dynamicTypeInfo(*p));
    ++m_objectDepth;
    p->scribecall_transcribe(*this);
    --m_objectDepth;
}

template <class T>
void kScribe::saveReference(const char* name, T*& p)
{
    if (m_failed || !m_writer)
        return;
    m_writer->createSection(name, getObjectOid(p));
    m_writer->closeSection(name);
}

template <class T>
void kScribe::loadReference(const char* name, T*& p)
{
    if (m_failed || !m_reader)
        return;
    p = nullptr;
    std::int32_t oid = 0;
    if (!openForLoad(name, oid))
        return;
    registerReference(oid, p);
    closeForLoad(name);
}

template <class H> void kScribe::transcribeHandleReference(const char* name, H& handle)
{
    using tTarget = typename H::tReferenceTo;
    if (m_failed)
        return;
    if (m_writer)
    {
        m_writer->createSection(name, getObjectOid(handle.get()));
        m_writer->closeSection(name);
        return;
    }
    if (!m_reader)
        return;
    handle = H();
    std::int32_t oid = 0;
    if (!openForLoad(name, oid))
        return;
    if (oid != 0)
        queueHandle(
            oid, &handle,
            [](void* slot, const void* address)
            { *static_cast<H*>(slot) = H(static_cast<tTarget*>(const_cast<void*>(address))); },
            kScribeImp::typeKey<tTarget>(), kScribeImp::staticTypeInfo<tTarget>());
    closeForLoad(name);
}

template <class F>
void kScribe::transcribeSection(const char* name, F&& content)
{
    if (m_failed)
        return;
    if (m_writer)
    {
        m_writer->createSection(name);
        content();
        m_writer->closeSection(name);
        return;
    }
    std::int32_t oid = 0;
    if (!openForLoad(name, oid))
        return;
    content();
    if (checkReader() && !m_failed)
        closeForLoad(name);
}

template <class T>
void kScribe::transcribeUnregistered(const char* name, T& value)
{
    transcribeSection(name, [&] { kScribeImp::transcribe(*this, value, false); });
}
