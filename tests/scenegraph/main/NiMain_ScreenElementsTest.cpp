// Screen-element pools: inserting fans and indexed polygons, growing in
// steps, handles after RemoveAll, the setters' refusals, and the record.
#include <gtest/gtest.h>

#include <vector>

#include "NiMain_ContentFixtures.h"
#include "NiMain_RenderTestObjects.h"
#include "scenegraph/main/NiMain_ScreenElements.h"

namespace
{

using Polygon = NiScreenElementsData::Polygon;

// Copies only the indices in use, not the whole capacity, so the result stays valid when a later
// insert grows the pool's arrays.
std::vector<std::uint16_t> List(const NiScreenElementsData& d)
{
    return std::vector<std::uint16_t>(d.GetTriList(), d.GetTriList() + d.GetTriListLength());
}

// The two offsets are where the polygon starts in the shared vertex arrays and in the index list.
// A second quad after a first has vertex offset 4 and index offset 6.
void ExpectPolygon(const Polygon& p, std::uint16_t vertices, std::uint16_t first, std::uint16_t triangles,
                   std::uint16_t firstIndex)
{
    EXPECT_EQ(p.m_usNumVertices, vertices);
    EXPECT_EQ(p.m_usVOffset, first);
    EXPECT_EQ(p.m_usNumTriangles, triangles);
    EXPECT_EQ(p.m_usIOffset, firstIndex);
}

using NiScreenElementsTest = NiDiscStartup;

TEST_F(NiScreenElementsTest, QuadsFillThePoolAndGrowItInSteps)
{
    // Room for one quad, everything growing by one.
    NiScreenElementsDataPtr d = new NiScreenElementsData(false, false, 1, 1, 1, 4, 1, 2, 1);
    // The last two constructor numbers count triangles, not indices: room for 2 gives 6 indices,
    // and a step of 1 grows them by 3.
    EXPECT_EQ(d->GetIndexCapacity(), 6);
    EXPECT_EQ(d->Insert(4), 0);
    EXPECT_EQ(d->GetVertexCapacity(), 4) << "a quad fits without growing";
    EXPECT_EQ(d->GetIndexCapacity(), 6);
    EXPECT_EQ(List(*d), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    ExpectPolygon(d->GetPolygon(0), 4, 0, 2, 0);

    EXPECT_EQ(d->Insert(4), 1);
    // 8 vertices in 4: 4 + 1 x (trunc(0.5 + 4 / 1) + 1) = 9.
    EXPECT_EQ(d->GetVertexCapacity(), 9);
    // 12 indices in 6, step 3: 6 + 3 x (trunc(0.5 + 6 / 3) + 1) = 15.
    EXPECT_EQ(d->GetIndexCapacity(), 15);
    // The polygon table grows by a single step, 1 + 1 = 2, without the extra step that vertices
    // and indices get.
    EXPECT_EQ(d->GetPolygonCapacity(), 2);
    EXPECT_EQ(d->GetVertexCount(), 8);
    EXPECT_EQ(d->GetTriangleCount(), 4);
    EXPECT_EQ(List(*d), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    ExpectPolygon(d->GetPolygon(1), 4, 4, 2, 6);
    EXPECT_FALSE(d->BoundNeedsUpdate()) << "inserting leaves the bound alone";
    // Other bits may be set as well on a pool that was never cleared, so only the vertex bits are
    // compared.
    EXPECT_EQ(d->GetRevisionID() & NiGeometryData::VERTEX_MASK, NiGeometryData::VERTEX_MASK);
}

TEST_F(NiScreenElementsTest, GivenIndicesAreMadePoolWide)
{
    NiScreenElementsDataPtr d = new NiScreenElementsData(false, false, 0, 4, 1, 16, 1, 8, 1);
    EXPECT_EQ(d->Insert(3), 0); // a fan of one triangle
    // The indices count from the polygon's own first corner. The fan before it took vertices 0 to
    // 2, so Insert adds 3 and the second triangle 2, 1, 3 is stored as 5, 4, 6.
    const std::uint16_t local[] = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(d->Insert(4, 2, local), 1);
    EXPECT_EQ(List(*d), (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 5, 4, 6}));
    ExpectPolygon(d->GetPolygon(1), 4, 3, 2, 3);
    // A five-vertex fan: (first, first + t + 1, first + t + 2).
    EXPECT_EQ(d->Insert(5), 2);
    // The first 9 indices belong to the two earlier polygons, 3 + 6, and their 3 + 4 vertices make
    // the new fan start at vertex 7.
    const std::vector<std::uint16_t> all = List(*d);
    EXPECT_EQ(std::vector<std::uint16_t>(all.begin() + 9, all.end()),
              (std::vector<std::uint16_t>{7, 8, 9, 7, 9, 10, 7, 10, 11}));
}

TEST_F(NiScreenElementsTest, RefusedInsertsChangeNothing)
{
    NiScreenElementsDataPtr d = new NiScreenElementsData(false, false, 1, 1, 1, 4, 1, 2, 1);
    // With the revision cleared, a refused insert that marked anything as changed would show up as
    // a value other than 0.
    d->ClearRevisionID();
    struct Case
    {
        std::uint16_t vertices, triangles;
    };
    // Two corners or none make no triangle, and a triangle count of 2 without an index list gives
    // nothing to copy.
    for (const Case c : {Case{2, 0}, Case{0, 0}, Case{4, 2}})
    {
        EXPECT_EQ(d->Insert(c.vertices, c.triangles, nullptr), -1) << c.vertices << " " << c.triangles;
        EXPECT_EQ(d->GetNumPolygons(), 0);
        EXPECT_EQ(d->GetVertexCount(), 0);
        EXPECT_EQ(d->GetRevisionID(), 0);
    }
}

// Counts, capacities and indices are 16-bit: a pool that would pass 65,535
// refuses the polygon and stays whole, whatever its growth steps.
TEST_F(NiScreenElementsTest, APoolStopsAt65535)
{
    struct Case
    {
        const char* what;
        // These go to the constructor in this order. The index room and step are given in
        // triangles.
        int polygons, polygonStep, vertices, vertexStep, indexRoom, indexStep;
        // Corners of each polygon and its triangles (0: a fan).
        std::uint16_t corners, triangles;
        // Polygons taken before the first refusal: quads run out of indices
        // (6 each, 10,922 x 6 = 65,532); 255 corners with one triangle fill
        // the vertices exactly (257 x 255 = 65,535).
        int taken;
    };
    // Quads use up the indices first: 10,922 of them need only 43,688 vertices. In the second case
    // 257 triangles need just 771 indices, so there the vertices run out. In the last, the first
    // growth already passes 16 bits, as 4 + 65,535 does, so a capacity that wrapped round would
    // end up too small.
    const Case cases[] = {
        {"a screen texture's pool", 250, 250, 1000, 1000, 500, 500, 4, 0, 10922},
        {"vertices", 1, 1, 255, 5000, 1, 1, 255, 1, 257},
        {"steps past 16 bits", 1, 65535, 4, 65535, 2, 65535, 4, 0, 10922},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NiScreenElementsDataPtr d = new NiScreenElementsData(
            false, true, 1, c.polygons, c.polygonStep, c.vertices, c.vertexStep, c.indexRoom, c.indexStep);
        // The triangle uses the polygon's last corner as its final index, as a fan does too. That
        // makes the last index in the list name the last vertex, which is checked below for all
        // cases.
        const std::uint16_t one[] = {0, 1, static_cast<std::uint16_t>(c.corners - 1)};
        const std::uint16_t* indices = c.triangles ? one : nullptr;
        // A fan of n corners has n - 2 triangles, so a quad has 2.
        const unsigned triangles = c.triangles ? c.triangles : c.corners - 2u;
        int taken = 0;
        // Each handle must equal the number taken before it, so the loop ends at the first -1 or
        // at a handle out of order. The bound of 70,000 lies above any 16-bit count and stops a
        // pool that never refuses.
        while (taken <= 70000 && d->Insert(c.corners, c.triangles, indices) == taken)
            ++taken;
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(d->GetNumPolygons(), c.taken);
        EXPECT_EQ(d->GetVertexCount(), c.taken * c.corners);
        EXPECT_EQ(d->GetTriListLength(), 3u * triangles * static_cast<unsigned>(c.taken));
        // Growth may leave spare room, so the capacities need only cover what is in use; a wrapped
        // capacity would fall below it.
        EXPECT_GE(d->GetVertexCapacity(), d->GetVertexCount());
        EXPECT_GE(d->GetIndexCapacity(), d->GetTriListLength());
        EXPECT_GE(d->GetPolygonCapacity(), d->GetNumPolygons());
        EXPECT_EQ(d->Insert(c.corners, c.triangles, indices), -1) << "refused again";
        // The last polygon is whole: its indices are its own corners.
        const Polygon& last = d->GetPolygon(static_cast<std::uint16_t>(c.taken - 1));
        EXPECT_EQ(last.m_usVOffset, (c.taken - 1) * c.corners);
        const std::vector<std::uint16_t> list = List(*d);
        ASSERT_EQ(list.size(), d->GetTriListLength());
        EXPECT_EQ(list.back(), d->GetVertexCount() - 1);
        // Writing through the last handle and reading the last vertex shows that the colour array
        // grew along with the counts.
        EXPECT_TRUE(d->SetColors(c.taken - 1, NiColorA(1, 1, 1, 1)));
        EXPECT_EQ(d->GetColors()[d->GetVertexCount() - 1], NiColorA(1, 1, 1, 1));
        d->RemoveAll();
        EXPECT_EQ(d->Insert(c.corners, c.triangles, indices), 0) << "emptied, the pool takes polygons again";
    }
}

TEST_F(NiScreenElementsTest, AfterRemoveAllHandlesStartAgainAtZero)
{
    NiScreenElementsDataPtr d = new NiScreenElementsData(false, false, 1, 2, 1, 8, 4, 4, 2);
    ASSERT_EQ(d->Insert(4), 0);
    ASSERT_EQ(d->Insert(4), 1);
    // Cleared here so that the revision read below holds only what RemoveAll marked.
    d->ClearRevisionID();
    d->RemoveAll();
    EXPECT_EQ(d->GetNumPolygons(), 0);
    EXPECT_EQ(d->GetVertexCount(), 0);
    EXPECT_EQ(d->GetTriangleCount(), 0);
    EXPECT_EQ(d->GetTriListLength(), 0u);
    EXPECT_EQ(d->GetRevisionID(), 0x0FFF);
    EXPECT_TRUE(d->BoundNeedsUpdate());
    EXPECT_EQ(d->GetVertexCapacity(), 8) << "capacity is kept";
    EXPECT_EQ(d->GetHandleEntry(0), 0) << "the table is left as it was";
    EXPECT_EQ(d->GetHandleEntry(1), 1);
    // The polygon's own entry is zeroed although the handle table still maps 1 to it.
    ExpectPolygon(d->GetPolygon(1), 0, 0, 0, 0);

    // The first two inserts use the old table entries again. The third exceeds the polygon
    // capacity of 2 and the 8 vertices, so both grow.
    EXPECT_EQ(d->Insert(4), 0);
    EXPECT_EQ(d->Insert(4), 1);
    EXPECT_EQ(d->Insert(4), 2) << "a grown table's new entry is free";
    EXPECT_EQ(d->GetHandleEntry(2), 2);
    EXPECT_EQ(d->GetPolygonCapacity(), 3);
    EXPECT_EQ(d->GetVertexCount(), 12);
}

TEST_F(NiScreenElementsTest, SettersWriteOnlyWhatTheyMay)
{
    NiScreenElementsDataPtr d = new NiScreenElementsData(false, true, 1, 4, 1, 16, 1, 8, 1);
    // The quad takes vertices 0 to 3 and the triangle 4 to 6, which the indices below rely on.
    const int quad = d->Insert(4);
    const int triangle = d->Insert(3);
    d->ClearRevisionID();

    // The arguments are left, top, width and height: the right edge is 10 + 30 = 40 and the bottom
    // 20 + 40 = 60. Corners run top left, bottom left, bottom right, top right.
    EXPECT_TRUE(d->SetRectangle(quad, 10.0f, 20.0f, 30.0f, 40.0f));
    const NiPoint3* v = d->GetVertices();
    EXPECT_EQ(v[0], NiPoint3(10, 20, 0));
    EXPECT_EQ(v[1], NiPoint3(10, 60, 0));
    EXPECT_EQ(v[2], NiPoint3(40, 60, 0));
    EXPECT_EQ(v[3], NiPoint3(40, 20, 0));
    EXPECT_EQ(d->GetRevisionID(), NiGeometryData::VERTEX_MASK);
    EXPECT_TRUE(d->BoundNeedsUpdate());

    // Unlike the rectangle, this takes the edges themselves: left, top, right, bottom. The corners
    // follow the same order.
    EXPECT_TRUE(d->SetTextures(quad, 0, 0.25f, 0.5f, 0.75f, 1.0f));
    const NiPoint2* t = d->GetTextureSet(0);
    EXPECT_EQ(t[0], NiPoint2(0.25f, 0.5f));
    EXPECT_EQ(t[1], NiPoint2(0.25f, 1.0f));
    EXPECT_EQ(t[2], NiPoint2(0.75f, 1.0f));
    EXPECT_EQ(t[3], NiPoint2(0.75f, 0.5f));

    const NiColorA red(1, 0, 0, 1);
    EXPECT_TRUE(d->SetColors(triangle, red)) << "colours need no quad";
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(d->GetColors()[i], red);
    // Vertex 3 is the quad's last corner, right before the triangle, so it must still have its
    // initial zero colour.
    EXPECT_EQ(d->GetColors()[3], NiColorA(0, 0, 0, 0));
    EXPECT_EQ(d->GetRevisionID(),
              NiGeometryData::VERTEX_MASK | NiGeometryData::COLOR_MASK | NiGeometryData::TEXTURE_MASK);

    // Refusals: not a quad, an unused or impossible handle, a missing set.
    for (int handle : {-1, 2, 4, 1000})
    {
        EXPECT_FALSE(d->SetRectangle(handle, 0, 0, 1, 1)) << handle;
        EXPECT_FALSE(d->SetColors(handle, red)) << handle;
        EXPECT_FALSE(d->SetTextures(handle, 0, 0, 0, 1, 1)) << handle;
    }
    EXPECT_FALSE(d->SetRectangle(triangle, 0, 0, 1, 1));
    EXPECT_FALSE(d->SetTextures(triangle, 0, 0, 0, 1, 1));
    EXPECT_FALSE(d->SetTextures(quad, 1, 0, 0, 1, 1)) << "one texture set only";

    // This pool has neither colours nor texture sets, so those setters have no array to write and
    // refuse, while positions are there in every pool.
    NiScreenElementsDataPtr plain = new NiScreenElementsData(false, false, 0, 1, 1, 4, 1, 2, 1);
    const int h = plain->Insert(4);
    EXPECT_FALSE(plain->SetColors(h, red));
    EXPECT_FALSE(plain->SetTextures(h, 0, 0, 0, 1, 1));
    EXPECT_TRUE(plain->SetRectangle(h, 0, 0, 1, 1));
}

TEST_F(NiScreenElementsTest, GrowingKeepsEveryArraysContent)
{
    // Normals, colours and one texture set are all present, with room for one quad only, so the
    // second insert has to move every kind of array.
    NiScreenElementsDataPtr d = new NiScreenElementsData(true, true, 1, 1, 1, 4, 4, 2, 2);
    const int first = d->Insert(4);
    ASSERT_TRUE(d->SetRectangle(first, 1, 2, 3, 4));
    ASSERT_TRUE(d->SetColors(first, NiColorA(0.5f, 0.5f, 0.5f, 1)));
    ASSERT_TRUE(d->SetTextures(first, 0, 0, 0, 1, 1));
    const int second = d->Insert(4);
    ASSERT_EQ(second, 1);
    // 8 vertices in 4, step 4: 4 + 4 x (trunc(0.5 + 1) + 1) = 12.
    EXPECT_EQ(d->GetVertexCapacity(), 12);
    EXPECT_EQ(d->GetVertices()[2], NiPoint3(4, 6, 0));
    EXPECT_EQ(d->GetColors()[3], NiColorA(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(d->GetColors()[4], NiColorA(0, 0, 0, 0));
    EXPECT_EQ(d->GetTextureSet(0)[2], NiPoint2(1, 1));
    // The loop covers the capacity of 12, not the 8 vertices in use, so the spare slots must get
    // the normal as well.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(d->GetNormals()[i], NiPoint3(0, 0, -1)) << i;
    EXPECT_TRUE(d->SetRectangle(second, 5, 5, 1, 1));
    // The 4 spare vertices must be left out: if they lie at the origin, counting them would move
    // the centre from (3.5, 4) to (3, 3).
    d->UpdateBound();
    EXPECT_FALSE(d->BoundNeedsUpdate());
    // The used positions span x 1..6 and y 2..6.
    EXPECT_EQ(d->GetBound().GetCenter(), NiPoint3(3.5f, 4, 0));
}

TEST_F(NiScreenElementsTest, TheLeafDrawsItsPoolAsATriangleList)
{
    NiScreenElementsDataPtr d = new NiScreenElementsData(false, false, 1, 1, 1, 4, 1, 2, 1);
    d->Insert(4);
    NiPointer<NiScreenElements> e = new NiScreenElements(d);
    EXPECT_EQ(e->GetGeometryType(), NiGeometry::GEOMETRY_TRIANGLES);
    NiPointer<RecordingRenderer> r = new RecordingRenderer();
    e->Draw(r);
    EXPECT_TRUE(r->m_kCalls.empty()) << "outside a frame nothing is drawn";
    r->Open();
    e->Draw(r);
    EXPECT_EQ(r->m_kCalls, (std::vector<std::string>{"shape"}));

    // The clone is a new leaf that points to the same pool, not to a copy of it.
    NiObjectPtr copy = e->Clone();
    auto* clone = NiDynamicCast<NiScreenElements>(copy.operator->());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetModelData(), d);
}

// A pool's positions and texture coordinates are only set by the setters;
// whatever was never set is written into the record and compared, so it
// must be a defined value (stale heap bytes could be a NaN that makes a
// pool unequal to its own reload), before and after growing.
TEST_F(NiScreenElementsTest, VerticesNeverSetAreAtTheOrigin)
{
    // Two texture sets are asked for so that the loop can check that growing fills the second one
    // too.
    NiScreenElementsDataPtr d = new NiScreenElementsData(false, false, 2, 1, 1, 4, 1, 2, 1);
    ASSERT_EQ(d->Insert(4), 0);
    ASSERT_EQ(d->Insert(4), 1) << "the second quad grows every array";
    ASSERT_GE(d->GetVertexCapacity(), 8);
    // Running to the capacity also covers the slot no polygon uses: the growth gives 4 + 1 x
    // (trunc(0.5 + 4 / 1) + 1) = 9 for 8 vertices.
    for (std::uint16_t set = 0; set < 2; ++set)
        for (int i = 0; i < d->GetVertexCapacity(); ++i)
        {
            EXPECT_EQ(d->GetVertices()[i], NiPoint3(0, 0, 0)) << i;
            EXPECT_EQ(d->GetTextureSet(set)[i], NiPoint2(0, 0)) << set << ' ' << i;
        }
}

TEST_F(NiScreenElementsTest, TheRecordKeepsThePoolAndRefusesOneThatDoesNotFit)
{
    // The loader has to be registered before the round trip, since the stream creates the object
    // from its type name.
    NiStream::RegisterLoader("NiScreenElementsData", &NiScreenElementsData::CreateObject);
    NiScreenElementsDataPtr d = new NiScreenElementsData(false, true, 1, 2, 1, 8, 2, 4, 2);
    ASSERT_EQ(d->Insert(4), 0);
    ASSERT_EQ(d->Insert(4), 1);
    // After this and one more insert, a single polygon is in use but handle entry 1 still holds 1.
    // The record has to carry that entry too, as is checked on the loaded pool.
    d->RemoveAll();
    ASSERT_EQ(d->Insert(4), 0);
    ASSERT_TRUE(d->SetRectangle(0, 1, 1, 2, 2));

    NiObjectPtr loaded = RoundTrip(d);
    auto* back = NiDynamicCast<NiScreenElementsData>(loaded.operator->());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(d->IsEqual(back));
    EXPECT_EQ(back->GetVertexCapacity(), 8);
    EXPECT_EQ(back->GetHandleEntry(1), 1);
    // The loaded pool fills its capacity without growing.
    EXPECT_EQ(back->Insert(4), 1);
    EXPECT_EQ(back->GetVertexCapacity(), 8);
    EXPECT_TRUE(back->SetColors(1, NiColorA(1, 1, 1, 1)));
    EXPECT_EQ(back->GetVertices()[2], NiPoint3(3, 3, 0));

    // Both pools now hold two quads, so the counts agree again; the second quad's colours were set
    // only in the loaded one.
    d->Insert(4);
    EXPECT_FALSE(d->IsEqual(back)) << "the records differ";

    // The record ends with the polygon growth, polygon count, vertex
    // capacity and growth, index capacity and growth (u16 each); a vertex
    // capacity below the vertices in use is refused. Files are saved
    // big-endian.
    std::vector<char> bytes = SaveToBytes(back);
    // The six u16 fields take 12 bytes and another 8 follow the record. The vertex capacity is the
    // third field, 4 bytes in.
    const std::size_t capacityAt = bytes.size() - 8 - 12 + 4;
    // High byte first, the capacity 8 reads 0, 8. The two checks make sure the offset is right
    // before the byte is changed.
    ASSERT_EQ(static_cast<std::uint8_t>(bytes[capacityAt]), 0);
    ASSERT_EQ(static_cast<std::uint8_t>(bytes[capacityAt + 1]), 8);
    // The pool has 8 vertices in use from its two quads, so a capacity of 2 cannot hold them.
    bytes[capacityAt + 1] = 2;
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, bytes));
}

} // namespace
