// The BFGRuko and PCHulvak gallery's objects (see gallery_hulvak.h).
#include "tools/level/gallery_hulvak.h"

#include "tools/level/levelrecords.h"

namespace galleryhulvak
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
} // namespace galleryhulvak
