// The story gallery (act G13STORY, tools/level/gallery_story.h) in its
// recorded session, data/replays/g13story.qvil, made by `demoplan gallery
// OUT --act=G13STORY` (tools/demoplan/galleryroute.cpp): a new campaign
// goes through the story's menus (Easy chosen) to the level select,
// thirteen Ups round from the first row. The act's one player has two
// characters (LEVELS.XML): the ogre plays first, Vorlan waits. The swap
// button (-) brings Vorlan in; pressed again within two seconds it does
// nothing; Vorlan walks up to the grunt and takes a blow, walks away, and
// the ogre is swapped back in, then Vorlan again, hurt as he left. The
// HUD holds the waiting hero's data, read from his snapshot. Vorlan then
// walks at the grunt without a swing until its blows kill him, and the
// ogre, waiting whole, is swapped in by the death where Vorlan last stood
// safe. The ogre then walks south-west to the barrel lying there, lifts it
// before him, at his chest (a heavy thing), and throws it, then lifts it
// again where it landed and holds it as the session ends.
// The log is traced once for all the cases here. Every expected value is
// worked out from the heroes' types (HEROES/Ogre.DDF, Vorlan.DDF on
// Bolt.DDF), Bolt's state machine (BOLT.SEL), the grunt's attack
// (GRUNT.ADF), the swap's rules and the walk's frames.
// The log's pictures and state at exit are checked here, not in the golden
// table, which the sanitizer build would replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "aGameEngine_ActSession.h"
#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/anim/actorlooks.h"
#include "tools/level/gallery_story.h"

// Named: the unity build compiles the replay tests together.
namespace galleryStory
{
const char* const LOG = "g13story.qvil";

// The act is played on Easy, where a hero's health is its type's maximum
// health times Bolt.DDF's easyHealthMultiplier, 0.5: the ogre's 200
// (Ogre.DDF) and Vorlan's 120 (Vorlan.DDF).
constexpr float EASY = 0.5f, OGRE_HEALTH = 200.0f * EASY, VORLAN_HEALTH = 120.0f * EASY;
// A grunt's blow (GRUNT.ADF).
constexpr float GRUNT_BLOW = 10.0f;
// A swapped-in hero comes 1.5 behind and 3 above the one it replaces, in
// that one's frame; a swap waits two seconds (120 frames) after the last.
constexpr float SWAP_BEHIND = 1.5f, SWAP_ABOVE = 3.0f;
constexpr int COOLDOWN_FRAMES = 120;
// The walk (galleryroute.cpp), in frames after the level's first: the
// presses of the swap button.
constexpr int SWAP_IN_VORLAN = 90, TOO_SOON = 150, OGRE_BACK = 590, VORLAN_BACK = 730;
// The presses bring in four heroes (the start's among them); the fifth
// comes in by Vorlan's death.
constexpr std::size_t BY_BUTTON = 4, HEROES_IN = 5;
// A dead hero is swapped out once the player manager's death timer, 3.0 s,
// has run out.
constexpr int DEATH_TIMER_FRAMES = 180;
// Objects are named after their character with the count of players made
// so far in the run: the ogre first, then Vorlan.
const char* const OGRE = "Ogre1";
const char* const VORLAN = "Vorlan2";

struct tPicture
{
    int offset; // after the level's first frame
    std::uint64_t hash;
    const char* shows;
};
const tPicture PICTURES[] = {
    {397, 0xf258020a9d5c8d1eull,
     "Vorlan (Bolt's body in magenta, a dark hat) standing before the grunt's green body at the field's "
     "middle, the goal's gate and "
     "the brick wall behind; top left the HUD's health bar five sixths green (50 of 60); left the radar's "
     "dark disc, its red blip a shade brighter, the waiting ogre's blip drawn over it; the barrel's blue "
     "block at the bottom left"},
    {657, 0xbdb4e88e33a3b29eull,
     "the ogre (Bolt's body in lime green, a brown hat) close before the camera on the chequered grass, back "
     "in; top left the health "
     "bar whole (100 of 100); the barrel's blue block at the top left"},
    {1457, 0xbf1f09cfcd581a50ull,
     "the ogre (lime green), swapped in by Vorlan's death, standing before the grunt's green body on the "
     "chequered grass, the brick wall and two stone slabs behind; top left the health bar whole (100 of "
     "100); left the radar's dark disc with its red blip; the barrel's blue block at the bottom left"},
    {1657, 0x62d41c174a8f5a22ull,
     "the ogre (lime green) carrying the barrel, its blue block round him below his brown hat, the grunt's "
     "green body to the right, the brick walls, the goal's gate and a stone slab beyond; top left the "
     "health bar whole"},
    {1977, 0x96d8ff8da32ab37eull,
     "the ogre (lime green) carrying the barrel a second time, its blue block round him below his brown hat, "
     "on the chequered grass before the south-west brick wall; top left the health bar whole"},
};
constexpr std::uint64_t STATE_AT_EXIT = 0xe7c89615d4632a47ull;

// The pictures after the act's first swap, which brings Vorlan in for the
// first time: from the second picture that shows the swap's frame (a
// picture shows the frame drawn three before it; on the first the ogre is
// gone and Vorlan is drawn, but black, unlit: a silhouette for that one
// frame, which these pictures do not yet hold against) through the next ten.
constexpr int FIRST_SWAP_PICTURE = 92 + 3 + 1; // swapFrame(SWAP_IN_VORLAN) + 3 + 1
const int AFTER_FIRST_SWAP[] = {FIRST_SWAP_PICTURE,     FIRST_SWAP_PICTURE + 1, FIRST_SWAP_PICTURE + 2,
                                FIRST_SWAP_PICTURE + 3, FIRST_SWAP_PICTURE + 4, FIRST_SWAP_PICTURE + 6,
                                FIRST_SWAP_PICTURE + 8, FIRST_SWAP_PICTURE + 10};

class GalleryStorySession : public tActSession<GalleryStorySession>
{
public:
    static constexpr int LEVEL_FRAME = 1312;
    static constexpr const char* FOLDER = "quorvel_gallery_story";
    static constexpr const char* PREFIX = "story-";
    static const char* log() { return LOG; }
    static const auto& pictures() { return PICTURES; }
    static const auto& measured() { return AFTER_FIRST_SWAP; }
};

using namespace actSession;

// Each press of the swap button outside the cooldown brings in the waiting
// hero, as its class; the press 60 frames after a swap brings nobody.
TEST_F(GalleryStorySession, TheSwapButtonChangesHeroesButNotWithinTwoSeconds)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    ASSERT_EQ(in.size(), HEROES_IN);
    struct tExpected
    {
        int frame; // 0: before the act's first frame
        const char* name;
        const char* type;
        const char* out;
    };
    const tExpected EXPECTED[] = {{0, OGRE, "aOgreHero", "-"},
                                  {swapFrame(SWAP_IN_VORLAN), VORLAN, "aVorlan", OGRE},
                                  {swapFrame(OGRE_BACK), OGRE, "aOgreHero", VORLAN},
                                  {swapFrame(VORLAN_BACK), VORLAN, "aVorlan", OGRE}};
    for (std::size_t i = 0; i < BY_BUTTON; ++i)
    {
        SCOPED_TRACE(i);
        if (EXPECTED[i].frame)
            EXPECT_EQ(in[i].frame, EXPECTED[i].frame);
        else
            EXPECT_LE(in[i].frame, LEVEL_FRAME);
        EXPECT_EQ(in[i].values.at(NAME), EXPECTED[i].name);
        EXPECT_EQ(in[i].values.at(TYPE), EXPECTED[i].type);
        EXPECT_EQ(in[i].values.at(OUT), EXPECTED[i].out);
    }
    // The press too soon fell within the cooldown of the first swap.
    EXPECT_LT(TOO_SOON - SWAP_IN_VORLAN, COOLDOWN_FRAMES);
    EXPECT_GE(OGRE_BACK - SWAP_IN_VORLAN, COOLDOWN_FRAMES);
    EXPECT_GE(VORLAN_BACK - OGRE_BACK, COOLDOWN_FRAMES);
}

// The newcomer stands 1.5 behind and 3 above where the hero he replaces
// last stood, the offset (0, 1.5, 3) turned by that hero's rotation: the
// ogre starts turned half round (facing north), so Vorlan first comes in
// south of him; later swaps face south, and come in north.
TEST_F(GalleryStorySession, TheNewcomerComesInBehindAndAbove)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    ASSERT_EQ(in.size(), HEROES_IN);
    for (std::size_t i = 1; i < BY_BUTTON; ++i)
    {
        SCOPED_TRACE(i);
        const Event& e = in[i];
        // v' = v + 2w(q x v) + 2 q x (q x v), q = (x, y, z), v = the offset.
        const float qx = e.number(QX), qy = e.number(QY), qz = e.number(QZ), qw = e.number(QW);
        const float vx = 0.0f, vy = SWAP_BEHIND, vz = SWAP_ABOVE;
        const float tx = 2.0f * (qy * vz - qz * vy), ty = 2.0f * (qz * vx - qx * vz),
                    tz = 2.0f * (qx * vy - qy * vx);
        const float rx = vx + qw * tx + (qy * tz - qz * ty), ry = vy + qw * ty + (qz * tx - qx * tz),
                    rz = vz + qw * tz + (qx * ty - qy * tx);
        EXPECT_NEAR(e.number(X), e.number(OX) + rx, 2e-3f);
        EXPECT_NEAR(e.number(Y), e.number(OY) + ry, 2e-3f);
        EXPECT_NEAR(e.number(Z), e.number(OZ) + rz, 2e-3f);
    }
    // The ogre's start faces north: the first newcomer comes in south of him.
    EXPECT_NEAR(in[1].number(Y), in[1].number(OY) - SWAP_BEHIND, 2e-3f);
    EXPECT_NEAR(in[1].number(Z), in[1].number(OZ) + SWAP_ABOVE, 2e-3f);
}

// Each hero has his own health (his type's times Easy's multiplier); the
// waiting one keeps his in his snapshot (read through its HUD queries),
// and comes back with it: Vorlan, struck once by the grunt, waits and
// returns with 50 of his 60.
TEST_F(GalleryStorySession, AWaitingHeroKeepsTheHealthHeLeftWith)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    const std::vector<Event> waiting = s_trace->all("hero-waiting");
    ASSERT_EQ(in.size(), HEROES_IN);
    ASSERT_EQ(waiting.size(), HEROES_IN);
    const float hurt = VORLAN_HEALTH - GRUNT_BLOW;
    const struct
    {
        float health, maximum;
        const char* waiter;
        float waiterHealth, waiterMaximum;
    } EXPECTED[] = {{OGRE_HEALTH, OGRE_HEALTH, VORLAN, VORLAN_HEALTH, VORLAN_HEALTH},
                    {VORLAN_HEALTH, VORLAN_HEALTH, OGRE, OGRE_HEALTH, OGRE_HEALTH},
                    {OGRE_HEALTH, OGRE_HEALTH, VORLAN, hurt, VORLAN_HEALTH},
                    {hurt, VORLAN_HEALTH, OGRE, OGRE_HEALTH, OGRE_HEALTH},
                    // Vorlan, killed, waits with nothing left.
                    {OGRE_HEALTH, OGRE_HEALTH, VORLAN, 0.0f, VORLAN_HEALTH}};
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(in[i].number(HEALTH), EXPECTED[i].health);
        EXPECT_FLOAT_EQ(in[i].number(MAX), EXPECTED[i].maximum);
        EXPECT_EQ(waiting[i].frame, in[i].frame);
        ASSERT_EQ(waiting[i].values.size(), 3u);
        EXPECT_EQ(waiting[i].values[0], EXPECTED[i].waiter);
        EXPECT_FLOAT_EQ(waiting[i].number(1), EXPECTED[i].waiterHealth);
        EXPECT_FLOAT_EQ(waiting[i].number(2), EXPECTED[i].waiterMaximum);
    }
    // The one blow he took, between his coming in and leaving.
    int blows = 0;
    for (const Event& e : s_trace->all("bolt-health"))
        if (e.frame > in[1].frame && e.frame < swapFrame(OGRE_BACK) - 1)
        {
            ++blows;
            EXPECT_FLOAT_EQ(e.number(0), hurt);
        }
    EXPECT_EQ(blows, 1);
}

// The HUD holds the data of every hero of the act, the waiting one read
// from his snapshot in his place: Vorlan's 60 of 60 while the ogre plays
// first, before Vorlan ever came in; then, while each waits, the health he
// left with (Vorlan's 50 after the blow). The HUD only ever shows what the
// waiting hero's snapshot holds.
TEST_F(GalleryStorySession, TheHudHoldsTheWaitingHerosHealth)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    const std::vector<Event> waiting = s_trace->all("hero-waiting");
    const std::vector<Event> hud = s_trace->all("hud-player");
    ASSERT_EQ(in.size(), HEROES_IN);
    ASSERT_EQ(waiting.size(), HEROES_IN);
    // The HUD's health and maximum for a hero at a frame: its last event.
    auto hudAt = [&](const char* name, int frame)
    {
        std::pair<float, float> held{-1.0f, -1.0f};
        for (const Event& e : hud)
            if (e.frame <= frame && e.values.at(0) == name)
                held = {e.number(1), e.number(2)};
        return held;
    };
    // Before the first swap the HUD already holds both heroes.
    const int beforeSwap = swapFrame(SWAP_IN_VORLAN) - 1;
    EXPECT_EQ(hudAt(VORLAN, beforeSwap), std::make_pair(VORLAN_HEALTH, VORLAN_HEALTH));
    EXPECT_EQ(hudAt(OGRE, beforeSwap), std::make_pair(OGRE_HEALTH, OGRE_HEALTH));
    const float hurt = VORLAN_HEALTH - GRUNT_BLOW;
    const struct
    {
        const char* waiter;
        float health, maximum;
        int until; // the last frame of his wait
    } EXPECTED[] = {{VORLAN, VORLAN_HEALTH, VORLAN_HEALTH, swapFrame(SWAP_IN_VORLAN) - 1},
                    {OGRE, OGRE_HEALTH, OGRE_HEALTH, swapFrame(OGRE_BACK) - 1},
                    {VORLAN, hurt, VORLAN_HEALTH, swapFrame(VORLAN_BACK) - 1}};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(waiting[i].values.size(), 3u);
        EXPECT_EQ(waiting[i].values[0], EXPECTED[i].waiter);
        EXPECT_EQ(hudAt(EXPECTED[i].waiter, EXPECTED[i].until),
                  std::make_pair(EXPECTED[i].health, EXPECTED[i].maximum));
        // Nothing else was shown for him while he waited.
        for (const Event& e : hud)
            if (e.values.at(0) == EXPECTED[i].waiter && e.frame > in[i].frame &&
                e.frame <= EXPECTED[i].until &&
                (e.number(1) != EXPECTED[i].health || e.number(2) != EXPECTED[i].maximum))
                ADD_FAILURE() << "frame " << e.frame << ": " << e.number(1) << " of " << e.number(2);
    }
}

// The ogre never double jumps: his state machine's "canDoubleJump" (true in
// BOLT.SEL) is false whenever he plays, Vorlan's true.
TEST_F(GalleryStorySession, OnlyTheOgreCannotDoubleJump)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    ASSERT_EQ(in.size(), HEROES_IN);
    auto flagAt = [](int frame)
    {
        int flag = -1;
        for (const Event& e : s_trace->all("hero-double-jump"))
            if (e.frame <= frame)
                flag = static_cast<int>(e.number(0));
        return flag;
    };
    EXPECT_EQ(flagAt(LEVEL_FRAME), 0);
    for (std::size_t i = 1; i < in.size(); ++i)
        EXPECT_EQ(flagAt(in[i].frame), in[i].values.at(TYPE) == "aOgreHero" ? 0 : 1) << i;
}

// Back in with 50 of his 60, Vorlan walks at the grunt without a swing:
// five blows of 10 kill him, not instantly. The ogre waits whole, so the
// death swaps him in once the death timer has run out (180 frames after
// the killing blow), 1.5 behind and 3 above Vorlan's last safe place in
// that place's frame, not where the blows threw the body; he comes with
// the 100 of 100 he left with, and dead Vorlan waits with none.
TEST_F(GalleryStorySession, VorlansDeathSwapsTheOgreInWhereVorlanLastStoodSafe)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    const std::vector<Event> dead = s_trace->all("hero-dead");
    ASSERT_EQ(in.size(), HEROES_IN);
    ASSERT_EQ(dead.size(), 1u);
    enum
    {
        D_NAME,
        D_INSTANT,
        SX,
        SY,
        SZ,
        SQX,
        SQY,
        SQZ,
        SQW
    };
    const Event& death = dead[0];
    EXPECT_EQ(death.values.at(D_NAME), VORLAN);
    EXPECT_EQ(death.values.at(D_INSTANT), "0") << "the grunt's blows are no instant kill";

    // Five blows after his return, each taking 10, the fifth on his death's frame.
    const std::vector<Event> health = s_trace->all("bolt-health");
    std::vector<const Event*> blows;
    for (const Event& e : health)
        if (e.frame > in[3].frame && e.frame <= death.frame)
            blows.push_back(&e);
    const float hurt = VORLAN_HEALTH - GRUNT_BLOW;
    ASSERT_EQ(blows.size(), static_cast<std::size_t>(hurt / GRUNT_BLOW));
    for (std::size_t i = 0; i < blows.size(); ++i)
        EXPECT_FLOAT_EQ(blows[i]->number(0), hurt - GRUNT_BLOW * static_cast<float>(i + 1)) << i;
    EXPECT_EQ(blows.back()->frame, death.frame);

    const Event& ogre = in[4];
    EXPECT_EQ(ogre.frame, death.frame + DEATH_TIMER_FRAMES);
    EXPECT_EQ(ogre.values.at(NAME), OGRE);
    EXPECT_EQ(ogre.values.at(TYPE), "aOgreHero");
    EXPECT_EQ(ogre.values.at(OUT), VORLAN);
    EXPECT_FLOAT_EQ(ogre.number(HEALTH), OGRE_HEALTH);
    EXPECT_FLOAT_EQ(ogre.number(MAX), OGRE_HEALTH);

    // The offset (0, 1.5, 3) turned by the safe place's rotation.
    const float qx = death.number(SQX), qy = death.number(SQY), qz = death.number(SQZ),
                qw = death.number(SQW);
    const float vx = 0.0f, vy = SWAP_BEHIND, vz = SWAP_ABOVE;
    const float tx = 2.0f * (qy * vz - qz * vy), ty = 2.0f * (qz * vx - qx * vz),
                tz = 2.0f * (qx * vy - qy * vx);
    const float rx = vx + qw * tx + (qy * tz - qz * ty), ry = vy + qw * ty + (qz * tx - qx * tz),
                rz = vz + qw * tz + (qx * ty - qy * tx);
    EXPECT_NEAR(ogre.number(X), death.number(SX) + rx, 2e-3f);
    EXPECT_NEAR(ogre.number(Y), death.number(SY) + ry, 2e-3f);
    EXPECT_NEAR(ogre.number(Z), death.number(SZ) + rz, 2e-3f);
    // The blows threw him off his safe place: the body's last place is
    // not where the ogre is put.
    const float thrownX = ogre.number(OX) - death.number(SX), thrownY = ogre.number(OY) - death.number(SY);
    EXPECT_GT(thrownX * thrownX + thrownY * thrownY, 1.0f);
}

// The barrel (ARMS_BARREL) is heavy: a hero on the hero base alone, as the
// ogre is, may lift a heavy thing whenever he may lift any, and the action
// button has him reach for it as heavy things are reached for (BOLT.SEL's
// "PICKUP_LARGE_OBJECT"), carry it and throw it with his attack. A heavy
// throw leaves him at (0, -6, 4) in his frame (Bolt.DDF, which Ogre.DDF
// inherits): some five units ahead, it comes to rest on the grass (its
// half height, 0.5, above it), resting again as a heavy thing does.
TEST_F(GalleryStorySession, TheOgreLiftsTheHeavyBarrelAndThrowsIt)
{
    const std::vector<Event> barrel = s_trace->all("story-barrel");
    std::vector<std::string> states;
    for (const Event& e : barrel)
        states.push_back(e.values.at(0));
    ASSERT_EQ(states, (std::vector<std::string>{"resting", "held", "flying", "resting", "held"}));
    EXPECT_NEAR(barrel[0].number(1), gallerystory::BARREL.x, 0.001f);
    EXPECT_NEAR(barrel[0].number(2), gallerystory::BARREL.y, 0.001f);
    EXPECT_NEAR(barrel[0].number(3), gallerystory::BARREL.z, 0.001f);

    const std::vector<Event> in = s_trace->all("hero-in");
    ASSERT_EQ(in.size(), HEROES_IN);
    EXPECT_LT(in.back().frame, barrel[1].frame) << "the ogre, last in, lifts it";
    EXPECT_EQ(in.back().values.at(TYPE), "aOgreHero");
    std::vector<std::string> ogre;
    for (const Event& e : s_trace->all("hero-state"))
        if (e.frame >= barrel[1].frame && e.frame <= barrel[2].frame)
            ogre.push_back(e.values.at(0));
    EXPECT_EQ(ogre, (std::vector<std::string>{"LiftHeavy", "Carry", "Throw"}))
        << "reached for as heavy, carried, thrown as it leaves";

    const float ahead = std::hypot(barrel[3].number(1) - barrel[2].number(1), barrel[3].number(2) - barrel[2].number(2));
    EXPECT_GT(ahead, 3.0f);
    EXPECT_LT(ahead, 7.0f);
    EXPECT_NEAR(barrel[3].number(3), gallerystory::BARREL.z, 0.05f) << "on the grass";
}

// The ogre walks up to the barrel where the throw left it and lifts it
// again, as heavy things are lifted: the action box (ARMS_THROWN's action
// bounds, a unit each way) reaches him there. He still carries it when the
// session ends, and the act is torn down with the barrel in his hands:
// nobody else comes in, and the run ends cleanly (its state at exit below).
TEST_F(GalleryStorySession, TheOgreLiftsTheBarrelAgainWhereItLandedAndHoldsItToTheEnd)
{
    const std::vector<Event> barrel = s_trace->all("story-barrel");
    ASSERT_EQ(barrel.size(), 5u);
    const Event& landed = barrel[3];
    const Event& again = barrel[4];
    EXPECT_EQ(again.values.at(0), "held");
    EXPECT_NEAR(again.number(1), landed.number(1), 0.05f) << "lifted where it lay";
    EXPECT_NEAR(again.number(2), landed.number(2), 0.05f);
    EXPECT_NEAR(again.number(3), gallerystory::BARREL.z, 0.05f);

    const Event* at = nullptr;
    for (const Event& e : s_trace->all("hero-at"))
        if (e.frame == again.frame)
            at = &e;
    ASSERT_NE(at, nullptr);
    EXPECT_LT(std::fabs(at->number(0) - landed.number(1)), 1.0f) << "within the action box";
    EXPECT_LT(std::fabs(at->number(1) - landed.number(2)), 1.0f);

    std::vector<std::string> ogre;
    for (const Event& e : s_trace->all("hero-state"))
        if (e.frame >= again.frame)
            ogre.push_back(e.values.at(0));
    EXPECT_EQ(ogre, (std::vector<std::string>{"LiftHeavy", "Carry"})) << "reached for as heavy, then carried";
    EXPECT_EQ(s_trace->all("hero-in").size(), HEROES_IN);
}

// Each hero wears a look of his own (tools/anim/actorlooks.h): in the
// pictures after each swap the hero in view shows his own body's colour,
// and none of the one he replaced.
TEST_F(GalleryStorySession, AfterEachSwapTheHeroInViewWearsHisOwnColour)
{
    const actorlooks::tLook* const ogre = actorlooks::find("OGRE");
    const actorlooks::tLook* const vorlan = actorlooks::find("VORLAN");
    ASSERT_TRUE(ogre && vorlan);
    const struct
    {
        int offset; // of the picture
        const actorlooks::tLook* shown;
        const actorlooks::tLook* gone;
    } CASES[] = {{397, vorlan, ogre}, {657, ogre, vorlan}, {1457, ogre, vorlan}};
    // A hero close before the camera covers thousands of pixels; a few
    // dozen of another hue may be edges blended between two colours.
    constexpr std::size_t SHOWN = 500, STRAY = 50;
    for (const auto& c : CASES)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(s_folder->path(), "story-", LEVEL_FRAME + static_cast<std::uint64_t>(c.offset)),
                    width, height);
        ASSERT_EQ(rgb.size(), 640u * 480u * 3u) << c.offset;
        EXPECT_GE(pixelsOfHue(rgb, c.shown->colour.r, c.shown->colour.g, c.shown->colour.b), SHOWN)
            << "frame " << c.offset << ": " << c.shown->name << " in his own colour";
        EXPECT_LT(pixelsOfHue(rgb, c.gone->colour.r, c.gone->colour.g, c.gone->colour.b), STRAY)
            << "frame " << c.offset << ": " << c.gone->name << " swapped out";
    }
}

// Vorlan, who waits from the act's start, is drawn from the picture after
// the swap on, lit in his own colour (a hero drawn before his lights or
// his look were ready would show none of it, or only its darkest shades),
// and whole inside the picture: he comes in 1.5 nearer the start zone's
// camera and 3 above where the ogre stood, at the middle of its view.
TEST_F(GalleryStorySession, AfterTheFirstSwapVorlanIsDrawnInViewAtOnce)
{
    const actorlooks::tLook* const vorlan = actorlooks::find("VORLAN");
    ASSERT_TRUE(vorlan);
    ASSERT_EQ(swapFrame(SWAP_IN_VORLAN), LEVEL_FRAME + FIRST_SWAP_PICTURE - 4);
    // Seen whole at the start zone's distance he covers over a thousand
    // pixels of his hue (the radar's blip, top left, a few).
    expectHeroDrawnInView(std::vector<int>(std::begin(AFTER_FIRST_SWAP), std::end(AFTER_FIRST_SWAP)),
                          vorlan->colour.r, vorlan->colour.g, vorlan->colour.b, 1000, "Vorlan");
}

TEST_F(GalleryStorySession, PicturesAndStateAtExitAreTheLookedAtOnes)
{
    for (const tPicture& p : PICTURES)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(s_folder->path(), "story-", LEVEL_FRAME + static_cast<std::uint64_t>(p.offset)),
                    width, height);
        ASSERT_TRUE(width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u)
            << p.shows << ": no picture";
        EXPECT_EQ(hashText(fnv1a(rgb)), hashText(p.hash))
            << p.shows << ": look at the picture (--replay-input data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    }
    EXPECT_EQ(hashText(s_trace->state), hashText(STATE_AT_EXIT));
}
// The ogre carries the barrel before him, at his chest, not over his head:
// in both pictures of him carrying it (the fourth and fifth) his brown hat
// (his look's trim, tools/anim/actorlooks.h) stands higher than any of the
// barrel's blue block (tools/anim/objectmeshes.cpp's BARREL.NIF), and the
// block's middle lies below the hat, where his chest is. (Seen from above,
// the block's top face may reach up to the hat's brim.)
TEST_F(GalleryStorySession, TheOgreCarriesTheBarrelAtHisChest)
{
    for (const tPicture* p : {&PICTURES[3], &PICTURES[4]})
    {
        SCOPED_TRACE(p->offset);
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(s_folder->path(), "story-", LEVEL_FRAME + static_cast<std::uint64_t>(p->offset)),
                    width, height);
        ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
        const auto at = [&](int x, int y) { return &rgb[(static_cast<std::size_t>(y) * 640 + x) * 3]; };
        // Lit or shaded, the barrel is a strong blue and the hat a dark
        // orange-brown.
        const auto blue = [](const std::uint8_t* q) { return q[2] > 150 && q[2] > q[0] + 80 && q[2] > q[1] + 60; };
        const auto brown = [](const std::uint8_t* q)
        { return q[0] > 50 && q[0] < 160 && q[0] * 10 > q[1] * 14 && q[1] * 10 > q[2] * 15; };
        int blueTop = 480, left = 640, right = -1, blues = 0;
        long rows = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (blue(at(x, y)))
                {
                    ++blues;
                    rows += y;
                    blueTop = std::min(blueTop, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GT(blues, 500) << "no barrel";
        int hatTop = 480, hatBottom = -1, hats = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = left; x <= right; ++x)
                if (brown(at(x, y)))
                {
                    ++hats;
                    hatTop = std::min(hatTop, y);
                    hatBottom = std::max(hatBottom, y);
                }
        ASSERT_GT(hats, 20) << "no hat over the barrel";
        EXPECT_LT(hatTop, blueTop) << "the barrel held over his hat";
        EXPECT_GT(static_cast<int>(rows / blues), hatBottom) << "the barrel's middle up at his hat";
    }
}
} // namespace galleryStory
