/*
 * Keeps an object's extra data in one sorted array of counted pointers and takes the name, the
 * extra data and the controllers through streaming, comparison and cloning. Loading has three
 * steps: LoadBinary reads the name and the link IDs, LinkObject fetches the objects in the same
 * order, and PostLinkObject turns an old file's chain into array entries. AddExtraData settles the
 * name before InsertExtraData looks for the slot, because the name decides the place. Saving and
 * comparing pass over extra data that is not streamable, while cloning asks IsCloneable instead.
 */
#include "scenegraph/main/NiMain_ObjectNET.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiObjectNET, NiObject);

NiCloningProcess::CopyType NiObjectNET::ms_eCopyType = NiCloningProcess::COPY_NONE;
char NiObjectNET::ms_cAppendCharacter = '$';

namespace
{
constexpr std::uint32_t NET_NAMED_EXTRA_DATA = NiStream::GetVersion(5, 0, 0, 11);
constexpr std::uint32_t NET_STRING_TABLE = NiStream::GetVersion(20, 1, 0, 1);

// The sort key is the address of the name's text, taken as an integer so that addresses of
// unrelated strings can be ordered. The order is therefore not alphabetical and may differ from
// run to run.
std::uintptr_t handleValue(const NiFixedString& name)
{
    return reinterpret_cast<std::uintptr_t>(static_cast<const char*>(name));
}
} // namespace

NiObjectNET::~NiObjectNET()
{
    for (std::uint16_t i = m_usExtraDataSize; i > 0; --i)
        m_ppkExtra[i - 1]->DecRefCount();
    _NiFree(m_ppkExtra);
}

// The old array stays in use until the new one has been allocated, so a failure leaves the entries
// and the capacity as they were.
bool NiObjectNET::Reserve(std::uint32_t capacity)
{
    if (capacity <= m_usMaxSize)
        return true;
    // The cut keeps the capacity within the 16 bits of m_usMaxSize.
    if (capacity > MAX_EXTRA_DATA)
        capacity = MAX_EXTRA_DATA;
    auto* fresh = static_cast<NiExtraData**>(_NiMalloc(capacity * sizeof(NiExtraData*), 32, this));
    if (!fresh)
        return false;
    std::memset(fresh, 0, capacity * sizeof(NiExtraData*));
    if (m_usExtraDataSize)
        std::memcpy(fresh, m_ppkExtra, m_usExtraDataSize * sizeof(NiExtraData*));
    _NiFree(m_ppkExtra);
    m_ppkExtra = fresh;
    m_usMaxSize = static_cast<std::uint16_t>(capacity);
    return true;
}

bool NiObjectNET::AddExtraData(NiExtraData* extra)
{
    if (!extra)
        return false;
    const char* className = extra->GetRTTI()->GetName();
    if (!extra->GetName().Exists() && className && className[0])
    {
        // Cut to five characters: a count above 999 keeps its first digits.
        char suffix[16];
        // With 2 entries held, a class named NiStringExtraData gets the name NiStringED002. A
        // count of 1234 prints ED1234, which the next line cuts to ED123.
        std::snprintf(suffix, sizeof(suffix), "ED%03u", static_cast<unsigned int>(m_usExtraDataSize));
        suffix[5] = '\0';
        const char* found = std::strstr(className, "ExtraData");
        // A class name without "ExtraData" in it gives an empty prefix, so the name is the suffix
        // alone.
        const std::size_t prefix = found ? static_cast<std::size_t>(found - className) : 0;
        char name[256];
        std::snprintf(name, sizeof(name), "%.*s%s", static_cast<int>(prefix < 200 ? prefix : 200), className,
                      suffix);
        extra->SetName(NiFixedString(name));
    }
    return InsertExtraData(extra);
}

bool NiObjectNET::InsertExtraData(NiExtraData* extra)
{
    if (!extra)
        return false;
    // The slot that keeps the array sorted; an equal name refuses before
    // any reference is taken, so the caller's object is never released.
    const std::uintptr_t key = handleValue(extra->GetName());
    // The search runs from the end down. Since the array is sorted, the first smaller key proves
    // that no equal name lies further below, and the new entry goes just above it.
    std::uint16_t slot = m_usExtraDataSize;
    while (slot > 0)
    {
        const std::uintptr_t below = handleValue(m_ppkExtra[slot - 1]->GetName());
        if (below == key)
            return false;
        if (below < key)
            break;
        --slot;
    }
    if (m_usExtraDataSize == MAX_EXTRA_DATA)
        return false;
    // Growing to twice the capacity plus one also works from an empty array: 0, 1, 3, 7, 15.
    if (m_usExtraDataSize == m_usMaxSize && !Reserve(2u * m_usMaxSize + 1u))
        return false;
    extra->IncRefCount();
    // Opens the slot by moving the entries above it up by one. The ranges overlap, hence memmove;
    // nothing moves when the slot is at the end.
    std::memmove(m_ppkExtra + slot + 1, m_ppkExtra + slot, (m_usExtraDataSize - slot) * sizeof(NiExtraData*));
    m_ppkExtra[slot] = extra;
    ++m_usExtraDataSize;
    return true;
}

void NiObjectNET::RemoveExtraDataAt(std::uint16_t i)
{
    if (i >= m_usExtraDataSize)
        return;
    NiExtraData* extra = m_ppkExtra[i];
    std::memmove(m_ppkExtra + i, m_ppkExtra + i + 1, (m_usExtraDataSize - i - 1) * sizeof(NiExtraData*));
    --m_usExtraDataSize;
    m_ppkExtra[m_usExtraDataSize] = nullptr;
    // The reference is dropped last, when the array is consistent again, because this may destroy
    // the extra data.
    extra->DecRefCount();
}

NiExtraData* NiObjectNET::GetExtraData(const NiFixedString& name) const
{
    for (std::uint16_t i = 0; i < m_usExtraDataSize; ++i)
        if (m_ppkExtra[i]->GetName() == name)
            return m_ppkExtra[i];
    return nullptr;
}

// ---------------------------------------------------------------- stream

void NiObjectNET::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    if (stream.GetFileVersion() >= NET_STRING_TABLE)
        stream.LoadFixedString(m_kName);
    else
        stream.LoadCStringAsFixedString(m_kName);
    if (stream.GetFileVersion() >= NET_NAMED_EXTRA_DATA)
        stream.ReadMultipleLinkIDs();
    else
        stream.ReadLinkID();
    // The controller link comes after the extra-data links in files of every version; LinkObject
    // has to take the links in this same order.
    stream.ReadLinkID();
}

void NiObjectNET::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    if (stream.GetFileVersion() >= NET_NAMED_EXTRA_DATA)
    {
        const unsigned int count = stream.GetNumberOfLinkIDs();
        const auto capacity = static_cast<std::uint16_t>(count);
        // Makes room for all links at once instead of growing step by step. The entries still go
        // in one at a time through AddExtraData, because the saved order need not match the name
        // addresses of this run.
        if (capacity && !Reserve(static_cast<std::uint32_t>(m_usExtraDataSize) + capacity))
            stream.SetOutOfMemory();
        // Null links, other classes and duplicate names are dropped.
        for (unsigned int i = 0; i < count; ++i)
            AddExtraData(NiDynamicCast<NiExtraData>(stream.GetObjectFromLinkID()));
    }
    else
    {
        m_pkOldChainHead = NiDynamicCast<NiExtraData>(stream.GetObjectFromLinkID());
    }
    m_spControllers = NiDynamicCast<NiTimeController>(stream.GetObjectFromLinkID());
}

void NiObjectNET::PostLinkObject(NiStream& stream)
{
    NiObject::PostLinkObject(stream);
    if (stream.GetFileVersion() < NET_NAMED_EXTRA_DATA)
    {
        // Old chains get default names in chain order. A chain that loops
        // back stops at the first extra data met again.
        NiExtraData* extra = m_pkOldChainHead;
        // The head is not counted, so it is forgotten here before the chain is walked.
        m_pkOldChainHead = nullptr;
        while (extra && m_usExtraDataSize < MAX_EXTRA_DATA)
        {
            // In a chain A, B, A the third step finds A already in the array and ends the walk.
            bool held = false;
            for (std::uint16_t i = 0; i < m_usExtraDataSize && !held; ++i)
                held = m_ppkExtra[i] == extra;
            if (held)
                break;
            // The successor must be read before the link is cleared. Clearing the name then makes
            // AddExtraData give a default one from the current count.
            NiExtraData* next = extra->GetNextInOldChain();
            extra->SetNextInOldChain(nullptr);
            extra->ClearName();
            AddExtraData(extra);
            extra = next;
        }
    }
    // Vertex weights of old skins are not kept.
    for (std::uint16_t i = 0; i < m_usExtraDataSize;)
    {
        if (std::strcmp(m_ppkExtra[i]->GetRTTI()->GetName(), "NiVertWeightsExtraData") == 0)
        {
            RemoveExtraDataAt(i);
            // The removal has moved later entries down, so the scan starts again from the front.
            i = 0;
        }
        else
        {
            ++i;
        }
    }
}

bool NiObjectNET::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
        return false;
    stream.RegisterFixedString(m_kName);
    // The filter is the same as in SaveBinary, so each extra data whose link is written there has
    // been registered here.
    for (std::uint16_t i = 0; i < m_usExtraDataSize; ++i)
        if (m_ppkExtra[i]->IsStreamable())
            m_ppkExtra[i]->RegisterStreamables(stream);
    if (m_spControllers)
        m_spControllers->RegisterStreamables(stream);
    return true;
}

void NiObjectNET::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.SaveFixedString(m_kName);
    // The record gives the count before the links, so the streamable entries are counted in a pass
    // of their own.
    std::uint32_t count = 0;
    for (std::uint16_t i = 0; i < m_usExtraDataSize; ++i)
        if (m_ppkExtra[i]->IsStreamable())
            ++count;
    stream.Write(count);
    for (std::uint16_t i = 0; i < m_usExtraDataSize; ++i)
        if (m_ppkExtra[i]->IsStreamable())
            stream.SaveLinkID(m_ppkExtra[i]);
    stream.SaveLinkID(m_spControllers ? m_spControllers->FirstStreamable() : nullptr);
}

bool NiObjectNET::IsEqual(NiObject* other)
{
    if (!NiObject::IsEqual(other))
        return false;
    // The base comparison has already refused null and other class names, which this cast relies
    // on.
    auto* net = static_cast<NiObjectNET*>(other);
    if (net->m_kName != m_kName)
        return false;
    // Two cursors walk the arrays and skip what is not streamable: x, skipped, y against x, y
    // compares x with x and y with y. Both must reach their end in the same round, or the counts
    // differ.
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    for (;;)
    {
        while (a < m_usExtraDataSize && !m_ppkExtra[a]->IsStreamable())
            ++a;
        while (b < net->m_usExtraDataSize && !net->m_ppkExtra[b]->IsStreamable())
            ++b;
        const bool endA = a == m_usExtraDataSize;
        const bool endB = b == net->m_usExtraDataSize;
        if (endA || endB)
        {
            if (endA != endB)
                return false;
            break;
        }
        if (!m_ppkExtra[a]->IsEqual(net->m_ppkExtra[b]))
            return false;
        ++a;
        ++b;
    }
    // Comparing the lengths first means the loop below cannot take a chain for equal to a longer
    // one that starts the same way.
    const unsigned int mine = m_spControllers ? m_spControllers->ItemsInList() : 0u;
    const unsigned int theirs = net->m_spControllers ? net->m_spControllers->ItemsInList() : 0u;
    if (mine != theirs)
        return false;
    for (NiTimeController *c = m_spControllers, *d = net->m_spControllers; c && d; c = c->GetNext(), d = d->GetNext())
        if (!c->IsEqual(d))
            return false;
    return true;
}

void NiObjectNET::CopyMembers(NiObjectNET* clone, NiCloningProcess& process)
{
    NiObject::CopyMembers(clone, process);
    // COPY_NONE matches neither branch and leaves the copy's name as it was constructed.
    if (process.m_eCopyType == NiCloningProcess::COPY_EXACT)
    {
        clone->m_kName = m_kName;
    }
    else if (process.m_eCopyType == NiCloningProcess::COPY_UNIQUE && m_kName.Exists())
    {
        // The two extra bytes hold the appended character and the terminator: "Box" with '$'
        // becomes "Box$". When the buffer cannot be had, the copy gets no name and cloning goes
        // on.
        const std::size_t length = m_kName.GetLength();
        auto* text = static_cast<char*>(_NiMalloc(length + 2, 4, this));
        if (text)
        {
            std::memcpy(text, static_cast<const char*>(m_kName), length);
            text[length] = process.m_cAppendChar;
            text[length + 1] = '\0';
            clone->m_kName = NiFixedString(text);
            _NiFree(text);
        }
    }
    for (std::uint16_t i = 0; i < m_usExtraDataSize; ++i)
    {
        if (!m_ppkExtra[i]->IsCloneable())
            continue;
        NiObject* copy = m_ppkExtra[i]->CreateClone(process);
        auto* extra = NiDynamicCast<NiExtraData>(copy);
        // A copy that was refused, or is of another class, has no owner when its count is 0 and is
        // deleted here. One with references belongs to somebody else and is left alone.
        if (!clone->AddExtraData(extra) && copy && copy->GetRefCount() == 0)
            copy->DeleteThis();
    }
    if (m_spControllers)
    {
        NiObject* copy = m_spControllers->CreateClone(process);
        // The assignment takes the reference that keeps the copied controller alive; if the cast
        // fails, the unowned copy is deleted as above.
        clone->m_spControllers = NiDynamicCast<NiTimeController>(copy);
        if (!clone->m_spControllers && copy && copy->GetRefCount() == 0)
            copy->DeleteThis();
    }
}

void NiObjectNET::ProcessClone(NiCloningProcess& process)
{
    NiObject::ProcessClone(process);
    // The second pass visits the source's own members, including extra data that was passed over
    // as not cloneable.
    for (std::uint16_t i = 0; i < m_usExtraDataSize; ++i)
        m_ppkExtra[i]->ProcessClone(process);
    if (m_spControllers)
        m_spControllers->ProcessClone(process);
}
