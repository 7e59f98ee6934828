#pragma once
// The light gallery (the act "G2LIGHT"): a walled 40 m hall of floor tiles
// lit by every kind of light the game places. Bolt starts at the origin
// facing north (+y, up is +z).
//  - An ambient fill (0.2 grey) reaches everything.
//  - The check pad, a white 4 m square whose top is 4 cm above the floor,
//    centred at (0, 7), under its own point lamp 3 m straight above its
//    centre (PAD_LAMP); no other light but the fill reaches it, so its
//    corners, all as far from the lamp, are lit alike (see PAD_* below).
//  - The totem, a pillar at (-11, 12), in a ring of six coloured point
//    lights: two more than one instance may take, so the weakest are turned
//    away; with the other lights the hall shows more lights in one frame
//    than the hardware's eight.
//  - Two spot lights aimed down at the obelisk at (12, 14), casting shadows.
//  - A sun (a directional light) of short reach over the south-east corner,
//    casting shadows.
//  - Two lights tracked dynamically, either side of the start.
//  - A white plinth at (8, 4), at the edge of the pink tracked light's reach.
//  - The gnomon, a slim post in the sun (GNOMON_*), the one object of the
//    hall that casts a projected shadow: the sun throws it north-west over
//    the floor (Bolt's own description casts none).
//  - The lantern, an effect placed west of the start whose green point
//    light goes round a circle over the floor with its clip's light bone
//    (tools/anim/objectanims: 1.5 m out, 0.8 m up, once in 4 s), so what it
//    lights changes from frame to frame.
//  - The projector, an object west of the check pad whose model file (which
//    this tool writes into the gallery's folder) casts a projected light, a
//    texture effect, on the plate it lies on: four coloured quarters
//    (PROJECTOR_* below).
//  - The banner, north of the check pad, facing north and drawn from both
//    sides (BANNER_* below).
//  - The swatches, four small plates on the floor east of the start, each
//    showing in four coloured quarters a texture that reaches the console
//    in a form of its own (SWATCH_* below).
//  - The cloth, a sheet the game builds as procedural geometry (CLOTH_*
//    below), on the floor before the north wall, in sight of the start,
//    where only the fill reaches.
//
// Shadow maps are not shown: the console renderer draws projected shadows
// only, which the gnomon shows. Nor are wireframe, dithered or flat-shaded
// pieces: the display renderer puts its defaults in place of a file's
// wireframe, dither and shade properties.
//
// Limitations:
// [ ] particles: no particle class loads from a scene file, so no level or object file the
//     game reads can hold one, and nothing in the game makes them in code
#include <cstdint>
#include <string>

class kABCHeap;
class kRecordManager;
class kWorld;

namespace gallerylight
{
// The disc folder that holds the geometry, as the world's paths name it.
constexpr const char* DISC_FOLDER = "LEVELS\\G2LIGHT";

// The check pad's design, from which the lit colour of its top is worked
// out by hand: the fill's colour (the pad's material takes all of it), the
// lamp's diffuse colour at strength 1, its height above the pad's top, the
// pad's half side, and the lamp's constant and quadratic attenuation.
constexpr float PAD_FILL = 0.2f;
constexpr float PAD_LAMP[3] = {1.0f, 0.6f, 0.2f};
constexpr float PAD_LAMP_HEIGHT = 3.0f;
constexpr float PAD_HALF_SIDE = 2.0f;
constexpr float PAD_CONSTANT = 1.0f, PAD_QUADRATIC = 0.05f;

// The sun's direction (not of unit length), and the gnomon: its centre on
// the floor, its half side and half height; its foot stands on the floor's
// top (z = 0).
constexpr float SUN_DIRECTION[3] = {-0.4f, 0.5f, -0.8f};
constexpr float GNOMON_X = 8.0f, GNOMON_Y = -6.0f;
constexpr float GNOMON_HALF_SIDE = 0.25f, GNOMON_HALF_HEIGHT = 1.5f;

// Where the lantern stands: the centre of its light's circle.
constexpr float LANTERN_X = -5.0f, LANTERN_Y = -1.0f;

// The projector: an object (data/main/OBJECTS/PROJECT.XML) whose model,
// PROJECTOR_FILE in the gallery's folder, is one record: a white plate
// lying on the floor, its top PROJECTOR_TOP above it, square of
// PROJECTOR_HALF_SIDE each way round (PROJECTOR_X, PROJECTOR_Y), and the
// projected light (a texture effect) the record casts on it from
// PROJECTOR_HEIGHT straight above its centre. The light lays its texture,
// four one-colour quarters (PROJECTOR_QUARTERS: south-west, south-east,
// north-west, north-east), over the plate, its edges on the plate's edges:
// a parallel projection down the z axis, so that texture coordinate s runs
// with x and t with y from 0 at the plate's south-west corner to 1 at its
// north-east one. No light of the hall reaches the object; the plate's own
// glow (PROJECTOR_GLOW) is its lit colour.
constexpr const char* PROJECTOR_FILE = "PROJECT.NIF";
constexpr float PROJECTOR_X = -4.0f, PROJECTOR_Y = 5.0f;
constexpr float PROJECTOR_HALF_SIDE = 1.0f, PROJECTOR_TOP = 0.04f, PROJECTOR_HEIGHT = 3.0f;
constexpr float PROJECTOR_GLOW = 0.6f;
constexpr unsigned char PROJECTOR_QUARTERS[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

// The banner: one white quad facing north, BANNER_HALF_WIDTH each way of
// (BANNER_X, BANNER_Y) along x, from BANNER_BOTTOM above the floor up
// 2 x BANNER_HALF_HEIGHT. It draws both its sides, so it is seen from the
// south, the start's side, by its back, lit as its front is: by the fill
// alone, since the lamps that reach it all stand south of it (the pad's) or
// miss it (the obelisk's spots, whose cones point away).
constexpr float BANNER_X = 3.0f, BANNER_Y = 10.0f;
constexpr float BANNER_HALF_WIDTH = 1.0f, BANNER_HALF_HEIGHT = 0.75f, BANNER_BOTTOM = 0.5f;

// The cloth (data/main/GAMEDATA/DDF/OBJECTS/CLOTH.DDF): an object of the
// class aCloth, whose archetype makes one procedural geometry element of
// CLOTH_ROWS x CLOTH_COLUMNS vertices and whose object places one instance
// of it. Nothing simulates the sheet, so its vertices all stay at its
// origin: it covers no pixel, while its geometry is made, lit and drawn
// each frame as a moving sheet's would be.
constexpr const char* CLOTH_NAME = "Cloth";
constexpr float CLOTH_X = -2.0f, CLOTH_Y = 18.0f;
constexpr int CLOTH_ROWS = 4, CLOTH_COLUMNS = 6;

// The swatches: four square plates lying on the floor east of the start,
// each SWATCH_HALF_SIDE each way round its centre, its top SWATCH_TOP above
// the floor. They glow white and take no light (their material gives
// neither ambient nor diffuse colour), so every pixel of a plate is the
// texel laid on it: texture coordinate s runs with x and t with y, from 0
// at the plate's south-west corner to 1 at its north-east one, and each
// texture is 8 x 8 texels in four one-colour 4 x 4 quarters, row 0 (t = 0)
// to the south, nearest-texel sampled. Each plate's texture reaches the
// console in a form of its own, turned into one the hardware draws when
// the game loads the plate (SWATCH_* below, in the order of SWATCHES).
// Each plate's file also gives the plate a fog of its own, on over the
// whole of the camera's depth range in SWATCH_FOG_GREY; the game puts the
// renderer's one fog property in place of every file's, and the hall has
// no fog, so the plates show unfogged.
enum tSwatchKind
{
    SWATCH_DXT3,     // block-compressed colour with explicit alpha
    SWATCH_DXT5,     // block-compressed colour with interpolated alpha
    SWATCH_PALETTE,  // eight-bit palette indices, asked for as true colour
    SWATCH_EXTERNAL, // named by the plate's file, held in a file of its own
    SWATCH_KINDS
};
struct tSwatch
{
    const char* file;
    float x, y;
};
constexpr float SWATCH_HALF_SIDE = 0.75f, SWATCH_TOP = 0.04f;
constexpr float SWATCH_FOG_DEPTH = 1.0f, SWATCH_FOG_GREY = 0.5f;
constexpr tSwatch SWATCHES[SWATCH_KINDS] = {
    {"SWATCHD3.NIF", 2.0f, 1.6f},
    {"SWATCHD5.NIF", 3.8f, 1.6f},
    {"SWATCHP8.NIF", 2.0f, 3.4f},
    {"SWATCHX.NIF", 3.8f, 3.4f},
};
// The compressed swatches: each quarter is one 4 x 4 block whose sixteen
// colour indices all name entry q of its block's four (q counting the
// quarters south-west, south-east, north-west, north-east), between the
// two RGB565 endpoints given here, the same in every block. DXT5's pair
// is in rising order, which that format still decodes as four colours.
// Every alpha is opaque (DXT3: nibbles of 15; DXT5: endpoints 255 and 0,
// every index 0). These and the palette swatch's texture ask for mip levels
// (mipmap mode SWATCH_MIPMAPPED), which the game makes when it converts
// them; the plates are drawn nearest-texel from the top level, larger on
// screen than their texels, so the levels below never show.
constexpr std::uint32_t SWATCH_MIPMAPPED = 1;
constexpr std::uint16_t SWATCH_DXT3_ENDPOINTS[2] = {0xF800, 0x001F}; // red, blue
constexpr std::uint16_t SWATCH_DXT5_ENDPOINTS[2] = {0x07E0, 0xFFE0}; // green, yellow
// The palette swatch: quarter q holds index q of a 256-entry palette whose
// first four entries are these (the rest black); its texture asks for a
// true-colour layout, so the game converts it through the palette.
constexpr unsigned char SWATCH_PALETTE_ENTRIES[4][3] = {
    {200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {230, 230, 230}};
// The external swatch: its texture names SWATCH_IMAGE_FILE and holds no
// pixels; that file, which stands at the top of the disc beside MAIN.PAK,
// is a scene file whose one object is the image (quarters of these
// colours, full alpha), read when the game makes the texture for the
// console.
constexpr const char* SWATCH_IMAGE_FILE = "SWATCHIM.NIF";
constexpr unsigned char SWATCH_IMAGE_QUARTERS[4][3] = {
    {255, 128, 0}, {0, 128, 255}, {128, 0, 255}, {0, 255, 128}};

// Writes the geometry files into folder (which must exist), and there too
// SWATCH_IMAGE_FILE, which the disc's build moves to the disc's top.
bool writeGeometry(const std::string& folder, std::string& error);

// Fills a world whose visual, collision and light components exist.
bool buildWorld(kWorld& world, std::string& error);

// The hero start, the cameras and the act's end.
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace gallerylight
