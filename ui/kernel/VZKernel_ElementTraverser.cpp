/*
 * Dispatches callbacks to elements by exact type hash. Each pass has its own table of buckets,
 * picked by hash modulo BUCKETS and created on first registration; registering and unregistering
 * edit the buckets, and a traversal looks up each id in the hub and scans the bucket for its type.
 * The table holds bare pointers to the records, so a record must outlive its registration.
 */
#include "ui/kernel/VZKernel_ElementTraverser.h"

#include <algorithm>
#include <new>

namespace Vuzor
{

CElementTraverser::CElementTraverser()
{
    // The array has no initialiser of its own, and every later null test relies on this.
    for (auto& type : m_TraverseTriggers)
    {
        for (TTriggerDataVector*& bucket : type)
        {
            bucket = nullptr;
        }
    }
}

CElementTraverser::~CElementTraverser()
{
    for (auto& type : m_TraverseTriggers)
    {
        for (TTriggerDataVector*& bucket : type)
        {
            // Frees the bucket only; the records in it stay with their owners.
            DeleteTagged(bucket);
        }
    }
}

bool CElementTraverser::RegisterTraverse(ETraverseType type, const TObserverTypes& types,
                                         CElementTraverseTriggers* record)
{
    for (std::uint32_t hash : types)
    {
        TTriggerDataVector*& bucket = m_TraverseTriggers[type][hash % BUCKETS];
        if (bucket == nullptr)
        {
            bucket = new (sizeof(TTriggerDataVector), "TTriggerDataVector", "VZElementTraverser",
                          "RegisterTraverse", 135) TTriggerDataVector();
            if (bucket == nullptr)
            {
                return false;
            }
        }
        bucket->push_back(STriggerData{hash, record});
    }
    return true;
}

void CElementTraverser::UnregisterTraverse(ETraverseType type, const TObserverTypes& types,
                                           CElementTraverseTriggers* record)
{
    for (std::uint32_t hash : types)
    {
        TTriggerDataVector* bucket = m_TraverseTriggers[type][hash % BUCKETS];
        if (bucket == nullptr)
        {
            continue;
        }
        // Matches on the record alone, removing one entry per listed hash. Two hashes 307 apart
        // share a bucket, so a record under both needs both listed to be fully removed.
        const auto it = std::find_if(bucket->begin(), bucket->end(),
                                     [record](const STriggerData& d) { return d.m_pTrigger == record; });
        if (it != bucket->end())
        {
            bucket->erase(it);
        }
    }
}

void CElementTraverser::Traverse(const TElementIDVector& ids, CElementHub& hub)
{
    // Each pass covers the whole list before the next starts, so an element destroyed in pass 0 is
    // absent from pass 1.
    DoTraverse(TRAVERSE_0, ids, hub);
    DoTraverse(TRAVERSE_1, ids, hub);
    DoTraverse(TRAVERSE_2, ids, hub);
}

void CElementTraverser::DoTraverse(ETraverseType type, const TElementIDVector& ids, CElementHub& hub)
{
    // The callbacks run scripts, which may destroy any element of the list:
    // those are skipped, and the one being visited stays readable.
    CElementHub::CWalk walk(hub);
    for (void* id : ids)
    {
        if (id == ID_NONE)
        {
            // ID_NONE ends the list; ids after it are not visited.
            break;
        }
        CElement* const live = hub.GetElement(id);
        if (live == nullptr)
        {
            continue;
        }
        CElement& element = *live;
        const std::uint32_t hash = element.GetTypeInfo()->typeHash;
        // Buckets are never freed before the destructor, so this pointer survives callbacks that
        // register or unregister.
        const TTriggerDataVector* bucket = m_TraverseTriggers[type][hash % BUCKETS];
        if (bucket == nullptr)
        {
            continue;
        }
        // Entries a callback appends are not called for this element; the
        // bucket is indexed, as appending may move it.
        const std::size_t count = bucket->size();
        // The second bound covers callbacks that unregister and shrink the bucket.
        for (std::size_t n = 0; n < count && n < bucket->size() && !element.IsDestroyed(); ++n)
        {
            const STriggerData& data = (*bucket)[n];
            // Different hashes can share a bucket, so the full hash is compared.
            if (data.m_ulTypeHash == hash && data.m_pTrigger->m_pfnTraverse != nullptr)
            {
                CElementTraverseTriggers* record = data.m_pTrigger;
                record->m_pfnTraverse(type, element, record->m_pUserData);
            }
        }
    }
}

} // namespace Vuzor
