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
//
// Scripts destroy elements from handlers while the kernel still walks them
// (the scene walk, the traversal, the event passes, the attribute
// triggers). So destruction runs the destroy triggers at once, and every
// context forgets the element then, but its memory is given back only when
// the outermost walk (a CElementHub::CWalk) ends: a walker that still holds
// it sees IsDestroyed() and skips it. GetElement answers null for an id
// that is not live.
//
// An element's id is not its address: the store hands out ids from a
// counter and resolves them through its map, so an id, once its element is
// gone, never names another one (the allocator may well place a new element
// where the old one was). Ids are odd and below 2^46: Lua writes a number
// with 14 significant digits, and every id below 10^14 comes back from its
// text exactly, so a script can keep an id as text. No range of the address
// space can be promised free of host mappings (the kernel maps wherever a
// hint or a fixed request asks, below vm.mmap_min_addr too for a process
// with CAP_SYS_RAWIO), but every element lies on a 16-byte boundary (the
// runtime's pools and the C heap align every block so): an odd id never
// equals an element's address, so an address mistaken for an id is never
// live, and the lookup through the map keeps any other stale or made-up id
// from being followed.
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
    using TElementMap =
        std::map<void*, CElement*, std::less<void*>, CAllocator<std::pair<void* const, CElement*>>>;

    // The first id handed out, the step between ids and the bound no id
    // reaches (some 3.5 * 10^13 elements).
    static constexpr std::uint64_t FIRST_ID = 1;
    static constexpr std::uint64_t ID_STEP = 2;
    static constexpr std::uint64_t END_ID = std::uint64_t{1} << 46;

    // The element of a live id; null for any other.
    CElement* GetElement(void* const& id) const
    {
        const auto it = m_LiveIDs.find(id);
        return it != m_LiveIDs.end() ? it->second : nullptr;
    }
    bool HasElement(void* const& id) const { return m_LiveIDs.count(id) != 0; }
    // False, destroying nothing, for an id that is not live.
    bool DestroyElement(void* const& id);
    // Takes a live id out of the store without freeing its element, which
    // the caller then frees with Dispose.
    bool Retire(void* const& id) { return m_LiveIDs.erase(id) != 0; }
    static void Dispose(CElement* element);
    // The live ids, each with its element.
    const TElementMap& GetLiveIDs() const { return m_LiveIDs; }

private:
    CElement* Adopt(CElement* element);

    TElementMap m_LiveIDs;
    std::uint64_t m_ulNextID = FIRST_ID;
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

    // Holds back the freeing of destroyed elements while it lives; the
    // outermost one frees them as it ends. Whatever walks elements across a
    // call that may run a handler keeps one.
    class CWalk
    {
    public:
        explicit CWalk(CElementHub& hub) : m_Hub(hub) { ++m_Hub.m_ulWalkDepth; }
        ~CWalk()
        {
            if (--m_Hub.m_ulWalkDepth == 0)
            {
                m_Hub.FreeDestroyed();
                m_Hub.PurgeRetiredTriggers();
                if (m_Hub.m_pfnWalkEnd != nullptr)
                {
                    m_Hub.m_pfnWalkEnd(m_Hub.m_pWalkEndData);
                }
            }
        }
        CWalk(const CWalk&) = delete;
        CWalk& operator=(const CWalk&) = delete;

    private:
        CElementHub& m_Hub;
    };

    // Something that keeps element ids: asked, in builds with checks, about
    // every destroyed element as it is freed, a holder that still names it
    // stops the program (a test that made it fails).
    struct SHolder
    {
        bool (*m_pfnHolds)(void* const& id, void* userData);
        void* m_pUserData;
        const char* m_szName;
    };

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
    // takes its id out of the store; nothing for null, an id that is not
    // live or an element whose destruction is under way. The memory goes
    // back at once, or when the outermost walk ends.
    void DestroyElement(void* const& id);
    // Destroyed elements whose memory is held back by a walk.
    std::size_t GetDestroyedCount() const { return m_Destroyed.size(); }
    bool IsWalking() const { return m_ulWalkDepth != 0; }

    // Called as the outermost walk ends, after its destroyed elements are
    // freed: the owner of what a walk may still be using frees it there.
    using TWalkEndCallback = void (*)(void* userData);
    void SetWalkEndCallback(TWalkEndCallback callback, void* userData)
    {
        m_pfnWalkEnd = callback;
        m_pWalkEndData = userData;
    }

    void RegisterHolder(const SHolder* holder);
    void UnregisterHolder(const SHolder* holder);

    CVariantHeap& GetVariantHeap() { return m_VariantHeap; }
    CElementStore& GetElementStore() { return m_ElementStore; }
    CElement* GetElement(void* const& id) const { return m_ElementStore.GetElement(id); }
    bool HasElement(void* const& id) const { return m_ElementStore.HasElement(id); }

    // A trigger unregistered while triggers run (under a walk) is not run
    // again from then on, but its entry stays in its list until the walk
    // ends, so that the loop over the list neither skips the next entry nor
    // steps from a removed one.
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
    using TElementVector = std::vector<CElement*, CAllocator<CElement*>>;
    using THolderVector = std::vector<const SHolder*, CAllocator<const SHolder*>>;

    void RunCreationTriggers(CElement& element, bool create);
    CElement* Created(CElement* element);
    void FreeDestroyed();
    // Drops the trigger entries unregistered while a walk ran.
    void PurgeRetiredTriggers();
    void CheckHolders(void* id) const;

    // The variant heap comes first so that it outlives the elements the
    // store destroys, whose maps release their storage through it.
    CVariantHeap m_VariantHeap;
    CElementStore m_ElementStore;
    TTypeToCreationTriggerMap m_CreationTriggers;
    TTriggerDataVector* m_AttributeTriggers[ATTRIBUTE_BUCKETS];
    TElementVector m_Destroyed;
    THolderVector m_Holders;
    unsigned long m_ulWalkDepth = 0;
    bool m_bTriggersRetired = false;
    TWalkEndCallback m_pfnWalkEnd = nullptr;
    void* m_pWalkEndData = nullptr;
};

class CElementGraph
{
public:
    CElementGraph(EGraphType type, CElementHub& hub) : m_eGraphType(type), m_pElementHub(&hub) {}
    virtual ~CElementGraph() = default;

    EGraphType GetGraphType() const { return m_eGraphType; }
    // Moves child under parent (ID_NONE: under nothing) as its last child.
    // False, changing nothing, when either id is not live, parent is child
    // or one of its descendants, or parent is of another presentation.
    bool Attach(void* const& child, void* const& parent);
    // The same, placing child before `before`; at the end when `before` is
    // not one of parent's children. Nothing when child is before.
    bool Attach(void* const& child, void* const& before, void* const& parent);
    bool Detach(void* const& child) { return Attach(child, ID_NONE); }

protected:
    CElementHub& GetElementHub() const { return *m_pElementHub; }

private:
    bool Move(void* const& child, void* const& before, void* const& parent);

    EGraphType m_eGraphType;
    CElementHub* m_pElementHub;
};

} // namespace Vuzor
