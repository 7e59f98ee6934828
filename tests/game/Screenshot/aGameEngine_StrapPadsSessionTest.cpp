// The wrist-strap notice, the boot movie on a wide television, a Remote lost
// on a menu and in a four-player battle: data/replays/strap-pads.qvil, on
// the developer disc (the boot menu, no release sequence) of a console set
// to 16:9 with four Remotes attached, written with
//   demoplan press strap-pads.qvil 3500 --pads 4 60:A 120:A 240:A
//       1740:DOWN 1770:A 1800:HOME 1970:A 2060:A 2090:A 2120:A 2150:DOWN 2165:DOWN 2180:A
//       2240:OFF@0 2300:ON@0 2330:A 2360:DOWN 2375:RIGHT 2390:DOWN 2405:LEFT 2420:LEFT 2435:DOWN 2450:A
//       2520:A@1 2540:A@2 2560:A@3 2590:A 2610:A@1 2630:A@2 2650:A@3 2680:PLUS
//       2870:OFF@1 2930:ON@1 2970:A 3040:OFF@1 3100:ON@1 3140:RIGHT 3160:A 3190:RIGHT 3210:A
//       3280:OFF@1 3340:ON@1 3380:RIGHT 3400:A 3430:A
//
// - A at 60 loads the boot menu's first sequence, "Splash Screens": the
//   notice ("Strap"), the notice again ("Strap Again"), then the developer's
//   splash. A at 120 comes one second into the first notice, too early to
//   skip it; A at 240, three seconds in, skips it. The second notice is left
//   alone: its slides alternate every five seconds and it fades out by
//   itself at 20.5 seconds. The boot menu is back at the end.
// - DOWN and A load "Boot Movie": on a 16:9 television the movie's wide
//   variant plays to its end, the same movie again is skipped by A, and the
//   title follows. HOME at 1800, while the first movie plays, is refused
//   (a movie denies the HOME menu): the notice turned the refused-entry
//   icon on, so the icon fades in, shows and fades out over the movie.
//   Then A on the title, the load screen's first file and its
//   new-game message, DOWN twice and A on the main menu's Battle.
// - On the battle select the Remote on port 0 goes at 2240 and comes back
//   at 2300: the screen's controller prompt covers it until A answers it.
//   Then the mode (Time) and the limit (1 min), and Battle.
// - On the join screen the Remotes on ports 1, 2 and 3 join, all four get
//   ready, and + starts the battle with four players.
// - In the battle the second player's Remote (port 1) goes three times: the
//   controller prompt is answered OK (the battle goes on); then Quit, whose
//   question is answered "Do not quit"; then Quit and Quit, which leaves the
//   battle for its results.
//
// The trace numbers the game's own frames, which start a few retraces into
// the run (and fall further behind while the movie plays), so spans between
// events are compared with spans between the log's presses and the
// notice's timings at 60 frames a second. The pictures are taken at the
// log's frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"

// A namespace of its own: the program is built in batches of sources.
namespace strappads
{

// The notice's timings, in frames at 60 a second (skipping is allowed
// after 1.5 s, 90 frames): the first slide change past 5.5 s, the next ones
// 5 s apart, the fade-out by itself at 20.5 s, and the fade-out's half
// second. The boot movie: three seconds at 30 frames a second.
constexpr int FIRST_CHANGE = 330, CHANGE = 300, AUTO_FADE = 1230, FADE = 30, MOVIE_RETRACES = 180;
// The log's presses (the one at 120, 60 frames into the notice, comes
// before skipping is allowed).
constexpr int CHOOSE = 60, SKIP = 240, MOVIE_SKIP = 1970, MOVIE_CHOSEN = 1770;
constexpr int HOME_REFUSED = 1800;
// The refused-entry icon, in frames at 60 a second from the press: fully
// in after a quarter second, fading out past 1.25 s, gone past 1.5 s (each
// step taken in the first frame past its time).
constexpr int ICON_IN = 15, ICON_OUT = 75, ICON_GONE = 90;
constexpr int MENU_GONE = 2240, MENU_ANSWER = 2330;
// The battle's steps: each loss lasts 60 frames; the answer comes 40 after
// the return (OK), or RIGHT 40 after it and A 20 later (Quit); the
// question's RIGHT 30 frames after and its A 20 later; the next loss 70
// frames after an answer.
constexpr int BACK_AND_ANSWER = 100, TO_NEXT_LOSS = 70, RIGHT_TO_A = 20, TO_QUESTION_RIGHT = 30,
              QUESTION_QUIT = 30;

struct Picture
{
    int frame;
    std::uint64_t hash;
    const char* shows; // what the picture was seen to show
};

const Picture PICTURES[] = {
    {150, 0xf6cb07224e1e5ed1ull,
     "slide A of the notice in white on black: WRIST STRAP, then Slip the strap over your wrist and tighten "
     "it / "
     "before you play with the Wii Remote. in two long lines, 16:9 A in light blue at the bottom"},
    {250, 0x7e0db61b20f50db7ull, "the same slide dimmed to grey as it fades off, 16:9 A still light blue"},
    {700, 0xf8f5b52962f21f31ull,
     "slide B in white: MAKE ROOM, then Keep enough space around you and hold / the Wii Remote firmly while "
     "you "
     "play. in two lines, 16:9 B at the bottom"},
    {1510, 0xd8176551bf80f455ull,
     "slide B dimmed to grey as it fades off by itself, 16:9 B still light blue"},
    {1840, 0x1c9c454b1a7451b6ull,
     "the wide boot movie's frame 32 in the middle on black: QUORVEL in large white block letters on "
     "purple, 32 in yellow below, the green square at the bottom a little right of the middle; the "
     "refused-entry icon at the upper left, fully in: a red ring and bar from upper left to lower right "
     "over a white disc, narrowed to an upright oval by the 16:9 picture"},
    {2280, 0x79f576379c66c012ull,
     "the controller prompt over the battle select (BATTLE above it, Battle and the help line below): "
     "Controller on its dark blue title bar, Communications with the Wii Remote / have been interrupted. "
     "on the blue body, OK on the lighter highlight, the red border"},
    {2660, 0xcb19336f9a62c06full,
     "the join screen with four players: PLAYERS above P1 Bolt, P2 Sprocket, P3 Bolt and P4 Bolt, each Ready "
     "in green and beating, each at its own point of the beat (P1's and P3's larger than P2's and P4's), "
     "the help line alone at the bottom"},
    // The arena lost its grunt and its rows look at each player's own
    // hero: the battle comes nine frames later, its clock with it; the
    // clock stands at its view's top centre, clear of the health bar.
    {2900, 0x28a0f45f890c3783ull,
     "the battle in four views (the demo level's brick walls, crates, platforms, the coin and the heroes "
     "(the three Bolts blue, Sprocket yellow), two by two at the two checkpoints, two apart, each view "
     "from the arena's row behind its hero, looking at him in its middle: the top left and bottom right "
     "at the two Bolts at the north wall, the other two at Bolt and Sprocket at the hero start; no "
     "grunt), each with its "
     "own HUD (at its top left the green health bar whole, ending well short of the clock's "
     "square, and below it the power bar's dark back empty, power being 0; the radar's dark square at "
     "its middle left, the clock's white square and 0:59 in pink at its top centre, the HUD's clips "
     "standing still behind the prompt), with the controller prompt in the middle: OK on the highlight "
     "at the lower left, Quit in dark blue"},
    {3152, 0x000c6eab20548749ull,
     "the same prompt over the four views (their clocks at 0:57: the clock stands still behind the "
     "prompts and ran only in the play between them) with Quit on the highlight and OK in dark "
     "blue"},
    {3172, 0x76b7c4984b003b3eull,
     "the question over the four views (clocks still at 0:57): Quit on the title bar, Are you sure you want "
     "to quit? All / unsaved progress will be lost., Quit on the highlight, Do not quit in dark blue"},
    {3203, 0x2db2945fcef090f4ull,
     "the question with Do not quit on the highlight and Quit in dark blue, the clocks still at 0:57"},
    {3470, 0x49934885de356021ull,
     "the battle results: RESULTS above Player, Hero, Kills, Deaths, Accuracy; Player 1 Bolt, Player 2 "
     "Sprocket, Player 3 Bolt and Player 4 Bolt, each 0 0 0%; A: continue at the bottom; the page's "
     "640-pixel layout narrowed by the 16:9 picture, its columns closer than on a 4:3 one"},
};

struct Session
{
    kTestTempFolder folder{"quorvel_strappads"};
    Trace t;
};

std::string picture(const Session& s, int frame)
{
    return shotPath(s.folder.path(), "strappads", frame);
}

const Session& session()
{
    static Session s;
    static const bool ran = [](Session& made)
    {
        std::vector<std::uint64_t> frames;
        for (const Picture& p : PICTURES)
            frames.push_back(p.frame);
        made.t = trace("strap-pads.qvil", made.folder, "strappads",
                       shotArgs(frames, made.folder.path(), "strappads"), "QUORVEL_DEV_DISC",
                       {"QUORVEL_WIDESCREEN=1"});
        return true;
    }(s);
    (void)ran;
    return s;
}

// The events named `what` whose first value is `value`.
std::vector<Event> eventsOf(const Trace& t, const std::string& what, const std::string& value)
{
    std::vector<Event> found;
    for (const Event& e : t.all(what))
        if (!e.values.empty() && e.values[0] == value)
            found.push_back(e);
    return found;
}

std::string line(const Event& e)
{
    std::string text = e.what;
    for (const std::string& v : e.values)
        text += " " + v;
    return text;
}

TEST(StrapPadsSession, TheScreensFollowInOrder)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    const std::vector<std::string> expected = {
        "aBootState",       "aWiiWristStrapState", "aFadeState",           "aSplashState",
        "aFadeState",       "aSplashState",        "aBootState",           "aFMVState",
        "aTitleState",      "aLoadState",          "aMainMenuState",       "aBattleSelectState",
        "aPromptStateText", "aBattleSelectState",  "aDMCharJoinState",     "aFadeState",
        "aLevelLoadState",  "aFadeState",          "aDeathmatchPlayState", "aDMPostGameState"};
    EXPECT_EQ(s.t.tops(), expected);
}

TEST(StrapPadsSession, TheNoticeIsSkippedOnceAndRunsToItsFadeOutOnce)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    const std::vector<std::string> names = s.t.stateNames();
    ASSERT_GE(names.size(), 6u);
    const std::vector<std::string> splashes(names.begin(), names.begin() + 6);
    EXPECT_EQ(splashes,
              (std::vector<std::string>{"Strap", "Strap Again", "Fade", "Developer", "Fade", "Developer"}));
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

TEST(StrapPadsSession, TheWideMovieIsPlayedThroughThenSkipped)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    const std::vector<Event> movie = s.t.all("movie");
    ASSERT_EQ(movie.size(), 2u)
        << "the wide variant is opened (and handed on to the second state) and closed";
    EXPECT_EQ(line(movie[0]), "movie open 90");
    EXPECT_EQ(line(movie[1]), "movie closed");
    const std::vector<std::string> names = s.t.stateNames();
    ASSERT_GE(names.size(), 8u);
    EXPECT_EQ(names[6], "Movie");
    EXPECT_EQ(names[7], "Movie Again");
    const std::vector<Event> states = s.t.all("state");
    EXPECT_EQ(movie[0].frame, states[6].frame);
    EXPECT_NEAR(states[7].frame - states[6].frame, MOVIE_RETRACES, 2) << "the first plays its three seconds";
    EXPECT_EQ(movie[1].frame - states[6].frame, MOVIE_SKIP - MOVIE_CHOSEN)
        << "the A at 1970 skips the second";
    EXPECT_LT(movie[1].frame - states[7].frame, MOVIE_RETRACES) << "the second was cut short";
}

// HOME while the movie plays: the movie refuses the HOME menu, which stays
// shut; the notice before it turned the refused-entry icon on, so the icon
// runs its animation once, from the press, over the movie. The drawing of
// the icon leaves the game's pictures as they were: the later pictures'
// values were stored before the log had its HOME press.
TEST(StrapPadsSession, HomeDuringTheMovieIsRefusedWithTheIcon)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    EXPECT_TRUE(s.t.all("home").empty()) << "the HOME menu opened over the movie";
    const std::vector<Event> icon = s.t.all("icon");
    ASSERT_FALSE(icon.empty());
    const std::vector<Event> states = s.t.all("state");
    ASSERT_GE(states.size(), 8u);
    const int pressed = icon[0].frame;
    EXPECT_NEAR(pressed - states[6].frame, HOME_REFUSED - MOVIE_CHOSEN, 1)
        << "the icon starts on the press (the movie's opening may take a frame)";
    EXPECT_LT(icon.back().frame, states[7].frame) << "all of it over the first movie";
    // State by state: the frame each began (from the press) and the alphas
    // seen in it.
    struct Span
    {
        int from = -1;
        std::vector<int> alphas;
    } spans[4];
    for (const Event& e : icon)
    {
        const int state = static_cast<int>(e.number(0));
        ASSERT_GE(state, 0);
        ASSERT_LT(state, 4);
        if (spans[state].from < 0)
            spans[state].from = e.frame - pressed;
        spans[state].alphas.push_back(static_cast<int>(e.number(1)));
    }
    EXPECT_EQ(spans[1].from, 0);
    EXPECT_EQ(spans[2].from, ICON_IN + 1);
    EXPECT_EQ(spans[3].from, ICON_OUT + 1);
    EXPECT_EQ(spans[0].from, ICON_GONE + 1);
    // In: from 0 rising a fifteenth of the way each frame to 255; shown at
    // 255; out: the state changes with the alpha still 255, then falls the
    // same way to 0; then hidden at 0.
    const std::vector<int>& in = spans[1].alphas;
    ASSERT_EQ(in.size(), static_cast<std::size_t>(ICON_IN + 1));
    EXPECT_EQ(in.front(), 0);
    EXPECT_EQ(in.back(), 255);
    for (std::size_t i = 1; i < in.size(); ++i)
        EXPECT_NEAR(in[i], 255 * static_cast<int>(i) / ICON_IN, 1) << "fading in, frame " << i;
    EXPECT_EQ(spans[2].alphas, std::vector<int>{255});
    const std::vector<int>& out = spans[3].alphas;
    ASSERT_EQ(out.size(), static_cast<std::size_t>(ICON_GONE - ICON_OUT));
    EXPECT_EQ(out.front(), 255);
    EXPECT_EQ(out.back(), 0);
    for (std::size_t i = 1; i < out.size(); ++i)
        EXPECT_NEAR(out[i], 255 - 255 * static_cast<int>(i + 1) / ICON_IN, 1) << "fading out, frame " << i;
    EXPECT_EQ(spans[0].alphas, std::vector<int>{0});
}

TEST(StrapPadsSession, ARemoteLostOnTheBattleSelectIsAskedBackUntilAnswered)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    const std::vector<Event> tops = s.t.all("top");
    std::size_t select = 0;
    while (select < tops.size() && tops[select].values.at(0) != "aBattleSelectState")
        ++select;
    ASSERT_LT(select + 2, tops.size());
    EXPECT_EQ(tops[select + 1].values.at(0), "aPromptStateText");
    EXPECT_EQ(tops[select + 2].values.at(0), "aBattleSelectState");
    // Up from the frame the Remote goes to the A that answers it, through
    // the Remote's return.
    EXPECT_EQ(tops[select + 2].frame - tops[select + 1].frame, MENU_ANSWER - MENU_GONE);
    // The battle select kept its presentation under the prompt: the entry
    // chosen before is still chosen after it.
    const std::vector<Event> menus = eventsOf(s.t, "menu", "aBattleSelectState");
    ASSERT_GE(menus.size(), 2u);
    EXPECT_EQ(menus[1].frame, tops[select + 2].frame);
    EXPECT_EQ(menus[1].values.at(1), "0");
}

TEST(StrapPadsSession, FourRemotesJoinAndPlayTheBattle)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    std::vector<std::string> joined;
    for (const Event& e : s.t.all("controllers"))
        joined.push_back(line(e));
    // The join screen adds ports 1, 2 and 3 to the owner's port 0 in the
    // order they pressed A.
    ASSERT_GE(joined.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(joined.end() - 3, joined.end()),
              (std::vector<std::string>{"controllers 0 1", "controllers 0 1 2", "controllers 0 1 2 3"}));
    const std::vector<Event> players = s.t.all("players");
    ASSERT_FALSE(players.empty());
    EXPECT_EQ(line(players.back()), "players 4 Bolt,Sprocket,Bolt,Bolt");
    EXPECT_EQ(line(s.t.all("act").back()), "act DM1 4");
    EXPECT_EQ(line(s.t.all("battle-kills").back()), "battle-kills 0 0 0 0");
    EXPECT_EQ(line(s.t.all("dm-results").back()),
              "dm-results 1 Bolt 0 0 0 2 Sprocket 0 0 0 3 Bolt 0 0 0 4 Bolt 0 0 0");
}

TEST(StrapPadsSession, TheSecondPlayersRemoteLostInTheBattleIsAnsweredBothWays)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    std::vector<std::string> shown;
    std::vector<int> frames;
    for (const Event& e : s.t.events)
        if (e.what == "prompt" || e.what == "prompt-closed")
        {
            shown.push_back(line(e));
            frames.push_back(e.frame);
        }
    ASSERT_EQ(shown, (std::vector<std::string>{
                         "prompt controller 1",      // port 1 gone: OK chosen
                         "prompt-closed controller", // A: OK
                         "prompt controller 1",      // gone again
                         "prompt controller 0",      // Right: Quit chosen
                         "prompt-closed controller", // A: Quit ...
                         "prompt quit 1",            // ... asks, Quit chosen
                         "prompt quit 0",            // Right: Do not quit
                         "prompt-closed quit",       // A: back to the battle
                         "prompt controller 1",      // gone a third time
                         "prompt controller 0",      // Right: Quit chosen
                         "prompt-closed controller", // A: Quit ...
                         "prompt quit 1",            // ... asks, Quit chosen
                         "prompt-closed quit",       // A: Quit
                     }));
    // The spans between the presses, less the frames the game waited
    // through (the answered Quit leaves the battle within its frame, and
    // the trace sees it when that is done).
    const auto beats = [&](std::size_t from, std::size_t to) { return s.t.beats(frames[from], frames[to]); };
    EXPECT_EQ(beats(0, 1), BACK_AND_ANSWER) << "the Remote's return alone does not close it";
    EXPECT_EQ(beats(1, 2), TO_NEXT_LOSS);
    EXPECT_EQ(beats(2, 3), BACK_AND_ANSWER);
    EXPECT_EQ(beats(3, 4), RIGHT_TO_A);
    EXPECT_EQ(frames[5], frames[4]) << "Quit asks at once";
    EXPECT_EQ(beats(5, 6), TO_QUESTION_RIGHT);
    EXPECT_EQ(beats(6, 7), RIGHT_TO_A);
    EXPECT_EQ(beats(7, 8), TO_NEXT_LOSS);
    EXPECT_EQ(beats(8, 9), BACK_AND_ANSWER);
    EXPECT_EQ(beats(9, 10), RIGHT_TO_A);
    EXPECT_EQ(frames[11], frames[10]);
    EXPECT_EQ(beats(11, 12), QUESTION_QUIT);
    // The answered Quit leaves the battle in the same frame for its results.
    const std::vector<Event> results = eventsOf(s.t, "top", "aDMPostGameState");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].frame, frames[12]);
}

// The battle's clock is play time: it stands still while a prompt holds
// the battle (from the tick that raises it to the tick that answers it) and
// moves on a whole second after 60 frames of play.
TEST(StrapPadsSession, TheBattleClockStandsStillBehindThePrompts)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    std::vector<std::pair<int, int>> held;
    bool open = false;
    for (const Event& e : s.t.events)
        if (e.what == "prompt" && !open)
        {
            held.emplace_back(e.frame, e.frame);
            open = true;
        }
        else if (e.what == "prompt-closed")
        {
            held.back().second = e.frame;
            open = false;
        }
    ASSERT_EQ(held.size(), 5u) << "the three losses and the two quit questions";
    const auto isHeld = [&](int frame)
    {
        for (const auto& [from, to] : held)
            if (frame >= from && frame <= to)
                return true;
        return false;
    };
    std::vector<std::pair<int, std::string>> clock;
    for (const Event& e : s.t.all("hud"))
        for (std::size_t i = 0; i + 2 < e.values.size(); ++i)
            if (e.values[0] == "0" && e.values[i] == "icon" && e.values[i + 1] == "clock" &&
                (clock.empty() || clock.back().second != e.values[i + 2]))
                clock.emplace_back(e.frame, e.values[i + 2]);
    ASSERT_GE(clock.size(), 4u) << "a second before the first loss, two across the first two";
    EXPECT_EQ(clock[0].second, "0:59");
    for (std::size_t n = 1; n < clock.size(); ++n)
    {
        EXPECT_FALSE(isHeld(clock[n].first)) << clock[n].second << " at " << clock[n].first;
        int played = 0;
        for (int f = clock[n - 1].first + 1; f <= clock[n].first; ++f)
            played += isHeld(f) ? 0 : 1;
        EXPECT_EQ(played, 60) << clock[n].second << " at " << clock[n].first;
        EXPECT_EQ(clock[n].second, "0:" + std::to_string(59 - static_cast<int>(n)));
    }
}

// Each picture was looked at before its hash was stored.
TEST(StrapPadsSession, TheScreensAreDrawnAsTheyWereSeen)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    for (const Picture& p : PICTURES)
    {
        SCOPED_TRACE(p.shows);
        EXPECT_EQ(hashText(pictureHash(picture(s, p.frame))), hashText(p.hash))
            << "frame " << p.frame << ": look at the picture before storing a new value";
    }
}

} // namespace strappads
