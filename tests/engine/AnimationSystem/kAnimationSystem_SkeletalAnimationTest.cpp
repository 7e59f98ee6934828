// Sampling clips on skeletons: the key cache (segments, sentinels, steps
// without a search, jumps), key times from seconds, the counter-warped
// slerp, bones written from the bind pose and blended, model-space
// composition on a chain, and billboard bones turned toward the camera.
#include <cmath>

#include "engine/AnimationSystem/kAnimationSystem_SkeletalAnimation.h"
#include "kAnimationSystem_TestSupport.h"

namespace
{
using disctest::file;

// The scale channel's rules with every decode counted: a step forward
// decodes one key, a search one or two.
int g_decodes = 0;
struct CountingScale : kInterpolatorChannel<float, 2>
{
    static float decode(const kAnimation& clip, const unsigned char* r, unsigned long bone,
                        unsigned long track, unsigned long key)
    {
        ++g_decodes;
        return kInterpolatorChannel<float, 2>::decode(clip, r, bone, track, key);
    }
};
using CountingCache = ktInterpolatorCache<float, 2, CountingScale>;

// Scales stored as bytes over 0 ... 255 decode to the byte itself.
animformat::BoneTrack scaleTrack(std::vector<std::uint16_t> times, std::vector<std::uint16_t> values)
{
    animformat::BoneTrack t;
    t.scaleTimes = std::move(times);
    t.scales = std::move(values);
    return t;
}

animformat::Clip scaleClip()
{
    animformat::Clip c;
    c.scaleMin = 0;
    c.scaleMax = 255;
    c.boneMap = {0, 1, 2};
    c.bones = {scaleTrack({1000, 2000, 3000, 4000}, {10, 20, 30, 40}), scaleTrack({500}, {7}),
               scaleTrack({1000, 1000, 2000}, {10, 20, 30}), animformat::BoneTrack{}};
    return c;
}

struct Sampling : animtest::PlaybackFixture
{
};

struct CacheStep
{
    unsigned short time;
    bool answer;
    float value;
    int decodes; // keys decoded by this call
};

TEST_F(Sampling, KeyCacheFollowsSegmentsAndDecodesOnlyWhatChanges)
{
    start({file("S.TAF", animtest::clipFile(scaleClip()))});
    kAnimation& clip = *this->clip("S.TAF");

    struct Run
    {
        const char* name;
        unsigned long track;
        std::vector<CacheStep> steps;
    };
    const Run runs[] = {
        {"one key: the value holds everywhere, reported once",
         1,
         {{100, true, 7, 1}, {60000, false, 7, 0}, {0, false, 7, 0}, {65535, false, 7, 0}}},
        {"forward through four keys",
         0,
         {
             {500, true, 10, 1},      // before the first key: key 0, from a search
             {800, false, 10, 0},     // same constant segment
             {1000, false, 10, 0},    // still up to the first key
             {1500, true, 15, 1},     // next segment: one new key, no search
             {2500, true, 25, 1},     // and the next
             {2600, true, 26, 0},     // inside it: nothing decoded
             {3999, true, 39.99f, 1}, // the last segment
             {5000, true, 40, 1},     // after the last key: the last key, once
             {6000, false, 40, 0},
             {1250, true, 12.5f, 2}, // a jump back searches and decodes both keys
         }},
        {"repeated key time", 2, {{1000, true, 10, 1}, {1500, true, 25, 2}, {2000, true, 30, 0}}},
        {"no keys", 3, {{100, false, -1, 0}, {200, false, -1, 0}}},
    };
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.name);
        CountingCache cache;
        for (const CacheStep& s : run.steps)
        {
            SCOPED_TRACE(s.time);
            float out = -1;
            g_decodes = 0;
            EXPECT_EQ(cache.getValue(clip, 1, run.track, s.time, out), s.answer);
            EXPECT_NEAR(out, s.value, 1e-3);
            EXPECT_EQ(g_decodes, s.decodes);
        }
    }
}

TEST(KeyTime, SecondsBecomeClampedNormalisedTimes)
{
    const struct
    {
        float seconds, duration;
        unsigned short time;
    } cases[] = {
        {0.5f, 2.0f, 16383}, {2.0f, 2.0f, 65535},      {1.0f, 3.0f, 21845}, {-1.0f, 2.0f, 0},
        {3.0f, 2.0f, 65535}, {std::nanf(""), 2.0f, 0}, {1.0f, 0.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kAnimationKeyTime(c.seconds, c.duration), c.time) << c.seconds << " of " << c.duration;
}

void expectQuat(const kQuatF4& q, float x, float y, float z, float w, double tolerance = 1e-6)
{
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

TEST(Slerp, CounterWarpedAlongTheShorterArc)
{
    const float h = std::sqrt(0.5f);
    const kQuatF4 a(0, 0, 0, 1), quarter(0, 0, h, h);
    // t, then the expected z and w: the ends, the exact midpoint (the warp
    // leaves 0.5 alone) and two warped points close to a true slerp.
    const struct
    {
        float t, z, w;
    } cases[] = {
        {0.0f, 0, 1},
        {0.25f, 0.194862095f, 0.980830650f},
        {0.5f, 0.382683432f, 0.923879533f},
        {0.75f, 0.555763695f, 0.831340312f},
        {1.0f, h, h},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.t);
        const kQuatF4 q = kAnimationSlerp::slerp(a, quarter, c.t);
        expectQuat(q, 0, 0, c.z, c.w);
        // Within a thousandth of the true spherical interpolation.
        EXPECT_NEAR(q.z, std::sin(c.t * M_PI / 4), 1e-3);
    }
    // Ends are normalised.
    expectQuat(kAnimationSlerp::slerp(kQuatF4(0, 0, 0, 2), quarter, 0), 0, 0, 0, 1);
    // A negative dot product flips b: at t = 1 the answer is -b.
    expectQuat(kAnimationSlerp::slerp(a, kQuatF4(0, 0, -h, -h), 1), 0, 0, h, h);
    // q and -q are one rotation: every t gives q.
    const kQuatF4 q(0.1f, -0.5f, 0.3f, 0.8062258f);
    for (float t : {0.0f, 0.3f, 0.5f, 0.9f, 1.0f})
        expectQuat(kAnimationSlerp::slerp(q, kQuatF4(-q.x, -q.y, -q.z, -q.w), t), q.x, q.y, q.z, q.w, 1e-6);
}

// A chain root -> arm -> hand. The arm's rest pose turns a quarter about z
// so that the order of composition shows in the hand's position.
animformat::Model chain(std::uint32_t armBillboard = 0)
{
    const float h = std::sqrt(0.5f);
    animformat::Model m;
    m.bones = {{"root", animformat::IDENTITY, 255, 0},
               {"arm", {1, 0, 0, 1, 0, 0, h, h}, 0, armBillboard},
               {"hand", {0, 2, 0, 2, 0, 0, 0, 1}, 1, 0}};
    return m;
}

using animtest::positionClip;
using animtest::positionTrack;

void expectPosition(const kTransform& t, float x, float y, float z)
{
    EXPECT_NEAR(t.x, x, 1e-4);
    EXPECT_NEAR(t.y, y, 1e-4);
    EXPECT_NEAR(t.z, z, 1e-4);
}

TEST_F(Sampling, BonesStartFromTheBindPoseAndComposeParentsFirst)
{
    // The arm moves along x from 0 to 10 over the clip; the root's track
    // would move it too but belongs to the root-motion drive.
    const animformat::Clip walk = positionClip(
        {1, 0, 255}, {positionTrack({0, 65535}, {0, 10}, {0, 0}), positionTrack({0}, {99}, {99})});
    start({file("C.TMF", animformat::model(chain())), file("W.TAF", animtest::clipFile(walk))});
    kModel& model = *this->model("C.TMF");
    kAnimation& clip = *this->clip("W.TAF");

    kSkeletalAnimation skeleton(model);
    ASSERT_TRUE(skeleton.reset(clip));
    EXPECT_EQ(skeleton.getSlot(0)->getTrack(), 1u) << "interpolators in bone order";
    EXPECT_EQ(skeleton.getSlot(1)->getTrack(), 0u);
    EXPECT_EQ(skeleton.getSlot(2), nullptr);

    ktArray<kTransform> locals, models;
    ASSERT_TRUE(skeleton.setup(locals, models));
    ASSERT_EQ(locals.getCount(), 3);
    ASSERT_EQ(models.getCount(), 3);
    EXPECT_EQ(locals[0], kTransform());
    EXPECT_EQ(locals[2], model.getBoneBindPose(2));
    EXPECT_EQ(models[2], kTransform());

    locals[0].setTranslate(kVectorF3(9, 9, 9));
    // 0.5 s of 2 s: key time 16383, a quarter of the way less one step.
    skeleton.update(0.5f, locals, nullptr, 0, 0);
    expectPosition(locals[0], 9, 9, 9);
    expectPosition(locals[1], 10.0f * 16383 / 65535, 0, 0);
    EXPECT_EQ(locals[1].rotation, model.getBoneBindPose(1).rotation) << "no rotation keys: the bind pose";
    EXPECT_EQ(locals[1].scale, 1.0f);
    EXPECT_EQ(locals[2], model.getBoneBindPose(2));
    // Outside the clip: clamped to its ends.
    skeleton.update(-3, locals, nullptr, 0, 0);
    expectPosition(locals[1], 0, 0, 0);
    skeleton.update(7, locals, nullptr, 0, 0);
    expectPosition(locals[1], 10, 0, 0);

    models[0].setTranslate(kVectorF3(0, 0, 5));
    skeleton.effect(locals, models, nullptr, nullptr);
    expectPosition(models[0], 0, 0, 5);
    expectPosition(models[1], 10, 0, 5);
    // The hand's (0, 2, 0) turned by the arm's quarter turn: (-2, 0, 0).
    expectPosition(models[2], 8, 0, 5);
    const float h = std::sqrt(0.5f);
    expectQuat(models[2].rotation, 0, 0, h, h);
    EXPECT_EQ(models[2].scale, 2.0f);

    skeleton.destroy(locals, models);
    EXPECT_TRUE(locals.isEmpty() && models.isEmpty());
}

TEST_F(Sampling, SecondClipBlendsPerBone)
{
    // a moves the arm to (4, 0); b moves the arm to (8, 0) and the hand to
    // (0, 6); the hand's rest position is (0, 2).
    const animformat::Clip a = positionClip({255, 0, 255}, {positionTrack({0}, {4}, {0})});
    const animformat::Clip b =
        positionClip({255, 0, 1}, {positionTrack({0}, {8}, {0}), positionTrack({0}, {0}, {6})});
    // More bones mapped than the clip has tracks: only one is bound.
    const animformat::Clip crowded = positionClip({255, 0, 0}, {positionTrack({0}, {4}, {0})});
    start({file("C.TMF", animformat::model(chain())), file("A.TAF", animtest::clipFile(a)),
           file("B.TAF", animtest::clipFile(b)), file("X.TAF", animtest::clipFile(crowded))});
    kModel& model = *this->model("C.TMF");
    kSkeletalAnimation first(model), second(model), third(model);
    ASSERT_TRUE(first.reset(*clip("A.TAF")));
    ASSERT_TRUE(second.reset(*clip("B.TAF")));
    ASSERT_TRUE(third.reset(*clip("X.TAF")));
    ktArray<kTransform> locals, models;
    ASSERT_TRUE(first.setup(locals, models));

    first.update(0, locals, &second, 0, 0.25f);
    expectPosition(locals[1], 5, 0, 0);
    expectPosition(locals[2], 0, 3, 0); // from the bind pose toward b
    EXPECT_EQ(locals[2].scale, 2.0f) << "no scale keys: the bind-pose scale";
    first.update(0, locals, &second, 0, 1);
    expectPosition(locals[1], 8, 0, 0);
    // The other way round, a bone only this clip animates ignores the weight.
    second.update(0, locals, &first, 0, 0.5f);
    expectPosition(locals[1], 6, 0, 0);
    expectPosition(locals[2], 0, 6, 0);

    EXPECT_NE(third.getSlot(1), nullptr);
    EXPECT_EQ(third.getSlot(2), nullptr);
    third.update(0, locals, nullptr, 0, 0);
    expectPosition(locals[2], 0, 2, 0);
}

// Billboards: the camera and a bone, and where the bone's axes point in
// the world afterwards.
kFrustum camera(kVectorF3 eye, kVectorF3 direction, kVectorF3 up)
{
    kFrustum f;
    f.initialise(0.1f, 100, 1, 1, false);
    f.lookAt(eye, direction, up);
    return f;
}

void expectAxis(const kQuatF4& q, const kVectorF3& axis, const kVectorF3& expected)
{
    const kVectorF3 v = q.rotate(axis);
    EXPECT_NEAR(v.x, expected.x, 1e-5);
    EXPECT_NEAR(v.y, expected.y, 1e-5);
    EXPECT_NEAR(v.z, expected.z, 1e-5);
}

kQuatF4 aboutX(float radians)
{
    return kQuatF4(std::sin(radians / 2), 0, 0, std::cos(radians / 2));
}

TEST(Billboard, TurnsTheBoneTowardTheCamera)
{
    const kVectorF3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    const kFrustum down = camera(kVectorF3(0, 0, 10), kVectorF3(0, 0, -1), Y);
    const kTransform tilted(kVectorF3(1, 2, 3), 2, aboutX(0.5f));
    const kTransform identity;
    const kTransform atOrigin(kVectorF3(), 2, aboutX(0.5f));
    // The instance's world transform: a quarter turn about z, moved.
    const float h = std::sqrt(0.5f);
    const kTransform turnedRoot(kVectorF3(5, 0, 0), 1, kQuatF4(0, 0, h, h));
    const kVectorF3 toEye = kVectorF3(-3, 0, 10).normalized();

    struct Case
    {
        const char* name;
        kFrustum frustum;
        kTransform root, bone;
        unsigned long mode;
        kVectorF3 x, y, z; // world axes after
    };
    const Case cases[] = {
        // Screen-aligned: Z toward the viewer, Y the bone's Y on the screen.
        {"mode 1", down, identity, tilted, 1, X, Y, Z},
        // The bone's world Y, (-cos 0.5, 0, sin 0.5), seen on the screen.
        {"mode 1 under a turned root", down, turnedRoot, tilted, 1, Y, X * -1, Z},
        {"mode 4 acts as 1", down, identity, tilted, 4, X, Y, Z},
        // The bone's Y along the view: the negated camera right and up.
        {"mode 1, Y along the view", camera(kVectorF3(0, -10, 0), Y, Z), identity, identity, 1, X * -1,
         Z * -1, Y * -1},
        // Eye-facing: Z toward the eye, Y still up.
        {"mode 2", down, identity, kTransform(kVectorF3(3, 0, 0), 1, kQuatF4()), 2,
         kVectorF3(toEye.z, 0, -toEye.x), Y, toEye},
        // Straight ahead of the camera: as mode 1.
        {"mode 2 straight ahead", down, identity, atOrigin, 2, X, Y, Z},
        // Upright: turned about its own Y only, Z toward the eye's (x, z).
        {"mode 3", camera(kVectorF3(3, 7, 4), Z * -1, Y), identity, kTransform(kVectorF3(), 2, kQuatF4()), 3,
         kVectorF3(0.8f, 0, -0.6f), Y, kVectorF3(0.6f, 0, 0.8f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        kTransform bone = c.bone;
        kSkeletalAnimation::applyBillboard(c.root, c.frustum, bone, c.mode);
        EXPECT_EQ(bone.getTranslate(), c.bone.getTranslate());
        EXPECT_EQ(bone.scale, c.bone.scale);
        const kQuatF4 world = (bone * c.root).rotation;
        expectAxis(world, X, c.x);
        expectAxis(world, Y, c.y);
        expectAxis(world, Z, c.z);
    }

    kTransform one = tilted, four = tilted;
    kSkeletalAnimation::applyBillboard(identity, down, one, 1);
    kSkeletalAnimation::applyBillboard(identity, down, four, 4);
    EXPECT_EQ(one, four);
    kTransform ahead = atOrigin, screen = atOrigin;
    kSkeletalAnimation::applyBillboard(identity, down, ahead, 2);
    kSkeletalAnimation::applyBillboard(identity, down, screen, 1);
    EXPECT_EQ(ahead, screen);
}

TEST(Billboard, LeavesTheBoneWhereTheEyeGivesNoDirection)
{
    const kTransform bone(kVectorF3(0, 0, 0), 1, aboutX(0.3f));
    const struct
    {
        const char* name;
        kFrustum frustum;
        kTransform bone;
        unsigned long mode;
    } cases[] = {
        {"mode 3, eye straight above", camera(kVectorF3(0, 5, 0), kVectorF3(0, 0, -1), kVectorF3(0, 1, 0)),
         kTransform(), 3},
        {"mode 3, eye straight below a scaled bone",
         camera(kVectorF3(1, -4, 3), kVectorF3(0, 0, -1), kVectorF3(0, 1, 0)),
         kTransform(kVectorF3(1, 2, 3), 2, kQuatF4()), 3},
        {"mode 2, eye within the near distance",
         camera(kVectorF3(0.03f, 0, 0), kVectorF3(0, 0, -1), kVectorF3(0, 1, 0)), bone, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        kTransform b = c.bone;
        kSkeletalAnimation::applyBillboard(kTransform(), c.frustum, b, c.mode);
        EXPECT_EQ(b, c.bone);
    }
}

TEST_F(Sampling, BillboardBoneTurnsBeforeItsChildren)
{
    start({file("C.TMF", animformat::model(chain(3)))});
    kModel& model = *this->model("C.TMF");
    ASSERT_TRUE(model.hasBillboards());
    kSkeletalAnimation skeleton(model);
    ktArray<kTransform> locals, models;
    ASSERT_TRUE(skeleton.setup(locals, models));
    // The arm at the origin, unturned; the hand one unit along its z.
    locals[1] = kTransform();
    locals[2] = kTransform(kVectorF3(0, 0, 1), 1, kQuatF4());
    const kFrustum side = camera(kVectorF3(5, 3, 0), kVectorF3(-1, 0, 0), kVectorF3(0, 1, 0));
    const kTransform root;

    skeleton.effect(locals, models, nullptr, &side);
    expectPosition(models[2], 0, 0, 1);
    skeleton.effect(locals, models, &root, &side);
    // The arm's z now points at the eye's (x, z) = (5, 0): the hand follows.
    expectPosition(models[2], 1, 0, 0);
    expectPosition(models[1], 0, 0, 0);
}

} // namespace
