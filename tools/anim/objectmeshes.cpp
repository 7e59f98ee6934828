// objectmeshes FOLDER: writes the meshes of the demo level's game objects
// into FOLDER as NIF files with the scene graph's own stream writer. Each
// file holds one coloured box piece per rigid group of the object's model
// (tools/anim/objectanims), in the model's group order, each in its bone's
// frame, so the pieces move with the bones:
//   GRUNT.NIF  the enemy: a green body, a head and two arms;
//   CRATE.NIF  a brown crate;  COIN.NIF  a flat gold coin;
//   FLAG.NIF   the checkpoint's red flag;  STARS.NIF  a small yellow star.
// Limitations: flat-shaded boxes with a material colour, no textures.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

namespace
{
struct tBox
{
    NiPoint3 centre; // in the bone's frame
    NiPoint3 half;
    NiColor colour;
};

// A box of 12 triangles, four corners and a normal per face.
NiTriShape* boxShape(const tBox& box)
{
    const std::uint16_t vertices = 24, triangles = 12;
    auto* points = static_cast<NiPoint3*>(_NiMalloc(vertices * sizeof(NiPoint3), 32, nullptr));
    auto* normals = static_cast<NiPoint3*>(_NiMalloc(vertices * sizeof(NiPoint3), 32, nullptr));
    auto* list = static_cast<std::uint16_t*>(_NiMalloc(triangles * 3 * sizeof(std::uint16_t), 32, nullptr));
    // Each face: its normal axis and sign; its corners go round the normal
    // counter-clockwise.
    for (int face = 0; face < 6; ++face)
    {
        const int axis = face / 2;
        const float sign = face % 2 ? -1.0f : 1.0f;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
        for (int c = 0; c < 4; ++c)
        {
            float p[3] = {0, 0, 0};
            p[axis] = sign;
            p[u] = us[c] * sign;
            p[v] = vs[c];
            const int at = face * 4 + c;
            points[at] = NiPoint3(box.centre.x + p[0] * box.half.x, box.centre.y + p[1] * box.half.y,
                                  box.centre.z + p[2] * box.half.z);
            float n[3] = {0, 0, 0};
            n[axis] = sign;
            normals[at] = NiPoint3(n[0], n[1], n[2]);
        }
        const auto base = static_cast<std::uint16_t>(face * 4);
        const std::uint16_t corners[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k)
            list[face * 6 + k] = static_cast<std::uint16_t>(base + corners[k]);
    }
    auto* shape = new NiTriShape(
        new NiTriShapeData(vertices, points, normals, nullptr, nullptr, 0, 0, triangles, list));
    NiMaterialPropertyPtr material = new NiMaterialProperty();
    material->SetAmbientColor(box.colour);
    material->SetDiffuseColor(box.colour);
    material->SetEmittance(NiColor(box.colour.r * 0.35f, box.colour.g * 0.35f, box.colour.b * 0.35f));
    shape->AttachProperty(material);
    return shape;
}

bool writeMesh(const std::string& path, const std::vector<tBox>& boxes)
{
    NiStream stream;
    std::vector<NiTriShapePtr> shapes;
    for (const tBox& box : boxes)
    {
        shapes.push_back(boxShape(box));
        stream.InsertObject(shapes.back());
    }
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

int run(const std::string& folder)
{
    const NiColor green(0.3f, 0.6f, 0.2f), dark(0.2f, 0.4f, 0.15f), brown(0.55f, 0.35f, 0.15f),
        gold(1.0f, 0.8f, 0.1f), red(0.85f, 0.1f, 0.1f), yellow(1.0f, 1.0f, 0.3f);
    // The grunt's groups: body, head, left arm, right arm; the arms reach
    // forward (-y), so that a turn about z swipes them.
    const std::vector<tBox> grunt = {
        {NiPoint3(0, 0, 0.1f), NiPoint3(0.5f, 0.4f, 0.55f), green},
        {NiPoint3(0, -0.05f, 0.25f), NiPoint3(0.3f, 0.3f, 0.25f), dark},
        {NiPoint3(0.1f, -0.35f, 0), NiPoint3(0.12f, 0.4f, 0.12f), dark},
        {NiPoint3(-0.1f, -0.35f, 0), NiPoint3(0.12f, 0.4f, 0.12f), dark},
    };
    const bool ok =
        writeMesh(folder + "GRUNT.NIF", grunt) &&
        writeMesh(folder + "CRATE.NIF", {{NiPoint3(0, 0, 0.6f), NiPoint3(0.6f, 0.6f, 0.6f), brown}}) &&
        writeMesh(folder + "COIN.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.4f, 0.06f, 0.4f), gold}}) &&
        writeMesh(folder + "FLAG.NIF", {{NiPoint3(0, 0, 1.5f), NiPoint3(0.06f, 0.06f, 1.5f), brown},
                                        {NiPoint3(0.45f, 0, 2.6f), NiPoint3(0.4f, 0.03f, 0.3f), red}}) &&
        writeMesh(folder + "STARS.NIF", {{NiPoint3(0, 0, 0), NiPoint3(0.15f, 0.15f, 0.15f), yellow}});
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: objectmeshes FOLDER\n");
        return 2;
    }
    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    const int status = run(std::string(argv[1]) + "/");
    NiStaticDataManager::Shutdown();
    return status;
}
