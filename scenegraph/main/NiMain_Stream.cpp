// NiStream: loading a scene-graph file (or a buffer) into objects, in the
// foreground or on a thread of its own.
//
// Map of the file, in order:
//  - construction; errors and checked reads;
//  - the loader registry; the texture palette; top-level objects;
//  - link-ID queues; fixed strings and object groups;
//  - Load and AttachInput; background loading;
//  - the file's parts: header, RTTI, object sizes, string table, groups,
//    objects, top-level objects (LoadStream); nesting checks, unlinking and
//    freeing the load data.
#include "scenegraph/main/NiMain_Stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "scenegraph/main/NiMain_DefaultTexturePalette.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_TimeController.h"
#include "scenegraph/system/NiSystem_File.h"
#include "scenegraph/system/NiSystem_MemStream.h"
#include "scenegraph/system/NiSystem_Path.h"

// Shared by the streams of the whole program. Until _SDMInit has made the map, RegisterLoader
// returns false and no class can be created by name.
NiTStringPointerMap<NiStream::CreateFunction>* NiStream::ms_pkLoaders = nullptr;
NiTPrimitiveArray<NiStream::PostProcessFunction>* NiStream::ms_pkPostProcessFunctions = nullptr;
// One lock for every stream, not one per stream: two streams that clear their lists at the same
// time take turns.
NiCriticalSection NiStream::ms_kCleanupCriticalSection;

namespace
{
constexpr bool HOST_LITTLE_ENDIAN = std::endian::native == std::endian::little;


// Copies as much as fits and ends it with a zero; a null source gives an empty string. With a size
// of 4, "abcdef" becomes "abc".
void copyCut(char* destination, const char* source, unsigned int size)
{
    std::snprintf(destination, size, "%s", source ? source : "");
}
} // namespace

// A new stream carries the highest supported version numbers and a little-endian byte order until
// LoadHeader replaces them with those of a file.
NiStream::NiStream(const NiMemObject* owner)
    : m_kGroups(0, 1), m_uiNifFileVersion(ms_uiNifMaxVersion),
      m_uiNifFileUserDefinedVersion(ms_uiNifMaxUserDefinedVersion), m_acFileName{}, m_ucSaveByteOrder(0),
      m_ucFileByteOrder(1), m_pkSearchPath(new NiSearchPath()), m_kObjects(0, 1024), m_kObjectSizes(0, 1),
      m_kObjectOffsets(0, 1), m_kTopObjectOffsets(0, 1),
      m_kTopObjects(0, 1), m_kFixedStrings(0, 128), m_pkIstr(nullptr), m_pkOstr(nullptr),
      m_usNiAVObjectFlags(0), m_uiLoad(0), m_uiLink(0), m_uiPostLink(0),
      m_uiLastError(STREAM_OKAY), m_acLastErrorMessage{}, m_pkOwner(owner), m_kGroupSizes(0, 1),
      m_uiInputEnd(0), m_bReadFailed(false), m_bOutOfMemory(false),
      m_bWriteFailed(false), m_acReadFailure{}
{
    // Texture records look textures up through a palette from the start.
    m_spTexturePalette = new (owner) NiDefaultTexturePalette();
}

NiStream::~NiStream()
{
    // The loading thread uses everything below: it ends first.
    if (m_pkThread)
    {
        // Cancelling wakes a paused loader and makes it give up at its next cancel test; finishing
        // then waits for the thread and deletes it. Finishing alone would sit through the rest of
        // the load.
        BackgroundLoadCancel();
        BackgroundLoadFinish();
    }
    delete m_pkBackgroundLoadProcedure;
    m_pkBackgroundLoadProcedure = nullptr;
    {
        NiCriticalSectionGuard guard(ms_kCleanupCriticalSection);
        m_kTopObjects.Resize(0);
        m_kTopObjectOffsets.Resize(0);
        m_kFixedStrings.Resize(0);
        m_kObjectSizes.Resize(0);
    }
    m_spTexturePalette = nullptr;
    delete m_pkSearchPath;
    FreeLoadData();
    // FreeLoadData resets the link queues' counters but keeps their buffers for the next load, so
    // the memory itself is released here.
    _NiFree(m_kLinkIDs.m_pData);
    _NiFree(m_kLinkIDCounts.m_pData);
    _NiFree(m_kRegisteredStrings.m_pData);
    _NiFree(m_kRegistered.m_pData);
    _NiFree(m_kSaveStrings.m_pData);
    _NiFree(m_kClassNames.m_pData);
    _NiFree(m_kClasses.m_pData);
}

// ---------------------------------------------------------------- errors

void NiStream::SetLastError(std::uint32_t code, const char* format, ...)
{
    // Each call replaces the previous error, unlike SetCorrupt, which keeps the first. A caller
    // that has already set a precise message must therefore return without reporting again.
    m_uiLastError = code;
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_acLastErrorMessage, MAX_ERROR_MESSAGE, format, args);
    va_end(args);
}

// Records why reading failed and raises a flag that stays up until AttachInput clears it. The
// first reason wins, because later ones tend to be consequences of it. The public error code is
// not touched: ReportReadFailure turns the stored reason into one.
void NiStream::SetCorrupt(const char* format, ...)
{
    if (m_bReadFailed)
        return;
    m_bReadFailed = true;
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_acReadFailure, MAX_ERROR_MESSAGE, format, args);
    va_end(args);
}

void NiStream::SetOutOfMemory()
{
    // The test has to come before SetCorrupt, which raises m_bReadFailed itself. Memory that runs
    // out after a corrupt read is still reported as the corrupt read.
    if (!m_bReadFailed)
        m_bOutOfMemory = true;
    SetCorrupt("out of memory");
}

// Turns the stored reason into the last error. The index names the object being handled;
// 0xFFFFFFFF stands for a failure outside the objects, such as in the header or a table.
void NiStream::ReportReadFailure(unsigned int object)
{
    if (m_bOutOfMemory)
    {
        SetLastError(OUT_OF_MEMORY, "Out of memory.");
        return;
    }
    // An index past the list, 0xFFFFFFFF included, gives null here, and so does a skipped record.
    // The message then says "none" instead of a class name.
    const NiObject* o = object < m_kObjects.GetSize() ? static_cast<NiObject*>(m_kObjects.GetAt(object)) : nullptr;
    if (object == 0xFFFFFFFFu)
        SetLastError(CORRUPT_FILE, "Corrupt NIF file: %s.", m_acReadFailure);
    else
        SetLastError(CORRUPT_FILE, "Corrupt NIF file: object %u (%s): %s.", object,
                     o ? o->GetRTTI()->GetName() : "none", m_acReadFailure);
}

unsigned int NiStream::GetBytesLeft() const
{
    if (!m_pkIstr)
        return 0;
    const unsigned int position = m_pkIstr->GetPosition();
    // A position beyond the end counts as nothing left. The plain subtraction would wrap: end 100
    // and position 104 would give 4294967292.
    return position < m_uiInputEnd ? m_uiInputEnd - position : 0;
}

// Tests a count from the file against the bytes that remain, before memory is reserved or a loop
// is run for it. It returns false once a read has failed, so callers can chain it after Read.
bool NiStream::CheckCount(std::uint64_t count, std::uint64_t elementSize, const char* what)
{
    if (m_bReadFailed)
        return false;
    const std::uint64_t left = GetBytesLeft();
    // Dividing avoids an overflow that multiplying could cause. With 10 bytes left and elements of
    // 4 bytes, 10 / 4 is 2, so a count of 2 passes and 3 is refused. An element size of 0 switches
    // the test off.
    if (elementSize != 0 && count > left / elementSize)
    {
        SetCorrupt("%s of %llu at offset %u exceeds the %llu bytes left", what, static_cast<unsigned long long>(count),
                   m_pkIstr ? m_pkIstr->GetPosition() : 0u, static_cast<unsigned long long>(left));
        return false;
    }
    return true;
}

bool NiStream::ReadBool(bool& value)
{
    std::uint8_t byte = 0;
    const bool ok = Read(byte);
    value = byte != 0;
    return ok;
}

bool NiStream::ReadBytes(void* data, unsigned int bytes)
{
    auto* p = static_cast<std::uint8_t*>(data);
    return ReadArray(p, bytes);
}

void NiStream::WriteBool(bool value)
{
    const std::uint8_t byte = value ? 1 : 0;
    Write(byte);
}

void NiStream::WriteBytes(const void* data, unsigned int bytes) { WriteArray(static_cast<const std::uint8_t*>(data), bytes); }

// ---------------------------------------------------------------- registry

void NiStream::_SDMInit(const NiMemObject*)
{
    // Created only when missing, so a second call keeps the loaders registered so far.
    if (!ms_pkLoaders)
        ms_pkLoaders = new NiTStringPointerMap<CreateFunction>(LOADER_BUCKETS, false);
    if (!ms_pkPostProcessFunctions)
        ms_pkPostProcessFunctions = new NiTPrimitiveArray<PostProcessFunction>(0, 1);
}

void NiStream::_SDMShutdown()
{
    delete ms_pkLoaders;
    // The null pointers make later registrations and lookups fail quietly, and let _SDMInit build
    // fresh tables.
    ms_pkLoaders = nullptr;
    delete ms_pkPostProcessFunctions;
    ms_pkPostProcessFunctions = nullptr;
}

bool NiStream::RegisterLoader(const char* className, CreateFunction function)
{
    return ms_pkLoaders && className && ms_pkLoaders->SetAt(className, function);
}

void NiStream::UnregisterLoader(const char* className)
{
    if (ms_pkLoaders && className)
        ms_pkLoaders->RemoveKey(className);
}

bool NiStream::IsLoaderRegistered(const char* className)
{
    CreateFunction function = nullptr;
    return ms_pkLoaders && className && ms_pkLoaders->Lookup(className, function);
}

// Returns null for an unknown name, a null name or a registry that does not exist, as well as when
// the create function itself yields null.
NiObject* NiStream::CreateObjectByRTTI(const NiMemObject* owner, const char* className)
{
    CreateFunction function = nullptr;
    if (!ms_pkLoaders || !className || !ms_pkLoaders->Lookup(className, function) || !function)
        return nullptr;
    return function(owner);
}

// ---------------------------------------------------------------- palette

void NiStream::SetTexturePalette(NiTexturePalette* palette)
{
    NiCriticalSectionGuard guard(ms_kCleanupCriticalSection);
    m_spTexturePalette = palette;
}

void NiStream::SetTexture(const char* name, NiTexture* texture)
{
    if (m_spTexturePalette)
        m_spTexturePalette->SetTexture(name, texture);
}

NiTexture* NiStream::GetTexture(const char* name, NiTexture* ignore) const
{
    return m_spTexturePalette ? m_spTexturePalette->GetTexture(name, ignore) : nullptr;
}

// ---------------------------------------------------------------- top level

void NiStream::RemoveAllObjects()
{
    // The same lock and the same four lists as in the destructor. Objects held elsewhere live on;
    // the stream merely gives up its own references.
    NiCriticalSectionGuard guard(ms_kCleanupCriticalSection);
    m_kTopObjects.Resize(0);
    m_kTopObjectOffsets.Resize(0);
    m_kFixedStrings.Resize(0);
    m_kObjectSizes.Resize(0);
}

void NiStream::InsertObject(NiObject* object)
{
    if (object)
        m_kTopObjects.Append(object);
}

// ---------------------------------------------------------------- link queues

template <class T>
bool NiStream::Push(PlainQueue<T>& queue, const T& value)
{
    // A full queue moves to a block of twice the size: capacities run 1, 2, 4, 8. The value must
    // not refer to an element of this same queue, because the old block is freed before the value
    // is stored.
    if (queue.m_uiCount == queue.m_uiCapacity)
    {
        const std::uint32_t capacity = queue.m_uiCapacity ? 2 * queue.m_uiCapacity : 1;
        // The first test catches a doubling that wrapped round; the second stops growth at
        // 0x3FFFFFFF elements. On either refusal, or when memory runs out, the queue is left as it
        // was.
        if (capacity < queue.m_uiCapacity || capacity > 0x3FFFFFFFu)
            return false;
        auto* fresh = static_cast<T*>(_NiMalloc(capacity * sizeof(T), 32, m_pkOwner));
        if (!fresh)
            return false;
        // The elements are moved as raw bytes, so T must be a type that can be copied that way.
        if (queue.m_uiCount)
            std::memcpy(static_cast<void*>(fresh), queue.m_pData, queue.m_uiCount * sizeof(T));
        _NiFree(queue.m_pData);
        queue.m_pData = fresh;
        queue.m_uiCapacity = capacity;
    }
    queue.m_pData[queue.m_uiCount++] = value;
    return true;
}
// The template's body is in this source file, so code elsewhere can use Push for just the types
// instantiated here.
template bool NiStream::Push(LinkQueue&, const std::uint32_t&);
template bool NiStream::Push(PlainQueue<RegisteredString>&, const RegisteredString&);
template bool NiStream::Push(PlainQueue<RegisteredObject>&, const RegisteredObject&);
template bool NiStream::Push(PlainQueue<RegisteredClass>&, const RegisteredClass&);
template bool NiStream::Push(PlainQueue<const char*>&, const char* const&);

// Takes entries first in, first out by moving a read mark. Nothing is removed: the entries stay
// until FreeLoadData sets both counters back to zero.
bool NiStream::Pop(LinkQueue& queue, std::uint32_t& value)
{
    if (queue.m_uiRead >= queue.m_uiCount)
    {
        value = 0;
        return false;
    }
    value = queue.m_pData[queue.m_uiRead++];
    return true;
}

// Queues the ID of another object, to be turned into a pointer during linking. An entry is pushed
// even when the read fails or the ID is out of range, as a null link, so that the number of
// entries still matches the number of calls.
void NiStream::ReadLinkID()
{
    std::uint32_t id = NULL_LINKID;
    if (!Read(id))
        id = NULL_LINKID;
    else if (id != NULL_LINKID && id >= m_kObjects.GetAllocatedSize())
    {
        // The ID has already been read, so stepping back its 4 bytes gives the offset where it
        // starts.
        SetCorrupt("link ID %u at offset %u is not below the object count %u", id, m_pkIstr->GetPosition() - 4,
                   m_kObjects.GetAllocatedSize());
        id = NULL_LINKID;
    }
    if (!Push(m_kLinkIDs, id))
        SetOutOfMemory();
}

// Reads a counted list of links. For a count of 2 followed by IDs 5 and 7, the count queue gets 2
// and the link queue gets 5 and 7. Linking takes them back with GetNumberOfLinkIDs and then two
// calls of GetObjectFromLinkID.
unsigned int NiStream::ReadMultipleLinkIDs()
{
    std::uint32_t count = 0;
    if (!Read(count) || !CheckCount(count, 4, "link count"))
        count = 0;
    // A refused count is queued as 0, so the linking side finds an entry and runs an empty loop.
    SetNumberOfLinkIDs(count);
    for (std::uint32_t i = 0; i < count; ++i)
        ReadLinkID();
    return count;
}

void NiStream::SetNumberOfLinkIDs(unsigned int count)
{
    if (!Push(m_kLinkIDCounts, count))
        SetOutOfMemory();
}

// Linking must ask for links in exactly the order in which loading read them, within an object and
// from one object to the next. The queue holds bare IDs, so a swapped pair would hand out the
// wrong objects without an error here.
NiObject* NiStream::GetObjectFromLinkID()
{
    std::uint32_t id = NULL_LINKID;
    if (!Pop(m_kLinkIDs, id))
    {
        SetCorrupt("an object asked for more links than it read");
        return nullptr;
    }
    // Null is a normal answer: the link may be empty in the file, or, through the last line, it
    // may point at a record that was skipped.
    if (id == NULL_LINKID || id >= m_kObjects.GetAllocatedSize())
        return nullptr;
    return m_kObjects.GetAt(id);
}

unsigned int NiStream::GetNumberOfLinkIDs()
{
    std::uint32_t count = 0;
    if (!Pop(m_kLinkIDCounts, count))
        SetCorrupt("an object asked for more link counts than it read");
    return count;
}

// ---------------------------------------------------------------- strings and groups

void NiStream::LoadFixedString(NiFixedString& string)
{
    // The null index stands for a string that is not set, and is no error. Any other index must
    // lie inside the table that LoadFixedStringTable filled.
    std::uint32_t index = NULL_LINKID;
    if (!Read(index) || index == NULL_LINKID)
    {
        string = NiFixedString();
        return;
    }
    if (index >= m_kFixedStrings.GetSize())
    {
        SetCorrupt("string index %u at offset %u is not below the string count %u", index,
                   m_pkIstr->GetPosition() - 4, m_kFixedStrings.GetSize());
        string = NiFixedString();
        return;
    }
    string = m_kFixedStrings.GetAt(index);
}

// Reads a string stored in place, as a length and its characters, instead of an index into the
// string table. A length below 1, negative ones included, gives the empty string without a
// failure.
void NiStream::LoadCStringAsFixedString(NiFixedString& string)
{
    std::int32_t length = 0;
    if (!Read(length) || length < 1)
    {
        string = NiFixedString();
        return;
    }
    if (!CheckCount(static_cast<std::uint32_t>(length), 1, "string length"))
    {
        string = NiFixedString();
        return;
    }
    char local[1024];
    char* buffer = local;
    const unsigned int size = static_cast<unsigned int>(length) + 1;
    // Up to 1023 characters and the closing zero fit the local buffer; from 1024 on the text goes
    // to the heap.
    if (size > sizeof(local))
    {
        buffer = static_cast<char*>(_NiMalloc(size, 4, m_pkOwner));
        if (!buffer)
        {
            SetOutOfMemory();
            string = NiFixedString();
            return;
        }
    }
    ReadBytes(buffer, static_cast<unsigned int>(length));
    buffer[length] = '\0';
    // Both buffers end with this function, so the string has to take over the characters before
    // the heap block is freed.
    string = buffer;
    if (buffer != local)
        _NiFree(buffer);
}

// Hands out the group with this ID and creates it on first request, so objects that name the same
// ID share one group. ID 0 means no group and is not an error.
NiObjectGroup* NiStream::GetGroupFromID(unsigned int id)
{
    if (id == 0)
        return nullptr;
    // The size table has an unused entry 0, so with 3 groups it has 4 entries and the valid IDs
    // are 1 to 3.
    if (id >= m_kGroupSizes.GetSize())
    {
        SetCorrupt("group index %u is above the group count %u", id,
                   m_kGroupSizes.GetSize() ? m_kGroupSizes.GetSize() - 1 : 0u);
        return nullptr;
    }
    if (id < m_kGroups.GetSize() && m_kGroups.GetAt(static_cast<std::uint16_t>(id)))
        return m_kGroups.GetAt(static_cast<std::uint16_t>(id));
    const unsigned int size = m_kGroupSizes.GetAt(id);
    // A group holds arrays read from the file: it cannot be larger.
    if (size > m_uiInputEnd)
    {
        SetCorrupt("group %u of %u bytes is larger than the file", id, size);
        return nullptr;
    }
    auto* group = new (m_pkOwner) NiObjectGroup(size);
    if (!group || !m_kGroups.SetAtExtend(static_cast<std::uint16_t>(id), group))
    {
        // The list did not take the group, so it is deleted here; deleting a null pointer, after a
        // failed allocation, does nothing.
        delete group;
        SetOutOfMemory();
        return nullptr;
    }
    return group;
}

unsigned int NiStream::GetIDFromGroup(NiObjectGroup* group) const
{
    if (!group)
        return 0;
    // Starts at 1 because 0 is the answer for "no group". A group that is not in the list gives 0
    // as well, so the two cases look alike to the caller.
    for (unsigned int i = 1; i < m_kGroups.GetSize(); ++i)
        if (m_kGroups.GetAt(static_cast<std::uint16_t>(i)) == group)
            return i;
    return 0;
}

// Lets an object put another in its own place while its record is being read: m_uiLoad is the
// index LoadStream is working on. Outside a load FreeLoadData has emptied the list, so the index
// fails the test.
void NiStream::ChangeObject(NiObject* object)
{
    if (m_uiLoad < m_kObjects.GetAllocatedSize())
        m_kObjects.SetAt(m_uiLoad, object);
    else if (object && object->GetRefCount() == 0)
        object->DeleteThis();  // no load running: nobody would hold it
}

// ---------------------------------------------------------------- loading

bool NiStream::Load(const char* path)
{
    // The path must not point into m_acFileName, since snprintf does not allow its source and
    // destination to overlap.
    copyCut(m_acFileName, path, MAX_FILE_NAME);
    NiPath::Standardize(m_acFileName);
    if (m_pkSearchPath)
        m_pkSearchPath->SetReferencePath(m_acFileName);
    NiFile* file = NiFile::GetFile(m_acFileName, NiFile::READ_ONLY, FILE_BUFFER_SIZE);
    if (!file || !*file)
    {
        // A file object can exist without having been opened, so it is deleted on this path too.
        delete file;
        SetLastError(FILE_NOT_LOADED, "Cannot open file.");
        return false;
    }
    const bool result = Load(file);
    delete file;
    return result;
}

bool NiStream::Load(char* buffer, int size)
{
    // A size of zero or less becomes an empty stream, instead of turning into a huge unsigned
    // number.
    NiMemStream stream(buffer, size > 0 ? static_cast<unsigned int>(size) : 0u);
    return Load(&stream);
}

bool NiStream::Load(NiBinaryStream* stream)
{
    if (!AttachInput(stream))
        return false;
    const bool result = LoadStream();
    // The caller owns the stream and may destroy it after this returns, so no pointer to it is
    // kept.
    m_pkIstr = nullptr;
    return result;
}

// Prepares a stream for one load: it stores the pointer, works out where the input ends and clears
// the failure state of the load before. Without that reset the first CheckCount would fail at
// once.
bool NiStream::AttachInput(NiBinaryStream* stream)
{
    if (!stream || !*stream)
        return false;
    m_pkIstr = stream;
    // CheckCount and GetBytesLeft depend on this end. For another kind of stream the size is
    // unknown and the largest value stands in, so implausible counts are then caught by failing
    // reads rather than in advance.
    if (auto* memory = dynamic_cast<NiMemStream*>(stream))
        m_uiInputEnd = memory->GetSize();
    else if (auto* file = dynamic_cast<NiFile*>(stream))
        m_uiInputEnd = file->GetFileSize();
    else
        m_uiInputEnd = 0xFFFFFFFFu;
    m_bReadFailed = false;
    m_bOutOfMemory = false;
    m_acReadFailure[0] = '\0';
    return true;
}

// ---------------------------------------------------------------- background loading

unsigned int NiStream::BackgroundLoadProcedure::ThreadProcedure(void*)
{
    // An attached stream means the load was started with one; otherwise the file name is used and
    // the thread opens the file itself.
    NiStream& stream = *m_pkStream;
    bool result = false;
    if (stream.m_pkIstr)
    {
        result = stream.LoadStream();
        stream.m_pkIstr = nullptr;
    }
    else
    {
        // Load(path) writes the file name it is given into the same field.
        char path[MAX_FILE_NAME];
        copyCut(path, stream.m_acFileName, MAX_FILE_NAME);
        result = stream.Load(path);
    }
    // The result is stored before the signal. BackgroundLoadOnExit also runs before it, still on
    // this thread, so a caller released by the signal finds the callback done.
    stream.m_bBackgroundLoadResult = result;
    stream.BackgroundLoadOnExit();
    stream.m_kBackgroundDone.signal();
    return 0;
}

bool NiStream::BackgroundLoadBegin(const char* path)
{
    // The thread object remains after the loader has ended, until BackgroundLoadFinish deletes it.
    // A finished load must therefore be collected before another can begin.
    if (m_pkThread)
        return false;
    copyCut(m_acFileName, path, MAX_FILE_NAME);
    // The null stream is what tells ThreadProcedure to load by name.
    m_pkIstr = nullptr;
    return StartBackgroundLoad();
}

// The stream is read by the other thread, so it has to stay alive until BackgroundLoadFinish
// returns.
bool NiStream::BackgroundLoadBegin(NiBinaryStream* stream)
{
    if (m_pkThread || !AttachInput(stream))
        return false;
    if (!StartBackgroundLoad())
    {
        m_pkIstr = nullptr;
        return false;
    }
    return true;
}

bool NiStream::StartBackgroundLoad()
{
    // State, result and event are reset before the thread exists. Done later, the reset could wipe
    // out a signal from a very short load.
    m_uiBackgroundState.store(BACKGROUND_IDLE, std::memory_order_release);
    m_bBackgroundLoadResult = false;
    m_kBackgroundDone.reset(0);
    if (!m_pkBackgroundLoadProcedure)
        m_pkBackgroundLoadProcedure = new (m_pkOwner) BackgroundLoadProcedure(this);
    if (!m_pkBackgroundLoadProcedure)
        return false;
    // Before the thread exists: everything it allocates, to the release of
    // its own state as it ends, falls in the span.
    m_pkSharedAllocator = NiMemManager::GetAllocator();
    if (m_pkSharedAllocator)
        m_pkSharedAllocator->BeginSharedUse();
    m_pkThread = NiThread::Create(m_pkBackgroundLoadProcedure, nullptr, m_pkOwner);
    if (!m_pkThread)
    {
        // No thread will run, so the shared span opened above is closed again here;
        // BackgroundLoadFinish returns early without a thread and would not do it.
        EndSharedAllocation();
        return false;
    }
    // The thread starts suspended, so m_pkThread is already set when the loader first runs.
    // DoThreadPause reads that field to recognise its own thread.
    m_pkThread->Resume();
    return true;
}

// Asks for a pause and returns at once; the loader obeys at its next BackgroundCheck. The exchange
// succeeds only from the idle state, so a pending cancel is not overwritten.
void NiStream::BackgroundLoadPause()
{
    if (!m_pkThread)
        return;
    std::uint32_t idle = BACKGROUND_IDLE;
    m_uiBackgroundState.compare_exchange_strong(idle, BACKGROUND_PAUSE, std::memory_order_acq_rel);
}

bool NiStream::BackgroundLoadWaitUntilPaused()
{
    if (!m_pkThread)
        return false;
    // The loader suspends itself only in a pause; it may end instead.
    return m_pkThread->WaitUntilSuspended() && GetBackgroundLoadState() == BACKGROUND_PAUSED;
}

// Handles three situations: a request the loader has not seen yet is withdrawn, a loader that has
// paused is woken, and in the idle or cancelled state nothing happens.
void NiStream::BackgroundLoadResume()
{
    if (!m_pkThread)
        return;
    // When the exchange fails it writes the state it found into this variable, which the next test
    // relies on.
    std::uint32_t state = BACKGROUND_PAUSE;
    if (m_uiBackgroundState.compare_exchange_strong(state, BACKGROUND_IDLE, std::memory_order_acq_rel))
        return;  // withdrawn before the loader took it
    if (state != BACKGROUND_PAUSED)
        return;
    // The loader announces the paused state just before it suspends itself. Resuming in that gap
    // would come too early, and the loader would then go to sleep with nobody left to wake it.
    m_pkThread->WaitUntilSuspended();
    // Set before the thread runs again, so that a pause requested afterwards finds the idle state
    // it needs.
    m_uiBackgroundState.store(BACKGROUND_IDLE, std::memory_order_release);
    m_pkThread->Resume();
}

void NiStream::BackgroundLoadCancel()
{
    if (!m_pkThread)
        return;
    // The exchange replaces whatever state was there and returns it. A pause not yet taken is
    // simply lost, because the loader's own exchange in DoThreadPause then fails; a loader already
    // paused has to be woken to notice the cancel.
    const std::uint32_t before = m_uiBackgroundState.exchange(BACKGROUND_CANCEL, std::memory_order_acq_rel);
    if (before == BACKGROUND_PAUSED)
    {
        m_pkThread->WaitUntilSuspended();
        m_pkThread->Resume();
    }
}

// Waits for the loader, releases the thread and returns the load's result. It returns false at
// once when there is no thread, so a second call does not repeat the first one's answer.
bool NiStream::BackgroundLoadFinish()
{
    if (!m_pkThread)
        return false;
    // A paused loader would never signal, and the wait below would not end. A cancelled state
    // passes through this call unchanged.
    BackgroundLoadResume();
    m_kBackgroundDone.wait();
    // The signal comes from inside the thread procedure; this second wait covers the rest of the
    // thread's run, so that the object is not deleted under it.
    m_pkThread->WaitForCompletion();
    delete m_pkThread;
    m_pkThread = nullptr;
    // After the thread is gone, because its last allocations and releases must still fall inside
    // the shared span.
    EndSharedAllocation();
    m_uiBackgroundState.store(BACKGROUND_IDLE, std::memory_order_release);
    return m_bBackgroundLoadResult;
}

// Uses the allocator remembered at the start, so begin and end reach the same one. The null left
// behind makes a further call do nothing.
void NiStream::EndSharedAllocation()
{
    if (m_pkSharedAllocator)
        m_pkSharedAllocator->EndSharedUse();
    m_pkSharedAllocator = nullptr;
}

// The point where a load can be paused or stopped. LoadStream passes true where giving up is
// allowed and false during linking, where a pause is honoured but a cancel waits for a later test.
bool NiStream::BackgroundCheck(bool testCancel)
{
    // A loop, since a new pause may have been requested by the time the loader wakes. The cancel
    // test comes after it, so a cancel that ended the pause is seen straight away.
    while (m_uiBackgroundState.load(std::memory_order_acquire) == BACKGROUND_PAUSE)
        DoThreadPause();
    return !testCancel || m_uiBackgroundState.load(std::memory_order_acquire) != BACKGROUND_CANCEL;
}

void NiStream::DoThreadPause()
{
    std::uint32_t state = BACKGROUND_PAUSE;
    // Suspending is meant for the loader's own thread. In a foreground load the request is dropped
    // by going back to idle, which also ends the loop in BackgroundCheck.
    if (!m_pkThread || !m_pkThread->IsCurrentThread())
    {
        m_uiBackgroundState.compare_exchange_strong(state, BACKGROUND_IDLE, std::memory_order_acq_rel);
        return;
    }
    // If the request was withdrawn or turned into a cancel in the meantime, the exchange fails and
    // the thread keeps running.
    if (m_uiBackgroundState.compare_exchange_strong(state, BACKGROUND_PAUSED, std::memory_order_acq_rel))
        m_pkThread->Suspend();
}

// Checks the text line and the versions, sizes the object list and leaves the input set to the
// byte order of the body. The steps follow the file's order, as each read continues where the last
// one stopped.
bool NiStream::LoadHeader()
{
    char line[MAX_HEADER_LINE];
    m_pkIstr->GetLine(line, MAX_HEADER_LINE);
    if (!std::strstr(line, "File Format"))
    {
        SetLastError(NOT_NIF_FILE, "Not a NIF file");
        return false;
    }
    // The header's numbers are little-endian whatever the body is.
    m_pkIstr->SetEndianSwap(!HOST_LITTLE_ENDIAN);
    if (!Read(m_uiNifFileVersion))
    {
        ReportReadFailure(0xFFFFFFFFu);
        return false;
    }
    if (m_uiNifFileVersion < ms_uiNifMinVersion)
    {
        SetLastError(OLDER_VERSION, "NIF version is too old.");
        return false;
    }
    if (m_uiNifFileVersion > ms_uiNifMaxVersion)
    {
        SetLastError(LATER_VERSION, "Unknown NIF version.");
        return false;
    }
    m_ucFileByteOrder = 1;
    if (m_uiNifFileVersion >= NiStream::GetVersion(20, 0, 0, 3) && !Read(m_ucFileByteOrder))
    {
        ReportReadFailure(0xFFFFFFFFu);
        return false;
    }
    const bool fileLittle = m_ucFileByteOrder != 0;
    if (fileLittle != HOST_LITTLE_ENDIAN)
    {
        if (NiBinaryStream::GetEndianMatchHint())
        {
            SetLastError(ENDIAN_MISMATCH, "Endian mismatch.");
            return false;
        }
        // A warning only: the code stays as it was.
        std::snprintf(m_acLastErrorMessage, MAX_ERROR_MESSAGE, "Warning: %.980s has to be endian swapped.\n",
                      m_acFileName);
    }
    m_uiNifFileUserDefinedVersion = 0;
    if (m_uiNifFileVersion >= NiStream::GetVersion(10, 0, 1, 8))
    {
        if (!Read(m_uiNifFileUserDefinedVersion))
        {
            ReportReadFailure(0xFFFFFFFFu);
            return false;
        }
        if (m_uiNifFileUserDefinedVersion < ms_uiNifMinUserDefinedVersion)
        {
            SetLastError(OLDER_VERSION, "NIF user defined version is too old.");
            return false;
        }
        if (m_uiNifFileUserDefinedVersion > ms_uiNifMaxUserDefinedVersion)
        {
            SetLastError(LATER_VERSION, "Unknown NIF user defined version.");
            return false;
        }
    }
    std::uint32_t count = 0;
    // Each object costs at least its class index (or, in the oldest
    // files, its class name's length) in what follows.
    const unsigned int perObject = m_uiNifFileVersion >= NiStream::GetVersion(5, 0, 0, 1) ? 2 : 4;
    // The smallest cost per object bounds the count: with 100 bytes left, a newer file can claim
    // at most 50 objects and one of the oldest 25.
    if (!Read(count) || !CheckCount(count, perObject, "object count"))
    {
        ReportReadFailure(0xFFFFFFFFu);
        return false;
    }
    {
        NiCriticalSectionGuard guard(ms_kCleanupCriticalSection);
        ForgetSaveLinks();
        m_kObjects.Resize(0);
        // From here on the allocated size is the file's object count, which ReadLinkID and the
        // later tables use as their limit. The entries are still empty.
        if (!m_kObjects.Resize(count))
        {
            SetLastError(OUT_OF_MEMORY, "Out of memory.");
            return false;
        }
    }
    // Swapping is needed exactly when file and host differ: a big-endian file on a little-endian
    // host is swapped, a little-endian one is not.
    m_pkIstr->SetEndianSwap(fileLittle != HOST_LITTLE_ENDIAN);
    return true;
}

// Reads the class names, then one class index per object, and creates the objects still blank.
// Their records are read later by LoadStream. Creating them first gives the list its final order
// before any link is resolved.
bool NiStream::LoadRTTI()
{
    std::uint16_t classCount = 0;
    if (!Read(classCount) || !CheckCount(classCount, 4, "class count"))
    {
        ReportReadFailure(0xFFFFFFFFu);
        return false;
    }
    // Maps a class index to its create function, so that each name is looked up once however many
    // objects use it.
    CreateFunction* slots = nullptr;
    if (classCount)
    {
        slots = static_cast<CreateFunction*>(_NiMalloc(classCount * sizeof(CreateFunction), 32, m_pkOwner));
        if (!slots)
        {
            SetOutOfMemory();
            return false;
        }
    }
    bool ok = true;
    char name[MAX_CLASS_NAME];
    for (unsigned int c = 0; ok && c < classCount; ++c)
    {
        std::uint32_t length = 0;
        if (!Read(length))
            ok = false;
        else if (length >= MAX_CLASS_NAME)
        {
            SetCorrupt("class name of %u characters at offset %u", length, m_pkIstr->GetPosition() - 4);
            ok = false;
        }
        else if (!ReadBytes(name, length))
            ok = false;
        if (!ok)
            break;
        name[length] = '\0';
        slots[c] = nullptr;
        if (!ms_pkLoaders || !ms_pkLoaders->Lookup(name, slots[c]) || !slots[c])
        {
            slots[c] = nullptr;
            // Not yet a reason to stop: an unknown class matters only if an object that may not be
            // skipped uses it, which the loop below finds out.
            SetLastError(NO_CREATE_FUNCTION, "%s: cannot find create function.", name);
        }
    }
    const std::uint32_t count = m_kObjects.GetAllocatedSize();
    const bool skipBit = m_uiNifFileVersion >= NiStream::GetVersion(20, 2, 0, 5);
    for (std::uint32_t i = 0; ok && i < count; ++i)
    {
        std::uint16_t index = 0;
        if (!Read(index))
        {
            ok = false;
            break;
        }
        bool skippable = false;
        if (skipBit && (index & 0x8000u))
        {
            index = static_cast<std::uint16_t>(index & 0x7FFFu);
            skippable = true;
        }
        if (index >= classCount)
        {
            SetCorrupt("class index %u of object %u is not below the class count %u", index, i, classCount);
            ok = false;
            break;
        }
        if (!slots[index])
        {
            if (!skippable)
            {
                _NiFree(slots);
                return false;  // the code 5 message is set already
            }
            continue;  // the entry stays null
        }
        NiObject* object = slots[index](m_pkOwner);
        if (!object || !m_kObjects.SetAt(i, object))
        {
            // If the list did not take the object, nobody holds a reference and it has to delete
            // itself.
            if (object && object->GetRefCount() == 0)
                object->DeleteThis();
            SetOutOfMemory();
            ok = false;
        }
    }
    _NiFree(slots);
    if (!ok)
        ReportReadFailure(0xFFFFFFFFu);
    return ok;
}

// Reads one record length per object. LoadStream uses it to verify what an object has read and to
// step over skipped records.
bool NiStream::LoadObjectSizeTable()
{
    const std::uint32_t count = m_kObjects.GetAllocatedSize();
    if (!CheckCount(count, 4, "record size table") || !m_kObjectSizes.Resize(count))
    {
        // Two causes share this branch. A failed CheckCount has already stored its reason; if
        // there is none, it was the resize that failed.
        if (!m_bReadFailed)
            SetOutOfMemory();
        ReportReadFailure(0xFFFFFFFFu);
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t size = 0;
        // The result can be ignored here because a failed read leaves m_bReadFailed set, and that
        // is tested once after the loop.
        Read(size);
        m_kObjectSizes.SetAt(i, size);
    }
    if (m_bReadFailed)
    {
        ReportReadFailure(0xFFFFFFFFu);
        return false;
    }
    return true;
}

bool NiStream::LoadFixedStringTable()
{
    std::uint32_t count = 0;
    std::uint32_t longest = 0;
    if (Read(count) && count > MAX_STRINGS)
        SetCorrupt("string count %u is above %u", count, MAX_STRINGS);
    // The greatest length is tested against the remaining bytes too, since it decides the size of
    // the buffer below.
    if (!m_bReadFailed && CheckCount(count, 4, "string count") && Read(longest))
        CheckCount(longest, 1, "greatest string length");
    if (m_bReadFailed || !m_kFixedStrings.Resize(count))
    {
        if (!m_bReadFailed)
            SetOutOfMemory();
        ReportReadFailure(0xFFFFFFFFu);
        return false;
    }
    // One buffer serves all the strings, with room for the closing zero. The length is widened
    // first so that adding 1 cannot wrap round in 32 bits.
    char* buffer = static_cast<char*>(_NiMalloc(static_cast<std::size_t>(longest) + 1, 4, m_pkOwner));
    if (!buffer)
    {
        SetOutOfMemory();
        ReportReadFailure(0xFFFFFFFFu);
        return false;
    }
    for (std::uint32_t i = 0; i < count && !m_bReadFailed; ++i)
    {
        std::uint32_t length = 0;
        if (!Read(length))
            break;
        // Without this test a string longer than announced would be read past the end of the
        // shared buffer.
        if (length > longest)
        {
            SetCorrupt("string %u of length %u is longer than the greatest length %u", i, length, longest);
            break;
        }
        if (!ReadBytes(buffer, length))
            break;
        buffer[length] = '\0';
        NiFixedString string(buffer);
        if (!string.Exists())
            SetOutOfMemory();
        else
            m_kFixedStrings.SetAt(i, string);
    }
    _NiFree(buffer);
    if (m_bReadFailed)
    {
        ReportReadFailure(0xFFFFFFFFu);
        return false;
    }
    return true;
}

// Reads just the sizes of the groups. The groups themselves are created by GetGroupFromID when an
// object asks for one.
bool NiStream::LoadObjectGroups()
{
    std::uint32_t count = 0;
    if (Read(count) && count > MAX_GROUPS)
        SetCorrupt("group count %u is above %u", count, MAX_GROUPS);
    if (m_bReadFailed || !CheckCount(count, 4, "group count"))
    {
        ReportReadFailure(0xFFFFFFFFu);
        return false;
    }
    // One entry more than the count, since ID 0 is reserved for "no group".
    if (!m_kGroupSizes.Resize(count + 1))
    {
        SetOutOfMemory();
        ReportReadFailure(0xFFFFFFFFu);
        return false;
    }
    m_kGroupSizes.SetAt(0, 0);
    for (std::uint32_t i = 1; i <= count; ++i)
    {
        std::uint32_t size = 0;
        Read(size);
        m_kGroupSizes.SetAt(i, size);
    }
    if (m_bReadFailed)
    {
        ReportReadFailure(0xFFFFFFFFu);
        return false;
    }
    return true;
}

bool NiStream::LoadObject()
{
    std::uint32_t length = 0;
    char name[MAX_CLASS_NAME];
    if (!Read(length))
        return false;
    if (length >= MAX_CLASS_NAME)
    {
        SetCorrupt("class name of %u characters at offset %u", length, m_pkIstr->GetPosition() - 4);
        return false;
    }
    if (!ReadBytes(name, length))
        return false;
    name[length] = '\0';
    CreateFunction function = nullptr;
    if (!ms_pkLoaders || !ms_pkLoaders->Lookup(name, function) || !function)
    {
        // This failure does not raise m_bReadFailed. LoadStream sees that and leaves the message
        // alone instead of replacing it with a corrupt-file report.
        SetLastError(NO_CREATE_FUNCTION, "%s: cannot find create function.", name);
        return false;
    }
    NiObject* object = function(m_pkOwner);
    if (!object)
    {
        SetOutOfMemory();
        return false;
    }
    // The object enters the list before its record is read, so that ChangeObject can find its
    // entry during LoadBinary.
    if (m_kObjects.Append(object) == NiTLargeObjectArray<NiObjectPtr>::INVALID_INDEX)
    {
        if (object->GetRefCount() == 0)
            object->DeleteThis();
        SetOutOfMemory();
        return false;
    }
    // Keeps the object alive until LoadBinary returns, even if it gives up its place in the list.
    NiObjectPtr hold = object;
    object->LoadBinary(*this);
    return !m_bReadFailed;
}

// Reads the IDs of the scene's roots and stores references to them. Those references are what
// keeps the graph alive once FreeLoadData has emptied the object list.
bool NiStream::LoadTopLevelObjects()
{
    std::uint32_t count = 0;
    if (!Read(count) || !CheckCount(count, 4, "top-level count"))
        return false;
    if (!m_kTopObjects.Resize(count) || !m_kTopObjectOffsets.Resize(count))
    {
        SetOutOfMemory();
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t id = NULL_LINKID;
        if (!Read(id))
            return false;
        // Records where the root's record starts in the file; an ID outside the table gets 0. The
        // validity of the ID itself is tested further down.
        m_kTopObjectOffsets.SetAt(i,
                                  id < m_kObjectOffsets.GetAllocatedSize() ? m_kObjectOffsets.GetAt(id) : 0u);
        if (id == NULL_LINKID)
        {
            m_kTopObjects.SetAt(i, nullptr);
            continue;
        }
        if (id >= m_kObjects.GetAllocatedSize())
        {
            SetCorrupt("top-level link ID %u is not below the object count %u", id, m_kObjects.GetAllocatedSize());
            return false;
        }
        m_kTopObjects.SetAt(i, m_kObjects.GetAt(id));
    }
    return true;
}

// Runs the whole load in passes: tables, records, top-level list, linking, nesting check,
// post-linking and post-processing. Each pass needs the one before it complete. A failure clears
// ok, which skips the remaining passes but still reaches the cleanup at the end.
bool NiStream::LoadStream()
{
    // Returning here comes before RemoveAllObjects, so a refused header leaves the top-level
    // objects of an earlier load in place.
    if (!LoadHeader())
        return false;
    m_uiLoad = m_uiLink = m_uiPostLink = 0;
    RemoveAllObjects();

    bool ok = true;
    if (m_uiNifFileVersion >= NiStream::GetVersion(5, 0, 0, 1))
        ok = LoadRTTI();
    if (ok && m_uiNifFileVersion >= NiStream::GetVersion(20, 2, 0, 5))
        ok = LoadObjectSizeTable();
    if (ok && m_uiNifFileVersion >= NiStream::GetVersion(20, 1, 0, 1))
        ok = LoadFixedStringTable();
    if (ok && m_uiNifFileVersion >= NiStream::GetVersion(5, 0, 0, 6))
        ok = LoadObjectGroups();

    const std::uint32_t count = m_kObjects.GetAllocatedSize();
    const bool hasSizes = m_uiNifFileVersion >= NiStream::GetVersion(20, 2, 0, 5);
    if (ok && !m_kObjectOffsets.Resize(count))
    {
        SetOutOfMemory();
        ReportReadFailure(0xFFFFFFFFu);
        ok = false;
    }
    for (std::uint32_t i = 0; ok && i < count; ++i)
    {
        if (!BackgroundCheck(true))
        {
            ok = false;
            break;
        }
        m_uiLoad = i;
        // LoadTopLevelObjects looks the roots' offsets up in this table, so it is filled while the
        // position is known.
        m_kObjectOffsets.SetAt(i, m_pkIstr->GetPosition());
        if (m_uiNifFileVersion < NiStream::GetVersion(5, 0, 0, 1))
        {
            if (!LoadObject())
            {
                if (m_bReadFailed)
                    ReportReadFailure(i);
                ok = false;
            }
            continue;
        }
        const unsigned int start = m_pkIstr->GetPosition();
        const std::uint32_t size = hasSizes ? m_kObjectSizes.GetAt(i) : 0u;
        // Held here: an object may replace itself in the list while it loads.
        NiObjectPtr object = m_kObjects.GetAt(i);
        if (object)
        {
            object->LoadBinary(*this);
            // Catches an object that read too much or too little at that object itself. Otherwise
            // the next record would start at the wrong byte and the error would be blamed on it.
            if (!m_bReadFailed && hasSizes && m_pkIstr->GetPosition() - start != size)
                SetCorrupt("the record read %u bytes, the size table gives %u", m_pkIstr->GetPosition() - start,
                           size);
        }
        else if (CheckCount(size, 1, "skipped record"))
        {
            // Seek takes a signed distance, and a larger size would turn negative and move
            // backwards.
            if (size > 0x7FFFFFFFu)
                SetCorrupt("skipped record of %u bytes", size);
            else
            {
                m_pkIstr->Seek(static_cast<int>(size));
                if (m_pkIstr->GetPosition() - start != size)
                    SetCorrupt("cannot skip %u bytes at offset %u", size, start);
            }
        }
        if (m_bReadFailed)
        {
            ReportReadFailure(i);
            ok = false;
        }
    }

    if (ok && !LoadTopLevelObjects())
    {
        ReportReadFailure(0xFFFFFFFFu);
        ok = false;
    }

    // Links can point forward as well as back, so they are resolved after the last record has been
    // read. The objects are visited in load order, which the link queues depend on.
    for (std::uint32_t i = 0; ok && i < m_kObjects.GetSize(); ++i)
    {
        BackgroundCheck(false);
        m_uiLink = i;
        NiObjectPtr object = m_kObjects.GetAt(i);
        if (object)
            object->LinkObject(*this);
        if (m_bReadFailed)
        {
            ReportReadFailure(i);
            ok = false;
        }
    }
    // Parents and controller chains exist only after linking, so this is the first moment they can
    // be measured. CheckNesting reports its own error.
    if (ok && !CheckNesting())
        ok = false;

    // A second pass, so that an object can rely on the others having resolved their links.
    for (std::uint32_t i = 0; ok && i < m_kObjects.GetSize(); ++i)
    {
        BackgroundCheck(false);
        m_uiPostLink = i;
        NiObjectPtr object = m_kObjects.GetAt(i);
        if (object)
            object->PostLinkObject(*this);
        if (m_bReadFailed)
        {
            ReportReadFailure(i);
            ok = false;
        }
    }

    if (ok && !BackgroundCheck(true))
        ok = false;
    // Each registered function is called for each top-level object; empty entries on either side
    // are passed over.
    if (ok && ms_pkPostProcessFunctions && ms_pkPostProcessFunctions->GetSize())
        for (unsigned int t = 0; t < m_kTopObjects.GetSize(); ++t)
        {
            NiObject* top = m_kTopObjects.GetAt(t);
            if (!top)
                continue;
            for (std::uint16_t f = 0; f < ms_pkPostProcessFunctions->GetSize(); ++f)
                if (PostProcessFunction function = ms_pkPostProcessFunctions->GetAt(f))
                    function(*this, top);
        }

    // Catches a cancel that arrived while the post-processing functions were running.
    if (ok && !BackgroundCheck(true))
        ok = false;

    // A refused file or a cancelled load hands nothing to the caller.
    if (!ok)
    {
        // The order matters: the links are cut while m_kObjects still holds the objects, and only
        // then are the roots let go.
        UnlinkLoadedObjects();
        RemoveAllObjects();
    }
    // Runs after success and failure alike, and empties the object list. After success the roots'
    // references carry the graph.
    FreeLoadData();
    return ok;
}

bool NiStream::CheckNesting()
{
    DeepNesting found;
    if (!FindDeepNesting(false, found))
        return true;
    if (found.m_bChain)
        SetCorrupt("a chain of %u controllers starts here, more than %u", found.m_uiSize,
                   MAX_CONTROLLER_CHAIN);
    else
        SetCorrupt("\"%.200s\" lies %u levels deep, more than %u", found.m_pcName, found.m_uiSize,
                   MAX_NODE_DEPTH);
    // Must follow SetCorrupt, whose text it puts behind the number and class of the object.
    ReportReadFailure(found.m_uiObject);
    return false;
}

// Finds the first object in list order that lies too deep or starts too long a controller chain.
// With saving set, parents and controllers that have no link ID are treated as not being in the
// file.
bool NiStream::FindDeepNesting(bool saving, DeepNesting& found) const
{
    // Each walk stops one step past its limit, so the search costs at most
    // objects x limit steps. Links never loop (linking refuses a child that
    // is an ancestor, and a controller refuses a next one that leads back),
    // so measuring the object found to the end for the message terminates;
    // the bound is a second guard.
    auto inFile = [&](const NiObject* object) { return !saving || LinkIDOf(object) != NULL_LINKID; };
    auto depthOf = [&](const NiAVObject* av, std::uint32_t bound)
    {
        // A root has depth 1. The walk ends once the depth passes the bound: with a bound of 3, an
        // object ten levels down gives 4, which is enough to tell that it is too deep.
        std::uint32_t depth = 1;
        for (const NiNode* p = av->GetParent(); p && inFile(p) && depth <= bound; p = p->GetParent())
            ++depth;
        return depth;
    };
    // A controller that is not saved is left out of the saved chain.
    auto lengthOf = [&](const NiTimeController* controller, std::uint32_t bound)
    {
        std::uint32_t length = 0;
        for (const NiTimeController* c = controller; c && length <= bound; c = c->GetNext())
            if (inFile(c))
                ++length;
        return length;
    };
    const std::uint32_t count = m_kObjects.GetSize();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        FetchObjectAhead(i);
        NiObject* object = m_kObjects.GetAt(i);
        if (auto* av = NiDynamicCast<NiAVObject>(object))
        {
            // A node with a child has a deeper object below it (its children
            // are in the file with it): only leaves can be the deepest.
            const NiNode* node = NiDynamicCast<NiNode>(av);
            if ((node && node->GetChildCount()) || depthOf(av, MAX_NODE_DEPTH) <= MAX_NODE_DEPTH)
                continue;
            const char* name = av->GetName();
            found = DeepNesting{i, depthOf(av, count), false, name ? name : ""};
            return true;
        }
        if (auto* controller = NiDynamicCast<NiTimeController>(object))
        {
            // A chain of exactly the limit passes; one more controller is refused.
            if (lengthOf(controller, MAX_CONTROLLER_CHAIN) <= MAX_CONTROLLER_CHAIN)
                continue;
            found = DeepNesting{i, lengthOf(controller, count), true, ""};
            return true;
        }
    }
    return false;
}

// Takes the graph apart before it is released. Dropping a very deep tree or long chain whole would
// make each destructor call the next and could exhaust the stack.
void NiStream::UnlinkLoadedObjects()
{
    // Every linked object is still held by the list, so cutting a link
    // releases nothing; afterwards each object goes alone.
    for (std::uint32_t i = 0; i < m_kObjects.GetSize(); ++i)
    {
        NiObject* object = m_kObjects.GetAt(i);
        if (auto* node = NiDynamicCast<NiNode>(object))
        {
            // Counts down so that detaching a child cannot shift the slots still to be visited; it
            // runs over the array count, which can include empty slots.
            for (unsigned int c = node->GetArrayCount(); c > 0; --c)
                node->DetachChildAt(c - 1);
        }
        else if (auto* controller = NiDynamicCast<NiTimeController>(object))
        {
            controller->SetNext(nullptr);
        }
    }
}

void NiStream::FreeLoadData()
{
    NiCriticalSectionGuard guard(ms_kCleanupCriticalSection);
    // Groups that no object took are the stream's to delete; the others
    // belong to the objects that use them from now on.
    for (unsigned int i = 0; i < m_kGroups.GetSize(); ++i)
    {
        NiObjectGroup* group = m_kGroups.GetAt(static_cast<std::uint16_t>(i));
        // The user count decides who owns a group, so this has to run before the group list is
        // emptied.
        if (group && group->GetUserCount() == 0)
            delete group;
    }
    m_kGroups.Resize(0);
    m_kGroupSizes.Resize(0);
    ForgetSaveLinks();
    m_kObjects.Resize(0);
    m_kObjectOffsets.Resize(0);
    // Resets the counters together, so the next load begins with empty queues and reuses their
    // buffers.
    m_kLinkIDs.m_uiCount = m_kLinkIDs.m_uiRead = 0;
    m_kLinkIDCounts.m_uiCount = m_kLinkIDCounts.m_uiRead = 0;
}
