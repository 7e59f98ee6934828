// levelpack: writes the demo disc's level: a level file holding a world and
// a record manager with the level's game objects (levelrecords.cpp), and
// optionally a sky world file.
//
//   levelpack <level file> [<sky world file>]
//
// The extension chooses the form, as the game's reader does: "TBR" and "TBW"
// are binary archives, anything else text. The files are written with the
// engine's own archive writer, so they always match its reader.
#include <cstdio>
#include <string>

#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/GameLevelSystem/kGameLevelSystem_GameLevel.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tools/level/levelrecords.h"

namespace
{
kScribe::keScribeMode modeFor(const kTokenPath& path)
{
    return kGameLevel::isBinary(path) ? kScribe::BINARY_WRITE : kScribe::TEXT_WRITE;
}

bool writeLevel(const kTokenPath& path, kABCHeap& heap)
{
    kGameLevelRecord level;
    kWorld* world = new (heap) kWorld();
    if (!world || !kWorldSystem::get()->addWorld(world))
        return false;
    level.setWorld(world);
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
        std::fprintf(stderr, "levelpack: %s\n", messages.getCount() ? messages[0].c_str() : "cannot write the sky");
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
    registerFactory_kWorld();
    registerBrevindoClasses();
    if (!kWorldSystem::create("kWorldSystem", heap))
        return 1;
    const bool ok = writeLevel(kTokenPath(argv[1]), heap) && (argc < 3 || writeSky(kTokenPath(argv[2])));
    kWorldSystem::destroy();
    return ok ? 0 : 1;
}
