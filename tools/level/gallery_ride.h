#pragma once
// The ride gallery (ZLEVELS/G10RIDE.TBW): the demo level's ground, walls,
// platforms, lights and goal (its geometry files are the demo level's,
// LEVELS/DEMO/) with a short course for the act's two vehicles. Its act
// names the scooter and the speeder as its players (LEVELS.XML): the first
// rides from the start, the second waits, and the swap button (-) changes
// from one to the other, the newcomer coming in behind and above the one
// it replaces. The vehicle camera follows whichever rides, except where
// its rig (25 behind, 15 above, looking 50 ahead; the vehicles keep it as
// it is) cannot show the vehicle with room round it: there fixed camera
// zones frame him from cameras of their own that look at him, each handing
// him to the next. On the first stretch north the rig meets the south wall
// a few units behind the scooter, which would put the rider below its
// view, so the start's zone frames him from behind, beside and above.
// From there along the north wall (the steer right, the jump and landing,
// the wall run, the handbrake turn, the speeder's start west and turn
// south) and over the speeder's flight south, climb and brake, the swap
// back and the scooter's fall and wait, two more zones take him: there the
// rig would pull in under a wall behind, lose the vehicle below the
// picture easing down after the jump, tip its aim up with the speeder's
// pitch or look level into the sky after the swap back; and settled it
// holds the vehicle's origin 33 pixels above the picture's bottom edge,
// the vehicle under him at the edge. The
// field is the demo level's, 40 units square inside its walls, but the
// vehicle camera's rig always looks 50 units ahead: past the walls the
// ride gallery's ground goes on (slabs of the demo level's ground, seen,
// not touched, OUTER_RINGS of them round the field each way), so that the
// camera sees ground up to the picture's far end instead of black.
//
// The course: from the start at the field's south end the scooter drives
// north over a boost, a time pickup and a lump of Veltrium, turns right
// towards the north-east, jumps and lands, burns its boost on the way to
// the north wall, runs into it (sparks fly, and it stops there) and swings round under the
// handbrake; then Bolt changes to the speeder, which flies west, leans
// left round to the south and right a little, flies on south down the
// field, lifts its nose and climbs, brakes and fires its turret; he
// changes back to the scooter, which drops to the ground below it and
// shoots its sparks, and drives south into the checkpoint's box in the
// south-west corner. The act's end zone is the demo level's, along the
// north wall, away from the course.
//
// Limitations:
// [ ] geometry of its own (ramps, banked road): the course lies on the demo level's flat ground
// [ ] the vehicle with room below it on the vehicle camera: its fixed rig holds the vehicle's
//     origin 33 pixels above the picture's bottom edge, so on the one stretch it follows (the
//     last run into the checkpoint and the wait there) the vehicle's body reaches to some 15
//     pixels above that edge; the course's zones frame it everywhere else
// [ ] light past the field: the outer ground lies beyond the level's lights' reach and
//     darkens towards its far end
#include <string>

class kABCHeap;
class kRecordManager;
class kWorld;

namespace galleryride
{
struct tSpot
{
    float x, y, z;
};
// The hero start: the scooter appears half a unit above it facing north,
// the speeder two units east of it (and is put away at once).
constexpr tSpot START = {0.0f, -14.0f, 0.0f};
// On the way north, at a coin's hover height: a boost (RIDEBOOST.DDF, half
// a second of fuel), a time pickup (RIDETIME.DDF) and a lump of Veltrium.
constexpr tSpot BOOST = {0.0f, -10.0f, 0.5f};
constexpr tSpot TIME = {0.0f, -6.0f, 0.5f};
constexpr tSpot VELTRIUM = {0.0f, -2.0f, 0.5f};
// The checkpoint (the town's, CHECKPOINT.DDF: its flag and a box 8 wide
// east to west, 2 deep and 4 high) in the south-west corner, off the course
// until the scooter, back from the speeder's flight, drives south into it.
constexpr tSpot CHECK = {-6.5f, -16.5f, 0.0f};
// The start's camera zone (RIDESTART.DDF: its half sizes and its camera's
// place are given there, from its centre): from the south wall to two
// units north of the field's middle, three units either side of the
// course, from 1 to 2 above the grass.
constexpr const char* START_ZONE_NAME = "RideStartZone";
constexpr tSpot START_ZONE = {0.0f, -9.0f, 1.5f};
// The north wall's camera zone (RIDEWALL.DDF) from the start's zone's
// north end over the scooter's jump, wall run and handbrake turn and the
// speeder's start west and turn south, and the climb's
// (RIDECLIMB.DDF) over the speeder's climb, brake and shot, the swap back
// and the scooter's fall and wait: each frames the rider from a camera of
// its own, standing still, looking at him.
constexpr const char* WALL_ZONE_NAME = "RideWallZone";
constexpr tSpot WALL_ZONE = {8.0f, 11.0f, 2.5f};
constexpr const char* CLIMB_ZONE_NAME = "RideClimbZone";
constexpr tSpot CLIMB_ZONE = {-5.625f, -1.5f, 6.0f};

// The demo level's world with the outer ground round it.
constexpr int OUTER_RINGS = 4;
bool buildWorld(kWorld& world, std::string& error);
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryride
