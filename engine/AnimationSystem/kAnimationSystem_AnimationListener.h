#pragma once
// What an animation instance's listeners and a root-motion drive hear from
// a playing clip. Listeners get the animation's name with every notice; a
// drive is told every step of the clip position (in seconds, clamped to
// the clip, in the order of the step, so a backward step comes high to
// low) and turns the root bone's movement over those steps into a delta
// the owner moves its object by (the evaluated pose keeps the root still).
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

class kSkeletalAnimation;

class kABCAnimationListener
{
public:
    virtual ~kABCAnimationListener() = default;
    virtual void onAnimationTag(const kToken&, const kToken&, float) {}
    virtual void onAnimationStart(const kToken&) {}
    virtual void onAnimationLoop(const kToken&) {}
    virtual void onAnimationEnd(const kToken&) {}
};

class kAnimationDrive : public kPooledObject
{
public:
    kAnimationDrive() = default;
    virtual ~kAnimationDrive() = default;
    kAnimationDrive(const kAnimationDrive&) = delete;
    kAnimationDrive& operator=(const kAnimationDrive&) = delete;

    // Follows the root bone of this skeletal animation from now on.
    void reset(const kSkeletalAnimation& skeletal) { m_skeletalAnimation = &skeletal; }
    // Forgets the movement gathered so far.
    void clear() { m_delta = kTransform(); }
    // The delta becomes the bone blend of this one and other's by weight.
    void blend(const kAnimationDrive& other, float weight);
    // Adds the root's movement from clip time from to clip time to.
    virtual void onAnimationUpdate(float from, float to);

    kTransform m_delta;
    const kSkeletalAnimation* m_skeletalAnimation = nullptr;
};
