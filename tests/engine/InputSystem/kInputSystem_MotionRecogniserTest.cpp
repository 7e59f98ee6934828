/*
 * Feeds synthetic accelerometer samples to kMotionRecogniser and checks the motions, movement
 * state, tilt and gravity that result. Small helpers describe a stroke as one repeated vector, and
 * feed turns a list of strokes into single updates and returns the motions they produced. Since
 * the recogniser keeps its state between samples, both the order and the length of the strokes
 * matter. A table covers whole sequences, while the later tests feed in steps to find the exact
 * sample at which something changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/InputSystem/kInputSystem_MotionRecogniser.h"

namespace
{
// `count` identical samples. magnitude < 0: the vector's length.
struct tStroke
{
    float x, y, z;
    int count;
    // An explicit value may disagree with the vector, which lets a test pass a rest magnitude of 1
    // with a vector of almost no length. Zero counts as explicit, because only negative values
    // trigger the computation.
    float magnitude = -1.0f;
};

kInputAcceleration sampleOf(const tStroke& s)
{
    kInputAcceleration a;
    a.acceleration = kVectorF3(s.x, s.y, s.z);
    a.magnitude = s.magnitude >= 0.0f ? s.magnitude : std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    return a;
}

// The recogniser carries its state over from one call to the next, but the motion list is new each
// time, so the result holds only what these strokes caused.
std::vector<int> feed(kMotionRecogniser& r, const std::vector<tStroke>& strokes)
{
    ktArray<keInputMotion> motions;
    for (const tStroke& s : strokes)
        for (int i = 0; i < s.count; ++i)
            r.update(motions, sampleOf(s));
    return std::vector<int>(motions.begin(), motions.end());
}

// Shaking strokes (magnitude about 1.8 or 2, well outside the rest band).
tStroke left(int n)
{
    // The y of -1 equals the resting reading, so this differs from rest in x alone.
    return {1.5f, -1.0f, 0.0f, n};
}
tStroke right(int n)
{
    return {-1.5f, -1.0f, 0.0f, n};
}
tStroke up(int n)
{
    return {0.0f, -2.0f, 0.0f, n};
}
tStroke down(int n)
{
    // This length of 0.5 leaves the 0.6-1.4 band at its lower end, whereas the other strokes
    // exceed the upper end.
    return {0.0f, 0.5f, 0.0f, n};
}
// Lying still.
tStroke still(int n)
{
    return {0.0f, -1.0f, 0.0f, n};
}
// At rest, rolled by `degrees` about the pointing axis.
tStroke rolled(float degrees, int n = 1)
{
    const float a = degrees * 3.14159265f / 180.0f;
    // 0 degrees gives (0, -1, 0), the still pose, and 90 degrees gives about (1, 0, 0). The
    // magnitude is set to 1 so that rounding in sine and cosine plays no part.
    return {std::sin(a), -std::cos(a), 0.0f, n, 1.0f};
}

constexpr int TU = K_MOTION_TRANSLATE_UP;
constexpr int TD = K_MOTION_TRANSLATE_DOWN;
constexpr int TL = K_MOTION_TRANSLATE_LEFT;
constexpr int TR = K_MOTION_TRANSLATE_RIGHT;
constexpr int RL = K_MOTION_ROTATE_LEFT;
constexpr int RR = K_MOTION_ROTATE_RIGHT;

struct tCase
{
    const char* name;
    std::vector<tStroke> strokes;
    std::vector<int> motions;
};

const std::vector<tCase>& cases()
{
    // A translation is named after the newer of two opposite strokes of at least six samples:
    // left, right, left gives TR, then TL. Rolls re-arm before they repeat: 50 reports, 30 is not
    // low enough, so the next 50 is silent, while 20 re-arms and the last 50 reports again.
    static const std::vector<tCase> table = {
        {"lying still", {still(200)}, {}},
        {"left right left", {left(6), right(6), left(6)}, {TR, TL}},
        {"up down up", {up(6), down(6), up(6)}, {TD, TU}},
        {"a stroke of five samples is too short", {left(6), right(5), left(6)}, {}},
        {"holding a stroke longer reports once", {left(6), right(30)}, {TR}},
        {"a crossing direction is remembered without a motion", {left(6), up(6), down(6)}, {TD}},
        {"the first stroke after rest has no partner", {left(6), still(6), right(6), left(6)}, {TL}},
        {"a break in the calm run keeps the movement",
         {left(6), still(5), {0.0f, -1.2f, 0.0f, 1}, still(5), right(6)},
         {TR}},
        {"slow roll past 45 degrees",
         {rolled(0), rolled(20), rolled(40), rolled(50), rolled(70), rolled(90)},
         {RL}},
        {"no second roll until back below 27 degrees",
         {rolled(50), rolled(30), rolled(50), rolled(20), rolled(50)},
         {RL, RL}},
        {"roll to one side then the other", {rolled(60), rolled(-60, 2)}, {RL, RR}},
        {"pointing up judges no tilt", {rolled(60), {0.3f, 0.0f, 0.954f, 3, 1.0f}, rolled(60)}, {RL}},
    };
    return table;
}
} // namespace

TEST(MotionRecogniser, SampleTable)
{
    for (const tCase& c : cases())
    {
        // Each case gets a fresh recogniser, so no stroke or tilt leaks in from the previous one.
        kMotionRecogniser r;
        EXPECT_EQ(feed(r, c.strokes), c.motions) << c.name;
    }
}

TEST(MotionRecogniser, RollRightIsReportedOnlyOnTheSampleAfterReArming)
{
    kMotionRecogniser r;
    // The samples go in one call at a time because the table compares only the order of motions,
    // not the sample that raised them.
    EXPECT_EQ(feed(r, {rolled(60)}), (std::vector<int>{RL}));
    // The first sample on the far side only re-arms the tilt.
    EXPECT_EQ(feed(r, {rolled(-60)}), std::vector<int>{});
    EXPECT_EQ(feed(r, {rolled(-60)}), (std::vector<int>{RR}));
}

TEST(MotionRecogniser, SixthConsecutiveCalmSampleEndsTheMovement)
{
    kMotionRecogniser r;
    kVectorF3 g;
    feed(r, {still(1)});
    ASSERT_TRUE(r.getGravity(g));

    feed(r, {left(1)});
    EXPECT_FALSE(r.getGravity(g)) << "false from the first sample outside 0.6-1.4";
    feed(r, {still(5)});
    EXPECT_TRUE(r.isMoving());
    // Had the calm count survived this sample, 5 + 1 would end the movement on the first still
    // sample after it.
    feed(r, {{0.0f, -1.2f, 0.0f, 1}}); // neither calm nor a new movement
    EXPECT_TRUE(r.isMoving());
    feed(r, {still(5)});
    EXPECT_TRUE(r.isMoving()) << "the run restarted at the break";
    feed(r, {still(1)});
    EXPECT_FALSE(r.isMoving());
    EXPECT_TRUE(r.getGravity(g));
}

TEST(MotionRecogniser, GravityIsTheUnitVectorOfTheLastRestSample)
{
    kMotionRecogniser r;
    // Starting from 9 makes a vector that was never written fail the checks below.
    kVectorF3 g(9.0f, 9.0f, 9.0f);
    feed(r, {{0.0f, -0.95f, 0.0f, 1}});
    ASSERT_TRUE(r.getGravity(g));
    EXPECT_FLOAT_EQ(g.x, 0.0f);
    EXPECT_FLOAT_EQ(g.y, -1.0f);
    EXPECT_FLOAT_EQ(g.z, 0.0f);

    feed(r, {{0.6f, -0.8f, 0.0f, 1, 1.0f}});
    ASSERT_TRUE(r.getGravity(g));
    EXPECT_NEAR(g.x, 0.6f, 1e-6f);

    // Moving: the caller's vector is left alone, and gravity is frozen.
    feed(r, {up(3)});
    kVectorF3 untouched(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(r.getGravity(untouched));
    EXPECT_EQ(untouched.x, 7.0f);

    // A rest sample without length has no direction.
    kMotionRecogniser z;
    // The stated magnitude passes as rest, but the vector is only 0.0005 long. Normalising it
    // would give (0, 0, 1); the expected result is zero.
    feed(z, {{0.0f, 0.0f, 0.0005f, 1, 1.0f}});
    ASSERT_TRUE(z.getGravity(g));
    EXPECT_EQ(g.x, 0.0f);
    EXPECT_EQ(g.y, 0.0f);
    EXPECT_EQ(g.z, 0.0f);
}

TEST(MotionRecogniser, ResetForgetsMovementAndTiltButKeepsGravity)
{
    kMotionRecogniser r;
    feed(r, {rolled(60)});
    EXPECT_EQ(r.getTiltState(), kMotionRecogniser::K_TILT_LEFT);
    // The stroke's own direction has x = 1.5 / 1.8, about 0.83. The 0.866 checked below can
    // therefore come only from the roll before it.
    feed(r, {left(6)});
    r.reset();
    EXPECT_FALSE(r.isMoving());
    EXPECT_EQ(r.getTiltState(), kMotionRecogniser::K_TILT_LEVEL);
    EXPECT_EQ(r.getSampleCount(), 0);
    kVectorF3 g;
    ASSERT_TRUE(r.getGravity(g));
    EXPECT_NEAR(g.x, std::sin(60.0f * 3.14159265f / 180.0f), 1e-5f);
    // The remembered stroke went with the reset: no reversal partner.
    EXPECT_EQ(feed(r, {right(6)}), std::vector<int>{});
    // The tilt was re-armed: the same roll reports again.
    kMotionRecogniser t;
    feed(t, {rolled(60)});
    t.reset();
    // Without the reset the second roll would report nothing, as the tilt would still be held.
    EXPECT_EQ(feed(t, {rolled(60)}), (std::vector<int>{RL}));
}
