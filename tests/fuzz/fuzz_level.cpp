// Fuzz target: level files, read as the level record reads them: the first
// byte picks the archive form ('T': text, anything else: binary) of a level
// written under "GameLevelRecord" (its world, whose components are the
// engine's as the game registers them, and its record manager). A level
// that is read has its scene database flushed and its records bound to the
// data definitions, as the level system binds them: the archetype "Base"
// (the definition the seeds' archetype and objects name) has a data file
// with an item of every type the language has, single and array, so the
// archived values meet items of their own type and of others; any other
// name has no file, and its records are dropped with a line of their own.
// The world and manager are then taken and released as the level system
// does. A refused level says why and leaves no world.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/DDFSystem/kDDFSystem_Record.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tests/framework/DDFSystem/kDDFSystem_PakOwner.h"

namespace
{
// Every item type, single and array, under the names the seeds' values
// use (a token, which no data file declares, is left to meet a string).
const char* const BASE_DDF = R"(bool aBool = false;
int aLong = 1;
float aFloat = 0.5;
string aString = "base";
vector aVector = (0, 0, 1);
instance anInstance = null;
bool[] bools = {true};
int[] longs = {1, 2};
float[] floats = {0.25};
string[] strings = {"a"};
vector[] vectors = {(1, 0, 0)};
instance[] instances = {null};
element anElement = null;
element[] elements = {null};
child element aChild = null;
child element[] children = {null};
string aToken = "Token";
string[] tokens = {"A"};
)";

// The pak owner with records of its own: each name is loaded from its file
// in the pak, as the DDF system loads it, and given back when released.
class tBindingOwner : public ddftest::tPakOwner
{
public:
    tBindingOwner() { pak.addFile(kTokenPath("DDF\\BASE.DDF"), kString(BASE_DDF)); }
    const kDDFRecord* loadDDFRecord(const kToken& name, kString& error, bool) override
    {
        auto* record = new kDDFRecord();
        const std::int32_t result = record->load(kString(name.str()), true, *this);
        if (result == kDDFRecord::PARSE_OK || result == kDDFRecord::PARSE_UNSPECIFIED)
            return record;
        error = record->getErrorText();
        if (error.isEmpty())
            error = "the record did not load";
        delete record;
        return nullptr;
    }
    void releaseDDFRecord(const kDDFRecord& record) override { delete &record; }
};

bool setUp()
{
    // The engine's classes as the game registers them, so that the world
    // components a level holds (visual, collision, lights, sound,
    // animation) are read.
    registerTessanClasses();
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
    tBindingOwner owner;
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
