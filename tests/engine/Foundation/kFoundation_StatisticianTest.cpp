/*
 * Checks the performance statistics: counts stored and read under token names, the text behind the
 * predefined names, and the frame time worked out from two counters. Each test runs against its
 * own kStatistician, created before the test body and destroyed after it. The bodies reach that
 * instance through getRef(), so creation has to come first.
 */
#include <gtest/gtest.h>

#include "engine/Foundation/kFoundation_Statistician.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "platform/Time/plTime_Clock.h"

namespace
{
class Statistician : public ::testing::Test
{
protected:
    // A failed assertion here makes GoogleTest skip the test body, so getRef() is not called
    // without an instance.
    void SetUp() override { ASSERT_TRUE(kStatistician::create(*kMemorySystem::get().getDefaultHeap(), 16)); }
    void TearDown() override { kStatistician::destroy(); }
};

TEST_F(Statistician, CountsAreReadByName)
{
    kStatistician& stats = kStatistician::getRef();
    EXPECT_EQ(stats.getPerformanceStatCount(kStatistician::RENDERED_OBJECTS), 0);
    // Reading a name that has no count yet gives 0, the same answer as a count of zero.
    EXPECT_EQ(stats.getPerformanceStatCount(kToken("Never Recorded")), 0);

    ASSERT_TRUE(stats.setPerformanceStatCount(kStatistician::RENDERED_OBJECTS, 120));
    ASSERT_TRUE(stats.setPerformanceStatCount(kStatistician::ACTIVE_CHANNELS, -3));
    // A second write replaces the first: 120 followed by 95 reads back as 95, not 215.
    ASSERT_TRUE(stats.setPerformanceStatCount(kStatistician::RENDERED_OBJECTS, 95));
    // The profiler asks by text: the same name is the same token.
    EXPECT_EQ(stats.getPerformanceStatCount(kToken("Rendered Objects")), 95);
    EXPECT_EQ(stats.getPerformanceStatCount(kStatistician::ACTIVE_CHANNELS), -3);
    EXPECT_EQ(stats.getPerformanceStatCount(kStatistician::TOTAL_CHANNELS), 0);
}

TEST_F(Statistician, StatisticNames)
{
    const struct
    {
        const kToken& token;
        const char* name;
    } names[] = {
        {kStatistician::SKINNED_VERTICES, "Skinned Vertices"},
        {kStatistician::SKINNED_TRIANGLES, "Skinned Triangles"},
        {kStatistician::NORMAL_VERTICES, "Normal Vertices"},
        {kStatistician::NORMAL_TRIANGLES, "Normal Triangles"},
        {kStatistician::RENDERED_OBJECTS, "Rendered Objects"},
        {kStatistician::BATCHED_OBJECTS, "Batched Objects"},
        {kStatistician::ACTIVE_CHANNELS, "Active Channels"},
        {kStatistician::TOTAL_CHANNELS, "Total Channels"},
        {kStatistician::ACTIVE_STREAMS, "Active Streams"},
        {kStatistician::TOTAL_STREAMS, "Total Streams"},
        {kStatistician::SHADOW_UPDATED_FACES, "Updated Faces"},
        {kStatistician::SHADOW_SORTED_FACES, "Sorted Faces"},
        {kStatistician::SHADOW_ACTIVE_FACES, "Active Faces"},
        {kStatistician::SHADOWING_INSTANCES, "Shadowing Instances"},
        {kStatistician::SHADOWING_TESTED, "Shadowing Tested"},
        {kStatistician::OCCLUSION_CULL_TESTED_COUNT, "Occlusion Cull Tested"},
        {kStatistician::OCCLUSION_CULLED_COUNT, "Occlusion Culled"},
    };
    // Tokens are case-sensitive, so each text has to match to the letter.
    for (const auto& n : names)
        EXPECT_TRUE(n.token == kToken(n.name)) << n.name;
}

TEST_F(Statistician, FrameTimeWithoutSwap)
{
    const std::uint64_t start = kTimer::toCounter(2.0);
    // A tick is 1024 counter units, so the extra 1023 units fall short of one more tick and must
    // not show in the result, which stays at a 250th of a second.
    kStatistician::getRef().setFrameCounters(start, start + kTimer::toCounter(0.004) + 1023);
    EXPECT_DOUBLE_EQ(kStatistician::getRef().getFrameTimeWithoutSwap(),
                     static_cast<double>(pl::TIME_BASE_TICKS_PER_SECOND / 250) /
                         static_cast<double>(pl::TIME_BASE_TICKS_PER_SECOND));
}
} // namespace
