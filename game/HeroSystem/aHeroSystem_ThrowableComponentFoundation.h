#pragma once
// aThrowableComponentFoundation: a hero type's five launch velocities for
// carried objects, in the hero's own frame.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kArchetypeRecord;

class aThrowableComponentFoundation
{
public:
    static const kToken DDFVALUE_HEAVY_OBJECT_THROW_VELOCITY;
    static const kToken DDFVALUE_HEAVY_OBJECT_THROW_DOWN_VELOCITY;
    static const kToken DDFVALUE_HEAVY_OBJECT_DROP_VELOCITY;
    static const kToken DDFVALUE_LIGHT_OBJECT_THROW_VELOCITY;
    static const kToken DDFVALUE_LIGHT_OBJECT_DROP_VELOCITY;

    aThrowableComponentFoundation() = default;
    virtual ~aThrowableComponentFoundation() = default;
    aThrowableComponentFoundation(const aThrowableComponentFoundation&) = delete;
    aThrowableComponentFoundation& operator=(const aThrowableComponentFoundation&) = delete;

    // Reads the five vectors in order; false with error set at the first
    // missing one.
    bool initialise(const kArchetypeRecord& record, kString& error);

    kVectorF3 heavyObjectThrowVelocity{0.0f, 0.0f, 0.0f};
    kVectorF3 heavyObjectThrowDownVelocity{0.0f, 0.0f, 0.0f};
    kVectorF3 heavyObjectDropVelocity{0.0f, 0.0f, 0.0f};
    kVectorF3 lightObjectThrowVelocity{0.0f, 0.0f, 0.0f};
    kVectorF3 lightObjectDropVelocity{0.0f, 0.0f, 0.0f};
};
