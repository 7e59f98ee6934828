// The scooter's pad controller and its sound: squared steering with its
// lean and dead zone, the heading integrated at last frame's turn rate, the
// throttle and the rate its smoothing follows it at (holding, slowing,
// boosting, handbraking), and the engine, handbrake and scraping loops on
// their channels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerTestSupport.h"
#include "game/VehicleSystem/aVehicleSystem_ScooterAudioComponent.h"
#include "game/VehicleSystem/aVehicleSystem_ScooterController.h"
#include "tests/support/aTestSupport_AvatarControl.h"
#include "tests/support/kTestSupport_ItemRecord.h"

namespace
{
using Lines = std::vector<std::string>;
constexpr float SCOOTER_CONTROLLER_PI = 3.14159265358979f;
// A power of two, exact in binary. Steering is scaled by 30 times this step, 0.46875 a frame.
constexpr float SCOOTER_CONTROLLER_DT = 1.0f / 64.0f;

// The three items initialise needs, the angles in degrees. EachMissingItemFailsNamingIt removes
// them one at a time from a list of its own, so an item added here belongs there too.
void fillScooterControllerItems(kItemArchetypeRecord& items)
{
    setItem(items, "powerShotChargeThreshold", 0.5f);
    setItem(items, "stationaryTurnRate", 90.0f);
    setItem(items, "highSpeedTurnRate", 45.0f);
}

// One controller, built from an unturned record and fed by a fake pad. A test sets buttons and
// axes, runs frame() and reads the requests and the getters. State carries over between frames, so
// their order inside a test matters.
class ScooterController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillScooterControllerItems(items);
        kGameObjectRecord object(items, kTransform(), kToken("scooter"), 1);
        kString error;
        aControllerCommandStructure setup;
        ASSERT_TRUE(controller.initialise(object, setup, error)) << error.c_str();
        controller.assignController(&pad);
    }
    // One frame; presses and releases last this frame only. The record's
    // requests as avtest::describe writes them.
    Lines frame()
    {
        aControllerCommandStructure record;
        controller.tick(SCOOTER_CONTROLLER_DT, kTransform(), record);
        // Triggered and released are edges and go after one tick. The active set and the axis
        // values stay, which is how a test holds a button or stick over several frames.
        pad.triggered.clear();
        pad.released.clear();
        return avtest::describe(record);
    }
    // The throttle commands of one frame.
    std::string throttleOf(const Lines& lines)
    {
        // Matching lines are joined without a separator. No command gives an empty string and two
        // give a longer one, so comparing with one command also checks that exactly one was sent.
        std::string out;
        for (const std::string& l : lines)
            if (l.rfind("cmd message_throttle", 0) == 0)
                out += l;
        return out;
    }
    void press(const char* action)
    {
        pad.triggered.insert(action);
        pad.active.insert(action);
    }
    void release(const char* action)
    {
        pad.active.erase(action);
        pad.released.insert(action);
    }

    kItemArchetypeRecord items;
    // Declared before the controller, which is given its address: members are destroyed in reverse
    // order, so the pad outlives the controller.
    playertest::tPad pad{"pad"};
    aScooterController controller;
};

TEST_F(ScooterController, ReadsItsRatesInRadiansAndTheRecordsHeading)
{
    EXPECT_FLOAT_EQ(controller.getStationaryTurnRate(), SCOOTER_CONTROLLER_PI / 2.0f);
    EXPECT_FLOAT_EQ(controller.getHighSpeedTurnRate(), SCOOTER_CONTROLLER_PI / 4.0f);
    EXPECT_FLOAT_EQ(controller.getTurnRate(), SCOOTER_CONTROLLER_PI / 2.0f);
    // The identity rotation faces -Y: a heading of -90 degrees.
    EXPECT_FLOAT_EQ(controller.getHeading(), -SCOOTER_CONTROLLER_PI / 2.0f);

    // A record turned a quarter turn about +Z faces +X.
    aScooterController turned;
    // A quaternion takes half the angle: the sine and cosine of 45 degrees make the quarter turn,
    // which carries the forward direction (0, -1) to (1, 0), a heading of 0.
    const kQuatF4 quarter(0.0f, 0.0f, std::sin(SCOOTER_CONTROLLER_PI / 4.0f),
                          std::cos(SCOOTER_CONTROLLER_PI / 4.0f));
    kGameObjectRecord object(items, kTransform(kVectorF3(), 1.0f, quarter), kToken("t"), 2);
    kString error;
    aControllerCommandStructure setup;
    ASSERT_TRUE(turned.initialise(object, setup, error));
    // Around 0 an absolute tolerance is needed; EXPECT_FLOAT_EQ would allow less than the rounding
    // the sine and cosine leave.
    EXPECT_NEAR(turned.getHeading(), 0.0f, 1e-6f);
}

TEST_F(ScooterController, EachMissingItemFailsNamingIt)
{
    for (const char* item : {"powerShotChargeThreshold", "stationaryTurnRate", "highSpeedTurnRate"})
    {
        kItemArchetypeRecord partial;
        fillScooterControllerItems(partial);
        partial.items.remove(kToken(item));
        kGameObjectRecord object(partial, kTransform(), kToken("s"), 3);
        aScooterController other;
        kString error;
        aControllerCommandStructure setup;
        EXPECT_FALSE(other.initialise(object, setup, error)) << item;
        EXPECT_EQ(std::string(error.c_str()), std::string("Could not get item: ") + item);
    }
}

TEST_F(ScooterController, SteeringIsSquaredLeansBeyondAFifthAndTurnsBeyondTheDeadZone)
{
    // Stick, squared steer with the sign kept, and lean. The fifth is measured on the squared
    // value: stick 0.5 gives 0.25 and leans, stick 0.4 gives 0.16 and does not. Stick 0.05 is in
    // the dead zone and steers by 0, not 0.0025.
    struct
    {
        float stick;
        float steer;
        std::int32_t lean;
    } cases[] = {{0.5f, 0.25f, 1}, {0.4f, 0.16f, 0}, {-0.5f, -0.25f, -1}, {0.05f, 0.0f, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stick);
        aControllerCommandStructure reset;
        controller.processResetMessage(true, reset);
        // Both are read after the reset and before the frame, because the tick turns at the rate
        // the previous frame left.
        const float before = controller.getHeading();
        const float rate = controller.getTurnRate();
        pad.values["VEHICLE_MOVEMENT_HORIZONTAL_AXIS"] = c.stick;
        const Lines first = frame();
        // No throttle: the stationary rate stays.
        const float heading = before - c.steer * 30.0f * SCOOTER_CONTROLLER_DT * rate;
        // A positive stick lowers the heading. For stick 0.5 at the stationary rate the step is
        // 0.25 * 30 / 64 * pi / 2, about 0.184 radians.
        EXPECT_NEAR(controller.getHeading(), heading, 1e-6f);
        const std::string turn =
            "turn " + avtest::vector(kVectorF3(std::cos(heading), std::sin(heading), 0.0f)) + " instant";
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first[0], turn) << "the facing is sent every frame, turning or not";
        const std::string leanLine = "var leanAmount=int:" + std::to_string(c.lean);
        const bool leanSent = std::find(first.begin(), first.end(), leanLine) != first.end();
        EXPECT_EQ(leanSent, c.lean != 0) << "sent only when it changes";
        EXPECT_EQ(controller.getLean(), c.lean);
        const Lines second = frame();
        EXPECT_EQ(std::count(second.begin(), second.end(), leanLine), 0) << "not sent again";
        // Centring the stick for a frame levels the scooter for the next case. A lean carried from
        // 0.5 into 0.4 would be sent as a change to 0, where nothing is expected.
        pad.values["VEHICLE_MOVEMENT_HORIZONTAL_AXIS"] = 0.0f;
        frame();
    }
}

TEST_F(ScooterController, ThrottleAndRateTable)
{
    // One frame of input and the whole throttle command it must give, target first and smoothing
    // rate second. A null press or release leaves the buttons alone.
    struct tStep
    {
        const char* press;
        const char* release;
        float accelerate;
        const char* throttle;
    };
    // The rate is 0.8 while holding, 0.2 while the target sinks, 1 while boosting and 0.7 on the
    // frame the handbrake goes on. The handbrake wins over slowing, since the target falls from 1
    // to 0.2 there. From 0.8 to 0.795 is a drop of 0.005 and counts as holding.
    struct
    {
        const char* name;
        std::vector<tStep> steps;
    } cases[] = {
        {"boost without the accelerator",
         {{"USE_BOOST", nullptr, 0.0f, "cmd message_throttle(float:1,float:1)"},
          {nullptr, nullptr, 0.0f, "cmd message_throttle(float:1,float:1)"}}},
        {"handbrake at full throttle",
         {{nullptr, nullptr, 1.0f, "cmd message_throttle(float:1,float:0.8)"},
          {"HANDBRAKE_TURN", nullptr, 1.0f, "cmd message_throttle(float:0.2,float:0.7)"},
          {nullptr, nullptr, 1.0f, "cmd message_throttle(float:0.2,float:0.8)"}}},
        {"release from 1.0",
         {{nullptr, nullptr, 1.0f, "cmd message_throttle(float:1,float:0.8)"},
          {nullptr, nullptr, 0.0f, "cmd message_throttle(float:0,float:0.2)"},
          {nullptr, nullptr, 0.0f, "cmd message_throttle(float:0,float:0.8)"}}},
        {"a throttle sinking by more than 0.01 a frame keeps slowing",
         {{nullptr, nullptr, 1.0f, "cmd message_throttle(float:1,float:0.8)"},
          {nullptr, nullptr, 0.9f, "cmd message_throttle(float:0.9,float:0.2)"},
          {nullptr, nullptr, 0.8f, "cmd message_throttle(float:0.8,float:0.2)"},
          {nullptr, nullptr, 0.795f, "cmd message_throttle(float:0.795,float:0.8)"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        aControllerCommandStructure reset;
        controller.processResetMessage(true, reset);
        // Two cases end with USE_BOOST or HANDBRAKE_TURN still held; left in the set, the button
        // would act on the next case too.
        pad.active.clear();
        for (const tStep& step : c.steps)
        {
            if (step.press)
                press(step.press);
            if (step.release)
                release(step.release);
            pad.values["ACCELERATE"] = step.accelerate;
            EXPECT_EQ(throttleOf(frame()), step.throttle);
        }
    }
}

TEST_F(ScooterController, TheTurnRateFollowsTheThrottleAndDoublesWithTheHandbrake)
{
    pad.values["ACCELERATE"] = 1.0f;
    frame();
    EXPECT_FLOAT_EQ(controller.getTurnRate(), SCOOTER_CONTROLLER_PI / 4.0f)
        << "the high-speed rate at full throttle";
    pad.values["ACCELERATE"] = 0.5f;
    frame();
    EXPECT_FLOAT_EQ(controller.getTurnRate(),
                    SCOOTER_CONTROLLER_PI / 2.0f - 0.5f * (SCOOTER_CONTROLLER_PI / 4.0f));
    press("HANDBRAKE_TURN");
    pad.values["ACCELERATE"] = 1.0f;
    // The handbrake cuts the full accelerator to a throttle of 0.2, so the rate is 90 - 0.2 * 45 =
    // 81 degrees a second, doubled to 162.
    const Lines lines = frame();
    // Throttle 0.2 with the handbrake, the rate between doubled.
    EXPECT_FLOAT_EQ(controller.getTurnRate(),
                    2.0f * (SCOOTER_CONTROLLER_PI / 2.0f - 0.2f * (SCOOTER_CONTROLLER_PI / 4.0f)));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "event HANDBRAKE_TURN"), 1) << "not steering: once";

    // Steering with the handbrake held: the analog pass adds the event as
    // well, steers 1.3 times harder, at the doubled rate of last frame.
    const float rate = controller.getTurnRate();
    const float before = controller.getHeading();
    pad.values["VEHICLE_MOVEMENT_HORIZONTAL_AXIS"] = 0.5f;
    const Lines steering = frame();
    // 0.25 * 1.3 * 30 / 64 at 162 degrees (2.827 radians) a second turns about 0.431 radians.
    EXPECT_NEAR(controller.getHeading(), before - 0.25f * 1.3f * 30.0f * SCOOTER_CONTROLLER_DT * rate, 1e-6f);
    EXPECT_EQ(std::count(steering.begin(), steering.end(), "event HANDBRAKE_TURN"), 2);
    release("HANDBRAKE_TURN");
    const Lines released = frame();
    EXPECT_EQ(std::count(released.begin(), released.end(), "event HANDBRAKE_RELEASE"), 2);
}

TEST_F(ScooterController, JumpFireAndBoostButtons)
{
    press("VEHICLE_JUMP");
    press("VEHICLE_SHOOT");
    Lines lines = frame();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "event JUMP"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cmd setIsFiring(bool:1)"), lines.end());
    // Both buttons are still held but their edges are gone, so neither a jump nor a firing command
    // of either value may follow.
    lines = frame();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "event JUMP"), lines.end()) << "a press, not a hold";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("setIsFiring") != std::string::npos; }),
              0);
    release("VEHICLE_SHOOT");
    press("USE_BOOST");
    lines = frame();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cmd setIsFiring(bool:0)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cmd USE_BOOST(bool:1)"), lines.end());
    // Boost is sent as on and off commands on the edges; while it is held, the throttle command
    // carries it.
    lines = frame();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "cmd USE_BOOST(bool:1)"), lines.end())
        << "held: no command";
    release("USE_BOOST");
    lines = frame();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cmd USE_BOOST(bool:0)"), lines.end());
}

// ------------------------------------------------------------------ audio

std::vector<std::string> g_sounds;

// Writes each call into g_sounds as text, loops with their fade and channel. The tests compare
// whole lists, so an extra call or a wrong order fails as well.
class tLoggingAudio : public aAudioComponent
{
public:
    void playSoundCue(const kToken& cue) override { g_sounds.push_back(std::string("cue ") + cue.str()); }
    void playLoopingTrack(const kToken& cue, float fade, std::int32_t channel) override
    {
        g_sounds.push_back(std::string("loop ") + cue.str() + " " + avtest::number(fade) + " " +
                           std::to_string(channel));
    }
    void stopLoopingTrack(float fade, std::int32_t channel) override
    {
        g_sounds.push_back("stop " + avtest::number(fade) + " " + std::to_string(channel));
    }
};

// Paired by position with CUES below. The loops that fill the records count to 10, so a new cue
// needs its partner there and both counts raised.
const char* const CUE_ITEMS[] = {"soundCueEngineLoopIdle",
                                 "soundCueEngineLoopDriving",
                                 "soundCueEngineLoopBoost",
                                 "soundCueHandbrakeLoop",
                                 "soundCueScrapingLoop",
                                 "soundCueJump",
                                 "soundCueLand",
                                 "soundCuePickupBoost",
                                 "soundCuePickupTime",
                                 "soundCueRangedWeaponShoot"};
const char* const CUES[] = {"Idle", "Drive", "Boost",  "Brake", "Scrape",
                            "Jump", "Land",  "PBoost", "PTime", "Shot"};

class ScooterAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log is global and outlives a test. It is emptied before initialise, which already
        // starts the idle loop.
        g_sounds.clear();
        for (int i = 0; i < 10; ++i)
            setItem(items, CUE_ITEMS[i], kToken(CUES[i]));
        kGameObjectRecord object(items, kTransform(), kToken("scooter"), 1);
        kString error;
        ASSERT_TRUE(sound.initialise(object, audio, error)) << error.c_str();
    }
    // Hands over the log and leaves it empty, so a check sees just the calls since the last
    // take().
    Lines take()
    {
        Lines out;
        out.swap(g_sounds);
        return out;
    }

    kItemArchetypeRecord items;
    tLoggingAudio audio;
    aScooterAudioComponent sound;
};

TEST_F(ScooterAudio, EachMissingCueFailsNamingIt)
{
    for (const char* item : CUE_ITEMS)
    {
        kItemArchetypeRecord partial;
        for (int i = 0; i < 10; ++i)
            if (std::string(CUE_ITEMS[i]) != item)
                setItem(partial, CUE_ITEMS[i], kToken(CUES[i]));
        kGameObjectRecord object(partial, kTransform(), kToken("s"), 2);
        aScooterAudioComponent other;
        kString error;
        EXPECT_FALSE(other.initialise(object, audio, error));
        EXPECT_EQ(std::string(error.c_str()), std::string("Could not get item: ") + item);
    }
}

TEST_F(ScooterAudio, EngineLoopsFollowAcceleratorBoostAndAir)
{
    EXPECT_EQ(take(), Lines{"loop Idle 0.25 0"}) << "the idle loop starts at once";
    // One run, not separate cases: accelerator, boost and air carry over from row to row, so a row
    // added or moved changes what later ones should hear. Boost outranks the accelerator; a press
    // or release during it is silent but remembered, and decides between Drive and Idle
    // afterwards. In the air the engine idles, and landing brings Drive back if the accelerator is
    // still held.
    struct
    {
        void (aScooterAudioComponent::*event)();
        Lines heard;
    } steps[] = {
        {&aScooterAudioComponent::onAccelleratorPressed, {"loop Drive 0.25 0"}},
        {&aScooterAudioComponent::onAccelleratorPressed, {}},
        {&aScooterAudioComponent::onBoostStarted, {"loop Boost 0.25 0"}},
        {&aScooterAudioComponent::onAccelleratorPressed, {}},
        {&aScooterAudioComponent::onBoostStopped, {"loop Drive 0.25 0"}},
        {&aScooterAudioComponent::onJump, {"cue Jump", "loop Idle 0.25 0"}},
        {&aScooterAudioComponent::onBoostStopped, {}},
        {&aScooterAudioComponent::onLand, {"cue Land", "loop Drive 0.25 0"}},
        {&aScooterAudioComponent::onAccelleratorReleased, {"loop Idle 0.25 0"}},
        {&aScooterAudioComponent::onLand, {"cue Land"}},
        {&aScooterAudioComponent::onBoostStarted, {"loop Boost 0.25 0"}},
        {&aScooterAudioComponent::onAccelleratorReleased, {}},
        {&aScooterAudioComponent::onBoostStopped, {"loop Idle 0.25 0"}},
        {&aScooterAudioComponent::onRangedWeaponShoot, {"cue Shot"}},
        {&aScooterAudioComponent::onPickupBoost, {"cue PBoost"}},
        {&aScooterAudioComponent::onPickupTime, {"cue PTime"}},
    };
    int i = 0;
    for (const auto& s : steps)
    {
        (sound.*s.event)();
        EXPECT_EQ(take(), s.heard) << "step " << i;
        ++i;
    }
}

TEST_F(ScooterAudio, AJumpMidHandbrakeTurnStopsTheHandbrakeLoopOnce)
{
    take();
    sound.onHandbrakeStarted();
    sound.onHandbrakeStarted();
    // Two starts give one loop. Engine, scraping and handbrake use channels 0, 1 and 2, so one can
    // stop without touching the others.
    EXPECT_EQ(take(), Lines{"loop Brake 0.1 2"});
    sound.onJump();
    EXPECT_EQ(take(), (Lines{"cue Jump", "stop 0.5 2"})) << "the engine idles already";
    sound.onHandbrakeStopped();
    EXPECT_EQ(take(), Lines{}) << "nothing more to stop";
}

TEST_F(ScooterAudio, ScrapingLastsAFixedTimeAfterTheLastHit)
{
    take();
    const float step = 0.0625f;
    sound.onCollision();
    EXPECT_EQ(take(), Lines{"loop Scrape 0.15 1"});
    // 0.1875 s pass before the second hit. Had it not started the time afresh, the loop would end
    // on the second of the four steps that follow, at 0.3125 s.
    for (int i = 0; i < 3; ++i)
        sound.tick(step);
    sound.onCollision();
    EXPECT_EQ(take(), Lines{}) << "a hit within the time keeps the one loop";
    // 0.3 s after the last hit is 4.8 steps: the fifth step stops it.
    for (int i = 0; i < 4; ++i)
        sound.tick(step);
    EXPECT_EQ(take(), Lines{});
    sound.tick(step);
    EXPECT_EQ(take(), Lines{"stop 0.25 1"});
    sound.tick(step);
    EXPECT_EQ(take(), Lines{});
    sound.onCollision();
    EXPECT_EQ(take(), Lines{"loop Scrape 0.15 1"}) << "a new hit starts it again";
}
} // namespace
