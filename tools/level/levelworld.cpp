// The demo level's world: box meshes with tiled procedural textures, written
// as NIF files by the scene graph's stream; visual, collision and light
// elements and their instances placed in the level's world.
#include "tools/level/levelworld.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Component.h"
#include "engine/VisualSystem/kVisualSystem_Element.h"
#include "engine/VisualSystem/kVisualSystem_Setup.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "tools/common/boxshape.h"

namespace levelworld
{
namespace
{
// The pattern drawn into a piece's texture.
enum class tPattern
{
    GRASS,  // a soft checker of two greens
    STONE,  // grey slabs with dark joints
    BRICK,  // red bricks in a running bond
    FINISH, // a checker of white and turquoise, the act's goal
    POST,   // turquoise with white rings
};

// One kind of piece: its file, half size, look and collision class (none:
// seen, not touched).
struct tPiece
{
    const char* file;
    float hx, hy, hz;
    tPattern pattern;
    const char* collisionClass;
};

const tPiece GROUND = {"GROUND.NIF", 20.0f, 20.0f, 0.5f, tPattern::GRASS, "Floor"};
const tPiece PLATFORM = {"PLATFORM.NIF", 2.0f, 2.0f, 0.25f, tPattern::STONE, "Floor"};
const tPiece WALL = {"WALL.NIF", 20.0f, 0.5f, 2.0f, tPattern::BRICK, "Wall"};
// The act's goal, over the end zone along the north wall (x -19 to -9):
// a finish line on the ground in front of it and a gate of two posts with
// a banner, standing above the wall so that it is seen from across the
// level.
const tPiece FINISH_LINE = {"FINISH.NIF", 5.0f, 0.75f, 0.02f, tPattern::FINISH, nullptr};
const tPiece FINISH_POST = {"POST.NIF", 0.2f, 0.2f, 3.0f, tPattern::POST, nullptr};
const tPiece FINISH_BANNER = {"BANNER.NIF", 5.4f, 0.1f, 0.5f, tPattern::FINISH, nullptr};
const tPiece* const PIECES[] = {&GROUND, &PLATFORM, &WALL, &FINISH_LINE, &FINISH_POST, &FINISH_BANNER};

// Where the pieces stand: centre and turn about z (radians).
struct tPlacement
{
    const tPiece* piece;
    float x, y, z;
    float turn;
};

constexpr float QUARTER_TURN = 1.57079633f;
const tPlacement PLACEMENTS[] = {
    {&GROUND, 0.0f, 0.0f, -0.5f, 0.0f},
    {&PLATFORM, 6.0f, 4.0f, 1.25f, 0.0f},
    {&PLATFORM, 10.0f, -3.0f, 2.75f, 0.0f},
    {&PLATFORM, -6.0f, 8.0f, 1.75f, 0.0f},
    {&WALL, 0.0f, 20.5f, 2.0f, 0.0f},
    {&WALL, 0.0f, -20.5f, 2.0f, 0.0f},
    {&WALL, 20.5f, 0.0f, 2.0f, QUARTER_TURN},
    {&WALL, -20.5f, 0.0f, 2.0f, QUARTER_TURN},
    {&FINISH_LINE, -14.0f, 18.75f, 0.02f, 0.0f},
    {&FINISH_POST, -19.4f, 19.7f, 3.0f, 0.0f},
    {&FINISH_POST, -8.6f, 19.7f, 3.0f, 0.0f},
    {&FINISH_BANNER, -14.0f, 19.7f, 5.4f, 0.0f},
};

// Texture size (pixels) and the metres one repeat of it covers.
constexpr std::uint32_t TEXTURE_SIZE = 32;
constexpr float METRES_PER_REPEAT = 2.0f;

void texel(tPattern pattern, std::uint32_t x, std::uint32_t y, std::uint8_t* p)
{
    std::uint8_t r = 0, g = 0, b = 0;
    switch (pattern)
    {
    case tPattern::GRASS:
    {
        const bool light = ((x / 16) + (y / 16)) % 2 == 0;
        const std::uint8_t speckle = static_cast<std::uint8_t>(((x * 7 + y * 13) % 5) * 4);
        r = static_cast<std::uint8_t>((light ? 70 : 52) + speckle);
        g = static_cast<std::uint8_t>((light ? 150 : 120) + speckle);
        b = static_cast<std::uint8_t>((light ? 60 : 45) + speckle);
        break;
    }
    case tPattern::STONE:
    {
        const bool joint = x % 16 == 0 || y % 16 == 0;
        r = g = b = joint ? 70 : static_cast<std::uint8_t>(150 + ((x + 3 * y) % 7) * 3);
        break;
    }
    case tPattern::BRICK:
    {
        const std::uint32_t row = y / 8;
        const bool joint = y % 8 == 0 || (x + (row % 2) * 8) % 16 == 0;
        r = joint ? 190 : 160;
        g = joint ? 180 : 60;
        b = joint ? 170 : 45;
        break;
    }
    case tPattern::FINISH:
    {
        const bool light = ((x / 8) + (y / 8)) % 2 == 0;
        r = light ? 240 : 20;
        g = light ? 240 : 200;
        b = light ? 240 : 200;
        break;
    }
    case tPattern::POST:
    {
        const bool ring = y % 16 < 3;
        r = ring ? 240 : 20;
        g = ring ? 240 : 200;
        b = ring ? 240 : 200;
        break;
    }
    }
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
}

NiPixelData* makeTexture(tPattern pattern)
{
    return makeSquarePixels(TEXTURE_SIZE, [pattern](std::uint32_t x, std::uint32_t y, std::uint8_t* p)
                            { texel(pattern, x, y, p); });
}

// A box centred on the origin: four corners a face, each face with its own
// normal, and texture coordinates in metres / METRES_PER_REPEAT so that
// every piece shows its texture at the same scale.
NiTriShape* makeBox(const tPiece& piece)
{
    const float h[3] = {piece.hx, piece.hy, piece.hz};
    return toolshape::box(
        h, [&h](float c0, float c1, int u, int w)
        { return NiPoint2((c0 + 1.0f) * h[u] / METRES_PER_REPEAT, (c1 + 1.0f) * h[w] / METRES_PER_REPEAT); });
}

// The file's bytes: the piece's textured, lit box; its material takes
// part of the ambient light and gives a little light of its own, so that a
// face turned from every light is still seen.
bool saveGeometry(const tPiece& piece, char*& bytes, int& size)
{
    return saveLitShape(makeBox(piece), makeTexture(piece.pattern), NiColor(0.6f, 0.6f, 0.6f),
                        NiColor(0.25f, 0.25f, 0.25f), bytes, size);
}

kTokenPath discPath(const tPiece& piece)
{
    return discPathOf(DISC_FOLDER, piece.file);
}

} // namespace

bool writeGeometry(const std::string& folder, std::string& error)
{
    for (const tPiece* piece : PIECES)
        if (!writeScene(
                folder + "/" + piece->file, [&](char*& b, int& n) { return saveGeometry(*piece, b, n); },
                error))
            return false;
    return true;
}

bool writeScene(const std::string& path, const std::function<bool(char*&, int&)>& save, std::string& error)
{
    char* bytes = nullptr;
    int size = 0;
    if (!save(bytes, size))
    {
        error = path + ": the scene cannot be saved";
        return false;
    }
    return writeSceneFile(path, bytes, size, error);
}

bool dressLitShape(NiTriShape& shape, NiPixelData* pixels, const NiColor& ambient, const NiColor& emittance)
{
    if (!pixels)
        return false;
    // Renderer data is made when the game loads the file, not here.
    NiTexture* texture = makeFileTexture(pixels);
    if (!texture)
        return false;
    auto* texturing = new NiTexturingProperty();
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, new NiTexturingProperty::Map(texture, 0));
    shape.AttachProperty(texturing);
    auto* material = new NiMaterialProperty();
    material->SetAmbientColor(ambient);
    material->SetDiffuseColor(NiColor(1.0f, 1.0f, 1.0f));
    material->SetSpecularColor(NiColor(0.0f, 0.0f, 0.0f));
    material->SetEmittance(emittance);
    material->SetAlpha(1.0f);
    shape.AttachProperty(material);
    return true;
}

NiTexture* makeFileTexture(NiPixelData* pixels)
{
    return makeFileTexture(pixels, NiSourceTexture::ms_kDefaultPrefs);
}

NiTexture* makeFileTexture(NiPixelData* pixels, const NiTexture::FormatPrefs& prefs)
{
    const bool preload = NiSourceTexture::ms_bPreload;
    NiSourceTexture::ms_bPreload = false;
    NiTexture* texture = NiSourceTexture::Create(nullptr, pixels, prefs);
    NiSourceTexture::ms_bPreload = preload;
    return texture;
}

bool saveLitShape(NiTriShape* shape, NiPixelData* pixels, const NiColor& ambient, const NiColor& emittance,
                  char*& bytes, int& size)
{
    if (!shape)
        return false;
    NiNodePtr node = new NiNode();
    node->AttachChild(shape);
    if (!dressLitShape(*shape, pixels, ambient, emittance))
        return false;
    NiStream stream;
    stream.InsertObject(node);
    return stream.Save(bytes, size);
}

NiPixelData* makeSquarePixels(std::uint32_t size,
                              const std::function<void(std::uint32_t, std::uint32_t, std::uint8_t*)>& texel)
{
    auto* pixels = new NiPixelData(size, size, NiPixelFormat::RGBA32);
    std::uint8_t* out = pixels->GetPixels();
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x)
            texel(x, y, out + (y * size + x) * 4);
    return pixels;
}

kTokenPath discPathOf(const char* folder, const char* file)
{
    const std::string path = std::string(folder) + "\\" + file;
    return kTokenPath(path.c_str());
}

bool writeSceneFile(const std::string& path, char* bytes, int size, std::string& error)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool written =
        f && std::fwrite(bytes, 1, static_cast<std::size_t>(size), f) == static_cast<std::size_t>(size);
    const bool closed = f && std::fclose(f) == 0;
    _NiFree(bytes);
    if (!written || !closed)
    {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

bool findComponents(kWorld& world, tComponents& out, std::string& error)
{
    out.visuals =
        kVisualSystem::get() ? world.getWorldComponentAs<kVisualComponent>(*kVisualSystem::get()) : nullptr;
    out.collision = kCollisionSystem::get()
                        ? world.getWorldComponentAs<kCollisionComponent>(*kCollisionSystem::get())
                        : nullptr;
    out.lights =
        kLightSystem::get() ? world.getWorldComponentAs<kLightComponent>(*kLightSystem::get()) : nullptr;
    if (!out.visuals || !out.collision || !out.lights)
    {
        error = "the world lacks its visual, collision or light component";
        return false;
    }
    return true;
}

bool placePiece(const tComponents& world, const kTokenPath& path, const tPieceShape& shape,
                const kTransform* at, int count, std::string& error, std::uint32_t properties)
{
    kVisualSetup setup;
    kRingAssets ring;
    ring.add(path, kTransform());
    setup.m_rings.add(ring);
    setup.m_radius = std::sqrt(shape.hx * shape.hx + shape.hy * shape.hy + shape.hz * shape.hz);
    auto* visual = new kVisualElement(*world.visuals);
    visual->loadElement(setup);
    kCollisionBox* box = shape.collisionClass
                             ? world.collision->loadCollisionBox(
                                   kVectorF3(shape.hx, shape.hy, shape.hz),
                                   kObjectMask::getMaskFromToken(kToken(shape.collisionClass)), 0)
                             : nullptr;
    if (shape.collisionClass && !box)
    {
        error = std::string(shape.file) + ": no collision box";
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        kInstance* seen = visual->createInstance(at[i]);
        if (!seen || (box && !box->createInstance(at[i])))
        {
            error = std::string(shape.file) + ": an instance cannot be made";
            return false;
        }
        // Committed with the insertion when the world is flushed for writing.
        if (properties)
            seen->submitPropertyChangeTransaction(properties, true);
    }
    return true;
}

kQuatF4 turnAboutZ(float angle)
{
    return kQuatF4(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

kQuatF4 turnXOnto(const kVectorF3& d)
{
    const kVectorF3 x(1.0f, 0.0f, 0.0f);
    const kVectorF3 axis = x.cross(d);
    kQuatF4 q(axis.x, axis.y, axis.z, 1.0f + x.dot(d));
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return kQuatF4(q.x / n, q.y / n, q.z / n, q.w / n);
}

bool writeScene(NiNode& node, const std::string& path, std::string& error)
{
    return writeScene(
        path,
        [&](char*& bytes, int& size)
        {
            NiStream stream;
            stream.InsertObject(&node);
            return stream.Save(bytes, size);
        },
        error);
}

bool buildWorld(kWorld& world, std::string& error)
{
    tComponents components;
    if (!findComponents(world, components, error))
        return false;
    kLightComponent* lights = components.lights;

    for (const tPiece* piece : PIECES)
    {
        std::vector<kTransform> at;
        for (const tPlacement& placed : PLACEMENTS)
            if (placed.piece == piece)
                at.emplace_back(kVectorF3(placed.x, placed.y, placed.z), 1.0f, turnAboutZ(placed.turn));
        const tPieceShape shape = {piece->file, piece->hx, piece->hy, piece->hz, piece->collisionClass};
        if (!placePiece(components, discPath(*piece), shape, at.data(), static_cast<int>(at.size()), error))
            return false;
    }

    // A soft fill everywhere, and a sun from high up behind the start. The
    // fill alone gives the ambient light: every light's ambient colour adds
    // to the ambient a draw is lit with, and a light's is white unless set,
    // which would light every face fully and leave only the materials'
    // colours, without shading.
    kLight ambient;
    ambient.m_type = kLight::LIGHT_AMBIENT;
    ambient.m_radius = 100.0f;
    ambient.m_ambient = kColour(0.45f, 0.45f, 0.5f, 1.0f);
    ambient.m_diffuse = kColour(0.45f, 0.45f, 0.5f, 1.0f);
    ambient.m_strength = 1.0f;
    kLight sun;
    sun.m_type = kLight::LIGHT_DIRECTIONAL;
    sun.m_radius = 100.0f;
    sun.m_ambient = kColour(0.0f, 0.0f, 0.0f, 1.0f);
    sun.m_diffuse = kColour(1.0f, 0.95f, 0.85f, 1.0f);
    sun.m_strength = 1.0f;
    kLightElement* fill = lights->loadElement(ambient, false, LIGHT_UPDATE_STATIC);
    kLightElement* sunlight = lights->loadElement(sun, false, LIGHT_UPDATE_STATIC);
    const kVectorF3 down = kVectorF3(0.3f, 0.5f, -0.8f).normalized();
    if (!fill || !sunlight ||
        !fill->createInstance(kTransform(kVectorF3(0.0f, 0.0f, 10.0f), 1.0f, kQuatF4())) ||
        !sunlight->createInstance(kTransform(kVectorF3(0.0f, 0.0f, 30.0f), 1.0f, turnXOnto(down))))
    {
        error = "the lights cannot be made";
        return false;
    }
    return true;
}
kAnimationComponent* animationComponentOf(kWorld& world, std::string& error)
{
    kAnimationSystem* animation = kAnimationSystem::get();
    if (!animation)
    {
        error = "no animation system";
        return nullptr;
    }
    world.registerWorldableSystem(*animation);
    auto* component = world.getWorldComponentAs<kAnimationComponent>(*animation);
    if (!component)
        error = "the world has no animation component";
    return component;
}
} // namespace levelworld
