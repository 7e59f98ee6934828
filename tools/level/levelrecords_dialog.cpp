// The dialog zone: in the field's north-west corner, west of the way to the
// act's end zone (which runs along x -14 up to the north wall), so a hero
// on his way to the end passes it by and only one who goes out of his way
// into the corner hears Bolt's lines there. It stands in the animation
// gallery, whose field is the demo level's: a trigger zone draws its debug
// colour from the game's random numbers as it is made, which would change
// every later draw of the demo level's recorded sessions (the grunt's kill
// reward among them).
// A hero who walks in also rings the corner's bell, a sound emitter east of
// the zone: the zone's script (OBJECTS/DIALOGZONE.DDF) sends the bell
// "playSound" when something enters.
#include "tools/level/levelrecords.h"

namespace
{
const levelrecords::tPlaced DIALOG[] = {
    {"CornerDialog", "DIALOGZONE", {-17.5f, 13.5f, 0.0f}, {}},
    {"CornerBell", "CHIME",
     {levelrecords::GALLERY_BELL[0], levelrecords::GALLERY_BELL[1], levelrecords::GALLERY_BELL[2]},
     {}},
};
} // namespace

namespace levelrecords
{
bool addDialogObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return addPlacedObjects(records, heap, DIALOG, sizeof(DIALOG) / sizeof(DIALOG[0]), error);
}
} // namespace levelrecords
