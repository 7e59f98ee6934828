#pragma once
// The texture gallery (LEVELS/G1TEX.TBW): the demo level's ground, walls,
// lights and goal with exhibits of every texel layout the renderer takes
// from a scene file, seen near and far under fog.
//
// Nine runners lie on the ground side by side from just behind the hero's
// start to the north wall, one per source layout (in RUNNER order): 8-bit
// indices with an opaque palette and with an alpha palette, 4-bit indices,
// RGB565, RGBA4443, RGBA32, RGB24, DXT1 and one-channel I8. Each texture
// is a 64 x 64 chain down to 1 x 1 whose level L is drawn in level colour
// L (so the level the texture unit chose shows in the picture), tiled once
// a metre and filtered trilinearly: near the camera level 0 and 1 are
// seen, toward the wall the smaller ones. The 4-bit and one-channel runners
// show the renderer's magenta replacement image: 4-bit indices never match a
// layout it stores, and one-channel I8 pixels, matched to RGB24, are not
// among the sources the texture converter takes.
//
// Panels stand in front of the start: left of the hero the palette panel
// (a 4 x 4 grid of 8-bit indices 0 to 15, one per block, point-sampled,
// giving only white light of its own, so each block shows its colour-table
// entry), right of him a panel with a base and a glow map (for the bloom
// capture) and a bump-mapped one. Beyond the palette panel stands an
// environment-mapped panel (a sphere map over a base and a dark map), above
// it the environment-bumped panel (a sphere map of coloured blocks shifted
// by a bump map's offsets through the bump matrix, ENVIRONMENT_BUMP_*):
// each is a model file whose one record is the sphere map and then the
// panel, the model of an effect object that stands there for ever (a
// geometry file's node holds its geometry alone). Beyond the bump panel the transform
// panel: 4 x 4 blocks of TRANSFORM_COLOURS, point-sampled, lit only by
// itself, seen through a texture transform that turns and shifts its
// coordinates. A ribbon of two triangle strips in vertex colours waves
// across the field, and above the north wall's east half the fog panel
// (white, lit only by itself) shows the fog's colour. Above the start a
// half-transparent pane stands before an opaque backing. The world's fog is
// on, dark blue, from FOG_VALUE of the camera's range before its far plane
// onwards. The world is finalized, with a sphere tree of the exhibits'
// groups that the frustum walk culls; the exhibits (all but the two
// environment panels) are static, each stored in the node that holds it. The upright exhibits within the
// hero's reach (the five panels before the start, the environment-bumped one above its neighbour, the blend
// backing) stand in thin "Wall" collision boxes, so they stop him as the walls do.
//
// Over the gallery's view the game draws its flat overlays the way it
// always does: the pause menu's texts (its session opens the menu at the
// walk's end) are GUI texts, each a screen texture of the renderer whose
// glyph rectangles are screen elements, squeezed to the screen's aspect.
//
// Limitations:
// [ ] lines: no file the game reads brings lines to the renderer: a level's geometry
//     files and a model file hold triangle shapes and strip sets only (a model file with
//     anything else fails to load) and a presentation's models triangle shapes only; the
//     renderer's debug drawing alone makes lines
// [ ] the scene graph's own screen texture (a list of pixel rectangles a scene file can
//     hold): nothing in the game draws one: a texture, geometry or model file holding one
//     fails to load, and of a presentation's scene files only models and images are used
// [ ] I4, I8, IA4, IA8 and 4-bit index layouts: the renderer makes none of them from a
//     scene file's pixels (4-bit indices and one-channel I8 pixels show its replacement
//     image)
#include <cstdint>
#include <string>

class kABCHeap;
class kRecordManager;
class kWorld;

namespace galleryg1tex
{
constexpr const char* DISC_FOLDER = "LEVELS\\G1TEX";

// The palette panel's colours: entry i of the 16 in the texture's palette,
// as 5-6-5 bit fields (what the hardware's colour table keeps of them).
struct tPaletteColour
{
    std::uint8_t r5, g6, b5;
};
constexpr tPaletteColour PALETTE_PANEL[16] = {
    {31, 0, 0},  {0, 63, 0},  {0, 0, 31},  {31, 63, 0}, {0, 63, 31}, {31, 0, 31}, {31, 63, 31}, {0, 0, 0},
    {16, 32, 0}, {0, 32, 16}, {16, 0, 16}, {24, 8, 4},  {4, 24, 24}, {8, 40, 31}, {31, 40, 8},  {12, 12, 12},
};

// The palette panel: its lower west corner (it faces south, 1.6 m square).
constexpr float PALETTE_PANEL_X = -3.2f, PALETTE_PANEL_Y = 1.0f, PALETTE_PANEL_Z = 0.4f;
constexpr float PANEL_SIDE = 1.6f;

// The transform panel: its lower west corner (facing south, PANEL_SIDE
// square); its texture, 16 x 16 texels in blocks of 4 x 4, block (bx, by)
// (row 0 at the top) in colour by * 4 + bx; and the map's texture transform
// (the older Maya method: rotation about the centre (0.5, 0.5), then the
// translation), repeating the texture.
constexpr float TRANSFORM_PANEL_X = 5.6f, TRANSFORM_PANEL_Y = 1.0f, TRANSFORM_PANEL_Z = 0.4f;
struct tRGB8
{
    std::uint8_t r, g, b;
};
constexpr tRGB8 TRANSFORM_COLOURS[16] = {
    {250, 20, 20},   {20, 250, 20},   {20, 20, 250},   {250, 250, 20},  {20, 250, 250}, {250, 20, 250},
    {250, 250, 250}, {10, 10, 10},    {130, 60, 10},   {10, 130, 70},   {120, 10, 120}, {250, 140, 60},
    {60, 140, 250},  {140, 250, 140}, {250, 140, 200}, {120, 120, 120},
};
constexpr float TRANSFORM_ROTATION = 1.5707963f; // a quarter turn
constexpr float TRANSFORM_SHIFT_U = 0.25f, TRANSFORM_SHIFT_V = 0.0f;

// The environment-mapped panel: its lower west corner (facing south).
constexpr float ENVIRONMENT_PANEL_X = -5.4f, ENVIRONMENT_PANEL_Y = 1.0f, ENVIRONMENT_PANEL_Z = 0.4f;

// The environment-bumped panel: its lower west corner (facing south,
// PANEL_SIDE square), above the environment-mapped panel. It is unlit,
// giving a grey light of its own (ENVIRONMENT_BUMP_EMIT a channel), and
// has no base map;
// its model file casts a sphere map onto it, point-sampled and clamped, of
// ENVIRONMENT_BUMP_MAP_SIZE square texels in 4 x 4 blocks of one colour
// each, block (bx, by) (row 0 at the top) in colour by * 4 + bx, which
// the reflection adds to the panel's light. Its bump map is 4 x 4 texels,
// point-sampled, its texture dynamic (the renderer looks for changes to
// its pixels before each draw), one a quarter of the panel a side (row 0 at the top),
// each holding the offsets (du, dv) of ENVIRONMENT_BUMP_OFFSETS; the bump
// matrix turns them into the shift of the sphere map's coordinates in
// texels, (m00 du + m01 dv, m10 du + m11 dv).
constexpr float ENVIRONMENT_BUMP_PANEL_X = -5.4f, ENVIRONMENT_BUMP_PANEL_Y = 1.0f,
                ENVIRONMENT_BUMP_PANEL_Z = 2.2f;
constexpr float ENVIRONMENT_BUMP_EMIT = 0.2f;
constexpr std::uint32_t ENVIRONMENT_BUMP_MAP_SIZE = 64;
constexpr tRGB8 ENVIRONMENT_BUMP_COLOURS[16] = {
    {200, 30, 30},   {30, 200, 30},   {30, 30, 200},   {200, 200, 30}, {30, 200, 200}, {200, 30, 200},
    {150, 150, 150}, {0, 0, 0},       {150, 80, 10},   {10, 150, 80},  {100, 10, 150}, {200, 120, 60},
    {60, 120, 200},  {120, 200, 120}, {200, 120, 170}, {90, 90, 90},
};
// Offsets a bump texel, (du, dv) of cell (cx, cy): du 32 (cx - 1) and
// dv -32 cy, so that each shift is whole blocks of the sphere map.
struct tBumpOffset
{
    std::int8_t du, dv;
};
constexpr tBumpOffset ENVIRONMENT_BUMP_OFFSETS[4][4] = {
    {{-32, 0}, {0, 0}, {32, 0}, {64, 0}},
    {{-32, -32}, {0, -32}, {32, -32}, {64, -32}},
    {{-32, -64}, {0, -64}, {32, -64}, {64, -64}},
    {{-32, -96}, {0, -96}, {32, -96}, {64, -96}},
};
constexpr float ENVIRONMENT_BUMP_MATRIX[2][2] = {{0.5f, 0.5f}, {0.0f, 0.5f}};

// The fog: the world's fog value (the share of the camera's range, from the
// far plane back, that is fogged) and colour.
constexpr float FOG_VALUE = 0.88f;
constexpr float FOG_RED = 0.2f, FOG_GREEN = 0.3f, FOG_BLUE = 0.6f;
// The fog panel: white, lit only by itself, facing south above the north
// wall; its lower west corner and size.
constexpr float FOG_PANEL_X = 10.0f, FOG_PANEL_Y = 19.0f, FOG_PANEL_Z = 4.4f;
constexpr float FOG_PANEL_WIDTH = 4.0f, FOG_PANEL_HEIGHT = 2.0f;

// The blend panels above the hero's start: an opaque backing in pure blue
// and in front of it a smaller red pane of material alpha 1/2, which its
// file's alpha property blends over what is behind (source alpha, inverse
// source alpha) and its depth property keeps from writing depth. Each
// faces south and shows its texture's one colour in full white light of
// its own; lower west corner, size, texel colour, material alpha.
struct tBlendQuad
{
    float x, y, z, width, height, red, green, blue, alpha;
};
constexpr tBlendQuad BLEND_BACK = {-1.0f, 1.0f, 2.6f, 2.0f, 1.2f, 0.0f, 0.0f, 1.0f, 1.0f};
constexpr tBlendQuad BLEND_PANE = {-0.6f, 0.9f, 2.9f, 1.2f, 0.6f, 1.0f, 0.0f, 0.0f, 0.5f};

bool writeGeometry(const std::string& folder, std::string& error);
bool buildWorld(kWorld& world, std::string& error);
// The demo level's objects and the two environment panels' effects.
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryg1tex
