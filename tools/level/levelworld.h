#pragma once
// The demo level's world: its geometry files and the world elements and
// instances that place them. The ground is a 40 m square slab whose top is
// the plane z = 0, three platforms stand on it at different heights, and
// four walls close it in; each piece has a textured mesh (a NIF file written
// with the scene graph's own stream), a collision box of the same size
// ("Floor" for the ground and platforms, "Wall" for the walls), and the
// world holds an ambient and a directional light. The act's goal, the end
// zone along the north wall, is marked by a finish line and a gate of two
// posts and a banner in turquoise and white, which nothing collides with.
//
// Limitations:
// [ ] meshes other than boxes, more than one ring of detail, sky geometry: the level
#include <string>

class kWorld;
class NiNode;

namespace levelworld
{
// The disc folder that holds the geometry, as the world's paths name it.
constexpr const char* DISC_FOLDER = "LEVELS\\DEMO";

// Writes the geometry files into folder (which must exist); false, with the
// reason in error, when a file cannot be made or written.
bool writeGeometry(const std::string& folder, std::string& error);

// Writes the scene under node to the file at path with the scene graph's
// stream; false, with the reason in error, when it cannot.
bool writeScene(NiNode& node, const std::string& path, std::string& error);

// Fills a world whose visual, collision and light components exist with the
// level's elements and instances; false, with the reason in error, when a
// component is missing or an element cannot be made.
bool buildWorld(kWorld& world, std::string& error);
} // namespace levelworld
