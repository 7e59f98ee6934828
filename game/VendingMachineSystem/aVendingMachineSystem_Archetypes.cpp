/*
 * Reads what the vending machines of one kind share and loads the elements they are built from.
 * initialise works through the record in order and stops at the first failure; the collision box
 * is required, the model is not. onLoad and onDeload then preload and release the assets of both
 * elements as a pair.
 */
#include "game/VendingMachineSystem/aVendingMachineSystem_Archetypes.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"
#include "game/VendingMachineSystem/aVendingMachineSystem_VendingMachine.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

TESSAN_DEFINE_TYPEINFO(aVendingMachineArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aVendingMachineArchetype, kGameObjectArchetype)

const char* const aVendingMachineArchetype::ERROR_COLLISION_BOX =
    "Failed to create a collision box element for a vending machine";

kGameObject* aVendingMachineArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aVendingMachine>(*this, record, err);
}

bool aVendingMachineArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                          kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err))
        return false;
    if (!aReadRecordItem(record, kToken("soundCueNamePurchase"), m_cuePurchase, err) ||
        !aReadRecordItem(record, kToken("soundCueNameNo"), m_cueNo, err) ||
        !aReadRecordItem(record, kToken("soundCueNameYes"), m_cueYes, err) ||
        !aReadRecordItem(record, kToken("extents"), m_extents, err))
        return false;
    kWorld* world = level.getWorld();
    kCollisionComponent* collision = aCollisionComponentOfWorld(world);
    // The extents have to be read by now, since they size the box. A world without a collision
    // component leaves m_box null and so fails with the same text as a box that could not be
    // loaded.
    m_box = collision ? collision->loadCollisionBox(m_extents, SOLID_MASK, 0) : nullptr;
    if (!m_box)
    {
        err = ERROR_COLLISION_BOX;
        return false;
    }
    if (!m_actionable.initialise(record, *world, err))
        return false;
    // The item itself has to be readable, although the name in it may be empty.
    kToken file;
    if (!aReadRecordItem(record, kToken("propXMLFile"), file, err))
        return false;
    // A machine without a model is allowed: its objects then fail to make
    // their model instance.
    if (kAnimationComponent* animations = aAnimationComponentOfWorld(world); animations && file.length() > 0)
        m_prop = animations->loadPropElement(kTokenPath(file), kToken("Default"));
    if (!aReadRecordItem(record, kToken("HACKScaling"), m_scaling, err))
        return false;
    // The orbit height has no record item of its own: extents of (1, 1, 2) give a height of 2.
    m_orbitHeight = m_extents.z;
    return aReadRecordItem(record, kToken("orbitGravity"), m_orbitGravity, err) &&
           aReadRecordItem(record, kToken("orbitRadius"), m_orbitRadius, err) &&
           aReadRecordItem(record, kToken("orbitMaxInitialOffset"), m_orbitMaxInitialOffset, err) &&
           aReadRecordItem(record, kToken("orbitMaxInitialVelocity"), m_orbitMaxInitialVelocity, err);
}

void aVendingMachineArchetype::onLoad() const
{
    kGameObjectArchetype::onLoad();
    preloadAssets(m_box);
    // m_prop is null here for a machine without a model.
    preloadAssets(m_prop);
}

void aVendingMachineArchetype::onDeload() const
{
    // Released in the reverse order of onLoad, with the base class last.
    unPreloadAssets(m_prop);
    unPreloadAssets(m_box);
    kGameObjectArchetype::onDeload();
}
