// The UI face: presentations loaded from the disc into the UI runtime,
// ticked, drawn, and joined to the game by contract properties and events.
#include "engine/GuiSystem/kGuiSystem_UiFace.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/FileSystem/kFileSystem.h"
#include "scenegraph/main/NiMain_DrawScene.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "ui/events/VZEvents_AnimationTrack.h"
#include "ui/events/VZEvents_ContractContext.h"
#include "ui/events/VZEvents_Facade.h"
#include "ui/events/VZEvents_LogicContext.h"
#include "ui/events/VZEvents_SceneGraphContext.h"
#include "ui/kernel/VZKernel_Hash.h"
#include "ui/loader/VZLoader_BGFDeserializer.h"
#include "ui/loader/VZLoader_MemoryInputStream.h"
#include "ui/lua/VZLua_Context.h"
#include "platform/Log/plLog_Channel.h"

namespace
{
// What the text of presentations is laid out for when there is no renderer
// to tell its back buffer's size.
constexpr int RENDER_WIDTH = 640;
constexpr int RENDER_HEIGHT = 480;
// The scene-graph renderer's clear mode of the depth buffer alone.
constexpr unsigned int CLEAR_DEPTH_BUFFER = 4;
// One font name of a font list: 64 bytes, zero-padded.
constexpr long FONT_NAME_BYTES = 64;
// The largest signed 32-bit number, so the constructor's cast to std::int32_t keeps it unchanged.
constexpr long LISTENER_PRIORITY = 2147483647;

// Texts are laid out for the back buffer they are drawn into.
void setRenderSize(CSceneGraphRenderAdaptor& adaptor)
{
    // The back buffer replaces these sizes only when both its width and height are non-zero, so
    // the pair never mixes two sources.
    int width = RENDER_WIDTH, height = RENDER_HEIGHT;
    if (const kABCRenderer* renderer = kRenderer::get())
        if (renderer->getBackBufferWidth() != 0 && renderer->getBackBufferHeight() != 0)
        {
            width = static_cast<int>(renderer->getBackBufferWidth());
            height = static_cast<int>(renderer->getBackBufferHeight());
        }
    adaptor.GetNIFManager().GetFontCatalog().SetRenderHeight(height);
    adaptor.GetNIFManager().GetFontCatalog().SetRenderWidth(width);
}

// False also when there is no file system. Callers that cannot use an empty file check the count
// themselves.
bool readFile(const kTokenPath& path, ktArray<char>& bytes)
{
    kFileSystem* files = kFileSystem::get();
    return files && files->readWholeFile(path, bytes);
}

// A context of the runtime on the runtime's own memory; null when it is
// exhausted.
template <class T> T* makeContext(Vuzor::CKernel& kernel, const char* type)
{
    // Memory from this tagged new goes back through Vuzor::DeleteTagged, as the face's destructor
    // does, and not through a plain delete.
    return new (static_cast<unsigned long>(sizeof(T)), type, "kGuiSystem_UiFace", "initialise", __LINE__)
        T(kernel);
}
} // namespace

// Puts the presentation and the script before the error's first line. For presentation MENU, the
// error [string "HUD"]:12: bad call becomes MENU: script HUD: [string "HUD"]:12: bad call.
kString kUiFaceScriptErrors::format(const char* presentation, const char* error)
{
    // The error's first line starts where Lua places it: the chunk, named
    // after the script ([string "NAME"] for a chunk of text), and its line.
    std::string line(error);
    // Further lines are dropped, so errors that differ only after the first line count as the same
    // report in OnError.
    line = line.substr(0, line.find('\n'));
    // Stays for a line with neither a quoted chunk name nor a colon. A line such as menu.lua:7:
    // bad call takes the part before its first colon, menu.lua.
    std::string script = "?";
    const std::string quoted = "[string \"";
    if (line.compare(0, quoted.size(), quoted) == 0 && line.find("\"]") != std::string::npos)
        script = line.substr(quoted.size(), line.find("\"]") - quoted.size());
    else if (line.find(':') != std::string::npos)
        script = line.substr(0, line.find(':'));
    kString report;
    report.printf("%s: script %s: %s", presentation, script.c_str(), line.c_str());
    return report;
}

// Asked anew for each message, because this one observer serves the Lua context that the
// presentations share. Before watch has set a context the placeholder is used.
const char* kUiFaceScriptErrors::presentationName() const
{
    const Vuzor::CPresentation* presentation = m_context ? m_context->GetPresentation() : nullptr;
    return presentation ? presentation->GetName() : "(no presentation)";
}

void kUiFaceScriptErrors::OnPrint(const Vuzor::TString& text)
{
    pl::logLine(pl::LogLevel::Info, "GuiSystem", "%s: print: %s\n", presentationName(), text.c_str());
}

void kUiFaceScriptErrors::OnOutput(const Vuzor::TString& text)
{
    pl::logLine(pl::LogLevel::Info, "GuiSystem", "%s: output: %s\n", presentationName(), text.c_str());
}

// Logs each distinct report once, so a script failing on each frame does not flood the log. The
// presentation's name is part of the comparison: the same error in another presentation is logged
// again.
void kUiFaceScriptErrors::OnError(const Vuzor::TString& text)
{
    const kString report = format(presentationName(), text.c_str());
    for (const kString& seen : m_reported)
        if (seen == report)
            return;
    m_reported.add(report);
    pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s\n", report.c_str());
}

kUiFaceSceneGraph::kUiFaceSceneGraph() : m_visible(1024), m_culler(&m_visible)
{
    // One trigger serves the registrations of all event names. The runtime hands user back to
    // Static_HandleEvent, which casts it to this object, so the object must stay at its address.
    m_eventTrigger.handler = &kUiFaceSceneGraph::Static_HandleEvent;
    m_eventTrigger.user = this;
    m_eventTrigger.priority = static_cast<std::int32_t>(LISTENER_PRIORITY);
}

// Sets up the runtime once; a Lua context already made is the sign that this has happened, and a
// second call just returns true.
bool kUiFaceSceneGraph::initialise()
{
    if (m_pLuaContext)
        return true;
    // Each context registers its notifications as it is made: the order
    // here is the order they hear of a presentation.
    m_pSceneGraphContext = makeContext<Vuzor::CSceneGraphContext>(m_kernel, "CSceneGraphContext");
    m_pLuaContext = makeContext<Vuzor::CLuaContext>(m_kernel, "CLuaContext");
    m_pLogicContext = makeContext<Vuzor::CLogicContext>(m_kernel, "CLogicContext");
    m_pAnimationTrackContext =
        makeContext<Vuzor::CAnimationTrackContext>(m_kernel, "CAnimationTrackContext");
    m_pContractContext = makeContext<Vuzor::CContractContext>(m_kernel, "CContractContext");
    m_pComponentContext = makeContext<Vuzor::CComponentContext>(m_kernel, "CComponentContext");
    // Registered after the contexts, so by the order above the face hears of an activation after
    // they do.
    m_kernel.Register(Vuzor::CKernel::NOTIFY_ACTIVATED, &kUiFaceSceneGraph::Static_PresentationEvent, this,
                      ~0ul);
    // Tells the destructor that there is a notification to take back; a face that was never
    // initialised has none.
    m_notifyRegistered = true;
    m_adaptor.SetKernel(&m_kernel);

    // The context is set before the observer is added, so the first message can already name its
    // presentation.
    m_scriptErrors.watch(m_pLuaContext);
    m_pLuaContext->AddObserver(&m_scriptErrors);

    m_adaptor.GetNIFManager().SetXYAspect(kCameraSystem::getDefaultAspectRatio());
    setRenderSize(m_adaptor);

    m_pSceneRoot = m_adaptor.GetSceneRoot();
    if (m_pSceneRoot)
    {
        // Attached to the root, the property is inherited by the scene below it, so shapes within
        // a layer hide each other by depth. UpdateProperties passes it down.
        NiZBufferProperty* depth = new NiZBufferProperty();
        depth->SetZBufferTest(true);
        depth->SetZBufferWrite(true);
        m_pSceneRoot->AttachProperty(depth);
        m_pSceneRoot->UpdateProperties();
        m_pSceneRoot->UpdateEffects();
        m_pSceneRoot->Update(0.0f, true);
    }
    // Used by render in place of the renderer's own sorter; it holds transparent shapes back and
    // draws them sorted by depth.
    m_spAlphaSorter = new NiAlphaAccumulator();
    return true;
}

// Slots are deleted last: releasePresentation, and the activation notices it may cause, still look
// through m_presentations. The contexts and slots are owned by this object alone.
kUiFaceSceneGraph::~kUiFaceSceneGraph()
{
    m_adaptor.FlushResources();
    m_pSceneRoot = nullptr;
    Vuzor::DeleteTagged(m_pLuaContext);
    Vuzor::DeleteTagged(m_pLogicContext);
    Vuzor::DeleteTagged(m_pAnimationTrackContext);
    Vuzor::DeleteTagged(m_pSceneGraphContext);
    Vuzor::DeleteTagged(m_pContractContext);
    Vuzor::DeleteTagged(m_pComponentContext);
    // Slots without a presentation are free or still loading and have none to delete from the
    // kernel. Skipping them also keeps free handles from being released again.
    for (std::int32_t h = 0; h < m_presentations.getCount(); ++h)
        if (m_presentations[h]->presentation)
            releasePresentation(h);
    if (m_notifyRegistered)
        m_kernel.Unregister(Vuzor::CKernel::NOTIFY_ACTIVATED, &kUiFaceSceneGraph::Static_PresentationEvent,
                            this, ~0ul);
    for (PresentationInfo* slot : m_presentations)
        delete slot;
}

// A handle is an index into m_presentations, and slots stay there until the face is destroyed. A
// freed slot is therefore still found, and callers have to look at its presentation or flags. Null
// for -1 and for a handle out of range.
kUiFaceSceneGraph::PresentationInfo* kUiFaceSceneGraph::findSlot(kUiFacePresentationHandle handle) const
{
    if (handle < 0 || handle >= m_presentations.getCount())
        return nullptr;
    return m_presentations[static_cast<std::int32_t>(handle)];
}

// The gate that properties and fired events pass: a presentation that is loaded but not activated
// is treated as absent.
kUiFaceSceneGraph::PresentationInfo* kUiFaceSceneGraph::findActive(kUiFacePresentationHandle handle) const
{
    PresentationInfo* slot = findSlot(handle);
    return slot && slot->active && slot->presentation ? slot : nullptr;
}

bool kUiFaceSceneGraph::isPresentationActive(kUiFacePresentationHandle handle) const
{
    return findActive(handle) != nullptr;
}

// Null as well while the handle's load has not been finished.
Vuzor::CPresentation* kUiFaceSceneGraph::getPresentation(kUiFacePresentationHandle handle) const
{
    PresentationInfo* slot = findSlot(handle);
    return slot ? slot->presentation : nullptr;
}

// Files belonging to a presentation are looked for below its path without the extension: for
// UI/HUD.BNI the base is UI/HUD, and GB0.NIF is appended to that.
kTokenPath kUiFaceSceneGraph::companion(const PresentationInfo& slot, const char* name) const
{
    kTokenPath path = slot.basePath;
    path.append(kTokenPath(name));
    return path;
}

// Reuses the handle freed last before adding a slot: with 0, 1 and 2 taken and 1 released, the
// next handle is 1 and the one after it 3. A handle kept after its release can thus come to mean
// another presentation. Returns -1 when the array cannot grow.
kUiFacePresentationHandle kUiFaceSceneGraph::getNextPresentationHandle()
{
    if (m_freeHandles.getCount() > 0)
    {
        const unsigned long h = m_freeHandles[m_freeHandles.getCount() - 1];
        m_freeHandles.delTail();
        return static_cast<kUiFacePresentationHandle>(h);
    }
    PresentationInfo* slot = new PresentationInfo();
    if (!m_presentations.add(slot))
    {
        delete slot;
        return -1;
    }
    return m_presentations.getCount() - 1;
}

// Takes a slot and decides which file comes first, but reads nothing; tick does the reading
// through stepLoad. On a failure the slot goes back to the free list and the result is -1.
kUiFacePresentationHandle kUiFaceSceneGraph::startLoadPresentationAsynchronous(const kTokenPath& path)
{
    const kUiFacePresentationHandle h = getNextPresentationHandle();
    PresentationInfo* slot = findSlot(h);
    if (!slot)
        return -1;
    // The slot may have served an earlier presentation, so its state and timer start afresh.
    slot->presentation = nullptr;
    slot->presentationPending = slot->nifPending = false;
    slot->nifIndex = 0;
    slot->loaded = slot->failed = slot->active = false;
    slot->timer.Stop();
    slot->timer.Reset();
    if (path.isEmpty() || !path.hasExtension() || path.getExtension() != "BNI")
    {
        releasePresentation(h);
        return -1;
    }
    kTokenPath base = path;
    base.clearExtension();
    slot->basePath = base;
    kFileSystem* files = kFileSystem::get();
    // Model streams come before the presentation file. When GB0.NIF exists the BNI file is not
    // looked for here, and its absence shows only when stepLoad tries to read it.
    if (files && files->exists(companion(*slot, "GB0.NIF")))
        slot->nifPending = true;
    else if (files && files->exists(path))
        slot->presentationPending = true;
    else
    {
        pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s: presentation not found\n",
                    path.asString().c_str());
        releasePresentation(h);
        return -1;
    }
    return h;
}

// Means that there is nothing more to wait for, so a failed load answers true as well.
// finishLoadPresentationAsynchronous then tells success from failure.
bool kUiFaceSceneGraph::isPresentationLoaded(kUiFacePresentationHandle handle) const
{
    const PresentationInfo* slot = findSlot(handle);
    return slot && (slot->loaded || slot->failed);
}

void kUiFaceSceneGraph::stepLoad(PresentationInfo& slot)
{
    if (slot.presentationPending)
    {
        kTokenPath path = slot.basePath;
        path.setExtension("BNI");
        // Cleared before the read, so that a failure ends the load instead of being tried again on
        // each tick.
        slot.presentationPending = false;
        if (readFile(path, slot.presentationBytes))
            slot.loaded = true;
        else
        {
            pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s: presentation cannot be read\n",
                        path.asString().c_str());
            slot.failed = true;
        }
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "GB%d.NIF", static_cast<int>(slot.nifIndex));
    const kTokenPath nif = companion(slot, name);
    ktArray<char> bytes;
    // Cleared first for the same reason; it is set again below only when a next stream exists.
    slot.nifPending = false;
    bool added = false;
    if (readFile(nif, bytes) && bytes.getCount() != 0)
    {
        // The stream's objects are made while the renderer is not drawing.
        kRendererSuspendBlock suspend;
        added = m_adaptor.AddNifStream(bytes.begin(), static_cast<int>(bytes.getCount()));
    }
    if (!added)
    {
        pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s: model stream refused (%s)\n",
                    nif.asString().c_str(), m_adaptor.GetNIFManager().GetLastError());
        slot.failed = true;
        return;
    }
    // The streams are numbered without gaps from 0, and the first missing number ends the row:
    // with GB0, GB1 and GB3 on the disc, GB3 is not read.
    ++slot.nifIndex;
    std::snprintf(name, sizeof name, "GB%d.NIF", static_cast<int>(slot.nifIndex));
    kFileSystem* files = kFileSystem::get();
    if (files && files->exists(companion(slot, name)))
        slot.nifPending = true;
    else
        slot.presentationPending = true;
}

// Builds the presentation from the bytes that stepLoad read. Where it returns false the handle is
// released and must not be used again; this includes calling it before isPresentationLoaded
// answers true, which gives the load up.
bool kUiFaceSceneGraph::finishLoadPresentationAsynchronous(kUiFacePresentationHandle handle)
{
    PresentationInfo* slot = findSlot(handle);
    if (!slot)
        return false;
    if (slot->failed || !slot->loaded)
    {
        releasePresentation(handle);
        return false;
    }
    // The stream is made over the slot's bytes, which are cleared only after loadPresentation has
    // read them. When that fails, releasePresentation has already emptied the slot.
    Vuzor::CMemoryInputStream stream(slot->presentationBytes.begin(), slot->presentationBytes.getCount());
    if (!loadPresentation(&stream, handle))
        return false;
    slot->presentationBytes.clear();
    return true;
}

// References the fonts named in FONTLIST.DAT; a presentation without the list needs none and
// succeeds. On a failure the fonts referenced so far remain in slot.fontIds, and the caller's
// releasePresentation gives them back.
bool kUiFaceSceneGraph::loadFonts(PresentationInfo& slot)
{
    const kTokenPath listPath = companion(slot, "FONTLIST.DAT");
    kFileSystem* files = kFileSystem::get();
    if (!files || !files->exists(listPath))
        return true;
    ktArray<char> list;
    if (!readFile(listPath, list) || list.getCount() < 4)
    {
        pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s: font list cut short at offset 0\n",
                    listPath.asString().c_str());
        return false;
    }
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&list[0]);
    // The count is stored with its lowest byte first. Putting it together byte by byte works for
    // any alignment and host byte order: 2, 0, 0, 0 reads as 2.
    const std::uint32_t count = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    // The file must be exactly the count and its names: two fonts need 4 + 64 * 2 = 132 bytes. The
    // upper limit is tested first and keeps the product within a 32-bit long, as 64 * 16777215 + 4
    // is 1073741764.
    if (count > 0x00FFFFFFu || static_cast<long>(list.getCount()) != 4 + FONT_NAME_BYTES * static_cast<long>(count))
    {
        pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s: %u fonts do not fill %d bytes\n",
                    listPath.asString().c_str(), count, static_cast<int>(list.getCount()));
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The 8 extra zero bytes end a name that fills all 64 bytes of its entry.
        char fontName[FONT_NAME_BYTES + 8] = {};
        std::memcpy(fontName, list.begin() + 4 + FONT_NAME_BYTES * i, FONT_NAME_BYTES);
        char fmiName[FONT_NAME_BYTES + 16];
        char nifName[FONT_NAME_BYTES + 16];
        std::snprintf(fmiName, sizeof fmiName, "%s.fmi", fontName);
        std::snprintf(nifName, sizeof nifName, "%s.nif", fontName);
        ktArray<char> description;
        ktArray<char> pixels;
        const kTokenPath fmiPath = companion(slot, fmiName);
        const kTokenPath nifPath = companion(slot, nifName);
        if (!readFile(fmiPath, description) || !readFile(nifPath, pixels) || pixels.getCount() == 0)
        {
            pl::logLine(pl::LogLevel::Error, "GuiSystem",
                        "%s: font %s cannot be read (entry at offset %ld)\n", listPath.asString().c_str(),
                        fontName, 4 + FONT_NAME_BYTES * static_cast<long>(i));
            return false;
        }
        NiStream stream;
        // The image belongs to the local stream, so it has to be handed to ReferenceFont before
        // this pass of the loop ends.
        NiPixelData* image = nullptr;
        if (stream.Load(pixels.begin(), static_cast<int>(pixels.getCount())) &&
            stream.GetTopLevelObjectCount() == 1)
            image = NiDynamicCast<NiPixelData>(stream.GetTopLevelObjectAt(0));
        if (!image)
        {
            pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s: not one glyph image\n",
                        nifPath.asString().c_str());
            return false;
        }
        const int id = m_adaptor.ReferenceFont(description.begin(), static_cast<int>(description.getCount()), image);
        if (id < 0)
        {
            pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s: %s\n", fmiPath.asString().c_str(),
                        m_adaptor.GetNIFManager().GetLastError());
            return false;
        }
        // Noted at once, so that this reference is given back even when a later font of the list
        // fails.
        slot.fontIds.add(id);
    }
    return true;
}

// References the fonts, creates an empty presentation, fills it from the stream and sends its root
// the reset event. Each step that fails releases the handle, so callers must not release it a
// second time. The presentation is not active afterwards; activatePresentation does that.
bool kUiFaceSceneGraph::loadPresentation(Vuzor::IStream* stream, kUiFacePresentationHandle handle)
{
    PresentationInfo* slot = findSlot(handle);
    if (!slot)
        return false;
    // Fonts and elements are made while the renderer is not drawing.
    kRendererSuspendBlock suspend;
    // This path is only for the error message; the data comes from the stream.
    kTokenPath file = slot->basePath;
    file.setExtension("BNI");
    if (!loadFonts(*slot))
    {
        releasePresentation(handle);
        return false;
    }
    // The kernel knows the presentation by its path with backslashes and without the extension, as
    // UI\HUD. Script error reports show this name.
    const kString name = slot->basePath.asString('\\');
    // Kept in the slot before streaming, so that releasePresentation can delete a presentation
    // that was only partly read.
    slot->presentation = m_kernel.CreatePresentation(name.c_str());
    if (!slot->presentation)
    {
        releasePresentation(handle);
        return false;
    }
    Vuzor::CBGFDeserializer reader(m_kernel);
    if (!m_kernel.StreamPresentation(stream, &reader, slot->presentation))
    {
        pl::logLine(pl::LogLevel::Error, "GuiSystem", "%s: %s\n", file.asString().c_str(),
                    reader.GetErrorString());
        releasePresentation(handle);
        return false;
    }
    // Sent only after the whole presentation has been read, so that handlers of the event find its
    // elements in place.
    m_kernel.ProcessEvent(slot->presentation->GetRoot(), "reset", slot->presentation);
    return true;
}

// The one way back for a handle, used by unloading, by the destructor and by loads that fail at
// any stage, so each part copes with things that were never made. A handle is to be released once
// per load, since it goes on the free list each time.
void kUiFaceSceneGraph::releasePresentation(kUiFacePresentationHandle handle)
{
    PresentationInfo* slot = findSlot(handle);
    if (!slot)
        return;
    // Deactivation comes before the registrations are removed, so that a notice the kernel gives
    // of it still finds the names to stop listening for.
    if (slot->active)
    {
        if (slot->presentation)
            m_kernel.ActivatePresentation(slot->presentation, false);
        slot->active = false;
        --m_activeCount;
    }
    // Runs backwards, so that a removal disturbs only places already checked. Entries made for any
    // presentation have handle -1 and stay.
    for (std::int32_t i = m_events.getCount() - 1; i >= 0; --i)
        if (m_events[i].handle == handle)
            m_events.remove(m_events.begin() + i);
    if (slot->presentation)
    {
        m_kernel.DeletePresentation(slot->presentation);
        slot->presentation = nullptr;
    }
    // The fonts are given back after the presentation whose elements may use them has been
    // deleted.
    for (long id : slot->fontIds)
        if (id >= 0)
            m_adaptor.UnreferenceFont(static_cast<int>(id));
    slot->fontIds.clear();
    slot->presentationBytes.clear();
    slot->presentationPending = slot->nifPending = false;
    slot->loaded = slot->failed = false;
    slot->basePath = kTokenPath();
    m_freeHandles.add(static_cast<unsigned long>(handle));
}

void kUiFaceSceneGraph::unloadPresentation(kUiFacePresentationHandle handle)
{
    releasePresentation(handle);
}

// Moves loads on, then updates the active presentations. The seconds passed in are not used: each
// presentation runs on its slot's own timer, which starts at its activation.
void kUiFaceSceneGraph::tick(float)
{
    // Each loading slot gets one step, so several loads advance side by side, one file each per
    // tick.
    for (PresentationInfo* slot : m_presentations)
        if (!slot->loaded && !slot->failed && (slot->presentationPending || slot->nifPending))
            stepLoad(*slot);
    // Done before the early return, so that the aspect and text size follow the display even while
    // no presentation is active.
    m_adaptor.GetNIFManager().SetXYAspect(kCameraSystem::getDefaultAspectRatio());
    setRenderSize(m_adaptor);
    if (m_activeCount <= 0)
        return;
    // Parallel lists, one time for each presentation, closed by -1 and null: two active
    // presentations give three entries in each. They are filled before the update, so a
    // presentation activated by a handler during it joins on the next tick.
    ktArray<long> times;
    ktArray<Vuzor::CPresentation*> presentations;
    times.reserve(m_activeCount + 1);
    presentations.reserve(m_activeCount + 1);
    for (PresentationInfo* slot : m_presentations)
        if (slot->active && slot->presentation)
        {
            times.add(static_cast<long>(slot->timer.GetTime()));
            presentations.add(slot->presentation);
        }
    times.add(-1);
    presentations.add(nullptr);
    m_kernel.Update(times.begin(), presentations.begin());
    m_kernel.Apply(nullptr);
    // Applying the update may have changed the scene, so its properties are passed down again
    // before the next drawing.
    if (m_pSceneRoot)
        m_pSceneRoot->UpdateProperties();
}

// Draws the layers in index order with the face's own sorter. The renderer is shared, so its
// former sorter is put back at the end. Layers without a camera or root are passed over.
void kUiFaceSceneGraph::render()
{
    NiRenderer* renderer = NiRenderer::ms_pkRenderer;
    NiAccumulator* previous = renderer ? renderer->GetSorter() : nullptr;
    if (renderer)
        renderer->SetSorter(m_spAlphaSorter);
    for (unsigned long i = 0; i < m_adaptor.GetLayerCount(); ++i)
    {
        NiCamera* camera = m_adaptor.GetLayerActiveCamera(i);
        NiNode* root = m_adaptor.GetLayerRoot(i);
        if (!camera || !root)
            continue;
        // Each layer is drawn over the ones before it, whatever their depth
        // (the renderer clears only inside a frame with a target bound).
        if (renderer)
            renderer->ClearBuffer(nullptr, CLEAR_DEPTH_BUFFER);
        NiDrawScene(camera, root, m_culler);
    }
    if (renderer)
        renderer->SetSorter(previous);
}

// Activating a presentation that is active already does not count it twice, but starts its time
// again from 0 and tells the kernel once more. Does nothing until the load has been finished.
void kUiFaceSceneGraph::activatePresentation(kUiFacePresentationHandle handle)
{
    PresentationInfo* slot = findSlot(handle);
    if (!slot || !slot->presentation)
        return;
    if (!slot->active)
    {
        // Marked before the kernel is told, so that handlers running inside the call below already
        // find the presentation through findActive. m_activeCount has to match the number of
        // marked slots, since tick and fireEvent stop early on 0.
        slot->active = true;
        ++m_activeCount;
    }
    slot->timer.Reset();
    slot->timer.Start();
    m_kernel.ActivatePresentation(slot->presentation, true);
}

// Keeps the presentation loaded, so it can be activated again without reading anything.
void kUiFaceSceneGraph::deactivatePresentation(kUiFacePresentationHandle handle)
{
    PresentationInfo* slot = findSlot(handle);
    if (!slot || !slot->presentation)
        return;
    // The reverse order of activation: the slot is still marked while the kernel is told, so
    // handlers of the deactivation can still set and read properties.
    m_kernel.ActivatePresentation(slot->presentation, false);
    if (slot->active)
    {
        slot->active = false;
        --m_activeCount;
    }
    slot->timer.Stop();
}

// Properties: the attribute named by the property on every contract of
// the class in the presentation.
kUiFaceSceneGraph::ContractIds kUiFaceSceneGraph::contracts(const kToken& contract)
{
    // Copies the context's null-terminated list. Callers check m_pContractContext and push the
    // presentation's focus beforehand.
    ContractIds ids;
    for (void* const* id = m_pContractContext->GetContracts(contract.str()); *id; ++id)
        ids.push_back(*id);
    return ids;
}

// Writes the value to each contract of the class, where getVuzorProperty reads from the first one
// that has the property. Without an active presentation the value is dropped silently.
template <class T>
void kUiFaceSceneGraph::setVuzorProperty(kUiFacePresentationHandle h, const kToken& contract,
                                         const kToken& property, const T& value)
{
    PresentationInfo* slot = findActive(h);
    if (!slot || !m_pContractContext)
        return;
    // Each push needs its PopFocus, so there must be no return between the two.
    m_kernel.PushFocus(slot->presentation);
    // The runtime finds attributes by the hash of their name, not by the text.
    const std::uint32_t key = Vuzor::CHash::Hash(property.str());
    // Each write runs the presentation's change handlers, which may destroy
    // contracts or ask for another class's list (which reuses the one
    // returned): the ids are copied first and each is looked up as it comes.
    const ContractIds ids = contracts(contract);
    for (void* id : ids)
        if (Vuzor::CElement* element = m_kernel.GetElement(id))
            element->Set(key, value);
    m_kernel.PopFocus();
}

// Goes through the contracts in list order and stops at the first that has the attribute; others
// holding a different value are not looked at. False when the presentation is not active, no
// contract of the class exists or none has the property.
template <class T>
bool kUiFaceSceneGraph::getVuzorProperty(kUiFacePresentationHandle h, const kToken& contract,
                                         const kToken& property, T& value)
{
    PresentationInfo* slot = findActive(h);
    if (!slot || !m_pContractContext)
        return false;
    m_kernel.PushFocus(slot->presentation);
    const std::uint32_t key = Vuzor::CHash::Hash(property.str());
    bool found = false;
    const ContractIds ids = contracts(contract);
    for (auto it = ids.begin(); it != ids.end() && !found; ++it)
        if (Vuzor::CElement* element = m_kernel.GetElement(*it))
        {
            // Get demands a place for the owner; the result is not needed here.
            void* owner = nullptr;
            found = element->Get(key, value, Vuzor::GRAPH_NONE, owner);
        }
    m_kernel.PopFocus();
    return found;
}

void kUiFaceSceneGraph::setProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, bool v)
{
    setVuzorProperty(h, c, p, v);
}
void kUiFaceSceneGraph::setProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, long v)
{
    // Integers go to the runtime as 32 bits, so where long is wider a value beyond that range does
    // not survive.
    setVuzorProperty(h, c, p, static_cast<std::int32_t>(v));
}
void kUiFaceSceneGraph::setProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, float v)
{
    setVuzorProperty(h, c, p, v);
}
void kUiFaceSceneGraph::setProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p,
                                    const kString& v)
{
    setVuzorProperty(h, c, p, Vuzor::TString(v.c_str()));
}
bool kUiFaceSceneGraph::getProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, bool& v)
{
    return getVuzorProperty(h, c, p, v);
}
bool kUiFaceSceneGraph::getProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, long& v)
{
    // Read into the 32-bit type that setProperty writes, and copied only on success, so v keeps
    // its value when the property is absent.
    std::int32_t held = 0;
    if (!getVuzorProperty(h, c, p, held))
        return false;
    v = held;
    return true;
}
bool kUiFaceSceneGraph::getProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, float& v)
{
    return getVuzorProperty(h, c, p, v);
}
bool kUiFaceSceneGraph::getProperty(kUiFacePresentationHandle h, const kToken& c, const kToken& p, kString& v)
{
    Vuzor::TString held;
    if (!getVuzorProperty(h, c, p, held))
        return false;
    v = kString(held.c_str());
    return true;
}

// Events from the game into presentations.
void kUiFaceSceneGraph::fireInto(PresentationInfo& slot, const char* eventClass, const char* name)
{
    // The result is the event's id, and nothing is fired when it is null. eventClass is null when
    // the caller is the fireEvent that takes a name alone.
    void* id = m_kernel.CreateEventTest(Vuzor::ID_NONE, name, eventClass, ~0ul);
    if (id)
        slot.presentation->FireEvent(id);
}

// An event for a presentation that is not active is dropped, not kept for its activation.
void kUiFaceSceneGraph::fireEvent(kUiFacePresentationHandle h, const kToken& eventClass, const kToken& name)
{
    if (PresentationInfo* slot = findActive(h))
        fireInto(*slot, eventClass.str(), name.str());
}

// Fires a separate event into each active presentation.
void kUiFaceSceneGraph::fireEvent(const kToken& eventClass, const kToken& name)
{
    if (m_activeCount <= 0)
        return;
    for (PresentationInfo* slot : m_presentations)
        if (slot->active && slot->presentation)
            fireInto(*slot, eventClass.str(), name.str());
}

void kUiFaceSceneGraph::fireEvent(const kToken& name)
{
    if (m_activeCount <= 0)
        return;
    for (PresentationInfo* slot : m_presentations)
        if (slot->active && slot->presentation)
            fireInto(*slot, nullptr, name.str());
}

// Events from presentations to the game.
void kUiFaceSceneGraph::listen(Vuzor::CPresentation* presentation, const kToken& name, bool on)
{
    // Serves both directions: on starts listening for the name, off stops it. A presentation
    // without a registrar is left alone.
    Vuzor::CEventRegistrar* registrar = presentation->GetEventRegistrar();
    if (!registrar)
        return;
    const Vuzor::TString text(name.str());
    // The registrar keeps every registration it is given: a presentation
    // activated again while it already listened (a screen coming back to
    // the top) would hand each event to the game once more each time.
    registrar->Unregister(Vuzor::ID_NONE, text, &m_eventTrigger, 0);
    if (on)
        registrar->Register(Vuzor::ID_NONE, text, &m_eventTrigger, 0);
}

// Looks by name alone, whatever presentation the entry is for. This is what limits a name to one
// callback across all presentations.
kUiFaceEventCallback* kUiFaceSceneGraph::findCallback(const kToken& name) const
{
    for (const EventInfo& e : m_events)
        if (e.name == name)
            return e.callback;
    return nullptr;
}

// The presentation need not be active yet: the entry is kept, and OnPresentationEvent starts the
// listening at its activation. The callback is held as a plain pointer, so it must live until the
// name is unregistered or the presentation released. A name already taken is ignored, even when it
// was registered for another handle.
void kUiFaceSceneGraph::registerToReceiveEvent(kUiFacePresentationHandle h, const kToken& name,
                                               kUiFaceEventCallback* callback)
{
    if (findCallback(name))
        return;
    m_events.add(EventInfo{name, callback, h});
    if (PresentationInfo* slot = findActive(h))
        listen(slot->presentation, name, true);
}

void kUiFaceSceneGraph::registerToReceiveEvent(const kToken& name, kUiFaceEventCallback* callback)
{
    if (findCallback(name))
        return;
    // Handle -1 stands for any presentation, also those loaded later. Such an entry outlasts
    // unloading and goes only through unregisterToReceiveEvent.
    m_events.add(EventInfo{name, callback, -1});
    for (PresentationInfo* slot : m_presentations)
        if (slot->active && slot->presentation)
            listen(slot->presentation, name, true);
}

void kUiFaceSceneGraph::unregisterToReceiveEvent(const kToken& name)
{
    for (std::int32_t i = 0; i < m_events.getCount(); ++i)
        if (m_events[i].name == name)
        {
            // A copy, so that the entry's name and handle do not depend on m_events while the
            // registrars are called.
            const EventInfo entry = m_events[i];
            // Only active presentations are told; an inactive one stopped listening at its
            // deactivation and will not find the name when it is activated again.
            for (std::int32_t h = 0; h < m_presentations.getCount(); ++h)
                if (PresentationInfo* slot = findActive(h))
                    if (entry.handle < 0 || entry.handle == h)
                        listen(slot->presentation, name, false);
            m_events.remove(m_events.begin() + i);
            // A name has at most one entry, so the search can end here; going on would also use an
            // index shifted by the removal.
            return;
        }
}

// The kernel takes a plain function; user is the face that initialise registered with it.
void kUiFaceSceneGraph::Static_PresentationEvent(Vuzor::CKernel::ENotifyType type,
                                                 Vuzor::CPresentation* presentation, void* user)
{
    static_cast<kUiFaceSceneGraph*>(user)->OnPresentationEvent(type, presentation);
}

// Keeps the registrars in step with the activation state. The same notice covers both directions,
// and IsActive decides whether the names are listened for or dropped.
void kUiFaceSceneGraph::OnPresentationEvent(Vuzor::CKernel::ENotifyType type, Vuzor::CPresentation* presentation)
{
    if (type != Vuzor::CKernel::NOTIFY_ACTIVATED || !presentation)
        return;
    // Stays -1 for a presentation that is in no slot; then only the entries made for any
    // presentation apply.
    kUiFacePresentationHandle handle = -1;
    for (std::int32_t h = 0; h < m_presentations.getCount(); ++h)
        if (m_presentations[h]->presentation == presentation)
            handle = h;
    for (const EventInfo& e : m_events)
        if (e.handle < 0 || e.handle == handle)
            listen(presentation, e.name, presentation->IsActive());
}

bool kUiFaceSceneGraph::Static_HandleEvent(void* const& eventId, void* user, long)
{
    return static_cast<kUiFaceSceneGraph*>(user)->HandleEvent(eventId);
}

// Finds the event's element, looks up the callback by the event's name and calls it at once.
// Returns true only when a callback received the event. The sender is not checked here, because
// listen registers the trigger just with the presentations an entry is meant for.
bool kUiFaceSceneGraph::HandleEvent(void* const& eventId)
{
    Vuzor::CElement* element = m_kernel.GetElement(eventId);
    if (!element)
        return false;
    // The event objects live on the stack for this one call, so a callback must copy what it needs
    // and not keep the event.
    kUiFaceEventImpl impl(element);
    kUiFaceEventCallback* callback = findCallback(kToken(impl.getEventName().c_str()));
    if (!callback)
        return false;
    kUiFaceEvent event(&impl);
    callback->onEvent(event);
    return true;
}

// The event as callbacks read it.
kString kUiFaceEventImpl::getEventName() const
{
    return kString(Vuzor::CEventFacade::GetEventName(*m_pElement).c_str());
}

// Reads an attribute of the event's element by the hash of its name. The element must not be null,
// which HandleEvent has checked before making the object.
template <class T> bool kUiFaceEventImpl::getElementProperty(const kToken& name, T& value) const
{
    void* owner = nullptr;
    return m_pElement->Get(Vuzor::CHash::Hash(name.str()), value, Vuzor::GRAPH_NONE, owner);
}

bool kUiFaceEventImpl::getProperty(const kToken& name, long& value) const
{
    // The runtime holds 32-bit integers, so the value is read as one and widened. The caller's
    // value is written only when the property is there.
    std::int32_t held = 0;
    if (!getElementProperty(name, held))
        return false;
    value = held;
    return true;
}

bool kUiFaceEventImpl::getProperty(const kToken& name, kString& value) const
{
    Vuzor::TString held;
    if (!getElementProperty(name, held))
        return false;
    value = kString(held.c_str());
    return true;
}

// Appends without looking for an earlier entry of the name, and find returns the first: after
// setting a name to 1 and then to 2, it gives 1. Returning the object lets calls be chained.
kUiFaceEventValues& kUiFaceEventValues::set(const kToken& name, const kUiFaceValue& value)
{
    m_properties.add(tProperty{name, value});
    return *this;
}

// The pointer goes into m_properties, so it should be used before the next set, which may move the
// entries. Null when the name was not set.
const kUiFaceValue* kUiFaceEventValues::find(const kToken& name) const
{
    for (const tProperty& p : m_properties)
        if (p.name == name)
            return &p.value;
    return nullptr;
}
