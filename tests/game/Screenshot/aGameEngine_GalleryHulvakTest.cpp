// The BFGRuko and PCHulvak gallery (act G17HULVK, tools/level/gallery_hulvak.h)
// in its recorded session, data/replays/g17hulvk.qvil, made by `demoplan
// gallery OUT --act=G17HULVK` (tools/demoplan/galleryroute.cpp): from the
// main menu to the extras screen's cheat screen, where the codes of the
// hero's four cheats (CHEATS.XML) are entered; back past the reminder to
// the main menu and through the story's menus (Easy) to the level select
// and the act. BFGRuko plays first: he stands through his idles and a
// speech idle, and runs out of the next speech idle; over the two lumps of
// Veltrium into the hot patch, whose blow knocks him back, and out again;
// the swap button brings PCHulvak in, who stands through his idles and a
// speech idle. He then takes up the gun east of the start and runs south
// holding the trigger (automatic fire, cancelled when it is let go),
// strafes west with the strafe button held, and swings, the gun put away
// for the swing and the melee weapon drawn. The act is then quit from the
// in-game menu, and the level select, back on it, starts the ride gallery
// (G10RIDE) with the cheats still on: the scooter idles, then rides north
// boosting over the boost pickup, and rolls on. Each hero comes in lifted
// to the top power level by his cheat and wears its effect for a while
// (OBJECTS/PowerUpEffectLevel3.DDF, a yellow glow at his "AnimNode" bone).
// The log is traced once for all the cases here. Every expected value is
// worked out from the cheat file, the heroes' records (ZHEROES/BFGRuko.DDF,
// PCHulvak.DDF on Bolt.DDF), their state machine (HEROES/HULVAK.SEL on
// BOLT.SEL), the demo actor's clips (tools/anim/animpack.cpp), the hot
// patch's record (PROPS_DAMAGEZONE.DDF), the gun's (ARMS_GUN.DDF, derived
// by the level, tools/level/gallery_hulvak.h) and the walk's frames.
// The log's pictures and state at exit are checked here, not in the golden
// table, which the sanitizer build would replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_ActSession.h"
#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeapon.h"
#include "tools/anim/actorlooks.h"
#include "tools/level/gallery_hulvak.h"
#include "tools/level/gallery_ride.h"

// Named: the unity build compiles the replay tests together.
namespace galleryHulvak
{
const char* const LOG = "g17hulvk.qvil";

// Objects are named after their character with the count of players made
// so far in the run: BFGRuko first, then PCHulvak.
const char* const BFGRUKO = "BFGRuko1";
const char* const PCHULVAK = "PCHulvak2";
// Easy: health is the type's maximum times 0.5 (BFGRuko 120, PCHulvak
// 100), clips play at 0.75 of their speed (Bolt.DDF).
constexpr float BFGRUKO_HEALTH = 60.0f, PCHULVAK_HEALTH = 50.0f;
constexpr double EASY_ANIM_SPEED = 0.75;
constexpr int frames(double seconds, double speed = 1.0)
{
    return static_cast<int>(seconds / speed * 60.0 + 0.5);
}
// The demo actor's clips: idle 2 s, wave 1.5 s, attack 0.5 s.
int clipFrames(const std::string& clip)
{
    const double seconds = clip == "idle" ? 2.0 : clip == "wave" ? 1.5 : clip == "attack" ? 0.5 : -1.0;
    return frames(seconds, EASY_ANIM_SPEED);
}
// Bolt.DDF: power thresholds 10 and 20 (three levels), 30 points at most.
constexpr int TOP_LEVEL = 3, MOST_POINTS = 30;
// The walk (galleryroute.cpp): BFGRuko stands this many frames from the
// act's first, then the stick runs him north.
constexpr int STILL = 712;

struct tHero
{
    const char* name;
    const char* type;
    int countdown; // frames, speechIdleCountDownTime
    std::vector<std::string> idles;
    std::vector<std::pair<std::string, std::string>> propIdles;
    std::string speechIdle;
};
const tHero HEROES[] = {
    {BFGRUKO, "aBFGRuko", frames(6.0), {"idle", "wave"}, {{"wave", "Spanner"}}, "attack"},
    {PCHULVAK, "aPCHulvak", frames(4.0), {"wave"}, {{"idle", "Mug"}, {"wave", "Lamp"}}, "wave"},
};

struct tPicture
{
    int offset; // after the level's first frame
    std::uint64_t hash;
    const char* shows;
    unsigned bodyX, bodyY; // a pixel of the hero's body
};
const tPicture PICTURES[] = {
    {151, 0xa2dac06f894a8805ull,
     "BFGRuko (Bolt's body in magenta, a teal hat) waving at the start, see-through: the grass's checks "
     "show through his magenta body, greyed to mauve, and the first lump's yellow, pink and orange where "
     "they meet, his top power level's "
     "yellow glow about his legs; the gun lying east of him; top left the HUD's health and power bars full",
     320, 215},
    {1291, 0xe14ad06da2857faeull,
     "PCHulvak (Bolt's body in dark grey, an orange hat) waving his speech idle north of the start, "
     "see-through, a faint dark shape on the grass; the two lumps still lying before him, the top of his "
     "glow's yellow just above the nearer one, the gun to his right; top left the health and power bars "
     "full",
     320, 210},
    {1506, 0x50fda899f8f238ebull,
     "PCHulvak, see-through (a faint dark shape, his hat brown), running south at the camera with the gun "
     "at his chest and his top power level's yellow glow riding at his legs, its automatic fire's second "
     "shot (orange) flying on ahead of him; the lumps behind him to the left; bottom left the gun's twelve "
     "shots",
     310, 240},
    // The ride gallery afterwards (level frame 4593).
    {2503, 0x128ea9bbec3d2ec6ull,
     "the ride gallery's field from the start zone's camera, behind the scooter, east of it and above, the "
     "brick walls and the finish gate ahead with a strip of the ground beyond them, the grey pads; in the middle Bolt on the scooter rolling north, "
     "the whole of him in view, see-through: the grass's green shows through his blue; top left the health "
     "bar and the power bar full",
     328, 220},
};
constexpr std::uint64_t STATE_AT_EXIT = 0x2f1e05ea338e3e75ull;

// The frames a draw or put-away of draw seconds takes when each frame adds
// its share (a 60th of a second) to the scale, in the game's float steps:
// the last step reaches the end.
int drawFrames(float seconds)
{
    float scale = 0.0f;
    int n = 0;
    while (scale < 1.0f)
    {
        scale += (1.0f / 60.0f) / seconds;
        ++n;
    }
    return n;
}
// And a put-away's, from full size down to nothing.
int shrinkFrames(float seconds)
{
    float scale = 1.0f;
    int n = 0;
    while (scale > 0.0f)
    {
        scale -= (1.0f / 60.0f) / seconds;
        ++n;
    }
    return n;
}
// A weapon toggled on a frame takes its first step on that frame when
// the toggle came before the weapon's own tick in it, else on the next:
// it reaches the end `steps` frames after the toggle, or one fewer.
::testing::AssertionResult within(int frames, int steps)
{
    if (frames == steps || frames == steps - 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << frames << " frames, not " << steps << " or one fewer";
}
// The game's clock counts the seconds since the program began in a float,
// so each frame's step is a 60th of a second rounded at that float's
// precision, a little short of it on some frames. What lasts a whole number
// of frames exactly (a 2 s clip at Easy's 0.75: 160; a 0.1 s draw: 6 steps)
// ends on that frame or, where the steps fell short, on the next one; which
// of the two depends on when in the run it starts.
::testing::AssertionResult onTheFrameOrTheNext(int frames, int expected)
{
    if (frames == expected || frames == expected + 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << frames << " frames, not " << expected << " or one more";
}
// The frames the gun's cool-down lasts: a 60th of a second off it each
// frame until it is 0 or less.
int coolDownFrames(float seconds)
{
    float left = seconds;
    int n = 0;
    while (left > 0.0f)
    {
        left -= 1.0f / 60.0f;
        ++n;
    }
    return n;
}

// The values of a "hero-arms" line.
enum eArms
{
    MELEE,
    GUN,
    SHOWN,
    AMMO,
    RUN,
    FIRE,
    TRACES,
    CLIP
};
// Draw states of the melee weapon and visibilities of the gun, as traced.
const char* const ARMS_OUT = "0";
const char* const ARMS_GROWING = "1";
const char* const ARMS_STOWED = "2";
const char* const ARMS_SHRINKING = "3";

// The act's first swap brings PCHulvak in for the first time, this many
// frames after the level's first (the second "hero-in"); a picture shows the
// frame drawn three before it. The ten pictures from the one that first shows
// the swap's frame on, while he stands before the brick wall.
constexpr int HULVAK_IN = 995, SHOWN_AFTER = 3;
const int AFTER_FIRST_SWAP[] = {HULVAK_IN + SHOWN_AFTER,     HULVAK_IN + SHOWN_AFTER + 1,
                                HULVAK_IN + SHOWN_AFTER + 2, HULVAK_IN + SHOWN_AFTER + 3,
                                HULVAK_IN + SHOWN_AFTER + 4, HULVAK_IN + SHOWN_AFTER + 5,
                                HULVAK_IN + SHOWN_AFTER + 6, HULVAK_IN + SHOWN_AFTER + 7,
                                HULVAK_IN + SHOWN_AFTER + 8, HULVAK_IN + SHOWN_AFTER + 9};

class GalleryHulvakSession : public tActSession<GalleryHulvakSession>
{
public:
    static constexpr int LEVEL_FRAME = 2268;
    static constexpr const char* FOLDER = "quorvel_gallery_hulvak";
    static constexpr const char* PREFIX = "hulvak-";
    static const char* log() { return LOG; }
    static const auto& pictures() { return PICTURES; }
    static const auto& measured() { return AFTER_FIRST_SWAP; }

protected:
    void SetUp() override
    {
        tActSession::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(s_trace->all("hero-in").size(), 2u);
    }
    // The frames [from, to) each hero played: BFGRuko from his coming in
    // to the swap, PCHulvak from the swap to the end. The hero who leaves is
    // snapshotted and fully reset the frame before the newcomer is seen,
    // before his object goes.
    static std::pair<int, int> span(std::size_t hero)
    {
        const std::vector<Event> in = s_trace->all("hero-in");
        return {in[hero].frame, hero + 1 < in.size() ? in[hero + 1].frame - 1 : 1 << 30};
    }
    static std::vector<Event> during(const std::string& what, std::size_t hero)
    {
        std::vector<Event> out;
        const auto [from, to] = span(hero);
        for (const Event& e : s_trace->all(what))
            if (e.frame >= from && e.frame < to)
                out.push_back(e);
        return out;
    }
    // PCHulvak's first entry into a state, at or after a frame.
    static const Event* entered(const std::string& state, int from = 0)
    {
        static std::vector<Event> states;
        states = during("hero-state", 1);
        for (const Event& e : states)
            if (e.frame >= from && e.values.at(0) == state)
                return &e;
        return nullptr;
    }
    // The first state PCHulvak entered after a frame.
    static const Event* next(int after)
    {
        static std::vector<Event> states;
        states = during("hero-state", 1);
        for (const Event& e : states)
            if (e.frame > after)
                return &e;
        return nullptr;
    }
    // Where he stood and faced as he entered the state of that frame.
    static Event at(int frame)
    {
        for (const Event& e : s_trace->all("hero-at"))
            if (e.frame == frame)
                return e;
        return Event{};
    }
    // His weapons as traced on a frame (the last line at or before it).
    static Event arms(int frame)
    {
        Event last;
        for (const Event& e : during("hero-arms", 1))
            if (e.frame <= frame)
                last = e;
        return last;
    }
    // The frame a weapon value first read `value` at or after a frame (-1
    // for never).
    static int firstArms(eArms which, const std::string& value, int from)
    {
        for (const Event& e : during("hero-arms", 1))
            if (e.frame >= from && e.values.at(which) == value)
                return e.frame;
        return -1;
    }
};

// Each code entered from an empty sequence activates its cheat at its
// fourth press, in the order entered; the story act then starts both
// heroes with all four on: hidden and invincible for good, unlimited
// ammunition and power.
TEST_F(GalleryHulvakSession, TheCheatScreensCheatsAreOnBothHeroes)
{
    const std::vector<std::string> expected = {"-", "Invisibility", "Invisibility,Invincibility",
                                               "Invisibility,Invincibility,UnlimitedAmmo",
                                               "Invisibility,Invincibility,UnlimitedAmmo,UnlimitedPowerUp"};
    EXPECT_EQ(s_trace->firstValues("cheats"), expected);
    const std::vector<Event> in = s_trace->all("hero-in");
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(in[i].values.at(0), HEROES[i].name);
        EXPECT_EQ(in[i].values.at(1), HEROES[i].type);
        const std::vector<Event> cheats = during("hero-cheats", i);
        ASSERT_FALSE(cheats.empty());
        EXPECT_EQ(cheats[0].frame, in[i].frame);
        const std::string all =
            cheats[0].values.at(0) + cheats[0].values.at(1) + cheats[0].values.at(2) + cheats[0].values.at(3);
        EXPECT_EQ(all, "1111");
        // On until the swap.
        EXPECT_EQ(cheats.size(), 1u);
    }
    // PCHulvak came in for BFGRuko, who waits with his full health.
    EXPECT_EQ(in[1].values.at(7), BFGRUKO);
    const std::vector<Event> waiting = s_trace->all("hero-waiting");
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[1].values.at(0), BFGRUKO);
    EXPECT_FLOAT_EQ(waiting[1].number(1), BFGRUKO_HEALTH);
}

// Unlimited power lifts each hero to the top level with the most points
// at once and holds them there: the lumps on the way add nothing, and the
// hot patch's blow of 5 (which costs a hero without the cheat ceil(5 x 0.5)
// = 3 points) costs none; invincible, BFGRuko loses no health to it,
// though it knocks him back (his "Hurt" state, once).
TEST_F(GalleryHulvakSession, TheHeroesHoldTheirPowerAndHealthUnderTheBlow)
{
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<Event> power = during("hero-power", i);
        ASSERT_FALSE(power.empty());
        EXPECT_EQ(power.back().number(0), TOP_LEVEL);
        EXPECT_EQ(power.back().number(1), MOST_POINTS);
        EXPECT_LE(power.back().frame, span(i).first + 15) << "at once";
        for (const Event& e : power)
            EXPECT_EQ(e.number(1), MOST_POINTS) << e.frame;
    }
    int hurt = 0;
    for (const Event& e : during("hero-state", 0))
        hurt += e.values.at(0) == "Hurt";
    EXPECT_EQ(hurt, 1) << "the hot patch's blow";
    for (const Event& e : s_trace->all("bolt-health"))
        if (e.frame > LEVEL_FRAME && e.frame < span(1).first)
            ADD_FAILURE() << "BFGRuko's health changed at " << e.frame;
    const std::vector<Event> health = during("bolt-health", 1);
    ASSERT_EQ(health.size(), 1u);
    EXPECT_FLOAT_EQ(health[0].number(0), PCHULVAK_HEALTH);
}

// Standing, a hero plays the idle clip once ("Stand") and then an idle he
// chose from his record ("Idle": a plain idle from his list, or a prop idle
// with its attachment), then stands again; the speech-idle countdown runs
// from his first stand for his record's time, the frame it runs out
// flags a speech idle due, and he plays his record's speech idle next
// ("SpeechIdle", clearing the flag); after it the countdown starts again.
// Each clip lasts its length at Easy's speed.
TEST_F(GalleryHulvakSession, AStandingHeroIdlesFromHisRecord)
{
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const tHero& hero = HEROES[i];
        // The states as entered (a line that only flags a speech idle due
        // is no new state).
        std::vector<Event> entered;
        std::vector<int> due;
        for (const Event& e : during("hero-state", i))
        {
            if (entered.empty() || entered.back().values.at(0) != e.values.at(0))
                entered.push_back(e);
            if (e.values.at(3) == "1")
                due.push_back(e.frame);
        }
        int countdownFrom = -1, speeches = 0, idles = 0;
        std::size_t dueSeen = 0;
        for (std::size_t k = 0; k < entered.size(); ++k)
        {
            const Event& e = entered[k];
            const std::string& state = e.values.at(0);
            const std::string& clip = e.values.at(1);
            const std::string& prop = e.values.at(2);
            SCOPED_TRACE(e.frame);
            if (state == "Ground")
                countdownFrom = -1;
            else if (state == "Stand" && countdownFrom < 0)
                countdownFrom = e.frame;
            else if (state == "SpeechIdle")
            {
                ++speeches;
                EXPECT_EQ(clip, hero.speechIdle);
                EXPECT_EQ(e.values.at(3), "0") << "no longer due";
                EXPECT_EQ(e.frame, countdownFrom + hero.countdown);
                ASSERT_LT(dueSeen, due.size());
                EXPECT_EQ(due[dueSeen++], e.frame - 1) << "due the frame before";
                countdownFrom = -1;
            }
            else if (state == "Idle")
            {
                ++idles;
                const bool plain = std::find(hero.idles.begin(), hero.idles.end(), clip) != hero.idles.end();
                const bool withProp = std::find(hero.propIdles.begin(), hero.propIdles.end(),
                                                std::make_pair(clip, prop)) != hero.propIdles.end();
                EXPECT_TRUE(plain || withProp) << clip << " " << prop;
            }
            // A clip played through: the next state comes at its end,
            // unless running, a blow or a due speech idle cut it short.
            if (k + 1 < entered.size() && state != "Ground" && state != "Hurt")
            {
                const std::string& next = entered[k + 1].values.at(0);
                if (next != "Ground" && next != "Hurt" && next != "SpeechIdle")
                {
                    const std::string played = state == "Stand" ? "idle" : clip;
                    EXPECT_TRUE(onTheFrameOrTheNext(entered[k + 1].frame - e.frame, clipFrames(played)))
                        << state << " " << played;
                }
            }
        }
        EXPECT_EQ(dueSeen, due.size()) << "every speech idle due was played";
        EXPECT_GE(idles, 1);
        EXPECT_GE(speeches, 1);
    }
}

// The stick during a speech idle ends it: BFGRuko, standing from the act's
// start, is in his second speech idle when the walk's stick runs him north,
// and runs ("Ground") the frame after the stick moved, before the attack
// clip's end; running stops the countdown, so no speech idle is due while
// he runs.
TEST_F(GalleryHulvakSession, RunningEndsASpeechIdle)
{
    const std::vector<Event> states = during("hero-state", 0);
    const int moved = LEVEL_FRAME + STILL + 1;
    const Event* before = nullptr;
    const Event* after = nullptr;
    for (const Event& e : states)
    {
        if (e.frame < moved)
            before = &e;
        else if (!after)
            after = &e;
    }
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->values.at(0), "SpeechIdle");
    EXPECT_EQ(after->values.at(0), "Ground");
    EXPECT_EQ(after->frame, moved);
    EXPECT_LT(after->frame - before->frame, clipFrames(HEROES[0].speechIdle));
    for (const Event& e : states)
        if (e.frame >= moved && e.values.at(0) != "Stand")
        {
            EXPECT_EQ(e.values.at(3), "0") << e.frame;
        }
}

// Both heroes are drawn see-through (alpha 0.3) for their invisibility
// cheat: the grass shows through the blue body, which would hide it. The
// first hero's model is made after the cheat hid him, so this also shows
// that a model made late takes the transparency asked for before it. So is
// Bolt on the scooter in the ride gallery afterwards (a vehicle's cheat).
// PCHulvak, who waits from the act's start, is drawn from the picture after
// the swap on: see-through as his cheat has him, his orange hat shows over
// the brick wall in the middle of the picture, where the field camera holds
// him, a patch some 20 pixels across. Drawn before his model has come from
// the disc, only his top power level's glow is seen (the TNT blast's yellow
// block, BLAST.NIF, OBJECTS/PowerUpEffectLevel3.DDF, at the block's own
// size, its rim shaded orange across its 70 pixels' width), or nothing.
TEST_F(GalleryHulvakSession, AfterTheFirstSwapPCHulvakIsDrawnAtOnce)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[1].frame, LEVEL_FRAME + HULVAK_IN);
    constexpr std::size_t HAT = 10;
    constexpr int HAT_WIDE = 40;
    constexpr unsigned FROM = 200, WIDE = 240;
    const actorlooks::tLook* const hulvak = actorlooks::find("PCHULVAK");
    ASSERT_TRUE(hulvak);
    for (int offset : AFTER_FIRST_SWAP)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(s_folder->path(), PREFIX, LEVEL_FRAME + static_cast<std::uint64_t>(offset)),
                    width, height);
        ASSERT_EQ(rgb.size(), 640u * 480u * 3u) << offset;
        std::vector<std::uint8_t> middle;
        for (unsigned y = 0; y < height; ++y)
            middle.insert(middle.end(), rgb.begin() + (y * width + FROM) * 3,
                          rgb.begin() + (y * width + FROM + WIDE) * 3);
        const tHueBox hat = boxOfHue(middle, WIDE, hulvak->trim.r, hulvak->trim.g, hulvak->trim.b);
        EXPECT_GE(hat.count, HAT) << "PCHulvak's hat not drawn at offset " << offset;
        EXPECT_LE(hat.right - hat.left, HAT_WIDE) << "his glow's rim, not his hat, at offset " << offset;
    }
}

TEST_F(GalleryHulvakSession, PicturesAndStateAtExitAreTheLookedAtOnes)
{
    for (const tPicture& p : PICTURES)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(s_folder->path(), "hulvak-", LEVEL_FRAME + static_cast<std::uint64_t>(p.offset)),
                    width, height);
        ASSERT_TRUE(width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u)
            << p.shows << ": no picture";
        const std::size_t body = (p.bodyY * 640u + p.bodyX) * 3u;
        EXPECT_GT(rgb[body + 1], rgb[body + 2])
            << p.shows << ": the grass's green does not show through the body";
        EXPECT_EQ(hashText(fnv1a(rgb)), hashText(p.hash))
            << p.shows << ": look at the picture (--replay-input data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    }
    EXPECT_EQ(hashText(s_trace->state), hashText(STATE_AT_EXIT));
}


// Walking over the gun, PCHulvak (holding none) takes it up with the
// twelve shots the level gives it and draws it at once (his state
// machine's "DrawGun", on the pickup's event): hidden as it is taken,
// then grown to full size in the gun's draw time. His melee weapon stays
// stowed.
TEST_F(GalleryHulvakSession, TheGunIsTakenUpAndDrawn)
{
    const Event* draw = entered("DrawGun");
    ASSERT_TRUE(draw);
    const Event before = arms(draw->frame - 1);
    EXPECT_EQ(before.values.at(GUN), galleryhulvak::GUN_WEAPON) << "taken the frame before";
    EXPECT_EQ(before.values.at(SHOWN), ARMS_STOWED) << "hidden as it is taken";
    EXPECT_EQ(arms(before.frame - 1).values.at(GUN), "-") << "no gun before";
    const Event taken = arms(draw->frame);
    EXPECT_EQ(taken.values.at(GUN), galleryhulvak::GUN_WEAPON);
    EXPECT_EQ(taken.values.at(AMMO), std::to_string(galleryhulvak::GUN_AMMO));
    EXPECT_EQ(taken.values.at(MELEE), ARMS_STOWED);
    const int growing = firstArms(SHOWN, ARMS_GROWING, draw->frame);
    EXPECT_GE(growing, draw->frame);
    EXPECT_LE(growing, draw->frame + 1);
    EXPECT_TRUE(within(firstArms(SHOWN, ARMS_OUT, growing) - growing, drawFrames(aRangedWeapon::DRAW_TIME)));
}

// The trigger held while running: his state machine's shooting state
// turns run-and-shoot on with the gun's automatic fire; he tries to shoot
// every frame, and a shot leaves whenever the gun's cool-down has run out:
// the first at once, then one each cool-down, while he runs on. Letting
// go cancels it, and no shot leaves after. The unlimited-ammunition cheat
// keeps every shot in the gun.
TEST_F(GalleryHulvakSession, AutomaticFireShootsEachCoolDownUntilCancelled)
{
    const Event* shoot = entered("Shoot");
    ASSERT_TRUE(shoot);
    const Event* stop = next(shoot->frame);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->values.at(0), "Ground");
    const Event on = arms(shoot->frame);
    EXPECT_EQ(on.values.at(RUN), "1");
    EXPECT_EQ(on.values.at(FIRE), "1");
    const int off = firstArms(RUN, "0", shoot->frame);
    EXPECT_EQ(off, firstArms(FIRE, "0", shoot->frame));
    EXPECT_GE(off, stop->frame);
    EXPECT_LE(off, stop->frame + 1) << "cancelled at the next tick";

    std::vector<int> shots;
    for (const Event& e : during("hero-shot", 1))
        shots.push_back(e.frame);
    ASSERT_GE(shots.size(), 2u);
    // The first at once: the hero shoots at his next tick, and the shot
    // joins the level's objects on the frame after.
    EXPECT_EQ(shots.front() - shoot->frame, 2);
    const int every = coolDownFrames(galleryhulvak::GUN_COOL_DOWN);
    for (std::size_t i = 1; i < shots.size(); ++i)
        EXPECT_EQ(shots[i] - shots[i - 1], every) << shots[i];
    // As many as the held trigger's frames allow, none after the cancel.
    EXPECT_EQ(static_cast<int>(shots.size()), (off - 1 - shots.front()) / every + 1);
    EXPECT_LT(shots.back(), off);
    for (const Event& e : during("hero-arms", 1))
        if (e.values.at(GUN) != "-")
        {
            EXPECT_EQ(e.values.at(AMMO), std::to_string(galleryhulvak::GUN_AMMO)) << e.frame;
        }
    // He ran south meanwhile.
    const Event from = at(shoot->frame), to = at(stop->frame);
    ASSERT_FALSE(from.values.empty() || to.values.empty());
    EXPECT_LT(to.number(1) - from.number(1), -3.0f);
}

// The strafe button held while running: his strafing state turns the
// controller's strafe movement on, and for the whole strafe his facing
// stays the one he ran south with, though the stick (west, along the
// camera's left) carries him west, well off that facing: a hero who is
// not strafing turns to face where he runs (a full turn a second, his
// record's turn rate) within a fraction of a second. Letting go ends it.
TEST_F(GalleryHulvakSession, StrafingMovesSidewaysWhileTheFacingStays)
{
    const Event* strafe = entered("Strafe");
    ASSERT_TRUE(strafe);
    const Event* end = next(strafe->frame);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->values.at(0), "Ground");
    EXPECT_EQ(end->frame - strafe->frame, 60) << "the walk's frames with the button held";
    const Event from = at(strafe->frame), to = at(end->frame);
    ASSERT_FALSE(from.values.empty() || to.values.empty());
    const float fx = from.number(3), fy = from.number(4);
    EXPECT_LT(fy, -0.9f) << "facing south";
    EXPECT_NEAR(to.number(3), fx, 1e-4f);
    EXPECT_NEAR(to.number(4), fy, 1e-4f);
    const float dx = to.number(0) - from.number(0), dy = to.number(1) - from.number(1);
    const float moved = std::sqrt(dx * dx + dy * dy);
    EXPECT_GT(moved, 3.0f);
    EXPECT_LT(dx, -0.5f * moved) << "west";
    EXPECT_LT((dx * fx + dy * fy) / moved, std::cos(20.0f * 3.14159265f / 180.0f)) << "off the facing";
}

// A swing with the gun in hand: entering the swing turns his weapon
// traces on (his record's one trace, MELEE_WEAPON at the top power level)
// and toggles the gun away (shrinking) and the melee weapon out (growing,
// out after its 0.1 s);
// the swing lasts the attack clip at Easy's speed; leaving it toggles both
// back and the traces off: the melee weapon shrinks over 0.2 s to stowed
// and the gun grows back over its draw time.
TEST_F(GalleryHulvakSession, ASwingSwapsTheGunForTheMeleeWeaponAndBack)
{
    const Event* swing = entered("Attack");
    ASSERT_TRUE(swing);
    const Event* end = next(swing->frame);
    ASSERT_TRUE(end);
    EXPECT_TRUE(onTheFrameOrTheNext(end->frame - swing->frame, clipFrames("attack")));
    EXPECT_EQ(arms(swing->frame - 1).values.at(TRACES), "0") << "no traces before the swing";
    const Event in = arms(swing->frame);
    EXPECT_EQ(in.values.at(TRACES), "1") << "traces on for the swing";
    EXPECT_EQ(in.values.at(MELEE), ARMS_GROWING);
    EXPECT_EQ(in.values.at(SHOWN), ARMS_SHRINKING);
    const int melee = firstArms(MELEE, ARMS_OUT, swing->frame) - swing->frame;
    EXPECT_TRUE(within(melee, drawFrames(0.1f)) || onTheFrameOrTheNext(melee, drawFrames(0.1f))) << melee;
    EXPECT_TRUE(
        within(firstArms(SHOWN, ARMS_STOWED, swing->frame) - swing->frame, shrinkFrames(aRangedWeapon::DRAW_TIME)));
    const Event out = arms(end->frame);
    EXPECT_EQ(out.values.at(TRACES), "0") << "and off after it";
    EXPECT_EQ(out.values.at(MELEE), ARMS_SHRINKING);
    EXPECT_EQ(out.values.at(SHOWN), ARMS_GROWING);
    EXPECT_TRUE(within(firstArms(MELEE, ARMS_STOWED, end->frame) - end->frame, shrinkFrames(0.2f)));
    EXPECT_TRUE(within(firstArms(SHOWN, ARMS_OUT, end->frame) - end->frame, drawFrames(aRangedWeapon::DRAW_TIME)));
}

// BFGRuko's melee weapon (his record: one prop, the armoury gun's model,
// with a state machine of its own, HEROES/BFGPROP.SEL) comes in with him
// and stays stowed, as he never draws it; its state machine plays the
// gun's "Shoot" clip on the prop, whose start the prop reports back to the
// weapon. PCHulvak's weapon has no props, so no clip ever starts on it.
TEST_F(GalleryHulvakSession, BFGRukosMeleeWeaponPlaysItsClipStowed)
{
    const std::vector<Event> ruko = during("hero-arms", 0);
    ASSERT_FALSE(ruko.empty());
    bool shoot = false;
    for (const Event& e : ruko)
    {
        EXPECT_EQ(e.values.at(MELEE), ARMS_STOWED) << e.frame;
        shoot = shoot || e.values.at(CLIP) == "Shoot";
    }
    EXPECT_TRUE(shoot);
    for (const Event& e : during("hero-arms", 1))
        EXPECT_EQ(e.values.at(CLIP), "UNSPECIFIED") << e.frame;
}

// The cheats are the campaign's, so the ride gallery started after the act
// applies them to its vehicles as they are made (story mode), the scooter
// first: made third in the run, at the hero start (tools/level/
// gallery_ride.h) hovering half a unit up. A vehicle is a plain player:
// invisibility and invincibility work on any player, but the unlimited
// ammunition and power cheats do nothing on one (only the heroes replace
// them). So the scooter's boost fuel is not kept full: it has none though C
// is held from the walk's second step (boosting asked for), until the boost
// pickup (RIDEBOOST.DDF) gives it half a second, which then burns a 60th a
// frame while C is held, and stays as it is once C is let go.
TEST_F(GalleryHulvakSession, TheRideGalleryAfterwardsGivesTheScooterOnlyThePlayersCheats)
{
    constexpr float HOVER = 0.5f, BOOST_FUEL = 0.5f, DT = 1.0f / 60.0f;
    // The ride's walk (galleryroute.cpp): idle 20 frames, B and C 80, B
    // alone 100, all let go; a step at offset o acts on frame level + 1 + o.
    constexpr int BOOST_FROM = 20, BOOST_FRAMES = 80, ON_FRAMES = 100;
    enum
    {
        FUEL = 11,
        BOOSTING = 12
    };
    const std::vector<Event> levels = s_trace->all("level");
    ASSERT_EQ(levels.size(), 2u) << "the act, then the ride gallery";
    const int ride = levels[1].frame;
    const std::vector<Event>& acts = s_trace->all("act");
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[1].values, (std::vector<std::string>{"G10RIDE", "1"}));

    const std::vector<Event>& riders = s_trace->all("ride-rider");
    ASSERT_EQ(riders.size(), 1u);
    EXPECT_EQ(riders[0].frame, ride);
    EXPECT_EQ(riders[0].values.at(0), "Scooter3");
    EXPECT_EQ(riders[0].values.at(1), "aScooter");
    EXPECT_NEAR(riders[0].number(2), galleryride::START.x, 1e-4f);
    EXPECT_NEAR(riders[0].number(3), galleryride::START.y, 1e-4f);
    EXPECT_NEAR(riders[0].number(4), galleryride::START.z + HOVER, 1e-4f);
    EXPECT_EQ(riders[0].values.at(5), "1") << "see-through";
    EXPECT_EQ(riders[0].values.at(6), "1") << "invincible";

    const std::vector<Event>& taken = s_trace->all("ride-taken");
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken[0].values.at(0), "RideBoost");
    const int boostEnd = ride + 1 + BOOST_FROM + BOOST_FRAMES;
    int fuelled = -1, lines = 0;
    float last = 0.0f;
    for (const Event& e : s_trace->all("ride-scooter"))
    {
        if (e.frame < ride)
            continue;
        ++lines;
        const float fuel = e.number(FUEL);
        const bool held = e.frame >= ride + 1 + BOOST_FROM && e.frame < boostEnd;
        EXPECT_EQ(e.values.at(BOOSTING), held ? "1" : "0") << e.frame;
        if (fuelled < 0 && fuel == 0.0f)
        {
            EXPECT_LE(e.frame, taken[0].frame) << "no fuel but the pickup's";
            continue;
        }
        if (fuelled < 0)
        {
            // The pickup's fuel, burnt on its own frame or not yet.
            fuelled = e.frame;
            EXPECT_TRUE(held);
            EXPECT_GE(e.frame + 1, taken[0].frame);
            EXPECT_LE(e.frame, taken[0].frame);
            EXPECT_NEAR(fuel, BOOST_FUEL - DT, DT + 1e-4f) << e.frame;
        }
        else if (held)
            EXPECT_NEAR(fuel, last - DT, 1e-4f) << e.frame;
        else
            EXPECT_FLOAT_EQ(fuel, last) << e.frame << ": the fuel left stays";
        last = fuel;
    }
    ASSERT_GT(fuelled, ride + 1 + BOOST_FROM) << "the pickup lies ahead of the start";
    EXPECT_GE(lines, BOOST_FROM + BOOST_FRAMES + ON_FRAMES);
    EXPECT_NEAR(last, BOOST_FUEL - DT * static_cast<float>(boostEnd - fuelled), DT + 1e-4f);
    EXPECT_GT(last, 0.0f);
}
// The power level's effect: each hero's cheat lifts him to the top
// level, 3, at once (never through level 2), so his class attaches the top level's effect
// (PowerUpEffectLevel3, loaded with him as his record's prerequisite) at
// his "AnimNode" bone on that frame, and never level 2's. It plays its
// half-second clip 20 times over (its record) and is gone: 600 frames,
// and up to two more, as its clip starts on the frame after it was made
// and it leaves the level's objects on the frame after its last loop.
// None is asked for that cannot be made.
TEST_F(GalleryHulvakSession, TheTopPowerLevelsEffectRidesOnEachHeroForItsLoops)
{
    constexpr int LOOPS = 20, CLIP_FRAMES = 30;
    const std::vector<Event>& effects = s_trace->all("hero-effects");
    ASSERT_EQ(effects.size(), 4u) << "on and off again for each hero";
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<Event> power = during("hero-power", i);
        const auto top = std::find_if(power.begin(), power.end(),
                                      [](const Event& e) { return e.number(0) == TOP_LEVEL; });
        ASSERT_NE(top, power.end());
        for (const Event& e : power)
            EXPECT_NE(e.number(0), 2) << e.frame << ": never at level 2";
        const Event& on = effects[2 * i];
        const Event& off = effects[2 * i + 1];
        EXPECT_EQ(on.frame, top->frame);
        EXPECT_EQ(on.values, (std::vector<std::string>{"PowerUpEffectLevel3@AnimNode"}));
        EXPECT_EQ(off.values, (std::vector<std::string>{"-"}));
        EXPECT_GE(off.frame - on.frame, LOOPS * CLIP_FRAMES);
        EXPECT_LE(off.frame - on.frame, LOOPS * CLIP_FRAMES + 2);
        EXPECT_LT(off.frame, span(i).second) << "gone while he still plays";
    }
    EXPECT_EQ(s_trace->errors.find("PowerUpEffectLevel"), std::string::npos) << s_trace->errors;
}
} // namespace galleryHulvak
