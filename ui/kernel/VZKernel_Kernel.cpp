#include "ui/kernel/VZKernel_Kernel.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ui/events/VZEvents_Facade.h"
#include "ui/loader/VZLoader_ImportStream.h"

namespace Vuzor
{

namespace
{

template <class T> T* MakeOwned(const char* type, const char* function, int line)
{
    T* object = new (sizeof(T), type, "VZKernel", function, line) T();
    if (object == nullptr)
    {
        OutOfContainerMemory(sizeof(T));
    }
    return object;
}

} // namespace

CKernel::CKernel()
{
    m_pElementHub = MakeOwned<CElementHub>("CElementHub", "__ct", 69);
    m_pElementTraverser = MakeOwned<CElementTraverser>("CElementTraverser", "__ct", 70);
    VZRegisterElementTypes(m_pElementHub->GetVariantHeap());
    m_pElementHub->SetWalkEndCallback(&CKernel::Static_WalkEnded, this);
    LiveUpdateEvent();
    m_GlobalEvents.reserve(GLOBAL_EVENT_IDS);
}

CKernel::~CKernel()
{
    m_pElementHub->SetWalkEndCallback(nullptr, nullptr);
    while (m_Presentations.Count() != 0)
    {
        DeletePresentation(m_Presentations[m_Presentations.Count() - 1]);
    }
    CEventFacade::Destroy(*m_pElementHub, m_UpdateEventID);
    DeleteTagged(m_pElementTraverser);
    DeleteTagged(m_pElementHub);
}

void* CKernel::LiveUpdateEvent()
{
    // The event is an element like any other, and a script's listener may
    // destroy it (vz.deleteElement on the event it hears): then it is made
    // again, or no presentation would ever be updated again.
    if (m_pElementHub->HasElement(m_UpdateEventID))
    {
        return m_UpdateEventID;
    }
    m_UpdateEventID = ID_NONE;
    if (CElement* event =
            CEventFacade::Create(*m_pElementHub, ID_NONE, "onUpdate", nullptr, KERNEL_PRESENTATION_ID))
    {
        m_UpdateEventID = event->GetID();
        CEventFacade::SetAutoDelete(*event, false);
    }
    return m_UpdateEventID;
}

template <class F, class S> void CKernel::ForEach(CPresentation** presentations, F fn, S skipped)
{
    if (presentations != nullptr && presentations[0] != nullptr)
    {
        for (CPresentation** p = presentations; *p != nullptr; ++p)
        {
            if (!IsDeletePending(*p))
            {
                fn(*p);
            }
            else
            {
                skipped(*p);
            }
        }
        return;
    }
    for (unsigned long n = 0; n < m_Presentations.Count(); ++n)
    {
        if (m_Presentations[n] != nullptr && !IsDeletePending(m_Presentations[n]))
        {
            fn(m_Presentations[n]);
        }
        else
        {
            skipped(m_Presentations[n]);
        }
    }
}

template <class F> void CKernel::ForEach(CPresentation** presentations, F fn)
{
    ForEach(presentations, fn, [](CPresentation*) {});
}

void CKernel::Update(const long* times, CPresentation** presentations)
{
    // Scripts run throughout: what they destroy is freed when the update
    // ends.
    CElementHub::CWalk walk(*m_pElementHub);
    const long* time = times;
    // A presentation a script deleted earlier in the update is skipped, but
    // still uses up its time: the ones after it keep theirs.
    const auto nextTime = [&]
    {
        // A shorter time list leaves the rest on its last time.
        if (time != nullptr && *time != -1 && time[1] != -1)
        {
            ++time;
        }
    };
    ForEach(
        presentations,
        [&](CPresentation* p)
        {
            if (time != nullptr && *time != -1)
            {
                m_lTime = *time;
            }
            PushFocus(p);
            p->Process(&m_GlobalEvents, LiveUpdateEvent(), true);
            PopFocus();
            nextTime();
        },
        [&](CPresentation*) { nextTime(); });
    DestroySpent(m_GlobalEvents);
    m_GlobalEvents.clear();
}

void CKernel::DestroySpent(const TElementIDVector& ids)
{
    for (void* id : ids)
    {
        // An id fired twice is gone after its first turn here; one a
        // listener destroyed already is not ours to destroy.
        if (m_pElementHub->HasElement(id) && CEventFacade::GetAutoDelete(*m_pElementHub->GetElement(id)))
        {
            m_pElementHub->DestroyElement(id);
        }
    }
}

void CKernel::Apply(CPresentation** presentations)
{
    const bool given = presentations != nullptr && presentations[0] != nullptr;
    if (!given && m_Presentations.Count() == 0)
    {
        return;
    }
    CElementHub::CWalk walk(*m_pElementHub);
    Notify(NOTIFY_APPLY_BEGIN, nullptr);
    ForEach(presentations,
            [&](CPresentation* p)
            {
                Notify(NOTIFY_APPLY, p);
                PushFocus(p);
                p->Apply(*m_pElementTraverser);
                PopFocus();
            });
    Notify(NOTIFY_APPLY_END, nullptr);
}

void CKernel::FireEvent(void* const& eventId)
{
    if (!m_pElementHub->HasElement(eventId))
    {
        return;
    }
    CElement& event = *m_pElementHub->GetElement(eventId);
    void* const target = CEventFacade::GetTargetElementID(event);
    if (target == ID_NONE)
    {
        CEventFacade::SetGlobal(event, true);
        m_GlobalEvents.push_back(eventId);
        return;
    }
    if (!m_pElementHub->HasElement(target))
    {
        return; // a target that is gone belongs to no presentation
    }
    const std::uint32_t owner = m_pElementHub->GetElement(target)->GetPresentationID();
    CElementHub::CWalk walk(*m_pElementHub);
    for (CPresentation* p : m_Presentations)
    {
        if (p->GetID() == owner && !IsDeletePending(p))
        {
            p->FireEvent(eventId);
            return;
        }
    }
}

void* CKernel::CreateEvent(void* const& targetId, const char* name, const char* className,
                           unsigned long presentationId)
{
    CElement* e = CEventFacade::Create(*m_pElementHub, targetId, name, className,
                                       static_cast<std::uint32_t>(presentationId));
    return e != nullptr ? e->GetID() : nullptr;
}

void* CKernel::CreateEvent(CAttributeMap& map, unsigned long presentationId)
{
    CElement* e =
        CEventFacade::Create(*m_pElementHub, map, static_cast<std::uint32_t>(presentationId), TYPE_EVENT);
    return e != nullptr ? e->GetID() : nullptr;
}

void CKernel::ProcessEvent(void* const& targetId, const char* name, CPresentation* presentation)
{
    CElementHub::CWalk walk(*m_pElementHub);
    const auto each = [&](CPresentation* p)
    {
        if (IsDeletePending(p))
        {
            return;
        }
        PushFocus(p);
        CElement* event =
            CEventFacade::Create(*m_pElementHub, targetId, name, nullptr, KERNEL_PRESENTATION_ID);
        if (event != nullptr)
        {
            p->Process(nullptr, event->GetID(), false);
        }
        PopFocus();
    };
    if (presentation != nullptr)
    {
        each(presentation);
        return;
    }
    ForEach(nullptr, each);
}

void CKernel::ProcessEvent(void* const& eventId)
{
    if (!m_pElementHub->HasElement(eventId))
    {
        return;
    }
    // Every presentation must see the event: the processors are kept from
    // destroying it (as for a global event), and it is destroyed here after
    // the last one when it is auto-delete.
    CElementHub::CWalk walk(*m_pElementHub);
    CElement& event = *m_pElementHub->GetElement(eventId);
    const bool wasGlobal = CEventFacade::IsGlobal(event);
    CEventFacade::SetGlobal(event, true);
    void* const id = eventId;
    ForEach(nullptr,
            [&](CPresentation* p)
            {
                if (m_pElementHub->HasElement(id))
                {
                    PushFocus(p);
                    p->Process(nullptr, id, false);
                    PopFocus();
                }
            });
    if (!m_pElementHub->HasElement(id))
    {
        return;
    }
    CElement& after = *m_pElementHub->GetElement(id);
    CEventFacade::SetGlobal(after, wasGlobal);
    if (!wasGlobal && CEventFacade::GetAutoDelete(after))
    {
        m_pElementHub->DestroyElement(id);
    }
}

void CKernel::DestroyEvent(void* const& eventId)
{
    CEventFacade::Destroy(*m_pElementHub, eventId);
}

bool CKernel::IsGlobalEvent(const char* name)
{
    return name != nullptr && std::strcmp(name, "onUpdate") == 0;
}

bool CKernel::StreamPresentation(IStream* stream, CImportStream* importer, CPresentation* presentation)
{
    CElementHub::CWalk walk(*m_pElementHub);
    Notify(NOTIFY_STREAM_BEGIN, presentation);
    const bool result = importer && presentation && importer->Import(stream, *presentation);
    Notify(NOTIFY_STREAM_END, presentation);
    return result;
}

CPresentation* CKernel::CreatePresentation(const char* name)
{
    CPresentation* p = new (sizeof(CPresentation), "CPresentation", "VZKernel", "CreatePresentation", 483)
        CPresentation(*m_pElementHub, name);
    if (p == nullptr)
    {
        return nullptr;
    }
    if (!m_Presentations.Append(p))
    {
        DeleteTagged(p);
        return nullptr;
    }
    Notify(NOTIFY_CREATED, p);
    return p;
}

void CKernel::DeletePresentation(CPresentation* presentation)
{
    if (presentation == nullptr)
    {
        return;
    }
    // One deleted already (asked for twice) is no longer ours.
    if (std::find(m_Presentations.begin(), m_Presentations.end(), presentation) == m_Presentations.end())
    {
        std::erase(m_PendingDeletes, presentation);
        return;
    }
    if (m_pElementHub->IsWalking())
    {
        if (!IsDeletePending(presentation))
        {
            m_PendingDeletes.push_back(presentation);
        }
        return;
    }
    // Pushes of it that still stand (a host's push around the script that
    // had it deleted) keep their places, naming nothing: the pops that end
    // them must stay paired with them.
    std::replace(m_FocusStack.begin(), m_FocusStack.end(), presentation,
                 static_cast<CPresentation*>(nullptr));
    {
        // Closing its scripts' states may run script code (finalizers);
        // what that asks to destroy or delete waits until the presentation
        // is cleared.
        CElementHub::CWalk walk(*m_pElementHub);
        PushFocus(presentation);
        Notify(NOTIFY_DELETED, presentation);
        presentation->Clear();
        PopFocus();
        const auto it = std::find(m_Presentations.begin(), m_Presentations.end(), presentation);
        if (it != m_Presentations.end())
        {
            m_Presentations.RemoveAt(static_cast<unsigned long>(it - m_Presentations.begin()));
        }
        // Asked for again meanwhile: it is done now.
        std::erase(m_PendingDeletes, presentation);
    }
    DeleteTagged(presentation);
}

bool CKernel::IsDeletePending(const CPresentation* presentation) const
{
    return std::find(m_PendingDeletes.begin(), m_PendingDeletes.end(), presentation) !=
           m_PendingDeletes.end();
}

void CKernel::Static_WalkEnded(void* self)
{
    auto& kernel = *static_cast<CKernel*>(self);
    // The deletions below walk in their turn; their ends find this loop
    // already under way.
    if (kernel.m_bDeletingPending)
    {
        return;
    }
    kernel.m_bDeletingPending = true;
    while (!kernel.m_PendingDeletes.empty() && !kernel.m_pElementHub->IsWalking())
    {
        kernel.DeletePresentation(kernel.m_PendingDeletes.front());
    }
    kernel.m_bDeletingPending = false;
}

void CKernel::ActivatePresentation(CPresentation* presentation, bool active)
{
    presentation->SetActive(active);
    Notify(NOTIFY_ACTIVATED, presentation);
}

void CKernel::PushFocus(CPresentation* presentation)
{
    m_FocusStack.push_back(presentation);
    Notify(NOTIFY_FOCUS_PUSHED, presentation);
}

void CKernel::PopFocus()
{
    if (m_FocusStack.empty())
    {
        return;
    }
    Notify(NOTIFY_FOCUS_POPPED, m_FocusStack.back());
    m_FocusStack.pop_back();
}

void CKernel::Register(ENotifyType type, TCallback callback, void* userData, unsigned long priority)
{
    m_NotifyLists[type].Append(SNotifyData{userData, priority, callback});
}

void CKernel::Unregister(ENotifyType type, TCallback callback, void* userData, unsigned long priority)
{
    TNotifyList& list = m_NotifyLists[type];
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const SNotifyData& d) {
                                     return d.m_pUserData == userData && d.m_pCallback == callback &&
                                            d.m_ulPriority == priority;
                                 });
    if (it != list.end())
    {
        list.RemoveAt(static_cast<unsigned long>(it - list.begin()));
    }
}

void CKernel::Notify(ENotifyType type, CPresentation* presentation) const
{
    const TNotifyList& list = m_NotifyLists[type];
    // Entries a callback appends are first called next time; indexed, as an
    // append may move the list.
    const unsigned long count = list.Count();
    for (unsigned long n = 0; n < count && n < list.Count(); ++n)
    {
        const SNotifyData entry = list[n];
        entry.m_pCallback(type, presentation, entry.m_pUserData);
    }
}

} // namespace Vuzor
