/*
 * Gives an enemy a gun that follows a bone of its model, with shooting held to timed cycles. The
 * archetype owns the shared weapon data and the named animation sets; the enemy owns the gun, the
 * cycle timer and the distances read from its own record. Messages registered in onActivate start
 * the timer, switch automatic fire and pick animations, while tick advances the timer and repeats
 * shoot during automatic fire. The result of the cycle goes back out as the "canShoot" state
 * variable. onFinalizeTransform places the gun, and performRangedAttack launches from that
 * placement.
 */
#include "game/EnemySystem/aEnemySystem_RangedGunWielderEnemy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/External/kExternal_System.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/EnemySystem/aEnemySystem_DefinitionLexer.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aRangedGunWielderEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aRangedGunWielderEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aRangedGunWielderEnemy, aEnemy)

const char* const aRangedGunWielderEnemyArchetype::ERROR_SET_NAME =
    "Animation set must start with the animation set name.";
const char* const aRangedGunWielderEnemyArchetype::ERROR_SET_COLON =
    "Animation set must have a semicolon after the set name and before any animation is listed";
const char* const aRangedGunWielderEnemyArchetype::ERROR_SET_ANIMATION =
    "Animation set must have at least 1 animation specified after the semicolon. These then must be "
    "separated by a single comma.";
const char* const aRangedGunWielderEnemyArchetype::ERROR_SET_TRAILING =
    "Animation set must not have additional information after the last animation name. Animation names "
    "must be separated by a single comma.";
const kToken aRangedGunWielderEnemy::WEAPON_NODE("WeaponNode");
const char* const aRangedGunWielderEnemy::ERROR_WEAPON = "Failed to create ranged weapon";

namespace
{
const kToken SHOOT_AT_PLAYER_DISTANCE("shootAtPlayerDistance");
const kToken JUMP_BACK_FROM_PLAYER_DISTANCE("jumpBackFromPlayerDistance");
const kToken STEP_IN_TO_PLAYER_DISTANCE("stepInToPlayerDistance");
const kToken JUMP_BACK_ANIMATION_NAME("jumpBackAnimationName");
const kToken IS_WEAPON_AUTOMATIC("isWeaponAutomatic");
const kToken CAN_SHOOT("canShoot");
// Opposite unit vectors in local space: forward is negative Y, so a recoil slides along positive
// Y.
const kVectorF3 FORWARD(0.0f, -1.0f, 0.0f);
const kVectorF3 BACKWARD(0.0f, 1.0f, 0.0f);
} // namespace

kGameObject* aRangedGunWielderEnemyArchetype::instantiateGameObject(const kGameObjectRecord& record,
                                                                    kString& err)
{
    return aEnemyInstantiate<aRangedGunWielderEnemy>(*this, record, err);
}

bool aRangedGunWielderEnemyArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                                 kiGameLevel& level, kString& err)
{
    if (!aEnemyArchetype::initialise(record, manager, level, err) ||
        !m_weaponData.initialise(record, level, err))
        return false;
    // Set as soon as the weapon data is read, before the later items can fail, so onLoad and
    // onDeload touch that data only if it was initialised.
    m_weaponDataRead = true;
    // A projectile that does not load only makes its shots go missing.
    for (const kToken& projectile : m_weaponData.getProjectileNames())
        addPrerequisite(projectile);
    ktArray<kToken> definitions;
    if (!aReadRecordItem(record, kToken("stepInThreshold"), m_stepInThreshold, err) ||
        !aReadRecordItem(record, kToken("animationSetDefinitions"), definitions, err))
        return false;
    for (const kToken& definition : definitions)
        if (!parseAnimationSet(definition, m_animationSets, err))
            return false;
    return true;
}

void aRangedGunWielderEnemyArchetype::onLoad() const
{
    aEnemyArchetype::onLoad();
    if (m_weaponDataRead)
        m_weaponData.onLoad(*this);
}

void aRangedGunWielderEnemyArchetype::onDeload() const
{
    // Released in the reverse of onLoad's order: the weapon data first, the base last.
    if (m_weaponDataRead)
        m_weaponData.onDeload(*this);
    aEnemyArchetype::onDeload();
}

bool aRangedGunWielderEnemyArchetype::parseAnimationSet(const kToken& text, tAnimationSets& sets, kString& err)
{
    using namespace aDefinitionLexer;
    kLexer lexer;
    // A successful start has already matched the first name, which is why the last match can be
    // read as the set's name straight away.
    if (!start(lexer, text))
    {
        err = ERROR_SET_NAME;
        return false;
    }
    const kToken set(lexer.getLastMatch().c_str());
    if (!lexer.checkToken(COLON))
    {
        err = ERROR_SET_COLON;
        return false;
    }
    // Names gather in a local list, and the map is touched only once the whole text has parsed, so
    // a malformed definition leaves the sets as they were.
    ktArray<kToken> names;
    // The loop can end well only right after a name. A comma at the end therefore fails on the
    // missing name, and two names without a comma between them fail as trailing text.
    for (;;)
    {
        if (!lexer.checkToken(NAME))
        {
            err = ERROR_SET_ANIMATION;
            return false;
        }
        names.add(kToken(lexer.getLastMatch().c_str()));
        if (lexer.isFinished())
            break;
        if (!lexer.checkToken(COMMA))
        {
            err = ERROR_SET_TRAILING;
            return false;
        }
    }
    // insert answers the set's pair, new or already there; null only when
    // the map cannot grow.
    auto* entry = sets.insert(set, ktArray<kToken>());
    if (!entry)
    {
        err = ERROR_SET_ANIMATION;
        return false;
    }
    // Names are appended, so two definitions of the same set add up. Repeats are kept too: in a
    // set of a, a and b, a is picked about twice as often as b.
    for (const kToken& name : names)
        entry->data().add(name);
    return true;
}

bool aRangedGunWielderEnemyArchetype::getAnimationFromSet(const kToken& set, kToken& name) const
{
    const auto* entry = m_animationSets.find(set);
    if (entry == m_animationSets.end() || entry->data().getCount() == 0)
        return false;
    const std::int32_t n = entry->data().getCount();
    const double r = static_cast<double>(kSystem::rand());
    // For 3 names, a random 16384 gives 1.5 and so index 1. The top value 32767 gives exactly 3,
    // one past the end, which the min brings back to 2.
    const auto index = std::min(static_cast<std::int32_t>(std::floor(n * r / 32767.0)), n - 1);
    name = entry->data()[index];
    return true;
}

// ------------------------------------------------------------------ object

std::ptrdiff_t aRangedGunWielderEnemy::getThunk(const char* name) const
{
    // Other names go on to the base, which keeps its interfaces reachable by name.
    if (std::strcmp(name, aiRangedWeaponOwner::INTERFACE_NAME) == 0)
        return interfaceOffset<aiRangedWeaponOwner>(this);
    return aEnemy::getThunk(name);
}

bool aRangedGunWielderEnemy::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                                          kString& err)
{
    if (!aEnemy::doInitialise(record, archetype, err))
        return false;
    // Without a level or a world the gun cannot be built, and the enemy fails with the same error
    // as when the gun itself refuses.
    kiGameLevel* level = getGameLevel();
    kWorld* world = level ? level->getWorld() : nullptr;
    // -1 rounds: a count that never reaches 0.
    if (!world || !m_gun.initialise(-1, getTransform(), getArchetype().getWeaponData(), *this, *world, kToken()))
    {
        err = ERROR_WEAPON;
        return false;
    }
    m_gun.setVisible(true);
    if (!aReadRecordItem(record, kToken("timeBetweenShootCycles"), m_timeBetweenShootCycles, err) ||
        !aReadRecordItem(record, kToken("shootCycleDuration"), m_shootCycleDuration, err) ||
        !aReadRecordItem(record, kToken("shootAtPlayerDistance"), m_shootAtPlayerDistance, err) ||
        !aReadRecordItem(record, kToken("jumpBackFromPlayerDistance"), m_jumpBackFromPlayerDistance, err) ||
        !aReadRecordItem(record, kToken("shootAnimationSet"), m_shootAnimationSet, err) ||
        !aReadRecordItem(record, kToken("combatIdleAnimationSet"), m_combatIdleAnimationSet, err) ||
        !aReadRecordItem(record, kToken("jumpBackAnimation"), m_jumpBackAnimation, err))
        return false;
    // Must come after the gun and the record items, since reset publishes the values just read and
    // asks the gun whether it is rapid fire.
    reset();
    return true;
}

void aRangedGunWielderEnemy::doProcessResetMessage(bool keep)
{
    aEnemy::doProcessResetMessage(keep);
    reset();
}

void aRangedGunWielderEnemy::reset()
{
    setStateVariable(SHOOT_AT_PLAYER_DISTANCE, m_shootAtPlayerDistance);
    setStateVariable(JUMP_BACK_FROM_PLAYER_DISTANCE, m_jumpBackFromPlayerDistance);
    // The threshold is added to the shooting distance: 10 with a threshold of 2 gives a step-in
    // distance of 12.
    setStateVariable(STEP_IN_TO_PLAYER_DISTANCE, m_shootAtPlayerDistance + getArchetype().getStepInThreshold());
    setStateVariable(JUMP_BACK_ANIMATION_NAME, m_jumpBackAnimation);
    setStateVariable(IS_WEAPON_AUTOMATIC, m_gun.isRapidFire());
    setStateVariable(CAN_SHOOT, true);
    m_automaticFire = false;
    m_canShoot = true;
    m_shootTimerActive = true;
    // Zero means that no cycle is running; with shooting allowed, the timer waits here until
    // onStartShootingTimer.
    m_shootTimer = 0.0f;
    m_gun.setAutoFire(false);
    m_gun.setVisible(true);
}

void aRangedGunWielderEnemy::onActivate()
{
    aEnemy::onActivate();
    kABCHeap& heap = getHeap();
    aRangedGunWielderEnemy* self = this;
    const auto reg = [this](const char* name, const ktMessageFunc& function)
    { registerMessage(kToken(name), function); };
    reg("se_selectShootingAnimation",
        ktMessageFunc(self, &aRangedGunWielderEnemy::onSelectShootingAnimation, heap));
    reg("se_selectCombatIdleAnimation",
        ktMessageFunc(self, &aRangedGunWielderEnemy::onSelectCombatIdleAnimation, heap));
    reg("se_startShootingTimer", ktMessageFunc(self, &aRangedGunWielderEnemy::onStartShootingTimer, heap));
    reg("se_setShootTimerActive", ktMessageFunc(self, &aRangedGunWielderEnemy::onSetShootTimerActive, heap));
    reg("se_setAutomaticFire", ktMessageFunc(self, &aRangedGunWielderEnemy::onSetAutomaticFire, heap));
}

void aRangedGunWielderEnemy::tick(float seconds)
{
    // The gun disappears on the tick that sees the health change to dead, and stays hidden until
    // reset shows it again.
    if (m_life.hasHealthChanged() && m_life.isDead())
        m_gun.setVisible(false);
    aEnemy::tick(seconds);
    m_gun.tick(seconds);
    // Clearing m_shootTimerActive pauses the cycle without losing the time left.
    if (m_shootTimer > 0.0f && m_shootTimerActive)
    {
        m_shootTimer -= seconds;
        if (m_shootTimer <= 0.0f)
        {
            // One timer serves both halves of the cycle. With a duration of 2 and a pause of 3,
            // shooting is allowed for 2 seconds and barred for the next 3; then it is allowed
            // again with the timer at 0, until a new start message.
            m_canShoot = !m_canShoot;
            m_shootTimer = m_canShoot ? 0.0f : m_timeBetweenShootCycles;
            setStateVariable(CAN_SHOOT, m_canShoot);
        }
    }
    // Called on every tick; the cooldown check in shoot sets the actual rate of fire.
    if (m_automaticFire)
        shoot();
}

void aRangedGunWielderEnemy::onFinalizeTransform(const kTransform& transform)
{
    aEnemy::onFinalizeTransform(transform);
    kTransform bone;
    // If the model has no such bone, the gun keeps its previous transform.
    if (m_visuals.getModelSpaceBoneTransform(WEAPON_NODE, bone))
        m_gun.setTransfrom(bone * transform);
}

void aRangedGunWielderEnemy::shoot()
{
    // A call during the cooldown ends here, so it causes neither a shot nor a slide back.
    if (!m_gun.isCooldownComplete())
        return;
    aEnemy::shoot();
    // Local backward is turned by the enemy's rotation, so the recoil pushes it away from where it
    // faces, whatever way the gun points.
    slideBack(getTransform().rotation.rotate(BACKWARD), m_gun.getKickBackDurationFactor(),
              m_gun.getKickBackSpeedScale());
}

void aRangedGunWielderEnemy::performRangedAttack()
{
    kTransform node;
    // Without a projectile node nothing is launched, and the gun's own shoot is skipped as well.
    if (!m_gun.getProjectileNodeTransform(node))
        return;
    kTransform launch = node * m_gun.getTransform();
    // A gun without tilt fires along the enemy's own rotation, so the animated bone sets only the
    // starting point. With a tilt, the direction comes from the node's positive Y axis, normalised
    // before the alignment.
    if (m_gun.getTilt() == 0.0f)
        launch.rotation = getTransform().rotation;
    else
        launch.rotation = aMathsUtil::alignQuaternion(FORWARD, launch.rotation.rotate(BACKWARD).normalized());
    kVectorF3 target;
    aEnemyController* controller = getEnemyController();
    // The target is used only when the controller reports one. Otherwise the shot gets a zero
    // target and a cosine of 1, an arc of zero degrees.
    if (controller && controller->getAutoAimTargetPosition(target))
        fireProjectile(launch, m_gun.getProjectiles(), getID(), target, getArchetype().getRangedAimArcCosine());
    else
        fireProjectile(launch, m_gun.getProjectiles(), getID(), kVectorF3(0.0f, 0.0f, 0.0f), 1.0f);
    m_gun.shoot();
}

void aRangedGunWielderEnemy::onStartShootingTimer()
{
    // Starts only an idle, open cycle: repeated messages neither extend a running cycle nor cut
    // short the pause after it.
    if (m_canShoot && m_shootTimer <= 0.0f)
        m_shootTimer = m_shootCycleDuration;
}

void aRangedGunWielderEnemy::onSetAutomaticFire(bool on)
{
    // Repeating the current setting does not reach the gun again.
    if (on == m_automaticFire)
        return;
    m_automaticFire = on;
    m_gun.setAutoFire(on);
}

void aRangedGunWielderEnemy::selectAnimation(const kToken& set)
{
    kToken name;
    // An unknown or empty set falls back to the default animation, so a name chosen earlier is not
    // left in place.
    if (getArchetype().getAnimationFromSet(set, name))
        m_visuals.setTempAnimationName(name);
    else
        m_visuals.setDefaultTempAnimation();
}
