// objectmeshes FOLDER [ACTORFOLDER]: writes the meshes of the demo level's
// game objects into FOLDER as NIF files with the scene graph's own stream
// writer. Each file holds one coloured box piece per rigid group of the
// object's model (tools/anim/objectanims), in the model's group order, each
// in its bone's frame, so the pieces move with the bones:
//   GRUNT.NIF  the enemy: a green body, a head and two arms;
//   CRATE.NIF  a brown crate, centred on its origin as its collision box
//              is (CRATE.DDF's extents);  COIN.NIF  a flat gold coin;
//   FLAG.NIF   the checkpoint's red flag;  STARS.NIF  a small yellow star;
//   PROMPTA.NIF, PROMPTB.NIF the tutorial's button prompts: a purple disc
//              about 1.6 units high with the button's letter in white, one
//              piece of each colour on the prop's one bone;
//   DUEL.NIF   the duel post: a brown post 2.6 units high, centred on its
//              origin as its collision box is (DUEL_POST.DDF's extents),
//              and a yellow rope reaching 1.2 units out from its rope bone
//              towards the post's front (-y), the pieces of DUEL.TMF.
// objectmeshes --hud FOLDER writes instead the HUD's models (the props of
// tools/level/levelpack's HUD world, actor templates in data/main/WORLDS/HUD,
// FOLDER being WORLDS/HUD on the disc): flat pieces in the HUD's screen plane (x right, z up,
// the screen one unit wide, seen along +y), each in one colour, shown at
// their full colour without any light (the HUD world has none):
//   CARRIER.NIF a speck that carries an element's other models;
//   BACK.NIF, BOSSBACK.NIF the dark backs of the player's bars and
//                  the boss bar, behind their fronts HEALTH.NIF (green),
//                  POWER.NIF (blue) and BOSS.NIF (red), which grow
//                  rightwards from their element's place;
//   HEART.NIF, LEVEL.NIF the health bar's and the power levels' marks;
//   COIN.NIF, CLOCK.NIF, COMBO.NIF the coin, clock and combo icons;
//   DIGIT0.NIF ... DIGIT9.NIF, COLON.NIF the icons' digits and the clock's
//                  colon, drawn from the stroke font one row run of its
//                  pixels a piece;
//   RETICULE.NIF four ticks round the aim;  RADAR.NIF, BLIP.NIF the
//                  radar's disc and a blip;  PANEL.NIF a black panel the
//                  size of the screen and STRIP.NIF a black strip a
//                  fifth of its height, the fades; FLAG.NIF the model
//                  the level's scripts can put on the HUD.
// objectmeshes --worldui FOLDER writes the world UI's glyphs (FOLDER being
// WORLDS/MDFUI/GLYPHS on the disc, see tools/level/worldui_town.h): for
// each capital and digit c, GLYPH<c>.NIF, the stroke font's glyph drawn as
// the HUD's digits are (its uprights one box each), in white, upright in the x-z plane with its baseline
// on z = 0 and its left at x = 0, and GLYPH<c>.XML, its actor template (the
// props' one-bone model, standing still).
// objectmeshes --arms FOLDER writes the armoury gallery's meshes (FOLDER
// being ZARMS on the disc), each one box on its model's root:
//   GUN.NIF    the gun: a dark barrel along -y, the way its holder faces;
//   SHOT.NIF   its shot, a small orange block;
//   ROCK.NIF   the small throwable, a grey block;
//   BARREL.NIF the large throwable, a blue block as big as a crate;
//   TNT.NIF    the TNT crate, a red crate;
//   TURRET.NIF the turret, a dark grey block on a post;
//   BLAST.NIF  the TNT's blast, a yellow block two units across;
//   SPARK.NIF  the flash where a shot strikes a dummy, a small white block;
//   DUST.NIF   the puff where another blow strikes one, a sand-coloured
//              block;
//   SMOKE.NIF  the smoke above a badly hurt dummy's head, a dark block.
// objectmeshes --looks DISC writes into DISC/ZLOOKS (DISC the folder the
// disc is made in, which already holds the demo actor's, the tutorial
// hero's and the grunt's templates) the heroes' and the bosses' looks
// (tools/anim/actorlooks.h): each one's mesh, the demo actor's body and hat
// or the grunt's body, head and arms in its own colours, and its actor
// template, the template of the body it wears naming that mesh.
// The effects' meshes (BLAST, SPARK, DUST, and STARS above) shine by their
// own light alone: an effect takes none from the world.
// objectmeshes --paths FOLDER writes the paths gallery's MOVER.NIF (FOLDER
// being ZPATHS on the disc): the moving platform's slab, an orange block
// centred on the bone that carries it (tools/level/gallery_paths.h).
// objectmeshes --duel FOLDER writes the duel gallery's RIG.NIF (FOLDER being
// ZDUEL on the disc): the camera rig's foot, a small grey block on the
// ground at its root, and PLATE.NIF, the hot plate's dark red slab centred
// on the bone that carries it (tools/level/gallery_duel.h).
// Given ACTORFOLDER, it also writes there DEMO.NIF, the mesh of the demo
// actor (tools/anim/animpack's DEMO.TMF, worn by the hero): first the
// skinned body (skin data, skin partition, shape: legs, torso, head and two
// arms, each box moved wholly by one bone of the body's skin, in the model's
// bind pose, with its one skin partition: every bone, one a vertex), then
// the rigid hat in the head's frame.
// It also writes there DANCER.NIF, the animation gallery's dancer
// (tools/anim/galleryanims.h): the same body in orange, a green hat and a
// striped card on its billboard bone.
// Each shape takes its colour from a small texture of that one colour,
// modulating the lit draw: the console renderer lights a draw with its
// material register white unless vertex colours drive it, and vertex
// colours that drive it bring their own alpha along, so a mesh whose colour
// were carried by vertex colours could never be faded through its
// material's alpha (the checkpoint's flag fading out once taken, a beaten
// grunt fading away). With the texture the lit colour is the same and the
// material's alpha reaches the screen. The material's small grey emittance
// keeps faces turned from every light from going black; its white ambient
// colour lets the ambient light through whole.
// Limitations:
// [ ] smooth shading and more than one colour a shape: the boxes
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <cmath>

#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "tools/level/worldui_town.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_SkinData.h"
#include "scenegraph/main/NiMain_SkinPartition.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "tools/anim/actorlooks.h"
#include "tools/common/hostfile.h"
#include "tools/font/strokefont.h"
#include "tools/level/gallery_duel.h"
#include "tools/level/gallery_paths.h"
#include "tools/level/hudworld.h"

namespace
{
// The tutorial prompts' font pixel, in units: the disc (19 of them high)
// about 1.6 units high, 1.2 at the prompts' three quarters, so that its
// letter stands some twenty pixels high from the tutorial's camera.
constexpr float PROMPT_PIXEL = 0.085f;
struct tBox
{
    NiPoint3 centre; // in the bone's frame
    NiPoint3 half;
    NiColor colour;
};

// A 4 x 4 texture of one colour, its pixels kept in the mesh file (the
// smallest block the console's true-colour textures are laid out in).
NiSourceTexture* colourTexture(const NiColor& colour)
{
    auto* pixels = new NiPixelData(4, 4, NiPixelFormat::RGBA32);
    std::uint8_t* p = pixels->GetPixels();
    const float channels[4] = {colour.r, colour.g, colour.b, 1.0f};
    for (int texel = 0; texel < 16; ++texel)
        for (int c = 0; c < 4; ++c)
            p[4 * texel + c] =
                static_cast<std::uint8_t>(std::lround(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f));
    return NiSourceTexture::Create(nullptr, pixels);
}

// The material's own light of a world mesh: what the level's lights do not
// give.
const NiColor WORLD_EMITTANCE(0.15f, 0.15f, 0.15f);
// The material's own light of a mesh that takes no light: a HUD piece, or an
// effect (its archetype's lightReceiver is false, so no light ever reaches
// it); lit by the world's emittance alone it would be near black.
const NiColor SELF_LIT(1.0f, 1.0f, 1.0f);

// Boxes of 12 triangles each, four corners and a normal per face, in one
// lit shape of the first box's colour; emittance is the material's own
// light (white shows the colour whole with no light at all).
NiTriShape* boxesShape(const std::vector<tBox>& boxes, const NiColor& emittance = WORLD_EMITTANCE)
{
    const auto vertices = static_cast<std::uint16_t>(24 * boxes.size());
    const auto triangles = static_cast<std::uint16_t>(12 * boxes.size());
    auto* points = static_cast<NiPoint3*>(_NiMalloc(vertices * sizeof(NiPoint3), 32, nullptr));
    auto* normals = static_cast<NiPoint3*>(_NiMalloc(vertices * sizeof(NiPoint3), 32, nullptr));
    auto* uvs = static_cast<NiPoint2*>(_NiMalloc(vertices * sizeof(NiPoint2), 32, nullptr));
    auto* list = static_cast<std::uint16_t*>(_NiMalloc(triangles * 3 * sizeof(std::uint16_t), 32, nullptr));
    // Each face: its normal axis and sign; its corners go round the normal
    // counter-clockwise.
    for (std::size_t b = 0; b < boxes.size(); ++b)
    {
        const tBox& box = boxes[b];
        for (int face = 0; face < 6; ++face)
        {
            const int axis = face / 2;
            const float sign = face % 2 ? -1.0f : 1.0f;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
            const int base = static_cast<int>(24 * b) + face * 4;
            for (int c = 0; c < 4; ++c)
            {
                float p[3] = {0, 0, 0};
                p[axis] = sign;
                p[u] = us[c] * sign;
                p[v] = vs[c];
                points[base + c] = NiPoint3(box.centre.x + p[0] * box.half.x, box.centre.y + p[1] * box.half.y,
                                            box.centre.z + p[2] * box.half.z);
                float n[3] = {0, 0, 0};
                n[axis] = sign;
                normals[base + c] = NiPoint3(n[0], n[1], n[2]);
                // The middle of the one-colour texture.
                uvs[base + c] = NiPoint2(0.5f, 0.5f);
            }
            const std::uint16_t corners[6] = {0, 1, 2, 0, 2, 3};
            for (int k = 0; k < 6; ++k)
                list[(12 * b + face * 2) * 3 + k] = static_cast<std::uint16_t>(base + corners[k]);
        }
    }
    auto* shape =
        new NiTriShape(new NiTriShapeData(vertices, points, normals, nullptr, uvs, 1, 0, triangles, list));
    // Lit by the emittance, the ambient light and the lights (the engine's
    // default vertex-colour property: no vertex colours, lit), the colour
    // from the texture.
    const NiColor& colour = boxes.front().colour;
    NiTexturingPropertyPtr texturing = new NiTexturingProperty();
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                      new NiTexturingProperty::Map(colourTexture(colour), 0,
                                                   NiTexturingProperty::CLAMP_S_CLAMP_T,
                                                   NiTexturingProperty::FILTER_NEAREST));
    shape->AttachProperty(texturing);
    NiMaterialPropertyPtr material = new NiMaterialProperty();
    material->SetAmbientColor(NiColor(1.0f, 1.0f, 1.0f));
    material->SetDiffuseColor(NiColor(1.0f, 1.0f, 1.0f));
    material->SetEmittance(emittance);
    shape->AttachProperty(material);
    return shape;
}

NiTriShape* boxShape(const tBox& box, const NiColor& emittance = WORLD_EMITTANCE)
{
    return boxesShape({box}, emittance);
}

// Saves the stream's top-level objects into path.
bool saveStream(NiStream& stream, const std::string& path)
{
    char* bytes = nullptr;
    int count = 0;
    if (!stream.Save(bytes, count))
    {
        std::fprintf(stderr, "objectmeshes: %s: the mesh cannot be saved\n", path.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes, count);
    _NiFree(bytes);
    if (!out)
        std::fprintf(stderr, "objectmeshes: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

bool writeMesh(const std::string& path, const std::vector<tBox>& boxes,
               const NiColor& emittance = WORLD_EMITTANCE)
{
    NiStream stream;
    std::vector<NiTriShapePtr> shapes;
    for (const tBox& box : boxes)
    {
        shapes.push_back(boxShape(box, emittance));
        stream.InsertObject(shapes.back());
    }
    return saveStream(stream, path);
}

// A HUD model: its boxes in one unlit shape.
bool writeHudMesh(const std::string& path, const std::vector<tBox>& boxes)
{
    NiStream stream;
    NiTriShapePtr shape = boxesShape(boxes, SELF_LIT);
    stream.InsertObject(shape);
    return saveStream(stream, path);
}

// Character c of the stroke font as boxes, one per run of lit pixels in a row,
// a pixel 'pixel' wide, the glyph's baseline on z = 0 and its left at x = 0.
// With tall, a run goes on down through the rows below it that light the
// same pixels (a stroke's upright is then one box rather than one a row):
// fewer boxes for glyphs that stand in the world many at a time.
std::vector<tBox> glyphBoxes(const strokefont::Sheet& sheet, char c, float pixel, const NiColor& colour,
                             bool tall = false)
{
    std::vector<tBox> boxes;
    const int cell = c - 32;
    const int x0 = (cell % strokefont::COLUMNS) * strokefont::CELL_W;
    const int y0 = (cell / strokefont::COLUMNS) * strokefont::CELL_H;
    std::vector<bool> taken(static_cast<std::size_t>(strokefont::CELL_W * strokefont::CELL_H), false);
    auto lit = [&](int x, int y) {
        return sheet.px[static_cast<std::size_t>((y0 + y) * sheet.width + x0 + x)] &&
               !taken[static_cast<std::size_t>(y * strokefont::CELL_W + x)];
    };
    for (int y = 0; y < strokefont::CELL_H; ++y)
        for (int x = 0; x < strokefont::CELL_W;)
        {
            if (!lit(x, y))
            {
                ++x;
                continue;
            }
            int end = x;
            while (end < strokefont::CELL_W && lit(end, y))
                ++end;
            int rows = 1;
            auto sameRun = [&](int row) {
                for (int i = x; i < end; ++i)
                    if (!lit(i, row))
                        return false;
                return (x == 0 || !lit(x - 1, row)) && (end == strokefont::CELL_W || !lit(end, row));
            };
            while (tall && y + rows < strokefont::CELL_H && sameRun(y + rows))
                ++rows;
            for (int r = 0; r < rows; ++r)
                for (int i = x; i < end; ++i)
                    taken[static_cast<std::size_t>((y + r) * strokefont::CELL_W + i)] = true;
            const float left = static_cast<float>(x) * pixel, right = static_cast<float>(end) * pixel;
            const float top = static_cast<float>(strokefont::BASELINE - y) * pixel;
            const float height = static_cast<float>(rows) * pixel;
            boxes.push_back({NiPoint3((left + right) * 0.5f, 0, top - height * 0.5f),
                             NiPoint3((right - left) * 0.5f, 0.001f, height * 0.5f), colour});
            x = end;
        }
    return boxes;
}

// The HUD's models (see the top of this file).
bool writeHud(const std::string& folder)
{
    const NiColor black(0, 0, 0), back(0.15f, 0.15f, 0.2f), green(0.2f, 0.85f, 0.25f),
        blue(0.25f, 0.45f, 1.0f), red(0.9f, 0.15f, 0.1f), gold(1.0f, 0.8f, 0.1f), white(1, 1, 1),
        yellow(1.0f, 1.0f, 0.3f), orange(1.0f, 0.55f, 0.1f);
    // Fronts lie in the screen plane, backs just behind them (further along +y).
    auto bar = [](float length, const NiColor& colour) {
        return std::vector<tBox>{{NiPoint3(length * 0.5f, 0, 0), NiPoint3(length * 0.5f, 0.002f, 0.008f), colour}};
    };
    auto backing = [&](float length) {
        return std::vector<tBox>{
            {NiPoint3(length * 0.5f, 0.01f, 0),
             NiPoint3(length * 0.5f + hudworld::BAR_BACK_MARGIN, 0.002f, hudworld::BAR_BACK_HALF_HEIGHT), back}};
    };
    auto square = [](float half, const NiColor& colour) {
        return std::vector<tBox>{{NiPoint3(0, 0, 0), NiPoint3(half, 0.002f, half), colour}};
    };
    strokefont::Sheet sheet;
    if (!strokefont::draw(sheet, 1, "objectmeshes"))
        return false;
    bool ok = writeHudMesh(folder + "CARRIER.NIF", square(0.0005f, black)) &&
              writeHudMesh(folder + "BACK.NIF", backing(hudworld::BAR_LENGTH)) &&
              writeHudMesh(folder + "BOSSBACK.NIF", backing(hudworld::BOSS_BAR_LENGTH)) &&
              writeHudMesh(folder + "HEALTH.NIF", bar(hudworld::BAR_LENGTH, green)) &&
              writeHudMesh(folder + "POWER.NIF", bar(hudworld::BAR_LENGTH, blue)) &&
              writeHudMesh(folder + "BOSS.NIF", bar(hudworld::BOSS_BAR_LENGTH, red)) &&
              writeHudMesh(folder + "HEART.NIF", square(0.012f, red)) &&
              writeHudMesh(folder + "LEVEL.NIF", square(0.006f, yellow)) &&
              writeHudMesh(folder + "COIN.NIF", square(hudworld::PICTURE_HALF, gold)) &&
              writeHudMesh(folder + "CLOCK.NIF", square(hudworld::PICTURE_HALF, white)) &&
              writeHudMesh(folder + "COMBO.NIF", square(hudworld::PICTURE_HALF, orange)) &&
              writeHudMesh(folder + "RETICULE.NIF",
                           {{NiPoint3(-0.02f, 0, 0), NiPoint3(0.008f, 0.002f, 0.002f), white},
                            {NiPoint3(0.02f, 0, 0), NiPoint3(0.008f, 0.002f, 0.002f), white},
                            {NiPoint3(0, 0, -0.02f), NiPoint3(0.002f, 0.002f, 0.008f), white},
                            {NiPoint3(0, 0, 0.02f), NiPoint3(0.002f, 0.002f, 0.008f), white}}) &&
              writeHudMesh(folder + "RADAR.NIF", {{NiPoint3(0, 0.01f, 0), NiPoint3(0.05f, 0.002f, 0.05f), back}}) &&
              writeHudMesh(folder + "BLIP.NIF", square(0.004f, red)) &&
              writeHudMesh(folder + "PANEL.NIF", {{NiPoint3(0, -0.05f, 0), NiPoint3(0.5f, 0.002f, 0.5f), black}}) &&
              writeHudMesh(folder + "STRIP.NIF", {{NiPoint3(0, -0.05f, 0), NiPoint3(0.5f, 0.002f, 0.075f), black}}) &&
              writeHudMesh(folder + "FLAG.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.003f, 0.002f, 0.03f), white},
                                                   {NiPoint3(0.02f, 0, 0.018f), NiPoint3(0.018f, 0.002f, 0.012f), red}});
    for (int d = 0; ok && d < 10; ++d)
        ok = writeHudMesh(folder + "DIGIT" + std::to_string(d) + ".NIF",
                          glyphBoxes(sheet, static_cast<char>('0' + d), hudworld::DIGIT_PIXEL, white));
    ok = ok && writeHudMesh(folder + "COLON.NIF", glyphBoxes(sheet, ':', hudworld::DIGIT_PIXEL, white));
    return ok;
}

// A box of the skinned body and the skin bone (an index into the body's
// skin list) that moves it.
struct tSkinnedBox
{
    tBox box; // in the model's frame, bind pose
    std::uint16_t skinBone;
};

template <class T> T* allocate(std::size_t count)
{
    return static_cast<T*>(_NiMalloc(count * sizeof(T), 32, nullptr));
}

// The body's one partition: every skin bone, each vertex moved wholly by
// the bone of its box (one bone a vertex, weight 1, its index in the
// partition's bone list), the vertex map the identity and the faces the
// shape's own triangle list; null without memory.
NiSkinPartitionPtr skinPartition(const std::vector<tSkinnedBox>& body, std::uint16_t boneCount,
                                 NiTriShape& shape)
{
    auto* data = static_cast<NiTriShapeData*>(shape.GetModelData());
    const std::uint16_t vertices = data->GetVertexCount();
    const std::uint16_t triangles = data->GetTriangleCount();
    NiSkinPartitionPtr partition = new NiSkinPartition();
    if (!partition->AllocatePartitions(1))
        return nullptr;
    NiSkinPartition::Partition& p = partition->GetPartitions()[0];
    p.m_usVertices = vertices;
    p.m_usTriangles = triangles;
    p.m_usBones = boneCount;
    p.m_usBonesPerVertex = 1;
    p.m_pusBones = allocate<std::uint16_t>(boneCount);
    p.m_pusVertexMap = allocate<std::uint16_t>(vertices);
    p.m_pfWeights = allocate<float>(vertices);
    p.m_pucBonePalette = allocate<std::uint8_t>(vertices);
    p.m_pusTriList = allocate<std::uint16_t>(3u * triangles);
    if (!p.m_pusBones || !p.m_pusVertexMap || !p.m_pfWeights || !p.m_pucBonePalette || !p.m_pusTriList)
        return nullptr;
    for (std::uint16_t b = 0; b < boneCount; ++b)
        p.m_pusBones[b] = b;
    for (std::uint16_t v = 0; v < vertices; ++v)
    {
        p.m_pusVertexMap[v] = v;
        p.m_pfWeights[v] = 1.0f;
        p.m_pucBonePalette[v] = static_cast<std::uint8_t>(body[v / 24].skinBone);
    }
    std::copy(data->GetTriList(), data->GetTriList() + 3u * triangles, p.m_pusTriList);
    return partition;
}

// An actor's mesh; bindPositions are the model-space bind positions of the
// body's skin bones in skin-list order (the bones carry no turn); rigid
// holds the shapes of the model's rigid groups in group order.
bool writeSkinnedMesh(const std::string& path, const std::vector<tSkinnedBox>& body,
                      const std::vector<NiPoint3>& bindPositions, const std::vector<NiTriShapePtr>& rigid)
{
    std::vector<tBox> boxes;
    for (const tSkinnedBox& b : body)
        boxes.push_back(b.box);
    NiTriShapePtr bodyShape = boxesShape(boxes);

    const auto boneCount = static_cast<std::uint32_t>(bindPositions.size());
    auto* bones =
        static_cast<NiSkinData::BoneData*>(_NiMalloc(sizeof(NiSkinData::BoneData) * boneCount, 32, nullptr));
    for (std::uint32_t j = 0; j < boneCount; ++j)
    {
        NiSkinData::BoneData& bone = *new (&bones[j]) NiSkinData::BoneData();
        bone.m_kSkinToBone.MakeIdentity();
        bone.m_kSkinToBone.m_Translate = NiPoint3(-bindPositions[j].x, -bindPositions[j].y, -bindPositions[j].z);
        std::uint16_t verts = 0;
        for (const tSkinnedBox& b : body)
            verts = static_cast<std::uint16_t>(verts + (b.skinBone == j ? 24 : 0));
        bone.m_usVerts = verts;
        bone.m_pkBoneVertData = static_cast<NiSkinData::BoneVertData*>(
            _NiMalloc(sizeof(NiSkinData::BoneVertData) * (verts ? verts : 1), 32, nullptr));
        std::uint16_t at = 0;
        float reach = 0.0f;
        for (std::size_t b = 0; b < body.size(); ++b)
        {
            if (body[b].skinBone != j)
                continue;
            for (std::uint16_t v = 0; v < 24; ++v)
            {
                bone.m_pkBoneVertData[at] = NiSkinData::BoneVertData();
                bone.m_pkBoneVertData[at].m_usVert = static_cast<std::uint16_t>(24 * b + v);
                bone.m_pkBoneVertData[at++].m_fWeight = 1.0f;
            }
            const tBox& box = body[b].box;
            const NiPoint3 centre = box.centre - bindPositions[j];
            reach = std::max(reach, centre.Length() + box.half.Length());
        }
        bone.m_kBound = NiBound(NiPoint3::ZERO, reach);
    }
    NiSkinDataPtr skin = new NiSkinData();
    NiTransform identity;
    identity.MakeIdentity();
    skin->SetRootParentToSkin(identity);
    skin->SetBones(bones, boneCount);
    NiSkinPartitionPtr partition = skinPartition(body, static_cast<std::uint16_t>(boneCount), *bodyShape);
    if (!partition)
    {
        std::fprintf(stderr, "objectmeshes: %s: no memory for the skin partition\n", path.c_str());
        return false;
    }

    NiStream stream;
    stream.InsertObject(skin);
    stream.InsertObject(partition);
    stream.InsertObject(bodyShape);
    for (const NiTriShapePtr& shape : rigid)
        stream.InsertObject(shape);
    return saveStream(stream, path);
}

// The dancer's card: a thin square, 0.7 units a side, in its bone's x-y
// plane (the plane a bone turned to face the eye shows whole), each face
// carrying the whole of an 8 x 8 texture of two vertical stripes a repeat
// (white and magenta, two texels wide each), repeating and point-sampled,
// so that a slide of its U offset is seen.
NiTriShape* cardShape()
{
    auto* pixels = new NiPixelData(8, 8, NiPixelFormat::RGBA32);
    std::uint8_t* p = pixels->GetPixels();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool white = (x / 2) % 2 == 0;
            std::uint8_t* texel = p + 4 * (8 * y + x);
            texel[0] = 255;
            texel[1] = white ? 255 : 0;
            texel[2] = 255;
            texel[3] = 255;
        }
    NiTriShape* shape = boxShape({NiPoint3(0, 0, 0), NiPoint3(0.35f, 0.35f, 0.01f), NiColor(1, 1, 1)});
    NiPoint2* uvs = shape->GetModelData()->GetTextures();
    const NiPoint3* points = shape->GetModelData()->GetVertices();
    for (unsigned short v = 0; v < shape->GetModelData()->GetVertexCount(); ++v)
        uvs[v] = NiPoint2(points[v].x > 0 ? 1.0f : 0.0f, points[v].y > 0 ? 0.0f : 1.0f);
    auto* texturing = static_cast<NiTexturingProperty*>(shape->GetProperty(NiProperty::TEXTURING));
    texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                      new NiTexturingProperty::Map(NiSourceTexture::Create(nullptr, pixels), 0,
                                                   NiTexturingProperty::WRAP_S_WRAP_T,
                                                   NiTexturingProperty::FILTER_NEAREST));
    return shape;
}

NiColor colourOf(const actorlooks::tColour& c)
{
    return NiColor(c.r, c.g, c.b);
}

// The demo actor's body in the given colours: a skinned body (legs,
// torso, head and two arms) and a hat. The skin list of the demo model's
// body is hips, spine, head, left arm, right arm; their bind positions add
// up the bones' rest offsets from the root.
struct tActorBody
{
    std::vector<NiPoint3> bind;
    std::vector<tSkinnedBox> body;
    tBox hat;
};
tActorBody actorBody(const NiColor& colour, const NiColor& hatColour)
{
    tActorBody a;
    a.bind = {NiPoint3(0, 0, 0.5f), NiPoint3(0, 0, 0.9f), NiPoint3(0, 0, 1.4f), NiPoint3(0.3f, 0, 1.2f),
              NiPoint3(-0.3f, 0, 1.2f)};
    // The feet are half a unit below the root (the hover height the
    // wearer's body rides at), so he stands on the floor.
    a.body = {
        {{NiPoint3(0, 0, 0.0f), NiPoint3(0.3f, 0.2f, 0.5f), colour}, 0},
        {{NiPoint3(0, 0, 0.85f), NiPoint3(0.35f, 0.25f, 0.4f), colour}, 1},
        {{NiPoint3(0, 0, 1.45f), NiPoint3(0.25f, 0.25f, 0.25f), colour}, 2},
        {{NiPoint3(0.45f, 0, 0.9f), NiPoint3(0.1f, 0.1f, 0.35f), colour}, 3},
        {{NiPoint3(-0.45f, 0, 0.9f), NiPoint3(0.1f, 0.1f, 0.35f), colour}, 4},
    };
    // The hat's group sits 0.2 above the head bone; the brim rests there.
    a.hat = {NiPoint3(0, 0, 0.1f), NiPoint3(0.3f, 0.3f, 0.1f), hatColour};
    return a;
}

bool writeActorMesh(const std::string& path, const tActorBody& a, std::vector<NiTriShapePtr> more = {})
{
    more.insert(more.begin(), boxShape(a.hat));
    return writeSkinnedMesh(path, a.body, a.bind, more);
}

// The grunt's groups: body, head, left arm, right arm; the arms reach
// forward (-y), so that a turn about z swipes them.
std::vector<tBox> gruntBoxes(const NiColor& colour, const NiColor& trim)
{
    return {
        {NiPoint3(0, 0, 0.1f), NiPoint3(0.5f, 0.4f, 0.55f), colour},
        {NiPoint3(0, -0.05f, 0.25f), NiPoint3(0.3f, 0.3f, 0.25f), trim},
        {NiPoint3(0.1f, -0.35f, 0), NiPoint3(0.12f, 0.4f, 0.12f), trim},
        {NiPoint3(-0.1f, -0.35f, 0), NiPoint3(0.12f, 0.4f, 0.12f), trim},
    };
}

// The hero's look: a blue body and a red hat. The animation gallery's
// dancer (tools/anim/galleryanims.h): the same body in orange, a green hat
// and the card on its billboard bone.
bool writeActor(const std::string& folder)
{
    const NiColor orange(0.9f, 0.55f, 0.1f), green(0.1f, 0.7f, 0.2f);
    return writeActorMesh(folder + "DEMO.NIF",
                          actorBody(colourOf(actorlooks::BOLT), colourOf(actorlooks::BOLT_HAT))) &&
           writeActorMesh(folder + "DANCER.NIF", actorBody(orange, green), {cardShape()});
}

// A button the tutorial's prompts ask for (tools/level/gallery_tutor.h): a
// purple disc with the button's letter, the stroke font's capital, in white
// in front of it, upright in the x-z plane and facing -y (the camera that
// watches the tutorial looks north), centred on its origin; neither takes
// light, so both read in any. Built on a grid of the font's pixels, one box
// a row run of each colour.
bool writeButtonPrompt(const std::string& path, const strokefont::Sheet& sheet, char letter)
{
    // The grid's size, the disc's middle and radii, and where the letter's
    // cell lies in it (its capital's middle on the disc's), in font pixels.
    constexpr int GRID_W = 20, GRID_H = 21, CELL_AT_X = 3, CELL_AT_Y = 3;
    constexpr float MID_X = 9.5f, MID_Y = 10.0f, RADIUS_X = 8.5f, RADIUS_Y = 9.5f;
    const NiColor purple(0.55f, 0.2f, 0.9f), white(1.0f, 1.0f, 1.0f);
    const int cell = letter - 32;
    const int cellX = cell % strokefont::COLUMNS * strokefont::CELL_W,
              cellY = cell / strokefont::COLUMNS * strokefont::CELL_H;
    auto inDisc = [&](int x, int y)
    {
        const float dx = (static_cast<float>(x) + 0.5f - MID_X) / RADIUS_X;
        const float dy = (static_cast<float>(y) + 0.5f - MID_Y) / RADIUS_Y;
        return dx * dx + dy * dy <= 1.0f;
    };
    auto inLetter = [&](int x, int y)
    {
        const int lx = x - CELL_AT_X, ly = y - CELL_AT_Y;
        return lx >= 0 && ly >= 0 && lx < strokefont::CELL_W && ly < strokefont::CELL_H &&
               sheet.px[static_cast<std::size_t>((cellY + ly) * sheet.width + cellX + lx)] != 0;
    };
    std::vector<tBox> disc, glyph;
    auto runs = [&](auto&& lit, std::vector<tBox>& out, float depth, const NiColor& colour)
    {
        for (int y = 0; y < GRID_H; ++y)
            for (int x = 0; x < GRID_W;)
            {
                if (!lit(x, y))
                {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < GRID_W && lit(end, y))
                    ++end;
                const float left = (static_cast<float>(x) - MID_X) * PROMPT_PIXEL,
                            right = (static_cast<float>(end) - MID_X) * PROMPT_PIXEL;
                const float top = (MID_Y - static_cast<float>(y)) * PROMPT_PIXEL;
                out.push_back({NiPoint3((left + right) * 0.5f, depth, top - PROMPT_PIXEL * 0.5f),
                               NiPoint3((right - left) * 0.5f, 0.01f, PROMPT_PIXEL * 0.5f), colour});
                x = end;
            }
    };
    runs(inDisc, disc, 0.0f, purple);
    // Just in front of the disc, so that no edge of it shows through.
    runs(inLetter, glyph, -0.03f, white);
    NiStream stream;
    NiTriShapePtr back = boxesShape(disc, SELF_LIT), front = boxesShape(glyph, SELF_LIT);
    stream.InsertObject(back);
    stream.InsertObject(front);
    return saveStream(stream, path);
}

int run(const std::string& folder)
{
    const NiColor green(0.3f, 0.6f, 0.2f), dark(0.2f, 0.4f, 0.15f), brown(0.55f, 0.35f, 0.15f),
        gold(1.0f, 0.8f, 0.1f), red(0.85f, 0.1f, 0.1f), yellow(1.0f, 1.0f, 0.3f);
    const bool ok =
        writeMesh(folder + "GRUNT.NIF", gruntBoxes(green, dark)) &&
        writeMesh(folder + "CRATE.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.6f, 0.6f, 0.6f), brown}}) &&
        writeMesh(folder + "COIN.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.4f, 0.06f, 0.4f), gold}}) &&
        writeMesh(folder + "FLAG.NIF", {{NiPoint3(0, 0, 1.5f), NiPoint3(0.06f, 0.06f, 1.5f), brown},
                                        {NiPoint3(0.45f, 0, 2.6f), NiPoint3(0.4f, 0.03f, 0.3f), red}}) &&
        // The stun stars, and every effect that wears them (the lantern,
        // the shields, the ride's swap), take no light: they shine by their
        // own. The town's idol, a pickup, wears them too and so shows its
        // yellow whole in any light.
        writeMesh(folder + "STARS.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.15f, 0.15f, 0.15f), yellow}},
                  SELF_LIT) &&
        writeMesh(folder + "DUEL.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.12f, 0.12f, 1.3f), brown},
                                        {NiPoint3(0, -0.6f, 0), NiPoint3(0.06f, 0.6f, 0.06f), yellow}});
    // The tutorial's prompts: A jumps, B swings the blow that stuns and the
    // one that finishes.
    strokefont::Sheet font;
    const bool prompts = strokefont::draw(font, 1, "objectmeshes") &&
                         writeButtonPrompt(folder + "PROMPTA.NIF", font, 'A') &&
                         writeButtonPrompt(folder + "PROMPTB.NIF", font, 'B');
    return ok && prompts ? 0 : 1;
}
// The armoury gallery's pieces (tools/level/gallery_arms.h): each stands on
// its centred origin, as its collision box does.
bool writeArms(const std::string& folder)
{
    const NiColor dark(0.15f, 0.15f, 0.18f), orange(1.0f, 0.55f, 0.1f), grey(0.55f, 0.55f, 0.55f),
        blue(0.2f, 0.35f, 0.8f), red(0.8f, 0.1f, 0.05f), steel(0.35f, 0.38f, 0.42f), yellow(1.0f, 0.9f, 0.2f),
        white(1.0f, 1.0f, 1.0f), sand(0.85f, 0.75f, 0.5f), smoke(0.2f, 0.2f, 0.2f);
    return writeMesh(folder + "GUN.NIF", {{NiPoint3(0, -0.2f, 0), NiPoint3(0.08f, 0.3f, 0.08f), dark}}) &&
           writeMesh(folder + "SHOT.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.1f, 0.1f, 0.1f), orange}}) &&
           writeMesh(folder + "ROCK.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.25f, 0.25f, 0.25f), grey}}) &&
           writeMesh(folder + "BARREL.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.5f, 0.5f, 0.5f), blue}}) &&
           writeMesh(folder + "TNT.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.5f, 0.5f, 0.5f), red}}) &&
           writeMesh(folder + "TURRET.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.4f, 0.4f, 0.6f), steel}}) &&
           writeMesh(folder + "BLAST.NIF", {{NiPoint3(0, 0, 0), NiPoint3(1.0f, 1.0f, 1.0f), yellow}}, SELF_LIT) &&
           writeMesh(folder + "SPARK.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.15f, 0.15f, 0.15f), white}}, SELF_LIT) &&
           writeMesh(folder + "DUST.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.35f, 0.35f, 0.35f), sand}}, SELF_LIT) &&
           // Above the head bone's origin, clear of the head itself.
           writeMesh(folder + "SMOKE.NIF", {{NiPoint3(0, 0, 0.6f), NiPoint3(0.2f, 0.2f, 0.2f), smoke}});
}
bool writePaths(const std::string& folder)
{
    using namespace gallerypaths;
    return writeMesh(folder + "MOVER.NIF", {{NiPoint3(0, 0, 0), NiPoint3(MOVER_HALF, MOVER_HALF, MOVER_THICKNESS * 0.5f),
                                             NiColor(0.9f, 0.5f, 0.15f)}});
}
bool writeDuel(const std::string& folder)
{
    using namespace galleryduel;
    return writeMesh(folder + "RIG.NIF",
                     {{NiPoint3(0, 0, 0.1f), NiPoint3(0.2f, 0.2f, 0.1f), NiColor(0.5f, 0.5f, 0.5f)}}) &&
           writeMesh(folder + "PLATE.NIF", {{NiPoint3(0, 0, 0), NiPoint3(PLATE_HALF, PLATE_HALF, PLATE_THICKNESS * 0.5f),
                                             NiColor(0.6f, 0.1f, 0.1f)}});
}

// The actor template of a look: the template of the body it wears (read
// from the disc being made), its opening comment and its mesh its own.
bool writeLookTemplate(const std::string& disc, const actorlooks::tLook& look)
{
    const char* worn = actorlooks::wornTemplate(look.body);
    std::string xml;
    if (!hostfile::readWhole(disc + worn, xml))
    {
        std::fprintf(stderr, "objectmeshes: cannot read %s%s\n", disc.c_str(), worn);
        return false;
    }
    const std::string meshTag = "<Mesh File=\"";
    const std::size_t mesh = xml.find(meshTag);
    const std::size_t meshEnd = mesh == std::string::npos ? mesh : xml.find('"', mesh + meshTag.size());
    const std::size_t comment = xml.find("<!--");
    const std::size_t commentEnd = comment == std::string::npos ? comment : xml.find("-->", comment);
    if (meshEnd == std::string::npos || commentEnd == std::string::npos || commentEnd > mesh)
    {
        std::fprintf(stderr,
                     "objectmeshes: %s%s: no opening comment and Mesh element with a File to change\n",
                     disc.c_str(), worn);
        return false;
    }
    const std::string folder = std::string(actorlooks::FOLDER) + "/";
    xml.replace(mesh + meshTag.size(), meshEnd - mesh - meshTag.size(), folder + look.name + ".NIF");
    xml.replace(comment, commentEnd + 3 - comment,
                std::string("<!-- ") + look.name + "'s look (tools/anim/objectmeshes --looks): " + worn +
                    " with a mesh of its own colours. -->");
    const std::string path = disc + folder + look.name + ".XML";
    std::ofstream out(path, std::ios::binary);
    out << xml;
    if (!out)
        std::fprintf(stderr, "objectmeshes: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// The heroes' and the bosses' looks (tools/anim/actorlooks.h) into the
// disc being made, whose actor templates they are made from.
bool writeLooks(const std::string& disc)
{
    const std::string folder = disc + actorlooks::FOLDER + "/";
    for (const actorlooks::tLook& look : actorlooks::LOOKS)
    {
        const std::string mesh = folder + look.name + ".NIF";
        const bool ok = look.body == actorlooks::tBody::BOSS
                            ? writeMesh(mesh, gruntBoxes(colourOf(look.colour), colourOf(look.trim)))
                            : writeActorMesh(mesh, actorBody(colourOf(look.colour), colourOf(look.trim)));
        if (!ok || !writeLookTemplate(disc, look))
            return false;
    }
    return true;
}
} // namespace

bool writeWorldUi(const std::string& folder)
{
    strokefont::Sheet sheet;
    if (!strokefont::draw(sheet, 1, "objectmeshes"))
        return false;
    for (const char* c = worlduitown::GLYPHS; *c; ++c)
    {
        const std::string name = std::string("GLYPH") + *c;
        if (!writeHudMesh(folder + name + ".NIF", glyphBoxes(sheet, *c, worlduitown::GLYPH_PIXEL, NiColor(1, 1, 1), true)))
            return false;
        std::ofstream xml(folder + name + ".XML", std::ios::binary);
        xml << "<?xml version=\"1.0\" ?>\n<!-- A world UI glyph (tools/anim/objectmeshes --worldui). -->\n"
               "<ActorTemplate>\n    <Model File=\"OBJECTS/PROP.TMF\"/>\n    <Mesh File=\""
            << worlduitown::GLYPH_FOLDER << name
            << ".NIF\"/>\n    <Radius Value=\"1\"/>\n    <Animations>\n"
               "        <Animation Name=\"idle\" File=\"OBJECTS/STILL.TAF\"/>\n    </Animations>\n</ActorTemplate>\n";
        if (!xml)
        {
            std::fprintf(stderr, "objectmeshes: cannot write %s%s.XML\n", folder.c_str(), name.c_str());
            return false;
        }
    }
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: objectmeshes FOLDER [ACTORFOLDER]\n       objectmeshes --hud FOLDER\n"
                             "       objectmeshes --worldui FOLDER\n       objectmeshes --arms FOLDER\n"
                             "       objectmeshes --paths FOLDER\n       objectmeshes --duel FOLDER\n"
                             "       objectmeshes --looks DISC\n");
        return 2;
    }
    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    NiSourceTexture::ms_bPreload = false; // no renderer here: the pixels are the texture
    int status = 0;
    if (argc == 3 && std::string(argv[1]) == "--hud")
        status = writeHud(std::string(argv[2]) + "/") ? 0 : 1;
    else if (argc == 3 && std::string(argv[1]) == "--arms")
        status = writeArms(std::string(argv[2]) + "/") ? 0 : 1;
    else if (argc == 3 && std::string(argv[1]) == "--paths")
        status = writePaths(std::string(argv[2]) + "/") ? 0 : 1;
    else if (argc == 3 && std::string(argv[1]) == "--duel")
        status = writeDuel(std::string(argv[2]) + "/") ? 0 : 1;
    else if (argc == 3 && std::string(argv[1]) == "--looks")
        status = writeLooks(std::string(argv[2]) + "/") ? 0 : 1;
    else if (argc == 3 && std::string(argv[1]) == "--worldui")
        status = writeWorldUi(std::string(argv[2]) + "/") ? 0 : 1;
    else
    {
        status = run(std::string(argv[1]) + "/");
        if (status == 0 && argc == 3 && !writeActor(std::string(argv[2]) + "/"))
            status = 1;
    }
    NiStaticDataManager::Shutdown();
    return status;
}
