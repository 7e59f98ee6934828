// Fuzz target: a level whose object records the input writes, run for
// several frames, so that scripts destroy what others (and they themselves)
// still hold while the level goes on.
//
// The input is a list of object records. A line "@@ <id> <name> <attachee>"
// starts a record (the id a decimal number, the names up to 31 characters
// without blanks, "-" for none); the lines after it, up to the next such
// line, are its "script" item. Text before the first record line is
// ignored; at most eight records are read. A record is a timer (the
// simplest class there is, so that "createTimer" works as well), attached
// to the object its attachee names, as a level's records are.
//
// The record line may go on with a class and items, so that records name
// other objects that scripts then destroy under them:
//   @@ <id> <name> <attachee> <class> <item>=<value> ...
// The class is one of timer (also any word not listed), constraint (a
// physical constraint), path (two waypoints), group (an instance group),
// platform (a moving platform) and trigger (a trigger zone). The items are
// "constraintObject", "linkedToProp", "patrolPath", "attacheeName" and
// "linkedAnimName" (a name each, "-" for none), "propInstance" (the number
// of one of the level's three placed props, "-" for none) and "instances"
// (such numbers separated by commas); other items are ignored. Every class
// reads the base items ("constraintObject", "attacheeName") and its own; a
// line without class and items is a timer as before.
//
// The level is a world with collision, three placed props (models of the
// world answering their bones by hand, "AnimNode" among them), and three
// placed objects of its own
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
//
// Limitations:
// [ ] no avatar, NPC or prop class: each needs a body, a state machine and
//     an actor's files; "linkedToProp" and "patrolPath" are set on the
//     records but nothing made here reads them (their holders are tested
//     in the avatar and NPC tests).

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
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/CheckpointSystem/aCheckpointSystem_Archetypes.h"
#include "game/InstanceGroupSystem/aInstanceGroupSystem_Archetypes.h"
#include "game/MovingPlatform/aMovingPlatform_Archetypes.h"
#include "game/PathSystem/aPathSystem_Archetypes.h"
#include "game/PhysicalConstraintSystem/aPhysicalConstraintSystem_Archetypes.h"
#include "game/PlayStates/aPlayStates_StoryPlayState.h"
#include "game/TimerSystem/aTimerSystem_Archetypes.h"
#include "game/TriggerSystem/aTriggerSystem_Archetypes.h"
#include "squirrel/src/sqvm.h"
#include "tests/framework/DDFSystem/kDDFSystem_PakOwner.h"
#include "tests/fuzz/fuzz_TimerObjects.h"
#include "tests/game/CameraSystem/aCameraSystem_CameraDoubles.h"
#include "tests/support/aTestSupport_ScriptedAudio.h"
#include "tests/support/kTestSupport_FlatWorld.h"

namespace
{
constexpr std::int32_t INSTRUCTION_BUDGET = 50000;
constexpr std::size_t MAX_RECORDS = 8;
constexpr int FRAMES = 12;
constexpr std::size_t PLACED_PROPS = 3;

struct tRecord
{
    std::int32_t id = 0;
    std::string name;
    std::string attachee;
    std::string script;
    // The data file of the record's class.
    const char* ddf = "SCRIPTED";
    // Name items as given ("-" already made empty).
    std::vector<std::pair<std::string, std::string>> names;
    // "propInstance": a placed prop's number, -1 for none, -2 when not given.
    int propInstance = -2;
    // "instances", when given.
    bool hasInstances = false;
    std::vector<int> instances;
};

struct tClass
{
    const char* word;
    const char* ddf;
};
const tClass CLASSES[] = {{"timer", "SCRIPTED"},        {"constraint", "FUZZCONSTRAINT"},
                          {"path", "FUZZPATH"},         {"group", "FUZZGROUP"},
                          {"platform", "FUZZPLATFORM"}, {"trigger", "FUZZTRIGGER"}};
const char* const NAME_ITEMS[] = {"constraintObject", "linkedToProp", "patrolPath", "attacheeName",
                                  "linkedAnimName"};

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
        pak.addFile(kTokenPath("DDF\\FUZZCONSTRAINT.DDF"),
                    kString(objectDDF("", "aPhysicalConstraint", "\"Constraint\"",
                                      "vector extents = (4.0, 4.0, 4.0);\n")
                                .c_str()));
        pak.addFile(kTokenPath("DDF\\FUZZPATH.DDF"),
                    kString(objectDDF("", "aPath", "\"Path\"",
                                      "bool pathIsCircular = false;\n"
                                      "vector waypointDistanceTolerance = (1.0, 1.0, 1.0);\n"
                                      "vector[] waypoints = {(0.0, 0.0, 0.0), (5.0, 0.0, 0.0)};\n")
                                .c_str()));
        pak.addFile(
            kTokenPath("DDF\\FUZZGROUP.DDF"),
            kString(objectDDF("", "aInstanceGroup", "\"Group\"", "instance[] instances = {};\n").c_str()));
        pak.addFile(kTokenPath("DDF\\FUZZPLATFORM.DDF"),
                    kString(objectDDF("", "aMovingPlatform", "\"MovingSolid\"",
                                      "instance propInstance = null;\nchild element[] elements = {};\n"
                                      "string linkedAnimName = \"\";\n")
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
    registerFactory_aPathArchetype();
    registerFactory_aPhysicalConstraintArchetype();
    registerFactory_aInstanceGroupArchetype();
    registerFactory_aMovingPlatformArchetype();
    if (!kCameraSystem::create(kString("kCameraSystem"), heap) ||
        !kCollisionSystem::create(kString("kCollisionSystem"), heap) ||
        !aAudioSystem::create(kString("aAudioSystem"), heap))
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

// A placed prop's number ("-" none), kept below the number of props.
int propNumber(const std::string& text)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return -1;
    return (text[0] - '0') % static_cast<int>(PLACED_PROPS);
}

// The class word and the "<item>=<value>" words after the attachee.
void readClassAndItems(const char*& p, const char* end, tRecord& record)
{
    const std::string word = nameOf(p, end);
    for (const tClass& c : CLASSES)
        if (word == c.word)
            record.ddf = c.ddf;
    while (p < end && *p != '\n' && *p != '\r')
    {
        const std::string item = nameOf(p, end);
        if (item.empty())
        {
            if (p < end && (*p == '\n' || *p == '\r'))
                break;
            continue;
        }
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = item.substr(0, equals);
        std::string value = item.substr(equals + 1);
        if (value == "-")
            value.clear();
        for (const char* name : NAME_ITEMS)
            if (key == name)
                record.names.emplace_back(key, value);
        if (key == "propInstance")
            record.propInstance = propNumber(value);
        if (key == "instances")
        {
            record.hasInstances = true;
            for (std::size_t at = 0; at < value.size() && record.instances.size() < PLACED_PROPS; ++at)
                if (value[at] >= '0' && value[at] <= '9')
                    record.instances.push_back(propNumber(value.substr(at, 1)));
        }
    }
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
            readClassAndItems(q, lineEnd, record);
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

bool addObject(kRecordManager& records, const char* ddf, const tRecord& from,
               const std::vector<kPropInstance*>& props = {})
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
    for (const auto& [item, value] : from.names)
        record->getInstanceValues().replace(kToken(item.c_str()), kDDFVariant(kToken(value.c_str())));
    if (from.propInstance >= -1)
        record->getInstanceValues().replace(
            kToken("propInstance"),
            kDDFVariant(from.propInstance >= 0
                            ? kInstanceHandle(props[static_cast<std::size_t>(from.propInstance)])
                            : kInstanceHandle()));
    if (from.hasInstances)
    {
        ktArray<kInstanceHandle> instances;
        for (int number : from.instances)
            if (number >= 0)
                instances.add(kInstanceHandle(props[static_cast<std::size_t>(number)]));
        record->getInstanceValues().replace(kToken("instances"), kDDFVariant(instances));
    }
    if (records.backwardsCompatibilityAdd(record))
        return true;
    delete record;
    return false;
}

void runLevel(tLevelOwner& owner, const std::vector<tRecord>& records)
{
    // The world outlives the objects that hold shapes and props in it.
    kWorld world;
    flattest::tFlatWorld collision(world);
    // The level's props, which a moving platform may take over (and destroy
    // with itself) and an instance group move. The world deletes the rest.
    auto* animations = new kAnimationComponent(world);
    if (!world.addWorldComponent(animations))
        std::abort();
    auto* propElement = new kPropElement(*animations);
    std::vector<kPropInstance*> props;
    for (std::size_t i = 0; i < PLACED_PROPS; ++i)
    {
        auto* prop = tessan_cast<kPropInstance>(propElement->createInstance(
            kTransform(kVectorF3(static_cast<float>(i), 1.0f, 0.0f), 1.0f, kQuatF4())));
        if (!prop || !prop->addBone(kToken("root"), kTransform()) ||
            !prop->addBone(kToken("AnimNode"), kTransform(kVectorF3(0.0f, 0.0f, 2.0f), 1.0f, kQuatF4())))
            std::abort();
        prop->setActive(true);
        prop->submitActivationTransaction();
        props.push_back(prop);
    }
    collision.commit();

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
        if (!addObject(*recordManager, record.ddf, record, props))
            std::abort();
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
    // The platforms' sound: a stand-in that plays nothing.
    static aScriptedAudio audio;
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
    audio.log.clear();
    return 0;
}
