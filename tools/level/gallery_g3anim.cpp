// The animation gallery's world and objects (see gallery_g3anim.h).
#include "tools/level/gallery_g3anim.h"

#include "tools/level/levelrecords.h"
#include "tools/level/levelworld.h"

namespace galleryg3anim
{
namespace
{
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {"DancerLeft", "DANCER", {DANCERS[0].x, DANCERS[0].y, DANCERS[0].z}, {}},
    {"DancerMiddle", "DANCER", {DANCERS[1].x, DANCERS[1].y, DANCERS[1].z}, {}},
    {"DancerRight", "DANCER", {DANCERS[2].x, DANCERS[2].y, DANCERS[2].z}, {}},
    {"StartCamera", "CAMZONE", {0.0f, -6.0f, 1.5f}, {}},
    {"FieldCamera", "CAMRAIL", {0.0f, 0.0f, 1.5f}, {}},
    {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
};
} // namespace

// The gallery's geometry is the demo level's, already on the disc.
bool writeGeometry(const std::string&, std::string&)
{
    return true;
}

bool buildWorld(kWorld& world, std::string& error)
{
    return levelworld::buildWorld(world, error);
}

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return levelrecords::addPlacedObjects(records, heap, PLACED, sizeof(PLACED) / sizeof(PLACED[0]), error);
}
} // namespace galleryg3anim
