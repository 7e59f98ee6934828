// The foes gallery's objects (see gallery_foes.h).
#include "tools/level/gallery_foes.h"

#include <vector>

#include "tools/level/levelrecords.h"

namespace galleryfoes
{
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    std::vector<levelrecords::tPlaced> placed = {
        {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
        {"StartCamera", "CAMZONE", {0.0f, -6.0f, 1.5f}, {}},
        {"FieldCamera", "CAMRAIL", {0.0f, 0.0f, 1.5f}, {}},
        {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
    };
    for (const tFoe& foe : FOES)
        placed.push_back({foe.name, foe.archetype, {foe.x, foe.y, foe.z}, {}});
    return levelrecords::addPlacedObjects(records, heap, placed.data(), placed.size(), error);
}
} // namespace galleryfoes
