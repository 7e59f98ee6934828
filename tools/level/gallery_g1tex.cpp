// The texture gallery's exhibits: quads and strips written as NIF
// files by the scene graph's stream (one with a texture effect), with
// textures made here in each source layout, placed in a world that holds
// the demo level's own pieces.
#include "tools/level/gallery_g1tex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Component.h"
#include "engine/VisualSystem/kVisualSystem_Element.h"
#include "engine/VisualSystem/kVisualSystem_Setup.h"
#include "engine/WorldSystem/kWorldSystem_SphereView.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_ExtraData.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Palette.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/main/NiMain_TextureTransform.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_TriStrips.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "tools/level/levelworld.h"

namespace galleryg1tex
{

namespace
{
// The source layouts, one runner each, west to east.
enum class tLayout
{
    PAL8,
    PALA8,
    PAL4,
    RGB565,
    RGBA4443,
    RGBA32,
    RGB24,
    DXT1,
    I8,
};
constexpr tLayout RUNNERS[] = {tLayout::PAL8,   tLayout::PALA8, tLayout::PAL4,
                               tLayout::RGB565, tLayout::RGBA4443, tLayout::RGBA32,
                               tLayout::RGB24,  tLayout::DXT1,  tLayout::I8};
constexpr const char* RUNNER_FILES[] = {"RUNPAL8.NIF",  "RUNPALA8.NIF", "RUNPAL4.NIF",
                                        "RUN565.NIF",   "RUN4443.NIF",  "RUNRGBA.NIF",
                                        "RUNRGB.NIF",   "RUNDXT1.NIF",  "RUNI8.NIF"};
constexpr std::uint32_t RUNNER_COUNT = sizeof(RUNNERS) / sizeof(RUNNERS[0]);
// Where the runners lie: west edge of the first, width, gap, south and
// north ends, height above the ground.
constexpr float RUNNER_WEST = -8.1f, RUNNER_WIDTH = 1.6f, RUNNER_GAP = 0.2f;
constexpr float RUNNER_SOUTH = -4.0f, RUNNER_NORTH = 19.9f, RUNNER_Z = 0.01f;

constexpr std::uint32_t TEXTURE_SIZE = 64;
// One colour a level of a chain, from level 0 (the runner's own colours)
// to the 1 x 1 level.
struct tRGB
{
    std::uint8_t r, g, b;
};
constexpr tRGB LEVEL_COLOURS[7] = {{240, 240, 240}, {240, 60, 40},  {240, 200, 40}, {60, 200, 60},
                                   {40, 200, 220},  {60, 80, 240}, {220, 60, 220}};
// Level 0's darker checker colour a layout.
constexpr tRGB RUNNER_DARK[RUNNER_COUNT] = {{40, 40, 140}, {140, 40, 40}, {40, 140, 40},
                                            {140, 140, 40}, {40, 140, 140}, {140, 40, 140},
                                            {90, 90, 90},  {140, 90, 40}, {60, 60, 60}};

// The texel colour of level `level` at (x, y): a checker of 8-texel cells
// at level 0 (4 at level 1 and so on), light cells in the level's colour,
// dark ones in the runner's dark colour at level 0 and half the level's
// colour further down.
tRGB chainTexel(std::uint32_t runner, std::uint32_t level, std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t cell = std::max<std::uint32_t>(1, 8u >> level);
    const bool light = ((x / cell) + (y / cell)) % 2 == 0;
    const tRGB c = LEVEL_COLOURS[level < 7 ? level : 6];
    if (light)
        return c;
    if (level == 0)
        return RUNNER_DARK[runner];
    return {static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2),
            static_cast<std::uint8_t>(c.b / 2)};
}

std::uint8_t grey(const tRGB& c)
{
    return static_cast<std::uint8_t>((c.r * 30 + c.g * 59 + c.b * 11) / 100);
}

// Palettes of the chain's colours: entry 2L the light colour of level L,
// 2L + 1 the dark one.
NiPalette* chainPalette(std::uint32_t runner, bool alpha)
{
    NiPalette::PaletteEntry entries[256] = {};
    for (std::uint32_t level = 0; level < 7; ++level)
        for (std::uint32_t dark = 0; dark < 2; ++dark)
        {
            // The dark cell of level 0 is at (8, 0), of any other level at
            // (cell, 0).
            const tRGB c = chainTexel(runner, level, dark ? std::max<std::uint32_t>(1, 8u >> level) : 0, 0);
            NiPalette::PaletteEntry& e = entries[2 * level + dark];
            e.m_ucRed = c.r;
            e.m_ucGreen = c.g;
            e.m_ucBlue = c.b;
            // The alpha palette lets the ground show through its dark cells.
            e.m_ucAlpha = static_cast<std::uint8_t>(alpha && dark ? 128 : 255);
        }
    return new NiPalette(alpha, 256, entries);
}

const NiPixelFormat& sourceFormat(tLayout layout, NiPixelFormat& scratch)
{
    switch (layout)
    {
    case tLayout::PAL8:
        return NiPixelFormat::PAL8;
    case tLayout::PALA8:
        return NiPixelFormat::PALA8;
    case tLayout::PAL4:
        return NiPixelFormat::PAL4;
    case tLayout::RGB565:
        scratch = NiPixelFormat::CreateFromRGBAMasks(16, 0xF800, 0x7E0, 0x1F, 0);
        return scratch;
    case tLayout::RGBA4443:
        scratch = NiPixelFormat::CreateFromRGBAMasks(16, 0xF00, 0xF0, 0xF, 0x7000);
        return scratch;
    case tLayout::RGBA32:
        return NiPixelFormat::RGBA32;
    case tLayout::RGB24:
        return NiPixelFormat::RGB24;
    case tLayout::DXT1:
        return NiPixelFormat::DXT1;
    case tLayout::I8:
        return NiPixelFormat::I8;
    }
    return NiPixelFormat::RGBA32;
}

// 16-bit texels are stored as the hardware reads them, high byte first.
void put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

std::uint16_t to565(const tRGB& c)
{
    return static_cast<std::uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

// One DXT1 block of 4 x 4 texels in two colours, colour 0 where light:
// the colours little-endian, then a byte of 2-bit indices a row, the
// leftmost texel in the low bits.
void dxt1Block(std::uint8_t* out, const tRGB& light, const tRGB& dark, const bool lit[16])
{
    std::uint16_t c0 = to565(light), c1 = to565(dark);
    // Colour 0 above colour 1 selects the four-colour mode; equal colours
    // are told apart by index only, so any index shows the same.
    bool swapped = false;
    if (c0 < c1)
    {
        std::swap(c0, c1);
        swapped = true;
    }
    out[0] = static_cast<std::uint8_t>(c0);
    out[1] = static_cast<std::uint8_t>(c0 >> 8);
    out[2] = static_cast<std::uint8_t>(c1);
    out[3] = static_cast<std::uint8_t>(c1 >> 8);
    for (std::uint32_t row = 0; row < 4; ++row)
    {
        std::uint8_t bits = 0;
        for (std::uint32_t col = 0; col < 4; ++col)
        {
            const bool first = lit[row * 4 + col] != swapped;
            bits = static_cast<std::uint8_t>(bits | ((first ? 0u : 1u) << (2 * col)));
        }
        out[4 + row] = bits;
    }
}

NiPixelData* chainTexture(std::uint32_t runner)
{
    const tLayout layout = RUNNERS[runner];
    NiPixelFormat scratch;
    const NiPixelFormat& format = sourceFormat(layout, scratch);
    auto* pixels = new NiPixelData(TEXTURE_SIZE, TEXTURE_SIZE, format, 0);
    if (layout == tLayout::PAL8 || layout == tLayout::PALA8 || layout == tLayout::PAL4)
        pixels->SetPalette(chainPalette(runner, layout == tLayout::PALA8));
    for (std::uint32_t level = 0; level < pixels->GetNumMipmapLevels(); ++level)
    {
        const std::uint32_t w = pixels->GetWidth(level), h = pixels->GetHeight(level);
        std::uint8_t* out = pixels->GetPixels(level);
        if (layout == tLayout::DXT1)
        {
            const std::uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
            for (std::uint32_t by = 0; by < bh; ++by)
                for (std::uint32_t bx = 0; bx < bw; ++bx)
                {
                    bool lit[16];
                    tRGB light = chainTexel(runner, level, 0, 0), dark = light;
                    for (std::uint32_t i = 0; i < 16; ++i)
                    {
                        const std::uint32_t x = std::min(bx * 4 + i % 4, w - 1), y = std::min(by * 4 + i / 4, h - 1);
                        const tRGB c = chainTexel(runner, level, x, y);
                        lit[i] = c.r == light.r && c.g == light.g && c.b == light.b;
                        if (!lit[i])
                            dark = c;
                    }
                    dxt1Block(out + (by * bw + bx) * 8, light, dark, lit);
                }
            continue;
        }
        if (layout == tLayout::PAL4)
        {
            // Two texels a byte, the first in the high nibble; a 1-wide level
            // still takes a whole byte a row.
            std::memset(out, 0, pixels->GetSizeInBytes(level));
            const std::uint32_t rowBytes = (w + 1) / 2;
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x)
                {
                    const std::uint32_t cell = std::max<std::uint32_t>(1, 8u >> level);
                    const bool light = ((x / cell) + (y / cell)) % 2 == 0;
                    const std::uint32_t index = 2 * level + (light ? 0 : 1);
                    out[y * rowBytes + x / 2] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
                }
            continue;
        }
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
            {
                const tRGB c = chainTexel(runner, level, x, y);
                const std::uint32_t i = y * w + x;
                const std::uint32_t cell = std::max<std::uint32_t>(1, 8u >> level);
                const bool light = ((x / cell) + (y / cell)) % 2 == 0;
                switch (layout)
                {
                case tLayout::PAL8:
                case tLayout::PALA8:
                    out[i] = static_cast<std::uint8_t>(2 * level + (light ? 0 : 1));
                    break;
                case tLayout::RGB565:
                    put16(out + 2 * i, to565(c));
                    break;
                case tLayout::RGBA4443:
                    // Dark cells half transparent (alpha 4 of 7).
                    put16(out + 2 * i, ((light ? 7u : 4u) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
                    break;
                case tLayout::RGBA32:
                    out[4 * i] = c.r;
                    out[4 * i + 1] = c.g;
                    out[4 * i + 2] = c.b;
                    out[4 * i + 3] = 255;
                    break;
                case tLayout::RGB24:
                    out[3 * i] = c.r;
                    out[3 * i + 1] = c.g;
                    out[3 * i + 2] = c.b;
                    break;
                case tLayout::I8:
                    out[i] = grey(c);
                    break;
                default:
                    break;
                }
            }
    }
    return pixels;
}

// The palette panel's texture: 16 x 16 indices, block (bx, by) of 4 x 4
// texels holding index by * 4 + bx.
NiPixelData* paletteTexture()
{
    NiPalette::PaletteEntry entries[256] = {};
    for (std::uint32_t i = 0; i < 16; ++i)
    {
        const tPaletteColour& c = PALETTE_PANEL[i];
        entries[i].m_ucRed = static_cast<std::uint8_t>(c.r5 << 3);
        entries[i].m_ucGreen = static_cast<std::uint8_t>(c.g6 << 2);
        entries[i].m_ucBlue = static_cast<std::uint8_t>(c.b5 << 3);
        entries[i].m_ucAlpha = 255;
    }
    auto* pixels = new NiPixelData(16, 16, NiPixelFormat::PAL8, 1);
    pixels->SetPalette(new NiPalette(false, 256, entries));
    std::uint8_t* out = pixels->GetPixels(0);
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            out[y * 16 + x] = static_cast<std::uint8_t>((y / 4) * 4 + x / 4);
    return pixels;
}

// A plain chain of one-level RGBA32 texels from f(x, y).
template <typename F>
NiPixelData* rgbaTexture(std::uint32_t size, NiPixelFormat format, F f)
{
    auto* pixels = new NiPixelData(size, size, format, 1);
    std::uint8_t* out = pixels->GetPixels(0);
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x)
            f(x, y, out + 4 * (y * size + x));
    return pixels;
}

NiTexture* makeTexture(NiPixelData* pixels, NiTexture::FormatPrefs::PixelLayout layout)
{
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = layout;
    const bool preload = NiSourceTexture::ms_bPreload;
    NiSourceTexture::ms_bPreload = false;
    NiTexture* texture = NiSourceTexture::Create(nullptr, pixels, prefs);
    NiSourceTexture::ms_bPreload = preload;
    return texture;
}

// A quad from corner `a` along the edges u and v (counter-clockwise seen
// from the side their cross product points to), texture coordinates
// 0..repeatU and 0..repeatV.
NiTriShape* makeQuad(const NiPoint3& a, const NiPoint3& u, const NiPoint3& v, float repeatU, float repeatV)
{
    auto* positions = static_cast<NiPoint3*>(_NiMalloc(4 * sizeof(NiPoint3), 32, nullptr));
    auto* normals = static_cast<NiPoint3*>(_NiMalloc(4 * sizeof(NiPoint3), 32, nullptr));
    auto* uvs = static_cast<NiPoint2*>(_NiMalloc(4 * sizeof(NiPoint2), 32, nullptr));
    auto* list = static_cast<std::uint16_t*>(_NiMalloc(6 * sizeof(std::uint16_t), 32, nullptr));
    if (!positions || !normals || !uvs || !list)
        return nullptr;
    NiPoint3 n = u.Cross(v);
    n.Unitize();
    positions[0] = a;
    positions[1] = a + u;
    positions[2] = a + u + v;
    positions[3] = a + v;
    // v runs down the texture: the picture's top row is at a + v.
    uvs[0] = NiPoint2(0.0f, repeatV);
    uvs[1] = NiPoint2(repeatU, repeatV);
    uvs[2] = NiPoint2(repeatU, 0.0f);
    uvs[3] = NiPoint2(0.0f, 0.0f);
    for (int i = 0; i < 4; ++i)
        normals[i] = n;
    const std::uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(list, quad, sizeof(quad));
    return new NiTriShape(new NiTriShapeData(4, positions, normals, nullptr, uvs, 1, 0, 2, list));
}

// Strip data made here: the stream keeps the triangle count the strips
// hold, which the data's own constructors leave to a loaded file.
class tStripsData : public NiTriStripsData
{
public:
    tStripsData(std::uint16_t vertices, NiPoint3* positions, NiPoint3* normals, NiColorA* colours,
                std::uint16_t triangles, std::uint16_t strips, std::uint16_t* lengths, std::uint16_t* indices)
    {
        NiGeometryData::Replace(vertices, positions, normals, colours, nullptr, 0, 0);
        m_usTriangles = triangles;
        NiTriStripsData::Replace(strips, lengths, indices);
    }
};

// A ribbon of two strips across the field, a wave in coloured vertices.
NiTriStrips* makeRibbon()
{
    constexpr std::uint16_t COLUMNS = 17, STRIPS = 2, PER_STRIP = COLUMNS * 2;
    constexpr std::uint16_t VERTICES = STRIPS * PER_STRIP;
    auto* positions = static_cast<NiPoint3*>(_NiMalloc(VERTICES * sizeof(NiPoint3), 32, nullptr));
    auto* normals = static_cast<NiPoint3*>(_NiMalloc(VERTICES * sizeof(NiPoint3), 32, nullptr));
    auto* colours = static_cast<NiColorA*>(_NiMalloc(VERTICES * sizeof(NiColorA), 32, nullptr));
    auto* lengths = static_cast<std::uint16_t*>(_NiMalloc(STRIPS * sizeof(std::uint16_t), 32, nullptr));
    auto* indices = static_cast<std::uint16_t*>(_NiMalloc(VERTICES * sizeof(std::uint16_t), 32, nullptr));
    if (!positions || !normals || !colours || !lengths || !indices)
        return nullptr;
    std::uint16_t n = 0;
    for (std::uint16_t s = 0; s < STRIPS; ++s)
    {
        lengths[s] = PER_STRIP;
        for (std::uint16_t c = 0; c < COLUMNS; ++c)
            for (std::uint16_t top = 2; top-- > 0;)
            {
                const float x = -8.0f + c;
                const float z = 5.0f + 0.6f * s + 0.5f * top + 0.4f * std::sin(0.8f * c);
                positions[n] = NiPoint3(x, 0.0f, z);
                normals[n] = NiPoint3(0.0f, -1.0f, 0.0f);
                const float t = static_cast<float>(c) / (COLUMNS - 1);
                colours[n] = NiColorA(1.0f - t, 0.3f + 0.7f * t * (1.0f - t) * 4.0f * 0.5f, t, 1.0f);
                // Seen from the south: (top, bottom) pairs from west to east
                // wind counter-clockwise.
                indices[n] = n;
                ++n;
            }
    }
    return new NiTriStrips(
        new tStripsData(VERTICES, positions, normals, colours, STRIPS * (PER_STRIP - 2), STRIPS, lengths, indices));
}

NiMaterialProperty* material(const NiColor& emit, float lit)
{
    auto* m = new NiMaterialProperty();
    m->SetAmbientColor(NiColor(0.6f * lit, 0.6f * lit, 0.6f * lit));
    m->SetDiffuseColor(NiColor(lit, lit, lit));
    m->SetSpecularColor(NiColor(0.0f, 0.0f, 0.0f));
    m->SetEmittance(emit);
    m->SetAlpha(1.0f);
    return m;
}

// Texturing that modulates the lit colour by the base map, with a second
// map in `slot` when there is one.
NiTexturingProperty* texturing(NiTexturingProperty::Map* base, unsigned int slot = 0,
                               NiTexturingProperty::Map* other = nullptr)
{
    auto* t = new NiTexturingProperty();
    t->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    t->SetMap(NiTexturingProperty::BASE_INDEX, base);
    if (other)
        t->SetMap(slot, other);
    return t;
}

// The piece's file: a node holding the geometry with its properties; false
// when a part of it could not be made.
bool savePiece(const std::string& folder, const char* file, NiGeometry* geometry,
               std::initializer_list<NiProperty*> properties, bool made, std::string& error)
{
    if (!geometry || !made)
    {
        error = std::string(file) + ": cannot be made";
        return false;
    }
    for (NiProperty* property : properties)
        geometry->AttachProperty(property);
    NiNodePtr node = new NiNode();
    node->AttachChild(geometry);
    return levelworld::writeScene(*node, folder + "/" + file, error);
}

// A model file of one record: the texture effect and then the geometry,
// with its properties, that it falls on. A geometry file's node holds its
// geometry alone, so an effect reaches its geometry this way, and the
// piece stands in the world as an effect object's model.
bool saveEffectPiece(const std::string& folder, const char* file, NiGeometry* geometry,
                     std::initializer_list<NiProperty*> properties, bool made, NiTextureEffect* effect,
                     std::string& error)
{
    NiPointer<NiTextureEffect> keepEffect = effect;
    NiPointer<NiGeometry> keepGeometry = geometry;
    if (!geometry || !effect || !made)
    {
        error = std::string(file) + ": cannot be made";
        return false;
    }
    for (NiProperty* property : properties)
        geometry->AttachProperty(property);
    return levelworld::writeScene(
        folder + "/" + file,
        [&](char*& bytes, int& size)
        {
            NiStream stream;
            stream.InsertObject(effect);
            stream.InsertObject(geometry);
            return stream.Save(bytes, size);
        },
        error);
}

// An upright panel of PANEL_SIDE facing south, its texture repeated
// `repeat` times each way.
NiTriShape* makePanel(float repeat)
{
    return makeQuad(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(PANEL_SIDE, 0.0f, 0.0f),
                    NiPoint3(0.0f, 0.0f, PANEL_SIDE), repeat, repeat);
}

void putRGBA(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
}

// The exhibits besides the runners: file, and where it stands.
constexpr const char* PALETTE_FILE = "PALETTE.NIF";
constexpr const char* GLOW_FILE = "GLOW.NIF";
constexpr const char* BUMP_FILE = "BUMP.NIF";
constexpr const char* RIBBON_FILE = "RIBBON.NIF";
constexpr const char* FOG_FILE = "FOGPANEL.NIF";
constexpr const char* TRANSFORM_FILE = "XFORM.NIF";
constexpr const char* ENVIRONMENT_FILE = "ENVMAP.NIF";
constexpr const char* ENVIRONMENT_BUMP_FILE = "ENVBUMP.NIF";

bool writeRunner(std::uint32_t runner, const std::string& folder, std::string& error)
{
    const float length = RUNNER_NORTH - RUNNER_SOUTH;
    NiTexture* texture = makeTexture(chainTexture(runner), NiTexture::FormatPrefs::PIX_DEFAULT);
    return savePiece(folder, RUNNER_FILES[runner],
                     makeQuad(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(RUNNER_WIDTH, 0.0f, 0.0f),
                              NiPoint3(0.0f, length, 0.0f), RUNNER_WIDTH, length),
                     {texturing(new NiTexturingProperty::Map(texture, 0, NiTexturingProperty::WRAP_S_WRAP_T,
                                                             NiTexturingProperty::FILTER_TRILERP)),
                      material(NiColor(0.25f, 0.25f, 0.25f), 1.0f)},
                     texture != nullptr, error);
}

// The palette panel gives only light of its own, full white, so that each
// block shows its palette colour as the colour table holds it.
bool writePalettePanel(const std::string& folder, std::string& error)
{
    NiTexture* texture = makeTexture(paletteTexture(), NiTexture::FormatPrefs::PALETTIZED);
    return savePiece(folder, PALETTE_FILE, makePanel(1.0f),
                     {texturing(new NiTexturingProperty::Map(texture, 0, NiTexturingProperty::CLAMP_S_CLAMP_T,
                                                             NiTexturingProperty::FILTER_NEAREST)),
                      material(NiColor(1.0f, 1.0f, 1.0f), 0.0f)},
                     texture != nullptr, error);
}

// A panel with a base map and a glow map: a dark grid whose bars glow.
bool writeGlowPanel(const std::string& folder, std::string& error)
{
    const auto bar = [](std::uint32_t x, std::uint32_t y) { return x % 8 < 2 || y % 8 < 2; };
    NiTexture* base = makeTexture(rgbaTexture(32, NiPixelFormat::RGBA32,
                                              [&](std::uint32_t x, std::uint32_t y, std::uint8_t* p)
                                              {
                                                  const bool on = bar(x, y);
                                                  putRGBA(p, on ? 255 : 30, on ? 180 : 30, on ? 40 : 50);
                                              }),
                                  NiTexture::FormatPrefs::PIX_DEFAULT);
    NiTexture* glow = makeTexture(rgbaTexture(32, NiPixelFormat::RGBA32,
                                              [&](std::uint32_t x, std::uint32_t y, std::uint8_t* p)
                                              {
                                                  const std::uint8_t on = bar(x, y) ? 255 : 0;
                                                  putRGBA(p, on, on, on);
                                              }),
                                  NiTexture::FormatPrefs::PIX_DEFAULT);
    return savePiece(folder, GLOW_FILE, makePanel(1.0f),
                     {texturing(new NiTexturingProperty::Map(base, 0), NiTexturingProperty::GLOW_INDEX,
                                new NiTexturingProperty::Map(glow, 0)),
                      material(NiColor(0.3f, 0.3f, 0.3f), 1.0f)},
                     base && glow, error);
}

// A stone panel with a bump map of raised rings.
bool writeBumpPanel(const std::string& folder, std::string& error)
{
    NiTexture* base = makeTexture(rgbaTexture(32, NiPixelFormat::RGBA32,
                                              [](std::uint32_t x, std::uint32_t y, std::uint8_t* p)
                                              {
                                                  const auto v = static_cast<std::uint8_t>(150 + (x * 3 + y * 5) % 20);
                                                  putRGBA(p, v, v, static_cast<std::uint8_t>(v + 10));
                                              }),
                                  NiTexture::FormatPrefs::PIX_DEFAULT);
    // Offsets (du, dv) pointing out of rings 16 texels round, luminance 255.
    NiTexture* bump = makeTexture(rgbaTexture(32, NiPixelFormat::BUMPLUMA32,
                                              [](std::uint32_t x, std::uint32_t y, std::uint8_t* p)
                                              {
                                                  const float dx = static_cast<float>(x) - 15.5f;
                                                  const float dy = static_cast<float>(y) - 15.5f;
                                                  const float r = std::sqrt(dx * dx + dy * dy);
                                                  const float s = r > 0.0f ? 100.0f * std::sin(r * 0.8f) / r : 0.0f;
                                                  putRGBA(p, static_cast<std::uint8_t>(static_cast<std::int8_t>(s * dx)),
                                                          static_cast<std::uint8_t>(static_cast<std::int8_t>(s * dy)), 255);
                                              }),
                                  NiTexture::FormatPrefs::BUMPMAP);
    auto* bumpMap = new NiTexturingProperty::BumpMap();
    bumpMap->SetTexture(bump);
    return savePiece(folder, BUMP_FILE, makePanel(2.0f),
                     {texturing(new NiTexturingProperty::Map(base, 0), NiTexturingProperty::BUMP_INDEX, bumpMap),
                      material(NiColor(0.2f, 0.2f, 0.2f), 1.0f)},
                     base && bump, error);
}

// The transform panel gives only light of its own, full white, so that each
// block shows its colour; the map turns and shifts the coordinates.
bool writeTransformPanel(const std::string& folder, std::string& error)
{
    NiTexture* texture = makeTexture(rgbaTexture(16, NiPixelFormat::RGBA32,
                                                 [](std::uint32_t x, std::uint32_t y, std::uint8_t* p)
                                                 {
                                                     const tRGB8& c = TRANSFORM_COLOURS[(y / 4) * 4 + x / 4];
                                                     putRGBA(p, c.r, c.g, c.b);
                                                 }),
                                     NiTexture::FormatPrefs::PIX_DEFAULT);
    auto* transform = new NiTextureTransform(NiPoint2(TRANSFORM_SHIFT_U, TRANSFORM_SHIFT_V),
                                             TRANSFORM_ROTATION, NiPoint2(1.0f, 1.0f), NiPoint2(0.5f, 0.5f),
                                             NiTextureTransform::MAYA_DEPRECATED_TRANSFORM);
    return savePiece(folder, TRANSFORM_FILE, makePanel(1.0f),
                     {texturing(new NiTexturingProperty::Map(texture, 0, NiTexturingProperty::WRAP_S_WRAP_T,
                                                             NiTexturingProperty::FILTER_NEAREST, transform)),
                      material(NiColor(1.0f, 1.0f, 1.0f), 0.0f)},
                     texture != nullptr, error);
}

// An environment map cast by a panel's node: the sky texture as a sphere
// map, clamped.
NiTextureEffect* sphereMap(NiTexture* sky, NiTexturingProperty::FilterMode filter)
{
    NiTextureEffect* effect = new NiTextureEffect();
    effect->SetTextureType(NiTextureEffect::ENVIRONMENT_MAP);
    effect->SetTextureCoordGen(NiTextureEffect::SPHERE_MAP);
    effect->SetTextureFilter(filter);
    effect->SetTextureClamp(NiTexturingProperty::CLAMP_S_CLAMP_T);
    effect->SetEffectTexture(sky);
    return effect;
}

// A dark steel panel, with a dark map, that reflects rings of a sphere map
// that its model file casts on it.
bool writeEnvironmentPanel(const std::string& folder, std::string& error)
{
    NiTexture* base = makeTexture(rgbaTexture(16, NiPixelFormat::RGBA32,
                                              [](std::uint32_t x, std::uint32_t y, std::uint8_t* p)
                                              {
                                                  const auto v =
                                                      static_cast<std::uint8_t>(70 + ((x ^ y) & 3) * 6);
                                                  putRGBA(p, v, v, static_cast<std::uint8_t>(v + 12));
                                              }),
                                  NiTexture::FormatPrefs::PIX_DEFAULT);
    // Seen from the start camera the flat panel reflects a small patch of
    // the map near its lower edge, left of the middle (the camera looks
    // down on it from 15 m south and 5 m east): rings a texel wide, blue
    // and amber, round the map's middle show the reflection turning across
    // the panel.
    NiTexture* sky = makeTexture(rgbaTexture(128, NiPixelFormat::RGBA32,
                                             [](std::uint32_t x, std::uint32_t y, std::uint8_t* p)
                                             {
                                                 const float dx = static_cast<float>(x) - 63.5f;
                                                 const float dy = static_cast<float>(y) - 63.5f;
                                                 const auto ring =
                                                     static_cast<std::uint32_t>(std::sqrt(dx * dx + dy * dy));
                                                 if (ring % 2)
                                                     putRGBA(p, 40, 110, 220);
                                                 else
                                                     putRGBA(p, 210, 130, 40);
                                             }),
                                 NiTexture::FormatPrefs::PIX_DEFAULT);
    NiTextureEffect* effect = sphereMap(sky, NiTexturingProperty::FILTER_BILERP);
    // A dark map darkens the steel in a lattice of bars before the
    // reflection is added.
    NiTexture* dark = makeTexture(rgbaTexture(16, NiPixelFormat::RGBA32,
                                              [](std::uint32_t x, std::uint32_t y, std::uint8_t* p)
                                              {
                                                  const std::uint8_t v = (x % 8 < 2 || y % 8 < 2) ? 60 : 255;
                                                  putRGBA(p, v, v, v);
                                              }),
                                  NiTexture::FormatPrefs::PIX_DEFAULT);
    return saveEffectPiece(folder, ENVIRONMENT_FILE, makePanel(1.0f),
                           {texturing(new NiTexturingProperty::Map(base, 0), NiTexturingProperty::DARK_INDEX,
                                      new NiTexturingProperty::Map(dark, 0)),
                            material(NiColor(0.1f, 0.1f, 0.1f), 0.6f)},
                           base && sky && dark, effect, error);
}

// The environment-bumped panel: no base map, so that the sphere map's
// blocks show as they are over the panel's own grey; the bump map shifts
// where each quarter of the panel reads them.
bool writeEnvironmentBumpPanel(const std::string& folder, std::string& error)
{
    constexpr std::uint32_t BLOCK = ENVIRONMENT_BUMP_MAP_SIZE / 4;
    NiTexture* sky = makeTexture(rgbaTexture(ENVIRONMENT_BUMP_MAP_SIZE, NiPixelFormat::RGBA32,
                                             [](std::uint32_t x, std::uint32_t y, std::uint8_t* p)
                                             {
                                                 const tRGB8& c =
                                                     ENVIRONMENT_BUMP_COLOURS[(y / BLOCK) * 4 + x / BLOCK];
                                                 putRGBA(p, c.r, c.g, c.b);
                                             }),
                                 NiTexture::FormatPrefs::PIX_DEFAULT);
    NiTextureEffect* effect = sphereMap(sky, NiTexturingProperty::FILTER_NEAREST);
    // The offsets are signed bytes in the texel's first two bytes.
    NiTexture* bump = makeTexture(rgbaTexture(4, NiPixelFormat::BUMPLUMA32,
                                              [](std::uint32_t x, std::uint32_t y, std::uint8_t* p)
                                              {
                                                  const tBumpOffset& o = ENVIRONMENT_BUMP_OFFSETS[y][x];
                                                  putRGBA(p, static_cast<std::uint8_t>(o.du),
                                                          static_cast<std::uint8_t>(o.dv), 255);
                                              }),
                                  NiTexture::FormatPrefs::BUMPMAP);
    // Kept dynamic: its pixels stay with it, and the pipeline looks for
    // changes to them before each draw (none come: it shows as made).
    if (bump)
        static_cast<NiSourceTexture*>(bump)->SetStatic(false);
    auto* bumpMap = new NiTexturingProperty::BumpMap();
    bumpMap->SetTexture(bump);
    bumpMap->SetClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
    bumpMap->SetFilterMode(NiTexturingProperty::FILTER_NEAREST);
    bumpMap->m_fBumpMat00 = ENVIRONMENT_BUMP_MATRIX[0][0];
    bumpMap->m_fBumpMat01 = ENVIRONMENT_BUMP_MATRIX[0][1];
    bumpMap->m_fBumpMat10 = ENVIRONMENT_BUMP_MATRIX[1][0];
    bumpMap->m_fBumpMat11 = ENVIRONMENT_BUMP_MATRIX[1][1];
    auto* texturingProperty = new NiTexturingProperty();
    texturingProperty->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    texturingProperty->SetMap(NiTexturingProperty::BUMP_INDEX, bumpMap);
    // Unlit: the level's lights would add to the grey (a lit channel takes
    // its material colour as white).
    auto* unlit = new NiVertexColorProperty();
    unlit->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    unlit->SetSourceMode(NiVertexColorProperty::SOURCE_IGNORE);
    const NiColor grey(ENVIRONMENT_BUMP_EMIT, ENVIRONMENT_BUMP_EMIT, ENVIRONMENT_BUMP_EMIT);
    return saveEffectPiece(folder, ENVIRONMENT_BUMP_FILE, makePanel(1.0f),
                           {texturingProperty, unlit, material(grey, 0.0f)}, sky && bump, effect, error);
}

// The fog panel: untextured, full white light of its own.
bool writeFogPanel(const std::string& folder, std::string& error)
{
    return savePiece(folder, FOG_FILE,
                     makeQuad(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(FOG_PANEL_WIDTH, 0.0f, 0.0f),
                              NiPoint3(0.0f, 0.0f, FOG_PANEL_HEIGHT), 1.0f, 1.0f),
                     {material(NiColor(1.0f, 1.0f, 1.0f), 0.0f)}, true, error);
}

bool writeRibbon(const std::string& folder, std::string& error)
{
    auto* colours = new NiVertexColorProperty();
    colours->SetSourceMode(NiVertexColorProperty::SOURCE_AMB_DIFF);
    return savePiece(folder, RIBBON_FILE, makeRibbon(), {colours, material(NiColor(0.3f, 0.3f, 0.3f), 1.0f)}, true,
                     error);
}

// The blend panels: an opaque backing and in front of it a smaller
// half-transparent pane that its file's own alpha and depth properties
// blend over the backing without hiding what lies behind; the pane also
// carries a named extra data record, as exported pieces do. Each shows one
// colour of its texture in full white light of its own (as the palette
// panel does), so the colour is the texel's whatever the level's lights.
constexpr const char* BLEND_BACK_FILE = "BLENDBK.NIF";
constexpr const char* BLEND_PANE_FILE = "BLEND.NIF";

// A blend quad's file; `more` are the properties it has besides its
// texturing and material, `extra` the name of its extra data record (none
// when null).
bool writeBlendQuad(const std::string& folder, const char* file, const tBlendQuad& quad,
                    std::initializer_list<NiProperty*> more, const char* extra, std::string& error)
{
    const auto level = [](float c) { return static_cast<std::uint8_t>(std::lround(255.0f * c)); };
    const std::uint8_t r = level(quad.red), g = level(quad.green), b = level(quad.blue);
    NiTexture* texture = makeTexture(rgbaTexture(4, NiPixelFormat::RGBA32,
                                                 [&](std::uint32_t, std::uint32_t, std::uint8_t* p)
                                                 { putRGBA(p, r, g, b); }),
                                     NiTexture::FormatPrefs::PIX_DEFAULT);
    NiTriShape* shape = makeQuad(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(quad.width, 0.0f, 0.0f),
                                 NiPoint3(0.0f, 0.0f, quad.height), 1.0f, 1.0f);
    NiMaterialProperty* light = material(NiColor(1.0f, 1.0f, 1.0f), 0.0f);
    light->SetAlpha(quad.alpha);
    if (shape)
    {
        for (NiProperty* property : more)
            shape->AttachProperty(property);
        if (extra)
        {
            NiPointer<NiExtraData> record = new NiExtraData();
            record->SetName(extra);
            shape->AddExtraData(record);
        }
    }
    return savePiece(folder, file, shape,
                     {texturing(new NiTexturingProperty::Map(texture, 0, NiTexturingProperty::CLAMP_S_CLAMP_T,
                                                             NiTexturingProperty::FILTER_NEAREST)),
                      light},
                     texture != nullptr, error);
}

bool writeBlendPanels(const std::string& folder, std::string& error)
{
    auto* alpha = new NiAlphaProperty();
    alpha->SetAlphaBlending(true);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    auto* depth = new NiZBufferProperty();
    depth->SetZBufferTest(true);
    depth->SetZBufferWrite(false);
    return writeBlendQuad(folder, BLEND_BACK_FILE, BLEND_BACK, {}, nullptr, error) &&
           writeBlendQuad(folder, BLEND_PANE_FILE, BLEND_PANE, {alpha, depth}, "blend pane", error);
}

// The baked sphere tree: a root round the level and below it one node a
// group of pieces, so that the frustum walk passes over whole groups out of
// view (the south wall behind the start camera, for one). The exhibits are
// static: each is baked into the deepest node that holds it wholly and
// stored there in the file, and is drawn whenever its node is seen. The
// demo level's pieces under them stay dynamic and descend into their nodes
// when the level loads.
struct tTreeNode
{
    float x, y, z, radius;
    int parent; // index into TREE, -1 for the root's children
};
const tTreeNode TREE[] = {
    {0.0f, 1.0f, 1.0f, 6.5f, -1},    // 0: the panels before the start
    {-3.2f, 1.0f, 0.4f, 2.5f, 0},    //   the palette panel
    {1.6f, 1.0f, 0.4f, 2.5f, 0},     //   the glow panel
    {3.6f, 1.0f, 0.4f, 2.5f, 0},     //   the bump panel
    {12.0f, 19.0f, 5.0f, 7.0f, -1},  // 4: the fog panel
    {0.0f, -20.5f, 2.0f, 21.0f, -1}, // 5: the south wall
    {0.0f, 20.5f, 2.0f, 21.0f, -1},  // 6: the north wall, the banner
};

bool bakeTree(kWorld& world, const std::vector<kInstance*>& exhibits, std::string& error)
{
    kSphereView& view = world.getSphereView();
    constexpr std::int32_t COUNT = sizeof(TREE) / sizeof(TREE[0]);
    kSphereTreeNode* nodes[COUNT];
    for (std::int32_t i = 0; i < COUNT; ++i)
    {
        nodes[i] = new kSphereTreeNode();
        if (!nodes[i])
        {
            error = "the sphere tree cannot be made";
            return false;
        }
        nodes[i]->setSphere(kSphere(kVectorF3(TREE[i].x, TREE[i].y, TREE[i].z), TREE[i].radius));
    }
    view.setFinalized(true);
    view.getRoot().setSphere(kSphere(kVectorF3(0.0f, 0.0f, 2.0f), 45.0f));
    for (std::int32_t i = 0; i < COUNT; ++i)
        (TREE[i].parent < 0 ? view.getRoot() : *nodes[TREE[i].parent]).adoptChildren(&nodes[i], 1);
    // A baked view leaves static instances where the file puts them, so
    // the exhibits, committed static, are hung into their nodes here.
    world.flushSceneDatabase();
    for (kInstance* exhibit : exhibits)
        view.getRoot().insertInstance(*exhibit);
    return true;
}

// The exhibits that stand where Bolt can reach stop him as the walls do:
// each upright one gets a thin "Wall" box of its width, from the ground (or
// its lower edge, for one that hangs over the start) to its top, so that
// he can neither walk through a panel nor slip under its lower edge. The
// runners lie flat and the fog panel stands above the north wall: nothing
// to stop there.
struct tSolidExhibit
{
    float west, y, bottom, width, top;
};
const tSolidExhibit SOLID_EXHIBITS[] = {
    {PALETTE_PANEL_X, PALETTE_PANEL_Y, 0.0f, PANEL_SIDE, PALETTE_PANEL_Z + PANEL_SIDE},
    {1.6f, 1.0f, 0.0f, PANEL_SIDE, 0.4f + PANEL_SIDE}, // the glow panel
    {3.6f, 1.0f, 0.0f, PANEL_SIDE, 0.4f + PANEL_SIDE}, // the bump panel
    {TRANSFORM_PANEL_X, TRANSFORM_PANEL_Y, 0.0f, PANEL_SIDE, TRANSFORM_PANEL_Z + PANEL_SIDE},
    // The environment-mapped panel and the environment-bumped one above it.
    {ENVIRONMENT_PANEL_X, ENVIRONMENT_PANEL_Y, 0.0f, PANEL_SIDE, ENVIRONMENT_BUMP_PANEL_Z + PANEL_SIDE},
    {BLEND_BACK.x, BLEND_BACK.y, BLEND_BACK.z, BLEND_BACK.width, BLEND_BACK.z + BLEND_BACK.height},
};
constexpr float SOLID_HALF_DEPTH = 0.05f;

bool makeExhibitsSolid(kWorld& world, std::string& error)
{
    levelworld::tComponents components;
    if (!levelworld::findComponents(world, components, error))
        return false;
    for (const tSolidExhibit& e : SOLID_EXHIBITS)
    {
        const kVectorF3 half(0.5f * e.width, SOLID_HALF_DEPTH, 0.5f * (e.top - e.bottom));
        kCollisionBox* box =
            components.collision->loadCollisionBox(half, kObjectMask::getMaskFromToken(kToken("Wall")), 0);
        const kVectorF3 centre(e.west + half.x, e.y, e.bottom + half.z);
        if (!box || !box->createInstance(kTransform(centre, 1.0f, kQuatF4())))
        {
            error = "an exhibit's collision box cannot be made";
            return false;
        }
    }
    return true;
}

kTokenPath discPath(const char* file)
{
    const std::string path = std::string(DISC_FOLDER) + "\\" + file;
    return kTokenPath(path.c_str());
}

// An exhibit: a static instance of a visual element of the file, noted in
// exhibits for the tree.
bool place(kVisualComponent& visuals, const char* file, float radius, const kVectorF3& at,
           std::vector<kInstance*>& exhibits, std::string& error)
{
    kVisualSetup setup;
    kRingAssets ring;
    ring.add(discPath(file), kTransform());
    setup.m_rings.add(ring);
    setup.m_radius = radius;
    auto* visual = new kVisualElement(visuals);
    visual->loadElement(setup);
    kInstance* instance = visual->createInstance(kTransform(at, 1.0f, kQuatF4()));
    if (!instance)
    {
        error = std::string(file) + ": an instance cannot be made";
        return false;
    }
    instance->submitPropertyChangeTransaction(kInstance::PROPERTY_STATIC, true);
    exhibits.push_back(instance);
    return true;
}
} // namespace

bool writeGeometry(const std::string& folder, std::string& error)
{
    for (std::uint32_t runner = 0; runner < RUNNER_COUNT; ++runner)
        if (!writeRunner(runner, folder, error))
            return false;
    return writePalettePanel(folder, error) && writeGlowPanel(folder, error) &&
           writeBumpPanel(folder, error) && writeRibbon(folder, error) && writeFogPanel(folder, error) &&
           writeTransformPanel(folder, error) && writeEnvironmentPanel(folder, error) &&
           writeEnvironmentBumpPanel(folder, error) && writeBlendPanels(folder, error);
}

bool buildWorld(kWorld& world, std::string& error)
{
    if (!levelworld::buildWorld(world, error))
        return false;
    auto* visuals =
        kVisualSystem::get() ? world.getWorldComponentAs<kVisualComponent>(*kVisualSystem::get()) : nullptr;
    if (!visuals)
    {
        error = "the world lacks its visual component";
        return false;
    }
    std::vector<kInstance*> exhibits;
    const float length = RUNNER_NORTH - RUNNER_SOUTH;
    // The quads stand on their corner: the bounding sphere about it takes
    // in the whole quad.
    const float runnerRadius = std::sqrt(RUNNER_WIDTH * RUNNER_WIDTH + length * length);
    for (std::uint32_t runner = 0; runner < RUNNER_COUNT; ++runner)
    {
        const float west = RUNNER_WEST + runner * (RUNNER_WIDTH + RUNNER_GAP);
        if (!place(*visuals, RUNNER_FILES[runner], runnerRadius, kVectorF3(west, RUNNER_SOUTH, RUNNER_Z), exhibits,
                   error))
            return false;
    }
    const float panelRadius = 1.5f * PANEL_SIDE;
    const float fogRadius = std::sqrt(FOG_PANEL_WIDTH * FOG_PANEL_WIDTH + FOG_PANEL_HEIGHT * FOG_PANEL_HEIGHT);
    return place(*visuals, PALETTE_FILE, panelRadius,
                 kVectorF3(PALETTE_PANEL_X, PALETTE_PANEL_Y, PALETTE_PANEL_Z), exhibits, error) &&
           place(*visuals, GLOW_FILE, panelRadius, kVectorF3(1.6f, 1.0f, 0.4f), exhibits, error) &&
           place(*visuals, BUMP_FILE, panelRadius, kVectorF3(3.6f, 1.0f, 0.4f), exhibits, error) &&
           place(*visuals, TRANSFORM_FILE, panelRadius,
                 kVectorF3(TRANSFORM_PANEL_X, TRANSFORM_PANEL_Y, TRANSFORM_PANEL_Z), exhibits, error) &&
           place(*visuals, FOG_FILE, fogRadius, kVectorF3(FOG_PANEL_X, FOG_PANEL_Y, FOG_PANEL_Z), exhibits,
                 error) &&
           place(*visuals, RIBBON_FILE, 11.0f, kVectorF3(0.0f, 14.0f, 0.0f), exhibits, error) &&
           place(*visuals, BLEND_BACK_FILE, std::hypot(BLEND_BACK.width, BLEND_BACK.height),
                 kVectorF3(BLEND_BACK.x, BLEND_BACK.y, BLEND_BACK.z), exhibits, error) &&
           place(*visuals, BLEND_PANE_FILE, std::hypot(BLEND_PANE.width, BLEND_PANE.height),
                 kVectorF3(BLEND_PANE.x, BLEND_PANE.y, BLEND_PANE.z), exhibits, error) &&
           (world.setFog(true, FOG_VALUE, kColour(FOG_RED, FOG_GREEN, FOG_BLUE, 1.0f)), true) &&
           makeExhibitsSolid(world, error) && bakeTree(world, exhibits, error);
}
} // namespace galleryg1tex
