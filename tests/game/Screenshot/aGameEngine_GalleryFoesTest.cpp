// The foes gallery (act G7FOES, tools/level/gallery_foes.h) in its recorded
// session, data/replays/g7foes.qvil, made by `demoplan gallery OUT
// --act=G7FOES` (tools/demoplan/galleryroute.h): a new campaign on easy goes
// through the story's menus to the level select, seven Ups round from the
// first row, and in the act Bolt walks at each enemy in turn and swings at
// it until it is beaten, but for the living bomb, beside which he stands
// until it bursts; after the tutorial enemy he stands through the gunner's
// first round of shots and its pause, then goes at it. Past the gunner he
// walks north onto the power-ups: two lumps of Veltrium, the cloak, the hot
// patch and three lumps more; last he goes on north at the stooge, stuns it
// with a blow and knocks it flying with the next.
// The log is traced once for all the cases here, with its golden picture.
// The expected values come from the data: Bolt's health on easy is half
// BOLT.DDF's 100, an enemy's half its DDF's "maxHealth"; Bolt's swing takes
// 10 (BOLT.ADF), the enemies' swing 5 (FOES.ADF), the bomb's blast 20
// (FOES_BOMB.ADF), the gunner's shot 2 (FOES_SHOT.DDF) and the hot patch 5
// (PROPS_DAMAGEZONE.DDF).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/level/gallery_foes.h"

// Named: the unity build compiles the replay tests together.
namespace galleryFoes
{
const char* const LOG = "g7foes.qvil";

constexpr float EASY = 0.5f;
constexpr float BOLT_HEALTH = 100.0f * EASY;
constexpr float BOLT_BLOW = 10.0f, FOE_BLOW = 5.0f, BLAST = 20.0f, SHOT = 2.0f;
// FOES_*.DDF: each enemy's "maxHealth", in the gallery's order.
const std::map<std::string, float> MAX_HEALTH = {{"Chaser", 40.0f}, {"Erratic", 40.0f}, {"Flyer", 40.0f},
                                                 {"Big", 60.0f},    {"Ranged", 40.0f},  {"Hybrid", 40.0f},
                                                 {"Bomb", 100.0f},  {"Cop", 40.0f},     {"Tutor", 40.0f},
                                                 {"Gunner", 40.0f}, {"Stooge", 60.0f}};
// FOES_BOMB.DDF's count-down and FOES_BIG.DDF's window, in frames at 60 Hz.
constexpr int COUNT_DOWN_FRAMES = 3 * 60, WINDOW_FRAMES = 3 * 60;
// FOES_TUTOR.DDF: a stun lasts three seconds.
constexpr int STUN_FRAMES = 3 * 60;
// Where a walker stands: its hover height above the ground's top.
constexpr float STANDING = 0.5f;
// FOES_GUNNER.DDF: its gun cools down for half a second after a shot, a
// round lasts a second and a half and the pause after it two seconds; its
// shot (FOES_SHOT.DDF) flies at 10 units a second, and the gunner sees a
// hero from 7 units, so a shot that strikes him does so within 0.7 s.
constexpr int COOL_DOWN_FRAMES = 30, ROUND_FRAMES = 90, PAUSE_FRAMES = 120;
constexpr int SHOTS_A_ROUND = ROUND_FRAMES / COOL_DOWN_FRAMES;
constexpr int SHOT_FLIGHT_FRAMES = 42;
// Its gun is made with -1 rounds: a count no shot lowers.
constexpr int GUNNER_AMMO = -1;
// The power-ups: a lump (VELTRIUM.DDF) gives 10 power points; Bolt's
// levels begin at 10 and 20 points and he carries 30 at most (BOLT.DDF's
// "powerLevelThresholds" and "powerPointCountMaximum"); a blow of 5 or more
// costs him half its damage in points, rounded up, three at most
// ("powerPointLostToHealthLostRatio", "minimumDamageToLoosePowerPoints",
// "maximumPowerPointsLostOnHit"); the cloak hides him for two seconds.
constexpr float PATCH_BLOW = 5.0f;
constexpr int LUMP_POINTS = 10, TOP_POINTS = 30, POINTS_LOST = 3;
constexpr int CLOAK_FRAMES = static_cast<int>(galleryfoes::CLOAK_SECONDS * 60.0f);

// Pictures of the gunner's fight, the power-ups and the flung stooge, late in the log (the
// golden table's replays stop early): each was looked at before its value
// was stored.
struct Picture
{
    std::uint64_t frame;
    std::uint64_t hash;
    const char* shows;
};
const Picture PICTURES[] = {
    {3767, 0x5c640961d8fa2bffull,
     "from high behind Bolt (blue, red hat) walking north-west at the gunner, a green grunt top right "
     "holding the dark gun in its right hand, aimed at him; no coin counter along the top (the foes' kills "
     "throw out no coins); the health bar top left short and green"},
    {3807, 0x6d0ad10e440945a0ull,
     "Bolt walking on at the gunner, which stands small at the top, darkened, the dark gun in its hand; "
     "yellow lumps of Veltrium top right; the health bar top left short"},
    {3990, 0xc5147e787eb2e80bull,
     "Bolt see-through (the cloak hides him) on the west side inside his top power level's yellow block "
     "(PowerUpEffectLevel3, at his origin: the demo actor has no AnimNode bone), his red hat showing on top, the beaten gunner fading olive to his left, "
     "three yellow lumps of Veltrium ahead of him in a row towards the north wall, the goal's gate top "
     "right and below it, by the west platform's grey paving at the right edge, the stooge (a green "
     "grunt); the health bar top left short"},
    {4296, 0xc54c978f45fdf530ull,
     "from high south-east: Bolt (blue, red hat) beyond the west platform's grey paving, his top power "
     "level's yellow block about him, and just past him "
     "the flung stooge, a green grunt in the air on its way north to the goal's turquoise-and-white gate "
     "at the north wall, a small yellow mark above them; the spare lump of Veltrium, which Bolt could not "
     "take, left of the paving; the health bar top left nearly empty, the power bar full and blue"},
    {4312, 0x94527fcc978fef4bull,
     "Bolt in his top power level's yellow block beyond the paving; the stooge after its bounce, tipped over flat (its hips' half turn) by the goal's line under the "
     "gate, the spare lump left of the paving; top left under the bars the combo icon, an orange square with 1 "
     "in orange"},
};

class GalleryFoesSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_foes");
        std::vector<std::string> args = goldenPictureArgs(LOG, *s_folder);
        std::vector<std::uint64_t> frames;
        for (const Picture& p : PICTURES)
            frames.push_back(p.frame);
        const std::vector<std::string> late = shotArgs(frames, s_folder->path(), "foes-");
        args.insert(args.end(), late.begin(), late.end());
        s_trace = std::make_unique<Trace>(trace(LOG, *s_folder, "trace", args));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override { ASSERT_EQ(s_trace->status, 0) << s_trace->errors; }

    // The events of one kind about one foe.
    static std::vector<Event> about(const std::string& what, const std::string& foe)
    {
        // A beaten line's name follows the count.
        const std::size_t at = what == "foe-beaten" ? 1 : 0;
        std::vector<Event> out;
        for (const Event& e : s_trace->all(what))
            if (e.values.size() > at && e.values[at] == foe)
                out.push_back(e);
        return out;
    }
    // The foe's state machine's state on a frame (after the frame's events).
    static std::string stateAt(const std::string& foe, int frame)
    {
        std::string state = "Idle";
        for (const Event& e : about("foe-state", foe))
            if (e.frame <= frame)
                state = e.values.at(1);
        return state;
    }
    static std::set<int> swingFrames()
    {
        std::set<int> frames;
        for (const Event& e : s_trace->all("swing"))
            frames.insert(e.frame);
        return frames;
    }

    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
};
std::unique_ptr<kTestTempFolder> GalleryFoesSession::s_folder;
std::unique_ptr<Trace> GalleryFoesSession::s_trace;

TEST_F(GalleryFoesSession, EveryFoeStandsWhereTheGalleryPlacesItWithItsHealth)
{
    const Trace& t = *s_trace;
    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G7FOES");
    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level[0].values.at(3), "health");
    EXPECT_FLOAT_EQ(level[0].number(4), BOLT_HEALTH) << "Bolt's health on easy";
    const std::vector<Event> foes = t.all("foe");
    ASSERT_EQ(foes.size(), static_cast<std::size_t>(galleryfoes::FOE_COUNT));
    for (int i = 0; i < galleryfoes::FOE_COUNT; ++i)
    {
        const galleryfoes::tFoe& placed = galleryfoes::FOES[i];
        const Event& e = foes[i];
        SCOPED_TRACE(placed.name);
        EXPECT_EQ(e.frame, level[0].frame);
        EXPECT_EQ(e.values.at(0), placed.name);
        EXPECT_NEAR(e.number(1), placed.x, 1e-3f);
        EXPECT_NEAR(e.number(2), placed.y, 1e-3f);
        EXPECT_NEAR(e.number(3), placed.z, 1e-3f);
        EXPECT_FLOAT_EQ(e.number(5), MAX_HEALTH.at(placed.name) * EASY);
        EXPECT_FLOAT_EQ(e.number(6), MAX_HEALTH.at(placed.name) * EASY);
        EXPECT_EQ(e.values.at(7), "Idle") << "no hero within its awareness at the start";
    }
}

// Every blow that hurts a foe is one of Bolt's swings taking its damage,
// and a foe is beaten by the blow that empties its health.
TEST_F(GalleryFoesSession, EachBlowTakesBoltsSwingsDamageAndAllButTheBombAreBeaten)
{
    const std::set<int> swings = swingFrames();
    std::vector<std::string> beaten;
    for (const Event& e : s_trace->all("foe-beaten"))
    {
        beaten.push_back(e.values.at(1));
        EXPECT_EQ(e.number(0), static_cast<float>(beaten.size()));
    }
    // The gallery's order; the bomb bursts unbeaten.
    EXPECT_EQ(beaten, (std::vector<std::string>{"Chaser", "Erratic", "Flyer", "Big", "Ranged", "Hybrid", "Cop",
                                                "Tutor", "Gunner", "Stooge"}));
    for (const std::string& foe : beaten)
    {
        SCOPED_TRACE(foe);
        // Its second blow knocks it flying before its health runs out:
        // TheStoogeStunnedIsKnockedFlyingByTheNextBlow.
        if (foe == "Stooge")
            continue;
        float health = MAX_HEALTH.at(foe) * EASY;
        const std::vector<Event> blows = about("foe-health", foe);
        ASSERT_EQ(blows.size(), static_cast<std::size_t>(health / BOLT_BLOW));
        for (const Event& blow : blows)
        {
            health -= BOLT_BLOW;
            EXPECT_FLOAT_EQ(blow.number(1), health) << "frame " << blow.frame;
            EXPECT_EQ(swings.count(blow.frame), 1u) << "a blow on frame " << blow.frame << " without a swing";
        }
        const std::vector<Event> out = about("foe-beaten", foe);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].frame, blows.back().frame);
    }
    // The beaten leave the level once their death has played (the stooge
    // as it is flung).
    for (const std::string& foe : beaten)
        EXPECT_EQ(about("foe-gone", foe).size(), 1u) << foe;
}

// The gallery shows the fights, not what the draws would give for them:
// the level's kinds of foe throw out no coins when beaten
// (tools/level/gallery_foes.h), so the HUD's coin counter, shown at nothing
// as the act starts, never counts a coin.
TEST_F(GalleryFoesSession, TheBeatenFoesThrowOutNoCoins)
{
    EXPECT_EQ(s_trace->coinCounts(), std::vector<std::string>{"0"});
    EXPECT_EQ(s_trace->all("foe-beaten").size(), 10u);
}

TEST_F(GalleryFoesSession, BoltIsHurtOnlyByTheFoesSwingsTheBombsBlastAndTheGunnersShots)
{
    const std::vector<Event> bursts = about("foe-state", "Bomb");
    int burst = -1;
    for (const Event& e : bursts)
        if (e.values.at(1) == "Burst")
            burst = e.frame;
    ASSERT_NE(burst, -1) << "the bomb never burst";
    const std::vector<Event> shots = about("foe-shot", "Gunner");
    const std::vector<Event> gunnerBeaten = about("foe-beaten", "Gunner");
    ASSERT_EQ(gunnerBeaten.size(), 1u);
    float health = BOLT_HEALTH;
    int blasts = 0, swingsTaken = 0, shotsTaken = 0, patchBlows = 0;
    for (const Event& e : s_trace->all("bolt-health"))
    {
        const float lost = health - e.number(0);
        health = e.number(0);
        // With every foe beaten only the hot patch is left to hurt him.
        if (e.frame > gunnerBeaten[0].frame)
        {
            ++patchBlows;
            EXPECT_FLOAT_EQ(lost, PATCH_BLOW) << "the hot patch, frame " << e.frame;
            continue;
        }
        if (e.frame == burst)
        {
            ++blasts;
            EXPECT_FLOAT_EQ(lost, BLAST) << "the blast, on the bomb's bursting frame";
            continue;
        }
        // A shot strikes him while one of the gunner's shots is in flight.
        bool flying = false;
        for (const Event& shot : shots)
            flying = flying || (shot.frame < e.frame && e.frame - shot.frame <= SHOT_FLIGHT_FRAMES);
        if (flying)
        {
            ++shotsTaken;
            EXPECT_FLOAT_EQ(lost, SHOT) << "a shot, frame " << e.frame;
            continue;
        }
        ++swingsTaken;
        EXPECT_FLOAT_EQ(lost, FOE_BLOW) << "frame " << e.frame;
        // A swing's hit lands as the foe's swing starts.
        bool swinging = false;
        for (const Event& s : s_trace->all("foe-state"))
            swinging = swinging || (s.frame == e.frame && s.values.at(1) == "Swing");
        EXPECT_TRUE(swinging) << "Bolt hurt on frame " << e.frame << " with no foe swinging";
    }
    EXPECT_EQ(blasts, 1);
    EXPECT_EQ(patchBlows, 1) << "one blow however long he stays in it";
    EXPECT_GE(swingsTaken, 1);
    // Standing still in its reach he is struck by its first round.
    EXPECT_GE(shotsTaken, 1);
    EXPECT_GT(health, 0.0f) << "Bolt outlasts the gallery";
}

TEST_F(GalleryFoesSession, TheChaserRunsAtBoltOnceHeIsNear)
{
    const std::vector<Event> states = about("foe-state", "Chaser");
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states[0].values.at(1), "Alert");
    const int alert = states[0].frame;
    const std::vector<Event> blows = about("foe-health", "Chaser");
    ASSERT_FALSE(blows.empty());
    // Standing still until then, it runs south at Bolt (who comes from the
    // start, south of it) before his first blow.
    const galleryfoes::tFoe& placed = galleryfoes::FOES[0];
    float y = placed.y;
    int moves = 0;
    for (const Event& e : about("foe-at", "Chaser"))
    {
        if (e.frame > blows[0].frame)
            break;
        EXPECT_GE(e.frame, alert) << "it moved before it saw Bolt";
        EXPECT_LT(e.number(2), y);
        y = e.number(2);
        ++moves;
    }
    EXPECT_GE(moves, 1);
}

TEST_F(GalleryFoesSession, TheFlyerHangsAboveTheWalkersAndFliesAtBolt)
{
    const galleryfoes::tFoe& placed = galleryfoes::FOES[2];
    ASSERT_STREQ(placed.name, "Flyer");
    const std::vector<Event> beaten = about("foe-beaten", "Flyer");
    ASSERT_EQ(beaten.size(), 1u);
    const std::vector<Event> at = about("foe-at", "Flyer");
    ASSERT_FALSE(at.empty()) << "it never flew";
    // The first place it was seen away from its post is while it is alert,
    // nearer Bolt's way in from the west; aloft it stays above a walker's
    // height until it is beaten.
    EXPECT_NE(stateAt("Flyer", at[0].frame), "Idle");
    EXPECT_LT(at[0].number(1), placed.x);
    for (const Event& e : at)
    {
        if (e.frame <= beaten[0].frame)
        {
            EXPECT_GT(e.number(3), STANDING) << "frame " << e.frame;
        }
    }
}

TEST_F(GalleryFoesSession, TheBigEnemyIsHurtOnlyThroughItsWeakSpot)
{
    const std::vector<Event> blows = about("foe-health", "Big");
    ASSERT_EQ(blows.size(), 3u);
    // The first blow is on its head: it opens ("Open") on the next frame.
    EXPECT_NE(stateAt("Big", blows[0].frame - 1), "Open");
    EXPECT_EQ(stateAt("Big", blows[0].frame + 1), "Open");
    int opened = -1;
    for (const Event& e : about("foe-state", "Big"))
        if (e.values.at(1) == "Open" && opened == -1)
            opened = e.frame;
    // The others land while it is open, within its window.
    for (std::size_t i = 1; i < blows.size(); ++i)
    {
        EXPECT_EQ(stateAt("Big", blows[i].frame - 1), "Open") << "frame " << blows[i].frame;
        EXPECT_LE(blows[i].frame - opened, WINDOW_FRAMES);
    }
    // Beaten while open, it dies its open death.
    EXPECT_EQ(stateAt("Big", blows.back().frame + 1), "OpenDying");
}

TEST_F(GalleryFoesSession, TheErraticEnemyReelsAtBluntBlows)
{
    const std::vector<Event> blows = about("foe-health", "Erratic");
    ASSERT_EQ(blows.size(), 2u);
    EXPECT_EQ(stateAt("Erratic", blows[0].frame + 1), "Reel") << "a blunt blow stuns it";
}

TEST_F(GalleryFoesSession, TheBombBurstsAtTheEndOfItsCountDown)
{
    int alert = -1, burst = -1;
    for (const Event& e : about("foe-state", "Bomb"))
    {
        if (e.values.at(1) == "Alert" && alert == -1)
            alert = e.frame;
        if (e.values.at(1) == "Burst")
            burst = e.frame;
    }
    ASSERT_NE(alert, -1);
    // The fuse is lit on the frame it sees Bolt; the count-down runs out
    // three seconds on, give or take the frame the event is read on.
    EXPECT_GE(burst - alert, COUNT_DOWN_FRAMES);
    EXPECT_LE(burst - alert, COUNT_DOWN_FRAMES + 1);
    EXPECT_TRUE(about("foe-health", "Bomb").empty()) << "Bolt stood by it without a blow";
    EXPECT_EQ(about("foe-gone", "Bomb").size(), 1u);
}

TEST_F(GalleryFoesSession, ThePolicemanIsHurtOnlyWhileHeStoopsForHisHat)
{
    const std::vector<Event> blows = about("foe-health", "Cop");
    ASSERT_EQ(blows.size(), 2u);
    for (const Event& blow : blows)
    {
        const std::string state = stateAt("Cop", blow.frame - 1);
        EXPECT_TRUE(state == "Stoop" || state == "StoopLonger") << "hurt while " << state;
    }
    // Bolt's swings at him before he first stooped did nothing.
    int stooped = -1, alert = -1;
    for (const Event& e : about("foe-state", "Cop"))
    {
        if (e.values.at(1) == "Alert" && alert == -1)
            alert = e.frame;
        if (e.values.at(1) == "Stoop" && stooped == -1)
            stooped = e.frame;
    }
    int missed = 0;
    for (int s : swingFrames())
        missed += s > alert && s < stooped;
    EXPECT_GE(missed, 2);
}

TEST_F(GalleryFoesSession, TheTutorialEnemyIsStunnedByTheFirstBlowUntilTheNext)
{
    const std::vector<Event> blows = about("foe-health", "Tutor");
    ASSERT_EQ(blows.size(), 2u);
    EXPECT_EQ(stateAt("Tutor", blows[0].frame + 1), "Dazed");
    // Dazed until the second blow, inside the stun's three seconds.
    EXPECT_EQ(stateAt("Tutor", blows[1].frame - 1), "Dazed");
    EXPECT_LT(blows[1].frame - blows[0].frame, STUN_FRAMES);
}

// Once Bolt is within its reach the gunner fires rounds: a shot each time
// its gun has cooled down, three in a round, then a pause, and its gun
// never runs dry.
TEST_F(GalleryFoesSession, TheGunnerFiresRoundsOfShotsAndPausesBetweenThem)
{
    const std::vector<Event> shots = about("foe-shot", "Gunner");
    const std::vector<Event> cycles = about("foe-cycle", "Gunner");
    std::vector<int> fires, reloads;
    for (const Event& e : about("foe-state", "Gunner"))
    {
        if (e.values.at(1) == "Fire")
            fires.push_back(e.frame);
        if (e.values.at(1) == "Reload")
            reloads.push_back(e.frame);
    }
    // Two rounds: the one Bolt stands through and the one he walks into.
    ASSERT_EQ(fires.size(), 2u);
    ASSERT_EQ(shots.size(), 2u * SHOTS_A_ROUND);
    for (std::size_t round = 0; round < fires.size(); ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        // Its first shot leaves on the frame after it takes aim (the
        // avatar fires a requested shot on its next tick), the others each
        // a cool-down later.
        for (int i = 0; i < SHOTS_A_ROUND; ++i)
        {
            const Event& shot = shots.at(round * SHOTS_A_ROUND + i);
            EXPECT_EQ(shot.frame, fires[round] + 1 + i * COOL_DOWN_FRAMES);
            EXPECT_EQ(shot.number(1), static_cast<float>(GUNNER_AMMO)) << "the gun never runs dry";
        }
        // The round's timer starts as it takes aim and counts on that
        // frame: it runs out a round's length on, counting that frame.
        const Event& end = cycles.at(2 * round);
        EXPECT_EQ(end.number(1), 0.0f);
        EXPECT_EQ(end.frame, fires[round] + ROUND_FRAMES - 1);
    }
    // After the first round it stands guard until the pause is over.
    ASSERT_GE(reloads.size(), 1u);
    EXPECT_EQ(reloads[0], cycles.at(0).frame + 1);
    const Event& again = cycles.at(1);
    EXPECT_EQ(again.number(1), 1.0f);
    EXPECT_EQ(again.frame - cycles.at(0).frame, PAUSE_FRAMES);
    EXPECT_EQ(stateAt("Gunner", again.frame + 1), "Alert");
    // No shot leaves while it stands guard.
    for (const Event& shot : shots)
        EXPECT_FALSE(shot.frame > cycles.at(0).frame && shot.frame <= again.frame) << "frame " << shot.frame;
}

// Its gun is in its hand all through the fight and is hidden once it is
// beaten, on the tick that sees its health run out.
TEST_F(GalleryFoesSession, TheGunnersGunIsHiddenWhenItIsBeaten)
{
    const std::vector<Event> beaten = about("foe-beaten", "Gunner");
    ASSERT_EQ(beaten.size(), 1u);
    const std::vector<Event> gun = about("foe-gun", "Gunner");
    ASSERT_EQ(gun.size(), 1u) << "shown from the start until it is beaten, and not shown again";
    EXPECT_EQ(gun[0].number(1), 0.0f);
    EXPECT_GE(gun[0].frame, beaten[0].frame);
    EXPECT_LE(gun[0].frame, beaten[0].frame + 1);
}

// Past the gunner: each lump he walks onto gives its points and leaves the
// level, and the level follows the points (held back a step by a gain that
// jumps a level, none here); the hot patch's blow costs points and, below
// the top level's threshold, the level; at the most he can carry a lump
// stays where it lies. Each level reached (2 and 3, twice each) has its
// effect made (Bolt.DDF loads both with him): put on him at his "AnimNode"
// bone the frame the level changes, and none when only the points change.
// The cloak hides him for its two seconds, through the patch's blow and
// the blinking after it.
TEST_F(GalleryFoesSession, ThePowerUpsRaiseAndLowerBoltsPowerAndTheCloakHidesHim)
{
    const std::vector<Event> gunnerBeaten = about("foe-beaten", "Gunner");
    ASSERT_EQ(gunnerBeaten.size(), 1u);
    // Every power-up lies where the gallery places it.
    const std::vector<Event> lumps = s_trace->all("lump");
    ASSERT_EQ(lumps.size(), std::size(galleryfoes::LUMPS));
    for (std::size_t i = 0; i < lumps.size(); ++i)
    {
        const galleryfoes::tLump& placed = galleryfoes::LUMPS[i];
        SCOPED_TRACE(placed.name);
        EXPECT_EQ(lumps[i].values.at(0), placed.name);
        EXPECT_NEAR(lumps[i].number(1), placed.x, 1e-3f);
        EXPECT_NEAR(lumps[i].number(2), placed.y, 1e-3f);
        EXPECT_NEAR(lumps[i].number(3), placed.z, 1e-3f);
    }
    std::map<std::string, int> gone;
    for (const Event& e : s_trace->all("lump-gone"))
        gone[e.values.at(0)] = e.frame;

    // Level and points as they change, and where a change comes from.
    struct Step
    {
        int level, points;
        const char* from; // the lump taken, or null for the patch's blow
    };
    const Step steps[] = {
        {2, LUMP_POINTS, "LumpFirst"},
        {3, 2 * LUMP_POINTS, "LumpSecond"},
        {2, 2 * LUMP_POINTS - POINTS_LOST, nullptr},
        {3, 3 * LUMP_POINTS - POINTS_LOST, "LumpThird"},
        {3, TOP_POINTS, "LumpFourth"},
    };
    const std::vector<Event> power = s_trace->all("bolt-power");
    std::vector<Event> past;
    for (const Event& e : power)
        if (e.frame > gunnerBeaten[0].frame)
            past.push_back(e);
    ASSERT_EQ(past.size(), std::size(steps));
    ASSERT_EQ(power.size(), past.size()) << "no power change before the lumps";
    int hurt = -1;
    for (const Event& e : s_trace->all("bolt-health"))
        if (e.frame > gunnerBeaten[0].frame)
            hurt = e.frame;
    ASSERT_NE(hurt, -1);
    std::map<int, std::vector<std::string>> effects; // frame to the effects riding on Bolt then
    for (const Event& e : s_trace->all("foe-bolt-effects"))
        effects[e.frame] = e.values;
    for (std::size_t i = 0; i < past.size(); ++i)
    {
        SCOPED_TRACE("change " + std::to_string(i + 1));
        EXPECT_EQ(past[i].number(0), static_cast<float>(steps[i].level));
        EXPECT_EQ(past[i].number(1), static_cast<float>(steps[i].points));
        // The level's effect, the newest on him, when the level changes.
        const int before = i == 0 ? 1 : steps[i - 1].level;
        const auto put = effects.find(past[i].frame);
        if (steps[i].level == before)
            EXPECT_TRUE(put == effects.end()) << "no effect for the points alone";
        else
        {
            ASSERT_TRUE(put != effects.end()) << "no effect put on at the level's change";
            EXPECT_EQ(put->second.back(), "PowerUpEffectLevel" + std::to_string(steps[i].level) + "@AnimNode");
        }
        if (!steps[i].from)
        {
            EXPECT_EQ(past[i].frame, hurt) << "the points go with the patch's blow";
            continue;
        }
        // A taken lump leaves the level on the next frame.
        ASSERT_EQ(gone.count(steps[i].from), 1u) << steps[i].from << " was not taken";
        EXPECT_EQ(gone[steps[i].from], past[i].frame + 1) << steps[i].from;
    }
    EXPECT_EQ(gone.count("LumpSpare"), 0u) << "taken with all the points he can carry";
    EXPECT_EQ(s_trace->errors.find("no object can be made"), std::string::npos) << s_trace->errors;
    // He walked over it at full points.
    bool over = false;
    const galleryfoes::tLump& spare = galleryfoes::LUMPS[std::size(galleryfoes::LUMPS) - 1];
    for (const Event& e : s_trace->all("foe-bolt"))
        over = over || (e.frame > past.back().frame && e.number(1) >= spare.y);
    EXPECT_TRUE(over) << "Bolt never reached the spare lump";

    // The cloak: hidden on the frame it is taken (it leaves the level on the
    // next), seen again when its two seconds have run out, the timer
    // counting on the frame it was taken.
    const std::vector<Event> hidden = s_trace->all("bolt-hidden");
    ASSERT_EQ(hidden.size(), 2u);
    EXPECT_EQ(hidden[0].number(0), 1.0f);
    EXPECT_EQ(hidden[1].number(0), 0.0f);
    ASSERT_EQ(gone.count("Cloak"), 1u);
    EXPECT_EQ(gone["Cloak"], hidden[0].frame + 1);
    EXPECT_EQ(hidden[1].frame - hidden[0].frame, CLOAK_FRAMES - 1);
    EXPECT_GT(hurt, hidden[0].frame);
    EXPECT_LT(hurt, hidden[1].frame) << "the patch's blow lands while he is hidden";
}

// The hot patch's blow costs Bolt three points, and he drops one pickup of
// Veltrium for each where he stands (GreenVeltriumPlayerLost.DDF), which
// lie there while he walks on north over the lumps to the stooge (frames
// 4050 to 4260 among them): they wear the placed lumps' model, so the only
// figure in Bolt's model on screen is his own, every frame he is in sight.
TEST_F(GalleryFoesSession, OnlyBoltsOwnFigureIsOnScreenWhileHisDroppedVeltriumLies)
{
    const std::vector<Event> figures = s_trace->all("bolt-figures");
    const std::vector<Event> level = s_trace->all("level");
    const std::vector<Event> exit = s_trace->all("exit");
    ASSERT_EQ(level.size(), 1u);
    ASSERT_EQ(exit.size(), 1u);
    ASSERT_FALSE(figures.empty());
    EXPECT_EQ(figures.front().frame, level[0].frame) << "Bolt in sight as the act starts";
    // The figures on screen at a frame (after its events).
    const auto at = [&](int frame)
    {
        int count = 0;
        for (const Event& e : figures)
            if (e.frame <= frame)
                count = static_cast<int>(e.number(0));
        return count;
    };
    // The pickups: the patch's blow takes his points down by three.
    int dropped = -1;
    int points = 0;
    for (const Event& e : s_trace->all("bolt-power"))
    {
        if (static_cast<int>(e.number(1)) == points - POINTS_LOST)
            dropped = e.frame;
        points = static_cast<int>(e.number(1));
    }
    ASSERT_NE(dropped, -1) << "no blow cost him points";
    EXPECT_LT(dropped, 4050);
    std::vector<int> doubled; // frames with more than his own figure
    for (int frame = dropped; frame <= exit[0].frame; ++frame)
        if (at(frame) > 1)
            doubled.push_back(frame);
    EXPECT_EQ(doubled, std::vector<int>{}) << doubled.size() << " frames";
    for (int frame = 4050; frame <= 4260; ++frame)
        ASSERT_EQ(at(frame), 1) << "frame " << frame;
}

// The hybrid's type describes one weapon trace on its club arm, a ribbon
// of 8 rows (FOES_HYBRID.DDF's "traceNames", "traceSegmentLengths"): it is
// built with the hybrid and stays empty and hidden, since only a hero
// chooses and switches on a trace of his own, and goes with the hybrid.
TEST_F(GalleryFoesSession, TheHybridsClubTraceIsBuiltAndStaysHidden)
{
    constexpr int TRACES = 1, ROWS = 8;
    std::vector<Event> traces;
    for (const Event& e : s_trace->all("foe-traces"))
    {
        EXPECT_EQ(e.values.at(0), "Hybrid") << "no other foe describes a trace";
        traces.push_back(e);
    }
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].number(1), static_cast<float>(TRACES));
    ASSERT_EQ(traces[0].values.size(), 2u + TRACES);
    EXPECT_EQ(traces[0].number(2), static_cast<float>(ROWS));
    EXPECT_TRUE(s_trace->all("foe-ribbon").empty()) << "a ribbon was fed or shown";
    EXPECT_EQ(about("foe-gone", "Hybrid").size(), 1u);
}

// Guarding: a blow that leaves a foe standing guards it from damage for
// half a second (LVLAVATAR.DDF's "invincibleOnDamageTime"), from the frame
// it lands; the beating blow guards none. The hybrid's state machine
// (FOES_HYBRID.SEL) guards it through its flinch and for a quarter of a
// second after it recovers (a timer started by the state machine counts on
// that frame, as the cloak's does, so the guard ends 14 frames after), and
// for good when it starts to fall, clearing the last blow's flash and
// letting blows through its body's parts: it is guarded from the frame it
// enters "Dying" until it leaves the level, and its health does not move
// after it is beaten.
TEST_F(GalleryFoesSession, BlowsGuardAFoeForHalfASecondAndTheFallenHybridForGood)
{
    constexpr int GUARD_FRAMES = 30, RECOVER_FRAMES = 15;
    int blows = 0;
    for (const auto& [foe, max] : MAX_HEALTH)
    {
        const std::vector<Event> guards = about("foe-guarded", foe);
        std::vector<Event> expected; // the lines each blow implies, in order
        for (const Event& hit : about("foe-health", foe))
            if (foe == "Stooge" && hit.number(1) <= 0.0f)
            {
                // The blow that knocks it flying guards it too (its health
                // was not out when it landed), and it is gone before the
                // half second is.
                Event on = hit;
                on.values = {foe, "1"};
                expected.push_back(on);
            }
            else if (hit.number(1) > 0.0f)
            {
                ++blows;
                Event on = hit, off = hit;
                on.values = {foe, "1"};
                off.values = {foe, "0"};
                off.frame = hit.frame + GUARD_FRAMES;
                if (foe == "Hybrid")
                {
                    // It flinches on the next frame; the guard lasts past
                    // the blow's own if it recovers late enough.
                    ASSERT_EQ(stateAt(foe, hit.frame + 1), "Flinch");
                    int recovered = -1;
                    for (const Event& e : about("foe-state", foe))
                        if (e.frame > hit.frame + 1 && recovered < 0)
                            recovered = e.frame;
                    ASSERT_GT(recovered, 0);
                    off.frame = std::max(off.frame, recovered + RECOVER_FRAMES - 1);
                }
                expected.push_back(on);
                expected.push_back(off);
            }
        if (foe == "Hybrid")
        {
            const std::vector<Event> beaten = about("foe-beaten", foe);
            ASSERT_EQ(beaten.size(), 1u);
            int dying = -1;
            for (const Event& e : about("foe-state", foe))
                if (e.values.at(1) == "Dying" && dying < 0)
                    dying = e.frame;
            ASSERT_GT(dying, 0) << "the hybrid never started to fall";
            ASSERT_FALSE(guards.empty());
            EXPECT_EQ(guards.back().frame, dying) << "guarded when it starts to fall";
            EXPECT_EQ(guards.back().values.at(1), "1") << "and never unguarded after";
            for (const Event& e : about("foe-health", foe))
                EXPECT_LE(e.frame, beaten[0].frame) << "the fallen hybrid's health moved";
            const std::vector<Event> gone = about("foe-gone", foe);
            ASSERT_EQ(gone.size(), 1u);
            EXPECT_GT(gone[0].frame, dying);
            Event fallen = guards.back();
            expected.push_back(fallen);
            // Both of its body's parts (GRUNT.BDF's BODY and HEAD) let blows
            // through from its fall on.
            const std::vector<Event> untouched = about("foe-untouched", foe);
            ASSERT_EQ(untouched.size(), 1u);
            EXPECT_EQ(untouched[0].frame, dying);
            EXPECT_EQ(untouched[0].number(1), 2.0f);
        }
        ASSERT_EQ(guards.size(), expected.size()) << foe;
        for (std::size_t i = 0; i < guards.size(); ++i)
        {
            EXPECT_EQ(guards[i].frame, expected[i].frame) << foe << " guard line " << i;
            EXPECT_EQ(guards[i].values.at(1), expected[i].values.at(1)) << foe << " guard line " << i;
        }
    }
    // Every foe but the bomb (which bursts by itself) is beaten with Bolt's
    // blows alone, standing all but the last.
    int standing = 0;
    for (const auto& [foe, max] : MAX_HEALTH)
        if (foe == "Stooge")
            standing += 1; // the blow that stuns it; the next knocks it flying
        else if (foe != "Bomb")
            standing += static_cast<int>(std::ceil(max * EASY / BOLT_BLOW)) - 1;
    EXPECT_EQ(blows, standing);
}

// The stooge (FOES_STOOGE.DDF: the tutorial enemy with 60 health, 30 on
// easy, and no awareness, so it never stirs): Bolt's first blow (10, blunt)
// stuns it; the next finds it stunned, and its knock-back table makes that
// blunt blow its special death: its state machine asks Bolt to shoot it
// away ("Flung") and it leaves the level, and what flies is one FOES_FLUNG
// from where it stood along Bolt's facing, fired on the stooge's behalf;
// the stooge is gone by the time the flight is first seen, and the flight
// has let go of it.
TEST_F(GalleryFoesSession, TheStoogeStunnedIsKnockedFlyingByTheNextBlow)
{
    const std::set<int> swings = swingFrames();
    const std::vector<Event> blows = about("foe-health", "Stooge");
    ASSERT_EQ(blows.size(), 2u);
    EXPECT_FLOAT_EQ(blows[0].number(1), MAX_HEALTH.at("Stooge") * EASY - BOLT_BLOW);
    EXPECT_FLOAT_EQ(blows[1].number(1), 0.0f) << "its special death empties what the blow left";
    for (const Event& blow : blows)
        EXPECT_EQ(swings.count(blow.frame), 1u) << "a blow on frame " << blow.frame << " without a swing";
    EXPECT_LT(blows[1].frame - blows[0].frame, STUN_FRAMES) << "struck again while the stun lasts";
    // Idle until it is flung: no fall, no swing at Bolt.
    const std::vector<Event> states = about("foe-state", "Stooge");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].values.at(1), "Flung");
    EXPECT_GE(states[0].frame, blows[1].frame);
    EXPECT_LE(states[0].frame, blows[1].frame + 1);
    const std::vector<Event> beaten = about("foe-beaten", "Stooge");
    ASSERT_EQ(beaten.size(), 1u);
    EXPECT_EQ(beaten[0].frame, blows[1].frame);
    const std::vector<Event> gone = about("foe-gone", "Stooge");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_GE(gone[0].frame, states[0].frame);
    EXPECT_LE(gone[0].frame, states[0].frame + 1);

    const std::vector<Event> flung = s_trace->all("flung");
    ASSERT_EQ(flung.size(), 1u) << "one stooge, flung once";
    const Event& shot = flung[0];
    EXPECT_EQ(shot.frame, states[0].frame + 1) << "fired as it asks, and seen in the level from the next frame";
    EXPECT_EQ(shot.values.at(1), "FOES_FLUNG");
    EXPECT_EQ(shot.values.at(18), "Default") << "its model plays the tumble";
    EXPECT_NE(shot.values.at(13), "-1") << "flung on the stooge's behalf";
    EXPECT_EQ(shot.values.at(15), "0") << "its creator's leaving has reached it";
    EXPECT_EQ(shot.frame, gone[0].frame);
    EXPECT_TRUE(s_trace->all("flung-creator").empty());
    EXPECT_EQ(shot.values.at(17), "0") << "it strikes nothing before its tag";
    // Along Bolt's facing: his aim finds nobody, every other foe beaten.
    const float lx = shot.number(9), ly = shot.number(10), lz = shot.number(11);
    EXPECT_NEAR(std::sqrt(lx * lx + ly * ly + lz * lz), 1.0f, 1e-4f);
    EXPECT_NEAR(lz, 0.0f, 1e-4f);
    const Event* facing = nullptr;
    for (const Event& e : s_trace->all("foe-bolt"))
        if (e.frame <= shot.frame)
            facing = &e;
    ASSERT_NE(facing, nullptr);
    EXPECT_NEAR(lx * facing->number(4) + ly * facing->number(5), 1.0f, 0.01f);
    // From where the stooge stood (Bolt's first blow threw it back), one
    // frame's flight on.
    const std::vector<Event> at = about("foe-at", "Stooge");
    ASSERT_FALSE(at.empty());
    EXPECT_NEAR(std::hypot(shot.number(2) - at.back().number(1), shot.number(3) - at.back().number(2)),
                galleryfoes::FLUNG_SPEED / 60.0f, 1e-3f);
    EXPECT_NEAR(shot.number(4), STANDING, 0.01f);
}

// The flight (FOES_FLUNG.DDF and the tumble, tools/level/gallery_foes.h):
// FLUNG_SPEED along the launch, gravity taking FLUNG_GRAVITY / 60 of its
// climb each frame, and while the tumble plays its root's rise,
// TUMBLE_RISE over TUMBLE_SECONDS, lifting it on top of that; the tumble's
// "CONTACTON" tag lets it strike TUMBLE_CONTACT into the clip. At the
// ground it bounces on at FLUNG_BOUNCE of its speed across, which is still
// above 4 units a second: a hard bounce, which plays its cue; the north
// wall (at y = 20, the ground being 40 units square) throws it back at
// FLUNG_BOUNCE of that, too slow for the cue, and the ground stops it:
// with no landing sphere it vanishes.
TEST_F(GalleryFoesSession, TheFlungStoogeFliesTumblesBouncesAndComesToRest)
{
    constexpr float DT = 1.0f / 60.0f;
    const std::vector<Event> flung = s_trace->all("flung");
    ASSERT_EQ(flung.size(), 1u);
    const Event& shot = flung[0];
    const float lx = shot.number(9), ly = shot.number(10);
    std::vector<Event> path = {shot};
    // (The first line's values sit one further on than a flung-at line's.)
    for (const Event& e : s_trace->all("flung-at"))
    {
        ASSERT_GE(e.values.size(), 7u);
        path.push_back(e);
    }
    ASSERT_GT(path.size(), 2u);
    const auto x = [&](std::size_t i, int k) { return path[i].number(i == 0 ? 2 + k : 1 + k); };
    const auto v = [&](std::size_t i, int k) { return path[i].number(i == 0 ? 5 + k : 4 + k); };
    std::size_t bounce = 0;
    for (std::size_t i = 1; i < path.size() && bounce == 0; ++i)
        if (v(i, 2) > 0.0f && v(i - 1, 2) < 0.0f)
            bounce = i;
    ASSERT_NE(bounce, 0u) << "it never bounced";
    const float rise = galleryfoes::TUMBLE_RISE / galleryfoes::TUMBLE_SECONDS * DT;
    for (std::size_t i = 0; i < bounce; ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(path[i].frame));
        EXPECT_NEAR(v(i, 0), galleryfoes::FLUNG_SPEED * lx, 1e-3f);
        EXPECT_NEAR(v(i, 1), galleryfoes::FLUNG_SPEED * ly, 1e-3f);
        if (i == 0)
            continue;
        EXPECT_EQ(path[i].frame, path[i - 1].frame + 1);
        EXPECT_NEAR(v(i, 2) - v(i - 1, 2), -galleryfoes::FLUNG_GRAVITY * DT, 1e-3f);
        EXPECT_NEAR(x(i, 0) - x(i - 1, 0), v(i, 0) * DT, 1e-3f);
        EXPECT_NEAR(x(i, 1) - x(i - 1, 1), v(i, 1) * DT, 1e-3f);
        // The lift from the second step on: the first also carries the
        // tumble's step before the flight was first seen.
        if (i >= 2)
        {
            EXPECT_NEAR(x(i, 2) - x(i - 1, 2) - v(i, 2) * DT, rise, 1e-3f) << "the tumble's lift";
        }
    }
    const std::vector<Event> contact = s_trace->all("flung-contact");
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0].values.at(1), "1");
    EXPECT_NEAR(contact[0].frame - shot.frame, galleryfoes::TUMBLE_CONTACT * 60.0f, 1.0f);
    // The bounce: at the ground, its speed across cut to FLUNG_BOUNCE of it,
    // with the cue.
    EXPECT_LT(x(bounce, 2), 0.1f);
    const float across = galleryfoes::FLUNG_SPEED * galleryfoes::FLUNG_BOUNCE;
    EXPECT_NEAR(std::hypot(v(bounce, 0), v(bounce, 1)), across, 1e-3f);
    const std::vector<Event> cues = s_trace->all("flung-cue");
    ASSERT_EQ(cues.size(), 1u) << "one hard bounce";
    EXPECT_EQ(cues[0].frame, path[bounce].frame);
    EXPECT_EQ(cues[0].values.at(1), galleryfoes::FLUNG_CUE);
    // The wall: its speed north turned back, cut again.
    std::size_t wall = 0;
    for (std::size_t i = bounce + 1; i < path.size() && wall == 0; ++i)
        if (v(i, 1) * v(i - 1, 1) < 0.0f)
            wall = i;
    ASSERT_NE(wall, 0u) << "it never reached the wall";
    for (std::size_t i = bounce; i < wall; ++i)
        EXPECT_NEAR(std::hypot(v(i, 0), v(i, 1)), across, 1e-3f) << "frame " << path[i].frame;
    EXPECT_NEAR(v(wall, 1), -galleryfoes::FLUNG_BOUNCE * v(wall - 1, 1), 1e-3f);
    EXPECT_NEAR(x(wall, 1), 20.0f, 0.1f);
    // Then it lands on the ground and is gone, well within its three
    // seconds of life.
    const std::vector<Event> gone = s_trace->all("flung-gone");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].frame, path.back().frame + 1);
    EXPECT_LT(gone[0].number(3), 0.1f) << "at rest on the ground";
    EXPECT_LT(gone[0].frame - shot.frame, 3 * 60);
}

// The state at exit is checked here rather than in the golden table, so
// that the sanitizer build's first minute of the log stops at its last
// picture.
constexpr std::uint64_t EXIT_STATE = 0x1ef7dbcd304a257cull;

TEST_F(GalleryFoesSession, TheGoldenPicturesAndTheStateAtExitMatch)
{
    expectGoldenRows(LOG, *s_folder, *s_trace);
    for (const Picture& p : PICTURES)
        EXPECT_EQ(hashText(pictureHash(shotPath(s_folder->path(), "foes-", p.frame))), hashText(p.hash))
            << LOG << " frame " << p.frame << ", seen to show " << p.shows
            << ": look at the picture before storing a new value";
    EXPECT_EQ(hashText(s_trace->state), hashText(EXIT_STATE));
}
} // namespace galleryFoes
