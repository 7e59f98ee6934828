/*
 * Builds and applies row-major float transforms: 3 x 4 affine matrices, whose absent bottom row
 * counts as 0 0 0 1, and 4 x 4 projections. Nothing is kept between calls, and the builders
 * overwrite the whole matrix, so it may arrive uninitialised.
 */
#include "platform/Matrix/plMatrix_Mtx.h"

#include <cstring>

namespace pl
{

namespace
{
void zero44(Mtx44 m)
{
    // As a parameter m is a pointer, so the size must come from the type: sizeof(Mtx44) is 64
    // bytes.
    std::memset(m, 0, sizeof(Mtx44));
}
} // namespace

void mtxIdentity(Mtx m)
{
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

void mtxCopy(const Mtx source, Mtx destination)
{
    std::memmove(destination, source, sizeof(Mtx));
}

void mtxConcat(const Mtx a, const Mtx b, Mtx ab)
{
    Mtx out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // b's implied bottom row lets only the fourth column pick up a's translation: x shifts
            // of 2 and 3 give 2 + 1 * 3 = 5.
            float v = c == 3 ? a[r][3] : 0.0f;
            for (int k = 0; k < 3; ++k)
                v += a[r][k] * b[k][c];
            out[r][c] = v;
        }
    std::memcpy(ab, out, sizeof out);
}

void mtxScale(Mtx m, float xs, float ys, float zs)
{
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = xs;
    m[1][1] = ys;
    m[2][2] = zs;
}

void mtxTrans(Mtx m, float xt, float yt, float zt)
{
    mtxIdentity(m);
    m[0][3] = xt;
    m[1][3] = yt;
    m[2][3] = zt;
}

void mtxMultVec(const Mtx m, const MtxVec* v, MtxVec* out)
{
    // The copy lets out be the same vector as v.
    const MtxVec in = *v;
    out->x = m[0][0] * in.x + m[0][1] * in.y + m[0][2] * in.z + m[0][3];
    out->y = m[1][0] * in.x + m[1][1] * in.y + m[1][2] * in.z + m[1][3];
    out->z = m[2][0] * in.x + m[2][1] * in.y + m[2][2] * in.z + m[2][3];
}

void mtxMultVecSR(const Mtx m, const MtxVec* v, MtxVec* out)
{
    const MtxVec in = *v;
    out->x = m[0][0] * in.x + m[0][1] * in.y + m[0][2] * in.z;
    out->y = m[1][0] * in.x + m[1][1] * in.y + m[1][2] * in.z;
    out->z = m[2][0] * in.x + m[2][1] * in.y + m[2][2] * in.z;
}

void mtxOrtho(Mtx44 m, float top, float bottom, float left, float right, float nearZ, float farZ)
{
    zero44(m);
    const float rl = 1.0f / (right - left);
    const float tb = 1.0f / (top - bottom);
    const float fn = 1.0f / (farZ - nearZ);
    m[0][0] = 2.0f * rl;
    m[0][3] = -(right + left) * rl;
    m[1][1] = 2.0f * tb;
    m[1][3] = -(top + bottom) * tb;
    // Depth is (nearZ - farZ) * fn = -1 at z = -nearZ and 0 at z = -farZ.
    m[2][2] = -fn;
    m[2][3] = -farZ * fn;
    m[3][3] = 1.0f;
}

void mtxFrustum(Mtx44 m, float top, float bottom, float left, float right, float nearZ, float farZ)
{
    zero44(m);
    const float rl = 1.0f / (right - left);
    const float tb = 1.0f / (top - bottom);
    const float fn = 1.0f / (farZ - nearZ);
    m[0][0] = 2.0f * nearZ * rl;
    m[0][2] = (right + left) * rl;
    m[1][1] = 2.0f * nearZ * tb;
    m[1][2] = (top + bottom) * tb;
    m[2][2] = -nearZ * fn;
    m[2][3] = -farZ * nearZ * fn;
    // Makes w equal -z, so z = -nearZ gives depth -nearZ over w nearZ, which is -1.
    m[3][2] = -1.0f;
}

} // namespace pl
