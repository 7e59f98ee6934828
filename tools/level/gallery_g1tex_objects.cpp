// The texture gallery's objects: the demo level's, then the two environment
// panels, effects whose models are the panels' model files (tools/level/
// gallery_g1tex.h). Kept apart from the gallery's world part, which the
// tools' tests link without the level's records.
#include "tools/level/gallery_g1tex.h"
#include "tools/level/levelrecords.h"

namespace galleryg1tex
{
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    // The two environment panels are effects that stand still for ever,
    // their models the panels' files (data/main/OBJECTS/ENVMAP.XML and
    // ENVBUMP.XML), placed after the demo level's objects.
    const levelrecords::tPlaced panels[] = {
        {"EnvironmentPanel", "ENVPANEL", {ENVIRONMENT_PANEL_X, ENVIRONMENT_PANEL_Y, ENVIRONMENT_PANEL_Z}, {}},
        {"EnvironmentBumpPanel",
         "ENVBUMP",
         {ENVIRONMENT_BUMP_PANEL_X, ENVIRONMENT_BUMP_PANEL_Y, ENVIRONMENT_BUMP_PANEL_Z},
         {}},
    };
    return levelrecords::addDemoObjects(records, heap, error) &&
           levelrecords::addPlacedObjects(records, heap, panels, sizeof(panels) / sizeof(panels[0]), error);
}
} // namespace galleryg1tex
