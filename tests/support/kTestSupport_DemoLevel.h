#pragma once
// The demo level as the game meets it, for the level tests and the level
// benchmark: the worldable systems and the display renderer of the engine's
// start-up, the built disc mounted with MAIN.PAK under the file system and
// the asset system, a frame of the disc, the assets and the light manager,
// loading and priming a level, and drawing one frame of it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/FileSystem/kFileSystem_PAK.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Manager.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_GameLevel.h"
#include "platform/Disc/plDisc_Folder.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Video/plVideo_Interface.h"

namespace demolevel
{
inline kABCHeap& heap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

// The engine's archivable classes, the display renderer and the collision,
// light and visual systems registered with the world system (which exists).
inline bool startWorldSystems()
{
    registerTessanClasses();
    if (!kRenderer::create(heap()) || !kCollisionSystem::create(kString("kCollisionSystem"), heap()) ||
        !kLightSystem::create(kString("kLightSystem"), heap()) ||
        !kVisualSystem::create(kString("kVisualSystem"), heap()))
        return false;
    kWorldSystem::get()->registerWorldableSystem(*kCollisionSystem::get());
    kWorldSystem::get()->registerWorldableSystem(*kLightSystem::get());
    kWorldSystem::get()->registerWorldableSystem(*kVisualSystem::get());
    return true;
}

// Releases every world first, as the engine's shutdown does.
inline void stopWorldSystems()
{
    if (kWorldSystem::get())
        kWorldSystem::get()->releaseAllWorlds();
    if (kAssetSystem::get())
        kAssetSystem::get()->flush();
    kVisualSystem::destroy();
    kLightSystem::destroy();
    kCollisionSystem::destroy();
}

// The disc as start-up leaves it: the reader with MAIN.PAK as file 0, the
// file system with the archive on top, and the asset system; false, with
// the reason, when any of it fails.
inline bool mountDisc(const char* folder, std::string& why)
{
    pl::discRemoveAllFiles();
    if (!pl::discMountRoot(folder, why))
        return false;
    if (!ktSingleton<kNativeAsyncFileRequestsWii>::create(heap(), 16))
        return false;
    kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
    if (!reader->initialise() || reader->addAsyncFile(kTokenPath("MAIN.PAK")) != 0)
    {
        why = "MAIN.PAK cannot be opened";
        return false;
    }
    if (!kFileSystem::create(kString("kFileSystem"), heap()) ||
        !kFileSystem::get()->addPakFileSystem(kString("MAIN.PAK")))
    {
        why = "MAIN.PAK is not an archive the file system takes";
        return false;
    }
    return kAssetSystem::create(kString("kAssetSystem"), heap());
}

inline void unmountDisc()
{
    kAssetSystem::destroy();
    kFileSystem::destroy();
    ktSingleton<kNativeAsyncFileRequestsWii>::destroy();
    kErrorSystem::destroy();
    pl::discUnmountRoot();
    pl::discRemoveAllFiles();
}

// One frame of the disc, the assets and (as the task system runs it) the
// light manager of the world, which hands the lights the geometry they
// reach.
inline void frame(kWorld* world)
{
    kFileSystemPAK& pak = *kFileSystem::get()->getPakFileSystem();
    pak.onUpdate();
    pak.tickAsyncLoading_stage0();
    ktSingleton<kNativeAsyncFileRequestsWii>::get()->pollAsyncReadRequests(false);
    kAssetSystem::get()->tick(1.0f / 60.0f);
    auto* lights = world ? world->getWorldComponentAs<kLightComponent>(*kLightSystem::get()) : nullptr;
    if (lights && lights->getLightManager())
    {
        kLightManager& manager = *lights->getLightManager();
        manager.primeTimer(kTimer::toCounter(10.0));
        manager.runStages();
    }
}

// Every updateLoad result until the level reports completion (at most 20).
inline std::vector<int> load(kGameLevel& game, const kTokenPath& path, const kTokenPath& sky,
                             const ktArray<kToken>& archetypes = ktArray<kToken>())
{
    game.startLoad(path, archetypes, sky, ktArray<kTokenPath>());
    std::vector<int> results;
    float progress = 0.0f;
    for (int guard = 0; guard < 20; ++guard)
    {
        keResult result = K_RESULT_FAILED;
        const bool done = game.updateLoad(result, progress);
        results.push_back(result);
        if (done)
            break;
    }
    return results;
}

// Primes a loaded level frame by frame; the number of frames it took, or -1
// when it did not finish within 300 (or the progress left 0..1).
inline int prime(kGameLevel& game)
{
    game.startPrime();
    float progress = 0.0f;
    for (int i = 0; i < 300; ++i)
    {
        if (game.updatePrime(1.0f / 60.0f, progress))
            return progress == 1.0f ? i : -1;
        if (progress < 0.0f || progress > 1.0f)
            return -1;
        frame(game.getWorld());
    }
    return -1;
}

// The view of the level the tests and the benchmark draw: from above the
// south edge, over the start, with the game's field of view of one radian.
inline kCameraParams overview()
{
    return kCameraParams(kVectorF3(0.0f, -14.0f, 6.0f), kVectorF3(0.0f, 0.0f, 0.0f),
                         kVectorF3(0.0f, 0.0f, 1.0f), 0.5f, 300.0f, 1.0f, 4.0f / 3.0f, kViewport::FULLSCREEN,
                         kCameraParams::PROJECTION_PERSPECTIVE);
}

// One frame as the play state draws a level for one player with its
// default settings: the sky pass (clearing, bloom target), the level pass
// (occlusion culling, shadow receiving, bloom target and capture) with the
// level's world (or nothing when draw is false), then the bloom, presented
// at the next retrace; without bloom, the same passes with the bloom
// switched off in the play state's options. The sim's record of the calls
// and draws is emptied afterwards.
inline void drawFrame(kGameLevel& game, const kCameraParams& camera, bool draw = true, bool bloom = true)
{
    constexpr unsigned long CLEAR_SKY = 4, CLEAR_AFTER_SKY = 2;
    constexpr unsigned long BLOOM_TARGET = 0x8, BLOOM_CAPTURE = 0x80, LEVEL_FLAGS = 0x1 | 0x4;
    kABCRenderer& r = *kRenderer::get();
    r.startFrame();
    r.startRender(camera, CLEAR_SKY, bloom ? BLOOM_TARGET : 0);
    game.renderSky();
    r.endRender();
    r.startRender(camera, CLEAR_AFTER_SKY, LEVEL_FLAGS | (bloom ? BLOOM_TARGET | BLOOM_CAPTURE : 0));
    if (draw)
        game.render();
    r.endRender();
    if (bloom)
        r.renderBloomed(kBloomParams());
    r.endFrame();
    pl::viWaitForRetrace();
    pl::gxClearDraws();
    pl::gxClearCallLog();
}
} // namespace demolevel
