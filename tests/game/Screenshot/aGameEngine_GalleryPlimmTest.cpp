// The pickups gallery (act G16PLIMM, tools/level/gallery_plimm.h) in its
// recorded session, data/replays/g16plimm.qvil, made by `demoplan gallery
// OUT --act=G16PLIMM` (tools/demoplan/galleryroute.cpp): a new campaign
// goes through the story's menus (Easy chosen) to the level select and the
// act. Its one player has two characters (LEVELS.XML): Plimm plays first,
// Kestrum waits. Plimm walks north over the hot patch and the pickups in
// their order (health, invincibility, mega damage), beats the grunt under
// mega damage, takes the money bag and the skin, and stands while the
// mega damage runs out; the swap button (-) brings Kestrum in, who walks
// onto the spare health at full health and leaves it lying; swapped back,
// Plimm takes it.
// The log is traced once, with its sound, for all the cases here. Every
// expected value is worked out from the heroes' types (ZHEROES/Plimm.DDF,
// Kestrum.DDF on Bolt.DDF), the pickups the level derives (their values in
// gallery_plimm.h), the hot patch (PROPS_DAMAGEZONE.DDF), the grunt
// (GRUNT.DDF, its health in gallery_plimm.h), Bolt's swing and its
// mega-damage multiplier (BOLT.ADF), the level's PICKUP cue
// (data/audio/LEVEL-sounds.txt) and the swap's rules.
// The log's pictures and state at exit are checked here, not in the golden
// table, which the sanitizer build would replay.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_ActSession.h"
#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/anim/actorlooks.h"

// Named: the unity build compiles the replay tests together.
namespace galleryPlimm
{
const char* const LOG = "g16plimm.qvil";

// The act is played on Easy, where a hero's health is its type's maximum
// health times Bolt.DDF's easyHealthMultiplier, 0.5, and so is what a health
// pickup heals: Plimm's 80 (Plimm.DDF) and Kestrum's 110 (Kestrum.DDF).
constexpr float EASY = 0.5f, PLIMM_HEALTH = 80.0f * EASY, KESTRUM_HEALTH = 110.0f * EASY;
// The hot patch's one blow; a health pickup's value (gallery_plimm.h).
constexpr float HOT_PATCH = 5.0f, HEALTH_VALUE = 4.0f;
constexpr float PLIMM_HURT = PLIMM_HEALTH - HOT_PATCH, PLIMM_HEALED = PLIMM_HURT + HEALTH_VALUE * EASY;
// The invincibility's and the mega damage's seconds, in frames of 1/60 s.
constexpr int INVINCIBLE_FRAMES = 3 * 60, MEGA_FRAMES = 4 * 60;
// The grunt: 80 (gallery_plimm.h) times LVLAVATAR.DDF's easyHealthMultiplier;
// Bolt's swing deals 10, twice that under mega damage (BOLT.ADF).
constexpr float GRUNT_HEALTH = 80.0f * 0.5f, SWING = 10.0f, MEGA_MULTIPLIER = 2.0f;
// A swap waits two seconds (120 frames) after the last.
constexpr int COOLDOWN_FRAMES = 120;
const char* const PLIMM = "Plimm1";
const char* const KESTRUM = "Kestrum2";

// The sound: 32 kHz, 60 frames a second; a new game's effects volume 0.7.
// PICKUP's first note: 1,047 Hz, amplitude 5,000, 50 ms (1,600 samples).
constexpr double FRAME_SAMPLES = 32000.0 / 60.0, EFFECTS = 0.7;
constexpr double PICKUP_HERTZ = 1047.0, PICKUP_AMPLITUDE = 5000.0, PICKUP_SAMPLES = 1600.0;

struct tPicture
{
    int frame;
    std::uint64_t hash;
    const char* shows;
};
const tPicture PICTURES[] = {
    {1610, 0x49f8c88dc44adfcfull,
     "Plimm (Bolt's body in white, a magenta hat) from behind at his first blow on the grunt under mega "
     "damage, its green head just over his; "
     "the yellow money bag and spare health beyond, the platforms either side, the health bar top left full "
     "but for a sliver (37 of 40)"},
    {1789, 0xde03ef298d733400ull,
     "Plimm (white, magenta hat) by the north wall, the beaten grunt lying behind him, the spare health to "
     "his right; top right "
     "the coin icon with 1000 (one coin), at the bottom \"Skin collected!\""},
    {2099, 0x4bd6e538c81fd60aull,
     "Plimm (white) back, standing on the spare health (a yellow sliver at his feet) by the east side; the "
     "health "
     "bar nearly full (39 of 40)"},
};
constexpr std::uint64_t STATE_AT_EXIT = 0x0b80a0a767bda529ull;

// The frame the act's first swap brings Kestrum in, for the first time, and
// the pictures after it: from the second that shows the swap's frame (a
// picture shows the frame drawn three before it; on the first Plimm is gone
// and Kestrum is drawn, but black, unlit: a silhouette for that one frame,
// which these pictures do not yet hold against) through the next ten.
constexpr int KESTRUM_IN = 1858;
const std::uint64_t AFTER_FIRST_SWAP[] = {KESTRUM_IN + 4, KESTRUM_IN + 5, KESTRUM_IN + 6,  KESTRUM_IN + 7,
                                          KESTRUM_IN + 8, KESTRUM_IN + 10, KESTRUM_IN + 12, KESTRUM_IN + 14};

class GalleryPlimmSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_plimm");
        std::vector<std::uint64_t> frames;
        for (const tPicture& p : PICTURES)
            frames.push_back(static_cast<std::uint64_t>(p.frame));
        frames.insert(frames.end(), std::begin(AFTER_FIRST_SWAP), std::end(AFTER_FIRST_SWAP));
        std::vector<std::string> args = shotArgs(frames, s_folder->path(), "plimm-");
        args.push_back("--audio-wav=" + (*s_folder / "plimm.wav"));
        s_trace = std::make_unique<Trace>(trace(LOG, *s_folder, "trace", args));
        s_sound = std::make_unique<TracedSound>(TracedSound::read(*s_folder / "plimm.wav", *s_trace));
    }
    static void TearDownTestSuite()
    {
        s_sound.reset();
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override
    {
        ASSERT_EQ(s_trace->status, 0) << s_trace->errors;
        ASSERT_EQ(s_trace->all("hero-in").size(), 3u) << "Plimm, Kestrum, Plimm again";
    }
    // The frame a pickup went: the object is gone on the frame after the
    // one in which it was taken.
    static int takenFrame(const std::string& name)
    {
        for (const Event& e : s_trace->all("pickup-taken"))
            if (e.values.at(0) == name)
                return e.frame - 1;
        return -1;
    }
    // The last value of an event at or before a frame.
    static std::string valueAt(const std::string& what, int frame, const std::string& none = "")
    {
        std::string value = none;
        for (const Event& e : s_trace->all(what))
            if (e.frame <= frame)
                value = e.values.at(0);
        return value;
    }
    // PICKUP's first note heard from a frame before to eleven after.
    static double pickupNote(int frame) { return s_sound->toneBoth(frame - 1, frame + 11, PICKUP_HERTZ); }
    static double pickupNoteExpected() { return PICKUP_AMPLITUDE * EFFECTS * PICKUP_SAMPLES / (12 * FRAME_SAMPLES); }

    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
    static std::unique_ptr<TracedSound> s_sound;
};
std::unique_ptr<kTestTempFolder> GalleryPlimmSession::s_folder;
std::unique_ptr<Trace> GalleryPlimmSession::s_trace;
std::unique_ptr<TracedSound> GalleryPlimmSession::s_sound;

// hero-in: NAME TYPE X Y Z HEALTH MAX OUT ...
enum
{
    NAME,
    TYPE,
    X,
    Y,
    Z,
    HEALTH,
    MAX,
    OUT
};

// The act's one player plays Plimm first; each press of the swap button
// brings in the waiting hero as his own class, with the health he left
// with: Plimm waits with what the hot patch and the health pickup left him.
TEST_F(GalleryPlimmSession, TheSwapButtonTradesPlimmAndKestrumEachWithHisHealth)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    const std::vector<Event> waiting = s_trace->all("hero-waiting");
    ASSERT_EQ(waiting.size(), in.size());
    const struct
    {
        const char *name, *type, *out;
        float health, maximum;
        const char* waiter;
        float waiterHealth, waiterMaximum;
    } EXPECTED[] = {
        {PLIMM, "aPlimm", "-", PLIMM_HEALTH, PLIMM_HEALTH, KESTRUM, KESTRUM_HEALTH, KESTRUM_HEALTH},
        {KESTRUM, "aKestrum", PLIMM, KESTRUM_HEALTH, KESTRUM_HEALTH, PLIMM, PLIMM_HEALED, PLIMM_HEALTH},
        {PLIMM, "aPlimm", KESTRUM, PLIMM_HEALED, PLIMM_HEALTH, KESTRUM, KESTRUM_HEALTH, KESTRUM_HEALTH},
    };
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(in[i].values.at(NAME), EXPECTED[i].name);
        EXPECT_EQ(in[i].values.at(TYPE), EXPECTED[i].type);
        EXPECT_EQ(in[i].values.at(OUT), EXPECTED[i].out);
        EXPECT_FLOAT_EQ(in[i].number(HEALTH), EXPECTED[i].health);
        EXPECT_FLOAT_EQ(in[i].number(MAX), EXPECTED[i].maximum);
        EXPECT_EQ(waiting[i].frame, in[i].frame);
        ASSERT_EQ(waiting[i].values.size(), 3u);
        EXPECT_EQ(waiting[i].values[0], EXPECTED[i].waiter);
        EXPECT_FLOAT_EQ(waiting[i].number(1), EXPECTED[i].waiterHealth);
        EXPECT_FLOAT_EQ(waiting[i].number(2), EXPECTED[i].waiterMaximum);
    }
    EXPECT_GE(in[2].frame - in[1].frame, COOLDOWN_FRAMES);
}

// Kestrum, who waits from the act's start, is drawn from the picture
// after the first swap on, lit in his own teal and inside the picture: seen
// whole he covers over a thousand pixels of his hue.
TEST_F(GalleryPlimmSession, AfterTheFirstSwapKestrumIsDrawnInViewAtOnce)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    ASSERT_EQ(in[1].values.at(0), "Kestrum2");
    ASSERT_EQ(in[1].frame, KESTRUM_IN);
    const actorlooks::tLook* const kestrum = actorlooks::find("KESTRUM");
    ASSERT_TRUE(kestrum);
    expectHeroDrawnInPictures(s_folder->path(), "plimm-",
                              std::vector<std::uint64_t>(std::begin(AFTER_FIRST_SWAP), std::end(AFTER_FIRST_SWAP)),
                              kestrum->colour.r, kestrum->colour.g, kestrum->colour.b, 1000, "Kestrum");
}

// A health pickup heals its value times the difficulty's multiplier, and
// sounds Plimm's pickup cue; Kestrum at full health leaves the spare one
// lying (no healing, no cue), and Plimm, hurt, takes it.
TEST_F(GalleryPlimmSession, AHealthPickupHealsAHurtHeroItsValueTimesTheMultiplier)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    const int health = takenFrame("Health"), spare = takenFrame("HealthSpare");
    ASSERT_GT(health, 0);
    ASSERT_GT(spare, 0);
    // The hot patch's blow came before the health, which healed at once.
    EXPECT_FLOAT_EQ(std::stof(valueAt("bolt-health", health - 1)), PLIMM_HURT);
    EXPECT_FLOAT_EQ(std::stof(valueAt("bolt-health", health)), PLIMM_HEALED);
    // The spare lay while Kestrum played, and went to Plimm back.
    EXPECT_GT(spare, in[2].frame);
    EXPECT_FLOAT_EQ(std::stof(valueAt("bolt-health", spare - 1)), PLIMM_HEALED);
    EXPECT_FLOAT_EQ(std::stof(valueAt("bolt-health", spare)), std::min(PLIMM_HEALED + HEALTH_VALUE * EASY, PLIMM_HEALTH));
    const double expected = pickupNoteExpected();
    for (int frame : {health, spare})
        EXPECT_NEAR(pickupNote(frame), expected, expected * 0.3) << frame;
    for (int frame = in[1].frame; frame + 11 < in[2].frame; frame += 6)
        EXPECT_LT(pickupNote(frame), expected * 0.05) << "Kestrum's time, frame " << frame;
}

// The invincibility pickup starts a timer named after it ("Shield") for its
// three seconds; the pickup comes before the hero's tick in its frame, so
// that frame's tick is the first of 180 (one more when the float steps
// leave a sliver).
TEST_F(GalleryPlimmSession, InvincibilityLastsItsThreeSeconds)
{
    const int shield = takenFrame("Shield");
    ASSERT_GT(shield, 0);
    int start = -1, end = -1;
    for (const Event& e : s_trace->all("hero-invincible"))
        if (start < 0 && e.values.at(0) == "Shield")
            start = e.frame;
        else if (start >= 0 && end < 0)
        {
            end = e.frame;
            EXPECT_EQ(e.values.at(0), "-");
        }
    EXPECT_EQ(start, shield);
    EXPECT_GE(end - start, INVINCIBLE_FRAMES - 1);
    EXPECT_LE(end - start, INVINCIBLE_FRAMES);
}

// Mega damage: four seconds (already ticked once in its frame), in which
// each of Plimm's swings strikes the grunt for twice its damage, so that
// two beat it; then it runs out.
TEST_F(GalleryPlimmSession, MegaDamageDoublesTheSwingForItsFourSeconds)
{
    const int mega = takenFrame("Mega");
    ASSERT_GT(mega, 0);
    const std::vector<Event> times = s_trace->all("hero-mega-damage");
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0].frame, mega);
    EXPECT_NEAR(times[0].number(0), MEGA_FRAMES / 60.0f - 1.0f / 60.0f, 1e-4f);
    EXPECT_FLOAT_EQ(times[1].number(0), 0.0f);
    EXPECT_GE(times[1].frame - mega, MEGA_FRAMES - 1);
    EXPECT_LE(times[1].frame - mega, MEGA_FRAMES);
    std::vector<Event> blows;
    for (const Event& e : s_trace->all("grunt-health"))
        if (e.values.size() > 1)
            blows.push_back(e);
    ASSERT_EQ(blows.size(), static_cast<std::size_t>(GRUNT_HEALTH / (SWING * MEGA_MULTIPLIER)));
    float health = GRUNT_HEALTH;
    for (const Event& blow : blows)
    {
        SCOPED_TRACE(blow.frame);
        EXPECT_GT(blow.frame, mega);
        EXPECT_LT(blow.frame, times[1].frame);
        health -= SWING * MEGA_MULTIPLIER;
        EXPECT_FLOAT_EQ(blow.number(0), health);
    }
    EXPECT_FALSE(s_trace->all("grunt-gone").empty());
}

// The money bag puts one coin in the bank (its value of 5 unused) and
// sounds the coin's cue; the skin is the campaign's, named by the pickup,
// and the HUD says so; it has no cue.
TEST_F(GalleryPlimmSession, TheMoneyBagBanksOneCoinAndTheSkinJoinsTheCampaign)
{
    const int bag = takenFrame("MoneyBag"), skin = takenFrame("Skin");
    ASSERT_GT(bag, 0);
    ASSERT_GT(skin, 0);
    const std::vector<Event> coins = s_trace->all("coins");
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0].frame, bag);
    EXPECT_EQ(coins[0].values.at(0), "1");
    const std::vector<Event> skins = s_trace->all("skins");
    ASSERT_EQ(skins.size(), 2u);
    EXPECT_EQ(skins[0].values.at(0), "0");
    EXPECT_EQ(skins[1].frame, skin);
    EXPECT_EQ(skins[1].values.at(0), "1");
    EXPECT_EQ(skins[1].values.at(1), "PlimmGold");
    // The HUD's coin icon shows the bank times 1000 from the bag on; the
    // skin's text from the skin on.
    int coinShown = -1, skinSaid = -1;
    for (const Event& e : s_trace->all("hud"))
    {
        std::string line;
        for (const std::string& v : e.values)
            line += " " + v;
        if (coinShown < 0 && line.find(" icon coin 1000") != std::string::npos)
            coinShown = e.frame;
        if (skinSaid < 0 && line.find(" text Skin_collected!") != std::string::npos)
            skinSaid = e.frame;
    }
    EXPECT_EQ(coinShown, bag);
    EXPECT_EQ(skinSaid, skin);
    const double expected = pickupNoteExpected();
    EXPECT_NEAR(pickupNote(bag), expected, expected * 0.3);
    EXPECT_LT(pickupNote(skin), expected * 0.05);
}

TEST_F(GalleryPlimmSession, PicturesAndStateAtExitAreTheLookedAtOnes)
{
    for (const tPicture& p : PICTURES)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(s_folder->path(), "plimm-", static_cast<std::uint64_t>(p.frame)), width, height);
        ASSERT_TRUE(width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u) << p.shows << ": no picture";
        EXPECT_EQ(hashText(fnv1a(rgb)), hashText(p.hash))
            << p.shows << ": look at the picture (--replay-input data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    }
    EXPECT_EQ(hashText(s_trace->state), hashText(STATE_AT_EXIT));
}
} // namespace galleryPlimm
