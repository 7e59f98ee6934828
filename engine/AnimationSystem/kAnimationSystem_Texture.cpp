/*
 * Holds at most one asset for a texture swap and follows its load by polling. load() requests the
 * file from the asset system, isLoaded() has to be called again until it returns true or
 * isFailed() does, and getReplacementTexture() gives data only once isLoaded() has seen the load
 * finish. A restoration never takes an asset and counts as loaded from the start.
 */
#include "engine/AnimationSystem/kAnimationSystem_Texture.h"

#include "engine/AssetSystem/kAssetSystem.h"

kTexture::kTexture(const kToken& name) : m_restoration(true), m_name(name) {}

kTexture::kTexture(const kTokenPath& file, const kToken& name)
    : m_restoration(false), m_name(name), m_file(file)
{
}

kTexture::~kTexture()
{
    unload();
}

void kTexture::load()
{
    if (m_restoration)
        return;
    m_failed = false;
    m_message = "";
    // An asset already held, loading or loaded, is kept, so a repeated call requests no second one
    // that would need its own return.
    if (m_asset)
        return;
    kAssetSystem* assets = kAssetSystem::get();
    m_asset = assets ? assets->loadTextureAsynchronous(m_file) : nullptr;
    if (!m_asset)
    {
        m_failed = true;
        m_message.printf("%s: the load could not start", m_file.asString().c_str());
    }
}

void kTexture::returnAsset()
{
    if (m_asset)
        if (kAssetSystem* assets = kAssetSystem::get())
            assets->returnAsset(*m_asset, false);
    m_asset = nullptr;
    m_loaded = false;
}

void kTexture::unload()
{
    if (!m_restoration)
        returnAsset();
}

bool kTexture::isLoaded()
{
    if (m_restoration || m_loaded)
        return true;
    if (!m_asset)
        return false;
    if (m_asset->getLoadError() != kAssetBase::ERROR_NONE)
    {
        // The message is read before returnAsset(), which clears m_asset.
        m_message = m_asset->getLoadMessage();
        if (m_message.isEmpty())
            m_message.printf("%s: the texture did not load", m_file.asString().c_str());
        returnAsset();
        m_failed = true;
        return false;
    }
    m_loaded = m_asset->getLoadState() == kAssetBase::LOADED;
    return m_loaded;
}

const kABCTextureData* kTexture::getReplacementTexture() const
{
    return m_loaded && m_asset ? m_asset->getData() : nullptr;
}
