// Fuzz target: level files, read as the level record reads them: the first
// byte picks the archive form ('T': text, anything else: binary) of a level
// written under "GameLevelRecord" (its world and its record manager). A level
// that is read has its scene database flushed and its records bound to the
// data definitions (none of which exist here, so each is dropped with a
// line of its own); the world and manager are then taken and released as
// the level system does. A refused level says why and leaves no world.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tests/framework/DDFSystem/kDDFSystem_PakOwner.h"

namespace
{
bool setUp()
{
    registerFactory_kWorld();
    registerBrevindoClasses();
    return kWorldSystem::create("kWorldSystem", *kMemorySystem::get().getDefaultHeap());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        std::abort();
    if (size < 1 || size > (1u << 16))
        return 0;
    ddftest::tPakOwner owner;
    {
        kGameLevelRecord level;
        level.setDDFOwner(&owner);
        bool read = false;
        {
            kScribe reader(static_cast<std::int32_t>(size - 1), data + 1,
                           data[0] == 'T' ? kScribe::TEXT_READ : kScribe::BINARY_READ);
            reader.transcribe("GameLevelRecord", level);
            reader.close();
            read = !reader.failed();
            if (!read && reader.getErrorMessages().isEmpty())
                std::abort(); // a failed read must say why
        }
        if (read)
        {
            if (kWorld* world = level.getWorld())
                world->flushSceneDatabase();
            if (kRecordManager* manager = level.getRecordManager())
            {
                kString error;
                manager->resynch(error);
            }
            // The level system takes both; what it takes it releases.
            kRecordManager* manager = level.yieldRecordManager();
            kWorld* world = level.yieldWorld();
            delete manager;
            if (world)
                kWorldSystem::get()->releaseWorld(*world);
        }
    }
    if (kWorldSystem::get()->getWorldCount() != 0)
        std::abort(); // a world outlived its level
    return 0;
}
