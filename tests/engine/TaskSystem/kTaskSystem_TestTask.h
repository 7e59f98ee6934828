#pragma once
// A scripted task for the scheduler tests: each stage plays a list of steps
// (a result and a number of time-base ticks to move the frozen clock by) and
// yields once its list is used up. The task counts what is done to it and
// records the span of each slice it is given.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/TaskSystem/kTaskSystem_ManagedTask.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Time/plTime_Sim.h"

struct tStep
{
    std::int32_t result;
    std::uint64_t ticks = 0;
};

class tScriptTask : public kManagedTask
{
public:
    static constexpr int MAX_STAGES = 3;

    explicit tScriptTask(int stageCount = 1, std::vector<const tScriptTask*>* sliceLog = nullptr)
        : m_stageCount(stageCount), m_sliceLog(sliceLog)
    {
    }

    // The steps of stage i; when they are used up the stage yields.
    std::vector<tStep> scripts[MAX_STAGES];
    // Replaces the steps of stage i and plays them from the first.
    void play(int i, std::vector<tStep> steps)
    {
        scripts[i] = std::move(steps);
        m_cursor[i] = 0;
    }
    // Called by stage i before it answers (to add or remove tasks from
    // inside a slice).
    std::function<void(int)> hook;
    // The first stage slot holds an empty functor.
    bool emptyFirstStage = false;

    int calls[MAX_STAGES] = {};
    int resets = 0;
    int setups = 0;
    int updates = 0;
    // The span left on the task's timer at the first stage call of each
    // slice: with a frozen clock, the slice's span.
    std::vector<std::uint64_t> slices;

    void onUpdate() override
    {
        ++updates;
        m_sliceOpen = true;
        if (m_sliceLog)
            m_sliceLog->push_back(this);
    }
    void onReset() override { ++resets; }
    void onSetupStages() override
    {
        ++setups;
        using tStageFunction = eStageResult (tScriptTask::*)();
        static const tStageFunction functions[MAX_STAGES] = {&tScriptTask::stage0, &tScriptTask::stage1,
                                                             &tScriptTask::stage2};
        for (int i = 0; i < m_stageCount; ++i)
        {
            if (i == 0 && emptyFirstStage)
                addStage(tStage());
            else
                addStage(tStage(this, functions[i], getHeap()));
        }
    }

private:
    eStageResult run(int i)
    {
        if (m_sliceOpen)
        {
            slices.push_back(getTimer().remaining());
            m_sliceOpen = false;
        }
        ++calls[i];
        const std::size_t n = m_cursor[i]++;
        const tStep step = n < scripts[i].size() ? scripts[i][n] : tStep{STAGE_YIELD};
        pl::advanceTimeBase(step.ticks);
        if (hook)
            hook(i);
        return static_cast<eStageResult>(step.result);
    }
    eStageResult stage0() { return run(0); }
    eStageResult stage1() { return run(1); }
    eStageResult stage2() { return run(2); }

    int m_stageCount;
    std::vector<const tScriptTask*>* m_sliceLog;
    bool m_sliceOpen = false;
    std::size_t m_cursor[MAX_STAGES] = {};
};
