// Fuzz target: Ogg Vorbis streams from arbitrary bytes, read from the disc
// block by block and decoded into a hardware stream as the game does. Every
// input must end, by playing out or by failing (state 3), within a bound on
// frames: no crash, no read outside the blocks, no hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "engine/SoundSystem/kSoundSystem_VorbisStream.h"
#include "platform/Audio/plAudio_Sim.h"
#include "platform/Disc/plDisc_Sim.h"

namespace
{
bool setUp()
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    if (!ktSingleton<kNativeAsyncFileRequestsWii>::create(heap, 16) ||
        !ktSingleton<kNativeAsyncFileRequestsWii>::get()->initialise())
        return false;
    if (!ktSingleton<kHardwareManagerBase>::replace<kHardwareManagerWii>(heap, 16) ||
        !kHardwareManagerBase::get()->initialise())
        return false;
    return kStreamManager::create(heap, 16);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        std::abort();
    kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
    kHardwareManagerBase* hardware = kHardwareManagerBase::get();
    kStreamManager* streams = kStreamManager::get();

    pl::discRemoveAllFiles();
    pl::discAddFile("F.OGG", data, size);
    const kStreamHandle h = streams->primeStream(kTokenPath("F.OGG"), false, false);
    if (h == -1)
        std::abort(); // the file is there
    streams->startStream(h);
    // Every frame decodes a staging buffer (16,384 bytes); even silence
    // packs into no fewer than a byte or so per hundred samples.
    const int limit = 2000 + static_cast<int>(size);
    int frames = 0;
    while (streams->getStreamState(h) != kStreamManager::ENDED)
    {
        if (++frames > limit)
            std::abort();
        reader->pollAsyncReadRequests(false);
        hardware->startUpdate(1.0f / 60);
        streams->update();
        pl::audioRunFrames(6);
    }
    return 0;
}
