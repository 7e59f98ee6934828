// The element hub, its store and the element graph.
#include "ui/kernel/VZKernel_ElementHub.h"

#include <new>

namespace Vuzor
{

// The store ---------------------------------------------------------------

CElementStore::~CElementStore()
{
    for (void* id : m_LiveIDs)
    {
        Dispose(static_cast<CElement*>(id));
    }
    m_LiveIDs.clear();
}

void CElementStore::Dispose(CElement* element)
{
    element->~CElement();
    CMemoryFilter::Free(element);
}

CElement* CElementStore::Adopt(CElement* element)
{
    if (element != nullptr)
    {
        m_LiveIDs.insert(element);
        element->SetID(element);
    }
    return element;
}

CElement* CElementStore::CreateElement(const std::uint64_t& typeID, CElementHub& hub,
                                       std::uint32_t presentationID)
{
    return Adopt(m_ElementFactory.Create(typeID, hub, ID_NONE, presentationID));
}

CElement* CElementStore::CreateElement(const std::uint64_t& typeID, CAttributeMap& values, CElementHub& hub,
                                       std::uint32_t presentationID)
{
    return Adopt(m_ElementFactory.Create(typeID, hub, values, ID_NONE, presentationID));
}

bool CElementStore::DestroyElement(void* const& id)
{
    if (m_LiveIDs.erase(id) == 0)
    {
        return false;
    }
    Dispose(static_cast<CElement*>(id));
    return true;
}

// The hub ----------------------------------------------------------------

CElementHub::CElementHub() : m_AttributeTriggers{} {}

CElementHub::~CElementHub()
{
    for (TTriggerDataVector*& bucket : m_AttributeTriggers)
    {
        DeleteTagged(bucket);
    }
}

CElement* CElementHub::Created(CElement* element)
{
    if (element != nullptr)
    {
        TriggerCreateElement(*element);
    }
    return element;
}

CElement* CElementHub::CreateElement(const char* typeName, std::uint32_t presentationID)
{
    return CreateElement(CAttributeTypeManager::ConvertNameToTypeHash(typeName), presentationID);
}

CElement* CElementHub::CreateElement(const std::uint32_t& typeHash, std::uint32_t presentationID)
{
    const STypeInfo2* type = m_VariantHeap.FindType(typeHash);
    if (type == nullptr)
    {
        return nullptr;
    }
    return Created(m_ElementStore.CreateElement(type->typeID, *this, presentationID));
}

CElement* CElementHub::CreateElement(const char* typeName, CAttributeMap& map, std::uint32_t presentationID)
{
    return CreateElement(CAttributeTypeManager::ConvertNameToTypeHash(typeName), map, presentationID);
}

CElement* CElementHub::CreateElement(const std::uint32_t& typeHash, CAttributeMap& map,
                                     std::uint32_t presentationID)
{
    const STypeInfo2* type = m_VariantHeap.FindType(typeHash);
    if (type == nullptr)
    {
        return nullptr;
    }
    return Created(m_ElementStore.CreateElement(type->typeID, map, *this, presentationID));
}

void CElementHub::DestroyElement(void* const& id)
{
    if (id == nullptr || !m_ElementStore.HasElement(id))
    {
        return;
    }
    CElement* element = m_ElementStore.GetElement(id);
    TriggerDestroyElement(*element);
    // A trigger may have destroyed it already.
    if (!m_ElementStore.HasElement(id))
    {
        return;
    }
    // No link to the freed element may stay behind: out of its parent's
    // list, and its children become roots.
    if (CElement* parent = element->GetParent())
    {
        parent->RemoveChild(element);
        element->SetParent(nullptr);
    }
    while (CElement* child = element->GetFirstChild())
    {
        element->RemoveChild(child);
        child->SetParent(nullptr);
    }
    m_ElementStore.DestroyElement(id);
}

void CElementHub::RegisterTrigger(const std::uint32_t& typeHash, CElementCreationTriggers* triggers)
{
    // A multimap places an equal key after those already there, which keeps
    // each key's records in registration order.
    m_CreationTriggers.emplace(typeHash, triggers);
}

void CElementHub::UnregisterTrigger(const std::uint32_t& typeHash, CElementCreationTriggers* triggers)
{
    auto range = m_CreationTriggers.equal_range(typeHash);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second == triggers)
        {
            m_CreationTriggers.erase(it);
            return;
        }
    }
}

void CElementHub::RunCreationTriggers(CElement& element, bool create)
{
    for (std::uint32_t key : {ID_EMPTY_KEY, element.GetTypeInfo()->typeHash})
    {
        for (auto it = m_CreationTriggers.lower_bound(key);
             it != m_CreationTriggers.end() && it->first == key; ++it)
        {
            const CElementCreationTriggers* record = it->second;
            const auto callback = create ? record->m_pfnCreate : record->m_pfnDestroy;
            if (callback != nullptr)
            {
                callback(element, record->m_pUserData);
            }
        }
    }
}

void CElementHub::TriggerCreateElement(CElement& element)
{
    RunCreationTriggers(element, true);
}

void CElementHub::TriggerDestroyElement(CElement& element)
{
    RunCreationTriggers(element, false);
}

bool CElementHub::RegisterTrigger(const std::uint32_t& typeHash, const std::uint32_t& attribute,
                                  CElementAttributeTrigger* trigger)
{
    const STypeInfo2* type = m_VariantHeap.FindType(typeHash);
    if (type == nullptr)
    {
        return false;
    }
    TTriggerDataVector*& bucket = m_AttributeTriggers[attribute % ATTRIBUTE_BUCKETS];
    if (bucket == nullptr)
    {
        bucket = new (sizeof(TTriggerDataVector), "TTriggerDataVector", "VZElementHub", "RegisterTrigger",
                      244) TTriggerDataVector();
        if (bucket == nullptr)
        {
            return false;
        }
    }
    bucket->push_back({type->typeID, attribute, trigger});
    return true;
}

void CElementHub::UnregisterTrigger(const std::uint32_t& typeHash, const std::uint32_t& attribute,
                                    CElementAttributeTrigger* trigger)
{
    TTriggerDataVector*& bucket = m_AttributeTriggers[attribute % ATTRIBUTE_BUCKETS];
    const STypeInfo2* type = m_VariantHeap.FindType(typeHash);
    if (bucket == nullptr || type == nullptr)
    {
        return;
    }
    for (auto it = bucket->begin(); it != bucket->end(); ++it)
    {
        if (it->m_ulTypeID == type->typeID && it->m_ulAttribute == attribute && it->m_pTrigger == trigger)
        {
            bucket->erase(it);
            break;
        }
    }
    if (bucket->empty())
    {
        DeleteTagged(bucket);
    }
}

void CElementHub::TriggerAttribute(CElement& element, const std::uint32_t& attribute)
{
    const std::uint32_t slot = attribute % ATTRIBUTE_BUCKETS;
    if (m_AttributeTriggers[slot] == nullptr)
    {
        return;
    }
    // Entries appended by a callback wait for the next change; the bucket is
    // looked up again each time because a callback may unregister (and so
    // free an emptied bucket).
    const std::size_t count = m_AttributeTriggers[slot]->size();
    const std::uint64_t kindMask = element.GetTypeInfo()->kindMask;
    for (std::size_t i = 0; i < count; ++i)
    {
        const TTriggerDataVector* bucket = m_AttributeTriggers[slot];
        if (bucket == nullptr || i >= bucket->size())
        {
            return;
        }
        const STriggerData entry = (*bucket)[i];
        if (entry.m_ulAttribute == attribute && (kindMask & entry.m_ulTypeID) != 0 &&
            entry.m_pTrigger->m_pfnTrigger != nullptr)
        {
            entry.m_pTrigger->m_pfnTrigger(element, attribute, entry.m_pTrigger->m_pUserData);
        }
    }
}

// The graph ---------------------------------------------------------------

bool CElementGraph::Attach(void* const& child, void* const& parent)
{
    return Move(child, nullptr, parent);
}

bool CElementGraph::Attach(void* const& child, void* const& before, void* const& parent)
{
    if (child == before)
    {
        return false;
    }
    return Move(child, before, parent);
}

bool CElementGraph::Move(void* const& child, void* const& before, void* const& parent)
{
    if (!m_pElementHub->HasElement(child) || (parent != ID_NONE && !m_pElementHub->HasElement(parent)))
    {
        return false;
    }
    CElement* element = m_pElementHub->GetElement(child);
    CElement* newParent = parent == ID_NONE ? nullptr : m_pElementHub->GetElement(parent);
    // Under itself or one of its descendants the tree would become a cycle.
    for (CElement* up = newParent; up != nullptr; up = up->GetParent())
    {
        if (up == element)
        {
            return false;
        }
    }
    if (CElement* oldParent = element->GetParent())
    {
        oldParent->RemoveChild(element);
    }
    element->SetParent(newParent);
    if (newParent != nullptr)
    {
        CElement* at = before == nullptr || before == ID_NONE ? nullptr : m_pElementHub->GetElement(before);
        // A `before` that is not among the new parent's children must not
        // leave the child with a parent whose list lacks it.
        if (at == nullptr || !newParent->InsertChildBefore(element, at))
        {
            newParent->AddChild(element);
        }
    }
    return true;
}

} // namespace Vuzor
