// The Grix and Ruko gallery's objects (see gallery_ruko.h).
#include "tools/level/gallery_ruko.h"

#include "tools/level/levelrecords.h"

namespace galleryruko
{
namespace
{
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {JUMP_PAD_NAME, "PROPS_JUMPZONE", {JUMP_PAD.x, JUMP_PAD.y, JUMP_PAD.z}, {}},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return levelrecords::addPlacedInDemoGround(records, heap, PLACED, error);
}
} // namespace galleryruko
