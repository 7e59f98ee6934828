// The duel gallery's objects (see gallery_duel.h).
#include "tools/level/gallery_duel.h"

#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tools/level/levelrecords.h"
#include "tools/level/levelworld.h"

namespace galleryduel
{
namespace
{
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {NEAR_NAME, "DUEL_POST", {NEAR_POST.x, NEAR_POST.y, NEAR_POST.z}, {}},
    {FAR_NAME, "DUEL_TIMED", {FAR_POST.x, FAR_POST.y, FAR_POST.z}, {}},
    {SEQUENCE_NAME, "DUEL_SEQ", {0.0f, 0.0f, 0.0f}, {}},
    {CAMERA_NAME, "DUEL_CAM", {CAMERA.x, CAMERA.y, CAMERA.z}, {}},
    // The scripts' objects (their DDF files say what each script does).
    {SCRIBE_NAME, "DUEL_SCRIBE", {0.0f, -3.0f, 0.0f}, {}},
    {MARKER_NAME, "CRATE", {MARKER.x, MARKER.y, MARKER.z}, {}},
    {BROKEN_NAME, "DUEL_BROKEN", {1.0f, -3.0f, 0.0f}, {}},
    {GARBLED_NAME, "DUEL_GARBLED", {2.0f, -3.0f, 0.0f}, {}},
    {RUNAWAY_NAME, "DUEL_RUNAWAY", {3.0f, -3.0f, 0.0f}, {}},
    {GATE_NAME, "DUEL_GATE", {GATE.x, GATE.y, GATE.z}, {}},
    {CHAIN_NAME, "DUEL_CHAIN", {0.0f, 0.0f, 0.0f}, {}},
    {QUICK_NAME, "DUEL_QUICK", {0.0f, 0.0f, 0.0f}, {}},
    // The rig's camera: its record is given the rig's prop below.
    {RIG_NAME, "DUEL_CAM", {RIG.x, RIG.y, RIG.z + RIG_HEIGHT}, {}},
    // The hot plate before the zone that rides it (DUEL_SCORCH.DDF names
    // the plate), so that the plate is there when the zone attaches; the
    // plate's record is given its prop below.
    {PLATE_NAME, "DUEL_PLATE", {PLATE.x, PLATE.y, PLATE.z}, {}},
    {SCORCH_NAME, "DUEL_SCORCH", {PLATE.x, PLATE.y, PLATE.z + PLATE_HEIGHT}, {}},
};
// The camera rig's and the hot plate's props, made with the world and named
// by their objects' records.
kInstance* g_rigProp = nullptr;
kInstance* g_plateProp = nullptr;

kInstance* placeProp(kAnimationComponent& animation, const char* path, const tSpot& at)
{
    kPropElement* prop = animation.loadPropElement(kTokenPath(path), kToken("Default"));
    return prop ? prop->createInstance(
                      kTransform(kVectorF3(at.x, at.y, at.z), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)))
                : nullptr;
}
} // namespace

bool buildWorld(kWorld& world, std::string& error)
{
    g_rigProp = g_plateProp = nullptr;
    if (!levelworld::buildWorld(world, error))
        return false;
    kAnimationComponent* animation = levelworld::animationComponentOf(world, error);
    if (!animation)
        return false;
    g_rigProp = placeProp(*animation, RIG_TEMPLATE, RIG);
    g_plateProp = placeProp(*animation, PLATE_TEMPLATE, PLATE);
    if (!g_rigProp || !g_plateProp)
    {
        error = "the camera rig's or the hot plate's prop cannot be made";
        return false;
    }
    return true;
}

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    if (!g_rigProp || !g_plateProp)
    {
        error = "the duel gallery's world is not made";
        return false;
    }
    if (!levelrecords::addPlacedInDemoGround(records, heap, PLACED, error))
        return false;
    int given = 0;
    for (kGameObjectRecord* record : records.getGameObjectRecords())
    {
        if (!record)
            continue;
        kGameObjectRecord::tInstanceValues& values = record->getInstanceValues();
        if (record->getName() == kToken(RIG_NAME))
            values.insert(kToken("cameraAnimation"), kDDFVariant(kInstanceHandle(g_rigProp)));
        else if (record->getName() == kToken(PLATE_NAME))
            values.insert(kToken("propInstance"), kDDFVariant(kInstanceHandle(g_plateProp)));
        else
            continue;
        ++given;
    }
    if (given != 2)
    {
        error = "the rig camera's or the hot plate's record is lost";
        return false;
    }
    return true;
}
} // namespace galleryduel
