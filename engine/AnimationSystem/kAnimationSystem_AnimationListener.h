#pragma once
// What an animation instance's listeners and a root-motion drive hear from
// a playing clip. Listeners get the animation's name with every notice; a
// drive is told every step of the clip position (in seconds, clamped to
// the clip, in the order of the step, so a backward step comes high to
// low).
// Limitations: the root-motion drive itself (what it does with the steps)
// comes with the actor instance; this is only the interface a state calls.
#include "engine/Foundation/kFoundation_Token.h"

class kABCAnimationListener
{
public:
    virtual ~kABCAnimationListener() = default;
    virtual void onAnimationTag(const kToken& animation, const kToken& tag, float time) = 0;
    virtual void onAnimationStart(const kToken& animation) = 0;
    virtual void onAnimationLoop(const kToken& animation) = 0;
    virtual void onAnimationEnd(const kToken& animation) = 0;
};

class kAnimationDrive
{
public:
    virtual ~kAnimationDrive() = default;
    virtual void onAnimationUpdate(float from, float to) = 0;
};
