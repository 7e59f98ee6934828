// The front end's recorded sessions (data/replays, written by `demoplan
// press`), followed by their traced events and checked against golden
// pictures:
//
//   splashskip.qvil  the demo disc; A at frames 60 and 140 skips the
//                    publisher's and the developer's splashes
//   home.qvil        the demo disc; as menu.qvil to the main menu (A at 543,
//                    570, 597), HOME at 660 and 720 opens and leaves the
//                    HOME menu there, A at 750 plays the act, HOME at 940
//                    and 1000 opens and leaves it in play (the in-game
//                    menu it opened stays); HOME at 1100 opens it again
//                    over that menu, RIGHT at 1130 and A at 1160 choose
//                    "Reset": the game starts again from the start; HOME at
//                    1300 opens the menu over the publisher's splash, LEFT
//                    at 1330 and A at 1360 choose "Wii Menu", and the
//                    program ends
//   devmovie.qvil    the developer disc (no "Quorvel Release" sequence):
//                    the boot menu, DOWN at 60, 70 and 80 onto its fourth
//                    sequence, "Damaged Movie", A at 90 loads it: the player
//                    refuses the damaged movie, the page beneath it says
//                    what was asked for and sends the reader to the log,
//                    and A at 200 leaves it for the boot menu;
//                    UP at 260 and 270 onto "Boot Movie", A at 290 loads it;
//                    HOME at 340 during its movie is refused, the movie
//                    plays to its end, the same movie again is skipped by A
//                    at 560, and the title follows; HOME at 760, RIGHT at
//                    800 and A at 830 choose the HOME menu's "Reset", and
//                    the boot menu comes back; DOWN at 900, 910, 920 and
//                    930 onto "UI Memory", A at 940 loads it: the UI
//                    runtime's memory statistics and what its script did
//                    with the scene graph, until A at 1100; the boot menu
//                    back, DOWN at 1160 onto "Damaged Script", A at 1170
//                    loads it: its scripts fail, the log says where, and A
//                    at 1320 leaves it for the boot menu
//   devlanguage.qvil the developer disc on a console set to German, with
//                    four Remotes attached: DOWN at 60 and 75 onto
//                    "Language Select", A at 90; on the language screen
//                    DOWN at 180 onto Deutsch, A at 210; then as menu.qvil
//                    (A at 300, 330, 360 and 390 on the title, the load
//                    screen's first file, its new-game message and the main
//                    menu's Play) into the act, where + at 514, while the
//                    act's opening fade still lies over it, opens the
//                    pause menu; DOWN at 560, 575 and 590 onto Beenden
//                    (Quit), A at 610 opens its quit page, B at 670 goes
//                    back and A at 700 on Weiter (Resume) closes the menu
//                    (four Remotes: the boot menu makes every slot an
//                    active controller, and
//                    the language screen, the first screen after it that
//                    checks its controllers, would otherwise stop on a
//                    controller prompt for an empty slot, which no pad can
//                    answer)
//   devmenus.qvil    the developer disc, four Remotes: "Language Select"
//                    and Deutsch as in devlanguage.qvil, then A at 300, 330
//                    and 360 to the main menu; every entry of the main menu
//                    but Play and Quit and every entry of the extras screen
//                    but Back, each followed by B back: DOWN at 420, A at
//                    450 (Story: the training question), RIGHT at 510 and A
//                    at 540 (its Cancel: the difficulty screen), UP at 570
//                    (Easy) and 600 (round to Hard), B at 630;
//                    DOWN at 690 and 705, A at 720 (Battle), B at 810; DOWN
//                    at 870, 885 and 900, A at 915 (Options), B at 1005;
//                    DOWN at 1065, 1080, 1095 and 1110, A at 1125 (Extras);
//                    there A at 1215 (Cheats), B at 1305; DOWN at 1365, A at
//                    1380 (Trophies), B at 1470; DOWN at 1530 and 1545, A at
//                    1560 (Options), B at 1650; DOWN at 1710, 1725 and 1740,
//                    A at 1755 (Credits), A at 1845 skips the movie; B at
//                    1935 back to the main menu
//
// They were written with:
//   demoplan press splashskip.qvil 300 60:A 140:A
//   demoplan press home.qvil 1440 543:A 570:A 597:A 660:HOME 720:HOME 750:A 940:HOME 1000:HOME
//                                 1100:HOME 1130:RIGHT 1160:A 1300:HOME 1330:LEFT 1360:A
//   demoplan press devmovie.qvil 1400 60:DOWN 70:DOWN 80:DOWN 90:A 200:A 260:UP 270:UP 290:A 340:HOME
//                                    560:A 760:HOME 800:RIGHT 830:A 900:DOWN 910:DOWN 920:DOWN 930:DOWN
//                                    940:A 1100:A 1160:DOWN 1170:A 1320:A
//   demoplan press devlanguage.qvil 840 --pads 4 60:DOWN 75:DOWN 90:A 180:DOWN 210:A 300:A 330:A
//                                       360:A 390:A 514:PLUS 560:DOWN 575:DOWN 590:DOWN 610:A 670:B 700:A
//   demoplan press devmenus.qvil 2000 --pads 4 60:DOWN 75:DOWN 90:A 180:DOWN 210:A 300:A 330:A 360:A
//                                    420:DOWN 450:A 510:RIGHT 540:A 570:UP 600:UP 630:B 690:DOWN 705:DOWN
//                                    720:A 810:B
//                                    870:DOWN 885:DOWN 900:DOWN 915:A 1005:B 1065:DOWN 1080:DOWN
//                                    1095:DOWN 1110:DOWN 1125:A 1215:A 1305:B 1365:DOWN 1380:A 1470:B
//                                    1530:DOWN 1545:DOWN 1560:A 1650:B 1710:DOWN 1725:DOWN 1740:DOWN
//                                    1755:A 1845:A 1935:B
//
// The trace numbers the game's own frames, which start a few retraces into
// the run, so spans between events are compared with spans between the
// log's presses. The traced run also writes the pictures (as quorvel's
// --screenshot-at does), whose golden values were stored after the
// pictures were looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_Paths.h"

namespace
{

// The data's timings at 60 frames a second: a splash's fades (half a
// second), the "Title" fade of Boot.xml (one second), the boot movie
// (thppack --frames 90 --rate 30: three seconds).
constexpr int SPLASH_FADE_FRAMES = 30, TITLE_FADE_FRAMES = 60, MOVIE_FRAMES = 90, MOVIE_RETRACES = 180;

// The frames (from 1) of the events named `what` whose first value is
// `value` ("" for any).
std::vector<int> framesOf(const Trace& t, const std::string& what, const std::string& value = "")
{
    std::vector<int> frames;
    for (const Event& e : t.all(what))
        if (value.empty() || (!e.values.empty() && e.values[0] == value))
            frames.push_back(e.frame);
    return frames;
}

struct Golden
{
    std::uint64_t frame;
    std::uint64_t hash;
    const char* shows; // what the picture was seen to show
};

// The host options that write the picture at each row's frame into the
// folder, for the traced run.
std::vector<std::string> picturesAt(const std::vector<Golden>& rows, kTestTempFolder& folder)
{
    std::vector<std::string> args;
    for (const Golden& row : rows)
        args.insert(args.end(), {"--screenshot-at", std::to_string(row.frame) + ":" +
                                                        folder / (std::to_string(row.frame) + ".png")});
    return args;
}

// The pictures the traced run wrote against the rows' stored values.
void checkPictures(const std::string& log, kTestTempFolder& folder, const std::vector<Golden>& rows)
{
    for (const Golden& row : rows)
    {
        char hex[19];
        std::snprintf(hex, sizeof hex, "0x%016" PRIx64,
                      pictureHash(folder / (std::to_string(row.frame) + ".png")));
        char stored[19];
        std::snprintf(stored, sizeof stored, "0x%016" PRIx64, row.hash);
        EXPECT_STREQ(hex, stored) << log << " frame " << row.frame << ", seen to show " << row.shows
                                  << ": look at the picture (--replay-input data/replays/" << log
                                  << " --screenshot-at N:FILE) before storing a new value";
    }
}

TEST(BootSession, APressSkipsEachSplashAndTheTitleFollowsAsAfterAWholeOne)
{
    kTestTempFolder folder("quorvel_splashskip");
    ASSERT_TRUE(folder.made());
    const std::vector<Golden> pictures = {
        {100, 0x26db29d1c1a885cfull,
         "the developer's splash already: Made with the Quorvel engine, white on black, across "
         "the middle"},
        {250, 0x839cfbced5971c05ull,
         "the title screen: QUORVEL in gold above Press A in near-white (its pulse near the top)"},
    };
    const Trace t = trace("splashskip.qvil", folder, "splashskip", picturesAt(pictures, folder));
    ASSERT_EQ(t.status, 0) << t.errors;
    const std::vector<std::string> names = t.stateNames();
    const std::vector<std::string> expected = {"Fade", "Publisher", "Fade", "Developer",
                                               "Fade", "Developer", "Title"};
    EXPECT_EQ(names, expected)
        << "each splash fades in, is skipped (its fade out), and the title's fade follows";
    const std::vector<Event> states = t.all("state");
    ASSERT_EQ(states.size(), expected.size());
    // The presses are 80 frames apart, and so are the two fades out: each
    // begins on the press, not at the end of the splash's three seconds.
    const int publisherOut = states[2].frame, developerOut = states[4].frame;
    EXPECT_EQ(developerOut - publisherOut, 140 - 60);
    EXPECT_LT(publisherOut - states[1].frame, 3 * 60 - 2 * SPLASH_FADE_FRAMES);
    // After the skipped fade out: the splash leaves the frame after its
    // fade, then the title's fade, then the title screen.
    const std::vector<int> title = framesOf(t, "top", "aTitleState");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0] - developerOut, SPLASH_FADE_FRAMES + 1 + TITLE_FADE_FRAMES);
    checkPictures("splashskip.qvil", folder, pictures);
}

// The HOME menu opens and closes over the main menu and over play; its
// "Reset" runs the game again from the start, and its "Wii Menu" ends the
// program. Either way out ends the main loop after the frame of the choice;
// the game releases its state stack, its object systems, the framework's
// systems and the language system; the engine systems go but for the save
// and video systems (the save system's entry stays in the tick list), with
// the asynchronous disc reader; then the error system takes the way out.
TEST(BootSession, TheHomeMenuOpensAndClosesThenResetsTheGameAndLeavesForTheWiiMenu)
{
    kTestTempFolder folder("quorvel_home");
    ASSERT_TRUE(folder.made());
    const std::vector<Golden> pictures = {
        {700, 0x272fccf7565ebb78ull,
         "the HOME menu over the dimmed main menu (QUORVEL, then Play, Story, Battle, Options, Extras and "
         "Quit): HOME Menu in white on a blue band across the middle, the buttons Wii Menu and Reset side "
         "by side, neither framed, and how to choose and how to go back below them"},
        {980, 0x6ca3d917f59d7863ull,
         "the HOME menu's blue band and its two buttons over the dimmed level and its HUD's bars, the "
         "in-game menu it opened beneath it (Paused, Resume, Options, Level information, Quit)"},
        {1090, 0x42266c4efc7b8b7eull,
         "the in-game menu the HOME menu opened, still open after it: Paused in white, the arrow at Resume, "
         "then Options, Level information and Quit, on the pale blue panel over the level (Bolt at the "
         "start, the crates, the coin, the HUD's bars at the top left)"},
        {1140, 0x56511f5554626bfaull,
         "the HOME menu over the level and its in-game menu, the Reset button framed in white"},
        {1240, 0x89d160487738c403ull,
         "the game started again: Published by the Quorvel team, white on black"},
        {1340, 0x7101044ead2e6b35ull,
         "the HOME menu over the dimmed publisher's splash, the Wii Menu button framed in white"},
    };
    const Trace t = trace("home.qvil", folder, "home", picturesAt(pictures, folder));
    ASSERT_EQ(t.status, 0) << t.errors;
    const std::vector<int> opened = framesOf(t, "home", "open"), closed = framesOf(t, "home", "closed");
    const std::vector<Event> exits = t.all("exit");
    ASSERT_EQ(opened.size(), 4u);
    ASSERT_EQ(closed.size(), 3u) << "the menu is seen closed by the next frame, and a way out has none";
    ASSERT_EQ(exits.size(), 2u);
    // Open from one HOME to the next, the first two times. The menu takes
    // the press after the game's own frame, so it is seen open (or closed)
    // from the frame after the press.
    EXPECT_EQ(opened, (std::vector<int>{660 + 1, 940 + 1, 1100 + 1, 1300 + 1}));
    EXPECT_EQ(closed[0], 720 + 1);
    EXPECT_EQ(closed[1], 1000 + 1);
    // Then from HOME to the A that chose a way out, in the frame of the
    // choice itself, the last frame of that run.
    EXPECT_EQ(exits[0].values, std::vector<std::string>{"restart"});
    EXPECT_EQ(exits[1].values, std::vector<std::string>{"menu"});
    EXPECT_EQ(exits[0].frame, 1160);
    EXPECT_EQ(exits[1].frame, 1360);
    // The game run again starts with the menu closed: seen so in its first
    // frame, where the boot state comes on top.
    const std::vector<int> boots = framesOf(t, "top", "aBootState");
    const auto rerun = std::find_if(boots.begin(), boots.end(), [&](int f) { return f > exits[0].frame; });
    ASSERT_NE(rerun, boots.end()) << "the game run again";
    EXPECT_EQ(closed[2], *rerun) << "the game run again starts with the menu closed";
    // Which screen was on top under the menu: nothing comes on top while it
    // is open over the menus or the level, and the main menu still answers
    // A once it has gone.
    const int shut[] = {closed[0], closed[1], exits[0].frame};
    std::string under;
    for (const Event& e : t.all("top"))
    {
        if (e.frame <= opened[0])
            under = e.values.at(0);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(e.frame > opened[i] && e.frame <= shut[i]) << "a state came on top under the menu";
    }
    EXPECT_EQ(under, "aMainMenuState");
    const std::vector<int> play = framesOf(t, "top", "aStoryPlayState");
    ASSERT_EQ(play.size(), 1u);
    EXPECT_GT(play[0], closed[0]);
    EXPECT_LT(play[0], opened[1]) << "the second HOME is pressed in play";

    // Each way out: the game's systems released (the stack emptied), then
    // the engine's.
    const std::vector<std::string> game = t.texts("game-systems");
    const std::string all = "kBrevindoSystems aQuorvObjectsSystems aLanguageSystem states ";
    ASSERT_EQ(game.size(), 4u);
    for (int i : {0, 2})
    {
        EXPECT_EQ(game[i].rfind(all, 0), 0u) << game[i];
        EXPECT_NE(game[i], all + "0") << "the stack still held its states";
        EXPECT_EQ(game[i + 1], "states 0") << "everything of the game released";
    }
    const std::vector<std::string> engine = t.texts("engine-systems");
    const std::vector<std::string> left = {"kVideoSystem kSaveSystem ticking 1 reader no",
                                           "kVideoSystem kSaveSystem ticking 1 reader no"};
    EXPECT_EQ(engine, left);
    // The game ran again from its start after the reset: the boot state on
    // top once more, then the publisher's splash fading in as at the start.
    const std::vector<std::string> tops = t.tops();
    EXPECT_EQ(std::count(tops.begin(), tops.end(), "aBootState"), 2);
    std::vector<std::string> again;
    for (const Event& e : t.all("state"))
        if (e.frame > exits[0].frame)
            again.push_back(e.values.at(0));
    ASSERT_GE(again.size(), 2u);
    EXPECT_EQ(again[0], "Fade");
    EXPECT_EQ(again[1], "Publisher");
    // The host's report of each way out, the reset's first.
    const std::string out = readText(folder / "home.txt");
    const std::size_t restart = out.find("demoplan: restart requested after ");
    const std::size_t menu = out.find("demoplan: returned to menu after ");
    EXPECT_NE(restart, std::string::npos) << out;
    EXPECT_NE(menu, std::string::npos) << out;
    EXPECT_LT(restart, menu);
    checkPictures("home.qvil", folder, pictures);
}

// The lines of the game's log that start with `prefix`, without it; a
// line that the log broke in two (a text with line breaks) stays broken.
std::vector<std::string> logged(const Trace& t, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream text(t.errors);
    for (std::string line; std::getline(text, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

// The lines of the log from the one that is exactly `first` up to the next
// that starts with `stop` (neither included).
std::vector<std::string> loggedBlock(const Trace& t, const std::string& first, const std::string& stop)
{
    std::vector<std::string> lines;
    std::istringstream text(t.errors);
    bool in = false;
    for (std::string line; std::getline(text, line);)
    {
        if (in && line.compare(0, stop.size(), stop) == 0)
            break;
        if (in)
            lines.push_back(line);
        in = in || line == first;
    }
    return lines;
}

// The sixteen keys of a probe in the memory statistics' tables, sorted, as
// one text.
std::string probeKeys()
{
    std::vector<std::string> keys;
    for (const char* scope : {"", "Global"})
        for (const char* kind : {"Calls", "Bytes"})
            for (const char* counter : {"Alloc", "Free", "Peak", "Current"})
                keys.push_back(std::string(scope) + kind + counter);
    std::sort(keys.begin(), keys.end());
    std::string text;
    for (const std::string& key : keys)
        text += (text.empty() ? "" : " ") + key;
    return text;
}

TEST(BootSession, TheDeveloperBootMenuRefusesTheDamagedMovieThenPlaysTheGoodOneAndSkipsItAgain)
{
    kTestTempFolder folder("quorvel_devmovie");
    ASSERT_TRUE(folder.made());
    const std::vector<Golden> pictures = {
        {40, 0xc4e245eaabaa8409ull,
         "the boot menu: Boot Menu in green above Splash Screens (blue, chosen), Boot Movie, "
         "Language Select, Damaged Movie, UI Memory, Damaged Script, Level Hub and Actor Previewer (white)"},
        {180, 0x60634ea8ec24f94full,
         "the damaged movie's page: DAMAGED MOVIE in large white letters above DAMAGED.THP was asked for, "
         "the log says if it was refused and, if so, where it is damaged"},
        {240, 0x02bd956e2e8c2c2aull,
         "the boot menu back after the damaged movie's page, Damaged Movie still chosen (blue), the others "
         "white"},
        {280, 0xc5fa0d0ffe1b8e4bull, "the boot menu with Boot Movie chosen (blue), the others white"},
        {440, 0x1ef9abaac667fed1ull,
         "the boot movie's frame 72 in the middle on black: QUORVEL in large white block letters on blue, "
         "72 in yellow below, the green square at the bottom just right of the middle"},
        {700, 0xe135eb94779d5436ull,
         "the title screen: QUORVEL in gold above Press A in near-white (its pulse near the top)"},
        {1040, 0xb6a7ec42285cb770ull,
         "the memory statistics: UI MEMORY in large white letters; pool managers 1, pools 1 each; heap 0 "
         "calls, 0 bytes, peak 0 bytes; pool 0 0 chunks of 0 bytes, 0 free; All Managers 0k, 0 hits, 0 miss; "
         "managers used 0%, align 100%; presentation 0k, heap peak 0k, 0 calls; in blue made, resumed, "
         "pinged three times; in gold a group made, a line copied"},
        {1240, 0xd351e0325c202d25ull,
         "DAMAGED SCRIPT in large white letters above the scripts' errors are in the log, the game going on"},
    };
    const Trace t =
        trace("devmovie.qvil", folder, "devmovie", picturesAt(pictures, folder), "QUORVEL_DEV_DISC");
    ASSERT_EQ(t.status, 0) << t.errors;
    const std::vector<std::string> tops = t.tops();
    const std::vector<std::string> expectedTops = {
        "aBootState", "aFMVState",           "aWiiWristStrapState", "aBootState",
        "aFMVState",  "aTitleState",         "aBootState",          "aWiiWristStrapState",
        "aBootState", "aWiiWristStrapState", "aBootState"};
    EXPECT_EQ(tops, expectedTops) << "without the release sequence the boot menu waits for a choice, and "
                                     "comes back when a sequence's states are gone, and after a reset";
    const std::vector<std::string> expectedStates = {"Damaged",     "Damaged Movie", "Movie",
                                                     "Movie Again", "UI Memory",     "Damaged Script"};
    EXPECT_EQ(t.stateNames(), expectedStates)
        << "DOWN three times chose the fourth sequence, UP twice the second; after the reset DOWN four times "
           "the fifth, and once more the sixth";

    // The damaged movie (thppack --damage 0) gives its second record a size
    // of 24 bytes in the first record, which lies after the 48-byte header,
    // the 20-byte component table and the 12 + 16 bytes of the video and
    // audio descriptions, at 96; a record is a multiple of 32 bytes of at
    // least 32 (the two sizes and two component sizes, rounded up).
    EXPECT_NE(t.errors.find("Movie refused: DAMAGED.THP: offset 96: frame record size 24 is not a multiple "
                            "of 32 from 32 to "),
              std::string::npos)
        << t.errors;
    // Its state gives up on its first tick, and the page beneath it sends
    // the reader to the log (the player cannot see it) until A, 110 frames
    // after the A that chose the sequence; then the menu takes the presses
    // that follow.
    const std::vector<int> damaged = framesOf(t, "state", "Damaged");
    ASSERT_EQ(damaged.size(), 3u) << "\"Damaged\", \"Damaged Movie\" and \"Damaged Script\"";
    // What the page shows a player (the picture at 180): its heading's
    // white letters across the middle of rows 95 to 130, its three lines'
    // across rows 190 to 295. The page follows the movie state however it
    // ended, played or refused, so its words must hold both ways: what was
    // asked for, whether it was refused is the log's to say, and where.
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb = readRgb(folder / "180.png", width, height);
        ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
        const auto white = [&](unsigned top, unsigned bottom, unsigned left, unsigned right)
        {
            int n = 0;
            for (unsigned y = top; y < bottom; ++y)
                for (unsigned x = left; x < right; ++x)
                {
                    const std::uint8_t* p = &rgb[(y * 640u + x) * 3u];
                    n += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
                }
            return n;
        };
        EXPECT_GT(white(95, 130, 150, 490), 1000) << "the heading DAMAGED MOVIE";
        EXPECT_GT(white(190, 255, 60, 580), 1000) << "its first two lines";
        EXPECT_GT(white(265, 295, 60, 580), 500) << "its third line, and if so, where it is damaged";
    }
    const std::vector<int> pages = framesOf(t, "top", "aWiiWristStrapState");
    ASSERT_EQ(pages.size(), 3u) << "the damaged movie's page, the memory statistics, the damaged scripts";
    EXPECT_EQ(pages[0], damaged[0] + 1) << "the page at once after the refused movie";
    const std::vector<int> bootMenus = framesOf(t, "top", "aBootState");
    ASSERT_GE(bootMenus.size(), 2u);
    EXPECT_EQ(bootMenus[0], t.events.front().frame) << "the boot menu from the game's first frame";

    const std::vector<Event> opened = t.all("movie");
    ASSERT_EQ(opened.size(), 2u) << "only the good movie is opened (and handed on to the second state) and "
                                    "closed";
    EXPECT_EQ(opened[0].values.at(0), "open");
    EXPECT_EQ(opened[0].number(1), MOVIE_FRAMES);
    EXPECT_EQ(opened[1].values.at(0), "closed");
    const std::vector<Event> states = t.all("state");
    ASSERT_EQ(states.size(), 6u);
    // The A that chose the good movie came 200 frames after the one that
    // chose the damaged one. The first movie plays its three seconds to the
    // end, HOME in it notwithstanding: the HOME menu never opens while a
    // movie state is on the stack. The second is skipped by A, 270 frames
    // after the A that chose the sequence.
    const int first = states[2].frame, second = states[3].frame, end = opened[1].frame;
    EXPECT_EQ(first - states[0].frame, 290 - 90);
    const std::vector<Event> home = t.all("home");
    ASSERT_EQ(home.size(), 2u) << "HOME at 760 on the title opens the HOME menu, its Reset closes it";
    EXPECT_GT(home[0].frame, end) << "HOME at 340 opened the HOME menu over the movie";
    EXPECT_NEAR(second - first, MOVIE_RETRACES, 2);
    EXPECT_EQ(end - first, 560 - 290);
    EXPECT_LT(end - second, MOVIE_RETRACES) << "the second movie was cut short";
    EXPECT_EQ(framesOf(t, "top", "aTitleState"), std::vector<int>{end});

    // The HOME menu's Reset starts the game again: the boot menu once more.
    // Its two screens each fade on as the notice does and leave by A (160
    // and 150 frames after the A that chose them), the boot menu back when
    // the half-second fade is over, as it comes back after the damaged
    // movie's page (left 110 frames after the A that chose its sequence);
    // the second was chosen 230 frames after the first.
    const int memory = states[4].frame, damagedScript = states[5].frame;
    EXPECT_EQ(damagedScript - memory, 1170 - 940);
    std::vector<std::string> strapEvents;
    for (const Event& e : t.all("strap"))
        strapEvents.push_back(e.values.at(0));
    const std::string on = "moveToSlideAFadeOnNormalScreen", off = "moveToSlideAFadeOffNormalScreen";
    EXPECT_EQ(strapEvents, (std::vector<std::string>{on, off, on, off, on, off}))
        << "each screen its own fade on and off, on a 4:3 television";
    const std::vector<Event> strap = t.all("strap");
    ASSERT_EQ(strap.size(), 6u);
    EXPECT_EQ(strap[1].frame - states[0].frame, 200 - 90);
    EXPECT_EQ(strap[3].frame - memory, 1100 - 940);
    EXPECT_EQ(strap[5].frame - damagedScript, 1320 - 1170);
    ASSERT_EQ(bootMenus.size(), 5u);
    EXPECT_EQ(bootMenus[1], strap[1].frame + 30) << "the boot menu back after the damaged movie's page";
    EXPECT_EQ(bootMenus[3], strap[3].frame + 30);
    EXPECT_EQ(bootMenus[4], strap[5].frame + 30) << "the damaged scripts stopped nothing";

    // The memory statistics as this runtime keeps them: one pool manager
    // with one pool, placeholder records that nothing counts, no manager
    // registered with the report. Every probe reads 0 under its sixteen
    // keys; the manager's table holds its pool under 0 and its size, 1;
    // the misc figures are 0 but the managers' ALIGN, 100, and a key the
    // script set beforehand stays. Indices out of range leave a table
    // empty, 0.7 reads manager 0, an argument too many is refused; the
    // resets leave every figure as it was.
    const std::string zeros = std::to_string(16) + "/0";
    const std::vector<std::string> memoryPrints = logged(t, "XDEV\\MEMORY\\ENGLISH: print: ");
    const std::vector<std::string> expectedMemory = {
        "counts\t1\t1",
        "heap\t" + zeros,
        "heap keys\t" + probeKeys(),
        "manager\t" + zeros + "\t0\t1\ttrue",
        "manager keys\t#0 " + probeKeys() + " HeapOverflow n",
        "pool\t" + zeros + "\t0 0 0 0 0 0",
        "misc\t0 0 0 0 0 0 0 0 100 0\tkept",
        "bounds\ttrue\ttrue\t0\ttable",
        "argument error\terror in function 'getHeapStatistics'.",
        // the rest of that error, on a line of its own
    };
    ASSERT_GE(memoryPrints.size(), expectedMemory.size()) << t.errors;
    EXPECT_EQ(std::vector<std::string>(memoryPrints.begin(), memoryPrints.begin() + expectedMemory.size()),
              expectedMemory);
    // The report: its three blocks' headings and figure lines, every figure
    // 0 but the managers' ALIGN, and no line for a manager of its own.
    std::vector<std::string> figures;
    for (const std::string& line :
         loggedBlock(t, "XDEV\\MEMORY\\ENGLISH: output: ", "XDEV\\MEMORY\\ENGLISH: "))
        if (!line.empty() && line[0] != '-')
        {
            std::istringstream words(line);
            std::string text, word;
            while (words >> word)
                text += (text.empty() ? "" : " ") + word;
            figures.push_back(text);
        }
    const std::vector<std::string> expectedReport = {
        "=PRES= MEM", "Actual 0k", "=HEAP= MEM HITS", "Peak 0k 0", "Allocations 0k 0",
        "=POOLS= HEAP HITS USED ALIGN MISS", "All Managers 0k 0 0% 100% 0"};
    EXPECT_EQ(figures, expectedReport);

    // The scene graph worked by the script when the screen faded on: a group
    // made with no parent, attached to the layer (one child more), kept by
    // a detach from a parent it does not have, detached by its own (one
    // child fewer), a second made and deleted; an event sent from the
    // group to itself at once and fired by both routes, arriving three
    // times; a bare event element refused for its missing name and target,
    // a sibling of another parent refused, a table for a type name
    // refused; the class Event named by its text form, the group equal to
    // itself and not to its layer, active with its layer, not independent
    // of time as the scene is, the bare event's text its type and its id
    // in hexadecimal; a
    // scriptlet run with the group as self; a coroutine resumed twice
    // (1 + 1, then 10 * 2); a chunk made by loadstring and one by load from
    // pieces.
    auto has = [&](const std::string& line) {
        return std::find(memoryPrints.begin(), memoryPrints.end(), line) != memoryPrints.end();
    };
    for (const char* line : {"graph presentation\tPresentation\tUIMemory\ttrue\tnumber\ttrue",
                             "graph made\tnode\ttrue", "graph attached\ttrue\t1", "graph kept\ttrue",
                             "graph detached\ttrue\t0", "graph deleted\t1", "graph coroutine\t2\t20\tdead",
                             "graph loadstring\t42", "graph ping\t1\tping\tMade\ttrue", "graph ping\t2\tping\tMade\ttrue",
                             "graph ping\t3\tping\tMade\ttrue", "graph scriptlet\tMade", "graph load\t42",
                             "graph refused\tInsufficient/incorrect event parameters\tReference child does not "
                             "belong to this node.",
                             "graph wrong argument\terror in function 'createElement'.",
                             "graph objects\tCLuaObjectEvent\ttrue\tfalse\ttrue\tfalse\ttrue\ttrue"})
        EXPECT_TRUE(has(line)) << line << " not printed:\n" << t.errors;
    EXPECT_EQ(memoryPrints.back(), "reset\t" + zeros + "\t" + zeros + "\t0 0 0 0 0 0 0 0 100 0")
        << "the resets come when the screen fades off, last";

    // The damaged screen: the script that does not compile and the handler
    // that fails are each reported with the presentation, the script and
    // the line; the lines the second printed before it failed are there.
    const std::vector<std::string> errors = t.scriptErrors();
    ASSERT_EQ(errors.size(), 2u) << t.errors;
    EXPECT_EQ(errors[0].rfind("XDEV\\DAMAGED\\ENGLISH: script BROKEN.lua: [string \"BROKEN.lua\"]:4: ", 0), 0u)
        << errors[0];
    EXPECT_EQ(errors[1].rfind("XDEV\\DAMAGED\\ENGLISH: script HANDLER.lua: [string \"HANDLER.lua\"]:9: ", 0),
              0u)
        << errors[1];
    EXPECT_EQ(logged(t, "XDEV\\DAMAGED\\ENGLISH: print: "),
              (std::vector<std::string>{"damaged\thandler script ran", "damaged\thandler runs"}));
    checkPictures("devmovie.qvil", folder, pictures);
}

TEST(BootSession, TheLanguageScreenChoosesGermanAndTheTextsFollow)
{
    kTestTempFolder folder("quorvel_language");
    ASSERT_TRUE(folder.made());
    // A console set to German (its language code 2).
    const std::vector<std::string> german = {"QUORVEL_CONSOLE_LANGUAGE=2"};
    const std::vector<Golden> pictures = {
        {120, 0xd25e1e91048067a5ull,
         "the language screen: Language in gold above English (highlighted in gold) and Deutsch "
         "(grey-blue)"},
        {200, 0x0aa5e8c8c46a8c98ull,
         "the language screen with Deutsch highlighted in gold, English grey-blue"},
        {270, 0x58b62dde9a305304ull, "the title in German: QUORVEL in gold above Drueck A in grey"},
        {345, 0xce516aaddafa413bull,
         "the load screen in German: Welche Datei? in gold above the new-game prompt drawn over the "
         "files: Neues Spiel on its title bar, Diese Datei ist leer: hier beginnt / ein neues Spiel. in two "
         "white lines, OK on the highlight"},
        {380, 0x315fcec779dca8dcull,
         "the main menu in German: QUORVEL above Spielen (gold), Geschichte, Kampf, Optionen, Extras "
         "and Beenden (grey-blue)"},
        {440, 0xa0003ac59164625aull, "the act's load screen: the blue progress bar above Laden in white"},
        {545, 0x8a667855d34efbe4ull,
         "the pause menu in German over the level and its HUD's bars, washed light blue, the act's "
         "opening box wipe standing still under it as a darker box across most of the picture: Pause "
         "in white, Weiter (highlighted, with the arrow), Optionen, Levelinfo and Beenden in dark blue"},
        {640, 0x74275e7e24e0ed18ull,
         "the quit page in German over the same: Ungespeichertes geht verloren. in white, ending well "
         "inside the right edge, above Akt beenden?, Beenden (highlighted, with the arrow) and Nicht "
         "beenden in dark blue"},
        {760, 0x683516845af6dd81ull,
         "the act after the menu has closed: Bolt in the middle of the demo level, the box wipe gone, "
         "the HUD's bars top left"},
    };
    const Trace t = trace("devlanguage.qvil", folder, "devlanguage", picturesAt(pictures, folder),
                          "QUORVEL_DEV_DISC", german);
    ASSERT_EQ(t.status, 0) << t.errors;
    // The console's setting does not choose the texts: the game starts in
    // American English (the start-up fixes the engine's language code to 1)
    // and changes to German only on the language screen's choice, which
    // opens the title.
    const std::vector<Event> languages = t.all("language");
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[0].values.at(0), "American");
    EXPECT_EQ(languages[1].values.at(0), "German");
    const std::vector<std::string> tops = t.tops();
    const std::vector<std::string> expected = {"aBootState",      "aLanguageState", "aTitleState",
                                               "aLoadState",      "aMainMenuState", "aFadeState",
                                               "aLevelLoadState", "aFadeState",     "aStoryPlayState"};
    EXPECT_EQ(tops, expected);
    EXPECT_EQ(framesOf(t, "top", "aTitleState"), std::vector<int>{languages[1].frame});
    // The choice is the A 30 frames after the DOWN that left the screen's
    // first language, 120 frames after the A that opened the screen; it
    // reaches the game through the presentation's script and its events,
    // a frame or two later.
    const std::vector<int> screen = framesOf(t, "top", "aLanguageState");
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_GE(languages[1].frame - screen[0], 210 - 90);
    EXPECT_LE(languages[1].frame - screen[0], 210 - 90 + 3);

    // Every line of every page of the pause menu stands inside the picture,
    // the menu's margin (a fiftieth of the screen) clear of either edge: the
    // quit page's German question too, which ran off the right edge.
    const std::set<std::string> lines = expectPauseMenuLinesInside(t);
    EXPECT_EQ(lines.count("1"), 1u) << "the quit page's question was never shown";
    std::vector<std::string> quitPage;
    for (const Event& e : t.all("ingame-text"))
        if (e.frame == framesOf(t, "ingame", "6").at(0))
            for (const std::string& word : e.values)
                quitPage.push_back(word);
    EXPECT_TRUE(std::find(quitPage.begin(), quitPage.end(), "Ungespeichertes") != quitPage.end())
        << "the quit page's texts are not the German ones";

    // The act's opening fade ticks the act beneath it, so + there opens the
    // pause menu, as it does once the fade is over; the menu pauses the act,
    // and with it the HUD's box wipe that opens the picture, which stands
    // where it was until the menu closes and then plays to its end. The
    // fade itself runs its second out over the menu.
    const std::vector<int> fadeTop = framesOf(t, "top", "aFadeState");
    const std::vector<int> playTop = framesOf(t, "top", "aStoryPlayState");
    const std::vector<int> opened = framesOf(t, "ingame-under-fade", "0");
    ASSERT_EQ(playTop.size(), 1u);
    ASSERT_FALSE(opened.empty()) << "the pause menu did not open under the fade";
    EXPECT_GT(opened[0], fadeTop.back());
    EXPECT_LT(opened[0], playTop[0]);
    EXPECT_EQ(playTop[0] - fadeTop.back(), 60) << "the fade lasts its second";
    const std::vector<int> closed = framesOf(t, "ingame", "7");
    ASSERT_EQ(closed.size(), 1u);
    int wipeStart = -1, wipeEnd = -1;
    for (const Event& e : t.all("hud-over"))
        if (e.values.size() >= 5 && e.values[2] == "iris")
        {
            if (e.values[4] == "playing" && wipeStart == -1)
                wipeStart = e.frame;
            if (e.values[4] == "done" && wipeEnd == -1)
                wipeEnd = e.frame;
        }
    ASSERT_NE(wipeStart, -1) << "no box wipe opened the act";
    EXPECT_LE(wipeStart, opened[0]) << "the box wipe began under the fade, before the menu";
    EXPECT_GT(wipeEnd, closed[0]) << "the box wipe went on under the pause menu";
    // The wipe's quarter second (15 frames, as the story act's iris takes)
    // is played once, in two parts, before the menu and after it: one begun
    // again after the menu would take its whole 15 frames from there.
    constexpr int WIPE_FRAMES = 15;
    const int played = (opened[0] - wipeStart) + (wipeEnd - closed[0]);
    EXPECT_GE(played, WIPE_FRAMES - 1) << "the box wipe played " << played << " frames";
    EXPECT_LE(played, WIPE_FRAMES) << "the box wipe played " << played
                                   << " frames: it began again after the menu";
    checkPictures("devlanguage.qvil", folder, pictures);
}

// Behind the language screen every entry of every menu leads where it does
// on the demo disc: the main menu's Story (past the training question's
// Cancel), Battle, Options and Extras, and the extras screen's Cheats,
// Trophies, Options and Credits, each screen left again with B. The
// screens each press opens, in order, are those the menus' files name for
// them (MENU.XML's presentations, the credits movie CREDITS.THP).
TEST(BootSession, BehindTheLanguageScreenEveryMenuEntryLeadsToItsScreen)
{
    kTestTempFolder folder("quorvel_devmenus");
    ASSERT_TRUE(folder.made());
    const std::vector<Golden> pictures = {
        {500, 0xf59f46479ec0d20cull,
         "the training question over the German main menu: Training on its title bar, its body and "
         "OK (highlighted) and Cancel in English, Optionen, Extras and Beenden below the panel"},
        {545, 0x5c91ea9c3808da23ull,
         "the difficulty screen's first picture, in German: SCHWIERIGKEIT in gold above Leicht, Normal "
         "and Schwer, all three grey-blue"},
        {560, 0x95c60ce5fe4455e4ull,
         "the difficulty screen in German: SCHWIERIGKEIT in gold above Leicht, [ Normal ] in gold and "
         "Schwer, the brackets a space clear of the word"},
        {590, 0x4cd2b08488f2ec1full,
         "the same with [ Leicht ] in gold, its brackets a space clear of the word, Normal and Schwer "
         "grey-blue"},
        {620, 0x3b7b44a800a26d39ull, "the same with [ Schwer ] in gold, Leicht and Normal grey-blue"},
        {780, 0xe8d0ad5e3796fe80ull,
         "the battle select in German: KAMPF above Karte VARNLOCK (Karte in gold), Modus Siege, Grenze "
         "5 Siege and Kampf, the key help <-/->: aendern  A: waehlen  B: zurueck along the bottom, clear "
         "of both edges"},
        {1170, 0x399ccf7c97d02fb5ull,
         "the extras screen in German: EXTRAS in gold above Cheats (gold), Trophaeen, Optionen, "
         "Mitwirkende and Zurueck"},
        {1260, 0x165222e661b66184ull,
         "the cheats screen in German: CHEATS in gold above Code mit Steuerkreuz und - eingeben, Aktiv "
         "and keine (green), the key help B: zurueck  C: Cheats loeschen along the bottom"},
        {1600, 0xefa5588f725fe1f8ull,
         "the options screen in German: OPTIONEN above Musik 5 (gold), Effekte 7, Sprache 10 with their "
         "bars, Eigenbeschuss Aus, Geteiltes Bild An (clear of the left edge), Untertitel, X umkehren and "
         "Y umkehren Aus, Spieler 1, the key help <-/->: aendern  B: zurueck  C: Standard along the "
         "bottom, clear of both edges"},
    };
    const Trace t = trace("devmenus.qvil", folder, "devmenus", picturesAt(pictures, folder), "QUORVEL_DEV_DISC");
    ASSERT_EQ(t.status, 0) << t.errors;
    std::vector<std::string> screens;
    for (const Event& e : t.all("screen"))
        screens.push_back(e.values.at(0));
    const std::vector<std::string> expected = {
        "UI/LANGUAGE.BNI",  "UI/TITLE.BNI",      "UI/LOAD.BNI",   "UI/MENU.BNI",
        "UI/MENU.BNI", // under the training question, whose Cancel goes on
        "UI/DIFFICULTY.BNI", "UI/MENU.BNI",      "UI/BATTLESELECT.BNI", "UI/MENU.BNI",
        "UI/OPTIONS.BNI",    "UI/MENU.BNI",      "UI/EXTRAS.BNI", "UI/CHEATS.BNI",
        "UI/EXTRAS.BNI",     "UI/TROPHYROOM.BNI", "UI/EXTRAS.BNI", "UI/OPTIONSSTATE.BNI",
        "UI/EXTRAS.BNI",     "UI/EXTRAS.BNI", // after the credits movie
        "UI/MENU.BNI"};
    EXPECT_EQ(screens, expected);
    EXPECT_EQ(t.all("movie").size(), 2u) << "the credits movie opened and closed";
    EXPECT_EQ(framesOf(t, "menu", "aDifficultyState").size(), 4u) << "Normal first, then Easy and Hard";

    // On the difficulty screen the highlighted entry's brackets (gold) stand
    // clear of its word as drawn in German: left of where its first letter
    // begins and right of where its last ends, as the word shows where it is
    // not highlighted, a few pixels apart, and its letters in their own
    // columns, no bracket over them (a bracket drawn over a letter's
    // edge moves the word's first or last column, or the gap).
    const auto columns = [&](std::uint64_t frame, int top, bool gold)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(folder / (std::to_string(frame) + ".png"), width, height);
        std::vector<int> xs;
        if (rgb.size() != 640u * 480u * 3u)
            return xs;
        for (int x = 0; x < 640; ++x)
            for (int y = top; y < top + 32; ++y)
            {
                const std::uint8_t* p =
                    &rgb[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3];
                if (gold ? (p[0] > 150 && p[2] < 120 && p[0] > p[2] + 80) : (p[2] > 110 && p[2] >= p[0] + 20))
                {
                    xs.push_back(x);
                    break;
                }
            }
        return xs;
    };
    struct Entry
    {
        const char* word;
        int top;                  // the entry's row (its letters from 203, 242 and 281 pixels down)
        std::uint64_t lit, plain; // a picture with it highlighted, one without
    };
    const Entry shown[] = {{"Leicht", 198, 590, 560}, {"Normal", 237, 560, 590}, {"Schwer", 276, 620, 560}};
    constexpr int GAP = 4;
    for (const Entry& e : shown)
    {
        const std::vector<int> word = columns(e.plain, e.top, false);
        const std::vector<int> lit = columns(e.lit, e.top, true);
        ASSERT_FALSE(word.empty()) << e.word << " not seen";
        ASSERT_FALSE(lit.empty()) << e.word << " not seen highlighted";
        int left = -1, right = 640;
        std::vector<int> inside;
        for (int x : lit)
        {
            EXPECT_FALSE(x >= word.front() - GAP && x < word.front())
                << e.word << ": the opening bracket at " << x;
            EXPECT_FALSE(x > word.back() && x <= word.back() + GAP)
                << e.word << ": the closing bracket at " << x;
            if (x < word.front())
                left = std::max(left, x);
            else if (x > word.back())
                right = std::min(right, x);
            else
                inside.push_back(x);
        }
        EXPECT_GE(left, 0) << e.word << ": no opening bracket left of the word (" << word.front() << ")";
        EXPECT_LT(right, 640) << e.word << ": no closing bracket right of the word (" << word.back() << ")";
        // (The gold and the grey-blue edges of a letter fall a column apart
        // here and there.)
        ASSERT_FALSE(inside.empty()) << e.word;
        EXPECT_LE(std::abs(inside.front() - word.front()), 1) << e.word;
        EXPECT_LE(std::abs(inside.back() - word.back()), 1) << e.word;
        EXPECT_LE(std::abs(static_cast<int>(inside.size()) - static_cast<int>(word.size())), 2) << e.word;
    }
    // The screen's first picture (the frame before, 544, still shows the
    // main menu) highlights no entry but the one the game wrote, Normal (a
    // new campaign's): its script has not yet run, so none is highlighted,
    // and each word stands where it does once the script has run.
    for (const Entry& e : shown)
    {
        EXPECT_EQ(columns(545, e.top, false), columns(e.plain, e.top, false))
            << e.word << " not as it stands grey-blue on the first picture";
        if (std::string(e.word) != "Normal")
        {
            EXPECT_TRUE(columns(545, e.top, true).empty()) << e.word << " highlighted on the first picture";
        }
    }
    checkPictures("devmenus.qvil", folder, pictures);
}

// The host's pictures are the host's own: on a console whose second arena
// is as small as 4 MiB, the publisher's splash at frame 90, taken with
// --screenshot-at, and the last picture, kept for --screenshot, are both
// written, and the game runs to its end. The splash is white text on
// black across the middle of the picture (about lines 228 to 252).
TEST(BootSession, TheHostsPicturesTakeNothingOfTheConsolesMemory)
{
    kTestTempFolder folder("quorvel_smallmem");
    ASSERT_TRUE(folder.made());
    const std::vector<std::string> args = {kTestPath("QUORVEL_GAME_PROGRAM"),
                                           "--data",
                                           kTestPath("QUORVEL_BUILT_DISC"),
                                           "--headless",
                                           "--frames",
                                           "100",
                                           "--screenshot-at",
                                           "90:" + folder / "splash.png",
                                           "--screenshot",
                                           folder / "last.png"};
    ASSERT_EQ(runProgram(args, "", folder / "errors.txt",
                         {"QUORVEL_SAVE_DIR=" + folder / "nand", "QUORVEL_MEM2_MB=4"}),
              0)
        << readText(folder / "errors.txt");
    for (const char* name : {"splash.png", "last.png"})
    {
        SCOPED_TRACE(name);
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb = readRgb(folder / name, width, height);
        ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
        std::size_t white = 0, whiteOutside = 0;
        for (std::size_t y = 0; y < 480; ++y)
            for (std::size_t x = 0; x < 640; ++x)
            {
                const std::uint8_t* p = &rgb[(y * 640 + x) * 3];
                if (p[0] > 200 && p[1] > 200 && p[2] > 200)
                    ++(y >= 220 && y < 260 ? white : whiteOutside);
            }
        EXPECT_GT(white, 1000u) << "the splash's words";
        EXPECT_EQ(whiteOutside, 0u) << "black round them";
    }
}

} // namespace
