#pragma once
// aStandardHero: the hero with weapons, base of every story hero and its
// battle variant. On top of the hero base it carries a powered melee weapon,
// an optional ranged weapon (its type's default one, or one picked up) and an
// auto-aim component. It keeps the state-engine variables that describe the
// ranged weapon, picks weapons up and drops them (a spent weapon goes 0.75 s
// after its last shot and the default one returns), shoots single shots and
// run-and-shoot automatic fire through the avatar's projectile firing, tells
// the other players when it strafes and shows its melee power level. Its
// aim never picks what its shots must not hit.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponent.h"
#include "game/EnemySystem/aEnemySystem_ComboPerformer.h"
#include "game/HeroSystem/aHeroSystem_HeroBase.h"
#include "game/HeroSystem/aHeroSystem_PoweredWeapon.h"
#include "game/HeroSystem/aHeroSystem_StandardHeroArchetype.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"

class aRangedWeapon;

class aStandardHero : public aHeroBase, public aiRangedWeaponOwner, public aiComboPerformer
{
public:
    static const kTypeInfo s_typeinfo;

    static const kToken MELEE_POWER_UP_EVENT, RANGED_WEAPON_DISCARDED_EVENT, RANGED_WEAPON_ACQUIRED_EVENT,
        DROP_HEAVY_OBJECT_EVENT;
    static const kToken HAS_RANGED_WEAPON_BOOL, CAN_RUN_AND_SHOOT_BOOL, RANGED_WEAPON_AUTOMATIC_BOOL,
        RANGED_WEAPON_COOLDOWN_COMPLETE_BOOL, RANGED_WEAPON_HAS_AMMO_BOOL, PROJECTILE_ATTACHED_BOOL,
        FALL_WHEN_DEAD_IN_AIR_BOOL;
    static const kToken POWER_LEVEL_INT;
    static const kToken MELEE_WEAPON, RANGED_WEAPON;
    static const kToken POWER_UP_EFFECT_LEVEL_2, POWER_UP_EFFECT_LEVEL_3;
    static const kToken MELEE_POWER_LEVEL_2, MELEE_POWER_LEVEL_3;
    static const kToken DISARMS_RANGED_DAMAGE_TYPE;
    static const kToken FUNCNAME_MESSAGE_PLAYER_STRAFING;
    static const kToken ANIM_NODE;
    static const char* const MELEE_WEAPON_ERROR;
    // Seconds between the last shot of a picked-up weapon and its drop.
    static constexpr float WEAPON_DROP_DELAY = 0.75f;

    aStandardHero() = default;
    ~aStandardHero() override;

    // kGameObject, aAvatar, aPlayer and aHeroBase.
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    void tick(float seconds) override;
    void onScriptedSequenceStart() override;
    void onScriptedSequenceEnd() override { aHeroBase::onScriptedSequenceEnd(); }
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;
    void onDeactivate() override { aHeroBase::onDeactivate(); }
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& error) override;
    void onPostCreate(const kGameObjectRecord& record, kString& err) override;
    void doProcessResetMessage(bool keep) override;
    void sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& direction,
                      float damage, std::int32_t bodyPart, bool invulnerable) override;
    void sufferDeath(std::int32_t damageMask) override;
    void onInstantKill(std::int32_t damageMask) override;
    void shoot() override;
    void performRangedAttack() override;
    void onFriendlyFireOptionChange() override;
    void doScribeMemento(aPlayerMemento& memento, bool save) override;
    bool hasRangeWeapon() const override { return m_rangedWeapon != nullptr; }
    void getRangeWeaponData(std::int32_t& ammo, kToken& name) const override;
    void setCheatUnlimitedAmmo(bool on) override;
    bool hasCheatUnlimitedAmmo() const { return m_cheatUnlimitedAmmo; }
    void setHappySuperPower(std::int32_t points, std::int32_t level) override;
    bool canPickUpHeavyObject(const aiThrowableObject&) override { return true; }
    void onPowerLevelChange(std::int32_t change) override;

    // The standard hero's own, in slot order; the next five are also
    // aiRangedWeaponOwner's, the two after them aiComboPerformer's.
    virtual bool isPowerUp() const { return true; }
    void youPickedUpRangedWeapon(const aRangedWeaponData& data, std::int32_t ammo,
                                 const kGameObjectArchetype& archetype, const kToken& name) override;
    void rangedWeaponCoolDownStateModified() override;
    void rangedWeaponAmmoSpent() override;
    void projectileAttaching(bool attached) override { setVariable(PROJECTILE_ATTACHED_BOOL, attached); }
    bool shouldYouAutomaticallyAquireRangedWeapon(const kToken& name) override;
    float getComboStackWindowTime() const override { return getArchetype().getComboStackingWindowTime(); }
    void executeShootingDeath(const kToken& projectile, const kGameObject& victim) override;
    virtual void doWeaponDrawing(const kToken& weapon, bool drawn);

    // keep true: the soft reset, which keeps the weapon it holds.
    void reset(bool keep);
    void dropRangedWeapon(bool thrown, const kVectorF3& direction);
    void returnToDefaultWeapon(bool thrown, const kVectorF3& direction);
    bool createDefaultRangedWeapon();
    bool createHerosRangedWeapon(const aRangedWeaponData& data, std::int32_t ammo,
                                 const kGameObjectArchetype& archetype, const kToken& name);
    void pickUpRangedWeaponStateUpdate();
    void doMeleeWeaponPowerLevelChange();
    const aStandardHeroArchetype& getArchetype() const
    {
        return *static_cast<const aStandardHeroArchetype*>(kGameObject::getArchetype());
    }

    aRangedWeapon* getRangedWeapon() const { return m_rangedWeapon; }
    aPoweredWeapon& getPoweredWeapon() { return m_poweredWeapon; }
    aAutoAimComponent& getAutoAim() { return m_autoAim; }
    const ktArray<std::int32_t>& getNoHitIds() const { return m_noHitIds; }
    bool isShootingNow() const { return m_shootNow; }
    bool isRunningAndShooting() const { return m_runAndShoot; }
    float getWeaponDropTimer() const { return m_weaponDropTimer; }
    bool holdsDefaultWeapon() const { return m_holdsDefaultWeapon; }

protected:
    kTransform getWeaponTransform();
    void broadcastStrafing(bool strafing) const;
    void deleteRangedWeapon();

    // The standard hero's message handlers.
    void se_setWeaponDrawnStatus(const kToken& weapon, bool drawn) { doWeaponDrawing(weapon, drawn); }
    void se_toggleWeaponDrawnStatus(const kToken& weapon);
    void se_faceRangedTarget();
    void se_performRunAndShoot(bool on);
    void se_cancelAutoFire() { m_cancelAutoFireRequested = m_runAndShoot; }
    void se_dropRangedWeapon(bool thrown, const kVectorF3& direction) { dropRangedWeapon(thrown, direction); }
    void se_useStrafeMovement(bool on);
    void se_allowTraceActivation(bool on) { m_visuals.setTraceActive(on); }
    void controller_setAutoAimHoldTarget(bool hold);

    aPoweredWeapon m_poweredWeapon;
    aRangedWeapon* m_rangedWeapon = nullptr;
    aAutoAimComponent m_autoAim;
    ktArray<std::int32_t> m_noHitIds;
    bool m_shootNow = false;
    bool m_runAndShoot = false;
    bool m_cancelAutoFireRequested = false;
    float m_weaponDropTimer = 0.0f;
    bool m_cheatUnlimitedAmmo = false;
    bool m_holdsDefaultWeapon = false;
};
