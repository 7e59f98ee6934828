/*
 * Stores what a controller asks for during a frame and later replays it into the state engine and
 * the message handler. Variable changes of different types share one list through the
 * aiVariableChanger interface, and the record owns those objects. Replaying is const and consumes
 * nothing, so one record can be applied more than once.
 */
#include "game/AvatarSystem/aAvatarSystem_ControllerCommandStructure.h"

#include "framework/MessageSystem/kMessageSystem_MessageHandler.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"

namespace aControllerCommandVariableChange
{
// T keeps the value's type, so the state engine receives it typed although the list knows only the
// interface.
template <class T> void atVariableChanger<T>::setVariable(kStateEngine& engine) const
{
    engine.setVariable(m_name, m_value);
}

// setVariable is defined in this source file, so these lines emit it for the four value types that
// addVariableChange accepts.
template class atVariableChanger<std::int32_t>;
template class atVariableChanger<float>;
template class atVariableChanger<kToken>;
template class atVariableChanger<bool>;
} // namespace aControllerCommandVariableChange

aControllerCommandStructure::~aControllerCommandStructure()
{
    for (aControllerCommandVariableChange::aiVariableChanger* changer : variableChanges)
        delete changer;
}

template <class T> void aControllerCommandStructure::addChanger(const kToken& name, const T& value)
{
    // The array is a member, so its heap is the record's; it remembers it,
    // which spares a heap lookup per change.
    auto* changer =
        new (variableChanges.getHeap()) aControllerCommandVariableChange::atVariableChanger<T>(name, value);
    // Ownership passes to the record only when the add succeeds; otherwise the changer is freed
    // here and the change is dropped.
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

// Events are set before the variables are written, each list in its stored order.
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
