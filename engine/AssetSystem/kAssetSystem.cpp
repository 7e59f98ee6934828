/*
 * Fronts the asset manager: it routes load requests by asset type, passes returned assets back,
 * switches the engine into and out of level-load mode, and counts the users of each settings file.
 * Level loads may nest, so the previous limits are kept on a stack and each startLevelLoad() needs
 * one matching endLevelLoad().
 */
#include "engine/AssetSystem/kAssetSystem.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/TaskSystem/kTaskSystem.h"

kAssetSystem::kAssetSystem()
{
    m_levelLoads.reserve(4);
    if (!ktSingleton<kAssetSettings>::get())
        ktSingleton<kAssetSettings>::create(getHeap(), 16);
}

kAssetSystem::~kAssetSystem()
{
    // The manager shuts down while the settings singleton still exists.
    m_manager.shutdown();
    ktSingleton<kAssetSettings>::destroy();
}

kAssetBase* kAssetSystem::loadAssetAsynchronous(const kTokenPath& path, kAssetBase::keAssetType type)
{
    switch (type)
    {
    case kAssetBase::ASSET_BLOB:
        return loadBlobAsynchronous(path);
    case kAssetBase::ASSET_GEOMETRY:
        return loadGeometryAsynchronous(path);
    case kAssetBase::ASSET_MATERIAL:
        return loadMaterialAsynchronous(path);
    case kAssetBase::ASSET_MODEL:
        return loadModelAsynchronous(path);
    case kAssetBase::ASSET_TEXTURE:
        return loadTextureAsynchronous(path);
    case kAssetBase::ASSET_XML:
        return loadXMLAsynchronous(path);
    }
    // Reached only for a type value outside the cases above.
    return nullptr;
}

void kAssetSystem::returnAsset(kAssetBase& asset, bool flush)
{
    m_manager.returnAsset(asset);
    if (flush)
        m_manager.flush();
}

void kAssetSystem::startLevelLoad()
{
    kTaskSystem* tasks = kTaskSystem::get();
    // The current limits must be read before they are changed below. In a nested load they are
    // already the level-load ones, so the inner end restores those and only the outermost end
    // brings back the normal budget and cap.
    const kLoadState saved{tasks ? static_cast<std::uint32_t>(tasks->getBudgetDivisor())
                                 : static_cast<std::uint32_t>(kTaskSystem::DEFAULT_BUDGET_DIVISOR),
                           m_manager.getLoadCap()};
    if (tasks)
        tasks->setBudgetDivisor(kTaskSystem::LEVEL_LOAD_BUDGET_DIVISOR);
    m_manager.setLoadCap(kAssetManager::NO_CAP);
    m_levelLoads.add(saved);
    if (kABCRenderer* r = kRenderer::get())
        r->setVsync(false);
}

void kAssetSystem::endLevelLoad()
{
    // An end without a start changes nothing.
    if (m_levelLoads.isEmpty())
        return;
    const kLoadState saved = m_levelLoads.tail();
    m_levelLoads.delTail();
    if (kTaskSystem* tasks = kTaskSystem::get())
        tasks->setBudgetDivisor(static_cast<std::int32_t>(saved.budgetDivisor));
    m_manager.setLoadCap(saved.loadCap);
    // Vsync returns only with the outermost end: after two starts, the first end leaves one entry
    // and vsync stays off, and the second turns it on.
    if (m_levelLoads.isEmpty())
        if (kABCRenderer* r = kRenderer::get())
            r->setVsync(true);
}

void kAssetSystem::loadSettings(const kTokenPath& path)
{
    unsigned long* count = m_settingsUsers.get(path);
    if (count)
        ++*count;
    if (kAssetSettings* settings = ktSingleton<kAssetSettings>::get())
        settings->load(path);
}

void kAssetSystem::unloadSettings(const kTokenPath& path)
{
    auto it = m_settingsUsers.find(path);
    if (it == m_settingsUsers.end())
        return;
    // With two users the first call lowers the count to 1 and keeps the settings; the second
    // reaches 0, drops the entry and unloads the file. A path with no entry has already returned
    // above, so the count is not lowered past zero by repeated calls.
    if (--it->data() == 0)
    {
        m_settingsUsers.remove(path);
        if (kAssetSettings* settings = ktSingleton<kAssetSettings>::get())
            settings->unload(path);
    }
}

std::uint32_t kAssetSystem::getSettingsUsers(const kTokenPath& path) const
{
    auto it = m_settingsUsers.find(path);
    return it == m_settingsUsers.end() ? 0 : static_cast<std::uint32_t>(it->data());
}
