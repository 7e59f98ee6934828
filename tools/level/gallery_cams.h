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
// The act ends in the demo level's end zone.
//
// Limitations:
// [ ] a ceiling pressing the orbital camera down, the strafe camera, the
//     falling-death camera and a death restored from the checkpoint are not
//     shown: under the ground's platforms (their undersides 1 to 2.5 above
//     the grass) the ceiling rule would lay the camera flat on the grass,
//     as the zoom already does, and the 25-unit minimum radius in a 40-unit
//     field leaves no room to see it rise again; Bolt's data names the
//     orbital camera as his only follow camera (strafing sets that camera's
//     "eAlignCameraWithPlayerDirection" instead); a falling death needs a
//     fall of 250 units, the ground's walls stand 4 high, and Bolt's state
//     machine never asks for the falling-death camera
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

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace gallerycams
