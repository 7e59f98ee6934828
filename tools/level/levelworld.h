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
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Math/kMath_Transform.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "scenegraph/main/NiMain_Texture.h"

class NiColor;
class NiPixelData;
class NiTriShape;
class kCollisionComponent;
class kLightComponent;
class kVisualComponent;
class kWorld;
class NiNode;

class kAnimationComponent;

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

// What every level maker shares (the light gallery uses them too).

// Writes a saved scene's bytes to path and frees them; false, with the
// reason in error, when the file cannot be written.
bool writeSceneFile(const std::string& path, char* bytes, int size, std::string& error);

// Saves a scene with save (which fills the bytes and their size) and
// writes it to path; false, with the reason in error.
bool writeScene(const std::string& path, const std::function<bool(char*&, int&)>& save, std::string& error);

// A scene's bytes: a node holding the shape, lit, with the pixels (kept in
// the file itself) as its texture laid on by modulation and a white
// material that takes the ambient colour given of the ambient light and
// gives the emitted colour; false when the shape or the pixels are missing
// or the scene cannot be saved.
bool saveLitShape(NiTriShape* shape, NiPixelData* pixels, const NiColor& ambient, const NiColor& emittance,
                  char*& bytes, int& size);

// Gives the shape saveLitShape's texture and material; false when the
// pixels are missing or the texture cannot be made.
bool dressLitShape(NiTriShape& shape, NiPixelData* pixels, const NiColor& ambient, const NiColor& emittance);

// A texture whose pixels a scene file keeps, its renderer data left for the
// game to make when it loads the file; null when it cannot be made.
NiTexture* makeFileTexture(NiPixelData* pixels);
NiTexture* makeFileTexture(NiPixelData* pixels, const NiTexture::FormatPrefs& prefs);

// A square RGBA picture of size x size pixels, each filled by texel (x, y,
// its four bytes).
NiPixelData* makeSquarePixels(std::uint32_t size,
                              const std::function<void(std::uint32_t, std::uint32_t, std::uint8_t*)>& texel);

// A file of a disc folder, as the world's paths name it.
kTokenPath discPathOf(const char* folder, const char* file);

// The world's components that levels fill; false, with the reason in
// error, when one is missing.
struct tComponents
{
    kVisualComponent* visuals = nullptr;
    kCollisionComponent* collision = nullptr;
    kLightComponent* lights = nullptr;
};
bool findComponents(kWorld& world, tComponents& out, std::string& error);

// One piece of geometry: a visual element for the scene file at path whose
// bound is the box of half size (hx, hy, hz), with a collision box of that
// size in the class named (none: seen, not touched), and an instance of
// each at every transform in `at` (count of them), the instances given the
// instance properties named (kInstance::PROPERTY_*) on top of their own.
struct tPieceShape
{
    const char* file;
    float hx, hy, hz;
    const char* collisionClass;
};
bool placePiece(const tComponents& world, const kTokenPath& path, const tPieceShape& shape,
                const kTransform* at, int count, std::string& error, std::uint32_t properties = 0);

// The turn about z by angle (radians), and the turn that takes the x axis
// onto the unit vector d (directional and spot lights shine along the first
// row of their rotation).
kQuatF4 turnAboutZ(float angle);

// The world's animation component, once the animation system is registered
// with the world (only worlds that hold animated things get one); null,
// with the reason, when it cannot be had.
kAnimationComponent* animationComponentOf(kWorld& world, std::string& error);
kQuatF4 turnXOnto(const kVectorF3& d);
} // namespace levelworld
