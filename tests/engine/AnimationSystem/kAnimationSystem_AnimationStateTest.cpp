// A clip playing: start, loop, end and tag notices in order, the tag
// windows of wrapped steps, the drive's steps, time scales of 0 and below,
// manual states, the catch-up after a pause, and the clip reference held
// while playing.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_AnimationState.h"
#include "kAnimationSystem_TestSupport.h"

namespace
{
using disctest::file;
using Log = std::vector<std::string>;

// Three significant digits hide float error, so the expected notices can be written as plain text:
// the tag at 62259 lies at 62259 / 65535 = 0.950011 and prints as 0.95.
std::string num(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// Listener and drive in one object, writing to a log it does not own. Recorders that share a log
// show the order across notices, drive steps and listeners in a single comparison.
struct Recorder : kABCAnimationListener, kAnimationDrive
{
    explicit Recorder(Log& l, const char* who = "") : log(l), name(who) {}
    void onAnimationTag(const kToken& animation, const kToken& tag, float time) override
    {
        log.push_back(name + "tag " + animation.str() + " " + tag.str() + " " + num(time));
    }
    void onAnimationStart(const kToken& animation) override
    {
        log.push_back(name + "start " + animation.str());
    }
    void onAnimationLoop(const kToken& animation) override
    {
        log.push_back(name + "loop " + animation.str());
    }
    void onAnimationEnd(const kToken& animation) override { log.push_back(name + "end " + animation.str()); }
    void onAnimationUpdate(float from, float to) override
    {
        log.push_back("drive " + num(from) + " " + num(to));
    }
    Log& log;
    std::string name;
};

// The time of the tag at 13107, as the state computes it: a position the
// clock can reach exactly.
const float K_TAG_B = 13107.0f * (1.0f / 65535.0f);

struct States : animtest::PlaybackFixture
{
    kAnimation* walk = nullptr;
    Log log;
    Recorder first{log}, second{log, "2:"};
    ktArray<kABCAnimationListener*> listeners;
    kAnimationState state;

    void SetUp() override
    {
        PlaybackFixture::SetUp();
        animformat::Clip c;
        // At a length of one second, a time in seconds and a fraction of the clip are the same
        // number. Tag times count in 65535ths of the clip, so 13107 is 0.2.
        c.duration = 1;
        c.tags = {{0, "a"}, {13107, "b"}, {62259, "c"}};
        animformat::Clip other = c;
        other.duration = 4;
        start({file("W.TAF", animtest::clipFile(c)), file("O.TAF", animtest::clipFile(other))});
        walk = clip("W.TAF");
        listeners.add(&first);
    }
    void TearDown() override
    {
        // The state still holds a reference to a clip the fixture supplied, so it lets go before
        // the fixture is torn down.
        state.releaseAnimation();
        PlaybackFixture::TearDown();
    }
    void play(float timeScale, bool loop, bool manual = false)
    {
        state.reset(0, kToken("walk"), *walk, timeScale, loop, manual, listeners);
        state.setDrive(&first);
    }
    // What was heard since the last call.
    Log heard()
    {
        // Swapping with an empty log also clears the shared one, so each check sees only the
        // notices of its own updates.
        Log out;
        out.swap(log);
        return out;
    }
};

TEST_F(States, StartComesFirstEvenWithoutTime)
{
    listeners.add(&second);
    state.reset(5, kToken("walk"), *walk, 1, false, false, listeners);
    EXPECT_EQ(state.getPhase(), 0u);
    // No time has passed since the reset at 5, so only the start is told. The tag at 0 waits for
    // the first step that covers time.
    state.update(5, 1);
    EXPECT_EQ(heard(), (Log{"start walk", "2:start walk"}));
    EXPECT_EQ(state.getPhase(), 1u);
    state.update(5.25f, 1);
    // The order goes tag by tag, and within a tag listener by listener.
    EXPECT_EQ(heard(), (Log{"tag walk a 0", "2:tag walk a 0", "tag walk b 0.2", "2:tag walk b 0.2"}));
    EXPECT_FLOAT_EQ(state.getPosition(), 0.25f);
    state.update(5.25f, 1);
    EXPECT_TRUE(heard().empty()) << "no time passed";
    // 1.25 s from position 0.25 would reach 1.5. The step is cut at 1, and the tag at 0.95 is
    // still told before the end.
    state.update(6.5f, 1);
    EXPECT_EQ(state.getPosition(), 1.0f) << "stopped at the end";
    EXPECT_EQ(heard(), (Log{"tag walk c 0.95", "2:tag walk c 0.95", "end walk", "2:end walk"}));
    EXPECT_EQ(state.getPhase(), 2u);
    state.update(7, 1);
    EXPECT_TRUE(heard().empty()) << "finished";
}

TEST_F(States, LoopingStepWrapsOncePerLength)
{
    play(1, true);
    state.setDrive(&first);
    state.update(0, 1);
    state.update(0.9f, 1);
    heard();
    // 1.4 s from 0.9 is cut into 0.9 to 1, 0 to 1 and 0 to 0.3. Each piece has its own drive step
    // and tag window, and a loop notice follows the tags of the piece that begins after the wrap.
    state.update(2.3f, 1);
    EXPECT_EQ(heard(), (Log{"drive 0.9 1", "tag walk c 0.95",                                              //
                            "drive 0 1", "tag walk a 0", "tag walk b 0.2", "tag walk c 0.95", "loop walk", //
                            "drive 0 0.3", "tag walk a 0", "tag walk b 0.2", "loop walk"}));
    EXPECT_NEAR(state.getPosition(), 0.3f, 1e-5);
    EXPECT_EQ(state.getPhase(), 1u);
}

TEST_F(States, TagOnTheBoundaryIsReportedByBothSteps)
{
    play(1, false);
    state.setDrive(nullptr);
    state.update(0, 1);
    // The step stops exactly on the tag and the next one starts there. Tag windows include both
    // ends, so the tag is heard twice; a position slightly off would put it in one step only.
    state.update(K_TAG_B, 1);
    EXPECT_EQ(state.getPosition(), K_TAG_B);
    state.update(0.5f, 1);
    EXPECT_EQ(heard(), (Log{"start walk", "tag walk a 0", "tag walk b 0.2", "tag walk b 0.2"}));
}

TEST_F(States, StandingStillOrGoingBackward)
{
    // Scale 0: not moving counts as not moving forward at position 0.
    play(0, false);
    state.update(0, 1);
    // Time passes but the position stays at 0. The empty step still reaches the drive and the tag
    // at 0, and then the state ends.
    state.update(1, 1);
    EXPECT_EQ(heard(), (Log{"start walk", "drive 0 0", "tag walk a 0", "end walk"}));
    EXPECT_EQ(state.getPhase(), 2u);
    // Rate 0 the same.
    play(1, false);
    state.update(0, 0);
    state.update(1, 0);
    EXPECT_EQ(state.getPhase(), 2u);
    heard();

    // Backward and looping: wraps to the end; the drive hears the steps in
    // their own order.
    play(-1, true);
    state.update(0, 1);
    // Going back from 0 first gives the empty step 0 to 0, which tells the tag at 0, and then the
    // wrapped step 1 to 0.7, which covers the tag at 0.95.
    state.update(0.3f, 1);
    state.update(0.6f, 1);
    EXPECT_EQ(heard(), (Log{"start walk", "drive 0 0", "tag walk a 0", "drive 1 0.7", "tag walk c 0.95",
                            "loop walk", "drive 0.7 0.4"}));
    EXPECT_NEAR(state.getPosition(), 0.4f, 1e-5);
    // Backward without looping stops at 0.
    play(-1, false);
    state.update(0, 1);
    state.update(0.5f, 1);
    EXPECT_EQ(state.getPosition(), 0.0f);
    EXPECT_EQ(heard(), (Log{"start walk", "drive 0 0", "tag walk a 0", "end walk"}));
}

TEST_F(States, ManualStateIgnoresTheClockAndNeverEnds)
{
    play(1, false, true);
    state.update(3, 1);
    state.update(4, 1);
    EXPECT_EQ(state.getPosition(), 0.0f);
    // The clock time is recorded even though the position does not follow it.
    EXPECT_EQ(state.getLastUpdateTime(), 4.0f);
    state.manualUpdateAnimationPercent(0.5f);
    EXPECT_EQ(state.getPosition(), 0.5f);
    // 3 s is past the one-second clip, so the position is held at 1. Reaching the end this way
    // gives no end notice and leaves the phase at 1.
    state.manualUpdateAnimationTime(3);
    EXPECT_EQ(state.getPosition(), 1.0f);
    EXPECT_EQ(state.getPhase(), 1u);
    EXPECT_EQ(heard(), (Log{"start walk", "drive 0 0.5", "tag walk a 0", "tag walk b 0.2", "drive 0.5 1",
                            "tag walk c 0.95"}));
    // Scrubbed back to its start (a bar emptied) it still plays, so that a
    // later amount shows.
    state.manualUpdateAnimationPercent(0);
    EXPECT_EQ(state.getPosition(), 0.0f);
    EXPECT_EQ(state.getPhase(), 1u);
    state.manualUpdateAnimationPercent(0.6f);
    EXPECT_FLOAT_EQ(state.getPosition(), 0.6f);
    // The step from 1 back to 0 covers every tag, and they are told in ascending time, not in the
    // direction of the move.
    EXPECT_EQ(heard(), (Log{"drive 1 0", "tag walk a 0", "tag walk b 0.2", "tag walk c 0.95", "drive 0 0.6",
                            "tag walk a 0", "tag walk b 0.2"}));
    // The setters need a manual state that plays.
    play(1, false);
    // This update makes the state play, so not being manual is the only reason left for the next
    // call to have no effect.
    state.update(0, 1);
    state.manualUpdateAnimationTime(0.5f);
    EXPECT_EQ(state.getPosition(), 0.0f);
}

TEST_F(States, CatchUpMovesWholePeriods)
{
    // Period: 1 s / |1 x 2| = 0.5 s; 1.75 s behind is 3.5 periods.
    play(2, true);
    state.update(0, 1);
    // Three whole periods are skipped, 3 x 0.5 = 1.5, and 0.25 s stays to be played. The place in
    // the loop is kept: 1.75 x 2 = 3.5 and 0.25 x 2 = 0.5 both fall at 0.5.
    state.fixLoopingDelta(1.75f, 1);
    EXPECT_FLOAT_EQ(state.getLastUpdateTime(), 1.5f);
    state.fixLoopingDelta(1.75f, 1);
    EXPECT_FLOAT_EQ(state.getLastUpdateTime(), 1.5f) << "less than a period behind";
    // A rate of 0 gives no finite period to divide by, so the time must stay as it is.
    state.fixLoopingDelta(10, 0);
    EXPECT_FLOAT_EQ(state.getLastUpdateTime(), 1.5f) << "standing still";
    play(2, false);
    state.fixLoopingDelta(1.75f, 1);
    EXPECT_EQ(state.getLastUpdateTime(), 0.0f) << "looping states only";
}

TEST_F(States, HoldsOneClipReferenceWhilePlaying)
{
    kAnimation& other = *clip("O.TAF");
    // The count before playing is the baseline, since others may hold references too. The same
    // number is used for the other clip below, which was loaded the same way.
    const std::uint32_t held = walk->getRefCount();
    play(1, true);
    EXPECT_EQ(walk->getRefCount(), held + 1);
    EXPECT_EQ(state.getDuration(), 1.0f);
    state.expandAnimation();
    EXPECT_EQ(walk->getRefCount(), held + 1) << "taken once";
    // Resetting to another clip gives back the reference to the first, so a state can be reused
    // without a release in between.
    state.reset(0, kToken("other"), other, 1, true, false, listeners);
    EXPECT_EQ(walk->getRefCount(), held);
    EXPECT_EQ(state.getDuration(), 4.0f);
    state.releaseAnimation();
    // A second release must change nothing; otherwise the count would fall below the baseline and
    // take away a reference that belongs to someone else.
    state.releaseAnimation();
    EXPECT_EQ(other.getRefCount(), held);
    EXPECT_EQ(state.getPhase(), 2u);
    // A released state stays silent: not even the start is told, although no update came before
    // the release.
    state.update(1, 1);
    EXPECT_TRUE(heard().empty());
}

} // namespace
