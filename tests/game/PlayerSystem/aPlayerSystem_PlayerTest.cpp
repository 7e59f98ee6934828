// The player: its archetype's items, creation and registration with the
// level, pads, safe places, camera requests, carried movement, friendly
// fire, instant kills after falls, pickups, snapshots and the tug-of-war
// animation.
#include <algorithm>

#include "aPlayerSystem_PlayerTestSupport.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"
#include "game/AvatarSystem/aAvatarSystem_AvatarSupport.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/GameStates/aGameStates_GameState.h"
#include "game/PlayStates/aPlayStates_LevelOptions.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStates/aPlayStates_PlayerManager.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"
#include "game/PlayerSystem/aPlayerSystem_Archetypes.h"
#include "game/PlayerSystem/aPlayerSystem_Player.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerControllerBase.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "support/aTestSupport_AvatarControl.h"

namespace
{
// The pickup functors wrap plain functions, so their results go through globals. SetUp resets
// both, or one test's pickups would count in the next.
std::vector<std::string> g_pickups;
bool g_wanted = true;
bool wantPickup() { return g_wanted; }
// Logs the name and the value cut to a whole number, so 5.0 for "Bag" becomes "Bag 5".
void takePickup(float value, const kToken& name)
{
    g_pickups.push_back(std::string(name.str()) + " " + std::to_string(static_cast<int>(value)));
}
} // namespace

// A player with a pad controller, as the derived classes make one.
class aTestPlayer : public aPlayer
{
public:
    // The pad controller belongs to this class: setController gets the plain pointer, and the
    // object is released here.
    ~aTestPlayer() override { delete m_pad; }
    // Returning false makes the player's creation fail with the given error. The pad is
    // initialised before it is handed over, so the player does not receive one that failed.
    bool createController(const kGameObjectRecord&, kString& error) override
    {
        m_pad = new (getHeap()) aPlayerControllerBase();
        aControllerCommandStructure commands;
        if (!m_pad || !m_pad->initialise(commands, error))
            return false;
        setController(m_pad, commands);
        return true;
    }
    // The height is set before contact is lost, so that the fall begins at z and not at the old
    // position.
    void startFallAt(float z)
    {
        setPosition(kVectorF3(0.0f, 0.0f, z));
        setOfficialGroundContactStatus(false);
    }

private:
    aPlayerControllerBase* m_pad = nullptr;
};

class aTestPlayerArchetype : public aPlayerArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    // A player that cannot be initialised is deleted here and reported as null with the error
    // filled in, so the caller has nothing to clean up.
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        auto* player = new (getHeap()) aTestPlayer();
        // The null check is for the heap's placement new, which may return null instead of
        // throwing.
        if (player && !player->initialise(record, *this, err))
        {
            delete player;
            return nullptr;
        }
        return player;
    }
};
TESSAN_DEFINE_TYPEINFO(aTestPlayerArchetype, aPlayerArchetype)
TESSAN_DEFINE_FACTORY(aTestPlayerArchetype, aPlayerArchetype)

namespace
{
// Something to stand on that carries what it touches.
class tSolid : public objtest::kTestThing, public kABCCollisionListener
{
public:
    // The listener is a second base class and does not sit at the object's start. Interface
    // queries add this offset to the object's address, and -1 tells them the interface is absent.
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == "kABCCollisionListener" ? interfaceOffset<kABCCollisionListener>(this) : -1;
    }
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*, const kContactData&) override {}
};
class tSolidArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<tSolid>(record, err);
    }
};
} // namespace
TESSAN_DEFINE_TYPEINFO(tSolidArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tSolidArchetype, objtest::kTestThingArchetype)

namespace
{
using Lines = std::vector<std::string>;

// The avatar items, then the player's seven; replace as avatarDDF takes it.
std::string playerDDF(const std::map<std::string, std::string>& replace = {}, const char* type = "aTestPlayer")
{
    // The replacements go to both halves: the avatar text applies those it knows, and the loop
    // below does the same for the player's seven items.
    std::string text = avatartest::avatarDDF(replace, type);
    for (const char* d : {"float controlDriveAerialMoveSpeedInUnitsPerSecond = 12.5;",
                          "string playerSwapInEffectName = \"SwapFx\";",
                          "string soundCueNamePickupVeltrium = \"CueV\";", "string soundCueNamePickupHealth = \"CueH\";",
                          "string soundCueNamePickupCoin = \"CueC\";", "string typeOfDefaultGameCamera = \"aOrbitalCamera\";",
                          "float safePlaceTestCoolDown = 0.5;"})
    {
        const std::string declaration(d);
        // Cuts the item's name out of its declaration: "float safePlaceTestCoolDown = 0.5;" loses
        // everything from " =", and what follows the last space is safePlaceTestCoolDown.
        const std::string head = declaration.substr(0, declaration.find(" ="));
        const std::string name = head.substr(head.rfind(' ') + 1);
        const auto found = replace.find(name);
        // An empty replacement leaves just a blank line, which is how a test takes an item out.
        text += (found == replace.end() ? declaration : found->second) + "\n";
    }
    return text;
}

// Puts a real player into a level that keeps a list of its players, with the archetypes of this
// file registered. Tests choose how far to go: startPlayers() alone for archetype loading,
// makePlayer() for a placed and normally activated player.
class Player : public avatartest::AvatarFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, since the world given to the level below is the one it prepares.
        AvatarFixture::SetUp();
        aTestPlayerArchetype::registerCreate();
        tSolidArchetype::registerCreate();
        registerFactory_aPlayerArchetype();
        playerLevel.world = world;
        playerLevel.manager = &manager;
        g_pickups.clear();
        g_wanted = true;
        // A static switch outlives a test, so it is cleared before each one and again in TearDown.
        aPlayer::s_shouldOutputSafePointInfo = false;
    }
    void TearDown() override
    {
        aPlayer::s_shouldOutputSafePointInfo = false;
        AvatarFixture::TearDown();
    }
    // Keeps the error text, so that a failed assertion can show why the manager refused.
    keResult startPlayers()
    {
        handedOver = true;
        kString err;
        const keResult result = manager.initialise(records, playerLevel, err);
        initialiseError = err.c_str();
        return result;
    }
    // "P1" at (1, 2, 0), activated by a first frame.
    void makePlayer(const std::map<std::string, std::string>& replace = {}, bool activate = true)
    {
        setDDFs({{"Player", playerDDF(replace)}, {"Thing", objtest::ddfText("kTestThing")},
                 {"Platform", objtest::ddfText("tSolid", "", "", "\"MovingSolid\"")}});
        addRecord("Player", "P1", 1, kVectorF3(1.0f, 2.0f, 0.0f));
        // Carries id 2 and lies one unit below the player. The tests use it both as moving ground
        // and as something to attach to.
        addRecord("Platform", "Platform", 2, kVectorF3(1.0f, 2.0f, -1.0f));
        ASSERT_EQ(startPlayers(), K_RESULT_SUCCEEDED) << initialiseError;
        player = static_cast<aTestPlayer*>(manager.getGameObject(kToken("P1")));
        ASSERT_NE(player, nullptr);
        // The first frame activates the player, and activation resets it. Tests that need the
        // state from before that pass false.
        if (activate)
            tickFrame(0.0f);
    }
    // Gives the body an upward ground normal, contact and no ground object, with gravity on. This
    // is plain still ground, as opposed to a carrier passed to onGroundObjectChange.
    void standOnGround()
    {
        player->getBody()->m_gravityEnabled = true;
        player->getBody()->setBodyGroundData(kVectorF3(0, 0, 1), true, 0.0f, nullptr);
    }
    kABCCollisionListener* listener(const char* name)
    {
        // The listener is found through the interface query and not by a cast, because the manager
        // knows the object only by its common base.
        return internal_query_interface<kABCCollisionListener>("kABCCollisionListener",
                                                               manager.getGameObject(kToken(name)));
    }
    // Sends a script message as the game would; the result tells whether the player handled it.
    bool send(const char* name, const kMessageVariantArray& args = kMessageVariantArray())
    {
        return player->processMessage(kToken(name), args);
    }
    // Writes a whole transform as one string, such as "1,2,0 s1 q0,0,0,1" for position, scale and
    // rotation, so one comparison covers them all.
    static std::string place(const kTransform& t)
    {
        return avtest::vector(t.getTranslate()) + " s" + avtest::number(t.scale) + " q" + avtest::number(t.rotation.x) +
               "," + avtest::number(t.rotation.y) + "," + avtest::number(t.rotation.z) + "," +
               avtest::number(t.rotation.w);
    }

    playertest::tPlayersLevel<avatartest::tAvatarLevel> playerLevel;
    // Owned by the manager, so the pointer is stale once the manager has been cleared.
    aTestPlayer* player = nullptr;
};

TEST_F(Player, TheArchetypeReadsItsSevenItems)
{
    makePlayer();
    const aPlayerArchetype& type = player->getArchetype();
    EXPECT_EQ(type.getControlDriveAerialMoveSpeed(), 12.5f);
    EXPECT_STREQ(type.getPlayerSwapInEffectName().str(), "SwapFx");
    EXPECT_STREQ(type.getSoundCueNamePickupVeltrium().str(), "CueV");
    EXPECT_STREQ(type.getSoundCueNamePickupHealth().str(), "CueH");
    EXPECT_STREQ(type.getSoundCueNamePickupCoin().str(), "CueC");
    EXPECT_STREQ(type.getTypeOfDefaultGameCamera().str(), "aOrbitalCamera");
    EXPECT_STREQ(player->getTypeOfDefaultGameCamera().str(), "aOrbitalCamera");
    EXPECT_EQ(type.getSafePlaceTestCoolDown(), 0.5f);
    EXPECT_STREQ(type.typeinfo()->getName(), "aTestPlayerArchetype");
    EXPECT_EQ(aPlayerArchetype::s_typeinfo.getBase(), &aAvatarArchetype::s_typeinfo);
    // The plain archetype class must be known to the factory too; the fixture registers it by
    // hand.
    EXPECT_TRUE(kGameObjectArchetype::getFactory().exists(kToken("aPlayerArchetype")));
}

TEST_F(Player, AMissingItemStopsTheArchetype)
{
    // All items are present but this one, so the error can name nothing else.
    setDDFs({{"Player", playerDDF({{"safePlaceTestCoolDown", ""}})}});
    addRecord("Player", "P1", 1);
    startPlayers();
    kGameObjectArchetype* type = manager.loadArchetype(kToken("Player"));
    EXPECT_EQ(type, nullptr);
    EXPECT_NE(std::string(manager.getLoadArchetypeError().c_str()).find("Could not get item: safePlaceTestCoolDown"),
              std::string::npos)
        << manager.getLoadArchetypeError().c_str();
}

TEST_F(Player, APlainPlayerMakesNoController)
{
    // Uses the plain player class, which has no createController of its own here. The archetype
    // therefore loads well and the failure comes only when a player is made.
    setDDFs({{"Plain", playerDDF({}, "aPlayer")}});
    startPlayers();
    kGameObjectArchetype* type = manager.loadArchetype(kToken("Plain"));
    ASSERT_NE(type, nullptr) << manager.getLoadArchetypeError().c_str();
    EXPECT_STREQ(type->typeinfo()->getName(), "aPlayerArchetype");
    kString failure;
    EXPECT_EQ(type->instantiateGameObject(addRecord("Plain", "P1", 1), failure), nullptr);
    EXPECT_STREQ(failure.c_str(), aAvatar::CONTROLLER_MISSING_ERROR);
    EXPECT_TRUE(playerLevel.objects.empty()) << "a destroyed player leaves the level's list";
}

TEST_F(Player, CreationRegistersWithTheLevelAndAnswersItsInterfaces)
{
    makePlayer();
    ASSERT_EQ(playerLevel.objects.size(), 1u);
    EXPECT_EQ(playerLevel.objects[0], player);
    // Creation puts the player into the level's list; its index there, 0, reaches the controller
    // with the first frame.
    EXPECT_EQ(player->getController()->getPlayerNumber(), 0) << "written at the tick";
    EXPECT_STREQ(player->typeinfo()->getName(), "aPlayer");
    EXPECT_EQ(aPlayer::s_typeinfo.getBase(), &aAvatar::s_typeinfo);
    // The interfaces are separate bases, so each query has to give the address of the right part
    // of the object, which is what the cast on the right works out.
    EXPECT_EQ(aiPlayer::fromObject(player), static_cast<aiPlayer*>(player));
    EXPECT_EQ(aiPlayerHud::fromObject(player), static_cast<aiPlayerHud*>(player));
    EXPECT_EQ(internal_query_interface<aiTrackedObject>("aiTrackedObject", player),
              static_cast<aiTrackedObject*>(player));
    EXPECT_EQ(internal_query_interface<aiTOWParticipant>("aiTOWParticipant", player),
              static_cast<aiTOWParticipant*>(player));
    EXPECT_EQ(internal_query_interface<aiPickupCollector>("aiPickupCollector", player),
              static_cast<aiPickupCollector*>(player));
    EXPECT_GE(player->getThunk("aiAutoAimTarget"), 0);
    EXPECT_EQ(player->getThunk("aiController"), -1);

    const aiPlayerHud& hud = *player;
    EXPECT_STREQ(hud.getName().str(), "P1");
    EXPECT_TRUE(hud.hasGameActiveState());
    // The variables start at 9, so the zeros must come from the call. The level of 1 shows that a
    // player without power levels reports the lowest level and not 0.
    std::int32_t powerLevel = 0, points = 9, next = 9;
    float ratio = 9.0f;
    hud.getPowerUpData(powerLevel, points, next, ratio);
    EXPECT_EQ(powerLevel, 1);
    EXPECT_EQ(points + next, 0);
    EXPECT_EQ(ratio, 0.0f);
    EXPECT_EQ(hud.getPlayerLocation().y, 2.0f);

    // Clearing destroys the player, which takes itself off the list; a leftover entry would point
    // at freed memory.
    manager.clear();
    EXPECT_TRUE(playerLevel.objects.empty()) << "destruction leaves the level's list";
}

TEST_F(Player, PadsGoThroughThePadController)
{
    makePlayer();
    playertest::tPad pad("pad");
    pad.primary = true;
    EXPECT_FALSE(player->isPlayerHumanControlled());
    player->assignController(&pad);
    EXPECT_TRUE(player->isPlayerHumanControlled());
    // Human control counts from the assignment, but questions about the pad itself wait until the
    // tick puts it into use.
    EXPECT_FALSE(player->hasPrimaryController()) << "not in use before the tick";
    tickFrame();
    EXPECT_EQ(player->getAssignedController(), &pad);
    EXPECT_TRUE(player->hasPrimaryController());
    EXPECT_EQ(player->relinquishController(), &pad);
    EXPECT_FALSE(player->isPlayerHumanControlled());
}

TEST_F(Player, TheFirstSafePlaceIsThePlacementUntilAReset)
{
    // Without the first frame the player still has what its creation gave it: the record's
    // position as safe place and a full cool-down.
    makePlayer({}, false);
    EXPECT_EQ(place(player->getLastSafePosition()), "1,2,0 s1 q0,0,0,1");
    EXPECT_EQ(player->getSafePlaceTestTimer(), 0.5f);
    // Activation is a soft reset, which also goes back to the origin.
    tickFrame(0.0f);
    EXPECT_EQ(place(player->getLastSafePosition()), "0,0,0 s1 q0,0,0,1");
    EXPECT_EQ(player->getSafePlaceTestTimer(), 0.5f);
}

TEST_F(Player, SafePlacesWaitForTheCoolDownAndStillGround)
{
    makePlayer();
    standOnGround();
    player->onGroundObjectChange(listener("Platform"));
    player->setPosition(kVectorF3(3.0f, 0.0f, 0.0f));
    // 0.5 - 0.25 leaves 0.25, so the place is not tested yet and the text gives the time still to
    // wait.
    player->tick(0.25f);
    EXPECT_STREQ(player->getSafePlaceInfo().c_str(), "SPF TO 0.250000") << "composed with the switch off too";
    aPlayer::s_shouldOutputSafePointInfo = true;
    // One second in all, well past the cool-down, so the refusal is now about the ground. A
    // refusal does not restart the wait: the single quarter second further down is enough for the
    // next test.
    for (int i = 0; i < 4; ++i)
        player->tick(0.25f);
    EXPECT_STREQ(player->getSafePlaceInfo().c_str(), "SPF Moving Platform");
    EXPECT_EQ(player->getLastSafePosition().x, 0.0f) << "a moving platform is never a safe place";

    // The carrier is gone but ground contact remains, so the same position now passes.
    player->onGroundObjectChange(nullptr);
    player->tick(0.25f);
    EXPECT_STREQ(player->getSafePlaceInfo().c_str(), "SP GOOD!!");
    EXPECT_EQ(place(player->getLastSafePosition()), "3,0,0 s1 q0,0,0,1");
    EXPECT_EQ(player->getSafePlaceTestTimer(), 0.5f) << "the next test a full cool-down later";
    player->setPosition(kVectorF3(4.0f, 0.0f, 0.0f));
    // Only 0.25 of the new 0.5 has run, so the safe place stays at 3 although the player stands at
    // 4.
    player->tick(0.25f);
    EXPECT_EQ(player->getLastSafePosition().x, 3.0f);
}

TEST_F(Player, SafePlaceRefusalsComeInOrder)
{
    // With no cool-down the timer cannot refuse first and hide the reasons under test.
    makePlayer({{"safePlaceTestCoolDown", "float safePlaceTestCoolDown = 0.0;"}});
    aPlayer::s_shouldOutputSafePointInfo = true;
    // Adds " yes" when the test passes, so the message and the return value are compared together.
    const auto reason = [&] {
        const bool good = player->testForSafePlace();
        return std::string(player->getSafePlaceInfo().c_str()) + (good ? " yes" : "");
    };
    // Everything wrong: dead, jumping, falling, attached.
    player->onGroundObjectChange(listener("Platform"));
    ASSERT_TRUE(send("se_recordJumpingState", objtest::args(true)));
    player->getBody()->m_gravityEnabled = true;
    // All the obstacles now hold at once. The steps below remove them one by one, and each reason
    // that appears shows which check comes next.
    player->sufferDeath(0);
    EXPECT_EQ(reason(), "SPF isDead");
    // Jumping, gravity and the platform are set again after revive(), so the next reason does not
    // depend on what reviving clears.
    player->revive();
    player->onGroundObjectChange(listener("Platform"));
    ASSERT_TRUE(send("se_recordJumpingState", objtest::args(true)));
    player->getBody()->m_gravityEnabled = true;
    EXPECT_EQ(reason(), "SPF m_isJumping");
    ASSERT_TRUE(send("se_recordJumpingState", objtest::args(false)));
    EXPECT_EQ(reason(), "SPF isFalling");
    // Without gravity the player is no longer falling but has not touched ground either, which
    // leaves contact as the next obstacle.
    player->getBody()->m_gravityEnabled = false;
    EXPECT_EQ(reason(), "SPF hasGroundContact");
    standOnGround();
    EXPECT_EQ(reason(), "SPF Moving Platform");
    player->onGroundObjectChange(nullptr);
    EXPECT_EQ(reason(), "SP GOOD!! yes");
}

TEST_F(Player, ATeleportKeepsTheSafeRotationAndResetsTheCamera)
{
    makePlayer();
    // A quarter turn about z: the sine and cosine of 45 degrees. With the scale of 2 it makes the
    // kept parts of the transform easy to tell from defaults.
    const kQuatF4 quarter(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    player->setSafePlace(kTransform(kVectorF3(5.0f, 5.0f, 5.0f), 2.0f, quarter));
    player->tick(0.0f);
    // These requests come from the activation. Reading them and ticking once clears them, so a
    // request seen after the teleport can only be the teleport's.
    EXPECT_TRUE(player->shouldResetCamera());
    EXPECT_TRUE(player->shouldUpdateGameCameraParams());
    player->tick(0.0f);
    ASSERT_FALSE(player->shouldResetCamera());
    ASSERT_TRUE(send("message_teleport", objtest::args(kVectorF3(7.0f, 8.0f, 9.0f))));
    // Only the position is taken from the message; scale 2 and the quarter turn come from the
    // earlier safe place.
    EXPECT_EQ(place(player->getLastSafePosition()), place(kTransform(kVectorF3(7.0f, 8.0f, 9.0f), 2.0f, quarter)));
    EXPECT_EQ(player->getSafePlaceTestTimer(), 0.5f);
    EXPECT_TRUE(player->shouldResetCamera());
    EXPECT_FALSE(player->shouldUpdateGameCameraParams()) << "a teleport asks only for a camera reset";
}

TEST_F(Player, EveryResetGoesBackToTheOrigin)
{
    // Runs the soft reset (true) and the full one (false) through the same steps. fresh() rebuilds
    // the fixture in between, so the second run does not inherit the first one's state.
    for (const bool keep : {true, false})
    {
        SCOPED_TRACE(keep);
        fresh();
        makePlayer();
        player->setSafePlace(kTransform(kVectorF3(5.0f, 5.0f, 5.0f), 1.0f, kQuatF4()));
        // Takes the timer down to 0.2, so that 0.5 afterwards proves it was restarted.
        player->tick(0.3f);
        ASSERT_TRUE(send("se_recordJumpingState", objtest::args(true)));
        player->setIsEngagedByEnemy(true);
        player->updateBankBalance(40);
        player->processResetMessage(keep);
        EXPECT_EQ(place(player->getLastSafePosition()), "0,0,0 s1 q0,0,0,1");
        EXPECT_EQ(player->getSafePlaceTestTimer(), 0.5f);
        EXPECT_FALSE(player->isJumping());
        EXPECT_FALSE(player->isEngagedByEnemy());
        EXPECT_EQ(player->getBankBalance(), 40) << "the balance stays";
        EXPECT_TRUE(player->shouldResetCamera());
        EXPECT_TRUE(player->shouldUpdateGameCameraParams());
    }
}

// A request is cleared by a tick only after it has been read. If a tick cleared it at once, a
// camera that looks after the player's update would miss it.
TEST_F(Player, CameraRequestsLastUntilTheTickAfterTheyWereRead)
{
    makePlayer();
    player->processResetMessage(false);
    player->tick(0.0f);
    EXPECT_TRUE(player->shouldResetCamera()) << "not read yet, so still raised";
    EXPECT_TRUE(player->shouldResetCamera()) << "a second read in the same frame";
    EXPECT_TRUE(player->shouldUpdateGameCameraParams());
    player->tick(0.0f);
    EXPECT_FALSE(player->shouldResetCamera());
    EXPECT_FALSE(player->shouldUpdateGameCameraParams());
}

TEST_F(Player, CarriedMovementIsSummedUntilRead)
{
    makePlayer();
    const kTransform a(kVectorF3(0.0f, 0.0f, 0.0f), 1.0f, kQuatF4());
    const kTransform b(kVectorF3(1.0f, 2.0f, 0.0f), 1.0f, kQuatF4());
    const kTransform c(kVectorF3(1.0f, 5.0f, 1.0f), 1.0f, kQuatF4());
    // Each call adds the difference between its two places: (1,2,0), then (0,3,1), which sum to
    // (1,5,1).
    player->onAttachmentMovement(a, b);
    player->onAttachmentMovement(b, c);
    EXPECT_EQ(avtest::vector(player->getAccumulatedAttachmentMovement()), "1,5,1");
    // Reading empties the sum, so a caller must keep the result; a second read in the same frame
    // gives zero.
    EXPECT_EQ(avtest::vector(player->getAccumulatedAttachmentMovement()), "0,0,0");
    player->onAttachmentMovement(a, b);
    // Movement gathered on the old ground is dropped, or it would be applied to a player standing
    // on something else.
    player->onGroundObjectChange(nullptr);
    EXPECT_EQ(avtest::vector(player->getAccumulatedAttachmentMovement()), "0,0,0") << "a new carrier starts again";
}

TEST_F(Player, PlayerGeneratedHitsNeedFriendlyFire)
{
    makePlayer();
    const std::int32_t friendly = mask("PlayerGenerated") | mask("Blunt");
    // The PlayerGenerated bit alone decides: the same blow without it takes 10 from the 100, and
    // with friendly fire allowed the marked one brings 90 down to 80.
    player->handleHitMessage(3, friendly, kVectorF3(1, 0, 0), 10.0f, kToken());
    EXPECT_EQ(player->getLife().getHealth(), 100.0f);
    player->handleHitMessage(3, mask("Blunt"), kVectorF3(1, 0, 0), 10.0f, kToken());
    EXPECT_EQ(player->getLife().getHealth(), 90.0f) << "other hits hurt";
    player->setVulnerableToFriendlyFire(true);
    player->handleHitMessage(3, friendly, kVectorF3(1, 0, 0), 10.0f, kToken());
    EXPECT_EQ(player->getLife().getHealth(), 80.0f);
}

// The camera track is frozen by the length of the fall, not by the instant kill itself, which is
// recorded in both cases.
TEST_F(Player, OnlyALongFallFreezesTheCameraTrack)
{
    struct Case
    {
        float landing;
        bool frozen;
    };
    // The fall starts at 30, so landing at 5.0 makes exactly 25 and leaves the camera free, while
    // 4.9 makes 25.1 and freezes it. The limit itself is therefore not long enough.
    for (const Case& c : {Case{5.0f, false}, Case{4.9f, true}})
    {
        SCOPED_TRACE(c.landing);
        fresh();
        makePlayer();
        player->startFallAt(30.0f);
        player->setPosition(kVectorF3(0.0f, 0.0f, c.landing));
        player->onInstantKill(mask("Blunt"));
        EXPECT_EQ(player->freezeCameraTrack(), c.frozen);
        EXPECT_TRUE(player->wasInstiKilled());
        EXPECT_TRUE(player->isPlayerDead());
        // Reviving clears both marks, so a later ordinary death does not inherit them.
        player->revive();
        EXPECT_FALSE(player->freezeCameraTrack());
        EXPECT_FALSE(player->wasInstiKilled());
    }
}

TEST_F(Player, OnlyAHumanControlledPlayerTakesPickups)
{
    makePlayer();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    // A pickup type is registered with a question and an action. The first is asked before
    // collecting, the second receives the value and the name.
    player->registerPickUpHandlingFunction(kToken("Coin"), ktFunctor<bool>(&wantPickup, heap),
                                           ktFunctor<void, float, const kToken&>(&takePickup, heap));
    playertest::tPad pad("pad");
    player->assignController(&pad);
    EXPECT_TRUE(player->shouldCollectPickup(kToken("Coin")));
    EXPECT_FALSE(player->shouldCollectPickup(kToken("Gem"))) << "no entry";
    player->collectPickup(kToken("Coin"), 5.0f, kToken("Bag"));
    // No handler is registered for Gem, so the call is ignored without an error.
    player->collectPickup(kToken("Gem"), 5.0f, kToken("Bag"));
    // The answer of the registered question is passed on, even for a known type and a player with
    // a pad.
    g_wanted = false;
    EXPECT_FALSE(player->shouldCollectPickup(kToken("Coin")));
    g_wanted = true;

    player->relinquishController();
    EXPECT_FALSE(player->shouldCollectPickup(kToken("Coin")));
    // Collecting checks for human control itself and does not rely on the caller having asked
    // first, so this 7 is missing from the log.
    player->collectPickup(kToken("Coin"), 7.0f, kToken("Bag"));
    EXPECT_EQ(g_pickups, Lines{"Bag 5"});
}

TEST_F(Player, ASnapshotIsFollowedByACompleteReset)
{
    makePlayer();
    player->getLife().setHealth(35.0f);
    player->setPosition(kVectorF3(4.0f, 5.0f, 6.0f));
    player->setSafePlace(kTransform(kVectorF3(4.0f, 5.0f, 6.0f), 1.0f, kQuatF4()));
    aPlayerMemento memento;
    // With true the player is written into the memento and then fully reset, so the memento holds
    // 35 health while the player is back at 100.
    player->scribeMemento(memento, true);
    EXPECT_STREQ(memento.getName().str(), "P1");
    EXPECT_STREQ(memento.m_archetypeName.str(), "Player");
    EXPECT_EQ(memento.m_currentHealth, 35.0f);
    EXPECT_EQ(memento.m_maxHealth, 100.0f);
    EXPECT_EQ(avtest::vector(memento.m_location), "4,5,6");
    EXPECT_FALSE(memento.hasPowerLevels());
    EXPECT_EQ(player->getLastSafePosition().x, 0.0f) << "reset completely after saving";
    EXPECT_EQ(player->getLife().getHealth(), 100.0f);

    memento.m_currentHealth = 20.0f;
    memento.m_maxHealth = 80.0f;
    // With false the direction turns round: health and maximum are taken from the memento, here
    // changed to 20 of 80.
    player->scribeMemento(memento, false);
    EXPECT_EQ(player->getLife().getHealth(), 20.0f);
    EXPECT_EQ(player->getLife().getMaxHealth(), 80.0f);
}

TEST_F(Player, CheatsUseTheirOwnSources)
{
    makePlayer();
    player->setCheatInvincible(true);
    player->setCheatInvisible(true);
    // The cheat is a timer under its own name, so switching it off removes that entry and leaves
    // any other source of invincibility alone.
    EXPECT_TRUE(player->getLife().getInvincibilityTimers().exists(kToken("CheatInvincibility")));
    EXPECT_FALSE(player->isPlayerVisibleToEnemies());
    player->setCheatInvincible(false);
    player->setCheatInvisible(false);
    EXPECT_FALSE(player->getLife().getInvincibilityTimers().exists(kToken("CheatInvincibility")));
    EXPECT_TRUE(player->isPlayerVisibleToEnemies());
}
TEST_F(Player, ItsSixMessages)
{
    makePlayer();
    std::vector<std::string> log;
    playertest::tPad pad("pad", &log);
    player->assignController(&pad);
    // Rumbling goes to the pad in use, and the assigned one gets there only with a frame.
    tickFrame();
    EXPECT_TRUE(send("message_shakeMyController", objtest::args(0.5f, 2.0f)));
    EXPECT_TRUE(send("se_shakeMyController", objtest::args(0.25f, 1.0f)));
    EXPECT_TRUE(send("se_shakeBothControllers", objtest::args(0.25f, 1.0f)));
    // Whole numbers where the message takes floats. The result is not checked here; what counts is
    // that no third line reaches the log.
    send("se_shakeMyController", objtest::args(1, 2));
    EXPECT_EQ(log, (Lines{"pad rumble 0.500000 2.000000", "pad rumble 0.250000 1.000000"}))
        << "the both-pads form does nothing, and other argument kinds are not delivered";

    EXPECT_TRUE(send("se_useControllerDrive", objtest::args(true)));
    EXPECT_TRUE(player->getMovement().isUsingVelocityDrive());
    // The target is only stored here. The next message makes it the drive velocity, so the two
    // steps have to come in this order.
    player->getMovement().setVelocityDriveTarget(kVectorF3(3.0f, 0.0f, 0.0f));
    EXPECT_TRUE(send("se_setControllerDriveToTarget"));
    EXPECT_EQ(avtest::vector(player->getMovement().getDriveVelocity()), "3,0,0");
    EXPECT_TRUE(send("se_recordJumpingState", objtest::args(true)));
    // While jumping, tracking follows the ground below and not the object itself.
    EXPECT_TRUE(player->trackGroundNotObject());
}

// Start and outcome animations are cut in at time scale 0, not looping and
// not driven by hand; the struggle's loop is driven by hand.
TEST_F(Player, TugOfWarAnimationsStartAtTimeScaleZeroWithoutBlend)
{
    makePlayer();
    kActorInstance* actor = player->getVisuals().getActor();
    ASSERT_NE(actor, nullptr);
    // The flag becomes m_manual: false for a start or outcome clip, true for the loop that the
    // contest moves itself.
    player->startTOWAnim(kToken("walk"), false);
    EXPECT_STREQ(actor->getCurrentAnimation().str(), "walk");
    EXPECT_EQ(actor->getCurrentParams().m_timeScale, 0.0f);
    EXPECT_EQ(actor->getCurrentParams().m_blendLength, 0.0f);
    EXPECT_FALSE(actor->getCurrentParams().m_loop);
    EXPECT_FALSE(actor->getCurrentParams().m_manual);
    player->startTOWAnim(kToken("once"), true);
    EXPECT_STREQ(actor->getCurrentAnimation().str(), "once");
    EXPECT_TRUE(actor->getCurrentParams().m_manual);
    EXPECT_EQ(actor->getCurrentParams().m_blendLength, 0.0f);

    EXPECT_TRUE(player->canEnterTugOfWar());
    // A living player may enter a contest; death alone changes the answer.
    player->sufferDeath(0);
    EXPECT_FALSE(player->canEnterTugOfWar()) << "not when dead";
}

// The player places itself and plays the contest's animations itself: the
// tug-of-war component's own operations for those change nothing. The
// component is a pooled object released through its virtual destructor.
TEST_F(Player, TheTugOfWarComponentLeavesPlacingAndAnimationsToThePlayer)
{
    makePlayer();
    kActorInstance* actor = player->getVisuals().getActor();
    ASSERT_NE(actor, nullptr);
    player->startTOWAnim(kToken("walk"), false);
    const kVectorF3 at = player->getPosition();

    // Counts destructions, so the test can see that deleting through the base pointer reaches the
    // derived destructor.
    struct tComponent : aTugOfWarComponent
    {
        explicit tComponent(int& count) : released(&count) {}
        ~tComponent() override { ++*released; }
        int* released;
    };
    int released = 0;
    // Taken from the default heap with its placement new, so the plain delete below has to return
    // it there through the class's own operator.
    aTugOfWarComponent* component = new (*kMemorySystem::get().getDefaultHeap()) tComponent(released);
    ASSERT_NE(component, nullptr);
    // A duration of 0 would move the player at once if this operation did anything.
    component->transformOverTime(kTransform(kVectorF3(9.0f, 0.0f, 0.0f), 1.0f, kQuatF4()), 0.0f);
    component->startTOWAnim(player->getVisuals(), kToken("once"), true);
    component->setTOWAnimTime(player->getVisuals(), 0.25f);
    // Position, clip and manual flag are all as before: the component calls asked for x = 9,
    // "once" and manual play.
    EXPECT_EQ(player->getPosition(), at);
    EXPECT_STREQ(actor->getCurrentAnimation().str(), "walk");
    EXPECT_FALSE(actor->getCurrentParams().m_manual);
    delete component;
    EXPECT_EQ(released, 1);
}

// A contest leaves its start (and its outcome) when the participant's
// animation ends. At time scale 0 the half-second clip does not move: a
// state that does not move forward at its start ends, so it ends at its
// first update and the contest never waits for it.
TEST_F(Player, ATugOfWarAnimationEndsAtItsFirstUpdate)
{
    makePlayer();
    kActorInstance* actor = player->getVisuals().getActor();
    ASSERT_NE(actor, nullptr);
    // The actor has to be active, or the steps below would not advance its animation.
    ASSERT_TRUE(activate(*actor));
    // Collects the names of ended animations, so a second report would show as a second entry.
    struct tEar : kABCAnimationListener
    {
        void onAnimationEnd(const kToken& name) override { ended.push_back(name.str()); }
        std::vector<std::string> ended;
    } ear;
    player->registerAnimationListener(ear);
    player->startTOWAnim(kToken("once"), false);
    EXPECT_TRUE(ear.ended.empty()) << "ended before any update";
    // One frame is enough. If the end were not reported here, a contest waiting for it at time
    // scale 0 would never go on.
    step(1.0f / 60.0f);
    EXPECT_EQ(ear.ended, std::vector<std::string>{"once"});
    // Sixty more frames are a full second, twice the clip's length, so a late second report would
    // have had time to come.
    for (int i = 0; i < 60; ++i)
        step(1.0f / 60.0f);
    EXPECT_EQ(ear.ended, std::vector<std::string>{"once"}) << "it ends once";
    // The listener is a local object and the player outlives it, so it must be taken off before
    // the test returns.
    player->unregisterAnimationListener(ear);
}
} // namespace

namespace
{
TEST_F(Player, TugOfWarHooks)
{
    makePlayer();
    // Attached to an object's bone, and detached only by that object's id.
    player->attachToGameObjectsBone(2, kToken("root"));
    EXPECT_EQ(player->getAttachee(), manager.getGameObject(2));
    player->attachToGameObjectsBone(77, kToken("root"));
    EXPECT_EQ(player->getAttachee(), manager.getGameObject(2)) << "an unknown id changes nothing";
    // Id 1 is the player itself and not the object it hangs on, so the attachment stays.
    player->detachFromGameObjectsBone(1);
    EXPECT_EQ(player->getAttachee(), manager.getGameObject(2));
    player->detachFromGameObjectsBone(2);
    EXPECT_EQ(player->getAttachee(), nullptr);

    // The contest's input controllers are filled from the pad in use.
    playertest::tPad pad("pad");
    pad.active = {"Pull"};
    pad.values = {{"Shake", 0.5f}};
    player->assignController(&pad);
    // The update reads the pad in use, so this frame must come between assigning the pad and
    // filling the controllers.
    tickFrame();
    aTOWController_Button buttons;
    aTOWController_Analog analog;
    ASSERT_TRUE(buttons.addInput(kToken("Pull")));
    ASSERT_TRUE(analog.addInput(kToken("Shake")));
    player->updateTOWButtonController(buttons);
    player->updateTOWAnalogController(analog);
    EXPECT_TRUE(buttons.getValues()[0].active);
    EXPECT_EQ(analog.getValues()[0].value, 0.5f);

    kABCAnimationListener listener;
    player->registerAnimationListener(listener);
    // The player passes its listeners on to its actor, so that is where the registration is
    // counted: once after adding and not at all after removing.
    const auto& listeners = player->getVisuals().getActor()->getAnimationListeners();
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), &listener), 1);
    player->unregisterAnimationListener(listener);
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), &listener), 0);

    // The duration of 5 is not waited for: the player stands at the target as soon as the call
    // returns.
    player->transformOverTime(kTransform(kVectorF3(9.0f, 0.0f, 0.0f), 1.0f, kQuatF4()), 5.0f);
    EXPECT_EQ(player->getPosition().x, 9.0f) << "at once";

    // Entering and leaving a contest are events of the player's state engine.
    ASSERT_NE(player->getStateEngine(), nullptr);
    const kStateEngineWorkingData* states = player->getStateEngine()->getWorkingData();
    ASSERT_NE(states, nullptr);
    // Each hook raises one event, and the counts are compared after both calls, so a hook that
    // raised the wrong event or both would be noticed.
    player->onEnterTOW();
    EXPECT_EQ(states->eventOccurranceCount(kToken("TOW_STARTED")), 1);
    EXPECT_EQ(states->eventOccurranceCount(kToken("TOW_FINISHED")), 0);
    player->onExitTOW();
    EXPECT_EQ(states->eventOccurranceCount(kToken("TOW_STARTED")), 1);
    EXPECT_EQ(states->eventOccurranceCount(kToken("TOW_FINISHED")), 1);
}
} // namespace

// Real players swapped through the player manager.
namespace
{
// Does nothing by itself; the player manager needs a game state as owner, and the engine needs one
// to be current.
class tOwnerState : public aGameState
{
public:
    void tick(float, aGameEngine&) override {}
    void render(const aGameEngine&) override {}
    void onFocus(aGameEngine&) override {}
    void onDefocus(const aGameEngine&) override {}
};

class tSwapPad : public aiController
{
public:
    // Answers for the swap action and for no other, so the pad cannot cause anything else in the
    // player.
    bool isInputTriggered(kToken action) const override { return swap && action == kToken("SWAP_CHARACTER"); }
    bool isInputActive(kToken) const override { return false; }
    bool isInputReleased(kToken) const override { return false; }
    bool swap = false;
};

// Runs a whole act with two players of which one is in the level and the other waits as a memento.
// It uses the real player manager, so a swap goes through saving, destroying and making players
// again.
class PlayerSwap : public Player
{
protected:
    void SetUp() override { setUpWith("Player", "Player"); }
    // The act's two players, by archetype name; an archetype the level
    // derives before this is loaded with the rest.
    void setUpWith(const char* first, const char* second, const std::map<std::string, std::string>& replace = {})
    {
        Player::SetUp();
        setDDFs({{"Player", playerDDF(replace)}, {"Thing", objtest::ddfText("kTestThing")}});
        // Comes after the records are set and before the manager takes them, which is the only
        // point where a derived test can add an archetype of its own.
        deriveArchetypes();
        ASSERT_EQ(startPlayers(), K_RESULT_SUCCEEDED) << initialiseError;
        // Both archetypes are loaded in advance, so a fault in a record shows here with its error
        // and not later as a missing player.
        for (const char* name : {first, second})
            ASSERT_NE(manager.loadArchetype(kToken(name)), nullptr) << manager.getLoadArchetypeError().c_str();
        checkpoint.addSpawnPosition(kVectorF3(1.0f, 0.0f, 0.0f));
        checkpoint.addSpawnPosition(kVectorF3(2.0f, 0.0f, 0.0f));
        owner = engine.pushState(new tOwnerState());
        // A pushed state becomes the current one only with this update.
        engine.updateCurrentState();
        options.m_gameMode = aLevelOptions::GAME_MODE_STORY;
        options.m_players.addPlayer(first, true);
        options.m_players.addPlayer(second, true);
        controllers.activateController(pad);
        // The order matters: the manager gets its level and owner, then the players and their
        // checkpoint. A frame activates them before their presence is set up, and another lets
        // that take effect.
        playerManager.initialise(playOptions, working, playerLevel, *owner, false);
        playerManager.setupPlayers(&checkpoint);
        tickFrame();
        playerManager.initialisePlayerPresense();
        tickFrame();
    }
    // The state stack is released while the level and its players still exist; the base then takes
    // those down.
    void TearDown() override
    {
        engine.release();
        Player::TearDown();
    }
    virtual void deriveArchetypes() {}
    // Index 0 of the level's list is the player in play. Ask again after each swap, because the
    // object behind the old pointer is gone.
    aPlayer* active() { return static_cast<aPlayer*>(playerLevel.getActualPlayerObject(0)); }
    // The manager goes first, so a swap it makes is followed by a frame that activates the new
    // player.
    void step(float seconds)
    {
        playerManager.tick(seconds, engine);
        tickFrame(seconds);
    }
    // Presses the swap button for one frame, after the cool-down.
    void swap()
    {
        // Starts with the button up, so that the press further down is a new one. The two long
        // steps use up three seconds, enough for the cool-down.
        pad.swap = false;
        step(2.0f);
        step(1.0f); // the pad reaches the active player
        pad.swap = true;
        step(0.1f);
        pad.swap = false;
    }

    // The order of these members matters: each working-data object is built on a reference to the
    // one before it, and the play options on the level options. The player manager comes last and
    // so is destroyed before the objects it was given.
    aGamePlayStatistics stats;
    aGameWorkingData game{stats};
    aLevelWorkingData levelData{game};
    aPlayWorkingData working{levelData};
    aControllerSystem controllers;
    tSwapPad pad;
    aLevelOptions options{kToken("Act"), kTokenPath("ACT.TBW"), 0, 0, 0, 0};
    aPlayOptions playOptions{options};
    aCheckpoint checkpoint{0, kVectorF3(1.0f, 0.0f, 0.0f)};
    aGameEngine engine;
    aGameState* owner = nullptr;
    aPlayerManager playerManager;
};

TEST_F(PlayerSwap, ASwappedOutPlayerComesBackWithItsHealth)
{
    ASSERT_EQ(playerLevel.objects.size(), 1u);
    // One player stands in the level and the other exists only as a memento, at full health
    // although it has not been in play.
    ASSERT_EQ(playerManager.getStoredCharacters().getCount(), 1);
    const aPlayerMemento& waiting = playerManager.getStoredCharacters().begin()->data();
    EXPECT_EQ(waiting.m_currentHealth, 100.0f);
    EXPECT_STREQ(waiting.m_archetypeName.str(), "Player");
    const kToken first = active()->getName();
    // 40 differs from the full 100, so it can be followed into the memento at the first swap and
    // back into the player at the second.
    active()->getLife().setHealth(40.0f);

    swap();
    ASSERT_EQ(playerLevel.objects.size(), 1u);
    // The name is the check that a swap took place at all; both players share one archetype and
    // would look alike otherwise.
    ASSERT_NE(active()->getName(), first);
    EXPECT_EQ(active()->getLife().getHealth(), 100.0f);
    ASSERT_EQ(playerManager.getStoredCharacters().getCount(), 1);
    // The stored entry is now the player that just left, with the health it had at that moment.
    EXPECT_EQ(playerManager.getStoredCharacters().begin()->data().m_currentHealth, 40.0f);

    swap();
    ASSERT_EQ(playerLevel.objects.size(), 1u);
    EXPECT_EQ(active()->getName(), first);
    EXPECT_EQ(active()->getLife().getHealth(), 40.0f) << "kept through the snapshot";

    // A stored player without health is never chosen.
    const kToken second = playerManager.getStoredCharacters().begin()->key();
    // Written straight into the stored entry, since the manager offers it only for reading. With
    // no other candidate left, the swap below must leave both players where they are.
    const_cast<aPlayerMemento&>(playerManager.getStoredCharacters().begin()->data()).m_currentHealth = 0.0f;
    swap();
    EXPECT_EQ(active()->getName(), first);
    EXPECT_EQ(playerManager.getStoredCharacters().begin()->key(), second);
}

// A level's own archetype derived from the player's record (more health)
// is the one a swap brings back: the snapshot names it, not the record it
// was derived from, which the level never loaded as a kind of its own.
class PlayerSwapDerived : public PlayerSwap
{
protected:
    void SetUp() override
    {
        // The item has to be declared derivable, or the derived archetype could not give it a
        // value of its own.
        setUpWith("Tough", "Player", {{"maxHealth", "derivable float maxHealth = 100.0;"}});
    }
    // Makes "Tough" from the player's record with 150 in place of 100 for maxHealth; all else is
    // inherited.
    void deriveArchetypes() override
    {
        // As a level file's load binds it to its record.
        ASSERT_TRUE(
            objtest::deriveArchetype(*records, "Tough", "Player", {{"maxHealth", kDDFVariant(150.0f)}}));
    }
};

TEST_F(PlayerSwapDerived, TheLevelsOwnArchetypeComesBackFromTheSnapshot)
{
    ASSERT_EQ(active()->getArchetype().getArchetypeName(), kToken("Tough"));
    EXPECT_EQ(active()->getLife().getHealth(), 150.0f);
    const kToken tough = active()->getName();
    // 120 lies between the two maximums, 100 and 150. It fits only a player made from Tough, so
    // the value coming back whole supports the archetype checks below.
    active()->getLife().setHealth(120.0f);
    swap();
    ASSERT_NE(active()->getName(), tough);
    const aPlayerMemento& waiting = playerManager.getStoredCharacters().begin()->data();
    // The memento has to carry this name, because it is what the next swap uses to find the
    // archetype for the new object.
    EXPECT_STREQ(waiting.m_archetypeName.str(), "Tough");
    swap();
    ASSERT_EQ(playerLevel.objects.size(), 1u);
    ASSERT_EQ(active()->getName(), tough) << "made again from the level's archetype";
    EXPECT_EQ(active()->getArchetype().getArchetypeName(), kToken("Tough"));
    // The maximum is that of the derived archetype and the health is the saved 120, so the
    // restored player was not simply filled up.
    EXPECT_EQ(active()->getLife().getMaxHealth(), 150.0f);
    EXPECT_EQ(active()->getLife().getHealth(), 120.0f);
}
} // namespace
