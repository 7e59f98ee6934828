#pragma once
// The UI runtime's Lua host. It follows the kernel's presentations through
// the kernel's notifications: every presentation gets its own Lua state
// with the script bindings, its script object factory and a reference to
// its script object (the global `Presentation`), made when the presentation
// is created and destroyed with it; and it tracks the presentation in
// focus, which every script operation works on. It runs chunks and
// functions with error reporting, passes printed text, output and errors to
// its observers, and creates, clones, deletes and re-parents elements and
// fires events for scripts.
//
// An element destroyed while any presentation is in focus leaves the
// factory of every presentation that made an object for it: each
// presentation's data registers its own destruction trigger.
//
// Event handlers: each registration gets a callback id of the context's own
// and one listener with the presentation's event registrar; delivery runs
// the function as handler(owner object, event object). Unregistration marks
// the registration inactive at once and removes it after the current
// delivery, so a handler may unregister itself. A registration whose owner
// element is gone receives nothing and is dropped.
//
// Change handlers are filed by element type, attribute and element; one hub
// attribute trigger serves each (type, attribute) pair while any
// presentation watches it. Delivery runs handler(owner object, element
// object, attribute name, new value) and skips registrations removed by an
// earlier handler of the same change.
//
// Behaviours: the first traversal that meets a behaviour runs its script
// buffer's source once per presentation with `self` the buffer's object;
// each active behaviour then gets copies of the functions the source stored
// on `self`, bound as its handlers, and one "onInitialize". Scriptlets: an
// event "scriptlet" at an active element runs its first parameter with
// `self` that element's object.
#include <cstdint>
#include <map>
#include <vector>

#include "ui/events/VZEvents_Registrar.h"
#include "ui/kernel/VZKernel_ElementTraverser.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/lua/VZLua_Object.h"
#include "ui/lua/VZLua_ObjectFactory.h"

namespace Vuzor
{

class CLuaContext;
class CLuaObjectElement;

constexpr std::uint32_t VZ_LUA_CONTEXT_ID = CHash::Hash("LuaContext");
constexpr const char* VZ_LUA_OBJECT_NAME_PRESENTATION = "Presentation";

class CLuaStateBridge : public CLuaState::IBridge
{
public:
    explicit CLuaStateBridge(CLuaContext* context) : m_pContext(context) {}
    void OnPrint(TString& text) override;

private:
    CLuaContext* m_pContext;
};

// One event registration.
struct SEventCallbackData
{
    SEventCallbackData(unsigned long key, void* owner, void* target, const char* name,
                       const CLuaFunction& handler, long id)
        : m_ulKey(key), m_Owner(owner), m_Target(target), m_Name(name), m_Handler(handler), m_lID(id)
    {
    }
    unsigned long m_ulKey;
    void* m_Owner;
    void* m_Target; // ID_NONE: any element
    TString m_Name;
    CLuaFunction m_Handler;
    long m_lID;
    bool m_bActive = true;
};

using TEventDataMap = std::map<long, SEventCallbackData, std::less<long>,
                               CAllocator<std::pair<const long, SEventCallbackData>>>;
using TEventDataVector = std::vector<SEventCallbackData, CAllocator<SEventCallbackData>>;

// One change registration.
struct SRegisterForChangeData
{
    void* m_Owner;
    TString m_Name;
    CLuaFunction m_Handler;
};

using TElementChangeMap = std::multimap<void*, SRegisterForChangeData, std::less<void*>,
                                        CAllocator<std::pair<void* const, SRegisterForChangeData>>>;
using TAttributeToElementMap = std::map<unsigned long, TElementChangeMap, std::less<unsigned long>,
                                        CAllocator<std::pair<const unsigned long, TElementChangeMap>>>;
using TTypeIDToAttributeMap = std::map<unsigned long, TAttributeToElementMap, std::less<unsigned long>,
                                       CAllocator<std::pair<const unsigned long, TAttributeToElementMap>>>;

class CLuaContextData : public CPresentation::IData
{
public:
    explicit CLuaContextData(CLuaContext* context) : m_pContext(context) {}
    // Releases what is left, the state last.
    ~CLuaContextData() override;
    CLuaContextData(const CLuaContextData&) = delete;
    CLuaContextData& operator=(const CLuaContextData&) = delete;
    std::uint32_t GetType() const override { return VZ_LUA_CONTEXT_ID; }

    static void Static_DestroyElement(CElement& element, void* data);

    CLuaContext* m_pContext;
    CLuaState* m_pLuaState = nullptr;
    CLuaStateBridge* m_pBridge = nullptr;
    CLuaObject* m_pPresentationRef = nullptr;
    CLuaObjectFactory* m_pFactory = nullptr;
    CElementCreationTriggers* m_pDestroyTrigger = nullptr;
    // By callback id; emptied before the state goes.
    TEventDataMap m_EventHandlers;
    TTypeIDToAttributeMap m_ChangeHandlers;
};

class CLuaContext
{
public:
    class IEvents
    {
    public:
        virtual ~IEvents() = default;
        virtual void OnPrint(const TString& text) = 0;
        virtual void OnOutput(const TString& text) = 0;
        virtual void OnError(const TString& text) = 0;
    };

    static constexpr const char* STARTUP_CHUNK = "math.randomseed( os.clock( ) )";
    static constexpr const char* STARTUP_CHUNK_NAME = "CLuaContext::CLuaContext";
    static constexpr const char* PRESENTATION_CLASS = "CPresentation";

    explicit CLuaContext(CKernel& kernel);
    virtual ~CLuaContext();
    CLuaContext(const CLuaContext&) = delete;
    CLuaContext& operator=(const CLuaContext&) = delete;

    // Observers (not owned) of printed lines, output and errors.
    void AddObserver(IEvents* observer);
    void RemoveObserver(IEvents* observer);

    static void Static_PresentationEvent(CKernel::ENotifyType type, CPresentation* presentation,
                                         void* context);
    void OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation);
    void AddContextData(CPresentation* presentation);
    void RemoveContextData(CPresentation* presentation);
    void PushFocus(CPresentation* presentation);
    void PopFocus(CPresentation* presentation);

    CKernel& GetKernel() { return m_Kernel; }
    CPresentation* GetPresentation() const { return m_pPresentation; }
    CLuaContextData* GetContextData() const { return m_pContextData; }
    // The Lua state of the focused presentation, or null.
    CLuaState* GetLuaState() const;
    // The context data of any presentation, or null.
    static CLuaContextData* FindContextData(CPresentation* presentation);

    CLuaObjectElement* GetLuaObjectElement(void* const& id);
    [[noreturn]] void SetError(E_LUAERRORIDS id);

    // Compiles and runs a chunk in the focused state; false with the syntax
    // or run-time message (and traceback) appended to out. On success the
    // text of the first four results is appended.
    bool Execute(const char* chunkName, const char* text, const TLuaVariantArray& arguments, TString& out);
    bool Execute(CLuaFunction& function, const TLuaVariantArray& arguments, TString& out);

    void FireEvent(void* const& eventId, bool throughKernel);
    void ProcessEvent(void* const& eventId, bool throughKernel);
    CLuaObjectElement* CreateElement(const char* typeName);
    void* CreateElement(CElement& source);
    void DeleteElement(CLuaObjectElement& object);
    // A parent of another presentation than the child's is a script error
    // naming both (the move would be refused).
    void AttachChild(void* const& parent, void* const& child);
    bool DetachChild(void* const& parent, void* const& child);
    void AttachChildBefore(void* const& parent, void* const& child, void* const& sibling);
    // A script error when parent is live and of another presentation than
    // the element child is, or than the one this context runs (child
    // ID_NONE: a copy about to be made).
    void CheckSamePresentation(void* const& parent, void* const& child);

    // Event handlers of presentation's elements: handler runs for the events
    // called name aimed at target (ID_NONE: any element) on behalf of owner.
    // An identical active registration is not added twice.
    void Register(CPresentation& presentation, void* const& target, const char* name, void* const& owner,
                  const CLuaFunction& handler);
    void Unregister(CPresentation& presentation, void* const& target, const char* name, void* const& owner,
                    const CLuaFunction& handler);
    static bool Static_HandleEvent(void* const& eventId, void* context, long callbackId);
    bool HandleEvent(void* const& eventId, long callbackId);
    // Removes the registrations unregistered since the last clean-up.
    void DoCleanup();
    void DoUnregister(const SEventCallbackData& data);

    // Change handlers: handler hears of writes of the attribute called name
    // of target (an element of the type typeKey) on behalf of owner.
    void RegisterForChange(void* const& owner, void* const& target, const unsigned long& typeKey,
                           const TString& name, const CLuaFunction& handler);
    void UnregisterForChange(void* const& owner, void* const& target, const unsigned long& typeKey,
                             const TString& name, const CLuaFunction& handler);
    static bool Static_HandleRegisterForChange(CElement& element, const std::uint32_t& attribute,
                                               void* context);
    bool HandleRegisterForChange(CElement& element, const unsigned long& attribute);
    // Releases the hub triggers of one presentation's change registrations.
    void OnClearRegisterForChangeMap(TTypeIDToAttributeMap& map);

    // Behaviours and scriptlets.
    static void Static_Traverse(ETraverseType type, CElement& element, void* context);
    void UpdateElement(CElement& element);
    void InitializeBehavior(CElement& behaviour, void* const& buffer);
    static bool Static_HandleScriptletEvent(void* const& eventId, void* context, long data);
    bool HandleScriptletEvent(void* const& eventId);

    void Output(const char* text);
    void Print(const TString& text);
    void OnElementDestroyed(CLuaContextData& data, CElement& element);

private:
    static constexpr CKernel::ENotifyType NOTIFICATIONS[] = {CKernel::NOTIFY_CREATED, CKernel::NOTIFY_DELETED,
                                                             CKernel::NOTIFY_FOCUS_PUSHED,
                                                             CKernel::NOTIFY_FOCUS_POPPED};

    // The event element of a script's request; error 1 when it lacks a
    // name or a target.
    CElement& CheckedEvent(void* const& eventId);

    CKernel& m_Kernel;
    CPresentation* m_pPresentation = nullptr;
    CLuaContextData* m_pContextData = nullptr;
    std::vector<IEvents*, CAllocator<IEvents*>> m_Observers;
    TLuaVariantArray m_NoArguments;
    TLuaVariantArray m_EventArguments;
    CHandleEventTriggers m_EventTrigger;
    long m_lCallbackCounter = 0;
    TEventDataVector m_PendingUnregistrations;
    TLuaVariantArray m_ChangeArguments;
    CHandleEventTriggers m_ScriptletTrigger;
    CElementTraverseTriggers m_TraverseTrigger;
    CElementTraverser::TObserverTypes m_ObservedTypes;
    // Runs text as chunk name with the global self set to the object of
    // the element self; failures go to the observers.
    void RunWithSelf(const char* name, const char* text, void* const& self);
    void ReportError(const TString& text);
    // Runs a handler; its failure goes to the observers.
    void RunHandler(const CLuaFunction& handler, const TLuaVariantArray& arguments);
    CElementAttributeTrigger m_AttributeTrigger{&Static_HandleRegisterForChange, this};
    // Per (type key, attribute key): how many presentations watch it.
    using TRegisteredTriggerMap =
        std::map<std::pair<unsigned long, unsigned long>, unsigned long,
                 std::less<std::pair<unsigned long, unsigned long>>,
                 CAllocator<std::pair<const std::pair<unsigned long, unsigned long>, unsigned long>>>;
    TRegisteredTriggerMap m_RegisteredTriggers;
    // Raises or lowers the count of a pair, registering the hub trigger at
    // the first and withdrawing it at the last.
    void AddTriggerUse(unsigned long typeKey, unsigned long attribute);
    void ReleaseTriggerUse(unsigned long typeKey, unsigned long attribute);
};

} // namespace Vuzor
