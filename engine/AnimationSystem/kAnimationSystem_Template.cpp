/*
 * Fills a kAnimationTemplateData from an XML document or an archive and manages its lifetime. A
 * template with a path gets its data from that file: load starts the request, isLoaded is then
 * polled and parses the document once it has arrived, and unload gives both back;
 * loadSynchronously does the same work in one call. A template without a path carries its data
 * inline, and only then does the archive hold the data as well. Both ways end in the same parallel
 * arrays, where one index must name the same entry in each array of a group.
 */
#include "engine/AnimationSystem/kAnimationSystem_Template.h"

#include <cstdlib>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kAnimationTemplate)
TESSAN_DEFINE_ROOT_FACTORY(kAnimationTemplate)

TESSAN_DEFINE_ROOT_TYPEINFO(kAnimationTemplateData)
TESSAN_DEFINE_ROOT_FACTORY(kAnimationTemplateData)

// ---------------------------------------------------------------------------
// kAnimationTemplateData

void kAnimationTemplateData::addAnimation(const kToken& name, const kTokenPath& file)
{
    // Each add function appends one entry to every array of its group, which keeps the indexes
    // matched; the counts are taken from the name arrays.
    m_animationNames.add(name);
    m_animationFilenames.add(file);
}

void kAnimationTemplateData::getAnimation(std::int32_t index, kToken& name, kTokenPath& file) const
{
    name = m_animationNames[index];
    file = m_animationFilenames[index];
}

void kAnimationTemplateData::addTextureRestoration(const kToken& name, const kToken& restore)
{
    m_restorationNames.add(name);
    m_restorationTextures.add(restore);
}

void kAnimationTemplateData::getRestoration(std::int32_t index, kToken& name, kToken& restore) const
{
    name = m_restorationNames[index];
    restore = m_restorationTextures[index];
}

void kAnimationTemplateData::addTextureSwap(const kToken& name, const kToken& replace, const kTokenPath& file)
{
    m_swapNames.add(name);
    m_swapReplaceTextures.add(replace);
    m_swapWithTextures.add(file);
}

void kAnimationTemplateData::getSwap(std::int32_t index, kToken& name, kToken& replace,
                                     kTokenPath& file) const
{
    name = m_swapNames[index];
    replace = m_swapReplaceTextures[index];
    file = m_swapWithTextures[index];
}

void kAnimationTemplateData::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision =
        scribe.transcribeRevision("kAnimationTemplateData", CURRENT_REVISION, MINIMUM_REVISION);
    // A revision outside the supported range transcribes no fields, so the members keep the values
    // they had.
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribe(scribe, revision);
}

namespace
{
// Paths stored as plain strings by the first two revisions.
void transcribeStringPath(kScribe& scribe, const char* name, kTokenPath& path)
{
    kString text = path.asString();
    scribe.transcribe(name, text);
    // transcribe serves both directions; when writing, the path is the source and must stay
    // untouched.
    if (scribe.isReading())
        path = text.isEmpty() ? kTokenPath() : kTokenPath(text);
}

// The same conversion for whole arrays, with T the element type the old revisions stored: kString
// for the animation files and kToken for the swap textures.
template <class T>
void transcribeConvertedPaths(kScribe& scribe, const char* name, ktArray<kTokenPath>& paths)
{
    ktArray<T> old;
    for (const kTokenPath& p : paths)
        old.add(T(p.asString()));
    scribe.transcribe(name, old);
    if (scribe.isReading())
    {
        // The array is rebuilt from what was read, so entries held before do not remain in front
        // of the new ones.
        paths.clear();
        for (const T& o : old)
            paths.add(kTokenPath(o));
    }
}
} // namespace

void kAnimationTemplateData::transcribe(kScribe& scribe, std::int32_t revision)
{
    if (revision >= 3)
    {
        scribe.transcribe("ModelFilename", m_modelFilename);
        scribe.transcribe("MeshFilename", m_meshFilename);
    }
    else
    {
        transcribeStringPath(scribe, "ModelFilename", m_modelFilename);
        transcribeStringPath(scribe, "MeshFilename", m_meshFilename);
    }
    scribe.transcribe("Radius", m_radius);
    scribe.transcribe("AnimationNames", m_animationNames);
    if (revision >= 3)
        scribe.transcribe("AnimationFilenames", m_animationFilenames);
    else
        transcribeConvertedPaths<kString>(scribe, "AnimationFilenames", m_animationFilenames);
    scribe.transcribe("RestorationNames", m_restorationNames);
    scribe.transcribe("RestorationTextures", m_restorationTextures);
    scribe.transcribe("SwapNames", m_swapNames);
    scribe.transcribe("SwapReplaceTextures", m_swapReplaceTextures);
    if (revision >= 3)
        scribe.transcribe("SwapWithTextures", m_swapWithTextures);
    else
        transcribeConvertedPaths<kToken>(scribe, "SwapWithTextures", m_swapWithTextures);
    // Revision 1 has no ring, so reading it leaves m_maxRing at its present value, 0 in a new
    // object.
    if (revision >= 2)
        scribe.transcribe("MaxRing", m_maxRing);
    // The element walks the names and indexes the other arrays by them.
    const char* record = "kAnimationTemplateData";
    const bool same = scribe.checkSameCount(record, "AnimationNames", m_animationNames.getCount(),
                                            "AnimationFilenames", m_animationFilenames.getCount()) &&
                      scribe.checkSameCount(record, "RestorationNames", m_restorationNames.getCount(),
                                            "RestorationTextures", m_restorationTextures.getCount()) &&
                      scribe.checkSameCount(record, "SwapNames", m_swapNames.getCount(),
                                            "SwapReplaceTextures", m_swapReplaceTextures.getCount()) &&
                      scribe.checkSameCount(record, "SwapNames", m_swapNames.getCount(), "SwapWithTextures",
                                            m_swapWithTextures.getCount());
    // Emptying the three name arrays brings all three counts to 0, so a loop over them cannot
    // index a shorter partner array. One mismatch drops all three groups: 4 names with 3 files
    // also clears the restorations and swaps.
    if (!same)
        for (auto* names : {&m_animationNames, &m_restorationNames, &m_swapNames})
            names->clear();
}

// ---------------------------------------------------------------------------
// kAnimationTemplate

kAnimationTemplate::~kAnimationTemplate()
{
    // With no path the data is inline and there is no document to give back; otherwise unload
    // returns the document too.
    if (m_path.isEmpty())
        destroyData();
    else
        unload();
}

kAnimationTemplate& kAnimationTemplate::operator=(const kAnimationTemplate& other)
{
    // Copying onto itself has to be stopped here, because copyTemplateAndData deletes its own data
    // before it reads the other's.
    if (this != &other)
        copyTemplateAndData(other);
    return *this;
}

// Makes a deep copy on this template's own heap, so each template deletes its own data. A pending
// request, the failure flag and the message are not copied. If the allocation fails, the path is
// set and the data stays null.
void kAnimationTemplate::copyTemplateAndData(const kAnimationTemplate& other)
{
    m_path = other.m_path;
    destroyData();
    if (other.m_data)
    {
        m_data = new (getHeap()) kAnimationTemplateData();
        if (m_data)
            *m_data = *other.m_data;
    }
}

kAnimationTemplateData* kAnimationTemplate::createData()
{
    if (!m_data)
        m_data = new (getHeap()) kAnimationTemplateData();
    return m_data;
}

void kAnimationTemplate::destroyData()
{
    delete m_data;
    m_data = nullptr;
}

void kAnimationTemplate::returnXml()
{
    if (m_xml)
        if (kAssetSystem* assets = kAssetSystem::get())
            assets->returnAsset(*m_xml, false);
    // Cleared even when the asset system is gone, so the document cannot be returned twice and
    // load can start a new request.
    m_xml = nullptr;
}

void kAnimationTemplate::load()
{
    // A request that is pending or still held is kept; a second one would overwrite the pointer
    // needed to return the first.
    if (m_xml)
        return;
    kAssetSystem* assets = kAssetSystem::get();
    m_xml = assets ? assets->loadXMLAsynchronous(m_path) : nullptr;
    if (!m_xml)
    {
        m_failed = true;
        m_message.printf("%s: the load could not start", m_path.asString().c_str());
    }
}

// Meant to be polled: false means not started, still loading or failed, and isFailed tells the
// last from the others. The parsing happens inside the first call that finds the document loaded.
bool kAnimationTemplate::isLoaded()
{
    // Data already present counts as loaded, whether it was parsed, copied, built by code or read
    // from an archive.
    if (m_data)
        return true;
    if (!m_xml)
        return false;
    if (m_xml->getLoadError() != kAssetBase::ERROR_NONE)
    {
        // The message goes from general to specific: the asset's own text, then the document's if
        // it has one, and a generic line when both are empty. It has to be copied before
        // returnXml, which clears m_xml.
        m_message = m_xml->getLoadMessage();
        if (const kXmlDocument* document = m_xml->getData())
            if (!document->getLoadMessage().isEmpty())
                m_message = document->getLoadMessage();
        if (m_message.isEmpty())
            m_message.printf("%s: the file did not load", m_path.asString().c_str());
        returnXml();
        destroyData();
        m_failed = true;
        return false;
    }
    if (m_xml->getLoadState() != kAssetBase::LOADED)
        return false;
    // On success the document stays held until unload or the destructor returns it.
    if (m_xml->getData() && loadTemplate(*m_xml->getData()))
        return true;
    // loadModel creates the data before it checks for the model file, so a failed parse can leave
    // a partly filled object. It must be deleted, or the next call would find m_data and report
    // success.
    returnXml();
    destroyData();
    m_failed = true;
    return false;
}

bool kAnimationTemplate::loadSynchronously()
{
    kAssetSystem* assets = kAssetSystem::get();
    kAssetXml* xml = assets ? assets->loadXMLSynchronous(m_path) : nullptr;
    if (!xml)
    {
        m_message.printf("%s: the file did not load", m_path.asString().c_str());
        return false;
    }
    const bool parsed = xml->getData() && loadTemplate(*xml->getData());
    // The document is given back whether or not the parse succeeded; m_xml is not involved, so
    // unload has no document from this call to return.
    assets->returnAsset(*xml, false);
    return parsed;
}

void kAnimationTemplate::unload()
{
    returnXml();
    destroyData();
}

void kAnimationTemplate::getAnimationNames(ktArray<kToken>& out) const
{
    // Appends to out without clearing it, so names from several templates can be gathered in one
    // array.
    if (m_data)
        for (const kToken& name : m_data->m_animationNames)
            out.add(name);
}

float kAnimationTemplate::getRadius() const
{
    return m_data ? m_data->m_radius : kAnimationTemplateData::DEFAULT_RADIUS;
}

bool kAnimationTemplate::loadTemplate(const kXmlDocument& document)
{
    // The model is the one required part; missing animation or texture lists leave their arrays as
    // they are and do not fail the template.
    if (!loadModel(document))
        return false;
    loadAnimations(document);
    loadTextures(document);
    return true;
}

namespace
{
const kXmlElement* child(const kXmlDocument& document, const char* name)
{
    // A document without the root element gives null here, which the callers treat like a missing
    // child.
    const kXmlElement* root = document.FirstChildElement(kAnimationTemplate::ACTOR_TEMPLATE_TAG);
    return root ? root->FirstChildElement(name) : nullptr;
}

// The "Value" of the first element of that name, when it has one.
const char* value(const kXmlDocument& document, const char* name)
{
    const kXmlElement* element = child(document, name);
    return element ? element->Attribute(kAnimationTemplate::VALUE_PROPERTY) : nullptr;
}
} // namespace

bool kAnimationTemplate::loadModel(const kXmlDocument& document)
{
    // createData returns the object that already exists, so the later steps add to the same one.
    kAnimationTemplateData* data = createData();
    if (!data)
    {
        m_message.printf("%s: no room for the template's data", document.Value());
        return false;
    }
    // An absent element leaves the radius unchanged, while text that does not start with a number
    // gives 0, as an empty value does.
    if (const char* radius = value(document, RADIUS_TAG))
        data->m_radius = *radius ? static_cast<float>(std::atof(radius)) : 0.0f;
    // atoi stops at the first character that is not a digit, so "3.7" gives 3.
    if (const char* ring = value(document, MAX_RING_TAG))
        data->m_maxRing = *ring ? static_cast<std::int32_t>(std::atoi(ring)) : 0;
    const kXmlElement* model = child(document, MODEL_TAG);
    const char* file = model ? model->Attribute(FILE_PROPERTY) : nullptr;
    if (!file)
    {
        const kXmlElement* root = document.FirstChildElement(ACTOR_TEMPLATE_TAG);
        // The line reported is the closest one known: the "Model" element when it merely lacks its
        // file, else the root, else 1.
        const int line = model ? model->Row() : root ? root->Row() : 1;
        m_message.printf("%s: line %d: no \"%s\" element with a \"%s\" under \"%s\"", document.Value(), line,
                         MODEL_TAG, FILE_PROPERTY, ACTOR_TEMPLATE_TAG);
        return false;
    }
    data->m_modelFilename = kTokenPath(file);
    const kXmlElement* mesh = child(document, MESH_TAG);
    const char* meshFile = mesh ? mesh->Attribute(FILE_PROPERTY) : nullptr;
    // The mesh is optional; a missing element and an empty "File" both give an empty path.
    data->m_meshFilename = meshFile && *meshFile ? kTokenPath(meshFile) : kTokenPath();
    return true;
}

void kAnimationTemplate::loadAnimations(const kXmlDocument& document)
{
    const kXmlElement* list = child(document, ANIMATIONS_TAG);
    if (!list)
        return;
    for (const kXmlElement* e = list->FirstChildElement(ANIMATION_TAG); e;
         e = e->NextSiblingElement(ANIMATION_TAG))
    {
        const char* name = e->Attribute(NAME_PROPERTY);
        const char* file = e->Attribute(FILE_PROPERTY);
        // Both attributes are required before anything is added, so the two arrays stay the same
        // length. Entries keep the document's order, and a repeated name is added again.
        if (name && file)
            if (kAnimationTemplateData* data = createData())
                data->addAnimation(kToken(name), kTokenPath(file));
    }
}

void kAnimationTemplate::loadTextures(const kXmlDocument& document)
{
    const kXmlElement* list = child(document, TEXTURES_TAG);
    if (!list)
        return;
    for (const kXmlElement* e = list->FirstChildElement(TEXTURE_TAG); e;
         e = e->NextSiblingElement(TEXTURE_TAG))
    {
        const char* name = e->Attribute(NAME_PROPERTY);
        const char* restore = e->Attribute(RESTORE_PROPERTY);
        const char* replace = e->Attribute(REPLACE_PROPERTY);
        const char* file = e->Attribute(FILE_PROPERTY);
        // Without a name the data pointer stays null, so one test covers both an unnamed element
        // and a failed allocation.
        kAnimationTemplateData* data = name ? createData() : nullptr;
        if (!data)
            continue;
        // An empty "Restore" still counts as present, so such an element becomes a restoration
        // even when it also has "Replace" and "File".
        if (restore)
            data->addTextureRestoration(kToken(name), kToken(restore));
        else if (replace && file)
            data->addTextureSwap(kToken(name), kToken(replace), kTokenPath(file));
    }
}

void kAnimationTemplate::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision =
        scribe.transcribeRevision("kAnimationTemplate", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribe(scribe, revision);
}

void kAnimationTemplate::transcribe(kScribe& scribe, std::int32_t revision)
{
    if (revision >= 2)
        scribe.transcribe("TemplateFilename", m_path);
    else
    {
        // Revision 1 stored the path as a token with backslashes between its parts, so it is
        // written that way and converted back on reading.
        kToken text(m_path.asString('\\'));
        scribe.transcribe("TemplateFilename", text);
        if (scribe.isReading())
            m_path = text.isEmpty() ? kTokenPath() : kTokenPath(text);
    }
    // This test has to follow the path's transcription: when reading, it is the path just read
    // that tells whether inline data comes next.
    if (m_path.isEmpty())
        scribe.transcribe("TemplateData", m_data, true);
}
