#include "engine/GuiSystem/kGuiSystem.h"

#include <cstdio>

#include "engine/FileSystem/kFileSystem.h"

kGuiSystem::~kGuiSystem()
{
    for (kGuiText* t : m_texts)
        delete t;
    m_texts.clear();
    for (tPresentation* p : m_presentations)
        delete p;
    m_presentations.clear();
}

bool kGuiSystem::initialise(const kTokenPath& fontNif, const kTokenPath& fontXml)
{
    if (fontNif.isEmpty() || fontXml.isEmpty())
        return false;
    m_fontNif = fontNif;
    m_fontXml = fontXml;
    return true;
}

void kGuiSystem::tick(float) {}

kGuiText* kGuiSystem::createText()
{
    kGuiText* text = new (getHeap()) kGuiText();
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
    m_texts.del(text);
    delete text;
}

kUiFacePresentationHandle kGuiSystem::startLoadPresentationAsynchronous(const kTokenPath& path)
{
    if (path.isEmpty() || !path.hasExtension() || path.getExtension() != "BNI")
        return -1;
    tPresentation* presentation = new (getHeap()) tPresentation();
    if (!presentation)
        return -1;
    presentation->handle = m_nextHandle++;
    presentation->path = path;
    if (!m_presentations.add(presentation))
    {
        delete presentation;
        return -1;
    }
    return presentation->handle;
}

kGuiSystem::tPresentation* kGuiSystem::find(kUiFacePresentationHandle handle) const
{
    for (tPresentation* p : m_presentations)
        if (p->handle == handle)
            return p;
    return nullptr;
}

bool kGuiSystem::isPresentationLoaded(kUiFacePresentationHandle handle) const
{
    // The file is looked for when the load finishes; there is nothing to
    // wait for before.
    return find(handle) != nullptr;
}

bool kGuiSystem::finishLoadPresentationAsynchronous(kUiFacePresentationHandle handle)
{
    tPresentation* presentation = find(handle);
    if (!presentation)
        return false;
    kFileSystem* files = kFileSystem::get();
    if (!files || !files->exists(presentation->path))
    {
        std::fprintf(stderr, "%s: presentation cannot be read\n", presentation->path.asString().c_str());
        unloadPresentation(handle);
        return false;
    }
    presentation->loaded = true;
    return true;
}

void kGuiSystem::activatePresentation(kUiFacePresentationHandle handle)
{
    if (tPresentation* presentation = find(handle))
        presentation->active = presentation->loaded;
}

bool kGuiSystem::isPresentationActive(kUiFacePresentationHandle handle) const
{
    const tPresentation* presentation = find(handle);
    return presentation && presentation->active;
}

void kGuiSystem::unloadPresentation(kUiFacePresentationHandle handle)
{
    for (std::int32_t i = m_registrations.getCount() - 1; i >= 0; --i)
        if (m_registrations[i].handle == handle)
            m_registrations.remove(m_registrations.begin() + i);
    for (std::int32_t i = 0; i < m_presentations.getCount(); ++i)
        if (m_presentations[i]->handle == handle)
        {
            delete m_presentations[i];
            m_presentations.remove(m_presentations.begin() + i);
            return;
        }
}

void kGuiSystem::fireEvent(kUiFacePresentationHandle handle, const kToken& contract, const kToken& event)
{
    tPresentation* presentation = find(handle);
    if (presentation && presentation->active)
        presentation->received.add(tReceived{true, contract, event, kString()});
}

void kGuiSystem::set(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                     const kUiFaceValue& value, const kString& text)
{
    tPresentation* presentation = find(handle);
    if (!presentation || !presentation->active)
        return;
    presentation->received.add(tReceived{false, contract, property, text});
    for (tProperty& p : presentation->properties)
        if (p.contract == contract && p.name == property)
        {
            p.value = value;
            return;
        }
    presentation->properties.add(tProperty{contract, property, value});
}

void kGuiSystem::setProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                             bool value)
{
    set(handle, contract, property, kUiFaceValue::of(value), kString(value ? "true" : "false"));
}

void kGuiSystem::setProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                             long value)
{
    kString text;
    text.printf("%ld", value);
    set(handle, contract, property, kUiFaceValue::of(value), text);
}

void kGuiSystem::setProperty(kUiFacePresentationHandle handle, const kToken& contract, const kToken& property,
                             const kString& value)
{
    set(handle, contract, property, kUiFaceValue::of(value), value);
}

const kUiFaceValue* kGuiSystem::getValue(kUiFacePresentationHandle handle, const kToken& contract,
                                         const kToken& property) const
{
    const tPresentation* presentation = find(handle);
    if (!presentation || !presentation->active)
        return nullptr;
    for (const tProperty& p : presentation->properties)
        if (p.contract == contract && p.name == property)
            return &p.value;
    return nullptr;
}

void kGuiSystem::registerToReceiveEvent(kUiFacePresentationHandle handle, const kToken& event,
                                        kUiFaceEventCallback* callback)
{
    if (!callback || isRegistered(event))
        return;
    m_registrations.add(tRegistration{event, handle, callback});
}

void kGuiSystem::unregisterToReceiveEvent(const kToken& event)
{
    for (std::int32_t i = 0; i < m_registrations.getCount(); ++i)
        if (m_registrations[i].event == event)
        {
            m_registrations.remove(m_registrations.begin() + i);
            return;
        }
}

bool kGuiSystem::isRegistered(const kToken& event) const
{
    for (const tRegistration& r : m_registrations)
        if (r.event == event)
            return true;
    return false;
}

bool kGuiSystem::raiseEvent(kUiFacePresentationHandle handle, const kUiFaceEventABC& event)
{
    if (!isPresentationActive(handle))
        return false;
    const kToken name(event.getEventName());
    for (const tRegistration& r : m_registrations)
        if (r.event == name)
        {
            r.callback->onEvent(event);
            return true;
        }
    return false;
}

const ktArray<kGuiSystem::tReceived>* kGuiSystem::getReceived(kUiFacePresentationHandle handle) const
{
    const tPresentation* presentation = find(handle);
    return presentation ? &presentation->received : nullptr;
}

kUiFaceEvent& kUiFaceEvent::set(const kToken& name, const kUiFaceValue& value)
{
    m_properties.add(tProperty{name, value});
    return *this;
}

const kUiFaceValue* kUiFaceEvent::find(const kToken& name) const
{
    for (const tProperty& p : m_properties)
        if (p.name == name)
            return &p.value;
    return nullptr;
}
