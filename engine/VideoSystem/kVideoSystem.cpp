/*
 * Forwards video calls to the hardware manager held in a singleton slot, which the constructor
 * fills and the destructor empties. Each call looks the manager up again and copes with there
 * being none, so a failed installation leaves a system that plays nothing.
 */
#include "engine/VideoSystem/kVideoSystem.h"

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/VideoSystem/kVideoSystem_HardwareManagerWii.h"

kVideoSystem::kVideoSystem()
{
    if (kABCHeap* heap = kMemorySystem::get().getDefaultHeap())
        ktSingleton<kVideoHardwareManagerBase>::replace<kVideoHardwareManagerWii>(*heap, 64);
}

kVideoSystem::~kVideoSystem()
{
    // The system has no member that owns the manager, so it has to be destroyed explicitly here.
    ktSingleton<kVideoHardwareManagerBase>::destroy();
}

kVideoHardwareManagerBase* kVideoSystem::getHardwareManager()
{
    return ktSingleton<kVideoHardwareManagerBase>::get();
}

bool kVideoSystem::initialise()
{
    kVideoHardwareManagerBase* manager = getHardwareManager();
    return manager && manager->initialise();
}

void kVideoSystem::render()
{
    if (kVideoHardwareManagerBase* manager = getHardwareManager())
        manager->render();
}

kVideoStreamHandle kVideoSystem::playStream(const kTokenPath& path, bool loop)
{
    kVideoHardwareManagerBase* manager = getHardwareManager();
    // Without a manager the caller gets the invalid handle, just as for a movie that cannot start.
    return manager ? manager->playStream(path, loop) : kVideoStreamHandle();
}

void kVideoSystem::stopStream(kVideoStreamHandle handle)
{
    if (kVideoHardwareManagerBase* manager = getHardwareManager())
        manager->stopStream(handle);
}

keVideoStreamState kVideoSystem::getStreamState(kVideoStreamHandle handle)
{
    kVideoHardwareManagerBase* manager = getHardwareManager();
    // Finished is the answer without a manager, so a caller waiting for the end of a movie is not
    // held up.
    return manager ? manager->getStreamState(handle) : VIDEO_STREAM_FINISHED;
}

void kVideoSystem::setMasterVolume(float volume)
{
    if (kVideoHardwareManagerBase* manager = getHardwareManager())
        manager->setMasterVolume(volume);
}
