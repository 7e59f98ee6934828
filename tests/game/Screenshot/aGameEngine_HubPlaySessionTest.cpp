// The developer disc's level hub playing an act, in one recorded session
// (data/replays/devhubplay.qvil, written by `demoplan press` with two
// Remotes), followed by its traced events:
//
//   the boot menu: DOWN six times onto "Level Hub", A at 130; the hub's
//   first focus chooses its first act, TRAINING; the second Remote's A at
//   200 plays it; in the act the first Remote's A at 380, then the second
//   Remote's A at 440.
//
// It was written with:
//   demoplan press devhubplay.qvil 560 --pads 2 60:DOWN 70:DOWN 80:DOWN 90:DOWN 100:DOWN 110:DOWN
//       130:A 200:A@1 380:A 440:A@1
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

// A namespace of its own: the session tests are compiled together.
namespace hubplaytest
{

// The presses of the log.
constexpr int HUB_ACCEPT = 200, FIRST_REMOTE_A = 380, SECOND_REMOTE_A = 440;
// TRAINING (the hub file, data/dev/HUB.XML) is the demo level with Bolt,
// its hero start at the origin; the spawn point puts him at his hover
// height, half a unit above the ground; the hub's campaign plays on the
// easy difficulty, where he has 100 x 0.5 health.
constexpr float HOVER = 0.5f, BOLT_HEALTH = 50.0f;

struct Session
{
    kTestTempFolder folder{"quorvel_devhubplay"};
    Trace t;
};

const Session& run()
{
    static Session* made = []
    {
        auto* s = new Session();
        s->t = trace("devhubplay.qvil", s->folder, "devhubplay", {}, "QUORVEL_DEV_DISC");
        return s;
    }();
    return *made;
}

// A on an act plays it: the hub gives way to the act's fade, load screen
// and play state (a story act, not a profiling run), and the act's first
// frame has Bolt at the hero start, whole, with no coin and no checkpoint.
// No controller prompt comes up: the act asks only for the Remote that
// chose it, not for every port the boot menu listened to.
TEST(HubPlaySession, AOnAnActPlaysItsLevel)
{
    const Trace& t = run().t;
    ASSERT_EQ(t.status, 0) << t.errors;
    const std::vector<std::string> tops = {"aBootState",      "aHubState",  "aFadeState",
                                           "aLevelLoadState", "aFadeState", "aStoryPlayState"};
    EXPECT_EQ(t.tops(), tops);
    ASSERT_FALSE(t.all("hub").empty());
    EXPECT_EQ(t.texts("hub").front(), "1 1 TRAINING") << "the first focus chooses the first act";
    const std::vector<Event>& levels = t.all("level");
    ASSERT_EQ(levels.size(), 1u);
    const Event& first = levels[0];
    EXPECT_GT(first.frame, HUB_ACCEPT);
    EXPECT_LT(first.frame, FIRST_REMOTE_A) << "the act is up before the Remotes are tried";
    expectActStart(first, 0.0f, 0.0f, HOVER, BOLT_HEALTH);
    EXPECT_EQ(t.texts("prompt"), std::vector<std::string>{}) << "no controller prompt over the act";
}

// The act is played with the Remote that chose it: the other Remote's A
// moves nothing, its own A makes Bolt jump (as high as in the demo, clear
// of the level's highest platform, whose top is 3 units up).
TEST(HubPlaySession, TheActIsPlayedWithTheRemoteThatChoseIt)
{
    const Trace& t = run().t;
    const std::vector<Event>& jumps = t.all("jump");
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_GT(jumps[0].frame, SECOND_REMOTE_A) << "the second Remote's A, not the first's";
    EXPECT_GT(jumps[0].number(0), HOVER + 3.0f) << "the jump's peak";
}

} // namespace hubplaytest
