/*
 * Moves banks through three maps per kind: load enters them in pending, update shifts the parsed
 * ones to byPath and byName, and unload withdraws and deletes them. Pending and byPath stand for
 * ownership, while byName is a second index to published banks. The hardware is told of a wave
 * bank when it is published and again before it is deleted. Lookups see published banks only.
 */
#include "engine/SoundSystem/kSoundSystem_BankManager.h"

#include <cstdio>
#include <type_traits>

#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "platform/Log/plLog_Channel.h"

namespace
{
// The return type strips const and reference from the stored value, so a map of kSoundBank*
// answers a plain kSoundBank*, and an absent key can answer null.
template <class MAP, class KEY>
auto lookup(const MAP& map, const KEY& key) -> std::remove_cvref_t<decltype(map.begin()->data())>
{
    const auto* found = map.find(key);
    return found == map.end() ? nullptr : found->data();
}
} // namespace

// The byName maps are not walked, because their banks are also in byPath and would be deleted
// twice.
kBankManager::~kBankManager()
{
    // Loaded sound banks, loaded wave banks, then the pending ones.
    for (auto& pair : m_sounds.byPath)
        destroyBank(pair.data(), true);
    for (auto& pair : m_waves.byPath)
        destroyBank(pair.data(), true);
    for (auto& pair : m_sounds.pending)
        destroyBank(pair.data(), false);
    for (auto& pair : m_waves.pending)
        destroyBank(pair.data(), false);
}

void kBankManager::destroyBank(kWaveBank* bank, bool published)
{
    // The hardware is told while the bank still exists. A pending bank was never announced to it,
    // so it is deleted without notice.
    if (published)
        if (kHardwareManagerBase* hardware = kHardwareManagerBase::get())
            hardware->onWaveBankUnload(*bank);
    delete bank;
}

// The hardware is not told of sound banks, so the flag is unused; the overload lets the templates
// destroy either kind with the same call.
void kBankManager::destroyBank(kSoundBank* bank, bool)
{
    delete bank;
}

template <class BANK> void kBankManager::load(Maps<BANK>& maps, const kTokenPath& path)
{
    // Requests are not counted: loading one path twice makes one bank, and a single unload removes
    // it.
    if (maps.pending.exists(path) || maps.byPath.exists(path))
        return;
    kABCHeap* heap = kMemorySystem::get().whatHeap(this);
    BANK* bank = new (heap ? *heap : *kMemorySystem::get().getDefaultHeap()) BANK();
    if (!bank)
    {
        pl::logLine(pl::LogLevel::Error, "SoundSystem", "quorvel: sound: no memory to load %s\n",
                    path.asString().c_str());
        return;
    }
    // A bank that fails at once still goes into pending, where the next update logs its reason and
    // deletes it.
    bank->load(path);
    if (!maps.pending.insert(path, bank))
        delete bank;
}

bool kBankManager::loadWaveBank(const kTokenPath& path)
{
    load(m_waves, path);
    return true;
}

bool kBankManager::loadSoundBank(const kTokenPath& path)
{
    load(m_sounds, path);
    return true;
}

template <class BANK> void kBankManager::unload(Maps<BANK>& maps, const kTokenPath& path)
{
    if (auto* loaded = maps.byPath.find(path); loaded != maps.byPath.end())
    {
        // The pointer is copied out before the entry is removed, and the bank is deleted last
        // because its name is still needed to search byName.
        BANK* bank = loaded->data();
        maps.byPath.remove(loaded);
        // The name map may hold another bank of the same stored name.
        if (auto* named = maps.byName.find(bank->getName());
            named != maps.byName.end() && named->data() == bank)
            maps.byName.remove(named);
        destroyBank(bank, true);
    }
    else if (auto* pending = maps.pending.find(path); pending != maps.pending.end())
    {
        BANK* bank = pending->data();
        maps.pending.remove(pending);
        destroyBank(bank, false);
    }
}

void kBankManager::unloadWaveBank(const kTokenPath& path)
{
    unload(m_waves, path);
}

void kBankManager::unloadSoundBank(const kTokenPath& path)
{
    unload(m_sounds, path);
}

template <class BANK> void kBankManager::update(Maps<BANK>& maps)
{
    for (auto pair = maps.pending.begin(); pair != maps.pending.end(); ++pair)
    {
        BANK* bank = pair->data();
        // Failure is tested before polling, so a bank that isLoaded rejects in one update stays
        // pending and is logged and deleted in the following one.
        if (bank->hasFailed())
        {
            pl::logLine(pl::LogLevel::Error, "SoundSystem", "quorvel: sound: bank not loaded: %s\n",
                        bank->getError().c_str());
            pair = maps.pending.remove(pair);
            destroyBank(bank, false);
        }
        else if (bank->isLoaded())
        {
            pair = maps.pending.remove(pair);
            // Only the wave bank instance contains this call, which comes before the bank can be
            // found by path or name.
            if constexpr (std::is_same_v<BANK, kWaveBank>)
                if (kHardwareManagerBase* hardware = kHardwareManagerBase::get())
                    hardware->onWaveBankLoad(*bank);
            maps.byPath.insert(bank->getPath(), bank);
            maps.byName.insert(bank->getName(), bank);
        }
    }
    if (maps.pending.isEmpty())
        maps.pending.compress();
}

void kBankManager::update()
{
    // Wave banks go first, so those finishing in this call are already published when the sound
    // banks are polled and parsed.
    update(m_waves);
    update(m_sounds);
}

kSoundCue* kBankManager::getSoundCue(const kToken& name) const
{
    // Cue names are not qualified by bank: if two banks hold the same cue, the later one is hidden
    // until the earlier is unloaded.
    for (const auto& pair : m_sounds.byName)
        if (kSoundCue* cue = pair.data()->getCue(name))
            return cue;
    return nullptr;
}

kSoundEffect* kBankManager::getSoundEffect(std::uint32_t index, const kToken& bank) const
{
    kSoundBank* found = lookup(m_sounds.byName, bank);
    // Only the bank is checked here; the index is passed on to getSound as it is.
    return found ? found->getSound(index) : nullptr;
}

kSoundWave* kBankManager::getSoundWave(std::uint32_t index, const kToken& waveBank) const
{
    kWaveBank* found = lookup(m_waves.byName, waveBank);
    return found ? found->getWave(index) : nullptr;
}

kSoundBank* kBankManager::getSoundBank(const kTokenPath& path) const
{
    return lookup(m_sounds.byPath, path);
}

kWaveBank* kBankManager::getWaveBank(const kTokenPath& path) const
{
    return lookup(m_waves.byPath, path);
}

kSoundBank* kBankManager::getSoundBankByName(const kToken& name) const
{
    return lookup(m_sounds.byName, name);
}

kWaveBank* kBankManager::getWaveBankByName(const kToken& name) const
{
    return lookup(m_waves.byName, name);
}
