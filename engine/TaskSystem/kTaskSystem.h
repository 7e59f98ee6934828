#pragma once
// The time-sliced scheduler of long-running engine work. Each tick turns
// the frame's time step into a budget (the step divided by the budget
// divisor: 33 normally, 2 while a level loads), lets the tasks of the
// immediate group use as much of it as they need, newest first, and then
// shares what is left among the continuous tasks in proportion to their
// weights. A task that completes in the immediate group moves on to the
// continuous group when its record is continuous; a continuous task that
// completes starts over from stage 0 on its next slice.
//
// Tasks may be added and removed from inside stages and completion
// callbacks: the walk over a group steps past records that are removed
// under it, and a running task's own record is removed only once its slice
// has ended.
#include <cstdint>

#include "engine/Foundation/kFoundation_Functor.h"
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/TaskSystem/kTaskSystem_ManagedTask.h"

// A continuous task's weight in the share-out; every engine caller uses
// TASK_PRIORITY_NORMAL.
enum eTaskPriority : std::int32_t
{
    TASK_PRIORITY_NORMAL = 4,
};

class kTaskSystem : public ktBaseSingletonSystem<kTaskSystem>, public kABCTemporalSystem
{
public:
    static constexpr std::int32_t DEFAULT_BUDGET_DIVISOR = 33;
    // The divisor the asset system sets while a level loads.
    static constexpr std::int32_t LEVEL_LOAD_BUDGET_DIVISOR = 2;

    using tCompletion = ktFunctor<void, kManagedTask*>;

    struct tTaskRecord
    {
        tTaskRecord(eTaskPriority weight_, const tCompletion& onComplete_, bool continuous_)
            : weight(weight_), onComplete(onComplete_), continuous(continuous_)
        {
        }

        eTaskPriority weight;
        tCompletion onComplete; // copied by cloning
        bool continuous;
    };

    using tTaskMap = ktHashMap<kManagedTask*, tTaskRecord, 1, 31, 32>;

    // The two groups are made to change under their own walk: a task's
    // slice may add tasks (linked ahead of the walk, so not reached by it)
    // and remove any (the walk's next record is moved past a removed one,
    // the running one is removed after its slice). The checked build's walk
    // guard leaves them alone.
    kTaskSystem()
    {
        m_continuous.allowChangeDuringWalk();
        m_immediate.allowChangeDuringWalk();
    }
    // Destroys both groups and their callbacks; the tasks are not told.
    ~kTaskSystem() override = default;

    // addTask(task, weight, onComplete, continuous, not immediate).
    bool executeContinuous(kManagedTask* task, eTaskPriority weight, const tCompletion& onComplete);
    // addTask(task, weight, onComplete, continuous, immediate).
    bool executeContinuousIm(kManagedTask* task, eTaskPriority weight, const tCompletion& onComplete);

    // Nothing when the task is already in the continuous group. Otherwise
    // records {weight, copy of onComplete, continuous} in the immediate or
    // the continuous group (an existing record in the immediate group is
    // kept as it is), then resets the task and sets up its stages again.
    // False, with nothing changed, when the record (or the copy of the
    // callback) cannot be allocated.
    bool addTask(kManagedTask* task, eTaskPriority weight, const tCompletion& onComplete, bool continuous,
                 bool immediate);
    // Takes the task out of both groups (nothing for a task in neither).
    void removeTask(kManagedTask* task);

    // budget = toCounter(seconds) / divisor, then one round of slices.
    void tick(float seconds) override;
    // One round of slices within budget counter units.
    void executeWithCounterLimiting(std::uint64_t budget);

    // Set directly by the engine-systems container and by the asset system
    // around level loads. A divisor below 1 counts as 1.
    std::int32_t getBudgetDivisor() const { return m_budgetDivisor; }
    void setBudgetDivisor(std::int32_t divisor) { m_budgetDivisor = divisor; }

    std::int32_t getTotalWeight() const { return m_totalWeight; }
    bool isContinuous(const kManagedTask* task) const { return isScheduledIn(m_continuous, task); }
    bool isImmediate(const kManagedTask* task) const { return isScheduledIn(m_immediate, task); }
    const tTaskMap& getContinuousGroup() const { return m_continuous; }
    const tTaskMap& getImmediateGroup() const { return m_immediate; }

private:
    // Runs one task for one slice of span counter units; true when the task
    // leaves its group.
    bool performTask(kManagedTask* task, tTaskRecord& record, std::uint64_t span, bool immediatePhase);

    // The task's share of budget: budget * weight / total, fraction dropped.
    static std::uint64_t shareOf(std::uint64_t budget, std::int32_t weight, std::int32_t total);

    // Whether task has a record in group that is not waiting for removal.
    bool isScheduledIn(const tTaskMap& group, const kManagedTask* task) const;
    bool isRemovalPending(const tTaskMap& group, const kManagedTask* task) const;
    void removeFrom(tTaskMap& group, kManagedTask* task);
    void eraseRecord(tTaskMap& group, tTaskMap::iterator position);

    void beginWalk(tTaskMap& group);
    void endWalk();

    std::int32_t m_budgetDivisor = DEFAULT_BUDGET_DIVISOR;
    std::int32_t m_totalWeight = 0;
    tTaskMap m_continuous;
    tTaskMap m_immediate;

    // The group being walked by the current tick, the record the walk goes
    // to next, the task whose slice is running and whether it was removed
    // during its slice.
    tTaskMap* m_walkGroup = nullptr;
    tTaskMap::iterator m_walkNext;
    kManagedTask* m_walkTask = nullptr;
    bool m_walkTaskRemoved = false;
};
