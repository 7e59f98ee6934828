// The story play state: the start checkpoint (the one reached before a
// restart, else 0), checkpoints reached kept in the level working data, the
// death track chosen, a skin recorded once, a placed coin banked at a
// checkpoint left out of the restarted act, the balance shown after a
// restart.
#include <gtest/gtest.h>

#include "aPlayStates_PlayStateSupport.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/HudSystem/aHudSystem_HudIcon.h"
#include "game/PlayStates/aPlayStates_HudComponentViewport.h"
#include "game/PlayStates/aPlayStates_StoryPlayState.h"

using namespace playstatetest;

TEST(StoryDeathTrack, RandomValuesSpreadOverTheTracks)
{
    struct tCase
    {
        std::int32_t r, count, index;
    };
    const tCase cases[] = {{0, 3, 0},     {10922, 3, 0}, {10923, 3, 1},
                           {16383, 3, 1}, {32767, 3, 2}, {32767, 1, 0}};
    for (const tCase& c : cases)
        EXPECT_EQ(aStoryPlayState::deathTrackIndex(c.r, c.count), c.index) << c.r << " " << c.count;
}

namespace
{
class tStory : public aStoryPlayState
{
protected:
    void registerPakOwners(kGameLevel&) override {}
    // The level's "Coin" stands for a placed coin pickup.
    bool isPlacedCoin(const kGameObject& object) const override { return object.getName() == kToken("Coin"); }
};

class StoryTest : public PlayStateFixture
{
protected:
    void SetUp() override
    {
        placedThings = {"Coin"};
        PlayStateFixture::SetUp();
    }

    aStoryPlayState* makeStory()
    {
        levelOptions.m_players.clear();
        levelOptions.m_players.addPlayer(kToken("Hero"), true);
        levelOptions.m_hudFile = file("HUD.TXT");
        auto* story = new (heap()) tStory();
        state = story;
        if (!story->initialise(levelData, playOptions, engine, acts))
            return nullptr;
        for (int i = 0; i < 5; ++i)
        {
            aCheckpoint* point = handMadeCheckpoint(i, kVectorF3(1, 0, 0));
            point->addSpawnPosition(kVectorF3(10.0f * i, 0, 0));
            state->getWorkingData()->m_checkpointSystem.addCheckpoint(point);
        }
        playtest::g_playerLevel = &level();
        return story;
    }
};

TEST_F(StoryTest, AFirstAttemptStartsAtCheckpointZeroAndARestartAtTheCheckpointReached)
{
    struct tCase
    {
        std::int32_t saved;
        std::int32_t start;
    };
    for (const tCase c : {tCase{aCheckpoint::INVALID_CHECKPOINT_NUMBER, 0}, tCase{3, 3}})
    {
        levelData.m_currentCheckpoint = c.saved;
        aStoryPlayState* story = makeStory();
        ASSERT_NE(story, nullptr);
        ASSERT_NO_FATAL_FAILURE(loadAndPrime());
        ASSERT_NE(story->getStartCheckpoint(), nullptr);
        EXPECT_EQ(story->getStartCheckpoint()->getNumber(), c.start) << c.saved;
        EXPECT_EQ(story->getCheckpoints().getCurrentCheckpoint(), c.saved) << c.saved;
        dropState();
    }
}

TEST_F(StoryTest, ACheckpointReachedOutlivesThePlayStateAndASkinIsRecordedOnce)
{
    aStoryPlayState* story = makeStory();
    ASSERT_NE(story, nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    kMessageVariantArray args;
    args.add(std::int32_t(3));
    args.add(std::int32_t(0));
    EXPECT_TRUE(story->processMessage(kToken("message_checkpointReached"), args));
    EXPECT_EQ(levelData.m_currentCheckpoint, 3);
    EXPECT_EQ(story->getCheckpoints().getCurrentCheckpoint(), 3);

    kMessageVariantArray skin;
    skin.add(std::int32_t(0));
    skin.add(kToken("GoldSkin"));
    EXPECT_TRUE(story->processMessage(kToken("message_skinCollected"), skin));
    EXPECT_TRUE(story->processMessage(kToken("message_skinCollected"), skin));
    ASSERT_EQ(game.m_skinsCollected.getCount(), 1);
    EXPECT_EQ(game.m_skinsCollected[0], kToken("GoldSkin"));
    dropState();

    // The next attempt starts where the last one reached.
    story = makeStory();
    ASSERT_NE(story, nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    EXPECT_EQ(story->getStartCheckpoint()->getNumber(), 3);
    dropState();
}

// The level's objects send the play state level events as the level goes
// with it (a vending machine the hero stands by lets its price display go):
// they reach the story's own handlers while the story is still whole, at
// the state's end as during play.
TEST_F(StoryTest, LevelEventsSentAsTheLevelGoesReachTheWholeStory)
{
    aStoryPlayState* story = makeStory();
    ASSERT_NE(story, nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    auto* coin = dynamic_cast<objtest::kTestThing*>(level().getGameObjectManager().getGameObject(kToken("Coin")));
    ASSERT_NE(coin, nullptr);
    kMessageVariantArray price;
    price.add(std::int32_t(0));
    price.add(std::int32_t(2));
    EXPECT_TRUE(story->processMessage(kToken("message_purchaseHudActivate"), price));
    int heard = 0;
    coin->onSleep = [&heard](objtest::kTestThing& thing)
    {
        kMessageVariantArray player;
        player.add(std::int32_t(0));
        thing.getGameLevel()->broadcastLevelEvent(kToken("message_purchaseHudDeactivate"), player);
        kMessageVariantArray skin;
        skin.add(std::int32_t(0));
        skin.add(kToken("LastSkin"));
        thing.getGameLevel()->broadcastLevelEvent(kToken("message_skinCollected"), skin);
        ++heard;
    };
    // The live case first: the same events during play.
    coin->onSleep(*coin);
    ASSERT_EQ(game.m_skinsCollected.getCount(), 1);
    game.m_skinsCollected.clear();
    heard = 0;
    dropState();
    EXPECT_GE(heard, 1) << "the coin went to sleep as the level went";
    ASSERT_EQ(game.m_skinsCollected.getCount(), 1);
    EXPECT_EQ(game.m_skinsCollected[0], kToken("LastSkin"));
}

// A story whose load stops before its end (a failed stage pops the state)
// goes with its level while its prop counter is still registered there.
TEST_F(StoryTest, AStoryDroppedBeforeItsLoadEndedLetsItsLevelGoCleanly)
{
    ASSERT_NE(makeStory(), nullptr);
    dropState();
    // The next attempt loads and plays as usual.
    aStoryPlayState* story = makeStory();
    ASSERT_NE(story, nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    EXPECT_EQ(story->getStartCheckpoint()->getNumber(), 0);
    dropState();
}

// The checkpoint reached is held by a handle: destroyed (a level script
// removed it), it is no longer the current one, and reaching another works.
TEST_F(StoryTest, ACurrentCheckpointThatIsDestroyedIsCurrentNoMore)
{
    aStoryPlayState* story = makeStory();
    ASSERT_NE(story, nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    kMessageVariantArray args;
    args.add(std::int32_t(3));
    args.add(std::int32_t(0));
    EXPECT_TRUE(story->processMessage(kToken("message_checkpointReached"), args));
    ASSERT_EQ(story->getCheckpoints().getCurrentCheckpoint(), 3);
    state->getWorkingData()->m_checkpointSystem.onGameObjectDestroy(*handMadeCheckpoints[3]);
    handMadeCheckpoints[3].reset();
    EXPECT_EQ(story->getCheckpoints().getCurrentCheckpoint(), aCheckpoint::INVALID_CHECKPOINT_NUMBER);
    kMessageVariantArray second;
    second.add(std::int32_t(2));
    second.add(std::int32_t(0));
    EXPECT_TRUE(story->processMessage(kToken("message_checkpointReached"), second));
    EXPECT_EQ(story->getCheckpoints().getCurrentCheckpoint(), 2);
    dropState();
}

// The super power a player has when a checkpoint is reached is saved in the
// level working data and given back when the act starts again; a first
// attempt starts with none, at level 1.
TEST_F(StoryTest, SuperPowerIsSavedAtACheckpointAndGivenBackAfterTheLoad)
{
    aStoryPlayState* story = makeStory();
    ASSERT_NE(story, nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    auto* player = dynamic_cast<playtest::tPlayerThing*>(story->getPlayerManager().getPlayer(true, 0));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->powerPoints, 0);
    EXPECT_EQ(player->powerLevel, 1);
    player->powerPoints = 7;
    player->powerLevel = 2;
    kMessageVariantArray args;
    args.add(std::int32_t(2));
    args.add(std::int32_t(0));
    EXPECT_TRUE(story->processMessage(kToken("message_checkpointReached"), args));
    EXPECT_EQ(levelData.getSavedHappySuperPowerPoints(0), 7);
    EXPECT_EQ(levelData.getSavedHappySuperPowerLevel(0), 2);
    dropState();

    story = makeStory();
    ASSERT_NE(story, nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    player = dynamic_cast<playtest::tPlayerThing*>(story->getPlayerManager().getPlayer(true, 0));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->powerPoints, 7);
    EXPECT_EQ(player->powerLevel, 2);
    dropState();
}
// A placed coin taken before the checkpoint is in the act's bank; the
// restart there must not place it again, or it is taken and counted twice
// (an act of one coin ending with two). One taken after the checkpoint is
// lost with the purse at the death and lies there again.
TEST_F(StoryTest, APlacedCoinBankedAtACheckpointIsNotPlacedAgainOnTheRestart)
{
    struct tCase
    {
        bool takenBeforeCheckpoint;
        bool placedAgain;
        std::int32_t bank;
    };
    for (const tCase c : {tCase{true, false, 1}, tCase{false, true, 0}})
    {
        levelData.m_currentCheckpoint = aCheckpoint::INVALID_CHECKPOINT_NUMBER;
        levelData.setBankBalance(0, 0);
        levelData.m_bankedCoinPickups.setCount(0);
        aStoryPlayState* story = makeStory();
        ASSERT_NE(story, nullptr);
        ASSERT_NO_FATAL_FAILURE(loadAndPrime());
        kGameObjectManager& objects = level().getGameObjectManager();
        auto take = [&]
        {
            kGameObject* coin = objects.getGameObject(kToken("Coin"));
            ASSERT_NE(coin, nullptr);
            kMessageVariantArray deposit;
            deposit.add(std::int32_t(0));
            deposit.add(std::int32_t(1));
            EXPECT_TRUE(story->processMessage(kToken("message_bankTransaction"), deposit));
            objects.destroyGameObject(*coin);
        };
        auto reach = [&](std::int32_t number)
        {
            kMessageVariantArray checkpoint;
            checkpoint.add(number);
            checkpoint.add(std::int32_t(0));
            EXPECT_TRUE(story->processMessage(kToken("message_checkpointReached"), checkpoint));
        };
        if (c.takenBeforeCheckpoint)
        {
            ASSERT_NO_FATAL_FAILURE(take());
        }
        reach(2);
        if (!c.takenBeforeCheckpoint)
        {
            ASSERT_NO_FATAL_FAILURE(take());
        }
        frame();
        EXPECT_EQ(story->getBank().calculateBalance(0), 1) << c.takenBeforeCheckpoint;
        EXPECT_EQ(levelData.getBankBalance(0), c.bank) << c.takenBeforeCheckpoint;
        dropState();

        // The death's restart at checkpoint 2, and a second one after it.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            story = makeStory();
            ASSERT_NE(story, nullptr);
            ASSERT_NO_FATAL_FAILURE(loadAndPrime());
            frame();
            EXPECT_EQ(story->getStartCheckpoint()->getNumber(), 2);
            EXPECT_EQ(level().getGameObjectManager().getGameObject(kToken("Coin")) != nullptr, c.placedAgain)
                << c.takenBeforeCheckpoint << " " << attempt;
            EXPECT_EQ(story->getBank().calculateBalance(0), c.bank)
                << c.takenBeforeCheckpoint << " " << attempt;
            // Another checkpoint reached banks nothing more.
            reach(3);
            levelData.m_currentCheckpoint = 2;
            EXPECT_EQ(levelData.getBankBalance(0), c.bank) << c.takenBeforeCheckpoint << " " << attempt;
            dropState();
        }
    }
}

// The act's first frame ties the HUD screen to the player, which takes down
// the balance the load put up. After a restart at a checkpoint that banked a
// coin the counter must show it (in thousands) once the act shows; an act
// started with no coins shows no counter, as before.
TEST_F(StoryTest, ARestartWithCoinsBankedShowsTheBalanceOnceTheActShows)
{
    struct tCase
    {
        std::int32_t checkpoint;
        std::int32_t banked;
        const char* shown;
    };
    for (const tCase c : {tCase{2, 1, "1000"}, tCase{aCheckpoint::INVALID_CHECKPOINT_NUMBER, 0, ""}})
    {
        levelData.m_currentCheckpoint = c.checkpoint;
        levelData.setBankBalance(0, c.banked);
        levelData.m_bankedCoinPickups.setCount(0);
        aStoryPlayState* story = makeStory();
        ASSERT_NE(story, nullptr);
        ASSERT_NO_FATAL_FAILURE(loadAndPrime());
        for (int i = 0; i < 3; ++i)
            frame();
        ASSERT_NE(story->getHud().getImp(), nullptr);
        const aHudComponentViewport* screen = story->getHud().getImp()->viewportGet(0);
        ASSERT_NE(screen, nullptr);
        ASSERT_FALSE(screen->getPlayer().isEmpty()) << "the screen is tied to the player";
        std::string shown;
        for (const aHudComponentViewportData& record : screen->getActive())
            if (record.m_name == aHudComponent::getIconNameCoin())
                if (const auto* coin = tessan_cast<aHudIcon>(record.m_element))
                    shown = coin->getText().c_str();
        EXPECT_EQ(shown, c.shown) << c.banked;
        dropState();
    }
}
} // namespace
