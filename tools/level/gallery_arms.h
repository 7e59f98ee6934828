#pragma once
// The armoury gallery (LEVELS/G5ARMS.TBW): the demo level's ground, walls,
// platforms, lights and goal (its geometry files are the demo level's,
// LEVELS/DEMO/; the gallery's own models are in LEVELS/G5ARMS/) with a
// shooting range running north from the hero's start: a gun lying on the
// ground a few steps ahead (ARMS_GUN.DDF: three shots, each an ARMS_SHOT
// doing ten damage), and further north a shooting dummy (ARMS_DUMMY.DDF: a
// grunt that notices nobody, with thirty health in an easy campaign). The hero's start, the
// cameras and the act's end zone are the demo level's, and so is its world
// (levelworld.h).
//
// The way through: walk north over the gun, which Bolt takes up and draws;
// his auto-aim picks the dummy ahead, which the HUD's reticule marks; three
// presses of the trigger fire the three shots, each striking the dummy for
// ten, and the third beats it; the empty gun falls from his hand.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
// [ ] a turret, throwables and a TNT crate
#include <string>

class kABCHeap;
class kRecordManager;

namespace galleryarms
{
struct tSpot
{
    float x, y, z;
};
// Where the placed objects stand: the gun and the dummy at their hover
// height above the ground's top.
constexpr tSpot GUN = {0.0f, 2.5f, 0.5f};
constexpr tSpot DUMMY = {0.0f, 9.0f, 0.5f};
// The placed objects' names in the level's records.
constexpr const char* GUN_NAME = "ArmsGun";
constexpr const char* DUMMY_NAME = "ArmsDummy";

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryarms
