/*
 * Turns XML files into a map from asset path to the prerequisites that must load before it. load()
 * parses a file and passes the document to loadSettings(), which stamps every setting with that
 * load's id. m_files keeps the same id under the file's path, so unload() can trace a file back to
 * its settings.
 */
#include "engine/AssetSystem/kAssetSystem_Settings.h"

#include <cstdlib>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"

const char* const kAssetSettings::ASSET_SYSTEM_TAG = "AssetSystem";
const char* const kAssetSettings::ASSET_TAG = "Asset";
const char* const kAssetSettings::PREREQUISITE_TAG = "Prerequisite";
const char* const kAssetSettings::PATH_PROPERTY = "Path";
const char* const kAssetSettings::TYPE_PROPERTY = "Type";

kAssetSettings::kAssetSettings() { m_files.reserve(32); }

kAssetSettings::~kAssetSettings()
{
    reset();
    m_files.clear();
}

// Forgets the settings only; the file ids in m_files and the id counter stay.
void kAssetSettings::reset() { m_settings.clear(); }

bool kAssetSettings::getPrerequisites(const kTokenPath& path, ktArray<kPrerequisite>& list) const
{
    auto it = m_settings.find(path);
    if (it == m_settings.end())
        return false;
    // Replaces whatever list held; for an unknown path list is left untouched.
    list = it->data().prerequisites;
    return true;
}

namespace
{
// The first child element named name, when the first child node of that name
// is an element.
const kXmlElement* firstElement(const kXmlNode* parent, const char* name)
{
    const kXmlNode* node = parent ? parent->FirstChild(name) : nullptr;
    return node ? node->ToElement() : nullptr;
}
} // namespace

void kAssetSettings::loadSettings(kXmlDocument& document, std::uint32_t id)
{
    const kXmlElement* root = firstElement(&document, ASSET_SYSTEM_TAG);
    if (!root)
        return;
    for (const kXmlElement* asset = firstElement(root, ASSET_TAG); asset;
         asset = asset->NextSiblingElement(ASSET_TAG))
    {
        const char* assetPath = asset->Attribute(PATH_PROPERTY);
        if (!assetPath || !*assetPath)
            continue;
        kAssetSetting setting;
        setting.id = id;
        for (const kXmlElement* p = firstElement(asset, PREREQUISITE_TAG); p;
             p = p->NextSiblingElement(PREREQUISITE_TAG))
        {
            const char* path = p->Attribute(PATH_PROPERTY);
            const char* type = p->Attribute(TYPE_PROPERTY);
            // A missing Type, or text that is not a number, counts as 0. "5" is kept, while "6" or
            // "-1" drops this one prerequisite and not the asset.
            const long value = type ? std::atol(type) : 0;
            if (!path || !*path || value < 0 || value > 5)
                continue;
            kPrerequisite prerequisite;
            prerequisite.path = kTokenPath(path);
            prerequisite.type = static_cast<std::uint32_t>(value);
            if (!prerequisite.path.isEmpty())
                setting.prerequisites.add(prerequisite);
        }
        const kTokenPath key(assetPath);
        // An asset with no valid prerequisite is stored too, so getPrerequisites() returns true
        // for it with an empty list.
        if (!key.isEmpty())
            m_settings.insert(key, setting);
    }
}

bool kAssetSettings::load(const kTokenPath& path)
{
    if (path.isEmpty())
        return false;
    kXmlDocument document;
    if (!document.LoadFile(path.asString('\\').c_str(), TIXML_DEFAULT_ENCODING))
        return false;
    // The counter moves on only after a successful parse: 0 for the first file, still 1 for the
    // third if the second fails. A document without the root element counts as loaded.
    const std::uint32_t id = m_nextId;
    loadSettings(document, id);
    m_files.insert(path, id);
    ++m_nextId;
    return true;
}

void kAssetSettings::unload(const kTokenPath& path)
{
    if (path.isEmpty())
        return;
    auto* file = m_files.find(path);
    if (file == m_files.end())
        return;
    const unsigned long id = file->data();
    for (auto it = m_settings.begin(); it != m_settings.end(); ++it)
        if (it->data().id == id)
            it = m_settings.removeit(it);
    m_files.remove(file);
}
