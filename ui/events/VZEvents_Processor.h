#pragma once
// The event processor of one presentation. It queues the events fired at
// the presentation and, in each processing cycle, runs them through three
// passes of triggers: pass 0 (the contexts look at every event first;
// events they fire join the same cycle), pass 1 (the dispatcher calls the
// listeners; events nobody claims are collected) and pass 2 (over the
// unclaimed ones). Then the spent events are destroyed.
//
// Each cycle works on lists of its own, so a cycle started from inside a
// listener (immediate processing from a script) neither empties nor
// overwrites the lists of the cycle it interrupts. An id queued twice is
// destroyed once, and an id that is no longer a live element is skipped.
#include <cstdint>
#include <vector>

#include "ui/kernel/VZKernel_ElementHub.h"

namespace Vuzor
{

// One pass trigger, owned by its registrant.
class CEventProcessorTriggers
{
public:
    using THandler = bool (*)(void* const& eventId, void* user);
    THandler handler = nullptr;
    void* user = nullptr;
    std::int32_t priority = 0x3FFFFFFF;
};

class CEventProcessor
{
public:
    enum EIterateType : int
    {
        PASS_PRE = 0,
        PASS_DISPATCH = 1,
        PASS_POST = 2,
        PASS_COUNT = 3
    };
    static constexpr std::size_t BUFFER_IDS = 1024;
    using TTriggerList = std::vector<CEventProcessorTriggers*, CAllocator<CEventProcessorTriggers*>>;

    explicit CEventProcessor(CElementHub& hub);
    ~CEventProcessor();
    CEventProcessor(const CEventProcessor&) = delete;
    CEventProcessor& operator=(const CEventProcessor&) = delete;

    void Register(EIterateType pass, CEventProcessorTriggers* trigger);
    void Unregister(EIterateType pass, CEventProcessorTriggers* trigger);
    static bool SortByPriority(const CEventProcessorTriggers* a, const CEventProcessorTriggers* b)
    {
        return a->priority < b->priority;
    }

    // Queues an id for the next cycle, or, while pass 0 runs, for the
    // current one. Not looked up; it may be queued more than once.
    void FireEvent(void* const& eventId);

    // One cycle over ids (may be null), then the pending events; eventId is
    // put first when appendEvent is false, and last, skipping pass 0, when
    // it is true.
    void Process(const TElementIDVector* ids, void* const& eventId, bool appendEvent);

    // One pass over ids up to the end of the vector or an ID_NONE entry.
    // Unclaimed ids go to out, which always ends with ID_NONE.
    void Iterate(EIterateType pass, const TElementIDVector& ids, TElementIDVector* out);
    void Handle(EIterateType pass, void* eventId, TElementIDVector* out, unsigned long& outCount);

    const TTriggerList& GetTriggers(EIterateType pass) const { return m_TriggerLists[pass]; }
    std::size_t GetPendingCount() const { return m_Pending.size(); }

private:
    // The lists one cycle works on. Cycles nest (a listener may start one),
    // so there is one set per depth, kept for reuse.
    struct SCycle
    {
        TElementIDVector cycle;
        TElementIDVector refire[2];
        TElementIDVector handled;
    };
    using TCycleStack = std::vector<SCycle*, CAllocator<SCycle*>>;

    SCycle& EnterCycle();
    void RunPreProcessing(SCycle& c);
    void DestroySpent(const TElementIDVector& ids);

    CElementHub& m_Hub;
    bool m_bProcessing = false;
    TElementIDVector* m_pRefireList = nullptr;
    TElementIDVector m_Pending;
    TTriggerList m_TriggerLists[PASS_COUNT];
    TCycleStack m_Cycles;
    std::size_t m_Depth = 0;
};

} // namespace Vuzor
