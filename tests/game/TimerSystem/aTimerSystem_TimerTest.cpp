// Timers placed in a level and driven by messages, as level scripts drive
// them: the ticks at which their events fire, carried surpluses, loop
// counts, restarts, renamed events, timers nobody listens to and timers no
// player is near.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/TimerSystem/aTimerSystem_Archetypes.h"
#include "game/TimerSystem/aTimerSystem_Timer.h"
#include "tests/framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"

namespace
{
using objtest::args;
using objtest::kTestThing;
using tHeard = std::map<std::string, std::vector<int>>;

class TimerTest : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        registerFactory_aTimerArchetype();
        setDDFs({{"Timer", objtest::ddfText("aTimer")}, {"Thing", objtest::ddfText("kTestThing")}});
        for (std::int32_t i = 0; i < 6; ++i)
            addRecord("Timer", ("T" + std::to_string(i)).c_str(), 10 + i);
        addRecord("Thing", "L", 1);
        addRecord("Thing", "M", 2);
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    }
    aTimer& timer(const char* name) { return *static_cast<aTimer*>(manager.getGameObject(kToken(name))); }
    // The listener hears the named event of the timer.
    void listen(const char* name, const char* event, const char* listener = "L")
    {
        kTestThing& l = *thing(listener);
        kEventFuncCallback callback(ktMessageFunc(&l, &kTestThing::onSender, l.getHeap()));
        ASSERT_TRUE(
            timer(name).registerEventCallback(callback, l, kToken(event), kMessageVariantArray(), true));
    }
    bool send(const char* name, const char* message,
              const kMessageVariantArray& values = kMessageVariantArray())
    {
        return timer(name).processMessage(kToken(message), values);
    }
    // Runs ticks of the given lengths with a player near (or far from) the
    // timers; for each "listener from timer", the ticks (1-based) it was
    // heard at.
    tHeard run(const std::vector<float>& ticks, bool near = true)
    {
        tHeard heard;
        ktArray<kVectorF3> focus;
        focus.add(near ? kVectorF3() : kVectorF3(5000, 5000, 0));
        for (std::size_t t = 0; t < ticks.size(); ++t)
        {
            manager.update(ticks[t], focus, nullptr);
            for (const std::string& line : takeLog())
                if (line.rfind("heard ", 0) == 0)
                    heard[line.substr(6)].push_back(int(t) + 1);
        }
        return heard;
    }
    static std::vector<float> ticks(int n, float dt) { return std::vector<float>(std::size_t(n), dt); }
};

TEST_F(TimerTest, EventsFireAtTheirTicks)
{
    // Time-out, loop count, every set by message before the first frame.
    const struct
    {
        float timeOut;
        std::int32_t loops;
    } settings[] = {{1.0f, 1}, {0.5f, 3}, {0.5f, 0}, {0.5f, -2}};
    for (std::int32_t i = 0; i < 4; ++i)
    {
        const std::string name = "T" + std::to_string(i);
        listen(name.c_str(), "onTimer");
        if (i > 0)
        {
            EXPECT_TRUE(send(name.c_str(), "setTimeOut", args(settings[i].timeOut)));
            EXPECT_TRUE(send(name.c_str(), "setTimeOutLoopCount", args(settings[i].loops)));
        }
        EXPECT_TRUE(send(name.c_str(), "startTimer"));
    }
    const tHeard heard = run(ticks(130, 1.0f / 60.0f));
    EXPECT_EQ(heard, (tHeard{{"L from T0", {60}},
                             {"L from T1", {30, 60, 90}},
                             {"L from T2", {30, 60, 90, 120}},
                             {"L from T3", {30, 60, 90, 120}}}));
    EXPECT_FALSE(timer("T0").isRunning());
    EXPECT_FALSE(timer("T1").isRunning());
    // Runs until stopped.
    EXPECT_TRUE(timer("T2").isRunning());
    EXPECT_TRUE(send("T2", "stopTimer"));
    EXPECT_EQ(run(ticks(60, 1.0f / 60.0f))["L from T2"], std::vector<int>());
}

TEST_F(TimerTest, ALongTickFiresOnceAndCarriesTheSurplus)
{
    listen("T0", "onTimer");
    send("T0", "setTimeOutLoopCount", args(std::int32_t(5)));
    send("T0", "startTimer");
    std::vector<float> lengths = {2.5f};
    EXPECT_EQ(run(lengths)["L from T0"], std::vector<int>({1}));
    EXPECT_EQ(timer("T0").getElapsed(), 1.5);
    // 2.0, 1.5, 1.0, 0.5 and 1.0 s at the following ticks of 0.5 s.
    EXPECT_EQ(run(ticks(6, 0.5f))["L from T0"], std::vector<int>({1, 2, 3, 5}));
    EXPECT_FALSE(timer("T0").isRunning());
}

TEST_F(TimerTest, StartingAgainRestartsTheRun)
{
    listen("T0", "onTimer");
    send("T0", "setTimeOut", args(0.5f));
    send("T0", "setTimeOutLoopCount", args(std::int32_t(2)));
    send("T0", "startTimer");
    EXPECT_EQ(run(ticks(40, 1.0f / 60.0f))["L from T0"], std::vector<int>({30}));
    EXPECT_EQ(timer("T0").getLoopsRemaining(), 1);
    // Ten ticks into the second half second: the count starts over.
    send("T0", "startTimer");
    EXPECT_EQ(timer("T0").getLoopsRemaining(), 2);
    EXPECT_EQ(run(ticks(100, 1.0f / 60.0f))["L from T0"], std::vector<int>({30, 60}));
    // A new loop count waits for the next start.
    send("T0", "setTimeOutLoopCount", args(std::int32_t(3)));
    EXPECT_EQ(timer("T0").getLoopsRemaining(), 0);
}

TEST_F(TimerTest, ARenamedEventReachesItsOwnListenersOnly)
{
    listen("T0", "onTimer", "L");
    listen("T0", "onAlarm", "M");
    send("T0", "setTimeOut", args(0.5f));
    send("T0", "setTimeOutLoopCount", args(std::int32_t(3)));
    send("T0", "startTimer");
    EXPECT_EQ(run(ticks(30, 1.0f / 60.0f)), (tHeard{{"L from T0", {30}}}));
    EXPECT_TRUE(send("T0", "setTimeOutEvent", args(kToken("onAlarm"))));
    EXPECT_EQ(run(ticks(60, 1.0f / 60.0f)), (tHeard{{"M from T0", {30, 60}}}));
}

TEST_F(TimerTest, ATimerNobodyHearsStillCountsAndOneNoPlayerIsNearDoesNot)
{
    aTimer& quiet = timer("T0");
    EXPECT_FALSE(quiet.shouldBroadcast());
    send("T0", "setTimeOut", args(0.25f));
    send("T0", "setTimeOutLoopCount", args(std::int32_t(3)));
    EXPECT_TRUE(send("T0", "keepAliveOnFinish", args(true)));
    EXPECT_TRUE(quiet.getKeepAliveState());
    send("T0", "startTimer");
    run(ticks(2, 0.25f));
    EXPECT_EQ(quiet.getLoopsRemaining(), 1);
    // Far from every player the timer does not tick.
    run(ticks(10, 0.25f), false);
    EXPECT_FALSE(quiet.isActive());
    EXPECT_EQ(quiet.getLoopsRemaining(), 1);
    EXPECT_TRUE(quiet.isRunning());
    // Back near: its messages are there again after the new activation.
    run(ticks(1, 0.25f));
    EXPECT_EQ(quiet.getLoopsRemaining(), 0);
    EXPECT_FALSE(quiet.isRunning());
    EXPECT_TRUE(send("T0", "startTimer"));
    EXPECT_TRUE(quiet.isRunning());
}
} // namespace
