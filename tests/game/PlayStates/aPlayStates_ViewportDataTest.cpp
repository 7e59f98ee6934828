/*
 * Checks how a screen is divided into viewports and how a camera is fitted to one of them. A
 * layout is a list of split nodes, each a fraction and a flag value, from which the viewport
 * rectangles are worked out as parts of a screen running from 0 to 1. The tests build layouts with
 * aViewportUtility or splitViewport, then compare the raw nodes and the rectangles through two
 * helpers. Flag 1 goes with stacked halves and 2 with halves side by side.
 */
#include <gtest/gtest.h>

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "game/PlayStates/aPlayStates_ViewportData.h"
#include "game/PlayStates/aPlayStates_ViewportUtility.h"

namespace
{
struct tRect
{
    float left, top, right, bottom;
};

void expectNodes(const aViewportData& data, std::initializer_list<aViewportData::tNode> nodes)
{
    // The count is asserted first so that the loop cannot index past the nodes. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(data.getNodes().getCount(), static_cast<std::int32_t>(nodes.size()));
    std::int32_t i = 0;
    for (const auto& n : nodes)
    {
        EXPECT_EQ(data.getNodes()[i].first, n.first) << "node " << i;
        EXPECT_EQ(data.getNodes()[i].second, n.second) << "node " << i;
        ++i;
    }
}

// Compares the listed viewports in index order but not their number, so a test that cares about
// the count checks it separately.
void expectRects(const aViewportData& data, std::initializer_list<tRect> rects)
{
    std::int32_t i = 0;
    for (const auto& r : rects)
    {
        // No edge of a real viewport is -1, so an output left unwritten shows up as a mismatch.
        float l = -1, t = -1, rr = -1, b = -1;
        data.getViewportDimentions(i, l, t, rr, b);
        EXPECT_EQ(l, r.left) << "viewport " << i;
        EXPECT_EQ(t, r.top) << "viewport " << i;
        EXPECT_EQ(rr, r.right) << "viewport " << i;
        EXPECT_EQ(b, r.bottom) << "viewport " << i;
        ++i;
    }
}
} // namespace

TEST(ViewportData, EmptyLayoutIsOneFullScreenViewport)
{
    aViewportData data;
    EXPECT_EQ(data.getViewportCount(), 1);
    expectRects(data, {{0, 0, 1, 1}});
    // Both outputs start with values other than the expected ones, which proves that the call
    // writes them: an unsplit screen has no parent, given as -1 and false.
    std::int32_t split = 7;
    bool first = true;
    data.getViewportParentSplitIndex(0, split, first);
    EXPECT_EQ(split, -1);
    EXPECT_FALSE(first);
}

TEST(ViewportData, StandardLayouts)
{
    aViewportData data;
    aViewportUtility::makeDoubleHorizontalViewport(data);
    expectNodes(data, {{0.5f, 1}});
    expectRects(data, {{0, 0, 1, 0.5f}, {0, 0.5f, 1, 1}});

    // The same object is reused on purpose: each make call must replace the earlier layout and not
    // add to it.
    aViewportUtility::makeDoubleVerticalViewport(data);
    expectNodes(data, {{0.5f, 2}});
    expectRects(data, {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}});

    aViewportUtility::makeQuadViewport(data);
    // Both halves of the stacked root are split again, which turns its flag from 1 into 13; the
    // two side-by-side splits follow it. Viewports count row by row, top left first.
    expectNodes(data, {{0.5f, 13}, {0.5f, 2}, {0.5f, 2}});
    EXPECT_EQ(aViewportUtility::getViewportCount(data), 4);
    expectRects(data, {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}});
    // A viewport the layout does not have reads as the whole screen.
    float l, t, r, b;
    data.getViewportDimentions(5, l, t, r, b);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(b, 1.0f);

    aViewportUtility::makeSingleViewport(data);
    EXPECT_EQ(data.getViewportCount(), 1);
    EXPECT_TRUE(data.getNodes().isEmpty());
}

TEST(ViewportData, SplittingTheSecondChildOfTheStackedPair)
{
    aViewportData data;
    aViewportUtility::makeDoubleHorizontalViewport(data);
    // False asks for a split side by side. The fraction applies to the viewport being split: the
    // lower half is cut at x = 0.25, and its top edge stays at 0.5. The root's flag grows from 1
    // to 9 because its second child is now a split.
    data.splitViewport(1, 0.25f, false);
    expectNodes(data, {{0.5f, 9}, {0.25f, 2}});
    expectRects(data, {{0, 0, 1, 0.5f}, {0, 0.5f, 0.25f, 1}, {0.25f, 0.5f, 1, 1}});
    std::int32_t split = -1;
    bool first = true;
    // Viewport 2 is the right part of the new split, hence node 1 and not the first child.
    data.getViewportParentSplitIndex(2, split, first);
    EXPECT_EQ(split, 1);
    EXPECT_FALSE(first);
}

TEST(ViewportData, SplittingAMissingViewportChangesNothing)
{
    // Below the range, one past the last viewport, and far beyond it.
    for (std::int32_t viewport : {-1, 2, 9})
    {
        aViewportData data;
        aViewportUtility::makeDoubleHorizontalViewport(data);
        data.splitViewport(viewport, 0.3f, true);
        expectNodes(data, {{0.5f, 1}});
    }
    aViewportData empty;
    // An empty layout still has viewport 0, so 1 is the first missing index.
    empty.splitViewport(1, 0.5f, true);
    EXPECT_EQ(empty.getViewportCount(), 1);
}

TEST(ViewportData, DoubleLayoutTestsCompareExactly)
{
    aViewportData data;
    // A side-by-side split that misses one half by 0.0001 must not pass as the standard layout.
    data.splitViewport(0, 0.4999f, false);
    EXPECT_FALSE(aViewportUtility::isDoubleVerticalViewport(data));
    aViewportUtility::makeQuadViewport(data);
    EXPECT_FALSE(aViewportUtility::isDoubleVerticalViewport(data));
    EXPECT_FALSE(aViewportUtility::isDoubleHorizontalViewport(data));
    aViewportUtility::makeDoubleVerticalViewport(data);
    EXPECT_TRUE(aViewportUtility::isDoubleVerticalViewport(data));
    EXPECT_FALSE(aViewportUtility::isDoubleHorizontalViewport(data));
    aViewportUtility::makeDoubleHorizontalViewport(data);
    EXPECT_TRUE(aViewportUtility::isDoubleHorizontalViewport(data));
}

TEST(ViewportData, CameraParametersFitTheViewport)
{
    struct tCase
    {
        void (*make)(aViewportData&);
        float aspect, inverse, fov;
        tRect rect;
    };
    // The inputs are aspect 1.3333334 and field of view 1. Half the height doubles the aspect to
    // 2.6666667; half the width halves it to 0.6666667, and the field of view becomes 1 / 0.5 = 2.
    const tCase cases[] = {
        // Top half of a 4:3 screen: wider, the field of view stays.
        {aViewportUtility::makeDoubleHorizontalViewport, 2.6666667f, 0.375f, 1.0f, {0, 0, 1, 0.5f}},
        // Left half: narrower, the field of view doubles.
        {aViewportUtility::makeDoubleVerticalViewport, 0.6666667f, 1.5f, 2.0f, {0, 0, 0.5f, 1}},
    };
    for (const auto& c : cases)
    {
        aViewportData data;
        c.make(data);
        kCameraParams params;
        aViewportUtility::getViewportData(data, 0, params, 0.1f, 0.9f, 1.3333334f, 1.0f);
        // Computed values get GoogleTest's small float tolerance, while the rectangle and the
        // depth range are compared exactly.
        EXPECT_FLOAT_EQ(params.m_aspect, c.aspect);
        EXPECT_FLOAT_EQ(params.m_inverseAspect, c.inverse);
        EXPECT_FLOAT_EQ(params.m_fieldOfView, c.fov);
        EXPECT_EQ(params.m_viewport.getLeft(), c.rect.left);
        EXPECT_EQ(params.m_viewport.getTop(), c.rect.top);
        EXPECT_EQ(params.m_viewport.getRight(), c.rect.right);
        EXPECT_EQ(params.m_viewport.getBottom(), c.rect.bottom);
        EXPECT_EQ(params.m_viewport.getMinZ(), 0.1f);
        EXPECT_EQ(params.m_viewport.getMaxZ(), 0.9f);
    }
}
