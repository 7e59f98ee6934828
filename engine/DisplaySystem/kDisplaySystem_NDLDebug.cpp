/*
 * Turns the queued debug primitives into coloured line segments and packs those into one
 * scene-graph line object. getSegments does the geometry and makeLines calls it, then copies the
 * result into vertex arrays. Neither changes the queue, so both can be called repeatedly until
 * clear empties it. Texts are left out of both.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLDebug.h"

#include <cmath>
#include <new>

#include "scenegraph/system/NiSystem_MemoryManager.h"

namespace
{
constexpr float TWO_PI = 6.28318530718f;

// A circle of radius r around centre in the plane of the axes u and v.
void circle(ktArray<kNDLDebug::kNDLLine>& out, const kVectorF3& centre, const kVectorF3& u,
            const kVectorF3& v, float r, const kColour& colour)
{
    // The last segment ends at the full turn, where the first began, which closes the circle. With
    // 16 segments each one spans 22.5 degrees.
    for (std::int32_t i = 0; i < kNDLDebug::CIRCLE_SEGMENTS; ++i)
    {
        const float a = TWO_PI * static_cast<float>(i) / kNDLDebug::CIRCLE_SEGMENTS;
        const float b = TWO_PI * static_cast<float>(i + 1) / kNDLDebug::CIRCLE_SEGMENTS;
        out.add({centre + u * (r * std::cos(a)) + v * (r * std::sin(a)),
                 centre + u * (r * std::cos(b)) + v * (r * std::sin(b)), colour});
    }
}
} // namespace

void kNDLDebug::getSegments(ktArray<kNDLLine>& segments) const
{
    // The caller's array is emptied first, so earlier contents are lost. Segments then follow in
    // the order lines, spheres, discs, boxes, which decides what makeLines drops when there are
    // too many.
    segments.clear();
    for (const kNDLLine& line : m_lines)
        segments.add(line);
    const kVectorF3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    for (const kNDLSphere& s : m_spheres)
    {
        circle(segments, s.centre, x, y, s.radius, s.colour);
        circle(segments, s.centre, y, z, s.radius, s.colour);
        circle(segments, s.centre, z, x, s.radius, s.colour);
    }
    // A disc lies in its own x/y plane.
    for (const kNDLDisc& d : m_discs)
    {
        // Rotating the x and y axes once gives the disc's plane, which both rims and the spokes
        // share.
        const kVectorF3 u = d.rotation.rotate(x), v = d.rotation.rotate(y);
        circle(segments, d.centre, u, v, d.outer, d.colour);
        // A disc without a hole has no inner rim, and with an inner radius of zero its four spokes
        // start at the centre.
        if (d.inner > 0.0f)
            circle(segments, d.centre, u, v, d.inner, d.colour);
        for (std::int32_t i = 0; i < 4; ++i)
        {
            const float a = TWO_PI * static_cast<float>(i) / 4.0f;
            const kVectorF3 spoke = u * std::cos(a) + v * std::sin(a);
            segments.add({d.centre + spoke * d.inner, d.centre + spoke * d.outer, d.colour});
        }
    }
    for (const kNDLBox& b : m_boxes)
    {
        kVectorF3 corner[8];
        for (std::int32_t i = 0; i < 8; ++i)
        {
            // Bits 0, 1 and 2 of the corner number pick the positive side along x, y and z: corner
            // 5 is (+x, -y, +z). Joining each corner only to those with one more bit set gives
            // each of the twelve edges once, so corner 0 joins 1, 2 and 4, and corner 7 starts
            // none.
            const kVectorF3 local((i & 1) ? b.size.x : -b.size.x, (i & 2) ? b.size.y : -b.size.y,
                                  (i & 4) ? b.size.z : -b.size.z);
            corner[i] = b.centre + b.rotation.rotate(local);
        }
        // Corners that differ in one bit share an edge.
        for (std::int32_t i = 0; i < 8; ++i)
            for (std::int32_t bit = 1; bit < 8; bit <<= 1)
                if (!(i & bit))
                    segments.add({corner[i], corner[i | bit], b.colour});
    }
}

NiLines* kNDLDebug::makeLines() const
{
    ktArray<kNDLLine> segments;
    getSegments(segments);
    // Two vertices per segment must fit the 16-bit vertex count: 32767 segments make 65534
    // vertices.
    constexpr std::int32_t MAX_SEGMENTS = 65534 / 2;
    const std::int32_t count = segments.getCount() < MAX_SEGMENTS ? segments.getCount() : MAX_SEGMENTS;
    if (count == 0)
        return nullptr;
    const auto vertices = static_cast<std::uint16_t>(2 * count);
    auto* positions = static_cast<NiPoint3*>(_NiMalloc(vertices * sizeof(NiPoint3), 32, nullptr));
    auto* colours = static_cast<NiColorA*>(_NiMalloc(vertices * sizeof(NiColorA), 32, nullptr));
    auto* flags = static_cast<std::uint8_t*>(_NiMalloc(vertices, 32, nullptr));
    // If one allocation fails, the others are given back, so the caller gets either a complete
    // object or null.
    if (!positions || !colours || !flags)
    {
        _NiFree(positions);
        _NiFree(colours);
        _NiFree(flags);
        return nullptr;
    }
    // Segment i fills vertices 2i and 2i + 1, so segment 3 takes 6 and 7. The arrays are raw
    // memory, so points and colours are constructed in place rather than assigned.
    for (std::int32_t i = 0; i < count; ++i)
    {
        const kNDLLine& s = segments[i];
        const kColour& c = s.colour;
        ::new (static_cast<void*>(positions + 2 * i)) NiPoint3(s.from.x, s.from.y, s.from.z);
        ::new (static_cast<void*>(positions + 2 * i + 1)) NiPoint3(s.to.x, s.to.y, s.to.z);
        ::new (static_cast<void*>(colours + 2 * i)) NiColorA(c.r, c.g, c.b, c.a);
        ::new (static_cast<void*>(colours + 2 * i + 1)) NiColorA(c.r, c.g, c.b, c.a);
        flags[2 * i] = 1;
        flags[2 * i + 1] = 0;
    }
    // The arrays are handed over to the line data here and are not freed by this function
    // afterwards.
    return new NiLines(new NiLinesData(vertices, positions, colours, nullptr, 0, flags));
}
