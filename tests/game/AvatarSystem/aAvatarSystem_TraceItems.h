#pragma once
// The trace items of an avatar type's record, as the trace and visuals
// tests write them.
#include <initializer_list>

#include "tests/support/kTestSupport_ItemRecord.h"

namespace avvistest
{
inline ktArray<std::int32_t> longs(std::initializer_list<std::int32_t> values)
{
    ktArray<std::int32_t> out;
    for (std::int32_t v : values)
        out.add(v);
    return out;
}

// Three untextured traces "swing" at power levels 1 to 3 on the given
// bones, each a ribbon of four rows across the outline (0, 0, 0),
// (1, 0, 0); radius 20, alpha 0.5, emittance (1, 0.5, 0.25), blending 6 / 0.
inline void setTraceItems(kItemArchetypeRecord& record, std::initializer_list<const char*> bones)
{
    ktArray<kVectorF3> pool;
    pool.add(kVectorF3(0, 0, 0));
    pool.add(kVectorF3(1, 0, 0));
    ktArray<float> alphas;
    ktArray<kVectorF3> emittances;
    for (int i = 0; i < 3; ++i)
    {
        alphas.add(0.5f);
        emittances.add(kVectorF3(1.0f, 0.5f, 0.25f));
    }
    setItem(record, "traceNames", tokenList({"swing", "swing", "swing"}));
    setItem(record, "tracePowerLevels", longs({1, 2, 3}));
    setItem(record, "traceBoneNames", tokenList(bones));
    setItem(record, "traceVertexPool", pool);
    setItem(record, "traceSizeIndexs", longs({2, 0, 1, 2, 0, 1, 2, 0, 1}));
    setItem(record, "traceTextureNames", tokenList({"", "", ""}));
    setItem(record, "traceGlowTextureNames", tokenList({"", "", ""}));
    setItem(record, "traceSegmentLengths", longs({4, 4, 4}));
    setItem(record, "traceAlphas", alphas);
    setItem(record, "traceRadius", 20.0f);
    setItem(record, "traceEmittances", emittances);
    setItem(record, "traceBlendModeSrc", std::int32_t{6});
    setItem(record, "traceBlendModeDst", std::int32_t{0});
}
} // namespace avvistest
