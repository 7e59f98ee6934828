#pragma once
// One clip sampled on a model's skeleton: one bone interpolator per bone
// track of the clip, handed out to the model's bones in bone order through
// the clip's bone map, a second clip blended in per bone, and the
// model-space transforms composed from the local ones (parents before
// children), with billboard bones turned toward the camera before their
// children use them.
//
// Bone 0, the root, is the caller's: update and effect never write element
// 0. Interpolators are sized at reset and transform arrays at setup, so
// playing a clip allocates nothing per frame. A bone map naming more bones
// than the clip has bone tracks binds only as many as there are tracks.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_BoneInterpolator.h"
#include "engine/AnimationSystem/kAnimationSystem_Model.h"
#include "engine/Math/kMath_Frustum.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kSkeletalAnimation : public kPooledObject
{
public:
    explicit kSkeletalAnimation(kModel& model);
    ~kSkeletalAnimation();
    kSkeletalAnimation(const kSkeletalAnimation&) = delete;
    kSkeletalAnimation& operator=(const kSkeletalAnimation&) = delete;

    // Binds the clip's bone tracks to the model's bones; false when the
    // interpolators could not be allocated (then no bone is animated).
    bool reset(kAnimation& clip);
    // Writes locals[1 ... n - 1]: the bind pose, this clip's sample at
    // seconds, then other's sample at otherSeconds blended in by weight (a
    // bone only other animates blends from the bind pose).
    void update(float seconds, ktArray<kTransform>& locals, kSkeletalAnimation* other, float otherSeconds,
                float weight);
    // Sizes both arrays to the bone count: element 0 the identity, locals
    // the bind pose, models the default transform.
    bool setup(ktArray<kTransform>& locals, ktArray<kTransform>& models);
    void destroy(ktArray<kTransform>& locals, ktArray<kTransform>& models);
    // models[i] = locals[i] * models[parent] for i from 1; billboards only
    // with both root and frustum given.
    void effect(const ktArray<kTransform>& locals, ktArray<kTransform>& models, const kTransform* root,
                const kFrustum* frustum);

    // Turns a billboard bone's model-space rotation toward the frustum's
    // eye: mode 1 screen-aligned (any mode but 0, 2 and 3 acts as 1), 2
    // eye-facing, 3 upright about the bone's own Y axis. Position and scale
    // are kept.
    static void applyBillboard(const kTransform& root, const kFrustum& frustum, kTransform& bone,
                               unsigned long mode);

    kModel& getModel() const { return m_model; }
    // The interpolator of the lowest bone the clip moves (the root), or null.
    kBoneInterpolator* getRootInterpolator() const
    {
        return m_interpolators.getCount() ? const_cast<kBoneInterpolator*>(&m_interpolators[0]) : nullptr;
    }
    // The interpolator animating a bone, null where the clip does not.
    kBoneInterpolator* getSlot(std::uint32_t bone) const
    {
        return bone < static_cast<std::uint32_t>(m_slots.getCount())
                   ? m_slots[static_cast<std::int32_t>(bone)]
                   : nullptr;
    }

private:
    kModel& m_model;
    ktArray<kBoneInterpolator> m_interpolators;
    ktArray<kBoneInterpolator*> m_slots;
};
