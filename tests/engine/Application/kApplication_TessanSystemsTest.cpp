/*
 * Checks how the system container starts, ticks, times and tears down the engine. The fixture
 * supplies a hand-driven clock, a temporary save folder and a simulated disc with the GUI font;
 * tests then register recorders or call initialise, run heartBeat or a start/end frame pair, and
 * look at the tick list and the global get() pointers. Those singletons and the simulated platform
 * state outlive a single test, so whatever a test changes must be undone before the next one. The
 * save and video systems need destroying by hand after kill.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/Application/kApplication_TessanSystems.h"
#include "engine/Foundation/kFoundation_Statistician.h"
#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/ConsoleSystem/kConsoleSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/SaveSystem/kSaveSystem.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/TaskSystem/kTaskSystem.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "platform/Audio/plAudio_Device.h"
#include "platform/Nand/plNand_FileSystem.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Audio/plAudio_Sim.h"
#include "platform/Nand/plNand_Sim.h"
#include "platform/Time/plTime_Sim.h"
#include "support/kTestSupport_GuiFont.h"
#include "support/kTestSupport_TempFolder.h"

namespace
{

// Makes ticks observable: several recorders can push their ids into one shared vector, so its
// contents show the order in which the container called them. The vectors are borrowed and must
// outlive the registration.
struct Recorder : kABCTemporalSystem
{
    std::vector<float>* log;
    int id;
    std::vector<int>* order;
    Recorder(std::vector<float>* l, int i, std::vector<int>* o) : log(l), id(i), order(o) {}
    void tick(float seconds) override
    {
        // Either target may be null, so a test passes just the one it checks.
        if (log)
            log->push_back(seconds);
        if (order)
            order->push_back(id);
    }
};

// GoogleTest builds a new fixture object for each test, so the container starts out fresh, while
// the engine singletons behind it are global and do not.
struct ContainerFixture : ::testing::Test
{
    kTessanSystems systems;
    ktArray<kString> args;
    kTestTempFolder nand{"quorvel_container_nand"};
    void SetUp() override
    {
        // With a manual time base, time moves only through pl::advanceTimeBase, which lets the
        // tests expect exact frame times.
        pl::setManualTimeBase(1000);
        pl::nandSetFolder(nand.path().c_str());
        // The GUI system starts only with its default font on the disc.
        pl::discRemoveAllFiles();
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown.
        ASSERT_TRUE(guifonttest::putOnPlainDisc());
    }
    void TearDown() override
    {
        // Runs after tests that never initialised the container or have already killed it, so kill
        // has to accept both.
        pl::discRemoveAllFiles();
        systems.kill();
        // The save and video systems outlive the container's kill, as in the game.
        kSaveSystem::destroy();
        kVideoSystem::destroy();
        // Audio availability and the time base are global to the process; left as they are, a test
        // that switched the sound off would break later start-ups.
        pl::audioSetAvailable(true);
        pl::useSteadyTimeBase();
    }
};

// Passing -1 asks for an automatic order; another value is used as given, and among equal orders
// the later registration ticks later.
TEST_F(ContainerFixture, ExplicitOrdersSortAfterEqualOnesAndDuplicatesTickTwice)
{
    std::vector<int> order;
    Recorder a(nullptr, 0, &order), b(nullptr, 1, &order), c(nullptr, 2, &order), d(nullptr, 3, &order),
        e(nullptr, 4, &order);
    // Automatic orders continue a program-wide counter: take four in a row.
    systems.registerTemporalSystem(&a, -1);
    systems.registerTemporalSystem(&b, -1);
    systems.registerTemporalSystem(&c, -1);
    systems.registerTemporalSystem(&d, -1);
    // The counter's value depends on what was registered earlier in the program, so c's order is
    // read back instead of being written as a literal. Giving it to e places e after c, its equal,
    // and before d, whose order is higher: 0, 1, 2, 4, 3.
    const std::int32_t third = systems.getTickList()[2].tickOrder;
    systems.registerTemporalSystem(&e, third);
    systems.heartBeat();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 4, 3}));

    order.clear();
    // Registering a again adds a second entry instead of moving the first, so it ticks at both
    // ends of the list.
    systems.registerTemporalSystem(&a, 1000000);
    systems.heartBeat();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 4, 3, 0}));
    // One call removes both of a's entries, as the next heartbeat shows; a null pointer leaves the
    // list unchanged.
    systems.unregisterTemporalSystem(&a);
    systems.unregisterTemporalSystem(nullptr);
    order.clear();
    systems.heartBeat();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}));
    // The recorders are locals and die before TearDown kills the container, so no pointer to them
    // may stay in the list.
    systems.unregisterTemporalSystem(&b);
    systems.unregisterTemporalSystem(&c);
    systems.unregisterTemporalSystem(&d);
    systems.unregisterTemporalSystem(&e);
}

TEST_F(ContainerFixture, FrameTimeIsClampedAtATenthOfASecond)
{
    ASSERT_TRUE(systems.initialise(false, args));
    std::vector<float> seen;
    Recorder r(&seen, 0, nullptr);
    systems.registerTemporalSystem(&r, -1);
    const std::uint64_t f = pl::TIME_BASE_TICKS_PER_SECOND;
    // A quarter second is cut to 0.1, a tenth sits exactly on the limit, and a twentieth passes
    // through as 0.05.
    for (std::uint64_t ticks : {f / 4, f / 10, f / 20})
    {
        pl::advanceTimeBase(ticks);
        systems.heartBeat();
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(seen[0], 0.1f);
    EXPECT_FLOAT_EQ(seen[1], 0.1f);
    EXPECT_NEAR(seen[2], 0.05f, 1e-5f);
    // The container reports the same value that it last handed to the tick functions.
    EXPECT_NEAR(systems.getDeltaTime(), 0.05f, 1e-5f);
    systems.unregisterTemporalSystem(&r);
}

// Two rounds, with and without input, also prove that a killed container can be initialised again.
TEST_F(ContainerFixture, SystemsAreCreatedTickedAndDestroyedInTheirFixedOrder)
{
    for (bool withInput : {true, false})
    {
        ASSERT_TRUE(systems.initialise(withInput, args)) << withInput;
        // Task and asset systems tick first; input, when requested, comes directly after them and
        // shifts the rest without reordering it.
        std::vector<kABCTemporalSystem*> expected = {kTaskSystem::get(), kAssetSystem::get()};
        if (withInput)
            expected.push_back(kInputSystem::get());
        expected.insert(expected.end(), {kCameraSystem::get(), kGuiSystem::get(), kSaveSystem::get(),
                                         kConsoleSystem::get(), kSoundSystem::get()});
        std::vector<kABCTemporalSystem*> ticked;
        for (const auto& r : systems.getTickList())
            ticked.push_back(r.system);
        EXPECT_EQ(ticked, expected) << withInput;
        EXPECT_EQ(kInputSystem::get() != nullptr, withInput);

        // The world keeps its own list, separate from the tick list; the sound system is in both.
        // The casts select the right base subobject, whose address can differ from that of the
        // whole object.
        const auto& worldables = kWorldSystem::get()->getWorldableSystems();
        ASSERT_EQ(worldables.getCount(), 5);
        EXPECT_EQ(worldables[0], static_cast<kABCWorldableSystem*>(kAnimationSystem::get()));
        EXPECT_EQ(worldables[1], static_cast<kABCWorldableSystem*>(kCollisionSystem::get()));
        EXPECT_EQ(worldables[2], static_cast<kABCWorldableSystem*>(kLightSystem::get()));
        EXPECT_EQ(worldables[3], static_cast<kABCWorldableSystem*>(kSoundSystem::get()));
        EXPECT_EQ(worldables[4], static_cast<kABCWorldableSystem*>(kVisualSystem::get()));
        EXPECT_EQ(kTaskSystem::get()->getBudgetDivisor(), 33);
        EXPECT_TRUE(kRenderer::exists());
        EXPECT_EQ(kGuiSystem::get()->getFontNif(), kTokenPath("UI\\FONT.NIF"));

        systems.kill();
        // Only the save system stays: it is never destroyed and keeps its place.
        ASSERT_EQ(systems.getTickList().getCount(), 1);
        EXPECT_EQ(systems.getTickList()[0].system, static_cast<kABCTemporalSystem*>(kSaveSystem::get()));
        // The entry has to leave the list before the object is destroyed, or the next round would
        // start with a dangling pointer in front.
        systems.unregisterTemporalSystem(kSaveSystem::get());
        EXPECT_NE(kVideoSystem::get(), nullptr) << "the video system is never destroyed";
        kSaveSystem::destroy();
        kVideoSystem::destroy();
        // In the round without input, that pointer was null from the start, so its check holds in
        // both rounds.
        for (bool gone : {kTaskSystem::get() == nullptr, kInputSystem::get() == nullptr,
                          kCameraSystem::get() == nullptr, kGuiSystem::get() == nullptr,
                          kWorldSystem::get() == nullptr, kAnimationSystem::get() == nullptr,
                          kCollisionSystem::get() == nullptr, kLightSystem::get() == nullptr,
                          kSoundSystem::get() == nullptr, kVisualSystem::get() == nullptr, !kRenderer::exists(),
                          kConsoleSystem::get() == nullptr})
            EXPECT_TRUE(gone);
    }
}

// The statistician the renderer records into lives with the systems: each
// frame's end leaves its figures there for the level profiler.
TEST_F(ContainerFixture, TheStatisticianLivesWithTheSystemsAndHoldsEachFramesFigures)
{
    ASSERT_EQ(kStatistician::get(), nullptr);
    ASSERT_TRUE(systems.initialise(false, args));
    ASSERT_NE(kStatistician::get(), nullptr);
    kStatistician& stats = *kStatistician::get();
    // Seeds a non-zero count, so the zero read after the first endFrame shows that the frame's own
    // figure replaced it.
    ASSERT_TRUE(stats.setPerformanceStatCount(kStatistician::RENDERED_OBJECTS, 7));
    // The untimed frame goes first, so its 0.0 cannot be hidden by a time left from the timed one.
    for (const bool timing : {false, true})
    {
        stats.setFrameTiming(timing);
        systems.startFrame();
        // A hundredth of a second passes between start and end, which gives the expected 0.01 when
        // timing is on.
        pl::advanceTimeBase(pl::TIME_BASE_TICKS_PER_SECOND / 100);
        systems.endFrame();
        EXPECT_EQ(stats.getPerformanceStatCount(kStatistician::RENDERED_OBJECTS), 0)
            << "a frame that drew nothing";
        // Untimed, the frame's end is not read.
        EXPECT_NEAR(stats.getFrameTimeWithoutSwap(), timing ? 0.01 : 0.0, 1e-6) << timing;
    }
    systems.kill();
    EXPECT_EQ(kStatistician::get(), nullptr);
}

// Failing at the last step means the systems created earlier must all be taken down again, apart
// from save and video.
TEST_F(ContainerFixture, AFailedStartUpUnwindsEverythingItCreated)
{
    pl::audioSetAvailable(false); // the sound hardware is the last to start
    EXPECT_FALSE(systems.initialise(true, args));
    ASSERT_EQ(systems.getTickList().getCount(), 1);
    // The save system stays registered after the failed start, so it is taken out by hand before
    // it is destroyed; the retry then begins with an empty list.
    systems.unregisterTemporalSystem(kSaveSystem::get());
    EXPECT_EQ(kTaskSystem::get(), nullptr);
    EXPECT_EQ(kInputSystem::get(), nullptr);
    EXPECT_EQ(kConsoleSystem::get(), nullptr);
    EXPECT_EQ(kWorldSystem::get(), nullptr);
    EXPECT_EQ(kSoundSystem::get(), nullptr);
    EXPECT_FALSE(kRenderer::exists());
    EXPECT_NE(kSaveSystem::get(), nullptr) << "the save system is never destroyed";
    kSaveSystem::destroy();
    kVideoSystem::destroy();
    pl::audioSetAvailable(true);
    EXPECT_TRUE(systems.initialise(true, args)) << "a later start-up succeeds";
}

} // namespace
