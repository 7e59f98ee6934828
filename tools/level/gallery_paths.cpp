// The paths gallery's objects (see gallery_paths.h).
#include "tools/level/gallery_paths.h"

#include "tools/level/levelrecords.h"

namespace gallerypaths
{
namespace
{
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return levelrecords::addPlacedInDemoGround(records, heap, PLACED, error);
}
} // namespace gallerypaths
