// The Plimm and Kestrum gallery's objects (see gallery_plimm.h).
#include "tools/level/gallery_plimm.h"

#include "tools/level/levelrecords.h"

namespace galleryplimm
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
} // namespace galleryplimm
