// Fuzz target: a level whose object records the input writes, run for
// several frames, so that scripts destroy what others (and they themselves)
// still hold while the level goes on.
//
// The input is a list of object records. A line "@@ <id> <name> <attachee>"
// starts a record (the id a decimal number, the names up to 31 characters
// without blanks, "-" for none); the lines after it, up to the next such
// line, are its "script" item. Text before the first record line is
// ignored; at most eight records are read. Every record is of one class of
// the game (a timer, the simplest there is, so that "createTimer" works as
// well), attached to the object its attachee names, as a level's records
// are.
//
// The level is a world with collision and three placed objects of its own
// ahead of the input's records: a fixed camera zone "CameraZone" around the
// origin, a checkpoint "Checkpoint" and a trigger zone "Trigger" whose box
// meets the camera zone's, so that each tick it sends "onEnter" and
// "onInside" with (trigger, camera zone) to the scripts that listen. Their
// ids lie far above any a level of the input's size needs (a record that
// takes one of them makes the level refused, as a repeated id does).
//
// The object manager is built from the records as the level loader builds
// it (a level whose records repeat an id, or whose attachee names close a
// circle, is refused), then it runs twelve frames with a player at the
// origin: before each frame every record's object, found again by its id,
// is sent "fuzzTick" with the frame's number and the next record's object,
// and every third frame the event "onFuzzEvent" with the same. Each frame
// then runs the collision pass (the player's camera target meets the
// camera zone, the trigger zone meets it too), then the update, which frees
// the kill list of the frame before and ticks the objects (the trigger
// zone's events among them), then the player's camera ticks; it (and a
// follow camera it uses) follows the first record's object that lives, and
// the next one when a script destroyed that. The checkpoint system lists
// the level's checkpoints as the level creates them, and the story's
// checkpoint holder, set to the first at the start, is asked for it each
// frame. The player then leaves, and the level is released.
//
// Whatever the scripts do, nothing crashes and the machine closes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "framework/DDFSystem/kDDFSystem_Record.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "framework/ScriptSystem/kScriptSystem.h"
#include "game/CameraSystem/aCameraSystem_Archetypes.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneManager.h"
#include "game/CameraSystem/aCameraSystem_OrbitalCamera.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/CheckpointSystem/aCheckpointSystem_Archetypes.h"
#include "game/PlayStates/aPlayStates_StoryPlayState.h"
#include "game/TimerSystem/aTimerSystem_Archetypes.h"
#include "game/TriggerSystem/aTriggerSystem_Archetypes.h"
#include "squirrel/src/sqvm.h"
#include "tests/framework/DDFSystem/kDDFSystem_PakOwner.h"
#include "tests/fuzz/fuzz_TimerObjects.h"
#include "tests/game/CameraSystem/aCameraSystem_CameraDoubles.h"
#include "tests/support/kTestSupport_FlatWorld.h"

namespace
{
constexpr std::int32_t INSTRUCTION_BUDGET = 50000;
constexpr std::size_t MAX_RECORDS = 8;
constexpr int FRAMES = 12;

struct tRecord
{
    std::int32_t id = 0;
    std::string name;
    std::string attachee;
    std::string script;
};

// The level's own objects: a camera zone and a trigger zone that meets it,
// both around the origin where the player stands, and a checkpoint.
class tLevelOwner : public fuzztimer::tObjectOwner
{
public:
    tLevelOwner()
    {
        using fuzztimer::objectDDF;
        pak.addFile(kTokenPath("DDF\\FUZZCAMERAZONE.DDF"),
                    kString(objectDDF("", "aCameraZone_Fixed", "\"CameraZone\"",
                                      "vector bounds = (20.0, 20.0, 20.0);\nbool fixedLookAt = false;\n"
                                      "float smoothingFactor = 0.0;\nfloat drawDistance = 700.0;\n"
                                      "float fovVertical = 30.0;\nbool defaultFov = false;\n"
                                      "bool keepActiveOnExit = false;\nvector cameraPosition = (0.0, -20.0, "
                                      "30.0);\nint priority = 1;\n")
                                .c_str()));
        pak.addFile(kTokenPath("DDF\\FUZZCHECKPOINT.DDF"),
                    kString(objectDDF("", "aCheckpoint", "\"Checkpoint\"",
                                      "vector[] playerSpawnPositions = {(0.0, 0.0, 1.0)};\n"
                                      "vector playerFaceDirection = (0.0, 1.0, 0.0);\n")
                                .c_str()));
        pak.addFile(kTokenPath("DDF\\FUZZTRIGGER.DDF"),
                    kString(objectDDF("", "aTriggerZone", "\"TriggerZone\"",
                                      "string[] collidesWithMask = {\"CameraZone\"};\n"
                                      "vector bounds = (5.0, 5.0, 5.0);\n")
                                .c_str()));
    }
};

struct tPlaced
{
    const char* ddf;
    const char* name;
    std::int32_t id;
};
const tPlaced PLACED[] = {{"FUZZCAMERAZONE", "CameraZone", 0x7FFF0001},
                          {"FUZZCHECKPOINT", "Checkpoint", 0x7FFF0002},
                          {"FUZZTRIGGER", "Trigger", 0x7FFF0003}};

// A level with the world its placed objects put their shapes in.
class tLevel : public camtest::tCameraLevel
{
public:
    kWorld* getWorld() override { return world; }
    const char* getLevelFileName() const override { return "LEVELS/FUZZ.LVL"; }
    kWorld* world = nullptr;
};

bool setUp()
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    registerFactory_aTimerArchetype();
    registerFactory_aiGameCamera();
    registerFactory_aCameraZone_FixedArchetype();
    registerFactory_aCheckpointArchetype();
    registerFactory_aTriggerZoneArchetype();
    if (!kCameraSystem::create(kString("kCameraSystem"), heap) ||
        !kCollisionSystem::create(kString("kCollisionSystem"), heap))
        return false;
    kScriptSystem::create(heap);
    return kScriptSystem::get() && kScriptSystem::get()->initialise() &&
           kMessageSystem::create("kMessageSystem", heap);
}

// A name of the record line: up to 31 characters without blanks; "-" is
// none.
std::string nameOf(const char*& p, const char* end)
{
    while (p < end && *p == ' ')
        ++p;
    std::string name;
    while (p < end && *p != ' ' && *p != '\n' && *p != '\r' && name.size() < 31)
        name += *p++;
    while (p < end && *p != ' ' && *p != '\n')
        ++p;
    return name == "-" ? std::string() : name;
}

std::vector<tRecord> readRecords(const std::uint8_t* data, std::size_t size)
{
    std::vector<tRecord> records;
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    while (p < end)
    {
        const char* stop = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* lineEnd = stop ? stop : end;
        if (lineEnd - p >= 3 && std::memcmp(p, "@@ ", 3) == 0)
        {
            if (records.size() == MAX_RECORDS)
                break;
            tRecord record;
            const char* q = p + 3;
            long long id = 0;
            bool negative = false;
            while (q < lineEnd && *q == ' ')
                ++q;
            if (q < lineEnd && *q == '-')
                negative = true, ++q;
            while (q < lineEnd && *q >= '0' && *q <= '9')
            {
                id = id * 10 + (*q++ - '0');
                if (id > 0xFFFFFFFFll)
                    id = 0xFFFFFFFFll;
            }
            // Ids wrap to 32 bits, so that every id a level can hold is
            // reachable, the largest and smallest included.
            record.id = static_cast<std::int32_t>(static_cast<std::uint32_t>(negative ? -id : id));
            record.name = nameOf(q, lineEnd);
            record.attachee = nameOf(q, lineEnd);
            records.push_back(record);
        }
        else if (!records.empty())
        {
            records.back().script.append(p, static_cast<std::size_t>(lineEnd - p));
            records.back().script += '\n';
        }
        p = stop ? stop + 1 : end;
    }
    return records;
}

bool addObject(kRecordManager& records, const char* ddf, const tRecord& from)
{
    kString error;
    kArchetypeRecord* archetype = records.loadArchetype(kToken(ddf), error);
    if (!archetype)
        return false;
    auto* record = new (*kMemorySystem::get().getDefaultHeap())
        kGameObjectRecord(*archetype, kTransform(), kToken(from.name.c_str()), from.id);
    if (!record)
        return false;
    record->getInstanceValues().replace(kToken("script"), kDDFVariant(kToken(from.script.c_str())));
    record->getInstanceValues().replace(kToken("attacheeName"), kDDFVariant(kToken(from.attachee.c_str())));
    record->getInstanceValues().replace(kToken("attacheeBoneName"), kDDFVariant(kToken("NONE")));
    if (records.backwardsCompatibilityAdd(record))
        return true;
    delete record;
    return false;
}

void runLevel(tLevelOwner& owner, const std::vector<tRecord>& records)
{
    auto* recordManager = new (*kMemorySystem::get().getDefaultHeap()) kRecordManager();
    if (!recordManager)
        std::abort();
    recordManager->setDDFOwner(&owner);
    for (const tPlaced& placed : PLACED)
    {
        tRecord record;
        record.id = placed.id;
        record.name = placed.name;
        if (!addObject(*recordManager, placed.ddf, record))
            std::abort(); // the data files are the target's own
    }
    for (const tRecord& record : records)
        if (!addObject(*recordManager, "SCRIPTED", record))
            std::abort();
    // The world outlives the objects that hold shapes in it.
    kWorld world;
    flattest::tFlatWorld collision(world);
    tLevel level;
    level.world = &world;
    aCheckpointSystem checkpoints;
    kGameObjectManager manager;
    level.manager = &manager;
    manager.registerGameObjectSystem(checkpoints);
    kString error;
    // The manager owns the records from here, refused or not.
    if (manager.initialise(recordManager, level, error) != K_RESULT_FAILED)
    {
        // The story starts at the first checkpoint, as the play state sets
        // it up once the level is loaded.
        aStoryCheckpointManager story;
        story.initialise(checkpoints);
        story.setCurrentCheckpoint(0);
        aCameraZoneManager camera(0);
        if (!camera.initialise(level) || !camera.getCameraTarget().getCollisionInstance())
            std::abort();
        // A follow camera of the game, so that its follow target is held too.
        camera.setDefaultCameraOverride(new (*kMemorySystem::get().getDefaultHeap()) aOrbitalCamera());
        // Follows the first record's object that lives, if the one followed
        // is gone.
        auto follow = [&]()
        {
            if (camera.getFollowedObject())
                return;
            for (const tRecord& record : records)
                if (kGameObject* object = manager.getGameObject(record.id))
                {
                    camera.setToFollow(*object);
                    return;
                }
        };
        follow();
        ktArray<kVectorF3> players;
        players.add(kVectorF3());
        for (int frame = 0; frame < FRAMES; ++frame)
        {
            // Objects are found again by id before each call: any call may
            // destroy any of them.
            for (std::size_t i = 0; i < records.size(); ++i)
            {
                kGameObject* object = manager.getGameObject(records[i].id);
                if (!object)
                    continue;
                kMessageVariantArray args;
                args.add(std::int32_t(frame));
                args.add(manager.getGameObject(records[(i + 1) % records.size()].id));
                object->processMessage(kToken("fuzzTick"), args);
                if (frame % 3 == 2 && (object = manager.getGameObject(records[i].id)))
                    object->broadcastEvent(kToken("onFuzzEvent"), args);
            }
            // The collision pass, as the level runs it before the update.
            manager.updatePositions();
            collision.commit();
            collision.component->beginCollide();
            collision.component->collideWorld();
            collision.component->endCollide();
            manager.update(1.0f / 60, players, &world);
            follow();
            camera.tick(1.0f / 60);
            if (story.getCurrentCheckpoint() == aCheckpoint::INVALID_CHECKPOINT_NUMBER)
                story.setCurrentCheckpoint(0);
        }
        players[0] = kVectorF3(1000, 0, 0);
        manager.update(1.0f / 60, players, &world);
    }
    manager.clear();
    manager.deregisterGameObjectSystem(checkpoints);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    static tLevelOwner owner;
    if (!ready)
        std::abort();
    if (size > (16u << 10))
        return 0;
    std::vector<tRecord> records = readRecords(data, size);
    if (records.empty())
        return 0;
    for (const tRecord& record : records)
        // A script longer than a token holds is not a level's.
        if (record.script.size() > static_cast<std::size_t>(kTokenData::MAX_LENGTH))
            return 0;
    kScriptSystem& scripts = *kScriptSystem::get();
    scripts.startup();
    if (!scripts.isStarted())
        std::abort();
    scripts.getVM()->_ss->_instructionbudget = INSTRUCTION_BUDGET;
    runLevel(owner, records);
    scripts.shutdown();
    return 0;
}
