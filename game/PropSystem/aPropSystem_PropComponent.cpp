/*
 * Runs a prop from set-up to destruction: initialise creates its sound, solid box and cue sphere,
 * then tick advances sound, fall, stack, cues and glow in that order. Callbacks between ticks
 * mostly leave state for a later step: onHit leads to m_broken, which onAnimationEnd turns into
 * destroySelf; onCollide marks who is near, which cueStep ages; startFall sets m_fallStarted,
 * which tick passes up the stack. Stacked props hold handles to each other in both directions, so
 * landing, unstacking and teardown have to keep the two sides in step. initialise has to run
 * before tick and the hit, cue and landing code, which use m_data and m_owner unchecked.
 */
#include "game/PropSystem/aPropSystem_PropComponent.h"

#include <cmath>

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/External/kExternal_System.h"
#include "engine/Math/kMath.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/PropSystem/aPropSystem_PropArchetypeComponent.h"

// Unit length, so FALL_ACCELERATION alone sets the pull. Down is negative z, which is why
// updateFall looks for normals with a positive z.
const kVectorF3 aPropComponent::GRAVITY_DIRECTION(0.0f, 0.0f, -1.0f);
// The dim end of the glow blend; at a glow level of exactly 0 the model's own colour is restored
// instead.
const kColour aPropComponent::DEFAULT_EMITTANCE_COLOUR(0.12f, 0.12f, 0.12f, 1.0f);
const kColour aPropComponent::DEFAULT_FLASH_COLOUR(1.0f, 1.0f, 1.0f, 1.0f);
const kColour aPropComponent::HIT_FLASH_COLOUR(1.0f, 1.0f, 0.0f, 1.0f);
const kToken aPropComponent::LANDING_NODE("DEFAULT");
const kToken aPropComponent::EVENT_ON_HIT("onHit");
const kToken aPropComponent::EVENT_ON_ACTION_BUTTON("onActionButton");
const kToken aPropComponent::EVENT_ON_ANIMATION_TAG("onAnimationTag");
const kToken aPropComponent::EVENT_ON_ANIMATION_LOOP("onAnimationLoop");
const kToken aPropComponent::EVENT_ON_ANIMATION_END("onAnimationEnd");
const kToken aPropComponent::EVENT_ON_DESTROY("onDestroy");
const kToken aPropComponent::EVENT_PUT_DIALOG("message_putDialogInViewport");
const kToken aPropComponent::QUESTION_TEXT("?");
const char* const aPropComponent::ERROR_COLLISION_INSTANCE = "Failed to create the Collision Instance.";
const char* const aPropComponent::ERROR_COLLISION_LISTENER =
    "PropComponent owner must implement kABCCollisionListener and register the interface";
const char* const aPropComponent::ERROR_CUE_SPHERE_INSTANCE =
    "Failed to create prop's environmental cue sphere instance";

namespace
{
const kToken DEFAULT_ANIMATION("Default");
const kToken MOVING_SOLID("MovingSolid");
// Rewards that only a kill hands out: a breaking prop leaves them out of
// its spawn list and gives its own coins.
const kToken REWARD_SPAWNS[] = {kToken("GreenVeltriumSpawned"), kToken("SilverCoinSpawned"),
                                kToken("GoldCoinSpawned")};
// Both coin names also stand in REWARD_SPAWNS, so a breaking prop takes no coins from its list,
// just those drawn in destroySelf.
const kToken SILVER_COIN("SilverCoinSpawned");
const kToken GOLD_COIN("GoldCoinSpawned");

float randomFraction()
{
    // A draw of 0 gives 0.0 and one of 32767 gives exactly 1.0, so callers must allow for the
    // upper end.
    return static_cast<float>(kSystem::rand()) / 32767.0f;
}

// Returns null both for a null element and for a failed creation, so callers need one check. The
// listener is set before activation is submitted.
kCollisionInstance* placeShape(kCollisionElement* element, const kTransform& transform,
                               kABCCollisionListener* listener)
{
    auto* instance = element ? static_cast<kCollisionInstance*>(element->createInstance(transform)) : nullptr;
    if (instance)
    {
        instance->setListener(listener);
        instance->submitActivationTransaction();
    }
    return instance;
}

// A shape whose removal is only waiting for the world's next flush (the
// box of the prop below, broken at the start of this update, which is what
// set this one falling) is nothing to land on: landing there left a stack's
// upper prop hanging where it had stood.
bool standsToLandOn(const kCollisionInstance* instance)
{
    return instance && (instance->getRequests() & kInstance::REQUEST_DESTROY) == 0;
}

// The listener is cleared first because the destroy is merely submitted: until it is carried out,
// the instance must not hold a pointer to an object being torn down. The caller's pointer is
// nulled, so a second call does nothing.
void releaseShape(kCollisionInstance*& instance)
{
    if (!instance)
        return;
    instance->setListener(nullptr);
    instance->submitDestroyTransaction();
    instance = nullptr;
}
} // namespace

// Leaves the stack first, while the owner's interface can still name this prop to its neighbours:
// the one below drops its record, those above start to fall. Then the model and the shapes lose
// their pointers to this component before its memory goes.
aPropComponent::~aPropComponent()
{
    if (m_ownStackable)
    {
        if (aiStackableProp* below = m_supporting.get())
            below->supportedPropRemoved(*m_ownStackable);
        // A copy: each prop told may tell this one in turn.
        const ktArray<ktInterfaceHandle<aiStackableProp>> supported = m_supported;
        for (const ktInterfaceHandle<aiStackableProp>& handle : supported)
            if (aiStackableProp* prop = handle.get())
                prop->supportingPropRemoved();
    }
    m_supported.clear();
    m_supporting.reset();
    if (m_audio)
        m_audio->stopListeningForAnimationTagSoundCues();
    if (m_model)
        m_model->unregisterListener(*this);
    releaseShape(m_collision);
    releaseShape(m_cueSphere);
    if (m_audio)
    {
        // With no audio system left there is nobody to hand the sound component back to, and the
        // pointer is just dropped.
        if (aAudioSystem* audio = aAudioSystem::get())
            audio->releaseAudioComponent(*m_audio, true, 0.5f);
        m_audio = nullptr;
    }
}

// Stops at the first failure with error set. Whatever was made by then stays in the members, and
// the destructor releases it.
bool aPropComponent::initialise(kGameObject& owner, const kGameObjectRecord&,
                                const aPropArchetypeComponent& data, kPropInstance& model, kString& error)
{
    m_owner = &owner;
    m_data = &data;
    m_model = &model;
    // Null when the owner is not stackable; such a prop still falls and lands but never joins a
    // stack.
    m_ownStackable = internal_query_interface<aiStackableProp>(aiStackableProp::INTERFACE_NAME, &owner);

    if (!aAudioSystem::makeComponent(m_audio, data.getAudioFoundation(), owner.getTransform(), error))
        return false;
    m_audio->listenForAnimationTagSoundCues(model);

    model.registerListener(*this);
    playAnimation(DEFAULT_ANIMATION, true, 1.0f);

    if (data.hasCollision())
    {
        // Placed without a listener, which is looked up afterwards so that each of the two
        // failures reports its own error.
        m_collision = placeShape(data.getCollisionBox(), owner.getTransform(), nullptr);
        if (!m_collision)
        {
            error = ERROR_COLLISION_INSTANCE;
            return false;
        }
        auto* listener = internal_query_interface<kABCCollisionListener>("kABCCollisionListener", &owner);
        if (!listener)
        {
            error = ERROR_COLLISION_LISTENER;
            return false;
        }
        m_collision->setListener(listener);
    }

    m_velocity = kVectorF3(0.0f, 0.0f, 0.0f);
    // The sphere is required even for a prop that shows no glow: an archetype without one fails
    // here.
    m_cueSphere = placeShape(data.getEnvironmentalCueSphere(), owner.getTransform(), this);
    if (!m_cueSphere)
    {
        error = ERROR_CUE_SPHERE_INSTANCE;
        return false;
    }
    // A gravity prop starts out falling and so settles on whatever is below it in its first ticks;
    // one already attached to something stays where it is.
    m_falling = data.isAffectedByGravity() && !owner.getAttachee();
    turnCuesOff();
    return true;
}

void aPropComponent::tick(float dt)
{
    if (m_audio)
        m_audio->tick(dt);
    // Without a solid box there is nothing to sweep, so no speed builds up and the prop stays in
    // place even with m_falling set.
    if (m_falling && m_data->hasCollision())
        updateFall(dt);
    // Uses the same velocity * dt that updateFall has just swept. A landing has zeroed the
    // velocity by now, so the landed position is not pushed further.
    if (m_velocity.x != 0.0f || m_velocity.y != 0.0f || m_velocity.z != 0.0f)
        m_owner->addImpulse(m_velocity * dt);
    if (m_fallStarted)
    {
        // What stood on the prop goes one tick after it: a stack comes apart
        // from the bottom up.
        m_fallStarted = false;
        const ktArray<ktInterfaceHandle<aiStackableProp>> supported = m_supported;
        // Emptied before the props are told, so the next fall does not tell them again.
        m_supported.setCount(0);
        for (const ktInterfaceHandle<aiStackableProp>& handle : supported)
            if (aiStackableProp* prop = handle.get())
                prop->supportingPropRemoved();
    }
    cueStep();
    glowStep(dt);
}

void aPropComponent::updateFall(float dt)
{
    // Speed is raised before the step is taken. With dt 0.02 it grows by 350 * 0.02 = 7 per tick,
    // so the first step is 7 * 0.02 = 0.14 units and the second 14 * 0.02 = 0.28.
    m_velocity += GRAVITY_DIRECTION * (FALL_ACCELERATION * dt);
    const kVectorF3 d = m_velocity * dt;
    if (!m_collision || !m_data->getCollisionComponent())
        return;
    // The placed box supplies the shape, but the sweep starts at the owner's position, since that
    // is what land sets. The w of the centre holds the radius and is put back after the centre is
    // overwritten.
    kGeom geom = m_collision->getPlacedGeom();
    const kVectorF3 from = m_owner->getPosition();
    const float radius = geom.centre.w;
    geom.centre = from;
    geom.centre.w = radius;
    m_sweeps.setCount(0);
    m_contacts.setCount(0);
    m_data->getCollisionComponent()->sweepGeom(geom, from + d, m_data->getLandsOnMask(),
                                               m_collision->getListener(), m_sweeps, m_contacts);
    // A contact pushing up at the start wins; else the nearest upward hit.
    for (const ktCollisionResult<kContactData>& contact : m_contacts)
        if (contact.data.normal.z > 0.0f && standsToLandOn(contact.instance))
        {
            // Moves the prop out along the normal: a normal of (0, 0, 1) with depth 0.3 lifts it
            // by 0.3.
            land(from + contact.data.normal * contact.data.depth, *contact.instance);
            return;
        }
    // Times are fractions of this tick's step: with d.z at -4, a hit at 0.25 lands the prop 1 unit
    // lower. Walls (normal.z of 0) and ceilings are passed over, and equal times keep the first
    // hit found.
    const ktCollisionResult<kSweepData>* nearest = nullptr;
    for (const ktCollisionResult<kSweepData>& hit : m_sweeps)
        if (hit.data.normal.z > 0.0f && standsToLandOn(hit.instance) &&
            (!nearest || hit.data.time < nearest->data.time))
            nearest = &hit;
    if (nearest)
        land(from + d * nearest->data.time, *nearest->instance);
}

// Stops the prop first, then decides by what it touched: breaking surface, moving solid, stackable
// prop, in that order. When no game object is behind the shape, the prop simply rests there.
void aPropComponent::land(const kVectorF3& position, kCollisionInstance& instance)
{
    m_falling = false;
    m_velocity = kVectorF3(0.0f, 0.0f, 0.0f);
    m_owner->setPosition(position);
    kGameObject* object = internal_query_concrete<kGameObject, kABCCollisionListener>("kABCCollisionListener",
                                                                                      instance.getListener());
    if (!object)
        return;
    // Tested before any attaching, so a prop about to break never joins a stack. One that does not
    // break under hits stays where it landed, neither attached nor stacked.
    if ((instance.getPlacedGeom().getColliderMask() & m_data->getBreakWhenLandsOnMask()) != 0)
    {
        if (m_data->breaksUnderHits())
            destroySelf();
        return;
    }
    if (object->isObjectType(MOVING_SOLID))
    {
        // Attached so that it travels with the solid. m_supporting stays unset, so unStackProp has
        // nobody to tell here.
        m_owner->attachToObjectSpace(*object, LANDING_NODE);
        return;
    }
    auto* below = internal_query_interface<aiStackableProp>(aiStackableProp::INTERFACE_NAME, object);
    // Both sides are recorded together: the lower prop learns whom to tell when it goes, the upper
    // one whom to leave.
    if (below && m_ownStackable)
    {
        below->supportedPropAdded(*m_ownStackable);
        m_supporting.reset(aiStackableProp::INTERFACE_NAME, object);
        // If the lower object is itself attached to this prop, attaching back would close a loop.
        if (object->getAttachee() != m_owner)
            m_owner->attachToObjectSpace(*object, LANDING_NODE);
    }
}

// Does not tell the prop below. supportingPropRemoved, which leads here, is called by that prop
// itself, and it has emptied its list or is being destroyed. A prop without gravity ignores the
// call and keeps its place.
void aPropComponent::startFall()
{
    if (!m_data || !m_data->isAffectedByGravity())
        return;
    m_owner->detach();
    m_supporting.reset();
    m_falling = true;
    m_fallStarted = true;
    // Riders are let go at once so that they are not carried down, but they begin their own fall
    // when tick next handles m_fallStarted.
    m_owner->detachAttachments();
}

// Ends the stack bond on both sides without starting a fall or moving the prop. The pointer is
// read before the handle is reset, or there would be nobody left to tell.
void aPropComponent::unStackProp()
{
    aiStackableProp* below = m_supporting.get();
    m_supporting.reset();
    if (below && m_ownStackable)
        below->supportedPropRemoved(*m_ownStackable);
}

ktInterfaceHandle<aiStackableProp> aPropComponent::stackableHandle(aiStackableProp& prop)
{
    return ktInterfaceHandle<aiStackableProp>(
        aiStackableProp::INTERFACE_NAME,
        internal_query_concrete<kGameObject, aiStackableProp>(aiStackableProp::INTERFACE_NAME, &prop));
}

void aPropComponent::supportedPropAdded(aiStackableProp& prop)
{
    const ktInterfaceHandle<aiStackableProp> handle = stackableHandle(prop);
    // An unset handle means no game object is behind the prop. Repeats are kept out so that a prop
    // is told once.
    if (handle.isSet() && !m_supported.exists(handle))
        m_supported.add(handle);
}

void aPropComponent::supportedPropRemoved(aiStackableProp& prop)
{
    // A prop that goes tells us from its destructor, when its handles
    // already answer null: the handle made from it still equals ours.
    m_supported.del(stackableHandle(prop));
}

// Passes the owner's new placement to the parts kept here; without it the sound, the box and the
// cue sphere would stay behind.
void aPropComponent::onFinalizeTransform(const kTransform& transform)
{
    if (m_audio)
        m_audio->setTransform(transform);
    if (m_collision)
        m_collision->submitTransformTransaction(transform);
    if (m_cueSphere)
        m_cueSphere->submitTransformTransaction(transform);
}

void aPropComponent::onActivate()
{
    if (m_audio && m_data->getIdleSoundCue().length() > 0)
        m_audio->playLoopingTrack(m_data->getIdleSoundCue(), aAudioComponent::DEFAULT_LOOPING_CROSSFADE_TIME,
                                  0);
    // Sends again the end that onDeactivate reported for the current animation. playAnimation
    // clears the flag when the next non-looping clip starts.
    if (m_endOwed)
        m_owner->broadcastEvent(EVENT_ON_ANIMATION_END, m_currentAnimation);
    // Nobody may be near: the next cue step turns them off again then.
    turnCuesOn();
}

void aPropComponent::onDeactivate()
{
    // The idle sound stops at once: a fade of no time ends its track at the
    // component's next tick, and a sleeping prop is not ticked, so that tick
    // is given here (the least time there is); without it the loop would
    // sound on until the prop woke.
    if (m_audio)
    {
        m_audio->stopLoopingTrack(0.0f, 0);
        m_audio->tick(kMath::K_EPSILON);
    }
    // Going to sleep counts as the end of the animation, so listeners waiting for it are not left
    // hanging. The event is sent directly, not through onAnimationEnd, so sleep by itself does not
    // destroy a broken prop.
    if (!m_oneShotEnded)
    {
        m_oneShotEnded = true;
        m_oneShotPlaying = false;
        m_endOwed = true;
        m_owner->broadcastEvent(EVENT_ON_ANIMATION_END, m_currentAnimation);
    }
    turnCuesOff();
}

// The handlers are bound to this component's address, so it must live as long as the owner can
// receive messages.
void aPropComponent::registerMessages(kGameObject& owner)
{
    kABCHeap& heap = owner.getHeap();
    aPropComponent* self = this;
    owner.registerMessage(kToken("disable"), ktMessageFunc(self, &aPropComponent::disable, heap));
    owner.registerMessage(kToken("enable"), ktMessageFunc(self, &aPropComponent::enable, heap));
    owner.registerMessage(kToken("playAnimation"), ktMessageFunc(self, &aPropComponent::playAnimation, heap));
}

bool aPropComponent::shouldRegisterHitEvent() const
{
    return m_data && m_data->isHitSensitive();
}

// Each accepted hit uses the next animation, and the hit that uses the last one goes to
// onFatalHit. With three animations the third hit is the fatal one; with none, the first hit is.
void aPropComponent::onHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3&, float,
                           const kToken&)
{
    // One shared bit is enough: damage 0x6 against mask 0x4 counts, 0x1 does not. A refused hit
    // gives no event, flash or count, and a broken prop takes no more, so it cannot break twice.
    if (m_broken || !m_enabled || (static_cast<kMask>(damageMask) & m_data->getDamageMask().toMask()) == 0)
        return;
    kGameObjectManager* manager = m_owner->getGameObjectManager();
    kGameObject* attacker = manager ? manager->getGameObject(attackerId) : nullptr;
    m_owner->broadcastEvent(EVENT_ON_HIT, attacker);
    colourFlash(HIT_FLASH_COLOUR, HIT_FLASH_SECONDS);

    const ktArray<kToken>& animations = m_data->getAnimationNames();
    // Brings the index back into range when the last hit ended without onFatalHit resetting the
    // count.
    if (m_hitCount >= animations.getCount())
        m_hitCount = 0;
    const std::int32_t i = m_hitCount;
    m_hitCount = i + 1;
    if (!m_model)
        return;
    if (i < animations.getCount())
    {
        // The spawn list runs parallel to the animations: hit i leaves entry i, and a shorter list
        // leaves nothing for the later hits.
        if (m_data->spawnsOnHit() && i < m_data->getSpawnList().getCount())
            spawn(m_data->getSpawnList()[i]);
        playAnimation(animations[i], false, 1.0f);
    }
    if (animations.getCount() <= m_hitCount)
        onFatalHit();
}

bool aPropComponent::onFatalHit()
{
    if (!m_model || !m_data->breaksUnderHits())
    {
        // A prop that only switches plays its animations in a cycle.
        m_hitCount = 0;
        return false;
    }
    const std::int32_t last = m_data->getAnimationNames().getCount() - 1;
    if (m_data->spawnsOnHit() && last >= 0 && last < m_data->getSpawnList().getCount())
        spawn(m_data->getSpawnList()[last]);
    // Set before the clip starts, because onAnimationEnd destroys the prop as soon as it finds
    // this flag, whichever animation ended.
    m_broken = true;
    if (last >= 0)
        playAnimation(m_data->getAnimationNames()[last], false, 1.0f);
    else
        // No break clip: no animation end would ever come to take the prop
        // away (its "Default" loops), so the fatal hit breaks it now.
        destroySelf();
    return true;
}

void aPropComponent::spawn(const kToken& archetype)
{
    // The new object takes the prop's position but the identity rotation, so a tilted prop still
    // leaves it unrotated.
    kGameObjectManager* manager = m_owner->getGameObjectManager();
    if (manager)
        manager->createGameObject(archetype,
                                  kTransform(m_owner->getPosition(), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)));
}

// Averages about 100 / propCount coins by random rounding. For 40 props the share is 2.5; a first
// draw of 0.75 makes it 2.75, and a second draw below 0.75 lifts it to 3.75, which gives 3 coins,
// while a higher one leaves 2.
std::int32_t aPropComponent::drawCoinCount(std::int32_t propCount)
{
    // No counted props means a share of 0, not a division by zero; the random part can still yield
    // a single coin.
    float x = propCount > 0 ? 100.0f / static_cast<float>(propCount) : 0.0f;
    x += randomFraction() - 0.5f;
    const float fraction = x - std::floor(x);
    if (randomFraction() < fraction)
        x += 1.0f;
    // A draw just below 0.5 with no props counted would come to -1.
    const float count = std::floor(x);
    return count > 0.0f ? static_cast<std::int32_t>(count) : 0;
}

void aPropComponent::destroySelf()
{
    if (m_destroyed)
        return;
    // Set before anything is spawned or announced, so a call that comes back here while that is
    // going on does nothing.
    m_destroyed = true;
    // A prop that spawns on hits has been leaving its list blow by blow, so it leaves neither list
    // nor coins here.
    if (m_data->breaksUnderHits() && !m_data->spawnsOnHit())
    {
        for (const kToken& entry : m_data->getSpawnList())
        {
            // An empty name has nothing to create and is skipped along with the rewards.
            bool reward = entry.length() == 0;
            for (const kToken& name : REWARD_SPAWNS)
                reward = reward || entry == name;
            if (!reward)
                spawn(entry);
        }
        if (m_propCounter)
        {
            const std::int32_t coins = drawCoinCount(m_propCounter->getPropCount());
            for (std::int32_t i = 0; i < coins; ++i)
                spawn(randomFraction() < 0.5f ? SILVER_COIN : GOLD_COIN);
        }
    }
    // The owner is still used for the event below, so this relies on the manager not deleting it
    // within the call.
    if (kGameObjectManager* manager = m_owner->getGameObjectManager())
        manager->destroyGameObject(*m_owner);
    m_owner->broadcastEvent(EVENT_ON_DESTROY);
}

void aPropComponent::playAnimation(const kToken& name, bool loop, float timeScale)
{
    kAnimationParams params;
    params.m_loop = loop;
    params.m_timeScale = timeScale;
    if (m_model)
    {
        if (!loop)
        {
            // The flags are set before the model starts, so an end reported from inside that call
            // would find them ready. Looping clips leave them alone.
            m_oneShotPlaying = true;
            m_oneShotEnded = false;
            m_endOwed = false;
        }
        m_model->playAnimation(name, params);
    }
    m_currentAnimation = name;
    m_animationParams = params;
    kToken cue;
    if (m_audio && m_data && m_data->getAnimationSoundCueName(name, cue))
        m_audio->playSoundCue(cue);
}

void aPropComponent::onAnimationTag(const kToken&, const kToken& tag, float)
{
    // Listeners get the tag alone; the animation's name and the time are dropped.
    m_owner->broadcastEvent(EVENT_ON_ANIMATION_TAG, tag);
}

void aPropComponent::onAnimationLoop(const kToken& animation)
{
    m_owner->broadcastEvent(EVENT_ON_ANIMATION_LOOP, animation);
}

void aPropComponent::onAnimationEnd(const kToken& animation)
{
    // Announced before destroySelf, so listeners hear the end of the break clip ahead of the
    // destroy event.
    m_owner->broadcastEvent(EVENT_ON_ANIMATION_END, animation);
    if (m_oneShotPlaying)
        m_oneShotEnded = true;
    if (m_broken)
        destroySelf();
}

void aPropComponent::onAction(kGameObject& actor)
{
    m_owner->broadcastEvent(EVENT_ON_ACTION_BUTTON, &actor);
}

void aPropComponent::enable()
{
    m_enabled = true;
    // Starting from off makes the next cueStep turn the cues on afresh for anyone already near,
    // with a new "?" on a switchable prop.
    turnCuesOff();
}

void aPropComponent::disable()
{
    // The cues go out at the next cueStep, which checks this flag.
    m_enabled = false;
}

void aPropComponent::enableCollisions()
{
    // Affects the solid box alone; the cue sphere goes on noticing who is near.
    if (m_collision)
        m_collision->setEnabled(true);
}

void aPropComponent::disableCollisions()
{
    if (m_collision)
        m_collision->setEnabled(false);
}

void aPropComponent::colourFlash(const kColour& colour, float seconds)
{
    // The colour shows at once and glowStep counts the time down. A second flash replaces the
    // first and restarts its time.
    setEmittance(colour);
    m_flashTimer = seconds;
}

void aPropComponent::addEnvironmentalCueTriggerListener(aiEnvironmentalCueTriggerListener* listener)
{
    // Held as a plain pointer, so a listener must be removed before it is destroyed.
    m_cueListeners.add(listener);
}

void aPropComponent::removeEnvironmentalCueTriggerListener(aiEnvironmentalCueTriggerListener* listener)
{
    m_cueListeners.del(listener);
}

void aPropComponent::onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener* otherListener,
                               const kContactData&)
{
    kGameObject* object =
        internal_query_concrete<kGameObject, kABCCollisionListener>("kABCCollisionListener", otherListener);
    // Repeated contacts just refresh the one entry for that object; cueStep removes it once
    // contacts stop.
    if (object)
        m_playersNear.replace(object->getID(), true);
}

void aPropComponent::cueStep()
{
    // Each mark lasts one step: true becomes false here, and an entry still false at the next step
    // had no contact in between and is removed. Walking backwards keeps a removal from skipping an
    // entry.
    for (std::int32_t i = m_playersNear.getCount() - 1; i >= 0; --i)
    {
        if (!m_playersNear[i].data())
            m_playersNear.remove(m_playersNear.begin() + i);
        else
            m_playersNear[i].data() = false;
    }
    // While the prop is disabled this branch runs on every tick, so listeners are told "disabled"
    // repeatedly and must accept that.
    if ((m_cuesOn && m_playersNear.isEmpty()) || !m_enabled)
        turnCuesOff();
    else if (!m_cuesOn && !m_playersNear.isEmpty() && m_enabled)
        turnCuesOn();
}

void aPropComponent::turnCuesOn()
{
    m_cuesOn = true;
    if (m_data->isSwitchable())
    {
        m_glowRising = true;
        kiGameLevel* level = m_owner->getGameLevel();
        // Sent at the moment the cues come on. Someone who joins while they are already lit gets
        // no "?".
        for (const auto& player : m_playersNear)
        {
            if (!level)
                break;
            kMessageVariantArray args;
            args.add(player.key());
            args.add(QUESTION_TEXT);
            args.add(QUESTION_SECONDS);
            level->broadcastLevelEvent(EVENT_PUT_DIALOG, args);
        }
    }
    // Walks the live list, so a listener must not add or remove listeners from within this call.
    for (aiEnvironmentalCueTriggerListener* listener : m_cueListeners)
        listener->onEnvironmentalCuesEnabled();
}

void aPropComponent::turnCuesOff()
{
    m_cuesOn = false;
    if (m_data->isSwitchable())
        m_glowRising = false;
    for (aiEnvironmentalCueTriggerListener* listener : m_cueListeners)
        listener->onEnvironmentalCuesDisabled();
}

void aPropComponent::glowStep(float dt)
{
    if (!m_model)
        return;
    // A hit's flash ends on every prop: on one that cannot glow (a crate
    // that breaks under blows) it would otherwise stay lit for good after
    // the first blow, its glow level being 0 and never stepped.
    if (m_flashTimer > 0.0f)
    {
        // The flash takes precedence: the glow level stands still until the time is up, and then
        // the colour that belongs to that level returns.
        m_flashTimer -= dt;
        if (m_flashTimer <= 0.0f)
            setEmittanceFromGlow();
        return;
    }
    if (!m_data->isSwitchable())
        return;
    if (m_glowRising && m_glowLevel < 1.0f)
    {
        // At a rate of 2 per second a full rise takes half a second; a dt of 0.1 adds 0.2. The
        // clamp here and the one below end on exactly 1 and 0, and setEmittanceFromGlow tests for
        // that exact 0.
        m_glowLevel = std::fmin(1.0f, m_glowLevel + GLOW_RATE * dt);
        setEmittanceFromGlow();
    }
    else if (!m_glowRising && m_glowLevel > 0.0f)
    {
        m_glowLevel = std::fmax(0.0f, m_glowLevel - GLOW_RATE * dt);
        setEmittanceFromGlow();
    }
}

void aPropComponent::setEmittanceFromGlow()
{
    kABCModel* model = m_model && m_model->getModelCount() > 0 ? m_model->getModel(0) : nullptr;
    if (m_glowLevel == 0.0f)
    {
        if (model)
            model->restoreColour(MATERIAL_COLOUR_EMISSIVE);
        return;
    }
    // Blends from the dim base towards white as the level rises: at 0.25 the rest is 0.75 and red
    // is 1 + (0.12 - 1) * 0.75 = 0.34; at 1 it is pure white.
    const float rest = 1.0f - m_glowLevel;
    const kColour& white = DEFAULT_FLASH_COLOUR;
    const kColour& base = DEFAULT_EMITTANCE_COLOUR;
    setEmittance(kColour(white.r + (base.r - white.r) * rest, white.g + (base.g - white.g) * rest,
                         white.b + (base.b - white.b) * rest, white.a + (base.a - white.a) * rest));
}

void aPropComponent::setEmittance(const kColour& colour)
{
    // Just the first model is coloured; a prop instance without models is left alone.
    kABCModel* model = m_model && m_model->getModelCount() > 0 ? m_model->getModel(0) : nullptr;
    if (model)
        model->setColour(MATERIAL_COLOUR_EMISSIVE, colour);
}
