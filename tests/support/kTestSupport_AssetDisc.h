#pragma once
// The asset system over an archive on the in-memory disc, for programs
// without a test framework (fuzz targets, benchmarks): mount an archive
// built with the packer's writer, tick frames until assets settle, take it
// all down again.
#include <cstdint>
#include <vector>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/FileSystem/kFileSystem_PAK.h"
#include "platform/Disc/plDisc_Sim.h"

namespace assetdisc
{

// Puts the archive on the disc as "MAIN.PAK" and starts the reader, the file
// system and the asset system; false when any of them fails.
inline bool mount(const std::vector<std::uint8_t>& archive)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    pl::discRemoveAllFiles();
    pl::discAddFile("MAIN.PAK", archive.data(), archive.size());
    if (!ktSingleton<kNativeAsyncFileRequestsWii>::create(heap, 16))
        return false;
    kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
    if (!reader->initialise() || reader->addAsyncFile(kTokenPath("MAIN.PAK")) != 0)
        return false;
    if (!kFileSystem::create(kString("kFileSystem"), heap) ||
        !kFileSystem::get()->addPakFileSystem(kString("MAIN.PAK")))
        return false;
    return kAssetSystem::create(kString("kAssetSystem"), heap);
}

inline void unmount()
{
    kAssetSystem::destroy();
    kFileSystem::destroy();
    ktSingleton<kNativeAsyncFileRequestsWii>::destroy();
    kErrorSystem::destroy();
    pl::discRemoveAllFiles();
}

// One frame: the archive's cache, the disc poll, the asset tick.
inline void frame()
{
    kFileSystemPAK& pak = *kFileSystem::get()->getPakFileSystem();
    pak.onUpdate();
    pak.tickAsyncLoading_stage0();
    ktSingleton<kNativeAsyncFileRequestsWii>::get()->pollAsyncReadRequests(false);
    kAssetSystem::get()->tick(0.1f);
}

// Ticks until the object loads (true) or fails (false); -1 when it does
// neither within 60 frames.
template <class T> int settle(T& object)
{
    for (int i = 0; i < 60; ++i)
    {
        if (object.isLoaded())
            return 1;
        if (object.isFailed())
            return 0;
        frame();
    }
    return -1;
}

} // namespace assetdisc
