#pragma once
// kRingAssets: the geometry assets one distance ring of a visual element
// draws, each with its placement relative to the instance. Older records
// name the assets only (as paths, or as single tokens before that); they
// get the identity placement.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kScribe;

class kRingAssets : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 3;
    static constexpr std::int32_t MINIMUM_REVISION = 1;

    kRingAssets() = default;
    kRingAssets(const kRingAssets&) = default;
    kRingAssets& operator=(const kRingAssets&) = default;
    virtual ~kRingAssets() = default;

    // Appends a path with its placement.
    bool add(const kTokenPath& path, const kTransform& transform);
    std::int32_t getCount() const { return m_paths.getCount(); }
    const ktArray<kTokenPath>& getPaths() const { return m_paths; }
    const ktArray<kTransform>& getTransforms() const { return m_transforms; }

    // Revision 3: "Paths", "Transforms" (as many as paths, else the load
    // fails); 2: "Assets" as paths; 1: "Assets" as tokens.
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override {}

private:
    ktArray<kTokenPath> m_paths;
    ktArray<kTransform> m_transforms;
};

void registerFactory_kRingAssets();
