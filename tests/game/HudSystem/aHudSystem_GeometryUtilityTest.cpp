// The geometry generators: vertex and triangle counts and positions of the shapes, the scaling and indexing
// rules (whole-array shapes scale and index the whole array, the triangle appends, the grid scales nothing),
// the grid's clipped edge cells and their texture repeat, the arrow's opposite winding, and what
// putGeometryData hands on.
#include <gtest/gtest.h>

#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "game/HudSystem/aHudSystem_GeometryUtility.h"

namespace
{
using G = aGeometryUtility;

// The arrays one shape is built into. Some generators also change or index vertices that are
// already there, so a test takes a fresh Mesh for each shape unless sharing the arrays is what it
// checks.
struct Mesh
{
    G::Vertices v;
    G::Triangles t;
};

// Compares each coordinate within a few float steps, so an expected 0 leaves practically no slack.
// A failure is reported at these lines rather than at the caller's; the values printed have to
// identify the vertex.
void expectVertex(const kVectorF3& p, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
}

// Turns the index triples into plain nested vectors, so that one EXPECT_EQ can compare a whole
// list, order and starting corner included. {0, 1, 2} and {1, 2, 0} therefore count as different
// although they wind the same way.
std::vector<std::vector<int>> triangles(const G::Triangles& t)
{
    std::vector<std::vector<int>> out;
    for (const kTriangleI3& tri : t)
        out.push_back({tri.index1, tri.index2, tri.index3});
    return out;
}

// Twice the signed area in the x-z plane: positive is counter-clockwise with x right and z up.
float winding(const G::Vertices& v, const kTriangleI3& tri)
{
    // For the rectangle below, triangle (8, 15), (2, 15), (8, 6) gives (-6) * (-9) - 0 * 0 = 54,
    // so it is counter-clockwise. Swapping any two corners flips the sign, and a degenerate
    // triangle gives 0, which fails both the greater-than and the less-than checks.
    const kVectorF3& a = v[tri.index1];
    const kVectorF3& b = v[tri.index2];
    const kVectorF3& c = v[tri.index3];
    return (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
}

TEST(GeometryUtility, RectangleWithAndWithoutTextureCoordinates)
{
    Mesh m;
    G::UVs uvs;
    // The arguments after the arrays are x scale, z scale, left, right, top, bottom and y. The top
    // right corner is thus (4 * 2, 7, 5 * 3) = (8, 7, 15); y is not scaled.
    G::generateRectangle(m.v, m.t, 2.0f, 3.0f, 1.0f, 4.0f, 5.0f, 2.0f, 7.0f, &uvs);
    ASSERT_EQ(m.v.getCount(), 4);
    expectVertex(m.v[0], 8.0f, 7.0f, 15.0f);
    expectVertex(m.v[1], 2.0f, 7.0f, 15.0f);
    expectVertex(m.v[2], 8.0f, 7.0f, 6.0f);
    expectVertex(m.v[3], 2.0f, 7.0f, 6.0f);
    EXPECT_EQ(triangles(m.t), (std::vector<std::vector<int>>{{0, 1, 2}, {2, 1, 3}}));
    ASSERT_EQ(uvs.getCount(), 4);
    // In vertex order: top right, top left, bottom right, bottom left. v grows downwards, so the
    // top edge has v = 0 although its z is the larger one.
    const kUVCoordF2 expected[] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(uvs[i], expected[i]) << i;
    for (const kTriangleI3& tri : m.t)
        EXPECT_GT(winding(m.v, tri), 0.0f);

    Mesh plain;
    // A null UV array is allowed: the four vertices are still made.
    G::generateRectangle(plain.v, plain.t, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, nullptr);
    EXPECT_EQ(plain.v.getCount(), 4);
}

TEST(GeometryUtility, BevelledRectangleCutsOnlyTheNamedCorners)
{
    // One choice of corner bits and the z it gives the four vertices on the box's left and right
    // edges. Bits 3 select the two top corners (z drops from 10 to 8) and bits 12 the two bottom
    // ones (z rises from 0 to 2).
    struct Case
    {
        G::tCornerBevelFlag::tEnum corners;
        float v0z, v1z, v6z, v7z;
    };
    // Box left 0, right 10, top 10, bottom 0, bevel 2.
    const Case cases[] = {
        {static_cast<G::tCornerBevelFlag::tEnum>(0), 0, 10, 0, 10},
        {static_cast<G::tCornerBevelFlag::tEnum>(3), 0, 8, 0, 8},
        {static_cast<G::tCornerBevelFlag::tEnum>(12), 2, 10, 2, 10},
        {G::tCornerBevelFlag::ALL, 2, 8, 2, 8},
    };
    for (const Case& c : cases)
    {
        Mesh m;
        G::generateRectangleBevel(m.v, m.t, 1.0f, 1.0f, 0.0f, 10.0f, 10.0f, 0.0f, 2.0f, c.corners, 0.5f);
        // An uncut corner keeps both of its vertices: with no bits set, vertices 0 and 2 lie at x
        // 10 and x 8 on the same bottom edge. The counts and the index list are therefore the same
        // for every choice of corners.
        ASSERT_EQ(m.v.getCount(), 8);
        ASSERT_EQ(m.t.getCount(), 6);
        expectVertex(m.v[0], 10, 0.5f, c.v0z);
        expectVertex(m.v[1], 10, 0.5f, c.v1z);
        expectVertex(m.v[2], 8, 0.5f, 0);
        expectVertex(m.v[3], 8, 0.5f, 10);
        expectVertex(m.v[4], 2, 0.5f, 0);
        expectVertex(m.v[5], 2, 0.5f, 10);
        expectVertex(m.v[6], 0, 0.5f, c.v6z);
        expectVertex(m.v[7], 0, 0.5f, c.v7z);
        EXPECT_EQ(triangles(m.t), (std::vector<std::vector<int>>{
                                      {0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}, {4, 5, 6}, {6, 5, 7}}));
    }
}

TEST(GeometryUtility, RectangleThenTriangleShareTheArrays)
{
    Mesh m;
    G::generateRectangle(m.v, m.t, 2.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, nullptr);
    // The triangle scales only the three vertices it adds: its right edge becomes 1.5 * 2 = 3,
    // while the rectangle's stays at 1 * 2 = 2. Scaling the whole array again would have moved
    // that to 4. Its indices start at 4, after the rectangle's vertices.
    G::generateTriangle(m.v, m.t, 2.0f, 1.0f, 1.0f, 1.5f, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(m.v.getCount(), 7);
    ASSERT_EQ(m.t.getCount(), 3);
    EXPECT_EQ(triangles(m.t).back(), (std::vector<int>{4, 5, 6}));
    expectVertex(m.v[0], 2.0f, 0.0f, 1.0f); // the rectangle scaled once
    expectVertex(m.v[4], 3.0f, 0.0f, 1.0f); // (right, top)
    expectVertex(m.v[5], 2.0f, 0.0f, 0.0f); // (left, bottom)
    expectVertex(m.v[6], 3.0f, 0.0f, 0.0f); // (right, bottom)
    EXPECT_GT(winding(m.v, m.t[2]), 0.0f);
}

TEST(GeometryUtility, WholeArrayShapesRescaleAndIndexFromZero)
{
    Mesh m;
    // A vertex that does not belong to the shadow. The shadow doubles its x from 1 to 2, and the
    // strip, indexed from 0, uses it as its first corner. A shape of this kind therefore needs
    // empty arrays to come out right.
    m.v.add(kVectorF3(1.0f, 0.0f, 1.0f));
    G::generateShadow(m.v, m.t, 2.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.1f, 0.1f, 0.0f);
    expectVertex(m.v[0], 2.0f, 0.0f, 1.0f);
    EXPECT_EQ(triangles(m.t), (std::vector<std::vector<int>>{{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}}));
}

TEST(GeometryUtility, GridClipsTheLastColumnAndRow)
{
    Mesh m;
    G::UVs uvs;
    // A 10 by 10 box in cells 4 wide and 3 high has columns of 4, 4 and 2 and rows of 3, 3, 3 and
    // 1. That makes 12 cells, each with 4 vertices and 2 triangles of its own. The scales of 5
    // must leave no trace in the positions.
    G::generateGrid(m.v, m.t, 5.0f, 5.0f, 0.0f, 10.0f, 10.0f, 0.0f, 4.0f, 3.0f, 2, &uvs);
    ASSERT_EQ(m.v.getCount(), 48);
    ASSERT_EQ(m.t.getCount(), 24);
    ASSERT_EQ(uvs.getCount(), 48);
    // Cell (row 0, column 2): 2 wide, unscaled; uMax = 2 * 2 / 4.
    expectVertex(m.v[8], 10.0f, 0.0f, 10.0f);
    expectVertex(m.v[9], 8.0f, 0.0f, 10.0f);
    expectVertex(m.v[10], 10.0f, 0.0f, 7.0f);
    EXPECT_FLOAT_EQ(uvs[8].u, 1.0f);
    EXPECT_FLOAT_EQ(uvs[10].v, 2.0f);
    // Row 3 is 1 high: vMax = 2 * 1 / 3; its first cell is whole in width.
    const int lastRow = 36;
    // Index 36 is 3 full rows * 3 columns * 4 vertices. Rows run from the top down, so this last
    // row spans z 1 to 0.
    expectVertex(m.v[lastRow], 4.0f, 0.0f, 1.0f);
    expectVertex(m.v[lastRow + 3], 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(uvs[lastRow + 2].u, 2.0f);
    EXPECT_FLOAT_EQ(uvs[lastRow + 2].v, 2.0f / 3.0f);
    // addQuad indexes from the count before each cell.
    EXPECT_EQ(triangles(m.t)[2], (std::vector<int>{4, 5, 6}));
    // The second triangle starts at another corner than the rectangle's {2, 1, 3} pattern, but has
    // the same winding.
    EXPECT_EQ(triangles(m.t)[3], (std::vector<int>{5, 7, 6}));

    Mesh empty;
    // Left equals right and top equals bottom, so no cell fits and nothing is added.
    G::generateGrid(empty.v, empty.t, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1, nullptr);
    EXPECT_EQ(empty.v.getCount(), 0);
}

TEST(GeometryUtility, ScaleTakesZScaleFirst)
{
    G::Vertices v;
    v.add(kVectorF3(1.0f, 7.0f, 1.0f));
    // The z scale comes first here, while the generators take the x scale first. Exchanging the
    // two would give (3, 7, 2) instead of (2, 7, 3).
    G::scaleVertexs(v, 3.0f, 2.0f);
    expectVertex(v[0], 2.0f, 7.0f, 3.0f);
}

TEST(GeometryUtility, ShapeSizesAndClosedStrips)
{
    // A shape, the counts it must produce and its last triangle. The lambdas capture nothing,
    // which is what lets them convert to the plain function pointer.
    struct Case
    {
        const char* name;
        void (*make)(Mesh&);
        int vertices;
        int triangles;
        std::vector<int> last;
    };
    const Case cases[] = {
        {"border", [](Mesh& m) { G::generateBorder(m.v, m.t, 1, 1, 0, 4, 4, 0, 1, 0); }, 8, 8, {0, 7, 1}},
        {"border bevel",
         [](Mesh& m) { G::generateBorderBevel(m.v, m.t, 1, 1, 0, 4, 4, 0, 1, 0.5f, 0); },
         16,
         16,
         {0, 15, 1}},
        {"shadow bevel",
         [](Mesh& m) { G::generateShadowBevel(m.v, m.t, 1, 1, 0, 4, 4, 0, 1, 1, 0.5f, 0); },
         12,
         10,
         {10, 9, 11}},
        {"cross", [](Mesh& m) { G::generateCross(m.v, m.t, 1, 1, 0, 1, 1, 0, 0); }, 16, 14, {12, 14, 15}},
        {"tick", [](Mesh& m) { G::generateTick(m.v, m.t, 1, 1, 0, 1, 1, 0, 0); }, 10, 8, {7, 9, 8}},
        {"arrow", [](Mesh& m) { G::generateArrow(m.v, m.t, 1, 1, 0, 1, 1, 0, 0); }, 43, 27, {40, 42, 41}},
    };
    for (const Case& c : cases)
    {
        Mesh m;
        c.make(m);
        EXPECT_EQ(m.v.getCount(), c.vertices) << c.name;
        // Must stop the test on a mismatch, since back() below needs a non-empty list. The borders
        // have as many triangles as vertices because their last triangle returns to vertices 0 and
        // 1; the open strips, such as the cross with 16 vertices, have two fewer.
        ASSERT_EQ(m.t.getCount(), c.triangles) << c.name;
        EXPECT_EQ(triangles(m.t).back(), c.last) << c.name;
    }
    Mesh border;
    G::generateBorder(border.v, border.t, 1, 1, 0, 4, 4, 0, 1, 0);
    // The border grows outwards from the box: the corner at (4, 4) with thickness 1 gives (5, 5).
    expectVertex(border.v[7], 5.0f, 0.0f, 5.0f);
    for (const kTriangleI3& tri : border.t)
        EXPECT_GT(winding(border.v, tri), 0.0f);
}

TEST(GeometryUtility, MarksComeFromFractionsOfTheirBoxAndTheArrowWindsTheOtherWay)
{
    Mesh cross;
    G::generateCross(cross.v, cross.t, 1, 1, 0, 10, 10, 0, 2);
    // (0.236, -0.079): x = 2.36, z = 10 - 0.79 (above the top edge).
    expectVertex(cross.v[0], 2.36f, 2.0f, 10.79f);
    for (const kTriangleI3& tri : cross.t)
        EXPECT_GT(winding(cross.v, tri), 0.0f);

    Mesh tick;
    G::generateTick(tick.v, tick.t, 1, 1, 0, 10, 10, 0, 0);
    for (const kTriangleI3& tri : tick.t)
        EXPECT_GT(winding(tick.v, tri), 0.0f);

    Mesh arrow;
    G::generateArrow(arrow.v, arrow.t, 1, 1, 0, 10, 10, 0, 0);
    // Positions are fractions of the box, measured from the left and from the top: 0.008 * 10 =
    // 0.08 and 10 - 0.5 * 10 = 5.
    expectVertex(arrow.v[8], 0.08f, 0.0f, 5.0f); // the tip, at the left
    expectVertex(arrow.v[42], 9.95f, 0.0f, 10.0f - 5.88f);
    for (const kTriangleI3& tri : arrow.t)
        EXPECT_LT(winding(arrow.v, tri), 0.0f);

    Mesh mirrored;
    // Left and right are exchanged, so the tip lies at 10 + 0.008 * (0 - 10) = 9.92. Mirroring in
    // x also reverses the winding, which is why the sign expected below is the opposite one.
    G::generateArrow(mirrored.v, mirrored.t, 1, 1, 10, 0, 10, 0, 0);
    EXPECT_FLOAT_EQ(mirrored.v[8].x, 9.92f); // points right
    for (const kTriangleI3& tri : mirrored.t)
        EXPECT_GT(winding(mirrored.v, tri), 0.0f);
}

// Stands in for a renderer's geometry and keeps what generate() was given. Only counts, settings
// and pointers are recorded, so the arrays passed in must outlive any use of those pointers.
class RecordingGeometryData : public kABCGeometryData
{
public:
    void generate(const kGeometryDataDesc& d) override
    {
        ++calls;
        vertexCount = d.vertexCount;
        triangleCount = d.triangleCount;
        uvCount = d.uvCount;
        colourCount = d.colourCount;
        colours = d.colours;
        emissive = d.emissive;
        alpha = d.alpha;
        zWrite = d.zWrite;
        twoSided = d.twoSided;
        baseTexture = d.baseTexture;
    }
    bool updateLock() override { return false; }
    bool renderLock() override { return false; }
    bool unlock(bool) override { return false; }
    ktBuffer<kVectorF3, 64>& getVertices() override { return vertices; }
    ktBuffer<kTriangleI3, 64>& getTriangles() override { return tris; }
    ktBuffer<kUVCoordF2, 64>& getUVs() override { return uvs; }
    ktBuffer<kColour, 64>& getColours() override { return cols; }

    int calls = 0;
    unsigned long vertexCount = 0, triangleCount = 0, uvCount = 0, colourCount = 0;
    const kColour* colours = nullptr;
    kColour emissive;
    float alpha = 0.0f;
    // Both flags start true, so the false values expected of the shadow can only have come from
    // generate().
    bool zWrite = true;
    bool twoSided = true;
    const kABCTextureData* baseTexture = nullptr;
    ktBuffer<kVectorF3, 64> vertices;
    ktBuffer<kTriangleI3, 64> tris;
    ktBuffer<kUVCoordF2, 64> uvs;
    ktBuffer<kColour, 64> cols;
};

TEST(GeometryUtility, PutGeometryDataHandsOnTheArraysAndSettings)
{
    Mesh m;
    G::UVs uvs;
    G::generateRectangle(m.v, m.t, 1, 1, 0, 1, 1, 0, 0, &uvs);
    const kColour red(1.0f, 0.0f, 0.0f, 1.0f);
    const kColour perVertex[4];

    RecordingGeometryData shadow;
    // The flag after the alpha is handed on inverted: true here turns zWrite off, and false in the
    // textured call leaves it on. Null UVs arrive as a count of 0.
    G::putGeometryData(m.v, m.t, shadow, red, 0.5f, true, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(shadow.calls, 1);
    EXPECT_EQ(shadow.vertexCount, 4u);
    EXPECT_EQ(shadow.triangleCount, 2u);
    EXPECT_EQ(shadow.uvCount, 0u);
    EXPECT_EQ(shadow.colours, nullptr);
    EXPECT_FLOAT_EQ(shadow.alpha, 0.5f);
    EXPECT_FALSE(shadow.zWrite);
    EXPECT_FALSE(shadow.twoSided);
    EXPECT_EQ(shadow.emissive, red);

    RecordingGeometryData textured;
    G::putGeometryData(m.v, m.t, textured, red, 1.0f, false, nullptr, &uvs, perVertex, 4);
    EXPECT_EQ(textured.uvCount, 4u);
    // Compares addresses: the colours are passed through as the caller's own array, with the count
    // given beside it.
    EXPECT_EQ(textured.colours, perVertex);
    EXPECT_EQ(textured.colourCount, 4u);
    EXPECT_TRUE(textured.zWrite);
}
} // namespace
