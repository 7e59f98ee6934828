/*
 * Copies the upper 3x3 of a quaternion's matrix into row vectors, so both forms rotate alike.
 */
#include "engine/Math/kMath_OrthoBasis.h"

#include "engine/Math/kMath_Matrix.h"

void kOrthoBasis3::set(const kQuatF4& q)
{
    const kMatrixF44 m(q);
    for (int i = 0; i < 3; ++i)
    {
        row[i] = kVectorF3(m.m[i][0], m.m[i][1], m.m[i][2]);
    }
}
