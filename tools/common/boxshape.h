#pragma once
// A box centred on the origin as the tools write it: four corners a face,
// each face with its own outward normal, its corners counter-clockwise seen
// from outside (the side that is drawn); the caller gives each corner its
// texture coordinates.
#include <cstdint>
#include <utility>

#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"

namespace toolshape
{

// half: the half extents along x, y and z. uv(c0, c1, u, w): the texture
// coordinates of the corner at (c0, c1) (each -1 or 1) along the face's
// axes u and w. Null when the arrays cannot be had.
template <class Uv> NiTriShape* box(const float (&half)[3], Uv uv)
{
    constexpr std::uint16_t FACES = 6, VERTICES = FACES * 4, TRIANGLES = FACES * 2;
    auto* positions = static_cast<NiPoint3*>(_NiMalloc(VERTICES * sizeof(NiPoint3), 32, nullptr));
    auto* normals = static_cast<NiPoint3*>(_NiMalloc(VERTICES * sizeof(NiPoint3), 32, nullptr));
    auto* uvs = static_cast<NiPoint2*>(_NiMalloc(VERTICES * sizeof(NiPoint2), 32, nullptr));
    auto* list = static_cast<std::uint16_t*>(_NiMalloc(TRIANGLES * 3 * sizeof(std::uint16_t), 32, nullptr));
    if (!positions || !normals || !uvs || !list)
        return nullptr;
    std::uint16_t v = 0, t = 0;
    // Each face: the axis of its normal and its sign; its two other axes
    // (u, w) are ordered so that u x w points along the normal, which makes
    // the corners (-u,-w), (+u,-w), (+u,+w), (-u,+w) run counter-clockwise
    // seen from outside.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2)
        {
            int u = (axis + 1) % 3, w = (axis + 2) % 3;
            if (sign < 0)
                std::swap(u, w);
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners)
            {
                float p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
                p[axis] = sign * half[axis];
                p[u] = c[0] * half[u];
                p[w] = c[1] * half[w];
                n[axis] = static_cast<float>(sign);
                positions[v] = NiPoint3(p[0], p[1], p[2]);
                normals[v] = NiPoint3(n[0], n[1], n[2]);
                uvs[v] = uv(c[0], c[1], u, w);
                ++v;
            }
            const std::uint16_t first = static_cast<std::uint16_t>(v - 4);
            const std::uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
            for (std::uint16_t i : quad)
                list[t++] = static_cast<std::uint16_t>(first + i);
        }
    return new NiTriShape(
        new NiTriShapeData(VERTICES, positions, normals, nullptr, uvs, 1, 0, TRIANGLES, list));
}

} // namespace toolshape
