// The duel gallery's objects (see gallery_duel.h).
#include "tools/level/gallery_duel.h"

#include "tools/level/levelrecords.h"

namespace galleryduel
{
namespace
{
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {"StartCamera", "CAMZONE", {0.0f, -6.0f, 1.5f}, {}},
    {"FieldCamera", "CAMRAIL", {0.0f, 0.0f, 1.5f}, {}},
    {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return levelrecords::addPlacedObjects(records, heap, PLACED, sizeof(PLACED) / sizeof(PLACED[0]), error);
}
} // namespace galleryduel
