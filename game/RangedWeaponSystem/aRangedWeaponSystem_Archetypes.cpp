/*
 * Turns a gun pickup's record into a kind that can make pickups, and holds the assets of that kind
 * while it is loaded. initialise fills the model, the weapon data and the action data in turn; the
 * first step to fail ends it with false. onLoad and onDeload then pass this archetype to the same
 * parts, so that each takes and gives back its own assets.
 */
#include "game/RangedWeaponSystem/aRangedWeaponSystem_Archetypes.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponPickup.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

TESSAN_DEFINE_TYPEINFO(aRangedWeaponPickupArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aRangedWeaponPickupArchetype, kGameObjectArchetype)

const char* const aRangedWeaponPickupArchetype::ERROR_MESH =
    "Failed to load the prop mesh for the ranged weapon pickup.";
const char* const aRangedWeaponPickupArchetype::ERROR_NOT_ACTIONABLE =
    "This ranged weapon pickup is not actionable. Please define a bounds greater then zero.";

kGameObject* aRangedWeaponPickupArchetype::instantiateGameObject(const kGameObjectRecord& record,
                                                                 kString& err)
{
    return aInstantiateObject<aRangedWeaponPickup>(*this, record, err);
}

bool aRangedWeaponPickupArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                              kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err))
        return false;
    kToken mesh;
    kToken animation;
    if (!aReadRecordItem(record, kToken("propMeshName"), mesh, err) ||
        !aReadRecordItem(record, kToken("defaultAnimationName"), animation, err))
        return false;
    kAnimationComponent* animations = aAnimationComponentOfWorld(level.getWorld());
    // An empty mesh name or a world without animations gives null here, so both end in the same
    // error as a mesh that fails to load.
    m_model =
        animations && mesh.length() > 0 ? animations->loadPropElement(kTokenPath(mesh), animation) : nullptr;
    if (!m_model)
    {
        err = ERROR_MESH;
        return false;
    }
    // Must come before the loop below, which walks the projectile names this call reads.
    if (!m_weaponData.initialise(record, level, err))
        return false;
    // The shots of the gun load with the gun; one that cannot be loaded
    // fails the kind (the manager's text names it).
    for (const kToken& projectile : m_weaponData.getProjectileNames())
        if (!addPrerequisite(projectile))
        {
            // A text already in err says more about the cause, so the general one only fills a
            // gap.
            if (err.isEmpty())
                err.printf(
                    "Projectile %s of the ranged weapon pickup could not be added to prerequisite list",
                    projectile.str());
            return false;
        }
    // A model was made, so the level has a world.
    if (!m_actionable.initialise(record, *level.getWorld(), err))
        return false;
    // Without a box of some size on every axis nobody could ever take the
    // gun.
    const kCollisionBox* box = m_actionable.getActionBox();
    const kVectorF3 half = box ? box->getHalfExtents() : kVectorF3();
    // The size test is negated as a whole, so a NaN extent is refused like a zero or negative one.
    // Half extents of 0.5, 0.5 and 0 fail because of the one flat axis.
    if (!m_actionable.hasAction() || !(half.x > 0.0f && half.y > 0.0f && half.z > 0.0f))
    {
        err = ERROR_NOT_ACTIONABLE;
        return false;
    }
    m_pickupName = record.getDDFName();
    return true;
}

void aRangedWeaponPickupArchetype::onLoad() const
{
    kGameObjectArchetype::onLoad();
    m_weaponData.onLoad(*this);
    m_actionable.onLoad(*this);
    preloadAssets(m_model);
}

void aRangedWeaponPickupArchetype::onDeload() const
{
    // Gives back the same four things onLoad took; a part added to one method has to be added to
    // the other.
    kGameObjectArchetype::onDeload();
    m_weaponData.onDeload(*this);
    m_actionable.onDeload(*this);
    unPreloadAssets(m_model);
}
