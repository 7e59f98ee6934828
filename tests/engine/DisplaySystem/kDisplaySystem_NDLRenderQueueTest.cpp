// The render queue: opaque geometry grouped by base texture in bucket order,
// blended geometry back to front by alpha layer then depth, and node blocks
// made once and reused.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLRenderQueue.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

using dstest::RendererFixture;
using QueueTest = RendererFixture;

std::vector<const kNDLGeometry*> PopOpaque(kNDLRenderQueue& q)
{
    std::vector<const kNDLGeometry*> out;
    q.reset();
    kNDLGeometry* g = nullptr;
    while (q.texturePop(g))
        out.push_back(g);
    return out;
}

std::vector<const kNDLGeometry*> PopAlpha(kNDLRenderQueue& q)
{
    std::vector<const kNDLGeometry*> out;
    q.reset();
    kNDLGeometry* g = nullptr;
    while (q.alphaPop(g))
        out.push_back(g);
    return out;
}

TEST_F(QueueTest, OpaqueGroupsComeOutHeadFirstThenNewestToOldest)
{
    kNDLRenderQueue q;
    NiTexture* t = newTexture();
    kNDLGeometry& a = newGeometry(t);
    kNDLGeometry& b = newGeometry(t);
    kNDLGeometry& c = newGeometry(t);
    kNDLGeometry& d = newGeometry(t);
    for (kNDLGeometry* g : {&a, &b, &c, &d})
        q.push(*g);
    EXPECT_EQ(PopOpaque(q), (std::vector<const kNDLGeometry*>{&a, &d, &c, &b}));
    EXPECT_TRUE(PopAlpha(q).empty());
    // Reading again gives the same order; after the end it stays at the end.
    EXPECT_EQ(PopOpaque(q).size(), 4u);
    kNDLGeometry* g = nullptr;
    EXPECT_FALSE(q.texturePop(g));
    EXPECT_FALSE(q.texturePop(g));
}

TEST_F(QueueTest, BucketsInOrderKeyZeroFirstAndCollidingKeysNewestGroupFirst)
{
    // Among 1010 textures two keys fall into the same bucket.
    std::map<std::uint32_t, NiTexture*> byBucket;
    NiTexture* first = nullptr;
    NiTexture* second = nullptr;
    for (int i = 0; i < 1010 && !second; ++i)
    {
        NiTexture* t = newTexture();
        const std::uint32_t key = kNDLRenderQueue::keyOfTexture(t);
        auto [it, added] = byBucket.emplace(key % 1009u, t);
        if (!added)
        {
            first = it->second;
            second = t;
        }
    }
    ASSERT_NE(second, nullptr);

    kNDLRenderQueue q;
    // The first group gains a member, loses the front of the bucket to a
    // second group, then both gain members.
    kNDLGeometry& x1 = newGeometry(first);
    kNDLGeometry& x2 = newGeometry(first);
    kNDLGeometry& y1 = newGeometry(second);
    kNDLGeometry& x3 = newGeometry(first);
    kNDLGeometry& y2 = newGeometry(second);
    kNDLGeometry& bare = newGeometry(nullptr);
    // Blended but not sorted: stays with the opaque geometry.
    kNDLGeometry& unsorted = newGeometry(nullptr, true, true);
    for (kNDLGeometry* g : {&x1, &x2, &y1, &x3, &y2, &bare, &unsorted})
        q.push(*g);
    EXPECT_EQ(kNDLRenderQueue::keyOf(bare), 0u);
    const std::vector<const kNDLGeometry*> order = PopOpaque(q);
    ASSERT_EQ(order.size(), 7u);
    // Bucket 0 (no base map) is read first, unless the two textures share it.
    const std::uint32_t bucket = kNDLRenderQueue::keyOf(x1) % 1009u;
    const std::vector<const kNDLGeometry*> collided{&y1, &y2, &x1, &x3, &x2};
    const std::vector<const kNDLGeometry*> bucket0{&bare, &unsorted};
    std::vector<const kNDLGeometry*> expected;
    if (bucket == 0)
        expected = {&bare, &unsorted, &y1, &y2, &x1, &x3, &x2}; // key 0 is the newest group
    else
    {
        expected = bucket0;
        expected.insert(expected.end(), collided.begin(), collided.end());
    }
    EXPECT_EQ(order, expected);
}

TEST_F(QueueTest, OpaqueOrderFollowsWhenTexturesWereMadeNotWhereTheyLie)
{
    // The opaque order decides which of two surfaces at one depth shows, so
    // it must be the same in every run of a session: where the host put a
    // texture changes from run to run, the order textures were made in
    // does not. Textures made one after another come out in that order
    // (their keys differ by one, so they share no bucket), whatever their
    // addresses and in whatever order they were queued; a texture's
    // geometries stay together.
    NiTexture* made[8] = {};
    for (;;)
    {
        for (NiTexture*& t : made)
            t = newTexture();
        // Keys past the last bucket wrap round to the first: try again.
        if (kNDLRenderQueue::keyOfTexture(made[0]) % 1009u < kNDLRenderQueue::keyOfTexture(made[7]) % 1009u)
            break;
    }
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(kNDLRenderQueue::keyOfTexture(made[i]), kNDLRenderQueue::keyOfTexture(made[i - 1]) + 1u);
    EXPECT_EQ(kNDLRenderQueue::keyOfTexture(nullptr), 0u);

    kNDLRenderQueue q;
    std::vector<const kNDLGeometry*> expected;
    std::vector<kNDLGeometry*> queued;
    for (NiTexture* t : made)
    {
        kNDLGeometry& g = newGeometry(t);
        expected.push_back(&g);
        queued.push_back(&g);
    }
    kNDLGeometry& second = newGeometry(made[3]);
    expected.insert(expected.begin() + 4, &second);
    queued.push_back(&second);
    // Queued back to front, and the fourth texture's second geometry last.
    std::reverse(queued.begin(), queued.end() - 1);
    for (kNDLGeometry* g : queued)
        q.push(*g);
    EXPECT_EQ(PopOpaque(q), expected);
}

TEST_F(QueueTest, AlphaBackToFrontWithinALayerAndLayersInOrder)
{
    struct Row
    {
        float z;
        std::uint32_t layer;
    };
    // Looking along +z: larger z is farther.
    const Row rows[] = {{10, 0}, {5, 1}, {50, 0}, {100, 1}, {-20, 0}, {30, 2}};
    const int expectedOrder[] = {2, 0, 4, 3, 1, 5};
    kNDLRenderQueue q;
    std::vector<kNDLGeometry*> made;
    for (const Row& row : rows)
    {
        made.push_back(&newGeometry(newTexture(), true, false, row.z, row.layer));
        q.push(*made.back());
    }
    EXPECT_TRUE(PopOpaque(q).empty());
    q.sortAlpha(NiPoint3(0.0f, 0.0f, 1.0f));
    const std::vector<const kNDLGeometry*> order = PopAlpha(q);
    ASSERT_EQ(order.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(order[i], made[expectedOrder[i]]) << "position " << i;
}

TEST_F(QueueTest, AlphaSortOfManyEntriesIsDescendingByKeyAndKeepsEveryEntry)
{
    kNDLRenderQueue q;
    std::vector<kNDLGeometry*> made;
    std::uint32_t seed = 12345;
    // More than the first capacity of 512, with many equal depths.
    for (int i = 0; i < 1500; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const float z = static_cast<float>((seed >> 16) % 200) - 100.0f;
        made.push_back(&newGeometry(nullptr, true, false, z, (seed >> 8) % 3));
        q.push(*made.back());
    }
    EXPECT_EQ(q.getAlphaCount(), 1500);
    EXPECT_EQ(q.getAlphaCapacity(), 2048);
    const NiPoint3 view(0.0f, 0.6f, 0.8f);
    q.sortAlpha(view);
    const std::vector<const kNDLGeometry*> order = PopAlpha(q);
    ASSERT_EQ(order.size(), 1500u);
    auto key = [&](const kNDLGeometry* g)
    {
        const NiPoint3& p = g->getWorldTranslation();
        return view.x * p.x + view.y * p.y + view.z * p.z -
               1000000.0f * static_cast<float>(g->getAlphaLayer());
    };
    for (std::size_t i = 1; i < order.size(); ++i)
        ASSERT_GE(key(order[i - 1]), key(order[i])) << "position " << i;
    std::vector<const kNDLGeometry*> sortedOut(order), sortedIn(made.begin(), made.end());
    std::sort(sortedOut.begin(), sortedOut.end());
    std::sort(sortedIn.begin(), sortedIn.end());
    EXPECT_EQ(sortedOut, sortedIn);

    // One entry: its key is made and the sort has nothing to do; none: nothing.
    kNDLRenderQueue one;
    one.push(*made[0]);
    one.sortAlpha(view);
    EXPECT_EQ(PopAlpha(one), (std::vector<const kNDLGeometry*>{made[0]}));
    kNDLRenderQueue none;
    none.sortAlpha(view);
    EXPECT_TRUE(PopAlpha(none).empty());
}

TEST_F(QueueTest, NodeBlocksDoubleAndAreReusedEveryView)
{
    kNDLRenderQueue q;
    NiTexture* t = newTexture();
    std::vector<kNDLGeometry*> made;
    for (int i = 0; i < 1537; ++i)
        made.push_back(&newGeometry(i % 2 ? t : nullptr));
    EXPECT_EQ(q.getBlockCount(), 0);
    for (int i = 0; i < 513; ++i)
        q.push(*made[i]);
    EXPECT_EQ(q.getBlockCount(), 2) << "512 nodes, then 1024";
    EXPECT_EQ(q.countFreeNodes(), 1023);
    EXPECT_EQ(PopOpaque(q).size(), 513u);
    q.empty();
    EXPECT_EQ(q.countFreeNodes(), 1536);
    EXPECT_TRUE(PopOpaque(q).empty());
    for (int i = 0; i < 1536; ++i)
        q.push(*made[i]);
    EXPECT_EQ(q.getBlockCount(), 2) << "the next view allocates nothing";
    q.push(*made[1536]);
    EXPECT_EQ(q.getBlockCount(), 3);
    EXPECT_EQ(PopOpaque(q).size(), 1537u);
    q.empty();
    EXPECT_EQ(q.countFreeNodes(), 512 + 1024 + 2048);

    q.flush();
    EXPECT_EQ(q.getBlockCount(), 0);
    EXPECT_EQ(q.countFreeNodes(), 0);
    q.push(*made[0]);
    EXPECT_EQ(q.getBlockCount(), 1);
    EXPECT_EQ(q.countFreeNodes(), 511) << "blocks start again at 512";
}

} // namespace
