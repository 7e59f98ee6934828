// The paths gallery's objects (see gallery_paths.h).
#include "tools/level/gallery_paths.h"

#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tools/level/levelrecords.h"
#include "tools/level/levelworld.h"

namespace gallerypaths
{
namespace
{
// The start's camera zone stands 3.5 units south of the start, so that its
// camera (8 back and 6 up from the zone's centre) looks north over the
// hero at the low platform, and its box (8 by 8 units each way of the
// centre) holds the hero until he is up on the platform.
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {START.x, START.y, START.z}, {}},
    {CAMERA_NAME, "CAMZONE", {START.x, START.y - 3.5f, 1.5f}, {}},
    {"FieldCamera", "CAMRAIL", {0.0f, 0.0f, 1.5f}, {}},
    {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
};
// The walkway before its walker, which looks it up by name.
const levelrecords::tPlaced WALKWAY_PLACED[] = {
    {WALKWAY_NAME, "PATHS_WALKPATH", {WALKWAY.x, WALKWAY.y, WALKWAY.z}, {}},
    {WALKER_NAME,
     "PATHS_WALKER",
     {WALKWAY.x + WALKWAY_CORNERS[0].x, WALKWAY.y + WALKWAY_CORNERS[0].y,
      WALKWAY.z + WALKWAY_CORNERS[0].z + WALKER_HOVER},
     {}},
};
// The moving platform's prop and collision box, made with the world and
// named by its record.
kInstance* g_moverProp = nullptr;
kElement* g_moverBox = nullptr;

bool addMover(const levelworld::tComponents& components, kWorld& world, std::string& error)
{
    kAnimationComponent* animation = levelworld::animationComponentOf(world, error);
    if (!animation)
        return false;
    kPropElement* prop = animation->loadPropElement(kTokenPath(MOVER_TEMPLATE), kToken("Default"));
    g_moverProp = prop ? prop->createInstance(kTransform(kVectorF3(MOVER_FROM.x, MOVER_FROM.y, MOVER_FROM.z),
                                                         1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)))
                       : nullptr;
    g_moverBox =
        components.collision->loadCollisionBox(kVectorF3(MOVER_HALF, MOVER_HALF, MOVER_THICKNESS * 0.5f),
                                               kObjectMask::getMaskFromToken(kToken("Floor")), 0);
    if (!g_moverProp || !g_moverBox)
    {
        error = "the moving platform's prop or box cannot be made";
        return false;
    }
    return true;
}

// The level's own archetypes that name the moving platform's prop, a lift
// and a camera: no record places one, so the act plays as before; what
// makes one later (a spawn, a fuzz input) asks for a second owner.
bool addSecondOwners(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    kDerivedArchetypeRecord* lift =
        levelrecords::addDerived(records, heap, LIFT_ARCHETYPE, "PATHS_LIFT", error);
    kDerivedArchetypeRecord* eye =
        lift ? levelrecords::addDerived(records, heap, EYE_ARCHETYPE, "PATHS_EYE", error) : nullptr;
    if (!eye)
        return false;
    lift->getOverriddenItems().replace(kToken("propInstance"), kDDFVariant(kInstanceHandle(g_moverProp)));
    eye->getOverriddenItems().replace(kToken("cameraAnimation"), kDDFVariant(kInstanceHandle(g_moverProp)));
    return true;
}
} // namespace

bool buildWorld(kWorld& world, std::string& error)
{
    levelworld::tComponents components;
    if (!levelworld::buildWorld(world, error) || !levelworld::findComponents(world, components, error))
        return false;
    kCollisionBox* side =
        components.collision->loadCollisionBox(kVectorF3(PLATFORM_HALF, PLATFORM_HALF, PLATFORM_SIDE * 0.5f),
                                               kObjectMask::getMaskFromToken(kToken("Wall")), 0);
    for (const tSpot& top : PLATFORM_TOPS)
    {
        const float bottom = top.z - PLATFORM_THICKNESS;
        if (!side || !side->createInstance(kTransform(kVectorF3(top.x, top.y, bottom + PLATFORM_SIDE * 0.5f),
                                                      1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))))
        {
            error = "a platform's wall slab cannot be made";
            return false;
        }
    }
    kCollisionBox* ledge = components.collision->loadCollisionBox(
        kVectorF3(LEDGE_HALF, LEDGE_HALF, LEDGE_TOP * 0.5f),
        kObjectMask::getMaskFromToken(kToken("Wall")) | kObjectMask::getMaskFromToken(kToken("Floor")) |
            kObjectMask::getMaskFromToken(kToken("LedgeGrab")),
        0);
    if (!ledge ||
        !ledge->createInstance(kTransform(kVectorF3(LEDGE_CENTRE.x, LEDGE_CENTRE.y, LEDGE_TOP * 0.5f), 1.0f,
                                          kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))))
    {
        error = "the ledge cannot be made";
        return false;
    }
    return addMover(components, world, error);
}

namespace
{
// The ledge's camera zone (gallery_paths.h), a fixed zone (CAMZONE.DDF)
// with its own box, place and priority in its record, placed after every
// other object so that theirs keep their ids.
bool addLedgeCamera(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    const levelrecords::tPlaced placed[] = {
        {LEDGE_CAMERA_NAME,
         "CAMZONE",
         {LEDGE_CAMERA_CENTRE.x, LEDGE_CAMERA_CENTRE.y, LEDGE_CAMERA_CENTRE.z},
         {}}};
    if (!levelrecords::addPlacedObjects(records, heap, placed, 1, error))
        return false;
    for (kGameObjectRecord* record : records.getGameObjectRecords())
        if (record && record->getName() == kToken(LEDGE_CAMERA_NAME))
        {
            auto& values = record->getInstanceValues();
            values.insert(kToken("bounds"), kDDFVariant(kVectorF3(LEDGE_CAMERA_HALF.x, LEDGE_CAMERA_HALF.y,
                                                                  LEDGE_CAMERA_HALF.z)));
            values.insert(kToken("cameraPosition"),
                          kDDFVariant(kVectorF3(LEDGE_CAMERA_AT.x - LEDGE_CAMERA_CENTRE.x,
                                                LEDGE_CAMERA_AT.y - LEDGE_CAMERA_CENTRE.y,
                                                LEDGE_CAMERA_AT.z - LEDGE_CAMERA_CENTRE.z)));
            values.insert(kToken("priority"), kDDFVariant(static_cast<std::int32_t>(LEDGE_CAMERA_PRIORITY)));
            return true;
        }
    error = "the ledge's camera zone's record is lost";
    return false;
}
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    if (!g_moverProp || !g_moverBox)
    {
        error = "the paths gallery's world is not made";
        return false;
    }
    const levelrecords::tPlaced mover[] = {
        {MOVER_NAME, "PATHS_MOVER", {MOVER_FROM.x, MOVER_FROM.y, MOVER_FROM.z}, {}}};
    if (!levelrecords::addPlacedInDemoGround(records, heap, PLACED, error) ||
        !levelrecords::addPlacedObjects(records, heap, mover, 1, error) ||
        !levelrecords::addPlacedObjects(records, heap, WALKWAY_PLACED, 2, error) ||
        !addLedgeCamera(records, heap, error))
        return false;
    for (kGameObjectRecord* record : records.getGameObjectRecords())
        if (record && record->getName() == kToken(MOVER_NAME))
        {
            ktArray<kChildElement> elements;
            elements.add(
                kChildElement(g_moverBox, kTransform(kVectorF3(), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))));
            record->getInstanceValues().insert(kToken("propInstance"),
                                               kDDFVariant(kInstanceHandle(g_moverProp)));
            record->getInstanceValues().insert(kToken("elements"), kDDFVariant(elements));
            return addSecondOwners(records, heap, error);
        }
    error = "the moving platform's record is lost";
    return false;
}
} // namespace gallerypaths
