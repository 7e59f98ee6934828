/*
 * Reads the list of languages and their folders from XML, then loads text collections from those
 * folders, with the slot index in m_collections serving as the handle. Slots are not shifted when
 * a collection goes, so handles held elsewhere keep their meaning. Text lookups pass through
 * handleValid, and a bad handle gives an empty token. The language list has to be read before a
 * collection is loaded, because the folder part of its path comes from there.
 */
#include "game/LanguageSystem/aLanguageSystem.h"

#include <cstdlib>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/Foundation/kFoundation_Language.h"

aLanguageSystem::aLanguageSystem()
{
    setCurrentLanguageFromNativeLanguage();
}

aLanguageSystem::~aLanguageSystem()
{
    // Slots emptied by an unload are null here, which delete accepts.
    for (aLanguageCollection* collection : m_collections)
        delete collection;
    m_collections.clear();
    for (auto& pair : m_languages)
        delete pair.data();
    m_languages.clear();
}

// The names set here are the keys findLanguage looks up, so they must match the NAME attributes in
// the language file.
void aLanguageSystem::setCurrentLanguageFromNativeLanguage()
{
    switch (kLanguage::getLanguage())
    {
    case LANGUAGE_ENGLISH:
        m_currentLanguage = "American English";
        break;
    case LANGUAGE_FRENCH:
        m_currentLanguage = "French";
        break;
    case LANGUAGE_GERMAN:
        m_currentLanguage = "German";
        break;
    case LANGUAGE_ITALIAN:
        m_currentLanguage = "Italian";
        break;
    case LANGUAGE_SPANISH:
        m_currentLanguage = "Spanish";
        break;
    default:
        m_currentLanguage = "British English";
        break;
    }
}

void aLanguageSystem::initialise(const kString& file)
{
    kXmlDocument doc;
    if (!doc.LoadFile(file.c_str()))
        return;
    const kXmlElement* root = doc.FirstChildElement("ROOT");
    if (!root)
        return;
    for (const kXmlElement* e = root->FirstChildElement("LANGUAGE"); e; e = e->NextSiblingElement("LANGUAGE"))
    {
        // A language without a name cannot be chosen, and an empty token
        // orders beside every name in the map.
        const kToken name(e->Attribute("NAME"));
        if (name.isEmpty() || m_languages.exists(name))
            continue;
        aLanguageData* data = new (getHeap()) aLanguageData();
        if (!data)
            return;
        data->collectionPath = kToken(e->Attribute("COLLECTION_PATH"));
        data->texturePath = kToken(e->Attribute("TEXTURE_PATH"));
        data->fontPath = kToken(e->Attribute("FONT_PATH"));
        data->dialogPath = kToken(e->Attribute("DIALOG_PATH"));
        // Unless the map's entry holds this very data, nothing owns it and it is deleted here.
        const auto* placed = m_languages.insert(ktKeyPair<kToken, aLanguageData*>(name, data));
        if (!placed || placed->data() != data)
            delete data;
    }
}

const aLanguageData* aLanguageSystem::findLanguage(const kToken& language) const
{
    auto it = m_languages.find(language);
    return it != m_languages.end() ? it->data() : nullptr;
}

const kToken& aLanguageSystem::getLanguageCollectionPath(const kToken& language) const
{
    const aLanguageData* data = findLanguage(language);
    return data ? data->collectionPath : kToken::EMPTY;
}

const kToken& aLanguageSystem::getLanguageDialogPath(const kToken& language) const
{
    const aLanguageData* data = findLanguage(language);
    return data ? data->dialogPath : kToken::EMPTY;
}

aLanguageCollectionHandle aLanguageSystem::loadLanguageCollection(const kToken& language, const kToken& name)
{
    // Only the name is compared, not the language: while a collection has users, a request for the
    // same name in another language gets the one already loaded.
    for (std::int32_t i = 0; i < m_collections.getCount(); ++i)
        if (m_collections[i] && m_collections[i]->m_name == name)
        {
            ++m_collections[i]->m_users;
            return i;
        }
    // No separator is put between the two, so COLLECTION_PATH must bring its own. An unknown
    // language has an empty path, and the bare name is opened.
    const kToken path = getLanguageCollectionPath(language) + name;
    kXmlDocument doc;
    if (!doc.LoadFile(path.str()))
        return -1;
    const kXmlElement* root = doc.FirstChildElement("ROOT");
    if (!root)
        return -1;
    aLanguageCollection* collection = new (getHeap()) aLanguageCollection();
    if (!collection)
        return -1;
    collection->m_name = name;
    collection->m_users = 1;
    for (const kXmlElement* e = root->FirstChildElement("STRING"); e; e = e->NextSiblingElement("STRING"))
    {
        const char* idText = e->Attribute("ID");
        const long id = idText ? std::strtol(idText, nullptr, 10) : -1;
        if (id < 0 || id > MAX_TEXT_ID)
            continue;
        // IDs may have gaps, which are filled with empty tokens: IDs 0 and 5 give six entries, 1
        // to 4 empty. If the array cannot grow, the check below skips the text.
        while (collection->m_strings.getCount() <= id)
            if (!collection->m_strings.add(kToken()))
                break;
        if (id < collection->m_strings.getCount())
            collection->m_strings[static_cast<std::int32_t>(id)] = kToken(e->Attribute("VALUE"));
    }
    // The first freed slot is reused before the array grows.
    for (std::int32_t i = 0; i < m_collections.getCount(); ++i)
        if (!m_collections[i])
        {
            m_collections[i] = collection;
            return i;
        }
    if (!m_collections.add(collection))
    {
        delete collection;
        return -1;
    }
    return m_collections.getCount() - 1;
}

void aLanguageSystem::unloadLanguageCollection(aLanguageCollectionHandle handle)
{
    if (!handleValid(handle))
        return;
    aLanguageCollection*& slot = m_collections[static_cast<std::int32_t>(handle)];
    if (--slot->m_users > 0)
        return;
    delete slot;
    // Emptied, not removed, as removal would shift later handles. With slots 0, 1 and 2 in use,
    // unloading 1 leaves 2 valid; unloading 2 afterwards trims both.
    slot = nullptr;
    // Trailing empty slots go, so the remaining handles keep their values.
    while (!m_collections.isEmpty() && !m_collections.tail())
        m_collections.delTail();
}

const kToken& aLanguageSystem::getLanguageText(aLanguageCollectionHandle handle, long id) const
{
    const aLanguageCollection* collection = getCollection(handle);
    return collection ? collection->getString(id) : kToken::EMPTY;
}

bool aLanguageSystem::handleValid(aLanguageCollectionHandle handle) const
{
    return handle >= 0 && handle < m_collections.getCount() &&
           m_collections[static_cast<std::int32_t>(handle)];
}

aLanguageCollection* aLanguageSystem::getCollection(aLanguageCollectionHandle handle) const
{
    return handleValid(handle) ? m_collections[static_cast<std::int32_t>(handle)] : nullptr;
}
