/*
 * Builds four singleton managers on one heap, takes them down in reverse order and forwards nearly
 * every other call to one of them. No manager pointer is stored: each forwarding call fetches its
 * manager again, and when there is none it does nothing or answers a fallback such as -1, false or
 * 0. Unloading a bank first stops the sounds that may use its data. The class itself adds one
 * piece of state, the flag set by initialise.
 */
#include "engine/SoundSystem/kSoundSystem.h"

#include "engine/SoundSystem/kSoundSystem_BankManager.h"
#include "engine/SoundSystem/kSoundSystem_Component.h"
#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "engine/SoundSystem/kSoundSystem_Heap.h"
#include "engine/SoundSystem/kSoundSystem_SoundManager.h"
#include "engine/SoundSystem/kSoundSystem_VorbisStream.h"

namespace
{
constexpr unsigned long MANAGER_ALIGNMENT = 16;
} // namespace

kSoundSystem::kSoundSystem()
{
    kABCHeap* heap = &soundHeapOf(this);
    // The Wii manager is installed as the kHardwareManagerBase singleton, so the rest of the code
    // reaches it through the base class and never names the platform type.
    ktSingleton<kHardwareManagerBase>::replace<kHardwareManagerWii>(*heap, MANAGER_ALIGNMENT);
    kBankManager::create(*heap, MANAGER_ALIGNMENT);
    kSoundManager::create(*heap, MANAGER_ALIGNMENT);
    kStreamManager::create(*heap, MANAGER_ALIGNMENT);
}

kSoundSystem::~kSoundSystem()
{
    // The hardware manager has to go last: the bank manager's destructor still reports each
    // published wave bank to it before deleting that bank.
    kStreamManager::destroy();
    kSoundManager::destroy();
    kBankManager::destroy();
    kHardwareManagerBase::destroy();
}

bool kSoundSystem::initialise()
{
    kHardwareManagerBase* hardware = kHardwareManagerBase::get();
    // The tests run left to right, so the hardware is not started when either manager is absent.
    // Each call overwrites the flag with its own result.
    m_initialised = hardware && kBankManager::get() && hardware->initialise();
    return m_initialised;
}

void kSoundSystem::tick(float seconds)
{
    kHardwareManagerBase* hardware = kHardwareManagerBase::get();
    // The hardware update brackets the others: started before the banks, sounds and streams are
    // updated and ended after them, using the one pointer fetched above.
    if (hardware)
        hardware->startUpdate(seconds);
    // Banks come before sounds, so a bank published in this tick can already be found when the
    // sounds update.
    if (kBankManager* banks = kBankManager::get())
        banks->update();
    if (kSoundManager* sounds = kSoundManager::get())
        sounds->update(seconds);
    if (kStreamManager* streams = kStreamManager::get())
        streams->update();
    if (hardware)
        hardware->endUpdate();
}

bool kSoundSystem::loadWaveBank(const kTokenPath& path)
{
    kBankManager* banks = kBankManager::get();
    // True means that the request was taken, not that the bank is usable; the bank manager itself
    // always answers true. A later failure shows up only in the log.
    return banks && banks->loadWaveBank(path);
}

bool kSoundSystem::loadSoundBank(const kTokenPath& path)
{
    kBankManager* banks = kBankManager::get();
    return banks && banks->loadSoundBank(path);
}

void kSoundSystem::unloadWaveBank(const kTokenPath& path)
{
    // A sound of any bank may play a wave of this one.
    if (kSoundManager* sounds = kSoundManager::get())
        sounds->stopAll();
    if (kBankManager* banks = kBankManager::get())
        banks->unloadWaveBank(path);
}

void kSoundSystem::unloadSoundBank(const kTokenPath& path)
{
    // The sounds must stop before the bank is deleted, because the unload destroys it at once.
    // This stops every sound, not just those of this bank, but leaves the streams alone.
    if (kSoundManager* sounds = kSoundManager::get())
        sounds->stopAll();
    if (kBankManager* banks = kBankManager::get())
        banks->unloadSoundBank(path);
}

bool kSoundSystem::cueExists(const kToken& name) const
{
    const kBankManager* banks = kBankManager::get();
    // Only published banks are searched, so a cue stays unknown while its sound bank is still
    // loading.
    return banks && banks->getSoundCue(name);
}

float kSoundSystem::getMasterSoundVolume() const
{
    const kHardwareManagerBase* hardware = kHardwareManagerBase::get();
    // Without hardware this answers 0 dB, the top of the range, not SILENT_DB.
    return hardware ? hardware->getMasterSoundVolume() : 0.0f;
}

float kSoundSystem::getMasterStreamVolume() const
{
    const kHardwareManagerBase* hardware = kHardwareManagerBase::get();
    return hardware ? hardware->getMasterStreamVolume() : 0.0f;
}

void kSoundSystem::setMasterSoundVolume(float db)
{
    if (kHardwareManagerBase* hardware = kHardwareManagerBase::get())
        hardware->setMasterSoundVolume(db);
}

void kSoundSystem::setMasterStreamVolume(float db)
{
    if (kHardwareManagerBase* hardware = kHardwareManagerBase::get())
        hardware->setMasterStreamVolume(db);
}

void kSoundSystem::setListenerCount(unsigned long count)
{
    if (kHardwareManagerBase* hardware = kHardwareManagerBase::get())
        hardware->setListenerCount(static_cast<std::uint32_t>(count));
}

std::uint32_t kSoundSystem::getListenerCount() const
{
    const kHardwareManagerBase* hardware = kHardwareManagerBase::get();
    return hardware ? hardware->getListenerCount() : 0;
}

void kSoundSystem::setListener(unsigned long index, const kVectorF3& position, const kVectorF3& forward,
                               const kVectorF3& up)
{
    if (kHardwareManagerBase* hardware = kHardwareManagerBase::get())
        hardware->setListener(static_cast<std::uint32_t>(index), position, forward, up);
}

kSoundHandle kSoundSystem::playSound(const kToken& cue)
{
    kSoundManager* sounds = kSoundManager::get();
    // A missing manager gives the same -1 as an unknown cue, so a caller cannot tell the two
    // apart.
    return sounds ? sounds->playSound(cue) : -1;
}

void kSoundSystem::stopSound(kSoundHandle handle)
{
    if (kSoundManager* sounds = kSoundManager::get())
        sounds->stopSound(handle);
}

void kSoundSystem::stopAll()
{
    if (kSoundManager* sounds = kSoundManager::get())
        sounds->stopAll();
    if (kStreamManager* streams = kStreamManager::get())
        streams->stopAll();
    // The flush comes last, after both managers have been told to stop what they play.
    if (kHardwareManagerBase* hardware = kHardwareManagerBase::get())
        hardware->flush();
}

kStreamHandle kSoundSystem::primeStream(const kTokenPath& path, bool loop, bool music)
{
    kStreamManager* streams = kStreamManager::get();
    return streams ? streams->primeStream(path, loop, music) : -1;
}

void kSoundSystem::startStream(kStreamHandle handle)
{
    if (kStreamManager* streams = kStreamManager::get())
        streams->startStream(handle);
}

void kSoundSystem::stopStream(kStreamHandle handle)
{
    if (kStreamManager* streams = kStreamManager::get())
        streams->stopStream(handle);
}

std::int32_t kSoundSystem::getStreamState(kStreamHandle handle) const
{
    const kStreamManager* streams = kStreamManager::get();
    // Without a manager the stream counts as ended, so code that waits for the end of a stream
    // does not wait forever.
    return streams ? streams->getStreamState(handle) : kStreamManager::ENDED;
}

void kSoundSystem::setStreamVolume(kStreamHandle handle, float db)
{
    if (kStreamManager* streams = kStreamManager::get())
        streams->setStreamVolume(handle, db);
}

kWorldComponent* kSoundSystem::createWorldComponent(kWorld& world)
{
    kABCHeap* heap = &soundHeapOf(this);
    return new (*heap) kSoundComponent(world);
}

void kSoundSystem::releaseWorldComponent(kWorldComponent* component)
{
    // Deleting null does nothing, so the null result of a failed allocation may be passed here
    // too.
    delete component;
}
