#pragma once
// kPebble: one viewer of a world, a position with ring radii around it,
// ring 0 the innermost. keOverlap and kABCSpatialQuery: how the sphere tree
// is queried (by the distance-ring sweep and by light collection).
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Math/kMath_Geometry.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kInstance;
class kScribe;

enum keOverlap : std::int32_t
{
    OVERLAP_OUTSIDE = 0,
    OVERLAP_INTERSECTING = 1,
    // The tested sphere lies wholly inside the query's volume (and so does
    // everything below it in the tree).
    OVERLAP_INSIDE = 2,
    // The query's volume lies wholly inside the tested sphere.
    OVERLAP_CONTAINS = 3,
};

class kABCSpatialQuery
{
public:
    virtual ~kABCSpatialQuery() = default;
    virtual keOverlap intersects(const kSphere& sphere) const = 0;
    virtual bool maskInstance(const kInstance& instance) const = 0;
    virtual void onInstanceSelect(kInstance& instance, keOverlap overlap) = 0;
};

class kPebble : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 2;
    static constexpr std::int32_t MINIMUM_REVISION = 2;

    kPebble() = default;
    kPebble(const kPebble&) = default;
    kPebble& operator=(const kPebble&) = default;
    virtual ~kPebble() = default;

    const ktArray<float>& getRadiuses() const { return m_radiuses; }
    ktArray<float>& getRadiuses() { return m_radiuses; }
    std::int32_t getRingCount() const { return m_radiuses.getCount(); }
    const kVectorF3& getPosition() const { return m_position; }
    void setPosition(const kVectorF3& position) { m_position = position; }

    // "Position", then "Radiuses" under the class revision "kPebble".
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override {}

private:
    ktArray<float> m_radiuses;
    kVectorF3 m_position;
};

void registerFactory_kPebble();
