/*
 * Samples the root track at both ends of a clip step and gathers the movement between them;
 * blending mixes two gathered deltas.
 */
#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/AnimationSystem/kAnimationSystem_BoneInterpolator.h"
#include "engine/AnimationSystem/kAnimationSystem_SkeletalAnimation.h"

void kAnimationDrive::blend(const kAnimationDrive& other, float weight)
{
    kBoneInterpolator::blend(m_delta, other.m_delta, weight);
}

void kAnimationDrive::onAnimationUpdate(float from, float to)
{
    kBoneInterpolator* root = m_skeletalAnimation ? m_skeletalAnimation->getRootInterpolator() : nullptr;
    if (!root)
        return;
    kTransform a, b;
    root->update(from, a);
    root->update(to, b);
    // Inverting a makes a * b the root's change between the two samples.
    a.invert();
    m_delta = (a * b) * m_delta;
}
