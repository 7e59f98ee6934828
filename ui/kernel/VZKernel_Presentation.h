#pragma once
// One loaded UI screen: its elements in the kernel's shared hub, its scene
// graph, its event processor, registrar and dispatcher, and a small table
// in which each context keeps its per-presentation data.
#include <cstdint>

#include "ui/events/VZEvents_Dispatch.h"
#include "ui/kernel/VZKernel_ElementTraverser.h"
#include "ui/kernel/VZKernel_SceneGraph.h"

namespace Vuzor
{

class IPresentation
{
public:
    virtual ~IPresentation() = default;
    virtual unsigned long GetID() const = 0;
    virtual CElementHub* GetElementHub() = 0;
    virtual void* const& GetRoot() const = 0;
    virtual void SetRoot(void* const& id) = 0;
    virtual CElement* GetElement(void* const& id) = 0;
    virtual void* GetParent(void* const& id) = 0;
    virtual void Attach(void* const& child, void* const& parent) = 0;
    virtual void* CreateElement(const char* typeName, CAttributeMap* map) = 0;
    virtual void* CreateElement(const std::uint32_t& typeHash, CAttributeMap* map) = 0;
};

class CPresentation : public IPresentation
{
public:
    static constexpr unsigned long DATA_SLOTS = 31;

    class IData
    {
    public:
        virtual ~IData() = default;
        virtual std::uint32_t GetType() const = 0;
    };

    CPresentation(CElementHub& hub, const char* name);
    ~CPresentation() override;
    CPresentation(const CPresentation&) = delete;
    CPresentation& operator=(const CPresentation&) = delete;

    unsigned long GetID() const override { return m_ulID; }
    CElementHub* GetElementHub() override { return m_pElementHub; }
    void* const& GetRoot() const override { return m_pSceneGraph->GetSceneMessenger().GetRoot(); }
    void SetRoot(void* const& id) override { m_pSceneGraph->GetSceneMessenger().SetRoot(id); }
    CElement* GetElement(void* const& id) override { return m_pElementHub->GetElement(id); }
    void* GetParent(void* const& id) override;
    void Attach(void* const& child, void* const& parent) override { m_pSceneGraph->Attach(child, parent); }
    // Null map: the type's defaults. Null for a type that is not registered.
    void* CreateElement(const char* typeName, CAttributeMap* map) override;
    void* CreateElement(const std::uint32_t& typeHash, CAttributeMap* map) override;
    virtual void* CreateElement(const char* typeName, CAttributeMap& map)
    {
        return CreateElement(typeName, &map);
    }
    virtual void* CreateElement(const std::uint32_t& typeHash, CAttributeMap& map)
    {
        return CreateElement(typeHash, &map);
    }
    void Attach(void* const& child, void* const& before, void* const& parent)
    {
        m_pSceneGraph->Attach(child, before, parent);
    }
    void Detach(void* const& child) { m_pSceneGraph->Detach(child); }

    const char* GetName() const { return m_szName; }
    CSceneGraph* GetSceneGraph() { return m_pSceneGraph; }
    CEventRegistrar* GetEventRegistrar() { return m_pEventRegistrar; }
    CEventProcessor* GetEventProcessor() { return m_pEventProcessor; }
    const TElementIDSet& GetElementIDs() const { return m_ElementIDs; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }

    void FireEvent(void* const& eventId) { m_pEventProcessor->FireEvent(eventId); }
    void Process(const TElementIDVector* ids, void* const& eventId, bool appendEvent)
    {
        m_pEventProcessor->Process(ids, eventId, appendEvent);
    }
    void Apply(CElementTraverser& traverser);

    // A full table keeps its contents; the object is then not stored.
    void AddData(IData* data);
    void RemoveData(std::uint32_t key);
    IData* GetData(std::uint32_t key) const;

    // Destroys every element of this presentation, lowest address first.
    void Clear();
    // Whether the presentation still names the element anywhere: its ids,
    // its scene root, its active list.
    bool Holds(void* const& id) const;
    void CreateElement(CElement& element);
    void DestroyElement(CElement& element);
    static void Static_CreateElement(CElement& element, void* presentation);
    static void Static_DestroyElement(CElement& element, void* presentation);
    const char* ToString() const { return "Presentation"; }

private:
    char m_szName[256] = {};
    unsigned long m_ulID;
    std::uint32_t m_DataKeys[DATA_SLOTS] = {};
    IData* m_DataObjects[DATA_SLOTS] = {};
    CElementCreationTriggers m_CreationTriggers;
    CElementHub::SHolder m_Holder;
    CElementHub* m_pElementHub;
    CSceneGraph* m_pSceneGraph = nullptr;
    CEventRegistrar* m_pEventRegistrar = nullptr;
    CEventProcessor* m_pEventProcessor = nullptr;
    CEventDispatch* m_pEventDispatch = nullptr;
    TElementIDSet m_ElementIDs;
    // Elements this presentation has recorded since it was made.
    unsigned long m_ulCreatedCount = 0;
    bool m_bActive = false;
    // The active elements an apply walks, copied; kept between applies.
    TElementIDVector m_ApplyIDs;
    bool m_bApplying = false;
};

} // namespace Vuzor
