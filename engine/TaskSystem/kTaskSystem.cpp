/*
 * Divides each tick's time budget among cooperative tasks held in two maps keyed by task pointer.
 * Immediate tasks run first, one after another, each offered all the time still left; the
 * continuous tasks then split the remainder by weight. An immediate task that completes moves to
 * the continuous group if its record asks for it. Tasks and completion callbacks may add or remove
 * tasks while a group is being walked, so the walk members record the current task, the next
 * position and a postponed removal.
 */
#include "engine/TaskSystem/kTaskSystem.h"

#include "engine/Foundation/kFoundation_Timer.h"

bool kTaskSystem::executeContinuous(kManagedTask* task, eTaskPriority weight, const tCompletion& onComplete)
{
    return addTask(task, weight, onComplete, true, false);
}

bool kTaskSystem::executeContinuousIm(kManagedTask* task, eTaskPriority weight, const tCompletion& onComplete)
{
    return addTask(task, weight, onComplete, true, true);
}

bool kTaskSystem::addTask(kManagedTask* task, eTaskPriority weight, const tCompletion& onComplete,
                          bool continuous, bool immediate)
{
    if (!task)
        return false;
    // A task already in the continuous group keeps its weight, callback and progress; the new
    // arguments are ignored.
    if (isScheduledIn(m_continuous, task))
        return true;
    tTaskMap& group = immediate ? m_immediate : m_continuous;
    if (isRemovalPending(group, task))
    {
        // Stopped during its own slice and added again: the record stays.
        m_walkTaskRemoved = false;
    }
    else if (!group.exists(task))
    {
        const tTaskRecord record(weight, onComplete, continuous);
        // A completion that was set but whose copy is empty failed to copy, so the add is refused
        // rather than losing the callback. The same test is made below on the map's own copy.
        if (!onComplete.isEmpty() && record.onComplete.isEmpty())
            return false;
        const tTaskMap::iterator position = group.insert(task, record);
        if (position == group.end())
            return false;
        if (!onComplete.isEmpty() && position->data().onComplete.isEmpty())
        {
            // Removed directly because eraseRecord would subtract a weight that has not been added
            // yet.
            group.remove(position);
            return false;
        }
        if (!immediate)
            m_totalWeight += weight;
    }
    // Also reached by a task already waiting in the immediate group: it starts over but keeps its
    // old record.
    task->resetTask();
    task->setupStages();
    return true;
}

void kTaskSystem::removeTask(kManagedTask* task)
{
    // A task can be in both groups, when it was added to the continuous one while still immediate.
    removeFrom(m_immediate, task);
    removeFrom(m_continuous, task);
}

void kTaskSystem::tick(float seconds)
{
    const std::int32_t divisor = m_budgetDivisor < 1 ? 1 : m_budgetDivisor;
    executeWithCounterLimiting(kTimer::toCounter(seconds) / static_cast<std::uint64_t>(divisor));
}

void kTaskSystem::executeWithCounterLimiting(std::uint64_t budget)
{
    if (!m_immediate.isEmpty())
    {
        kTimer limit;
        limit.prime(budget);
        beginWalk(m_immediate);
        for (tTaskMap::iterator it = m_immediate.begin(); it != m_immediate.end(); it = m_walkNext)
        {
            // The next position is taken before the task runs, since the current record may be
            // erased afterwards. removeFrom moves it on if that next record is removed meanwhile.
            m_walkNext = it;
            ++m_walkNext;
            kManagedTask* task = it->key();
            m_walkTask = task;
            m_walkTaskRemoved = false;
            tTaskRecord& record = it->data();
            const bool leaves = performTask(task, record, budget, true);
            if (m_walkTaskRemoved)
            {
                eraseRecord(m_immediate, it);
            }
            else if (leaves)
            {
                // The completion callback may already have added the task to the continuous group;
                // a second insert and reset is then skipped.
                if (record.continuous && !isScheduledIn(m_continuous, task))
                {
                    const tTaskMap::iterator moved = m_continuous.insert(task, record);
                    if (moved != m_continuous.end())
                    {
                        moved->data().continuous = true;
                        m_totalWeight += moved->data().weight;
                        task->resetTask();
                        task->setupStages();
                    }
                }
                // Erased only after the move, because record refers to the data inside this entry.
                eraseRecord(m_immediate, it);
            }
            m_walkTask = nullptr;
            if (limit.timeUp())
            {
                // The immediate tasks took the whole budget: the continuous
                // tasks get nothing this tick.
                endWalk();
                return;
            }
            budget = limit.remaining();
        }
        endWalk();
    }

    // Shares are fixed for the tick: the total is taken once, and time a
    // task leaves unused is not passed on.
    const std::int32_t total = m_totalWeight;
    beginWalk(m_continuous);
    for (tTaskMap::iterator it = m_continuous.begin(); it != m_continuous.end(); it = m_walkNext)
    {
        m_walkNext = it;
        ++m_walkNext;
        kManagedTask* task = it->key();
        m_walkTask = task;
        m_walkTaskRemoved = false;
        tTaskRecord& record = it->data();
        const bool leaves = performTask(task, record, shareOf(budget, record.weight, total), false);
        if (leaves || m_walkTaskRemoved)
            eraseRecord(m_continuous, it);
        m_walkTask = nullptr;
    }
    endWalk();
}

// Runs one slice and answers whether the record should leave its group. onUpdate is called even
// when the span is zero; work then repeats until time is up, the task completes or it ends early.
// A continuous task that completes in the continuous phase is reset and waits for the next tick.
bool kTaskSystem::performTask(kManagedTask* task, tTaskRecord& record, std::uint64_t span,
                              bool immediatePhase)
{
    task->onUpdate();
    task->primeTimer(span);
    while (!task->timeUp())
    {
        const std::int32_t result = task->performTask();
        // Stopped from inside its own slice: the task may be gone already.
        if (m_walkTaskRemoved && task == m_walkTask)
            return true;
        if (result == kManagedTask::TASK_COMPLETED)
        {
            if (!record.onComplete.isEmpty())
                record.onComplete(task);
            // The callback may have removed or destroyed the task, so this is tested before
            // resetTask touches it.
            if (m_walkTaskRemoved && task == m_walkTask)
                return true;
            if (record.continuous && !immediatePhase)
            {
                task->resetTask();
                return false;
            }
            return true;
        }
        if (result == kManagedTask::TASK_ENDED_EARLY)
            return false;
    }
    return false;
}

// A budget of 1000 with weights 1 and 3 (total 4) gives shares of 250 and 750. Fractions are
// dropped.
std::uint64_t kTaskSystem::shareOf(std::uint64_t budget, std::int32_t weight, std::int32_t total)
{
    if (total <= 0 || weight <= 0)
        return 0;
    const double share =
        static_cast<double>(budget) * (static_cast<double>(weight) / static_cast<double>(total));
    if (!(share > 0.0))
        return 0;
    // 2^64: a share beyond the counter's range (a weight above the total).
    if (share >= 18446744073709551616.0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(share);
}

bool kTaskSystem::isScheduledIn(const tTaskMap& group, const kManagedTask* task) const
{
    kManagedTask* const key = const_cast<kManagedTask*>(task);
    return group.exists(key) && !isRemovalPending(group, task);
}

bool kTaskSystem::isRemovalPending(const tTaskMap& group, const kManagedTask* task) const
{
    // Until the walk erases it, such a record is still in the map but counts as not scheduled.
    return m_walkGroup == &group && m_walkTask == task && m_walkTaskRemoved;
}

void kTaskSystem::removeFrom(tTaskMap& group, kManagedTask* task)
{
    const tTaskMap::iterator position = group.find(task);
    if (position == group.end())
        return;
    if (m_walkGroup == &group)
    {
        if (task == m_walkTask)
        {
            // Its slice is running: the walk removes the record afterwards.
            m_walkTaskRemoved = true;
            return;
        }
        // The walk would otherwise continue from an erased record.
        if (position == m_walkNext)
            ++m_walkNext;
    }
    eraseRecord(group, position);
}

void kTaskSystem::eraseRecord(tTaskMap& group, tTaskMap::iterator position)
{
    // The weight is read before the removal destroys the record. Only continuous records count
    // towards the total.
    if (&group == &m_continuous)
        m_totalWeight -= position->data().weight;
    group.remove(position);
}

void kTaskSystem::beginWalk(tTaskMap& group)
{
    m_walkGroup = &group;
    m_walkTask = nullptr;
    m_walkTaskRemoved = false;
}

void kTaskSystem::endWalk()
{
    // With no group marked as walked, removeFrom erases at once instead of postponing.
    m_walkGroup = nullptr;
    m_walkNext = tTaskMap::iterator();
    m_walkTask = nullptr;
    m_walkTaskRemoved = false;
}
