// The standard hero: its default gun and guns picked up (more ammunition for
// the same gun, replacement otherwise, a pickup left only for a picked-up
// gun), disarming hits, the drop 0.75 s after the last shot, single shots and
// run-and-shoot, drawing, strafing news, melee power levels, the fall-dead
// flag of an instant kill in the air, friendly-fire ids and snapshots with a
// gun.
#include <gtest/gtest.h>

#include "aHeroSystem_HeroSupport.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerMemento.h"

namespace
{
using herotest::g_calls;
using Lines = std::vector<std::string>;

const std::map<std::string, std::string> STANDARD_WITH_DEFAULT_GUN = {
    {"hasDefaultRangedWeapon", "bool hasDefaultRangedWeapon = true;\n" + herotest::gunItems("Pea")}};

class StandardHero : public herotest::HeroFixture
{
protected:
    void makeStandard(const std::map<std::string, std::string>& replace = STANDARD_WITH_DEFAULT_GUN)
    {
        makeHero(replace, "aStandardHero");
        standard = static_cast<aStandardHero*>(hero);
        pickupType = manager.loadArchetype(kToken("BlasterPickup"));
        ASSERT_NE(pickupType, nullptr);
    }
    void pickUp(const aRangedWeaponData& data, std::int32_t ammo)
    {
        standard->youPickedUpRangedWeapon(data, ammo, *pickupType, kToken("BlasterPickup"));
        // The gun fires from its model's muzzle, so its model must have loaded.
        if (aRangedWeapon* gun = standard->getRangedWeapon(); gun && gun->getModel())
        {
            ASSERT_TRUE(activate(*gun->getModel()));
        }
    }
    const aRangedWeapon& gun() const { return *standard->getRangedWeapon(); }
    const char* gunName() const { return gun().getData()->getWeaponName().str(); }
    void frame(float seconds = 1.0f / 60.0f) { standard->tick(seconds); }

    aStandardHero* standard = nullptr;
    kGameObjectArchetype* pickupType = nullptr;
};

template <class... T> kMessageVariantArray standardArgs(const T&... values)
{
    kMessageVariantArray a;
    (a.add(values), ...);
    return a;
}

TEST_F(StandardHero, StartsWithItsDefaultGunAndItsVariables)
{
    makeStandard();
    ASSERT_TRUE(standard->hasRangeWeapon());
    EXPECT_TRUE(standard->holdsDefaultWeapon());
    EXPECT_STREQ(gunName(), "Pea");
    EXPECT_EQ(gun().getCurrentAmmo(), -1);
    for (const char* name : {"hasRangedWeapon", "canRunAndShoot", "rangedWeaponAutomatic",
                             "rangedWeaponCooldownComplete", "rangedWeaponHasAmmo"})
        EXPECT_TRUE(variableOf<bool>(name)) << name;
    fresh();
    makeStandard({});
    EXPECT_FALSE(standard->hasRangeWeapon());
    EXPECT_FALSE(variableOf<bool>("hasRangedWeapon"));
    EXPECT_EQ(standard->getThunk("aiRangedWeaponOwner") >= 0, true);
    EXPECT_EQ(standard->getThunk("aiComboPerformer") >= 0, true);
    EXPECT_EQ(standard->getThunk("aiSomethingElse"), -1);
}

TEST_F(StandardHero, APickedUpGunReplacesTheDefaultOrAddsAmmunitionToItsTwin)
{
    makeStandard();
    pickUp(*blaster, 10);
    EXPECT_FALSE(standard->holdsDefaultWeapon());
    EXPECT_STREQ(gunName(), "Blaster");
    EXPECT_EQ(gun().getCurrentAmmo(), 10);
    EXPECT_FALSE(gun().isVisible());
    EXPECT_EQ(events("RANGED_WEAPON_ACQUIRED"), 1);
    EXPECT_EQ(callsStarting("cue"), (Lines{"cue CueGun"}));
    // The default gun leaves no pickup.
    EXPECT_EQ(countOf("BlasterPickup"), 0);
    // The same gun with ammunition left only takes more.
    const aRangedWeapon* held = standard->getRangedWeapon();
    g_calls.clear();
    pickUp(*blaster, 5);
    EXPECT_EQ(standard->getRangedWeapon(), held);
    EXPECT_EQ(gun().getCurrentAmmo(), 15);
    EXPECT_EQ(events("RANGED_WEAPON_ACQUIRED"), 1);
    EXPECT_TRUE(callsStarting("cue").empty());
    // Another gun replaces it and leaves a pickup of the old one.
    pickUp(*zapper, 4);
    EXPECT_STREQ(gunName(), "Zapper");
    EXPECT_EQ(countOf("BlasterPickup"), 1);
    EXPECT_EQ(events("RANGED_WEAPON_ACQUIRED"), 2);
    // The default gun and the Blaster were both discarded.
    EXPECT_EQ(events("RANGED_WEAPON_DISCARDED"), 2);
}

TEST_F(StandardHero, AnEmptyTwinIsReplaced)
{
    makeStandard();
    pickUp(*blaster, 1);
    standard->getRangedWeapon()->shoot();
    ASSERT_EQ(gun().getCurrentAmmo(), 0);
    // The new gun may reuse the old one's memory, so the replacement shows in
    // its acquisition, not in its address.
    const std::int32_t acquired = events("RANGED_WEAPON_ACQUIRED");
    pickUp(*blaster, 6);
    EXPECT_EQ(events("RANGED_WEAPON_ACQUIRED"), acquired + 1);
    EXPECT_EQ(gun().getCurrentAmmo(), 6);
    EXPECT_EQ(countOf("BlasterPickup"), 1);
}

TEST_F(StandardHero, ADisarmingHitDropsOnlyAPickedUpGun)
{
    makeStandard();
    const aRangedWeapon* pea = standard->getRangedWeapon();
    const aDamageMask disarms = aDamageMask::fromName(kToken("DisarmsRanged"));
    standard->sufferDamage(7, disarms, kVectorF3(1, 0, 0), 1.0f, -1, false);
    EXPECT_EQ(standard->getRangedWeapon(), pea);
    pickUp(*blaster, 10);
    standard->sufferDamage(7, disarms, kVectorF3(1, 0, 0), 1.0f, -1, false);
    EXPECT_TRUE(standard->holdsDefaultWeapon());
    EXPECT_STREQ(gunName(), "Pea");
    EXPECT_EQ(countOf("BlasterPickup"), 1);
    // Once as the Blaster replaced the default gun, once as it went.
    EXPECT_EQ(callsStarting("level message_playerStrafing"),
              (Lines(2, "level message_playerStrafing 1 false")));
    // An ordinary hit keeps a picked-up gun.
    pickUp(*blaster, 10);
    standard->sufferDamage(7, aDamageMask(), kVectorF3(1, 0, 0), 1.0f, -1, false);
    EXPECT_STREQ(gunName(), "Blaster");
}

TEST_F(StandardHero, ASpentGunGoesThreeQuartersOfASecondAfterItsLastShot)
{
    makeStandard();
    pickUp(*blaster, 10);
    standard->rangedWeaponAmmoSpent();
    EXPECT_FLOAT_EQ(standard->getWeaponDropTimer(), 0.75f);
    frame(0.5f);
    // A further report restarts the wait.
    standard->rangedWeaponAmmoSpent();
    frame(0.5f);
    EXPECT_STREQ(gunName(), "Blaster");
    frame(0.3f);
    EXPECT_TRUE(standard->holdsDefaultWeapon());
    EXPECT_STREQ(gunName(), "Pea");
    EXPECT_FLOAT_EQ(standard->getWeaponDropTimer(), 0.0f);
    EXPECT_EQ(countOf("BlasterPickup"), 1);
}

TEST_F(StandardHero, RunAndShootFiresEveryFrameUntilCancelled)
{
    makeStandard();
    pickUp(*blaster, 20);
    // Off: one shot at the next frame.
    EXPECT_TRUE(sendHero("se_performRunAndShoot", standardArgs(false)));
    frame();
    frame();
    EXPECT_EQ(gun().getCurrentAmmo(), 19);
    EXPECT_EQ(countOf("Bolt"), 1);
    // On: a shot every frame, automatic fire on, until cancelled.
    EXPECT_TRUE(sendHero("se_performRunAndShoot", standardArgs(true)));
    EXPECT_TRUE(gun().isAutoFiring());
    frame();
    frame();
    frame();
    EXPECT_EQ(gun().getCurrentAmmo(), 16);
    EXPECT_TRUE(sendHero("se_cancelAutoFire"));
    frame();
    frame();
    EXPECT_EQ(gun().getCurrentAmmo(), 16);
    EXPECT_FALSE(gun().isAutoFiring());
    EXPECT_FALSE(standard->isRunningAndShooting());
    EXPECT_EQ(countOf("Bolt"), 4);
}

TEST_F(StandardHero, ALastShotFiresNothingMoreAndStartsTheDrop)
{
    makeStandard();
    pickUp(*blaster, 1);
    sendHero("se_performRunAndShoot", standardArgs(false));
    frame();
    EXPECT_EQ(gun().getCurrentAmmo(), 0);
    EXPECT_FALSE(variableOf<bool>("rangedWeaponHasAmmo"));
    EXPECT_FLOAT_EQ(standard->getWeaponDropTimer(), 0.75f);
    sendHero("se_performRunAndShoot", standardArgs(false));
    frame();
    EXPECT_EQ(countOf("Bolt"), 1);
}

TEST_F(StandardHero, DrawingTogglingAndStrafingNews)
{
    makeStandard();
    EXPECT_TRUE(sendHero("se_toggleWeaponDrawnStatus", standardArgs(kToken("RANGED_WEAPON"))));
    EXPECT_TRUE(gun().isVisible());
    EXPECT_TRUE(standard->getAutoAim().isAutomaticRefresh());
    sendHero("se_toggleWeaponDrawnStatus", standardArgs(kToken("RANGED_WEAPON")));
    EXPECT_FALSE(gun().isVisible());
    sendHero("se_setWeaponDrawnStatus", standardArgs(kToken("MELEE_WEAPON"), true));
    EXPECT_TRUE(standard->getPoweredWeapon().isDrawn());
    sendHero("se_toggleWeaponDrawnStatus", standardArgs(kToken("MELEE_WEAPON")));
    EXPECT_FALSE(standard->getPoweredWeapon().isDrawn());
    sendHero("se_setWeaponDrawnStatus", standardArgs(kToken("RANGED_WEAPON"), true));
    standard->onScriptedSequenceStart();
    EXPECT_FALSE(gun().isVisible());
    g_calls.clear();
    EXPECT_TRUE(sendHero("controller_setAutoAimHoldTarget", standardArgs(true)));
    EXPECT_TRUE(standard->getAutoAim().isHoldingTarget());
    EXPECT_EQ(callsStarting("level"), (Lines{"level message_playerStrafing 1 true"}));
}

TEST_F(StandardHero, PowerLevelsSwitchTheMeleeMultipliersAndShowTheirEffect)
{
    makeStandard();
    standard->setHappySuperPower(15, 2);
    EXPECT_EQ(variableOf<std::int32_t>("powerLevel"), 2);
    EXPECT_EQ(callsStarting("multiplier"),
              (Lines{"multiplier MeleePowerLevel2 off", "multiplier MeleePowerLevel3 off",
                     "multiplier MeleePowerLevel2 on"}));
    // Rising to level 3 through points attaches the level's effect (the
    // level has its archetype loaded).
    ASSERT_NE(manager.loadArchetype(kToken("PowerUpEffectLevel3")), nullptr);
    g_calls.clear();
    standard->getPowerUp().modifyPowerPointCount(10, *standard);
    frame();
    EXPECT_EQ(standard->getPowerUp().getPowerLevel(), 3);
    EXPECT_EQ(countOf("PowerUpEffectLevel3"), 1);
    EXPECT_EQ(callsStarting("multiplier MeleePowerLevel3 on"), (Lines{"multiplier MeleePowerLevel3 on"}));
}

// Killed outright, the hero tells its state machine to fall dead only when
// it counts as in the air (its debounced ground contact), which the state
// machine's data then follows.
TEST_F(StandardHero, KilledOutrightInTheAirItIsFlaggedToFallDead)
{
    for (const bool grounded : {true, false})
    {
        SCOPED_TRACE(grounded ? "on the ground" : "in the air");
        fresh();
        makeStandard();
        standard->setOfficialGroundContactStatus(grounded);
        EXPECT_FALSE(variableOf<bool>("fallWhenDeadInAir"));
        standard->onInstantKill(0);
        EXPECT_TRUE(standard->isDead());
        EXPECT_EQ(variableOf<bool>("fallWhenDeadInAir"), !grounded);
    }
}

TEST_F(StandardHero, ItsProjectilesSpareItselfAndOtherPlayersWithoutFriendlyFire)
{
    makeStandard();
    EXPECT_EQ(standard->getNoHitIds().getCount(), 1);
    EXPECT_EQ(standard->getNoHitIds()[0], standard->getID());
    kGameObject* other = manager.getGameObject(kToken("Ledge"));
    heroLevel.registerPlayerObject(*other);
    standard->setVulnerableToFriendlyFire(false);
    EXPECT_EQ(standard->getNoHitIds().getCount(), 2);
    // Its aim never picks what its shots spare.
    EXPECT_TRUE(standard->getAutoAim().getExcludedIds() == standard->getNoHitIds());
    standard->setVulnerableToFriendlyFire(true);
    EXPECT_EQ(standard->getNoHitIds().getCount(), 1);
    EXPECT_TRUE(standard->getAutoAim().getExcludedIds() == standard->getNoHitIds());
    heroLevel.deregisterPlayerObject(*other);
}

TEST_F(StandardHero, ASnapshotKeepsAPickedUpGunWithAmmunition)
{
    makeStandard();
    pickUp(*blaster, 12);
    aPlayerMemento memento;
    standard->scribeMemento(memento, true);
    EXPECT_TRUE(memento.hasRangeWeapon());
    std::int32_t ammo = 0;
    kToken name;
    memento.getRangeWeaponData(ammo, name);
    EXPECT_EQ(ammo, 12);
    EXPECT_STREQ(name.str(), "Blaster");
    // Saving reset the hero: the default gun is back.
    EXPECT_TRUE(standard->holdsDefaultWeapon());
    const std::int32_t loads = pickupType->getLoadCount();
    standard->scribeMemento(memento, false);
    EXPECT_STREQ(gunName(), "Blaster");
    EXPECT_EQ(gun().getCurrentAmmo(), 12);
    EXPECT_FALSE(standard->holdsDefaultWeapon());
    // The snapshot's hold is handed to the new gun.
    EXPECT_EQ(pickupType->getLoadCount(), loads);
    // A default gun is not kept.
    aPlayerMemento plain;
    fresh();
    makeStandard();
    standard->scribeMemento(plain, true);
    EXPECT_FALSE(plain.hasRangeWeapon());
}
} // namespace
