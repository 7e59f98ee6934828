// The light gallery: tessellated boxes (lit per vertex, so a light's pool
// needs vertices to show in), written as NIF files by the scene graph's
// stream, the lights placed as light elements and instances of the world,
// and the few game objects an act needs.
#include "tools/level/gallery_light.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_SphereView.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "scenegraph/main/NiMain_FogProperty.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Palette.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_StencilProperty.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "tools/level/levelrecords.h"
#include "tools/level/levelworld.h"

namespace gallerylight
{
namespace
{
enum class tLook
{
    FLOOR,  // dark grey slabs: the lights' colours show on it
    WALL,   // light grey blocks
    WHITE,  // the check pad: every texel white, so the pixel is the light's sum
    PILLAR, // pale stone with bands
};

// One kind of piece: its file, half size, the longest edge of its
// triangles (metres), look and collision class (none: seen, not touched).
struct tPiece
{
    const char* file;
    float hx, hy, hz;
    float step;
    tLook look;
    const char* collisionClass;
    // Casts a projected shadow where the sun reaches it.
    bool castsShadow;
    // A box, or one upright quad facing north (+y) in the x-z plane.
    bool banner = false;
    // Drawn from both sides (its stencil property's draw mode).
    bool bothSides = false;
};

const tPiece TILE = {"TILE.NIF", 5.0f, 5.0f, 0.5f, 1.0f, tLook::FLOOR, "Floor", false};
const tPiece WALL = {"WALL.NIF", 20.0f, 0.5f, 2.0f, 1.0f, tLook::WALL, "Wall", false};
// One quad a face: the lamp lights its four top corners alike.
const tPiece PAD = {"PAD.NIF", PAD_HALF_SIDE, PAD_HALF_SIDE, 0.02f, 100.0f, tLook::WHITE, nullptr, false};
const tPiece TOTEM = {"TOTEM.NIF", 0.5f, 0.5f, 1.5f, 0.5f, tLook::PILLAR, "Wall", false};
const tPiece OBELISK = {"OBELISK.NIF", 0.75f, 0.75f, 2.5f, 0.5f, tLook::PILLAR, "Wall", false};
const tPiece PLINTH = {"PLINTH.NIF", 1.5f, 1.5f, 0.5f, 0.5f, tLook::WHITE, "Floor", false};
// The gnomon stands in the sun, seen and not touched, so that its shadow
// lies on the floor without changing where Bolt can walk.
const tPiece GNOMON = {
    "GNOMON.NIF", GNOMON_HALF_SIDE, GNOMON_HALF_SIDE, GNOMON_HALF_HEIGHT, 0.5f, tLook::PILLAR, nullptr, true};
// The banner faces north: from the south only its back is seen, drawn
// because it draws both sides; the lights of the hall that reach it all
// stand south of it or miss it (BANNER_* in the header).
const tPiece BANNER = {"BANNER.NIF", BANNER_HALF_WIDTH, 0.0f, BANNER_HALF_HEIGHT, 100.0f, tLook::WHITE,
                       nullptr,      false,             true, true};
const tPiece* const PIECES[] = {&TILE, &WALL, &PAD, &TOTEM, &OBELISK, &PLINTH, &GNOMON, &BANNER};

struct tPlacement
{
    const tPiece* piece;
    float x, y, z;
    float turn;
};

constexpr float QUARTER_TURN = 1.57079633f;
// Round the walls' far corners.
constexpr float HALL_RADIUS = 32.0f;
constexpr float PAD_Y = 7.0f;
const tPlacement PLACEMENTS[] = {
    {&TILE, -15.0f, -15.0f, -0.5f, 0.0f},     {&TILE, -5.0f, -15.0f, -0.5f, 0.0f},
    {&TILE, 5.0f, -15.0f, -0.5f, 0.0f},       {&TILE, 15.0f, -15.0f, -0.5f, 0.0f},
    {&TILE, -15.0f, -5.0f, -0.5f, 0.0f},      {&TILE, -5.0f, -5.0f, -0.5f, 0.0f},
    {&TILE, 5.0f, -5.0f, -0.5f, 0.0f},        {&TILE, 15.0f, -5.0f, -0.5f, 0.0f},
    {&TILE, -15.0f, 5.0f, -0.5f, 0.0f},       {&TILE, -5.0f, 5.0f, -0.5f, 0.0f},
    {&TILE, 5.0f, 5.0f, -0.5f, 0.0f},         {&TILE, 15.0f, 5.0f, -0.5f, 0.0f},
    {&TILE, -15.0f, 15.0f, -0.5f, 0.0f},      {&TILE, -5.0f, 15.0f, -0.5f, 0.0f},
    {&TILE, 5.0f, 15.0f, -0.5f, 0.0f},        {&TILE, 15.0f, 15.0f, -0.5f, 0.0f},
    {&WALL, 0.0f, 20.5f, 2.0f, 0.0f},         {&WALL, 0.0f, -20.5f, 2.0f, 0.0f},
    {&WALL, 20.5f, 0.0f, 2.0f, QUARTER_TURN}, {&WALL, -20.5f, 0.0f, 2.0f, QUARTER_TURN},
    {&PAD, 0.0f, PAD_Y, 0.02f, 0.0f},         {&TOTEM, -11.0f, 12.0f, 1.5f, 0.0f},
    {&OBELISK, 12.0f, 14.0f, 2.5f, 0.0f},     {&PLINTH, 8.0f, 4.0f, 0.5f, 0.0f},
    {&GNOMON, GNOMON_X, GNOMON_Y, GNOMON_HALF_HEIGHT, 0.0f},
    {&BANNER, BANNER_X, BANNER_Y, BANNER_BOTTOM + BANNER_HALF_HEIGHT, 0.0f},
};

constexpr std::uint32_t TEXTURE_SIZE = 32;
constexpr float METRES_PER_REPEAT = 2.0f;

void texel(tLook look, std::uint32_t x, std::uint32_t y, std::uint8_t* p)
{
    std::uint8_t v = 255;
    switch (look)
    {
    case tLook::FLOOR:
        v = (x % 16 == 0 || y % 16 == 0) ? 60 : static_cast<std::uint8_t>(110 + ((x * 5 + y * 3) % 4) * 4);
        break;
    case tLook::WALL:
        v = (y % 8 == 0 || (x + (y / 8 % 2) * 8) % 16 == 0) ? 120 : 200;
        break;
    case tLook::WHITE:
        v = 255;
        break;
    case tLook::PILLAR:
        v = y % 16 < 2 ? 150 : 225;
        break;
    }
    p[0] = p[1] = p[2] = v;
    p[3] = 255;
}

NiPixelData* makePixels(tLook look)
{
    return levelworld::makeSquarePixels(
        TEXTURE_SIZE, [look](std::uint32_t x, std::uint32_t y, std::uint8_t* p) { texel(look, x, y, p); });
}

// A box centred on the origin whose faces are grids of quads no longer
// than the piece's step, each face with its own normal; texture
// coordinates in metres / METRES_PER_REPEAT.
NiTriShape* makeBox(const tPiece& piece)
{
    const float h[3] = {piece.hx, piece.hy, piece.hz};
    auto cells = [&](int axis)
    { return std::max(1, static_cast<int>(std::ceil(2.0f * h[axis] / piece.step))); };
    std::vector<NiPoint3> positions, normals;
    std::vector<NiPoint2> uvs;
    std::vector<std::uint16_t> list;
    // Each face: the axis of its normal and its sign; u x w points along
    // the normal, so the quads run counter-clockwise seen from outside.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2)
        {
            int u = (axis + 1) % 3, w = (axis + 2) % 3;
            if (sign < 0)
                std::swap(u, w);
            const int nu = cells(u), nw = cells(w);
            const std::size_t first = positions.size();
            for (int j = 0; j <= nw; ++j)
                for (int i = 0; i <= nu; ++i)
                {
                    float p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
                    p[axis] = sign * h[axis];
                    p[u] = -h[u] + 2.0f * h[u] * i / nu;
                    p[w] = -h[w] + 2.0f * h[w] * j / nw;
                    n[axis] = static_cast<float>(sign);
                    positions.emplace_back(p[0], p[1], p[2]);
                    normals.emplace_back(n[0], n[1], n[2]);
                    uvs.emplace_back((p[u] + h[u]) / METRES_PER_REPEAT, (p[w] + h[w]) / METRES_PER_REPEAT);
                }
            for (int j = 0; j < nw; ++j)
                for (int i = 0; i < nu; ++i)
                {
                    const auto at = [&](int di, int dj)
                    { return static_cast<std::uint16_t>(first + (j + dj) * (nu + 1) + i + di); };
                    for (std::uint16_t index : {at(0, 0), at(1, 0), at(1, 1), at(0, 0), at(1, 1), at(0, 1)})
                        list.push_back(index);
                }
        }
    if (positions.size() > 0xFFFF)
        return nullptr;
    const auto vertices = static_cast<std::uint16_t>(positions.size());
    const auto triangles = static_cast<std::uint16_t>(list.size() / 3);
    auto* p = static_cast<NiPoint3*>(_NiMalloc(vertices * sizeof(NiPoint3), 32, nullptr));
    auto* n = static_cast<NiPoint3*>(_NiMalloc(vertices * sizeof(NiPoint3), 32, nullptr));
    auto* t = static_cast<NiPoint2*>(_NiMalloc(vertices * sizeof(NiPoint2), 32, nullptr));
    auto* l = static_cast<std::uint16_t*>(_NiMalloc(list.size() * sizeof(std::uint16_t), 32, nullptr));
    if (!p || !n || !t || !l)
        return nullptr;
    std::copy(positions.begin(), positions.end(), p);
    std::copy(normals.begin(), normals.end(), n);
    std::copy(uvs.begin(), uvs.end(), t);
    std::copy(list.begin(), list.end(), l);
    return new NiTriShape(new NiTriShapeData(vertices, p, n, nullptr, t, 1, 0, triangles, l));
}

// One quad of the piece's half width (hx) and half height (hz), centred on
// the origin in the x-z plane, its normal north (+y): counter-clockwise
// seen from the north. Texture coordinates as makeBox's.
NiTriShape* makeBanner(const tPiece& piece)
{
    auto* p = static_cast<NiPoint3*>(_NiMalloc(4 * sizeof(NiPoint3), 32, nullptr));
    auto* n = static_cast<NiPoint3*>(_NiMalloc(4 * sizeof(NiPoint3), 32, nullptr));
    auto* t = static_cast<NiPoint2*>(_NiMalloc(4 * sizeof(NiPoint2), 32, nullptr));
    auto* l = static_cast<std::uint16_t*>(_NiMalloc(6 * sizeof(std::uint16_t), 32, nullptr));
    if (!p || !n || !t || !l)
        return nullptr;
    // Corners: (x, z) = (-, -), (-, +), (+, +), (+, -): up, then along +x,
    // z x x being +y, so they go round the normal counter-clockwise.
    const float xs[4] = {-1, -1, 1, 1}, zs[4] = {-1, 1, 1, -1};
    for (int c = 0; c < 4; ++c)
    {
        p[c] = NiPoint3(xs[c] * piece.hx, 0.0f, zs[c] * piece.hz);
        n[c] = NiPoint3(0.0f, 1.0f, 0.0f);
        t[c] = NiPoint2((xs[c] + 1.0f) * piece.hx / METRES_PER_REPEAT,
                        (zs[c] + 1.0f) * piece.hz / METRES_PER_REPEAT);
    }
    const std::uint16_t list[6] = {0, 1, 2, 0, 2, 3};
    std::copy(std::begin(list), std::end(list), l);
    return new NiTriShape(new NiTriShapeData(4, p, n, nullptr, t, 1, 0, 2, l));
}

// The file's bytes: the piece's textured, lit box or banner. The material
// takes all of the ambient light and gives none of its own, so that what a
// face shows is the lights' sum alone.
bool saveGeometry(const tPiece& piece, char*& bytes, int& size)
{
    NiTriShape* shape = piece.banner ? makeBanner(piece) : makeBox(piece);
    if (shape && piece.bothSides)
    {
        auto* stencil = new NiStencilProperty();
        stencil->SetDrawMode(NiStencilProperty::DRAW_BOTH);
        shape->AttachProperty(stencil);
    }
    return levelworld::saveLitShape(shape, makePixels(piece.look), NiColor(1.0f, 1.0f, 1.0f),
                                    NiColor(0.0f, 0.0f, 0.0f), bytes, size);
}

// The projector's model file: one record, the projected light and then the
// plate it falls on (PROJECTOR_* in the header). A model's effect is not
// carried along with the model: it stands where the file puts it, in the
// world's frame, so the light is placed over the spot where the object
// stands.
bool saveProjector(char*& bytes, int& size)
{
    // One quad a face: the projection is affine, so its coordinates at the
    // corners are exact everywhere between them.
    const tPiece plate = {PROJECTOR_FILE, PROJECTOR_HALF_SIDE, PROJECTOR_HALF_SIDE, 0.5f * PROJECTOR_TOP,
                          100.0f,         tLook::WHITE,        nullptr,             false};
    NiTriShapePtr shape = makeBox(plate);
    if (!shape)
        return false;
    // On the floor: the box's bottom at the model's origin.
    NiGeometryData* data = shape->GetModelData();
    for (std::uint16_t v = 0; v < data->GetVertexCount(); ++v)
        data->GetVertices()[v].z += 0.5f * PROJECTOR_TOP;
    // No light reaches it: the glow alone lights it.
    if (!levelworld::dressLitShape(*shape, makePixels(tLook::WHITE), NiColor(0.0f, 0.0f, 0.0f),
                                   NiColor(PROJECTOR_GLOW, PROJECTOR_GLOW, PROJECTOR_GLOW)))
        return false;
    // Each quarter 2 x 2 texels of 4 x 4, the smallest block the console's
    // true-colour textures are laid out in; row 0 is t = 0, the south.
    NiTexture* texture = levelworld::makeFileTexture(levelworld::makeSquarePixels(
        4,
        [](std::uint32_t x, std::uint32_t y, std::uint8_t* p)
        {
            const unsigned char* colour = PROJECTOR_QUARTERS[(y / 2) * 2 + x / 2];
            p[0] = colour[0];
            p[1] = colour[1];
            p[2] = colour[2];
            p[3] = 255;
        }));
    if (!texture)
        return false;
    NiTextureEffectPtr light = new NiTextureEffect();
    light->SetTextureType(NiTextureEffect::PROJECTED_LIGHT);
    light->SetTextureCoordGen(NiTextureEffect::WORLD_PARALLEL);
    light->SetTextureFilter(NiTextureEffect::FILTER_NEAREST);
    light->SetTextureClamp(NiTextureEffect::CLAMP_S_CLAMP_T);
    light->SetEffectTexture(texture);
    light->SetTranslate(NiPoint3(PROJECTOR_X, PROJECTOR_Y, PROJECTOR_HEIGHT));
    // s = (x - its x) / side + 1/2, t likewise with y; depth plays no part.
    const float across = 0.5f / PROJECTOR_HALF_SIDE;
    light->SetModelProjectionMatrix(NiMatrix3(across, 0.0f, 0.0f, 0.0f, across, 0.0f, 0.0f, 0.0f, 0.0f));
    light->SetModelProjectionTranslation(NiPoint3(0.5f, 0.5f, 0.0f));
    NiStream stream;
    stream.InsertObject(light);
    stream.InsertObject(shape);
    return stream.Save(bytes, size);
}

// A texture of pixels the file keeps, with the given layout preference,
// asking for a mip chain made when the game converts its pixels; its
// renderer data is made when the game loads the file.
NiTexture* swatchTexture(NiPixelData* pixels, NiTexture::FormatPrefs::PixelLayout layout)
{
    NiTexture::FormatPrefs prefs = NiSourceTexture::ms_kDefaultPrefs;
    prefs.m_ePixelLayout = layout;
    prefs.m_eMipMapped = SWATCH_MIPMAPPED;
    return levelworld::makeFileTexture(pixels, prefs);
}

// A texture that holds no pixels and names the image file the game reads
// them from; the stream writes it as a source texture with its file name.
class tNamedTexture : public NiSourceTexture
{
public:
    explicit tNamedTexture(const char* file) { m_kFilename = file; }
};

// The quarter (0 south-west, 1 south-east, 2 north-west, 3 north-east) of
// texel (x, y) of an 8 x 8 swatch texture, row 0 to the south.
std::uint32_t quarterOf(std::uint32_t x, std::uint32_t y)
{
    return (y / 4) * 2 + x / 4;
}

// 8 x 8 block-compressed texels: four blocks (in the order of the
// quarters), each an alpha block of alphaBlock's 8 bytes (DXT3 and DXT5
// alike) and then a colour block whose every index names the block's own
// quarter number.
NiPixelData* compressedSwatch(const NiPixelFormat& format, const std::uint8_t (&alphaBlock)[8],
                              const std::uint16_t (&endpoints)[2])
{
    auto* pixels = new NiPixelData(8, 8, format);
    if (pixels->GetSizeInBytes(0) != 4 * 16)
        return nullptr;
    std::uint8_t* out = pixels->GetPixels();
    for (std::uint8_t q = 0; q < 4; ++q)
    {
        std::uint8_t* block = out + 16 * q;
        std::copy(std::begin(alphaBlock), std::end(alphaBlock), block);
        block[8] = static_cast<std::uint8_t>(endpoints[0] & 0xFF);
        block[9] = static_cast<std::uint8_t>(endpoints[0] >> 8);
        block[10] = static_cast<std::uint8_t>(endpoints[1] & 0xFF);
        block[11] = static_cast<std::uint8_t>(endpoints[1] >> 8);
        const auto row = static_cast<std::uint8_t>(q | q << 2 | q << 4 | q << 6);
        for (int r = 0; r < 4; ++r)
            block[12 + r] = row;
    }
    return pixels;
}

// An 8 x 8 RGBA picture in four one-colour quarters.
NiPixelData* quarteredPixels(const unsigned char (&colours)[4][3])
{
    auto* pixels = new NiPixelData(8, 8, NiPixelFormat::RGBA32);
    std::uint8_t* out = pixels->GetPixels();
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
        {
            const unsigned char* colour = colours[quarterOf(x, y)];
            std::uint8_t* p = out + 4 * (8 * y + x);
            p[0] = colour[0];
            p[1] = colour[1];
            p[2] = colour[2];
            p[3] = 255;
        }
    return pixels;
}

NiTexture* swatchTexture(tSwatchKind kind)
{
    const std::uint8_t opaqueT3[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t opaqueT5[8] = {255, 0, 0, 0, 0, 0, 0, 0};
    switch (kind)
    {
    case SWATCH_DXT3:
        if (NiPixelData* p = compressedSwatch(NiPixelFormat::DXT3, opaqueT3, SWATCH_DXT3_ENDPOINTS))
            return swatchTexture(p, NiTexture::FormatPrefs::PIX_DEFAULT);
        return nullptr;
    case SWATCH_DXT5:
        if (NiPixelData* p = compressedSwatch(NiPixelFormat::DXT5, opaqueT5, SWATCH_DXT5_ENDPOINTS))
            return swatchTexture(p, NiTexture::FormatPrefs::PIX_DEFAULT);
        return nullptr;
    case SWATCH_PALETTE:
    {
        NiPalette::PaletteEntry entries[256];
        for (int e = 0; e < 4; ++e)
        {
            entries[e].m_ucRed = SWATCH_PALETTE_ENTRIES[e][0];
            entries[e].m_ucGreen = SWATCH_PALETTE_ENTRIES[e][1];
            entries[e].m_ucBlue = SWATCH_PALETTE_ENTRIES[e][2];
            entries[e].m_ucAlpha = 255;
        }
        auto* pixels = new NiPixelData(8, 8, NiPixelFormat::PAL8);
        pixels->SetPalette(new NiPalette(false, 256, entries));
        std::uint8_t* out = pixels->GetPixels();
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
                out[8 * y + x] = static_cast<std::uint8_t>(quarterOf(x, y));
        return swatchTexture(pixels, NiTexture::FormatPrefs::TRUE_COLOR_32);
    }
    case SWATCH_EXTERNAL:
        return new tNamedTexture(SWATCH_IMAGE_FILE);
    default:
        return nullptr;
    }
}

// A swatch's file: one quad facing up, SWATCH_HALF_SIDE each way round the
// origin, its texture over it (s with x, t with y), glowing white and
// taking no light, with a fog of its own.
bool saveSwatch(tSwatchKind kind, char*& bytes, int& size)
{
    auto* p = static_cast<NiPoint3*>(_NiMalloc(4 * sizeof(NiPoint3), 32, nullptr));
    auto* n = static_cast<NiPoint3*>(_NiMalloc(4 * sizeof(NiPoint3), 32, nullptr));
    auto* t = static_cast<NiPoint2*>(_NiMalloc(4 * sizeof(NiPoint2), 32, nullptr));
    auto* l = static_cast<std::uint16_t*>(_NiMalloc(6 * sizeof(std::uint16_t), 32, nullptr));
    NiTexture* texture = swatchTexture(kind);
    if (!p || !n || !t || !l || !texture)
        return false;
    // Counter-clockwise seen from above.
    const float xs[4] = {-1, 1, 1, -1}, ys[4] = {-1, -1, 1, 1};
    for (int c = 0; c < 4; ++c)
    {
        p[c] = NiPoint3(xs[c] * SWATCH_HALF_SIDE, ys[c] * SWATCH_HALF_SIDE, 0.0f);
        n[c] = NiPoint3(0.0f, 0.0f, 1.0f);
        t[c] = NiPoint2(0.5f * (xs[c] + 1.0f), 0.5f * (ys[c] + 1.0f));
    }
    const std::uint16_t list[6] = {0, 1, 2, 0, 2, 3};
    std::copy(std::begin(list), std::end(list), l);
    NiTriShapePtr shape = new NiTriShape(new NiTriShapeData(4, p, n, nullptr, t, 1, 0, 2, l));
    auto* texturing = new NiTexturingProperty();
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                      new NiTexturingProperty::Map(texture, 0, NiTexturingProperty::CLAMP_S_CLAMP_T,
                                                   NiTexturingProperty::FILTER_NEAREST));
    shape->AttachProperty(texturing);
    auto* material = new NiMaterialProperty();
    material->SetAmbientColor(NiColor(0.0f, 0.0f, 0.0f));
    material->SetDiffuseColor(NiColor(0.0f, 0.0f, 0.0f));
    material->SetSpecularColor(NiColor(0.0f, 0.0f, 0.0f));
    material->SetEmittance(NiColor(1.0f, 1.0f, 1.0f));
    material->SetAlpha(1.0f);
    shape->AttachProperty(material);
    // The file's own fog, which the game sets aside for the renderer's.
    auto* fog = new NiFogProperty();
    fog->SetFog(true);
    fog->SetDepth(SWATCH_FOG_DEPTH);
    fog->SetFogColor(NiColor(SWATCH_FOG_GREY, SWATCH_FOG_GREY, SWATCH_FOG_GREY));
    shape->AttachProperty(fog);
    NiNodePtr node = new NiNode();
    node->AttachChild(shape);
    NiStream stream;
    stream.InsertObject(node);
    return stream.Save(bytes, size);
}

kTokenPath discPath(const tPiece& piece)
{
    return levelworld::discPathOf(DISC_FOLDER, piece.file);
}

// One placed light: its description, where it stands and where it points
// (directional and spot lights), whether it casts shadows and how its
// reach is followed.
struct tLamp
{
    kLight::keLightType type;
    float radius;
    float r, g, b;
    float strength;
    float constant, linear, quadratic;
    float spotAngle;
    float x, y, z;
    float dx, dy, dz;
    bool shadows;
    keLightUpdateMode mode;
};

constexpr float SPOT_HEIGHT = 6.0f;
const tLamp LAMPS[] = {
    // The fill.
    {kLight::LIGHT_AMBIENT, 100.0f, PAD_FILL, PAD_FILL, PAD_FILL, 1.0f, 1, 0, 0, 0, 0, 0, 10, 0, 0, 0, false,
     LIGHT_UPDATE_STATIC},
    // The pad's lamp: radius 6 reaches the pad; no other point light comes
    // within its reach of the pad.
    {kLight::LIGHT_POINT, 6.0f, PAD_LAMP[0], PAD_LAMP[1], PAD_LAMP[2], 1.0f, PAD_CONSTANT, 0, PAD_QUADRATIC,
     0, 0, PAD_Y, 0.04f + PAD_LAMP_HEIGHT, 0, 0, 0, false, LIGHT_UPDATE_STATIC},
    // The totem's ring: six colours, 2 m out from its axis at half its
    // height, with a linear fall-off.
    {kLight::LIGHT_POINT, 5.0f, 1.0f, 0.1f, 0.1f, 1.0f, 0.5f, 0.4f, 0, 0, -9.0f, 12.0f, 1.5f, 0, 0, 0, false,
     LIGHT_UPDATE_STATIC},
    {kLight::LIGHT_POINT, 5.0f, 1.0f, 1.0f, 0.1f, 1.0f, 0.5f, 0.4f, 0, 0, -10.0f, 13.73f, 1.5f, 0, 0, 0,
     false, LIGHT_UPDATE_STATIC},
    {kLight::LIGHT_POINT, 5.0f, 0.1f, 1.0f, 0.1f, 1.0f, 0.5f, 0.4f, 0, 0, -12.0f, 13.73f, 1.5f, 0, 0, 0,
     false, LIGHT_UPDATE_STATIC},
    {kLight::LIGHT_POINT, 5.0f, 0.1f, 1.0f, 1.0f, 1.0f, 0.5f, 0.4f, 0, 0, -13.0f, 12.0f, 1.5f, 0, 0, 0, false,
     LIGHT_UPDATE_STATIC},
    {kLight::LIGHT_POINT, 5.0f, 0.1f, 0.1f, 1.0f, 1.0f, 0.5f, 0.4f, 0, 0, -12.0f, 10.27f, 1.5f, 0, 0, 0,
     false, LIGHT_UPDATE_STATIC},
    {kLight::LIGHT_POINT, 5.0f, 1.0f, 0.1f, 1.0f, 1.0f, 0.5f, 0.4f, 0, 0, -10.0f, 10.27f, 1.5f, 0, 0, 0,
     false, LIGHT_UPDATE_STATIC},
    // Two spots from either side, aimed down at the obelisk's foot.
    {kLight::LIGHT_SPOT, 9.0f, 1.0f, 0.9f, 0.7f, 1.0f, 1, 0, 0, 40.0f, 9.5f, 12.0f, SPOT_HEIGHT, 2.5f, 2.0f,
     -SPOT_HEIGHT, true, LIGHT_UPDATE_STATIC},
    {kLight::LIGHT_SPOT, 9.0f, 0.6f, 0.7f, 1.0f, 1.0f, 1, 0, 0, 40.0f, 15.0f, 17.0f, SPOT_HEIGHT, -3.0f,
     -3.0f, -SPOT_HEIGHT, true, LIGHT_UPDATE_STATIC},
    // The sun over the south-east corner.
    {kLight::LIGHT_DIRECTIONAL, 9.0f, 1.0f, 0.95f, 0.8f, 1.0f, 1, 0, 0, 0, 13.0f, -13.0f, 6.0f,
     SUN_DIRECTION[0], SUN_DIRECTION[1], SUN_DIRECTION[2], true, LIGHT_UPDATE_STATIC},
    // Tracked continuously either side of the start, one of each dynamic
    // kind.
    {kLight::LIGHT_POINT, 3.5f, 0.2f, 0.5f, 1.0f, 1.0f, 1, 0, 0.2f, 0, -4.0f, 1.0f, 1.5f, 0, 0, 0, false,
     LIGHT_UPDATE_DYNAMIC},
    {kLight::LIGHT_POINT, 3.5f, 1.0f, 0.4f, 0.6f, 1.0f, 1, 0, 0.2f, 0, 4.0f, 1.0f, 1.5f, 0, 0, 0, false,
     LIGHT_UPDATE_DYNAMIC_IMMEDIATE},
};

// The objects of the act, each with its archetype (the DDF files of
// data/main/GAMEDATA/DDF) and position.
const levelrecords::tPlaced OBJECTS[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {"StartCamera", "CAMZONE", {0.0f, -6.0f, 1.5f}, {}},
    {"FieldCamera", "CAMRAIL", {0.0f, 0.0f, 1.5f}, {}},
    {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
    // Its light goes round with it (data/main/OBJECTS/LANTERN.XML).
    {"Lantern", "LANTERN", {LANTERN_X, LANTERN_Y, 0.0f}, {}},
    // Its model is PROJECTOR_FILE (data/main/OBJECTS/PROJECT.XML).
    {"Projector", "PROJECTOR", {PROJECTOR_X, PROJECTOR_Y, 0.0f}, {}},
    // Procedural geometry the game makes (CLOTH_* in the header).
    {CLOTH_NAME, "CLOTH", {CLOTH_X, CLOTH_Y, 0.0f}, {}},
};
} // namespace

bool writeGeometry(const std::string& folder, std::string& error)
{
    for (const tPiece* piece : PIECES)
        if (!levelworld::writeScene(
                folder + "/" + piece->file, [&](char*& b, int& n) { return saveGeometry(*piece, b, n); },
                error))
            return false;
    for (int kind = 0; kind < SWATCH_KINDS; ++kind)
        if (!levelworld::writeScene(
                folder + "/" + SWATCHES[kind].file,
                [&](char*& b, int& n) { return saveSwatch(static_cast<tSwatchKind>(kind), b, n); }, error))
            return false;
    return levelworld::writeScene(folder + "/" + PROJECTOR_FILE, saveProjector, error) &&
           levelworld::writeScene(
        folder + "/" + SWATCH_IMAGE_FILE,
        [](char*& bytes, int& size)
        {
            NiPixelDataPtr pixels = quarteredPixels(SWATCH_IMAGE_QUARTERS);
            NiStream stream;
            stream.InsertObject(pixels);
            return stream.Save(bytes, size);
        },
        error);
}

bool buildWorld(kWorld& world, std::string& error)
{
    levelworld::tComponents components;
    if (!levelworld::findComponents(world, components, error))
        return false;
    for (const tPiece* piece : PIECES)
    {
        std::vector<kTransform> at;
        for (const tPlacement& placed : PLACEMENTS)
            if (placed.piece == piece)
                at.emplace_back(kVectorF3(placed.x, placed.y, placed.z), 1.0f,
                                levelworld::turnAboutZ(placed.turn));
        const levelworld::tPieceShape shape = {piece->file, piece->hx, piece->hy, piece->hz,
                                               piece->collisionClass};
        if (!levelworld::placePiece(components, discPath(*piece), shape, at.data(),
                                    static_cast<int>(at.size()), error,
                                    piece->castsShadow ? kInstance::PROPERTY_PROJECTED_SHADOW : 0u))
            return false;
    }
    for (const tSwatch& swatch : SWATCHES)
    {
        const kTransform at(kVectorF3(swatch.x, swatch.y, SWATCH_TOP), 1.0f, kQuatF4());
        const levelworld::tPieceShape shape = {swatch.file, SWATCH_HALF_SIDE, SWATCH_HALF_SIDE, 0.0f, nullptr};
        if (!levelworld::placePiece(components, levelworld::discPathOf(DISC_FOLDER, swatch.file), shape, &at, 1,
                                    error))
            return false;
    }
    // A finalised world whose sphere tree is one root round the hall: the
    // pieces gather in it when the level loads, so that a light made in
    // play (the lantern's) finds the pieces in its reach; an unfinalised
    // world's queries find none.
    kSphereView& view = world.getSphereView();
    view.setFinalized(true);
    view.getRoot().setSphere(kSphere(kVectorF3(0.0f, 0.0f, 2.0f), HALL_RADIUS));
    for (const tLamp& lamp : LAMPS)
    {
        kLight light;
        light.m_type = lamp.type;
        light.m_radius = lamp.radius;
        // Only the fill gives ambient light (a light's is white unless set).
        const kColour colour(lamp.r, lamp.g, lamp.b, 1.0f);
        light.m_ambient = lamp.type == kLight::LIGHT_AMBIENT ? colour : kColour(0.0f, 0.0f, 0.0f, 1.0f);
        light.m_diffuse = colour;
        light.m_specular = kColour(0.0f, 0.0f, 0.0f, 1.0f);
        light.m_strength = lamp.strength;
        light.m_constantAttenuation = lamp.constant;
        light.m_linearAttenuation = lamp.linear;
        light.m_quadraticAttenuation = lamp.quadratic;
        light.m_spotAngle = lamp.spotAngle;
        const kVectorF3 direction(lamp.dx, lamp.dy, lamp.dz);
        const kQuatF4 turn =
            direction.dot(direction) > 0.0f ? levelworld::turnXOnto(direction.normalized()) : kQuatF4();
        kLightElement* element = components.lights->loadElement(light, lamp.shadows, lamp.mode);
        if (!element || !element->createInstance(kTransform(kVectorF3(lamp.x, lamp.y, lamp.z), 1.0f, turn)))
        {
            error = "the lights cannot be made";
            return false;
        }
    }
    return true;
}

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return levelrecords::addPlacedObjects(records, heap, OBJECTS, sizeof(OBJECTS) / sizeof(OBJECTS[0]), error);
}
} // namespace gallerylight
