#pragma once
// The developer disc's profiling level (XDEV/PROFILE.TBW), made for the
// level profiler: few cells to measure, each chosen by the design. A stone
// platform of the demo level (LEVELS/DEMO/PLATFORM.NIF, a "Floor" box of
// half size 2 x 2 x 0.25) lies with its top at z = 0 under the hero's start,
// and far to the north-east stands a finish post of the demo level's goal
// (POST.NIF, 0.2 x 0.2 x 3) as a "Wall", thinner than the profiler's
// cells are wide: it stretches the grid to about 2 m a cell, so that only
// six cells of the 64 x 64 fall on the platform, and no cell's ray meets
// the post. The hero starts on the platform under a camera zone, whose box
// (8 x 8 x 3 half sizes, CAMZONE.DDF) the profiler counts among the
// level's objects too. Looking along +x from the platform, the post stands
// in view, 27 degrees to the left; along the other axes nothing is seen.
#include <string>

class kABCHeap;
class kRecordManager;
class kWorld;

namespace devprofile
{
// The platform's centre and half size, the post's centre and half size.
constexpr float PLATFORM_CENTRE[3] = {0.0f, 0.0f, -0.25f};
constexpr float PLATFORM_HALF[3] = {2.0f, 2.0f, 0.25f};
constexpr float POST_CENTRE[3] = {120.0f, 60.0f, 3.0f};
constexpr float POST_HALF[3] = {0.2f, 0.2f, 3.0f};
// The camera zone's centre.
constexpr float CAMERA_ZONE[3] = {0.0f, 0.0f, 1.5f};

bool buildWorld(kWorld& world, std::string& error);
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace devprofile
