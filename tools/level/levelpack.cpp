// levelpack: writes the demo disc's level: a level file holding the level's
// world (see levelworld.h) and a record manager with the level's game objects
// (levelrecords.cpp), the world's geometry files in a folder named after the
// level beside it (LEVELS/DEMO.TBW: LEVELS/DEMO/), and optionally a sky world
// file.
//
//   levelpack <level file> [<sky world file>]
//
// The extension chooses the form, as the game's reader does: "TBR" and "TBW"
// are binary archives, anything else text. The files are written with the
// engine's own archive writer, so they always match its reader.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/GameLevelSystem/kGameLevelSystem_GameLevel.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "tools/level/levelworld.h"
#include "tools/level/levelrecords.h"

namespace
{
kScribe::keScribeMode modeFor(const kTokenPath& path)
{
    return kGameLevel::isBinary(path) ? kScribe::BINARY_WRITE : kScribe::TEXT_WRITE;
}

// The level's geometry goes into the folder named after the level file.
bool writeGeometry(const char* levelFile)
{
    std::filesystem::path folder(levelFile);
    folder.replace_extension();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string error;
    if (!levelworld::writeGeometry(folder.string(), error))
    {
        std::fprintf(stderr, "levelpack: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool writeLevel(const kTokenPath& path, kABCHeap& heap)
{
    kGameLevelRecord level;
    kWorld* world = new (heap) kWorld();
    if (!world || !kWorldSystem::get()->addWorld(world))
        return false;
    level.setWorld(world);
    std::string error;
    if (!levelworld::buildWorld(*world, error))
    {
        std::fprintf(stderr, "levelpack: %s\n", error.c_str());
        return false;
    }
    kRecordManager* records = new (heap) kRecordManager();
    level.setRecordManager(records);
    std::string why;
    if (!records || !levelrecords::addDemoObjects(*records, heap, why))
    {
        std::fprintf(stderr, "levelpack: %s\n", records ? why.c_str() : "out of memory");
        return false;
    }
    kString message;
    if (!level.transcribeSelf(path, modeFor(path), message, nullptr, false))
    {
        std::fprintf(stderr, "levelpack: %s\n", message.c_str());
        return false;
    }
    return true;
}

bool writeSky(const kTokenPath& path)
{
    kWorld sky;
    kScribe scribe(path, modeFor(path));
    const bool written = kWorldSystem::get()->saveWorld(sky, scribe);
    scribe.close();
    if (!written || scribe.failed())
    {
        const ktArray<kString>& messages = scribe.getErrorMessages();
        std::fprintf(stderr, "levelpack: %s\n",
                     messages.getCount() ? messages[0].c_str() : "cannot write the sky");
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: levelpack <level file> [<sky world file>]\n");
        return 2;
    }
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    registerTessanClasses();
    registerBrevindoClasses();
    // The collision masks stored in the world have the bits the game gives them.
    registerBrevindoObjectMasks();
    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    bool ok = kWorldSystem::create("kWorldSystem", heap) &&
              kCollisionSystem::create(kString("kCollisionSystem"), heap) &&
              kLightSystem::create(kString("kLightSystem"), heap) &&
              kVisualSystem::create(kString("kVisualSystem"), heap);
    if (ok)
    {
        kWorldSystem& worlds = *kWorldSystem::get();
        worlds.registerWorldableSystem(*kCollisionSystem::get());
        worlds.registerWorldableSystem(*kLightSystem::get());
        worlds.registerWorldableSystem(*kVisualSystem::get());
        ok = writeGeometry(argv[1]) && writeLevel(kTokenPath(argv[1]), heap) &&
             (argc < 3 || writeSky(kTokenPath(argv[2])));
        worlds.releaseAllWorlds();
    }
    kVisualSystem::destroy();
    kLightSystem::destroy();
    kCollisionSystem::destroy();
    kWorldSystem::destroy();
    NiStaticDataManager::Shutdown();
    return ok ? 0 : 1;
}
