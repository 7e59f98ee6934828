/*
 * Lets level scripts take over the view with a camera that can ride on an animated prop. The
 * archetype creates one engine camera and passes the same pointer to each object it instantiates,
 * while each object claims its own prop. Script messages activate or deactivate the camera, shake
 * it, rumble the controllers and start prop animations. On a tick the prop's bone sets the
 * object's transform, and while the camera is active the finalised transform is written into the
 * camera's base parameters. Animation callbacks go back out as events.
 */
#include "game/CameraSystem/aCameraSystem_ScriptedCamera.h"

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/AnimationSystem/kAnimationSystem_Params.h"
#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/CameraSystem/kCameraSystem_ShakeEffect.h"
#include "engine/Math/kMath.h"
#include "engine/Math/kMath_Matrix.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectFactory.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aCameraScripted, kGameObject)
TESSAN_DEFINE_TYPEINFO(aCameraScriptedArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aCameraScriptedArchetype, kGameObjectArchetype)

const kToken aCameraScripted::FUNCNAME_SCRIPT_ACTIVATE_CAMERA("activateCamera");
const kToken aCameraScripted::FUNCNAME_SCRIPT_DEACTIVATE_CAMERA("deactivateCamera");
const kToken aCameraScripted::FUNCNAME_SCRIPT_SHAKE("shake");
const kToken aCameraScripted::FUNCNAME_SCRIPT_VIBRATE_CONTROLLERS("vibrateControllers");
const kToken aCameraScripted::FUNCNAME_SCRIPT_PLAY_ANIMATION("playAnimation");
const kToken aCameraScripted::EVENT_ON_ANIMATION_TAG("onAnimationTag");
// Spelled as the level scripts spell it.
const kToken aCameraScripted::EVENT_ON_ANIMATION_LOOP("onAnimatonLoop");
const kToken aCameraScripted::EVENT_ON_ANIMATION_END("onAnimationEnd");

// The objects keep the raw camera pointer and use it in their own destructors, so they must be
// gone before their archetype. The camera goes back through the camera system that made it, if
// that still exists.
aCameraScriptedArchetype::~aCameraScriptedArchetype()
{
    if (m_camera)
        if (kCameraSystem* cameras = kCameraSystem::get())
            cameras->releaseCamera(m_camera);
}

// The far plane has to be in the parameters before createCamera receives them. With no world the
// value already there stays. Failing to get a camera fails the whole archetype, with the reason in
// err.
bool aCameraScriptedArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                          kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err))
        return false;
    if (kWorld* world = level.getWorld())
        m_params.m_far = world->getRecommendedFarPlane();
    kCameraSystem* cameras = kCameraSystem::get();
    m_camera = cameras ? cameras->createCamera(kToken("ScriptedCamera"), m_params) : nullptr;
    if (!m_camera)
    {
        err = "Unable to create Camera for Scripted Sequences.";
        return false;
    }
    return true;
}

kGameObject* aCameraScriptedArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    aCameraScripted* camera = new (getHeap()) aCameraScripted(m_camera);
    if (!camera)
        return nullptr;
    // The base set-up runs first, and the scripted part is tried only if it succeeds. On either
    // failure the half-made object is deleted here and the caller gets null.
    if (!camera->initialise(record, *this, err) || !camera->initialiseScripted(record, err))
    {
        delete camera;
        return nullptr;
    }
    return camera;
}

aCameraScripted::aCameraScripted(kCamera* camera) : m_camera(camera), m_bone(kAnimationInstance::INVALID_BONE) {}

aCameraScripted::~aCameraScripted()
{
    // Comes first because taking the camera off the level and restoring its field of view still
    // need this object's state.
    deactivateCamera();
    if (m_animation)
    {
        // Stop listening before the prop is destroyed, so that no animation callback reaches an
        // object that is going away. The claim is released last, while the pointer is still in
        // hand.
        m_animation->unregisterListener(*this);
        m_animation->submitDestroyTransaction();
        releaseInstance(*m_animation);
    }
    if (m_shake)
    {
        // The camera outlives this object and would be left holding a deleted effect.
        if (m_camera)
            m_camera->removeCameraEffect(m_shake);
        delete m_shake;
    }
}

// Reads the prop and the radius from the record, and fails only if one of those reads fails. A
// missing or refused prop still returns true and leaves m_animation null, which the other methods
// check for.
bool aCameraScripted::initialiseScripted(const kGameObjectRecord& record, kString& err)
{
    kInstanceHandle instance;
    float radius = 0.0f;
    if (!aReadRecordItem(record, kToken("cameraAnimation"), instance, err) ||
        !aReadRecordItem(record, kToken("activationRadius"), radius, err))
        return false;
    // A prop destroyed since the level named it reads as none.
    kPropInstance* prop = tessan_cast<kPropInstance>(instance.get());
    // The prop's extent widens the reach whether the camera owns it or not:
    // it is in the level either way. Without a prop the item alone sets it.
    const float reach = radius + (prop ? prop->getRadius() * prop->getTransform().getScale() : 0.0f);
    // For example, a radius of 1 with a prop of radius 2 at scale 1.5 gives a reach of 4 and an
    // activation radius of 8000.
    setActivationRadius(2000.0f * reach);
    // The camera destroys its prop when it goes: a prop another object owns
    // already (a camera or a moving platform, placed or made since) would be
    // destroyed under that owner. The camera is made without it, as one
    // whose prop is missing: no bone following and no animations, but its
    // messages still work.
    if (prop && !claimInstance(*prop, "scripted camera", "cameraAnimation", err))
        prop = nullptr;
    // Set only once the claim has succeeded, because the destructor destroys whatever prop is held
    // here.
    m_animation = prop;
    if (m_animation)
        m_animation->registerListener(*this);
    m_active = false;
    return true;
}

// Hands the prop over to another claimant. Clearing m_animation keeps the destructor from
// destroying a prop that is no longer ours, and the bone id is dropped because it was looked up on
// that prop. The refusal text is written and true returned even when the instance is not the one
// held.
bool aCameraScripted::giveUpInstance(kInstance& instance, const kString& claimant, kString& err)
{
    if (m_animation == &instance)
    {
        m_animation->unregisterListener(*this);
        releaseInstance(*m_animation);
        m_animation = nullptr;
        m_bone = kAnimationInstance::INVALID_BONE;
    }
    refusalText("scripted camera", "cameraAnimation", claimant, err);
    return true;
}

void aCameraScripted::onActivate()
{
    kGameObject::onActivate();
    // Activation can happen more than once, but the message handlers must be registered a single
    // time.
    if (m_messagesRegistered)
        return;
    m_messagesRegistered = true;
    aCameraScripted* self = this;
    registerMessage(FUNCNAME_SCRIPT_ACTIVATE_CAMERA, ktMessageFunc(self, &aCameraScripted::activateCamera, getHeap()));
    registerMessage(FUNCNAME_SCRIPT_DEACTIVATE_CAMERA,
                    ktMessageFunc(self, &aCameraScripted::deactivateCamera, getHeap()));
    registerMessage(FUNCNAME_SCRIPT_SHAKE, ktMessageFunc(self, &aCameraScripted::shake, getHeap()));
    registerMessage(FUNCNAME_SCRIPT_VIBRATE_CONTROLLERS,
                    ktMessageFunc(self, &aCameraScripted::vibrateControllers, getHeap()));
    registerMessage(FUNCNAME_SCRIPT_PLAY_ANIMATION, ktMessageFunc(self, &aCameraScripted::playAnimation, getHeap()));
}

void aCameraScripted::activateCamera()
{
    kiGameLevel* level = getGameLevel();
    // Ignoring a repeated activation also protects m_savedFov: a second pass would save the
    // scripted field of view as the one to restore.
    if (m_active || !m_camera || !level)
        return;
    level->pushCamera(*m_camera);
    m_active = true;
    kCameraParams& base = m_camera->getBaseParams();
    // The camera holds radians and the saved copy degrees, so pi/3 is kept as 60 and turned back
    // on deactivation.
    m_savedFov = base.m_fieldOfView * kMath::K_RAD_TO_DEG;
    base.m_fieldOfView = ACTIVE_FOV_DEGREES * kMath::K_DEG_TO_RAD;
}

// Safe to call when inactive, as the destructor does. m_active is set only with a non-null camera,
// so m_camera needs no check past the guard. The field of view is restored even if the level is
// already gone.
void aCameraScripted::deactivateCamera()
{
    if (!m_active)
        return;
    if (kiGameLevel* level = getGameLevel())
        level->removeCamera(*m_camera);
    m_camera->getBaseParams().m_fieldOfView = m_savedFov * kMath::K_DEG_TO_RAD;
    m_active = false;
}

void aCameraScripted::shake(float lifetime, float strength)
{
    if (!m_camera)
        return;
    // The effect is made on first use and reused while it runs. Once it has finished, tick deletes
    // it and the next shake makes a new one.
    if (!m_shake)
        m_shake = new (getHeap()) kShakeEffect();
    if (!m_shake)
        return;
    m_shake->resetTime();
    m_shake->setLifeTime(lifetime);
    m_shake->setStrength(strength);
    // Once on the list, however often it restarts.
    m_camera->removeCameraEffect(m_shake);
    m_camera->addCameraEffect(m_shake, -1);
}

void aCameraScripted::vibrateControllers(float a, float b)
{
    kiGameLevel* level = getGameLevel();
    if (!level)
        return;
    for (std::int32_t i = 0; i < level->getLogicalPlayerCount(); ++i)
    {
        aiPlayer* player = aiPlayer::fromObject(level->getLogicalPlayer(i));
        // Empty player slots and dead players are passed over, as are players with no controller
        // assigned below.
        if (!player || player->isPlayerDead())
            continue;
        if (aiController* pad = player->getAssignedController())
            pad->rumble(a, b);
    }
}

// Plays the named animation once on the prop; the unnamed flag has no effect. Without a prop the
// message does nothing.
void aCameraScripted::playAnimation(const kToken& name, bool, float timeScale)
{
    if (!m_animation)
        return;
    kAnimationParams params;
    params.m_loop = false;
    params.m_manual = false;
    params.m_timeScale = timeScale;
    m_animation->playAnimation(name, params);
}

void aCameraScripted::tick(float dt)
{
    kGameObject::tick(dt);
    // Handled before the prop check below, so that a shake also ends on a camera without a prop.
    // The effect leaves the camera's list before it is deleted.
    if (m_shake && m_shake->isFinished())
    {
        if (m_camera)
            m_camera->removeCameraEffect(m_shake);
        delete m_shake;
        m_shake = nullptr;
    }
    if (!m_animation || !m_animation->isActive())
        return;
    // Looked up on the first tick with an active prop and then kept, until giveUpInstance resets
    // it.
    if (m_bone == kAnimationInstance::INVALID_BONE)
        m_bone = m_animation->getBoneId(kString("AnimNode"));
    kTransform bone;
    m_animation->getModelSpaceBoneTransform(m_bone, bone);
    // With row vectors the left factor applies first: bone to model space, then model to world. A
    // bone at (0, 0, 2) on an unrotated, unscaled prop at (10, 0, 0) puts the camera at (10, 0,
    // 2).
    setTransform(bone * m_animation->getTransform());
}

void aCameraScripted::onFinalizeTransform(const kTransform& transform)
{
    kGameObject::onFinalizeTransform(transform);
    // The engine camera is shared through the archetype, so an inactive object must not write its
    // pose into it.
    if (!m_active || !m_camera)
        return;
    kCameraParams& base = m_camera->getBaseParams();
    base.m_position = transform.getTranslate();
    // The node's local +Y is the view, its local +Z the up (rows 1 and 2 of
    // the row-vector matrix).
    const kMatrixF44 m = transform.toMatrixF44();
    // An unrotated transform therefore looks along (0, 1, 0) with (0, 0, 1) as up.
    base.setViewDirection(kVectorF3(m.m[1][0], m.m[1][1], m.m[1][2]), kVectorF3(m.m[2][0], m.m[2][1], m.m[2][2]));
}

// Scripts receive the tag alone, without the animation's name, and nothing is sent if the argument
// cannot be added.
void aCameraScripted::onAnimationTag(const kToken&, const kToken& tag, float)
{
    kMessageVariantArray args;
    if (args.add(tag))
        broadcastEvent(EVENT_ON_ANIMATION_TAG, args);
}

void aCameraScripted::onAnimationLoop(const kToken& animation)
{
    broadcastEvent(EVENT_ON_ANIMATION_LOOP, animation);
}

// Like the loop event, this carries the animation's name, so a script can tell which one ended.
void aCameraScripted::onAnimationEnd(const kToken& animation)
{
    broadcastEvent(EVENT_ON_ANIMATION_END, animation);
}
