#include <gtest/gtest.h>

#include "platform/Matrix/plMatrix_Mtx.h"

namespace
{

// Clip coordinates of a point through a 4 x 4 projection, divided by w.
void project(const pl::Mtx44 m, float x, float y, float z, float out[3])
{
    const float in[4] = {x, y, z, 1.0f};
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2] + m[r][3] * in[3];
    for (int i = 0; i < 3; ++i)
        out[i] = clip[i] / clip[3];
}

// The box's corners land on the corners of the clip volume, the near plane
// at depth -1 and the far plane at 0.
TEST(Matrices, ProjectionsMapTheViewVolumeOntoTheClipVolume)
{
    pl::Mtx44 ortho;
    pl::mtxOrtho(ortho, 0.0f, 480.0f, 0.0f, 640.0f, 0.0f, -100.0f);
    float p[3];
    project(ortho, 0.0f, 0.0f, 0.0f, p); // top left, near
    EXPECT_FLOAT_EQ(p[0], -1.0f);
    EXPECT_FLOAT_EQ(p[1], 1.0f);
    EXPECT_FLOAT_EQ(p[2], -1.0f);
    project(ortho, 640.0f, 480.0f, 100.0f, p); // bottom right, far
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], -1.0f);
    EXPECT_FLOAT_EQ(p[2], 0.0f);

    pl::Mtx44 frustum;
    pl::mtxFrustum(frustum, 1.0f, -1.0f, -2.0f, 2.0f, 1.0f, 101.0f);
    project(frustum, 2.0f, 1.0f, -1.0f, p); // near top right
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 1.0f);
    EXPECT_FLOAT_EQ(p[2], -1.0f);
    project(frustum, -202.0f, -101.0f, -101.0f, p); // far bottom left
    EXPECT_FLOAT_EQ(p[0], -1.0f);
    EXPECT_FLOAT_EQ(p[1], -1.0f);
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);
}

TEST(Matrices, ConcatenationAppliesTheRightMatrixFirst)
{
    pl::Mtx scale, move, both;
    pl::mtxScale(scale, 2.0f, 3.0f, 4.0f);
    pl::mtxTrans(move, 10.0f, 20.0f, 30.0f);
    pl::mtxConcat(move, scale, both); // scale, then move
    const pl::MtxVec v{1.0f, 1.0f, 1.0f};
    pl::MtxVec out;
    pl::mtxMultVec(both, &v, &out);
    EXPECT_FLOAT_EQ(out.x, 12.0f);
    EXPECT_FLOAT_EQ(out.y, 23.0f);
    EXPECT_FLOAT_EQ(out.z, 34.0f);
    pl::mtxMultVecSR(both, &v, &out);
    EXPECT_FLOAT_EQ(out.x, 2.0f) << "directions ignore the translation";
    EXPECT_FLOAT_EQ(out.z, 4.0f);

    pl::mtxConcat(scale, move, scale); // the result may be an argument
    pl::mtxMultVec(scale, &v, &out);
    EXPECT_FLOAT_EQ(out.x, 22.0f);
    EXPECT_FLOAT_EQ(out.y, 63.0f);

    pl::Mtx id, copy;
    pl::mtxIdentity(id);
    pl::mtxCopy(id, copy);
    pl::mtxMultVec(copy, &v, &out);
    EXPECT_FLOAT_EQ(out.y, 1.0f);
}

} // namespace
