// The story gallery's objects (see gallery_story.h).
#include "tools/level/gallery_story.h"

#include "tools/level/levelrecords.h"

namespace gallerystory
{
namespace
{
// Places the hero's start, a grunt and a barrel on the demo level's ground with one call, whose
// result addObjects returns unchanged, leaving any message in error.
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {GRUNT_NAME, "GRUNT", {GRUNT.x, GRUNT.y, GRUNT.z}, {}},
    {BARREL_NAME, "ARMS_BARREL", {BARREL.x, BARREL.y, BARREL.z}, {}},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return levelrecords::addPlacedInDemoGround(records, heap, PLACED, error);
}
} // namespace gallerystory
