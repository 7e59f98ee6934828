/*
 * Checks a camera's basis, projection and rotation against values worked out by hand, comparing
 * the computed vectors within small tolerances. A camera gets its basis from its defaults, from
 * setViewDirection or from the look constructor; worldToScreen then projects a point and
 * screenToWorld must bring that result back to where it started. Each test builds its own cameras,
 * so the tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"

namespace
{

void expectNear(const kVectorF3& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

TEST(kCameraParams, DefaultsLookAlongYWithZUp)
{
    const kCameraParams c;
    expectNear(c.m_position, 0, 0, 0, "position");
    expectNear(c.m_up, 0, 0, 1, "up");
    expectNear(c.m_direction, 0, 1, 0, "direction");
    expectNear(c.m_right, 1, 0, 0, "right");
    EXPECT_EQ(c.m_fieldOfView, 45.0f);
    EXPECT_EQ(c.m_near, 1.0f);
    EXPECT_EQ(c.m_far, 100.0f);
    EXPECT_FALSE(c.isOrthographic());
    EXPECT_EQ(c.m_viewport.getRight(), 1.0f);
}

TEST(kCameraParams, ProjectionTable)
{
    const kCameraParams persp;
    kCameraParams ortho;
    ortho.m_projection = kCameraParams::PROJECTION_ORTHOGRAPHIC;
    // In the orthographic case 20 is the full height of the view, so z = 10 reaches screen y = 1
    // at distance 5 and at distance 50 alike.
    ortho.m_fieldOfView = 20.0f;
    struct Case
    {
        const kCameraParams* camera;
        kVectorF3 world;
        float sx, sy, sz;
    };
    const float h10 = 10.0f * std::tan(22.5f);
    // Screen z runs linearly from near 1 to far 100: a distance of 10 gives (10 - 1) / 99 = 9/99,
    // and 50 gives 49/99.
    const Case cases[] = {
        {&persp, kVectorF3(0, 10, 0), 0, 0, 9.0f / 99.0f},
        {&persp, kVectorF3(0, 10, h10), 0, 1, 9.0f / 99.0f},
        {&ortho, kVectorF3(0, 5, 10), 0, 1, 4.0f / 99.0f},
        {&ortho, kVectorF3(0, 50, 10), 0, 1, 49.0f / 99.0f},
    };
    for (const Case& c : cases)
    {
        const kVectorF3 s = c.camera->worldToScreen(c.world);
        EXPECT_NEAR(s.x, c.sx, 1e-4f);
        EXPECT_NEAR(s.y, c.sy, 1e-4f);
        EXPECT_NEAR(s.z, c.sz, 1e-4f);
        const kVectorF3 back = c.camera->screenToWorld(s);
        EXPECT_NEAR(back.x, c.world.x, 1e-3f);
        EXPECT_NEAR(back.y, c.world.y, 1e-3f);
        EXPECT_NEAR(back.z, c.world.z, 1e-3f);
    }
}

TEST(kCameraParams, DegenerateBasisAndAspectField)
{
    kCameraParams c;
    // Direction and up are parallel, so their cross product is zero and no right axis can be
    // formed.
    c.setViewDirection(kVectorF3(0, 0, 5), kVectorF3(0, 0, 1));
    expectNear(c.m_right, 0, 0, 0, "right");
    expectNear(c.m_up, 0, 0, 0, "up");
    const kVectorF3 p = c.screenToWorld(kVectorF3(0, 0, 0)); // falls back to the uninverted matrix
    EXPECT_TRUE(std::isfinite(p.z));

    kCameraParams a;
    const float inverse = a.m_inverseAspect;
    a.m_aspect = 2.0f;
    EXPECT_EQ(a.m_inverseAspect, inverse);

    // The direction is the normalised step from the first point to the second: (0, 4, 0) becomes
    // (0, 1, 0).
    const kCameraParams look(kVectorF3(1, 1, 1), kVectorF3(1, 5, 1), kVectorF3(0, 0, 1), 0.5f, 50.0f, 1.0f, 2.0f,
                             kViewport::HALF_HORIZONTAL_TOP, kCameraParams::PROJECTION_PERSPECTIVE);
    expectNear(look.m_direction, 0, 1, 0, "look direction");
    EXPECT_EQ(look.m_inverseAspect, 0.5f);
    EXPECT_EQ(look.m_viewport.getTop(), 0.0f);
    EXPECT_EQ(look.m_viewport.getBottom(), 0.5f);
}

TEST(kCameraParams, RotationMapsLocalAxesOntoTheBasis)
{
    kCameraParams c;
    c.setViewDirection(kVectorF3(1, 0, 0), kVectorF3(0, 0, 1));
    // A quarter turn has sin 45° and cos 45° as its parts; fabs is used because q and -q are the
    // same rotation.
    const kQuatF4 q = c.getRotation();
    // Local Y (forward) must turn into the direction +X: a quarter turn about Z.
    EXPECT_NEAR(std::fabs(q.z), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(q.w), std::sqrt(0.5f), 1e-5f);
}

} // namespace
