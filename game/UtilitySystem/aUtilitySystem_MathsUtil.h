#pragma once
// aMathsUtil: facing and turning in the game's z-up world, where a character
// looks along its local (0, -1, 0). Static operations only, all in single
// precision: the shortest-arc rotation between two directions, the
// rate-limited turn from one orientation toward another, the yaw that points
// an off-centre node (a gun) at a target, and a clamp.
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"

class aMathsUtil
{
public:
    aMathsUtil() = delete;

    // The rotation that turns from onto to (both unit length). Opposite
    // directions give a half turn about an axis perpendicular to from.
    static kQuatF4 alignQuaternion(const kVectorF3& from, const kVectorF3& to);
    // current turned toward target by at most a * b radians along the shorter
    // arc; orientations closer than the snap threshold land on the target. The
    // result is not renormalised.
    static kQuatF4 turnQuaternion(const kQuatF4& current, const kQuatF4& target, float a, float b);
    // value raised to low, then lowered to high.
    static float clamp(float value, float low, float high);
    // The turn about z of a body at origin that makes its node (placed
    // relative to the body by node) face target, in the x-y plane. False,
    // out untouched, when the target lies where the node cannot be aimed.
    static bool computeNodeFacingRotation(const kVectorF3& target, const kVectorF3& origin,
                                          const kTransform& node, kQuatF4& out);
    // The angle of that turn from the target's offset (px, py), the node's
    // position (nx, ny) and its direction (dx, dy); false, angle untouched,
    // when there is none.
    static bool computeNodeFacingAngle(float px, float py, float nx, float ny, float dx, float dy,
                                       float& angle);

    // The snap threshold of turnQuaternion's dot product.
    static constexpr float TURN_SNAP_DOT = 0.9992f;
};
