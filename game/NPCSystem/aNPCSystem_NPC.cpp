/*
 * Gives an avatar a controller, numbered animation variants and its own ways of leaving the world.
 * Messages registered in onActivate drive it: some handlers forward to m_controller and skip that
 * when there is none, others choose an animation through m_styles, which holds the variant count
 * and the variant last drawn for each style. A kill message either spawns the archetype's death
 * effects and destroys the character at once, or starts a fade through m_fadeOutTimer, which reset
 * and onDeactivate can cut short. destroySelf does the actual removal, and m_destroyed keeps later
 * calls from repeating it.
 */
#include "game/NPCSystem/aNPCSystem_NPC.h"

#include <cmath>
#include <cstdio>

#include "engine/External/kExternal_System.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/NPCSystem/aNPCSystem_NPCController.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aNPC, aAvatar)
const kToken aNPC::EVENT_ON_DESTROY("onDestroy");
const kToken aNPC::SPAWN_POSITION("CENTER_POSITION");
const kToken aNPC::GROUNDED_DIE_STYLE("GroundedDie");
const kToken aNPC::DDFVALUE_OBJECTS_TO_SPAWN_ON_DEATH("objectsToSpawnOnDeath");
const char* const aNPC::CONTROLLER_ALLOCATION_ERROR = "Unable to allocate memory for a new NPC controller";

namespace
{
const kToken REWARD_SPAWNS[] = {kToken("GreenVeltriumSpawned"), kToken("SilverCoinSpawned"),
                                kToken("GoldCoinSpawned")};
const kToken DAMAGE_NODE("DamageNode");

// ceil(count * r / 32767) in single precision, at least 1 and at most
// count: a count near 2^31 rounds up to 2^31 as a float, which is no int.
std::int32_t randomVariant(std::int32_t count)
{
    // With count 3, a draw of 16384 gives r just above 0.5 and a product just above 1.5, so
    // variant 2. A draw of 0 gives 0, which the last line raises to 1.
    const float r = static_cast<float>(kSystem::rand()) / 32767.0f;
    const float v = std::ceil(static_cast<float>(count) * r);
    // Also takes the top draw: 32767 with count 3 gives exactly 3, returned as count without
    // converting the float back.
    if (!(v < static_cast<float>(count)))
        return count < 1 ? 1 : count;
    return v < 1.0f ? 1 : static_cast<std::int32_t>(v);
}
} // namespace

aNPC::~aNPC()
{
    // The controller may announce a disengagement as it goes.
    delete m_controller;
    m_controller = nullptr;
    aControllerCommandStructure commands;
    // The avatar was given the same pointer in createController, so it is cleared there too before
    // the base destructor runs. The call is qualified because m_controller is already null.
    aAvatar::setController(nullptr, commands);
    m_styles.clear();
    m_objectsToSpawnOnDeath.clear();
}

bool aNPC::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype, kString& err)
{
    if (!aAvatar::doInitialise(record, archetype, err))
        return false;
    // Holds because aNPCArchetype::instantiateGameObject passes itself; initialising an aNPC with
    // another kind of archetype would break this cast.
    const aNPCArchetype& npcArchetype = static_cast<const aNPCArchetype&>(archetype);
    for (const auto& style : npcArchetype.getAnimationStyles())
    {
        const std::int32_t count = style.data();
        // The pair is the number of variants, then the current one. The first draw happens here,
        // so onSetAnimation has a valid variant before any random request. Counts are at least 1
        // after parsing, which leaves 0 free to mean an unknown style in drawVariant.
        m_styles.insert(kToken(style.key().c_str()),
                        ktPair<std::int32_t, std::int32_t>(count, randomVariant(count)));
    }
    ktArray<kToken> objects;
    if (!aReadRecordItem(record, DDFVALUE_OBJECTS_TO_SPAWN_ON_DEATH, objects, err))
        return false;
    for (const kToken& object : objects)
        m_objectsToSpawnOnDeath.add(object);
    // Comes after the avatar's part has succeeded, since reset reads the archetype and sets state
    // variables.
    reset(false);
    return true;
}

bool aNPC::createController(const kGameObjectRecord& record, kString& err)
{
    // Stored in the member before it is initialised, so that after a failure the destructor still
    // frees it. The avatar gets the controller only once initialise has succeeded and had the
    // chance to fill in commands.
    m_controller = new (getHeap()) aNPCController();
    if (!m_controller)
    {
        err = CONTROLLER_ALLOCATION_ERROR;
        return false;
    }
    aControllerCommandStructure commands;
    if (!m_controller->initialise(record, commands, err))
        return false;
    aAvatar::setController(m_controller, commands);
    return true;
}

void aNPC::setController(aNPCController* controller, const aControllerCommandStructure& commands)
{
    aAvatar::setController(controller, commands);
    // Kept in step with the avatar's pointer; the controller stored here is the one the destructor
    // deletes.
    m_controller = controller;
}

void aNPC::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    aAvatar::onPostCreate(record, err);
    if (m_controller)
        m_controller->setConstraint(getConstraint());
}

void aNPC::onActivate()
{
    aAvatar::onActivate();
    // A character that is already dead when activated is removed at once and registers none of the
    // messages below.
    if (m_life.isDead())
    {
        destroySelf();
        return;
    }
    kABCHeap& heap = getHeap();
    aNPC* self = this;
    const auto reg = [this](const char* name, const ktMessageFunc& function)
    { registerMessage(kToken(name), function); };
    reg("setPatrolPath", ktMessageFunc(self, &aNPC::onSetPatrolPath, heap));
    reg("se_killMe", ktMessageFunc(self, &aNPC::onKillMe, heap));
    reg("se_setConstraintStatus", ktMessageFunc(self, &aNPC::onSetConstraintStatus, heap));
    reg("se_turnToFaceFocus", ktMessageFunc(self, &aNPC::onTurnToFaceFocus, heap));
    reg("se_snapToFaceFocus", ktMessageFunc(self, &aNPC::onSnapToFaceFocus, heap));
    reg("se_setAnimation", ktMessageFunc(self, &aNPC::onSetAnimation, heap));
    reg("se_setRandomAnimation", ktMessageFunc(self, &aNPC::onSetRandomAnimation, heap));
    reg("se_driftToNextWaypoint", ktMessageFunc(self, &aNPC::onDriftToNextWaypoint, heap));
    reg("se_spawnObjectsOnDeath", ktMessageFunc(self, &aNPC::onSpawnObjectsOnDeath, heap));
    reg("se_setClosestWaypoint", ktMessageFunc(self, &aNPC::onSetClosestWaypoint, heap));
    reg("se_setAutoAim", ktMessageFunc(self, &aNPC::onSetAutoAim, heap));
    reg("controller_playLoopingSound", ktMessageFunc(self, &aNPC::onPlayLoopingSound, heap));
    reg("death_defaultNPCHandler", ktMessageFunc(self, &aNPC::onDefaultNPCDeath, heap));
}

void aNPC::onFinalizeTransform(const kTransform& transform)
{
    aAvatar::onFinalizeTransform(transform);
    if (m_controller && m_controller->getAutoAim())
    {
        kTransform aim;
        // Without the bone, the aim falls back to the transform just finalised, so the controller
        // gets a usable aim either way.
        if (!m_visuals.getModelSpaceBoneTransform(DAMAGE_NODE, aim))
            aim = transform;
        m_controller->setAimTransform(aim);
    }
}

void aNPC::doProcessResetMessage(bool keep)
{
    aAvatar::doProcessResetMessage(keep);
    reset(keep);
}

// Shared by doInitialise and the reset message. Gimmick variables are set and the looping sound
// stopped whatever keep says; keep only decides whether a running fade goes on.
void aNPC::reset(bool keep)
{
    // The whole name however long: a cut one would set another variable.
    for (const kToken& gimmick : getArchetype().getGimmicks())
    {
        // A gimmick named "Shield" sets the state variable "usesGimmickShield". If there is no
        // memory for the name, that variable is left alone.
        kString name;
        if (name.set("usesGimmick") && name.add(gimmick.str()))
            setStateVariable(kToken(name.c_str()), true);
    }
    if (m_audio)
        m_audio->stopLoopingTrack(0.0f, 0);
    if (!keep && m_fadeOutTimer > 0.0f)
    {
        // A fade cut short leaves the model whole again.
        m_fadeOutTimer = 0.0f;
        m_fadeAlpha = 1.0f;
        m_visuals.setTransparency(m_fadeAlpha);
    }
}

void aNPC::onDeactivate()
{
    aAvatar::onDeactivate();
    // A character still fading when it is deactivated is destroyed now instead of staying half
    // faded. One that is dying is left out, and its timer keeps running value.
    if (m_fadeOutTimer > 0.0f && !isDying())
    {
        m_fadeOutTimer = 0.0f;
        destroySelf();
    }
}

void aNPC::destroySelf()
{
    if (m_destroyed)
        return;
    // The steps below still use members, so this relies on the manager not deleting the object
    // before the call returns.
    if (kGameObjectManager* manager = getGameObjectManager())
        manager->destroyGameObject(*this);
    if (shouldBroadcast())
        broadcastEvent(EVENT_ON_DESTROY);
    onDestroyLinkNotify(this);
    if (m_audio)
        m_audio->stopLoopingTrack(0.0f, 0);
    m_destroyed = true;
}

void aNPC::onKillMe()
{
    if (m_destroyed)
        return;
    const ktArray<kToken>& effects = getArchetype().getDeathEffects();
    // Without effects the character only starts to fade and is not destroyed here. With effects it
    // goes at once, even if there is no body and nothing could be spawned.
    if (effects.getCount() == 0)
    {
        m_fadeOutTimer = FADE_OUT_TIME;
        return;
    }
    const kString position(SPAWN_POSITION.str());
    for (const kToken& effect : effects)
        if (kDynamicsBody* body = getBody())
            m_visuals.spawnObject(effect, position, true, *this, *body);
    destroySelf();
}

void aNPC::onSpawnObjectsOnDeath()
{
    const kString position(SPAWN_POSITION.str());
    kDynamicsBody* body = getBody();
    for (const kToken& object : m_objectsToSpawnOnDeath)
    {
        // Empty names and the reward names share this flag, and both are skipped. A name listed
        // twice spawns two objects.
        bool reward = object.isEmpty();
        for (const kToken& name : REWARD_SPAWNS)
            reward = reward || object == name;
        if (!reward && body)
            m_visuals.spawnObject(object, position, false, *this, *body);
    }
}

// Style "Attack" with variant 3 gives "Attack3". The buffer holds any 32-bit number: the longest,
// with its sign, takes 11 characters plus the terminator.
kToken aNPC::variantName(const kToken& style, std::int32_t variant)
{
    // The whole name however long: a cut one would name another animation.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", variant);
    kString name;
    if (!name.set(style.str()) || !name.add(digits))
        return kToken(); // no memory for the name: no animation rather than another one
    return kToken(name.c_str());
}

// Draws a new variant and remembers it, so a later onSetAnimation for the style repeats it.
// Returns 0 for a style the archetype does not list, which callers turn into the default
// animation.
std::int32_t aNPC::drawVariant(const kToken& style)
{
    auto* entry = m_styles.find(style);
    if (entry == m_styles.end())
        return 0;
    entry->data().second = randomVariant(entry->data().first);
    return entry->data().second;
}

void aNPC::onSetAnimation(const kToken& style)
{
    // Uses the remembered variant without drawing: with Attack at variant 2 it plays Attack2 each
    // time, until onSetRandomAnimation draws another.
    const auto* entry = m_styles.find(style);
    if (entry == m_styles.end())
        m_visuals.setDefaultTempAnimation();
    else
        m_visuals.setTempAnimationName(variantName(style, entry->data().second));
}

void aNPC::onSetRandomAnimation(const kToken& style)
{
    const std::int32_t variant = drawVariant(style);
    if (variant == 0)
        m_visuals.setDefaultTempAnimation();
    else
        m_visuals.setTempAnimationName(variantName(style, variant));
}

void aNPC::onDefaultNPCDeath()
{
    // The death style is an ordinary entry of the animation styles, so an archetype without
    // "GroundedDie" gets the default death animation.
    const std::int32_t variant = drawVariant(GROUNDED_DIE_STYLE);
    if (variant == 0)
        m_visuals.setDefaultDeathAnimation();
    else
        m_visuals.setDeathAnimationName(variantName(GROUNDED_DIE_STYLE, variant));
}

void aNPC::onSetPatrolPath(const kToken& path)
{
    if (m_controller)
        m_controller->setPatrolPath(path);
}

void aNPC::onTurnToFaceFocus(const kToken& focus)
{
    if (m_controller)
        m_controller->setFocus(focus, false);
}

void aNPC::onSnapToFaceFocus(const kToken& focus)
{
    // The same call as for turning, with the last argument true to snap.
    if (m_controller)
        m_controller->setFocus(focus, true);
}

void aNPC::onDriftToNextWaypoint(bool on)
{
    if (m_controller)
        m_controller->driftToNextWaypoint(on);
    // Set even without a controller, so the movement follows the message in either case.
    m_movement.setAffectedByForce(on);
}

void aNPC::onSetClosestWaypoint()
{
    // Only a controller with a path has a waypoint to choose.
    if (m_controller && m_controller->pathIsValid())
        m_controller->setClosestWaypoint();
}

void aNPC::onSetAutoAim(bool on)
{
    if (m_controller)
        m_controller->setAutoAim(on);
}

void aNPC::onPlayLoopingSound(bool engaged)
{
    const aNPCArchetype& archetype = getArchetype();
    const kToken& cue = engaged ? archetype.getEngagedLoopingSoundCue() : archetype.getIdleLoopingSoundCue();
    // The cue that stands for no sound starts nothing, and it does not stop a track that is
    // already playing.
    if (m_audio && cue != aNPCArchetype::NO_LOOPING_SOUND_CUE_NAME)
        m_audio->playLoopingTrack(cue, aAudioComponent::DEFAULT_LOOPING_CROSSFADE_TIME, 0);
}
