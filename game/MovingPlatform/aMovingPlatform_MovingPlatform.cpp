/*
 * Runs a platform around an animated prop that it takes over from the level. initialise claims the
 * prop, creates the child instances, makes the audio and reads the gate animation, in that order.
 * Each tick carries the animated bone's transform to the audio and the children, then delivers the
 * tags added at run time. Callbacks from the prop's animation become sound cues and broadcast
 * events. Linked guardians are counted, and the gate animation plays when none is left.
 * m_childInstances and m_childElements run in parallel, index for index.
 */
#include "game/MovingPlatform/aMovingPlatform_MovingPlatform.h"

#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/MessageSystem/kMessageSystem.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/AudioSystem/aAudioSystem_Output.h"
#include "game/MovingPlatform/aMovingPlatform_Archetypes.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aMovingPlatform, kGameObject)

const kToken aMovingPlatform::NODE_BONE("AnimNode");
const kToken aMovingPlatform::CUE_START("MP_START_");
const kToken aMovingPlatform::CUE_LOOP("MP_LOOP_");
const kToken aMovingPlatform::CUE_STOP("MP_STOP_");

namespace
{
// Property bits of the taken-over prop: shadow casting and the reserved
// bit 0x10 go, 0x2000 (also set on the child models) comes.
constexpr std::uint32_t PROP_FLAGS_CLEARED =
    kInstance::PROPERTY_SHADOW_CASTER | kInstance::PROPERTY_RESERVED_10;
constexpr std::uint32_t CHILD_FLAG_SET = kInstance::PROPERTY_RESERVED_2000;
// Child shapes are never of the first class (walls) and always of the
// second and third; they collide with nothing themselves.
constexpr kMask COLLIDER_CLEARED = 0x1;
constexpr kMask COLLIDER_SET = 0x6;
// A sound tag: "SOUND", one separator, then the cue from this offset on.
constexpr std::int32_t SOUND_TAG_CUE_OFFSET = 6;
// onAnimationStart and onAnimationEnd must name the same channel, or the loop that was started
// would not be the one stopped.
constexpr std::int32_t LOOP_CHANNEL = 0;

kAnimationParams paramsFor(bool loop, float timeScale)
{
    return kAnimationParams{
        .m_loop = loop, .m_timeScale = timeScale, .m_blendLength = aMovingPlatform::BLEND_LENGTH};
}
} // namespace

aMovingPlatform::aMovingPlatform()
    : m_nodeBone(kAnimationInstance::INVALID_BONE), m_currentAnimation("Default")
{
    m_animationParams = paramsFor(false, 1.0f);
}

aMovingPlatform::~aMovingPlatform()
{
    // The audio stops listening while the prop it listens to still exists; the component itself is
    // released at the end.
    if (m_audio)
        m_audio->stopListeningForAnimationTagSoundCues();
    if (m_propInstance)
    {
        // Unregistered before the prop is destroyed, so that no animation callback reaches a
        // half-destroyed platform. releaseInstance then ends the claim made in initialise.
        m_propInstance->unregisterListener(*this);
        m_propInstance->submitDestroyTransaction();
        releaseInstance(*m_propInstance);
        m_propInstance = nullptr;
    }
    for (kInstance* child : m_childInstances)
    {
        if (!child)
            continue;
        // A collision child holds this platform as its listener, so the link is cut before the
        // platform goes.
        if (auto* shape = tessan_cast<kCollisionInstance>(child))
            shape->setListener(nullptr);
        child->submitDestroyTransaction();
    }
    m_childInstances.clear();
    if (m_audio)
        if (aAudioSystem* system = aAudioSystem::get())
            system->releaseAudioComponent(*m_audio, false, RELEASE_FADE_TIME);
    m_audio = nullptr;
}

std::ptrdiff_t aMovingPlatform::getThunk(const char* name) const
{
    // The interface is chosen by comparing text, so the literal has to match the name callers ask
    // for. Unknown names go on to the base class.
    if (std::strcmp(name, "kABCCollisionListener") == 0)
        return interfaceOffset<kABCCollisionListener>(this);
    if (std::strcmp(name, aiLinkedGate::INTERFACE_NAME) == 0)
        return interfaceOffset<aiLinkedGate>(this);
    return kGameObject::getThunk(name);
}

bool aMovingPlatform::giveUpInstance(kInstance& instance, const kString& claimant, kString& err)
{
    if (m_propInstance == &instance)
    {
        // Puts back only what initialise changed. A prop that cast no shadow before the claim does
        // not start to cast one now.
        if ((m_propFlagsBefore & PROP_FLAGS_CLEARED) != 0)
            m_propInstance->submitPropertyChangeTransaction(m_propFlagsBefore & PROP_FLAGS_CLEARED, true);
        if ((m_propFlagsBefore & CHILD_FLAG_SET) == 0)
            m_propInstance->submitPropertyChangeTransaction(CHILD_FLAG_SET, false);
        m_propInstance->unregisterListener(*this);
        releaseInstance(*m_propInstance);
        // From here on the platform has no prop. The methods that use it after initialise check
        // for null, and the destructor will not destroy it.
        m_propInstance = nullptr;
    }
    refusalText("moving platform", "propInstance", claimant, err);
    // The claimant is refused in either case, with the reason in err, even when the prop has just
    // been let go.
    return false;
}

bool aMovingPlatform::initialise(const kGameObjectRecord& record, const aMovingPlatformArchetype& archetype,
                                 kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    kInstanceHandle placed;
    if (!aReadRecordItem(record, kToken("propInstance"), placed, err))
        return false;
    // A prop destroyed since the level named it reads as none.
    kPropInstance* prop = tessan_cast<kPropInstance>(placed.get());
    if (!prop)
    {
        err = "Failed to create the Prop Instance.";
        return false;
    }
    // The platform destroys its prop when it goes: a prop another object
    // owns already (a platform or a scripted camera, placed or made since)
    // is refused, and the platform is not made.
    if (!claimInstance(*prop, "moving platform", "propInstance", err))
        return false;
    // Stored only once the claim has succeeded, because the destructor destroys whatever prop this
    // pointer names.
    m_propInstance = prop;
    setAttachmentPointInstance(m_propInstance, NODE_BONE);
    m_propInstance->registerListener(*this);
    // Read before the two changes below, since giveUpInstance needs the bits as they were. Only
    // the bits this class touches are kept.
    m_propFlagsBefore = m_propInstance->getPropertyMask() & (PROP_FLAGS_CLEARED | CHILD_FLAG_SET);
    m_propInstance->submitPropertyChangeTransaction(PROP_FLAGS_CLEARED, false);
    m_propInstance->submitPropertyChangeTransaction(CHILD_FLAG_SET, true);

    float extraRadius = 0.0f;
    if (!aReadRecordItem(record, kToken("activationRadius"), extraRadius, err) ||
        !aReadRecordItem(record, kToken("elements"), m_childElements, err))
        return false;
    float largestChild = 0.0f;
    // After a failure the children already made stay in m_childInstances, and the destructor
    // destroys them.
    if (!createChildInstances(largestChild))
    {
        err = "Failed to create a child instance.";
        return false;
    }
    const kTransform& propAt = m_propInstance->getTransform();
    // The prop's radius is scaled to world size before the other two are added. A prop of radius 4
    // at scale 2, an extra radius of 5 and a largest child of 3 give 4 * 2 + 5 + 3 = 16.
    setActivationRadius(m_propInstance->getRadius() * propAt.getScale() + extraRadius + largestChild);

    if (!aAudioSystem::makeComponent(m_audio, archetype.getAudioFoundation(), getTransform(), err))
        return false;
    m_audio->listenForAnimationTagSoundCues(*m_propInstance);

    if (!aReadRecordItem(record, kToken("linkedAnimName"), m_gateAnimation, err))
        return false;
    // Only a platform with a gate animation takes part in guardian links; with an empty name both
    // link methods do nothing.
    m_gate = !m_gateAnimation.isEmpty();
    m_guardianCount = 0;
    m_lastTagTime = 0.0f;
    return true;
}

bool aMovingPlatform::createChildInstances(float& largestRadius)
{
    const kTransform& propAt = m_propInstance->getTransform();
    for (const kChildElement& child : m_childElements)
    {
        // The child's local transform is applied first, then the prop's. The bone plays no part
        // yet; tick adds it once the prop is animating. An entry without an element counts as a
        // failure, like an instance that could not be created.
        kInstance* instance =
            child.m_element ? child.m_element->createInstance(child.m_localTransform * propAt) : nullptr;
        if (!instance)
            return false;
        // Each successful pass adds one instance, which keeps the index equal to that of its
        // element, as tick requires.
        m_childInstances.add(instance);
        if (auto* shape = tessan_cast<kCollisionInstance>(instance))
        {
            // A geometry mask of 0x9, for example, loses 0x1 and gains 0x6, giving 0xE.
            const kMask collider =
                (shape->getPlacedGeom().getColliderMask() & ~COLLIDER_CLEARED) | COLLIDER_SET;
            shape->initialiseCollisionMasks(collider, 0);
            shape->setListener(this);
        }
        else if (tessan_cast<kRenderableInstance>(instance))
        {
            instance->submitPropertyChangeTransaction(CHILD_FLAG_SET, true);
            // Only renderable children widen the activation radius; collision shapes do not count.
            const float radius = instance->getRadius() * instance->getTransform().getScale();
            if (radius > largestRadius)
                largestRadius = radius;
        }
    }
    return true;
}

void aMovingPlatform::onActivate()
{
    kGameObject::onActivate();
    // A name already registered is refused and keeps its handler, so
    // registering at every activation is harmless.
    kABCHeap& heap = getHeap();
    registerMessage(kToken("disableCollisions"),
                    ktMessageFunc(this, &aMovingPlatform::disableCollisions, heap));
    registerMessage(kToken("enableCollisions"),
                    ktMessageFunc(this, &aMovingPlatform::enableCollisions, heap));
    registerMessage(kToken("playAnimation"), ktMessageFunc(this, &aMovingPlatform::playAnimation, heap));
    registerMessage(kToken("stopAnimation"), ktMessageFunc(this, &aMovingPlatform::stopAnimation, heap));
    registerMessage(kToken("setAnimationTimeScale"),
                    ktMessageFunc(this, &aMovingPlatform::setAnimationTimeScale, heap));
    registerMessage(kToken("addAnimTag"), ktMessageFunc(this, &aMovingPlatform::addAnimTag, heap));
    // Back in range, the platform carries on with what it last played.
    if (m_hasAnimation && m_propInstance)
        m_propInstance->playAnimation(m_currentAnimation,
                                      paramsFor(m_animationParams.m_loop, m_animationParams.m_timeScale));
}

void aMovingPlatform::playAnimation(const kToken& name, bool loop, float timeScale)
{
    // Remembered even when there is no prop to play on, because onActivate replays from these
    // three fields.
    m_animationParams = paramsFor(loop, timeScale);
    m_currentAnimation = name;
    m_hasAnimation = true;
    if (m_propInstance)
        m_propInstance->playAnimation(name, m_animationParams);
}

void aMovingPlatform::setAnimationTimeScale(float timeScale)
{
    // Acts on the running animation state alone; without one the call has no effect.
    if (m_propInstance && m_propInstance->m_animationState)
        m_propInstance->m_animationState->setTimeScale(timeScale);
}

void aMovingPlatform::addAnimTag(float time, const kToken& tag)
{
    // Entries stay in the list after delivery. A tag can therefore fire again in a later run, once
    // onAnimationStart has set m_lastTagTime back to 0.
    m_addedTags.add({time, tag});
}

void aMovingPlatform::setCollisionsEnabled(bool enabled)
{
    for (kInstance* child : m_childInstances)
        if (auto* shape = tessan_cast<kCollisionInstance>(child))
            shape->setEnabled(enabled);
}

std::uint32_t aMovingPlatform::getNodeID()
{
    // The bone is looked up on first use and then kept. While there is no prop the id stays
    // invalid, and a later call tries again.
    if (m_nodeBone == kAnimationInstance::INVALID_BONE && m_propInstance)
        m_nodeBone = m_propInstance->getBoneId(kString(NODE_BONE.str()));
    return m_nodeBone;
}

void aMovingPlatform::tick(float dt)
{
    kGameObject::tick(dt);
    // Ticked before the early return below, so sounds go on while the prop stands still.
    if (m_audio)
        m_audio->tick(dt);
    if (!m_propInstance || !m_propInstance->isActive() || !m_propInstance->isAnimating())
        return;
    kTransform bone;
    m_propInstance->getModelSpaceBoneTransform(getNodeID(), bone);
    // Takes the bone from model space into the world. The audio and all children use this one
    // result, so they stay together.
    const kTransform node = bone * m_propInstance->getTransform();
    if (m_audio)
        m_audio->setTransform(node);
    for (std::int32_t i = 0; i < m_childInstances.getCount(); ++i)
        m_childInstances[i]->submitTransformTransaction(m_childElements[i].m_localTransform * node);
    processAddedTags();
}

void aMovingPlatform::processAddedTags()
{
    if (!m_propInstance || !m_propInstance->isActive())
        return;
    float current = m_propInstance->getPlaybackTime();
    const float length = m_propInstance->getAnimationLength();
    // Playback time may run past the end, so it is held at the animation's length.
    if (length < current)
        current = length;
    // By index: a tag's event may lead a script to add another.
    for (std::int32_t i = 0; i < m_addedTags.getCount(); ++i)
    {
        // Copied, because an event that adds a tag may make the array move its storage while this
        // entry is still in use.
        const tAddedTag added = m_addedTags[i];
        // The window includes its start and leaves out its end. With a last time of 0.50 and a
        // current time of 0.60, a tag at 0.50 fires now and one at 0.60 waits for the next tick,
        // whose window starts there. Neither is lost or sent twice.
        if (m_lastTagTime <= added.time && added.time < current)
            onAnimationTag(kToken("default"), added.tag, current);
    }
    m_lastTagTime = current;
}

// Builds a cue name from the prefix, the platform's name and the animation. An object called
// "lift_door_02" playing "Open" with the start prefix gives "MP_START_lift_door_Open", so numbered
// copies share their cues.
kString aMovingPlatform::findMovingPlatformName(const kToken& prefix, const kToken& animation) const
{
    const char* name = getName().str();
    std::size_t length = std::strlen(name);
    if (!std::strstr(name, "movingplatform") && !std::strstr(name, "moving_platform"))
    {
        // Only the part after the last underscore is dropped. A name whose sole underscore is its
        // first character is kept whole, since cutting there would leave nothing.
        const char* last = std::strrchr(name, '_');
        if (last && last != name)
            length = static_cast<std::size_t>(last - name);
    }
    kString cue(prefix.str());
    cue.add(name, static_cast<std::int32_t>(length));
    cue += "_";
    cue += animation.str();
    return cue;
}

void aMovingPlatform::onAnimationStart(const kToken& animation)
{
    if (m_audio)
    {
        m_audio->playSoundCue(kToken(findMovingPlatformName(CUE_START, animation).c_str()));
        m_audio->playLoopingTrack(kToken(findMovingPlatformName(CUE_LOOP, animation).c_str()), LOOP_FADE_TIME,
                                  LOOP_CHANNEL);
    }
    // A new run starts its tag window at 0, so that tags added near the beginning are found again.
    m_lastTagTime = 0.0f;
}

void aMovingPlatform::onAnimationTag(const kToken&, const kToken& tag, float)
{
    const char* text = tag.str();
    // Sound tags are used up here and return early; subscribers to the event below do not receive
    // them.
    if (std::strcmp(text, "STOPSOUND") == 0)
    {
        if (m_audio)
            m_audio->stopAllSoundCues();
        return;
    }
    if (std::strstr(text, "SOUND"))
    {
        // A tag too short to hold a cue after the marker plays nothing.
        if (tag.length() <= SOUND_TAG_CUE_OFFSET)
            return;
        // "SOUND_Clank" yields the cue "Clank". A bare "SOUND_" has exactly 6 characters and was
        // turned away above.
        const kToken cue(text + SOUND_TAG_CUE_OFFSET);
        if (m_audio && aiAudioOutput::get().cueExists(cue))
            m_audio->playSoundCue(cue);
        return;
    }
    // The platform comes first, as in every event: subscribers filter on
    // the tag that follows it (a damage zone riding the platform).
    kMessageVariantArray args;
    // If either argument cannot be added, nothing is sent, so a subscriber does not receive an
    // incomplete event.
    if (args.add(static_cast<kGameObject*>(this)) && args.add(tag))
        broadcastEvent(kToken("onAnimationTag"), args);
}

void aMovingPlatform::onAnimationLoop(const kToken& animation)
{
    broadcastEvent(kToken("onAnimationLoop"), animation);
}

void aMovingPlatform::onAnimationEnd(const kToken& animation)
{
    if (m_audio)
    {
        // The stop cue begins first and the loop fades out beneath it.
        m_audio->playSoundCue(kToken(findMovingPlatformName(CUE_STOP, animation).c_str()));
        m_audio->stopLoopingTrack(LOOP_FADE_TIME, LOOP_CHANNEL);
    }
    broadcastEvent(kToken("onAnimationEnd"), animation);
}

void aMovingPlatform::onAttach(kGameObject& rider, kAttachmentPoint& point)
{
    // The base attaches the rider before onEnter is sent, and onDetach sends onExit before the
    // base detaches it. Handlers of both events thus run while the base still has the rider
    // attached.
    kGameObject::onAttach(rider, point);
    kMessageVariantArray args;
    if (args.add(&rider))
        broadcastEvent(kToken("onEnter"), args);
}

void aMovingPlatform::onDetach(kGameObject& rider, kAttachmentPoint& point)
{
    broadcastEvent(kToken("onExit"), &rider);
    kGameObject::onDetach(rider, point);
}

void aMovingPlatform::doObjectLink(aiLinkedGuardian* guardian)
{
    if (m_gate && guardian)
        aRecordGuardianLink(*this, *guardian, m_guardians, m_guardianCount);
}

void aMovingPlatform::onLinkDestroy(aiLinkedGuardian* guardian)
{
    if (!m_gate || !guardian)
        return;
    // Only a recorded guardian lowers the count. With two recorded, the first loss leaves 1 and
    // nothing plays; the second leaves 0 and the gate animation runs once at normal speed.
    if (m_guardians.exists(guardian->getLinkId()))
        --m_guardianCount;
    if (m_guardianCount <= 0)
        playAnimation(m_gateAnimation, false, 1.0f);
}
