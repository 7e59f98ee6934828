// The gun's data (its items, the per-holder models, the errors) and the
// held gun: ammunition limits, cool-down, the last shot, automatic fire,
// drawing and holstering, the tilt away from a wall and dropping it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "support/kTestSupport_ArchetypeError.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/Math/kMath.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeapon.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"
#include "tests/game/ProjectileSystem/aProjectileSystem_RangedSupport.h"

using namespace rangedtest;

namespace
{
// A pickup that records the ammunition a dropped gun hands it.
class kTestPickup : public objtest::kTestThing, public aiRangedWeaponPickup
{
public:
    // Matches on the text of the name, not its address. The pickup interface is the second base,
    // so it does not sit at the start of the object and its offset must be reported; any other
    // name yields -1.
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == aiRangedWeaponPickup::INTERFACE_NAME
                   ? interfaceOffset<aiRangedWeaponPickup>(this)
                   : -1;
    }
    void updatePickupAmmo(std::int32_t ammo) override { s_ammo.push_back(ammo); }
    void bouncePickup(const kVectorF3&) override {}
    // Static, so a test can read the counts without a pointer to the spawned object. It outlives
    // each fixture, which is why SetUp empties it.
    static inline std::vector<std::int32_t> s_ammo;
};

// Builds a kTestPickup in place of the plain test object. SetUp must register its factory before a
// "Pickup" record is loaded.
class kTestPickupArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<kTestPickup>(record, err);
    }
};
TESSAN_DEFINE_TYPEINFO(kTestPickupArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(kTestPickupArchetype, objtest::kTestThingArchetype)

class Guns : public RangedFixture
{
protected:
    void SetUp() override
    {
        RangedFixture::SetUp();
        registerFactory_kTestPickupArchetype();
        kTestPickup::s_ammo.clear();
        ASSERT_TRUE(mountRangedDisc());
        for (const char* cue : {"Fire", "Click", "Hum", "Rattle", "SpinUp", "SpinDown"})
            audio.cues.insert(cue);
    }
    // The gun was initialised from *data and owner, so it goes first. Left to the destructor,
    // owner would be destroyed before gun, because members die in reverse order of declaration.
    // Resetting empty pointers is harmless, so this also works in tests that never hold a gun.
    void TearDown() override
    {
        gun.reset();
        data.reset();
        RangedFixture::TearDown();
    }
    // The data of a gun kind with those changes; error holds the failure.
    bool load(const std::map<std::string, std::string>& changes = {})
    {
        // Writes both records each time, so a test that drops a gun finds "Pickup" without further
        // set-up. A change with empty text leaves the item out of the record, while a pair of
        // quotes keeps the item with an empty value.
        setDDFs({{"Gun", gunDDF(changes)}, {"Pickup", objtest::ddfText("kTestPickup")}});
        kString err;
        const kArchetypeRecord* record = records->loadArchetype(kToken("Gun"), err);
        EXPECT_NE(record, nullptr) << err.c_str();
        data = std::make_unique<aRangedWeaponData>();
        // Cleared before each attempt so that an old message cannot pass for a new one. When the
        // record itself is missing, load returns false and error stays empty.
        error = "";
        return record && data->initialise(*record, rangedLevel, error);
    }
    // A gun of the loaded kind in the hand of holder.
    bool hold(std::int32_t ammo, const char* holder = "Plimm", const kTransform& at = kTransform())
    {
        // Needs a successful load first, since *data is dereferenced. Each call replaces the gun
        // but keeps the same owner, so owner.calls goes on growing across calls within a test.
        gun = std::make_unique<aRangedWeapon>();
        return gun->initialise(ammo, at, *data, owner, *world, kToken(holder));
    }
    // The sound calls since the last look (volumes and transforms left out).
    std::vector<std::string> sounds()
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can only match at the start, so this keeps lines
        // that begin with the word. A bare call to sounds() serves to discard what was logged so
        // far.
        for (const std::string& line : audio.take())
            if (line.rfind("play ", 0) == 0 || line.rfind("stop ", 0) == 0)
                out.push_back(line);
        return out;
    }

    std::unique_ptr<aRangedWeaponData> data;
    std::unique_ptr<aRangedWeapon> gun;
    tRecordingWeaponOwner owner;
    kString error;
};

TEST_F(Guns, TheDataReadsItsItemsAndModels)
{
    ASSERT_TRUE(load()) << error.c_str();
    EXPECT_EQ(data->getProjectileNames().getCount(), 1);
    EXPECT_EQ(data->getProjectileNames()[0], kToken("Bullet"));
    EXPECT_FLOAT_EQ(data->getCoolDownTime(), 0.5f);
    EXPECT_FLOAT_EQ(data->getKickBackDurationFactor(), 0.25f);
    EXPECT_FLOAT_EQ(data->getKickBackSpeedScale(), 4.0f);
    EXPECT_TRUE(data->canRunAndFire());
    EXPECT_EQ(data->getWeaponName(), kToken("Blaster"));
    EXPECT_EQ(data->getRapidFireStopCue(), kToken("SpinDown"));
    ASSERT_NE(data->getDefaultMesh(), nullptr);
    // Plimm has no override and falls back to the default mesh, while Ruko gets its own. The null
    // check below keeps a missing mesh from passing as merely different.
    EXPECT_EQ(data->getPropElement(kToken("Plimm")), data->getDefaultMesh());
    EXPECT_NE(data->getPropElement(kToken("Ruko")), data->getDefaultMesh());
    EXPECT_NE(data->getPropElement(kToken("Ruko")), nullptr);
}

TEST_F(Guns, TheDataNamesWhatIsWrong)
{
    // Each row pairs one changed item with the message it must produce. A missing item and an
    // empty one fail differently, as the two defaultMesh rows show. In the last overrideMeshes row
    // a valid Plimm entry does not save the list from the broken Ruko one.
    const std::vector<std::pair<std::map<std::string, std::string>, std::string>> cases = {
        {{{"coolDownTime", ""}}, "Could not get item: coolDownTime"},
        {{{"defaultMesh", ""}}, "Could not get item: defaultMesh"},
        {{{"defaultMesh", "\"\""}}, "Failed to create mesh for ranged weapon data."},
        {{{"overrideMeshes", ""}}, "Could not get item: overrideMeshes"},
        {{{"overrideMeshes", "{\"Ruko BARE.XML\"}"}},
         "Failed to read in and create the override meshes for ranged weapon data"},
        {{{"overrideMeshes", "{\"Plimm, GUN.XML\", \"Ruko,\"}"}},
         "Failed to read in and create the override meshes for ranged weapon data"},
        {{{"weaponName", "\"\""}}, "A non empty weapon name must be entered."},
        {{{"rapidFireLoopFadeTime", ""}}, "Could not get item: rapidFireLoopFadeTime"},
    };
    for (const auto& [changes, message] : cases)
    {
        EXPECT_FALSE(load(changes)) << message;
        EXPECT_EQ(std::string(error.c_str()), archetypetest::itemError("Gun", message));
        // Run by hand so each row starts from a fresh fixture. Ending on SetUp leaves a live
        // fixture for the TearDown that the framework calls after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(Guns, OverrideMeshEntriesSplitAtTheComma)
{
    struct tCase
    {
        const char* entry;
        bool ok;
        const char* name;
        const char* path;
    };
    // A blank after the comma is optional and does not end up in the path. No comma, or nothing
    // behind it, is refused; the outputs are then not compared, so nothing is promised about them.
    for (const tCase& c : {tCase{"Ruko, GUNS\\RUKO.XML", true, "Ruko", "GUNS\\RUKO.XML"},
                           tCase{"Ruko,BARE.XML", true, "Ruko", "BARE.XML"},
                           tCase{"Ruko BARE.XML", false, "", ""}, tCase{"Ruko,", false, "", ""}})
    {
        kString name;
        kString path;
        EXPECT_EQ(aRangedWeaponData::parseOverrideMesh(kString(c.entry), name, path), c.ok) << c.entry;
        if (c.ok)
        {
            EXPECT_STREQ(name.c_str(), c.name);
            EXPECT_STREQ(path.c_str(), c.path);
        }
    }
}

TEST_F(Guns, AmmunitionIsCappedAndOnlyAPositiveCountIsRefilled)
{
    ASSERT_TRUE(load());
    // The cap applies to the starting count as well, not just to refills.
    ASSERT_TRUE(hold(12000));
    EXPECT_EQ(gun->getCurrentAmmo(), 9999);
    struct tCase
    {
        std::int32_t start;
        std::int32_t added;
        std::int32_t after;
    };
    constexpr std::int32_t HUGE_COUNT = std::numeric_limits<std::int32_t>::max();
    // 9995 + 10 would be 10005 and stops at 9999. 15 plus the largest int32 does not fit in 32
    // bits, so adding first and capping afterwards would overflow. Starting counts of 0 and -1
    // stay as they are whatever is added: an empty gun is not refilled, and an endless one must
    // not become a counted one.
    for (const tCase& c : {tCase{9995, 10, 9999}, tCase{5, 10, 15}, tCase{0, 10, 0}, tCase{-1, 10, -1},
                           tCase{15, HUGE_COUNT, 9999}, tCase{0, HUGE_COUNT, 0}, tCase{-1, HUGE_COUNT, -1}})
    {
        ASSERT_TRUE(hold(c.start));
        gun->addAmmo(c.added);
        EXPECT_EQ(gun->getCurrentAmmo(), c.after) << c.start << " + " << c.added;
    }
}

TEST_F(Guns, ANegativeCountFiresForeverAndIsNeverGreyed)
{
    // With no cool-down, five pulls in a row all fire without a tick between them.
    ASSERT_TRUE(load({{"coolDownTime", "0.0"}}));
    ASSERT_TRUE(hold(-1));
    for (int i = 0; i < 5; ++i)
        gun->shoot();
    // The count must stay at exactly -1 rather than run down to -6. The empty call list shows that
    // the owner heard neither "spent" nor "cooldown".
    EXPECT_EQ(gun->getCurrentAmmo(), -1);
    EXPECT_TRUE(gun->hasAmmo());
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(std::count(audio.log.begin(), audio.log.end(), "play Fire"), 5);
}

// coolDownTime 0.5: a pull 0.3 s later does nothing at all; the owner hears
// of the start and the end of each cool-down.
TEST_F(Guns, NothingWhileCoolingDown)
{
    ASSERT_TRUE(load());
    ASSERT_TRUE(hold(10));
    // Lets the start-up sounds happen and then discards them, so the later list holds only what
    // the pulls cause.
    gun->tick(0.0f);
    sounds();
    gun->shoot();
    EXPECT_EQ(owner.calls, std::vector<std::string>{"cooldown"});
    // 0.3 of 0.5 s has passed. The pull that follows costs no round and makes no sound, not even
    // the click of an empty gun.
    gun->tick(0.3f);
    gun->shoot();
    EXPECT_EQ(gun->getCurrentAmmo(), 9);
    EXPECT_EQ(sounds(), std::vector<std::string>{"play Fire"});
    // Brings the total to 0.5 s. The end of the cool-down is reported with the same "cooldown"
    // call as its start, so the owner must ask the gun which of the two it is.
    gun->tick(0.2f);
    EXPECT_TRUE(gun->isCooldownComplete());
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"cooldown", "cooldown"}));
    gun->shoot();
    EXPECT_EQ(gun->getCurrentAmmo(), 8);
    EXPECT_EQ(owner.calls.size(), 3u);
}

TEST_F(Guns, WithoutACoolDownTheOwnerIsNotTold)
{
    ASSERT_TRUE(load({{"coolDownTime", "0.0"}}));
    ASSERT_TRUE(hold(10));
    gun->shoot();
    gun->tick(0.1f);
    gun->shoot();
    EXPECT_EQ(gun->getCurrentAmmo(), 8);
    EXPECT_TRUE(owner.calls.empty());
}

// The last shot plays "Shoot" and the fire cue, greys the gun and tells the
// owner; the next pull only clicks.
TEST_F(Guns, TheLastShotGreysTheGun)
{
    ASSERT_TRUE(load({{"coolDownTime", "0.0"}}));
    ASSERT_TRUE(hold(1));
    ASSERT_TRUE(activate(*gun->getModel()));
    sounds();
    // Both logs are emptied after activation, so the sounds and colour changes found below come
    // from the shot itself.
    renderer.log.clear();
    gun->shoot();
    EXPECT_EQ(gun->getModel()->getCurrentAnimation(), kToken("Shoot"));
    EXPECT_EQ(sounds(), std::vector<std::string>{"play Fire"});
    EXPECT_EQ(owner.calls, std::vector<std::string>{"spent"});
    const bool greyed = std::any_of(renderer.log.begin(), renderer.log.end(),
                                    [](const std::string& line)
                                    { return line.find("setColour 1 0.2") != std::string::npos; });
    EXPECT_TRUE(greyed);
    // The count must stop at 0. One step further would be -1, which means endless ammunition.
    gun->shoot();
    EXPECT_EQ(sounds(), std::vector<std::string>{"play Click"});
    EXPECT_EQ(gun->getCurrentAmmo(), 0);
    EXPECT_FALSE(gun->hasAmmo());
}

TEST_F(Guns, UnlimitedAmmunitionNeverRunsDown)
{
    ASSERT_TRUE(load({{"coolDownTime", "0.0"}}));
    ASSERT_TRUE(hold(3));
    gun->setCheatUnlimitedAmmo(true);
    // Five pulls against three rounds: a gun that still counted would be empty by the end.
    for (int i = 0; i < 5; ++i)
        gun->shoot();
    EXPECT_EQ(gun->getCurrentAmmo(), 3);
}

// Switching automatic fire on twice starts the spin once; off spins down and
// gives track 0 back to the idle hum.
TEST_F(Guns, AutomaticFireSwitchesAnimationAndSounds)
{
    ASSERT_TRUE(load({{"isRapidFire", "true"}}));
    ASSERT_TRUE(hold(10));
    sounds();
    gun->setAutoFire(true);
    gun->setAutoFire(true);
    EXPECT_TRUE(gun->isAutoFiring());
    EXPECT_EQ(gun->getModel()->getCurrentAnimation(), kToken("Shoot"));
    EXPECT_TRUE(gun->getModel()->getCurrentParams().m_loop);
    // Counts single cues instead of comparing the whole list, because other sounds may start along
    // with the spin.
    const std::vector<std::string> on = sounds();
    EXPECT_EQ(std::count(on.begin(), on.end(), "play SpinUp"), 1);
    gun->setAutoFire(false);
    // The sounds are collected after this second has passed, so the list covers the switch-off and
    // whatever follows it; the test does not fix at which moment the hum returns.
    gun->tick(1.0f);
    const std::vector<std::string> off = sounds();
    EXPECT_EQ(std::count(off.begin(), off.end(), "play SpinDown"), 1);
    EXPECT_EQ(std::count(off.begin(), off.end(), "play Hum"), 1);
    EXPECT_EQ(gun->getModel()->getCurrentAnimation(), kToken("BeingHeld"));
}

// Drawing takes 0.2 s; holstering mid-growth shrinks from where it was.
TEST_F(Guns, DrawingAndHolsteringTakeAFifthOfASecond)
{
    ASSERT_TRUE(load());
    ASSERT_TRUE(hold(10));
    EXPECT_FALSE(gun->isVisible());
    gun->setVisible(true);
    // The model turns visible as soon as growth starts, not when it ends. It is never activated in
    // this test, so the flag is read from its pending properties.
    EXPECT_EQ(gun->getModel()->getPendingPropertyMask() & kInstance::PROPERTY_VISIBLE,
              kInstance::PROPERTY_VISIBLE);
    // 0.1 of 0.2 s gives half size. Shrinking starts from that 0.5 and loses 0.25 in each 0.05 s,
    // so the gun is hidden after 0.1 s instead of the full 0.2 s.
    gun->tick(0.1f);
    EXPECT_NEAR(gun->getScale(), 0.5f, 1e-6f);
    EXPECT_EQ(gun->getVisibility(), aRangedWeapon::VISIBILITY_GROWING);
    gun->setVisible(false);
    EXPECT_EQ(gun->getVisibility(), aRangedWeapon::VISIBILITY_SHRINKING);
    gun->tick(0.05f);
    EXPECT_NEAR(gun->getScale(), 0.25f, 1e-6f);
    gun->tick(0.05f);
    EXPECT_EQ(gun->getVisibility(), aRangedWeapon::VISIBILITY_HIDDEN);
    EXPECT_EQ(gun->getModel()->getPendingPropertyMask() & kInstance::PROPERTY_VISIBLE, 0u);
    gun->setVisible(true);
    // Longer than the 0.2 s needed, so the scale must stop at 1 instead of reaching 1.25.
    gun->tick(0.25f);
    EXPECT_EQ(gun->getVisibility(), aRangedWeapon::VISIBILITY_SHOWN);
    EXPECT_FLOAT_EQ(gun->getScale(), 1.0f);
}

// Against a wall 1.2 units ahead with a 2-unit gun the muzzle is lifted
// clear of it; stepping back lowers the gun at 2 pi radians a second.
TEST_F(Guns, TheGunTiltsUpAwayFromAWall)
{
    ASSERT_TRUE(load());
    const kTransform hand(kVectorF3(0.0f, 0.0f, 5.0f), 1.0f, kQuatF4());
    ASSERT_TRUE(hold(10, "Plimm", hand));
    ASSERT_TRUE(activate(*gun->getModel()));
    // The box's upper face lies at y = -2.2 + 1 = -1.2, and the gun points along negative y.
    // Untilted, its muzzle would be at -2, which is 0.8 inside the box.
    flat->box(kVectorF3(0.0f, -2.2f, 5.0f), kVectorF3(10.0f, 1.0f, 10.0f), flattest::mask("Wall"));
    gun->setVisible(true);
    // The gun is brought to full size before it is placed, so the tilt is measured for its whole
    // length.
    gun->tick(0.2f);
    gun->tick(1.0f / 60.0f);
    gun->setTransfrom(hand);
    const float lifted = gun->getTilt();
    // Clearing the face needs 2 * cos(tilt) to be at most 1.2, a tilt of about 0.93 radians; 0.5
    // is only a loose lower bound. The muzzle check below is the strict one.
    EXPECT_GT(lifted, 0.5f);
    const kTransform placed = gun->getModel()->getPendingTransform();
    const kVectorF3 muzzle = hand.getTranslate() + placed.getRotate().rotate(kVectorF3(0.0f, -2.0f, 0.0f));
    EXPECT_GE(muzzle.y, -1.2f - 1e-3f);
    // The height alone would also be satisfied by tilting the other way; a larger z shows that the
    // muzzle went up.
    EXPECT_GT(muzzle.z, 5.0f);

    const kTransform back(kVectorF3(0.0f, 10.0f, 5.0f), 1.0f, kQuatF4());
    // The time ticked here sets how far the next placement may lower the gun: 2 pi * 0.05 is about
    // 0.31 radians. The full second later would allow 6.28, so the tilt stops at 0.
    gun->tick(0.05f);
    gun->setTransfrom(back);
    EXPECT_NEAR(gun->getTilt(), std::max(0.0f, lifted - kMath::K_TWO_PI * 0.05f), 1e-5f);
    gun->tick(1.0f);
    gun->setTransfrom(back);
    EXPECT_EQ(gun->getTilt(), 0.0f);
}

TEST_F(Guns, TheMuzzleIsTheProjNodeBone)
{
    ASSERT_TRUE(load());
    ASSERT_TRUE(hold(10));
    kTransform muzzle;
    // Before the model is activated there is no muzzle to read, so callers must check the result
    // before using the transform.
    EXPECT_FALSE(gun->getProjectileNodeTransform(muzzle));
    ASSERT_TRUE(activate(*gun->getModel()));
    ASSERT_TRUE(gun->getProjectileNodeTransform(muzzle));
    EXPECT_NEAR(muzzle.y, -1.0f, 1e-5f);
}

TEST_F(Guns, OnlyAGunFromAPickupIsDropped)
{
    ASSERT_TRUE(load());
    ASSERT_EQ(initialiseLevel(), K_RESULT_SUCCEEDED);
    ASSERT_TRUE(hold(7));
    // A gun built without a pickup archetype has nothing to leave behind, and dropping it does
    // nothing.
    gun->spawnPickup(manager, kTransform());
    EXPECT_TRUE(kTestPickup::s_ammo.empty());
    const kGameObjectArchetype* pickup = manager.loadArchetype(kToken("Pickup"));
    ASSERT_NE(pickup, nullptr);
    // Read after the test's own load, so the one extra load further down belongs to the gun. The
    // gun holds it for its lifetime and gives it back when destroyed, which returns the count to
    // this value.
    const std::int32_t loads = pickup->getLoadCount();
    gun = std::make_unique<aRangedWeapon>(*pickup, kToken("Pickup"));
    ASSERT_TRUE(gun->initialise(7, kTransform(), *data, owner, *world, kToken("Plimm")));
    EXPECT_EQ(pickup->getLoadCount(), loads + 1);
    gun->spawnPickup(manager, kTransform());
    EXPECT_EQ(kTestPickup::s_ammo, std::vector<std::int32_t>{7});
    gun.reset();
    EXPECT_EQ(pickup->getLoadCount(), loads);
}
} // namespace
