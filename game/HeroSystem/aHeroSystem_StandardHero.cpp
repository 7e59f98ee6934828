/*
 * Arms a hero with a melee weapon, a ranged weapon and auto-aim, and keeps its state variables in
 * step with them. The hero owns at most one gun, either its type's default or a picked-up one;
 * m_holdsDefaultWeapon tells which, and only a picked-up gun is left behind as a pickup. Messages
 * set flags that the tick turns into shots: shoot raises a request and pushes the hero back, while
 * performRangedAttack launches the projectiles. After a gun is swapped,
 * pickUpRangedWeaponStateUpdate has to run so that the variables describe the new one.
 */
#include "game/HeroSystem/aHeroSystem_StandardHero.h"

#include <cstring>

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackComponent.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/HeroSystem/aHeroSystem_HeroPlayerController.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerMemento.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeapon.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"

TESSAN_DEFINE_TYPEINFO(aStandardHero, aHeroBase)

const kToken aStandardHero::MELEE_POWER_UP_EVENT("MELEE_POWER_UP");
const kToken aStandardHero::RANGED_WEAPON_DISCARDED_EVENT("RANGED_WEAPON_DISCARDED");
const kToken aStandardHero::RANGED_WEAPON_ACQUIRED_EVENT("RANGED_WEAPON_ACQUIRED");
const kToken aStandardHero::DROP_HEAVY_OBJECT_EVENT("DROP_HEAVY_OBJECT");
const kToken aStandardHero::HAS_RANGED_WEAPON_BOOL("hasRangedWeapon");
const kToken aStandardHero::CAN_RUN_AND_SHOOT_BOOL("canRunAndShoot");
const kToken aStandardHero::RANGED_WEAPON_AUTOMATIC_BOOL("rangedWeaponAutomatic");
const kToken aStandardHero::RANGED_WEAPON_COOLDOWN_COMPLETE_BOOL("rangedWeaponCooldownComplete");
const kToken aStandardHero::RANGED_WEAPON_HAS_AMMO_BOOL("rangedWeaponHasAmmo");
const kToken aStandardHero::PROJECTILE_ATTACHED_BOOL("projectileAttached");
const kToken aStandardHero::FALL_WHEN_DEAD_IN_AIR_BOOL("fallWhenDeadInAir");
const kToken aStandardHero::POWER_LEVEL_INT("powerLevel");
const kToken aStandardHero::MELEE_WEAPON("MELEE_WEAPON");
const kToken aStandardHero::RANGED_WEAPON("RANGED_WEAPON");
const kToken aStandardHero::POWER_UP_EFFECT_LEVEL_2("PowerUpEffectLevel2");
const kToken aStandardHero::POWER_UP_EFFECT_LEVEL_3("PowerUpEffectLevel3");
const kToken aStandardHero::MELEE_POWER_LEVEL_2("MeleePowerLevel2");
const kToken aStandardHero::MELEE_POWER_LEVEL_3("MeleePowerLevel3");
const kToken aStandardHero::DISARMS_RANGED_DAMAGE_TYPE("DisarmsRanged");
const kToken aStandardHero::FUNCNAME_MESSAGE_PLAYER_STRAFING("message_playerStrafing");
const kToken aStandardHero::ANIM_NODE("AnimNode");
const char* const aStandardHero::MELEE_WEAPON_ERROR = "Melee weapon failed to initialise";

namespace
{
// Model space faces along negative y, so shots point that way and the kick-back goes along
// positive y.
const kVectorF3 FACING_AXIS(0.0f, -1.0f, 0.0f);
const kVectorF3 BACKWARD_AXIS(0.0f, 1.0f, 0.0f);
} // namespace

aStandardHero::~aStandardHero()
{
    deleteRangedWeapon();
}

// The base's answer wins. Offsets from 0 up mean that the interface was found, which leaves -1 for
// an unknown name.
std::ptrdiff_t aStandardHero::getThunk(const char* name) const
{
    const std::ptrdiff_t hero = aHeroBase::getThunk(name);
    if (hero >= 0)
        return hero;
    if (std::strcmp(name, aiRangedWeaponOwner::INTERFACE_NAME) == 0)
        return interfaceOffset<aiRangedWeaponOwner>(this);
    if (std::strcmp(name, aiComboPerformer::INTERFACE_NAME) == 0)
        return interfaceOffset<aiComboPerformer>(this);
    return -1;
}

// ------------------------------------------------------------ creation

bool aStandardHero::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                                 kString& error)
{
    if (!aHeroBase::doInitialise(record, archetype, error))
        return false;
    const aStandardHeroArchetype& type = getArchetype();
    if (!m_autoAim.initialise(type.getAutoAimFoundation(), *getGameLevel(), *getGameObjectManager(),
                              getTransform(), getID(), error))
        return false;
    if (!m_poweredWeapon.initialise(getTransform(), type.getPoweredWeaponFoundation(), error))
    {
        // The weapon can fail without a text, when a prop cannot be made, so a fixed one is set
        // here.
        error = MELEE_WEAPON_ERROR;
        return false;
    }
    reset(false);
    return true;
}

// The projectiles must know their own hero from the first frame on.
void aStandardHero::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    aHeroBase::onPostCreate(record, err);
    onFriendlyFireOptionChange();
}

void aStandardHero::doProcessResetMessage(bool keep)
{
    aHeroBase::doProcessResetMessage(keep);
    reset(keep);
}

// With keep, a held gun stays and only its auto fire goes off. Without a gun, keep takes the
// second branch as well and hands out the default one.
void aStandardHero::reset(bool keep)
{
    m_poweredWeapon.processResetMessage(keep);
    m_autoAim.processResetMessage();
    // Cleared before the default gun is made, because that gun copies the flag.
    if (!keep)
        m_cheatUnlimitedAmmo = false;
    if (keep && m_rangedWeapon)
    {
        m_rangedWeapon->setAutoFire(false);
        pickUpRangedWeaponStateUpdate();
    }
    else
    {
        deleteRangedWeapon();
        m_holdsDefaultWeapon = false;
        createDefaultRangedWeapon();
        pickUpRangedWeaponStateUpdate();
        m_weaponDropTimer = 0.0f;
    }
    m_runAndShoot = false;
    m_shootNow = false;
    m_cancelAutoFireRequested = false;
    m_visuals.setTraceName(MELEE_WEAPON, m_powerUp.getPowerLevel());
}

// --------------------------------------------------------------- weapons

void aStandardHero::deleteRangedWeapon()
{
    delete m_rangedWeapon;
    m_rangedWeapon = nullptr;
}

// The bone is in model space, so it is multiplied by the hero's transform to reach world space.
// Without the bone the gun sits at the hero's own transform.
kTransform aStandardHero::getWeaponTransform()
{
    kTransform bone;
    if (m_visuals.getModelSpaceBoneTransform(getArchetype().getRangedWeaponInstanceBoneName(), bone))
        return bone * getTransform();
    return getTransform();
}

bool aStandardHero::createDefaultRangedWeapon()
{
    const aRangedWeaponData* data = getArchetype().getDefaultRangedWeaponData();
    kiGameLevel* level = getGameLevel();
    kWorld* world = level ? level->getWorld() : nullptr;
    if (!data || m_rangedWeapon || !world)
        return false;
    auto* weapon = new (getHeap()) aRangedWeapon();
    if (!weapon)
        return false;
    // The member is set only after a successful initialise, so a failure leaves the hero without a
    // gun, not with a half-made one.
    if (!weapon->initialise(-1, getWeaponTransform(), *data, *this, *world, getName()))
    {
        delete weapon;
        return false;
    }
    m_rangedWeapon = weapon;
    m_holdsDefaultWeapon = true;
    weapon->setCheatUnlimitedAmmo(m_cheatUnlimitedAmmo);
    return true;
}

// Overwrites m_rangedWeapon without looking and leaves m_holdsDefaultWeapon alone: callers must
// first have removed the old gun, or it would leak, and have the flag at false.
bool aStandardHero::createHerosRangedWeapon(const aRangedWeaponData& data, std::int32_t ammo,
                                            const kGameObjectArchetype& archetype, const kToken& name)
{
    kiGameLevel* level = getGameLevel();
    kWorld* world = level ? level->getWorld() : nullptr;
    if (!world)
        return false;
    auto* weapon = new (getHeap()) aRangedWeapon(archetype, name);
    if (!weapon)
        return false;
    if (!weapon->initialise(ammo, getWeaponTransform(), data, *this, *world, getName()))
    {
        delete weapon;
        return false;
    }
    m_rangedWeapon = weapon;
    weapon->setCheatUnlimitedAmmo(m_cheatUnlimitedAmmo);
    return true;
}

// Without a gun all five variables become false, so no value of a gun that is gone stays behind.
void aStandardHero::pickUpRangedWeaponStateUpdate()
{
    const aRangedWeapon* w = m_rangedWeapon;
    setVariable(HAS_RANGED_WEAPON_BOOL, w != nullptr);
    setVariable(CAN_RUN_AND_SHOOT_BOOL, w && w->canRunAndFire());
    setVariable(RANGED_WEAPON_AUTOMATIC_BOOL, w && w->isRapidFire());
    setVariable(RANGED_WEAPON_COOLDOWN_COMPLETE_BOOL, w && w->isCooldownComplete());
    setVariable(RANGED_WEAPON_HAS_AMMO_BOOL, w && w->hasAmmo());
}

void aStandardHero::broadcastStrafing(bool strafing) const
{
    kMessageVariantArray args;
    args.add(getID());
    args.add(strafing);
    broadcastToLevel(FUNCNAME_MESSAGE_PLAYER_STRAFING, args);
}

// The picked-up gun goes (as a pickup) and the hero holds its own again.
void aStandardHero::returnToDefaultWeapon(bool thrown, const kVectorF3& direction)
{
    // The drop has to come first, since createDefaultRangedWeapon refuses while a gun is held. The
    // false it writes to HAS_RANGED_WEAPON_BOOL is then overwritten with the new state.
    dropRangedWeapon(thrown, direction);
    createDefaultRangedWeapon();
    pickUpRangedWeaponStateUpdate();
}

// Does nothing without a gun, so a second call sends no further event or broadcast. Afterwards the
// hero is unarmed; callers who want the default gun back use returnToDefaultWeapon.
void aStandardHero::dropRangedWeapon(bool thrown, const kVectorF3& direction)
{
    if (!m_rangedWeapon)
        return;
    kGameObjectManager* manager = getGameObjectManager();
    if (!m_holdsDefaultWeapon && manager)
    {
        // The pickup is made from the gun, so it has to be spawned before the gun is deleted.
        kGameObject* pickup = m_rangedWeapon->spawnPickup(*manager, getTransform());
        auto* side =
            internal_query_interface<aiRangedWeaponPickup>(aiRangedWeaponPickup::INTERFACE_NAME, pickup);
        if (thrown && side)
            side->bouncePickup(direction);
    }
    // Also stops the automatic aim refresh. After the deletion this call would find no gun and
    // leave the refresh running.
    doWeaponDrawing(RANGED_WEAPON, false);
    deleteRangedWeapon();
    m_runAndShoot = false;
    setVariable(HAS_RANGED_WEAPON_BOOL, false);
    raiseEvent(RANGED_WEAPON_DISCARDED_EVENT);
    broadcastStrafing(false);
    m_holdsDefaultWeapon = false;
}

void aStandardHero::youPickedUpRangedWeapon(const aRangedWeaponData& data, std::int32_t ammo,
                                            const kGameObjectArchetype& archetype, const kToken& name)
{
    // The same gun with ammo left only gains ammo, with no event or sound. An empty one of the
    // same name is dropped and replaced like any other.
    if (m_rangedWeapon && !m_holdsDefaultWeapon &&
        m_rangedWeapon->getData()->getWeaponName() == data.getWeaponName() && m_rangedWeapon->hasAmmo())
    {
        m_rangedWeapon->addAmmo(ammo);
        return;
    }
    dropRangedWeapon(false, kVectorF3(0.0f, 0.0f, 0.0f));
    if (!createHerosRangedWeapon(data, ammo, archetype, name))
        return;
    m_rangedWeapon->setVisible(false);
    pickUpRangedWeaponStateUpdate();
    raiseEvent(RANGED_WEAPON_ACQUIRED_EVENT);
    playSoundCue(getArchetype().getPickupSoundCueName());
}

bool aStandardHero::shouldYouAutomaticallyAquireRangedWeapon(const kToken& name)
{
    return !m_rangedWeapon || m_rangedWeapon->getData()->getWeaponName() == name;
}

void aStandardHero::rangedWeaponCoolDownStateModified()
{
    setVariable(RANGED_WEAPON_COOLDOWN_COMPLETE_BOOL, m_rangedWeapon && m_rangedWeapon->isCooldownComplete());
}

void aStandardHero::rangedWeaponAmmoSpent()
{
    setVariable(RANGED_WEAPON_HAS_AMMO_BOOL, m_rangedWeapon && m_rangedWeapon->hasAmmo());
    // The gun is not swapped here: the tick counts this delay down and then returns to the default
    // gun. Each further call starts the delay anew.
    m_weaponDropTimer = WEAPON_DROP_DELAY;
}

// Tokens other than the two weapon names are ignored. The automatic aim refresh is switched
// together with the gun's visibility, so putting the gun away also stops the refresh.
void aStandardHero::doWeaponDrawing(const kToken& weapon, bool drawn)
{
    if (weapon == RANGED_WEAPON)
    {
        if (m_rangedWeapon)
        {
            m_rangedWeapon->setVisible(drawn);
            m_autoAim.setAutomaticRefresh(drawn);
        }
    }
    else if (weapon == MELEE_WEAPON)
    {
        m_poweredWeapon.setWeaponOut(drawn);
    }
}

// Leaves both outputs untouched without a gun, so callers have to preset them.
void aStandardHero::getRangeWeaponData(std::int32_t& ammo, kToken& name) const
{
    if (!m_rangedWeapon)
        return;
    ammo = m_rangedWeapon->getCurrentAmmo();
    name = m_rangedWeapon->getData()->getWeaponName();
}

void aStandardHero::setCheatUnlimitedAmmo(bool on)
{
    // Remembered here too, because guns made later take the flag from this member.
    m_cheatUnlimitedAmmo = on;
    if (m_rangedWeapon)
        m_rangedWeapon->setCheatUnlimitedAmmo(on);
}

// ---------------------------------------------------------------- frame

void aStandardHero::tick(float seconds)
{
    m_autoAim.tick(seconds);
    m_poweredWeapon.tick(seconds);
    // A cancel request is carried out here, ahead of the shooting below, so no further shot is
    // tried in this frame.
    if (m_runAndShoot && m_cancelAutoFireRequested)
    {
        m_runAndShoot = false;
        m_shootNow = false;
        m_cancelAutoFireRequested = false;
        if (m_rangedWeapon)
            m_rangedWeapon->setAutoFire(false);
    }
    if (m_rangedWeapon)
    {
        // The gun ticks before the shot, so that shoot asks about a cool-down that already
        // includes this frame.
        m_rangedWeapon->tick(seconds);
        if (m_shootNow)
        {
            shoot();
            // While run-and-shoot is on the hero tries every frame; the
            // weapon's cool-down decides whether a shot leaves.
            m_shootNow = m_runAndShoot;
        }
        if (m_heroController)
        {
            kVectorF3 target;
            // A hidden gun gives no target even if the aim has one; the controller then gets false
            // and a zero vector.
            const bool has =
                m_rangedWeapon && m_rangedWeapon->isVisible() && m_autoAim.getAutoAimTargetPosition(target);
            m_heroController->setRangedTarget(has, has ? target : kVectorF3(0.0f, 0.0f, 0.0f));
        }
    }
    if (m_weaponDropTimer > 0.0f)
    {
        // With 0.05 s left, a tick of 0.1 s leads to -0.05, which is set to 0 and swaps the gun.
        // This stands after the block above, which still works with the old gun.
        m_weaponDropTimer -= seconds;
        if (m_weaponDropTimer <= 0.0f)
        {
            m_weaponDropTimer = 0.0f;
            returnToDefaultWeapon(false, kVectorF3(0.0f, 0.0f, 0.0f));
        }
    }
    aHeroBase::tick(seconds);
}

// Each melee prop follows its bone, or the hero's own transform if the bone is not found. The draw
// scale is applied on the way, so these calls are also what makes growing and shrinking visible.
void aStandardHero::onFinalizeTransform(const kTransform& transform)
{
    aHeroBase::onFinalizeTransform(transform);
    const aStandardHeroArchetype& type = getArchetype();
    for (std::int32_t i = 0; i < m_poweredWeapon.getPropCount(); ++i)
    {
        kTransform bone;
        if (m_visuals.getModelSpaceBoneTransform(type.getMeleeWeaponInstanceBoneName(i), bone))
            m_poweredWeapon.setTransform(bone * transform, i);
        else
            m_poweredWeapon.setTransform(transform, i);
    }
    if (m_rangedWeapon)
        m_rangedWeapon->setTransfrom(getWeaponTransform());
    if (m_heroController)
        m_heroController->setAimNodeTransform(kTransform());
    m_autoAim.setTransform(transform);
}

void aStandardHero::onScriptedSequenceStart()
{
    aHeroBase::onScriptedSequenceStart();
    se_setWeaponDrawnStatus(MELEE_WEAPON, false);
    se_setWeaponDrawnStatus(RANGED_WEAPON, false);
}

// -------------------------------------------------------------- shooting

void aStandardHero::shoot()
{
    if (!m_rangedWeapon || !m_rangedWeapon->isCooldownComplete())
        return;
    // Only a request; the projectile leaves in performRangedAttack. It is raised for an empty gun
    // too, but then without the kick-back.
    m_shootRequested = true;
    if (m_rangedWeapon->hasAmmo())
        slideBack(getTransform().rotation.rotate(BACKWARD_AXIS), m_rangedWeapon->getKickBackDurationFactor(),
                  m_rangedWeapon->getKickBackSpeedScale());
}

void aStandardHero::performRangedAttack()
{
    kTransform node;
    if (!m_rangedWeapon || !m_rangedWeapon->getProjectileNodeTransform(node))
        return;
    if (m_rangedWeapon->hasAmmo())
    {
        const kTransform muzzle = node * m_rangedWeapon->getTransform();
        kVectorF3 target(0.0f, 0.0f, 0.0f);
        // With a target the limit becomes half the type's cosine, for example 0.5 * 0.8 = 0.4;
        // without one it stays 1 and the target is zero.
        float aimLimit = 1.0f;
        if (m_autoAim.getAutoAimTargetPosition(target))
            aimLimit = 0.5f * getArchetype().getAutoAimFoundation().getYZCosine();
        else
            target = kVectorF3(0.0f, 0.0f, 0.0f);
        fireProjectile(muzzle, m_rangedWeapon->getProjectiles(), getID(), target, aimLimit);
    }
    // Reached with an empty gun too, and placed after the ammo test, which therefore sees the gun
    // as it was before this shot.
    m_rangedWeapon->shoot();
}

// The shot starts at the victim's position and passes the victim's id, where performRangedAttack
// passes the hero's own. It points at the target of a refreshed aim, or along the hero's facing if
// there is none.
void aStandardHero::executeShootingDeath(const kToken& projectile, const kGameObject& victim)
{
    m_autoAim.refreshAutoAim();
    kTransform muzzle(victim.getPosition(), 1.0f, getTransform().rotation);
    kVectorF3 target;
    if (m_autoAim.getAutoAimTargetPosition(target))
        muzzle.rotation =
            aMathsUtil::alignQuaternion(FACING_AXIS, (target - victim.getPosition()).normalized());
    ktArray<kToken> projectiles;
    projectiles.add(projectile);
    fireProjectile(muzzle, projectiles, victim.getID(), kVectorF3(0.0f, 0.0f, 0.0f), 1.0f);
}

// ------------------------------------------------------- damage and death

void aStandardHero::sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& direction,
                                 float damage, std::int32_t bodyPart, bool invulnerable)
{
    // The base goes first so that isDead() below already reflects this hit.
    aHeroBase::sufferDamage(attackerId, mask, direction, damage, bodyPart, invulnerable);
    const bool disarms = mask.sharesAny(aDamageMask::fromName(DISARMS_RANGED_DAMAGE_TYPE));
    // A default gun is not knocked away. If sufferDeath already ran within the base call, the gun
    // is gone and this is skipped.
    if ((disarms || isDead()) && m_rangedWeapon && !m_holdsDefaultWeapon)
    {
        returnToDefaultWeapon(true, direction);
    }
}

void aStandardHero::sufferDeath(std::int32_t damageMask)
{
    aHeroBase::sufferDeath(damageMask);
    dropRangedWeapon(true, kVectorF3(0.0f, 0.0f, 0.0f));
}

void aStandardHero::onInstantKill(std::int32_t damageMask)
{
    // Set before the base handles the kill, so that the variable is in place by then.
    if (!m_officialGroundContact)
        setVariable(FALL_WHEN_DEAD_IN_AIR_BOOL, true);
    aHeroBase::onInstantKill(damageMask);
}

// ------------------------------------------------------------ power levels

void aStandardHero::doMeleeWeaponPowerLevelChange()
{
    const std::int32_t level = m_powerUp.getPowerLevel();
    setVariable(POWER_LEVEL_INT, level);
    if (m_meleeAttack)
    {
        // Both go off first so that at most one stays on: a drop from level 3 to 2 must not keep
        // the level 3 multiplier. Levels other than 2 and 3 have none.
        m_meleeAttack->setMultiplierStatus(MELEE_POWER_LEVEL_2, false);
        m_meleeAttack->setMultiplierStatus(MELEE_POWER_LEVEL_3, false);
        if (level == 2)
            m_meleeAttack->setMultiplierStatus(MELEE_POWER_LEVEL_2, true);
        else if (level == 3)
            m_meleeAttack->setMultiplierStatus(MELEE_POWER_LEVEL_3, true);
    }
    m_poweredWeapon.powerUp(level);
    m_visuals.setTraceName(MELEE_WEAPON, level);
}

void aStandardHero::onPowerLevelChange(std::int32_t change)
{
    aHeroBase::onPowerLevelChange(change);
    if (change == 0)
        return;
    doMeleeWeaponPowerLevelChange();
    // The power-up component folds its steps in before its tick returns, so a change taken from
    // there is already part of this level.
    const std::int32_t level = m_powerUp.getPowerLevel();
    if (level == 2)
        createNodeAttachment(POWER_UP_EFFECT_LEVEL_2, ANIM_NODE, kTransform());
    else if (level == 3)
        createNodeAttachment(POWER_UP_EFFECT_LEVEL_3, ANIM_NODE, kTransform());
}

void aStandardHero::setHappySuperPower(std::int32_t points, std::int32_t level)
{
    aHeroBase::setHappySuperPower(points, level);
    // Updates weapon, multipliers and trace directly, without the attached effect that
    // onPowerLevelChange adds.
    doMeleeWeaponPowerLevelChange();
}

// ------------------------------------------------ friendly fire, snapshots

void aStandardHero::onFriendlyFireOptionChange()
{
    // Rebuilt from nothing each time, so that ids of players who may be hit again do not linger.
    // With own id 7 and players 7 and 9 the list is 7 and 9, or just 7 when the hero is vulnerable
    // to friendly fire.
    m_noHitIds.clear();
    m_noHitIds.add(getID());
    const kiGameLevel* level = getGameLevel();
    for (std::int32_t i = 0; level && !m_vulnerableToFriendlyFire && i < level->getActualPlayerObjectCount();
         ++i)
    {
        const kGameObject* player = level->getActualPlayerObject(i);
        if (player && !m_noHitIds.exists(player->getID()))
            m_noHitIds.add(player->getID());
    }
    // Whatever the shots must not hit, the aim must not pick either.
    m_autoAim.getExcludedIds() = m_noHitIds;
}

void aStandardHero::doScribeMemento(aPlayerMemento& memento, bool save)
{
    aHeroBase::doScribeMemento(memento, save);
    if (save)
    {
        const aRangedWeapon* w = m_rangedWeapon;
        // Only a picked-up gun with ammo and a pickup archetype is saved. When this is false the
        // fields below are not written, so readers must test it first.
        memento.m_rangeWeaponStored = w && !m_holdsDefaultWeapon && w->hasAmmo() && w->getPickupArchetype();
        if (!memento.m_rangeWeaponStored)
            return;
        // A saved gun takes one load() here, which the restoring branch gives back with deload().
        w->getPickupArchetype()->load();
        // The memento's fields are the play states' to copy around; the
        // archetype and data stay owned by the weapon's archetype.
        memento.m_rangeWeaponArchetype = const_cast<kGameObjectArchetype*>(w->getPickupArchetype());
        memento.m_rangeWeaponData = const_cast<aRangedWeaponData*>(w->getData());
        memento.m_rangeWeaponAmmo = w->getCurrentAmmo();
        memento.m_rangeWeaponHudName = w->getData()->getWeaponName();
        memento.m_rangeWeaponName = w->getPickupName();
        return;
    }
    doMeleeWeaponPowerLevelChange();
    if (!memento.m_rangeWeaponStored || !memento.m_rangeWeaponArchetype || !memento.m_rangeWeaponData)
        return;
    memento.m_rangeWeaponArchetype->deload();
    // Deleted rather than dropped, so restoring leaves no pickup and raises no discard event. The
    // flag is cleared separately because createHerosRangedWeapon does not touch it.
    deleteRangedWeapon();
    m_holdsDefaultWeapon = false;
    createHerosRangedWeapon(*memento.m_rangeWeaponData, memento.m_rangeWeaponAmmo,
                            *memento.m_rangeWeaponArchetype, memento.m_rangeWeaponName);
    pickUpRangedWeaponStateUpdate();
}

// -------------------------------------------------------------- messages

void aStandardHero::onActivate()
{
    aHeroBase::onActivate();
    kABCHeap& heap = getHeap();
    aStandardHero* self = this;
    // Messages are registered under these strings, so a string has to match what senders use even
    // if the method behind it is renamed.
    const auto reg = [this](const char* name, const ktMessageFunc& function)
    { registerMessage(kToken(name), function); };
    reg("se_setWeaponDrawnStatus", ktMessageFunc(self, &aStandardHero::se_setWeaponDrawnStatus, heap));
    reg("se_toggleWeaponDrawnStatus", ktMessageFunc(self, &aStandardHero::se_toggleWeaponDrawnStatus, heap));
    reg("se_faceRangedTarget", ktMessageFunc(self, &aStandardHero::se_faceRangedTarget, heap));
    reg("se_performRunAndShoot", ktMessageFunc(self, &aStandardHero::se_performRunAndShoot, heap));
    reg("se_cancelAutoFire", ktMessageFunc(self, &aStandardHero::se_cancelAutoFire, heap));
    reg("se_dropRangedWeapon", ktMessageFunc(self, &aStandardHero::se_dropRangedWeapon, heap));
    reg("se_useStrafeMovement", ktMessageFunc(self, &aStandardHero::se_useStrafeMovement, heap));
    reg("se_allowTraceActivation", ktMessageFunc(self, &aStandardHero::se_allowTraceActivation, heap));
    reg("controller_setAutoAimHoldTarget",
        ktMessageFunc(self, &aStandardHero::controller_setAutoAimHoldTarget, heap));
}

// A melee weapon still growing counts as drawn and is put away again; one still shrinking comes
// back out.
void aStandardHero::se_toggleWeaponDrawnStatus(const kToken& weapon)
{
    bool drawn = false;
    if (weapon == MELEE_WEAPON)
        drawn = m_poweredWeapon.isDrawn();
    else if (weapon == RANGED_WEAPON)
        drawn = m_rangedWeapon && m_rangedWeapon->isVisible();
    doWeaponDrawing(weapon, !drawn);
}

void aStandardHero::se_faceRangedTarget()
{
    if (m_heroController)
        m_heroController->requestFaceRangedTarget();
}

void aStandardHero::se_performRunAndShoot(bool on)
{
    m_runAndShoot = on;
    // Set for both values: off asks for a single try, while on is repeated by the tick as long as
    // m_runAndShoot holds.
    m_shootNow = true;
    if (m_rangedWeapon && on)
    {
        m_rangedWeapon->setAutoFire(true);
        // An old cancel request would otherwise end the new auto fire at the next tick.
        m_cancelAutoFireRequested = false;
    }
}

void aStandardHero::se_useStrafeMovement(bool on)
{
    if (m_heroController)
        m_heroController->useStrafeMovement(on);
}

void aStandardHero::controller_setAutoAimHoldTarget(bool hold)
{
    m_autoAim.setHoldTarget(hold);
    // The hold reaches the aim in any case, but strafing is announced only while the hero has a
    // gun.
    if (m_rangedWeapon)
        broadcastStrafing(hold);
}
