// The front end's recorded sessions (data/replays, written by `demoplan
// press`), followed by their traced events and checked against golden
// pictures:
//
//   splashskip.qvil  the demo disc; A at frames 60 and 140 skips the
//                    publisher's and the developer's splashes
//   home.qvil        the demo disc; as menu.qvil to the main menu (A at 543,
//                    570, 597), HOME at 660 and 720 opens and leaves the
//                    HOME menu there, A at 750 plays the act, HOME at 900
//                    and 960 opens and leaves it in play; HOME at 1060
//                    opens it again, RIGHT at 1090 and A at 1120 choose
//                    "Reset": the game starts again from the start; HOME at
//                    1260 opens the menu over the publisher's splash, LEFT
//                    at 1290 and A at 1320 choose "Wii Menu", and the
//                    program ends
//   devmovie.qvil    the developer disc (no "Quorvel Release" sequence):
//                    the boot menu, DOWN at 60, 70 and 80 onto its last
//                    sequence, "Damaged Movie", A at 90 loads it: the player
//                    refuses the damaged movie and the boot menu comes back;
//                    UP at 120 and 130 onto "Boot Movie", A at 150 loads it;
//                    HOME at 200 during its movie is refused, the movie
//                    plays to its end, the same movie again is skipped by A
//                    at 420, and the title follows
//   devlanguage.qvil the developer disc on a console set to German, with
//                    four Remotes attached: DOWN at 60 and 75 onto
//                    "Language Select", A at 90; on the language screen
//                    DOWN at 180 onto Deutsch, A at 210; then as menu.qvil
//                    (A at 300, 330, 360 and 390 on the title, the load
//                    screen's first file, its new-game message and the main
//                    menu's Play) into the act, where + at 600 opens the
//                    pause menu and + at 660 closes it (four Remotes: the
//                    boot menu makes every slot an active controller, and
//                    the language screen, the first screen after it that
//                    checks its controllers, would otherwise stop on a
//                    controller prompt for an empty slot, which no pad can
//                    answer)
//
// They were written with:
//   demoplan press splashskip.qvil 300 60:A 140:A
//   demoplan press home.qvil 1400 543:A 570:A 597:A 660:HOME 720:HOME 750:A 900:HOME 960:HOME
//                                 1060:HOME 1090:RIGHT 1120:A 1260:HOME 1290:LEFT 1320:A
//   demoplan press devmovie.qvil 660 60:DOWN 70:DOWN 80:DOWN 90:A 120:UP 130:UP 150:A 200:HOME 420:A
//   demoplan press devlanguage.qvil 800 --pads 4 60:DOWN 75:DOWN 90:A 180:DOWN 210:A 300:A 330:A
//                                       360:A 390:A 600:PLUS 660:PLUS
//
// The trace numbers the game's own frames, which start a few retraces into
// the run, so spans between events are compared with spans between the
// log's presses. The traced run also writes the pictures (as quorvel's
// --screenshot-at does), whose golden values were stored after the
// pictures were looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <map>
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
        {940, 0xf247f7d94e23940eull,
         "the HOME menu's blue band and its two buttons over the dimmed level, the in-game menu it opened "
         "beneath it (Paused, Resume, Options, Level information, Quit)"},
        {1050, 0x1c1a232dd55c29c5ull,
         "the level again with no menu: Bolt at the start, the crates, the coin, the grunt and "
         "the checkpoint's flag, the goal at the top left"},
        {1100, 0x57791ee4a88a9227ull,
         "the HOME menu over the level and its in-game menu, the Reset button framed in white"},
        {1200, 0x89d160487738c403ull,
         "the game started again: Published by the Quorvel team, white on black"},
        {1300, 0x7101044ead2e6b35ull,
         "the HOME menu over the dimmed publisher's splash, the Wii Menu button framed in white"},
    };
    const Trace t = trace("home.qvil", folder, "home", picturesAt(pictures, folder));
    ASSERT_EQ(t.status, 0) << t.errors;
    const std::vector<int> opened = framesOf(t, "home", "open"), closed = framesOf(t, "home", "closed");
    const std::vector<Event> exits = t.all("exit");
    ASSERT_EQ(opened.size(), 4u);
    ASSERT_EQ(closed.size(), 3u) << "the menu is seen closed by the next frame, and a way out has none";
    ASSERT_EQ(exits.size(), 2u);
    // Open from one HOME to the next, the first two times.
    EXPECT_EQ(closed[0] - opened[0], 720 - 660);
    EXPECT_EQ(closed[1] - opened[1], 960 - 900);
    // Then from HOME to the A that chose a way out: the menu is seen open
    // from the frame after the one in which it opened, the way out in the
    // frame of the choice itself, the last frame of that run.
    EXPECT_EQ(exits[0].values, std::vector<std::string>{"restart"});
    EXPECT_EQ(exits[1].values, std::vector<std::string>{"menu"});
    EXPECT_EQ(exits[0].frame - opened[2], 1120 - 1060 - 1);
    EXPECT_EQ(exits[1].frame - opened[3], 1320 - 1260 - 1);
    EXPECT_EQ(closed[2], exits[0].frame + 1) << "the game run again starts with the menu closed";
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

TEST(BootSession, TheDeveloperBootMenuRefusesTheDamagedMovieThenPlaysTheGoodOneAndSkipsItAgain)
{
    kTestTempFolder folder("quorvel_devmovie");
    ASSERT_TRUE(folder.made());
    const std::vector<Golden> pictures = {
        {40, 0x25d7f5bf79bcd52cull,
         "the boot menu: Boot Menu in green above Splash Screens (blue, chosen), Boot Movie, "
         "Language Select and Damaged Movie (white)"},
        {100, 0xc2bc15cd8f9bb057ull,
         "the boot menu back after the damaged movie, Damaged Movie still chosen (blue), the others "
         "white"},
        {140, 0x1bf4e6db3260d3daull, "the boot menu with Boot Movie chosen (blue), the others white"},
        {300, 0x1ef9abaac667fed1ull,
         "the boot movie's frame 72 in the middle on black: QUORVEL in large white block letters on blue, "
         "72 in yellow below, the green square at the bottom just right of the middle"},
        {560, 0xe135eb94779d5436ull,
         "the title screen: QUORVEL in gold above Press A in near-white (its pulse near the top)"},
    };
    const Trace t =
        trace("devmovie.qvil", folder, "devmovie", picturesAt(pictures, folder), "QUORVEL_DEV_DISC");
    ASSERT_EQ(t.status, 0) << t.errors;
    const std::vector<std::string> tops = t.tops();
    const std::vector<std::string> expectedTops = {"aBootState", "aFMVState", "aBootState", "aFMVState",
                                                   "aTitleState"};
    EXPECT_EQ(tops, expectedTops) << "without the release sequence the boot menu waits for a choice, and "
                                     "comes back when a sequence's states are gone";
    const std::vector<std::string> expectedStates = {"Damaged", "Movie", "Movie Again"};
    EXPECT_EQ(t.stateNames(), expectedStates) << "DOWN three times chose the last sequence, UP twice the second";

    // The damaged movie (thppack --damage 0) gives its second record a size
    // of 24 bytes in the first record, which lies after the 48-byte header,
    // the 20-byte component table and the 12 + 16 bytes of the video and
    // audio descriptions, at 96; a record is a multiple of 32 bytes of at
    // least 32 (the two sizes and two component sizes, rounded up).
    EXPECT_NE(t.errors.find("Movie refused: DAMAGED.THP: offset 96: frame record size 24 is not a multiple "
                            "of 32 from 32 to "),
              std::string::npos)
        << t.errors;
    // Its state gives up on its first tick, and the menu takes the presses
    // that follow.
    const std::vector<int> damaged = framesOf(t, "state", "Damaged");
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(framesOf(t, "top", "aBootState"), (std::vector<int>{1, damaged[0] + 1}));

    const std::vector<Event> opened = t.all("movie");
    ASSERT_EQ(opened.size(), 2u) << "only the good movie is opened (and handed on to the second state) and "
                                    "closed";
    EXPECT_EQ(opened[0].values.at(0), "open");
    EXPECT_EQ(opened[0].number(1), MOVIE_FRAMES);
    EXPECT_EQ(opened[1].values.at(0), "closed");
    const std::vector<Event> states = t.all("state");
    ASSERT_EQ(states.size(), 3u);
    // The A that chose the good movie came 60 frames after the one that
    // chose the damaged one. The first movie plays its three seconds to the
    // end, HOME in it notwithstanding: the HOME menu never opens while a
    // movie state is on the stack. The second is skipped by A, 270 frames
    // after the A that chose the sequence.
    const int first = states[1].frame, second = states[2].frame, end = opened[1].frame;
    EXPECT_EQ(first - states[0].frame, 150 - 90);
    EXPECT_TRUE(t.all("home").empty()) << "HOME at 200 opened the HOME menu over the movie";
    EXPECT_NEAR(second - first, MOVIE_RETRACES, 2);
    EXPECT_EQ(end - first, 420 - 150);
    EXPECT_LT(end - second, MOVIE_RETRACES) << "the second movie was cut short";
    EXPECT_EQ(framesOf(t, "top", "aTitleState"), std::vector<int>{end});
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
        {345, 0x3734c7292aeccbe5ull,
         "the load screen (its own presentation's English: Choose a file, File 1 to 3, Empty) "
         "with the new-game message in German: Neues Spiel in light blue, Diese Datei ist leer: "
         "hier beginnt / ein neues Spiel. in two white lines of its text box, both starting at the "
         "box's left edge, OK in gold"},
        {440, 0x7004c232ae81030dull, "the act's load screen: the blue progress bar above Laden in white"},
        {630, 0xecf84fef8299b2b9ull,
         "the pause menu in German over the dimmed level: Pause in white, Weiter (highlighted, "
         "with the arrow), Optionen, Levelinfo and Beenden in dark blue"},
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
    checkPictures("devlanguage.qvil", folder, pictures);
}

} // namespace
