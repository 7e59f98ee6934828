// Accumulators: classification of blended geometry, the back-to-front order,
// the sort keys, the quicksort against the standard sort, and the reuse of
// the sort arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "NiMain_RenderTestObjects.h"
#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_Accumulator.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_VisibleArray.h"

namespace
{

// Runs the accumulators over small scenes with hand-picked depths and compares the order in which
// a recording renderer receives the geometry. Add puts an object in both the root node and the
// geometry list, Fill updates the scene and copies that list into a visible array, and Run takes
// the array through start, register and finish. The sort tests stop after registering and call
// Sort themselves, so that they can read the sorted items and depths before the pass is finished.
// The scene references are dropped before the base fixture shuts down and looks for blocks never
// given back.
class NiAccumulators : public NiStartup
{
protected:
    void SetUp() override
    {
        // The base fixture starts the library with the recording allocator, so it has to run
        // before the first scene object is created.
        NiStartup::SetUp();
        renderer = new RecordingRenderer();
        camera = new NiCamera();
        root = new NiNode(0);
    }
    void TearDown() override
    {
        // These members still hold scene objects, and the base TearDown expects no live blocks.
        // Leaving the release to the fixture's destructor would be too late, because that runs
        // after the check.
        geometry.clear();
        root = nullptr;
        camera = nullptr;
        renderer = nullptr;
        NiStartup::TearDown();
    }

    // A geometry at depth d along the camera's view (+x), with alpha flags.
    TestGeometry* Add(float depth, std::uint16_t alphaFlags, float radius = 0.5f)
    {
        // The local smart pointer owns the object until the root and the geometry list hold it.
        // The raw pointer handed back stays valid as long as one of those two keeps its reference.
        NiPointer<TestGeometry> g = new TestGeometry(NiPoint3(0, 0, 0), radius);
        g->SetTranslate(NiPoint3(depth, 0, 0));
        auto* alpha = new NiAlphaProperty();
        alpha->SetFlags(alphaFlags);
        g->AttachProperty(alpha);
        root->AttachChild(g);
        geometry.push_back(g);
        return g;
    }
    // Gathers states and bounds and fills the array in attach order.
    void Fill(NiVisibleArray& array)
    {
        // The update turns translations into the world bounds that depths are measured from, so it
        // must come before the array is used.
        root->Update(0.0f);
        root->UpdateProperties();
        for (auto& g : geometry)
            array.Add(g);
    }
    std::vector<NiGeometry*> Run(NiAccumulator& accumulator)
    {
        NiVisibleArray array(4, 4);
        Fill(array);
        // The renderer's list carries over from one pass to the next. Clearing it makes the result
        // cover this pass alone, so a test can call Run several times.
        renderer->m_kDrawn.clear();
        accumulator.StartAccumulating(camera);
        accumulator.RegisterObjectArray(array);
        accumulator.FinishAccumulating();
        return renderer->m_kDrawn;
    }

    // OPAQUE and BLENDED differ in the lowest bit alone, and NO_SORT is BLENDED with 0x2000 added.
    static constexpr std::uint16_t OPAQUE = 0x00EC;
    static constexpr std::uint16_t BLENDED = 0x00ED;
    static constexpr std::uint16_t NO_SORT = 0x20ED;

    NiPointer<RecordingRenderer> renderer;
    NiPointer<NiCamera> camera;
    NiNodePtr root;
    std::vector<NiPointer<TestGeometry>> geometry;
};

TEST_F(NiAccumulators, BlendedGeometryIsDrawnFarToNearAfterTheOpaque)
{
    TestGeometry* b5 = Add(5, BLENDED);
    TestGeometry* o = Add(7, OPAQUE);
    TestGeometry* b1 = Add(1, BLENDED);
    TestGeometry* b3 = Add(3, BLENDED);
    NiAlphaAccumulator accumulator;
    EXPECT_EQ(Run(accumulator), (std::vector<NiGeometry*>{o, b5, b3, b1}));
    EXPECT_EQ(accumulator.GetQueueLength(), 0u);
    EXPECT_EQ(accumulator.GetCamera(), nullptr);

    // The back-to-front accumulator sorts everything.
    NiBackToFrontAccumulator all;
    // The list matches the one above for a different reason: the opaque object takes part in the
    // sort here, and its depth of 7 happens to be the farthest of 7, 5, 3 and 1.
    EXPECT_EQ(Run(all), (std::vector<NiGeometry*>{o, b5, b3, b1}));
}

TEST_F(NiAccumulators, HintsAndSortingDisabledDrawAtOnce)
{
    TestGeometry* far = Add(9, BLENDED);
    TestGeometry* hinted = Add(2, NO_SORT);
    TestGeometry* unsorted = Add(1, BLENDED);
    unsorted->SetFlags(static_cast<std::uint16_t>(unsorted->GetFlags() | NiAVObject::SORTING_DISABLED_MASK));
    NiAlphaAccumulator accumulator;
    // The hinted and the unsorted object skip the queue and come out in array order during
    // registration. The one at depth 9 waits for the finish and so comes last, although it was
    // attached first.
    EXPECT_EQ(Run(accumulator), (std::vector<NiGeometry*>{hinted, unsorted, far}));
    accumulator.SetObserveNoSortHint(false);
    // With the hint ignored, the hinted object joins the queue and sorts by depth, 9 before 2. The
    // flag on the object itself still counts, so the unsorted one is drawn first.
    EXPECT_EQ(Run(accumulator), (std::vector<NiGeometry*>{unsorted, far, hinted}));
}

TEST_F(NiAccumulators, TheClosestPointKeyUsesTheRadius)
{
    TestGeometry* big = Add(10, BLENDED, 8.0f);   // key 2
    TestGeometry* small = Add(5, BLENDED, 1.0f);  // key 4
    NiAlphaAccumulator accumulator;
    // By centre the depths are 10 and 5, so the big one is farther. By closest point they are 10 -
    // 8 = 2 and 5 - 1 = 4, which reverses the order below.
    EXPECT_EQ(Run(accumulator), (std::vector<NiGeometry*>{big, small}));
    accumulator.SetSortByClosestPoint(true);
    EXPECT_EQ(Run(accumulator), (std::vector<NiGeometry*>{small, big}));
    NiPointer<NiObject> clone = accumulator.Clone();
    auto* copy = NiDynamicCast<NiAlphaAccumulator>(clone.operator->());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetSortByClosestPoint());
    EXPECT_TRUE(copy->GetObserveNoSortHint());
    EXPECT_EQ(copy->GetCapacity(), 0) << "arrays are not cloned";
}

TEST_F(NiAccumulators, TheSortArraysOnlyGrow)
{
    NiBackToFrontAccumulator accumulator;
    for (int i = 0; i < 4; ++i)
        Add(static_cast<float>(i), BLENDED);
    Run(accumulator);
    EXPECT_EQ(accumulator.GetCapacity(), 4);
    for (int i = 0; i < 6; ++i)
        Add(static_cast<float>(10 + i), BLENDED);
    Run(accumulator);
    EXPECT_EQ(accumulator.GetCapacity(), 10);
    // This drops the fixture's references alone. The root still holds the other six objects, but
    // Fill reads the list, so four are registered and the capacity stays at 10.
    geometry.resize(4);
    EXPECT_EQ(Run(accumulator).size(), 4u);
    EXPECT_EQ(accumulator.GetCapacity(), 10);
}

TEST_F(NiAccumulators, WithoutARendererFinishingKeepsTheQueue)
{
    Add(1, BLENDED);
    Add(2, BLENDED);
    NiVisibleArray array(4, 4);
    Fill(array);
    NiAlphaAccumulator accumulator;
    // Finishing needs a renderer to draw with. Without one the two queued objects and the camera
    // must survive, so that the second finish below can still draw them.
    NiRenderer::ms_pkRenderer = nullptr;
    accumulator.StartAccumulating(camera);
    accumulator.RegisterObjectArray(array);
    accumulator.FinishAccumulating();
    EXPECT_EQ(accumulator.GetQueueLength(), 2u);
    EXPECT_EQ(accumulator.GetCamera(), camera);
    NiRenderer::ms_pkRenderer = renderer;
    accumulator.FinishAccumulating();
    EXPECT_EQ(renderer->m_kDrawn.size(), 2u);
    EXPECT_EQ(accumulator.GetQueueLength(), 0u);
}

// The quicksort against the standard sort over keys with many repeats,
// sorted and reversed runs and non-finite values; a key that is not a
// number counts as farthest.
TEST_F(NiAccumulators, TheQuicksortAgreesWithTheStandardSort)
{
    // A fixed seed gives the same keys on every run with a given standard library.
    std::mt19937 random(7);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<float>> fixed = {
        {2, 2, 1}, {1}, {3, 2, 1, 0}, {0, 1, 2, 3}, {5, 5, 5, 5, 5}, {nan, 1, -inf, inf, nan, 0},
    };
    std::vector<std::vector<float>> cases = fixed;
    for (int n : {17, 64, 333})
    {
        std::vector<float> keys(static_cast<std::size_t>(n));
        // The range has far fewer values than there are keys, which forces repeats: 17 keys draw
        // from 0 to 4, and 333 keys from 0 to 83.
        std::uniform_int_distribution<int> pick(0, n / 4);
        for (float& k : keys)
            k = static_cast<float>(pick(random));
        cases.push_back(keys);
    }
    for (const auto& keys : cases)
    {
        SCOPED_TRACE(keys.size());
        geometry.clear();
        root = new NiNode(0);
        for (float k : keys)
            Add(std::isnan(k) ? 0.0f : k, BLENDED);
        NiVisibleArray array(4, 4);
        Fill(array);
        // Keys set directly on the world bounds (the translations above
        // cannot carry NaN through the update).
        for (std::size_t i = 0; i < keys.size(); ++i)
            geometry[i]->SetWorldBound(NiBound(NiPoint3(keys[i], 0, 0), 0.5f));
        NiBackToFrontAccumulator accumulator;
        accumulator.StartAccumulating(camera);
        accumulator.RegisterObjectArray(array);
        accumulator.Sort();
        std::vector<float> expected;
        // NaN has no place in the strict ordering that the standard sort requires, so it is
        // replaced by infinity first. The last fixed case becomes -inf, 0, 1, inf, inf, inf.
        for (float k : keys)
            expected.push_back(std::isnan(k) ? inf : k);
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(accumulator.GetItemCount(), static_cast<int>(keys.size()));
        for (int i = 0; i < accumulator.GetItemCount(); ++i)
        {
            EXPECT_EQ(accumulator.GetDepth(i), expected[static_cast<std::size_t>(i)]) << i;
            // The camera sits at the origin looking along +x, so the centre's x is the depth.
            // Comparing it with the stored depth catches a sort that swaps depths without swapping
            // the items.
            const float own = accumulator.GetItem(i)->GetWorldBound().GetCenter().x;
            EXPECT_EQ(std::isnan(own) ? inf : own, accumulator.GetDepth(i)) << "items move with their depths";
        }
        accumulator.FinishAccumulating();
    }
}

// Equal keys keep the order the partitioning leaves them in (no stable
// finish): worked through by hand from the partitioning, each range
// split at the median of its first, middle and last keys.
TEST_F(NiAccumulators, EqualDepthsSortInThePartitioningsOrder)
{
    // These results pin the exact swaps, so replacing the sort by another correct one can fail
    // here. In the first case object 2 has the smallest key, and 1 precedes 0 although 0 was
    // registered first.
    const struct
    {
        std::vector<float> keys; // of objects 0, 1, 2 ...
        std::vector<int> sorted; // the objects, nearest first
    } cases[] = {
        {{2, 2, 1}, {2, 1, 0}},
        {{1, 1}, {1, 0}},
        {{3, 3, 3}, {1, 2, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys.size());
        geometry.clear();
        root = new NiNode(0);
        for (float k : c.keys)
            Add(k, BLENDED);
        NiVisibleArray array(4, 4);
        Fill(array);
        NiBackToFrontAccumulator accumulator;
        accumulator.StartAccumulating(camera);
        accumulator.RegisterObjectArray(array);
        accumulator.Sort();
        std::vector<int> order;
        // Items are turned back into their attach indices by pointer, since equal depths cannot
        // tell them apart.
        for (int i = 0; i < accumulator.GetItemCount(); ++i)
            for (std::size_t g = 0; g < geometry.size(); ++g)
                if (accumulator.GetItem(i) == geometry[g])
                    order.push_back(static_cast<int>(g));
        EXPECT_EQ(order, c.sorted);
        accumulator.FinishAccumulating();
    }
}

} // namespace
