#pragma once
// The owner of every asset: a map from path to asset, a list of assets being
// loaded asynchronously (polled once per tick) and a list of idle assets
// (loaded, no user) that stay for 15 seconds in case they are asked for
// again.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_Asset.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"

class kAssetManager
{
public:
    static constexpr float IDLE_LIFETIME = 15.0f;
    static constexpr std::uint32_t NO_CAP = 0xFFFFFFFFu;
    enum keList
    {
        LIST_LOADING = 0,
        LIST_IDLE = 1,
    };

    kAssetManager() = default;
    ~kAssetManager();
    kAssetManager(const kAssetManager&) = delete;
    kAssetManager& operator=(const kAssetManager&) = delete;

    // Finds or creates the asset of class T for path and takes a reference;
    // null when the path is not on the disc or is held as another type.
    template <class T>
    T* getAsset(const kTokenPath& path);
    template <class T>
    T* loadAsynchronous(const kTokenPath& path);
    template <class T>
    T* loadSynchronous(const kTokenPath& path);

    void returnAsset(kAssetBase& asset);
    void tick(float seconds);
    void flush();
    void shutdown();

    float getClock() const { return m_clock; }
    std::uint32_t getLoadCap() const { return m_loadCap; }
    void setLoadCap(std::uint32_t cap) { m_loadCap = cap; }
    std::uint32_t getAssetCount() const { return m_assets.getCount(); }
    kAssetBase* find(const kTokenPath& path);
    const ktCircList<kAssetBase>& getList(keList which) const { return m_lists[which]; }

private:
    kABCHeap& getHeap() const { return *kMemorySystem::get().whatHeap(this); }
    void updateListState(kAssetBase& asset);
    void deleteAsset(kAssetBase& asset);
    // A load that did not start: the asset goes when nobody else holds it.
    void dropFailedRequest(kAssetBase& asset);
    kAssetBase* createAsset(kAssetBase::keAssetType type, const kTokenPath& path, unsigned long size);
    kAssetBase* getAssetOfType(const kTokenPath& path, const kTypeInfo* type, kAssetBase::keAssetType make);

    ktCircList<kAssetBase> m_lists[2];
    ktHashMap<kTokenPath, kAssetBase*, 1, 31, 32> m_assets;
    float m_clock = 0.0f;
    std::uint32_t m_loadCap = 1;
};

template <class T>
T* kAssetManager::getAsset(const kTokenPath& path)
{
    return static_cast<T*>(getAssetOfType(path, tessan_static_typeid<T>(), T::TYPE));
}

template <class T>
T* kAssetManager::loadAsynchronous(const kTokenPath& path)
{
    T* asset = getAsset<T>(path);
    if (!asset)
        return nullptr;
    if (!asset->loadAsynchronous())
    {
        dropFailedRequest(*asset);
        return nullptr;
    }
    updateListState(*asset);
    return asset;
}

template <class T>
T* kAssetManager::loadSynchronous(const kTokenPath& path)
{
    T* asset = getAsset<T>(path);
    if (!asset)
        return nullptr;
    if (!asset->loadSynchronous())
    {
        dropFailedRequest(*asset);
        return nullptr;
    }
    updateListState(*asset);
    return asset;
}
