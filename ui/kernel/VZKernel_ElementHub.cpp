// The element hub, its store and the element graph.
#include "ui/kernel/VZKernel_ElementHub.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/Log/plLog_Channel.h"

namespace Vuzor
{

static_assert(sizeof(void*) >= sizeof(std::uint64_t), "element ids need 46 bits");
static_assert(CElementStore::FIRST_ID % 2 == 1 && CElementStore::ID_STEP % 2 == 0,
              "ids are odd: no element lies at one");

// The store ---------------------------------------------------------------

CElementStore::~CElementStore()
{
    for (const auto& [id, element] : m_LiveIDs)
    {
        Dispose(element);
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
    if (element == nullptr)
    {
        return nullptr;
    }
    // "No element" is odd too: the counter steps over it.
    if (reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_ulNextID)) == ID_NONE)
    {
        m_ulNextID += ID_STEP;
    }
    // Some 2^45 elements later the ids would leave what a script number
    // gives back from its text; nothing is made from then on.
    if (m_ulNextID >= END_ID)
    {
        Dispose(element);
        return nullptr;
    }
    void* const id = reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_ulNextID));
    m_ulNextID += ID_STEP;
    m_LiveIDs.emplace(id, element);
    element->SetID(id);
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
    CElement* const element = GetElement(id);
    if (element == nullptr)
    {
        return false;
    }
    m_LiveIDs.erase(id);
    Dispose(element);
    return true;
}

// The hub ----------------------------------------------------------------

CElementHub::CElementHub() : m_AttributeTriggers{} {}

CElementHub::~CElementHub()
{
    // Elements destroyed under a walk the hub did not see end.
    for (CElement* element : m_Destroyed)
    {
        CElementStore::Dispose(element);
    }
    m_Destroyed.clear();
    for (TTriggerDataVector*& bucket : m_AttributeTriggers)
    {
        DeleteTagged(bucket);
    }
}

CElement* CElementHub::Created(CElement* element)
{
    if (element == nullptr)
    {
        return nullptr;
    }
    // A creation trigger may destroy the new element again.
    CWalk walk(*this);
    TriggerCreateElement(*element);
    return element->m_bDestroyed ? nullptr : element;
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
    CElement* element = id != nullptr ? m_ElementStore.GetElement(id) : nullptr;
    // A trigger of the element's own destruction may ask for it again.
    if (element == nullptr || element->m_bDestroyed)
    {
        return;
    }
    element->m_bDestroyed = true;
    // The destruction is a walk of its own: what its triggers destroy, and
    // the element itself, are freed once no walk is left.
    CWalk walk(*this);
    TriggerDestroyElement(*element);
    // No live element may keep a link to it: out of its parent's list, and
    // its children become roots. It keeps its own parent and next sibling
    // for the walkers that still hold it.
    if (CElement* parent = element->GetParent())
    {
        CElement* const next = element->GetNextSibling();
        parent->RemoveChild(element);
        element->m_pNextSibling = next;
    }
    while (CElement* child = element->GetFirstChild())
    {
        element->RemoveChild(child);
        child->SetParent(nullptr);
    }
    m_ElementStore.Retire(id);
    m_Destroyed.push_back(element);
}

void CElementHub::FreeDestroyed()
{
    // Freeing runs no trigger, so no element is destroyed meanwhile.
    TElementVector destroyed;
    destroyed.swap(m_Destroyed);
    for (CElement* element : destroyed)
    {
        CheckHolders(element->GetID());
        CElementStore::Dispose(element);
    }
    // Its storage serves the next walk.
    destroyed.clear();
    if (m_Destroyed.empty())
    {
        destroyed.swap(m_Destroyed);
    }
}

void CElementHub::PurgeRetiredTriggers()
{
    if (!m_bTriggersRetired)
    {
        return;
    }
    m_bTriggersRetired = false;
    std::erase_if(m_CreationTriggers, [](const auto& entry) { return entry.second == nullptr; });
    for (TTriggerDataVector*& bucket : m_AttributeTriggers)
    {
        if (bucket == nullptr)
        {
            continue;
        }
        std::erase_if(*bucket, [](const STriggerData& entry) { return entry.m_pTrigger == nullptr; });
        if (bucket->empty())
        {
            DeleteTagged(bucket);
        }
    }
}

void CElementHub::CheckHolders(void* id) const
{
#ifndef NDEBUG
    for (const SHolder* holder : m_Holders)
    {
        if (holder->m_pfnHolds(id, holder->m_pUserData))
        {
            pl::logLine(pl::LogLevel::Fatal, "ui", "%s still holds the destroyed element %p as it is freed\n",
                        holder->m_szName, id);
            std::abort();
        }
    }
#else
    (void)id;
#endif
}

void CElementHub::RegisterHolder(const SHolder* holder)
{
    m_Holders.push_back(holder);
}

void CElementHub::UnregisterHolder(const SHolder* holder)
{
    const auto it = std::find(m_Holders.begin(), m_Holders.end(), holder);
    if (it != m_Holders.end())
    {
        m_Holders.erase(it);
    }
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
            if (IsWalking())
            {
                it->second = nullptr;
                m_bTriggersRetired = true;
            }
            else
            {
                m_CreationTriggers.erase(it);
            }
            return;
        }
    }
}

void CElementHub::RunCreationTriggers(CElement& element, bool create)
{
    CWalk walk(*this);
    for (std::uint32_t key : {ID_EMPTY_KEY, element.GetTypeInfo()->typeHash})
    {
        for (auto it = m_CreationTriggers.lower_bound(key);
             it != m_CreationTriggers.end() && it->first == key; ++it)
        {
            const CElementCreationTriggers* record = it->second;
            if (record == nullptr)
            {
                continue;
            }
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
            if (IsWalking())
            {
                it->m_pTrigger = nullptr;
                m_bTriggersRetired = true;
                return;
            }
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
    if (m_AttributeTriggers[slot] == nullptr || element.m_bDestroyed)
    {
        return;
    }
    // Entries appended by a callback wait for the next change; one a
    // callback unregisters stays in place, emptied, until the walk ends.
    // A callback may destroy the element: the rest of the triggers do not
    // hear of it, and it stays readable until the walk ends.
    CWalk walk(*this);
    const std::size_t count = m_AttributeTriggers[slot]->size();
    const std::uint64_t kindMask = element.GetTypeInfo()->kindMask;
    for (std::size_t i = 0; i < count; ++i)
    {
        const TTriggerDataVector* bucket = m_AttributeTriggers[slot];
        if (bucket == nullptr || i >= bucket->size() || element.m_bDestroyed)
        {
            return;
        }
        const STriggerData entry = (*bucket)[i];
        if (entry.m_pTrigger != nullptr && entry.m_ulAttribute == attribute &&
            (kindMask & entry.m_ulTypeID) != 0 && entry.m_pTrigger->m_pfnTrigger != nullptr)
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
    // A presentation owns, walks and frees the tree below its root: an
    // element hung below another presentation's would be freed with the
    // other one's objects, or lose its own when its own presentation goes.
    if (newParent != nullptr && newParent->GetPresentationID() != element->GetPresentationID())
    {
        return false;
    }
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
