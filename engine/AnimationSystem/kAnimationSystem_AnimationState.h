#pragma once
// One clip playing: the clip position in seconds, advanced from the
// owner's clock with a time scale (or set by hand in a manual state),
// wrapped or stopped at the clip's ends, with start, loop, end and tag
// notices to the owner's listeners and every step told to an attached
// drive. While it plays it holds a reference on its clip, which keeps the
// clip's payload expanded.
//
// Phases: 0 reset and not started, 1 playing, 2 finished or released. The
// first update after a reset sends the start notice, even when no time has
// passed. Tags are reported when their time lies within a step, both ends
// included, so a tag on the boundary between two steps is reported twice.
// A step that wraps several whole lengths sends one loop notice per
// length. A manual state ignores the clock and never ends.
//
// The owner's listener array is kept by address and must outlive the
// state's use of it. A position that is not a number, or too large for a
// length to be taken off it, wraps to 0 with one loop notice instead of
// spinning.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_Animation.h"
#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kAnimationState : public kPooledObject
{
public:
    enum kePhase : std::uint32_t
    {
        PHASE_RESET = 0,
        PHASE_PLAYING = 1,
        PHASE_DONE = 2,
    };

    kAnimationState() = default;
    ~kAnimationState() = default;
    kAnimationState(const kAnimationState&) = delete;
    kAnimationState& operator=(const kAnimationState&) = delete;

    void reset(float now, const kToken& name, kAnimation& clip, float timeScale, bool loop, bool manual,
               const ktArray<kABCAnimationListener*>& listeners);
    // now: the owner's clock in seconds; rate: the owner's speed factor.
    void update(float now, float rate);
    // A looping state moves its last update time on by whole periods so
    // that the next update advances by less than one loop.
    void fixLoopingDelta(float now, float rate);
    void manualUpdateAnimationPercent(float fraction);
    void manualUpdateAnimationTime(float seconds);
    // Take and drop the clip reference; releasing also ends play (phase 2).
    void expandAnimation();
    void releaseAnimation();

    void start();
    void loop();
    void finish();
    // The tag scan over one step (and the drive's notice).
    void process(float from, float to);
    void updateAnimation(float position);

    void setDrive(kAnimationDrive* drive) { m_drive = drive; }
    // Moves the clock times the state measures from (a looping clip then
    // plays at the clock's phase).
    void setClockTimes(float start, float last)
    {
        m_startTime = start;
        m_lastUpdateTime = last;
    }
    kAnimationDrive* getDrive() const { return m_drive; }
    const kToken& getName() const { return m_name; }
    kAnimation* getClip() const { return m_clip; }
    float getStartTime() const { return m_startTime; }
    float getLastUpdateTime() const { return m_lastUpdateTime; }
    float getPosition() const { return m_position; }
    float getDuration() const { return m_duration; }
    float getTimeScale() const { return m_timeScale; }
    // Owners change the speed of a playing clip, or freeze it (a manual
    // state does not follow the clock), by writing these directly.
    void setTimeScale(float timeScale) { m_timeScale = timeScale; }
    void setManual(bool manual) { m_manual = manual; }
    bool isLooping() const { return m_loop; }
    bool isManual() const { return m_manual; }
    std::uint32_t getPhase() const { return m_phase; }

private:
    // A listener told may register or unregister listeners, and the owner's
    // array may move: the walk goes over a copy of those registered when the
    // notice began, and passes over any unregistered before its turn.
    // Listeners registered meanwhile hear the next notice.
    template <class CALL> void tell(CALL call) const
    {
        if (!m_listeners || m_listeners->isEmpty())
            return;
        constexpr std::int32_t KEPT_INLINE = 8;
        const std::int32_t count = m_listeners->getCount();
        kABCAnimationListener* inlineCopy[KEPT_INLINE];
        ktArray<kABCAnimationListener*> heapCopy;
        kABCAnimationListener** copy = inlineCopy;
        if (count > KEPT_INLINE)
        {
            if (!heapCopy.assign(m_listeners->begin(), count))
                return;
            copy = heapCopy.begin();
        }
        else
            for (std::int32_t i = 0; i < count; ++i)
                inlineCopy[i] = (*m_listeners)[i];
        for (std::int32_t i = 0; i < count; ++i)
            if (copy[i] && m_listeners->exists(copy[i]))
                call(*copy[i]);
    }

    kToken m_name;
    kAnimation* m_clip = nullptr;
    float m_startTime = 0.0f;
    float m_lastUpdateTime = 0.0f;
    float m_position = 0.0f;
    float m_duration = 0.0f;
    float m_timeScale = 1.0f;
    bool m_loop = false;
    std::uint32_t m_phase = PHASE_DONE;
    bool m_manual = false;
    // Whether this state holds a reference on the clip, so that taking and
    // dropping it twice does not unbalance the clip's count.
    bool m_referenced = false;
    const ktArray<kABCAnimationListener*>* m_listeners = nullptr;
    kAnimationDrive* m_drive = nullptr;
};
