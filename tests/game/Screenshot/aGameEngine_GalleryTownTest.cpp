// The town gallery (act G4TOWN, tools/level/gallery_town.h) in its recorded
// session, data/replays/town.qvil, made by `demoplan gallery OUT
// --act=G4TOWN` (tools/demoplan/galleryroute.h): a new campaign goes
// through the story's menus to the level select, where the town is the
// first gallery after the training act, four Ups round from the first row;
// in the act Bolt reads the info sign beside the start with the action
// button (the Nunchuk's C), walks north over the three coins to beside the
// vending machine and buys its idol with the action button, then walks on
// to the sparring target beyond it, breaks it with three swings (B) and
// walks on over the lump of Veltrium behind it and across the checkpoint,
// and up to the guard beyond it, at which he swings.
// The log is traced once for all the cases here, with its golden pictures:
// - the sign's text is its two dialog lines (CharacterDialog.xml's Town
//   section) joined without a separator, in the middle of Bolt's view, shown
//   at the press and gone eight seconds on;
// - the coins go into the bank one by one as Bolt reaches them, the machine
//   shows its price while he is in its reach (the purchase display and the
//   action prompt), and the sale takes its cost, two coins, out of the three;
// - the idol floats in the machine's orbit from the level's first frame,
//   and after the sale flies to Bolt and is collected as the game's rare
//   statue "StatueComet" (IDOL.DDF), the comet of the trophy room;
// - the HUD (the disc's HUD world, tools/level/hudworld.h): Bolt's full
//   health bar and power bar top left, the radar middle left with his own
//   dot, the coin counter top right counting each coin and, at the machine,
//   the price stacked under it, both gone after the sale; the Veltrium
//   lifting the power bar a level;
// - the objects' scripts on the HUD: the sale's flag model bottom right,
//   the idol's coin model in its place for a second once it is collected,
//   and the sparring target's boss bar top centre, blow by blow;
// - the world UI (tools/level/worldui_town.h): its greeting across the
//   street's south end and the machine's price under its label on a board
//   across the street from the machine, each centred on its place, from the
//   first frame of the act, and on screen clear of each other and of the
//   HUD's texts, icons and counters, and inside the picture, in every
//   frame; the lantern's
//   label following its bone round the orbit frame by frame; the states
//   taking turns on their timer until the sale's event leads to "SOLD" and
//   the machine's note thanks the buyer;
// - Bolt, seen from the town's cameras (TOWNZONE.DDF, TOWNRAIL.DDF), which
//   look down the street past him, clear of the HUD's texts in the middle
//   of the view in every frame they show;
// - the power level the Veltrium brings putting its effect on Bolt for a
//   second, with no object asked for that cannot be made;
// - the checkpoint beyond the Veltrium: the act keeps Bolt's power and
//   banks his coin there, and the HUD says so;
// - the guard beyond it parrying Bolt's swings, and his voice-over line for
//   each;
// - golden pictures (looked at) and the state at exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/level/gallery_town.h"
#include "tools/level/worldui_town.h"

// Named: the unity build compiles the replay tests together.
namespace galleryTown
{
const char* const LOG = "town.qvil";

// VENDOR.DDF: the price, the height of the machine's box above its origin
// (the goods orbit one unit below its top), the orbit's radius and its vertical stretch.
constexpr int COST = 2;
constexpr float MACHINE_HEIGHT = 1.6f, ORBIT_RADIUS = 0.4f, ORBIT_STRETCH = 1.6f;
// The sign's text and the action prompt (the byte 0xBD, then the words).
const std::string SIGN_TEXT = "Welcome to town. An idol costs 2 coins.";
const std::string PROMPT = "\xBD - Press to Interact";
// The HUD's screen locations: the middle (timed texts) and the bottom
// centre (dialog lines and prompts).
constexpr int MIDDLE_CENTRE = 4, BOTTOM_CENTRE = 7;
// A timed text of the sign stays eight seconds; the HUD's checkpoint text
// three.
constexpr int SIGN_FRAMES = 8 * 60, CHECKPOINT_TEXT_FRAMES = 3 * 60;
// The walk (galleryroute.cpp): the sign is read on the 101st frame that
// shows Bolt.
constexpr int READ_AFTER = 100;

class GalleryTownSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_town");
        s_trace = std::make_unique<Trace>(trace(LOG, *s_folder, "trace", goldenPictureArgs(LOG, *s_folder)));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override { ASSERT_EQ(s_trace->status, 0) << s_trace->errors; }

    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
};
std::unique_ptr<kTestTempFolder> GalleryTownSession::s_folder;
std::unique_ptr<Trace> GalleryTownSession::s_trace;

TEST_F(GalleryTownSession, TheLevelSelectListsTheTownFirstAmongTheGalleries)
{
    const Trace& t = *s_trace;
    // The level select proposes the training act; Up, round from the first
    // row, meets the galleries last first: animation, lights, textures, town.
    EXPECT_EQ(t.firstValues("focus"),
              (std::vector<std::string>{"TRAINING", "G3ANIM", "G2LIGHT", "G1TEX", "G4TOWN"}));
    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G4TOWN");
    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    // Bolt at the hero start with an empty purse.
    EXPECT_FLOAT_EQ(level[0].number(0), 0.0f);
    EXPECT_FLOAT_EQ(level[0].number(1), 0.0f);
    EXPECT_EQ(level[0].values.at(6), "coins");
    EXPECT_EQ(level[0].values.at(7), "0");
}

TEST_F(GalleryTownSession, TheSignShowsItsTwoDialogLinesJoinedWhenBoltReadsIt)
{
    const Trace& t = *s_trace;
    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    std::vector<Event> middle;
    for (const Event& e : t.all("town-text"))
        if (e.values.at(0) == std::to_string(MIDDLE_CENTRE))
            middle.push_back(e);
    // The sign is read once; the checkpoint's word comes there after it
    // (TheCheckpointKeepsBoltsPowerAndBanksHisCoins).
    ASSERT_EQ(middle.size(), 2u);
    std::string shown;
    for (std::size_t i = 1; i < middle[0].values.size(); ++i)
        shown += (i > 1 ? " " : "") + middle[0].values[i];
    EXPECT_EQ(shown, SIGN_TEXT);
    // Shown on the frame after the press (the level's tick hands the
    // controller's command to the sign).
    EXPECT_GE(middle[0].frame - level[0].frame, READ_AFTER);
    EXPECT_LE(middle[0].frame - level[0].frame, READ_AFTER + 2);
    // Gone after its eight seconds, before the session's end; the
    // checkpoint's word after its own three.
    std::vector<int> gone;
    for (const Event& e : t.all("town-text-gone"))
        if (e.values.at(0) == std::to_string(MIDDLE_CENTRE))
            gone.push_back(e.frame);
    EXPECT_EQ(gone, (std::vector<int>{middle[0].frame + SIGN_FRAMES, middle[1].frame + CHECKPOINT_TEXT_FRAMES}));
    const std::vector<Event> exit = t.all("exit");
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_GT(exit[0].frame, middle[0].frame + SIGN_FRAMES);
}

TEST_F(GalleryTownSession, TheCoinsPayForTheIdolWhichFliesToBoltAndIsCollected)
{
    const Trace& t = *s_trace;
    // The three coins, one each as Bolt reaches it going north, then the
    // sale: three less the price.
    const std::vector<Event> coins = t.all("coins");
    ASSERT_EQ(coins.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE("coin " + std::to_string(i));
        EXPECT_EQ(coins[i].values.at(0), std::to_string(i + 1));
        // Picked up from short of its place, within reach.
        EXPECT_NEAR(coins[i].number(2), gallerytown::COINS[i].x, 0.1f);
        EXPECT_LT(coins[i].number(3), gallerytown::COINS[i].y);
        EXPECT_GT(coins[i].number(3), gallerytown::COINS[i].y - 2.0f);
    }
    const Event& sale = coins[3];
    EXPECT_EQ(sale.values.at(0), std::to_string(3 - COST));

    // The price shows from when Bolt comes into the machine's reach, after
    // the third coin, until the sale switches the machine's action off.
    const std::vector<Event> purchase = t.all("town-purchase");
    ASSERT_EQ(purchase.size(), 2u);
    EXPECT_EQ(purchase[0].values.at(0), "1");
    EXPECT_GT(purchase[0].frame, coins[2].frame);
    EXPECT_EQ(purchase[1].values.at(0), "0");
    EXPECT_GE(purchase[1].frame, sale.frame);
    EXPECT_LE(purchase[1].frame, sale.frame + 1);
    // With it, the action prompt at the bottom of his view, cleared with it.
    std::vector<std::string> prompts;
    for (const Event& e : t.all("town-text"))
        if (e.values.at(0) == std::to_string(BOTTOM_CENTRE))
        {
            std::string text;
            for (std::size_t i = 1; i < e.values.size(); ++i)
                text += (i > 1 ? " " : "") + e.values[i];
            prompts.push_back(std::to_string(e.frame) + " " + text);
        }
    EXPECT_EQ(prompts, (std::vector<std::string>{std::to_string(purchase[0].frame) + " " + PROMPT}));
    std::vector<int> gone;
    for (const Event& e : t.all("town-text-gone"))
        if (e.values.at(0) == std::to_string(BOTTOM_CENTRE))
            gone.push_back(e.frame);
    EXPECT_EQ(gone, std::vector<int>{purchase[1].frame});

    // The idol: in the orbit over the machine from the first frame of the
    // level, gone once collected, after the sale.
    const std::vector<Event> idol = t.all("town-idol");
    ASSERT_EQ(idol.size(), 2u);
    const float centreZ = gallerytown::MACHINE.z + MACHINE_HEIGHT - 1.0f;
    EXPECT_LE(std::fabs(idol[0].number(0) - gallerytown::MACHINE.x), ORBIT_RADIUS);
    EXPECT_LE(std::fabs(idol[0].number(1) - gallerytown::MACHINE.y), ORBIT_RADIUS);
    EXPECT_LE(std::fabs(idol[0].number(2) - centreZ), ORBIT_RADIUS * ORBIT_STRETCH);
    EXPECT_LE(idol[0].frame, t.all("level").at(0).frame);
    EXPECT_EQ(idol[1].values.at(0), "gone");
    const std::vector<Event> statues = t.all("town-statues");
    ASSERT_EQ(statues.size(), 1u);
    EXPECT_EQ(statues[0].values, (std::vector<std::string>{"1", "StatueComet"}));
    EXPECT_GT(statues[0].frame, sale.frame);
    EXPECT_LE(idol[1].frame, statues[0].frame + 1);
}

// The values following `key` in a HUD line ("" when the key is absent).
std::string hudValue(const Event& e, const std::string& key, std::size_t n = 1)
{
    for (std::size_t i = 0; i + n < e.values.size(); ++i)
        if (e.values[i] == key)
            return e.values[i + n];
    return "";
}

// The HUD in Bolt's one viewport, from the bank's and the play state's
// design: a balance is shown as coins times a thousand; the bank shows the
// purse (0) once the act has loaded, and setting the viewport's player
// retires it with everything else; each coin shows the new balance at the
// frame it is banked; coming into the machine's reach shows the balance
// (3) and under it the price (2); the sale shows the balance less the price
// and closing the purchase display takes both icons away. Bolt is never
// hurt (50 of 50: the bar stops short of its end, at 0.999), is at the
// hero's first power level, which the bar shows as level 0 with nothing
// to fill, until the Veltrium's ten points (VELTRIUM.DDF) reach the first
// of Bolt's thresholds (Bolt.DDF: 10 and 20): power level 2, which the bar
// shows as level 1, again with nothing of that level's points (10 to 20)
// to fill. The radar shows every player's position, his own included.
TEST_F(GalleryTownSession, TheHudCountsTheCoinsAndShowsThePriceWhereTheLayoutsPlaceThem)
{
    const Trace& t = *s_trace;
    const std::vector<std::string> worlds = t.texts("hud-world");
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds[0], "health power boss radar icon nif fade reticule layouts 0 1 2 3 4 5 6 7 8");
    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level[0].values.at(3), "health");
    EXPECT_EQ(level[0].values.at(4), "50");
    EXPECT_EQ(level[0].values.at(5), "50");

    const std::vector<Event> coins = t.all("coins");
    const std::vector<Event> purchase = t.all("town-purchase");
    ASSERT_EQ(coins.size(), 4u);
    ASSERT_EQ(purchase.size(), 2u);
    const std::vector<Event> power = t.all("bolt-power");
    ASSERT_EQ(power.size(), 1u) << "the Veltrium, once";
    EXPECT_EQ(power[0].values.at(0), "2");
    EXPECT_EQ(power[0].values.at(1), "10");
    // Taken north of the target, within reach of its place.
    EXPECT_NEAR(power[0].number(3), gallerytown::VELTRIUM.x, 0.1f);
    EXPECT_LT(power[0].number(4), gallerytown::VELTRIUM.y);
    EXPECT_GT(power[0].number(4), gallerytown::TARGET.y);
    // (frame, "COIN COST") at each change of the two icons' numbers.
    std::vector<std::pair<int, std::string>> shown;
    for (const Event& e : t.all("hud"))
    {
        ASSERT_GE(e.values.size(), 2u);
        ASSERT_EQ(e.values[0], "0") << "one viewport";
        if (e.values[1] != "-")
        {
            EXPECT_NE(e.values[1].find("Bolt"), std::string::npos) << e.frame;
            EXPECT_EQ(hudValue(e, "health"), "0.999") << e.frame;
            EXPECT_EQ(hudValue(e, "power"), "0.000") << e.frame;
            EXPECT_EQ(hudValue(e, "power", 2), e.frame < power[0].frame ? "0" : "1")
                << e.frame << ": the power level";
            EXPECT_EQ(hudValue(e, "radar"), "1") << e.frame << ": his own dot";
        }
        std::string coin = "-", cost = "-";
        for (std::size_t i = 0; i + 2 < e.values.size(); ++i)
            if (e.values[i] == "icon" && e.values[i + 1] == "coin")
                coin = e.values[i + 2];
            else if (e.values[i] == "icon" && e.values[i + 1] == "cost")
                cost = e.values[i + 2];
            else
                EXPECT_FALSE(e.values[i] == "icon") << e.frame << ": " << e.values[i + 1];
        if (shown.empty() || shown.back().second != coin + " " + cost)
            shown.emplace_back(e.frame, coin + " " + cost);
    }
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[0].second, "0 -") << "the purse once loaded";
    EXPECT_EQ(shown[1].second, "- -") << "retired when the player is set";
    EXPECT_LE(shown[1].first, level[0].frame) << "before Bolt is first seen";
    const std::vector<std::pair<int, std::string>> expected = {
        {coins[0].frame, "1000 -"},         {coins[1].frame, "2000 -"},    {coins[2].frame, "3000 -"},
        {purchase[0].frame, "3000 2000"}, {coins[3].frame, "1000 2000"}, {purchase[1].frame, "- -"}};
    const std::vector<std::pair<int, std::string>> changes(shown.begin() + 2, shown.end());
    EXPECT_EQ(changes, expected);

    // Where each element stands: the layouts' places (tools/level/hudworld.cpp)
    // for the bars top left (0), the radar middle left (3) and the icons top
    // right (2), the second icon there a row of digits under the first.
    // The boss bar stands top centre (1).
    const std::map<std::string, std::string> places = {{"health", "0 0.06 -0.04"}, {"power", "0 0.06 -0.07"},
                                                       {"radar", "3 0.08 0.00"},   {"coin", "2 -0.14 -0.04"},
                                                       {"cost", "2 -0.14 -0.11"},  {"boss", "1 -0.15 -0.08"}};
    std::set<std::string> seen;
    for (const Event& e : t.all("hud-places"))
        for (std::size_t i = 1; i + 3 < e.values.size(); i += 4)
        {
            const std::string place = e.values[i + 1] + " " + e.values[i + 2] + " " + e.values[i + 3];
            ASSERT_TRUE(places.count(e.values[i])) << e.frame << ": " << e.values[i];
            EXPECT_EQ(place, places.at(e.values[i])) << e.frame << ": " << e.values[i];
            seen.insert(e.values[i]);
        }
    EXPECT_EQ(seen.size(), places.size());
}

// The objects' scripts on the HUD. The machine's (VENDOR.DDF) raises the
// flag model at the sale; the idol's (IDOL.DDF) takes it down when it is
// collected and shows the coin model for one second (60 frames) instead.
// The sparring target (TARGET.DDF) stands three blows, one a clip: its
// script raises the boss bar at the first and sets it to the blows left
// over three at each, and lowers it once the broken target is gone. Bolt
// swings three times from within reach, so each blow lands on its swing's
// first frame.
TEST_F(GalleryTownSession, ObjectScriptsShowModelsAtTheSaleAndTheTargetsBlowsOnTheBossBar)
{
    const Trace& t = *s_trace;
    const std::vector<Event> level = t.all("level");
    const std::vector<Event> coins = t.all("coins");
    const std::vector<Event> statues = t.all("town-statues");
    const std::vector<Event> exit = t.all("exit");
    ASSERT_EQ(level.size(), 1u);
    ASSERT_EQ(coins.size(), 4u);
    ASSERT_EQ(statues.size(), 1u);
    ASSERT_EQ(exit.size(), 1u);
    const int sale = coins[3].frame;

    std::vector<std::pair<int, std::string>> over;
    for (const Event& e : t.all("hud-over"))
    {
        if (e.frame < level[0].frame)
            continue;
        std::string shown;
        for (std::size_t i = 1; i < e.values.size(); ++i)
            shown += (i > 1 ? " " : "") + e.values[i];
        over.emplace_back(e.frame, shown);
    }
    const std::vector<std::pair<int, std::string>> models = {
        {sale, "nif flag"}, {statues[0].frame, "nif coin"}, {statues[0].frame + 60, ""}};
    EXPECT_EQ(over, models);

    // The target's three blows (the swings past the checkpoint are at the
    // guard).
    std::vector<int> swings;
    for (const Event& e : t.all("swing"))
        if (e.frame < t.all("checkpoint").at(0).frame)
            swings.push_back(e.frame);
    ASSERT_EQ(swings.size(), 3u);
    EXPECT_GT(swings[0], statues[0].frame);
    // The target stands in his way: walked up to it, he swings from before
    // its south face (its box's half size 0.6 about its middle, his body's
    // sphere of radius 1 a skin of 0.01 short of it), not from inside it.
    for (int swing : swings)
    {
        SCOPED_TRACE(::testing::Message() << "the swing at " << swing);
        // Where he stood as his state last changed, his swing's included.
        const Event* at = nullptr;
        for (const Event& e : t.all("town-bolt-at"))
            if (e.frame <= swing + 1)
                at = &e;
        ASSERT_NE(at, nullptr);
        EXPECT_NEAR(at->number(0), gallerytown::TARGET.x, 0.1f);
        EXPECT_LE(at->number(1), gallerytown::TARGET.y - 0.6f - 1.0f - 0.01f + 1e-3f);
        EXPECT_GT(at->number(1), gallerytown::TARGET.y - 0.6f - 1.0f - 0.3f) << "within a swing's reach of it";
    }
    // (frame, bar) at each change of the boss bar, "-" while it is down.
    std::vector<std::pair<int, std::string>> bar;
    for (const Event& e : t.all("hud"))
    {
        const std::string amount = hudValue(e, "boss");
        const std::string shown = amount.empty() ? "-" : amount;
        if (bar.empty() ? shown != "-" : bar.back().second != shown)
            bar.emplace_back(e.frame, shown);
    }
    ASSERT_EQ(bar.size(), 4u);
    const std::vector<std::pair<int, std::string>> blows = {
        {swings[0], "0.667"}, {swings[1], "0.333"}, {swings[2], "0.000"}};
    const std::vector<std::pair<int, std::string>> struck(bar.begin(), bar.begin() + 3);
    EXPECT_EQ(struck, blows);
    EXPECT_EQ(bar[3].second, "-") << "lowered once the target is gone";
    EXPECT_GT(bar[3].first, swings[2]);
    EXPECT_LT(bar[3].first, exit[0].frame);
}

// The world UI's texts as its file places them (tools/level/worldui_town.h)
// and the English collection (TESSAN_GAME_FACE.XML) words them: centred on
// their place, a text of n characters starts (n - 1) / 2 advances left of
// it and its last character starts as far right; spaces take an advance
// and draw nothing. All stand from the act's first frame; the note over the
// machine is empty until the sale writes "thanks" into it, shown upper case.
TEST_F(GalleryTownSession, TheWorldUiGreetsAtTheStreetsEndAndPricesTheMachineBesideIt)
{
    const Trace& t = *s_trace;
    using namespace worlduitown;
    const std::vector<Event> level = t.all("level");
    const std::vector<Event> coins = t.all("coins");
    ASSERT_EQ(level.size(), 1u);
    ASSERT_EQ(coins.size(), 4u);
    const int sale = coins[3].frame;
    struct Shown
    {
        const char* name;
        std::string text;
        int glyphs;
        float x, y, z;
        int frame;
    };
    const float boardX = PRICE_BOARD_X, boardY = gallerytown::MACHINE.y;
    const Shown expected[] = {
        {"SignText", "WELCOME TO TOWN", 13, SIGN_TEXT_X, SIGN_TEXT_Y, SIGN_TEXT_Z, level[0].frame},
        {"PriceLabel", "PRICE", 5, boardX, boardY, PRICE_LABEL_Z, level[0].frame},
        {"PriceText", std::to_string(COST), 1, boardX, boardY, PRICE_TEXT_Z, level[0].frame},
        {"NoteText", "THANKS", 6, boardX, boardY, NOTE_TEXT_Z, sale},
    };
    std::map<std::string, std::vector<Event>> texts;
    for (const Event& e : t.all("town-ui-text"))
        texts[e.values.at(0)].push_back(e);
    for (const Shown& w : expected)
    {
        SCOPED_TRACE(w.name);
        const std::vector<Event>& seen = texts[w.name];
        ASSERT_FALSE(seen.empty());
        const Event& e = seen.back();
        EXPECT_EQ(e.frame, w.frame);
        EXPECT_EQ(e.number(1), w.glyphs);
        std::string text;
        for (std::size_t i = 8; i < e.values.size(); ++i)
            text += (i > 8 ? " " : "") + e.values[i];
        EXPECT_EQ(text, w.text);
        const float half = 0.5f * static_cast<float>(w.text.size() - 1) * GLYPH_ADVANCE;
        const float places[] = {w.x - half, w.y, w.z, w.x + half, w.y, w.z};
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(e.number(2 + i), places[i], 1e-3f) << (i < 3 ? "first" : "last") << " glyph, axis " << i % 3;
    }
    // The note: nothing until the sale.
    ASSERT_EQ(texts["NoteText"].size(), 2u);
    EXPECT_EQ(texts["NoteText"][0].frame, level[0].frame);
    EXPECT_EQ(texts["NoteText"][0].number(1), 0);
    // The texts are made once each; only the note changes.
    for (const char* name : {"SignText", "PriceLabel", "PriceText", "LightText"})
        EXPECT_EQ(texts[name].size(), 1u) << name;
}

// The texts on screen stand apart in every frame of the act, as the trace's
// "town-screen" gives their rectangles (the world UI's texts as the camera
// shows their glyphs' cells, the HUD's timed texts line by line, its bars'
// backs, and its icons, each picture's square and its number's digit
// cells): the HUD places its own (the sign's words and "Checkpoint!" in the
// middle of the view, the action prompt under it, the bars top left, the
// target's boss bar top centre, the coins and the price stacked top right),
// so the world UI's are laid out clear of those and of each other,
// the lantern's label on its bone's whole orbit among them, and the HUD's
// icons clear of each other. What the HUD shows lies wholly inside the
// picture; a world text the camera shows at all is wholly inside it too,
// but for the few frames the camera's walk takes to carry it across the
// picture's edge.
TEST_F(GalleryTownSession, TheWorldUiTextsStandClearOfEachOtherAndOfTheHudsTexts)
{
    const Trace& t = *s_trace;
    struct Box
    {
        std::string name;
        float left, top, right, bottom;
    };
    // The frames in a row a world text may stand across the picture's
    // edge: the camera's walk carries one over it in fewer.
    constexpr int CROSSING_FRAMES = 10;
    const std::vector<Event>& checkpoint = t.all("checkpoint");
    ASSERT_EQ(checkpoint.size(), 1u);
    // Every frame of the act, from its first to the session's last.
    const std::vector<Event>& screens = t.all("town-screen");
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.front().frame, t.all("level").at(0).frame);
    EXPECT_EQ(screens.back().frame, t.all("exit").at(0).frame);
    EXPECT_EQ(screens.size(), static_cast<std::size_t>(screens.back().frame - screens.front().frame + 1));
    std::vector<std::string> overlaps;
    // Each "FRAME NAME" where the picture's edge cuts what the HUD shows,
    // or a world text for longer than a crossing; and the frames in a row
    // each world text has stood across the edge.
    std::vector<std::string> cut;
    std::map<std::string, int> across;
    // Frames in which a world UI text was seen beside the sign's words, and
    // beside the checkpoint's: the cases the layout is for.
    std::set<std::string> beside;
    std::set<std::string> seen; // the names on screen at some frame
    const auto hud = [](const Box& b) { return b.name.rfind("hud", 0) == 0; };
    const auto shownByHud = [&](const Box& b)
    {
        return hud(b) || b.name.rfind("bar.", 0) == 0 || b.name.rfind("icon.", 0) == 0 ||
               b.name.rfind("counter.", 0) == 0;
    };
    for (const Event& e : screens)
    {
        std::vector<Box> boxes;
        std::set<std::string> acrossNow;
        ASSERT_EQ(e.values.size() % 5, 0u) << e.frame;
        for (std::size_t i = 0; i + 4 < e.values.size(); i += 5)
        {
            // Bolt's box is no text (BoltStandsClearOfTheTextsInTheMiddleOfTheView).
            if (e.values[i] == "bolt")
                continue;
            const Box whole = {e.values[i], e.number(i + 1), e.number(i + 2), e.number(i + 3),
                               e.number(i + 4)};
            // What lies off the screen is not seen.
            const Box b = {whole.name, std::max(whole.left, 0.0f), std::max(whole.top, 0.0f),
                           std::min(whole.right, 1.0f), std::min(whole.bottom, 1.0f)};
            if (!(b.left < b.right && b.top < b.bottom))
                continue;
            boxes.push_back(b);
            seen.insert(b.name);
            if (b.left == whole.left && b.top == whole.top && b.right == whole.right &&
                b.bottom == whole.bottom)
                continue;
            if (shownByHud(b))
                cut.push_back(std::to_string(e.frame) + " " + b.name);
            else
            {
                acrossNow.insert(b.name);
                if (++across[b.name] == CROSSING_FRAMES + 1)
                    cut.push_back(std::to_string(e.frame) + " " + b.name);
            }
        }
        for (auto& [name, frames] : across)
            if (!acrossNow.count(name))
                frames = 0;
        // The HUD's lines are centred across the view (both its places here
        // lie half way across), which places the boxes on the screen.
        for (const Box& b : boxes)
            if (hud(b))
            {
                EXPECT_NEAR(b.left + b.right, 1.0f, 2e-3f) << e.frame << " " << b.name;
            }
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
            {
                const Box& a = boxes[i];
                const Box& b = boxes[j];
                if (hud(a) && hud(b))
                    continue;
                if (hud(a) != hud(b) && (a.name.rfind("hud4", 0) == 0 || b.name.rfind("hud4", 0) == 0))
                    beside.insert(e.frame < checkpoint[0].frame ? "sign" : "checkpoint");
                if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                    overlaps.push_back(std::to_string(e.frame) + " " + a.name + " " + b.name);
            }
    }
    EXPECT_EQ(beside, (std::set<std::string>{"checkpoint", "sign"}));
    // The HUD showed its bars, the boss bar, and the coins and the price,
    // each picture with its number, and every world text was seen.
    for (const char* name : {"bar.health", "bar.power", "bar.boss", "icon.coin", "counter.coin", "icon.cost",
                             "counter.cost", "SignText", "PriceLabel", "PriceText", "NoteText", "LightText"})
        EXPECT_EQ(seen.count(name), 1u) << name;
    // Each "FRAME A B" where A and B meet.
    EXPECT_EQ(overlaps, std::vector<std::string>{}) << overlaps.size() << " overlaps";
    // Each "FRAME NAME" cut by the picture's edge.
    EXPECT_EQ(cut, std::vector<std::string>{}) << cut.size() << " cut";
}

// An icon's number is written in the stroke font's digits, each drawn as
// its 12 pixel cell at 0.0025 a pixel (tools/anim/objectmeshes --hud) and
// half as large again by the icon, which moves the glyphs' places by the
// same factor: its digits stand a drawn cell apart, so a number of n
// digits is n drawn cells wide, one cell 0.045 of the view's width (a HUD
// unit is the view's width). The coins' and the price's numbers, as the
// trace's "town-screen" gives their digit cells, in every frame the HUD
// shows them.
TEST_F(GalleryTownSession, AnIconsDigitsStandOneDrawnCellApart)
{
    const Trace& t = *s_trace;
    constexpr float CELL = 12 * 0.0025f * 1.5f;
    // The coins' and the price's numbers from the frame each is shown.
    std::map<std::string, std::vector<std::pair<int, std::string>>> numbers;
    for (const Event& e : t.all("hud"))
        for (const char* name : {"coin", "cost"})
        {
            std::string text = "-";
            for (std::size_t i = 0; i + 2 < e.values.size(); ++i)
                if (e.values[i] == "icon" && e.values[i + 1] == name)
                    text = e.values[i + 2];
            numbers[name].emplace_back(e.frame, text);
        }
    const auto shownAt = [&](const std::string& name, int frame)
    {
        std::string text = "-";
        for (const auto& [from, value] : numbers[name])
            if (from <= frame)
                text = value;
        return text;
    };
    std::map<std::string, int> measured; // frames measured, by icon
    std::vector<std::string> wrong;      // each "FRAME NAME TEXT WIDTH" of another width
    for (const Event& e : t.all("town-screen"))
        for (const char* name : {"coin", "cost"})
        {
            const std::string text = shownAt(name, e.frame);
            if (text == "-")
                continue;
            // The icon shown under the name comes first (retired ones
            // follow it while they leave).
            for (std::size_t i = 0; i + 4 < e.values.size(); i += 5)
                if (e.values[i] == std::string("counter.") + name)
                {
                    const float width = e.number(i + 3) - e.number(i + 1);
                    if (std::fabs(width - CELL * static_cast<float>(text.size())) > 1e-3f)
                        wrong.push_back(std::to_string(e.frame) + " " + name + " " + text + " " +
                                        std::to_string(width));
                    ++measured[name];
                    break;
                }
        }
    EXPECT_GT(measured["coin"], 0);
    EXPECT_GT(measured["cost"], 0);
    EXPECT_EQ(wrong, std::vector<std::string>{}) << wrong.size() << " frames";
}

// The texts the HUD writes across the middle of the view (the sign's words
// while Bolt walks up the street to the target, "Checkpoint!" beyond the
// Veltrium) leave Bolt in sight: the town's cameras look down the street
// past him (TOWNZONE.DDF, TOWNRAIL.DDF), so his box, seen from the camera,
// stays clear of their lines in every frame they show.
TEST_F(GalleryTownSession, BoltStandsClearOfTheTextsInTheMiddleOfTheView)
{
    const Trace& t = *s_trace;
    const std::vector<Event>& checkpoint = t.all("checkpoint");
    ASSERT_EQ(checkpoint.size(), 1u);
    std::vector<std::string> covered;
    std::set<std::string> seen; // "sign" and "checkpoint": Bolt seen beside their texts
    int shown = 0, inside = 0; // frames the texts show, and those with Bolt's box wholly in the view
    for (const Event& e : t.all("town-screen"))
    {
        ASSERT_EQ(e.values.size() % 5, 0u) << e.frame;
        const auto box = [&](std::size_t i)
        {
            return std::vector<float>{e.number(i + 1), e.number(i + 2), e.number(i + 3), e.number(i + 4)};
        };
        std::vector<float> bolt;
        std::vector<std::pair<std::string, std::vector<float>>> lines;
        for (std::size_t i = 0; i + 4 < e.values.size(); i += 5)
            if (e.values[i] == "bolt")
                bolt = box(i);
            else if (e.values[i].rfind("hud" + std::to_string(MIDDLE_CENTRE) + ".", 0) == 0)
                lines.emplace_back(e.values[i], box(i));
        if (lines.empty())
            continue;
        ++shown;
        // Bolt stands in the view while the texts show: his box is traced.
        ASSERT_EQ(bolt.size(), 4u) << e.frame;
        if (bolt[0] < 1.0f && bolt[2] > 0.0f && bolt[1] < 1.0f && bolt[3] > 0.0f)
            seen.insert(e.frame < checkpoint[0].frame ? "sign" : "checkpoint");
        if (bolt[0] >= 0.0f && bolt[2] <= 1.0f && bolt[1] >= 0.0f && bolt[3] <= 1.0f)
            ++inside;
        for (const auto& [name, r] : lines)
            if (bolt[0] < r[2] && r[0] < bolt[2] && bolt[1] < r[3] && r[1] < bolt[3])
                covered.push_back(std::to_string(e.frame) + " " + name);
    }
    // The sign's eight seconds and the checkpoint's three.
    EXPECT_GE(shown, SIGN_FRAMES + CHECKPOINT_TEXT_FRAMES - 2);
    EXPECT_EQ(seen, (std::set<std::string>{"checkpoint", "sign"}));
    // Clear of the texts is not enough: he stays whole in sight throughout.
    EXPECT_EQ(inside, shown);
    // Each "FRAME LINE" whose text lies across Bolt.
    EXPECT_EQ(covered, std::vector<std::string>{}) << covered.size() << " frames";
}

// The lantern's label rides the lantern's "LIGHT" bone: ORBIT.TAF
// (tools/anim/objectanims.cpp) takes it round a circle of 1.5 about the
// lantern, 0.8 above it, counter-clockwise seen from above, once in four
// seconds (240 frames); the clip's 16 keys a turn are joined by straight
// lines, so between keys it runs a little inside the circle (down to
// cos(pi / 16) of the radius), and its places are stored quantised (a few
// thousandths off). The sale's state "SOLD" plays the clip again from its
// start, so the frame after the sale the label is just past the first key,
// on the lantern's +x side, and goes round from there.
TEST_F(GalleryTownSession, TheLanternsLabelFollowsItsBoneRoundTheOrbitFrameByFrame)
{
    const Trace& t = *s_trace;
    const std::vector<Event> coins = t.all("coins");
    ASSERT_EQ(coins.size(), 4u);
    const int sale = coins[3].frame;
    bool restarted = false;
    constexpr float RADIUS = 1.5f, HEIGHT = 0.8f;
    constexpr int PERIOD = 240;
    const std::vector<Event> follow = t.all("town-ui-follow");
    const std::vector<Event> exit = t.all("exit");
    ASSERT_EQ(exit.size(), 1u);
    ASSERT_GT(follow.size(), static_cast<std::size_t>(PERIOD));
    EXPECT_EQ(follow.front().frame, t.all("level").at(0).frame);
    EXPECT_EQ(follow.back().frame, exit[0].frame);
    const gallerytown::tSpot lantern = gallerytown::LANTERN;
    double turned = 0.0;
    for (std::size_t i = 0; i < follow.size(); ++i)
    {
        const Event& e = follow[i];
        SCOPED_TRACE("frame " + std::to_string(e.frame));
        const float dx = e.number(0) - lantern.x, dy = e.number(1) - lantern.y;
        const float r = std::hypot(dx, dy);
        EXPECT_GE(r, RADIUS * std::cos(3.14159265f / 16.0f) - 0.005f);
        EXPECT_LE(r, RADIUS + 0.01f);
        EXPECT_NEAR(e.number(2), lantern.z + HEIGHT, 0.01f);
        if (i == 0)
            continue;
        ASSERT_EQ(e.frame, follow[i - 1].frame + 1) << "one place a frame";
        const double oneFrame = 2.0 * 3.14159265358979 / PERIOD;
        if (e.frame == sale + 1)
        {
            restarted = true;
            EXPECT_GT(std::atan2(dy, dx), 0.0) << "just past the first key";
            EXPECT_LT(std::atan2(dy, dx), 2.0 * oneFrame);
            continue;
        }
        const double before = std::atan2(follow[i - 1].number(1) - lantern.y, follow[i - 1].number(0) - lantern.x);
        double step = std::atan2(dy, dx) - before;
        step = std::remainder(step, 2.0 * 3.14159265358979);
        EXPECT_GT(step, 0.0) << "counter-clockwise";
        EXPECT_LT(step, 2.0 * oneFrame);
        if (i <= static_cast<std::size_t>(PERIOD))
            turned += step;
        if (i >= static_cast<std::size_t>(PERIOD) && (e.frame <= sale || follow[i - PERIOD].frame > sale))
        {
            EXPECT_NEAR(e.number(0), follow[i - PERIOD].number(0), 1e-3f) << "a turn later, the same place";
            EXPECT_NEAR(e.number(1), follow[i - PERIOD].number(1), 1e-3f);
        }
    }
    EXPECT_NEAR(turned, 2.0 * 3.14159265358979, 1e-3);
    EXPECT_TRUE(restarted);
    // The label's glyphs go with it: its five letters centred on the bone.
    const std::vector<Event> label = t.all("town-ui-text");
    const auto light = std::find_if(label.begin(), label.end(), [](const Event& e) { return e.values.at(0) == "LightText"; });
    ASSERT_NE(light, label.end());
    EXPECT_EQ(light->frame, follow.front().frame);
    EXPECT_NEAR(light->number(2), follow.front().number(0) - 2.0f * worlduitown::GLYPH_ADVANCE, 1e-3f);
    EXPECT_NEAR(light->number(4), follow.front().number(2), 1e-3f);
}

// The states: "DEFAULT" from the act's start, then "BECKON" and "DEFAULT" in
// turn, each after worlduitown::STATE_SECONDS (120 frames), until the sale:
// its event "SALE" (the play state fires it when money is spent) enters
// "SOLD" on the sale's frame, which has no timer and stays.
TEST_F(GalleryTownSession, TheWorldUiStatesTakeTurnsOnTheirTimerUntilTheSaleEndsThem)
{
    const Trace& t = *s_trace;
    const std::vector<Event> states = t.all("town-ui-state");
    const std::vector<Event> coins = t.all("coins");
    ASSERT_EQ(coins.size(), 4u);
    ASSERT_GE(states.size(), 4u);
    const int period = static_cast<int>(worlduitown::STATE_SECONDS * 60.0f);
    EXPECT_EQ(states.front().values.at(0), "DEFAULT");
    EXPECT_EQ(states.front().frame, t.all("level").at(0).frame);
    // The first turn started while the act faded in, before the trace sees
    // the play state on top.
    EXPECT_LE(states[1].frame - states[0].frame, period);
    for (std::size_t i = 1; i + 1 < states.size(); ++i)
    {
        SCOPED_TRACE("change " + std::to_string(i));
        EXPECT_EQ(states[i].values.at(0), i % 2 ? "BECKON" : "DEFAULT");
        if (i > 1)
        {
            EXPECT_EQ(states[i].frame - states[i - 1].frame, period);
        }
    }
    EXPECT_EQ(states.back().values.at(0), "SOLD");
    EXPECT_EQ(states.back().frame, coins[3].frame);
    EXPECT_LT(states.back().frame - states[states.size() - 2].frame, period);
}

// The act's checkpoints are numbered as they are made: the hero start is
// the first (0), the town's the second (1). Reaching it, the act keeps what
// it will give Bolt back if he starts again there: his power (the
// Veltrium's ten points, VELTRIUM.DDF, which reached the first of Bolt's
// thresholds, Bolt.DDF: 10 and 20, so power level 2) and his coins, banked
// in the act: the three of the street less the idol's price. His purse
// stays what it was; the HUD's middle says "Checkpoint!" (HUD.XML's first
// text) at once, while the sign's text has long gone.
TEST_F(GalleryTownSession, TheCheckpointKeepsBoltsPowerAndBanksHisCoins)
{
    const Trace& t = *s_trace;
    const std::vector<Event> checkpoint = t.all("checkpoint");
    const std::vector<Event> kept = t.all("checkpoint-kept");
    const std::vector<Event> power = t.all("bolt-power");
    const std::vector<Event> coins = t.all("coins");
    ASSERT_EQ(checkpoint.size(), 1u);
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(power.size(), 1u);
    ASSERT_EQ(coins.size(), 4u) << "the checkpoint moves coins into the act's bank, not out of the purse";
    EXPECT_EQ(checkpoint[0].values.at(0), "1");
    EXPECT_GT(checkpoint[0].frame, power[0].frame) << "beyond the Veltrium";
    EXPECT_EQ(kept[0].frame, checkpoint[0].frame);
    EXPECT_EQ(kept[0].values, (std::vector<std::string>{"power", "10", "2", "banked", std::to_string(3 - COST)}));
    std::vector<std::pair<int, std::string>> middle;
    for (const Event& e : t.all("town-text"))
        if (e.values.at(0) == std::to_string(MIDDLE_CENTRE))
            middle.emplace_back(e.frame, e.values.size() > 1 ? e.values[1] : "");
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(middle[1], std::make_pair(checkpoint[0].frame, std::string("Checkpoint!")));
}

// Power level 2, which the Veltrium brings (as above), makes Bolt's class
// attach that level's effect, PowerUpEffectLevel2, at his "AnimNode" bone on
// that frame: it loads with him, as his record's prerequisite (Bolt.DDF).
// The demo actor he wears has no such bone, so from his next tick on it is
// carried in his own space (its point's bone "NONE"). It plays its
// quarter-second clip four times over (its record) and is gone: 60 frames,
// and up to two more, as its clip starts on the frame after it was made
// and it leaves the level's objects on the frame after its last loop. No
// other effect rides on him, and nothing the run asks for fails to be made.
TEST_F(GalleryTownSession, TheSecondPowerLevelsEffectRidesOnBoltForItsLoops)
{
    constexpr int LOOPS = 4, CLIP_FRAMES = 15;
    const Trace& t = *s_trace;
    const std::vector<Event> power = t.all("bolt-power");
    const std::vector<Event> effects = t.all("town-bolt-effects");
    ASSERT_EQ(power.size(), 1u);
    ASSERT_EQ(effects.size(), 3u) << "on at the bone, in his own space, and off again";
    EXPECT_EQ(effects[0].frame, power[0].frame);
    EXPECT_EQ(effects[0].values, (std::vector<std::string>{"PowerUpEffectLevel2@AnimNode"}));
    EXPECT_EQ(effects[1].frame, power[0].frame + 1);
    EXPECT_EQ(effects[1].values, (std::vector<std::string>{"PowerUpEffectLevel2@NONE"}));
    EXPECT_EQ(effects[2].values, (std::vector<std::string>{"-"}));
    EXPECT_GE(effects[2].frame - effects[0].frame, LOOPS * CLIP_FRAMES);
    EXPECT_LE(effects[2].frame - effects[0].frame, LOOPS * CLIP_FRAMES + 2);
    EXPECT_EQ(t.errors.find("no object can be made"), std::string::npos) << t.errors;
    EXPECT_EQ(t.errors.find("Problem with"), std::string::npos) << t.errors;
}

// The length, in frames (60 a second), of an Ogg Vorbis file's sound:
// its last page's granule position (samples) over the rate its
// identification header gives; -1 when the file is not one.
double oggFrames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u32 = [&](std::size_t at)
    {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    };
    const std::size_t id = bytes.find("\x01vorbis");
    const std::size_t last = bytes.rfind("OggS");
    if (id == std::string::npos || last == std::string::npos || id + 16 > bytes.size() || last + 14 > bytes.size())
        return -1.0;
    const std::uint64_t granule = static_cast<std::uint64_t>(u32(last + 10)) << 32 | u32(last + 6);
    const std::uint32_t rate = u32(id + 12);
    return rate ? static_cast<double>(granule) / rate * 60.0 : -1.0;
}

// Past the checkpoint Bolt walks up to the town's guard (TOWNGUARD.SEL:
// its guard always up) and swings at it. Every swing that reaches it is
// parried: the guard tells him so with its place, which sets his knockback
// direction to the guard's place less his own (pointing from him to the
// guard, north up the street), and his state machine takes him from the
// swing into the "Parried" reel (never hurt: the guard strikes nothing),
// which queues his line TOWN_PARRIED (CHARACTERDIALOG.XML's line 3) as a
// voice-over on his own audio. The voice-overs are said one after the
// other, each as long as the line's voice file, the first starting as he
// reels, so the voice is held without a gap for as many lines as he was
// parried.
TEST_F(GalleryTownSession, TheGuardParriesBoltsSwingsAndHeGrumblesHisLineForEach)
{
    const Trace& t = *s_trace;
    const std::vector<Event> checkpoint = t.all("checkpoint");
    ASSERT_EQ(checkpoint.size(), 1u);
    std::vector<int> parried;
    std::string before;
    for (const Event& e : t.all("town-bolt"))
    {
        const std::string& state = e.values.at(0);
        EXPECT_NE(state, "Hurt") << e.frame;
        if (state == "Parried")
        {
            EXPECT_EQ(before, "Attack") << e.frame << ": parried out of his swing";
            parried.push_back(e.frame);
        }
        before = state;
    }
    ASSERT_GE(parried.size(), 1u);
    EXPECT_GT(parried[0], checkpoint[0].frame) << "the guard stands beyond the checkpoint";
    std::size_t atGuard = 0;
    for (const Event& e : t.all("swing"))
        atGuard += e.frame > checkpoint[0].frame ? 1 : 0;
    EXPECT_EQ(atGuard, parried.size()) << "every swing at the guard parried";

    // Each parry sets the direction as its swing lands, on the frame he
    // reels or the one before; the first from the guard's own spot (later
    // blows have pushed it back up the street).
    const std::vector<Event> knockback = t.all("town-knockback");
    ASSERT_GE(knockback.size(), 1u);
    for (const Event& e : knockback)
    {
        EXPECT_TRUE(std::any_of(parried.begin(), parried.end(),
                                [&](int p) { return e.frame >= p - 1 && e.frame <= p; }))
            << e.frame << ": no blow but the parries sets it";
    }
    const Event& first = knockback.front();
    EXPECT_LE(first.frame, parried[0]);
    EXPECT_NEAR(first.number(0), gallerytown::GUARD.x - first.number(3), 0.01f);
    EXPECT_NEAR(first.number(1), gallerytown::GUARD.y - first.number(4), 0.01f);
    EXPECT_GT(first.number(1), 0.0f) << "north, from Bolt to the guard";

    // The line's voice, built from its text by the disc's build.
    const char* disc = std::getenv("QUORVEL_BUILT_DISC");
    ASSERT_NE(disc, nullptr);
    const double line = oggFrames(std::string(disc) + "/GAMEDATA/LANGUAGE/ENGLISH/DIALOG/0003.OGG");
    ASSERT_GT(line, 10.0) << "the line is spoken";
    const std::vector<Event> voice = t.all("town-voice");
    ASSERT_GE(voice.size(), 2u);
    EXPECT_EQ(voice.front().values.at(0), "1") << "primed at once";
    EXPECT_GE(voice.front().frame, parried[0]);
    EXPECT_LE(voice.front().frame, parried[0] + 1);
    // A line ends where the queue behind it shortens (the next one taking
    // the stream in the same frame) or the stream goes; held throughout.
    std::vector<int> bounds = {voice.front().frame};
    for (std::size_t i = 1; i < voice.size(); ++i)
    {
        if (voice[i].number(1) < voice[i - 1].number(1) || voice[i].values.at(0) == "0")
            bounds.push_back(voice[i].frame);
        if (i + 1 < voice.size())
        {
            EXPECT_EQ(voice[i].values.at(0), "1") << voice[i].frame;
        }
    }
    EXPECT_EQ(voice.back().values, (std::vector<std::string>{"0", "0", "-1"}));
    ASSERT_EQ(bounds.size(), parried.size() + 1) << "one line a parry";
    // Each line is started once primed: its stream plays (state 2).
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
    {
        EXPECT_TRUE(std::any_of(voice.begin(), voice.end(), [&](const Event& e)
                                { return e.frame >= bounds[i] && e.frame < bounds[i + 1] && e.values.at(2) == "2"; }))
            << "line " << i << " plays";
    }
    // Each held from its priming to its end: the sound's length, with the
    // frames a stream takes to prime from the disc and to play out of the
    // output's buffer.
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
    {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_GE(bounds[i + 1] - bounds[i], line);
        EXPECT_LE(bounds[i + 1] - bounds[i], line + 24.0);
        EXPECT_NEAR(bounds[i + 1] - bounds[i], bounds[1] - bounds[0], 1.0) << "the same line each time";
    }
    const std::vector<Event> exit = t.all("exit");
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_GT(exit[0].frame, voice.back().frame) << "every line said before the session ends";
}

TEST_F(GalleryTownSession, PicturesAndStateAtExitAreTheGoldenOnes)
{
    expectGoldenRows(LOG, *s_folder, *s_trace);
}
} // namespace galleryTown
