/*
 * Turns an animation template into a model, clips and texture entries, and carries the element
 * through loading, archives and replication. bindTemplate decides the path: an in-memory template
 * is parsed at once, while a file is loaded first and parsed from onElementUpdateLoad.
 * parseTemplate fills the two maps, the asset hooks then load, poll and unload what it built, and
 * the destructor deletes it. writeReplication and kAnimationElementSeed::read are two halves of
 * one untagged format, so a change to the field order of one has to be made in the other.
 */
#include "engine/AnimationSystem/kAnimationSystem_Element.h"

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "platform/Log/plLog_Channel.h"

TESSAN_DEFINE_TYPEINFO(kAnimationElement, kElement)
TESSAN_DEFINE_FACTORY(kAnimationElement, kElement)

TESSAN_DEFINE_TYPEINFO(kActorElement, kAnimationElement)
TESSAN_DEFINE_FACTORY(kActorElement, kAnimationElement)

TESSAN_DEFINE_TYPEINFO(kPropElement, kAnimationElement)
TESSAN_DEFINE_FACTORY(kPropElement, kAnimationElement)

namespace
{
// Answers no when there is no file system or the path is empty, so parseTemplate handles a name
// left unset just like a file that is missing.
bool fileExists(const kTokenPath& path)
{
    kFileSystem* files = kFileSystem::get();
    return files && !path.isEmpty() && files->exists(path);
}

// The property bits of every new animated instance: visible, lit, shadow
// casting, 0x10 and occlusion culling.
constexpr std::uint32_t NEW_INSTANCE_PROPERTIES = 0x1001E;
} // namespace

// The maps hold bare pointers owned by the element, so clips and textures are deleted by hand
// after being unloaded. Called from a destructor, onAssetUnload runs this class's version,
// whatever a derived class might override.
kAnimationElement::~kAnimationElement()
{
    onAssetUnload();
    delete m_model;
    for (auto& entry : m_animations)
        delete entry.data();
    for (auto& entry : m_textures)
        delete entry.data();
}

// The template has to be stored before bindTemplate runs, because that reads its path. An element
// from an archive skips this method: its template is already filled when onPostLoad binds it.
void kAnimationElement::loadElement(const kAnimationTemplate& tmpl)
{
    m_template = tmpl;
    bindTemplate();
}

void kAnimationElement::bindTemplate()
{
    // An empty path marks an in-memory template. Its data is at hand, so the outcome is known now
    // and is written straight into the state flags.
    if (m_template.getPath().isEmpty())
    {
        setStateFlags(parseTemplate() ? ELEMENT_LOADED : LOAD_FAILED);
        return;
    }
    m_template.load();
    flagElementLoading();
}

kAnimation* kAnimationElement::getAnimation(const kToken& name) const
{
    auto it = m_animations.find(name);
    return it == m_animations.end() ? nullptr : it->data();
}

kTexture* kAnimationElement::getTexture(const kToken& name) const
{
    auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->data();
}

bool kAnimationElement::parseTemplate()
{
    const kAnimationTemplateData* d = m_template.getData();
    // A second call builds nothing: with data and a model it answers true, and without data it
    // answers false. This keeps a repeated load from replacing a model that is already in use.
    if (!d || m_model)
        return d && m_model;
    m_radius = d->m_radius;
    m_maxRing = d->m_maxRing;
    // A mesh file name is optional, but once given both files must exist. The check comes before
    // the model is made, so a refusal leaves m_model null and a later call can try again.
    if (!d->m_meshFilename.isEmpty())
    {
        if (!fileExists(d->m_modelFilename) || !fileExists(d->m_meshFilename))
            return false;
        m_model = new kModel(d->m_modelFilename, d->m_meshFilename);
    }
    else
    {
        if (!fileExists(d->m_modelFilename))
            return false;
        m_model = new kModel(d->m_modelFilename);
    }
    if (!m_model)
        return false;
    // A clip whose file is missing is left out and does not fail the element; getAnimation then
    // answers null for its name. Of two clips with the same name the first wins. The map takes
    // ownership on insertion, so a clip it did not take is deleted here.
    for (std::int32_t i = 0; i < d->getAnimationCount(); ++i)
    {
        kToken name;
        kTokenPath file;
        d->getAnimation(i, name, file);
        if (!m_animations.exists(name) && fileExists(file))
            if (kAnimation* clip = new kAnimation(file))
                if (m_animations.insert(name, clip) == m_animations.end())
                    delete clip;
    }
    // Restorations first: a swap of the same name then finds it taken.
    for (std::int32_t i = 0; i < d->getRestorationCount(); ++i)
    {
        kToken name, target;
        d->getRestoration(i, name, target);
        if (!m_textures.exists(name))
            if (kTexture* texture = new kTexture(target))
                if (m_textures.insert(name, texture) == m_textures.end())
                    delete texture;
    }
    // Unlike a restoration, which is made from a texture name alone, a swap needs its replacement
    // file and is left out when that is missing.
    for (std::int32_t i = 0; i < d->getSwapCount(); ++i)
    {
        kToken name, target;
        kTokenPath file;
        d->getSwap(i, name, target, file);
        if (!m_textures.exists(name) && fileExists(file))
            if (kTexture* texture = new kTexture(file, target))
                if (m_textures.insert(name, texture) == m_textures.end())
                    delete texture;
    }
    return true;
}

std::uint32_t kAnimationElement::onElementUpdateLoad()
{
    // bindTemplate has parsed an in-memory template already, so there is no file to wait for.
    if (m_template.getPath().isEmpty())
        return ELEMENT_LOADED;
    if (m_template.isFailed())
        return LOAD_FAILED;
    // Failure is asked for again after isLoaded, so one that shows up between the two questions is
    // answered in this call and not reported as still loading.
    if (!m_template.isLoaded())
        return m_template.isFailed() ? LOAD_FAILED : ELEMENT_LOADING;
    if (!parseTemplate())
        return LOAD_FAILED;
    // Only the path is kept: the definition now lives in the model, clips
    // and texture entries.
    m_template.unload();
    return ELEMENT_LOADED;
}

// Starts the loads without waiting for them. ASSETS_LOADING is the answer even with nothing to
// load; onAssetUpdateLoad finds out how it went.
std::uint32_t kAnimationElement::onAssetLoad()
{
    if (m_model)
        m_model->load();
    for (auto& entry : m_animations)
        entry.data()->load();
    for (auto& entry : m_textures)
        entry.data()->load();
    return ASSETS_LOADING;
}

// The items are polled in a fixed order: model, clips, textures. With a first clip still loading
// and a second one failed, the answer stays ASSETS_LOADING until the first is done, and only then
// becomes LOAD_FAILED.
std::uint32_t kAnimationElement::onAssetUpdateLoad()
{
    if (!m_model || m_model->isFailed())
        return LOAD_FAILED;
    if (!m_model->isLoaded())
        return m_model->isFailed() ? LOAD_FAILED : ASSETS_LOADING;
    for (auto& entry : m_animations)
    {
        kAnimation& clip = *entry.data();
        if (clip.isFailed())
            return LOAD_FAILED;
        if (!clip.isLoaded())
            return clip.isFailed() ? LOAD_FAILED : ASSETS_LOADING;
    }
    for (auto& entry : m_textures)
    {
        kTexture& texture = *entry.data();
        if (texture.isFailed())
            return LOAD_FAILED;
        if (!texture.isLoaded())
            return texture.isFailed() ? LOAD_FAILED : ASSETS_LOADING;
    }
    // Everything is loaded: each clip's maps against the model. A map that
    // names a track of another kind would leave that bone or group reading
    // nothing, without a word, so such a clip fails the element as a
    // damaged one does, and says why.
    for (auto& entry : m_animations)
    {
        kAnimation& clip = *entry.data();
        if (!clip.checkMaps(*m_model))
        {
            pl::logLine(pl::LogLevel::Error, "AnimationSystem", "clip refused: %s\n",
                        clip.getLoadMessage().c_str());
            return LOAD_FAILED;
        }
    }
    return ASSETS_LOADED;
}

// Drops the loaded contents but keeps the objects and their map entries. onAssetLoad can therefore
// load them again without the template, whose data is gone by then.
void kAnimationElement::onAssetUnload()
{
    if (m_model)
        m_model->unload();
    for (auto& entry : m_animations)
        entry.data()->unload();
    for (auto& entry : m_textures)
        entry.data()->unload();
}

void kAnimationElement::scribecall_transcribe(kScribe& scribe)
{
    kElement::scribecall_transcribe(scribe);
    const std::int32_t revision =
        scribe.transcribeRevision("kAnimationElement", CURRENT_REVISION, MINIMUM_REVISION);
    // A revision outside 3 to 5 reads none of this part, and the fields keep their values.
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribeAnimation(scribe, revision);
}

void kAnimationElement::scribecall_onPostLoad(kScribe& scribe)
{
    kElement::scribecall_onPostLoad(scribe);
    onPostLoad(scribe);
}

// The fields differ by revision: 3 holds the template, MemoryGroup and Radius; 4 adds MaxRing; 5
// drops MemoryGroup. An archive of revision 3 leaves m_maxRing at its default until parseTemplate
// overwrites both radius and ring with the template's own values.
void kAnimationElement::transcribeAnimation(kScribe& scribe, std::int32_t revision)
{
    scribe.transcribe("AnimationTemplate", m_template);
    if (revision < 5)
    {
        // A heap name of the old archives; heaps are no longer chosen per element.
        kToken memoryGroup;
        scribe.transcribe("MemoryGroup", memoryGroup);
    }
    scribe.transcribe("Radius", m_radius);
    if (revision > 3)
        scribe.transcribe("MaxRing", m_maxRing);
}

void kAnimationElement::onPostLoad(kScribe&)
{
    bindTemplate();
}

namespace
{
void putString(kSink& sink, const kString& text)
{
    sink.put(text);
}

// A path travels as text with backslashes. An empty one becomes an empty string, which getPath
// turns back into an empty path.
void putPath(kSink& sink, const kTokenPath& path)
{
    putString(sink, path.isEmpty() ? kString() : path.asString('\\'));
}

template <class T, class PUT> void putArray(kSink& sink, const ktArray<T>& items, PUT put)
{
    // The sink takes its argument by reference, since the same call also reads, so the count needs
    // a variable of its own.
    std::int32_t count = items.getCount();
    sink.sink(count);
    for (const T& item : items)
        put(sink, item);
}

void putToken(kSink& sink, const kToken& token)
{
    putString(sink, kString(token.str()));
}

bool getString(kSink& sink, kString& out)
{
    return sink.get(out);
}

bool getPath(kSink& sink, kTokenPath& out)
{
    kString text;
    if (!sink.get(text))
        return false;
    out = text.length() ? kTokenPath(text) : kTokenPath();
    return true;
}

bool getToken(kSink& sink, kToken& out)
{
    kString text;
    if (!sink.get(text))
        return false;
    out = kToken(text.c_str());
    return true;
}

template <class T, class GET> bool getArray(kSink& sink, ktArray<T>& items, GET get)
{
    std::int32_t count = 0;
    // The count comes from the message and is checked before the array is sized by it. Every item
    // is a string with a 4-byte length in front, so 1000 items need at least 4000 bytes, even if
    // all are empty.
    if (!sink.sink(count) || count < 0 || !sink.checkCount(count, 4) || !items.setCount(count))
        return sink.markFailed();
    for (T& item : items)
        if (!get(sink, item))
            return false;
    return true;
}
} // namespace

bool kAnimationElement::writeReplication(kSink& sink, std::uint8_t kind, std::uint16_t id) const
{
    sink.sink(kind);
    sink.sink(id);
    putString(sink, kString("kAnimationSystem"));
    putPath(sink, m_template.getPath());
    const kAnimationTemplateData* d = m_template.getData();
    // Without a path the receiver has no file to load, so the template's data goes into the
    // message itself. If there is no data either, default values are written, because the reader
    // expects these fields after an empty path.
    if (m_template.getPath().isEmpty())
    {
        const kAnimationTemplateData empty;
        if (!d)
            d = &empty;
        putPath(sink, d->m_modelFilename);
        putPath(sink, d->m_meshFilename);
        float radius = d->m_radius;
        sink.sink(radius);
        // Names and files are parallel arrays, paired by index, and each is sent with its own
        // count.
        putArray(sink, d->m_animationNames, putToken);
        putArray(sink, d->m_animationFilenames, putPath);
        putArray(sink, d->m_restorationNames, putToken);
        putArray(sink, d->m_restorationTextures, putToken);
        putArray(sink, d->m_swapNames, putToken);
        putArray(sink, d->m_swapReplaceTextures, putToken);
        putArray(sink, d->m_swapWithTextures, putPath);
    }
    return true;
}

bool kAnimationElementSeed::read(kSink& sink)
{
    // The kind decides how the message ends, so an unknown one is refused before anything else is
    // read.
    if (!sink.sink(m_kind) ||
        (m_kind != kAnimationElement::ACTOR_MESSAGE && m_kind != kAnimationElement::PROP_MESSAGE))
        return false;
    kTokenPath path;
    if (!sink.sink(m_elementId) || !getString(sink, m_systemName) || !getPath(sink, path))
        return false;
    m_template.setPath(path);
    // Mirrors the branch in writeReplication, field by field. The data must be created first, as
    // the values are read directly into it.
    if (path.isEmpty())
    {
        kAnimationTemplateData* d = m_template.createData();
        if (!d || !getPath(sink, d->m_modelFilename) || !getPath(sink, d->m_meshFilename) ||
            !sink.sink(d->m_radius) || !getArray(sink, d->m_animationNames, getToken) ||
            !getArray(sink, d->m_animationFilenames, getPath) ||
            !getArray(sink, d->m_restorationNames, getToken) ||
            !getArray(sink, d->m_restorationTextures, getToken) ||
            !getArray(sink, d->m_swapNames, getToken) ||
            !getArray(sink, d->m_swapReplaceTextures, getToken) ||
            !getArray(sink, d->m_swapWithTextures, getPath))
            return false;
    }
    if (m_kind == kAnimationElement::PROP_MESSAGE && !getToken(sink, m_defaultAnimation))
        return false;
    return sink.isGood();
}

// ---------------------------------------------------------------------------

kInstance* kActorElement::createInstance(const kTransform& transform)
{
    // An instance made before the template is parsed starts with the radius the element has at
    // that time. Its first tick after activation submits the parsed one.
    return admit(new (getHeap()) kActorInstance(*this, transform, m_radius, NEW_INSTANCE_PROPERTIES));
}

bool kActorElement::generateReplicationMessage(kSink& sink, std::uint16_t id) const
{
    return writeReplication(sink, ACTOR_MESSAGE, id);
}

void kActorElement::scribecall_transcribe(kScribe& scribe)
{
    kAnimationElement::scribecall_transcribe(scribe);
    scribe.transcribeRevision("kActorElement", CURRENT_REVISION, CURRENT_REVISION);
}

// A static inside a function is built on first use, so other static objects can ask for the name
// during start-up whatever the order of initialisation.
const kToken& kPropElement::DEFAULT_ANIMATION()
{
    static const kToken name("Default");
    return name;
}

void kPropElement::loadElement(const kAnimationTemplate& tmpl, const kToken& defaultAnimation)
{
    // Set before the base call, which can mark an in-memory element as loaded right away; a prop
    // reads this name as soon as it is activated.
    m_defaultAnimation = defaultAnimation;
    kAnimationElement::loadElement(tmpl);
}

kInstance* kPropElement::createInstance(const kTransform& transform)
{
    return admit(new (getHeap()) kPropInstance(*this, transform, m_radius, NEW_INSTANCE_PROPERTIES));
}

bool kPropElement::generateReplicationMessage(kSink& sink, std::uint16_t id) const
{
    writeReplication(sink, PROP_MESSAGE, id);
    // The name follows the shared body, where the seed looks for it once the template has been
    // read.
    putToken(sink, m_defaultAnimation);
    return true;
}

void kPropElement::scribecall_transcribe(kScribe& scribe)
{
    kAnimationElement::scribecall_transcribe(scribe);
    const std::int32_t revision =
        scribe.transcribeRevision("kPropElement", CURRENT_REVISION, CURRENT_REVISION);
    if (revision == CURRENT_REVISION)
        scribe.transcribe("DefaultAnimation", m_defaultAnimation);
}
