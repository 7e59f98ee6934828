/*
 * Runs the visible side of an avatar: its animated actor, blob shadow, attached objects, emissive
 * colour, transparency and weapon traces. initialise must succeed first; after that tick runs the
 * timers and queued attachments, setTransform moves the actor, shadow and traces, and the actor
 * calls back through the onAnimation methods. Those callbacks record the current animation, finish
 * a blend's jump in time, and pass tags on to the state engine, the owner and the traces. Flashes,
 * damage fade and overrides share m_currentEmittance, while blinking and invisibility share one
 * transparency value. Other objects are held by id and looked up again when they are to be
 * destroyed.
 */
#include "game/AvatarSystem/aAvatarSystem_VisualsComponent.h"

#include <cmath>

#include "engine/AnimationSystem/kAnimationSystem_AnimationState.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/External/kExternal_System.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponent.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponentFoundation.h"
#include "game/AvatarSystem/aAvatarSystem_VisualsComponentFoundation.h"
#include "game/InterfaceSystem/aInterfaceSystem_SpawnedChild.h"

const kToken aVisualsComponent::CENTER_POSITION("CENTER_POSITION");
const kToken aVisualsComponent::GROUND_POSITION("GROUND_POSITION");
const kToken aVisualsComponent::BETWEEN_FEET_POSITION("BETWEEN_FEET_POSITION");
// The trailing space belongs to the prefix: spawnObject cuts off exactly this length and takes the
// rest as the bone name.
const kString aVisualsComponent::GROUND_BENEATH("GROUND_BENEATH ");
const kToken aVisualsComponent::DAMAGE_NODE("DamageNode");
const kColour aVisualsComponent::RED_COLOUR(1.0f, 0.0f, 0.0f, 1.0f);
const kColour aVisualsComponent::WHITE_COLOUR(1.0f, 1.0f, 1.0f, 1.0f);
const kColour aVisualsComponent::COOL_BLUE_COLOUR(0.0f, 1.0f, 1.0f, 1.0f);

namespace
{
// Bone ids are kept in one byte, and its highest value is set aside to mean that there is no such
// bone.
constexpr unsigned char NO_BONE = 255;
// Serves both as the group argument of setModelColour and as the key of a whole-model flash among
// the timed ones.
constexpr std::int32_t WHOLE_MODEL = -1;

// The object events and state-engine variables the animations drive.
const kToken EVENT_ANIMATION_TAG("onAnimationTag");
const kToken EVENT_ANIMATION_LOOP("onAnimationLoop");
const kToken EVENT_ANIMATION_END("onAnimationEnd");
const kToken VARIABLE_DEATH_ANIMATION("deathAnimationName");
const kToken VARIABLE_TEMP_ANIMATION("tempAnimationName");
const kToken VARIABLE_KNOCKBACK_ANIMATION("knockbackAnimationName");

// The owner's event, with the owner as its only argument, when anyone listens.
void broadcast(kGameObject* owner, const kToken& event)
{
    if (owner && owner->shouldBroadcast())
        owner->broadcastEvent(event);
}

void setVariable(kStateEngine* engine, const kToken& variable, const kToken& value)
{
    if (engine)
        engine->setVariable(variable, value);
}

// Keeps tiny float differences from counting as a change of speed or weight.
bool differs(float a, float b)
{
    return std::fabs(a - b) > kMath::K_EPSILON;
}

kABCModel* modelOf(kActorInstance* actor)
{
    return actor && actor->getModelCount() > 0 ? actor->getModel(0) : nullptr;
}

// Both layers of the actor, either of which may be missing.
template <class FN> void forBothStates(kActorInstance* actor, FN fn)
{
    if (!actor)
        return;
    if (actor->m_animationState)
        fn(*actor->m_animationState);
    if (actor->m_blendAnimationState)
        fn(*actor->m_blendAnimationState);
}

// The text after the keyword found at position at and one separator.
kString cutAfter(const kString& text, std::int32_t at, std::int32_t keywordLength)
{
    // For "TRACE ENABLE Hand" the keyword is at 6 and 6 characters long, so the rest starts at 13
    // and is "Hand". When nothing follows the keyword the result is an empty string.
    const std::int32_t from = at + keywordLength + 1;
    return from < text.length() ? text.substr(from) : kString();
}
} // namespace

aVisualsComponent::~aVisualsComponent()
{
    if (m_actor)
    {
        // The listener goes first, so the actor no longer holds this component as a listener when
        // its destruction is submitted.
        m_actor->unregisterListener(*this);
        m_actor->submitDestroyTransaction();
    }
    if (m_shadow)
        m_shadow->submitDestroyTransaction();
    // destroyObject goes through the object manager, so the manager must outlive this component.
    for (const auto& attached : m_attached)
        destroyObject(attached.data());
    for (std::int32_t id : m_damageEffectObjects)
        destroyObject(id);
    delete m_traces;
}

// Fails only when the actor cannot be made; a missing shadow or missing traces are tolerated. The
// arguments other than transform are kept as pointers and must stay alive as long as they are used
// here.
bool aVisualsComponent::initialise(const kTransform& transform, kiMessageHandler& handler,
                                   kStateEngine& stateEngine, const aVisualsComponentFoundation& foundation,
                                   kiGameLevel& level, kGameObjectManager& manager, kGameObject& owner)
{
    m_messageHandler = &handler;
    m_stateEngine = &stateEngine;
    m_foundation = &foundation;
    m_objectManager = &manager;
    m_level = &level;
    m_owner = &owner;

    kElement* actorElement = foundation.getActorElement();
    kInstance* actor = actorElement ? actorElement->createInstance(transform) : nullptr;
    m_actor = tessan_cast<kActorInstance>(actor);
    if (!m_actor)
    {
        // An instance was made but is not an actor. m_actor is null at this point, so the
        // destructor would not find it and it has to be given back here.
        if (actor)
            actor->submitDestroyTransaction();
        return false;
    }
    m_actor->submitPropertyChangeTransaction(kInstance::PROPERTY_CHARACTER, true);
    m_actor->setAnimationDrive(true);
    m_actor->submitPropertyChangeTransaction(kInstance::PROPERTY_PROJECTED_SHADOW,
                                             foundation.isProjectedShadowCaster());
    m_actor->registerListener(*this);
    // Played after the listener is registered, so that the callbacks of this first animation can
    // reach the component.
    playDeactivatedAnimation();

    // The blob shadow stands in only where no real shadow falls.
    const bool projected = level.usesProjectedShadows() && foundation.isProjectedShadowCaster();
    if (!level.usesDynamicShadows() && !projected && foundation.getShadowElement())
    {
        m_shadow = foundation.getShadowElement()->createInstance(transform);
        if (m_shadow)
        {
            m_shadow->submitPropertyChangeTransaction(
                kInstance::PROPERTY_SHADOW_CASTER | kInstance::PROPERTY_RESERVED_10 | kInstance::PROPERTY_LIT,
                false);
            m_shadow->submitPropertyChangeTransaction(kInstance::PROPERTY_RESERVED_20000, true);
        }
    }
    // Runs before the traces exist, which does no harm because a new aTraceComponent starts with
    // its switch off.
    reset(false);

    if (const aTraceComponentFoundation* traces = foundation.getTraces())
    {
        m_traces = new aTraceComponent();
        if (!m_traces->initialise(transform, *traces, level))
        {
            // Traces are optional: a null m_traces is what the trace methods test, so a failed set
            // is dropped whole instead of being left half made.
            delete m_traces;
            m_traces = nullptr;
        }
    }
    return true;
}

// Returns the visuals to their starting state. With keep true the running invisibilities and the
// emittance colours survive; animation bookkeeping, flashes, blinking and attachments are dropped
// either way.
void aVisualsComponent::reset(bool keep)
{
    m_currentAnimation = kToken();
    m_blendedAnimations[0] = m_blendedAnimations[1] = kToken();
    m_currentBlendLength = 0.0f;
    m_currentTimeScale = m_speedMultiplier;
    m_blendWeight = 0.0f;
    m_resumePending = false;
    m_resumeTime = 0.0f;
    m_skipDriveDelta = false;

    // A full reset forgets the invisibilities before the model's
    // transparency is chosen, so the model does not stay see-through.
    if (!keep)
        m_invisibility.clear();
    // Must come before applyCurrentEmittance below, which does nothing while a flash is still
    // listed.
    m_colourFlashes.clear();
    m_blinkState = true;
    m_blinkTime = 0.0f;
    setTransparency(restingTransparency());
    forBothStates(m_actor, [](kAnimationState& state) { state.setManual(false); });

    if (m_traces && m_tracesAllowed)
        m_traces->setActive(false);

    for (const auto& attached : m_attached)
        destroyObject(attached.data());
    m_attached.clear();
    m_pendingAttachments.clear();
    m_pendingDetachments.clear();

    if (m_foundation && m_actor)
        for (const kToken& texture : m_foundation->getDefaultTextures())
            if (!texture.isEmpty())
                m_actor->switchTexture(texture);

    if (!keep && m_foundation)
    {
        m_emittanceOverride = false;
        m_baseEmittance = m_currentEmittance = m_foundation->getDefaultColour();
        applyCurrentEmittance();
    }
}

// Blinking is handled before invisibility because both write the transparency: when both run out
// in the same tick, the OPAQUE set by updateInvisibility is the one that stays.
void aVisualsComponent::tick(float seconds)
{
    // A model made since the transparency was last set is opaque: a
    // see-through wish is put onto it.
    if (const kABCModel* model = modelOf(m_actor); model != m_transparentModel)
    {
        m_transparentModel = model;
        if (m_transparency != OPAQUE)
            setTransparency(m_transparency);
    }
    processAttachments();
    processColourFlashing(seconds);
    processBlinking(seconds);
    updateInvisibility(seconds);
}

// The foundation's scale multiplies the actor's own scale, while the shadow gets it alone. The
// traces receive t without that scale.
void aVisualsComponent::setTransform(const kTransform& t, float heightAboveGround)
{
    const float scale = m_foundation ? m_foundation->getScale() : 1.0f;
    if (m_actor)
    {
        kTransform actor = t;
        actor.scale *= scale;
        m_actor->submitTransformTransaction(actor);
    }
    if (m_shadow)
    {
        // K_FLOAT_MAX stands for no known ground, so there is nowhere to lay the shadow and it is
        // hidden.
        if (heightAboveGround == kMath::K_FLOAT_MAX)
            m_shadow->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, false);
        else
        {
            // Puts the shadow on the ground below the avatar, raised by SHADOW_LIFT. At z = 100
            // and 30 above the ground it lies at 70 plus the lift.
            const kTransform shadow(kVectorF3(t.x, t.y, t.z + SHADOW_LIFT - heightAboveGround), scale,
                                    t.rotation);
            m_shadow->submitTransformTransaction(shadow);
            m_shadow->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, true);
        }
    }
    updateTraceComponent(t);
}

// ---------------------------------------------------------------------------
// Animation

void aVisualsComponent::playAnimation(const kToken& name, kAnimationParams params, float, bool force)
{
    // The caller's blend mode is overwritten here, and its time scale is multiplied by the speed
    // multiplier: 1.0 with a multiplier of 1.5 plays at 1.5.
    params.m_blendMode = 2;
    params.m_timeScale *= m_speedMultiplier;
    bool play = true;
    // A repeat of the current animation without force does not restart it while it still runs; at
    // most its speed changes. Once it is done it is played again, with blend mode 0.
    // m_currentAnimation is set by onAnimationStart, not here, so a request counts as a repeat
    // only after that callback has come.
    if (!force && name == m_currentAnimation)
    {
        params.m_blendMode = 0;
        kAnimationState* state = m_actor ? m_actor->m_animationState : nullptr;
        if (state && state->getPhase() != kAnimationState::PHASE_DONE)
        {
            play = false;
            if (differs(params.m_timeScale, m_currentTimeScale))
                state->setTimeScale(params.m_timeScale);
        }
    }
    if (play && m_actor)
        m_actor->playAnimation(name, params);
    m_currentBlendLength = params.m_blendLength;
    m_currentTimeScale = params.m_timeScale;
}

void aVisualsComponent::playDeactivatedAnimation()
{
    kAnimationParams params;
    params.m_loop = true;
    params.m_manual = false;
    params.m_timeScale = 1.0f;
    params.m_blendMode = 0;
    params.m_blendCurve = 0;
    params.m_blendLength = kAnimationParams::m_defaultBlendLength;
    params.m_bezierPointShift = kAnimationParams::m_defaultBezierPointShift;
    // Not forced, so a deactivated animation that is already current and running carries on
    // without a jump.
    playAnimation(m_foundation ? m_foundation->getDeactivatedAnimation() : kToken(), params, 0.0f, false);
}

// weight is the share of b. The pair is started only when it changes, and its order counts; speed
// and weight are compared separately, so calling this every frame with small changes just adjusts
// the running pair.
void aVisualsComponent::playBlendedAnimations(const kToken& a, const kToken& b, float weight, float speed)
{
    if (!m_actor)
        return;
    speed *= m_speedMultiplier;
    if (a != m_blendedAnimations[0] || b != m_blendedAnimations[1])
    {
        // The main layer's position is read before blendAnimations replaces the animation, and is
        // limited to the duration. onAnimationStart then moves the new pair to this time, so that
        // the motion carries on from where it was.
        if (const kAnimationState* main = m_actor->m_animationState)
            m_resumeTime =
                main->getPosition() < main->getDuration() ? main->getPosition() : main->getDuration();
        m_resumePending = true;
        m_actor->blendAnimations(a, b, true, speed);
        m_blendedAnimations[0] = a;
        m_blendedAnimations[1] = b;
    }
    if (differs(speed, m_currentTimeScale))
    {
        forBothStates(m_actor, [speed](kAnimationState& state) { state.setTimeScale(speed); });
        m_currentTimeScale = speed;
    }
    if (differs(weight, m_blendWeight))
    {
        // The actor's weight runs the other way: a weight of 0.25 here becomes 0.75 on the actor.
        m_actor->m_blendWeight = 1.0f - weight;
        m_blendWeight = weight;
    }
}

// Freezes both layers at speed zero instead of ending them. Forgetting the names makes the next
// playBlendedAnimations start its pair afresh, and the stored speed of 0 makes it set any nonzero
// speed again.
void aVisualsComponent::stopBlendedAnimations()
{
    forBothStates(m_actor, [](kAnimationState& state) { state.setTimeScale(0.0f); });
    m_currentTimeScale = 0.0f;
    m_blendWeight = 1.0f;
    m_blendedAnimations[0] = m_blendedAnimations[1] = kToken();
}

void aVisualsComponent::startManualAnimation(const kToken& name, float blendLength, bool loop)
{
    kAnimationParams params;
    params.m_loop = loop;
    params.m_manual = true;
    params.m_blendLength = blendLength;
    params.m_blendMode = blendLength > 0.0f ? 2 : 0;
    if (m_actor)
        m_actor->playAnimation(name, params);
    // A resume left over from a blend must not move this animation when its start is reported.
    m_resumePending = false;
}

void aVisualsComponent::setManualAnimationPercent(float percent)
{
    // Ignored unless the main layer is in manual mode, so a late call cannot disturb an animation
    // that runs by itself.
    if (m_actor && m_actor->m_animationState && m_actor->m_animationState->isManual())
        m_actor->manualUpdateAnimationPercent(percent);
}

// Pausing uses the same manual flag as startManualAnimation, so setManualAnimationPercent also
// takes effect on a paused animation.
void aVisualsComponent::setPaused(bool paused)
{
    forBothStates(m_actor, [paused](kAnimationState& state) { state.setManual(paused); });
}

kTransform aVisualsComponent::getAnimationDriveDelta()
{
    kTransform delta;
    // After onAnimationStart has jumped to the resume time, one delta is replaced by a default
    // transform, so that the jump is not taken for movement. Reading the delta uses up the flag,
    // so a second reader in the same frame would get the actor's own delta.
    if (m_skipDriveDelta)
    {
        m_skipDriveDelta = false;
        return delta;
    }
    if (m_actor)
        m_actor->getAnimationDriveDelta(delta);
    return delta;
}

void aVisualsComponent::onAnimationStart(const kToken& animation)
{
    m_currentAnimation = animation;
    if (m_resumePending)
    {
        const float time = m_resumeTime;
        // Each layer is made manual just for the jump to the resume time and then gets its earlier
        // mode back, so a paused layer stays paused and a running one keeps running.
        forBothStates(m_actor,
                      [time](kAnimationState& state)
                      {
                          const bool manual = state.isManual();
                          state.setManual(true);
                          state.manualUpdateAnimationTime(time);
                          state.setManual(manual);
                      });
        m_resumePending = false;
        m_skipDriveDelta = true;
    }
    applyCurrentEmittance();
}

// The state engine hears the tag first, then the owner's listeners, whose event does not carry the
// tag, and last the traces.
void aVisualsComponent::onAnimationTag(const kToken&, const kToken& tag, float)
{
    if (m_stateEngine)
        m_stateEngine->setEvent(tag);
    broadcast(m_owner, EVENT_ANIMATION_TAG);
    processTraceTags(tag);
}

void aVisualsComponent::onAnimationLoop(const kToken&)
{
    broadcast(m_owner, EVENT_ANIMATION_LOOP);
}

void aVisualsComponent::onAnimationEnd(const kToken&)
{
    if (m_stateEngine)
        m_stateEngine->visualRepresentationFinished();
    broadcast(m_owner, EVENT_ANIMATION_END);
}

void aVisualsComponent::setDeathAnimationName(const kToken& name)
{
    setVariable(m_stateEngine, VARIABLE_DEATH_ANIMATION, name);
}

void aVisualsComponent::setDefaultDeathAnimation()
{
    if (m_foundation)
        setDeathAnimationName(m_foundation->getDefaultDeathAnimation());
}

void aVisualsComponent::setTempAnimationName(const kToken& name)
{
    setVariable(m_stateEngine, VARIABLE_TEMP_ANIMATION, name);
}

void aVisualsComponent::setDefaultTempAnimation()
{
    if (m_foundation)
        setTempAnimationName(m_foundation->getDeactivatedAnimation());
}

// The slideback token means that there is no knockback animation for this mask: the variable keeps
// its old value and false tells the caller so.
bool aVisualsComponent::setKnockbackAnimation(const aDamageMask& mask)
{
    if (!m_foundation)
        return false;
    const kToken& name = m_foundation->getKnockbackAnimationName(mask);
    if (name == m_foundation->getSlidebackToken())
        return false;
    setVariable(m_stateEngine, VARIABLE_KNOCKBACK_ANIMATION, name);
    return true;
}

// ---------------------------------------------------------------------------
// Bones and objects

unsigned char aVisualsComponent::getBoneID(const kToken& name)
{
    // Found ids are cached by name; failures are not, so a bone that is missing now is asked for
    // again on the next call.
    if (auto cached = m_boneIds.find(name); cached != m_boneIds.end())
        return cached->data();
    if (!m_actor)
        return NO_BONE;
    const std::uint32_t id = m_actor->getBoneId(kString(name));
    // 255 itself is refused too, because as a byte it could not be told from NO_BONE; 254 is the
    // highest usable id.
    if (id >= NO_BONE)
        return NO_BONE;
    m_boneIds.insert(name, static_cast<unsigned char>(id));
    return static_cast<unsigned char>(id);
}

bool aVisualsComponent::getModelSpaceBoneTransform(const kToken& name, kTransform& out)
{
    const unsigned char bone = getBoneID(name);
    if (bone == NO_BONE)
        return false;
    // An id can only have come from an actor, so m_actor is not tested here. Code that ever sets
    // m_actor to null must clear m_boneIds as well.
    m_actor->getModelSpaceBoneTransform(bone, out);
    return true;
}

bool aVisualsComponent::getWorldSpaceBoneTransform(const kToken& name, kTransform& out)
{
    kTransform model = out;
    if (!getModelSpaceBoneTransform(name, model))
        return false;
    // The bone's transform inside the model is applied first and the actor's place in the world
    // second. out is written only on success, so a caller may fill it with a fallback beforehand.
    out = model * m_actor->getTransform();
    return true;
}

void aVisualsComponent::addAttachment(const kToken& object, const kToken& key, const kVectorF3& offset,
                                      std::int32_t ownerId)
{
    // Adding a key whose removal is still waiting cancels that removal: the object already
    // attached stays, and the new details are not used. Otherwise the request waits for
    // processAttachments, and a later one with the same key replaces it.
    if (kToken* waiting = m_pendingDetachments.find(key); waiting != m_pendingDetachments.end())
    {
        m_pendingDetachments.remove(waiting);
        return;
    }
    tAttachmentDetails details;
    details.objectName = object;
    details.offset = offset;
    details.ownerId = ownerId;
    m_pendingAttachments.replace(key, details);
}

void aVisualsComponent::removeAttachment(const kToken& key)
{
    // An attachment that was asked for but not yet made is just taken off the list, with nothing
    // to destroy.
    if (auto* pending = m_pendingAttachments.find(key); pending != m_pendingAttachments.end())
    {
        m_pendingAttachments.remove(pending);
        return;
    }
    if (m_attached.exists(key))
        m_pendingDetachments.addUnique(key);
}

// Carries out the queued requests once per tick. One whose key is already attached, whose owner no
// longer exists or whose object cannot be created is dropped with the rest when the lists are
// cleared, not tried again.
void aVisualsComponent::processAttachments()
{
    for (const auto& pending : m_pendingAttachments)
    {
        if (m_attached.exists(pending.key()) || !m_objectManager)
            continue;
        kGameObject* owner = m_objectManager->getGameObject(pending.data().ownerId);
        if (!owner)
            continue;
        const kToken& bone = m_foundation ? m_foundation->getAttachmentBone(pending.data().objectName)
                                          : aVisualsComponentFoundation::ATTACHMENT_NAME_NOT_MAPPED_TO_A_BONE;
        kTransform offset;
        offset.setTranslate(pending.data().offset);
        if (kGameObject* created = owner->createAttachment(pending.data().objectName, bone, offset))
            m_attached.replace(pending.key(), created->getID());
    }
    for (const kToken& key : m_pendingDetachments)
        if (auto* attached = m_attached.find(key); attached != m_attached.end())
        {
            destroyObject(attached->data());
            m_attached.remove(attached);
        }
    m_pendingAttachments.clear();
    m_pendingDetachments.clear();
}

void aVisualsComponent::destroyObject(std::int32_t id)
{
    if (!m_objectManager)
        return;
    if (kGameObject* object = m_objectManager->getGameObject(id))
        m_objectManager->destroyGameObject(*object);
}

void aVisualsComponent::spawnObject(const kToken& effect, const kString& position, bool following,
                                    kGameObject& owner, const kDynamicsBody& body)
{
    // An attachment starts from a default transform because it is placed relative to its owner, a
    // free object from the owner's place in the world.
    kTransform t = following ? kTransform() : owner.getTransform();
    const kVectorF3 down = body.m_gravityDirection.normalized();
    // The centre is the starting transform itself. The branch is there so that the word is not
    // looked up as a bone name below.
    if (position == CENTER_POSITION)
    {
    }
    else if (position == GROUND_POSITION)
    {
        // Moves down along gravity by the height above ground: with gravity along -z, z = 120 and
        // a height of 50 give 70. Without ground contact the height is not used and the object
        // stays at the owner.
        if (body.hasGroundContact())
            t.setTranslate(t.getTranslate() + down * body.getHeightAboveGround());
    }
    else if (position == BETWEEN_FEET_POSITION)
        t.setTranslate(t.getTranslate() + down * body.m_groundHeight);
    else if (position.find(0, GROUND_BENEATH.c_str()) == 0)
    {
        kTransform bone;
        if (body.hasGroundContact() &&
            getWorldSpaceBoneTransform(kToken(position.substr(GROUND_BENEATH.length())), bone))
            t.setTranslate(kVectorF3(bone.x, bone.y, t.z - body.getHeightAboveGround()));
    }
    else
    {
        kTransform bone;
        // With an unknown bone name t keeps its starting value, so the effect still appears.
        if (getWorldSpaceBoneTransform(kToken(position), bone))
            t = bone;
    }

    kGameObject* created = nullptr;
    if (following)
        created = owner.createAttachment(effect, kToken(position), t);
    else if (m_objectManager)
        created = m_objectManager->createGameObject(effect, t);
    if (auto* child = internal_query_interface<aiSpawnedChild>(aiSpawnedChild::INTERFACE_NAME, created))
        child->setCreator(owner.getID());
}

void aVisualsComponent::spawnHitEffect(const aDamageMask& mask, bool damaged, const kTransform& t)
{
    static const kToken none("NONE");
    if (!m_foundation || !m_objectManager)
        return;
    const kToken& effect = damaged ? m_foundation->getHitEffect(mask) : m_foundation->getNoDamageHitEffect();
    // The token "NONE" in the foundation's data switches an effect off. The mask matters only for
    // a hit that did damage.
    if (effect != none)
        m_objectManager->createGameObject(effect, t);
}

// ---------------------------------------------------------------------------
// Colour and visibility

void aVisualsComponent::setModelColour(std::int32_t group, const kColour& colour)
{
    kABCModel* model = modelOf(m_actor);
    if (!model)
        return;
    if (group == WHOLE_MODEL)
        model->setColour(MATERIAL_COLOUR_EMISSIVE, colour);
    else
        model->setColour(MATERIAL_COLOUR_EMISSIVE, static_cast<unsigned long>(group), colour);
}

void aVisualsComponent::setTransparency(float value)
{
    m_transparency = value;
    // Value and model are remembered even when there is no model yet, so that tick can notice a
    // model that appears later and put the value on it.
    m_transparentModel = modelOf(m_actor);
    if (kABCModel* model = modelOf(m_actor))
        model->setValue(MATERIAL_VALUE_ALPHA, value);
}

void aVisualsComponent::applyCurrentEmittance()
{
    // Held back while any flash runs. The wanted colour waits in m_currentEmittance, and
    // processColourFlashing puts it on when a flash ends.
    if (m_colourFlashes.isEmpty())
        setModelColour(WHOLE_MODEL, m_currentEmittance);
}

void aVisualsComponent::setCurrentEmittanceColour(const kColour& colour)
{
    m_currentEmittance = colour;
    // While the override is set, processFadeFromDamage updates just the base colour, which
    // resetCurrentEmittanceColour brings back.
    m_emittanceOverride = true;
    applyCurrentEmittance();
}

void aVisualsComponent::resetCurrentEmittanceColour()
{
    m_currentEmittance = m_baseEmittance;
    m_emittanceOverride = false;
    applyCurrentEmittance();
}

void aVisualsComponent::processFadeFromDamage(float healthRatio)
{
    if (!m_foundation)
        return;
    const kColour& fade = m_foundation->getDamageFadeColour();
    // Blends from the fade colour at health 0 to the default colour at health 1. With a fade
    // channel of 1.0, a default of 0.2 and a health of 0.25, the channel becomes 1.0 - 0.8 * 0.25
    // = 0.8. The ratio is not limited here, so it should arrive between 0 and 1.
    m_baseEmittance = fade + (m_foundation->getDefaultColour() - fade) * healthRatio;
    if (!m_emittanceOverride)
    {
        m_currentEmittance = m_baseEmittance;
        applyCurrentEmittance();
    }
}

void aVisualsComponent::geometryFlashColour(const kColour& colour, float seconds)
{
    // replace restarts the time of a flash that is already running instead of adding a second one.
    m_colourFlashes.replace(WHOLE_MODEL, seconds);
    setModelColour(WHOLE_MODEL, colour);
}

void aVisualsComponent::geometryFlashColour(const kColour& colour, float seconds,
                                            const ktArray<unsigned long>& geometries)
{
    kABCModel* model = modelOf(m_actor);
    if (!model)
        return;
    const auto group = static_cast<std::int32_t>(model->registerGroup(geometries));
    m_colourFlashes.replace(group, seconds);
    setModelColour(group, colour);
}

void aVisualsComponent::processColourFlashing(float seconds)
{
    for (std::int32_t i = 0; i < m_colourFlashes.getCount();)
    {
        auto& flash = m_colourFlashes[i];
        flash.data() -= seconds;
        if (flash.data() > 0.0f)
        {
            ++i;
            continue;
        }
        setModelColour(flash.key(), m_currentEmittance);
        // i is not advanced after a removal, because the next entry to look at is now in this
        // slot.
        m_colourFlashes.remove(&flash);
    }
}

void aVisualsComponent::processDamageEffects(float healthRatio, aAudioComponent* audio)
{
    if (!m_foundation || !m_owner)
        return;
    const ktArrayMap<std::int32_t, kToken>& locations = m_foundation->getDamageEffectLocations();
    const float count = static_cast<float>(locations.getCount());
    for (const aVisualsComponentFoundation::tDamageEffect& effect : m_foundation->getDamageEffects())
    {
        // An effect is due once health has fallen to its life ratio: with 0.5 it is skipped at a
        // health of 0.6 and considered at 0.4.
        if (effect.lifeRatio < healthRatio)
            continue;
        // Picks a random location number: with 4 locations a rand of 16384 gives 2. The top value
        // 32767 gives 4 itself, so the result can equal the count, and the find below must be
        // checked before use.
        const auto index =
            static_cast<std::int32_t>(count * (static_cast<float>(kSystem::rand()) / 32767.0f));
        const auto* location = locations.find(index);
        if (location == locations.end())
            continue;
        const unsigned char bone = getBoneID(location->data());
        // Each bone carries at most one damage effect. An effect that draws an occupied bone is
        // skipped for this call and gets another draw on the next one.
        if (bone == NO_BONE || m_damageEffectBones.exists(bone))
            continue;
        kGameObject* created = m_owner->createAttachment(effect.effect, location->data(), kTransform());
        if (!created)
            continue;
        m_damageEffectBones.add(bone);
        m_damageEffectObjects.add(created->getID());
        if (audio && !effect.loopingSound.isEmpty())
            audio->playLoopingTrack(effect.loopingSound, aAudioComponent::DEFAULT_LOOPING_CROSSFADE_TIME, 0);
    }
}

void aVisualsComponent::clearDamageEffects(aAudioComponent*)
{
    for (std::int32_t id : m_damageEffectObjects)
        destroyObject(id);
    m_damageEffectObjects.clear();
    // Frees the bones together with the objects, so that later damage can use them again.
    m_damageEffectBones.clear();
}

void aVisualsComponent::setBlinking(float seconds)
{
    m_blinkTime = seconds;
    // Blinking starts in its off half, so the change shows at once and not after the first period.
    m_blinkToggleTime = BLINK_PERIOD;
    m_blinkState = false;
    setTransparency(BLINK_OFF);
}

void aVisualsComponent::processBlinking(float seconds)
{
    if (m_blinkTime <= 0.0f)
        return;
    m_blinkTime -= seconds;
    if (m_blinkTime > 0.0f)
    {
        m_blinkToggleTime -= seconds;
        if (m_blinkToggleTime <= 0.0f)
        {
            // The period starts afresh from this tick and toggles at most once per call, so a long
            // frame does not cause several switches in a row.
            m_blinkToggleTime = BLINK_PERIOD;
            m_blinkState = !m_blinkState;
            setTransparency(m_blinkState ? BLINK_ON : BLINK_OFF);
        }
        return;
    }
    m_blinkState = true;
    // Ends on the resting value and not on BLINK_ON, so that the last blink phase does not stay on
    // the model.
    setTransparency(restingTransparency());
}

void aVisualsComponent::startInvisibility(const kToken& name, float seconds)
{
    setTransparency(INVISIBLE);
    // Each cause has its own named timer, and starting the same name again resets its time. With
    // one cause of 2 seconds and another of 5, the model becomes opaque after 5.
    m_invisibility.replace(name, seconds);
}

void aVisualsComponent::updateInvisibility(float seconds)
{
    const bool had = !m_invisibility.isEmpty();
    aTickNamedTimers(m_invisibility, seconds);
    // Acts only in the tick that ends the last timer. Without had, every tick without invisibility
    // would set OPAQUE and spoil the blinking.
    if (had && m_invisibility.isEmpty())
        setTransparency(OPAQUE);
}

void aVisualsComponent::stopInvisibility(const kToken& name)
{
    if (!m_invisibility.exists(name))
        return;
    m_invisibility.remove(name);
    // The model stays see-through while another cause still runs; an unknown name has already
    // returned above and changes nothing.
    if (m_invisibility.isEmpty())
        setTransparency(OPAQUE);
}

// ---------------------------------------------------------------------------
// Traces

void aVisualsComponent::setTraceName(const kToken& name, std::int32_t power)
{
    if (m_traces && m_tracesAllowed && m_foundation && m_foundation->getTraces())
        m_traces->setCurrentTrace(name, power, *m_foundation->getTraces());
}

void aVisualsComponent::setTraceActive(bool on)
{
    if (m_traces && m_tracesAllowed)
        m_traces->setActive(on);
}

// Reads tags such as "TRACE ENABLE Hand" and "TRACE DISABLE Hand" and sets the flag of every trace
// on that bone. Tags without "TRACE" are left alone.
void aVisualsComponent::processTraceTags(const kToken& tag)
{
    if (!m_traces || !m_foundation || !m_foundation->getTraces())
        return;
    kString text(tag);
    const std::int32_t trace = text.find(0, "TRACE");
    if (trace < 0)
        return;
    kString bone;
    bool on = false;
    const std::int32_t enable = text.find(trace, "ENABLE");
    if (enable >= 0)
    {
        text = cutAfter(text, enable, 6);
        bone = text;
        on = true;
    }
    // After an "ENABLE", "DISABLE" is looked for in the cut text from the
    // keyword's own position on, so a bone name that merely contains the
    // word near its start stays a bone name.
    const std::int32_t disable = text.find(enable >= 0 ? enable : 0, "DISABLE");
    if (disable >= 0)
    {
        text = cutAfter(text, disable, 7);
        bone = text;
        on = false;
    }
    // Neither keyword was found, or no bone name followed it, so there is nothing to switch.
    if (bone.isEmpty())
        return;
    const aTraceComponentFoundation& traces = *m_foundation->getTraces();
    const kToken boneName(bone);
    // Runs through to the end because several traces may share one bone. The index fits both
    // objects, since the ribbons were made in the foundation's order.
    for (std::int32_t i = 0; i < m_traces->traceCountGet(); ++i)
        if (traces.getTraceBoneName(i) == boneName)
            m_traces->setTraceNodeActive(i, on);
}

// Called by each setTransform. A ribbon grows only while its trace is chosen, the common switch is
// on and its bone is enabled by a tag; otherwise it loses a row, so it fades away behind the limb
// instead of vanishing.
void aVisualsComponent::updateTraceComponent(const kTransform& owner)
{
    if (!m_traces || !m_foundation || !m_foundation->getTraces())
        return;
    const aTraceComponentFoundation& traces = *m_foundation->getTraces();
    for (std::int32_t i = 0; i < m_traces->traceCountGet(); ++i)
    {
        if (m_traces->getTraceActive(i) && m_traces->getTraceNodeActive(i))
        {
            kTransform bone;
            // When the bone is not found the ribbon is neither fed nor shortened in this call.
            if (getWorldSpaceBoneTransform(traces.getTraceBoneName(i), bone))
                m_traces->addTraceTransform(i, bone);
        }
        else
            m_traces->erodeTraceTransform(i);
    }
    // Done after all histories have changed, and for idle ribbons too, so that their shrinking
    // shows and they keep their place as the owner moves.
    m_traces->update(owner, traces);
}
