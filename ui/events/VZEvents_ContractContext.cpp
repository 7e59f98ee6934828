/*
 * Delivers events that have no target to the contract elements of the class they name. Traversal
 * files each contract's id in a bucket chosen by the hash of its class, in data kept per
 * presentation. Pre-processing an event looks up that bucket and fires one copy of the event at
 * each contract whose class name matches. Filing and lookup both use the focused presentation, so
 * the focus decides which contracts are found. The component context at the end only follows the
 * focus and attaches its data to created presentations.
 */
#include "ui/events/VZEvents_ContractContext.h"

namespace Vuzor
{

// The contract context's per-presentation data.

CContractContextData::CContractContextData(CContractContext& c, CPresentation& p)
    : context(c), presentation(p), preProcessTrigger{&Static_PreProcess, this, PRE_PROCESS_PRIORITY}
{
}

CContractContextData::~CContractContextData()
{
    // May find the trigger already gone, since the deleted notification takes it out too, or never
    // registered, when AttachData destroys data the presentation did not accept.
    presentation.GetEventProcessor()->Unregister(CEventProcessor::PASS_PRE, &preProcessTrigger);
}

bool CContractContextData::Static_PreProcess(void* const& eventId, void* data)
{
    return static_cast<CContractContextData*>(data)->context.PreProcess(eventId);
}

// Takes the first null slot, so a bucket stays packed from the front. Nothing here checks for
// duplicates; UpdateElement prevents them with its initialized mark. A full bucket gives false and
// leaves the id unfiled.
bool CContractContextData::Add(std::uint32_t classKey, void* id)
{
    void** bucket = buckets[BucketOf(classKey)];
    for (std::uint32_t slot = 0; slot < BUCKET_SLOTS; ++slot)
    {
        if (bucket[slot] == nullptr)
        {
            bucket[slot] = id;
            return true;
        }
    }
    return false;
}

void CContractContextData::Remove(void* id)
{
    // The caller has only the id, not the class it was filed under, so every bucket is searched
    // until the first match.
    for (auto& bucket : buckets)
    {
        for (std::uint32_t slot = 0; slot < BUCKET_SLOTS; ++slot)
        {
            if (bucket[slot] == id)
            {
                // The later entries move up, keeping registration order and
                // the zero end.
                for (std::uint32_t n = slot; n < BUCKET_SLOTS; ++n)
                {
                    // With A, B, C filed, removing B leaves A, C, null. The entry at BUCKET_SLOTS
                    // is read but not written, so the end mark survives.
                    bucket[n] = bucket[n + 1];
                }
                return;
            }
        }
    }
}

// The contract context.

CContractContext::CContractContext(CKernel& kernel) : m_Kernel(kernel), m_Hub(*kernel.GetElementHub())
{
    RegisterContextNotifies(kernel, &Static_PresentationEvent, this);
    // The list is a member because the destructor has to unregister with the same types. Behaviors
    // are observed as well, but UpdateElement passes over them.
    m_ObservedTypes.push_back(TYPE_BEHAVIOR);
    m_ObservedTypes.push_back(TYPE_CONTRACT);
    m_pTraverseTrigger = new (sizeof(CElementTraverseTriggers), "CElementTraverseTriggers",
                              "VZContractContext", "__ct", __LINE__) CElementTraverseTriggers();
    if (m_pTraverseTrigger == nullptr)
    {
        OutOfContainerMemory(sizeof(CElementTraverseTriggers));
    }
    m_pTraverseTrigger->m_pfnTraverse = &Static_Traverse;
    m_pTraverseTrigger->m_lPriority = TRAVERSE_PRIORITY;
    m_pTraverseTrigger->m_pUserData = this;
    kernel.GetElementTraverser()->RegisterTraverse(TRAVERSE_1, m_ObservedTypes, m_pTraverseTrigger);
    m_DestroyTrigger.m_pfnDestroy = &Static_DestroyContract;
    m_DestroyTrigger.m_pUserData = this;
    m_Hub.RegisterTrigger(TYPE_CONTRACT, &m_DestroyTrigger);
    // Lets the hub ask, through Holds, whether a bucket still names an id.
    m_Holder = {[](void* const& id, void* self) { return static_cast<CContractContext*>(self)->Holds(id); },
                this, "the contract context"};
    m_Hub.RegisterHolder(&m_Holder);
}

CContractContext::~CContractContext()
{
    m_Hub.UnregisterTrigger(TYPE_CONTRACT, &m_DestroyTrigger);
    m_Hub.UnregisterHolder(&m_Holder);
    m_Kernel.GetElementTraverser()->UnregisterTraverse(TRAVERSE_1, m_ObservedTypes, m_pTraverseTrigger);
    // Must come after UnregisterTraverse, since the traverser holds this pointer until then.
    DeleteTagged(m_pTraverseTrigger);
    UnregisterContextNotifies(m_Kernel, &Static_PresentationEvent, this);
    // Takes the pre-process trigger out of each remaining presentation. The data objects outlive
    // this context and refer to it, so a trigger left behind would call into a destroyed object.
    DetachFromPresentations(m_Kernel, &Static_PresentationEvent, this);
}

void CContractContext::Static_PresentationEvent(CKernel::ENotifyType type, CPresentation* presentation,
                                                void* context)
{
    static_cast<CContractContext*>(context)->OnPresentationEvent(type, presentation);
}

void CContractContext::OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation)
{
    // Follow runs before the null test because a push of a null presentation still has to clear
    // the focus.
    if (m_Focus.Follow(m_Kernel, type, presentation) || presentation == nullptr)
    {
        return;
    }
    if (type == CKernel::NOTIFY_CREATED)
    {
        // When the data cannot be attached, no trigger is registered and the presentation simply
        // has no contracts; the other methods skip it because DataOf gives null.
        if (CContractContextData* data =
                AttachData<CContractContextData>(*presentation, *this, *presentation))
        {
            presentation->GetEventProcessor()->Register(CEventProcessor::PASS_PRE, &data->preProcessTrigger);
        }
    }
    else if (type == CKernel::NOTIFY_DELETED)
    {
        // The data stays with the presentation; its trigger leaves now.
        if (CContractContextData* data = DataOf<CContractContextData>(presentation))
        {
            presentation->GetEventProcessor()->Unregister(CEventProcessor::PASS_PRE,
                                                          &data->preProcessTrigger);
        }
    }
}

void CContractContext::Static_Traverse(ETraverseType, CElement& element, void* context)
{
    static_cast<CContractContext*>(context)->UpdateElement(element);
}

bool CContractContext::Holds(void* const& id) const
{
    for (CPresentation* p : m_Kernel.GetPresentations())
    {
        if (const CContractContextData* data = DataOf<CContractContextData>(p))
        {
            for (const auto& bucket : data->buckets)
            {
                for (void* filed : bucket)
                {
                    if (filed == id)
                    {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

void CContractContext::Static_DestroyContract(CElement& element, void* context)
{
    const auto& self = *static_cast<CContractContext*>(context);
    // Contracts are filed under the presentation focused at the time, not looked up by owner, so
    // all presentations are searched.
    for (CPresentation* p : self.m_Kernel.GetPresentations())
    {
        if (CContractContextData* data = DataOf<CContractContextData>(p))
        {
            data->Remove(element.GetID());
        }
    }
}

void CContractContext::UpdateElement(CElement& element)
{
    // The initialized mark keeps a repeated traversal from filing a contract twice. Without
    // focused data the method leaves before marking, so a later traversal can still file the
    // contract.
    if (element.GetTypeInfo()->typeHash != TYPE_CONTRACT ||
        element.Has(VZ_ATTRIB_CONTRACT_INITIALIZED, GRAPH_NONE, CElement::DUMMY_ELEMENTID) ||
        m_Focus.data == nullptr)
    {
        return;
    }
    bool found = false;
    const TString& className =
        element.GetAttributeMap().String(VZ_CONTRACT_CLASS_ID, CEventFacade::s_EmptyString, &found);
    if (found)
    {
        m_Focus.data->Add(CHash(className), element.GetID());
    }
    // Set whether or not a class was found, so a class given afterwards does not get the contract
    // filed.
    element.Set(VZ_ATTRIB_CONTRACT_INITIALIZED, true);
}

// Different classes can share a bucket, so the hash alone proves nothing and the full name is
// compared. An id whose element is gone gives false.
bool CContractContext::IsContractOf(void* id, const TString& className) const
{
    const CElement* element = ResolveElement(m_Kernel, id);
    return element != nullptr && element->GetTypeInfo()->typeHash == TYPE_CONTRACT &&
           element->String(VZ_CONTRACT_CLASS_ID, CEventFacade::s_EmptyString, GRAPH_NONE) == className;
}

void* const* CContractContext::GetContracts(const char* className)
{
    std::uint32_t count = 0;
    if (m_Focus.data != nullptr)
    {
        // Hashing a TString matches how UpdateElement filed the id. A null name is treated as the
        // empty one.
        const TString name(className != nullptr ? className : "");
        for (void* id : m_Focus.data->buckets[CContractContextData::BucketOf(CHash(name))])
        {
            if (id == nullptr)
            {
                break;
            }
            if (IsContractOf(id, name))
            {
                m_Found[count++] = id;
            }
        }
    }
    // The null ends the list, which lives in a member and is overwritten by the next call, so
    // callers must not keep it.
    m_Found[count] = nullptr;
    return m_Found;
}

bool CContractContext::PreProcess(void* const& eventId)
{
    CElement* event = ResolveEvent(m_Kernel, eventId);
    // Events that already have a target are left alone. This also stops the copies made below from
    // being copied again when they are pre-processed in turn.
    if (event == nullptr || CEventFacade::GetTargetElementID(*event) != ID_NONE || m_Focus.data == nullptr ||
        m_Focus.presentation == nullptr)
    {
        return false;
    }
    // A copy: the copies are made from the event's map, and their creation
    // may move what the event holds.
    const TString className = event->String(ATTRIB_EVENT_CLASS_ID, CEventFacade::s_EmptyString, GRAPH_NONE);
    if (className.empty())
    {
        return false;
    }
    // The bucket is read into a list first: the copies' creation runs
    // triggers that could change it.
    void* const* found = GetContracts(className.c_str());
    // One entry more than a bucket can hold, all null at first, so the loop below finds its end
    // even after a full bucket.
    void* contracts[CContractContextData::BUCKET_SLOTS + 1] = {};
    for (std::uint32_t n = 0; found[n] != nullptr; ++n)
    {
        contracts[n] = found[n];
    }
    for (std::uint32_t n = 0; contracts[n] != nullptr; ++n)
    {
        // Resolved anew each round, because creating and firing the previous copy may have run
        // code that moved or destroyed the event.
        CElement* source = ResolveEvent(m_Kernel, eventId);
        if (source == nullptr || !m_Kernel.HasElement(contracts[n]))
        {
            break;
        }
        void* const copyId = m_Kernel.CreateEvent(source->GetAttributeMap(), static_cast<unsigned long>(-1));
        CElement* copy = ResolveElement(m_Kernel, copyId);
        if (copy == nullptr)
        {
            continue;
        }
        // The target has to be set before FireEvent, or the copy would count as untargeted. The
        // copy's id is not kept here, so its removal rests on the auto-delete flag.
        CEventFacade::SetTargetElementID(*copy, contracts[n]);
        CEventFacade::SetAutoDelete(*copy, true);
        CEventFacade::SetGlobal(*copy, false);
        m_Focus.presentation->FireEvent(copyId);
    }
    return false;
}

// The component context.

CComponentContext::CComponentContext(CKernel& kernel) : m_Kernel(kernel)
{
    // Scenes and components get separate records with the same handlers, one for each type
    // registered below.
    for (CElementCreationTriggers* record : {&m_SceneTriggers, &m_ComponentTriggers})
    {
        record->m_pfnCreate = &Static_CreateElement;
        record->m_pfnDestroy = &Static_DestroyElement;
        record->m_pUserData = this;
    }
    kernel.GetElementHub()->RegisterTrigger(TYPE_SCENE, &m_SceneTriggers);
    kernel.GetElementHub()->RegisterTrigger(TYPE_COMPONENT, &m_ComponentTriggers);
    RegisterContextNotifies(kernel, &Static_PresentationEvent, this);
}

CComponentContext::~CComponentContext()
{
    // DetachFromPresentations is not called, because OnPresentationEvent registers nothing in a
    // presentation and has no work on the deleted notification.
    UnregisterContextNotifies(m_Kernel, &Static_PresentationEvent, this);
    m_Kernel.GetElementHub()->UnregisterTrigger(TYPE_COMPONENT, &m_ComponentTriggers);
    m_Kernel.GetElementHub()->UnregisterTrigger(TYPE_SCENE, &m_SceneTriggers);
}

void CComponentContext::Static_PresentationEvent(CKernel::ENotifyType type, CPresentation* presentation,
                                                 void* context)
{
    static_cast<CComponentContext*>(context)->OnPresentationEvent(type, presentation);
}

void CComponentContext::Static_CreateElement(CElement&, void*) {}

void CComponentContext::Static_DestroyElement(CElement&, void*) {}

void CComponentContext::OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation)
{
    if (m_Focus.Follow(m_Kernel, type, presentation) || presentation == nullptr)
    {
        return;
    }
    if (type == CKernel::NOTIFY_CREATED)
    {
        // The result can be ignored: no trigger depends on it, and a failed attach only means that
        // DataOf later gives null.
        AttachData<CComponentContextData>(*presentation);
    }
}

} // namespace Vuzor
