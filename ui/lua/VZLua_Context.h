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
// Limitations: script event and change callbacks, behaviours and scriptlets
// are not built: no event-handler, scriptlet, traverse or attribute trigger
// is registered, a behaviour's clone is not set up again as a behaviour,
// and only the Presentation and Element classes, the value classes and the
// module vz_performance are bound (the Presentation class without members).
#include <cstdint>
#include <vector>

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
    void AttachChild(void* const& parent, void* const& child);
    bool DetachChild(void* const& parent, void* const& child);
    void AttachChildBefore(void* const& parent, void* const& child, void* const& sibling);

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
};

} // namespace Vuzor
