// The tutorial gallery's objects (see gallery_tutor.h).
#include "tools/level/gallery_tutor.h"

#include "tools/level/levelrecords.h"

namespace gallerytutor
{
namespace
{
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {"TutorCamera", "TUTOR_CAM", {CAMERA_ZONE.x, CAMERA_ZONE.y, CAMERA_ZONE.z}, {}},
    {JUMP_ZONE_NAME, "TUTOR_ZONE", {JUMP_ZONE.x, JUMP_ZONE.y, JUMP_ZONE.z}, {}},
    {FIGHT_ZONE_NAME, "TUTOR_ZONE", {FIGHT_ZONE.x, FIGHT_ZONE.y, FIGHT_ZONE.z}, {}},
    {ENEMY_NAME, ENEMY_KIND, {ENEMY.x, ENEMY.y, ENEMY.z}, {}},
    {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    if (!levelrecords::addUnrewarded(records, heap, ENEMY_KIND, "FOES_TUTOR", error))
        return false;
    // The demo level's end zone, but not its cameras: the gallery's own
    // stands over the whole walk.
    return levelrecords::addPlacedObjects(records, heap, PLACED, sizeof(PLACED) / sizeof(PLACED[0]), error);
}
} // namespace gallerytutor
