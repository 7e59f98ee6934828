// The player manager with player objects that log what is asked of them: set-up
// at checkpoints, names, cheats, presence, the tag-team swap and its
// refusals, the death timer, checkpoints and the co-op constraint.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/CameraSystem/aCameraSystem_CameraZoneManager.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/GameStates/aGameStates_GameState.h"
#include "game/PlayStates/aPlayStates_LevelOptions.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStates/aPlayStates_PlayerManager.h"
#include "game/PlayStates/aPlayStates_TestSupport.h"

// The players' default game camera: logs how it is told to follow and
// keeps the inversions it is given.
class tPlayerCamera : public aBaseCamera
{
    // The factory macros let a camera be made from a type name. initialiseCamera() builds this
    // class when a player's cameraType token is "tPlayerCamera" and registerCreate() has run
    // first.
    TESSAN_DECLARE_FACTORY()
    void setToFollow(kGameObject& object, bool swap) override
    {
        setInternalFollowObjectPointers(object);
        log.push_back(swap ? "swap" : "follow");
    }
    void deactivate() override {}
    void tick(float) override {}
    void tickToMatch(float, const kVectorF3&, const kVectorF3&) override {}
    void updateCameraParams(aCameraParams&) override {}
    float getFovVertical() const override { return 45.0f; }
    void setControllerRotationInversionXAxis(bool invert) override { x = invert; }
    void setControllerRotationInversionYAxis(bool invert) override { y = invert; }
    // Nothing clears this list, so an expected value has to give the camera's whole history, as in
    // "follow" at set-up and then "swap".
    std::vector<std::string> log;
    bool x = false, y = false;
};
TESSAN_DEFINE_FACTORY(tPlayerCamera, aBaseCamera)

namespace playtest
{
// A state whose hooks do nothing. It gives the manager an owner on the engine's stack, so that a
// pop shows up as getCount() going from 1 to 0.
class tOwnerState : public aGameState
{
public:
    void tick(float, aGameEngine&) override {}
    void render(const aGameEngine&) override {}
    void onFocus(aGameEngine&) override {}
    void onDefocus(const aGameEngine&) override {}
};

class PlayerManagerTest : public PlayerObjectFixture
{
protected:
    void SetUp() override
    {
        PlayerObjectFixture::SetUp();
        // Spawn positions are handed out in the order added: player 0 lands at x = 10 and player 1
        // at x = 20, which several tests rely on.
        checkpoint.addSpawnPosition(kVectorF3(10.0f, 0.0f, 0.0f));
        checkpoint.addSpawnPosition(kVectorF3(20.0f, 0.0f, 0.0f));
        owner = engine.pushState(new tOwnerState());
        engine.updateCurrentState();
    }
    void TearDown() override
    {
        // The engine's states go before the base fixture is taken down, the reverse of the order
        // in SetUp().
        engine.release();
        PlayerObjectFixture::TearDown();
    }
    // Brings a level up to the point where every listed character is an object in play. With fewer
    // logical players than characters, the surplus is stored only once initialisePlayerPresense()
    // and a further frame have run, so tests that need waiting characters call both afterwards.
    void start(std::int32_t mode, std::vector<const char*> characters, std::int32_t logical)
    {
        options.m_gameMode = mode;
        for (const char* name : characters)
            options.m_players.addPlayer(name, true);
        players.logical = logical;
        // The last argument is the co-op switch. The co-op test needs it true and therefore does
        // its own set-up instead of calling this helper.
        playerManager.initialise(playOptions, working, players, *owner, false);
        playerManager.setupPlayers(&checkpoint);
        frame();
    }
    // A frame of the manager and then of the objects, whose kill list it
    // fills.
    void step(float dt)
    {
        playerManager.tick(dt, engine);
        frame();
    }
    // The camera-zone system joins the level as the play state has it do:
    // a manager per logical player, whose default cameras can be made.
    void registerCameraSystem()
    {
        registerFactory_aiGameCamera();
        tPlayerCamera::registerCreate();
        ASSERT_TRUE(working.m_cameraZoneSystem.initialise());
        working.m_cameraZoneSystem.onLevelRegister(players);
        // An ASSERT in a helper returns from the helper only, so the calling test still runs on.
        // This is why the callers check camera(0) for null themselves.
        ASSERT_EQ(working.m_cameraZoneSystem.getManagerCount(), players.logical);
    }
    // Null when the manager or its default camera is missing. The cast is unchecked and holds
    // because tPlayerCamera is the one type the tests name that a default camera can be made from.
    tPlayerCamera* camera(std::int32_t n)
    {
        aCameraZoneManager* m = working.m_cameraZoneSystem.getManager(n);
        return m ? static_cast<tPlayerCamera*>(m->getDefaultCamera()) : nullptr;
    }

    // Declared before playOptions, which is built from it, since members are initialised in
    // declaration order. Tests go on changing options afterwards and expect the manager to see the
    // change.
    aLevelOptions options{kToken("Act"), kTokenPath("ACT.TBW"), 0, 0, 0, 0};
    aPlayOptions playOptions{options};
    // The vector is the direction players face when set up here: +x, which faceRotation() turns
    // into a quarter turn about z.
    aCheckpoint checkpoint{0, kVectorF3(1.0f, 0.0f, 0.0f)};
    aGameEngine engine;
    aGameState* owner = nullptr;
    aPlayerManager playerManager;
};

// Compares component by component, so q and -q count as different although they are the same
// rotation. The expected values therefore fix the sign too.
bool nearly(const kQuatF4& q, float x, float y, float z, float w)
{
    return std::fabs(q.x - x) < 1e-5f && std::fabs(q.y - y) < 1e-5f && std::fabs(q.z - z) < 1e-5f &&
           std::fabs(q.w - w) < 1e-5f;
}
} // namespace playtest

using namespace playtest;

TEST(PlayerManagerRotation, ShortestArcFromMinusY)
{
    // A quaternion holds the sine and cosine of half the angle. For a quarter turn both are those
    // of 45 degrees, about 0.7071.
    const float h = std::sqrt(0.5f);
    struct tCase
    {
        kVectorF3 face;
        float x, y, z, w;
    };
    const tCase cases[] = {
        {kVectorF3(0.0f, -1.0f, 0.0f), 0.0f, 0.0f, 0.0f, 1.0f},
        // Straight back: half a turn about up.
        {kVectorF3(0.0f, 1.0f, 0.0f), 0.0f, 0.0f, 1.0f, 0.0f},
        // A quarter turn about +z takes -y to +x.
        {kVectorF3(1.0f, 0.0f, 0.0f), 0.0f, 0.0f, h, h},
        {kVectorF3(-1.0f, 0.0f, 0.0f), 0.0f, 0.0f, -h, h},
    };
    for (const tCase& c : cases)
    {
        const kQuatF4 q = aPlayerManager::faceRotation(c.face);
        EXPECT_TRUE(nearly(q, c.x, c.y, c.z, c.w)) << c.face.x << " " << c.face.y << ": " << q.x << " " << q.y
                                                    << " " << q.z << " " << q.w;
        // A second check that doesn't depend on the table's components: turning -y by the result
        // has to give the wanted direction back.
        const kVectorF3 turned = q.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
        EXPECT_NEAR(turned.x, c.face.x, 1e-5f);
        EXPECT_NEAR(turned.y, c.face.y, 1e-5f);
    }
}

TEST_F(PlayerManagerTest, PlayersAtTheCheckpointNamedByARunWideCounter)
{
    start(aLevelOptions::GAME_MODE_STORY, {"Hero", "Buddy"}, 2);
    ASSERT_EQ(players.objects.size(), 2u);
    const std::string first = player(0)->getName().str();
    ASSERT_EQ(first.rfind("Hero", 0), 0u) << first;
    // The counter lives as long as the process, so its start depends on which tests ran before.
    // The number is read from the first name, past the four letters of "Hero", and the rest is
    // checked relative to it: with k = 1 the names run Hero1, Buddy2, Hero3, Buddy4.
    const int k = std::stoi(first.substr(4));
    EXPECT_GE(k, 1);
    EXPECT_EQ(std::string(player(1)->getName().str()), "Buddy" + std::to_string(k + 1));
    EXPECT_NEAR(player(0)->getPosition().x, 10.0f, 1e-5f);
    EXPECT_NEAR(player(1)->getPosition().x, 20.0f, 1e-5f);
    EXPECT_TRUE(nearly(player(1)->getTransform().rotation, 0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));

    // Set up again: the old objects go, the counter goes on.
    playerManager.setupPlayers(&checkpoint);
    frame();
    ASSERT_EQ(players.objects.size(), 2u);
    EXPECT_EQ(std::string(player(0)->getName().str()), "Hero" + std::to_string(k + 2));
    EXPECT_EQ(std::string(player(1)->getName().str()), "Buddy" + std::to_string(k + 3));
}

TEST_F(PlayerManagerTest, CheatsOnlyInStoryModeAndOnlyTheFourNames)
{
    options.m_cheats.add(kToken("UnlimitedAmmo"));
    // An unknown cheat between two known ones has to be skipped without stopping the one after it.
    options.m_cheats.add(kToken("FlyingPigs"));
    options.m_cheats.add(kToken("Invisibility"));
    start(aLevelOptions::GAME_MODE_STORY, {"Hero"}, 1);
    EXPECT_EQ(player(0)->takeCalls(), (std::vector<std::string>{"ammo", "invisible"}));

    // The mode changes without a new initialise(), so setupPlayers() has to read it afresh. The
    // same cheats are still listed, yet the new object must log none.
    options.m_gameMode = aLevelOptions::GAME_MODE_BATTLE;
    playerManager.setupPlayers(&checkpoint);
    frame();
    ASSERT_EQ(players.objects.size(), 1u);
    // rfind() with position 0 matches at the very start only, so this tests a prefix and leaves
    // the counter at the end free.
    EXPECT_EQ(std::string(player(0)->getName().str()).rfind("DeathmatchHero", 0), 0u);
    EXPECT_TRUE(player(0)->takeCalls().empty());
}

TEST_F(PlayerManagerTest, TwoPlayersArePresentInNetworkPlay)
{
    // The pad has to be active before initialisePlayerPresense(), which is where the players are
    // given their controllers.
    controllers.activateController(pad);
    start(aLevelOptions::GAME_MODE_NETWORK, {"Hero", "Buddy", "Hero"}, 1);
    ASSERT_EQ(players.objects.size(), 3u);
    playerManager.initialisePlayerPresense();
    EXPECT_EQ(player(0)->takeCalls(), (std::vector<std::string>{"online", "friendly", "controller", "effect"}));
    // No controller for player 1: it gets none, and so stays without one.
    EXPECT_EQ(player(1)->takeCalls(), (std::vector<std::string>{"online", "friendly", "no controller", "effect"}));
    // The third character's object is gone only after this frame. Two stay in play although there
    // is one logical player, and the third is kept as a memento.
    frame();
    EXPECT_EQ(players.objects.size(), 2u);
    EXPECT_EQ(playerManager.getStoredCharacters().getCount(), 1);
}

TEST_F(PlayerManagerTest, TheTagTeamSwapAndItsRefusals)
{
    controllers.activateController(pad);
    start(aLevelOptions::GAME_MODE_STORY, {"Hero", "Buddy"}, 1);
    EXPECT_TRUE(playerManager.isSwapEnabled());
    registerCameraSystem();
    playerManager.initialisePlayerPresense();
    frame();
    playerManager.initialiseCamera();
    ASSERT_NE(camera(0), nullptr);
    ASSERT_EQ(players.objects.size(), 1u);
    ASSERT_EQ(playerManager.getStoredCharacters().getCount(), 1);
    // The key is the object's full name with its counter. The character must come back under that
    // same name, not under a newly counted one.
    const kToken buddyName = playerManager.getStoredCharacters().begin()->key();
    tPlayerThing* hero = player(0);
    hero->setPosition(kVectorF3(5.0f, 5.0f, 0.0f));
    // The press stays set through the steps below, so each refusal is met with the button down and
    // the swap happens as soon as nothing forbids it.
    pad.pressed = {"SWAP_CHARACTER"};

    // During a scripted sequence the press is dropped.
    players.scripted = true;
    step(0.1f);
    EXPECT_EQ(player(0), hero);
    players.scripted = false;

    // While dead: refused.
    hero->dead = true;
    // Only the flag is set and onPlayerDeath() isn't called, so no death timer runs and the
    // refusal comes from the flag alone.
    step(0.1f);
    EXPECT_EQ(player(0), hero);
    hero->dead = false;

    // The first swap needs no waiting time: only 0.3 s have been ticked since set-up.
    step(0.1f);
    ASSERT_EQ(players.objects.size(), 1u);
    tPlayerThing* buddy = player(0);
    ASSERT_NE(buddy, hero);
    EXPECT_EQ(buddy->getName(), buddyName);
    EXPECT_EQ(working.m_cameraZoneSystem.getManager(0)->getFollowedObject(), buddy);
    // The manager tells a plain follow from a swap: "follow" comes from initialiseCamera(), "swap"
    // from the character change.
    EXPECT_EQ(camera(0)->log, (std::vector<std::string>{"follow", "swap"}));
    // 1.5 behind and 3 above the replaced character, in its frame.
    const kVectorF3 expected =
        kVectorF3(5.0f, 5.0f, 0.0f) + aPlayerManager::faceRotation(kVectorF3(1.0f, 0.0f, 0.0f))
                                          .rotate(kVectorF3(0.0f, 1.5f, 3.0f));
    // The quarter turn takes the offset (0, 1.5, 3) to (-1.5, 0, 3), so from (5, 5, 0) the new
    // character appears at (3.5, 5, 3).
    EXPECT_NEAR(buddy->getPosition().x, expected.x, 1e-4f);
    EXPECT_NEAR(buddy->getPosition().y, expected.y, 1e-4f);
    EXPECT_NEAR(buddy->getPosition().z, 3.0f, 1e-4f);
    // The controller follows 0.5 s later.
    EXPECT_EQ(buddy->controller, nullptr);
    step(0.3f);
    EXPECT_EQ(buddy->controller, nullptr);
    // 0.6 s after the swap in all, past the 0.5 s delay.
    step(0.3f);
    EXPECT_EQ(buddy->controller, &pad);

    // Within 2 s of the last swap (1.1 s so far): refused.
    step(0.5f);
    EXPECT_EQ(player(0), buddy);
    // 0.3 + 0.3 + 0.5 + 1.0 = 2.1 s since the swap. The button is still down, so this step swaps
    // back.
    step(1.0f);
    ASSERT_EQ(players.objects.size(), 1u);
    EXPECT_NE(player(0), buddy);

    // A waiting character without health cannot come in.
    pad.pressed.clear();
    // Lets the 2 s pass with no button pressed, so that the refusal below can come only from the
    // missing health.
    step(2.0f);
    pad.pressed = {"SWAP_CHARACTER"};
    tPlayerThing* current = player(0);
    // The manager hands out its stored characters as const, so the test casts that away to empty
    // the health of the one waiting.
    const_cast<aPlayerMemento&>(playerManager.getStoredCharacters().begin()->data()).m_currentHealth = 0.0f;
    step(0.1f);
    EXPECT_EQ(player(0), current);
}

TEST_F(PlayerManagerTest, ADeathSwapThenThePop)
{
    controllers.activateController(pad);
    // No camera system is registered in this test, and the swap has to go through without one.
    start(aLevelOptions::GAME_MODE_STORY, {"Hero", "Buddy"}, 1);
    playerManager.initialisePlayerPresense();
    frame();
    tPlayerThing* hero = player(0);
    hero->safe.setTranslate(kVectorF3(0.0f, 0.0f, 7.0f));
    hero->dead = true;
    playerManager.onPlayerDeath();
    // The death timer is 3 s: at 2.9 s nothing has changed, at 3.1 s the waiting character takes
    // over without any button press.
    step(2.9f);
    EXPECT_EQ(player(0), hero);
    step(0.2f);
    // Replaced at the last safe position.
    ASSERT_EQ(players.objects.size(), 1u);
    tPlayerThing* buddy = player(0);
    ASSERT_NE(buddy, hero);
    // The safe position's height of 7 plus the 3 that a swap adds above the replaced character.
    // The hero's own position plays no part.
    EXPECT_NEAR(buddy->getPosition().z, 10.0f, 1e-4f);
    EXPECT_FALSE(playerManager.isSwapEnabled());
    step(0.6f);
    EXPECT_EQ(buddy->controller, &pad);

    // A second death before a checkpoint: nobody takes over, the play state
    // goes.
    buddy->dead = true;
    playerManager.onPlayerDeath();
    step(2.9f);
    // The owner is still on the stack at 2.9 s. The next step passes 3 s and pops it, while the
    // dead character stays in play.
    EXPECT_EQ(engine.getCount(), 1);
    step(0.2f);
    EXPECT_EQ(player(0), buddy);
    EXPECT_EQ(engine.getCount(), 0);
}

TEST_F(PlayerManagerTest, ACheckpointWithoutAPlayerRevivesAndRestores)
{
    controllers.activateController(pad);
    start(aLevelOptions::GAME_MODE_STORY, {"Hero", "Buddy"}, 1);
    playerManager.initialisePlayerPresense();
    frame();
    tPlayerThing* hero = player(0);
    // Empties the waiting character as well, so that the checkpoint has both a dead player and a
    // stored one to restore.
    const_cast<aPlayerMemento&>(playerManager.getStoredCharacters().begin()->data()).m_currentHealth = 0.0f;
    hero->dead = true;
    // Discards what set-up logged, so that the next comparison sees only the checkpoint's calls.
    hero->takeCalls();
    // An index of -1 means that no player reached it. The dead are revived and stored health is
    // refilled from 0 to 100, but nobody is moved and no controller is held back.
    playerManager.checkpointReached(checkpoint, -1);
    EXPECT_EQ(hero->takeCalls(), (std::vector<std::string>{"revive"}));
    EXPECT_FLOAT_EQ(playerManager.getStoredCharacters().begin()->data().m_currentHealth, 100.0f);
    EXPECT_EQ(playerManager.getPendingControllerCount(), 0);

    // With a player: teleported to its spawn, turned, and 1 s without its
    // controller.
    playerManager.checkpointReached(checkpoint, 0);
    EXPECT_EQ(hero->takeCalls(), (std::vector<std::string>{"safe", "teleport", "effect"}));
    EXPECT_NEAR(hero->getPosition().x, 10.0f, 1e-5f);
    EXPECT_EQ(hero->controller, nullptr);
    // 0.9 s is still inside the 1 s wait and 1.1 s is past it, when the same pad is handed back.
    step(0.9f);
    EXPECT_EQ(hero->controller, nullptr);
    step(0.2f);
    EXPECT_EQ(hero->controller, &pad);
}

TEST_F(PlayerManagerTest, CoopPlayersAreKeptWithinTheActivationRadiusLessTen)
{
    options.m_players.addPlayer("Hero", true);
    options.m_players.addPlayer("Buddy", true);
    players.logical = 2;
    // Passing true turns on the constraint that ties player 1 to player 0.
    playerManager.initialise(playOptions, working, players, *owner, true);
    playerManager.setupPlayers(&checkpoint);
    frame();
    tPlayerThing* leader = player(0);
    tPlayerThing* follower = player(1);
    leader->setPosition(kVectorF3(0.0f, 0.0f, 0.0f));
    follower->takeCalls();
    // The radius is 10 (the DDF's): no slack at all.
    follower->setActivationRadius(15.0f);
    follower->setPosition(kVectorF3(5.0f, 0.0f, 0.0f));
    step(0.1f);
    EXPECT_TRUE(follower->takeCalls().empty());
    follower->setPosition(kVectorF3(5.1f, 0.0f, 0.0f));
    step(0.1f);
    // An effect is asked for on both sides of the teleport, one before it and one after.
    EXPECT_EQ(follower->takeCalls(), (std::vector<std::string>{"effect", "teleport", "effect"}));
    EXPECT_NEAR(follower->getPosition().x, 0.0f, 1e-5f);
}

TEST_F(PlayerManagerTest, CamerasFollowThePlayersAndTakeTheirInversions)
{
    start(aLevelOptions::GAME_MODE_STORY, {"Hero", "Buddy"}, 2);
    registerCameraSystem();
    // The second player's class names no camera: it has none, and with
    // cameras and players not one to one no preference is applied.
    player(1)->cameraType = kToken("NoSuchCamera");
    // The first two values are the x and y inversions. Player 0 inverts only x and player 1,
    // further down, only y, so a mix-up of axes or players would show.
    options.m_players.setPlayerPreferences(0, aPlayerData::tPlayerPreferences{true, false, true});
    playerManager.initialiseCamera();
    ASSERT_NE(camera(0), nullptr);
    EXPECT_EQ(camera(1), nullptr);
    EXPECT_EQ(working.m_cameraZoneSystem.getManager(0)->getFollowedObject(), player(0));
    // The follow target is set even where no camera could be made.
    EXPECT_EQ(working.m_cameraZoneSystem.getManager(1)->getFollowedObject(), player(1));
    EXPECT_EQ(camera(0)->log, (std::vector<std::string>{"follow"}));
    playerManager.applyPlayerPreferences();
    // Player 0 has a camera and asked for the inversion, but one camera for two players isn't a
    // match, so the flag keeps its initial false.
    EXPECT_FALSE(camera(0)->x);

    player(1)->cameraType = kToken("tPlayerCamera");
    options.m_players.setPlayerPreferences(1, aPlayerData::tPlayerPreferences{false, true, true});
    // Calling it again makes the camera that failed before, now that the type name is known to the
    // factory.
    playerManager.initialiseCamera();
    ASSERT_NE(camera(1), nullptr);
    playerManager.applyPlayerPreferences();
    EXPECT_TRUE(camera(0)->x);
    EXPECT_FALSE(camera(0)->y);
    EXPECT_FALSE(camera(1)->x);
    EXPECT_TRUE(camera(1)->y);
    // Cameras and players not matched one to one: nothing is set.
    camera(0)->x = false;
    players.logical = 3;
    playerManager.applyPlayerPreferences();
    EXPECT_FALSE(camera(0)->x);
    // Restored so that the count agrees with the two registered camera managers again before
    // tear-down.
    players.logical = 2;
}

TEST_F(PlayerManagerTest, HudViewsOfPlayersAndStoredCharacters)
{
    start(aLevelOptions::GAME_MODE_STORY, {"Hero", "Buddy"}, 1);
    playerManager.initialisePlayerPresense();
    frame();
    ASSERT_NE(playerManager.getPlayerHud(0), nullptr);
    // The HUD name is the plain character name, without the counter that the object's name
    // carries.
    EXPECT_EQ(playerManager.getPlayerHud(0)->getName(), "Hero");
    // One logical player plus one stored character. Valid indices are 0 and 1, and anything
    // outside gives null.
    EXPECT_EQ(playerManager.getPlayerHudCount(), 2);
    // The waiting character answers from its memento, after the one
    // logical player.
    const aiPlayerHud* waiting = playerManager.getPlayerHud(1);
    ASSERT_NE(waiting, nullptr);
    // The pointer is the address of the stored memento itself, not of a copy, so it is tied to
    // that entry in the manager's container.
    EXPECT_EQ(waiting, &playerManager.getStoredCharacters().begin()->data());
    float health = 0.0f, maximum = 0.0f;
    waiting->getHealthData(health, maximum);
    EXPECT_EQ(waiting->getName(), "Buddy");
    EXPECT_FLOAT_EQ(health, 100.0f);
    EXPECT_FLOAT_EQ(maximum, 100.0f);
    EXPECT_FALSE(waiting->hasPowerLevels());
    EXPECT_EQ(playerManager.getPlayerHud(2), nullptr);
    EXPECT_EQ(playerManager.getPlayerHud(-1), nullptr);
}

// Several waiting characters follow the logical player in their names'
// order, each with the health and power it left with; with nobody waiting
// there is nothing past the logical players.
TEST_F(PlayerManagerTest, TheHudShowsEachWaitingCharacterAsItLeft)
{
    // DeathmatchHero is listed before Buddy, the opposite of name order, so a HUD that simply kept
    // the order of the list would fail.
    start(aLevelOptions::GAME_MODE_STORY, {"Hero", "DeathmatchHero", "Buddy"}, 1);
    ASSERT_EQ(players.objects.size(), 3u);
    // Health and power are set before initialisePlayerPresense(), which captures them in the
    // mementos.
    player(1)->health = 35.0f;
    // Points come first and level second: the table below expects level 2 and 7 points.
    player(1)->setHappySuperPower(7, 2);
    player(2)->health = 60.0f;
    playerManager.initialisePlayerPresense();
    frame();
    ASSERT_EQ(playerManager.getStoredCharacters().getCount(), 2);
    EXPECT_EQ(playerManager.getPlayerHudCount(), 3);
    const struct
    {
        const char* name;
        float health;
        bool power;
        std::int32_t level, points;
    } EXPECTED[] = {{"Buddy", 60.0f, false, 0, 0}, {"DeathmatchHero", 35.0f, true, 2, 7}};
    for (std::int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        // Index 0 belongs to the logical player, so the waiting characters start at 1.
        const aiPlayerHud* hud = playerManager.getPlayerHud(1 + i);
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->getName(), EXPECTED[i].name);
        float health = 0.0f, maximum = 0.0f;
        hud->getHealthData(health, maximum);
        EXPECT_FLOAT_EQ(health, EXPECTED[i].health);
        EXPECT_FLOAT_EQ(maximum, 100.0f);
        EXPECT_FALSE(hud->hasGameActiveState());
        EXPECT_EQ(hud->hasPowerLevels(), EXPECTED[i].power);
        if (EXPECTED[i].power)
        {
            // Starting at -1 makes a value that the call leaves unwritten fail the comparison,
            // even where 0 would look plausible.
            std::int32_t powerLevel = -1, points = -1, next = -1;
            float ratio = -1.0f;
            hud->getPowerUpData(powerLevel, points, next, ratio);
            EXPECT_EQ(powerLevel, EXPECTED[i].level);
            EXPECT_EQ(points, EXPECTED[i].points);
        }
    }
    EXPECT_EQ(playerManager.getPlayerHud(3), nullptr);
}

// The lower bound of the list: with nothing stored, the first index past the logical player has to
// give null rather than reach into an empty container.
TEST_F(PlayerManagerTest, WithNobodyWaitingTheHudHasOnlyTheLogicalPlayers)
{
    start(aLevelOptions::GAME_MODE_STORY, {"Hero"}, 1);
    playerManager.initialisePlayerPresense();
    frame();
    EXPECT_EQ(playerManager.getStoredCharacters().getCount(), 0);
    EXPECT_NE(playerManager.getPlayerHud(0), nullptr);
    EXPECT_EQ(playerManager.getPlayerHud(1), nullptr);
}
