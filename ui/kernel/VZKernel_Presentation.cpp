#include "ui/kernel/VZKernel_Presentation.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace Vuzor
{

namespace
{

unsigned long s_UniqueID = 0;

template <class T, class... A> T* Make(const char* type, int line, A&&... args)
{
    T* object = new (sizeof(T), type, "VZPresentation", "__ct", line) T(static_cast<A&&>(args)...);
    if (object == nullptr)
    {
        OutOfContainerMemory(sizeof(T));
    }
    return object;
}

} // namespace

CPresentation::CPresentation(CElementHub& hub, const char* name) : m_ulID(++s_UniqueID), m_pElementHub(&hub)
{
    if (name != nullptr)
    {
        std::strncpy(m_szName, name, sizeof m_szName - 1);
    }
    m_pSceneGraph = Make<CSceneGraph>("CSceneGraph", 63, hub);
    m_pEventProcessor = Make<CEventProcessor>("CEventProcessor", 65, hub);
    m_pEventRegistrar = Make<CEventRegistrar>("CEventRegistrar", 66);
    m_pEventDispatch =
        Make<CEventDispatch>("CEventDispatch", 67, *m_pEventRegistrar, *m_pEventProcessor, hub);
    m_CreationTriggers.m_pfnCreate = &Static_CreateElement;
    m_CreationTriggers.m_pfnDestroy = &Static_DestroyElement;
    m_CreationTriggers.m_pUserData = this;
    hub.RegisterTrigger(ID_EMPTY_KEY, &m_CreationTriggers);
    m_Holder = {[](void* const& id, void* self) { return static_cast<CPresentation*>(self)->Holds(id); },
                this, "a presentation"};
    hub.RegisterHolder(&m_Holder);
}

CPresentation::~CPresentation()
{
    Clear();
    for (unsigned long slot = 0; slot < DATA_SLOTS; ++slot)
    {
        if (m_DataKeys[slot] != 0 && m_DataObjects[slot] != nullptr)
        {
            m_DataObjects[slot]->~IData();
            CMemoryFilter::Free(m_DataObjects[slot]);
        }
    }
    DeleteTagged(m_pEventDispatch);
    DeleteTagged(m_pEventRegistrar);
    DeleteTagged(m_pEventProcessor);
    m_pElementHub->UnregisterTrigger(ID_EMPTY_KEY, &m_CreationTriggers);
    m_pElementHub->UnregisterHolder(&m_Holder);
    DeleteTagged(m_pSceneGraph);
}

void* CPresentation::GetParent(void* const& id)
{
    CElement* parent = m_pElementHub->GetElement(id)->GetParent();
    return parent != nullptr ? parent->GetID() : ID_NONE;
}

void* CPresentation::CreateElement(const char* typeName, CAttributeMap* map)
{
    return CreateElement(CHash::Hash(typeName != nullptr ? typeName : ""), map);
}

void* CPresentation::CreateElement(const std::uint32_t& typeHash, CAttributeMap* map)
{
    const auto id = static_cast<std::uint32_t>(m_ulID);
    CElement* element = map != nullptr ? m_pElementHub->CreateElement(typeHash, *map, id)
                                       : m_pElementHub->CreateElement(typeHash, id);
    return element != nullptr ? element->GetID() : nullptr;
}

void CPresentation::AddData(IData* data)
{
    const std::uint32_t key = data->GetType();
    for (unsigned long probe = 0; probe < DATA_SLOTS; ++probe)
    {
        const unsigned long slot = (key + probe) % DATA_SLOTS;
        if (m_DataObjects[slot] == nullptr)
        {
            m_DataKeys[slot] = key;
            m_DataObjects[slot] = data;
            return;
        }
    }
}

CPresentation::IData* CPresentation::GetData(std::uint32_t key) const
{
    for (unsigned long probe = 0; probe < DATA_SLOTS; ++probe)
    {
        const unsigned long slot = (key + probe) % DATA_SLOTS;
        if (m_DataKeys[slot] == 0)
        {
            return nullptr;
        }
        if (m_DataKeys[slot] == key)
        {
            return m_DataObjects[slot];
        }
    }
    return nullptr;
}

void CPresentation::RemoveData(std::uint32_t key)
{
    for (unsigned long probe = 0; probe < DATA_SLOTS; ++probe)
    {
        const unsigned long slot = (key + probe) % DATA_SLOTS;
        if (m_DataKeys[slot] == key)
        {
            m_DataKeys[slot] = 0;
            m_DataObjects[slot] = nullptr;
            return;
        }
    }
}

bool CPresentation::Holds(void* const& id) const
{
    const CSceneMessenger& messenger = m_pSceneGraph->GetSceneMessenger();
    const TElementIDVector& active = messenger.GetActiveElements();
    return m_ElementIDs.count(id) != 0 || messenger.GetRoot() == id ||
           std::find(active.begin(), active.begin() + static_cast<long>(messenger.GetActiveCount()), id) !=
               active.begin() + static_cast<long>(messenger.GetActiveCount());
}

void CPresentation::Apply(CElementTraverser& traverser)
{
    // The traversal runs behaviour scripts, and a script may have the scene
    // listed again (an "onUpdate" it sends the root), which rewrites the
    // active list and may move it: the traversal walks a copy rather than
    // the list itself. Elements the new listing adds wait for the next
    // apply; the ones a script destroys are skipped by their ids. The copy
    // lives in a buffer that keeps its room, so that a steady scene still
    // allocates nothing per frame; an apply nested in another (a host that
    // draws from a script) copies into a buffer of its own.
    // What a script deletes meanwhile, this presentation among them, waits
    // until all three passes over the copy are done, and the copy with it.
    CElementHub::CWalk walk(*m_pElementHub);
    const CSceneMessenger& messenger = m_pSceneGraph->GetSceneMessenger();
    const TElementIDVector& active = messenger.GetActiveElements();
    const auto listed = [&](TElementIDVector& ids)
    {
        ids.assign(active.begin(), active.begin() + static_cast<long>(messenger.GetActiveCount()));
        ids.push_back(ID_NONE);
    };
    if (m_bApplying)
    {
        TElementIDVector ids;
        listed(ids);
        traverser.Traverse(ids, *m_pElementHub);
        return;
    }
    struct SApplying
    {
        bool& applying;
        explicit SApplying(bool& flag) : applying(flag) { applying = true; }
        ~SApplying() { applying = false; }
    } applying(m_bApplying);
    listed(m_ApplyIDs);
    traverser.Traverse(m_ApplyIDs, *m_pElementHub);
}

void CPresentation::Clear()
{
    // No walk of the list follows; forgetting each element in it would cost
    // a pass per element.
    m_pSceneGraph->GetSceneMessenger().ClearActiveElements();
    // Elements go in the order of their addresses, lowest first, as they did
    // when an id was the address: each time the one lowest in memory among
    // those left. The order is taken once and again only after a
    // destruction trigger made an element of this presentation.
    struct SEntry
    {
        const CElement* element;
        void* id;
    };
    std::vector<SEntry, CAllocator<SEntry>> order;
    while (!m_ElementIDs.empty())
    {
        order.clear();
        for (void* id : m_ElementIDs)
        {
            order.push_back({m_pElementHub->GetElement(id), id});
        }
        std::sort(order.begin(), order.end(),
                  [](const SEntry& a, const SEntry& b)
                  { return std::less<const CElement*>()(a.element, b.element); });
        const unsigned long created = m_ulCreatedCount;
        for (const SEntry& entry : order)
        {
            if (m_ulCreatedCount != created)
            {
                break;
            }
            if (m_ElementIDs.count(entry.id) == 0)
            {
                continue;
            }
            m_pElementHub->DestroyElement(entry.id);
            // The hub no longer knew the id; drop it so Clear ends.
            m_ElementIDs.erase(entry.id);
        }
    }
}

void CPresentation::CreateElement(CElement& element)
{
    if (element.GetPresentationID() == m_ulID)
    {
        m_ElementIDs.insert(element.GetID());
        ++m_ulCreatedCount;
    }
}

void CPresentation::DestroyElement(CElement& element)
{
    if (element.GetPresentationID() == m_ulID)
    {
        m_ElementIDs.erase(element.GetID());
    }
    // The root and the last update's list may still name it, also when it
    // was attached here from another presentation.
    m_pSceneGraph->GetSceneMessenger().ForgetActiveElement(element.GetID());
}

void CPresentation::Static_CreateElement(CElement& element, void* presentation)
{
    static_cast<CPresentation*>(presentation)->CreateElement(element);
}

void CPresentation::Static_DestroyElement(CElement& element, void* presentation)
{
    static_cast<CPresentation*>(presentation)->DestroyElement(element);
}

} // namespace Vuzor
