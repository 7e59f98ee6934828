/*
 * Loads a presentation from a binary stream in one forward pass: header, elements with their
 * attributes, events, then the scene tree. The header comes first because it sets the byte order
 * and the id width that later reads depend on. Elements and events register their file ids in a
 * map, through which references and scene nodes find the live elements. References held by
 * elements may point forward, so they wait in a pending list until the file has been read; those
 * held by events resolve at once. The first short read sets a failure flag that stops the loops
 * and the reads after it.
 */
#include "ui/loader/VZLoader_BGFDeserializer.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_Time.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/loader/VZLoader_Stream.h"
#include "ui/loader/VZLoader_StreamRGF.h"

namespace Vuzor
{

namespace
{

constexpr const char* BGF_FILE_TAG = "VZBGFDeserializer";
// All bits set marks the call for the root: a node read with this parent becomes the
// presentation's root instead of being attached.
void* const PARENT_NONE = reinterpret_cast<void*>(~std::uintptr_t{0});

// A temporary value buffer from the pool manager, given back when it goes
// out of scope. An empty request takes no block and is not a failure.
class CTempBlock
{
public:
    CTempBlock(unsigned long long bytes, const char* label, const char* function, long line)
        : m_lSize(static_cast<long>(bytes))
    {
        if (bytes != 0)
        {
            m_pBlock = GetGlobalMemoryManager().Allocate(m_lSize, label, BGF_FILE_TAG, function, line);
        }
    }
    ~CTempBlock()
    {
        if (m_pBlock != nullptr)
        {
            GetGlobalMemoryManager().Free(m_pBlock, m_lSize);
        }
    }
    CTempBlock(const CTempBlock&) = delete;
    CTempBlock& operator=(const CTempBlock&) = delete;

    // Tells an empty request, which has no block on purpose, from one that failed. After an empty
    // request As answers null, so the pointer may only be used together with a count of 0.
    bool Ok() const { return m_lSize == 0 || m_pBlock != nullptr; }
    template <class T> T* As() const { return static_cast<T*>(m_pBlock); }

private:
    long m_lSize;
    void* m_pBlock = nullptr;
};

// Ids are kept as 64-bit values whatever their width in the file, so three ids take 24 bytes here
// even when the file stores them in 12.
unsigned long long* AllocateIds(unsigned long count, long line)
{
    return static_cast<unsigned long long*>(
        GetGlobalMemoryManager().Allocate(static_cast<long>(count * sizeof(unsigned long long)),
                                          "Vuzor::UINT64[]", BGF_FILE_TAG, "ImportAttributes", line));
}

void FreeIds(unsigned long long* ids, unsigned long count)
{
    // A count of 0 stands for a single reference, whose block was made for one id. It gives back 8
    // bytes, not 0; a count of 3 gives back 24.
    const unsigned long n = count == 0 ? 1 : count;
    GetGlobalMemoryManager().Free(ids, static_cast<long>(n * sizeof(unsigned long long)));
}

} // namespace

CBGFDeserializer::CBGFDeserializer(CKernel& kernel) : m_Kernel(kernel) {}

CBGFDeserializer::~CBGFDeserializer()
{
    ReleaseStreamRGF();
    ReleasePending();
}

bool CBGFDeserializer::Import(const char*, IPresentation&)
{
    return false;
}

void CBGFDeserializer::SetFilePath(const char* path)
{
    const TString text = path != nullptr ? path : "";
    // Cuts the file name off and keeps the directory: a\b\menu.bgf becomes a\b and then a\b\, so
    // that another file's name can be appended directly.
    const std::size_t slash = text.rfind('\\');
    m_FilePath = slash == TString::npos ? text : text.substr(0, slash);
    m_FilePath += '\\';
}

void CBGFDeserializer::ReleaseStreamRGF()
{
    DeleteTagged(m_pStreamRGF);
    // The flag has to fall together with the stream, since ConvertBufferData calls into the stream
    // whenever the flag is set.
    m_bStreamRGFLoaded = false;
}

void CBGFDeserializer::ReleasePending()
{
    // FixupElementRefs empties the list itself, so entries are found here only when an import
    // stopped before the fix-up.
    for (SAttributeMapId& entry : m_AttributeMapIds)
    {
        FreeIds(entry.m_pIds, entry.m_ulCount);
    }
    m_AttributeMapIds.clear();
}

bool CBGFDeserializer::Import(IStream* stream, IPresentation& presentation)
{
    ReleaseStreamRGF();
    ReleasePending();
    m_ElementIDMap.clear();
    m_pPresentation = &presentation;
    m_pElementHub = presentation.GetElementHub();
    m_pVariantHeap = m_pElementHub != nullptr ? &m_pElementHub->GetVariantHeap() : nullptr;
    if (stream == nullptr || m_pElementHub == nullptr)
    {
        SetErrorString("BGF: no stream or no element hub to load into.");
        m_pPresentation = nullptr;
        m_pElementHub = nullptr;
        m_pVariantHeap = nullptr;
        return false;
    }

    // Only a CPresentation can take the kernel's focus. There is no early return between the push
    // and the pop, so they stay paired even when the header is refused.
    auto* focus = dynamic_cast<CPresentation*>(&presentation);
    if (focus != nullptr)
    {
        m_Kernel.PushFocus(focus);
    }

    m_pStream = stream;
    m_bFailed = false;
    // The data may begin anywhere in the stream. The end position is measured once for Fits, and
    // the stream is then put back where it stood.
    const long start = stream->GetCurrentPosition();
    m_lEnd = stream->Seek(IStream::ESEEK_END, 0);
    stream->Seek(IStream::ESEEK_BEGIN, start);

    const bool accepted = ImportPresentationHeader(stream);
    if (accepted)
    {
        ImportElementHub(stream);
        ImportEvents(stream);
        std::uint32_t unused = 0;
        ReadU32(unused, "the word before the scene tree");
        ImportSceneNode(stream, PARENT_NONE);
        // The fix-up waits until the scene tree has been read as well. When the file was cut
        // short, the elements' references stay unset and ReleasePending below frees their ids.
        if (!m_bFailed)
        {
            FixupElementRefs();
        }
    }

    if (focus != nullptr)
    {
        m_Kernel.PopFocus();
    }
    ReleaseStreamRGF();
    ReleasePending();
    m_ElementIDMap.clear();
    m_pPresentation = nullptr;
    m_pElementHub = nullptr;
    m_pVariantHeap = nullptr;
    m_pStream = nullptr;
    // Both conditions are needed: a wrong version, tag or id width refuses the header without
    // setting m_bFailed.
    return accepted && !m_bFailed;
}

void CBGFDeserializer::Fail(const char* what)
{
    // The first failure is the one reported; those that follow from it would only replace its
    // offset and cause with misleading ones.
    if (m_bFailed)
    {
        return;
    }
    m_bFailed = true;
    char text[160];
    std::snprintf(text, sizeof text, "BGF: the file ends early at offset %ld (%s).",
                  m_pStream->GetCurrentPosition(), what);
    SetErrorString(text);
}

bool CBGFDeserializer::ReadValue(void* value, long size, const char* what)
{
    if (m_bFailed)
    {
        return false;
    }
    // Kept so that a failure is reported at the offset where the value begins, not at some byte
    // inside it.
    const long start = m_pStream->GetCurrentPosition();
    if (m_pStream->ReadWithEndian(value, size) != size)
    {
        // A value read byte by byte may have stopped half way.
        m_pStream->Seek(IStream::ESEEK_BEGIN, start);
        Fail(what);
        return false;
    }
    return true;
}

bool CBGFDeserializer::Fits(unsigned long long count, unsigned long long elementSize, const char* what)
{
    if (m_bFailed)
    {
        return false;
    }
    // Callers ask before they take memory, so a damaged length fails here and not in a huge
    // allocation. With the stream at 100 and the end at 140, ten floats pass (40 bytes) and eleven
    // fail (44). A position outside the file counts as nothing left.
    const long position = m_pStream->GetCurrentPosition();
    const unsigned long long left =
        position >= 0 && position <= m_lEnd ? static_cast<unsigned long long>(m_lEnd - position) : 0;
    // elementSize is at most 64, so the product cannot overflow for a
    // 32-bit count.
    if (count * elementSize > left)
    {
        // True when the count is the length that ReadLength noted last. A value without a length
        // field, such as a single reference, has no such offset and gets the plain message from
        // Fail.
        if (m_lLengthAt >= 0 && count == m_ulLength)
        {
            // Name the field that asked for too much, not only where the
            // bytes ran out.
            m_bFailed = true;
            char text[200];
            std::snprintf(text, sizeof text,
                          "BGF: the file ends early at offset %ld (%s: a length of %lu read at offset %ld).",
                          position, what, static_cast<unsigned long>(m_ulLength), m_lLengthAt);
            SetErrorString(text);
            return false;
        }
        Fail(what);
        return false;
    }
    return true;
}

bool CBGFDeserializer::ReadLength(std::uint32_t& value, const char* what)
{
    // Taken before the read, so that the message in Fits points at the length field itself and not
    // behind it.
    const long at = m_pStream->GetCurrentPosition();
    if (!ReadU32(value, what))
    {
        return false;
    }
    m_lLengthAt = at;
    m_ulLength = value;
    return true;
}

bool CBGFDeserializer::ReadArray(void* values, long elementSize, unsigned long count, const char* what)
{
    if (!Fits(count, static_cast<unsigned long long>(elementSize), what))
    {
        return false;
    }
    // values may be null here, because an empty CTempBlock has no block, so the stream is not
    // asked to fill it.
    if (count == 0)
    {
        return true;
    }
    const long expected = elementSize * static_cast<long>(count);
    if (m_pStream->ReadArrayWithEndian(values, elementSize, static_cast<long>(count)) != expected)
    {
        Fail(what);
        return false;
    }
    return true;
}

void CBGFDeserializer::Skip(unsigned long long bytes)
{
    // Callers have already passed Fits for these bytes, so the seek stays within the file.
    m_pStream->Seek(IStream::ESEEK_CURRENT, static_cast<long>(bytes));
}

bool CBGFDeserializer::ReadId(unsigned long long& id, const char* what)
{
    unsigned char bytes[MAX_ID_WIDTH] = {};
    // The header check limits the width to 1 to 8, which keeps this read inside the buffer.
    const long width = static_cast<long>(m_ulElementIdSize);
    if (!ReadValue(bytes, width, what))
    {
        return false;
    }
    // The bytes now hold the value in the host's order at its width.
    id = 0;
    for (long k = 0; k < width; ++k)
    {
        // Gives byte k its weight in the value. For width 2 and the value 0x0102, a little-endian
        // host holds 02 01: the 02 stays in place and the 01 moves up 8 bits. A big-endian host
        // holds 01 02, so there the first byte moves.
        const long shift = std::endian::native == std::endian::little ? k : width - 1 - k;
        id |= static_cast<unsigned long long>(bytes[k]) << (8 * shift);
    }
    return true;
}

void* CBGFDeserializer::Resolve(unsigned long long fileId) const
{
    const auto it = m_ElementIDMap.find(fileId);
    // The hub is asked as well as the map, since an element may be gone although its file id is
    // still registered. Callers can therefore pass any answer except ID_NONE to GetElement.
    if (it == m_ElementIDMap.end() || !m_pElementHub->HasElement(it->second))
    {
        return ID_NONE;
    }
    return it->second;
}

bool CBGFDeserializer::ImportPresentationHeader(IStream* stream)
{
    unsigned char order = 0;
    if (!ReadValue(&order, 1, "the header"))
    {
        return false;
    }
    // The first byte selects the byte order of the multi-byte fields, so it must take effect
    // before the next one is read.
    stream->SetBigEndian(order != 0);
    unsigned char padding[7];
    std::uint32_t unused = 0;
    char tag[sizeof BGF_DOGTAG] = {};
    std::uint32_t version = 0;
    unsigned char width = 0;
    // With the order byte the header takes 32 bytes: 1 for the order, 3 of padding, 4 unused, 8
    // for the tag, 4 for the version, 4 unused, 1 for the id width and 7 of padding. That puts the
    // width at offset 24.
    if (!ReadValue(padding, 3, "the header") || !ReadU32(unused, "the header") ||
        !ReadArray(tag, 1, 8, "the header") || !ReadU32(version, "the header") ||
        !ReadU32(unused, "the header") || !ReadValue(&width, 1, "the header") ||
        !ReadArray(padding, 1, 7, "the header"))
    {
        return false;
    }
    // Tested before the tag, so a file with both wrong gets the version message.
    if (version != VERSION)
    {
        SetErrorString(
            "Incorrect version specified on the presentation. Please export this presentation using "
            "the latest exporter.");
        return false;
    }
    if (std::memcmp(tag, BGF_DOGTAG, sizeof BGF_DOGTAG) != 0)
    {
        SetErrorString("Invalid header tag. Not a valid BFG file.");
        return false;
    }
    // A width of 0 would read every id as 0, and one above 8 would overrun the buffer in ReadId.
    if (width == 0 || width > MAX_ID_WIDTH)
    {
        char text[96];
        std::snprintf(text, sizeof text,
                      "BGF: an id width of %u bytes at offset 24 is not supported (1 to 8).",
                      static_cast<unsigned>(width));
        SetErrorString(text);
        return false;
    }
    m_ulElementIdSize = width;
    return true;
}

long CBGFDeserializer::ImportElementHub(IStream* stream)
{
    const long start = stream->GetCurrentPosition();
    std::uint32_t unused = 0;
    std::uint32_t count = 0;
    if (ReadU32(unused, "the element section") && ReadU32(count, "the element count"))
    {
        // A count that is too high cannot keep the loop running: each record takes bytes from the
        // stream, and the first read past the end sets m_bFailed.
        for (std::uint32_t i = 0; i < count && !m_bFailed; ++i)
        {
            ImportElement(stream);
        }
    }
    return stream->GetCurrentPosition() - start;
}

long CBGFDeserializer::ImportEvents(IStream* stream)
{
    const long start = stream->GetCurrentPosition();
    std::uint32_t unused = 0;
    std::uint32_t count = 0;
    if (ReadU32(unused, "the event section") && ReadU32(count, "the event count"))
    {
        for (std::uint32_t i = 0; i < count && !m_bFailed; ++i)
        {
            ImportEvent(stream);
        }
    }
    return stream->GetCurrentPosition() - start;
}

long CBGFDeserializer::ImportElement(IStream* stream)
{
    const long start = stream->GetCurrentPosition();
    std::uint32_t unused = 0;
    unsigned long long fileId = 0;
    // Read only to pass over its 8 bytes; the hash alone chooses the type to create.
    unsigned long long typeBit = 0;
    std::uint32_t typeHash = 0;
    if (!ReadU32(unused, "an element record") || !ReadId(fileId, "an element id") ||
        !ReadValue(&typeBit, 8, "an element's type bit") || !ReadU32(typeHash, "an element's type hash"))
    {
        return stream->GetCurrentPosition() - start;
    }
    void* id = m_pPresentation->CreateElement(typeHash, nullptr);
    if (id == nullptr || !m_pElementHub->HasElement(id))
    {
        // A type this runtime does not know: the block is read through.
        ImportAttributes(stream, fileId, nullptr, false);
        return stream->GetCurrentPosition() - start;
    }
    // When a file id comes twice, the first element keeps it, as emplace does not overwrite.
    m_ElementIDMap.emplace(fileId, id);
    ImportAttributes(stream, fileId, &m_pElementHub->GetElement(id)->GetAttributeMap(), false);
    if (!m_bFailed && m_pElementHub->HasElement(id))
    {
        // Reads the buffer index and the source path from the element, so it has to run after the
        // attributes have been set.
        ConvertBufferData(id);
    }
    return stream->GetCurrentPosition() - start;
}

long CBGFDeserializer::ImportEvent(IStream* stream)
{
    const long start = stream->GetCurrentPosition();
    std::uint32_t unused = 0;
    unsigned long long fileId = 0;
    if (!ReadU32(unused, "an event record") || !ReadId(fileId, "an event id"))
    {
        return stream->GetCurrentPosition() - start;
    }
    // Unlike an element, an event is created from a map that is already filled, so its attributes
    // are read before it exists. If no map can be had, the record is still read through and the
    // next event starts at the right offset.
    CAttributeMap* map = m_AttributeMapFactory.Create(TYPEID_LOGICEVENT, *m_pVariantHeap);
    ImportAttributes(stream, fileId, map, true);
    if (map == nullptr)
    {
        return stream->GetCurrentPosition() - start;
    }
    if (!m_bFailed)
    {
        const std::uint32_t type = TYPE_LOGICEVENT;
        void* id = m_pPresentation->CreateElement(type, map);
        if (id != nullptr)
        {
            m_ElementIDMap.emplace(fileId, id);
        }
    }
    // Destroying the map and freeing its storage are separate steps here. Both run whether or not
    // an event element came of it.
    map->~CAttributeMap();
    CMemoryFilter::Free(map);
    return stream->GetCurrentPosition() - start;
}

template <class T> void CBGFDeserializer::ImportScalar(CAttributeMap* map, std::uint32_t key)
{
    T value{};
    if constexpr (std::is_same_v<T, bool>)
    {
        // Read as a number first, because a bool may not hold a byte such as 2; the comparison
        // turns that into true.
        unsigned char byte = 0;
        if (!ReadValue(&byte, 1, "a bool value"))
        {
            return;
        }
        value = byte != 0;
    }
    else if (!ReadValue(&value, sizeof(T), "a value"))
    {
        return;
    }
    // Without a map the value has still been taken off the stream, which keeps the next attribute
    // in step.
    if (map != nullptr)
    {
        map->Set(key, value, true);
    }
}

template <class E>
void CBGFDeserializer::ImportArray(CAttributeMap* map, std::uint32_t key, unsigned long count,
                                   const char* label)
{
    if (!Fits(count, sizeof(E), "an array value"))
    {
        return;
    }
    CTempBlock block(static_cast<unsigned long long>(count) * sizeof(E), label, "ImportAttributes", __LINE__);
    if (!block.Ok())
    {
        // Lack of memory costs only this attribute: its bytes are passed over and the import goes
        // on.
        Skip(static_cast<unsigned long long>(count) * sizeof(E));
        return;
    }
    if (!ReadArray(block.As<E>(), sizeof(E), count, "an array value"))
    {
        return;
    }
    if constexpr (std::is_same_v<E, bool>)
    {
        // Any non-zero byte is true; a bool holds only 0 or 1.
        auto* bytes = block.As<unsigned char>();
        for (unsigned long i = 0; i < count; ++i)
        {
            bytes[i] = bytes[i] != 0 ? 1 : 0;
        }
    }
    if (map != nullptr)
    {
        map->Set(key, static_cast<const E*>(block.As<E>()), static_cast<std::uint32_t>(count), true);
    }
}

void CBGFDeserializer::ImportReferences(CAttributeMap* map, unsigned long long fileId, std::uint32_t key,
                                        std::uint32_t code, unsigned long count, bool isEvent)
{
    const bool single = code == VT_ELEMENTREF;
    // A single reference has no length field in the file, so the count handed in is not used for
    // it.
    const unsigned long n = single ? 1 : count;
    if (!Fits(n, m_ulElementIdSize, "an element reference"))
    {
        return;
    }
    if (isEvent)
    {
        // Events come after every element: their references resolve now.
        if (single)
        {
            unsigned long long id = 0;
            if (ReadId(id, "an element reference") && map != nullptr)
            {
                void* element = Resolve(id);
                // A single reference that does not resolve leaves the attribute unset. In the
                // array below, ID_NONE takes the place instead, so the other entries keep their
                // indexes.
                if (element != ID_NONE)
                {
                    map->Set(key, element, true);
                }
            }
            return;
        }
        CTempBlock ids(static_cast<unsigned long long>(n) * sizeof(void*), "ELEMENTREF[]", "ImportAttributes",
                       __LINE__);
        // The ids are read even when there is no block for them, since the stream has to end up
        // behind them.
        for (unsigned long i = 0; i < n; ++i)
        {
            unsigned long long id = 0;
            if (!ReadId(id, "an element reference"))
            {
                return;
            }
            if (ids.Ok())
            {
                ids.As<void*>()[i] = Resolve(id);
            }
        }
        if (map != nullptr && ids.Ok())
        {
            map->Set(key, static_cast<void* const*>(ids.As<void*>()), static_cast<std::uint32_t>(n), true);
        }
        return;
    }
    if (n == 0)
    {
        // An empty array refers to nothing and needs no fix-up (a pending
        // entry of count 0 would mean one reference).
        if (map != nullptr)
        {
            map->Set(key, static_cast<void* const*>(nullptr), 0, true);
        }
        return;
    }
    // Null here means either that the attribute is not wanted or that memory ran out. Both cases
    // pass over the ids at their file width, so three ids of width 4 skip 12 bytes.
    unsigned long long* ids = map != nullptr ? AllocateIds(n, __LINE__) : nullptr;
    if (ids == nullptr)
    {
        Skip(static_cast<unsigned long long>(n) * m_ulElementIdSize);
        return;
    }
    for (unsigned long i = 0; i < n; ++i)
    {
        ids[i] = 0;
        if (!ReadId(ids[i], "an element reference"))
        {
            // The block is not in the pending list yet, so nothing else would free it.
            FreeIds(ids, single ? 0 : n);
            return;
        }
    }
    // From here the list owns the block, until FixupElementRefs or ReleasePending frees it. The
    // owner is kept by file id and looked up again at the fix-up.
    m_AttributeMapIds.emplace_back(fileId, key, ids, single ? 0 : n);
}

bool CBGFDeserializer::Accepts(const CAttributeMap& map, std::uint32_t key, std::uint32_t code)
{
    const STypeInfo2& type = *map.GetTypeInfo();
    const std::int32_t index = type.FindAttribute(key);
    if (index < 0)
    {
        return true; // a custom attribute takes any value
    }
    // The index is used on attributeTypes below, so one outside either limit refuses the value.
    if (static_cast<std::uint32_t>(index) >= type.attributeCount ||
        index >= static_cast<std::int32_t>(MAX_ATTRIBUTES))
    {
        return false;
    }
    const std::uint32_t declared = type.attributeTypes[index];
    if (declared == VT_VARIANT)
    {
        // A variant holds 16 bytes, too few for a matrix of 64. A string passes because the
        // variant keeps only its address.
        return !IsArrayCode(code) && code != VT_MATRIX16;
    }
    return declared == code;
}

long CBGFDeserializer::ImportAttributes(IStream* stream, unsigned long long fileId, CAttributeMap* map,
                                        bool isEvent)
{
    const long start = stream->GetCurrentPosition();
    std::uint32_t count = 0;
    if (!ReadU32(count, "an attribute count"))
    {
        return stream->GetCurrentPosition() - start;
    }
    for (std::uint32_t a = 0; a < count && !m_bFailed; ++a)
    {
        std::uint32_t key = 0;
        std::uint32_t code = 0;
        std::uint32_t elements = 1;
        // Reset for each attribute, so that a message from Fits cannot name the length of an
        // earlier one.
        m_lLengthAt = -1;
        if (!ReadU32(key, "an attribute id") || !ReadU32(code, "a value type code") ||
            (IsArrayCode(code) && !ReadLength(elements, "an array length")))
        {
            break;
        }
        // A value of the wrong type is still read in full, only with no map to store it in;
        // otherwise the next attribute would start in the middle of it.
        CAttributeMap* target = map != nullptr && Accepts(*map, key, code) ? map : nullptr;
        switch (code)
        {
        case VT_BOOL:
            ImportScalar<bool>(target, key);
            break;
        case VT_INT8:
            ImportScalar<std::int8_t>(target, key);
            break;
        case VT_INT16:
            ImportScalar<std::int16_t>(target, key);
            break;
        case VT_INT32:
            ImportScalar<std::int32_t>(target, key);
            break;
        case VT_UINT8:
            ImportScalar<std::uint8_t>(target, key);
            break;
        case VT_UINT16:
            ImportScalar<std::uint16_t>(target, key);
            break;
        case VT_UINT32:
            ImportScalar<std::uint32_t>(target, key);
            break;
        case VT_FLOAT:
            ImportScalar<float>(target, key);
            break;
        case VT_VECTOR4:
        {
            _VECTOR4 v{};
            // Read one by one because the byte order applies to each float; swapping all 16 bytes
            // at once would reverse the components too.
            if (ReadValue(&v.x, 4, "a vector") && ReadValue(&v.y, 4, "a vector") &&
                ReadValue(&v.z, 4, "a vector") && ReadValue(&v.w, 4, "a vector") && target != nullptr)
            {
                target->Set(key, v, true);
            }
            break;
        }
        case VT_COLOR4:
        {
            // Components in file order, whatever the byte order.
            _COLOR4 c{};
            if (Fits(4, 1, "a colour") && stream->Read(&c, 4) == 4)
            {
                if (target != nullptr)
                {
                    target->Set(key, c, true);
                }
            }
            else
            {
                // Does nothing when Fits has already reported the failure; otherwise it reports a
                // short Read.
                Fail("a colour");
            }
            break;
        }
        case VT_MATRIX16:
        {
            _MATRIX16 m{};
            if (ReadArray(m.m, 4, 16, "a matrix") && target != nullptr)
            {
                target->Set(key, m, true);
            }
            break;
        }
        case VT_STRING:
        {
            std::uint32_t length = 0;
            if (!ReadLength(length, "a string length") || !Fits(length, 1, "a string"))
            {
                break;
            }
            // One byte more than the file holds, for the closing zero that the TString built from
            // this pointer needs. An empty string therefore gets a block too.
            CTempBlock text(static_cast<unsigned long long>(length) + 1, "Vuzor::INT8[]", "ImportAttributes",
                            __LINE__);
            if (!text.Ok())
            {
                Skip(length);
                break;
            }
            if (ReadArray(text.As<char>(), 1, length, "a string") && target != nullptr)
            {
                text.As<char>()[length] = 0;
                target->Set(key, TString(text.As<char>()), true);
            }
            break;
        }
        case VT_BOOL_ARRAY:
            ImportArray<bool>(target, key, elements, "Vuzor::BOOLEAN[]");
            break;
        case VT_INT8_ARRAY:
            ImportArray<std::int8_t>(target, key, elements, "Vuzor::INT8[]");
            break;
        case VT_INT16_ARRAY:
            ImportArray<std::int16_t>(target, key, elements, "Vuzor::INT16[]");
            break;
        case VT_INT32_ARRAY:
            ImportArray<std::int32_t>(target, key, elements, "Vuzor::INT32[]");
            break;
        case VT_UINT8_ARRAY:
            ImportArray<std::uint8_t>(target, key, elements, "Vuzor::UINT8[]");
            break;
        case VT_UINT16_ARRAY:
            ImportArray<std::uint16_t>(target, key, elements, "Vuzor::UINT16[]");
            break;
        case VT_UINT32_ARRAY:
            ImportArray<std::uint32_t>(target, key, elements, "Vuzor::UINT32[]");
            break;
        case VT_FLOAT_ARRAY:
            ImportArray<float>(target, key, elements, "Vuzor::FLOAT[]");
            break;
        case VT_ELEMENTREF:
        case VT_ELEMENTREF_ARRAY:
            ImportReferences(target, fileId, key, code, elements, isEvent);
            break;
        default:
            // Codes without a value in the file: nothing follows them.
            break;
        }
    }
    return stream->GetCurrentPosition() - start;
}

long CBGFDeserializer::ImportSceneNode(IStream* stream, void* parentId)
{
    // A node whose children are still being read. Keeping these in a vector means that a deep tree
    // does not use up the call stack.
    struct SFrame
    {
        void* m_ID;
        std::uint32_t m_ulChildrenLeft;
    };
    const long start = stream->GetCurrentPosition();
    std::vector<SFrame, CAllocator<SFrame>> open;
    // One node record: its element, placed, and its children opened.
    auto node = [&](void* parent)
    {
        unsigned long long fileId = 0;
        if (!ReadId(fileId, "a scene node"))
        {
            return;
        }
        void* id = Resolve(fileId);
        if (id == ID_NONE)
        {
            return; // nothing placed, and no child count follows
        }
        if (parent == PARENT_NONE)
        {
            m_pPresentation->SetRoot(id);
            CElement& root = *m_pElementHub->GetElement(id);
            CNodeFacade::SetActiveToDefault(root);
            CTimeFacade::SetActiveToDefault(root);
        }
        else
        {
            m_pPresentation->Attach(id, parent);
        }
        std::uint32_t children = 0;
        if (ReadU32(children, "a child count") && children != 0)
        {
            open.push_back({id, children});
        }
    };
    node(parentId);
    // Depth first, in file order. For a root with children A and B, where A has one child, the
    // stack goes from root 2 to root 1 with A 1. A's child is read, A is popped at 0, B is read,
    // and the root is popped last.
    while (!open.empty() && !m_bFailed)
    {
        SFrame& top = open.back();
        if (top.m_ulChildrenLeft == 0)
        {
            open.pop_back();
            continue;
        }
        // Counted down before the call, because node may push a frame and move the vector's
        // storage, after which top must not be used. A child that does not resolve still counts as
        // read.
        --top.m_ulChildrenLeft;
        node(top.m_ID);
    }
    return stream->GetCurrentPosition() - start;
}

void CBGFDeserializer::FixupElementRefs()
{
    for (SAttributeMapId& entry : m_AttributeMapIds)
    {
        void* owner = Resolve(entry.m_ullElementId);
        if (owner != ID_NONE)
        {
            CElement& element = *m_pElementHub->GetElement(owner);
            // A count of 0 marks a single reference, stored as the one id in the block; empty
            // arrays were set directly and never get here.
            if (entry.m_ulCount == 0)
            {
                void* target = Resolve(entry.m_pIds[0]);
                if (target != ID_NONE)
                {
                    element.Set(entry.m_ulAttributeId, target);
                }
            }
            else
            {
                CTempBlock ids(static_cast<unsigned long long>(entry.m_ulCount) * sizeof(void*),
                               "ELEMENTREF[]", "FixupElementRefs", __LINE__);
                if (ids.Ok())
                {
                    // References that do not resolve become ID_NONE in their own place, so the
                    // array keeps the length it had in the file.
                    for (std::uint32_t i = 0; i < entry.m_ulCount; ++i)
                    {
                        ids.As<void*>()[i] = Resolve(entry.m_pIds[i]);
                    }
                    element.Set(entry.m_ulAttributeId, static_cast<void* const*>(ids.As<void*>()),
                                entry.m_ulCount);
                }
            }
        }
        // Freed even when the owner did not resolve. The pointer is nulled and the list cleared
        // afterwards, so ReleasePending does not free the block again.
        FreeIds(entry.m_pIds, entry.m_ulCount);
        entry.m_pIds = nullptr;
    }
    m_AttributeMapIds.clear();
}

void CBGFDeserializer::ConvertBufferData(void*& elementId)
{
    CElement& element = *m_pElementHub->GetElement(elementId);
    const STypeInfo2& type = *element.GetTypeInfo();
    constexpr std::uint32_t BUFFERINDEX = ATTRIB_BUFFER_BUFFERINDEX_ID;
    if (!type.IsKindOf(TYPEID_BUFFER) || !element.Has(BUFFERINDEX, GRAPH_NONE, CElement::DUMMY_ELEMENTID))
    {
        return;
    }
    // The stream is opened for the first element that gets here and then shared by the rest of the
    // import. A failed load is not tried again, because the pointer stays set while the flag stays
    // false.
    if (m_pStreamRGF == nullptr)
    {
        TString path = m_FilePath;
        path += element.String(ATTRIB_BUFFER_VZSOURCEFILEPATH_ID, TString(), GRAPH_NONE);
        m_pStreamRGF =
            new (sizeof(CStreamRGF), "CStreamRGF", BGF_FILE_TAG, "ConvertBufferData", __LINE__) CStreamRGF(true);
        m_bStreamRGFLoaded = m_pStreamRGF != nullptr && m_pStreamRGF->Load(path.c_str());
    }
    if (!m_bStreamRGFLoaded || (type.typeID != TYPEID_MODELBUFFER && type.typeID != TYPEID_IMAGEBUFFER))
    {
        return;
    }
    const std::int32_t key = element.Int32(BUFFERINDEX, -1, GRAPH_NONE);
    CStreamRGF::EStreamType streamType = CStreamRGF::STREAM_NONE;
    unsigned long size = 0;
    const unsigned char* data = m_pStreamRGF->Get(static_cast<std::uint32_t>(key), streamType, size);
    // Without data for the index, the attribute is set with a length of 0 and so does not keep an
    // earlier value.
    element.Set(ATTRIB_BUFFER_BUFFERDATA_ID, data, data != nullptr ? static_cast<std::uint32_t>(size) : 0u);
}

} // namespace Vuzor
