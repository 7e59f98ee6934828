#pragma once
// What every context of the kernel does alike: it follows the kernel's
// presentation notifications (created, deleted, focus pushed, focus
// popped), keeps one data object in each presentation, and works on the
// data of the presentation that has the focus. The helpers here also
// resolve the ids that events and bindings carry, which may name nothing
// (ID_NONE) or an element destroyed since.
#include <cstdint>
#include <new>
#include <utility>

#include "ui/events/VZEvents_Facade.h"
#include "ui/kernel/VZKernel_Kernel.h"

namespace Vuzor
{

// The kernel keeps the priority with the callback and never orders by it.
constexpr unsigned long CONTEXT_NOTIFY_PRIORITY = static_cast<unsigned long>(-1);

// Registers (or unregisters) callback for the created, deleted,
// focus-pushed and focus-popped notifications, in that order.
void RegisterContextNotifies(CKernel& kernel, CKernel::TCallback callback, void* user);
void UnregisterContextNotifies(CKernel& kernel, CKernel::TCallback callback, void* user);

// Sends the deleted notification to callback for every presentation of
// the kernel: a context that goes before the presentations it serves
// leaves none of its triggers or listeners behind in them.
void DetachFromPresentations(CKernel& kernel, CKernel::TCallback callback, void* user);

// The kernel's presentation with this id, null when there is none (an
// element made by the kernel itself belongs to no presentation).
CPresentation* FindPresentation(const CKernel& kernel, std::uint32_t presentationId);

// The live element of an id; null for ID_NONE, null or an id that no
// longer names an element.
CElement* ResolveElement(const CKernel& kernel, void* const& id);
// The same, and null unless the element is an event.
CElement* ResolveEvent(const CKernel& kernel, void* const& id);

// The base of a context's data in each presentation, found there by Key.
template <std::uint32_t Key> class CContextData : public CPresentation::IData
{
public:
    static constexpr std::uint32_t TYPE_KEY = Key;
    std::uint32_t GetType() const override { return TYPE_KEY; }
};

// A presentation's data of one context; Data names its key as TYPE_KEY.
template <class Data> Data* DataOf(const CPresentation* presentation)
{
    return presentation != nullptr ? static_cast<Data*>(presentation->GetData(Data::TYPE_KEY)) : nullptr;
}

// Makes a data object and hands it to the presentation, which destroys it
// with itself. Null, with nothing left behind, when it cannot be made or
// the presentation has no room for it.
template <class Data, class... A> Data* AttachData(CPresentation& presentation, A&&... args)
{
    Data* data = new (Data::TYPE_NAME, "VZContext", "AttachData", __LINE__) Data(std::forward<A>(args)...);
    if (data == nullptr)
    {
        return nullptr;
    }
    presentation.AddData(data);
    if (presentation.GetData(Data::TYPE_KEY) != data)
    {
        data->~Data();
        CMemoryFilter::Free(data);
        return nullptr;
    }
    return data;
}

// The presentation being worked on and its data, following the focus; a
// push of a presentation deleted since (null) focuses nothing, and so does
// the place it keeps on the kernel's stack until it is popped.
template <class Data> struct SContextFocus
{
    CPresentation* presentation = nullptr;
    Data* data = nullptr;

    void Pushed(CPresentation* pushed)
    {
        presentation = pushed;
        data = DataOf<Data>(pushed);
    }
    // Sent before the pop: the focus is then the presentation below.
    void Popped(const CKernel& kernel)
    {
        data = nullptr;
        presentation = kernel.GetFocusBelowTop();
        data = DataOf<Data>(presentation);
    }
    // Handles the two focus notifications; false for any other.
    bool Follow(const CKernel& kernel, CKernel::ENotifyType type, CPresentation* p)
    {
        if (type == CKernel::NOTIFY_FOCUS_PUSHED)
        {
            Pushed(p);
            return true;
        }
        if (type == CKernel::NOTIFY_FOCUS_POPPED)
        {
            Popped(kernel);
            return true;
        }
        return false;
    }
};

// A number from a file or a script truncated toward zero, held inside the
// result's range (the nearest end beyond it, 0 for NaN), so that no
// conversion leaves its range.
std::int64_t TruncateToInt64(double value);
std::int32_t TruncateToInt32(double value);

// Reads of event parameters, as the contexts compare and apply them.
const TString& EventParam1String(const CElement& event);
std::int32_t EventParam2Int(const CElement& event);
bool EventParam2Bool(const CElement& event);

} // namespace Vuzor
