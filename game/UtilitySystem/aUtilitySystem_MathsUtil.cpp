#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"

#include <cmath>

kQuatF4 aMathsUtil::alignQuaternion(const kVectorF3& from, const kVectorF3& to)
{
    kVectorF3 h = from + to;
    const float sq = h.squaredLength();
    if (sq < kMath::K_ZERO_MARGIN)
    {
        // Opposite: any axis perpendicular to from does; pick one away from
        // from's largest component in the x-y plane so it never degenerates.
        if (std::fabs(from.x) >= std::fabs(from.y))
        {
            const float inv = 1.0f / kMath::sqrt(from.x * from.x + from.z * from.z);
            return kQuatF4(-from.z * inv, 0.0f, from.x * inv, 0.0f);
        }
        const float inv = 1.0f / kMath::sqrt(from.y * from.y + from.z * from.z);
        return kQuatF4(0.0f, from.z * inv, -from.y * inv, 0.0f);
    }
    h = h / kMath::sqrt(sq);
    // Half-way vector: from x h is sin(a/2) times the axis, from . h is cos(a/2).
    return kQuatF4(from.y * h.z - from.z * h.y, from.z * h.x - from.x * h.z, from.x * h.y - from.y * h.x,
                   from.dot(h));
}

kQuatF4 aMathsUtil::turnQuaternion(const kQuatF4& current, const kQuatF4& target, float a, float b)
{
    kQuatF4 goal = target;
    float d = current.x * goal.x + current.y * goal.y + current.z * goal.z + current.w * goal.w;
    if (d < 0.0f)
    {
        // q and -q are one orientation; the negated one is the shorter way.
        goal = kQuatF4(-goal.x, -goal.y, -goal.z, -goal.w);
        d = -d;
    }
    if (d >= TURN_SNAP_DOT)
        return goal;
    float t = (a * b) / (2.0f * kMath::arcCos(clamp(d, -1.0f, 1.0f)));
    if (t > 1.0f)
        t = 1.0f;
    return current.slerped(goal, t);
}

float aMathsUtil::clamp(float value, float low, float high)
{
    if (value <= low)
        value = low;
    return value < high ? value : high;
}

bool aMathsUtil::computeNodeFacingRotation(const kVectorF3& target, const kVectorF3& origin,
                                           const kTransform& node, kQuatF4& out)
{
    // The node's forward, its rotation applied to (0, -1, 0), in the x-y plane.
    const kVectorF3 forward = node.rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    float angle = 0.0f;
    if (!computeNodeFacingAngle(target.x - origin.x, target.y - origin.y, node.x, node.y, forward.x,
                                forward.y, angle))
        return false;
    float s = 0.0f;
    float c = 0.0f;
    kMath::sinCos(angle * 0.5f, s, c);
    out = kQuatF4(0.0f, 0.0f, s, c);
    return true;
}

bool aMathsUtil::computeNodeFacingAngle(float px, float py, float nx, float ny, float dx, float dy,
                                        float& angle)
{
    // The target seen from the body turned by a must lie ahead of the node;
    // with u = tan(a/2) that is M u^2 + L u + N = 0.
    const float m = dx * (ny + py) - dy * (nx + px);
    const float l = 2.0f * (dx * px + dy * py);
    const float n = dx * (ny - py) + dy * (px - nx);
    const float discriminant = l * l - 4.0f * m * n;
    if (discriminant < 0.0f || m == 0.0f)
        return false;
    const float root = kMath::sqrt(discriminant);
    float u = (-l - root) / (2.0f * m);
    const float c = (1.0f - u * u) / (1.0f + u * u);
    const float s = 2.0f * u / (1.0f + u * u);
    // One root aims the node at the target, the other straight away from it.
    if (dx * (c * px + s * py - nx) + dy * (-s * px + c * py - ny) <= 0.0f)
        u = (-l + root) / (2.0f * m);
    angle = 2.0f * static_cast<float>(std::atan(static_cast<double>(u)));
    return true;
}
