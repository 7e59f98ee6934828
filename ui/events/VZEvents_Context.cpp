/*
 * Gives the contexts their common helpers: hooking a callback to the four presentation
 * notifications, turning ids into live elements, and narrowing doubles to integers. Registering
 * and unregistering walk one table with one priority, so a context has to pass the same callback
 * and user pointer both times. ResolveEvent builds on ResolveElement, as TruncateToInt32 does on
 * TruncateToInt64.
 */
#include "ui/events/VZEvents_Context.h"

#include <cstdint>

namespace Vuzor
{

namespace
{

constexpr CKernel::ENotifyType s_ContextNotifies[] = {CKernel::NOTIFY_CREATED, CKernel::NOTIFY_DELETED,
                                                      CKernel::NOTIFY_FOCUS_PUSHED,
                                                      CKernel::NOTIFY_FOCUS_POPPED};

} // namespace

void RegisterContextNotifies(CKernel& kernel, CKernel::TCallback callback, void* user)
{
    for (CKernel::ENotifyType type : s_ContextNotifies)
    {
        kernel.Register(type, callback, user, CONTEXT_NOTIFY_PRIORITY);
    }
}

void UnregisterContextNotifies(CKernel& kernel, CKernel::TCallback callback, void* user)
{
    for (CKernel::ENotifyType type : s_ContextNotifies)
    {
        kernel.Unregister(type, callback, user, CONTEXT_NOTIFY_PRIORITY);
    }
}

void DetachFromPresentations(CKernel& kernel, CKernel::TCallback callback, void* user)
{
    for (CPresentation* p : kernel.GetPresentations())
    {
        if (p != nullptr)
        {
            // Called directly and not through the kernel, so it still works once the callback has
            // been unregistered, as in the destructor of CContractContext.
            callback(CKernel::NOTIFY_DELETED, p, user);
        }
    }
}

CPresentation* FindPresentation(const CKernel& kernel, std::uint32_t presentationId)
{
    for (CPresentation* p : kernel.GetPresentations())
    {
        if (p != nullptr && p->GetID() == presentationId)
        {
            return p;
        }
    }
    return nullptr;
}

CElement* ResolveElement(const CKernel& kernel, void* const& id)
{
    if (id == nullptr || id == ID_NONE || !kernel.HasElement(id))
    {
        return nullptr;
    }
    return kernel.GetElement(id);
}

CElement* ResolveEvent(const CKernel& kernel, void* const& id)
{
    CElement* element = ResolveElement(kernel, id);
    return element != nullptr && CEventFacade::IsEvent(*element) ? element : nullptr;
}

std::int64_t TruncateToInt64(double value)
{
    // Only NaN compares unequal to itself.
    if (!(value == value))
    {
        return 0;
    }
    // 2^63 is the first double above the range; every double below it
    // converts.
    if (value >= 9223372036854775808.0)
    {
        return INT64_MAX;
    }
    // The test is strict because -2^63 itself fits and goes through the cast.
    if (value < -9223372036854775808.0)
    {
        return INT64_MIN;
    }
    return static_cast<std::int64_t>(value);
}

std::int32_t TruncateToInt32(double value)
{
    // The 64-bit step has already dealt with NaN and huge values. For example, 3e9 becomes
    // 3000000000 and is then held at 2147483647, while -2.9 becomes -2.
    const std::int64_t wide = TruncateToInt64(value);
    if (wide > INT32_MAX)
    {
        return INT32_MAX;
    }
    if (wide < INT32_MIN)
    {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(wide);
}

const TString& EventParam1String(const CElement& event)
{
    // The result is a reference, so a caller that goes on to create elements should copy it first.
    return event.String(ATTRIB_EVENT_PARAM1_ID, CEventFacade::s_EmptyString, GRAPH_NONE);
}

std::int32_t EventParam2Int(const CElement& event)
{
    return event.Int32(ATTRIB_EVENT_PARAM2_ID, 0, GRAPH_NONE);
}

bool EventParam2Bool(const CElement& event)
{
    return event.Boolean(ATTRIB_EVENT_PARAM2_ID, false, GRAPH_NONE);
}

} // namespace Vuzor
