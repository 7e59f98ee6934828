#pragma once
// Triangle leaves for the geometry, model, light and shadow tests.
#include <cstdint>
#include <initializer_list>

#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"

namespace dstest
{

// A triangle list over the given corner points, one triangle per three.
inline NiTriShape* Shape(std::initializer_list<NiPoint3> points)
{
    const auto n = static_cast<std::uint16_t>(points.size());
    auto* p = static_cast<NiPoint3*>(_NiMalloc(n * sizeof(NiPoint3), 32, nullptr));
    std::uint16_t i = 0;
    for (const NiPoint3& q : points)
        p[i++] = q;
    auto* list = static_cast<std::uint16_t*>(_NiMalloc(n * sizeof(std::uint16_t), 32, nullptr));
    for (i = 0; i < n; ++i)
        list[i] = i;
    return new NiTriShape(
        new NiTriShapeData(n, p, nullptr, nullptr, nullptr, 0, 0, static_cast<std::uint16_t>(n / 3), list));
}

// One triangle in the xy plane with legs of the given length.
inline NiTriShape* Triangle(float size = 1.0f)
{
    return Shape({NiPoint3(0, 0, 0), NiPoint3(size, 0, 0), NiPoint3(0, size, 0)});
}

} // namespace dstest
