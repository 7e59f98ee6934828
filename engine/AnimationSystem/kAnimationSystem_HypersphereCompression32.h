#pragma once
// A unit quaternion packed into 32 bits as three hyperspherical angles and
// three signs: bits 19-28 and 9-18 hold two angles in 1023 steps of a
// quarter turn, bits 0-8 a third in 511 steps, and bits 31, 30 and 29 keep
// x, y and z positive (clear: negative). w is never negative.
#include <cstdint>

#include "engine/Math/kMath_Quaternion.h"

class kHypersphereCompression32
{
public:
    kHypersphereCompression32() = delete;

    static kQuatF4 decompress(unsigned long word);
};
