#pragma once
// The element hub: every element of every presentation of a kernel lives
// here. The hub creates and destroys elements through its store, and on
// every creation, destruction and attribute change runs the callbacks the
// presentations and contexts registered: creation triggers by element type
// (ID_EMPTY_KEY: every type), attribute triggers by (type, attribute), the
// latter also for elements of every derived type. The element graph moves
// elements between parents.
//
// The hub is defensive where a caller's mistake would corrupt memory: an
// unknown type creates nothing, an id that is not live is not destroyed, a
// destroyed element is unlinked from its parent and children first, and an
// element is never attached below itself.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "ui/kernel/VZKernel_Element.h"
#include "ui/kernel/VZKernel_Variant.h"

namespace Vuzor
{

constexpr std::uint32_t ID_EMPTY_KEY = 0xFFFFFFFFu;

using TElementIDSet = std::set<void*, std::less<void*>, CAllocator<void*>>;
// A list of element ids; where it is read as a pass or traversal input,
// ID_NONE ends it early.
using TElementIDVector = std::vector<void*, CAllocator<void*>>;

// A creation record, owned by whoever registers it.
class CElementCreationTriggers
{
public:
    using TCallback = void (*)(CElement& element, void* userData);
    TCallback m_pfnCreate = nullptr;
    TCallback m_pfnDestroy = nullptr;
    void* m_pUserData = nullptr;
};

// An attribute trigger, owned by whoever registers it.
class CElementAttributeTrigger
{
public:
    using TCallback = bool (*)(CElement& element, const std::uint32_t& attribute, void* userData);
    CElementAttributeTrigger(TCallback trigger, void* userData) : m_pfnTrigger(trigger), m_pUserData(userData)
    {
    }
    TCallback m_pfnTrigger;
    void* m_pUserData;
};

class CElementStore
{
public:
    CElementStore() = default;
    // Destroys every element still live; no triggers run.
    ~CElementStore();
    CElementStore(const CElementStore&) = delete;
    CElementStore& operator=(const CElementStore&) = delete;

    CElement* CreateElement(const std::uint64_t& typeID, CElementHub& hub, std::uint32_t presentationID);
    CElement* CreateElement(const std::uint64_t& typeID, CAttributeMap& values, CElementHub& hub,
                            std::uint32_t presentationID);
    // The element of an id, by conversion: the id must be live.
    CElement* GetElement(void* const& id) const { return static_cast<CElement*>(id); }
    bool HasElement(void* const& id) const { return m_LiveIDs.count(id) != 0; }
    // False, destroying nothing, for an id that is not live.
    bool DestroyElement(void* const& id);
    const TElementIDSet& GetLiveIDs() const { return m_LiveIDs; }

private:
    CElement* Adopt(CElement* element);
    static void Dispose(CElement* element);

    TElementIDSet m_LiveIDs;
    CElementFactory m_ElementFactory;
};

class CElementHub
{
public:
    static constexpr std::uint32_t ATTRIBUTE_BUCKETS = 3001;

    struct STriggerData
    {
        std::uint64_t m_ulTypeID;
        std::uint32_t m_ulAttribute;
        CElementAttributeTrigger* m_pTrigger;
    };
    using TTriggerDataVector = std::vector<STriggerData, CAllocator<STriggerData>>;
    using TTypeToCreationTriggerMap =
        std::multimap<std::uint32_t, CElementCreationTriggers*, std::less<std::uint32_t>,
                      CAllocator<std::pair<const std::uint32_t, CElementCreationTriggers*>>>;

    CElementHub();
    ~CElementHub();
    CElementHub(const CElementHub&) = delete;
    CElementHub& operator=(const CElementHub&) = delete;

    // Null, running no trigger, for a type that is not registered or an
    // element that cannot be made.
    CElement* CreateElement(const char* typeName, std::uint32_t presentationID);
    CElement* CreateElement(const std::uint32_t& typeHash, std::uint32_t presentationID);
    CElement* CreateElement(const char* typeName, CAttributeMap& map, std::uint32_t presentationID);
    CElement* CreateElement(const std::uint32_t& typeHash, CAttributeMap& map, std::uint32_t presentationID);
    // Runs the destruction triggers, unlinks the element from the tree and
    // destroys it; nothing for null or an id that is not live.
    void DestroyElement(void* const& id);

    CVariantHeap& GetVariantHeap() { return m_VariantHeap; }
    CElementStore& GetElementStore() { return m_ElementStore; }
    CElement* GetElement(void* const& id) const { return m_ElementStore.GetElement(id); }
    bool HasElement(void* const& id) const { return m_ElementStore.HasElement(id); }

    void RegisterTrigger(const std::uint32_t& typeHash, CElementCreationTriggers* triggers);
    void UnregisterTrigger(const std::uint32_t& typeHash, CElementCreationTriggers* triggers);
    // False, registering nothing, for a type that is not registered or a
    // bucket that cannot be allocated.
    bool RegisterTrigger(const std::uint32_t& typeHash, const std::uint32_t& attribute,
                         CElementAttributeTrigger* trigger);
    void UnregisterTrigger(const std::uint32_t& typeHash, const std::uint32_t& attribute,
                           CElementAttributeTrigger* trigger);

    void TriggerCreateElement(CElement& element);
    void TriggerDestroyElement(CElement& element);
    void TriggerAttribute(CElement& element, const std::uint32_t& attribute);

private:
    void RunCreationTriggers(CElement& element, bool create);
    CElement* Created(CElement* element);

    // The variant heap comes first so that it outlives the elements the
    // store destroys, whose maps release their storage through it.
    CVariantHeap m_VariantHeap;
    CElementStore m_ElementStore;
    TTypeToCreationTriggerMap m_CreationTriggers;
    TTriggerDataVector* m_AttributeTriggers[ATTRIBUTE_BUCKETS];
};

class CElementGraph
{
public:
    CElementGraph(EGraphType type, CElementHub& hub) : m_eGraphType(type), m_pElementHub(&hub) {}
    virtual ~CElementGraph() = default;

    EGraphType GetGraphType() const { return m_eGraphType; }
    // Moves child under parent (ID_NONE: under nothing) as its last child.
    // False, changing nothing, when either id is not live or parent is child
    // or one of its descendants.
    bool Attach(void* const& child, void* const& parent);
    // The same, placing child before `before`; at the end when `before` is
    // not one of parent's children. Nothing when child is before.
    bool Attach(void* const& child, void* const& before, void* const& parent);
    bool Detach(void* const& child) { return Attach(child, ID_NONE); }

private:
    bool Move(void* const& child, void* const& before, void* const& parent);

    EGraphType m_eGraphType;
    CElementHub* m_pElementHub;
};

} // namespace Vuzor
