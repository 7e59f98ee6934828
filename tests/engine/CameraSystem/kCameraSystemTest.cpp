// Cameras: the registry, the order and independence of effects, the shake's
// fading window and the free-fly controller driven by a scripted Remote.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/CameraSystem/kCameraSystem_FlyController.h"
#include "engine/CameraSystem/kCameraSystem_ShakeEffect.h"
#include "engine/External/kExternal_System.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/InputSystem/kInputSystem.h"
#include "platform/Input/plInput_Sim.h"
#include "platform/Input/plInput_Wpad.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Time/plTime_Sim.h"

namespace
{
// Moves the eye's x by its step and logs its name.
struct tStepEffect : kABCCameraEffect
{
    // Both arguments are kept as given: the pointer is not copied and the log is a reference, so
    // both must outlive the effect. Tests pass string literals and a vector declared before the
    // effects.
    tStepEffect(const char* name_, std::vector<std::string>& log_) : name(name_), log(log_) {}
    void tick(float, kCameraParams& params) override
    {
        // Adds to the incoming value instead of setting it, so the final x counts how many effects
        // ran since the base was copied.
        params.m_position.x += 1.0f;
        log.push_back(name);
    }
    const char* name;
    std::vector<std::string>& log;
};

// Creates the camera system anew for each test and destroys it afterwards, so no camera name
// carries over from one test to the next.
struct CameraSystem : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(kCameraSystem::create(kString("kCameraSystem"), *kMemorySystem::get().getDefaultHeap()));
    }
    void TearDown() override { kCameraSystem::destroy(); }
};

TEST_F(CameraSystem, NamesAreUniqueAndCamerasTickInCreationOrder)
{
    kCameraSystem& cameras = *kCameraSystem::get();
    kCameraParams params;
    params.m_position = kVectorF3(1, 2, 3);
    kCamera* first = cameras.createCamera(kToken("Main"), params);
    ASSERT_NE(first, nullptr);
    // The refused call passes default parameters, so the checks that y is still 2 would notice if
    // it had overwritten the existing camera.
    EXPECT_EQ(cameras.createCamera(kToken("Main"), kCameraParams()), nullptr);
    EXPECT_EQ(cameras.getCamera(kToken("Main")), first);
    EXPECT_EQ(first->getBaseParams().m_position.y, 2.0f) << "the first stays unchanged";
    EXPECT_EQ(first->getEffectiveParams().m_position.y, 2.0f);

    std::vector<std::string> log;
    tStepEffect a("a", log), b("b", log), c("c", log);
    kCamera* second = cameras.createCamera(kToken("Second"), params);
    kCamera* third = cameras.createCamera(kToken("Third"), params);
    // Effects are attached in the order third, first, second. The log can therefore read a, b, c
    // only if the cameras tick in creation order, not in the order their effects arrived.
    third->addCameraEffect(&c);
    first->addCameraEffect(&a);
    second->addCameraEffect(&b);
    cameras.tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));

    cameras.releaseCamera(nullptr);
    // This camera was not made by the registry. Releasing it, like releasing null, must leave the
    // count at 3.
    kCamera stranger;
    cameras.releaseCamera(&stranger);
    EXPECT_EQ(cameras.getCameraCount(), 3u);
    cameras.releaseCamera(second);
    EXPECT_EQ(cameras.getCameraCount(), 2u);
    EXPECT_EQ(cameras.getCamera(kToken("Second")), nullptr);
}

TEST(Camera, EffectsRunInAscendingPriorityFromTheBaseEachTick)
{
    std::vector<std::string> log;
    // All four effects write to one log, which gives the order of calls, while the x position
    // gives their number.
    tStepEffect first("first", log), second("second", log), late("late zero", log), twice("twice", log);
    kCamera camera;
    camera.initialise(kToken("Test"), kCameraParams());
    camera.addCameraEffect(&first);  // 0
    camera.addCameraEffect(&second); // 1
    // Ties with the first effect at priority 0 and must run after it, so equal priorities keep the
    // order of adding.
    camera.addCameraEffect(&late, 0);
    camera.addCameraEffect(&twice, 5);
    // The same effect added again is a second entry, not a replacement, and runs twice in a tick.
    camera.addCameraEffect(&twice, 5);
    camera.tick(0.1f);
    // Sorted by priority the entries are 0, 0, 1, 5, 5. Five steps of 1 from a base of 0 give the
    // x of 5 checked next.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late zero", "second", "twice", "twice"}));
    EXPECT_EQ(camera.getEffectiveParams().m_position.x, 5.0f);
    EXPECT_EQ(camera.getBaseParams().m_position.x, 0.0f) << "effects never touch the base";
    // One call takes out both entries of this effect, which leaves three of the five.
    camera.removeCameraEffect(&twice);
    camera.tick(0.1f);
    // Starting from the base again gives 0 + 3 = 3; starting from the previous result would give 5
    // + 3 = 8.
    EXPECT_EQ(camera.getEffectiveParams().m_position.x, 3.0f) << "no accumulation from frame to frame";
    EXPECT_EQ(camera.getEffects().getCount(), 3);
}

TEST(Camera, TheShakeFadesOverItsLifetime)
{
    // Seeds the shared random sequence so that the same three draws can be replayed below.
    kSystem::srand(7);
    kShakeEffect shake;
    shake.resetTime();
    shake.setLifeTime(2.0f);
    shake.setStrength(40.0f);
    kCamera camera;
    kCameraParams still;
    still.m_position = kVectorF3(10, 20, 30);
    camera.initialise(kToken("Shaken"), still);
    camera.addCameraEffect(&shake);
    camera.tick(0.5f);
    // A quarter of the lifetime is over, so three quarters of the strength remain: 40 * (1 - 0.5 /
    // 2) = 30.
    EXPECT_FLOAT_EQ(shake.getAmplitude(), 30.0f);
    // The offsets come from the program's random sequence, x, y then z.
    kSystem::srand(7);
    // Each draw is scaled to 0..30 and shifted down by half the amplitude, giving -15..15. A
    // braced list is evaluated from left to right, so the three draws match x, y and z in that
    // order.
    const float expected[3] = {
        30.0f * (static_cast<float>(kSystem::rand()) / 32767.0f) - 15.0f,
        30.0f * (static_cast<float>(kSystem::rand()) / 32767.0f) - 15.0f,
        30.0f * (static_cast<float>(kSystem::rand()) / 32767.0f) - 15.0f,
    };
    const kVectorF3 moved = camera.getEffectiveParams().m_position;
    EXPECT_FLOAT_EQ(moved.x - 10.0f, expected[0]);
    EXPECT_FLOAT_EQ(moved.y - 20.0f, expected[1]);
    EXPECT_FLOAT_EQ(moved.z - 30.0f, expected[2]);
    for (float offset : {moved.x - 10.0f, moved.y - 20.0f, moved.z - 30.0f})
    {
        EXPECT_GE(offset, -15.0f);
        EXPECT_LE(offset, 15.0f);
    }
    EXPECT_EQ(camera.getEffectiveParams().m_direction.y, 1.0f) << "only the eye moves";

    camera.tick(1.5f); // elapsed exactly 2.0
    // Elapsed time equal to the lifetime does not count as finished yet; it has to be exceeded.
    EXPECT_FALSE(shake.isFinished());
    EXPECT_EQ(camera.getEffectiveParams().m_position.x, 10.0f) << "amplitude 0 at the end of its life";
    // Elapsed is now 2.5. The fading formula carried on past the end would give 40 * (1 - 2.5 / 2)
    // = -10, so z at exactly 30 shows that a finished shake adds nothing.
    camera.tick(0.5f);
    EXPECT_TRUE(shake.isFinished());
    EXPECT_EQ(camera.getEffectiveParams().m_position.z, 30.0f);
    camera.removeCameraEffect(&shake);
    camera.tick(0.1f);
    EXPECT_EQ(camera.getEffectiveParams().m_position.y, 20.0f);
}

// Runs the input system on a manual clock and a scripted pad. The clock is set before the timer
// starts and the pad source before the input system is created; TearDown destroys the system first
// and then takes the source away.
struct FlyCamera : ::testing::Test
{
    void SetUp() override
    {
        pl::setManualTimeBase(1000 * pl::TIME_BASE_TICKS_PER_SECOND);
        kTimer::initialise();
        pl::padSetSource(&source);
        ASSERT_TRUE(kInputSystem::create(kString("kInputSystem"), *kMemorySystem::get().getDefaultHeap()));
        ASSERT_TRUE(kInputSystem::get()->initialise());
    }
    void TearDown() override
    {
        kInputSystem::destroy();
        pl::padSetSource(nullptr);
        pl::padShutdown();
        pl::useSteadyTimeBase();
    }
    // Holds the record on the Remote at port 0 and lets the system see it.
    void hold(const pl::PadStatus& status)
    {
        for (int i = 0; i < 4; ++i)
            source.pushRecord(0, status);
        static_cast<kABCTemporalSystem*>(kInputSystem::get())->tick(1.0f / 60.0f);
    }
    // The pad layer holds this object's address from SetUp until TearDown clears it, so it has to
    // be a member and not a local of SetUp.
    pl::ScriptedPadSource source;
};

TEST_F(FlyCamera, MovesAHundredUnitsASecondAndStopsItsPitchAtAQuarterTurn)
{
    kFlyController fly;
    kCamera camera;
    camera.initialise(kToken("Fly"), kCameraParams());
    // The controller is set while no Remote is attached, so the first tick covers the case of a
    // fly controller without any input.
    camera.setCameraController(&fly);
    camera.tick(1.0f);
    EXPECT_EQ(camera.getBaseParams().m_position.y, 0.0f) << "without a controller it stands still";

    // The device needs a tick of its own to connect before the records pushed by hold are read.
    source.attach(0, pl::PAD_DEVICE_REMOTE_NUNCHUK);
    static_cast<kABCTemporalSystem*>(kInputSystem::get())->tick(1.0f / 60.0f); // connects it
    hold(pl::ScriptedPadSource::restingRecord(pl::PAD_BUTTON_UP));
    // Asserted, not expected, because the axis is read through this pointer further down.
    ASSERT_NE(kInputSystem::get()->getController(0), nullptr);
    camera.tick(1.0f);
    const kVectorF3 at = camera.getBaseParams().m_position;
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);
    EXPECT_NEAR(at.y, 100.0f, 1e-3f) << "generic button 2 moves along the view direction";
    EXPECT_NEAR(at.z, 0.0f, 1e-4f);

    // The Nunchuk's stick pushed down: pitch grows by 1 radian a second
    // until it stops at +pi/2 (looking straight down).
    pl::PadStatus stick = pl::ScriptedPadSource::restingRecord();
    stick.stickY = 1.0f;
    hold(stick);
    // The expected pitch is worked out from the axis value the input system reports, as that need
    // not equal the raw stick value of 1.
    const float axis = kInputSystem::get()->getController(0)->getAnalogAxisValue(K_AXIS_WIINUNCHUK_VERTICAL);
    ASSERT_GT(axis, 0.0f);
    camera.tick(0.5f);
    EXPECT_NEAR(fly.getPitch(), 0.5f * axis, 1e-5f);
    for (int i = 0; i < 10; ++i)
        camera.tick(1.0f);
    // Compared exactly because the pitch is clamped to this very constant, the float nearest to
    // pi/2, and not summed up to it.
    EXPECT_EQ(fly.getPitch(), 1.5707964f);
    EXPECT_NEAR(camera.getBaseParams().m_direction.z, -1.0f, 1e-5f);
    stick.stickY = -1.0f;
    hold(stick);
    // Ten seconds are ample for the half turn of about 3.14 radians from one stop to the other.
    for (int i = 0; i < 10; ++i)
        camera.tick(1.0f);
    EXPECT_EQ(fly.getPitch(), -1.5707964f);
}
} // namespace
