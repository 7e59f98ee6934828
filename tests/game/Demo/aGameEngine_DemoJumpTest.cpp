// Bolt's jump in the demo level, played from the menus as a person plays
// it: he is put on the floor a little short of each of the level's three
// platforms (their tops 1.5, 2.0 and 3.0 units above the floor) and jumps
// with the stick pushed towards it; the clip lifts him past the platform's
// top and he comes down onto it, standing at his hover height (0.5) above
// it. A jump on open floor brings him back down onto the floor. Jumping
// with the stick pushed into the north wall (4 units high), he stays in
// the field: his body's sphere (radius 1, its centre a quarter unit above
// his position) rises at most a quarter over the wall's top, where the
// wall's edge meets it nearly side on and holds him off, and he comes back
// down a skin short of the wall's face. After each jump he falls in his
// state machine's falling state, playing his fall clip, which throws his
// arms up over his shoulders, and stands again once he is down; run off a
// platform's edge, he steps down without falling. The level's crates stand
// in his way (DEMOCRATE.DDF: walls and floors): run into one from any side,
// he stops a sphere's radius and a skin (1.01) short of its face (its box's
// half size is 0.6 about its middle, 0.6 over the grass), and put on its
// top (1.2 up) he stands there, his sphere's lowest point (0.25 below his
// position) a skin above it: 1.2 + 1 - 0.25 + 0.01 = 1.96. The stick moves him
// relative to the camera, so each frame turns the wanted level direction
// into the stick through the camera's axes.
#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/game/Demo/aGameEngine_DemoGame.h"
#include "tools/demoplan/camerastick.h"

namespace
{
using DemoJumpTest = DemoGame;

struct tJumpCase
{
    const char* what;
    kVectorF3 start; // on the floor, at his hover height
    float dx, dy;    // the level direction the stick pushes while he rises
    bool jumps;      // A is pressed (otherwise he only runs, for a second)
    float landedZ;   // where he stands afterwards
    float peakAtMost; // the highest he may get
    float stopY;     // where a side stops him (0: not checked)
    bool falls;      // he is seen falling, in his fall clip
    float stopX = 0.0f; // where a side stops him (0: not checked)
};

// The platforms (4 by 4 units, half a unit thick): top 1.5 centred at
// (6, 4), top 3.0 at (10, -3), top 2.0 at (-6, 8); each jump starts a unit
// south of its platform's south edge. The clip lifts him 3.5 units from
// 0.5: to 4.0 at most.
constexpr float JUMP_TOP = 4.0f;
// The right arm's bone in the demo actor's model (animfiles.h): on the
// shoulder, 0.3 to the right and 1.2 up.
const kVectorF3 RIGHT_SHOULDER(-0.3f, 0.0f, 1.2f);
const tJumpCase CASES[] = {
    {"open floor", kVectorF3(0.0f, -4.0f, 0.5f), 0.0f, 0.0f, true, 0.5f, JUMP_TOP, 0.0f, true},
    {"platform 1.5", kVectorF3(6.0f, 1.0f, 0.5f), 0.0f, 1.0f, true, 2.0f, JUMP_TOP, 0.0f, true},
    {"platform 2.0", kVectorF3(-6.0f, 5.0f, 0.5f), 0.0f, 1.0f, true, 2.5f, JUMP_TOP, 0.0f, true},
    {"platform 3.0", kVectorF3(10.0f, -6.0f, 0.5f), 0.0f, 1.0f, true, 3.5f, JUMP_TOP, 0.0f, true},
    // From the middle of its top, two units from its south edge, for a
    // second at 6 units a second: off the edge, two units down, which under
    // gravity's 98.2 units a second squared takes about 0.2 s, less than the
    // quarter second off the ground that makes him airborne: a step down,
    // not a fall.
    {"running off platform 2.0", kVectorF3(-6.0f, 8.0f, 2.5f), 0.0f, -1.0f, false, 0.5f, 2.5f, 0.0f, false},
    // The wall's inner face is at y = 20: he ends a sphere's radius and a
    // skin (0.01) short of it.
    {"jumping at the north wall", kVectorF3(0.0f, 18.5f, 0.5f), 0.0f, 1.0f, true, 0.5f, JUMP_TOP,
     20.0f - 1.0f - 0.01f, true},
    // CrateLeft stands at (-3, 6), CrateRight at (3, 6).
    {"running north into the left crate's south face", kVectorF3(-3.0f, 2.0f, 0.5f), 0.0f, 1.0f, false, 0.5f, 0.5f,
     6.0f - 0.6f - 1.01f, false},
    {"running south into the left crate's north face", kVectorF3(-3.0f, 9.5f, 0.5f), 0.0f, -1.0f, false, 0.5f, 0.5f,
     6.0f + 0.6f + 1.01f, false},
    {"running west into the right crate's east face", kVectorF3(6.0f, 6.0f, 0.5f), -1.0f, 0.0f, false, 0.5f, 0.5f,
     6.0f, false, 3.0f + 0.6f + 1.01f},
    {"standing on the left crate's top", kVectorF3(-3.0f, 6.0f, 1.96f), 0.0f, 0.0f, false, 1.96f, 1.96f, 6.0f,
     false, -3.0f},
};
constexpr int CASE_COUNT = static_cast<int>(sizeof(CASES) / sizeof(CASES[0]));

TEST_F(DemoJumpTest, BoltJumpsOntoEachPlatformHePushesTowardsAndBackOntoOpenFloor)
{
    enum ePhase
    {
        BOOTING,
        PLACING,
        JUMPING,
        LANDING,
        DONE
    };
    ePhase phase = BOOTING;
    int phaseFrames = 0, current = 0;
    tMenuDrive drive(*this);
    struct tResult
    {
        kVectorF3 placed, landed;
        float peak = 0.0f;
        bool fellInTheFallClip = false;
        float handOverShoulder = -1.0f, shoulderMoved = 0.0f;
        std::string stateAfter;
    } results[CASE_COUNT];
    auto next = [&](ePhase p)
    {
        phase = p;
        phaseFrames = 0;
    };
    // The stick that pushes Bolt along (dx, dy) on the level's floor.
    auto push = [&](tDemoGame& g, std::uint32_t held, float dx, float dy)
    {
        if (dx == 0.0f && dy == 0.0f)
        {
            send(held);
            return;
        }
        aPlayWorkingData* data = demo::playing(g);
        const demostick::tStick stick = demostick::along(data ? data->m_level.getCamera(0) : nullptr, dx, dy);
        send(held, stick.h, stick.v);
    };
    constexpr double TIME_LIMIT = 120.0;
    game->script = [&](tDemoGame& g)
    {
        ++phaseFrames;
        kGameObject* bolt = findHero(g.getGameEngine());
        auto* avatar = tessan_cast<aAvatar>(bolt);
        if ((phase == JUMPING || phase == LANDING) && stateOf(avatar) == "Fall" &&
            avatar->getVisuals().getCurrentAnimation() == kToken("fall"))
        {
            results[current].fellInTheFallClip = true;
            // The right arm's hand, 0.65 down its bone, and its shoulder.
            kTransform arm;
            if (avatar->getVisuals().getModelSpaceBoneTransform(kToken("arm_r"), arm))
            {
                const kVectorF3 hand = kVectorF3(0.0f, 0.0f, -0.65f) * arm;
                results[current].handOverShoulder =
                    std::max(results[current].handOverShoulder, hand.z - arm.getTranslate().z);
                results[current].shoulderMoved = std::max(
                    results[current].shoulderMoved, (arm.getTranslate() - RIGHT_SHOULDER).length());
            }
        }
        switch (phase)
        {
        case BOOTING:
            if (drive.step(g))
                next(PLACING);
            break;
        case PLACING:
            // Put where the case starts, then half a second to settle.
            send(0);
            if (phaseFrames == 1)
                bolt->setPosition(CASES[current].start);
            if (phaseFrames == 30)
            {
                results[current].placed = bolt->getPosition();
                next(JUMPING);
            }
            break;
        case JUMPING:
            // A, with the stick pushed for the half second the clip lifts
            // him; a run without A is pushed for a second.
            push(g, CASES[current].jumps ? pressA(phaseFrames) : 0, CASES[current].dx, CASES[current].dy);
            results[current].peak = std::max(results[current].peak, bolt->getPosition().z);
            if (phaseFrames == (CASES[current].jumps ? 30 : 60))
                next(LANDING);
            break;
        case LANDING:
            send(0);
            results[current].peak = std::max(results[current].peak, bolt->getPosition().z);
            if (phaseFrames == 90)
            {
                results[current].landed = bolt->getPosition();
                results[current].stateAfter = stateOf(avatar);
                ++current;
                next(current == CASE_COUNT ? DONE : PLACING);
            }
            break;
        case DONE:
            return true;
        }
        return g.seconds >= TIME_LIMIT;
    };

    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_EQ(phase, DONE);
    for (int i = 0; i < CASE_COUNT; ++i)
    {
        const tJumpCase& c = CASES[i];
        const tResult& r = results[i];
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(r.placed.z, c.start.z, 1e-3f) << "he starts where he was put";
        // The clip lifts him 3.5 units; his body drops the last steps of
        // its slowing top (too small to sweep), so he peaks a little lower.
        if (c.peakAtMost == JUMP_TOP)
        {
            EXPECT_GT(r.peak, 3.75f);
        }
        EXPECT_LE(r.peak, c.peakAtMost + 1e-3f);
        EXPECT_NEAR(r.landed.z, c.landedZ, 1e-3f) << "he stands at " << r.landed.x << ", " << r.landed.y;
        if (c.stopY != 0.0f)
        {
            EXPECT_NEAR(r.landed.y, c.stopY, 0.02f);
        }
        if (c.stopX != 0.0f)
        {
            EXPECT_NEAR(r.landed.x, c.stopX, 0.02f);
        }
        EXPECT_EQ(r.fellInTheFallClip, c.falls);
        if (c.falls)
        {
            // The clip turns the arm up, out of step with the left one,
            // 2.3 to 2.8 radians from hanging: the hand 0.43 to 0.61 over
            // the shoulder, which stays where it is.
            EXPECT_GT(r.handOverShoulder, 0.43f - 0.01f);
            EXPECT_LT(r.handOverShoulder, 0.61f + 0.01f);
            EXPECT_LT(r.shoulderMoved, 1e-3f);
        }
        EXPECT_EQ(r.stateAfter, "Ground");
    }
    // Nothing pushed him on open floor: he comes down where he went up.
    EXPECT_NEAR(results[0].landed.x, results[0].placed.x, 1e-3f);
    EXPECT_NEAR(results[0].landed.y, results[0].placed.y, 1e-3f);
}
} // namespace
