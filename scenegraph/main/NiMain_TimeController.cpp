/*
 * Links controllers into a chain of counted pointers and carries that chain through streaming and
 * cloning. Loading happens in two steps: LoadBinary reads only a link ID, and LinkObject later
 * turns it into a pointer. Linking and cloning both go through SetNext, which keeps the chain free
 * of loops. The walks and recursions here depend on that to end.
 */
#include "scenegraph/main/NiMain_TimeController.h"

#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiTimeController, NiObject);

NiCriticalSection NiTimeController::ms_kCachedValuesLock;

bool NiTimeController::SetNext(NiTimeController* next)
{
    // The walk begins at next itself, so linking a controller to itself is refused too. A null
    // next passes and cuts the chain here.
    for (const NiTimeController* c = next; c; c = c->m_spNext)
        if (c == this)
            return false;
    m_spNext = next;
    return true;
}

unsigned int NiTimeController::ItemsInList() const
{
    unsigned int count = 0;
    for (const NiTimeController* c = this; c; c = c->m_spNext)
        ++count;
    return count;
}

const NiTimeController* NiTimeController::FirstStreamable() const
{
    const NiTimeController* c = this;
    while (c && !c->IsStreamable())
        c = c->m_spNext;
    return c;
}

void NiTimeController::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.ReadLinkID();
}

void NiTimeController::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    // A next link that is no controller, or that loops, is dropped.
    SetNext(NiDynamicCast<NiTimeController>(stream.GetObjectFromLinkID()));
}

bool NiTimeController::RegisterStreamables(NiStream& stream)
{
    if (IsStreamable() && !NiObject::RegisterStreamables(stream))
        return false;
    if (m_spNext)
        m_spNext->RegisterStreamables(stream);
    return IsStreamable();
}

void NiTimeController::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    // Skips controllers that are not saved: with A, B, C where B is not streamable, A stores the
    // link of C.
    stream.SaveLinkID(m_spNext ? m_spNext->FirstStreamable() : nullptr);
}

void NiTimeController::ProcessClone(NiCloningProcess& process)
{
    NiObject::ProcessClone(process);
    if (m_spNext)
        m_spNext->ProcessClone(process);
}

void NiTimeController::CopyMembers(NiTimeController* clone, NiCloningProcess& process)
{
    NiObject::CopyMembers(clone, process);
    if (m_spNext)
        clone->SetNext(NiDynamicCast<NiTimeController>(m_spNext->CreateClone(process)));
}
