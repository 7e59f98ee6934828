#pragma once
// Asset settings: for an asset path, the prerequisite assets that must be
// loaded before it, read from XML files:
//   <AssetSystem>
//     <Asset Path="...">
//       <Prerequisite Path="..." Type="0..5"/>
//     </Asset>
//   </AssetSystem>
// The first definition of an asset path wins, also across files.
#include <cstdint>

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"

class kXmlDocument;

class kAssetSettings : public kPooledObject
{
public:
    static const char* const ASSET_SYSTEM_TAG;
    static const char* const ASSET_TAG;
    static const char* const PREREQUISITE_TAG;
    static const char* const PATH_PROPERTY;
    static const char* const TYPE_PROPERTY;

    struct kPrerequisite
    {
        kTokenPath path;
        std::uint32_t type = 0;
    };
    struct kAssetSetting
    {
        std::uint32_t id = 0;
        ktArray<kPrerequisite> prerequisites;
    };

    kAssetSettings();
    virtual ~kAssetSettings();

    bool load(const kTokenPath& path);
    void unload(const kTokenPath& path);
    void reset();
    bool getPrerequisites(const kTokenPath& path, ktArray<kPrerequisite>& list) const;

    std::uint32_t getSettingCount() const { return m_settings.getCount(); }
    std::int32_t getFileCount() const { return m_files.getCount(); }

protected:
    void loadSettings(kXmlDocument& document, std::uint32_t id);

private:
    ktHashMap<kTokenPath, kAssetSetting, 1, 31, 32> m_settings;
    ktArrayMap<kTokenPath, unsigned long> m_files;
    std::uint32_t m_nextId = 0;
};
