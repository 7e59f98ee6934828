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
    // The scripts' objects (their DDF files say what each script does).
    {SCRIBE_NAME, "DUEL_SCRIBE", {0.0f, -3.0f, 0.0f}, {}},
    {MARKER_NAME, "CRATE", {MARKER.x, MARKER.y, MARKER.z}, {}},
    {BROKEN_NAME, "DUEL_BROKEN", {1.0f, -3.0f, 0.0f}, {}},
    {GARBLED_NAME, "DUEL_GARBLED", {2.0f, -3.0f, 0.0f}, {}},
    {RUNAWAY_NAME, "DUEL_RUNAWAY", {3.0f, -3.0f, 0.0f}, {}},
    {GATE_NAME, "DUEL_GATE", {GATE.x, GATE.y, GATE.z}, {}},
    {CHAIN_NAME, "DUEL_CHAIN", {0.0f, 0.0f, 0.0f}, {}},
    {QUICK_NAME, "DUEL_QUICK", {0.0f, 0.0f, 0.0f}, {}},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return levelrecords::addPlacedInDemoGround(records, heap, PLACED, error);
}
} // namespace galleryduel
