/*
 * Keeps one shared element per actor path and per pair of prop path and default animation, and
 * drives the animation instances from its own clock. The load calls go through shareElement, which
 * looks in the matching map first and builds and enters an element only when none is there.
 * onElementRemove takes elements out of the maps again, so a later load builds a new one.
 * Transcribing saves and restores both maps, and may leave keys without an element, which the next
 * load of that key fills.
 */
#include "engine/AnimationSystem/kAnimationSystem_Component.h"

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_TYPEINFO(kAnimationComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(kAnimationComponent, kWorldComponent)

kWorldComponent* kAnimationSystem::createWorldComponent(kWorld& world)
{
    return new (getHeap()) kAnimationComponent(world);
}

kABCWorldableSystem* kAnimationComponent::getParentSystem() const
{
    return kAnimationSystem::get();
}

kABCRenderer* kAnimationComponent::getRenderer() const
{
    // A renderer set on this component takes precedence over the global one.
    return m_renderer ? m_renderer : kRenderer::get();
}

kActorElement* kAnimationComponent::loadActorElement(const kTokenPath& path)
{
    if (path.isEmpty())
        return nullptr;
    const kAnimationTemplate tmpl(path);
    return loadActorElement(tmpl);
}

namespace
{
// The element shared under key (when keyed), else a new one from make,
// which is kept under key. An entry read from an archive without its
// element (a reference of 0) is no element to share: the new one fills it.
template <class MAP, class KEY, class MAKE> auto shareElement(MAP& map, const KEY& key, bool keyed, MAKE make)
{
    if (keyed)
    {
        auto shared = map.find(key);
        if (shared != map.end() && shared->data())
            return shared->data();
    }
    // The new element enters the map only after make returns, so a lookup of the same key during
    // loading does not find it.
    auto* element = make();
    // A null result is not entered, so the next call with this key tries again.
    if (!element || !keyed)
        return element;
    // Looked up again because make has run loading code since the first lookup, and no iterator is
    // held across it.
    auto entry = map.find(key);
    if (entry != map.end())
        entry->data() = element;
    else
        map.insert(key, element);
    return element;
}
} // namespace

// Only the template's path decides sharing: a second template with the same path gets the existing
// element and is not loaded. A template without a path gets a new element on every call.
kActorElement* kAnimationComponent::loadActorElement(const kAnimationTemplate& tmpl)
{
    const kTokenPath& path = tmpl.getPath();
    return shareElement(m_actorMap, path, !path.isEmpty(),
                        [&]() -> kActorElement*
                        {
                            // An element is owned by its world's database; a
                            // component read from a file that names no world
                            // for it has none, and makes no element to lose.
                            if (!getWorld())
                                return nullptr;
                            kActorElement* element = new (getHeap()) kActorElement(*this);
                            if (element)
                                element->loadElement(tmpl);
                            return element;
                        });
}

kPropElement* kAnimationComponent::loadPropElement(const kTokenPath& path, const kToken& defaultAnimation)
{
    if (path.isEmpty())
        return nullptr;
    const kAnimationTemplate tmpl(path);
    return loadPropElement(tmpl, defaultAnimation);
}

kPropElement* kAnimationComponent::loadPropElement(const kAnimationTemplate& tmpl,
                                                   const kToken& defaultAnimation)
{
    // The default animation is part of the key, so one path with two different defaults gives two
    // elements.
    const kPropDefinition key{tmpl.getPath(), defaultAnimation};
    return shareElement(m_propMap, key, !key.path.isEmpty(),
                        [&]() -> kPropElement*
                        {
                            // An element is owned by its world's database; a
                            // component read from a file that names no world
                            // for it has none, and makes no element to lose.
                            if (!getWorld())
                                return nullptr;
                            kPropElement* element = new (getHeap()) kPropElement(*this);
                            if (element)
                                element->loadElement(tmpl, defaultAnimation);
                            return element;
                        });
}

void kAnimationComponent::tick(float seconds)
{
    // The clock moves first, so it already shows the new time while the base tick and the
    // instances run.
    m_clock += seconds;
    kWorldComponent::tick(seconds);
    // The next link is read after animate returns, so an instance must stay valid through its own
    // call. The cast relies on the tick list holding only animation instances.
    for (kInstance* instance = getTickList().getHead(); instance; instance = instance->m_activeLink.next)
        static_cast<kAnimationInstance*>(instance)->animate();
}

namespace
{
// Removes every entry naming the element: a map read from a file may name
// one element under several keys.
template <class MAP> void forgetElement(MAP& map, const kElement& element)
{
    // The search starts over after each removal, so no iterator is used once the map has changed.
    // An element under two keys takes three passes, the last finding nothing.
    for (bool found = true; found;)
    {
        found = false;
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it->data() == &element)
            {
                map.remove(it);
                found = true;
                break;
            }
    }
}
} // namespace

// Keeps the maps from handing out an element that is being removed. The element's kind picks the
// map to search, and other kinds are ignored.
void kAnimationComponent::onElementRemove(kElement& element)
{
    if (tessan_is_kind_of<kPropElement>(&element))
        forgetElement(m_propMap, element);
    else if (tessan_is_kind_of<kActorElement>(&element))
        forgetElement(m_actorMap, element);
}

namespace
{
void transcribePathText(kScribe& scribe, const char* name, kTokenPath& path)
{
    // An empty path is written as empty text, and empty text read back gives an empty path.
    kString text = path.isEmpty() ? kString() : path.asString('\\');
    scribe.transcribe(name, text);
    if (scribe.isReading())
        path = text.length() ? kTokenPath(text) : kTokenPath();
}

// "Count", then "Key" and "Data" per entry; each entry read is inserted.
template <class MAP, class KEY> void transcribeMap(kScribe& scribe, MAP& map, KEY transcribeKey)
{
    // When writing, this is the number of entries that follow; when reading, the stored number
    // replaces it, and zero or less reads no entries.
    std::int32_t count = static_cast<std::int32_t>(map.getCount());
    scribe.transcribe("Count", count);
    if (!scribe.isReading())
    {
        for (auto& entry : map)
        {
            // Key and element are copied to locals, because the transcribe calls take variables
            // they can also write to, and the map's own entries should not change while saving.
            auto key = entry.key();
            auto* element = entry.data();
            scribe.transcribeSection("Key", [&] { transcribeKey(key); });
            scribe.transcribeReference("Data", element);
        }
        return;
    }
    // Checking for failure on each round ends the loop early when the stored count is larger than
    // the data behind it.
    for (std::int32_t i = 0; i < count && !scribe.failed(); ++i)
    {
        std::remove_cvref_t<decltype(map.begin()->key())> key{};
        auto it = map.end();
        scribe.transcribeSection("Key", [&] { transcribeKey(key); });
        // A key that failed to read is not entered into the map.
        if (scribe.failed())
            return;
        // The entry is made with a null element first, so that the reference is read straight into
        // the map's own slot. A repeated key also goes through this insert.
        it = map.insert(key, nullptr);
        if (it == map.end())
            return;
        scribe.transcribeReference("Data", it->data());
    }
}
} // namespace

void kAnimationComponent::scribecall_transcribe(kScribe& scribe)
{
    kWorldComponent::scribecall_transcribe(scribe);
    const std::int32_t revision =
        scribe.transcribeRevision("kAnimationComponent", CURRENT_REVISION, CURRENT_REVISION);
    // With any other revision neither map is touched, so they keep what they held before the call.
    if (revision != CURRENT_REVISION)
        return;
    // The same calls serve reading and writing, so a change to the names or order here changes the
    // stored form in both directions.
    scribe.transcribeSection("ActorMap",
                             [&] {
                                 transcribeMap(scribe, m_actorMap,
                                               [&](kTokenPath& path)
                                               { transcribePathText(scribe, "Path", path); });
                             });
    scribe.transcribeSection("PropMap",
                             [&]
                             {
                                 // Path and default animation are both stored, since together they
                                 // form the key that loadPropElement looks up.
                                 transcribeMap(scribe, m_propMap,
                                               [&](kPropDefinition& key)
                                               {
                                                   transcribePathText(scribe, "Filename", key.path);
                                                   scribe.transcribe("DefaultAnimation", key.token);
                                               });
                             });
}
