// Golden runs: the committed input logs (data/replays, recorded by the game
// itself with --record-input) replayed headless. The picture shown at fixed
// frames and the state hash the game prints at exit must equal the values
// stored here, in the sanitizer build's replays as in the optimised one's;
// they were set once from a run whose pictures were looked at. A change of the game that changes them is
// reviewed the same way: replay the log with --screenshot-at, look at the
// pictures, and only then store the new values.
//
// To add a session: record it (./play --record-input data/replays/NAME.qvil,
// play, close the window), then add its rows to GOLDEN.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "platform/Host/plHost_InputLog.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{

// The row whose frame is END holds the state hash printed at exit. A
// picture seen again has the same hash.

struct GoldenRow
{
    const char* log; // in data/replays
    std::uint64_t frame;
    std::uint64_t hash;
    const char* shows; // what the picture was seen to show
};

const GoldenRow GOLDEN[] = {
    // The Remote's A is pressed at frames 543 (on the title), 570 (on the
    // load screen's first file), 597 (answering its "new game" message), 624
    // (on the main menu's Play) and 745 (as the level comes), B at 817 (a
    // swing), DOWN at 513 (on the title, where it does nothing); written with
    //   demoplan press menu.qvil 845 513:DOWN 543:A 570:A 597:A 624:A 745:A 817:B
    {"menu.qvil", 60, 0x89d160487738c403ull,
     "the publisher's splash: Published by the Quorvel team, white on black, across the middle"},
    {"menu.qvil", 500, 0x8c9f86d58a4efd76ull,
     "the title screen: QUORVEL above Press A in grey, its pulse at the dim end (60% of white)"},
    {"menu.qvil", 560, 0xbddb56be8b141406ull,
     "the load screen: Choose a file above File 1 (highlighted in gold, Empty in light grey right of "
     "it), File 2 and File 3 (grey-blue)"},
    {"menu.qvil", 620, 0x943ab0d3a1e661b6ull,
     "the main menu: QUORVEL above Play, Story, Battle, Options, Extras, Quit, with Play highlighted in "
     "gold and the others grey-blue"},
    {"menu.qvil", 640, 0xb4b67b8d876f1ce6ull, "the tutorial act's load screen: its blue progress bar"},
    {"menu.qvil", 780, 0x67ccd904ee7a2f02ull,
     "the demo level from the middle row's camera, far south of Bolt and looking due north: grass, the "
     "brick wall, the platforms, the two brown crates, the gold coin, the green grunt with the "
     "checkpoint's red flag behind it at the wall and, nearer, Bolt in his blue body and red hat at the "
     "start; at the top left the act's goal, a turquoise post and the checkered finish line at the wall; "
     "over the goal's post the HUD's red heart mark and green health bar, whole, and below them the "
     "yellow power mark and the power bar's empty dark back; the radar's dark square at the middle left"},
    {"menu.qvil", END, 0x85937fe80d464113ull, "the state at exit, in the demo level"},
    // The demo played through (made by tools/demoplan; aGameEngine_DemoReplayTest.cpp follows its
    // events): the menus as above, then the level from frame 774, with the
    // HUD (the health and power bars at the top left, the radar's dark
    // square at the middle left) in every picture of it.
    {"demo.qvil", 843, 0x79fb51918f70b6d0ull,
     "Bolt at the top of his jump between the two crates (he lands at frame 857), high in front of the "
     "north wall with the coin below him, the middle row's camera far to the south of him looking due "
     "north, as it did at the start; the two platforms either side, the goal's turquoise gate and finish "
     "line at the wall on the top left"},
    // The HUD's checkpoint text stands at the middle of the screen for three
    // seconds from the checkpoint on.
    {"demo.qvil", 992, 0x77037741a9ed36e2ull,
     "just after Bolt has reached the checkpoint, the northern row's camera looking due north: the "
     "checkpoint's red flag and brown pole half faded, the brick wall showing through them, above the "
     "grunt; Bolt to their right at the wall, the coin nearer, left of the middle; Checkpoint! in white "
     "across the middle; at the bottom the two brown crates and, right of them, the grey top of a platform"},
    {"demo.qvil", 1124, 0x83e9f535d274ae77ull,
     "the grunt's first blow has just struck Bolt: he stands at the north wall drawn see-through, the "
     "HUD's green health bar down by a fifth, the grunt beside him on his left, the coin nearer, left of "
     "the middle; the crates and a platform's top at the bottom; Checkpoint! still in white across the "
     "middle"},
    {"demo.qvil", 1819, 0x98c887978d5eaed7ull,
     "the act started again: Bolt at the checkpoint behind the grunt, the coin back in its place in "
     "front, a platform on the left, the camera looking due north; the goal's left post and the end of "
     "its banner and finish line at the top left; the two crates at the bottom"},
    {"demo.qvil", 2280, 0x6cfa2cf2fe8217faull,
     "near the fight's end: the grunt, thrown back south towards the crates by Bolt's swings, the coin "
     "between it and Bolt, who comes after it and takes the coin a few frames later; the goal's post and "
     "banner at the top left, the HUD's bars faded over them"},
    {"demo.qvil", 2449, 0x07c2af1527645380ull,
     "the beaten grunt fading out on the ground between the two crates, the grass showing through its "
     "green body; Bolt behind it, the platforms on either side, the goal's post and banner at the top left; "
     "at the top the HUD's coin counter, 2000 in white, and the coin's yellow square"},
    {"demo.qvil", 2670, 0x2bbcc14731865634ull,
     "on the way to the act's end: Bolt in the level's north-west corner, the west wall on the left, "
     "walking onto the goal's checkered finish line under its gate of two turquoise posts and a banner, "
     "seen by the northern row's camera from due south; a platform right of him, at the right edge the "
     "corner of a brown crate; the coin counter's 2000 at the top"},
    {"demo.qvil", 2793, 0x970da72a58cda84bull,
     "the results: Act complete in gold; Coins 2 (the placed coin and the grunt's), a small "
     "gold coin turning before the label, a little narrower than its full width, with a gap of some "
     "three letters' width between it and the label, Enemies beaten 1, "
     "Deaths 1 and Time 0:31, labels in grey-blue and values in gold; Press A in white, on black"},
    {"demo.qvil", 2829, 0xfeea7346c6de6b83ull,
     "the save screen: Save your progress? in warm yellow at the top, as high as the other menus' titles, "
     "its answers Yes in gold and No in grey-blue in the middle"},
    {"demo.qvil", 3194, 0x943ab0d3a1e661b6ull,
     "the main menu again: QUORVEL above Play (gold), Story, Battle, Options, Extras and Quit"},
    {"demo.qvil", END, 0xf8a7eb12cf8e283bull, "the state at exit, at the main menu after the save"},
    // The Remote taken away on the main menu at frame 660 and brought back
    // at 720; A (Z) at 750 answers the controller prompt
    // (aGameEngine_PadLostReplayTest.cpp follows the state stack).
    {"padlost.qvil", 700, 0x3acab0f21527913eull,
     "the controller prompt over the main menu (QUORVEL above it): Controller on its dark blue title bar, "
     "its message on the blue body in the GUI font in two lines inside the panel (Communications with "
     "the Wii Remote / have been interrupted.), the font drawn to the layout's lines, no glyph reaching "
     "into the next, OK on the lighter highlight at its lower left, and the red border; below the panel "
     "the menu's Options (cut by the border), Extras and Quit"},
    {"padlost.qvil", 800, 0x943ab0d3a1e661b6ull,
     "the main menu again, as before the pad was lost: QUORVEL above Play (gold), Story, Battle, Options, "
     "Extras and Quit"},
    {"padlost.qvil", END, 0x3069b3e44850c28dull, "the state at exit, at the main menu"},
    // The story question asked on a new campaign and answered both ways
    // (made by tools/demoplan; aGameEngine_StorySessionTest.cpp follows its
    // events and looks at its other screens).
    {"story-ask.qvil", 2025, 0xa9656976b7f5f1f2ull,
     "the level select of a new campaign: CHOOSE AN ACT above Training (gold) and the first eight rows "
     "of the open gallery, Gallery: Hulvak, Plimm, Ruko, Tutorial, Story, Cameras, Duel and Ride "
     "(grey-blue), and Best: none yet at the bottom"},
    {"story-ask.qvil", END, 0xb5d5f369f777874aull, "the state at exit, at the main menu"},
    // The extras session (made by tools/demoplan; aGameEngine_FrontEndReplayTest.cpp follows it).
    {"extras.qvil", 685, 0xa38a1e11fad47943ull,
     "the extras screen: EXTRAS above Cheats (gold, the gold marker > left of it), Trophies, Options, "
     "Credits and, last, Back (grey-blue)"},
    {"extras.qvil", 1040, 0xcb6ab039f144a2a1ull,
     "the cheat screen while a code is entered: CHEATS, Enter a code with the pad and -, the code so far "
     "UP UP DOWN in gold, Active above none in green, B: back C: clear the cheats at the bottom"},
    {"extras.qvil", 1270, 0x8f3d03b646313d26ull,
     "the cheat screen with two cheats on: Active above Big heads and Infinite health in green, no code; "
     "Infinite health, come on some ten frames before, settling from its swell, hardly larger than its "
     "line"},
    {"extras.qvil", 1330, 0xdf4ff8f9c3b17bfbull,
     "the cheat reminder over the cheat screen: Cheats are on on its dark title bar, The cheats you "
     "entered stay on in story play until you clear them on the cheat screen. in three lines, OK below"},
    {"extras.qvil", 1430, 0x519f2735681ab7bbull,
     "the trophy room: TROPHIES, swung a little anticlockwise (its right end higher), above a gold rule "
     "tilted with it; Owl, Anvil and Comet (grey-blue, right-aligned), each locked in light grey, level "
     "with a small stone-grey cube left of it, facing the camera, turned so a side face shows on its right "
     "and tipped so its top shows, four small diamond "
     "emblems in grey frames on each face, the pattern turned a little and shifted off the face's "
     "middle (it drifts); 0 of 3 unlocked in "
     "light grey under them, a few pixels right of its place, still sliding in, B: back at the bottom"},
    // The options screen's title slides down into place over its first
    // 0.4 s and flashes white for 0.3 s at each change.
    {"extras.qvil", 1550, 0x9fd7ba7a26300fb4ull,
     "the options screen a few frames after it opened: OPTIONS in gold still sliding down, some 30 pixels "
     "above its place over Music 5 (gold), Effects 7, Voice 10 and the switches; the level bars still "
     "growing from nothing, Music's the shortest"},
    {"extras.qvil", 1576, 0x6d5800985daffc7dull,
     "the options screen just after the music went up: OPTIONS in white (its flash) above Music 6 (gold), "
     "Effects 7, Voice 10, Friendly fire Off, Split screen On, Subtitles Off, Invert X Off, Invert Y Off, "
     "Player 1 and the help line; right of the levels their blue bars, Effects' at 7 tenths and Voice's "
     "whole, Music's still growing from 5 tenths towards 6"},
    {"extras.qvil", 1871, 0x58cb27de9c4c49abull,
     "the options screen with every entry changed: OPTIONS a paler gold, coming back from its flash, above "
     "Music 6, Effects 8, Voice 9, Friendly fire On, Split screen Off, Subtitles On, Invert X On, Invert Y "
     "On (gold), its On all but upright again after turning over; the level bars at 6, 8 and 9 tenths of "
     "the whole"},
    {"extras.qvil", 1943, 0xd5601df20a29ffaaull,
     "the extras screen again, Up from Cheats gone round to the last entry: Back in gold at the bottom, the "
     "gold marker > left of it, under Cheats, Trophies, Options and Credits (grey-blue)"},
    {"extras.qvil", 1990, 0x943ab0d3a1e661b6ull,
     "the main menu again: QUORVEL above Play (gold), Story, Battle, Options, Extras and Quit"},
    {"extras.qvil", END, 0x2dec19a5e5fd6efeull, "the state at exit, at the main menu"},
    // The battle session with three Remotes (the same).
    {"battle.qvil", 770, 0x738de99724a8e91aull,
     "the battle select after the choice: BATTLE above Map VARNLOCK, Mode Time, Limit 1 min, Battle "
     "highlighted in gold, the help line at the bottom"},
    {"battle.qvil", 860, 0x4d0d13066ad698b1ull,
     "the join screen with three players: PLAYERS above P1 Bolt, P2 Sprocket, P3 Bolt, each Choose in "
     "gold, no fourth column; at the bottom the help line alone"},
    {"battle.qvil", 940, 0xf42098427e87fbcdull,
     "the join screen after the third left: P1 Bolt Ready (green, part way through its beat, a little "
     "larger than Choose beside it), P2 Sprocket Choose (gold), P3 in grey-blue with Press A; the help "
     "line alone at the bottom"},
    // The join screen's hero changes play the menu's FOCUS effect, whose
    // variation draws on the game's random numbers: the battle's spawn
    // points fall the other way round from the first recording.
    // The battle's HUD loads with the arena, so the battle starts 39 frames
    // later than it did without one, and every picture after it with it.
    // The battle's heroes fight: the first runs at the second and swings.
    // The arena's crates stand in the heroes' way, so the fight goes otherwise than when they
    // passed through them (the log was made again).
    // The training level's steady camera and the three draws of every
    // melee query moved the fight again; the hunter now turns to the other
    // before he swings (the log was made again).
    // The arena's own camera rows put the middle row's rail a unit nearer
    // the fight (the log was made again; the fight and its scores are as
    // they were).
    // The arena lost the demo level's grunt and its rows look at each
    // player's own hero: the battle starts nine frames later, and the fight
    // goes otherwise (the log was made again; the scores are as they were).
    {"battle.qvil", 1200, 0x76855fcd6523b016ull,
     "the battle's first seconds in split screen, each view looking at its own hero from behind him: "
     "left Bolt (blue, red head) alone by the north wall, right Sprocket (yellow, a blue hat) at the hero "
     "start running north, the crates and platforms beyond; each view's HUD bright: the green health bar "
     "whole at the top left, the empty power bar below it, the radar's dark square at the middle left "
     "and, clear of the bar's end, the clock's white square with 0:58 in pink digits"},
    {"battle.qvil", 1500, 0x2809ded7b90d4b9aull,
     "the battle in split screen, the heroes fighting on the grass, each view looking at its own hero: "
     "the first player's hero (Bolt: blue, red head) in the middle of the left view with the other "
     "(Sprocket: yellow, a blue hat) nearer the camera at its bottom, a grey platform at its top; the "
     "right view nearer Sprocket, at its lower right, Bolt above him; no grunt; each view with its own "
     "HUD: the green health bar at the top left (Bolt's whole, Sprocket's three tenths short), the empty "
     "power bar, the radar's dark square at the middle left and the clock's white square with 0:53 in "
     "pink digits"},
    {"battle.qvil", 5039, 0x3da0bf352736b42aull,
     "the battle results: RESULTS above the headers Player, Hero, Kills, Deaths, Accuracy; Player 1 Bolt "
     "2 1 0% and Player 2 Sprocket 1 2 0% in white; A: continue at the bottom; the heads smaller than the "
     "rows, the columns apart and 32 pixels in from either edge"},
    {"battle.qvil", 5139, 0x47aee8b7966fef96ull,
     "the battle select again showing the previous choice: Map VARNLOCK (gold), Mode Time, Limit 1 min"},
    {"battle.qvil", 5199, 0x2c35b6413008d50bull,
     "the join screen entered again after the battle: P1 Bolt and P2 Sprocket taken back, each Choose in "
     "gold, P3 in grey-blue with Press A; the help line alone at the bottom"},
    {"battle.qvil", 5349, 0x8b288ea130e069d6ull,
     "the battle select after the second join screen, the limit stepped up: Map VARNLOCK, Mode Time, "
     "Limit (gold) 2 min, Battle in grey-blue, the help line at the bottom"},
    {"battle.qvil", 5419, 0xa87b9367188be0c6ull,
     "the third join screen, its owner alone, after his Right: PLAYERS above P1 (gold) with Sprocket in "
     "white and Choose in gold, P2 and P3 with Press A in grey-blue; at the bottom Two players must join "
     "to battle over the help line"},
    {"battle.qvil", END, 0xcc70344f0e101f2full, "the state at exit, at the main menu"},
    // Saves that cannot be made, on the full save area prepared in data/replays/savefail.nand (made
    // by tools/demoplan; aGameEngine_SaveFailReplayTest.cpp follows its events): no room for a
    // whole banner in place of the damaged one.
    {"savefail.qvil", 1500, 0x3ec428003773ce0eull,
     "the save screen: Save your progress? above the prompt Not enough room over There is not enough room to "
     "save (1 / blocks needed). Try again? in two lines, Yes on the highlight, No in dark blue"},
    {"savefail.qvil", 1700, 0xc294c0f445f52998ull,
     "the same prompt the third time, with No chosen: Yes in dark blue, No in white on the highlight"},
    // The training level's steady camera and the melee query's three draws
    // moved the state the act leaves (its events unchanged: the same way to
    // the checkpoint and the end, no death, the same questions).
    {"savefail.qvil", END, 0x7810f0f03e123c32ull, "the state at exit, at the main menu with nothing saved"},
    // The attract movie, the developers' cheat, the credits and the level
    // select it opened (made by tools/demoplan; aGameEngine_CreditsReplayTest.cpp
    // follows it).
    {"credits.qvil", ATTRACT_MOVIE_SHOT, 0xa30cf16bd6123551ull,
     "the attract movie's frame 31 in the middle on black: ATTRACT in large white block letters on purple, "
     "31 in yellow below, the green square at the bottom right of the middle"},
    {"credits.qvil", 1470, 0x53c190049a3c541dull,
     "the title screen again after the attract movie: QUORVEL above Press A"},
    {"credits.qvil", 1923, 0x10d9d8c25277dac9ull,
     "the cheat screen after the developers' code: CHEATS, Enter a code with the pad and -, no code, "
     "Active above none in green, B: back C: clear the cheats at the bottom"},
    {"credits.qvil", 2043, 0xb551566db1ea7d57ull,
     "the extras screen with Credits highlighted in gold under Cheats, Trophies and Options and above Back "
     "(grey-blue), the gold marker > left of it, all but arrived from Back"},
    {"credits.qvil", 2245, 0xce918cc22240f21bull,
     "the difficulty screen with Hard highlighted in gold, in gold brackets a space either side of the "
     "word, under DIFFICULTY, Easy and Normal grey-blue"},
    {"credits.qvil", 2303, 0x308ce2b9455d901bull,
     "the level select with every act open, its first nine rows: CHOOSE AN ACT above Training, "
     "Chapter 1, Act 1 (gold), Chapter 1, Act 2, Chapter 2, Act 1, Gallery: Hulvak, Plimm, Ruko, "
     "Tutorial and Story (grey-blue), Best: none yet at the bottom"},
    {"credits.qvil", 2400, 0xa93112a08342992full,
     "the story character join for Chapter 1, Act 1: WHO PLAYS above Player 1: Bolt in gold, Player 2: "
     "press A to join in grey-blue and + to start, B to leave in white"},
    {"credits.qvil", 2580, 0xeb1cdaed08c3b28eull,
     "the difficulty screen the second time, Up from Hard: Normal in gold, in gold brackets wider than "
     "Hard's, between Easy and Hard (grey-blue) under DIFFICULTY"},
    {"credits.qvil", 2695, 0xbc3ff355c617994dull,
     "the main menu with Quit highlighted in gold under Play, Story, Battle, Options and Extras "
     "(grey-blue), QUORVEL above"},
    {"credits.qvil", END, 0xdef1ccae711e59d8ull, "the state at exit, powered off from the main menu's Quit"},
    {"dialog.qvil", 1840, 0xa31e2fc87bb7107aull,
     "the animation gallery from the field camera: Bolt (blue, red hat) standing in the north-west corner "
     "before the brick wall, the goal's turquoise gate and checkered banner right of him; across the "
     "middle of the screen, over the wall, his first line as a yellow subtitle, Nobody comes out to this "
     "corner.; left of the middle the generator's brown crate on the grass; at the bottom the dancers' "
     "green hats and white-and-magenta striped cards"},
    {"dialog.qvil", END, 0x266abb3b7b5d2ac6ull,
     "the state at exit, on the level select after the act was left by the in-game menu's Quit"},
    // The town gallery (made by tools/demoplan; aGameEngine_GalleryTownTest.cpp follows its events).
    {"town.qvil", 1200, 0xa92b3fd0be420373ull,
     "the town gallery from the start camera, looking down the street past Bolt: the demo level's grass, "
     "the brick wall along the top edge, the goal's turquoise gate top left under the HUD's bars, the "
     "platforms; Bolt (blue, red hat) in the upper half at the start beside the sign, a red flag on a "
     "brown post, the Veltrium's gold over his hat, the vending machine (a brown crate) right of him and "
     "the sparring target (a second brown crate) just left of it, further up the street, and at the top "
     "before the wall the checkpoint's red flag with the town's guard (a green grunt) behind it, the "
     "sign's text in white across the middle, under Bolt's feet: Welcome to town. An idol / costs 2 "
     "coins.; the world UI in small white capitals, each clear of the sign's text: WELCOME TO TOWN low "
     "across the lower quarter of the view (the street's south end, before Bolt), PRICE and under it 2 "
     "small up and left of Bolt over the west platform's far end, LIGHT by the lantern's yellow star "
     "above them, below the wall, left of the checkpoint's flag; the HUD: top left a red heart mark and a "
     "full green health bar over the power bar's dark back, empty (power 0), with its yellow mark, middle "
     "left the radar's dark square with one red dot (Bolt's own) at its centre, nothing top right"},
    // The sparring target stands in Bolt's way: his walk up the street ends a little short of
    // where it did when he passed into it, and the camera with him.
    {"town.qvil", 1320, 0xed376fc0bd99a277ull,
     "Bolt up the street in the upper half of the view, beside the machine's crate right of him, the "
     "sparring target's crate hidden behind him, the checkpoint's red flag on its brown pole above his "
     "hat before the wall, the green guard behind it, the coins gone, the sign's flag in front of the "
     "view's middle (WELCOME TO TOWN passed out of the view), PRICE over 2 left of Bolt by the west "
     "platform's end, LIGHT by the lantern's yellow star up and left of his hat, the sign's text across "
     "the middle under Bolt's feet and the action prompt (the C button's disc) - Press to Interact at "
     "the bottom; top right the purchase display over the wall: the coin counter 3000 in green (enough "
     "for the price) beside the coin's yellow mark, and a row under it, clear of it, the price 2000 in "
     "white beside the price's yellow mark; the bars top left and the radar middle left as before"},
    {"town.qvil", 1360, 0x34fcc312f2c33574ull,
     "the sale's banner: bottom right the HUD's flag model, a white pole with a red flag, while the idol "
     "(a yellow speck by Bolt's side) flies to him; top right the purchase display gone, the world UI's "
     "THANKS over PRICE over 2 apart left of Bolt by the west platform's end (seen aslant), above and "
     "right of them the two yellow stars of the lantern (the world UI's, its orbit started again at the "
     "sale, and the town's) with LIGHT, left of the checkpoint's red flag up the street, the green guard "
     "behind it; the sign's text across the middle under Bolt's feet, the sign's flag in front"},
    {"town.qvil", 1379, 0x522e7aa5368162e4ull,
     "after the sale: Bolt by the machine's crate, nothing above it any more (the idol has flown to "
     "him), the world UI's THANKS over PRICE over 2 left of him, the two lantern stars above them and "
     "LIGHT by the higher one, left of the checkpoint's flag, the sign's flag in front, the sign's text "
     "still across the middle under Bolt's feet; no prompt and nothing top right (the purchase display "
     "closed with the sale), the bars top left and the radar middle left; bottom right the HUD's coin "
     "model, a yellow square, that the collected idol put up in place of the banner; the checkpoint's "
     "red flag up the street above Bolt, the green guard behind it"},
    {"town.qvil", 1500, 0x5c62a43e2468e6f7ull,
     "Bolt at the sparring target after the first blow (the target hidden behind him but for its brown "
     "edge at his left, back in its own brown once the blow's yellow flash is over), the machine's crate "
     "right of him: top centre the boss bar, its red front two thirds of its long dark back, over the "
     "wall; the bars top left and the radar dimmed (idle), no model bottom right; THANKS over PRICE over "
     "2 left of Bolt, LIGHT and the lantern's two yellow stars over them, under the boss bar and clear "
     "of it; the sign's text across the middle under Bolt's feet, the sign's flag in front; the "
     "checkpoint's red flag on its pole above Bolt's head, the green guard behind it"},
    {"town.qvil", 1545, 0xb90c162a9a76d27full,
     "after the second blow: the boss bar's red front a third of its back (and thinner, the clip scaling "
     "it every way), the rest as before, LIGHT and the lantern's stars by Bolt's hat, left of it, under "
     "the boss bar and clear of it"},
    {"town.qvil", END, 0x5064c7fe08349dbcull,
     "the state at exit, in the town gallery at its guard beyond the checkpoint"},
    // The duel gallery (made by tools/demoplan; aGameEngine_GalleryDuelTest.cpp follows its events, the
    // lost duel among them, and checks its state at exit, so that the sanitizer build's replay of it
    // stops at its last picture).
    {"g11duel.qvil", 1393, 0xe213d22196c5b8efull,
     "the duel gallery from the start camera: Bolt (blue, red hat) held at the near post's grip in its "
     "struggle, the top of the brown post just above his hat and a short yellow rope by his hand; right "
     "of him the far post, a brown pole with its yellow rope; the hot plate's dark red slab on the grass "
     "lower left; the demo level's grass, brick wall, platforms and goal behind; the HUD's bars top left "
     "and the radar middle left"},
    {"g11duel.qvil", 1434, 0xe67f37aade18fc81ull,
     "the scripted sequence's camera, low and level, looking north along the lane halfway through its "
     "sweep: Bolt from behind in front of the near post (its top over his hat, its yellow rope, turned "
     "west by the win, left of him), the far post right with its rope still across, the goal's gate and "
     "a platform over the grass at the left; the letterbox's black strip along the bottom edge (the top "
     "one black on the black above the wall); no HUD"},
    // The props gallery (made by tools/demoplan; aGameEngine_GalleryPropsTest.cpp follows its events
    // and checks its state at exit).
    {"g6props.qvil", 1230, 0x79fdb5cea6c6ad41ull,
     "the props gallery from the start camera as Bolt swings at the middle crate: Bolt (blue, red hat) "
     "before the wall of brown crates across the grass, the crate stacked on the middle one showing over "
     "his hat; beyond the wall coins (yellow squares): the magnet coins either side of the way, the "
     "press's coin by the press (a brown crate right), the key on the way; further up the chest (a brown "
     "crate right), the gate's crate and the two guards (green grunts) by it, each with its shield, a "
     "small yellow star, over it against the wall; the grey platforms left and "
     "right, the brick wall and the goal's turquoise gate top left; the HUD's bars top left"},
    {"g6props.qvil", 1785, 0xced3134f1cb67bdeull,
     "half a second after the swing that felled both guards: Bolt before them, their kill-reward coins "
     "(yellow) either side of him, the guards thrown back by the wall, each with its shield, a small yellow "
     "star, over it against the wall; "
     "top left under the bars the combo icon, an orange square with 1 in orange beside it; top right the "
     "coin counter 17000 with the coin's yellow mark; the wall's crates across the bottom and the chest's "
     "prompt - Press to Interact"},
    // The foes gallery (made by tools/demoplan; aGameEngine_GalleryFoesTest.cpp follows its events and
    // checks its state at exit).
    // One picture early in the act: the sanitizer build's first minute of the log stops there.
    {"g7foes.qvil", 1290, 0x9b678017ecd7751dull,
     "the foes gallery from behind Bolt (blue, red hat) walking north from the start: just ahead of him "
     "the chaser (a green grunt) running at him, further up the erratic enemy, by the north wall top right "
     "the flyer and at the far right edge the big enemy; the platforms' grey paving left and right, the "
     "stooge (a green grunt) beside the left one, the "
     "goal's turquoise-and-white gate top left; three yellow lumps of Veltrium at the left edge; the HUD: "
     "a full green health bar and the dark power bar top left, the radar's dark square middle left with "
     "Bolt's red dot"},
    // The armoury gallery (made by tools/demoplan; aGameEngine_GalleryArmsTest.cpp follows its events
    // and checks its later pictures and its state at exit, which the sanitizer build's first minute
    // would take too long to reach).
    {"g5arms.qvil", 1224, 0x16be30ca85c9801bull,
     "the armoury from the start camera: Bolt (blue, red hat) on the grass with the gun drawn, the "
     "shooting dummy (a green grunt) ahead of him with the reticule's white ticks on it, the rock's brown "
     "stand left of him with the grey rock on top, the blue barrel and the red TNT crate on its stand "
     "beyond him, the rock's dummy far left and the pair far right, the turret a grey block by the north "
     "wall, the platforms and the goal's turquoise gate, the two flare guns' dark barrels on the grass in "
     "front; the action prompt - Press to Interact at the bottom; the HUD: the heart and full health bar "
     "top left, the radar middle left"},
};

} // namespace

std::uint64_t goldenStateHash(const std::string& log)
{
    for (const GoldenRow& row : GOLDEN)
        if (row.frame == END && log == row.log)
            return row.hash;
    return 0;
}

std::vector<std::string> goldenPictureArgs(const std::string& log, const kTestTempFolder& folder)
{
    std::vector<std::uint64_t> frames;
    for (const GoldenRow& row : GOLDEN)
        if (log == row.log && row.frame != END)
            frames.push_back(row.frame);
    return shotArgs(frames, folder.path(), "golden-");
}

void expectGoldenRows(const std::string& log, const kTestTempFolder& folder, const Trace& t)
{
    ASSERT_EQ(t.status, 0) << log << ": " << t.errors;
    int rows = 0;
    for (const GoldenRow& row : GOLDEN)
    {
        if (log != row.log)
            continue;
        ++rows;
        const std::string where = log +
                                  (row.frame == END ? std::string(" at exit (state hash)")
                                                    : " frame " + std::to_string(row.frame)) +
                                  ", seen to show " + row.shows;
        if (row.frame == END)
        {
            EXPECT_EQ(hashText(t.state), hashText(row.hash)) << where;
            continue;
        }
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(folder.path(), "golden-", row.frame), width, height);
        ASSERT_TRUE(width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u)
            << where << ": no picture";
        EXPECT_EQ(hashText(fnv1a(rgb)), hashText(row.hash))
            << where << ": look at the picture (--replay-input data/replays/" << log
            << " --screenshot-at N:FILE) before storing a new value";
    }
    EXPECT_GT(rows, 0) << log << " has no golden rows";
}

namespace
{

// The logs whose session tests check their golden rows in their own traced
// run (goldenPictureArgs, expectGoldenRows): the golden test replays the
// others whole, so that no log is replayed twice in one build for the same
// pictures.
const char* const CHECKED_BY_THEIR_SESSIONS[] = {"demo.qvil",      "extras.qvil",  "battle.qvil",
                                                 "story-ask.qvil", "padlost.qvil", "savefail.qvil",
                                                 "credits.qvil",   "dialog.qvil",
                                                 "town.qvil",      "g11duel.qvil",   "g6props.qvil",
                                                 "g7foes.qvil",    "g5arms.qvil"};

// The stored rows of each log that a replay stopped at the frame limit
// (0: none) reaches: the pictures up to the limit, and the state at exit
// only where the log ends before it.
std::map<std::string, std::vector<const GoldenRow*>> goldenRowsByLog(std::uint64_t limit)
{
    std::map<std::string, std::vector<const GoldenRow*>> byLog;
    for (const GoldenRow& row : GOLDEN)
    {
        if (limit == 0 &&
            std::find_if(std::begin(CHECKED_BY_THEIR_SESSIONS), std::end(CHECKED_BY_THEIR_SESSIONS),
                         [&](const char* log)
                         { return log == std::string(row.log); }) != std::end(CHECKED_BY_THEIR_SESSIONS))
            continue;
        if (limit != 0)
        {
            pl::HostInputLog whole;
            std::string error;
            EXPECT_TRUE(whole.readFile(kTestPath("QUORVEL_REPLAYS") + "/" + row.log, error)) << error;
            const bool reached = row.frame == END ? whole.frameCount() < limit : row.frame <= limit;
            if (!reached)
                continue;
        }
        byLog[row.log].push_back(&row);
    }
    return byLog;
}

// Replays every log with stored rows once, all at once (each in its own
// save area: the sanitizer build takes minutes over one), and checks each
// replay against the rows. Each build's replays meet the same stored values
// (the sanitizer build's first minutes as the optimised build's whole
// replays), so a replay that varied from run to run, or from compiler to
// compiler, shows as a mismatch without a second replay in one build.
void checkGoldenReplays(std::uint64_t limit)
{
    const std::map<std::string, std::vector<const GoldenRow*>> byLog = goldenRowsByLog(limit);
    std::map<std::string, std::future<Replay>> runs;
    for (const auto& [log, rows] : byLog)
    {
        // Stopped at a limit, a replay goes no further than its last
        // picture: the frames after it would cost the sanitizer build the
        // most (a level in play) and check nothing. A log that ends before
        // the limit is replayed whole, to its state at exit.
        std::uint64_t until = limit;
        std::vector<std::uint64_t> frames;
        for (const GoldenRow* row : rows)
            frames.push_back(row->frame);
        if (limit != 0 && std::find(frames.begin(), frames.end(), END) == frames.end())
            until = *std::max_element(frames.begin(), frames.end()) + 1;
        runs[log] = std::async(std::launch::async,
                               [name = log, frames, until] { return replay(name, frames, until); });
    }
    for (const auto& [log, rows] : byLog)
    {
        const Replay r = runs[log].get();
        ASSERT_EQ(r.status, 0) << log << ": " << r.errors;
        for (const GoldenRow* row : rows)
        {
            const std::string where = log +
                                      (row->frame == END ? std::string(" at exit (state hash)")
                                                         : " frame " + std::to_string(row->frame)) +
                                      ", seen to show " + row->shows;
            ASSERT_EQ(r.hashes.count(row->frame), 1u) << where << ": no picture or hash";
            EXPECT_EQ(hashText(r.hashes.at(row->frame)), hashText(row->hash))
                << where << ": look at the picture (--replay-input data/replays/" << log
                << " --screenshot-at N:FILE) before storing a new value";
        }
    }
}

// Every log replayed in full (but those that their sessions' tests check):
// the pictures and the state at exit are the stored ones.
TEST(GameReplay, GoldenPicturesAndStateHashesMatchTheStoredValues)
{
    checkGoldenReplays(0);
}

// Every log's first minute (3,600 frames at 60 Hz) replayed once, as far as
// its last picture in that minute: the sanitizer build runs this where the
// whole sessions would cost it too much, so that every log's start, and the
// whole of the shorter ones, still run under its checks.
TEST(GameReplay, TheFirstMinuteOfEveryLogShowsItsGoldenPictures)
{
    checkGoldenReplays(3600);
}

// A headless run recorded and then replayed: the log ends where the run
// did, and the replay reaches the same picture and state.
TEST(GameReplay, ARecordedRunReplaysToTheSameStateAndPicture)
{
    kTestTempFolder folder("quorvel_record");
    ASSERT_TRUE(folder.made());
    ::setenv("QUORVEL_SAVE_DIR", (folder / "nand").c_str(), 1);
    const std::string log = folder / "run.qvil";
    const auto run = [&](std::vector<std::string> how, const std::string& tag)
    {
        std::vector<std::string> args = {kTestPath("QUORVEL_GAME_PROGRAM"),
                                         "--data",
                                         kTestPath("QUORVEL_BUILT_DISC"),
                                         "--headless",
                                         "--state-hash",
                                         "--screenshot-at",
                                         "100:" + folder / (tag + ".png")};
        args.insert(args.end(), how.begin(), how.end());
        EXPECT_EQ(runProgram(args, folder / (tag + ".txt"), folder / (tag + ".err")), 0)
            << readText(folder / (tag + ".err"));
        const std::string out = readText(folder / (tag + ".txt"));
        return out.substr(out.find("quorvel: powered off after"));
    };
    const std::string recorded = run({"--frames", "120", "--record-input", log}, "record");
    const std::string replayed = run({"--replay-input", log}, "replay");
    EXPECT_NE(recorded.find("frame limit reached"), std::string::npos) << recorded;
    EXPECT_NE(replayed.find("the replay ended"), std::string::npos) << replayed;
    // The same frame count, and the same state hash.
    EXPECT_EQ(recorded.substr(0, recorded.find(';')), replayed.substr(0, replayed.find(';')));
    EXPECT_EQ(recorded.substr(recorded.find("state hash")), replayed.substr(replayed.find("state hash")));
    unsigned w = 0, h = 0;
    const std::vector<std::uint8_t> a = readRgb(folder / "record.png", w, h);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == readRgb(folder / "replay.png", w, h)) << "the pictures at frame 100 differ";
}

// A recording the game ended by itself holds no POWER frame: its replay
// presses POWER past the last recorded frame, so it ends even if the game
// does not. The power-off is orderly: the frame of the press runs to its
// end (frame 51), the release of the engine takes the renderer down, which
// blacks the screen out over two fields, and the way out waits for one more
// field before it leaves (54).
TEST(GameReplay, AReplayWithoutAPowerFrameEndsPastItsLastFrame)
{
    kTestTempFolder folder("quorvel_nopower");
    ASSERT_TRUE(folder.made());
    ::setenv("QUORVEL_SAVE_DIR", (folder / "nand").c_str(), 1);
    pl::HostInputLog log;
    for (int i = 0; i < 50; ++i)
        log.append(pl::HostInputFrame());
    std::string error;
    ASSERT_TRUE(log.writeFile(folder / "quit.qvil", error)) << error;
    EXPECT_EQ(runProgram({kTestPath("QUORVEL_GAME_PROGRAM"), "--data", kTestPath("QUORVEL_BUILT_DISC"),
                          "--headless", "--replay-input", folder / "quit.qvil"},
                         folder / "out.txt", folder / "errors.txt"),
              0)
        << readText(folder / "errors.txt");
    const std::string out = readText(folder / "out.txt");
    EXPECT_NE(out.find("powered off after 54 frames"), std::string::npos) << out;
    EXPECT_NE(out.find("the replay ended"), std::string::npos) << out;
}

// A file the run would write where none can be written stops the program
// before the game starts (it would play every frame only to lose what it
// was run for), naming the file; a writable one beside it runs.
TEST(GameReplay, AnOutputThatCannotBeWrittenIsRefusedAtStart)
{
    kTestTempFolder folder("quorvel_nowrite");
    ASSERT_TRUE(folder.made());
    ::setenv("QUORVEL_SAVE_DIR", (folder / "nand").c_str(), 1);
    const struct
    {
        const char* option;
        std::string path;
    } cases[] = {
        {"--record-input", "/nonexistent/dir/x.qvil"},
        {"--screenshot", folder.path()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.option) + " " + c.path);
        EXPECT_EQ(runProgram({kTestPath("QUORVEL_GAME_PROGRAM"), "--data", kTestPath("QUORVEL_BUILT_DISC"),
                              "--headless", "--frames", "30", c.option, c.path},
                             folder / "out.txt", folder / "errors.txt"),
                  1);
        EXPECT_NE(readText(folder / "errors.txt").find(c.path + ": "), std::string::npos)
            << readText(folder / "errors.txt");
        EXPECT_EQ(readText(folder / "out.txt").find("after"), std::string::npos)
            << "no frame was run: " << readText(folder / "out.txt");
    }
    EXPECT_EQ(runProgram({kTestPath("QUORVEL_GAME_PROGRAM"), "--data", kTestPath("QUORVEL_BUILT_DISC"),
                          "--headless", "--frames", "5", "--record-input", folder / "x.qvil"},
                         folder / "out.txt", folder / "errors.txt"),
              0)
        << readText(folder / "errors.txt");
    EXPECT_TRUE(std::filesystem::exists(folder / "x.qvil"));
}

// A damaged log stops the program before the game starts, naming the file
// and the offset of the fault.
TEST(GameReplay, ADamagedLogIsRefusedWithItsNameAndOffset)
{
    kTestTempFolder folder("quorvel_badlog");
    ASSERT_TRUE(folder.made());
    const std::string log = folder / "bad.qvil";
    std::FILE* f = std::fopen(log.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("QVIL\x02", f);
    std::fclose(f);
    EXPECT_EQ(runProgram({kTestPath("QUORVEL_GAME_PROGRAM"), "--data", kTestPath("QUORVEL_BUILT_DISC"),
                          "--headless", "--replay-input", log},
                         "", folder / "errors.txt"),
              1);
    const std::string errors = readText(folder / "errors.txt");
    EXPECT_NE(errors.find(log + ": offset 5: the file ends inside its 20-byte header"), std::string::npos)
        << errors;
}

} // namespace
