#pragma once
// The root of the UI runtime: the one element hub every presentation
// shares, the element traverser, the presentations, the focus stack telling
// the contexts which presentation is being worked on, the notification
// lists, the queue of global events and the kernel's own "onUpdate" event.
// The host drives it once per frame with Update, then Apply.
//
// An auto-delete event processed at once by every presentation is kept
// alive until the last one has seen it and destroyed then; an event queued
// twice as a global event is destroyed once.
#include <cstdint>
#include <deque>
#include <vector>

#include "ui/kernel/VZKernel_LightweightVector.h"
#include "ui/kernel/VZKernel_Presentation.h"

namespace Vuzor
{

class CImportStream;
class IStream;

class CKernel
{
public:
    enum ENotifyType : int
    {
        NOTIFY_CREATED = 1,
        NOTIFY_DELETED = 2,
        NOTIFY_STREAM_BEGIN = 3,
        NOTIFY_STREAM_END = 4,
        NOTIFY_ACTIVATED = 5,
        NOTIFY_FOCUS_PUSHED = 6,
        NOTIFY_FOCUS_POPPED = 7,
        NOTIFY_APPLY_BEGIN = 8,
        NOTIFY_APPLY = 9,
        NOTIFY_APPLY_END = 10,
        NOTIFY_LISTS = 11
    };
    using TCallback = void (*)(ENotifyType type, CPresentation* presentation, void* userData);
    struct SNotifyData
    {
        void* m_pUserData;
        unsigned long m_ulPriority;
        TCallback m_pCallback;
    };
    static constexpr std::uint32_t KERNEL_PRESENTATION_ID = 0xFFFFFFFFu;
    static constexpr std::size_t GLOBAL_EVENT_IDS = 1024;

    CKernel();
    ~CKernel();
    CKernel(const CKernel&) = delete;
    CKernel& operator=(const CKernel&) = delete;

    // times ends with -1, presentations with null; a null or empty
    // presentation array means every presentation.
    void Update(const long* times, CPresentation** presentations);
    void Apply(CPresentation** presentations);
    const long& GetTime() const { return m_lTime; }

    CElement* GetElement(void* const& id) const { return m_pElementHub->GetElement(id); }
    bool HasElement(void* const& id) const { return m_pElementHub->HasElement(id); }
    void FireEvent(void* const& eventId);
    void* CreateEvent(void* const& targetId, const char* name, const char* className,
                      unsigned long presentationId);
    void* CreateEventTest(void* const& targetId, const char* name, const char* className,
                          unsigned long presentationId)
    {
        return CreateEvent(targetId, name, className, presentationId);
    }
    void* CreateEvent(CAttributeMap& map, unsigned long presentationId);
    void ProcessEvent(void* const& targetId, const char* name, CPresentation* presentation);
    void ProcessEvent(void* const& eventId);
    void DestroyEvent(void* const& eventId);
    static bool IsGlobalEvent(const char* name);
    void* GetUpdateEventID() const { return m_UpdateEventID; }

    CPresentation* CreatePresentation(const char* name);
    // Reads a presentation file from stream into presentation through the
    // importer, between the stream-begin and stream-end notifications (the
    // end is sent whatever the import's result); answers the import's result.
    bool StreamPresentation(IStream* stream, CImportStream* importer, CPresentation* presentation);
    // A presentation deleted while a walk runs (a script of its own, or any
    // handler of a frame, may be using it) is deleted as the outermost walk
    // ends; until then it takes part in no frame or event. Nothing for one
    // the kernel no longer holds. Its places on the focus stack stay, empty.
    void DeletePresentation(CPresentation* presentation);
    bool IsDeletePending(const CPresentation* presentation) const;
    void ActivatePresentation(CPresentation* presentation, bool active);
    // In creation order, null-terminated.
    const CLightweightVector<CPresentation*>& GetPresentations() const { return m_Presentations; }

    // A push of a presentation deleted since still stands on the stack, as
    // null, until the pop that ends it (so that pushes and pops stay paired);
    // the contexts then hear of a null presentation pushed or popped.
    CPresentation* GetFocus() const { return m_FocusStack.empty() ? nullptr : m_FocusStack.back(); }
    // The focus once the top of the stack is popped (null when nothing is
    // left): the focus-popped notification comes before the pop.
    CPresentation* GetFocusBelowTop() const
    {
        return m_FocusStack.size() < 2 ? nullptr : m_FocusStack[m_FocusStack.size() - 2];
    }
    void PushFocus(CPresentation* presentation);
    void PopFocus();

    void Register(ENotifyType type, TCallback callback, void* userData, unsigned long priority);
    void Unregister(ENotifyType type, TCallback callback, void* userData, unsigned long priority);
    void Notify(ENotifyType type, CPresentation* presentation) const;

    CElementHub* GetElementHub() { return m_pElementHub; }
    CElementTraverser* GetElementTraverser() { return m_pElementTraverser; }

private:
    using TNotifyList = CLightweightVector<SNotifyData>;
    using TPresentationStack = std::deque<CPresentation*, CAllocator<CPresentation*>>;

    // Calls fn for each presentation of a null-ended array, or, for a null
    // or empty one, of the kernel's list, walked by index so that a
    // presentation created or deleted meanwhile cannot leave it dangling.
    template <class F> void ForEach(CPresentation** presentations, F fn);
    // The same, calling skipped for each entry passed over (deletion
    // pending, or a null place in the kernel's list).
    template <class F, class S> void ForEach(CPresentation** presentations, F fn, S skipped);
    // The id of the kernel's "onUpdate" event, made again when it is gone.
    void* LiveUpdateEvent();
    // Destroys each id once, and only those still live and auto-delete.
    void DestroySpent(const TElementIDVector& ids);
    static void Static_WalkEnded(void* self);

    CElementHub* m_pElementHub = nullptr;
    CElementTraverser* m_pElementTraverser = nullptr;
    long m_lTime = 0;
    // Held by id alone, with no pointer to its element beside it: a script
    // may destroy the event, which LiveUpdateEvent then makes again.
    void* m_UpdateEventID = ID_NONE;
    TNotifyList m_NotifyLists[NOTIFY_LISTS];
    TPresentationStack m_FocusStack;
    TElementIDVector m_GlobalEvents;
    CLightweightVector<CPresentation*> m_Presentations;
    std::vector<CPresentation*, CAllocator<CPresentation*>> m_PendingDeletes;
    bool m_bDeletingPending = false;
};

} // namespace Vuzor
