#pragma once
// The camera gallery (ZLEVELS/G12CAMS.TBW): the demo level's ground, walls,
// platforms, lights and goal (its geometry files are the demo level's,
// LEVELS/DEMO/, and its world is levelworld.h's), for the game's cameras.
// Bolt starts at the field's centre and walks north through three cameras
// one after the other:
// - a fixed zone round the start (CAMS_FIXED.DDF): the camera stands still
//   south of him and turns to follow him;
// - a rail zone north of it (CAMS_RAIL.DDF): the camera rides a bent rail
//   south of him, over a crest, as far along it as he is along the zone;
// - past the rail zone, the open north of the field, where no zone is and
//   his own follow camera, the orbital camera, takes over; it drags behind
//   him, and while he strafes (Z held) it keeps to his back. There the
//   D-pad (with the Nunchuk, the input map's camera axes) orbits it round
//   him and zooms it out and up, and down and in.
// Then he walks east and jumps into the drop's kill zone hung in the air
// there: it kills him by "Falling", which hands his view to his
// falling-death camera (Bolt.DDF), gliding toward where he was killed and
// looking down at his body until the act starts again. From the start
// again he walks west into a plain zone (CAMS_PLAIN.DDF), whose camera sits
// at the camera target and looks at a fixed point north of it. Two zone
// records that are wrong (a rail zone without its rail, an endless draw
// distance) are not made, and the log says why.
// The act ends in the demo level's end zone.
//
// Limitations:
// [ ] a ceiling pressing the orbital camera down and the strafe camera are
//     not shown. Under the ground's platforms (their undersides 1 to 2.5
//     above the grass) the ceiling rule lays the camera flat, as the zoom
//     down already does, and with a 25-unit minimum radius in a 40-unit
//     field no place under them leaves the flattened eye inside the walls.
//     A strafe camera is made only as a player's follow camera, the class
//     his data's "typeOfDefaultGameCamera" names: Bolt, the one hero the
//     acts play, names the orbital camera (strafing sets its
//     "eAlignCameraWithPlayerDirection" instead) and the vehicles the
//     vehicle camera; no data on the disc names "aStrafeCamera". His memento is taken only when a hero is swapped out, which
//     needs a second hero.
// [ ] a sky: nothing is drawn beyond the field's walls (4 high; the act's
//     sky world is empty), and the orbital camera's table, whose
//     distances Bolt leaves as they are, puts it out at up to 65 units,
//     looking at a point up to 16 above him, nearly level: out there its
//     pictures are some three quarters black above the far wall's top,
//     Bolt 20 to 30 pixels tall.
#include <string>

class kABCHeap;
class kRecordManager;

namespace gallerycams
{
// The zones' names in the level and where they stand (their centres, 1.5
// above the grass, as the DDFs' comments say).
constexpr const char* FIXED_NAME = "CamsFixed";
constexpr const char* RAIL_NAME = "CamsRail";
struct tAt
{
    float x, y, z;
};
constexpr tAt FIXED_AT{0.0f, 0.0f, 1.5f};
constexpr tAt RAIL_AT{0.0f, 10.0f, 1.5f};
// The drop's kill zone, hung in the air east of where the walk leaves Bolt
// in the open (its centre and half sizes): 1.6 to 3.6 above the grass, so
// that he walks under it and only a jump takes him into it (walking, his
// body reaches 1.5 above the grass: a box whose bottom were there would
// touch him, and so take him in, as he walked beneath).
constexpr const char* PIT_NAME = "CamsPit";
constexpr tAt PIT_AT{5.0f, 17.6f, 2.6f};
constexpr tAt PIT_HALF{2.0f, 2.0f, 1.0f};
// A plain zone (CAMS_PLAIN.DDF) west of the start, where Bolt walks after
// the act starts again: the camera is at the camera target and looks at a
// fixed point eight units north of the zone's centre.
constexpr const char* PLAIN_NAME = "CamsPlain";
constexpr tAt PLAIN_AT{-10.0f, 0.0f, 1.5f};
// The zones whose records are wrong (gallery_cams.cpp).
constexpr const char* NO_RAIL_NAME = "CamsNoRail";
constexpr const char* ENDLESS_NAME = "CamsEndless";

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace gallerycams
