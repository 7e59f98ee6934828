/*
 * Runs a gun in the hand through a few small states: cool-down, ammunition, automatic fire,
 * visibility and tilt. initialise has to succeed first, because shoot, setVisible and setTransfrom
 * use the data, model and owner it stores. tick advances the cool-down and the scale and sets the
 * tilt step; setTransfrom then uses the scale and the step to place the model. Animation events
 * come back through the listener: a start is remembered in m_currentAnimation, and an end returns
 * the gun to its held loop.
 */
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeapon.h"

#include <algorithm>
#include <cmath>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Math/kMath.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"

TESSAN_DEFINE_ROOT_TYPEINFO(aRangedWeapon)

namespace
{
// Walls, moving solids and floors: the first three classes registered.
constexpr kMask WALL_MASK = 7;

// Rounding can push a cosine slightly past 1 or -1, where acos would give NaN and spoil the tilt
// for good.
float clampedAcos(float c)
{
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}
} // namespace

aRangedWeapon::aRangedWeapon(const kGameObjectArchetype& pickupArchetype, const kToken& pickupName)
    : m_pickupArchetype(&pickupArchetype), m_pickupName(pickupName)
{
    // Paired with the deload in the destructor, so the archetype behind m_pickupArchetype stays
    // loaded for spawnPickup.
    pickupArchetype.load();
}

aRangedWeapon::~aRangedWeapon()
{
    if (m_audio)
        if (aAudioSystem* audio = aAudioSystem::get())
            audio->releaseAudioComponent(*m_audio, true, aAudioComponent::DEFAULT_LOOPING_CROSSFADE_TIME);
    if (m_pickupArchetype)
        m_pickupArchetype->deload();
    if (m_model)
    {
        // The listener goes first, so that the model cannot call back into a gun that is being
        // destroyed.
        m_model->unregisterListener(*this);
        m_model->submitDestroyTransaction();
    }
}

bool aRangedWeapon::initialise(std::int32_t ammo, const kTransform& at, const aRangedWeaponData& data,
                               aiRangedWeaponOwner& owner, kWorld& world, const kToken& holderName)
{
    m_data = &data;
    aAudioSystem* audio = aAudioSystem::get();
    m_audio = audio ? audio->createAudioComponent() : nullptr;
    // The audio error text is dropped; the caller learns only that the gun could not be made. What
    // was made before a failure is released by the destructor.
    kString ignored;
    if (!m_audio || !m_audio->initialise(data.getAudioFoundation(), at, ignored))
        return false;
    kPropElement* element = data.getPropElement(holderName);
    m_model = element ? tessan_cast<kPropInstance>(element->createInstance(at)) : nullptr;
    if (!m_model)
        return false;
    m_model->registerListener(*this);
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_SHADOW_CASTER, true);
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_LIT, true);
    m_visibility = VISIBILITY_HIDDEN;
    m_scale = 0.0f;
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, false);
    // Only the upper end is capped: 12000 becomes 9999, while a negative count passes through and
    // stays endless.
    m_ammo = std::min(ammo, MAXIMUM_AMMO);
    m_owner = &owner;
    m_coolDown = 0.0f;
    if (!data.getIdleLoopCue().isEmpty())
        m_audio->playLoopingTrack(data.getIdleLoopCue(), aAudioComponent::DEFAULT_LOOPING_CROSSFADE_TIME, 0);
    m_wallMask = WALL_MASK;
    kCollisionSystem* collision = kCollisionSystem::get();
    // May be null; setTransfrom then leaves out the wall test and still places the gun.
    m_collision = collision ? world.getWorldComponentAs<kCollisionComponent>(*collision) : nullptr;
    m_tilt = 0.0f;
    return true;
}

void aRangedWeapon::tick(float dt)
{
    if (m_coolDown > 0.0f)
    {
        m_coolDown -= dt;
        // Told once per cool-down, as a value at or below zero skips this block on the next tick.
        if (m_coolDown <= 0.0f)
            m_owner->rangedWeaponCoolDownStateModified();
    }
    // The most the tilt may fall in one pass of the wall test, at one full turn a second: a tick
    // of 1/60 s allows about 0.105 radians, or 6 degrees.
    m_tiltStep = kMath::K_TWO_PI * dt;
    updateScale(dt);
    if (m_audio)
        m_audio->tick(dt);
}

void aRangedWeapon::playAnimation(const kToken& name, bool loop)
{
    kAnimationParams params;
    params.m_loop = loop;
    m_model->playAnimation(name, params);
}

void aRangedWeapon::shoot()
{
    if (m_coolDown > 0.0f)
        return;
    // Started before the ammunition check, so an empty gun clicks no faster than a loaded one
    // fires. With a time of zero the owner hears nothing and the next call may shoot at once.
    if (m_data->getCoolDownTime() != 0.0f)
    {
        m_coolDown = m_data->getCoolDownTime();
        m_owner->rangedWeaponCoolDownStateModified();
    }
    if (m_ammo == 0)
    {
        if (!m_data->getFireNoAmmoCue().isEmpty())
            m_audio->playSoundCue(m_data->getFireNoAmmoCue());
        return;
    }
    if (m_ammo > 0 && !m_unlimitedAmmo)
        --m_ammo;
    // A rapid-fire gun gets its looping shot animation from setAutoFire, so a single shot must not
    // replace it.
    if (!m_data->isRapidFire())
        playAnimation(aRangedWeaponData::SHOOTING_ANIMATION_NAME, false);
    if (!m_data->getFireCue().isEmpty())
        m_audio->playSoundCue(m_data->getFireCue());
    // An empty gun has already returned above, so zero here means this very shot was the last, and
    // the owner is told just once for it.
    if (m_ammo == 0)
    {
        if (m_model->getModelCount() > 0)
            if (kABCModel* model = m_model->getModel(0))
                model->setColour(MATERIAL_COLOUR_DIFFUSE, aRangedWeaponData::GRAY_OUT_COLOUR);
        m_owner->rangedWeaponAmmoSpent();
    }
}

void aRangedWeapon::setAutoFire(bool on)
{
    if (m_data->isRapidFire())
    {
        const kToken& wanted =
            on ? aRangedWeaponData::SHOOTING_ANIMATION_NAME : aRangedWeaponData::BEING_HELD_ANIMATION_NAME;
        // Repeated calls with the same state would otherwise restart the loop from its beginning
        // each time.
        if (wanted != m_currentAnimation)
            playAnimation(wanted, true);
    }
    const float fade = m_data->getRapidFireLoopFadeTime();
    if (!m_autoFire && on)
    {
        m_autoFire = true;
        // An empty gun still enters automatic fire but makes no firing sounds; the flag is kept so
        // that the later off call brings back the idle sound.
        if (m_ammo != 0)
        {
            if (!m_data->getRapidFireStartCue().isEmpty())
                m_audio->playSoundCue(m_data->getRapidFireStartCue());
            if (!m_data->getRapidFireLoopCue().isEmpty())
                m_audio->playLoopingTrack(m_data->getRapidFireLoopCue(), fade, 0);
        }
    }
    else if (m_autoFire && !on)
    {
        m_autoFire = false;
        if (m_ammo != 0 && !m_data->getRapidFireStopCue().isEmpty())
            m_audio->playSoundCue(m_data->getRapidFireStopCue());
        // Takes over track 0 from the firing loop; without an idle cue that track has to be
        // stopped, or the firing loop would play on.
        if (!m_data->getIdleLoopCue().isEmpty())
            m_audio->playLoopingTrack(m_data->getIdleLoopCue(), fade, 0);
        else
            m_audio->stopLoopingTrack(fade, 0);
    }
}

// A gun at zero stays empty and a negative count stays endless. With 20 rounds there is room for
// 9979, so adding 9990 gives 9999.
void aRangedWeapon::addAmmo(std::int32_t n)
{
    // Compared before adding: a huge count from data must fill the gun, not
    // wrap the sum round to a negative count, which would never run down.
    if (m_ammo > 0)
        m_ammo = n >= MAXIMUM_AMMO - m_ammo ? MAXIMUM_AMMO : m_ammo + n;
}

void aRangedWeapon::setVisible(bool visible)
{
    // Turning round halfway keeps m_scale, so a gun hidden at half size grows on from there
    // instead of jumping.
    if (visible && (m_visibility == VISIBILITY_HIDDEN || m_visibility == VISIBILITY_SHRINKING))
    {
        m_visibility = VISIBILITY_GROWING;
        m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, true);
    }
    else if (!visible && (m_visibility == VISIBILITY_SHOWN || m_visibility == VISIBILITY_GROWING))
        m_visibility = VISIBILITY_SHRINKING;
}

void aRangedWeapon::updateScale(float dt)
{
    if (m_visibility == VISIBILITY_GROWING)
    {
        // A tick of 0.05 s adds 0.25, so full size takes four of them. The step may overshoot; the
        // clamp at the end brings it back into 0 to 1.
        m_scale += dt / DRAW_TIME;
        if (m_scale >= 1.0f)
            m_visibility = VISIBILITY_SHOWN;
    }
    else if (m_visibility == VISIBILITY_SHRINKING)
    {
        m_scale -= dt / DRAW_TIME;
        if (m_scale <= 0.0f)
        {
            m_visibility = VISIBILITY_HIDDEN;
            // Switched off only once fully shrunk, so that the shrinking can be seen.
            m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, false);
        }
    }
    m_scale = std::clamp(m_scale, 0.0f, 1.0f);
}

void aRangedWeapon::setTransfrom(const kTransform& holderTransform)
{
    kTransform t = holderTransform;
    t.setScale(t.getScale() * m_scale);
    if (isVisible() && m_collision)
    {
        kVectorF3 muzzle;
        kTransform node;
        if (getProjectileNodeTransform(node))
            muzzle = node.getTranslate();
        // Each turn moves the muzzle's direction, so the ray is cast again from the new pose. It
        // stops early once nothing is struck or the wall asks for no tilt.
        for (int pass = 0; pass < WALL_TEST_PASSES; ++pass)
        {
            const kVectorF3 direction = t.getRotate().rotate(muzzle).normalized();
            const float length = m_data->getLength();
            kRaycastData hit;
            float wanted = 0.0f;
            const bool struck = m_collision->raycast(t.getTranslate(), direction, length, m_wallMask, 0,
                                                     nullptr, hit) != nullptr;
            if (struck)
            {
                const float c = direction.dot(hit.normal);
                // Finds the turn that brings the gun's tip back to the wall's plane. Head on, c is
                // -1; with length 1 and distance 0.5 this is 180 minus 120 degrees, so 60, and a
                // gun tilted by 60 degrees reaches 0.5 forward. At no distance the formula is
                // passed over for a quarter turn.
                wanted = hit.distance <= 0.0f ? kMath::K_PI / 2.0f
                                              : clampedAcos(c) - clampedAcos(hit.distance * c / length);
            }
            // Rises at once, so the gun does not stay in the wall, but falls by at most
            // m_tiltStep, so it comes down smoothly.
            m_tilt = wanted < m_tilt ? std::max(wanted, m_tilt - m_tiltStep) : wanted;
            if (m_tilt > 0.0f)
            {
                const float s = std::sin(m_tilt / 2.0f);
                // The axis is square to both the muzzle's direction and z. It is shorter than 1
                // unless that direction is level, which is why the product is normalised below.
                const kQuatF4 q(direction.y * s, -direction.x * s, 0.0f, std::cos(m_tilt / 2.0f));
                kQuatF4 turned = q * t.getRotate();
                turned.normalizeExact();
                t.setRotate(turned);
            }
            if (!(struck && wanted > 0.0f))
                break;
        }
    }
    m_model->submitTransformTransaction(t);
    if (m_audio)
        m_audio->setTransform(t);
}

kGameObject* aRangedWeapon::spawnPickup(kGameObjectManager& manager, const kTransform& at)
{
    if (!m_pickupArchetype)
        return nullptr;
    kGameObject* pickup = manager.createGameObject(m_pickupName, at);
    // Passes on the count as it stands, zero and negative included.
    if (auto* side =
            internal_query_interface<aiRangedWeaponPickup>(aiRangedWeaponPickup::INTERFACE_NAME, pickup))
        side->updatePickupAmmo(m_ammo);
    return pickup;
}

bool aRangedWeapon::getProjectileNodeTransform(kTransform& out) const
{
    if (!m_model || !m_model->isActive())
        return false;
    if (m_projNodeBone == kAnimationInstance::INVALID_BONE)
        m_projNodeBone = m_data->getProjNodeID(*m_model);
    // A failed search leaves the invalid value in place, so the next call looks again.
    if (m_projNodeBone == kAnimationInstance::INVALID_BONE)
        return false;
    m_model->getModelSpaceBoneTransform(m_projNodeBone, out);
    return true;
}

kTransform aRangedWeapon::getTransform() const
{
    return m_model ? m_model->getTransform() : kTransform();
}

void aRangedWeapon::onAnimationEnd(const kToken&)
{
    // The shot animation is played without looping, so its end arrives here and puts the gun back
    // into its held loop.
    playAnimation(aRangedWeaponData::BEING_HELD_ANIMATION_NAME, true);
}

bool aRangedWeapon::isRapidFire() const
{
    return m_data->isRapidFire();
}

bool aRangedWeapon::canRunAndFire() const
{
    return m_data->canRunAndFire();
}

float aRangedWeapon::getKickBackDurationFactor() const
{
    return m_data->getKickBackDurationFactor();
}

float aRangedWeapon::getKickBackSpeedScale() const
{
    return m_data->getKickBackSpeedScale();
}

const ktArray<kToken>& aRangedWeapon::getProjectiles() const
{
    return m_data->getProjectileNames();
}
