/*
 * Loads the data that signs of one kind share and makes the signs from it. Loading goes in steps,
 * the base kind first, then the dialog lines, the action box and the model, and ends at the first
 * step that fails. Each sign made afterwards is handed this archetype, from which it takes its
 * action data and the element for its own model instance.
 */
#include "game/InfoSignSystem/aInfoSignSystem_Archetypes.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/InfoSignSystem/aInfoSignSystem_InfoSign.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

TESSAN_DEFINE_TYPEINFO(aInfoSignArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aInfoSignArchetype, kGameObjectArchetype)

const char* const aInfoSignArchetype::ERROR_PROP_ELEMENT =
    "Failed to create the Prop Element from xml file %s.";

kGameObject* aInfoSignArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aInfoSign>(*this, record, err);
}

bool aInfoSignArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                    kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err))
        return false;
    if (!aReadRecordItem(record, kToken("infoDialog"), m_infoDialog, err))
        return false;
    kWorld* world = level.getWorld();
    // The action box is set up in the world, so a level without one fails here with the action
    // box's error text.
    if (!world)
    {
        err = aActionableArchetypeComponent::ERROR_ACTION_BOX;
        return false;
    }
    if (!m_actionable.initialise(record, *world, err))
        return false;
    kToken file;
    if (!aReadRecordItem(record, kToken("signXMLFile"), file, err))
        return false;
    kAnimationComponent* animations = aAnimationComponentOfWorld(world);
    if (animations && file.length() > 0)
        m_prop = animations->loadPropElement(kTokenPath(file), kToken("Default"));
    // One test covers three cases on a fresh archetype: no animation component, an empty file
    // name, or an element that did not load.
    if (!m_prop)
    {
        err.printf(ERROR_PROP_ELEMENT, file.str());
        return false;
    }
    return true;
}

void aInfoSignArchetype::onLoad() const
{
    kGameObjectArchetype::onLoad();
}

void aInfoSignArchetype::onDeload() const
{
    kGameObjectArchetype::onDeload();
}
