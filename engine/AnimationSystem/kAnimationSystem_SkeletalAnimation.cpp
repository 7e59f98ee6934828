/*
 * Samples clips into local bone transforms and composes those into model space. reset binds the
 * clip's bone tracks to m_slots, which holds one pointer per bone into m_interpolators; update
 * goes through the slots to fill the local array, and effect multiplies that array down the
 * hierarchy into the model array. setup has to size both arrays first, since update and effect
 * stop at the shortest count they are given. Element 0 is left to the caller, and bones directly
 * under the root are multiplied by whatever models[0] holds.
 */
#include "engine/AnimationSystem/kAnimationSystem_SkeletalAnimation.h"

#include <algorithm>

kSkeletalAnimation::kSkeletalAnimation(kModel& model) : m_model(model)
{
    m_slots.setCount(static_cast<std::int32_t>(model.getBoneCount()));
}

kSkeletalAnimation::~kSkeletalAnimation() = default;

bool kSkeletalAnimation::reset(kAnimation& clip)
{
    // The slots point into m_interpolators, so they are cleared before that array is resized; when
    // the allocation fails, no stale pointer is left behind.
    for (kBoneInterpolator*& slot : m_slots)
        slot = nullptr;
    const std::int32_t tracks = static_cast<std::int32_t>(clip.getBoneTrackCount());
    m_interpolators.setCount(0);
    if (!m_interpolators.setCount(tracks))
        return false;
    std::int32_t next = 0;
    // next counts the interpolators handed out and is not a track number: with 2 tracks and bones
    // 1, 4 and 6 mapped, bones 1 and 4 take interpolators 0 and 1 and bone 6 stays unbound.
    for (std::int32_t bone = 0; bone < m_slots.getCount() && next < tracks; ++bone)
    {
        const std::uint8_t track = clip.getBoneTrack(static_cast<std::uint32_t>(bone));
        if (track == kAnimation::NO_TRACK)
            continue;
        kBoneInterpolator& interpolator = m_interpolators[next++];
        interpolator.reset(clip, track, static_cast<unsigned long>(bone));
        m_slots[bone] = &interpolator;
    }
    return true;
}

void kSkeletalAnimation::update(float seconds, ktArray<kTransform>& locals, kSkeletalAnimation* other,
                                float otherSeconds, float weight)
{
    const std::int32_t count = std::min(m_slots.getCount(), locals.getCount());
    for (std::int32_t i = 1; i < count; ++i)
    {
        const kTransform bind = m_model.getBoneBindPose(static_cast<std::uint32_t>(i));
        // The bind pose goes in first, so a bone that neither clip moves ends there.
        locals[i] = bind;
        if (kBoneInterpolator* mine = m_slots[i])
            mine->update(seconds, locals[i]);
        // A bone that this clip alone moves is not blended and keeps its sample in full, whatever
        // the weight. getSlot gives null past its last bone, so the other skeleton may be smaller.
        if (kBoneInterpolator* theirs = other ? other->getSlot(static_cast<std::uint32_t>(i)) : nullptr)
        {
            kTransform b = bind;
            theirs->update(otherSeconds, b);
            kBoneInterpolator::blend(locals[i], b, weight);
        }
    }
}

bool kSkeletalAnimation::setup(ktArray<kTransform>& locals, ktArray<kTransform>& models)
{
    const std::int32_t count = static_cast<std::int32_t>(m_model.getBoneCount());
    if (!locals.setCount(count) || !models.setCount(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i)
    {
        locals[i] = i == 0 ? kTransform() : m_model.getBoneBindPose(static_cast<std::uint32_t>(i));
        models[i] = kTransform();
    }
    return true;
}

void kSkeletalAnimation::destroy(ktArray<kTransform>& locals, ktArray<kTransform>& models)
{
    locals.clear();
    models.clear();
}

void kSkeletalAnimation::effect(const ktArray<kTransform>& locals, ktArray<kTransform>& models,
                                const kTransform* root, const kFrustum* frustum)
{
    const bool billboards = root && frustum && m_model.hasBillboards();
    const std::int32_t count =
        std::min({static_cast<std::int32_t>(m_model.getBoneCount()), locals.getCount(), models.getCount()});
    for (std::int32_t i = 1; i < count; ++i)
    {
        // A parent index that is not below i counts as no parent, and the local transform is then
        // used as the model one.
        const std::uint32_t parent = m_model.getBoneParent(static_cast<std::uint32_t>(i));
        // The model file keeps parents below their children.
        models[i] = parent < static_cast<std::uint32_t>(i)
                        ? locals[i] * models[static_cast<std::int32_t>(parent)]
                        : locals[i];
        // The turn has to happen inside this loop: if bone 1 is the parent of bone 2, models[2]
        // must be multiplied by the models[1] that is already turned.
        if (billboards)
            if (const std::uint32_t mode = m_model.getBoneBillboardMode(static_cast<std::uint32_t>(i)))
                applyBillboard(*root, *frustum, models[i], mode);
    }
}

namespace
{
// A direction as a row times the rotation part of M.
kVectorF3 rowTimes(const kVectorF3& v, const kMatrixF44& M)
{
    return kVectorF3(v.x * M.m[0][0] + v.y * M.m[1][0] + v.z * M.m[2][0],
                     v.x * M.m[0][1] + v.y * M.m[1][1] + v.z * M.m[2][1],
                     v.x * M.m[0][2] + v.y * M.m[1][2] + v.z * M.m[2][2]);
}

void setRow(kMatrixF44& M, int row, const kVectorF3& v)
{
    M.setRow(row, kVectorF4(v.x, v.y, v.z, 0.0f));
}

// The squared length below which the eye counts as at the bone (mode 2),
// the horizontal distance below which it counts as straight above or below
// (mode 3), the cosine from which the bone counts as straight ahead (mode 2)
// and the screen length below which the bone's Y axis has no projection.
constexpr float K_EYE_NEAR = 0.001f;
constexpr float K_EYE_ABOVE = 1e-12f;
constexpr float K_STRAIGHT_AHEAD = 0.999999f;
constexpr float K_NO_PROJECTION = 1e-6f;
} // namespace

// Builds the wanted axes as the rows of M in the bone's own space, applies them on top of the
// world rotation and brings the result back to model space. The early returns leave the bone as it
// was composed.
void kSkeletalAnimation::applyBillboard(const kTransform& root, const kFrustum& frustum, kTransform& bone,
                                        unsigned long mode)
{
    const kVectorF3 eye = frustum.getPosition();
    const kVectorF3 forward = frustum.getDirection();
    kVectorF3 back = forward.negated();
    kVectorF3 up = frustum.getUp();
    kVectorF3 right = forward.cross(up);
    right.normalize();

    const kTransform world = bone * root;
    const kQuatF4 q = world.rotation;
    const kQuatF4 toBone = q.conjugated();
    const kVectorF3 position = world.getTranslate();
    kMatrixF44 M;
    if (mode == 3)
    {
        if (world.scale == 0.0f)
            return;
        const kVectorF3 local = toBone.rotate(eye - position) / world.scale;
        const float n = kMath::sqrt(local.x * local.x + local.z * local.z);
        if (n < K_EYE_ABOVE)
            return;
        // The sine and cosine of the turn about Y: an eye at local (3, 5, 4) gives n = 5, a = 0.6
        // and c = 0.8, so row 2 becomes (0.6, 0, 0.8), which points at the eye with the height
        // ignored.
        const float a = local.x / n, c = local.z / n;
        setRow(M, 0, kVectorF3(c, 0.0f, -a));
        setRow(M, 1, kVectorF3(0.0f, 1.0f, 0.0f));
        setRow(M, 2, kVectorF3(a, 0.0f, c));
    }
    else
    {
        if (mode == 2)
        {
            kVectorF3 toEye = eye - position;
            // A squared length of 0.001 is a distance of about 0.03; nearer than that, the
            // direction to the eye is not used.
            if (toEye.squaredLength() < K_EYE_NEAR)
                return;
            toEye.normalize();
            const float k = toEye.dot(back);
            // This cosine is an angle of about 0.08 degrees. Nearer to parallel, the cross product
            // below is too short to give a reliable axis, and the screen axes serve unturned.
            if (k < K_STRAIGHT_AHEAD)
            {
                kVectorF3 axis = toEye.cross(back);
                axis.normalize();
                kMatrixF44 G;
                // Rounding can take k just below -1.
                G.fromAxisAngle(kVectorF4(axis.x, axis.y, axis.z, kMath::arcCos(k < -1.0f ? -1.0f : k)));
                right = rowTimes(right, G);
                up = rowTimes(up, G);
                back = toEye;
            }
        }
        const kVectorF3 r = toBone.rotate(right), u = toBone.rotate(up), b = toBone.rotate(back);
        // r.y and u.y are the bone's Y axis measured along the screen's right and up, so m is its
        // length as seen on the screen.
        const float m = kMath::sqrt(r.y * r.y + u.y * u.y);
        if (m > K_NO_PROJECTION)
        {
            // Rolls the screen axes so that row 1 follows the bone's projected Y axis: r.y = 0.6
            // and u.y = 0.8 give m = 1, row 0 = 0.8r - 0.6u and row 1 = 0.6r + 0.8u.
            setRow(M, 0, (r * u.y - u * r.y) / m);
            setRow(M, 1, (r * r.y + u * u.y) / m);
        }
        else
        {
            setRow(M, 0, r.negated());
            setRow(M, 1, u.negated());
        }
        setRow(M, 2, b);
    }
    kTransform turned = world;
    turned.rotation = q * M.toQuaternion();
    kTransform toModel = root;
    toModel.invert();
    // Only the rotation is taken from this product, so the bone's position and scale stay as they
    // were. A length near zero cannot be normalised and is replaced by a default quaternion.
    kQuatF4 rotation = (turned * toModel).rotation;
    if (rotation.squaredLength() < kMath::K_ZERO_MARGIN)
        rotation = kQuatF4();
    else
        rotation.normalizeExact();
    bone.rotation = rotation;
}
