#pragma once
// aLanguageSystem: the game's texts by language. A language file lists, per
// language, the folders of its text collections, textures, fonts and dialog
// files; screens load collections by file name for the current language and
// fetch texts by integer ID through a handle.
//
// A collection is shared by name among its users and counts them: it is
// deleted when the last user unloads it, so one user's unload leaves the
// others' handles valid. Text IDs above MAX_TEXT_ID are skipped, so a stray
// ID in a data file cannot make a collection grow without bound.
#include <cstdint>

#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"

using aLanguageCollectionHandle = long;

struct aLanguageData : public kPooledObject
{
    kToken collectionPath;
    kToken texturePath;
    kToken fontPath;
    kToken dialogPath;
};

class aLanguageCollection : public kPooledObject
{
public:
    const kToken& getString(long id) const
    {
        return id < 0 || id >= m_strings.getCount() ? kToken::EMPTY
                                                    : m_strings[static_cast<std::int32_t>(id)];
    }
    const kToken& getName() const { return m_name; }
    std::int32_t getCount() const { return m_strings.getCount(); }
    std::int32_t getUsers() const { return m_users; }

private:
    friend class aLanguageSystem;
    kToken m_name;
    ktArray<kToken> m_strings;
    std::int32_t m_users = 0;
};

class aLanguageSystem : public ktBaseSingletonSystem<aLanguageSystem>
{
public:
    static constexpr long MAX_TEXT_ID = 0xFFFF;

    aLanguageSystem();
    ~aLanguageSystem() override;

    // Reads the language file; an unreadable one leaves no languages.
    void initialise(const kString& file);
    void setCurrentLanguageFromNativeLanguage();

    const kToken& getLanguageCollectionPath(const kToken& language) const;
    const kToken& getLanguageDialogPath(const kToken& language) const;

    // The named collection's handle, loading it or counting one more user;
    // -1 when it cannot be read or has no "ROOT".
    aLanguageCollectionHandle loadLanguageCollection(const kToken& language, const kToken& name);
    // One user fewer; the collection goes with its last user.
    void unloadLanguageCollection(aLanguageCollectionHandle handle);
    const kToken& getLanguageText(aLanguageCollectionHandle handle, long id) const;
    bool handleValid(aLanguageCollectionHandle handle) const;
    aLanguageCollection* getCollection(aLanguageCollectionHandle handle) const;
    std::int32_t getSlotCount() const { return m_collections.getCount(); }

    kToken m_currentLanguage;

private:
    const aLanguageData* findLanguage(const kToken& language) const;

    ktArrayMap<kToken, aLanguageData*> m_languages;
    ktArray<aLanguageCollection*> m_collections;
};
