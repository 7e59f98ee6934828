// The radar: a blob for every point within range (the range is inclusive, z is ignored), blobs reused and the
// surplus destroyed, blob placement at a scaled offset on the radar, and the archetype's items.
#include <gtest/gtest.h>

#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/HudSystem/aHudSystem_Radar.h"
#include "tests/game/HudSystem/aHudSystem_ModelTestSupport.h"

namespace
{
using namespace hudmodeltest;
using Model = ModelElement<kElement, kRenderableInstance>;

// Tests hand a list of points to dataSet() and read back the pairs of blob instance and point that
// the radar keeps. The fixture fills the archetype's fields directly and activates a clone of the
// prototype, while the last test reads the same fields from a record instead. Background and blobs
// come from separate elements, so blob.made counts blobs alone and tells a reused instance from a
// new one, even after the radar has dropped it.
ktArray<kVectorF3> points(std::initializer_list<kVectorF3> list)
{
    ktArray<kVectorF3> out;
    for (const kVectorF3& p : list)
        out.add(p);
    return out;
}

class Radar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archetype.m_background = &background;
        archetype.m_blob = &blob;
        // The range is kept squared: 100 here means points up to 10 away.
        archetype.m_rangeSquared = 100.0f;
        archetype.m_screenScale = 5.0f;
        kString err;
        prototype = static_cast<aHudRadar*>(archetype.instantiateHudElement(record, err));
        ASSERT_NE(prototype, nullptr);
        radar = static_cast<aHudRadar*>(prototype->clone());
        radar->activate();
    }
    void TearDown() override
    {
        // The radar lets go of its models first, then the flush deletes them while the elements
        // they refer to are still alive.
        radar->deactivate();
        delete radar;
        delete prototype;
        db.flush();
    }

    kSceneDatabase db;
    Model background{db}, blob{db};
    aHudRadarArchetype archetype;
    kGameObjectRecord record;
    aHudRadar* prototype = nullptr;
    aHudRadar* radar = nullptr;
};

TEST_F(Radar, ThePointAtTheRangeIsShownAndZIsIgnored)
{
    // 36 + 64 = 100 is just within range, and 36 + 65.61 = 101.61 is outside. The third point has
    // 0 + 100 = 100 and would be far out if its z of 50 counted.
    radar->dataSet(points({kVectorF3(6, 8, 0), kVectorF3(6, 8.1f, 0), kVectorF3(0, 10, 50)}));
    ASSERT_EQ(radar->getBlobs().getCount(), 2);
    EXPECT_EQ(radar->getBlobs()[0].second, kVectorF3(6, 8, 0));
    // The point left out leaves no gap: the third point becomes the second blob and keeps its own
    // z.
    EXPECT_EQ(radar->getBlobs()[1].second, kVectorF3(0, 10, 50));
}

TEST_F(Radar, BlobsAreReusedAndTheSurplusDestroyed)
{
    radar->dataSet(points({kVectorF3(1, 0, 0), kVectorF3(2, 0, 0)}));
    ASSERT_EQ(blob.made.size(), 2u);
    // One point needs one blob, so the first instance is kept for it and the second is asked to
    // go. Both can still be inspected through blob.made, as nothing is flushed before TearDown().
    radar->dataSet(points({kVectorF3(3, 0, 0)}));
    EXPECT_EQ(blob.made.size(), 2u) << "no new model";
    ASSERT_EQ(radar->getBlobs().getCount(), 1);
    EXPECT_EQ(radar->getBlobs()[0].first, blob.made[0]);
    EXPECT_NE(blob.made[1]->getRequests() & kInstance::REQUEST_DESTROY, 0u);
    radar->dataSet(points({}));
    EXPECT_EQ(radar->getBlobs().getCount(), 0);
    EXPECT_NE(blob.made[0]->getRequests() & kInstance::REQUEST_DESTROY, 0u);
}

TEST_F(Radar, ABlobSitsAtAScaledOffsetOnTheRadar)
{
    const kTransform at{kVectorF3(1, 0, 2), 1.0f, kQuatF4(0, 0, 0, 1)};
    radar->setTransform(at);
    // At radar scale 1 the expected offsets are 0.6 per unit: 10 along x gives 6, and 5 along y
    // gives 3 along the HUD's z. These are added to the radar's own position (1, 0, 2).
    radar->dataSet(points({kVectorF3(10, 0, 0), kVectorF3(0, 5, 0)}));
    const kTransform& right = radar->getBlobs()[0].first->getPendingTransform();
    EXPECT_FLOAT_EQ(right.getTranslate().x, 1.0f + 6.0f);
    EXPECT_FLOAT_EQ(right.getTranslate().z, 2.0f);
    EXPECT_FLOAT_EQ(right.getScale(), 0.6f);
    const kTransform& up = radar->getBlobs()[1].first->getPendingTransform();
    EXPECT_FLOAT_EQ(up.getTranslate().x, 1.0f);
    EXPECT_FLOAT_EQ(up.getTranslate().z, 2.0f + 3.0f) << "the point's y is the HUD's z";

    // No new points are given, so the blobs already there must follow the radar. At scale 2 the
    // background becomes 2 * 0.6 = 1.2, and the first blob lies at 0 + 10 * 0.6 * 2 = 12.
    const kTransform moved{kVectorF3(0, 0, 0), 2.0f, kQuatF4(0, 0, 0, 1)};
    radar->onUpdateTransform(moved);
    EXPECT_FLOAT_EQ(radar->getBackground()->getPendingTransform().getScale(), 1.2f);
    EXPECT_FLOAT_EQ(radar->getBlobs()[0].first->getPendingTransform().getTranslate().x, 12.0f);
}

TEST_F(Radar, HidingReachesTheBackgroundAndEveryBlob)
{
    radar->dataSet(points({kVectorF3(1, 0, 0)}));
    radar->onHide(true);
    EXPECT_FALSE(shown(radar->getBackground()));
    EXPECT_FALSE(shown(radar->getBlobs()[0].first));
    radar->onHide(false);
    EXPECT_TRUE(shown(radar->getBackground()));
    EXPECT_TRUE(shown(radar->getBlobs()[0].first));
}

TEST(RadarArchetype, ItemsAreReadInOrderAndTheFirstFailureStops)
{
    kSceneDatabase db;
    Model back(db), dot(db);
    ItemRecord record;
    setDriverItems(record);
    // The casts make set() deduce kElement* as the value type instead of a pointer to the test's
    // own class.
    record.set("background", static_cast<kElement*>(&back)).set("blob", static_cast<kElement*>(&dot));
    record.set("rangeSquared", 400.0f);
    kString err;
    // screenScale alone is absent, so the error naming it also shows that the items set above were
    // accepted.
    aHudRadarArchetype missing;
    EXPECT_FALSE(missing.initialise(record, err));
    EXPECT_STREQ(err.c_str(), "Could not get item: screenScale");

    record.set("screenScale", 2.0f);
    aHudRadarArchetype read;
    err = "";
    EXPECT_TRUE(read.initialise(record, err)) << err.c_str();
    EXPECT_EQ(read.m_blob, &dot);
    EXPECT_FLOAT_EQ(read.m_rangeSquared, 400.0f);
}
} // namespace
