#pragma once
// Connects every presentation of a kernel to its scene graph. Per
// presentation it listens to "onUpdate" (the presentation's clock advances
// and its scene graph is walked), "play", "pause", "gototime" and
// "onslidechange" (the clocks of scenes and components) and "set" and
// "setbatch" (one attribute written on one or many elements). Before any
// listener runs, it turns a "set" of "slide" into "onslidechange" and a
// "set" of "active" to true into "oncomponentactivate" for every component
// at and below the target. It also registers the node facade's attribute
// triggers, which keep cached activity, opacity and transforms current.
//
// Events without a target, or whose target is gone, are ignored.
#include <cstdint>

#include "ui/events/VZEvents_Context.h"

namespace Vuzor
{

inline constexpr std::uint32_t VZ_SCENEGRAPH_CONTEXT_ID = CHash::Hash("SceneGraphContext");

class CSceneGraphContext;

class CSceneGraphContextData : public CContextData<VZ_SCENEGRAPH_CONTEXT_ID>
{
public:
    static constexpr const char* TYPE_NAME = "CSceneGraphContextData";
};

// The user data of every registration the context makes.
class CSceneGraphTraverserBridge
{
public:
    CSceneGraphTraverserBridge(CKernel& kernel, CSceneGraphContext& context);

    static void Static_PresentationEvent(CKernel::ENotifyType type, CPresentation* presentation,
                                         void* bridge);
    static bool Static_PreIterate(void* const& eventId, void* bridge);
    static bool Static_HandleUpdateEvent(void* const& eventId, void* bridge, long data);

    CKernel& kernel;
    CSceneGraphContext& context;
    CEventProcessorTriggers preIterateTrigger;
    CHandleEventTriggers slideChangeTrigger;
    CHandleEventTriggers playTrigger;
    CHandleEventTriggers pauseTrigger;
    CHandleEventTriggers gotoTimeTrigger;
    CHandleEventTriggers updateTrigger;
};

class CSceneGraphContext
{
public:
    explicit CSceneGraphContext(CKernel& kernel);
    ~CSceneGraphContext();
    CSceneGraphContext(const CSceneGraphContext&) = delete;
    CSceneGraphContext& operator=(const CSceneGraphContext&) = delete;

    // The node facade's attribute triggers on the kernel's hub.
    void Register();
    void Unregister();

    static bool Static_HandleEvent(void* const& eventId, void* user, long bridge);
    static bool Static_HandleSlideChange(void* const& eventId, void* bridge, long data);
    static bool Static_HandlePlay(void* const& eventId, void* bridge, long data);
    static bool Static_HandlePause(void* const& eventId, void* bridge, long data);
    static bool Static_HandleGotoTime(void* const& eventId, void* bridge, long data);

    bool HandleEvent(void* const& eventId);
    bool HandleSlideChange(void* const& eventId);
    bool HandleGotoTime(void* const& eventId);
    bool HandleUpdateEvent();
    void PreProcessEvent(void* const& eventId);
    void TriggerActivationEvents(CElement& element);

    void OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation);
    CPresentation* GetFocusedPresentation() const { return m_Focus.presentation; }

    static CHandleEventTriggers s_EventTriggers;
    static CElementAttributeTrigger s_AttributeAllTriggers;
    // The (type, attribute) pairs whose changes the node facade's caches
    // depend on, in registration order.
    struct SAttributePair
    {
        std::uint32_t type;
        std::uint32_t attribute;
    };
    static constexpr std::size_t NODE_ATTRIBUTES = 8;
    static const SAttributePair s_NodeAttributes[NODE_ATTRIBUTES];

private:
    // The live target of a live event, or null.
    CElement* Target(void* const& eventId) const;
    void Fire(CElement& target, const char* name);
    // Calls fn for each live element of the event's target list, in order.
    template <class F> void ForEachListed(const CElement& event, F fn);

    CKernel& m_Kernel;
    CSceneGraphTraverserBridge* m_pBridge = nullptr;
    SContextFocus<CSceneGraphContextData> m_Focus;
};

} // namespace Vuzor
