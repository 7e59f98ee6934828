/*
 * Runs a task's stages in order, one time slice at a go. setupStages refills the stage list
 * through onSetupStages and addStage, and runStages calls the current stage until the timer
 * expires or a stage ends the slice. The stage index outlives the slice, so the next one resumes
 * at the same stage.
 */
#include "engine/TaskSystem/kTaskSystem_ManagedTask.h"

#include "engine/TaskSystem/kTaskSystem.h"

kManagedTask::~kManagedTask() = default;

void kManagedTask::stopTask()
{
    if (kTaskSystem* tasks = kTaskSystem::get())
        tasks->removeTask(this);
}

const char* kManagedTask::taskName() const
{
    return "kManagedTask";
}

std::int32_t kManagedTask::performTask()
{
    return runStages();
}

bool kManagedTask::addStage(const tStage& stage)
{
    if (!m_stages.add(stage))
        return false;
    // The copy is empty when its call object could not be cloned.
    if (!stage.isEmpty() && m_stages.tail().isEmpty())
    {
        m_stages.delTail();
        return false;
    }
    return true;
}

void kManagedTask::setupStages()
{
    // The old stages are cleared before onSetupStages appends, so a second call does not double
    // the list.
    m_currentStage = 0;
    m_stages.clear();
    onSetupStages();
}

void kManagedTask::resetTask()
{
    m_currentStage = 0;
    onReset();
}

std::int32_t kManagedTask::runStages()
{
    // Time is tested only between calls: a stage that runs long overruns the slice.
    while (!m_timer.timeUp())
    {
        if (m_currentStage < 0 || m_currentStage >= m_stages.getCount())
            return TASK_COMPLETED;
        const tStage& stage = m_stages[m_currentStage];
        // An empty stage slot has nothing to do: it is complete.
        const std::int32_t result = stage.isEmpty() ? STAGE_COMPLETE : stage();
        switch (result)
        {
        case STAGE_COMPLETE:
            // With three stages, completing stage 2 makes the index 3, which ends the task; until
            // a reset, further runs complete at once.
            if (++m_currentStage >= m_stages.getCount())
                return TASK_COMPLETED;
            break;
        case STAGE_RESTART:
            resetTask();
            break;
        case STAGE_YIELD:
            return TASK_ENDED_EARLY;
        case STAGE_ABORT:
            resetTask();
            return TASK_ENDED_EARLY;
        case STAGE_COMPLETE_RECYCLE:
            if (++m_currentStage >= m_stages.getCount())
            {
                // Answers an early end instead of completion, so the next slice starts again at
                // stage 0.
                resetTask();
                return TASK_ENDED_EARLY;
            }
            break;
        default:
            break;
        }
    }
    return TASK_TIME_UP;
}
