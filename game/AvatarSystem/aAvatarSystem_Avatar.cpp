/*
 * Joins a character's components into one game object: body parts, life, melee attack, state
 * engine, movement, visuals, audio and control manager. initialise builds them and ends in a
 * reset, onPostCreate links the avatar to the rest of the level, and onActivate registers the
 * messages through which other code reaches it. A tick passes from the controllers through the
 * state engine to movement, attacks and visuals. A hit message goes to the body component first;
 * bc_defaultHit reduces the damage and sufferDamage carries out the effects, reporting to the
 * state engine by variables and events. A derived class has to supply createController, or
 * creation fails.
 */
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"

#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/AnimationSystem/kAnimationSystem_Model.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_AttachmentPoint.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/AvatarSystem/aAvatarSystem_ScriptedAvatarController.h"
#include "game/BodySystem/aBodySystem.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/InterfaceSystem/aInterfaceSystem_SpawnedChild.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"

TESSAN_DEFINE_TYPEINFO(aAvatar, kGameObject)

const kToken aAvatar::POST_DAMAGE_INVINCIBILITY_STRING("PostDamageInvincibility");
const kToken aAvatar::DEBUG_INVINCIBILITY("DebugInvincibility");
const kToken aAvatar::DAMAGE_TYPE_CRUSHING("Crushing");
const kToken aAvatar::DAMAGE_TYPE_FREEZING("Freezing");
const kToken aAvatar::GAMEPLAY_EVENT_AVATAR_DEATH("event_avatarDeath");
const kToken aAvatar::GAMEPLAY_EVENT_AVATAR_DAMAGED("event_avatarDamaged");
const kToken aAvatar::HIT_EVENT("HIT");
const kToken aAvatar::HIT_TARGET_EVENT("HIT_TARGET");
const kToken aAvatar::FROZEN_BOOL("frozen");
const kToken aAvatar::AIRBORNE_BOOL("airborne");
const kToken aAvatar::HEALTH_RATIO_FLOAT("healthRatio");
const kToken aAvatar::SCRIPTED_SEQUENCE_BOOL("scriptedSequence");
const kToken aAvatar::MOVING_SOLID_TYPE("MovingSolid");
const kToken aAvatar::LINKED_TO_PROP("linkedToProp");
const kToken aAvatar::PICKUP_KEY_CUE("PICKUP_KEY");
const kToken aAvatar::EVENT_ON_RESPAWN("onRespawn");
const kToken aAvatar::FUNCNAME_MESSAGE_SHAKE_CAMERA("message_shakeCamera");
const char* const aAvatar::CONTROLLER_MISSING_ERROR =
    "A class deriving from aAvatar has not created its own controller. Please override createController() in "
    "this new class to create a specific controller for it.";

namespace
{
// An unrotated avatar faces along negative y, so a rotation applied to this vector gives a facing.
const kVectorF3 FORWARD(0.0f, -1.0f, 0.0f);
const kToken DEFAULT_NODE("DEFAULT");
const kToken NONE_NODE("NONE");

// The world's collision component; an empty one for a level without one,
// so that controllers always have something to ask.
kCollisionComponent& collisionComponentOf(kiGameLevel& level)
{
    // Static because a reference to it is returned and handed on to the controllers, which may use
    // it after this call. Avatars without a world component share it.
    static kCollisionComponent s_none;
    kWorld* world = level.getWorld();
    kCollisionSystem* system = kCollisionSystem::get();
    if (world && system)
    {
        if (auto* component = world->getWorldComponentAs<kCollisionComponent>(*system))
            return *component;
    }
    return s_none;
}
} // namespace

aAvatar::aAvatar() = default;

// Listeners are cut off before the things they point to go away, and components return to the
// system that made them, provided that system still exists. This also cleans up after an
// initialise that stopped half way, which is why the pointers are tested.
aAvatar::~aAvatar()
{
    // A guard a script or the level removed (not one that died, which has
    // told its gate already) is gone all the same: its gate counts it out
    // and the key cue plays, as for a death, where only a death used to
    // tell the gate (one removed left it shut for good). Not at the level's
    // end, where the gate has left the level too.
    if (kGameObject* gate = isDying() ? m_linkedGate.getObject() : nullptr)
        if (kGameObjectManager* manager = getGameObjectManager();
            manager && manager->getGameObject(gate->getID()) == gate)
            onDestroyLinkNotify(this);
    if (m_audio)
        m_audio->stopListeningForAnimationTagSoundCues();
    if (m_scriptedController)
    {
        // The actor has the scripted controller registered as a listener, so it has to let go of
        // it before the delete.
        if (kActorInstance* actor = m_visuals.getActor())
            actor->unregisterListener(*m_scriptedController);
        delete m_scriptedController;
        m_scriptedController = nullptr;
    }
    if (kStateEngineSystem* states = ktSingleton<kStateEngineSystem>::get(); states && m_stateEngine)
        states->releaseStateEngine(*m_stateEngine);
    m_stateEngine = nullptr;
    if (aAttackSystem* attacks = aAttackSystem::get(); attacks && m_meleeAttack)
        attacks->releaseMeleeAttackComponent(*m_meleeAttack);
    m_meleeAttack = nullptr;
    if (aAudioSystem* audio = aAudioSystem::get(); audio && m_audio)
        audio->releaseAudioComponent(*m_audio, true, 0.5f);
    m_audio = nullptr;
    if (aBodySystem* bodies = aBodySystem::get(); bodies && m_body)
    {
        // Keeps the body component from calling back into an avatar that is being destroyed.
        m_body->setListener(nullptr);
        bodies->releaseBodyComponent(*m_body);
    }
    m_body = nullptr;
    detachAttachments();
}

// Gives the distance from the avatar to the named base, so that an object can be asked for an
// interface by name. 0 can be a real distance, hence -1 for an interface the avatar does not have.
// A new interface base needs its own test here to be found.
std::ptrdiff_t aAvatar::getThunk(const char* name) const
{
    if (std::strcmp(name, "kABCCollisionListener") == 0)
        return interfaceOffset<kABCCollisionListener>(this);
    if (std::strcmp(name, "aiBodyComponentOwner") == 0)
        return interfaceOffset<aiBodyComponentOwner>(this);
    if (std::strcmp(name, aiAutoAimTarget::INTERFACE_NAME) == 0)
        return interfaceOffset<aiAutoAimTarget>(this);
    if (std::strcmp(name, "aiDialogListener") == 0)
        return interfaceOffset<aiDialogListener>(this);
    if (std::strcmp(name, "aiLinkedGuardian") == 0)
        return interfaceOffset<aiLinkedGuardian>(this);
    return -1;
}

// ---------------------------------------------------------------- creation

bool aAvatar::initialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype, kString& error)
{
    // The order counts: the base object comes first, the components next, and the controller last,
    // so that createController finds the components in place. The chain stops at the first step
    // that fails.
    if (!kGameObject::initialise(record, archetype, error) || !doInitialise(record, archetype, error) ||
        !createController(record, error))
        return false;
    // Every avatar gets this controller beside the normal one from createController. The avatar
    // owns it: if a later step fails, the destructor still frees it.
    m_scriptedController = new (getHeap()) aScriptedAvatarController();
    if (!m_scriptedController)
    {
        error.printf("Unable to allocate enough memory for a new scripted avatar controller for avatar %s",
                     getName().str());
        return false;
    }
    aControllerCommandStructure commands;
    if (!m_scriptedController->initialise(commands, error))
        return false;
    m_controlManager.setScriptedController(m_scriptedController, commands);
    if (kActorInstance* actor = m_visuals.getActor())
        actor->registerListener(*m_scriptedController);
    // Only the name is read here; onPostCreate looks the object up. The value comes back as the
    // result, so a filled error string is the sign of failure, and error must therefore still be
    // empty on reaching this line.
    m_linkedToProp = kGameObjectArchetype::getValueFromRecord<kToken>(record, LINKED_TO_PROP, error);
    if (!error.isEmpty())
        return false;
    // Comes last because reset uses the state engine, the body and the melee attack without
    // testing them.
    reset(false);
    return true;
}

// Builds the components in order of need: the body's radius sizes the collision sphere, and
// movement, visuals and the control manager all take the state engine. A failure returns at once
// with error set, and the destructor releases what was made so far.
bool aAvatar::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype, kString& error)
{
    kiGameLevel& level = *getGameLevel();
    kGameObjectManager& manager = *getGameObjectManager();
    aBodySystem* bodies = aBodySystem::get();
    m_body = bodies && archetype.getBodyFoundation()
                 ? bodies->createBodyComponent(*archetype.getBodyFoundation(), getTransform(), *this, error)
                 : nullptr;
    if (!m_body)
    {
        error = "Body component creation failed";
        return false;
    }
    m_body->setListener(this);

    createBody();
    const float radius = m_body->getBodyPartCollisionRadius(m_body->getPrimaryBodyPartIndex());
    if (kDynamicsBody* body = getBody())
    {
        body->setGroundListener(this);
        body->m_groundHeight = archetype.getHoverHeight();
        body->setGeometrySphere(radius, archetype.getGeometrySphereOffset());
        body->m_sweepIterations = archetype.getSweepRecursionDepth();
        body->m_probeRadius = archetype.getGroundRayRadius();
        // Gravity stays off until activation, where doProcessResetMessage takes the archetype's
        // setting, so an avatar that is created but not yet active does not fall.
        body->m_gravityEnabled = false;
    }
    m_constraintRadius = radius;

    kString lifeError;
    if (!m_life.initialise(manager, level, *this, record, lifeError))
    {
        error = lifeError;
        return false;
    }
    m_life.baseHealthMultiply(archetype.getDifficultyHealthMultiplier());

    aAttackSystem* attacks = aAttackSystem::get();
    kString attackError;
    m_meleeAttack =
        attacks ? attacks->createMeleeAttackComponent(archetype.getMeleeAttackHandle(), level, attackError)
                : nullptr;
    if (!m_meleeAttack)
    {
        // Without an attack system nothing has filled attackError, so a general text stands in for
        // it.
        error = attackError.isEmpty() ? kString("Melee attack component creation failed") : attackError;
        return false;
    }
    // Registers the avatar's own id as immune, so that its swings do not hurt itself.
    m_meleeAttack->grantImmunity(getID());

    kStateEngineSystem* states = ktSingleton<kStateEngineSystem>::get();
    m_stateEngine = states && archetype.getStateEngineData()
                        ? states->createStateEngine(*archetype.getStateEngineData(), *this)
                        : nullptr;
    if (!m_stateEngine)
    {
        error = "State engine creation failed";
        return false;
    }

    if (!m_movement.initialise(*m_stateEngine, record, error))
        return false;
    m_movement.setTrackGroundOrientation(archetype.getTrackGroundOrientation());

    if (!m_visuals.initialise(getTransform(), *this, *m_stateEngine, archetype.getVisualsFoundation(), level,
                              manager, *this))
    {
        error = "Visuals component failed to initialise";
        return false;
    }
    m_visuals.setSpeedMultiplier(archetype.getDifficultyAnimSpeedMultiplier());
    setAttachmentPointInstance(m_visuals.getActor(), NONE_NODE);

    if (!aAudioSystem::makeComponent(m_audio, archetype.getAudioFoundation(), getTransform(), error))
        return false;
    if (kActorInstance* actor = m_visuals.getActor())
        m_audio->listenForAnimationTagSoundCues(*actor);

    // Last of the components, since it is given the state engine, movement and visuals, which have
    // to be set up by then.
    if (!m_controlManager.initialise(*this, *m_stateEngine, *this, m_movement, m_visuals, level, manager,
                                     error))
    {
        error.add("\nControl manager failed to initialise");
        return false;
    }
    return true;
}

// Fails on purpose, so that a class which forgets to override it cannot be created without a
// controller.
bool aAvatar::createController(const kGameObjectRecord&, kString& error)
{
    error = CONTROLLER_MISSING_ERROR;
    return false;
}

// The pointer is kept here as well as in the control manager because onPostCreate later gives the
// controller the object manager, level, collision component and body radius.
void aAvatar::setController(aiAvatarController* controller, const aControllerCommandStructure& record)
{
    m_normalController = controller;
    m_controlManager.setController(controller, record);
}

void aAvatar::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    // Second stage of creation, for what needs other objects of the level. The controllers get
    // their surroundings here and not in initialise.
    kGameObject::onPostCreate(record, err);
    m_life.sendSpawnNotifications(getID());
    kiGameLevel& level = *getGameLevel();
    kCollisionComponent& collision = collisionComponentOf(level);
    const float radius =
        m_body ? m_body->getBodyPartCollisionRadius(m_body->getPrimaryBodyPartIndex()) : 0.0f;
    if (m_scriptedController)
        m_scriptedController->onPostCreate(*getGameObjectManager(), level, collision, radius);
    if (m_normalController)
        m_normalController->onPostCreate(*getGameObjectManager(), level, collision, radius);
    // The record names the gate, and it is looked up only now. An object that is no aiLinkedGate
    // leaves the avatar unlinked.
    if (!m_linkedToProp.isEmpty())
    {
        kGameObject* object = getGameObjectManager()->getGameObject(m_linkedToProp);
        if (auto* gate = internal_query_interface<aiLinkedGate>(aiLinkedGate::INTERFACE_NAME, object))
            gate->doObjectLink(this);
    }
}

// ------------------------------------------------------ activation, resets

void aAvatar::onActivate()
{
    // The reset does nothing for a dead avatar, but its messages are registered all the same, so
    // it can still be respawned by one.
    kGameObject::onActivate();
    processResetMessage(true);
    registerMessages();
}

void aAvatar::onDeactivate()
{
    // A dead avatar keeps its pose instead of playing the animation. Freezing has two halves, both
    // cleared here: resetFrozenTimer ends the timer and the state variable, setFrozen the pause
    // and the colour. Gravity goes off so that the body does not fall while inactive.
    if (!isDead())
        m_visuals.playDeactivatedAnimation();
    resetFrozenTimer();
    setFrozen(false);
    if (kDynamicsBody* body = getBody())
        body->m_gravityEnabled = false;
    kGameObject::onDeactivate();
}

// With keep set, a dead avatar is left as it is. With keep false even a dead one is reset.
void aAvatar::processResetMessage(bool keep)
{
    if (keep && isDead())
        return;
    doProcessResetMessage(keep);
}

void aAvatar::doProcessResetMessage(bool keep)
{
    // Gravity returns to the archetype's setting only when keep is set; otherwise it stays as it
    // was, for instance after se_setGravity.
    if (keep)
    {
        if (kDynamicsBody* body = getBody())
            body->m_gravityEnabled = getArchetype().getApplyGravity();
    }
    reset(keep);
}

// Brings the components and the avatar's own per-life fields back to their start. It needs a
// finished doInitialise, because several components are used without a null test. keep is passed
// on to life, body, movement, visuals and the control manager, which decide what it spares.
void aAvatar::reset(bool keep)
{
    detach();
    m_stateEngine->processResetMessage();
    m_life.processResetMessage(keep);
    m_meleeAttack->reset();
    m_shootRequested = false;
    m_body->processResetMessage(keep);
    m_movement.processResetMessage(keep);
    m_visuals.processResetMessage(keep);
    m_controlManager.processResetMessage(keep);
    detach();
    m_preKnockbackDirection = kVectorF3();
    m_knockbackDirection = kVectorF3();
    m_fallStartHeight = getPosition().z;
    kDynamicsBody* body = getBody();
    // While the pending flag is set, m_heightSynching holds a value that tick has not yet written
    // to the body, and a reset must not lose it. Otherwise the wish is matched to the body, so the
    // next tick changes nothing.
    if (!m_heightSynchPending)
        m_heightSynching = body ? body->m_groundSnapping : false;
    m_attackSoundPlayed = false;
    m_crushedThisFrame = false;
    m_crushFrameCount = 0;
    m_visuals.setPaused(false);
    m_visuals.resetCurrentEmittanceColour();
    m_frozenTime = 0.0f;
    setStateVariable(FROZEN_BOOL, false);
    // A reset takes the body's contact at its word, without the waiting times doMovement applies.
    // An avatar without a dynamics body counts as airborne.
    m_officialGroundContact = body ? body->hasGroundContact() : false;
    m_groundContactChangeTime = 0.0f;
    setStateVariable(AIRBORNE_BOOL, !m_officialGroundContact);
}

void aAvatar::onScriptedSequenceStart()
{
    // The reset comes first because it also resets the state engine and the control manager; the
    // new mode and variable are then set on top. For a dead avatar the reset is skipped but the
    // mode still changes.
    processResetMessage(true);
    m_controlManager.setScriptedSequenceMode(true);
    setStateVariable(SCRIPTED_SEQUENCE_BOOL, true);
}

void aAvatar::onScriptedSequenceEnd()
{
    processResetMessage(true);
    m_controlManager.setScriptedSequenceMode(false);
    setStateVariable(SCRIPTED_SEQUENCE_BOOL, false);
}

void aAvatar::setStateVariable(const kToken& name, bool value)
{
    if (m_stateEngine)
        m_stateEngine->setVariable(name, value);
}

void aAvatar::playSoundCue(const kToken& cue)
{
    // An empty cue means silence, so callers can pass the result of a cue table lookup straight
    // on.
    if (!cue.isEmpty() && m_audio)
        m_audio->playSoundCue(cue);
}

// -------------------------------------------------- teleport, respawn, misc

kQuatF4 aAvatar::facingRotation(const kVectorF3& direction)
{
    // Uses the vector half way between FORWARD and the wanted direction, which has to be of unit
    // length: cross and dot product with it form the quaternion. For (1, 0, 0) the half-way vector
    // is (0.707, -0.707, 0) and the result (0, 0, 0.707, 0.707), a quarter turn about z. For the
    // opposite direction the sum vanishes, so a half turn about z is returned.
    kVectorF3 h = FORWARD + direction;
    if (h.squaredLength() < kMath::K_ZERO_MARGIN)
        return kQuatF4(0.0f, 0.0f, 1.0f, 0.0f);
    h.normalize();
    const kVectorF3 axis = FORWARD.cross(h);
    return kQuatF4(axis.x, axis.y, axis.z, FORWARD.dot(h));
}

kVectorF3 aAvatar::getForward() const
{
    return getTransform().rotation.rotate(FORWARD);
}

// The fall height moves with the avatar; otherwise the height before the teleport would still
// count as the start of a fall.
void aAvatar::doTeleport(const kVectorF3& position)
{
    m_controlManager.resetControllersOnly();
    setPosition(position);
    m_fallStartHeight = position.z;
}

// The reset comes before the teleport and the turn, since it resets the movement component and
// takes the fall height from the old position. Both are then overwritten with the new place and
// facing.
void aAvatar::onRespawnMessage(const kVectorF3& position, const kVectorF3& facing)
{
    broadcastEvent(EVENT_ON_RESPAWN);
    doProcessResetMessage(false);
    doTeleport(position);
    const kQuatF4 rotation = facingRotation(facing);
    setRotation(rotation);
    // Setting the rotation alone would not last: doMovement sets it again each tick from the
    // movement component, which therefore has to know the new facing too.
    m_movement.turnToFace(rotation, true);
    m_life.sendSpawnNotifications(getID());
}

void aAvatar::addAttachment(const kToken& attachment, const kToken& key, const kVectorF3& offset)
{
    m_visuals.addAttachment(attachment, key, offset, getID());
}

void aAvatar::playAnimation(const kToken& name, kAnimationParams params, float loopValue, bool force)
{
    m_visuals.playAnimation(name, params, loopValue, force);
}

bool aAvatar::processMessage(const kToken& message, const kMessageVariantArray& args)
{
    return kGameObject::processMessage(message, args);
}

bool aAvatar::getBodyPartName(const kCollisionInstance* instance, kToken& name) const
{
    return m_body && m_body->getBodyPartName(instance, name);
}

// aAutoAimComponent asks this both when picking a target and when checking a held one, so an
// avatar that dies, freezes or is hidden is dropped as well as not chosen.
bool aAvatar::canBeTargeted() const
{
    return !isDead() && !isFrozen() && isVisible();
}

// Creates every named projectile with the same transform. The shot is bent towards the target only
// if maxAimCosine is below 1 and the target is not at the muzzle itself, where there would be no
// direction to aim in.
void aAvatar::fireProjectile(const kTransform& muzzle, const ktArray<kToken>& projectiles,
                             std::int32_t creatorId, const kVectorF3& target, float maxAimCosine)
{
    kTransform spawn = muzzle;
    const kVectorF3 muzzlePosition = muzzle.getTranslate();
    if (maxAimCosine < 1.0f &&
        !(target.x == muzzlePosition.x && target.y == muzzlePosition.y && target.z == muzzlePosition.z))
    {
        kVectorF3 d = muzzle.rotation.conjugated().rotate(target - muzzlePosition);
        // Only the pitch is corrected: in the muzzle's own space the sideways part is dropped, and
        // a target behind the muzzle is treated as lying ahead.
        d.x = 0.0f;
        if (d.y > 0.0f)
            d.y = -1.0f;
        d.normalize();
        const kQuatF4 aimed = muzzle.rotation * aMathsUtil::alignQuaternion(FORWARD, d);
        // The correction is taken whole or not at all. With a limit of 0.9, a target 10 ahead and
        // 2 up gives a cosine of 0.98 and is aimed at; one 10 ahead and 10 up gives 0.71, so the
        // shot leaves straight along the muzzle.
        if (muzzle.rotation.rotate(FORWARD).dot(aimed.rotate(FORWARD)) > maxAimCosine)
            spawn.rotation = aimed;
    }
    kGameObjectManager* manager = getGameObjectManager();
    for (const kToken& name : projectiles)
    {
        kGameObject* object = manager->createGameObject(name, spawn);
        // Objects that can take a creator are told who fired them; others are left as created.
        if (auto* child = internal_query_interface<aiSpawnedChild>(aiSpawnedChild::INTERFACE_NAME, object))
            child->setCreator(creatorId);
    }
}

void aAvatar::onObjectLinked(aiLinkedGate* gate)
{
    kGameObjectManager* manager = gate ? getGameObjectManager() : nullptr;
    // The link is made through the object of the recorded name and is kept only if that object
    // really is the gate that called. A null gate, or a different one, leaves the avatar unlinked.
    m_linkedGate.reset(aiLinkedGate::INTERFACE_NAME,
                       manager ? manager->getGameObject(m_linkedToProp) : nullptr);
    if (m_linkedGate.get() != gate)
        m_linkedGate.reset();
}

void aAvatar::onDestroyLinkNotify(kGameObject*)
{
    // A gate a script destroyed first has no guards to count.
    if (aiLinkedGate* gate = m_linkedGate.get())
    {
        gate->onLinkDestroy(this);
        kSoundSystem* sound = kSoundSystem::get();
        if (sound && sound->cueExists(PICKUP_KEY_CUE))
            sound->playSound(PICKUP_KEY_CUE);
    }
    // Clearing the link makes the notice a single one: the destructor finds no gate for an avatar
    // that has already reported its death, and so does not count it out twice.
    m_linkedGate.reset();
}

// ------------------------------------------------------------------ damage

void aAvatar::handleHitMessage(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                               float damage, const kToken& bodyPart)
{
    // No health is lost here. The body component receives the hit with the name of the part, since
    // parts can differ in how they take one.
    if (m_body)
        m_body->hitWith(attackerId, damageMask, direction, damage, bodyPart);
}

// The resistance is applied before sufferDamage, which therefore ignores its own invulnerable
// flag: the damage has already become 0 by then.
void aAvatar::bc_defaultHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                            float damage, std::int32_t bodyPart, bool invulnerable)
{
    const aDamageMask mask(static_cast<kMask>(damageMask));
    sufferDamage(attackerId, mask, direction, getResistedDamage(damage, mask, invulnerable), bodyPart,
                 invulnerable);
}

// The strongest protection counts and they are not added up. With a resistance of 0.25, 40 damage
// becomes 30; being invulnerable, invincible or dead raises the ratio to 1 and gives 0. A ratio
// above 1 would turn the result negative, so it is cut off at 0.
float aAvatar::getResistedDamage(float damage, const aDamageMask& mask, bool invulnerable) const
{
    float r = invulnerable ? 1.0f : 0.0f;
    const float resistance = getArchetype().getDamageResistances().getResistanceRatio(mask);
    if (resistance > r)
        r = resistance;
    if (m_life.isInvincible() || isDead())
        r = 1.0f > r ? 1.0f : r;
    const float result = (1.0f - r) * damage;
    return result > 0.0f ? result : 0.0f;
}

// A hit that does no damage still has its event, sound, effect and possible freezing. Health,
// gameplay events, flashes and the invincibility that follows belong to the hasDamage part.
void aAvatar::sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& direction,
                           float damage, std::int32_t bodyPart, bool)
{
    const aAvatarArchetype& archetype = getArchetype();
    kiGameLevel& level = *getGameLevel();
    broadcastEvent(aLifeComponent::EVENT_ON_HIT_WITH_MASK, kToken(mask.toString().c_str()));
    const bool hasDamage = damage < -kMath::K_EPSILON || damage > kMath::K_EPSILON;
    const ktArray<aBodyComponent::tColourFlash>* flashes = nullptr;
    float partRadius = 0.0f;
    // A hit without a part leaves the radius at 0 and the flashes empty, so the effect appears at
    // the avatar's own transform and the whole body flashes.
    if (bodyPart != aBodyComponent::INVALID_BODY_PART_INDEX && m_body)
    {
        flashes = m_body->getGeometryColourFlashes(bodyPart);
        partRadius = m_body->getBodyPartCollisionRadius(bodyPart);
    }
    const aSoundCueResponseComponentFoundation& cues = archetype.getSoundCueResponses();
    playSoundCue(hasDamage ? cues.getDamageReceivedSoundCues().getString(mask)
                           : cues.getNoDamageReceivedSoundCues().getString(mask));
    const kQuatF4 q = aMathsUtil::alignQuaternion(FORWARD, direction);

    if (hasDamage)
    {
        m_life.receiveDamage(damage, mask, getID());
        // Tested after receiveDamage, so it tells whether this hit killed. Further hits through
        // bc_defaultHit arrive with 0 damage, so the death is not recorded again.
        if (isDead())
        {
            level.recordGameplayEvent(GAMEPLAY_EVENT_AVATAR_DEATH, attackerId, getID());
            if (mask.sharesAny(archetype.getAdditionalSlideBackOnDeathMask()))
                m_movement.setSlideBackDecayMultiplier(0.5f);
        }
        level.recordGameplayEvent(GAMEPLAY_EVENT_AVATAR_DAMAGED, attackerId, getID());
        broadcastEvent(aLifeComponent::EVENT_ON_HIT);
        // While this invincibility runs, getResistedDamage returns 0, so later hits reach this
        // method without damage and turn back at the timer test further down.
        const float t = archetype.getInvincibleOnDamageTime();
        if (t > 0.0f && !isDead() && archetype.damageCanMakeInvincible(mask))
        {
            m_visuals.setBlinking(t);
            m_life.startInvincibility(POST_DAMAGE_INVINCIBILITY_STRING, t);
        }
        if (flashes && !flashes->isEmpty())
        {
            ktArray<unsigned long> ids;
            for (const aBodyComponent::tColourFlash& flash : *flashes)
                ids.add(flash.geometry);
            // All the part's geometries flash alike, in the colour and for the time of the last
            // entry: with red for 0.2 and then white for 0.5, both turn white for 0.5.
            const aBodyComponent::tColourFlash& last = (*flashes)[flashes->getCount() - 1];
            m_visuals.geometryFlashColour(last.colour, last.duration, ids);
        }
        else if (m_body)
        {
            m_visuals.geometryFlashColour(m_body->getAllBodyPartColourFlashColour(),
                                          m_body->getAllBodyPartColourFlashDuration());
        }
        if (m_body)
            m_body->resetTargetIndicators();
    }

    kTransform effect = getTransform();
    if (bodyPart != aBodyComponent::INVALID_BODY_PART_INDEX && m_body)
    {
        kTransform part;
        if (m_body->getBodyPartTransform(bodyPart, part))
            effect = part;
    }
    // Moves the effect from the middle of the part to its surface, against the direction of the
    // hit. With direction (0, -1, 0), radius 0.5 and a part at (0, 0, 1) it appears at (0, 0.5,
    // 1).
    effect.setTranslate(effect.getTranslate() - direction * partRadius);
    effect.rotation = q;
    m_visuals.spawnHitEffect(mask, hasDamage, effect);

    bool frozeNow = false;
    const aDamageMask freezing = aDamageMask::fromName(DAMAGE_TYPE_FREEZING);
    // Freezing does not depend on damage getting through. Another freezing hit starts the full
    // time again, and an archetype with a time of 0 cannot be frozen this way.
    if (archetype.getFreezingTime() > 0.0f && mask.contains(freezing))
    {
        m_frozenTime = archetype.getFreezingTime();
        setStateVariable(FROZEN_BOOL, true);
        frozeNow = true;
    }

    // During the invincibility after a blow, a hit without damage causes no knockback or slide.
    // The blow that started it has damage and so passes on, and a freeze set just above stays in
    // force.
    if (m_life.getInvincibilityTimers().find(POST_DAMAGE_INVINCIBILITY_STRING) !=
            m_life.getInvincibilityTimers().end() &&
        !hasDamage)
        return;

    // setKnockbackAnimation stands first because it also chooses the animation: behind isDead it
    // would be skipped for a killing blow. Without an animation, a death or a freeze, the avatar
    // merely slides back.
    if (m_visuals.setKnockbackAnimation(mask) || isDead() || frozeNow)
    {
        // Points back to where the hit came from, so that onSetKnockbackDirection turns the avatar
        // to face it.
        m_knockbackDirection = direction.negated();
        m_stateEngine->setEvent(HIT_EVENT);
    }
    else
    {
        m_movement.startSlideBack(q, 1.0f, 1.0f);
    }
}

// Kills outright, past resistance and invincibility, with -1 because there is no attacker. The
// early return keeps a second call from recording another death.
void aAvatar::sufferDeath(std::int32_t damageMask)
{
    if (isDead())
        return;
    getGameLevel()->recordGameplayEvent(GAMEPLAY_EVENT_AVATAR_DEATH, -1, getID());
    m_life.die(aDamageMask(static_cast<kMask>(damageMask)), getID());
    m_stateEngine->setEvent(HIT_EVENT);
}

void aAvatar::slideBack(const kVectorF3& direction, float durationFactor, float speedScale)
{
    // A factor of 0 or less means no slide and also keeps the division below from failing. The
    // movement component gets the inverse: a factor of 2 is passed on as 0.5.
    if (durationFactor <= 0.0f)
        return;
    m_movement.startSlideBack(facingRotation(direction), 1.0f / durationFactor, speedScale);
}

void aAvatar::setFrozen(bool frozen)
{
    // Changes only how the avatar looks. The timer and the state variable are handled by
    // sufferDamage, feedValuesIntoStateEngine and resetFrozenTimer.
    m_visuals.setPaused(frozen);
    if (frozen)
        m_visuals.setCurrentEmittanceColour(aVisualsComponent::COOL_BLUE_COLOUR);
    else
        m_visuals.resetCurrentEmittanceColour();
}

void aAvatar::resetFrozenTimer()
{
    m_frozenTime = 0.0f;
    setStateVariable(FROZEN_BOOL, false);
}

void aAvatar::onSetKnockbackDirection()
{
    // The facing has to be saved before the turn, for onResetPreKnockbackDirection to restore it
    // afterwards.
    m_preKnockbackDirection = getForward();
    m_movement.turnToFace(m_knockbackDirection, true);
}

void aAvatar::onResetPreKnockbackDirection()
{
    m_movement.turnToFace(m_preKnockbackDirection, true);
}

void aAvatar::onCommitSuicide()
{
    sufferDeath(static_cast<std::int32_t>(aDamageMask::fromName(DAMAGE_TYPE_CRUSHING).toMask()));
}

// ------------------------------------------------------------------- frame

void aAvatar::tick(float seconds)
{
    // The order carries data forward: controllers give their commands, the state engine reads
    // fresh variables, and movement uses what its states have set. The visuals tick after movement
    // and attacks, so the animation drive and damage node used there come from the previous
    // visuals tick.
    kGameObject::tick(seconds);
    m_controlManager.tick(seconds);
    feedValuesIntoStateEngine(seconds);
    m_stateEngine->tick(seconds);
    doMovement(seconds);
    m_body->tick(seconds);
    processAttacks(seconds);
    m_life.tick(seconds);
    m_visuals.tick(seconds);
    if (m_audio)
        m_audio->tick(seconds);
    if (kDynamicsBody* body = getBody())
    {
        // m_heightSynching is the wanted state, and the dynamics body takes it over here; clearing
        // the pending flag lets a later reset copy the body's state again.
        if (body->m_groundSnapping != m_heightSynching)
            body->m_groundSnapping = m_heightSynching;
        m_heightSynchPending = false;
    }
    // onCollide raises the flag and it is lowered every tick, so the avatar dies only when crushed
    // in CRUSH_FRAME_LIMIT ticks on end. One free tick starts the count again.
    if (m_crushedThisFrame)
    {
        ++m_crushFrameCount;
        if (m_crushFrameCount >= CRUSH_FRAME_LIMIT)
            sufferDeath(0);
    }
    else
    {
        m_crushFrameCount = 0;
    }
    m_crushedThisFrame = false;
    if (!m_uncheckedNodeAttachments.isEmpty())
        keepNodeAttachmentsOnTheModel();
}

// Whether the model has the bone cannot be told before it is loaded, so the attachment is noted
// for keepNodeAttachmentsOnTheModel. Its id is stored and not a pointer, because the object may be
// destroyed in the meantime.
kGameObject* aAvatar::createNodeAttachment(const kToken& archetype, const kToken& bone, const kTransform& offset)
{
    kGameObject* object = createAttachment(archetype, bone, offset);
    if (object && !m_uncheckedNodeAttachments.add(object->getID()))
    {
        // Unable to remember it, it cannot be looked after: none rather than
        // one left behind.
        if (kGameObjectManager* manager = getGameObjectManager())
            manager->destroyGameObject(*object);
        return nullptr;
    }
    return object;
}

// Goes through the attachments whose bone is still unchecked. An entry stays only while its model
// is loading; one that is gone, or is now attached to another owner, is dropped without further
// action.
void aAvatar::keepNodeAttachmentsOnTheModel()
{
    kGameObjectManager* manager = getGameObjectManager();
    for (std::int32_t i = 0; i < m_uncheckedNodeAttachments.getCount();)
    {
        kGameObject* object = manager ? manager->getGameObject(m_uncheckedNodeAttachments[i]) : nullptr;
        kAttachmentPoint* point = object ? object->getAttachmentPoint() : nullptr;
        kAnimationInstance* actor = point && point->getOwner() == this ? point->getAnimationInstance() : nullptr;
        if (actor)
        {
            const kAnimationElement* element = actor->getAnimationElement();
            const kModel* model = element ? element->getModel() : nullptr;
            // Not yet loaded: ask again at the next tick.
            if (!actor->isActive() || !model || model->getBoneCount() == 0)
            {
                ++i;
                continue;
            }
            if (actor->getBoneId(kString(point->getBoneName().str())) == kAnimationInstance::INVALID_BONE)
            {
                // The model lacks the bone, so the attachment is fixed to the avatar itself at the
                // same offset. The offset has to be read before initialise sets the point up anew.
                const kTransform offset = point->getLocalTransform();
                point->initialise(*this, nullptr, NONE_TOKEN);
                point->setToRigid(offset);
                manager->flagDirty(*object);
            }
        }
        // The next entry moves into this place, so the index is not advanced.
        m_uncheckedNodeAttachments.remove(m_uncheckedNodeAttachments.begin() + i);
    }
}

void aAvatar::feedValuesIntoStateEngine(float seconds)
{
    // Runs before the state engine's tick, so that its states see the current health and freezing
    // in the same frame.
    if (m_life.hasHealthChanged())
    {
        const float r = m_life.getHealthRatio();
        m_visuals.processFadeFromDamage(r);
        m_visuals.processDamageEffects(r, m_audio);
        m_stateEngine->setVariable(HEALTH_RATIO_FLOAT, r);
        // The death event is sent from here, when the changed health is noticed in a tick, and not
        // at the moment of the blow.
        if (isDead())
            broadcastEvent(aLifeComponent::EVENT_ON_DEATH);
    }
    if (m_frozenTime > 0.0f)
    {
        // Running out clears the state variable once and sets the time to exactly 0. The pause and
        // the colour remain until setFrozen is called with false.
        m_frozenTime -= seconds;
        if (m_frozenTime <= 0.0f)
        {
            setStateVariable(FROZEN_BOOL, false);
            m_frozenTime = 0.0f;
        }
    }
}

void aAvatar::doMovement(float seconds)
{
    kDynamicsBody* body = getBody();
    if (body)
        m_movement.setGroundNormal(body->getGroundNormal());
    const kQuatF4 rotation = m_movement.updateFaceRotation(seconds, getTransform().rotation);
    setRotation(rotation);
    // Movement follows either the movement component's own facing or the rotation just applied to
    // the avatar, which may still be turning towards it.
    const kQuatF4 basis = m_movement.movesInControllerDirection() ? m_movement.getFaceRotation() : rotation;
    const aAvatarArchetype& archetype = getArchetype();
    const kVectorF3 impulse = m_movement.updateMovementImpulse(
        seconds, archetype.getScaling(), basis, m_visuals.getAnimationDriveDelta(), archetype.getWeight());
    // The impulse is worked out in any case, so that the movement component advances, but it is
    // not applied in a frame with a teleport, where it would push the avatar off its destination.
    if (!m_controlManager.teleportedThisFrame)
        addImpulse(impulse);
    const bool g = body ? body->hasGroundContact() : false;
    // A change of contact counts only after it has lasted for the threshold, which keeps small
    // bumps from switching to falling. With a falling threshold of 0.1 and ticks of 0.04 the
    // avatar is airborne on the third tick, at 0.12; one tick of contact in between starts the
    // time again.
    if (g != m_officialGroundContact)
    {
        m_groundContactChangeTime += seconds;
        const float threshold = m_officialGroundContact ? archetype.getSwitchToFallingThreshold()
                                                        : archetype.getSwitchToGroundedThreshold();
        if (m_groundContactChangeTime >= threshold)
            setOfficialGroundContactStatus(g);
    }
    else
    {
        m_groundContactChangeTime = 0.0f;
    }
}

// The fall height is taken when the avatar is declared airborne, after the threshold has passed,
// and not when contact was first lost.
void aAvatar::setOfficialGroundContactStatus(bool grounded)
{
    m_officialGroundContact = grounded;
    m_groundContactChangeTime = 0.0f;
    setStateVariable(AIRBORNE_BOOL, !grounded);
    if (!grounded)
        m_fallStartHeight = getPosition().z;
}

void aAvatar::processAttacks(float seconds)
{
    kTransform node;
    // A swing can hit only while the damage node's transform is available, since that node is
    // where the attack is placed.
    if (m_meleeAttack->isAttacking() &&
        m_visuals.getModelSpaceBoneTransform(aVisualsComponent::DAMAGE_NODE, node))
    {
        const aAvatarArchetype& archetype = getArchetype();
        const kTransform world = node * getTransform();
        bool hit = false;
        aDamageMask attackMask;
        m_meleeAttack->tick(seconds, archetype.getScaling(), world, getPosition(), getForward(), getID(), hit,
                            attackMask);
        if (archetype.notifiesStateEngineOnHitTarget() && hit)
            m_stateEngine->setEvent(HIT_TARGET_EVENT);
        const aSoundCueResponseComponentFoundation& cues = archetype.getSoundCueResponses();
        if (hit)
            playSoundCue(cues.getDamageCausedSoundCues().getString(attackMask));
        // The attack sound plays once per swing: the flag is cleared when the attack ends. It
        // waits for the melee tick because that fills in attackMask.
        if (!m_attackSoundPlayed)
        {
            m_attackSoundPlayed = true;
            playSoundCue(cues.getAttackSoundCues().getString(attackMask));
        }
    }
    else
    {
        m_attackSoundPlayed = false;
    }
    // The flag is lowered after the shot, so an se_shoot message that arrives while the attack is
    // carried out does not ask for another.
    if (m_shootRequested)
    {
        performRangedAttack();
        m_shootRequested = false;
    }
    m_meleeAttack->debugUpdate(seconds);
}

void aAvatar::onCollide(kCollisionInstance& own, kCollisionInstance&, kABCCollisionListener* otherListener,
                        const kContactData& contact)
{
    kGameObject* other = internal_query_concrete<kGameObject>("kABCCollisionListener", otherListener);
    // The avatar's own parts may touch one another; such contacts are ignored.
    if (!other || other == this)
        return;
    if (aAvatar* avatar = tessan_cast<aAvatar>(other))
    {
        if (canBePushed() && !avatar->isDead())
        {
            const std::int32_t w = getArchetype().getWeight();
            const std::int32_t v = avatar->getArchetype().getWeight();
            // The lighter avatar gives way by the whole depth, and equals by half each: at a depth
            // of 0.4 two avatars of weight 3 move 0.2 apiece, while against a weight of 5 the
            // lighter one moves 0.4. The heavier does nothing in its own call.
            if (v >= w)
            {
                const float factor = v > w ? 1.0f : 0.5f;
                // The push is kept horizontal, so that avatars do not lift or sink one another.
                kVectorF3 n(contact.normal.x, contact.normal.y, 0.0f);
                n.normalize();
                addImpulse(n * (contact.depth * factor));
            }
            m_movement.collidedWithAvatar(contact.normal, v, avatar->getID());
        }
    }
    // The depth has to reach the full diameter of the avatar's sphere: with radius 0.5 and scale 1
    // that is 1. tick counts the frames and decides on death.
    if (other->isObjectType(MOVING_SOLID_TYPE) &&
        contact.depth >= 2.0f * own.getRadius() * own.getTransform().getScale())
        m_crushedThisFrame = true;
    for (const aAvatarArchetype::tCollidedObjectEvent& entry : getArchetype().getCollidedObjectEvents())
    {
        if (!other->isObjectType(entry.m_objectType))
            continue;
        // The moving solid the avatar rides on touches it all the time, so it must not raise the
        // event.
        if (entry.m_objectType == MOVING_SOLID_TYPE && getAttachee() == other)
            continue;
        m_stateEngine->setEvent(entry.m_eventName);
    }
}

// The old attachment ends even when there is no new ground object. Attaching to the new one makes
// the avatar travel with it, and onCollide uses this link to recognise what it stands on.
void aAvatar::onGroundObjectChange(kABCCollisionListener* listener)
{
    detach();
    if (kGameObject* object = internal_query_concrete<kGameObject>("kABCCollisionListener", listener))
        attachToObjectSpace(*object, DEFAULT_NODE);
}

void aAvatar::onAttachmentMovement(const kTransform& before, const kTransform& after)
{
    // This is the turn the carrier made between the two transforms. Applying it to the wanted
    // direction lets an avatar on a turning platform keep its heading relative to it. A rotation
    // too close to zero length cannot be normalised and is replaced by a default one.
    kQuatF4 delta = after.rotation * before.rotation.conjugated();
    if (delta.squaredLength() < kMath::K_ZERO_MARGIN)
        delta = kQuatF4();
    else
        delta.normalizeExact();
    m_movement.rotateDestinationDirection(delta);
}

void aAvatar::onFinalizeTransform(const kTransform& transform)
{
    // Hands the final transform on to the components that follow the avatar, so that sound, model
    // and hit shapes stay together.
    kGameObject::onFinalizeTransform(transform);
    if (m_audio)
        m_audio->setTransform(transform);
    kDynamicsBody* body = getBody();
    // Without a dynamics body the height is unknown, and the largest float stands for far above
    // any ground.
    m_visuals.setTransform(transform, body ? body->getHeightAboveGround() : kMath::K_FLOAT_MAX);
    if (!m_body)
        return;
    kActorInstance* actor = m_visuals.getActor();
    const bool active = actor && actor->isActive();
    for (std::int32_t i = 0; i < m_body->getBodyPartCount(); ++i)
    {
        // Until the actor is active there are no bones to follow, so the parts are all placed at
        // the avatar's own transform.
        if (!active)
        {
            m_body->setBodyPartTransform(i, transform);
            continue;
        }
        kTransform m;
        m_visuals.getModelSpaceBoneTransform(m_body->getBodyPartBoneAttachmentName(i), m);
        // The bone's transform is relative to the model, and the avatar's, multiplied on the
        // right, takes it into the world, as with the damage node in processAttacks.
        m_body->setBodyPartTransform(i, m * transform);
    }
}

// ---------------------------------------------------------------- messages

void aAvatar::onBroadcastMessage(const kToken& event)
{
    broadcastEvent(event);
}

void aAvatar::onSlideBackMessage(float durationFactor, float speedScale, const kVectorF3& direction)
{
    slideBack(direction, durationFactor, speedScale);
}

void aAvatar::onDealDamage(kGameObject* attacker, float damage, std::int32_t mask, const kVectorF3& direction,
                           const kToken& bodyPart)
{
    // A script may pass no attacker: the hit then comes from nobody.
    handleHitMessage(attacker ? attacker->getID() : -1, mask, direction, damage, bodyPart);
}

void aAvatar::onShootMessage()
{
    if (!m_shootRequested)
        shoot();
}

void aAvatar::onSpawnEffect(const kToken& effect, const kToken& place, bool following)
{
    // Without a dynamics body there is nothing to pass on, and no effect appears.
    if (kDynamicsBody* body = getBody())
        m_visuals.spawnObject(effect, kString(place), following, *this, *body);
}

void aAvatar::onShakeCamera(float a, float b)
{
    kMessageVariantArray args;
    args.add(a);
    args.add(b);
    getGameLevel()->broadcastLevelEvent(FUNCNAME_MESSAGE_SHAKE_CAMERA, args);
}

void aAvatar::onAttachAttachment(const kToken& attachment, const kToken& key)
{
    m_visuals.addAttachment(attachment, key, kVectorF3(), getID());
}

void aAvatar::onBodyPartIgnoresAttacks(const kToken& part, bool ignores)
{
    if (!m_body)
        return;
    // A name the body does not know is ignored.
    const std::int32_t index = m_body->getBodyPartIndex(part);
    if (index != aBodyComponent::INVALID_BODY_PART_INDEX)
        m_body->setBodyPartIgnoresAttacks(index, ignores);
}

// Lasts until onDeactivate switches gravity off or a reset with keep restores the archetype's
// setting.
void aAvatar::onSetGravity(bool on)
{
    if (kDynamicsBody* body = getBody())
        body->m_gravityEnabled = on;
}

// Called at each activation. The functions hold plain pointers to the avatar and its components,
// so initialise must have succeeded and the components must not be replaced while the messages are
// registered.
void aAvatar::registerMessages()
{
    kABCHeap& heap = getHeap();
    aAvatar* self = this;
    aScriptedAvatarController* scripted = m_scriptedController;
    aMeleeAttackComponent* melee = m_meleeAttack;
    aMovementComponent* movement = &m_movement;
    aVisualsComponent* visuals = &m_visuals;
    aControlManager* control = &m_controlManager;
    const auto reg = [this](const char* name, const ktMessageFunc& function)
    { registerMessage(kToken(name), function); };
    // The message's arguments are matched to the handler's parameters, so changing the order or
    // type of a handler's parameters changes what senders have to pass.
    reg("message_hit", ktMessageFunc(self, &aAvatar::handleHitMessage, heap));
    reg("message_instantKill", ktMessageFunc(self, &aAvatar::onInstantKill, heap));
    reg("message_teleport", ktMessageFunc(self, &aAvatar::doTeleport, heap));
    reg("message_respawn", ktMessageFunc(self, &aAvatar::onRespawnMessage, heap));
    reg("message_broadcast", ktMessageFunc(self, &aAvatar::onBroadcastMessage, heap));
    reg("message_slideBack", ktMessageFunc(self, &aAvatar::onSlideBackMessage, heap));
    reg("dealDamage", ktMessageFunc(self, &aAvatar::onDealDamage, heap));
    reg("instantKill", ktMessageFunc(self, &aAvatar::onInstantKillVerb, heap));
    // These two go straight to the scripted controller, past the avatar.
    reg("followPatrolPath", ktMessageFunc(scripted, &aScriptedAvatarController::followPatrolPath, heap));
    reg("playAnimation", ktMessageFunc(scripted, &aScriptedAvatarController::playAnimation, heap));
    reg("se_shoot", ktMessageFunc(self, &aAvatar::onShootMessage, heap));
    reg("se_spawnEffect", ktMessageFunc(self, &aAvatar::onSpawnEffect, heap));
    reg("se_shakeCamera", ktMessageFunc(self, &aAvatar::onShakeCamera, heap));
    reg("se_setKnockbackDirection", ktMessageFunc(self, &aAvatar::onSetKnockbackDirection, heap));
    reg("se_resetPreKnockbackDirection", ktMessageFunc(self, &aAvatar::onResetPreKnockbackDirection, heap));
    reg("se_attachAttachment", ktMessageFunc(self, &aAvatar::onAttachAttachment, heap));
    reg("se_detachAttachment", ktMessageFunc(self, &aAvatar::onDetachAttachment, heap));
    reg("se_revive", ktMessageFunc(self, &aAvatar::onRevive, heap));
    reg("se_bodyPartIgnoresAttacks", ktMessageFunc(self, &aAvatar::onBodyPartIgnoresAttacks, heap));
    reg("se_setFrozen", ktMessageFunc(self, &aAvatar::setFrozen, heap));
    reg("se_resetFrozenTimer", ktMessageFunc(self, &aAvatar::resetFrozenTimer, heap));
    reg("se_clearDamageEffects", ktMessageFunc(self, &aAvatar::onClearDamageEffects, heap));
    reg("se_setHeightSynching", ktMessageFunc(self, &aAvatar::setHeightSynch, heap));
    reg("se_startInvincibility", ktMessageFunc(self, &aAvatar::onStartInvincibility, heap));
    reg("se_startTimedInvincibility", ktMessageFunc(self, &aAvatar::onStartTimedInvincibility, heap));
    reg("se_extendTimedInvincibility", ktMessageFunc(self, &aAvatar::onExtendTimedInvincibility, heap));
    reg("se_stopInvincibility", ktMessageFunc(self, &aAvatar::onStopInvincibility, heap));
    // Bound directly to the melee component: the start and stop messages decide when
    // processAttacks finds it attacking.
    reg("se_startMeleeAttacking", ktMessageFunc(melee, &aMeleeAttackComponent::startAttacking, heap));
    reg("se_stopMeleeAttacking", ktMessageFunc(melee, &aMeleeAttackComponent::stopAttacking, heap));
    reg("se_clearMeleeAttackVictims", ktMessageFunc(melee, &aMeleeAttackComponent::clearVictims, heap));
    reg("se_useAnimationDrive", ktMessageFunc(movement, &aMovementComponent::useAnimationDrive, heap));
    reg("se_setAnimationDrivenMovementScaling",
        ktMessageFunc(movement, &aMovementComponent::setAnimationDrivenMovementScalingFactor, heap));
    reg("se_allowTurning", ktMessageFunc(movement, &aMovementComponent::allowTurning, heap));
    reg("se_moveInControllerDirection",
        ktMessageFunc(movement, &aMovementComponent::setDirectionToMoveIn, heap));
    reg("se_setTurnRateScaling",
        ktMessageFunc(movement, &aMovementComponent::setTurnRateScalingFactor, heap));
    reg("se_playBlendedAnimations", ktMessageFunc(visuals, &aVisualsComponent::playBlendedAnimations, heap));
    reg("se_stopBlendedAnimations", ktMessageFunc(visuals, &aVisualsComponent::stopBlendedAnimations, heap));
    reg("se_receivesControllerCommands", ktMessageFunc(control, &aControlManager::allowControl, heap));
    reg("se_setGravity", ktMessageFunc(self, &aAvatar::onSetGravity, heap));
    reg("controller_setForce", ktMessageFunc(movement, &aMovementComponent::setForce, heap));
    reg("controller_setAffectByForce",
        ktMessageFunc(movement, &aMovementComponent::setAffectedByForce, heap));
    // The same handler as se_playBlendedAnimations, reached under a second name.
    reg("controller_playBlendedAnimations",
        ktMessageFunc(visuals, &aVisualsComponent::playBlendedAnimations, heap));
    // Makes the normal response to a hit available by message, with the part given as an index
    // where message_hit takes a name.
    reg("bc_defaultHit", ktMessageFunc(self, &aAvatar::bc_defaultHit, heap));
    reg("death_defaultHandler", ktMessageFunc(self, &aAvatar::onDefaultDeath, heap));
    reg("debug_enableInvincibility", ktMessageFunc(self, &aAvatar::onEnableDebugInvincibility, heap));
    reg("debug_disableInvincibility", ktMessageFunc(self, &aAvatar::onDisableDebugInvincibility, heap));
    reg("debug_commitSuicide", ktMessageFunc(self, &aAvatar::onCommitSuicide, heap));
}
