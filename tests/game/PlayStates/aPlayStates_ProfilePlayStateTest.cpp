// The profile play state over a loaded level with one floor: the states in
// their order, the frames measured per cell, the results file read back, the
// status text, the duration wording, and the level state making it for a
// profiled battle act.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aPlayStates_PlayStateSupport.h"
#include "aPlayStates_ProfileTestBytes.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Foundation/kFoundation_Statistician.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/GuiSystem/kGuiSystem_Font.h"
#include "engine/WorldSystem/kWorldSystem_FindComponent.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "game/PlayStates/aPlayStates_LevelState.h"
#include "game/PlayStates/aPlayStates_ProfilePlayState.h"

using namespace playstatetest;
using profiletest::be16;
using profiletest::be32;

namespace
{
const kQuatF4 IDENTITY(0.0f, 0.0f, 0.0f, 1.0f);

// The fixture's pak owners, a 4 x 4 grid and a results file in the test's
// folder.
class tProfileState : public aProfilePlayState
{
public:
    void aim(const kTokenPath& output, std::uint32_t grid)
    {
        setOutputPath(output);
        setGridSize(grid);
    }

protected:
    void registerPakOwners(kGameLevel&) override {}
};

class ProfilePlayStateTest : public PlayStateFixture
{
protected:
    tProfileState* makeProfile()
    {
        levelOptions.m_players.clear();
        levelOptions.m_players.addPlayer(kToken("Hero"), true);
        levelOptions.m_hudFile = kTokenPath();
        levelOptions.m_profiling = true;
        auto* profile = new (heap()) tProfileState();
        state = profile;
        if (!state->initialise(levelData, playOptions, engine, acts))
            return nullptr;
        playtest::g_playerLevel = &level();
        return profile;
    }
    // A flat 22 x 22 box whose top is at z = 0, in the level's world with a
    // collision component.
    void addFloor()
    {
        kWorld* world = level().getWorld();
        ASSERT_NE(world, nullptr);
        kCollisionComponent* collision = findWorldComponent<kCollisionComponent>(*world);
        if (!collision)
        {
            collision = new (heap()) kCollisionComponent(*world);
            world->addWorldComponent(collision);
        }
        // A "Floor" object: the rays look for walls and floors.
        const kMask floorMask = kObjectMask::getMaskFromToken(kToken("Floor"));
        kCollisionBox* box = collision->loadCollisionBox({11.0f, 11.0f, 0.25f}, floorMask, floorMask);
        auto* instance =
            static_cast<kCollisionInstance*>(box->createInstance(kTransform({0, 0, -0.25f}, 1.0f, IDENTITY)));
        instance->submitActivationTransaction();
        for (int i = 0; i < 3; ++i)
            world->flushSceneDatabase();
    }
    // A profile state on a 4 x 4 grid over the loaded level with its floor.
    tProfileState* startOnFloor()
    {
        tProfileState* profile = makeProfile();
        if (!profile)
            return nullptr;
        loadAndPrime();
        addFloor();
        profile->aim(file("ACT_1.TPF"), 4);
        return profile;
    }
    std::vector<unsigned char> readBack(const char* name) const
    {
        std::ifstream in(temp / name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>());
    }
};

TEST_F(ProfilePlayStateTest, WalksTheFloorCellsThroughTheStatesInOrderAndWritesTheFileOnce)
{
    tProfileState* profile = startOnFloor();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getState(), aProfilePlayState::STATE_LOADED);

    // What the engine does per frame, noting each state seen after a step
    // (priming may finish in the tick that starts it) and the measured frames.
    std::vector<std::int32_t> seen{profile->getState()};
    auto note = [&]
    {
        const std::int32_t now = profile->getState();
        if (now != seen.back() && now != aProfilePlayState::STATE_PRIMING)
            seen.push_back(now);
    };
    int measured = 0;
    int frames = 0;
    for (; frames < 2000 && profile->getState() != aProfilePlayState::STATE_FINISHED; ++frames)
    {
        profile->tick(1.0f / 60.0f, engine);
        note();
        profile->render(engine);
        note();
        if (profile->getState() == aProfilePlayState::STATE_MEASURING)
            ++measured;
        profile->finalise(engine);
        note();
    }
    ASSERT_EQ(profile->getState(), aProfilePlayState::STATE_FINISHED) << frames << " frames";

    // The box's corners lie outside the floor: of the 4 x 4 cells only the
    // middle four stand on it, row 1 walked from the high column down.
    const ktArray<aLevelProfileData::aCellData>& cells = profile->getProfileData().getCells();
    ASSERT_EQ(cells.getCount(), 4);
    const std::pair<int, int> order[] = {{2, 1}, {1, 1}, {1, 2}, {2, 2}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::make_pair(int(cells[i].column), int(cells[i].row)), order[i]) << i;
    std::vector<std::int32_t> expected{aProfilePlayState::STATE_LOADED};
    for (int i = 0; i < 4; ++i)
        for (std::int32_t s : {aProfilePlayState::STATE_PRIMED, aProfilePlayState::STATE_MEASURING,
                               aProfilePlayState::STATE_BETWEEN_CELLS})
            expected.push_back(s);
    expected.push_back(aProfilePlayState::STATE_FINISHED);
    EXPECT_EQ(seen, expected);
    // Per cell: the frame that only turns to the first direction, then four
    // frames at the one floor position for each of four directions.
    EXPECT_EQ(measured, 4 * (1 + 4 * 4));
    EXPECT_EQ(profile->getCurrentPosition().z, 15.0f);

    const std::vector<unsigned char> b = readBack("ACT_1.TPF");
    ASSERT_EQ(b.size(), 64u + 4u * 76u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "QVPD");
    EXPECT_EQ(be32(b, 4), 1u);
    EXPECT_EQ(be32(b, 8), 4u);
    EXPECT_EQ(be32(b, 12), 4u);
    EXPECT_EQ(be32(b, 56), 3u);
    for (int i = 0; i < 4; ++i)
    {
        const std::size_t r = 64 + 76 * std::size_t(i);
        EXPECT_EQ(be16(b, r), order[i].first) << i;
        EXPECT_EQ(be16(b, r + 2), order[i].second) << i;
    }

    // Finished: the file is not written again and the text says so.
    std::filesystem::remove(temp / "ACT_1.TPF");
    profile->tick(1.0f / 60.0f, engine);
    EXPECT_FALSE(std::filesystem::exists(temp / "ACT_1.TPF"));
    ASSERT_NE(profile->getStatusText(), nullptr);
    const std::string text = profile->getStatusText()->m_text.c_str();
    EXPECT_EQ(text.rfind("Profile completed in ", 0), 0u) << text;
    EXPECT_NE(text.find(" sec. Please press Start+B to return to the main menu."), std::string::npos) << text;
    // 30 pixels from the top-left corner, in the screen fractions a GUI
    // text is placed by, so that it is seen.
    EXPECT_FLOAT_EQ(profile->getStatusText()->m_x, 30.0f * kGuiFont::cFontPixelScaleX);
    EXPECT_FLOAT_EQ(profile->getStatusText()->m_y, 30.0f * kGuiFont::cFontPixelScaleY);
    EXPECT_TRUE(acts.names.empty());
    EXPECT_FALSE(levelData.m_finished);

    // The developer-menu button ends the act and the state leaves.
    ASSERT_EQ(engine.pushState(profile), profile);
    engineOwnsState = true;
    tBadPad pad(0);
    aControllerSystem::get()->activateController(pad);
    pad.pressed = {"TOGGLE_LEVEL_DEBUG_MENU_BUTTON"};
    profile->tick(1.0f / 60.0f, engine);
    aControllerSystem::get()->deactivateControllers();
    ASSERT_EQ(acts.names.size(), 1u);
    EXPECT_EQ(acts.names[0], "");
    EXPECT_FALSE(acts.completed);
    EXPECT_TRUE(levelData.m_finished);
    EXPECT_EQ(engine.getPendingPops().getCount(), 1);
}

// The renderer leaves each frame's counts and time in the statistician;
// each direction's record keeps the largest of its frames: vertices and
// triangles normal plus skinned, objects rendered plus batched, the frame
// time without the swap in whole milliseconds.
TEST_F(ProfilePlayStateTest, TheRecordsCarryTheLargestCountsTheStatisticianGaveEachDirection)
{
    const bool made = !kStatistician::get();
    if (made)
    {
        ASSERT_TRUE(kStatistician::create(heap()));
    }
    kStatistician& stats = *kStatistician::get();
    stats.setFrameCounters(0, kTimer::toCounter(0.0166667));
    tProfileState* profile = startOnFloor();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(stats.isFrameTiming()) << "the profiler asks for the frames' times";
    std::int32_t direction = -1;
    std::int32_t frameOfDirection = 0;
    for (int frames = 0; frames < 2000 && profile->getState() != aProfilePlayState::STATE_FINISHED; ++frames)
    {
        profile->tick(1.0f / 60.0f, engine);
        profile->render(engine);
        const std::int32_t d = profile->getViewDirection();
        if (profile->getState() == aProfilePlayState::STATE_MEASURING && d >= 0)
        {
            frameOfDirection = d == direction ? frameOfDirection + 1 : 0;
            direction = d;
            stats.setPerformanceStatCount(kStatistician::NORMAL_VERTICES, 100 * (d + 1) + frameOfDirection);
            stats.setPerformanceStatCount(kStatistician::SKINNED_VERTICES, 10);
            stats.setPerformanceStatCount(kStatistician::NORMAL_TRIANGLES, 50 * (d + 1) - frameOfDirection);
            stats.setPerformanceStatCount(kStatistician::SKINNED_TRIANGLES, 5);
            stats.setPerformanceStatCount(kStatistician::RENDERED_OBJECTS, 300 + d);
            stats.setPerformanceStatCount(kStatistician::BATCHED_OBJECTS, 10);
        }
        profile->finalise(engine);
    }
    ASSERT_EQ(profile->getState(), aProfilePlayState::STATE_FINISHED);
    dropState();
    EXPECT_FALSE(stats.isFrameTiming()) << "and no more once it has gone";
    if (made)
        kStatistician::destroy();

    const std::vector<unsigned char> b = readBack("ACT_1.TPF");
    ASSERT_EQ(b.size(), 64u + 4u * 76u);
    for (std::size_t cell = 0; cell < 4; ++cell)
        for (std::uint32_t d = 0; d < 4; ++d)
        {
            const std::size_t r = 64 + 76 * cell + 16 * d;
            // Four frames a direction: the last has the most vertices, the
            // first the most triangles.
            EXPECT_EQ(be32(b, r + 4), 100 * (d + 1) + 3 + 10) << cell << " " << d;
            EXPECT_EQ(be32(b, r + 8), 50 * (d + 1) + 5) << cell << " " << d;
            EXPECT_EQ(be32(b, r + 12), 16u) << cell << " " << d;
            EXPECT_EQ(be16(b, r + 16), 310 + d) << cell << " " << d;
        }
}

TEST_F(ProfilePlayStateTest, TheFirstTickShowsProgress)
{
    tProfileState* profile = startOnFloor();
    ASSERT_NE(profile, nullptr);
    profile->tick(1.0f / 60.0f, engine);
    ASSERT_NE(profile->getStatusText(), nullptr);
    const std::string text = profile->getStatusText()->m_text.c_str();
    // Row 0 finds no floor; row 1 is walked down from column 3 and its first
    // floor, column 2, has been taken: columns 3 and 2 of row 1 are done,
    // (2 + 1 x 4) / 16 = 37.50%.
    EXPECT_EQ(text.rfind("Profiling... [37.50% complete][", 0), 0u) << text;
}

TEST_F(ProfilePlayStateTest, ALevelWithNothingToStandOnFinishesAtOnceWithTheHeaderAlone)
{
    tProfileState* profile = makeProfile();
    ASSERT_NE(profile, nullptr);
    loadAndPrime();
    profile->aim(file("ACT_1.TPF"), 4);
    profile->tick(1.0f / 60.0f, engine);
    EXPECT_EQ(profile->getState(), aProfilePlayState::STATE_FINISHED);
    const std::vector<unsigned char> b = readBack("ACT_1.TPF");
    ASSERT_EQ(b.size(), 64u);
    EXPECT_EQ(be32(b, 12), 0u);
}

TEST(ProfileDuration, HoursMinutesOrSeconds)
{
    const std::pair<float, const char*> cases[] = {
        {12.345f, "12.35 sec"},
        {59.0f, "59.00 sec"},
        {61.5f, "1 min, 2 sec"},
        {3725.25f, "1 hour, 2 min, 5.25 sec"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_STREQ(aProfilePlayState::formatDuration(seconds).c_str(), text) << seconds;
}

class tMakingLevelState : public aLevelState
{
public:
    aPlayState* make(ePlayStateKind kind) { return createPlayState(kind); }
};

TEST_F(ProfilePlayStateTest, AProfiledBattleActGetsTheProfilePlayState)
{
    aLevelOptions options(kToken("ACT"), kTokenPath(), 0, 0, 0, 0);
    options.m_profiling = true;
    options.m_gameMode = aLevelOptions::GAME_MODE_BATTLE;
    tMakingLevelState levelState;
    aPlayState* made = levelState.make(aLevelState::choosePlayState(options));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<aProfilePlayState*>(made), nullptr);
    delete made;
}
} // namespace
