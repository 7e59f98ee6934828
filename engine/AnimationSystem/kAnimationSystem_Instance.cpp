/*
 * Plays clips on instances. playAnimation only queues a request; tick starts it and moves the play
 * position along the component's clock. Posing comes later in two stages, local transforms and
 * then model-space ones, each behind a stale flag, so animate, render and the bone queries share
 * the work. Actors add a second set of state and animations for cross-fades, a kept pose for the
 * other kind of fade, and drives that collect motion; props add a default animation. Skeletal
 * animations and the render model exist between activation and deactivation, while the states live
 * as long as the instance.
 */
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"

#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_BoneInterpolator.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"

#include <cstring>
#include <utility>

#include "engine/AnimationSystem/kAnimationSystem_PropertyAnimation.h"
#include "engine/AnimationSystem/kAnimationSystem_SkeletalAnimation.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

TESSAN_DEFINE_TYPEINFO(kAnimationInstance, kRenderableInstance)
TESSAN_DEFINE_FACTORY(kAnimationInstance, kRenderableInstance)

kAnimationInstance::kAnimationInstance(kElement& element, const kTransform& transform, float radius,
                                       std::uint32_t properties)
    : kRenderableInstance(element, transform, radius, properties)
{
    init();
}

// The state made here lasts until the destructor, so tick and onActivate use it without a null
// test.
void kAnimationInstance::init()
{
    m_animationState = new (getHeap()) kAnimationState();
    m_speed = 1.0f;
    m_flags = 0;
}

kAnimationInstance::~kAnimationInstance()
{
    // An instance can be destroyed without having been deactivated, so the render model may still
    // be here. It is taken from the lights before the renderer destroys it, so that they do not
    // keep a model that is gone.
    if (m_renderModel)
    {
        removeModelFromLights(*m_renderModel);
        if (kABCRenderer* renderer = getRenderer())
            renderer->destroyModel(m_renderModel);
    }
    // The animations were reset onto the state's clip, so they go before the state releases it.
    destroyAnimations(m_skeletalAnimation, m_propertyAnimation);
    if (m_animationState)
        m_animationState->releaseAnimation();
    delete m_animationState;
}

kAnimationElement* kAnimationInstance::getAnimationElement() const
{
    return tessan_cast<kAnimationElement>(getElement());
}

// Without an element or an animation component the clock reads 0, and requests are queued with
// time 0.
float kAnimationInstance::getClock() const
{
    kElement* element = getElement();
    const auto* component = element ? tessan_cast<kAnimationComponent>(element->getComponent()) : nullptr;
    return component ? component->m_clock : 0.0f;
}

kABCRenderer* kAnimationInstance::getRenderer() const
{
    kElement* element = getElement();
    const auto* component = element ? tessan_cast<kAnimationComponent>(element->getComponent()) : nullptr;
    return component ? component->getRenderer() : kRenderer::get();
}

bool kAnimationInstance::modelHasBillboards() const
{
    const kAnimationElement* element = getAnimationElement();
    return element && element->getModel() && element->getModel()->hasBillboards();
}

// Holds the end of the clip: at position 2.5 in a clip of 2.0 seconds the pose is sampled at 2.0.
float kAnimationInstance::playingTime(const kAnimationState& state)
{
    const float t = state.getPosition();
    return t < state.getDuration() ? t : state.getDuration();
}

void kAnimationInstance::manualUpdateAnimationPercent(float fraction)
{
    m_manualFraction = fraction;
    if (m_animationState)
        m_animationState->manualUpdateAnimationPercent(fraction);
}

// The request is stamped with the present clock and waits for the next tick. Queued at 10.0 and
// played by a tick at 10.1, it still starts at 10.0, so the wait does not delay the motion. The
// name is not checked here: the replicator hears of a request even if the element has no such clip
// and the tick will drop it.
void kAnimationInstance::playAnimation(const kToken& name, const kAnimationParams& params)
{
    m_requestedName = name;
    m_requestedParams = params;
    m_manualFraction = 0.0f;
    kQueuedAnimation request;
    request.m_queueTime = getClock();
    request.m_name = name;
    request.m_params = params;
    m_queue.pushTail(request);
    onQueueAnimation(name, params);
    if (kWorld* world = getWorld())
        if (kABCSceneReplicator* replicator = world->getReplicator())
            replicator->onAnimationQueued(*this, name, params);
}

// A listener is added once, however often it registers. The list holds pointers it does not own,
// so a listener has to unregister before it is destroyed.
void kAnimationInstance::registerListener(kABCAnimationListener& listener)
{
    for (kABCAnimationListener* known : m_listeners)
        if (known == &listener)
            return;
    m_listeners.add(&listener);
}

void kAnimationInstance::unregisterListener(kABCAnimationListener& listener)
{
    m_listeners.del(&listener);
}

void kAnimationInstance::tick(float)
{
    // onActivate raises the flag and the radius is submitted here, once per activation. It may
    // differ from the one the instance was made with if the template was parsed in between.
    if (m_flags & FLAG_RADIUS)
    {
        if (const kAnimationElement* element = getAnimationElement())
            submitRadiusTransaction(element->getRadius());
        m_flags &= ~FLAG_RADIUS;
    }
    // Requests are played before the state is updated, so a clip that was just started moves on in
    // this same tick.
    processQueuedAnimations();
    if (isPlaying())
    {
        m_animationState->update(getClock(), m_speed);
        m_flags |= FLAG_POSE_STALE;
    }
    else if (getPropertyMask() & PROPERTY_ANIMATING)
        submitPropertyChangeTransaction(PROPERTY_ANIMATING, false);
}

// Plays all waiting requests in order, not just the last. A later one can build on an earlier one:
// blendAnimations relies on its first clip playing by the time the second is taken up. A name the
// element does not know is dropped and leaves the current clip alone.
void kAnimationInstance::processQueuedAnimations()
{
    const kAnimationElement* element = getAnimationElement();
    while (!m_queue.empty())
    {
        const kQueuedAnimation& request = m_queue.head();
        if (kAnimation* clip = element ? element->getAnimation(request.m_name) : nullptr)
        {
            onPlayAnimation(*clip, request.m_name, request.m_queueTime, request.m_params);
            // Needs the start time set by onPlayAnimation, since the loops to drop are counted
            // from it.
            fixLoopingDelta();
            submitPropertyChangeTransaction(PROPERTY_ANIMATING, true);
        }
        // The request is a reference into the queue, so the head is removed only after its last
        // use.
        m_queue.delHead();
    }
}

void kAnimationInstance::onPlayAnimation(kAnimation& clip, const kToken& name, float startTime,
                                         const kAnimationParams& params)
{
    m_animationState->reset(startTime, name, clip, params.m_timeScale, params.m_loop, params.m_manual,
                            m_listeners);
    createAnimations(*m_animationState, m_skeletalAnimation, m_propertyAnimation);
}

// Makes the pair on first use and afterwards only resets it onto the state's clip. The two are
// created and destroyed together, so testing the skeletal one covers both. Without a model nothing
// is made, and callers must test the pointer before using it.
void kAnimationInstance::createAnimations(kAnimationState& state, kSkeletalAnimation*& skeletal,
                                          kPropertyAnimation*& property)
{
    const kAnimationElement* element = getAnimationElement();
    kModel* model = element ? element->getModel() : nullptr;
    if (!model)
        return;
    if (!skeletal)
    {
        skeletal = new (getHeap()) kSkeletalAnimation(*model);
        property = new (getHeap()) kPropertyAnimation(*model);
    }
    if (kAnimation* clip = state.getClip())
    {
        if (skeletal)
            skeletal->reset(*clip);
        if (property)
            property->reset(*clip);
    }
    // Makes the next updateAnimations evaluate the new clip even if no tick comes first.
    m_flags |= FLAG_POSE_STALE;
}

// The pointers are taken by reference and cleared, so a second call, such as the one from the
// destructor after a deactivation, does nothing.
void kAnimationInstance::destroyAnimations(kSkeletalAnimation*& skeletal, kPropertyAnimation*& property)
{
    delete skeletal;
    delete property;
    skeletal = nullptr;
    property = nullptr;
}

// First stage: the local pose at the playing time. Repeated calls within a frame return at the
// first test, because tick marks the pose stale just once.
void kAnimationInstance::updateAnimations()
{
    if (!(m_flags & FLAG_POSE_STALE))
        return;
    if (m_skeletalAnimation)
    {
        onUpdateSkeletalAnimations();
        // The model-space transforms were built from the old local pose, so the second stage must
        // run again.
        m_flags |= FLAG_MODEL_STALE;
        // Property animation writes into the render model instead of a pose array, so without that
        // model there is nothing to update.
        if (m_renderModel && m_propertyAnimation)
            m_propertyAnimation->update(playingTime(*m_animationState), *m_renderModel);
    }
    m_flags &= ~FLAG_POSE_STALE;
}

void kAnimationInstance::onUpdateSkeletalAnimations()
{
    m_skeletalAnimation->update(playingTime(*m_animationState), m_localTransforms, nullptr, 0.0f, 0.0f);
}

void kAnimationInstance::calculateModelTransforms(const kFrustum* frustum)
{
    if (!m_skeletalAnimation)
        return;
    // Second stage. Billboards depend on the view, so a model with them is worked out again on
    // every call: two renders with different frustums need two results from the same local pose.
    if ((m_flags & FLAG_MODEL_STALE) || modelHasBillboards())
    {
        onEffectSkeletalAnimations(frustum);
        m_flags &= ~FLAG_MODEL_STALE;
    }
}

void kAnimationInstance::onEffectSkeletalAnimations(const kFrustum* frustum)
{
    m_skeletalAnimation->effect(m_localTransforms, m_modelTransforms, &getTransform(), frustum);
}

// Poses ahead only those instances that were rendered or asked for a bone since the last call; the
// flag is consumed here. An instance nobody used stays stale, and render catches up when it is
// needed. With billboards the second stage is left to render, which has the frustum.
void kAnimationInstance::animate()
{
    if (!(m_flags & FLAG_USED))
        return;
    updateAnimations();
    if (!modelHasBillboards())
        calculateModelTransforms(nullptr);
    m_flags &= ~FLAG_USED;
}

void kAnimationInstance::render(const kFrustum& frustum, bool inside)
{
    m_flags |= FLAG_USED;
    // Costs little when animate has already done the work, as both stages return early unless
    // their flags are set.
    updateAnimations();
    calculateModelTransforms(&frustum);
    kABCRenderer* renderer = getRenderer();
    if (!m_renderModel || !renderer)
        return;
    std::uint32_t skinCount = 0;
    const kAnimationElement* element = getAnimationElement();
    const unsigned char* skin =
        element && element->getModel() ? element->getModel()->getSkinBones(skinCount) : nullptr;
    // The index pointer is null for an empty array, since taking the address of element 0 would
    // reach past it.
    m_renderModel->update(getTransform(), m_modelTransforms, skin, skin ? skinCount : 0,
                          m_nodeBoneIndices.getCount() ? &m_nodeBoneIndices[0] : nullptr,
                          static_cast<unsigned long>(m_nodeBoneIndices.getCount()));
    renderer->renderModel(*m_renderModel, inside);
}

// With a model only its skeleton is searched, and bones given through addBone count only without
// one. INVALID_BONE means not found, so the search stops short of that index and never returns it
// as a real bone. Of several bones with the same name the first is found.
std::uint32_t kAnimationInstance::getBoneId(const kString& name) const
{
    if (!isActive())
        return INVALID_BONE;
    const kAnimationElement* element = getAnimationElement();
    if (const kModel* model = element ? element->getModel() : nullptr)
    {
        const std::uint32_t count = model->getBoneCount();
        for (std::uint32_t i = 0; i < count && i < INVALID_BONE; ++i)
            if (std::strcmp(model->getBoneName(i), name.c_str()) == 0)
                return i;
        return INVALID_BONE;
    }
    for (std::int32_t i = 0; i < m_bones.getCount(); ++i)
        if (kString(m_bones[i].name.str()) == name)
            return static_cast<std::uint32_t>(i);
    return INVALID_BONE;
}

// Out is left alone for an inactive instance, so callers should fill it beforehand. Asking for a
// bone counts as use and has animate pose the instance the next time.
void kAnimationInstance::getModelSpaceBoneTransform(std::uint32_t bone, kTransform& out)
{
    if (!isActive() || bone == INVALID_BONE)
        return;
    if (!m_skeletalAnimation)
    {
        if (bone < static_cast<std::uint32_t>(m_bones.getCount()))
            out = m_bones[static_cast<std::int32_t>(bone)].pose;
        return;
    }
    m_flags |= FLAG_USED;
    updateAnimations();
    calculateModelTransforms(nullptr);
    // An index past the skeleton names no bone: out stays as it was.
    if (bone < static_cast<std::uint32_t>(m_modelTransforms.getCount()))
        out = m_modelTransforms[static_cast<std::int32_t>(bone)];
}

// Poses the shared transform arrays at another time, reads one bone and leaves the arrays that
// way, with the flags set so that the next user gets the present pose again. Time is passed on as
// given, without the limit that playingTime applies.
void kAnimationInstance::getModelSpaceBoneTransformAtTime(std::uint32_t bone, float time, kTransform& out)
{
    if (!isActive() || bone == INVALID_BONE)
        return;
    if (!m_skeletalAnimation)
    {
        getModelSpaceBoneTransform(bone, out);
        return;
    }
    m_flags |= FLAG_USED;
    forceSkeletalAnimations(time);
    calculateModelTransforms(nullptr);
    if (bone < static_cast<std::uint32_t>(m_modelTransforms.getCount()))
        out = m_modelTransforms[static_cast<std::int32_t>(bone)];
}

void kAnimationInstance::forceSkeletalAnimations(float time)
{
    onForceSkeletalAnimations(time);
    // The two flags serve different readers: the model flag makes the calculation that follows use
    // the forced pose, and the pose flag makes the next updateAnimations return to the playing
    // time.
    m_flags |= FLAG_POSE_STALE | FLAG_MODEL_STALE;
}

void kAnimationInstance::onForceSkeletalAnimations(float time)
{
    m_skeletalAnimation->update(time, m_localTransforms, nullptr, 0.0f, 0.0f);
}

void kAnimationInstance::fixLoopingDelta()
{
    m_animationState->fixLoopingDelta(getClock(), m_speed);
}

void kAnimationInstance::onActivate()
{
    // The order matters: the state is expanded before createAnimations asks it for its clip, and
    // setup needs the skeletal animation made there to prepare the two transform arrays.
    m_animationState->expandAnimation();
    createAnimations(*m_animationState, m_skeletalAnimation, m_propertyAnimation);
    if (m_skeletalAnimation)
        m_skeletalAnimation->setup(m_localTransforms, m_modelTransforms);
    // The clock ran on while the instance was inactive, so the whole loops that passed are dropped
    // before playing resumes.
    fixLoopingDelta();
    m_flags |= FLAG_RADIUS;
    createRenderModel();
}

// Without mesh data or a renderer m_renderModel stays null: the instance still animates and
// answers bone queries, and render returns before drawing.
void kAnimationInstance::createRenderModel()
{
    const kAnimationElement* element = getAnimationElement();
    const kModel* model = element ? element->getModel() : nullptr;
    const kABCModelData* mesh = model ? model->getMeshData() : nullptr;
    kABCRenderer* renderer = getRenderer();
    if (!mesh || !renderer)
        return;
    m_renderModel = renderer->createModel(*mesh, getHeap());
    if (!m_renderModel)
        return;
    // Skinned groups come first and rigid ones after them. With 2 skinned and 3 rigid groups,
    // entries 0 and 1 are skinned and 2 to 4 rigid, while m_nodeBoneIndices holds only the 3 rigid
    // ones, counted from 0. The loops also stop at the arrays' real sizes, in case setCount did
    // not reach the size asked for.
    ktArray<kTransform> locals;
    const std::uint32_t skinned = model->getSkinnedGroupCount();
    const std::uint32_t rigid = model->getRigidGroupCount();
    locals.setCount(static_cast<std::int32_t>(skinned + rigid));
    m_nodeBoneIndices.setCount(static_cast<std::int32_t>(rigid));
    for (std::uint32_t g = 0; g < skinned && g < static_cast<std::uint32_t>(locals.getCount()); ++g)
        locals[static_cast<std::int32_t>(g)] = model->getSkinnedGroupTransform(g);
    for (std::uint32_t g = 0; g < rigid && skinned + g < static_cast<std::uint32_t>(locals.getCount()); ++g)
    {
        locals[static_cast<std::int32_t>(skinned + g)] = model->getRigidGroupTransform(g);
        if (g < static_cast<std::uint32_t>(m_nodeBoneIndices.getCount()))
            m_nodeBoneIndices[static_cast<std::int32_t>(g)] = model->getRigidGroupBone(g);
    }
    m_renderModel->setLocalTransforms(locals);
    m_renderModel->setUseOcclusionCulling((getPropertyMask() & PROPERTY_OCCLUSION_CULLING) != 0);
    m_renderModel->setAlphaLayer(1);
    addModelToLights(*m_renderModel);
}

void kAnimationInstance::onDeactivate()
{
    if (m_renderModel)
    {
        m_nodeBoneIndices.clear();
        removeModelFromLights(*m_renderModel);
        if (kABCRenderer* renderer = getRenderer())
            renderer->destroyModel(m_renderModel);
        // The destructor tests this pointer and would otherwise destroy the model a second time.
        m_renderModel = nullptr;
    }
    // The transform arrays are given back through the skeletal animation that set them up, so this
    // comes before it is deleted. The state itself stays, released, for onActivate to expand
    // again.
    if (m_skeletalAnimation)
        m_skeletalAnimation->destroy(m_localTransforms, m_modelTransforms);
    destroyAnimations(m_skeletalAnimation, m_propertyAnimation);
    m_animationState->releaseAnimation();
}

// Passes a changed culling bit on to the live model. If there is none yet, createRenderModel reads
// the mask itself.
void kAnimationInstance::onPropertyModified()
{
    if (m_renderModel)
        m_renderModel->setUseOcclusionCulling((getPropertyMask() & PROPERTY_OCCLUSION_CULLING) != 0);
}

void kAnimationInstance::ring(std::int32_t, std::int32_t current)
{
    const kAnimationElement* element = getAnimationElement();
    const std::int32_t maxRing = element ? element->getMaxRing() : 0;
    // With a maximum ring of 2, rings 0 to 2 activate the instance, while ring 3 and -1 deactivate
    // it. Without an element the maximum is 0.
    if (current == -1 || current > maxRing)
        submitDeactivationTransaction();
    else
        submitActivationTransaction();
}

void kAnimationInstance::scribecall_transcribe(kScribe& scribe)
{
    kRenderableInstance::scribecall_transcribe(scribe);
    scribe.transcribeRevision("kAnimationInstance", CURRENT_REVISION, CURRENT_REVISION);
}

void kAnimationInstance::scribecall_onPostLoad(kScribe& scribe)
{
    kRenderableInstance::scribecall_onPostLoad(scribe);
    // Instances read from an archive get occlusion culling turned on, whatever their stored mask
    // says.
    submitPropertyChangeTransaction(PROPERTY_OCCLUSION_CULLING, true);
}

bool kAnimationInstance::addBone(const kToken& name, const kTransform& pose)
{
    // A bone's position in the list is its id, so the list must end before it reaches the value
    // reserved for no bone.
    if (m_bones.getCount() >= static_cast<std::int32_t>(INVALID_BONE))
        return false;
    return m_bones.add(tBone{name, pose});
}

void kAnimationInstance::setBonePose(std::uint32_t bone, const kTransform& pose)
{
    if (bone < static_cast<std::uint32_t>(m_bones.getCount()))
        m_bones[static_cast<std::int32_t>(bone)].pose = pose;
}

// ---------------------------------------------------------------------------
// Props

TESSAN_DEFINE_TYPEINFO(kPropInstance, kAnimationInstance)
TESSAN_DEFINE_FACTORY_ALIGNED(kPropInstance, &kAnimationInstance::getFactory(), 64)

void kPropInstance::onActivate()
{
    kAnimationInstance::onActivate();
    if (m_defaultAnimationState & DEFAULT_ENABLED)
    {
        // Must be set before the call below: playAnimation runs onQueueAnimation at once, which
        // would otherwise take this request for someone else's and turn the default off.
        m_defaultAnimationState |= DEFAULT_PENDING;
        playDefaultAnimation();
    }
}

void kPropInstance::playDefaultAnimation()
{
    const auto* element = tessan_cast<kPropElement>(getElement());
    if (!element || !element->getAnimation(element->getDefaultAnimation()))
    {
        // Given up for good: later activations do not try again.
        m_defaultAnimationState &= ~DEFAULT_ENABLED;
        return;
    }
    kAnimationParams params;
    // onPlayAnimation recognises the default request by its name together with this flag.
    params.m_loop = true;
    playAnimation(element->getDefaultAnimation(), params);
}

// A request that arrives when no default is pending turns the default off, so later activations do
// not start it again. While the default request still waits in the queue, other requests leave it
// enabled.
void kPropInstance::onQueueAnimation(const kToken&, const kAnimationParams&)
{
    if (!(m_defaultAnimationState & DEFAULT_PENDING))
        m_defaultAnimationState &= ~DEFAULT_ENABLED;
}

void kPropInstance::onPlayAnimation(kAnimation& clip, const kToken& name, float startTime,
                                    const kAnimationParams& params)
{
    // The base call resets the state to the queue time, so the clock times can be replaced only
    // after it. For a looping clip of 2 seconds at normal speed and a clock of 7.5, starting from
    // 0 and dropping three loops gives position 1.5, whenever the prop was activated.
    kAnimationInstance::onPlayAnimation(clip, name, startTime, params);
    const auto* element = tessan_cast<kPropElement>(getElement());
    if ((m_defaultAnimationState & DEFAULT_PENDING) && element && name == element->getDefaultAnimation() &&
        params.m_loop)
    {
        // From clock 0: with the whole loops dropped that follow, every prop
        // of the world plays its default animation at the clock's phase.
        m_animationState->setClockTimes(0.0f, 0.0f);
        m_defaultAnimationState &= ~DEFAULT_PENDING;
    }
}

void kPropInstance::scribecall_transcribe(kScribe& scribe)
{
    kAnimationInstance::scribecall_transcribe(scribe);
    scribe.transcribeRevision("kPropInstance", CURRENT_REVISION, CURRENT_REVISION);
}

// ---------------------------------------------------------------------------
// Actors

TESSAN_DEFINE_TYPEINFO(kActorInstance, kAnimationInstance)
TESSAN_DEFINE_FACTORY_ALIGNED(kActorInstance, &kAnimationInstance::getFactory(), 64)

kActorInstance::kActorInstance(kElement& element, const kTransform& transform, float radius,
                               std::uint32_t properties)
    : kAnimationInstance(element, transform, radius, properties)
{
    initActor();
}

// Made up front and kept, so fixLoopingDelta and the activation code can use the second state even
// when no blend is running.
void kActorInstance::initActor()
{
    m_blendAnimationState = new (getHeap()) kAnimationState();
}

kActorInstance::~kActorInstance()
{
    destroyAnimations(m_blendSkeletalAnimation, m_blendPropertyAnimation);
    if (m_blendAnimationState)
    {
        destroyAnimationDrive(m_blendAnimationDrive, *m_blendAnimationState);
        m_blendAnimationState->releaseAnimation();
    }
    // The state belongs to the base class, whose destructor runs after this one, so it is still
    // alive to be told that its drive is gone.
    destroyAnimationDrive(m_animationDrive, *m_animationState);
    delete m_blendAnimationState;
}

void kActorInstance::tick(float seconds)
{
    processSwitchedTextures();
    // The states are updated inside the base tick with the drives attached, so clearing must come
    // before it for the delta to cover this tick alone.
    if (m_animationDriveEnabled)
    {
        if (m_animationDrive)
            m_animationDrive->clear();
        if (m_blendMode == 1 && m_blendAnimationDrive)
            m_blendAnimationDrive->clear();
    }
    kAnimationInstance::tick(seconds);
    if (isPlaying())
    {
        // Runs after the base tick because it reads the state's new update time. If the fade ends
        // here, the mode drops to 0 and the drives are swapped, so the next test fails and the new
        // clip's motion counts in full.
        updateBlend();
        if (m_animationDriveEnabled && m_blendMode == 1 && m_animationDrive && m_blendAnimationDrive)
            m_animationDrive->blend(*m_blendAnimationDrive, m_blendWeight);
    }
}

// Mode 1 cross-fades between two playing clips, mode 2 fades from a kept pose into the new clip,
// and mode 0 cuts. The parameters of a new request replace those of a fade under way.
void kActorInstance::onPlayAnimation(kAnimation& clip, const kToken& name, float startTime,
                                     const kAnimationParams& params)
{
    m_blendMode = params.m_blendMode;
    m_blendLength = params.m_blendLength;
    m_blendCurve = params.m_blendCurve;
    m_bezierPointShift = params.m_bezierPointShift;
    m_blendTime = 0.0f;
    // Drives are made only while the drive is on: nobody reads them
    // otherwise, and each would sample the root bone twice per clip step.
    if (isPlaying() && m_blendMode == 1)
    {
        // The new clip goes into the blend state while the old one plays on in m_animationState;
        // updateBlend swaps them when the fade is over. A cross-fade requested during another one
        // replaces its incoming clip, and the outgoing one stays.
        m_blendAnimationState->reset(startTime, name, clip, params.m_timeScale, params.m_loop,
                                     params.m_manual, m_listeners);
        createAnimations(*m_blendAnimationState, m_blendSkeletalAnimation, m_blendPropertyAnimation);
        if (m_animationDriveEnabled && m_blendSkeletalAnimation)
            createAnimationDrive(*m_blendSkeletalAnimation, m_blendAnimationDrive, *m_blendAnimationState);
        return;
    }
    // Nothing plays to fade from: a cross-fade is a cut.
    if (!isPlaying() && m_blendMode == 1)
        m_blendMode = 0;
    // Copied before the base call starts the new clip, so the fade leaves from the pose last
    // evaluated. If a pose is still held from an unfinished fade it is kept, and the new fade goes
    // on from there without a jump.
    if (m_blendMode == 2 && m_blendPose.getCount() == 0)
        m_blendPose = m_localTransforms;
    kAnimationInstance::onPlayAnimation(clip, name, startTime, params);
    if (m_animationDriveEnabled && m_skeletalAnimation)
        createAnimationDrive(*m_skeletalAnimation, m_animationDrive, *m_animationState);
    // A cut or a pose fade also ends any cross-fade, so its animations and drive are dropped.
    destroyAnimations(m_blendSkeletalAnimation, m_blendPropertyAnimation);
    destroyAnimationDrive(m_blendAnimationDrive, *m_blendAnimationState);
}

void kActorInstance::updateBlend()
{
    if (m_blendMode == 0)
        return;
    // The base tick updates only the main state, so the incoming clip is moved on here.
    if (m_blendMode == 1)
        m_blendAnimationState->update(getClock(), m_speed);
    // A negative length means a blend without end: the weight is left as it is and both clips keep
    // playing.
    if (m_blendLength < 0.0f)
        return;
    const kAnimationState& target = m_blendMode == 1 ? *m_blendAnimationState : *m_animationState;
    // Measured on the clock from the start of the incoming clip. Started at 10.0 and last updated
    // at 10.2 with a length of 0.8, t is 0.25, which is also the weight on the linear curve. A
    // length of 0 fails the test below, so it ends the fade at once and is never divided by.
    m_blendTime = target.getLastUpdateTime() - target.getStartTime();
    if (m_blendTime < m_blendLength)
    {
        const float t = m_blendTime / m_blendLength;
        m_blendWeight = m_blendCurve == 0 ? t : clacBezierBlendWeight(t);
        return;
    }
    if (m_blendMode == 1)
    {
        // The incoming clip takes over the main slots and the old one lands in the blend slots,
        // where it is destroyed. State and drive are swapped together, so each drive stays
        // attached to its own state and the right one is detached.
        std::swap(m_animationState, m_blendAnimationState);
        std::swap(m_skeletalAnimation, m_blendSkeletalAnimation);
        std::swap(m_propertyAnimation, m_blendPropertyAnimation);
        std::swap(m_animationDrive, m_blendAnimationDrive);
        destroyAnimations(m_blendSkeletalAnimation, m_blendPropertyAnimation);
        destroyAnimationDrive(m_blendAnimationDrive, *m_blendAnimationState);
    }
    else
        m_blendPose.clear();
    m_blendMode = 0;
}

// A cubic Bezier curve with the control values 0, s, 1 - s and 1. It gives 0 at t = 0, 1 at t = 1
// and 0.5 in the middle for any s. With s = 0 it is 3t² - 2t³, a slow start and end, and with s =
// 1/3 it is a straight line.
float kActorInstance::clacBezierBlendWeight(float t) const
{
    const float s = m_bezierPointShift;
    return 3.0f * s * t + (3.0f - 9.0f * s) * t * t + (6.0f * s - 2.0f) * t * t * t;
}

void kActorInstance::onUpdateSkeletalAnimations()
{
    // Each clip is sampled at its own playing time, limited to its own length, so the two may
    // differ in duration and start.
    if (m_blendMode == 1 && m_blendSkeletalAnimation)
        m_skeletalAnimation->update(playingTime(*m_animationState), m_localTransforms,
                                    m_blendSkeletalAnimation, playingTime(*m_blendAnimationState),
                                    m_blendWeight);
    else
        kAnimationInstance::onUpdateSkeletalAnimations();
}

void kActorInstance::onEffectSkeletalAnimations(const kFrustum* frustum)
{
    if (m_blendMode != 2)
    {
        kAnimationInstance::onEffectSkeletalAnimations(frustum);
        return;
    }
    // The kept pose may have been taken with another number of bones, so only those present in
    // both are blended.
    const std::int32_t count = m_blendPose.getCount() < m_localTransforms.getCount()
                                   ? m_blendPose.getCount()
                                   : m_localTransforms.getCount();
    for (std::int32_t i = 0; i < count; ++i)
        kBoneInterpolator::blend(m_blendPose[i], m_localTransforms[i], m_blendWeight);
    // The kept pose carries the blended result, so it is used here in place of m_localTransforms,
    // which still hold the new clip's pure pose.
    m_skeletalAnimation->effect(m_blendPose, m_modelTransforms, &getTransform(), frustum);
}

void kActorInstance::onForceSkeletalAnimations(float time)
{
    // During a cross-fade both clips are sampled at the same given time, not at their own
    // positions, and mixed with the current weight.
    if (m_blendMode == 1 && m_blendSkeletalAnimation)
        m_skeletalAnimation->update(time, m_localTransforms, m_blendSkeletalAnimation, time, m_blendWeight);
    else
        kAnimationInstance::onForceSkeletalAnimations(time);
}

void kActorInstance::fixLoopingDelta()
{
    kAnimationInstance::fixLoopingDelta();
    m_blendAnimationState->fixLoopingDelta(getClock(), m_speed);
}

// Both requests are taken up in one tick: the first starts its clip, so the second finds something
// playing and becomes a cross-fade. Its negative length keeps the mix going until another request
// replaces it. If the element lacks the first clip and nothing else plays, the second is played as
// a cut.
void kActorInstance::blendAnimations(const kToken& first, const kToken& second, bool loop, float timeScale)
{
    kAnimationParams params;
    params.m_loop = loop;
    params.m_timeScale = timeScale;
    playAnimation(first, params);
    params.m_blendMode = 1;
    params.m_blendLength = -1.0f;
    playAnimation(second, params);
}

void kActorInstance::switchTexture(const kToken& name)
{
    m_switchedTextures.pushTail(name);
}

// Switches are applied in the order they were asked for, so the last one for a texture decides.
// Names the element does not know are skipped. The queue is emptied even without a render model,
// so a switch does not wait for one.
void kActorInstance::processSwitchedTextures()
{
    const kAnimationElement* element = getAnimationElement();
    if (m_renderModel && element)
        for (const kToken& name : m_switchedTextures)
        {
            const kTexture* texture = element->getTexture(name);
            if (!texture)
                continue;
            if (texture->isRestoration())
                m_renderModel->restoreTexture(texture->getName());
            else
                m_renderModel->swapTexture(texture->getName(), texture->getReplacementTexture());
        }
    while (!m_switchedTextures.empty())
        m_switchedTextures.delHead();
}

void kActorInstance::setAnimationDrive(bool on)
{
    if (on == m_animationDriveEnabled)
        return;
    if (on)
    {
        // Turned on in mid-play, the drive is made at once for whatever is playing. On an inactive
        // instance only the flag changes, and onActivate makes the drive from it.
        if (isActive() && m_skeletalAnimation)
        {
            createAnimationDrive(*m_skeletalAnimation, m_animationDrive, *m_animationState);
            if (m_blendMode == 1 && m_blendSkeletalAnimation)
                createAnimationDrive(*m_blendSkeletalAnimation, m_blendAnimationDrive,
                                     *m_blendAnimationState);
        }
    }
    else
    {
        destroyAnimationDrive(m_animationDrive, *m_animationState);
        destroyAnimationDrive(m_blendAnimationDrive, *m_blendAnimationState);
    }
    m_animationDriveEnabled = on;
}

// Out is written only while the instance is active with a drive, so callers should set it to no
// motion first.
void kActorInstance::getAnimationDriveDelta(kTransform& out) const
{
    if (kInstance::isActive() && m_animationDriveEnabled && m_animationDrive)
        out = m_animationDrive->m_delta;
}

void kActorInstance::createAnimationDrive(kSkeletalAnimation& skeletal, kAnimationDrive*& drive,
                                          kAnimationState& state)
{
    // A drive that already exists is reused and reset onto the given animation, so a new clip does
    // not need a new allocation.
    if (!drive)
        drive = new (getHeap()) kAnimationDrive();
    if (!drive)
        return;
    drive->reset(skeletal);
    state.setDrive(drive);
}

void kActorInstance::destroyAnimationDrive(kAnimationDrive*& drive, kAnimationState& state)
{
    if (!drive)
        return;
    delete drive;
    drive = nullptr;
    // The state keeps a bare pointer to its drive, so without this the next update could reach a
    // deleted object.
    state.setDrive(nullptr);
}

void kActorInstance::onActivate()
{
    // Comes first because it makes the skeletal animation that the drive below is built on.
    kAnimationInstance::onActivate();
    m_blendAnimationState->expandAnimation();
    if (m_animationDriveEnabled && m_skeletalAnimation)
        createAnimationDrive(*m_skeletalAnimation, m_animationDrive, *m_animationState);
    // Deactivation leaves m_blendMode as it was, so a cross-fade it interrupted gets its second
    // half rebuilt. A pose fade lost its kept pose and starts over from the local transforms as
    // they are after setup.
    if (m_blendMode == 1)
    {
        createAnimations(*m_blendAnimationState, m_blendSkeletalAnimation, m_blendPropertyAnimation);
        if (m_animationDriveEnabled && m_blendSkeletalAnimation)
            createAnimationDrive(*m_blendSkeletalAnimation, m_blendAnimationDrive, *m_blendAnimationState);
    }
    else if (m_blendMode == 2)
        m_blendPose = m_localTransforms;
}

// The actor's own parts go before the base call, which deletes the skeletal animation that the
// main drive was reset onto. m_animationDriveEnabled is kept, so the drive returns with the next
// activation.
void kActorInstance::onDeactivate()
{
    destroyAnimations(m_blendSkeletalAnimation, m_blendPropertyAnimation);
    destroyAnimationDrive(m_animationDrive, *m_animationState);
    destroyAnimationDrive(m_blendAnimationDrive, *m_blendAnimationState);
    m_blendAnimationState->releaseAnimation();
    m_blendPose.clear();
    kAnimationInstance::onDeactivate();
}

void kActorInstance::scribecall_transcribe(kScribe& scribe)
{
    kAnimationInstance::scribecall_transcribe(scribe);
    scribe.transcribeRevision("kActorInstance", CURRENT_REVISION, CURRENT_REVISION);
}
