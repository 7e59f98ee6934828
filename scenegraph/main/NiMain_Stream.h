#pragma once
// NiStream: reads a scene file (NIF) from memory or disc into a graph of
// scene-graph objects and writes one back.
//
// Loading runs three passes over the file's object list: every object reads
// its own record (queueing the link IDs of the objects it refers to), then
// resolves those links in the same order, then finishes itself. The file
// comes from outside, so every count, length and index it holds is checked
// against what it can describe: a record that would read past the data, an
// index beyond its table or a record that disagrees with the size table
// refuses the file with CORRUPT_FILE and a message naming the offset.
// Update, save, clone, compare and release passes recurse down node trees
// and along controller chains, so once linked a graph nested deeper than
// MAX_NODE_DEPTH or holding a chain longer than MAX_CONTROLLER_CHAIN is
// refused the same way before anything walks it.
//
// Byte order: the header's numbers are little-endian; the body follows the
// file's endian byte. Saving writes the newest version with a big-endian
// body. A graph whose file the loader would refuse (more strings or object
// groups than a file can hold, or nesting deeper than the limits above) is
// refused before anything is written, with BEYOND_LIMITS and the reason as
// the last error.
//
// A load may also run on a thread of its own (BackgroundLoadBegin). Between
// objects it looks at the background state: a pause request suspends the
// loading thread until BackgroundLoadResume, a cancel request ends the load
// with false and nothing loaded. While it runs, the stream belongs to the
// loading thread: its owner uses only the BackgroundLoad operations until
// BackgroundLoadFinish has answered. Destroying the stream cancels a load
// still running and waits for its thread first; a class derived from
// NiStream finishes its background load in its own destructor (the thread
// calls the stream's virtual operations). The scene-graph allocator is in
// shared use from the start of the loading thread to its end, so that the
// loader and the thread that started it allocate side by side.
#include <atomic>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "platform/Threads/plThreads_Semaphore.h"
#include "scenegraph/main/NiMain_FixedString.h"
#include "scenegraph/main/NiMain_Object.h"
#include "scenegraph/main/NiMain_PointerIndex.h"
#include "scenegraph/main/NiMain_TArray.h"
#include "scenegraph/main/NiMain_TMap.h"
#include "scenegraph/main/NiMain_TexturePalette.h"
#include "scenegraph/system/NiSystem_BinaryStream.h"
#include "scenegraph/system/NiSystem_CriticalSection.h"
#include "scenegraph/system/NiSystem_Thread.h"

class NiSearchPath;

class NiStream : public NiMemObject
{
public:
    using CreateFunction = NiObject* (*)(const NiMemObject* owner);
    using PostProcessFunction = void (*)(NiStream&, NiObject*);

    // Last-error codes. 1 to 6 are the format's own refusals; the others
    // refuse data that breaks the format's limits.
    enum ErrorCode : std::uint32_t
    {
        STREAM_OKAY = 0,
        FILE_NOT_LOADED = 1,
        NOT_NIF_FILE = 2,
        OLDER_VERSION = 3,
        LATER_VERSION = 4,
        NO_CREATE_FUNCTION = 5,
        ENDIAN_MISMATCH = 6,
        CORRUPT_FILE = 7,
        OUT_OF_MEMORY = 8,
        // A save refused because its file would break the limits the
        // loader holds files to (the message says which).
        BEYOND_LIMITS = 9,
    };

    static constexpr std::uint32_t NULL_LINKID = 0xFFFFFFFFu;
    static constexpr unsigned int MAX_ERROR_MESSAGE = 1024;
    static constexpr unsigned int MAX_FILE_NAME = 1024;
    static constexpr unsigned int MAX_HEADER_LINE = 128;
    static constexpr unsigned int MAX_CLASS_NAME = 256;
    static constexpr std::uint32_t MAX_STRINGS = 0xFFFFu;
    static constexpr std::uint32_t MAX_GROUPS = 0xFFFEu;
    static constexpr unsigned int LOADER_BUCKETS = 59;
    static constexpr unsigned int FILE_BUFFER_SIZE = 32768;
    // The deepest node tree (a root is level 1) and the longest controller
    // chain a file may describe: far beyond any real scene, far below what
    // the recursive passes can take on the stack.
    static constexpr unsigned int MAX_NODE_DEPTH = 512;
    static constexpr unsigned int MAX_CONTROLLER_CHAIN = 512;
    static constexpr const char* HEADER_LINE = "SceneGraph File Format, Version 20.2.1.7\n";

    static constexpr std::uint32_t GetVersion(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
    {
        return (a << 24) | (b << 16) | (c << 8) | d;
    }
    static constexpr std::uint32_t ms_uiNifMinVersion = 0x04020100u;  // 4.2.1.0
    static constexpr std::uint32_t ms_uiNifMaxVersion = 0x14020107u;  // 20.2.1.7
    static constexpr std::uint32_t ms_uiNifMinUserDefinedVersion = 0;
    static constexpr std::uint32_t ms_uiNifMaxUserDefinedVersion = 0;
    static constexpr std::uint32_t ms_kestruneVersion = 0x14020107u;  // 20.2.1.7
    static constexpr std::uint32_t GetKestruneVersion() { return ms_kestruneVersion; }

    explicit NiStream(const NiMemObject* owner = nullptr);
    virtual ~NiStream();
    NiStream(const NiStream&) = delete;
    NiStream& operator=(const NiStream&) = delete;

    // --- loading and saving ---
    virtual bool Load(const char* path);
    virtual bool Save(const char* path);
    // The buffer is read in place (not copied).
    virtual bool Load(char* buffer, int size);
    // A new buffer from the scene-graph allocator (the caller frees it with
    // _NiFree) and its size.
    virtual bool Save(char*& buffer, int& size);
    virtual bool Load(NiBinaryStream* stream);
    virtual bool Save(NiBinaryStream* stream);
    // Called on the loading thread when a background load has ended, before
    // BackgroundLoadFinish can answer.
    virtual void BackgroundLoadOnExit() {}

    // --- loading on a thread of its own ---
    enum BackgroundLoadState : std::uint32_t
    {
        BACKGROUND_IDLE = 0,
        BACKGROUND_CANCEL = 2,
        BACKGROUND_PAUSE = 3,
        BACKGROUND_PAUSED = 4,
    };
    // Starts loading the file at path, or the byte stream (which must stay
    // usable until the load ends), on a new thread. False when a background
    // load has not been finished yet, the byte stream is not usable or no
    // thread can be made.
    bool BackgroundLoadBegin(const char* path);
    bool BackgroundLoadBegin(NiBinaryStream* stream);
    // Asks the load to pause before its next object (without waiting; the
    // loading thread itself may ask). Nothing without a load running.
    void BackgroundLoadPause();
    // Waits until the load is paused or has ended; answers whether it is
    // paused.
    bool BackgroundLoadWaitUntilPaused();
    // Lets a paused load go on, or withdraws a pause not yet taken.
    void BackgroundLoadResume();
    // Asks the load to end with false and nothing loaded (a paused one is
    // resumed to end).
    void BackgroundLoadCancel();
    // Waits for the end of the background load, releases its thread and
    // answers its result; false when none was begun. A paused load is
    // resumed first.
    bool BackgroundLoadFinish();
    // Begun and not yet finished (it may have ended already).
    bool IsBackgroundLoadActive() const { return m_pkThread != nullptr; }
    // The load has ended: BackgroundLoadFinish answers without waiting.
    bool IsBackgroundLoadDone() const { return m_kBackgroundDone.getCount() > 0; }
    BackgroundLoadState GetBackgroundLoadState() const
    {
        return static_cast<BackgroundLoadState>(m_uiBackgroundState.load(std::memory_order_acquire));
    }
    // The loading thread of the load begun and not finished, or null.
    NiThread* GetBackgroundThread() const { return m_pkThread; }

    // The body of the loading thread.
    class BackgroundLoadProcedure : public NiThreadProcedure
    {
    public:
        explicit BackgroundLoadProcedure(NiStream* stream) : m_pkStream(stream) {}
        ~BackgroundLoadProcedure() override = default;
        unsigned int ThreadProcedure(void* argument) override;

    private:
        NiStream* m_pkStream;
    };

    // Releases the top-level objects, the string table and the record sizes.
    void RemoveAllObjects();
    // Appends a root to save.
    void InsertObject(NiObject* object);
    unsigned int GetTopLevelObjectCount() const { return m_kTopObjects.GetSize(); }
    NiObject* GetTopLevelObjectAt(unsigned int i) const { return m_kTopObjects.GetAt(i); }
    // Where top-level object i's record starts in the loaded file, so that
    // a reader refusing what the file holds can say where; 0 for an object
    // that was inserted rather than loaded.
    unsigned int GetTopLevelObjectOffset(unsigned int i) const
    {
        return i < m_kTopObjectOffsets.GetAllocatedSize() ? m_kTopObjectOffsets.GetAt(i) : 0u;
    }

    // --- services of LoadBinary / LinkObject ---
    void ReadLinkID();
    // Reads a count and that many link IDs; answers the count.
    unsigned int ReadMultipleLinkIDs();
    void SetNumberOfLinkIDs(unsigned int count);
    NiObject* GetObjectFromLinkID();
    unsigned int GetNumberOfLinkIDs();
    void LoadFixedString(NiFixedString& string);
    void LoadCStringAsFixedString(NiFixedString& string);
    NiObjectGroup* GetGroupFromID(unsigned int id);
    unsigned int GetIDFromGroup(NiObjectGroup* group) const;
    std::uint32_t GetFileVersion() const { return m_uiNifFileVersion; }
    // The allocation owner handed to every object made for the file.
    const NiMemObject* GetOwner() const { return m_pkOwner; }
    std::uint32_t GetUserDefinedVersion() const { return m_uiNifFileUserDefinedVersion; }
    // During a load: the object at the load position becomes object; the
    // object being loaded is released and must not be touched afterwards.
    virtual void ChangeObject(NiObject* object);
    // The create function registered under the name, called with owner;
    // null when the name is not registered.
    static NiObject* CreateObjectByRTTI(const NiMemObject* owner, const char* className);

    // Values in the stream's byte order. A read that runs past the data
    // marks the load as corrupt, zero-fills what it could not read and
    // answers false; reads after that read nothing.
    template <class T>
    bool Read(T& value)
    {
        return ReadArray(&value, 1);
    }
    template <class T>
    bool ReadArray(T* values, unsigned int count);
    bool ReadBool(bool& value);
    // Plain bytes, never swapped.
    bool ReadBytes(void* data, unsigned int bytes);
    template <class T>
    void Write(const T& value)
    {
        WriteArray(&value, 1);
    }
    template <class T>
    void WriteArray(const T* values, unsigned int count);
    void WriteBool(bool value);
    void WriteBytes(const void* data, unsigned int bytes);

    // Bytes between the read position and the end of the data (as much as
    // an unsigned can say when the stream does not know its end).
    unsigned int GetBytesLeft() const;
    // Whether count elements of elementSize bytes can still be in the data;
    // marks the load as corrupt when not. Call it before allocating for a
    // count read from the file.
    bool CheckCount(std::uint64_t count, std::uint64_t elementSize, const char* what);
    // Marks the load as corrupt (the first reason is kept).
    void SetCorrupt(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetOutOfMemory();
    bool HasReadFailed() const { return m_bReadFailed; }

    // --- services of RegisterStreamables / SaveBinary ---
    // The string is borrowed until the save ends: it must be one that a
    // registered object keeps (its name, its file name).
    virtual bool RegisterFixedString(const NiFixedString& string);
    virtual bool RegisterSaveObject(NiObject* object);
    virtual unsigned int GetLinkIDFromObject(const NiObject* object) const;
    virtual void SaveLinkID(const NiObject* object);
    // Starts fetching what registering or saving a link to the object will
    // read (the object, and its place in the index when the save numbers
    // there): an object about to register or save several links fetches
    // them all first.
    void FetchLink(const NiObject* object) const
    {
        if (object)
        {
            __builtin_prefetch(object);
            m_kObjectIndex.Fetch(object);
        }
    }
    void SaveFixedString(const NiFixedString& string);
    void SaveCStringAsFixedString(const NiFixedString& string);

    // --- errors ---
    std::uint32_t GetLastError() const { return m_uiLastError; }
    const char* GetLastErrorMessage() const { return m_acLastErrorMessage; }
    const char* GetFileName() const { return m_acFileName; }
    NiSearchPath* GetSearchPath() const { return m_pkSearchPath; }

    // --- textures ---
    void SetTexturePalette(NiTexturePalette* palette);
    NiTexturePalette* GetTexturePalette() const { return m_spTexturePalette; }
    void SetTexture(const char* name, NiTexture* texture);
    NiTexture* GetTexture(const char* name, NiTexture* ignore) const;

    // Flags an old AV-object record leaves for the record that follows it.
    std::uint16_t GetAVObjectFlags() const { return m_usNiAVObjectFlags; }
    void SetAVObjectFlags(std::uint16_t flags) { m_usNiAVObjectFlags = flags; }
    // The flags word an old property record leaves for its subclass.
    std::uint16_t GetPropertyFlags() const { return m_usNiPropertyFlags; }
    void SetPropertyFlags(std::uint16_t flags) { m_usNiPropertyFlags = flags; }

    // --- the loader registry ---
    static bool RegisterLoader(const char* className, CreateFunction function);
    static void UnregisterLoader(const char* className);
    static bool IsLoaderRegistered(const char* className);
    static void _SDMInit(const NiMemObject* owner);
    static void _SDMShutdown();

    static NiCriticalSection ms_kCleanupCriticalSection;

protected:
    virtual bool LoadHeader();
    virtual void SaveHeader();
    virtual bool LoadStream();
    virtual bool SaveStream();
    virtual void RegisterObjects();
    virtual bool LoadTopLevelObjects();
    virtual void SaveTopLevelObjects();
    virtual bool LoadObject();
    virtual unsigned int PreSaveObjectSizeTable();
    virtual void SaveObjectSizeTable(unsigned int position);
    virtual bool LoadObjectSizeTable();

    bool LoadRTTI();
    bool LoadFixedStringTable();
    bool LoadObjectGroups();
    void SaveRTTI();
    void SaveFixedStringTable();
    void UpdateObjectGroups();
    // Registers the objects reachable from the top-level list and checks the
    // file they would make against the limits of the loader. False, with
    // BEYOND_LIMITS and the reason as the last error and nothing registered,
    // when the loader would refuse that file.
    bool RegisterAndCheckSave();
    // After registering: about how many bytes the file will take (at most
    // a gigabyte).
    unsigned int EstimateSaveSize() const;
    // Releases the registered objects and empties the save's registries.
    void EndSave();
    // The link ID of a registered object; NULL_LINKID for null or for an
    // object not registered.
    std::uint32_t LinkIDOf(const NiObject* object) const
    {
        if (!object)
            return NULL_LINKID;
        // 0, not registered, gives NULL_LINKID.
        if (m_eLinks == LINKS_IN_OBJECTS)
            return object->m_uiSaveLink - 1u;
        unsigned int id = 0;
        return m_kObjectIndex.Lookup(object, id) ? id : NULL_LINKID;
    }
    // Ends the numbering of the registered objects before the object list
    // lets go of them: clears the link fields this stream set and gives the
    // fields back for the next save; empties the index, the records of the
    // registered objects and the class table.
    void ForgetSaveLinks();
    // Appends the record of the object just registered (or of a loaded
    // object that the list still holds before it): where its strings'
    // registrations begin, and what the class table and the group table
    // will need of it, asked while the object is at hand. False when
    // memory runs out.
    bool NoteRegistered(NiObject* object, std::uint32_t firstString);
    // The object's class index in the class table (with 0x8000 when it may
    // be skipped), its class added to the table when new.
    std::uint16_t ClassIndexOf(NiObject* object);
    // Whether the registered object with link ID id had a group.
    bool IsGrouped(std::uint32_t id) const
    {
        return id < m_kRegistered.m_uiCount && m_kRegistered.m_pData[id].m_bGrouped;
    }
    // Empties the string index and what RegisterFixedString answered.
    void ForgetSaveStrings();
    // Gives the strings registered since the last call their indices in
    // the string table, adding the new ones to it.
    void NumberRegisteredStrings();
    // A string table entry: length, then the characters (0 for null).
    void SaveStringRecord(const char* handle);
    // The passes over the registered objects (and the strings) go in
    // registration order, which is not the order they lie in memory: each
    // pass fetches the object some places ahead while it works on this one,
    // or a large graph costs a miss to memory per object per pass.
    static constexpr std::uint32_t FETCH_LEAD = 32;
    void FetchObjectAhead(std::uint32_t i) const
    {
        if (i + FETCH_LEAD >= m_kObjects.GetSize())
            return;
        // A loaded list has empty slots (objects of classes skipped).
        const NiObject* ahead = m_kObjects.GetAt(i + FETCH_LEAD);
        if (const auto* object = reinterpret_cast<const char*>(ahead))
        {
            __builtin_prefetch(object);
            __builtin_prefetch(object + 64);
            __builtin_prefetch(object + 128);
            __builtin_prefetch(object + 192);
            __builtin_prefetch(object + 256);
        }
    }
    // A string's count and length lie just before its characters.
    void FetchStringAhead(std::uint32_t i) const
    {
        if (i + FETCH_LEAD < m_kSaveStrings.m_uiCount)
            __builtin_prefetch(m_kSaveStrings.m_pData[i + FETCH_LEAD] - 8);
    }
    void FreeLoadData();
    // Attaches a usable byte stream as the input of a load; false otherwise.
    bool AttachInput(NiBinaryStream* stream);
    // Makes the loading thread and starts it; false when it cannot be made.
    bool StartBackgroundLoad();
    // Ends the allocator's shared use that StartBackgroundLoad began.
    void EndSharedAllocation();
    // The background check before an object or after a pass: a pause
    // request pauses (DoThreadPause); answers false when cancel is to be
    // tested here and was requested.
    bool BackgroundCheck(bool testCancel);
    // Marks the load paused and suspends the loading thread until it is
    // resumed. A load on its caller's thread cannot be suspended: the
    // request is dropped.
    void DoThreadPause();
    void SetLastError(std::uint32_t code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Turns the reason of a failed read into the stream's last error.
    void ReportReadFailure(unsigned int object);
    // After linking: refuses (CORRUPT_FILE, naming the first object found
    // too deep) a node tree deeper than MAX_NODE_DEPTH or a controller
    // chain longer than MAX_CONTROLLER_CHAIN. Walks without recursion.
    bool CheckNesting();
    // The first object of the list, in list order, that lies deeper than
    // MAX_NODE_DEPTH in a node tree or starts a chain longer than
    // MAX_CONTROLLER_CHAIN, nested as the list's file nests it: when saving,
    // only links between registered objects count, as the file holds no
    // other. False when there is none. Walks without recursion.
    struct DeepNesting
    {
        std::uint32_t m_uiObject;
        // Levels down to the object, or controllers in the chain.
        std::uint32_t m_uiSize;
        bool m_bChain;
        const char* m_pcName; // a node tree's object, "" when unnamed
    };
    bool FindDeepNesting(bool saving, DeepNesting& found) const;
    // On a refusal, while the object list still holds every object: cuts
    // child and next-controller links so that releasing the list never
    // recurses down a deep graph.
    void UnlinkLoadedObjects();

private:
    // A queue of plain values that doubles when full; emptying keeps the
    // storage.
    template <class T>
    struct PlainQueue
    {
        T* m_pData = nullptr;
        std::uint32_t m_uiCapacity = 0;
        std::uint32_t m_uiCount = 0;
        std::uint32_t m_uiRead = 0;
    };
    using LinkQueue = PlainQueue<std::uint32_t>;
    template <class T>
    bool Push(PlainQueue<T>& queue, const T& value);
    bool Pop(LinkQueue& queue, std::uint32_t& value);

    NiTPrimitiveArray<NiObjectGroup*> m_kGroups;
    std::uint32_t m_uiNifFileVersion;
    std::uint32_t m_uiNifFileUserDefinedVersion;
    char m_acFileName[MAX_FILE_NAME];
    std::uint8_t m_ucSaveByteOrder;
    std::uint8_t m_ucFileByteOrder;
    NiSearchPath* m_pkSearchPath;
    NiTLargeObjectArray<NiObjectPtr> m_kObjects;
    NiTLargePrimitiveArray<unsigned int> m_kObjectSizes;
    NiTLargePrimitiveArray<unsigned int> m_kObjectOffsets;    // while loading: each record's start
    NiTLargePrimitiveArray<unsigned int> m_kTopObjectOffsets; // beside m_kTopObjects
    NiTLargeObjectArray<NiObjectPtr> m_kTopObjects;
    NiTLargeObjectArray<NiFixedString> m_kFixedStrings;
    NiBinaryStream* m_pkIstr;
    NiBinaryStream* m_pkOstr;
    LinkQueue m_kLinkIDs;
    LinkQueue m_kLinkIDCounts;
    // The save registry: object -> link ID. A save looks every object and
    // link up in it, so it is kept where the look-up costs no more for a
    // large graph than for a small one: in the objects themselves (each
    // object's link field, touched as the object registers, and read when
    // its owner's record is written, next to when the object's own record
    // is), for one save at a time in the process. A save that starts while
    // another one holds the fields keeps its numbers in the open-addressing
    // index instead (never a map of a fixed bucket count, whose chains grow
    // with the graph).
    enum : std::uint8_t
    {
        LINKS_UNDECIDED,
        LINKS_IN_OBJECTS,
        LINKS_IN_INDEX,
    };
    std::uint8_t m_eLinks = LINKS_UNDECIDED;
    static inline std::atomic<bool> ms_bObjectLinksTaken{false};
    NiPointerIndex m_kObjectIndex;
    NiTexturePalettePtr m_spTexturePalette;
    std::uint16_t m_usNiAVObjectFlags;
    std::uint16_t m_usNiPropertyFlags = 0;
    unsigned int m_uiLoad;
    unsigned int m_uiLink;
    unsigned int m_uiPostLink;
    std::uint32_t m_uiLastError;
    char m_acLastErrorMessage[MAX_ERROR_MESSAGE];
    const NiMemObject* m_pkOwner;

    // Sizes of the file's object groups (entry 0 unused); a group's block
    // is made when the first object asks for it.
    NiTLargePrimitiveArray<unsigned int> m_kGroupSizes;
    // Handle -> index into m_kSaveStrings while saving.
    NiPointerIndex m_kStringIndices;
    // Each RegisterFixedString call, in call order, with the string's index
    // once numbered: an object's record saves its strings in about the
    // order it registered them, so SaveFixedString finds them here, read in
    // order from where its object's registration began, instead of at
    // random places of the index (which answers when the next one is
    // another string).
    struct RegisteredString
    {
        const char* m_pcHandle;
        std::uint32_t m_uiIndex;
    };
    PlainQueue<RegisteredString> m_kRegisteredStrings;
    std::uint32_t m_uiStringsNumbered = 0;
    // The save's string table, in order of first appearance. The strings
    // are borrowed: a string registered belongs to a registered object (its
    // name, its file name), which the save holds until it ends, when the
    // table is emptied; borrowing spares each string a count taken and
    // given back at a random place of memory.
    PlainQueue<const char*> m_kSaveStrings;
    // Per registered object, by link ID, what the passes after registering
    // would otherwise fetch each object again for: the class table, the
    // group table, the strings' starting place.
    struct RegisteredObject
    {
        std::uint32_t m_uiFirstString;
        std::uint16_t m_usClass;
        bool m_bGrouped;
    };
    PlainQueue<RegisteredObject> m_kRegistered;
    // The class table being built: the names in order of first appearance,
    // and the class records met so far with their entries (one name may
    // have several records).
    struct RegisteredClass
    {
        const NiRTTI* m_pkClass;
        std::uint16_t m_usIndex;
    };
    PlainQueue<const char*> m_kClassNames;
    PlainQueue<RegisteredClass> m_kClasses;
    // The next of m_kRegisteredStrings the record being written may save.
    std::uint32_t m_uiNextString = NULL_LINKID;
    // Set once the objects of the coming save are registered and checked.
    bool m_bSaveRegistered = false;
    unsigned int m_uiInputEnd;
    bool m_bReadFailed;
    bool m_bOutOfMemory;
    bool m_bWriteFailed;
    char m_acReadFailure[MAX_ERROR_MESSAGE];

    std::atomic<std::uint32_t> m_uiBackgroundState{BACKGROUND_IDLE};
    bool m_bBackgroundLoadResult = false;
    // Signalled once by the loading thread when the load has ended.
    pl::OsSemaphore m_kBackgroundDone{0, 1};
    NiThread* m_pkThread = nullptr;
    BackgroundLoadProcedure* m_pkBackgroundLoadProcedure = nullptr;
    // The allocator put in shared use for the loading thread's span.
    NiAllocator* m_pkSharedAllocator = nullptr;

    static NiTStringPointerMap<CreateFunction>* ms_pkLoaders;
    static NiTPrimitiveArray<PostProcessFunction>* ms_pkPostProcessFunctions;
};

template <class T>
bool NiStream::ReadArray(T* values, unsigned int count)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "read bools with ReadBool");
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(T);
    if (!m_pkIstr || m_bReadFailed || bytes > GetBytesLeft())
    {
        for (unsigned int i = 0; i < count; ++i)
            values[i] = T{};
        if (!m_bReadFailed)
            SetCorrupt("%llu bytes needed at offset %u, %u left", static_cast<unsigned long long>(bytes),
                       m_pkIstr ? m_pkIstr->GetPosition() : 0u, GetBytesLeft());
        return false;
    }
    const unsigned int size = sizeof(T);
    const unsigned int got = m_pkIstr->Read(values, static_cast<unsigned int>(bytes), &size, 1);
    if (got != bytes)
    {
        for (unsigned int i = 0; i < count; ++i)
            values[i] = T{};
        SetCorrupt("data ends at offset %u", m_pkIstr->GetPosition());
        return false;
    }
    return true;
}

template <class T>
void NiStream::WriteArray(const T* values, unsigned int count)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "write bools with WriteBool");
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(T);
    if (!m_pkOstr || bytes > 0xFFFFFFFFu)
    {
        m_bWriteFailed = true;
        return;
    }
    if (bytes == 0)
        return;
    const unsigned int size = sizeof(T);
    if (m_pkOstr->Write(values, static_cast<unsigned int>(bytes), &size, 1) != bytes)
        m_bWriteFailed = true;
}
