/*
 * Apart from the grid, the shape generators append corner vertices in unscaled coordinates, scale
 * them through scaleVertexs and append triangles of 16-bit indices. Rectangles, frames and shadows
 * are laid out as vertex pairs that addPairStrip joins, the cross, tick and arrow are fraction
 * tables that generateMark stretches over a box, and the grid is a run of addQuad calls. No state
 * is kept between calls: a caller fills its arrays, then passes them to putGeometryData, with UVs
 * in the same order as the vertices.
 */
#include "game/HudSystem/aHudSystem_GeometryUtility.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"

namespace
{
using Vertices = aGeometryUtility::Vertices;
using Triangles = aGeometryUtility::Triangles;

// Indices are stored in 16 bits, so the cast wraps silently: index 65,536 becomes 0 and ties the
// triangle to the first vertex. The order a, b, c sets the winding, so swapping two of them turns
// the face over.
void addTriangle(Triangles& t, std::int32_t a, std::int32_t b, std::int32_t c)
{
    kTriangleI3 tri;
    tri.index1 = static_cast<std::uint16_t>(a);
    tri.index2 = static_cast<std::uint16_t>(b);
    tri.index3 = static_cast<std::uint16_t>(c);
    t.add(tri);
}

// The band shapes list their vertices in pairs across the band; consecutive pairs make two triangles, and a
// closed band joins its last pair back to the first.
void addPairStrip(Triangles& t, std::int32_t pairs, bool closed)
{
    // An open band has one join fewer than it has pairs. Four pairs give 3 joins and 6 triangles
    // when open, 4 joins and 8 triangles when closed; an open band of one pair or none gives no
    // triangles.
    const std::int32_t joins = closed ? pairs : pairs - 1;
    for (std::int32_t k = 0; k < joins; ++k)
    {
        const std::int32_t a = 2 * k;
        // The last join of a closed band wraps to vertex 0: with 4 pairs, k = 3 gives a = 6 and c
        // = 0, so the triangles are (6, 7, 0) and (0, 7, 1). An open band stops one join earlier
        // and does not get here.
        const std::int32_t c = (k + 1 == pairs) ? 0 : a + 2;
        // The two triangles run along their shared edge, a + 1 to c, in opposite directions, which
        // makes both face the same side.
        addTriangle(t, a, a + 1, c);
        addTriangle(t, c, a + 1, c + 1);
    }
}

// Appends pairs given as (x, z) of the first point then (x, z) of the second, at the depth.
template <std::size_t N> void addPairs(Vertices& v, const float (&pairs)[N][4], float depth)
{
    for (const auto& p : pairs)
    {
        v.add(kVectorF3(p[0], depth, p[1]));
        v.add(kVectorF3(p[2], depth, p[3]));
    }
}

// A place in a box: u is 0 at the left edge and 1 at the right, v is 0 at the top and 1 at the
// bottom. Values outside 0 to 1 are valid and land outside the box.
struct Fraction
{
    float u;
    float v;
};

// Marks drawn from fixed fractions of their box, v growing downward from the top edge.
void generateMark(Vertices& v, Triangles& t, float xScale, float zScale, float left, float right, float top,
                  float bottom, float depth, const Fraction* points, std::int32_t pointCount,
                  const std::int32_t (*tris)[3], std::int32_t triCount)
{
    // With top = 10 and bottom = 0, v = 0.25 gives z = 10 + 0.25 * (0 - 10) = 7.5. The box is in
    // unscaled coordinates, so the scaling has to follow this step.
    for (std::int32_t i = 0; i < pointCount; ++i)
        v.add(kVectorF3(left + points[i].u * (right - left), depth, top + points[i].v * (bottom - top)));
    aGeometryUtility::scaleVertexs(v, zScale, xScale);
    for (std::int32_t i = 0; i < triCount; ++i)
        addTriangle(t, tris[i][0], tris[i][1], tris[i][2]);
}

// Takes both counts from the array types, so a row added to a table is picked up without a second
// edit. The indices inside the triangle table are not checked against P.
template <std::size_t P, std::size_t T>
void generateMark(Vertices& v, Triangles& t, float xScale, float zScale, float left, float right, float top,
                  float bottom, float depth, const Fraction (&points)[P], const std::int32_t (&tris)[T][3])
{
    generateMark(v, t, xScale, zScale, left, right, top, bottom, depth, points, static_cast<std::int32_t>(P),
                 tris, static_cast<std::int32_t>(T));
}
} // namespace

void aGeometryUtility::generateRectangle(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                         float right, float top, float bottom, float depth, UVs* uvs)
{
    // The order is right before left and top before bottom, which the strip turns into triangles
    // (0, 1, 2) and (2, 1, 3). The UVs below rely on the same order.
    v.add(kVectorF3(right, depth, top));
    v.add(kVectorF3(left, depth, top));
    v.add(kVectorF3(right, depth, bottom));
    v.add(kVectorF3(left, depth, bottom));
    scaleVertexs(v, zScale, xScale);
    addPairStrip(t, 2, false);
    // One UV goes with each vertex above, u growing to the right and v downward. They are
    // appended, so the UV array must start empty too if its entries are to line up with the
    // vertices.
    if (uvs)
    {
        uvs->add({1.0f, 0.0f});
        uvs->add({0.0f, 0.0f});
        uvs->add({1.0f, 1.0f});
        uvs->add({0.0f, 1.0f});
    }
}

// Builds four vertical columns from right to left, each a bottom and top pair, so the vertex and
// triangle counts are the same whichever corners are cut. A cut only moves the outer column's end
// inward by b. For a box 0 to 10 wide and 0 to 4 high with b = 1 and RIGHT_TOP, the first two
// columns end at (10, 3) and (9, 4), which makes the slope. The width must be at least 2 * b, or
// the inner columns cross over.
void aGeometryUtility::generateRectangleBevel(Vertices& v, Triangles& t, float xScale, float zScale,
                                              float left, float right, float top, float bottom, float b,
                                              tCornerBevelFlag::tEnum corners, float depth)
{
    const auto cut = [corners](std::int32_t flag) { return (corners & flag) != 0; };
    v.add(kVectorF3(right, depth, cut(tCornerBevelFlag::RIGHT_BOTTOM) ? bottom + b : bottom));
    v.add(kVectorF3(right, depth, cut(tCornerBevelFlag::RIGHT_TOP) ? top - b : top));
    v.add(kVectorF3(right - b, depth, bottom));
    v.add(kVectorF3(right - b, depth, top));
    v.add(kVectorF3(left + b, depth, bottom));
    v.add(kVectorF3(left + b, depth, top));
    v.add(kVectorF3(left, depth, cut(tCornerBevelFlag::LEFT_BOTTOM) ? bottom + b : bottom));
    v.add(kVectorF3(left, depth, cut(tCornerBevelFlag::LEFT_TOP) ? top - b : top));
    scaleVertexs(v, zScale, xScale);
    addPairStrip(t, 4, false);
}

// Tiles the area from the top left, row by row, at depth 0. Both loops advance by the cell size,
// which is why it must be positive for them to end; an area with no width or no height gets no
// cells.
void aGeometryUtility::generateGrid(Vertices& v, Triangles& t, float, float, float left, float right,
                                    float top, float bottom, float cellWidth, float cellHeight,
                                    std::int32_t repeat, UVs* uvs)
{
    for (float rowOffset = 0.0f; rowOffset < top - bottom; rowOffset += cellHeight)
    {
        const float upper = top - rowOffset;
        // The last row is cut off at the bottom edge, as the last column is at the right edge. A
        // width of 10 with cells of 4 gives columns 0 to 4, 4 to 8 and 8 to 10.
        const float lower = (upper - cellHeight > bottom) ? upper - cellHeight : bottom;
        for (float columnOffset = 0.0f; columnOffset < right - left; columnOffset += cellWidth)
        {
            const float cellLeft = left + columnOffset;
            const float cellRight = (cellLeft + cellWidth < right) ? cellLeft + cellWidth : right;
            addQuad(v, t, kVectorF3(cellRight, 0.0f, upper), kVectorF3(cellLeft, 0.0f, upper),
                    kVectorF3(cellRight, 0.0f, lower), kVectorF3(cellLeft, 0.0f, lower));
            if (uvs)
            {
                // A cut cell gets a matching share of the texture, so the pattern keeps its size
                // instead of being squeezed. With repeat = 1, a column 2 wide out of a cell width
                // of 4 ends at u = 0.5.
                const float uMax = static_cast<float>(repeat) * (cellRight - cellLeft) / cellWidth;
                const float vMax = static_cast<float>(repeat) * (upper - lower) / cellHeight;
                uvs->add({uMax, 0.0f});
                uvs->add({0.0f, 0.0f});
                uvs->add({uMax, vMax});
                uvs->add({0.0f, vMax});
            }
        }
    }
}

// The frame lies outside the given rectangle: each pair is an inner corner followed by the one th
// further out on both axes. The pairs go round from top left through bottom left, and the closed
// strip supplies the top side by joining the last pair to the first.
void aGeometryUtility::generateBorder(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                      float right, float top, float bottom, float th, float depth)
{
    v.add(kVectorF3(left, depth, top));
    v.add(kVectorF3(left - th, depth, top + th));
    v.add(kVectorF3(left, depth, bottom));
    v.add(kVectorF3(left - th, depth, bottom - th));
    v.add(kVectorF3(right, depth, bottom));
    v.add(kVectorF3(right + th, depth, bottom - th));
    v.add(kVectorF3(right, depth, top));
    v.add(kVectorF3(right + th, depth, top + th));
    scaleVertexs(v, zScale, xScale);
    addPairStrip(t, 4, true);
}

// Each corner becomes two pairs, one at either end of its cut, and the outer cut is the same size
// b as the inner one. With left = 0, top = 10, th = 2 and b = 3, the inner cut runs from (3, 10)
// to (0, 7) and the outer from (1, 12) to (-2, 9). The pairs must stay in order round the frame,
// because the strip joins neighbours.
void aGeometryUtility::generateBorderBevel(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                           float right, float top, float bottom, float th, float b,
                                           float depth)
{
    const float pairs[8][4] = {
        {left + b, top, left - th + b, top + th},         {left, top - b, left - th, top + th - b},
        {left, bottom + b, left - th, bottom - th + b},   {left + b, bottom, left - th + b, bottom - th},
        {right - b, bottom, right + th - b, bottom - th}, {right, bottom + b, right + th, bottom - th + b},
        {right, top - b, right + th, top + th - b},       {right - b, top, right + th - b, top + th},
    };
    addPairs(v, pairs, depth);
    scaleVertexs(v, zScale, xScale);
    addPairStrip(t, 8, true);
}

// An L-shaped band below and to the right of the rectangle, d deep and o wide. The middle pair
// belongs to both arms and forms a diagonal joint, so they meet without overlapping.
void aGeometryUtility::generateShadow(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                      float right, float top, float bottom, float d, float o, float depth)
{
    v.add(kVectorF3(left, depth, bottom));
    v.add(kVectorF3(left, depth, bottom - d));
    v.add(kVectorF3(right, depth, bottom));
    v.add(kVectorF3(right + o, depth, bottom - d));
    v.add(kVectorF3(right, depth, top));
    v.add(kVectorF3(right + o, depth, top));
    scaleVertexs(v, zScale, xScale);
    addPairStrip(t, 3, false);
}

// The inner edge is cut only at the bottom right; at the two ends it keeps the square corners
// (left, bottom) and (right, top). The outer edge is cut at both ends as well, so b should not
// exceed d or o: with d = 2 and b = 3 the first outer point would lie 1 above the inner one.
void aGeometryUtility::generateShadowBevel(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                           float right, float top, float bottom, float d, float o, float b,
                                           float depth)
{
    const float pairs[6][4] = {
        {left, bottom, left, bottom - d + b},           {left + b, bottom, left + b, bottom - d},
        {right - b, bottom, right + o - b, bottom - d}, {right, bottom + b, right + o, bottom - d + b},
        {right, top - b, right + o, top - b},           {right, top, right + o - b, top},
    };
    addPairs(v, pairs, depth);
    scaleVertexs(v, zScale, xScale);
    addPairStrip(t, 6, false);
}

void aGeometryUtility::generateTriangle(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                        float right, float top, float bottom, float depth)
{
    // The three points are scaled in an array of their own, since scaleVertexs works on a whole
    // array and would scale the caller's earlier vertices again.
    Vertices own;
    own.add(kVectorF3(right, depth, top));
    own.add(kVectorF3(left, depth, bottom));
    own.add(kVectorF3(right, depth, bottom));
    scaleVertexs(own, zScale, xScale);
    // Taken before the new points are added, so it is the index of the first of them and keeps the
    // triangle off older vertices.
    const std::int32_t n = v.getCount();
    for (const kVectorF3& p : own)
        v.add(p);
    addTriangle(t, n, n + 1, n + 2);
}

void aGeometryUtility::generateCross(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                     float right, float top, float bottom, float depth)
{
    // Some fractions are below 0 or above 1, so the mark sticks out of its box: with top = 10 and
    // bottom = 0, v = -0.079 puts point 0 at z = 10.79. The triangle table refers to these points
    // by position, so a point may not be inserted or moved without renumbering it.
    static const Fraction points[] = {
        {0.236f, -0.079f}, {0.054f, 0.186f},  {0.518f, 0.298f},  {0.310f, 0.499f},
        {0.482f, 0.698f},  {0.684f, 0.495f},  {-0.002f, 0.776f}, {0.137f, 1.029f},
        {-0.077f, 0.802f}, {0.824f, -0.007f}, {1.012f, 0.163f},  {0.625f, 0.882f},
        {0.815f, 1.000f},  {0.938f, 0.743f},  {0.922f, 0.994f},  {1.030f, 0.751f},
    };
    static const std::int32_t tris[][3] = {
        {0, 1, 2}, {1, 3, 2},  {2, 3, 4},  {2, 4, 5},   {3, 7, 4},   {3, 6, 7},    {6, 8, 7},
        {2, 5, 9}, {5, 10, 9}, {4, 11, 5}, {5, 11, 12}, {5, 12, 13}, {12, 15, 13}, {12, 14, 15},
    };
    generateMark(v, t, xScale, zScale, left, right, top, bottom, depth, points, tris);
}

void aGeometryUtility::generateTick(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                    float right, float top, float bottom, float depth)
{
    // This mark overshoots its box as well: with left = 0 and right = 100, the last point lands at
    // x = 118.5. Leave room around the box where that matters.
    static const Fraction points[] = {
        {0.220f, 0.017f}, {-0.097f, 0.367f}, {0.056f, 0.477f}, {0.447f, 0.503f},  {0.332f, 1.035f},
        {0.565f, 0.864f}, {0.795f, 0.065f},  {0.915f, 0.247f}, {1.154f, -0.192f}, {1.185f, -0.138f},
    };
    static const std::int32_t tris[][3] = {
        {0, 1, 2}, {0, 2, 3}, {2, 4, 3}, {3, 4, 5}, {3, 5, 6}, {5, 7, 6}, {6, 7, 8}, {7, 9, 8},
    };
    generateMark(v, t, xScale, zScale, left, right, top, bottom, depth, points, tris);
}

void aGeometryUtility::generateArrow(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                     float right, float top, float bottom, float depth)
{
    constexpr std::int32_t headPoints = 11;
    constexpr std::int32_t dashes = 8;
    static const float dashEnds[dashes][2] = {
        {0.218f, 0.276f}, {0.325f, 0.383f}, {0.434f, 0.488f}, {0.540f, 0.598f},
        {0.650f, 0.702f}, {0.756f, 0.812f}, {0.858f, 0.916f}, {0.960f, 0.995f},
    };
    // The first 11 points and 11 triangles are the head; the rest start as zeros and the loop
    // fills them. The tables are local and not static because they are completed on each call.
    Fraction points[headPoints + 4 * dashes] = {
        {0.168f, 0.412f}, {0.116f, 0.588f}, {0.116f, 0.412f}, {0.168f, 0.588f},
        {0.094f, 0.500f}, {0.094f, 0.257f}, {0.116f, 0.004f}, {0.042f, 0.500f},
        {0.008f, 0.500f}, {0.094f, 0.743f}, {0.116f, 0.996f},
    };
    std::int32_t tris[11 + 2 * dashes][3] = {
        {0, 1, 2}, {0, 3, 1}, {1, 4, 2}, {1, 9, 4}, {1, 10, 9}, {2, 4, 5},
        {2, 5, 6}, {5, 7, 8}, {5, 8, 6}, {7, 9, 8}, {8, 9, 10},
    };
    for (std::int32_t k = 0; k < dashes; ++k)
    {
        const float u0 = dashEnds[k][0];
        const float u1 = dashEnds[k][1];
        // Each dash owns four points and two triangles after the head's. Dash 0 uses points 11 to
        // 14 and triangle rows 11 and 12; dash 7 uses points 39 to 42 and rows 25 and 26, the last
        // ones in the tables. Changing the number of head triangles means changing the literal 11
        // in the array size and in both row offsets.
        const std::int32_t a = headPoints + 4 * k;
        points[a] = {u0, 0.412f};
        points[a + 1] = {u1, 0.412f};
        points[a + 2] = {u0, 0.588f};
        points[a + 3] = {u1, 0.588f};
        std::int32_t* first = tris[11 + 2 * k];
        std::int32_t* second = tris[12 + 2 * k];
        first[0] = a;
        first[1] = a + 1;
        first[2] = a + 2;
        second[0] = a + 1;
        second[1] = a + 3;
        second[2] = a + 2;
    }
    generateMark(v, t, xScale, zScale, left, right, top, bottom, depth, points, tris);
}

// The corners go in rows, not round the edge: right top, left top, right bottom, left bottom gives
// the winding of the other upright shapes. Passing them in ring order would make the two triangles
// overlap. Indices start from the current count, so quads can be added one after another.
void aGeometryUtility::addQuad(Vertices& v, Triangles& t, const kVectorF3& a, const kVectorF3& b,
                               const kVectorF3& c, const kVectorF3& d)
{
    const std::int32_t n = v.getCount();
    v.add(a);
    v.add(b);
    v.add(c);
    v.add(d);
    addTriangle(t, n, n + 1, n + 2);
    addTriangle(t, n + 1, n + 3, n + 2);
}

// Scales about the origin and not the shape's centre, so positions move along with sizes: x = 2 at
// scale 1.5 becomes 3. It works in place, so a second call compounds the first. A negative scale
// on one axis mirrors the shape and reverses its winding.
void aGeometryUtility::scaleVertexs(Vertices& v, float zScale, float xScale)
{
    for (kVectorF3& p : v)
    {
        p.x *= xScale;
        p.z *= zScale;
    }
}

void aGeometryUtility::putGeometryData(const Vertices& v, const Triangles& t, kABCGeometryData& geometryData,
                                       const kColour& emissive, float alpha, bool noDepthWrite,
                                       kABCTextureData* baseTexture, UVs* uvs, const kColour* colours,
                                       std::uint32_t colourCount)
{
    // The description is local and must be complete before generate receives it. Null UVs, texture
    // or colours skip their setter and leave the description's own defaults, and colourCount is
    // then ignored along with the colours.
    kGeometryDataDesc desc(v, t);
    if (uvs)
        desc.setUVCoords(*uvs);
    desc.setEmissive(emissive);
    desc.setAlpha(alpha);
    desc.setZWrite(!noDepthWrite);
    if (baseTexture)
        desc.setBaseTexture(baseTexture);
    if (colours)
        desc.setColors(colours, colourCount);
    geometryData.generate(desc);
}
