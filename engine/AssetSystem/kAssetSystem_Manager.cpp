#include "engine/AssetSystem/kAssetSystem_Manager.h"

#include "engine/FileSystem/kFileSystem.h"
#include "platform/Log/plLog_Channel.h"

kAssetManager::~kAssetManager()
{
    // Every asset still in the map goes; the map is emptied first so that an
    // asset's destructor finds no map entry of its own.
    ktArray<kAssetBase*> all;
    for (auto it = m_assets.begin(); it != m_assets.end(); ++it)
        all.add(it->data());
    m_assets.clear();
    for (kAssetBase* asset : all)
        delete asset;
    m_lists[LIST_LOADING].clear();
    m_lists[LIST_IDLE].clear();
}

kAssetBase* kAssetManager::find(const kTokenPath& path)
{
    auto it = m_assets.find(path);
    return it == m_assets.end() ? nullptr : it->data();
}

kAssetBase* kAssetManager::createAsset(kAssetBase::keAssetType type, const kTokenPath& path, unsigned long size)
{
    kABCHeap& heap = getHeap();
    switch (type)
    {
    case kAssetBase::ASSET_BLOB:
        return new (heap) kAssetBlob(path, size);
    case kAssetBase::ASSET_GEOMETRY:
        return new (heap) kAssetGeometry(path, size);
    case kAssetBase::ASSET_MATERIAL:
        return new (heap) kAssetMaterial(path, size);
    case kAssetBase::ASSET_MODEL:
        return new (heap) kAssetModel(path, size);
    case kAssetBase::ASSET_TEXTURE:
        return new (heap) kAssetTexture(path, size);
    case kAssetBase::ASSET_XML:
        return new (heap) kAssetXml(path, size);
    }
    return nullptr;
}

kAssetBase* kAssetManager::getAssetOfType(const kTokenPath& path, const kTypeInfo* type, kAssetBase::keAssetType make)
{
    kFileSystem* fs = kFileSystem::get();
    if (path.isEmpty() || !fs || !fs->exists(path))
        return nullptr;
    kAssetBase* asset = find(path);
    if (asset)
    {
        bool ofType = false;
        for (const kTypeInfo* info = asset->typeinfo(); info; info = info->getBase())
            ofType |= info == type;
        if (!ofType)
            return nullptr;
    }
    else
    {
        asset = createAsset(make, path, fs->size(path));
        if (!asset)
            return nullptr;
        if (m_assets.insert(path, asset) == m_assets.end())
        {
            delete asset;
            return nullptr;
        }
    }
    ++asset->m_refCount;
    return asset;
}

void kAssetManager::updateListState(kAssetBase& asset)
{
    switch (asset.m_loadState)
    {
    case kAssetBase::LOADING:
        // An asset already in the loading list keeps its place: the tick's
        // walk over that list may be standing on its neighbours.
        if (asset.m_node.m_list != &m_lists[LIST_LOADING])
            m_lists[LIST_LOADING].addHead(asset);
        break;
    case kAssetBase::LOADED:
        if (asset.m_refCount <= 0)
        {
            m_lists[LIST_IDLE].addHead(asset);
            asset.m_idleSince = m_clock;
        }
        else
            ktCircList<kAssetBase>::unlink(asset);
        break;
    default:
        if (asset.m_refCount <= 0)
            deleteAsset(asset);
        else
            ktCircList<kAssetBase>::unlink(asset);
        break;
    }
}

void kAssetManager::dropFailedRequest(kAssetBase& asset)
{
    // Other holders keep the asset (with its load error); only an asset
    // nobody else holds is destroyed.
    if (--asset.m_refCount <= 0)
        deleteAsset(asset);
    else
        updateListState(asset);
}

void kAssetManager::returnAsset(kAssetBase& asset)
{
    --asset.m_refCount;
    updateListState(asset);
}

void kAssetManager::deleteAsset(kAssetBase& asset)
{
    auto it = m_assets.find(asset.m_path);
    if (it != m_assets.end() && it->data() == &asset)
        m_assets.remove(it);
    delete &asset;
}

void kAssetManager::tick(float seconds)
{
    m_clock += seconds;
    ktCircList<kAssetBase>& idle = m_lists[LIST_IDLE];
    for (kAssetBase* asset = idle.getHead(); asset;)
    {
        kAssetBase* next = ktCircList<kAssetBase>::next(*asset);
        if (m_clock >= asset->m_idleSince + IDLE_LIFETIME)
        {
            ktCircList<kAssetBase>::unlink(*asset);
            deleteAsset(*asset);
        }
        asset = next;
    }
    ktCircList<kAssetBase>& loading = m_lists[LIST_LOADING];
    std::uint32_t finished = 0;
    for (kAssetBase* asset = loading.getHead(); asset;)
    {
        if (!asset->updateAsynchronousLoad())
        {
            asset = ktCircList<kAssetBase>::next(*asset);
            continue;
        }
        kAssetBase* next = ktCircList<kAssetBase>::next(*asset);
        // Its holder only sees a load error; the why (file, offset, cause)
        // would be lost with the asset unless it is said here.
        if (asset->m_loadError != kAssetBase::ERROR_NONE && !asset->m_loadMessage.isEmpty())
            pl::logLine(pl::LogLevel::Error, "AssetSystem", "%s\n", asset->m_loadMessage.c_str());
        ktCircList<kAssetBase>::unlink(*asset);
        updateListState(*asset);
        if (++finished == m_loadCap)
            break;
        asset = next;
    }
}

void kAssetManager::flush()
{
    ktCircList<kAssetBase>& idle = m_lists[LIST_IDLE];
    while (kAssetBase* asset = idle.getHead())
    {
        ktCircList<kAssetBase>::unlink(*asset);
        deleteAsset(*asset);
    }
    m_assets.flush();
}

void kAssetManager::shutdown()
{
    // Every asset gives back what it holds on its prerequisites. Nothing is
    // destroyed here (the destructor destroys them all), so the map is not
    // changed while it is walked.
    for (auto it = m_assets.begin(); it != m_assets.end(); ++it)
    {
        kAssetBase* asset = it->data();
        for (kAssetBase* p : asset->m_prerequisites)
            --p->m_refCount;
        asset->m_prerequisites.clear();
    }
}
