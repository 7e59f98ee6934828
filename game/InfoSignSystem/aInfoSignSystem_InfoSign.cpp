/*
 * Puts a sign's model and action box at the sign's transform, keeps both there as it moves, and
 * turns each action into a HUD text message. The archetype supplies the model element, the action
 * data and the dialog lines, so it has to be loaded before a sign is initialised from it.
 */
#include "game/InfoSignSystem/aInfoSignSystem_InfoSign.h"

#include <cstdint>
#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/InfoSignSystem/aInfoSignSystem_Archetypes.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

TESSAN_DEFINE_TYPEINFO(aInfoSign, kGameObject)

const char* const aInfoSign::ERROR_PROP_INSTANCE = "Failed to create the Prop Instance.";

aInfoSign::~aInfoSign()
{
    // The model is null when initialise failed before making it.
    if (m_model)
        m_model->submitDestroyTransaction();
}

std::ptrdiff_t aInfoSign::getThunk(const char* name) const
{
    // The names are compared as text, not as pointers; -1 answers for a name other than that of
    // aiActionable.
    if (std::strcmp(name, aiActionable::INTERFACE_NAME) == 0)
        return interfaceOffset<aiActionable>(this);
    return -1;
}

bool aInfoSign::initialise(const kGameObjectRecord& record, const aInfoSignArchetype& archetype, kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    m_model = aCreatePropInstance(archetype.getPropElement(), getTransform());
    if (!m_model)
    {
        err = ERROR_PROP_INSTANCE;
        return false;
    }
    m_model->submitActivationTransaction();
    if (kGameObjectManager* manager = getGameObjectManager())
        m_action.initialise(*this, getTransform(), *manager, archetype.getActionableData());
    return true;
}

void aInfoSign::tick(float dt)
{
    kGameObject::tick(dt);
    m_action.tick(dt);
}

void aInfoSign::onFinalizeTransform(const kTransform& transform)
{
    kGameObject::onFinalizeTransform(transform);
    m_action.onFinalizeTransform(transform);
    // Until initialise has made the model, a new transform reaches only the base object and the
    // action component.
    if (m_model)
        m_model->submitTransformTransaction(transform);
}

void aInfoSign::onAction(kGameObject& reader)
{
    const aDialogSystem* dialog = aDialogSystem::get();
    kiGameLevel* level = getGameLevel();
    if (!dialog || !level)
        return;
    // Without dialog lines the text stays an empty token, and the message is still sent.
    kToken text;
    for (const kToken& line : static_cast<const aInfoSignArchetype*>(getArchetype())->getInfoDialog())
        text = text + dialog->getDialogText(line);
    kMessageVariantArray args;
    // The order is reader, text, seconds. The first add that fails ends the chain, so an
    // incomplete list is not broadcast.
    if (args.add(static_cast<std::int32_t>(reader.getID())) && args.add(text) && args.add(TEXT_SECONDS))
        level->broadcastLevelEvent(kToken("message_hudTextPut"), args);
}
