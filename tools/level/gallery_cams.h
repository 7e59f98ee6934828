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
//     falling-death camera and a death are not shown. Under the ground's
//     platforms (their undersides 1 to 2.5 above the grass) the ceiling
//     rule lays the camera flat, as the zoom down already does, and with a
//     25-unit minimum radius in a 40-unit field no place under them leaves
//     the flattened eye inside the walls. Bolt's data names the orbital
//     camera as his only follow camera (strafing sets its
//     "eAlignCameraWithPlayerDirection" instead). His death callbacks send
//     no death to "death_fallingDeathHandler", the fall that kills (250
//     units) cannot happen under walls 4 high, and a kill zone of its own
//     would grow the text pak that sorts before the sound banks, moving
//     the demo level's load in every log. His memento is taken only when
//     a hero is swapped out, which needs a second hero.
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
