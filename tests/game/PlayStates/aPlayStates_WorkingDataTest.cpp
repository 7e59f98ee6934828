/*
 * Checks the data kept for a game, a level and an attempt, and the component that watches
 * controllers for menu requests. The three working data objects are chained, each built on the one
 * above it, yet each is asked for its own bank balance. The controller test feeds presses through
 * fake controllers registered with an aControllerSystem and reads the outcome after each tick. The
 * component is not handed that system, so ticking it before one exists is a case of its own.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/ControllerSystem/aControllerSystem.h"
#include "game/PlayStates/aPlayStates_ControllerComponent.h"
#include "game/PlayStates/aPlayStates_LevelOptions.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"

namespace
{
class tStatueCounter : public aGamePlayStatistics
{
public:
    // Counts each report whatever the player or statue, so repeats show up here.
    void recordStatueCollected(std::int32_t, const kToken&) override { ++statues; }
    int statues = 0;
};

// Triggers whatever actions the test lists.
class tWorkingDataController : public aiController
{
public:
    bool isInputTriggered(kToken action) const override { return pressed.count(action.str()) != 0; }
    bool isInputActive(kToken) const override { return false; }
    bool isInputReleased(kToken) const override { return false; }
    std::set<std::string> pressed;
};

// A port's controller that triggers whatever the test lists.
class tLocalController : public aLocalController
{
public:
    // Only the trigger query is replaced; the port goes to the base class, which makes this a
    // local controller to the component.
    explicit tLocalController(long port) : aLocalController(port) {}
    bool isInputTriggered(kToken action) const override { return pressed.count(action.str()) != 0; }
    std::set<std::string> pressed;
};
} // namespace

TEST(WorkingData, DefaultsAndBalances)
{
    tStatueCounter stats;
    aGameWorkingData game(stats);
    EXPECT_TRUE(game.m_verticalSplit);
    EXPECT_EQ(game.m_soundEffectsVolume, 0.75f);
    EXPECT_EQ(game.m_musicVolume, 0.35f);
    EXPECT_EQ(game.m_speechVolume, 1.0f);

    aLevelOptions options("ACT1", kTokenPath("worlds/act1"), 1, 2, 3, 4);
    EXPECT_EQ(options.m_battleTimeLimit, 300.0f);
    EXPECT_EQ(options.m_battleScoreLimit, 0);
    EXPECT_TRUE(options.m_friendlyFire);
    aPlayOptions play(options);
    // Compares addresses: the play options refer to the caller's object and hold no copy, so
    // options must outlive play.
    EXPECT_EQ(&play.getLevelOptions(), &options);

    aLevelWorkingData level(game);
    EXPECT_EQ(level.getSavedHappySuperPowerPoints(0), 0);
    EXPECT_EQ(level.getSavedHappySuperPowerLevel(0), 1);
    level.saveHappySuperPower(0, 40, 3);
    // A later save replaces the earlier one even when its level is lower: 3 becomes 2.
    level.saveHappySuperPower(0, 50, 2);
    EXPECT_EQ(level.getSavedHappySuperPowerPoints(0), 50);
    EXPECT_EQ(level.getSavedHappySuperPowerLevel(0), 2);
    EXPECT_EQ(level.m_currentCheckpoint, aCheckpoint::INVALID_CHECKPOINT_NUMBER);

    aPlayWorkingData attempt(level);
    EXPECT_EQ(attempt.getLevelData(), &level);
    EXPECT_EQ(game.getBankBalance(1), 0);
    EXPECT_EQ(level.getBankBalance(1), 0);
    EXPECT_EQ(attempt.getBankBalance(1), 0);
    attempt.setBankBalance(1, 10);
    // Setting replaces and does not add, so the balance is 20 and not 30, held in a single entry.
    attempt.setBankBalance(1, 20);
    EXPECT_EQ(attempt.getBankBalance(1), 20);
    EXPECT_EQ(attempt.m_bankBalances.getCount(), 1);
    // No player is linked to object 5, which is answered with -1.
    EXPECT_EQ(attempt.getLogicalPlayerNumberFromGameObjectId(5), -1);

    // The game keeps one entry per player and statue, so the repeat is dropped and two remain,
    // while the statistics are told of all three.
    game.recordStatueCollected(0, "Idol");
    game.recordStatueCollected(0, "Idol");
    game.recordStatueCollected(1, "Idol");
    EXPECT_EQ(game.m_statuesCollected.getCount(), 2);
    EXPECT_EQ(stats.statues, 3);
}

TEST(ControllerComponent, TheLastPresserIsKept)
{
    aControllerComponent component;
    component.tick(0.016f); // no controller system: nothing pressed
    EXPECT_FALSE(component.isInGameMenuRequested());

    aControllerSystem system;
    // The ports differ from the activation order on purpose: first has port 3 but is found as
    // controller 0 below.
    tLocalController first(3), second(1);
    tWorkingDataController remote;
    system.activateController(first);
    system.activateController(second);
    system.activateController(remote); // player 2, not a local controller

    remote.pressed = {"INGAME_MENU"};
    component.tick(0.016f);
    EXPECT_FALSE(component.isInGameMenuRequested());
    // The requester reads 0 although nobody asked, so the number means something only together
    // with isInGameMenuRequested.
    EXPECT_EQ(component.getRequestingController(), 0);

    // Both local controllers ask in the same tick and the later one is reported. The debug toggle
    // needs just one of them.
    first.pressed = {"INGAME_MENU", "TOGGLE_LEVEL_DEBUG_MENU_BUTTON"};
    second.pressed = {"INGAME_MENU"};
    component.tick(0.016f);
    EXPECT_TRUE(component.isInGameMenuRequested());
    EXPECT_TRUE(component.isDebugMenuToggled());
    EXPECT_EQ(component.getRequestingController(), 1);

    // The fakes keep triggering until their sets are emptied. The next tick then drops both flags,
    // but the last requester stays readable.
    first.pressed.clear();
    second.pressed.clear();
    component.tick(0.016f);
    EXPECT_FALSE(component.isInGameMenuRequested());
    EXPECT_FALSE(component.isDebugMenuToggled());
    EXPECT_EQ(component.getRequestingController(), 1);
    EXPECT_EQ(component.getController(0), &first);
    // An index without a controller gives null.
    EXPECT_EQ(component.getController(9), nullptr);
}
