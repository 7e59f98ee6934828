/*
 * Gathers one frame's requests and hands them on, events and variable changes to the state engine,
 * commands to a message handler. Each variable change becomes a typed changer that is applied
 * through a virtual call, so one list can hold all the value types. A changer lives either in the
 * record's own store or on the heap, and the destructor has to tell the two apart.
 */
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"

#include <cstdint>
#include <new>

#include "framework/MessageSystem/kMessageSystem_MessageHandler.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"

namespace aControllerCommandVariableChange
{
template <class T> void atVariableChanger<T>::setVariable(kStateEngine& engine) const
{
    engine.setVariable(m_name, m_value);
}

// The body of setVariable is visible only in this file, so other files can link just the types
// instantiated here.
template class atVariableChanger<std::int32_t>;
template class atVariableChanger<float>;
template class atVariableChanger<kToken>;
template class atVariableChanger<bool>;

bool tChangerList::add(aiVariableChanger* changer)
{
    // An empty m_moved means that the held slots are in use. Changers one to four go there; the
    // fifth reserves room for eight, copies the four across and is then added itself, which keeps
    // the order. If the reserve fails, the four stay listed where they are.
    if (m_moved.isEmpty())
    {
        if (m_heldCount < HELD)
        {
            m_held[m_heldCount++] = changer;
            return true;
        }
        // Room for the held ones and as many again, in one block.
        if (!m_moved.reserve(2 * HELD))
            return false;
        m_moved.assign(m_held, HELD);
    }
    return m_moved.add(changer);
}
} // namespace aControllerCommandVariableChange

aControllerCommandStructure::~aControllerCommandStructure()
{
    for (aControllerCommandVariableChange::aiVariableChanger* changer : variableChanges)
    {
        // A stored changer sits in the record's own memory, so only its destructor may run;
        // deleting it would hand the heap a block it never gave out.
        if (isStored(changer))
            changer->~aiVariableChanger();
        else
            delete changer;
    }
}

bool aControllerCommandStructure::isStored(
    const aControllerCommandVariableChange::aiVariableChanger* changer) const
{
    // Compared as addresses: a changer outside the store is a block of its
    // own, which pointer arithmetic on the store may not reach.
    const auto address = reinterpret_cast<std::uintptr_t>(changer);
    const auto store = reinterpret_cast<std::uintptr_t>(&m_changerStore);
    // The store is 4 times 32, so 128 bytes: offsets 0 to 127 lie inside it, and 128 is already
    // outside.
    return address >= store && address < store + sizeof m_changerStore;
}

template <class T> void aControllerCommandStructure::addChanger(const kToken& name, const T& value)
{
    using tChanger = aControllerCommandVariableChange::atVariableChanger<T>;
    // A larger changer would run into the next slot. Slots of 32 bytes in a store aligned to 16
    // all start on a 16-byte boundary.
    static_assert(sizeof(tChanger) <= CHANGER_SIZE && alignof(tChanger) <= 16);
    if (m_storedChangers < STORED_CHANGERS)
    {
        auto* changer = ::new (static_cast<void*>(m_changerStore[m_storedChangers])) tChanger(name, value);
        // The count rises only once the changer is listed, so after a failed add the next change
        // reuses the slot.
        if (variableChanges.add(changer))
            ++m_storedChangers;
        else
            changer->~tChanger();
        return;
    }
    // The array is a member, so its heap is the record's; it remembers it,
    // which spares a heap lookup per change.
    auto* changer = new (variableChanges.getHeap()) tChanger(name, value);
    // The destructor finds changers through the list alone, so one that could not be listed has to
    // be deleted here.
    if (changer && !variableChanges.add(changer))
        delete changer;
}

void aControllerCommandStructure::addVariableChange(const kToken& name, std::int32_t value)
{
    addChanger(name, value);
}

void aControllerCommandStructure::addVariableChange(const kToken& name, float value)
{
    addChanger(name, value);
}

void aControllerCommandStructure::addVariableChange(const kToken& name, const kToken& value)
{
    addChanger(name, value);
}

void aControllerCommandStructure::addVariableChange(const kToken& name, bool value)
{
    addChanger(name, value);
}

void aControllerCommandStructure::addCommand(const kToken& name, const kMessageVariantArray& arguments)
{
    genericCommands.add(tGenericCommand{name, arguments});
}

// Applying consumes nothing: a second call on the same record would set the same events and
// variables again.
void aControllerCommandStructure::receiveStateEngineDataChanges(kStateEngine& engine) const
{
    for (const kToken& event : events)
        engine.setEvent(event);
    for (const aControllerCommandVariableChange::aiVariableChanger* changer : variableChanges)
        changer->setVariable(engine);
}

void aControllerCommandStructure::receiveCommands(kiMessageHandler& handler) const
{
    for (const tGenericCommand& command : genericCommands)
        handler.processMessage(command.name, command.arguments);
}
