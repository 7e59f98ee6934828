// The duel gallery's objects (see gallery_duel.h).
#include "tools/level/gallery_duel.h"

#include "tools/level/levelrecords.h"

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
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return levelrecords::addPlacedInDemoGround(records, heap, PLACED, error);
}
} // namespace galleryduel
