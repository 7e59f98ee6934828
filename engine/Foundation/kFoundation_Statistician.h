#pragma once
// A store of named per-frame performance counts and of the length of the
// frame measured without the buffer swap, read by the level profiler.
// Whoever records statistics creates it (ktSingleton<kStatistician>).
#include <cstdint>

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"

class kStatistician : public ktSingleton<kStatistician>
{
public:
    // The names of the statistics.
    static const kToken SKINNED_VERTICES;
    static const kToken SKINNED_TRIANGLES;
    static const kToken NORMAL_VERTICES;
    static const kToken NORMAL_TRIANGLES;
    static const kToken RENDERED_OBJECTS;
    static const kToken BATCHED_OBJECTS;
    static const kToken ACTIVE_CHANNELS;
    static const kToken TOTAL_CHANNELS;
    static const kToken ACTIVE_STREAMS;
    static const kToken TOTAL_STREAMS;
    static const kToken SHADOW_UPDATED_FACES;
    static const kToken SHADOW_SORTED_FACES;
    static const kToken SHADOW_ACTIVE_FACES;
    static const kToken SHADOWING_INSTANCES;
    static const kToken SHADOWING_TESTED;
    static const kToken OCCLUSION_CULL_TESTED_COUNT;
    static const kToken OCCLUSION_CULLED_COUNT;

    kStatistician() = default;
    virtual ~kStatistician() = default;

    // The count stored for name; 0 for a name never recorded.
    std::int32_t getPerformanceStatCount(const kToken& name) const;
    // The frame without the buffer swap, in seconds.
    double getFrameTimeWithoutSwap() const;

    // Recording. False when the count could not be stored.
    bool setPerformanceStatCount(const kToken& name, std::int32_t count);
    // The counter values (kTimer::getCounter) at the start of the frame and
    // at its end before the buffer swap.
    void setFrameCounters(std::uint64_t startCounter, std::uint64_t endCounter);
    // Forgets every count and the frame's time: the next reader sees what
    // is recorded from now on, not what the last level left.
    void clear();
    // Whether a reader wants the frames timed. Reading the clock is not free
    // of effects (a stepped clock, as recorded sessions replay on, moves on
    // every read), so the end of a frame is read only while it is wanted.
    void setFrameTiming(bool on) { m_frameTiming = on; }
    bool isFrameTiming() const { return m_frameTiming; }

private:
    ktHashMap<kToken, std::int32_t, 0, 31, 32> m_counts;
    std::uint64_t m_frameStartCounter = 0;
    std::uint64_t m_frameEndCounter = 0;
    bool m_frameTiming = false;
};
