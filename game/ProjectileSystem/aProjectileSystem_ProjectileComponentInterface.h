#pragma once
// aiProjectileComponent: how a flying object's flight component reports to
// the object that embeds it. The object decides what an impact does to it;
// it offers the interface from getThunk under INTERFACE_NAME.
#include "engine/Math/kMath_Vector.h"

class kCollisionInstance;

class aiProjectileComponent
{
public:
    static constexpr const char* INTERFACE_NAME = "aiProjectileComponent";

    // The flight struck hit at point, with the contact normal.
    virtual void onProjectileImpact(const kCollisionInstance& hit, const kVectorF3& point,
                                    const kVectorF3& normal) = 0;
    // The flight came to rest at point.
    virtual void onProjectileLand(const kVectorF3& point, const kVectorF3& normal) = 0;

protected:
    ~aiProjectileComponent() = default;
};
