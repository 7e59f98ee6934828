#pragma once
// The UI face: the engine's side of the UI runtime. It holds one kernel
// with its contexts and the scene-graph render adaptor, loads presentations
// from the disc a file per frame, ticks each active presentation at its own
// clock, lets the game set and read properties of a presentation's named
// contracts, fires the game's events into presentations and calls the
// game's callbacks for the events presentations fire.
//
// A presentation "X.BNI" keeps its companions in the folder "X": the model
// streams "GB0.NIF", "GB1.NIF", ... (numbered without gaps) and the font
// list "FONTLIST.DAT" with, per font, "<name>.fmi" and "<name>.nif".
//
// Handles index the presentation table; a released slot is handed out
// again last-in first-out.
// Limitations:
// [ ] companion files through the asset system's queue: they are read whole in the frame's
//     tick, one file per tick
// [ ] refusing a presentation without model streams or a font list: it loads with none
//
// Texts are laid out for the renderer's back buffer; each layer is drawn
// over the ones before it (the depth buffer cleared between them); loading
// suspends the renderer; script errors, prints and output go to the log.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/GuiSystem/kGuiSystem_UiFaceEvent.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "scenegraph/main/NiMain_Accumulator.h"
#include "scenegraph/main/NiMain_CullingProcess.h"
#include "scenegraph/main/NiMain_VisibleArray.h"
#include "ui/events/VZEvents_Registrar.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/kernel/VZKernel_Timer.h"
#include "ui/lua/VZLua_Context.h"
#include "ui/render/VZRender_SceneGraphRenderAdaptor.h"

namespace Vuzor
{
class CLuaContext;
class CLogicContext;
class CAnimationTrackContext;
class CSceneGraphContext;
class CContractContext;
class CComponentContext;
} // namespace Vuzor

// A presentation of the UI face; -1 is none.
using kUiFacePresentationHandle = long;

class kiUiFace
{
public:
    virtual ~kiUiFace() {}
    virtual bool initialise() = 0;
    virtual void tick(float seconds) = 0;
    virtual void render() = 0;
    virtual kUiFacePresentationHandle startLoadPresentationAsynchronous(const kTokenPath& path) = 0;
    virtual bool isPresentationLoaded(kUiFacePresentationHandle handle) const = 0;
    virtual bool finishLoadPresentationAsynchronous(kUiFacePresentationHandle handle) = 0;
    virtual void unloadPresentation(kUiFacePresentationHandle handle) = 0;
    virtual void activatePresentation(kUiFacePresentationHandle handle) = 0;
    virtual void deactivatePresentation(kUiFacePresentationHandle handle) = 0;
    virtual void activateSubPresentation(kUiFacePresentationHandle handle, const kToken& name) = 0;
    virtual void setProperty(kUiFacePresentationHandle h, const kToken& contract, const kToken& property,
                             bool value) = 0;
    virtual void setProperty(kUiFacePresentationHandle h, const kToken& contract, const kToken& property,
                             long value) = 0;
    virtual void setProperty(kUiFacePresentationHandle h, const kToken& contract, const kToken& property,
                             float value) = 0;
    virtual void setProperty(kUiFacePresentationHandle h, const kToken& contract, const kToken& property,
                             const kString& value) = 0;
    virtual bool getProperty(kUiFacePresentationHandle h, const kToken& contract, const kToken& property,
                             bool& value) = 0;
    virtual bool getProperty(kUiFacePresentationHandle h, const kToken& contract, const kToken& property,
                             long& value) = 0;
    virtual bool getProperty(kUiFacePresentationHandle h, const kToken& contract, const kToken& property,
                             float& value) = 0;
    virtual bool getProperty(kUiFacePresentationHandle h, const kToken& contract, const kToken& property,
                             kString& value) = 0;
    virtual void fireEvent(kUiFacePresentationHandle h, const kToken& eventClass, const kToken& name) = 0;
    virtual void fireEvent(const kToken& eventClass, const kToken& name) = 0;
    virtual void fireEvent(const kToken& name) = 0;
    virtual void registerToReceiveEvent(kUiFacePresentationHandle h, const kToken& name,
                                        kUiFaceEventCallback* callback) = 0;
    virtual void registerToReceiveEvent(const kToken& name, kUiFaceEventCallback* callback) = 0;
    virtual void unregisterToReceiveEvent(const kToken& name) = 0;
};

// Reports the script errors of presentations on standard error, as
// "<presentation>: script <script>: <error>" with the error's first line;
// each report once, however often the script fails the same way. What
// scripts print (`print`) and output (`vz.output`) goes to the log as
// "<presentation>: print: <line>" and "<presentation>: output: <text>",
// every time: a script writes them on purpose, for whoever reads the log.
class kUiFaceScriptErrors : public Vuzor::CLuaContext::IEvents
{
public:
    // The context whose focused presentation a report names.
    void watch(const Vuzor::CLuaContext* context) { m_context = context; }

    void OnPrint(const Vuzor::TString& text) override;
    void OnOutput(const Vuzor::TString& text) override;
    void OnError(const Vuzor::TString& text) override;

    // The report of an error of a script of a presentation.
    static kString format(const char* presentation, const char* error);

private:
    // The name of the presentation in focus, for a report.
    const char* presentationName() const;

    const Vuzor::CLuaContext* m_context = nullptr;
    ktArray<kString> m_reported;
};

class kUiFaceSceneGraph : public kiUiFace, public kPooledObject
{
public:
    kUiFaceSceneGraph();
    ~kUiFaceSceneGraph() override;
    kUiFaceSceneGraph(const kUiFaceSceneGraph&) = delete;
    kUiFaceSceneGraph& operator=(const kUiFaceSceneGraph&) = delete;

    bool initialise() override;
    void tick(float seconds) override;
    void render() override;
    // -1 unless the path's extension is "BNI" and the presentation's first
    // file is on the disc.
    kUiFacePresentationHandle startLoadPresentationAsynchronous(const kTokenPath& path) override;
    // Loaded or failed.
    bool isPresentationLoaded(kUiFacePresentationHandle handle) const override;
    // False (the handle released, a message naming the file) when the load
    // failed or the presentation does not read.
    bool finishLoadPresentationAsynchronous(kUiFacePresentationHandle handle) override;
    void unloadPresentation(kUiFacePresentationHandle handle) override;
    void activatePresentation(kUiFacePresentationHandle handle) override;
    void deactivatePresentation(kUiFacePresentationHandle handle) override;
    void activateSubPresentation(kUiFacePresentationHandle, const kToken&) override {}
    void setProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, bool v) override;
    void setProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, long v) override;
    void setProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, float v) override;
    void setProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, const kString& v) override;
    bool getProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, bool& v) override;
    bool getProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, long& v) override;
    bool getProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, float& v) override;
    bool getProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, kString& v) override;
    void fireEvent(kUiFacePresentationHandle h, const kToken& eventClass, const kToken& name) override;
    void fireEvent(const kToken& eventClass, const kToken& name) override;
    void fireEvent(const kToken& name) override;
    // A name already registered keeps its first callback.
    void registerToReceiveEvent(kUiFacePresentationHandle h, const kToken& name,
                                kUiFaceEventCallback* callback) override;
    void registerToReceiveEvent(const kToken& name, kUiFaceEventCallback* callback) override;
    void unregisterToReceiveEvent(const kToken& name) override;

    // What the game and its tests may look at.
    Vuzor::CKernel& getKernel() { return m_kernel; }
    CSceneGraphRenderAdaptor& getAdaptor() { return m_adaptor; }
    CSceneGraphRenderAdaptor& getRenderAdaptor() { return m_adaptor; }
    std::int32_t getActiveCount() const { return m_activeCount; }
    bool isPresentationActive(kUiFacePresentationHandle handle) const;
    // Null for a slot without a presentation.
    Vuzor::CPresentation* getPresentation(kUiFacePresentationHandle handle) const;
    // The callback registered for an event name, null when none.
    kUiFaceEventCallback* findCallback(const kToken& name) const;

    struct PresentationInfo
    {
        Vuzor::CPresentation* presentation = nullptr;
        kTokenPath basePath;
        ktArray<long> fontIds;
        bool presentationPending = false; // the presentation file is next
        bool nifPending = false;          // the model stream of nifIndex is next
        std::int32_t nifIndex = 0;
        bool loaded = false;
        bool failed = false;
        bool active = false;
        Vuzor::CTimer timer;
        ktArray<char> presentationBytes;
    };
    struct EventInfo
    {
        kToken name;
        kUiFaceEventCallback* callback;
        kUiFacePresentationHandle handle;
    };

private:
    kUiFacePresentationHandle getNextPresentationHandle();
    void releasePresentation(kUiFacePresentationHandle handle);
    bool loadPresentation(Vuzor::IStream* stream, kUiFacePresentationHandle handle);
    bool loadFonts(PresentationInfo& slot);
    void stepLoad(PresentationInfo& slot);
    PresentationInfo* findSlot(kUiFacePresentationHandle handle) const;
    PresentationInfo* findActive(kUiFacePresentationHandle handle) const;
    kTokenPath companion(const PresentationInfo& slot, const char* name) const;
    void fireInto(PresentationInfo& slot, const char* eventClass, const char* name);
    void listen(Vuzor::CPresentation* presentation, const kToken& name, bool on);

    using ContractIds = Vuzor::TElementIDVector;
    // The ids of the focused presentation's contracts of a class, copied.
    ContractIds contracts(const kToken& contract);
    template <class T> void setVuzorProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p,
                                             const T& value);
    template <class T> bool getVuzorProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p,
                                             T& value);

    static void Static_PresentationEvent(Vuzor::CKernel::ENotifyType type, Vuzor::CPresentation* presentation,
                                         void* user);
    void OnPresentationEvent(Vuzor::CKernel::ENotifyType type, Vuzor::CPresentation* presentation);
    static bool Static_HandleEvent(void* const& eventId, void* user, long data);
    bool HandleEvent(void* const& eventId);

    Vuzor::CKernel m_kernel;
    CSceneGraphRenderAdaptor m_adaptor;
    Vuzor::CLuaContext* m_pLuaContext = nullptr;
    Vuzor::CLogicContext* m_pLogicContext = nullptr;
    Vuzor::CAnimationTrackContext* m_pAnimationTrackContext = nullptr;
    Vuzor::CSceneGraphContext* m_pSceneGraphContext = nullptr;
    Vuzor::CContractContext* m_pContractContext = nullptr;
    Vuzor::CComponentContext* m_pComponentContext = nullptr;
    Vuzor::CHandleEventTriggers m_eventTrigger;
    NiPointer<NiAlphaAccumulator> m_spAlphaSorter;
    NiVisibleArray m_visible;
    NiCullingProcess m_culler;
    NiNode* m_pSceneRoot = nullptr;
    std::int32_t m_activeCount = 0;
    ktArray<PresentationInfo*> m_presentations;
    ktArray<unsigned long> m_freeHandles;
    ktArray<EventInfo> m_events; // in registration order
    bool m_notifyRegistered = false;
    kUiFaceScriptErrors m_scriptErrors;
};
