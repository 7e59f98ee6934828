// The tutorial gallery's recorded session (data/replays/g14tutor.qvil, made
// by tools/demoplan: "demoplan gallery OUT --act=G14TUTOR"): the story's
// menus to the level select, the tutorial gallery (tools/level/gallery_tutor.h)
// for one player, the tutorial hero. He walks north through the jump box,
// jumping in it, into the fight box and on to the tutorial enemy, strikes it
// once, stands while its stun runs out, then goes at it again and strikes it
// once more, and stands while that stun runs out and it falls.
// The log is traced once for all the cases here, with its pictures.
// The expected values come from the data: the prompts the hero can show and
// their models (OBJECTS/TutorialRuko.DDF, OBJECTS/ButtonCombo_*.DDF: the
// buttons' purple discs, OBJECTS/PROMPTA.XML and PROMPTB.XML), the
// demo actor's jump (its clip lifts him 3.5 units), the
// boxes' places and sizes (gallery_tutor.h, TUTOR_ZONE.DDF) and their script,
// the enemy's health and stun (FOES_TUTOR.DDF: 40, half on easy; three
// seconds) and the hero's blow (BOLT.ADF: 10), his body (HEROES/BOLT.BDF: a
// sphere of radius 1 round him) and the bone his prompts ride on
// (TUTOR.TMF: "AnimNode" at his root, a quarter of its size).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/level/gallery_tutor.h"

// Named: the unity build compiles the replay tests together.
namespace galleryTutor
{
const char* const LOG = "g14tutor.qvil";
const char* const HERO = "TutorialRuko1";
const char* const JUMP = "ButtonCombo_Jump";
const char* const STUN_ATTACK = "ButtonCombo_StunAttack";
const char* const FINISH = "ButtonCombo_Finish";

// Each prompt's models, by its "propElement" list.
const std::map<std::string, int> MODELS = {{JUMP, 1}, {STUN_ATTACK, 2}, {FINISH, 3}};
// Where a row's models lie across the camera's view, left to right.
const std::map<int, std::vector<float>> ROW = {{1, {-1.0f}}, {2, {-2.5f, 5.0f}}, {3, {-8.5f, -1.0f, 6.5f}}};
constexpr float PROMPT_RISE = 2.0f, PROMPT_SCALE = 0.75f;
// The prompt's offset from the bone, and the bone's size.
constexpr float OFFSET_UP = 10.0f, ANIM_NODE_SCALE = 0.25f;
constexpr float HOVER = 0.5f, SPHERE_RADIUS = 1.0f, JUMP_RISE = 3.5f;
constexpr float EASY = 0.5f, FOE_HEALTH = 40.0f * EASY, BOLT_BLOW = 10.0f;
constexpr int STUN_FRAMES = 3 * 60;
// The finishing move's prompt plays its models' clips once: the flag's
// (STILL.TAF) is the shortest, a second.
constexpr int FINISH_SHOWN_FRAMES = 60;

// Pictures of the prompts, checked here rather than in the golden table
// (whose rows the sanitizer build replays): each was looked at before its
// value was stored.
struct Picture
{
    std::uint64_t frame;
    std::uint64_t hash;
    const char* shows;
};
const Picture PICTURES[] = {
    {1417, 0x24a5646c769bbdd8ull,
     "from behind and above the tutorial hero (blue, red hat) in mid-jump in the jump box, the tutorial "
     "enemy (a green grunt) showing over his hat; the jump prompt, the A button (a purple disc with a "
     "white A), high up just left of the middle against the brick wall; grey platforms left and right, the "
     "goal's gate top left and the "
     "HUD's bars over it"},
    {1512, 0x0919cc043b50c8f4ull,
     "the hero before the stunned enemy, small yellow stars over its head; the finishing move's row "
     "across the wall: small yellow stars far left, the B button (a purple disc with a white B) just "
     "left of the middle, the red flag on its pole right, above the wall"},
    {1712, 0x6ad3c0104be4911aull,
     "the stun over: the hero with the enemy just beyond him; the stun-attack row back over the wall: "
     "the B button left of the middle and small yellow stars right of it"},
};
// The state when the log ends: the enemy gone, the stun-attack prompt
// shown over the hero.
constexpr std::uint64_t EXIT_STATE = 0xeb9e3890d9d929a7ull;

class GalleryTutorSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_tutor");
        std::vector<std::uint64_t> frames;
        for (const Picture& p : PICTURES)
            frames.push_back(p.frame);
        s_trace =
            std::make_unique<Trace>(trace(LOG, *s_folder, "trace", shotArgs(frames, s_folder->path(), "tutor-")));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override { ASSERT_EQ(s_trace->status, 0) << s_trace->errors; }

    // The events of one kind about one prompt.
    static std::vector<Event> about(const std::string& what, const std::string& prompt)
    {
        std::vector<Event> out;
        for (const Event& e : s_trace->all(what))
            if (!e.values.empty() && e.values[0] == prompt)
                out.push_back(e);
        return out;
    }
    // The frames on which something happened to a prompt.
    static std::vector<int> framesOf(const std::string& what, const std::string& prompt)
    {
        std::vector<int> frames;
        for (const Event& e : about(what, prompt))
            frames.push_back(e.frame);
        return frames;
    }
    // A value of a prompt line by the word before it.
    static float after(const Event& e, const std::string& word, std::size_t k = 1)
    {
        for (std::size_t i = 0; i < e.values.size(); ++i)
            if (e.values[i] == word)
                return e.number(i + k);
        ADD_FAILURE() << "no " << word << " in the line of frame " << e.frame;
        return NAN;
    }

    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
};
std::unique_ptr<kTestTempFolder> GalleryTutorSession::s_folder;
std::unique_ptr<Trace> GalleryTutorSession::s_trace;

TEST_F(GalleryTutorSession, TheActsPlayerIsTheTutorialHeroWithHisPrompts)
{
    const Trace& t = *s_trace;
    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G14TUTOR");
    const std::vector<Event> hero = t.all("tutor-hero");
    ASSERT_EQ(hero.size(), 1u) << "one tutorial hero, seen once: he never dies";
    EXPECT_NEAR(hero[0].number(0), 0.0f, 1e-3f);
    EXPECT_NEAR(hero[0].number(1), 0.0f, 1e-3f);
    EXPECT_NEAR(hero[0].number(2), HOVER, 1e-3f) << "at the hero start, at his hover height";
    ASSERT_EQ(hero[0].values.size(), 5u);
    EXPECT_EQ(hero[0].values[4], std::string(JUMP) + "," + STUN_ATTACK + "," + FINISH);
    // No move is asked for until the fight box asks for the finishing move.
    const std::vector<Event> requested = t.all("tutor-requested");
    ASSERT_EQ(requested.size(), 2u);
    EXPECT_EQ(requested[0].values.at(0), "-");
    EXPECT_EQ(requested[0].frame, hero[0].frame);
    EXPECT_EQ(requested[1].values.at(0), FINISH);
}

// Every prompt rides 10 units up the hero's "AnimNode" bone, unturned and
// at its size; its models lie in a row in the camera's view 2 units over
// it, at three quarters of their size, as many as its archetype names.
TEST_F(GalleryTutorSession, EveryPromptRidesAboveTheHerosAnimNodeWithItsRowOfModels)
{
    const std::vector<Event> prompts = s_trace->all("tutor-prompt");
    ASSERT_FALSE(prompts.empty());
    std::set<std::string> names;
    for (const Event& e : prompts)
    {
        SCOPED_TRACE("frame " + std::to_string(e.frame) + " " + e.values.at(0));
        names.insert(e.values.at(0));
        EXPECT_EQ(e.values.at(2), "on");
        EXPECT_EQ(e.values.at(3), "AnimNode");
        EXPECT_EQ(e.values.at(5), HERO);
        EXPECT_NEAR(after(e, "offset", 1), 0.0f, 1e-4f);
        EXPECT_NEAR(after(e, "offset", 2), 0.0f, 1e-4f);
        EXPECT_NEAR(after(e, "offset", 3), OFFSET_UP, 1e-4f);
        EXPECT_FLOAT_EQ(after(e, "scale"), 1.0f);
        // The bone lies at the hero's root, unturned, a quarter of its size.
        const float hx = after(e, "hero", 1), hy = after(e, "hero", 2), hz = after(e, "hero", 3);
        const float px = after(e, "at", 1), py = after(e, "at", 2), pz = after(e, "at", 3);
        EXPECT_NEAR(px, hx, 1e-3f);
        EXPECT_NEAR(py, hy, 1e-3f);
        EXPECT_NEAR(pz, hz + OFFSET_UP * ANIM_NODE_SCALE, 1e-3f);
        const int n = static_cast<int>(after(e, "models"));
        ASSERT_EQ(n, MODELS.at(e.values.at(0)));
        const std::vector<float>& across = ROW.at(n);
        std::size_t at = 0;
        for (std::size_t i = 0; i < e.values.size(); ++i)
            if (e.values[i] == "models")
                at = i + 2;
        ASSERT_EQ(e.values.size(), at + 4 * static_cast<std::size_t>(n));
        for (int m = 0; m < n; ++m)
        {
            const float mx = e.number(at + 4 * m), my = e.number(at + 4 * m + 1), mz = e.number(at + 4 * m + 2);
            // The camera looks north from due south of the walk, so its
            // view's across is the world's x; its tilt turns the rise.
            EXPECT_NEAR(mx - px, across[static_cast<std::size_t>(m)], 1e-3f) << "model " << m;
            EXPECT_NEAR(std::hypot(my - py, mz - pz), PROMPT_RISE, 1e-3f) << "model " << m;
            EXPECT_GT(mz - pz, 0.0f);
            EXPECT_FLOAT_EQ(e.number(at + 4 * m + 3), PROMPT_SCALE);
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{JUMP, STUN_ATTACK, FINISH}));
}

// The jump box shows the jump prompt while the hero is in it: from the
// tick his body first touches it to the tick it no longer does, through his
// jump, which the box is tall enough to hold.
TEST_F(GalleryTutorSession, TheJumpBoxShowsTheJumpPromptWhileTheHeroIsInIt)
{
    const std::vector<Event> shown = about("tutor-prompt", JUMP);
    const std::vector<Event> hidden = about("tutor-prompt-hidden", JUMP);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(hidden.size(), 1u);
    const float south = gallerytutor::JUMP_ZONE.y - gallerytutor::ZONE_BOUNDS.y;
    const float north = gallerytutor::JUMP_ZONE.y + gallerytutor::ZONE_BOUNDS.y;
    const float in = after(shown[0], "hero", 2);
    EXPECT_GE(in + SPHERE_RADIUS, south) << "his body touches the box";
    EXPECT_LT(in, south) << "his middle not yet in it";
    const float out = after(hidden[0], "hero", 2);
    EXPECT_GT(out - SPHERE_RADIUS, north) << "his body has left the box";
    EXPECT_LT(out - SPHERE_RADIUS, north + 0.5f) << "and only just";
    // He jumped from inside it and the prompt stayed through the jump (one
    // showing): his peak is the jump clip's rise over his hover height.
    const std::vector<Event> jumps = s_trace->all("jump");
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_GT(jumps[0].number(0), HOVER + JUMP_RISE - 0.1f);
    EXPECT_GT(jumps[0].frame, shown[0].frame);
}

// The fight box asks for the finishing move and shows the stun-attack
// prompt as the hero's body first touches it; switched off, it does so once.
TEST_F(GalleryTutorSession, TheFightBoxAsksForTheFinishingMoveAndShowsTheStunAttack)
{
    const std::vector<Event> shown = about("tutor-prompt", STUN_ATTACK);
    ASSERT_GE(shown.size(), 1u);
    const std::vector<Event> requested = s_trace->all("tutor-requested");
    ASSERT_EQ(requested.size(), 2u);
    EXPECT_EQ(requested[1].frame, shown[0].frame) << "the box's script asks and shows in one event";
    const float south = gallerytutor::FIGHT_ZONE.y - gallerytutor::ZONE_BOUNDS.y;
    const float in = after(shown[0], "hero", 2);
    EXPECT_GE(in + SPHERE_RADIUS, south);
    EXPECT_LT(in, south);
    // Before the enemy is first stunned, nothing else is shown or hidden.
    const std::vector<Event> stuns = s_trace->all("tutor-foe-stunned");
    ASSERT_FALSE(stuns.empty());
    for (const char* what : {"tutor-prompt", "tutor-prompt-hidden"})
        for (const Event& e : s_trace->all(what))
        {
            if (e.frame > shown[0].frame)
            {
                EXPECT_GE(e.frame, stuns[0].frame) << what << " " << e.values.at(0);
            }
        }
}

// Each of the two blows stuns the enemy for three seconds; as each stun
// begins the hero swaps the stun-attack prompt for the finishing move's,
// and as it ends he swaps them back, on the same frame each time. The
// second blow empties its health: it falls as its stun ends.
TEST_F(GalleryTutorSession, EachStunSwapsTheStunAttackPromptForTheRequestedMovesAndBack)
{
    const std::vector<Event> stuns = s_trace->all("tutor-foe-stunned");
    ASSERT_EQ(stuns.size(), 4u);
    const std::vector<Event> health = s_trace->all("tutor-foe-health");
    ASSERT_EQ(health.size(), 3u);
    EXPECT_FLOAT_EQ(health[0].number(0), FOE_HEALTH);
    std::set<int> swings;
    for (const Event& e : s_trace->all("swing"))
        swings.insert(e.frame);
    const std::vector<int> finishShown = framesOf("tutor-prompt", FINISH);
    const std::vector<int> finishHidden = framesOf("tutor-prompt-hidden", FINISH);
    const std::vector<int> stunShown = framesOf("tutor-prompt", STUN_ATTACK);
    const std::vector<int> stunHidden = framesOf("tutor-prompt-hidden", STUN_ATTACK);
    ASSERT_EQ(finishShown.size(), 2u);
    ASSERT_EQ(finishHidden.size(), 2u);
    ASSERT_EQ(stunShown.size(), 3u) << "by the fight box, then as each stun ends";
    ASSERT_EQ(stunHidden.size(), 2u);
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE("stun " + std::to_string(k + 1));
        const Event& begins = stuns[2 * static_cast<std::size_t>(k)];
        const Event& ends = stuns[2 * static_cast<std::size_t>(k) + 1];
        EXPECT_EQ(begins.number(0), 1.0f);
        EXPECT_EQ(ends.number(0), 0.0f);
        // A blow of the hero's swing stuns it.
        const Event& blow = health[static_cast<std::size_t>(k) + 1];
        EXPECT_EQ(blow.frame, begins.frame);
        EXPECT_FLOAT_EQ(blow.number(0), FOE_HEALTH - BOLT_BLOW * static_cast<float>(k + 1));
        EXPECT_EQ(swings.count(blow.frame), 1u);
        // Three seconds, the last tick's count-down rounding up to one more.
        EXPECT_GE(ends.frame - begins.frame, STUN_FRAMES);
        EXPECT_LE(ends.frame - begins.frame, STUN_FRAMES + 1);
        EXPECT_EQ(stunHidden[static_cast<std::size_t>(k)], begins.frame);
        EXPECT_EQ(finishShown[static_cast<std::size_t>(k)], begins.frame);
        EXPECT_EQ(finishHidden[static_cast<std::size_t>(k)], ends.frame);
        EXPECT_EQ(stunShown[static_cast<std::size_t>(k) + 1], ends.frame);
    }
    // It falls once the stun that held its death back has ended.
    const std::vector<Event> gone = s_trace->all("foe-gone");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_GT(gone[0].frame, stuns[3].frame);
}

// The gallery's end does not hang on the kill rewards' draws: the level's
// kind of tutorial enemy throws out no coins as it falls
// (tools/level/gallery_tutor.h), so none lie in the level after it.
TEST_F(GalleryTutorSession, TheFallenEnemyThrowsOutNoCoins)
{
    ASSERT_EQ(s_trace->all("foe-gone").size(), 1u);
    EXPECT_TRUE(s_trace->all("reward-coins").empty());
}

// Each showing makes a new prompt object, and each hiding destroys it: it
// leaves the level at the object manager's next update. The stun-attack
// prompt shown as the last stun ended stays to the end.
TEST_F(GalleryTutorSession, EveryHiddenPromptsObjectLeavesTheLevelAtTheNextUpdate)
{
    std::map<std::string, int> goneAt;
    for (const Event& e : s_trace->all("tutor-prompt-gone"))
        EXPECT_TRUE(goneAt.emplace(e.values.at(0), e.frame).second) << "object " << e.values.at(0) << " gone twice";
    std::set<std::string> ids;
    std::size_t hiddenCount = 0;
    for (const char* name : {JUMP, STUN_ATTACK, FINISH})
    {
        SCOPED_TRACE(name);
        const std::vector<Event> shown = about("tutor-prompt", name);
        const std::vector<Event> hidden = about("tutor-prompt-hidden", name);
        ASSERT_GE(shown.size(), hidden.size());
        ASSERT_LE(shown.size(), hidden.size() + 1);
        for (std::size_t k = 0; k < shown.size(); ++k)
        {
            const std::string& id = shown[k].values.at(1);
            EXPECT_TRUE(ids.insert(id).second) << "object " << id << " shown twice";
            if (k == hidden.size())
            {
                EXPECT_EQ(goneAt.count(id), 0u) << "object " << id << " still shown";
                continue;
            }
            EXPECT_LT(shown[k].frame, hidden[k].frame);
            ASSERT_EQ(goneAt.count(id), 1u) << "object " << id;
            EXPECT_EQ(goneAt[id], hidden[k].frame + 1) << "object " << id;
        }
        hiddenCount += hidden.size();
    }
    EXPECT_EQ(goneAt.size(), hiddenCount);
    EXPECT_EQ(ids.size(), hiddenCount + 1) << "only the last stun-attack prompt is left shown";
}

// The finishing move's prompt plays once: its whole row is hidden as the
// first of its models' clips ends, while the prompt object stays until the
// stun ends. The looping prompts stay in sight as long as they are shown.
TEST_F(GalleryTutorSession, TheFinishingMovesRowIsHiddenWhenItsClipsHavePlayedOnce)
{
    std::map<std::string, int> fadedAt;
    for (const Event& e : s_trace->all("tutor-prompt-faded"))
        fadedAt[e.values.at(0)] = e.frame;
    const std::vector<Event> shown = about("tutor-prompt", FINISH);
    const std::vector<Event> hidden = about("tutor-prompt-hidden", FINISH);
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(hidden.size(), 2u);
    for (std::size_t k = 0; k < shown.size(); ++k)
    {
        const std::string& id = shown[k].values.at(1);
        ASSERT_EQ(fadedAt.count(id), 1u) << "object " << id;
        EXPECT_EQ(fadedAt[id], shown[k].frame + FINISH_SHOWN_FRAMES) << "object " << id;
        EXPECT_LT(fadedAt[id], hidden[k].frame) << "object " << id;
    }
    EXPECT_EQ(fadedAt.size(), shown.size()) << "no looping prompt is hidden from sight";
}

// Each picture shows one prompt's button over the hero: the button's
// purple disc (its mesh's colour, unlit) with its white letter, the letter
// at least three quarters as tall as the HUD texts' capitals (18 pixels on
// the 480-line picture), so that a player reads which button to press.
TEST_F(GalleryTutorSession, EachPromptShowsItsButtonsLetterAtATextsSize)
{
    constexpr float PURPLE[3] = {0.55f, 0.2f, 0.9f};
    constexpr int HUD_CAPITAL = 18, MIN_LETTER = HUD_CAPITAL * 3 / 4;
    for (const Picture& p : PICTURES)
    {
        SCOPED_TRACE("frame " + std::to_string(p.frame));
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(s_folder->path(), "tutor-", p.frame), width, height);
        ASSERT_FALSE(rgb.empty());
        const tHueBox disc = boxOfHue(rgb, width, PURPLE[0], PURPLE[1], PURPLE[2]);
        ASSERT_GT(disc.count, 0u) << "no button's disc";
        // One disc: no wider than tall (the rows' models stand units apart).
        EXPECT_LE(disc.right - disc.left, disc.bottom - disc.top);
        int top = disc.bottom, bottom = disc.top;
        for (int y = disc.top; y <= disc.bottom; ++y)
            for (int x = disc.left; x <= disc.right; ++x)
            {
                const std::uint8_t* px =
                    &rgb[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3];
                if (px[0] > 230 && px[1] > 230 && px[2] > 230)
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        ASSERT_GE(bottom, top) << "no letter on the disc";
        EXPECT_GE(bottom - top + 1, MIN_LETTER) << "the letter's height in pixels";
        // Centred over the hero's head: in the upper half of the picture.
        EXPECT_LT(disc.bottom, static_cast<int>(height) / 2);
    }
}

TEST_F(GalleryTutorSession, ThePicturesAndTheStateAtExitMatch)
{
    for (const Picture& p : PICTURES)
        EXPECT_EQ(hashText(pictureHash(shotPath(s_folder->path(), "tutor-", p.frame))), hashText(p.hash))
            << LOG << " frame " << p.frame << ", seen to show " << p.shows
            << ": look at the picture (--replay-input data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    EXPECT_EQ(hashText(s_trace->state), hashText(EXIT_STATE));
}
} // namespace galleryTutor
