#pragma once
// The dispatcher: the presentation's pass-1 trigger. For each event of a
// cycle it asks the registrar for the listeners of the event's target and
// name (and of every target and every name) and calls them all in order.
// Delivery is flat: nothing travels to parents or children.
//
// Each dispatch calls the listeners from a copy of its own, so handlers may
// register and unregister freely, and a handler that processes events at
// once (a nested dispatch) leaves the outer dispatch's list intact.
#include <vector>

#include "ui/events/VZEvents_Processor.h"
#include "ui/events/VZEvents_Registrar.h"

namespace Vuzor
{

class CEventDispatch
{
public:
    static constexpr std::int32_t PRIORITY = 0x3FFFFFFF;
    static constexpr std::size_t LISTENER_ENTRIES = 1024;

    class IEvents
    {
    public:
        virtual ~IEvents() = default;
        virtual void OnEvent(void* const& eventId, const CEventRegistrar::TListenerList* listeners) = 0;
    };

    // Registers itself as the processor's pass-1 trigger.
    CEventDispatch(CEventRegistrar& registrar, CEventProcessor& processor, CElementHub& hub);
    ~CEventDispatch();
    CEventDispatch(const CEventDispatch&) = delete;
    CEventDispatch& operator=(const CEventDispatch&) = delete;

    static bool Static_Iterate(void* const& eventId, void* user);
    // True when any listener handled the event; false, calling nobody, for
    // an id that is not a live event.
    bool Dispatch(void* const& eventId);
    void FireEvent(void* const& eventId, const CEventRegistrar::TListenerList* listeners);

    void AddObserver(IEvents* observer) { m_Observers.push_back(observer); }

private:
    using TListStack =
        std::vector<CEventRegistrar::TListenerList*, CAllocator<CEventRegistrar::TListenerList*>>;
    using TObservers = std::vector<IEvents*, CAllocator<IEvents*>>;

    CEventRegistrar::TListenerList& EnterDispatch();

    CEventRegistrar& m_Registrar;
    CEventProcessor& m_Processor;
    CElementHub& m_Hub;
    CEventProcessorTriggers m_IterateTrigger;
    TListStack m_Lists;
    std::size_t m_Depth = 0;
    TObservers m_Observers;
};

} // namespace Vuzor
