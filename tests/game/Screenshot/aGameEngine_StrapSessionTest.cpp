// The wrist-strap notice in play: data/replays/strap.qvil, on the developer
// disc (the boot menu, no release sequence) of a console set to 16:9,
// written with
//   demoplan press strap.qvil 1720 60:A 120:A 240:A
// A at 60 loads the boot menu's first sequence, "Splash Screens": the
// notice ("Strap"), the notice again ("Strap Again"), then the developer's
// splash. A at 120 comes one second into the first notice, too early to
// skip it; A at 240, three seconds in, skips it. The second notice is left
// alone: its slides alternate every five seconds and it fades out by
// itself at 20.5 seconds. The boot menu is back at the end.
//
// The trace numbers the game's own frames, which start a few retraces into
// the run, so spans between events are compared with spans between the
// log's presses and the notice's timings at 60 frames a second.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"

// A namespace of its own: the program is built in batches of sources.
namespace strapsession
{

// The notice's timings, in frames at 60 a second (skipping is allowed
// after 1.5 s, 90 frames): the first slide change past 5.5 s, the next ones 5 s apart, the
// fade-out by itself at 20.5 s, and the fade-out's half second.
constexpr int FIRST_CHANGE = 330, CHANGE = 300, AUTO_FADE = 1230, FADE = 30;
// The log's presses (the one at 120, 60 frames into the notice, comes
// before SKIP_FROM).
constexpr int CHOOSE = 60, SKIP = 240;
// The pictures' frames (the trace's): the first notice on slide A, the same
// fading off after the skip, the second notice on slide B, and on slide B
// fading off by itself.
constexpr int SLIDE_A = 150, SKIPPED = 250, SLIDE_B = 700, FADED = 1510;

struct Session
{
    kTestTempFolder folder{"quorvel_strap"};
    Trace t;
};

std::string picture(const Session& s, int frame)
{
    return s.folder / ("strap" + std::to_string(frame) + ".png");
}

const Session& session()
{
    static Session s;
    static const bool ran = [](Session& made)
    {
        std::vector<std::string> extra;
        for (int f : {SLIDE_A, SKIPPED, SLIDE_B, FADED})
            extra.insert(extra.end(), {"--screenshot-at", std::to_string(f) + ":" + picture(made, f)});
        made.t =
            trace("strap.qvil", made.folder, "strap", extra, "QUORVEL_DEV_DISC", {"QUORVEL_WIDESCREEN=1"});
        return true;
    }(s);
    (void)ran;
    return s;
}

// The names of the boot file's states as they came on top (a name may be
// two words).
std::vector<std::string> stateNames(const Trace& t)
{
    std::vector<std::string> names;
    for (const Event& e : t.all("state"))
    {
        std::string name;
        for (const std::string& v : e.values)
            name += (name.empty() ? "" : " ") + v;
        names.push_back(name);
    }
    return names;
}

TEST(StrapSession, TheNoticeIsSkippedOnceAndRunsToItsFadeOutOnce)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    const std::vector<std::string> expectedStates = {"Strap",     "Strap Again", "Fade",
                                                     "Developer", "Fade",        "Developer"};
    EXPECT_EQ(stateNames(s.t), expectedStates);
    const std::vector<std::string> expectedTops = {"aBootState",   "aWiiWristStrapState", "aFadeState",
                                                   "aSplashState", "aFadeState",          "aSplashState",
                                                   "aBootState"};
    EXPECT_EQ(s.t.tops(), expectedTops) << "the notices, the developer's splash, and the boot menu again";
    // A 16:9 console: only the events of the wide layout, the first notice
    // faded on and off on slide A, the second through A, B, A and B.
    const std::vector<Event> strap = s.t.all("strap");
    std::vector<std::string> sent;
    for (const Event& e : strap)
        sent.push_back(e.values.at(0));
    const std::vector<std::string> expectedSent = {
        "moveToSlideAFadeOnWideScreen", "moveToSlideAFadeOffWideScreen", // skipped
        "moveToSlideAFadeOnWideScreen", "moveToSlideBWideScreen",        "moveToSlideAWideScreen",
        "moveToSlideBWideScreen",       "moveToSlideBFadeOffWideScreen"}; // by itself
    ASSERT_EQ(sent, expectedSent);
    const std::vector<Event> states = s.t.all("state");
    ASSERT_EQ(states.size(), expectedStates.size());
    // The first notice: the A one second in does not skip it; the A at 240
    // does, in its own frame, and the notice goes half a second later.
    const int chosen = states[0].frame;
    EXPECT_LE(strap[0].frame - chosen, 2) << "faded on as soon as it loaded";
    EXPECT_EQ(strap[1].frame - chosen, SKIP - CHOOSE) << "the A at 120 was too early; the one at 240 skips";
    EXPECT_NEAR(states[1].frame - strap[1].frame, FADE, 1);
    // The second notice: slide changes past 5.5 s and then every 5 s, the
    // fade-out at 20.5 s and the next state half a second later.
    const int on = strap[2].frame;
    EXPECT_LE(on - states[1].frame, 2);
    EXPECT_NEAR(strap[3].frame - on, FIRST_CHANGE, 1);
    EXPECT_NEAR(strap[4].frame - strap[3].frame, CHANGE, 1);
    EXPECT_NEAR(strap[5].frame - strap[4].frame, CHANGE, 1);
    EXPECT_NEAR(strap[6].frame - on, AUTO_FADE, 1);
    EXPECT_NEAR(states[2].frame - strap[6].frame, FADE, 1);
}

// Each picture was looked at before its hash was stored.
TEST(StrapSession, TheSlidesAreDrawnInTheWideLayout)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    const struct
    {
        int frame;
        std::uint64_t hash;
        const char* shows;
    } pictures[] = {
        {SLIDE_A, 0xf6cb07224e1e5ed1ull,
         "slide A in white on black: WRIST STRAP, then Slip the strap over your wrist and tighten it / "
         "before "
         "you play with the Wii Remote. in two long lines, 16:9 A in light blue at the bottom"},
        {SKIPPED, 0x7e0db61b20f50db7ull,
         "the same slide dimmed to grey as it fades off, 16:9 A still light blue"},
        {SLIDE_B, 0xf8f5b52962f21f31ull,
         "slide B in white: MAKE ROOM, then Keep enough space around you and hold / the Wii Remote firmly "
         "while you play. in two lines, 16:9 B at the bottom"},
        {FADED, 0xd8176551bf80f455ull,
         "slide B dimmed to grey as it fades off by itself, 16:9 B still light blue"},
    };
    for (const auto& p : pictures)
    {
        SCOPED_TRACE(p.shows);
        EXPECT_EQ(hashText(pictureHash(picture(s, p.frame))), hashText(p.hash))
            << "frame " << p.frame << ": look at the picture before storing a new value";
    }
}

} // namespace strapsession
