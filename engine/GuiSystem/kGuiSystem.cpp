/*
 * Connects the game's GUI calls to a UI runtime face and owns the texts drawn directly by the
 * engine. Presentation calls go by handle to the face and do nothing, or report failure, while
 * there is none. Beside the face runs a log per presentation: starting a load opens it, events and
 * properties sent to an active presentation fill it, and a failed load, an unload or the face's
 * shutdown drops it. In the other direction, raiseEvent() carries an event from a presentation to
 * the callback registered for its name.
 */
#include "engine/GuiSystem/kGuiSystem.h"

#include <cstdio>

#include "engine/MemorySystem/kMemorySystem.h"
#include "ui/fonts/VZFonts_TextTranslator.h"
#include "ui/kernel/VZKernel_Memory.h"

namespace
{
// The UI runtime's memory: the engine's default heap, 16-byte aligned.
class kUiFaceHeap : public Vuzor::IMemoryHeap
{
public:
    void* Allocate(long size, const char*, const char* file, const char*, long line) override
    {
        // The heap is looked up on every request. A size of 0 asks for 1 byte, so an empty request
        // still gets a block of its own; a negative size gets null instead of turning into a huge
        // std::size_t.
        kABCHeap* heap = kMemorySystem::get().getDefaultHeap();
        if (!heap || size < 0)
            return nullptr;
        return kMemorySystem::get().malloc(static_cast<std::size_t>(size > 0 ? size : 1), 16, heap, file,
                                           static_cast<int>(line));
    }
    void Free(void* block) override
    {
        if (block)
            kMemorySystem::get().free(block);
    }
};
// Static, because the runtime is handed its address and may use it beyond the life of a
// kGuiSystem.
kUiFaceHeap s_uiFaceHeap;
} // namespace

kGuiSystem::kGuiSystem()
{
    // Must come before recreateUiFace(), so that the face's runtime allocations already find this
    // heap.
    Vuzor::CMemoryPoolManager::SetHeap(&s_uiFaceHeap);
}

kGuiSystem::~kGuiSystem()
{
    // The translator is runtime-wide state, not part of the face, so deleting the face would leave
    // it installed with its context.
    Vuzor::SetTextTranslator(nullptr, nullptr);
    shutdownUiFace();
    // Deletes directly: destroyText() would change m_texts during the walk.
    for (kGuiText* t : m_texts)
        delete t;
    m_texts.clear();
    for (tLog* log : m_logs)
        delete log;
    m_logs.clear();
}

bool kGuiSystem::initialise(const kTokenPath& fontNif, const kTokenPath& fontXml)
{
    if (fontNif.isEmpty() || fontXml.isEmpty())
        return false;
    m_fontNif = fontNif;
    m_fontXml = fontXml;
    // Without its default font the GUI cannot show a text: start-up fails.
    if (!m_font.load(fontNif, fontXml))
        return false;
    return recreateUiFace();
}

bool kGuiSystem::recreateUiFace()
{
    // An existing face is kept, so replacing it takes shutdownUiFace() first.
    if (m_face)
        return true;
    m_face = new (getHeap()) kUiFaceSceneGraph();
    return m_face && m_face->initialise();
}

void kGuiSystem::shutdownUiFace()
{
    // The logs are keyed by handles this face issued, so they go with it. Texts do not depend on
    // the face and stay.
    delete m_face;
    m_face = nullptr;
    for (tLog* log : m_logs)
        delete log;
    m_logs.clear();
}

void kGuiSystem::tick(float seconds)
{
    if (m_face)
        m_face->tick(seconds);
}

void kGuiSystem::renderUiFace()
{
    if (m_face)
        m_face->render();
}

void kGuiSystem::setTextTranslator(tTextTranslator translator, void* context)
{
    // Translator and context must stay valid until another call replaces them or the destructor
    // clears them.
    Vuzor::SetTextTranslator(translator, context);
}

void kGuiSystem::render()
{
    for (kGuiText* text : m_texts)
        text->render();
}

kGuiText* kGuiSystem::createText()
{
    return createText(m_font);
}

kGuiText* kGuiSystem::createText(const kGuiFont& font)
{
    kGuiText* text = new (getHeap()) kGuiText(font);
    // A text that is not in the list would be neither rendered nor deleted at shutdown, so it is
    // given up and the caller gets null.
    if (text && !m_texts.add(text))
    {
        delete text;
        return nullptr;
    }
    return text;
}

void kGuiSystem::destroyText(kGuiText* text)
{
    if (!text)
        return;
    // Unlisted before deletion, so render() and the destructor cannot reach a dead text.
    m_texts.del(text);
    delete text;
}

kUiFacePresentationHandle kGuiSystem::startLoadPresentationAsynchronous(const kTokenPath& path)
{
    // Without a face the handle is -1; negative handles get no log.
    const kUiFacePresentationHandle handle = m_face ? m_face->startLoadPresentationAsynchronous(path) : -1;
    if (handle >= 0)
    {
        // A handle that already has a log restarts it empty, which keeps one log per handle. If a
        // new log cannot be allocated, the load still goes on, only unrecorded.
        if (tLog* log = findLog(handle))
            log->received.clear();
        else if (tLog* fresh = new (getHeap()) tLog())
        {
            fresh->handle = handle;
            m_logs.add(fresh);
        }
    }
    return handle;
}

bool kGuiSystem::isPresentationLoaded(kUiFacePresentationHandle handle) const
{
    return m_face && m_face->isPresentationLoaded(handle);
}

bool kGuiSystem::finishLoadPresentationAsynchronous(kUiFacePresentationHandle handle)
{
    const bool loaded = m_face && m_face->finishLoadPresentationAsynchronous(handle);
    if (!loaded)
        if (tLog* log = findLog(handle))
        {
            m_logs.del(log);
            delete log;
        }
    return loaded;
}

void kGuiSystem::activatePresentation(kUiFacePresentationHandle handle)
{
    if (m_face)
        m_face->activatePresentation(handle);
}

bool kGuiSystem::isPresentationActive(kUiFacePresentationHandle handle) const
{
    return m_face && m_face->isPresentationActive(handle);
}

void kGuiSystem::unloadPresentation(kUiFacePresentationHandle handle)
{
    if (m_face)
        m_face->unloadPresentation(handle);
    if (tLog* log = findLog(handle))
    {
        m_logs.del(log);
        delete log;
    }
}

kGuiSystem::tLog* kGuiSystem::findLog(kUiFacePresentationHandle handle) const
{
    for (tLog* log : m_logs)
        if (log->handle == handle)
            return log;
    return nullptr;
}

void kGuiSystem::note(kUiFacePresentationHandle handle, const tReceived& received)
{
    // Only the record is skipped for an inactive presentation; the callers forward to the face
    // regardless.
    tLog* log = findLog(handle);
    if (!log || !isPresentationActive(handle))
        return;
    // Screens set some properties every frame: the log keeps the newest
    // entries only, so an open screen does not grow it for ever.
    if (log->received.getCount() >= RECEIVED_LOG_SIZE)
        log->received.remove(log->received.begin());
    log->received.add(received);
}

void kGuiSystem::fireEvent(kUiFacePresentationHandle handle, const kToken& contract, const kToken& event)
{
    // The leading true marks an event, false a property; an event has no value text. Noting comes
    // before forwarding, so anything logged as a result of the call lands after its cause.
    note(handle, tReceived{true, contract, event, kString()});
    if (m_face)
        m_face->fireEvent(handle, contract, event);
}

void kGuiSystem::setProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                             bool value)
{
    // Values are logged as text while the face gets the typed value: the bool true and the string
    // "true" leave equal entries.
    note(handle, tReceived{false, contract, property, kString(value ? "true" : "false")});
    if (m_face)
        m_face->setProperty(handle, contract, property, value);
}

void kGuiSystem::setProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                             long value)
{
    kString text;
    text.printf("%ld", value);
    note(handle, tReceived{false, contract, property, text});
    if (m_face)
        m_face->setProperty(handle, contract, property, value);
}

void kGuiSystem::setProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                             const kString& value)
{
    note(handle, tReceived{false, contract, property, value});
    if (m_face)
        m_face->setProperty(handle, contract, property, value);
}

void kGuiSystem::registerToReceiveEvent(kUiFacePresentationHandle handle, const kToken& event,
                                        kUiFaceEventCallback* callback)
{
    if (callback && m_face)
        m_face->registerToReceiveEvent(handle, event, callback);
}

void kGuiSystem::unregisterToReceiveEvent(const kToken& event)
{
    if (m_face)
        m_face->unregisterToReceiveEvent(event);
}

bool kGuiSystem::isRegistered(const kToken& event) const
{
    return m_face && m_face->findCallback(event);
}

bool kGuiSystem::raiseEvent(kUiFacePresentationHandle handle, const kUiFaceEventABC& event)
{
    if (!isPresentationActive(handle))
        return false;
    // An active presentation implies a face, so m_face needs no test here. The lookup uses the
    // event name alone, not the handle.
    kUiFaceEventCallback* callback = m_face->findCallback(kToken(event.getEventName()));
    if (!callback)
        return false;
    callback->onEvent(event);
    return true;
}

const ktArray<kGuiSystem::tReceived>* kGuiSystem::getReceived(kUiFacePresentationHandle handle) const
{
    // The array belongs to the log: the pointer dies when the presentation is unloaded, its load
    // fails or the face is shut down.
    const tLog* log = findLog(handle);
    return log ? &log->received : nullptr;
}
