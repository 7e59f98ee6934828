/*
 * Reads the shared data of prop archetypes from a record and makes the placed objects that use it.
 * initialise works in a fixed order (base archetype, model, action box data, prop data), and the
 * first failure ends it with false. instantiateGameObject then gives each object the filled
 * archetype to initialise from. onLoad and onDeload must name the same assets, since what one
 * preloads the other releases.
 */
#include "game/PropSystem/aPropSystem_Archetypes.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/PropSystem/aPropSystem_Prop.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"

TESSAN_DEFINE_TYPEINFO(aPropArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aPropArchetype, kGameObjectArchetype)
TESSAN_DEFINE_TYPEINFO(aItemActivatedPropArchetype, aPropArchetype)
TESSAN_DEFINE_FACTORY(aItemActivatedPropArchetype, aPropArchetype)

const kToken aPropArchetype::DDFVALUE_PROP_ELEMENT("propElement");
const kToken aPropArchetype::DDFVALUE_PROP_XML_FILE("propXMLFile");
const char* const aPropArchetype::ERROR_PROP_ELEMENT = "Failed to create the Prop Element.";

kGameObject* aPropArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return make<aProp>(record, err);
}

// aProp's initialise is not virtual, so the type named in make decides which class's version runs.
kGameObject* aItemActivatedPropArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return make<aItemActivatedProp>(record, err);
}

bool aPropArchetype::readPropElement(const kArchetypeRecord& record, kiGameLevel& level,
                                     const kToken& fileItem, kPropElement*& out, kString& err)
{
    kElement* element = nullptr;
    if (!aReadRecordItem(record, DDFVALUE_PROP_ELEMENT, element, err))
        return false;
    // An element of another kind is no error yet. The file item is read only in that case, so a
    // record with a usable prop element may lack it.
    out = tessan_cast<kPropElement>(element);
    if (!out)
    {
        kToken file;
        if (!aReadRecordItem(record, fileItem, file, err))
            return false;
        kAnimationComponent* animations = aAnimationComponentOfWorld(level.getWorld());
        if (file.length() > 0 && animations)
            out = animations->loadPropElement(kTokenPath(file), kToken("Default"));
    }
    // An empty file name, a world without an animation component and a failed load all end here
    // with the same error text.
    if (!out)
    {
        err = ERROR_PROP_ELEMENT;
        return false;
    }
    return true;
}

bool aPropArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err))
        return false;
    if (!readPropElement(record, level, DDFVALUE_PROP_XML_FILE, m_propElement, err))
        return false;
    kWorld* world = level.getWorld();
    // m_actionable takes the world by reference, so a null one has to be refused first.
    if (!world)
    {
        err = ERROR_PROP_ELEMENT;
        return false;
    }
    if (!m_actionable.initialise(record, *world, err))
        return false;
    return m_propData.initialise(*this, record, manager, level, kObjectMask(getObjectMask()), err);
}

void aPropArchetype::onLoad() const
{
    kGameObjectArchetype::onLoad();
    m_propData.onLoad(*this);
    m_actionable.onLoad(*this);
    preloadAssets(m_propElement);
}

void aPropArchetype::onDeload() const
{
    m_propData.onDeload(*this);
    m_actionable.onDeload(*this);
    unPreloadAssets(m_propElement);
    kGameObjectArchetype::onDeload();
}

// m_propData calls this through aiPropArchetypeComponent during its own initialise, which is why
// the base archetype is initialised before it.
bool aPropArchetype::addPrerequisite(const kToken& archetypeName)
{
    return kGameObjectArchetype::addPrerequisite(archetypeName);
}
