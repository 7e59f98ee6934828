/*
 * Runs a gun lying in the level from its creation until it is taken or expires. initialise builds
 * the model and the action component and reads the ammunition and the two lifetimes. The gun then
 * stays until a holder takes it, unless updatePickupAmmo starts the countdown that tick turns into
 * fading and destruction. bouncePickup switches the action off and lets tick drive the flight;
 * coming to rest switches it on again and attaches the gun to what it landed on. Taking, by button
 * or by contact, ends in giveTo, after which isDying keeps the gun from being given twice.
 */
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponPickup.h"

#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/External/kExternal_System.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_Archetypes.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"

TESSAN_DEFINE_TYPEINFO(aRangedWeaponPickup, kGameObject)

const char* const aRangedWeaponPickup::ERROR_PROP_INSTANCE = "Failed to create the Prop Instance.";
const kToken aRangedWeaponPickup::EVENT_COLLECTED("event_pickupCollectedRangedWeapon");

namespace
{
// What a dropped gun may ride on: moving solids and floors, the second and
// third classes registered.
constexpr kMask RIDE_MASK = 6;
// What a thrown gun bounces off: walls, moving solids and floors.
constexpr kMask BOUNCE_MASK = 7;
const kToken DEFAULT_NODE("DEFAULT");

// Scales the engine's random integer to a fraction: 0 gives 0.0, 16384 about 0.5 and 32767 gives
// 1.0.
float draw()
{
    return static_cast<float>(kSystem::rand()) / 32767.0f;
}
} // namespace

aRangedWeaponPickup::~aRangedWeaponPickup()
{
    // The model is null when initialise stopped before or at its creation. The listener goes
    // first, so that the model cannot call back into a pickup that no longer exists.
    if (m_model)
    {
        m_model->unregisterListener(*this);
        m_model->submitDestroyTransaction();
    }
    // The action component goes with the members.
}

std::ptrdiff_t aRangedWeaponPickup::getThunk(const char* name) const
{
    // Each answer is the byte offset from this object to the named base. 0 is a possible offset,
    // so -1 stands for an interface the pickup lacks.
    if (std::strcmp(name, aiActionable::INTERFACE_NAME) == 0)
        return interfaceOffset<aiActionable>(this);
    if (std::strcmp(name, aiRangedWeaponPickup::INTERFACE_NAME) == 0)
        return interfaceOffset<aiRangedWeaponPickup>(this);
    if (std::strcmp(name, aiVendable::INTERFACE_NAME) == 0)
        return interfaceOffset<aiVendable>(this);
    return -1;
}

const aRangedWeaponPickupArchetype& aRangedWeaponPickup::getPickupArchetype() const
{
    return *static_cast<const aRangedWeaponPickupArchetype*>(getArchetype());
}

bool aRangedWeaponPickup::initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype,
                                     kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    const auto& kind = static_cast<const aRangedWeaponPickupArchetype&>(archetype);
    if (kGameObjectManager* manager = getGameObjectManager())
        m_action.initialise(*this, getTransform(), *manager, kind.getActionableData());
    m_action.enableAction();
    m_model = kind.getPropElement()
                  ? tessan_cast<kPropInstance>(kind.getPropElement()->createInstance(getTransform()))
                  : nullptr;
    if (!m_model)
    {
        err = ERROR_PROP_INSTANCE;
        return false;
    }
    m_model->submitPropertyChangeTransaction(
        kInstance::PROPERTY_SHADOW_CASTER | kInstance::PROPERTY_RESERVED_10, false);
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_LIT, true);
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_OCCLUSION_CULLING, false);
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_RESERVED_20000, true);
    m_model->submitActivationTransaction();
    m_model->registerListener(*this);
    // The chain stops at the first item that fails. The model exists by then, and the destructor
    // is what releases it.
    if (!aReadRecordItem(record, kToken("initialAmmoCount"), m_ammo, err) ||
        !aReadRecordItem(record, kToken("lifeAfterDropped"), m_lifeAfterDropped, err) ||
        !aReadRecordItem(record, kToken("lifeAfterNoAmmo"), m_lifeAfterNoAmmo, err))
        return false;
    m_greyOutPending = false;
    m_bouncing = false;
    // Zero means no countdown: tick neither fades nor removes the gun until updatePickupAmmo sets
    // a life.
    m_lifeLeft = 0.0f;
    m_motion.launch(kVectorF3());
    return true;
}

void aRangedWeaponPickup::tick(float dt)
{
    kGameObject::tick(dt);
    m_action.tick(dt);
    if (m_lifeLeft > 0.0f)
    {
        m_lifeLeft -= dt;
        if (m_lifeLeft <= 0.0f)
        {
            // Leaving at once keeps the fading and the bounce from running on a pickup already
            // given up for destruction.
            destroySelf();
            return;
        }
        // This choice has to match the one in updatePickupAmmo, or the fading would not start from
        // 1. With a full life of 10 and 2.5 left, the opacity is 0.25.
        const float fullLife = m_ammo == 0 ? m_lifeAfterNoAmmo : m_lifeAfterDropped;
        if (fullLife > 0.0f)
        {
            m_opacity = m_lifeLeft / fullLife;
            // A model still loading has nothing to fade yet.
            if (kABCModel* model = m_model->getModelCount() > 0 ? m_model->getModel(0) : nullptr)
                model->setValue(MATERIAL_VALUE_ALPHA, m_opacity);
        }
    }
    if (m_bouncing)
        updateBounce(dt);
}

void aRangedWeaponPickup::onFinalizeTransform(const kTransform& transform)
{
    kGameObject::onFinalizeTransform(transform);
    m_model->submitTransformTransaction(transform);
    m_action.onFinalizeTransform(transform);
}

void aRangedWeaponPickup::onAnimationStart(const kToken&)
{
    // Set by updatePickupAmmo for an empty gun. The colouring waits for an animation to start and
    // is then done once, as the flag is cleared below.
    if (!m_greyOutPending)
        return;
    if (kABCModel* model = m_model->getModelCount() > 0 ? m_model->getModel(0) : nullptr)
    {
        model->setColour(MATERIAL_COLOUR_DIFFUSE, aRangedWeaponData::GRAY_OUT_COLOUR);
        model->setColour(MATERIAL_COLOUR_AMBIENT, aRangedWeaponData::GRAY_OUT_COLOUR);
    }
    m_greyOutPending = false;
}

// ------------------------------------------------------------ taking it

aiRangedWeaponOwner* aRangedWeaponPickup::takerOf(kGameObject& actor) const
{
    auto* owner = internal_query_interface<aiRangedWeaponOwner>(aiRangedWeaponOwner::INTERFACE_NAME, &actor);
    return owner && !m_forSale && m_ammo != 0 && !isDying() ? owner : nullptr;
}

bool aRangedWeaponPickup::shouldAllowAction(kGameObject& actor) const
{
    // The button is offered only to a holder that would not take the gun on sight.
    // onEnteredActionableRadius makes the opposite test, so one holder does not get both ways.
    aiRangedWeaponOwner* owner = takerOf(actor);
    return owner && !owner->shouldYouAutomaticallyAquireRangedWeapon(
                        getPickupArchetype().getWeaponData().getWeaponName());
}

void aRangedWeaponPickup::onAction(kGameObject& actor)
{
    auto* owner = internal_query_interface<aiRangedWeaponOwner>(aiRangedWeaponOwner::INTERFACE_NAME, &actor);
    // A pickup already taken this frame has nothing left to give.
    if (owner && !isDying())
        giveTo(actor, *owner);
}

void aRangedWeaponPickup::onEnteredActionableRadius(kGameObject& actor)
{
    aiRangedWeaponOwner* owner = takerOf(actor);
    if (!owner || !owner->shouldYouAutomaticallyAquireRangedWeapon(
                      getPickupArchetype().getWeaponData().getWeaponName()))
        return;
    giveTo(actor, *owner);
    m_action.disableAction();
}

void aRangedWeaponPickup::giveTo(kGameObject& actor, aiRangedWeaponOwner& owner)
{
    const aRangedWeaponPickupArchetype& kind = getPickupArchetype();
    owner.youPickedUpRangedWeapon(kind.getWeaponData(), m_ammo, kind, kind.getPickupName());
    if (kiGameLevel* level = getGameLevel())
        level->recordGameplayEvent(EVENT_COLLECTED, actor.getID(), getID());
    destroySelf();
}

// ------------------------------------------------------ dropped and thrown

void aRangedWeaponPickup::updatePickupAmmo(std::int32_t ammo)
{
    m_ammo = ammo;
    if (ammo == 0)
    {
        m_greyOutPending = true;
        m_lifeLeft = m_lifeAfterNoAmmo;
    }
    else
    {
        m_lifeLeft = m_lifeAfterDropped;
    }
    kCollisionComponent* collision =
        aCollisionComponentOfWorld(getGameLevel() ? getGameLevel()->getWorld() : nullptr);
    if (!collision)
        return;
    kRaycastData ray;
    // Looks straight down, along negative z, for something within RIDE_REACH. A gun with no game
    // object under it stays unattached.
    rideOn(collision->raycast(getPosition(), kVectorF3(0.0f, 0.0f, -1.0f), RIDE_REACH, RIDE_MASK, 0, nullptr,
                              ray));
}

void aRangedWeaponPickup::bouncePickup(const kVectorF3& d)
{
    // The cuts below only subtract, so they lean toward negative x and y. With d = (1, 0, 0) and
    // three draws of 0.5, (30, 0, 125) becomes (22.5, -7.5, 117.5).
    kVectorF3 velocity(THROW_SIDE_SPEED * d.x, THROW_SIDE_SPEED * d.y, THROW_UP_SPEED);
    velocity.z -= THROW_SPREAD * draw();
    velocity.y -= THROW_SPREAD * draw();
    velocity.x -= THROW_SPREAD * draw();
    m_motion.launch(velocity);
    m_bouncing = true;
    // Not to be taken in the air.
    m_action.disableAction();
}

void aRangedWeaponPickup::updateBounce(float dt)
{
    const kCollisionBox* box = getPickupArchetype().getActionableData().getActionBox();
    const float lead = box ? box->getHalfExtents().z : 0.0f;
    kCollisionComponent* collision =
        aCollisionComponentOfWorld(getGameLevel() ? getGameLevel()->getWorld() : nullptr);
    const aBounceMotion::tStep step = m_motion.step(*this, collision, BOUNCE_MASK, lead, dt);
    if (!step.rested)
        return;
    // Clearing the flag stops tick from calling updateBounce, and only now can the gun be taken
    // again.
    m_bouncing = false;
    m_action.enableAction();
    rideOn(step.instance);
}

void aRangedWeaponPickup::rideOn(kCollisionInstance* instance)
{
    if (kGameObject* under = aGameObjectOfInstance(instance))
        attachToObjectSpace(*under, DEFAULT_NODE);
}

void aRangedWeaponPickup::vendableSold(kGameObject& buyer)
{
    // Must be cleared, or takerOf would go on refusing holders after the landing.
    m_forSale = false;
    // Dropping z before normalising leaves the whole unit length to the horizontal throw: an
    // offset of (3, 4, 2) becomes (0.6, 0.8, 0), which gives side speeds of 18 and 24 before the
    // cuts.
    kVectorF3 direction = buyer.getPosition() - getPosition();
    direction.z = 0.0f;
    bouncePickup(direction.normalized());
}

void aRangedWeaponPickup::destroySelf()
{
    if (kGameObjectManager* manager = getGameObjectManager())
        manager->destroyGameObject(*this);
}
