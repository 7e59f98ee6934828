/*
 * Holds the latest count for each statistic in a map keyed by token, plus two raw counter values
 * that bracket a frame. Writers overwrite counts rather than add to them, and the frame's length
 * is worked out from the two counters each time it is asked for.
 */
#include "engine/Foundation/kFoundation_Statistician.h"

#include "engine/Foundation/kFoundation_Timer.h"

const kToken kStatistician::SKINNED_VERTICES(kStaticString("Skinned Vertices"));
const kToken kStatistician::SKINNED_TRIANGLES(kStaticString("Skinned Triangles"));
const kToken kStatistician::NORMAL_VERTICES(kStaticString("Normal Vertices"));
const kToken kStatistician::NORMAL_TRIANGLES(kStaticString("Normal Triangles"));
const kToken kStatistician::RENDERED_OBJECTS(kStaticString("Rendered Objects"));
const kToken kStatistician::BATCHED_OBJECTS(kStaticString("Batched Objects"));
const kToken kStatistician::ACTIVE_CHANNELS(kStaticString("Active Channels"));
const kToken kStatistician::TOTAL_CHANNELS(kStaticString("Total Channels"));
const kToken kStatistician::ACTIVE_STREAMS(kStaticString("Active Streams"));
const kToken kStatistician::TOTAL_STREAMS(kStaticString("Total Streams"));
// The text lacks the constant's SHADOW prefix.
const kToken kStatistician::SHADOW_UPDATED_FACES(kStaticString("Updated Faces"));
const kToken kStatistician::SHADOW_SORTED_FACES(kStaticString("Sorted Faces"));
const kToken kStatistician::SHADOW_ACTIVE_FACES(kStaticString("Active Faces"));
const kToken kStatistician::SHADOWING_INSTANCES(kStaticString("Shadowing Instances"));
const kToken kStatistician::SHADOWING_TESTED(kStaticString("Shadowing Tested"));
const kToken kStatistician::OCCLUSION_CULL_TESTED_COUNT(kStaticString("Occlusion Cull Tested"));
const kToken kStatistician::OCCLUSION_CULLED_COUNT(kStaticString("Occlusion Culled"));

std::int32_t kStatistician::getPerformanceStatCount(const kToken& name) const
{
    // A missing name and a stored count of 0 give the same answer.
    const auto position = m_counts.find(name);
    return position == m_counts.end() ? 0 : position->data();
}

double kStatistician::getFrameTimeWithoutSwap() const
{
    // The subtraction is unsigned, so the end counter must not precede the start; after clear()
    // both are 0 and the result is 0 seconds.
    return kTimer::toTime(m_frameEndCounter - m_frameStartCounter);
}

bool kStatistician::setPerformanceStatCount(const kToken& name, std::int32_t count)
{
    return m_counts.replace(name, count) != m_counts.end();
}

void kStatistician::setFrameCounters(std::uint64_t startCounter, std::uint64_t endCounter)
{
    m_frameStartCounter = startCounter;
    m_frameEndCounter = endCounter;
}

void kStatistician::clear()
{
    // The frame timing switch is left as it was, so a reader that asked for timing keeps it across
    // a clear.
    m_counts.clear();
    m_frameStartCounter = 0;
    m_frameEndCounter = 0;
}
