#pragma once
// A long-running job cut into stages. Each stage is a functor that is called
// repeatedly until it reports what to do next; the task scheduler gives the
// task a slice of time and the stage runner calls stages until the slice's
// deadline passes or a stage ends the slice.
#include <cstdint>

#include "engine/Foundation/kFoundation_Functor.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

// What a stage function tells the stage runner. Any other value counts as
// STAGE_AGAIN.
enum eStageResult : std::int32_t
{
    STAGE_COMPLETE = 0,         // go to the next stage; after the last one the task has completed
    STAGE_AGAIN = 1,            // call the same stage again while time remains
    STAGE_RESTART = 2,          // reset the task (back to stage 0) and go on
    STAGE_YIELD = 3,            // end the slice now, keeping the current stage
    STAGE_ABORT = 4,            // reset the task and end the slice
    STAGE_COMPLETE_RECYCLE = 5, // go to the next stage; after the last one reset the task and end the slice
};

class kManagedTask : public kPooledObject
{
public:
    using tStage = ktFunctor<eStageResult>;

    // What performTask and runStages answer.
    enum keTaskResult : std::int32_t
    {
        TASK_COMPLETED = 0,   // the last stage has completed
        TASK_TIME_UP = 1,     // the slice is used up
        TASK_ENDED_EARLY = 2, // a stage ended the slice
    };

    kManagedTask() = default;
    kManagedTask(const kManagedTask&) = delete;
    kManagedTask& operator=(const kManagedTask&) = delete;

    // Destroys the stages; the task is not taken out of the task system
    // (owners stop their tasks first).
    virtual ~kManagedTask();
    // Takes the task out of the task system.
    virtual void stopTask();
    virtual const char* taskName() const;
    // Called once at the start of each of the task's slices.
    virtual void onUpdate() {}
    // Clears the task's own progress.
    virtual void onReset() = 0;
    // Adds the task's stages with addStage.
    virtual void onSetupStages() = 0;
    // One go at the task within the primed slice; by default runStages().
    virtual std::int32_t performTask();

    // Appends a copy of stage. False, with nothing added, when the copy or
    // the room for it cannot be allocated.
    bool addStage(const tStage& stage);
    // Back to stage 0 with no stages, then onSetupStages().
    void setupStages();
    // Back to stage 0, then onReset().
    void resetTask();

    void primeTimer(std::uint64_t span) { m_timer.prime(span); }
    bool timeUp() const { return m_timer.timeUp(); }
    const kTimer& getTimer() const { return m_timer; }

    // Calls stages while the slice lasts: TASK_COMPLETED, TASK_TIME_UP or
    // TASK_ENDED_EARLY. A task without stages (or whose current stage is
    // past the last one) has completed.
    std::int32_t runStages();

    std::int32_t getStageCount() const { return m_stages.getCount(); }
    std::int32_t getCurrentStage() const { return m_currentStage; }

private:
    kTimer m_timer;
    ktArray<tStage> m_stages;
    std::int32_t m_currentStage = 0;
};
