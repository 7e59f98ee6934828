#pragma once
// kVisualSetup: what a visual element draws in each distance ring (ring 0
// first; an instance beyond the last ring draws nothing) and the radius its
// instances get.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_RingAssets.h"

class kScribe;
class kSink;

class kVisualSetup : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 2;
    static constexpr std::int32_t MINIMUM_REVISION = 1;
    static constexpr float DEFAULT_RADIUS = 10.0f;

    kVisualSetup() = default;
    kVisualSetup(const kVisualSetup&) = default;
    kVisualSetup& operator=(const kVisualSetup&) = default;
    virtual ~kVisualSetup() = default;

    // Revision 2: "Rings", "Radius"; 1: "Rings" only (radius 10).
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override {}
    // Ring count; per ring the paths and the transforms (count, then
    // position, rotation and scale as floats); the radius.
    void sink(kSink& sink) const;

    ktArray<kRingAssets> m_rings;
    float m_radius = DEFAULT_RADIUS;
};

void registerFactory_kVisualSetup();
