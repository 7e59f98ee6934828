#pragma once
// The console's matrix library, in its conventions: matrices are row-major
// and multiply column vectors (v' = M v); a 3 x 4 matrix is an affine
// transform whose last column is the translation; projections map depth
// into the graphics processor's clip range, -w (near) to 0 (far).
namespace pl
{

using Mtx = float[3][4];
using Mtx44 = float[4][4];

struct MtxVec
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

void mtxIdentity(Mtx m);
void mtxCopy(const Mtx source, Mtx destination);
// ab = a b (b applied first). ab may be a or b.
void mtxConcat(const Mtx a, const Mtx b, Mtx ab);
void mtxScale(Mtx m, float xs, float ys, float zs);
void mtxTrans(Mtx m, float xt, float yt, float zt);
// m v, with the translation.
void mtxMultVec(const Mtx m, const MtxVec* v, MtxVec* out);
// m v with the scale and rotation only (directions).
void mtxMultVecSR(const Mtx m, const MtxVec* v, MtxVec* out);
// An orthographic projection of the box from (left, bottom, near) to
// (right, top, far).
void mtxOrtho(Mtx44 m, float top, float bottom, float left, float right, float nearZ, float farZ);
// A perspective projection of the frustum whose near plane spans left to
// right and bottom to top.
void mtxFrustum(Mtx44 m, float top, float bottom, float left, float right, float nearZ, float farZ);

} // namespace pl
