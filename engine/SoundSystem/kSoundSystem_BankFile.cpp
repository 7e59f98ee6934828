/*
 * Carries one bank from request to parsed content, with the held blob marking a load in progress.
 * Polling hands the arrived bytes to the derived class's parse, and success and failure both give
 * the blob back.
 */
#include "engine/SoundSystem/kSoundSystem_BankFile.h"

#include "engine/AssetSystem/kAssetSystem.h"

void kSoundBankFile::load(const kTokenPath& path)
{
    m_path = path;
    m_failed = false;
    m_error = kString();
    kAssetSystem* assets = kAssetSystem::get();
    m_blob = assets ? assets->loadBlobAsynchronous(path) : nullptr;
    if (!m_blob)
    {
        m_failed = true;
        m_error.printf("%s: the file cannot be read", path.asString().c_str());
    }
}

bool kSoundBankFile::isLoaded()
{
    if (m_loaded)
        return true;
    if (!m_blob)
        return false;
    if (m_blob->getLoadError() != kAssetBase::ERROR_NONE)
    {
        m_error.printf("%s: the file cannot be read", m_path.asString().c_str());
        fail();
        return false;
    }
    // Still waiting also answers false, so callers need hasFailed to tell a slow load from a
    // failed one.
    if (m_blob->getLoadState() != kAssetBase::LOADED)
        return false;
    if (!parse(m_blob->getData(), m_blob->getSize()))
    {
        fail();
        return false;
    }
    // The blob is given up right after parsing, so parse must already have taken what the bank
    // needs.
    deload();
    m_loaded = true;
    return true;
}

void kSoundBankFile::fail()
{
    deload();
    onFailed();
    m_loaded = false;
    m_failed = true;
}

void kSoundBankFile::deload()
{
    if (!m_blob)
        return;
    if (kAssetSystem* assets = kAssetSystem::get())
    {
        assets->returnAsset(*m_blob, false);
        assets->flush();
    }
    m_blob = nullptr;
}

bool kSoundBankFile::reject(unsigned long offset, const char* cause)
{
    m_error.printf("%s: offset %lu: %s", m_path.asString().c_str(), offset, cause);
    return false;
}
