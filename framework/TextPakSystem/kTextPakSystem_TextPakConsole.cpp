#include <cstdio>

#include "engine/AssetSystem/kAssetSystem.h"
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"
#include "platform/Log/plLog_Channel.h"

kTextPakConsole::~kTextPakConsole()
{
    if (m_pendingBlob && kAssetSystem::get())
        kAssetSystem::get()->returnAsset(*m_pendingBlob, false);
    m_pendingBlob = nullptr;
}

bool kTextPakConsole::load(bool synchronous)
{
    kAssetSystem* assets = kAssetSystem::get();
    if (!assets)
        return false;
    kAssetBase* blob = synchronous ? static_cast<kAssetBase*>(assets->loadBlobSynchronous(m_path))
                                   : static_cast<kAssetBase*>(assets->loadBlobAsynchronous(m_path));
    if (m_pendingBlob)
        assets->returnAsset(*m_pendingBlob, false); // a second request replaces the first
    m_pendingBlob = blob;
    return blob != nullptr;
}

bool kTextPakConsole::isLoaded()
{
    if (m_loaded)
        return true;
    if (!m_pendingBlob || m_pendingBlob->getLoadState() != kAssetBase::LOADED)
        return false;
    kAssetBlob* blob = static_cast<kAssetBlob*>(m_pendingBlob);
    // The blob's bytes are copied by the reading scribe, so the blob can go
    // back before the pak is read from the copy.
    const bool ok = loadBuffer(blob->getData(), static_cast<std::int32_t>(blob->getSize()));
    m_pendingBlob = nullptr;
    if (kAssetSystem::get())
        kAssetSystem::get()->returnAsset(*blob, false);
    if (!ok)
        pl::logLine(pl::LogLevel::Error, "TextPakSystem", "Text pak not loaded: %s\n", m_loadMessage.c_str());
    return ok;
}
