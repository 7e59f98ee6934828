// The BFGRuko and PCHulvak gallery's objects (see gallery_hulvak.h).
#include "tools/level/gallery_hulvak.h"

#include <vector>

#include "tools/level/levelrecords.h"

namespace galleryhulvak
{
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    std::vector<levelrecords::tPlaced> placed = {{"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}}};
    for (const tThing& thing : THINGS)
        placed.push_back({thing.name, thing.archetype, {thing.x, thing.y, thing.z}, {}});
    return levelrecords::addPlacedInDemoGround(records, heap, placed.data(), placed.size(), error);
}
} // namespace galleryhulvak
