// The writing side of NiStream: objects reachable from the top-level list
// register depth first, then the file is written as the newest version with
// the record sizes patched in after the records.
#include <cstdio>
#include <cstring>

#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/system/NiSystem_File.h"
#include "scenegraph/system/NiSystem_MemStream.h"
#include "scenegraph/system/NiSystem_Path.h"

namespace
{

// The stream's arrays grow by a fixed step; a save appends to them one entry
// at a time, so it doubles them ahead instead, or the copies made on growing
// would add up to the square of the count. When doubling fails, the append
// still tries its own step.
template <class TArray>
void MakeRoomForOneMore(TArray& array)
{
    const unsigned int allocated = array.GetAllocatedSize();
    if (array.GetSize() < allocated || allocated >= 0x40000000u)
        return;
    const unsigned int step = array.GetGrowBy() ? array.GetGrowBy() : 1u;
    array.Resize(allocated + (allocated > step ? allocated : step));
}

// The length the table keeps before a string's characters (read only).
std::uint32_t LengthOf(const char* handle)
{
    return handle ? NiGlobalStringTable::GetLength(const_cast<char*>(handle)) : 0u;
}
} // namespace

bool NiStream::RegisterSaveObject(NiObject* object)
{
    if (!object)
        return false;
    // The first object of a save decides where its link IDs are kept.
    if (m_eLinks == LINKS_UNDECIDED)
        m_eLinks = ms_bObjectLinksTaken.exchange(true, std::memory_order_acquire) ? LINKS_IN_INDEX : LINKS_IN_OBJECTS;
    if (LinkIDOf(object) != NULL_LINKID)
        return false;
    const unsigned int next = m_kObjects.GetSize();
    MakeRoomForOneMore(m_kObjects);
    if (m_kObjects.Append(object) == NiTLargeObjectArray<NiObjectPtr>::INVALID_INDEX)
    {
        m_bWriteFailed = true;
        return false;
    }
    if (m_eLinks == LINKS_IN_OBJECTS)
    {
        object->m_uiSaveLink = next + 1u;
    }
    else if (!m_kObjectIndex.Add(object, next))
    {
        m_bWriteFailed = true;
        return false;
    }
    // Its record (and records for loaded objects the list still holds):
    // the strings it registers from here on start at this entry.
    const std::uint32_t firstString = m_kRegisteredStrings.m_uiCount;
    if (m_kRegistered.m_uiCount > next)
        m_kRegistered.m_uiCount = next;
    while (m_kRegistered.m_uiCount <= next)
    {
        const std::uint32_t k = m_kRegistered.m_uiCount;
        if (!NoteRegistered(k == next ? object : static_cast<NiObject*>(m_kObjects.GetAt(k)), firstString))
        {
            m_bWriteFailed = true;
            break;
        }
    }
    return true;
}

bool NiStream::NoteRegistered(NiObject* object, std::uint32_t firstString)
{
    RegisteredObject entry{firstString, 0, false};
    if (object)
    {
        entry.m_usClass = ClassIndexOf(object);
        entry.m_bGrouped = object->GetGroup() != nullptr;
    }
    return Push(m_kRegistered, entry);
}

std::uint16_t NiStream::ClassIndexOf(NiObject* object)
{
    // Class names are numbered in order of first appearance; the names are
    // the classes' own static strings, so the table needs no copies. A
    // graph has a few classes: a walk over the records met finds one.
    const NiRTTI* rtti = object->GetStreamableRTTI();
    std::uint32_t index = NULL_LINKID;
    for (std::uint32_t c = 0; c < m_kClasses.m_uiCount && index == NULL_LINKID; ++c)
        if (m_kClasses.m_pData[c].m_pkClass == rtti)
            index = m_kClasses.m_pData[c].m_usIndex;
    if (index == NULL_LINKID)
    {
        const char* name = rtti->GetName();
        for (std::uint32_t c = 0; c < m_kClassNames.m_uiCount && index == NULL_LINKID; ++c)
            if (std::strcmp(m_kClassNames.m_pData[c], name) == 0)
                index = c;
        if (index == NULL_LINKID)
        {
            index = m_kClassNames.m_uiCount;
            if (!Push(m_kClassNames, name))
                m_bWriteFailed = true;
        }
        if (!Push(m_kClasses, RegisteredClass{rtti, static_cast<std::uint16_t>(index)}))
            m_bWriteFailed = true;
    }
    std::uint16_t value = static_cast<std::uint16_t>(index & 0x7FFFu);
    if (object->StreamCanSkip())
        value = static_cast<std::uint16_t>(value | 0x8000u);
    return value;
}

void NiStream::ForgetSaveLinks()
{
    if (m_eLinks == LINKS_IN_OBJECTS)
    {
        for (std::uint32_t i = 0; i < m_kObjects.GetSize(); ++i)
            if (NiObject* object = m_kObjects.GetAt(i))
                object->m_uiSaveLink = 0;
        ms_bObjectLinksTaken.store(false, std::memory_order_release);
    }
    m_eLinks = LINKS_UNDECIDED;
    m_kObjectIndex.RemoveAll();
    m_kRegistered.m_uiCount = 0;
    m_kClassNames.m_uiCount = 0;
    m_kClasses.m_uiCount = 0;
}

bool NiStream::RegisterFixedString(const NiFixedString& string)
{
    if (!string.Exists())
        return true;
    // Numbered later, all together (NumberRegisteredStrings).
    if (!Push(m_kRegisteredStrings, RegisteredString{string, NULL_LINKID}))
        m_bWriteFailed = true;
    return true;
}

void NiStream::NumberRegisteredStrings()
{
    // In call order, so each string's index is its place of first
    // appearance. Each look-up lands at a random place of a table that a
    // large graph's strings make larger than the cache: the places are
    // fetched well ahead, into a table sized once for every string that
    // may be new.
    PlainQueue<RegisteredString>& calls = m_kRegisteredStrings;
    if (m_uiStringsNumbered >= calls.m_uiCount)
        return;
    m_kStringIndices.Reserve(m_kStringIndices.GetCount() + (calls.m_uiCount - m_uiStringsNumbered));
    for (std::uint32_t i = m_uiStringsNumbered; i < calls.m_uiCount; ++i)
    {
        if (i + FETCH_LEAD < calls.m_uiCount)
            m_kStringIndices.Fetch(calls.m_pData[i + FETCH_LEAD].m_pcHandle);
        RegisteredString& call = calls.m_pData[i];
        unsigned int index = 0;
        if (!m_kStringIndices.Lookup(call.m_pcHandle, index))
        {
            index = m_kSaveStrings.m_uiCount;
            if (!Push(m_kSaveStrings, call.m_pcHandle) || !m_kStringIndices.Add(call.m_pcHandle, index))
            {
                m_bWriteFailed = true;
                index = NULL_LINKID;
            }
        }
        call.m_uiIndex = index;
    }
    m_uiStringsNumbered = calls.m_uiCount;
}

void NiStream::ForgetSaveStrings()
{
    m_kStringIndices.RemoveAll();
    m_kRegisteredStrings.m_uiCount = 0;
    m_uiStringsNumbered = 0;
    m_kSaveStrings.m_uiCount = 0;
    m_uiNextString = NULL_LINKID;
}

unsigned int NiStream::GetLinkIDFromObject(const NiObject* object) const { return LinkIDOf(object); }

void NiStream::SaveLinkID(const NiObject* object)
{
    const std::uint32_t id = GetLinkIDFromObject(object);
    Write(id);
}

void NiStream::SaveFixedString(const NiFixedString& string)
{
    std::uint32_t index = NULL_LINKID;
    if (const char* handle = string)
    {
        // The string the record's object registered next, else a look-up.
        NumberRegisteredStrings();
        const PlainQueue<RegisteredString>& registered = m_kRegisteredStrings;
        unsigned int found = 0;
        if (m_uiNextString < registered.m_uiCount && registered.m_pData[m_uiNextString].m_pcHandle == handle &&
            registered.m_pData[m_uiNextString].m_uiIndex != NULL_LINKID)
            index = registered.m_pData[m_uiNextString++].m_uiIndex;
        else if (m_kStringIndices.Lookup(handle, found))
            index = found;
    }
    Write(index);
}

void NiStream::SaveCStringAsFixedString(const NiFixedString& string) { SaveStringRecord(string); }

void NiStream::SaveStringRecord(const char* handle)
{
    const std::uint32_t length = LengthOf(handle);
    Write(length);
    if (length)
        WriteBytes(handle, length);
}

bool NiStream::Save(const char* path)
{
    std::snprintf(m_acFileName, MAX_FILE_NAME, "%s", path ? path : "");
    NiPath::Standardize(m_acFileName);
    if (m_pkSearchPath)
        m_pkSearchPath->SetReferencePath(m_acFileName);
    // A save the loader would refuse must not replace the file that is there.
    if (!RegisterAndCheckSave())
        return false;
    NiFile* file = NiFile::GetFile(m_acFileName, NiFile::WRITE_ONLY, FILE_BUFFER_SIZE);
    if (!file || !*file)
    {
        delete file;
        EndSave();
        return false;
    }
    const bool result = Save(file);
    delete file;
    return result;
}

bool NiStream::Save(char*& buffer, int& size)
{
    buffer = nullptr;
    size = 0;
    if (!RegisterAndCheckSave())
        return false;
    // Registered, the objects and strings tell how large the file will be at
    // least: the buffer starts that large (with room for records of a
    // typical size) rather than doubling its way there from a kilobyte, and
    // grows by doubling past it.
    NiMemStream stream;
    stream.Reserve(EstimateSaveSize());
    if (!Save(&stream) || stream.GetSize() > 0x7FFFFFFFu)
        return false;
    size = static_cast<int>(stream.GetSize());
    buffer = static_cast<char*>(stream.Str());
    return true;
}

unsigned int NiStream::EstimateSaveSize() const
{
    // The header, and per object its class index, its record size and a
    // record of a node's typical size; the string table exactly.
    constexpr unsigned long long HEADER = 64, PER_OBJECT = 2 + 4 + 128;
    unsigned long long bytes = HEADER + PER_OBJECT * m_kObjects.GetSize() + 8;
    for (std::uint32_t i = 0; i < m_kSaveStrings.m_uiCount; ++i)
    {
        FetchStringAhead(i);
        bytes += 4 + LengthOf(m_kSaveStrings.m_pData[i]);
    }
    return bytes > 0x40000000ull ? 0x40000000u : static_cast<unsigned int>(bytes);
}

bool NiStream::Save(NiBinaryStream* stream)
{
    if (!stream || !*stream)
    {
        EndSave();
        return false;
    }
    m_pkOstr = stream;
    const bool result = SaveStream();
    m_pkOstr = nullptr;
    return result;
}

void NiStream::RegisterObjects()
{
    for (unsigned int i = 0; i < m_kTopObjects.GetSize(); ++i)
        if (NiObject* object = m_kTopObjects.GetAt(i))
            object->RegisterStreamables(*this);
}

void NiStream::SaveHeader()
{
    m_pkOstr->SetEndianSwap(std::endian::native != std::endian::little);
    const unsigned int length = static_cast<unsigned int>(std::strlen(HEADER_LINE));
    if (m_pkOstr->PutS(HEADER_LINE) != length)
        m_bWriteFailed = true;
    Write(ms_uiNifMaxVersion);
    Write(m_ucSaveByteOrder);
    Write(ms_uiNifMaxUserDefinedVersion);
    const std::uint32_t count = m_kObjects.GetSize();
    Write(count);
    m_pkOstr->SetEndianSwap((m_ucSaveByteOrder != 0) != (std::endian::native == std::endian::little));
}

void NiStream::SaveRTTI()
{
    // The table and each object's entry were made as the objects registered.
    const std::uint16_t classCount = static_cast<std::uint16_t>(m_kClassNames.m_uiCount);
    Write(classCount);
    for (std::uint32_t c = 0; c < m_kClassNames.m_uiCount; ++c)
    {
        const char* name = m_kClassNames.m_pData[c];
        const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(name));
        Write(length);
        WriteBytes(name, length);
    }
    const std::uint32_t count = m_kObjects.GetSize();
    if (m_kRegistered.m_uiCount < count)
        m_bWriteFailed = true;
    for (std::uint32_t i = 0; i < count; ++i)
        Write(i < m_kRegistered.m_uiCount ? m_kRegistered.m_pData[i].m_usClass : std::uint16_t{0});
}

unsigned int NiStream::PreSaveObjectSizeTable()
{
    const unsigned int position = m_pkOstr->GetPosition();
    const std::uint32_t zero = 0;
    for (std::uint32_t i = 0; i < m_kObjects.GetSize(); ++i)
        Write(zero);
    return position;
}

void NiStream::SaveFixedStringTable()
{
    const std::uint32_t count = m_kSaveStrings.m_uiCount;
    std::uint32_t longest = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        FetchStringAhead(i);
        const std::uint32_t length = LengthOf(m_kSaveStrings.m_pData[i]);
        if (length > longest)
            longest = length;
    }
    Write(count);
    Write(longest);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        FetchStringAhead(i);
        SaveStringRecord(m_kSaveStrings.m_pData[i]);
    }
}

void NiStream::UpdateObjectGroups()
{
    // Borrowed: the objects own their groups while saving.
    m_kGroups.Resize(0);
    m_kGroups.Append(nullptr);
    for (std::uint32_t i = 0; i < m_kObjects.GetSize(); ++i)
    {
        if (!IsGrouped(i))
            continue;
        NiObject* object = m_kObjects.GetAt(i);
        NiObjectGroup* group = object->GetGroup();
        if (!group)
            continue;
        unsigned int id = GetIDFromGroup(group);
        if (id == 0)
        {
            id = m_kGroups.Append(group);
            if (id == NiTPrimitiveArray<NiObjectGroup*>::INVALID_INDEX)
            {
                m_bWriteFailed = true;
                continue;
            }
        }
        group->AddSize(object->GetBlockAllocationSize());
    }
    const std::uint32_t groups = m_kGroups.GetSize() - 1u;
    Write(groups);
    for (std::uint32_t g = 1; g <= groups; ++g)
        Write(static_cast<std::uint32_t>(m_kGroups.GetAt(static_cast<std::uint16_t>(g))->GetSize()));
}

void NiStream::SaveTopLevelObjects()
{
    const std::uint32_t count = m_kTopObjects.GetSize();
    Write(count);
    for (std::uint32_t i = 0; i < count; ++i)
        SaveLinkID(m_kTopObjects.GetAt(i));
}

void NiStream::SaveObjectSizeTable(unsigned int position)
{
    const unsigned int here = m_pkOstr->GetPosition();
    m_pkOstr->Seek(static_cast<int>(position) - static_cast<int>(here));
    if (m_pkOstr->GetPosition() != position)
    {
        m_bWriteFailed = true;
        return;
    }
    for (std::uint32_t i = 0; i < m_kObjectSizes.GetSize(); ++i)
        Write(m_kObjectSizes.GetAt(i));
}

bool NiStream::RegisterAndCheckSave()
{
    if (m_bSaveRegistered)
        return true;
    m_bWriteFailed = false;
    m_kFixedStrings.Resize(0);
    ForgetSaveStrings();
    RegisterObjects();
    NumberRegisteredStrings();
    m_bSaveRegistered = true;

    // The loader's limits that a graph can break (class names are the
    // program's own, far inside theirs).
    const std::uint32_t strings = m_kSaveStrings.m_uiCount;
    if (strings > MAX_STRINGS)
    {
        SetLastError(BEYOND_LIMITS, "Cannot save: %u strings, more than the %u a file can hold.", strings,
                     MAX_STRINGS);
        EndSave();
        return false;
    }
    NiPointerIndex groups;
    for (std::uint32_t i = 0; i < m_kObjects.GetSize(); ++i)
    {
        if (!IsGrouped(i))
            continue;
        NiObjectGroup* group = m_kObjects.GetAt(i)->GetGroup();
        unsigned int seen = 0;
        if (group && !groups.Lookup(group, seen) && !groups.Add(group, 0))
            m_bWriteFailed = true;
    }
    if (groups.GetCount() > MAX_GROUPS)
    {
        SetLastError(BEYOND_LIMITS, "Cannot save: %u object groups, more than the %u a file can hold.",
                     groups.GetCount(), MAX_GROUPS);
        EndSave();
        return false;
    }
    DeepNesting found;
    if (FindDeepNesting(true, found))
    {
        if (found.m_bChain)
            SetLastError(BEYOND_LIMITS,
                         "Cannot save: a chain of %u controllers, more than the %u a file can hold.",
                         found.m_uiSize, MAX_CONTROLLER_CHAIN);
        else
            SetLastError(BEYOND_LIMITS,
                         "Cannot save: \"%.200s\" lies %u levels deep, more than the %u a file can hold.",
                         found.m_pcName, found.m_uiSize, MAX_NODE_DEPTH);
        EndSave();
        return false;
    }
    return true;
}

void NiStream::EndSave()
{
    // Released from the front, fetching ahead, before the list lets go of
    // its storage; the link fields are cleared on the way.
    const bool inObjects = m_eLinks == LINKS_IN_OBJECTS;
    for (std::uint32_t i = 0; i < m_kObjects.GetSize(); ++i)
    {
        FetchObjectAhead(i);
        if (NiObject* object = m_kObjects.GetAt(i); object && inObjects)
            object->m_uiSaveLink = 0;
        m_kObjects.SetAt(i, nullptr);
    }
    m_kObjects.Resize(0);
    ForgetSaveLinks();
    ForgetSaveStrings();
    m_kGroups.Resize(0);
    m_bSaveRegistered = false;
}

bool NiStream::SaveStream()
{
    if (!RegisterAndCheckSave())
        return false;
    const std::uint32_t count = m_kObjects.GetSize();
    if (!m_kObjectSizes.Resize(0) || !m_kObjectSizes.Resize(count))
        m_bWriteFailed = true;

    SaveHeader();
    SaveRTTI();
    const unsigned int table = PreSaveObjectSizeTable();
    SaveFixedStringTable();
    UpdateObjectGroups();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        FetchObjectAhead(i);
        m_uiNextString = i < m_kRegistered.m_uiCount ? m_kRegistered.m_pData[i].m_uiFirstString : NULL_LINKID;
        const unsigned int before = m_pkOstr->GetPosition();
        m_kObjects.GetAt(i)->SaveBinary(*this);
        m_kObjectSizes.SetAt(i, m_pkOstr->GetPosition() - before);
    }
    m_uiNextString = NULL_LINKID;
    SaveTopLevelObjects();
    SaveObjectSizeTable(table);

    EndSave();
    return !m_bWriteFailed;
}
