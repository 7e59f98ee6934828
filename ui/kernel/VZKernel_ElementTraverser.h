#pragma once
// Per-frame work on the active elements of a presentation: contexts
// register callbacks for exact element types (a record for "node" does not
// run for a "model"), and Traverse calls them, pass 0, 1 then 2, for every
// element of a list in order.
#include <cstdint>
#include <vector>

#include "ui/kernel/VZKernel_ElementHub.h"

namespace Vuzor
{

enum ETraverseType : int
{
    TRAVERSE_0 = 0,
    TRAVERSE_1 = 1,
    TRAVERSE_2 = 2,
    TRAVERSE_COUNT = 3
};

// A record, owned by whoever registers it.
class CElementTraverseTriggers
{
public:
    using TCallback = void (*)(ETraverseType type, CElement& element, void* userData);
    TCallback m_pfnTraverse = nullptr;
    long m_lPriority = 0x7FFFFFFF; // carried; the traverser does not order by it
    void* m_pUserData = nullptr;
};

class CElementTraverser
{
public:
    static constexpr std::uint32_t BUCKETS = 307;
    using TObserverTypes = std::vector<std::uint32_t, CAllocator<std::uint32_t>>;
    struct STriggerData
    {
        std::uint32_t m_ulTypeHash;
        CElementTraverseTriggers* m_pTrigger;
    };
    using TTriggerDataVector = std::vector<STriggerData, CAllocator<STriggerData>>;

    CElementTraverser();
    virtual ~CElementTraverser();
    CElementTraverser(const CElementTraverser&) = delete;
    CElementTraverser& operator=(const CElementTraverser&) = delete;

    // No duplicate check. False when a bucket could not be allocated (the
    // hashes before it are registered).
    bool RegisterTraverse(ETraverseType type, const TObserverTypes& types, CElementTraverseTriggers* record);
    void UnregisterTraverse(ETraverseType type, const TObserverTypes& types,
                            CElementTraverseTriggers* record);
    void Traverse(const TElementIDVector& ids, CElementHub& hub);
    void DoTraverse(ETraverseType type, const TElementIDVector& ids, CElementHub& hub);

    const TTriggerDataVector* GetBucket(ETraverseType type, std::uint32_t typeHash) const
    {
        return m_TraverseTriggers[type][typeHash % BUCKETS];
    }

private:
    TTriggerDataVector* m_TraverseTriggers[TRAVERSE_COUNT][BUCKETS];
};

} // namespace Vuzor
