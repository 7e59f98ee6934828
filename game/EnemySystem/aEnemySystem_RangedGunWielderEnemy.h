#pragma once
// aRangedGunWielderEnemy: an enemy holding a gun like the heroes' (one that
// never runs dry), placed at its "WeaponNode" bone and hidden when it dies.
// It fires in shooting cycles that its state machine starts (can shoot for
// the cycle's length, then a pause) or, when told, automatically every
// tick, always limited by the gun's cool-down; every shot kicks it back
// along its own +Y. Its shooting and combat-idle animations are drawn at
// random from named animation sets.
// aRangedGunWielderEnemyArchetype: the enemy's items, the gun's data from
// the same record, the step-in threshold and the animation sets, each a
// text "set: animation, animation, ...".
#include "game/EnemySystem/aEnemySystem_Enemy.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeapon.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"

class aRangedGunWielderEnemyArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    using tAnimationSets = ktArrayMap<kToken, ktArray<kToken>>;
    static const char* const ERROR_SET_NAME;
    static const char* const ERROR_SET_COLON;
    static const char* const ERROR_SET_ANIMATION;
    static const char* const ERROR_SET_TRAILING;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;
    // One definition text into sets (a set named again collects the names
    // of both); false with err set when the text is malformed.
    static bool parseAnimationSet(const kToken& text, tAnimationSets& sets, kString& err);
    // A random animation of the set: index min(floor(n * r / 32767), n - 1)
    // for a random r in 0..32767; false when there is no such set.
    bool getAnimationFromSet(const kToken& set, kToken& name) const;

    const aRangedWeaponData& getWeaponData() const { return m_weaponData; }
    const tAnimationSets& getAnimationSets() const { return m_animationSets; }
    float getStepInThreshold() const { return m_stepInThreshold; }

private:
    aRangedWeaponData m_weaponData;
    bool m_weaponDataRead = false;
    tAnimationSets m_animationSets;
    float m_stepInThreshold = 0.0f;
};
void registerFactory_aRangedGunWielderEnemyArchetype();

class aRangedGunWielderEnemy : public aEnemy, public aiRangedWeaponOwner
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken WEAPON_NODE;
    static const char* const ERROR_WEAPON;

    aRangedGunWielderEnemy() = default;
    ~aRangedGunWielderEnemy() override = default;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    void tick(float seconds) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void doProcessResetMessage(bool keep) override;
    void performRangedAttack() override;
    void shoot() override;

    // The gun tells its holder nothing that matters to an enemy.
    void youPickedUpRangedWeapon(const aRangedWeaponData&, std::int32_t, const kGameObjectArchetype&,
                                 const kToken&) override
    {
    }
    void rangedWeaponCoolDownStateModified() override {}
    void rangedWeaponAmmoSpent() override {}
    void projectileAttaching(bool) override {}

    const aRangedGunWielderEnemyArchetype& getArchetype() const
    {
        return *static_cast<const aRangedGunWielderEnemyArchetype*>(kGameObject::getArchetype());
    }
    void reset();

    // What tests read.
    aRangedWeapon& getGun() { return m_gun; }
    bool isAutomaticFire() const { return m_automaticFire; }
    bool canShoot() const { return m_canShoot; }
    bool isShootTimerActive() const { return m_shootTimerActive; }
    float getShootTimer() const { return m_shootTimer; }

    // Message handlers.
    void onSelectShootingAnimation() { selectAnimation(m_shootAnimationSet); }
    void onSelectCombatIdleAnimation() { selectAnimation(m_combatIdleAnimationSet); }
    void onStartShootingTimer();
    void onSetShootTimerActive(bool active) { m_shootTimerActive = active; }
    void onSetAutomaticFire(bool on);

private:
    void selectAnimation(const kToken& set);

    aRangedWeapon m_gun;
    float m_timeBetweenShootCycles = 0.0f;
    float m_shootCycleDuration = 0.0f;
    float m_shootAtPlayerDistance = 0.0f;
    float m_jumpBackFromPlayerDistance = 0.0f;
    kToken m_shootAnimationSet;
    kToken m_combatIdleAnimationSet;
    kToken m_jumpBackAnimation;
    bool m_automaticFire = false;
    bool m_canShoot = true;
    bool m_shootTimerActive = true;
    float m_shootTimer = 0.0f;
};
