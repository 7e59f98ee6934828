#pragma once
// The asset system: the one entry point through which the program obtains
// data files as assets, typed requests by path answered from a shared,
// reference-counted cache (kAssetManager). It also switches the engine into
// level-load mode (a bigger task budget, no cap on asynchronous loads
// finishing per tick, no vertical sync) and counts the users of asset
// settings files.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_Asset.h"
#include "engine/AssetSystem/kAssetSystem_Manager.h"
#include "engine/AssetSystem/kAssetSystem_Settings.h"
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"

class kAssetSystem : public ktBaseSingletonSystem<kAssetSystem>, public kABCTemporalSystem
{
public:
    struct kLoadState
    {
        std::uint32_t budgetDivisor;
        std::uint32_t loadCap;
    };

    // Creates the settings singleton on this system's heap unless it exists.
    kAssetSystem();
    // Manager shutdown, settings destroyed, then the remaining assets.
    ~kAssetSystem() override;

    kAssetBlob* loadBlobAsynchronous(const kTokenPath& path) { return m_manager.loadAsynchronous<kAssetBlob>(path); }
    kAssetGeometry* loadGeometryAsynchronous(const kTokenPath& path)
    {
        return m_manager.loadAsynchronous<kAssetGeometry>(path);
    }
    kAssetMaterial* loadMaterialAsynchronous(const kTokenPath& path)
    {
        return m_manager.loadAsynchronous<kAssetMaterial>(path);
    }
    kAssetModel* loadModelAsynchronous(const kTokenPath& path) { return m_manager.loadAsynchronous<kAssetModel>(path); }
    kAssetTexture* loadTextureAsynchronous(const kTokenPath& path)
    {
        return m_manager.loadAsynchronous<kAssetTexture>(path);
    }
    kAssetXml* loadXMLAsynchronous(const kTokenPath& path) { return m_manager.loadAsynchronous<kAssetXml>(path); }
    kAssetBlob* loadBlobSynchronous(const kTokenPath& path) { return m_manager.loadSynchronous<kAssetBlob>(path); }
    kAssetTexture* loadTextureSynchronous(const kTokenPath& path)
    {
        return m_manager.loadSynchronous<kAssetTexture>(path);
    }
    kAssetXml* loadXMLSynchronous(const kTokenPath& path) { return m_manager.loadSynchronous<kAssetXml>(path); }
    kAssetBase* loadAssetAsynchronous(const kTokenPath& path, kAssetBase::keAssetType type);

    // Gives back the caller's reference; with flush set every idle asset is
    // destroyed at once.
    void returnAsset(kAssetBase& asset, bool flush);
    void flush() { m_manager.flush(); }
    void tick(float seconds) override { m_manager.tick(seconds); }

    void startLevelLoad();
    void endLevelLoad();
    std::int32_t getLevelLoadDepth() const { return m_levelLoads.getCount(); }

    void loadSettings(const kTokenPath& path);
    void unloadSettings(const kTokenPath& path);
    std::uint32_t getSettingsUsers(const kTokenPath& path) const;

    kAssetManager& getManager() { return m_manager; }

private:
    kAssetManager m_manager;
    ktArray<kLoadState> m_levelLoads;
    ktHashMap<kTokenPath, unsigned long, 0, 31, 32> m_settingsUsers;
};
