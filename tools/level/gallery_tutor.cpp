// The tutorial gallery's objects (see gallery_tutor.h).
#include "tools/level/gallery_tutor.h"

#include "tools/level/levelrecords.h"

namespace gallerytutor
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
} // namespace gallerytutor
