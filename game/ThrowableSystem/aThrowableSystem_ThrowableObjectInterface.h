#pragma once
// The pick-up-and-throw contract between throwable objects and heroes.
// aiThrowableObject is what a hero drives once it holds an object;
// aiThrowableObjectHandler is what a hero offers to objects. Both answer
// getThunk first, so that the game object behind an interface can be found
// (internal_query_concrete) when there is one.
#include <cstddef>

#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"

class aiThrowableObjectHandler;

class aiThrowableObject
{
public:
    // Offset of the named interface from the owning game object; -1 when
    // the owner is no game object or does not offer it.
    virtual std::ptrdiff_t getThunk(const char* name) const = 0;
    // Where a hero whose feet are at from must stand to lift the object.
    virtual kVectorF3 getPickUpPoint(kVectorF3 from) const = 0;
    virtual void pickUpObject(aiThrowableObjectHandler& handler) = 0;
    // A zero velocity only lets go of the object.
    virtual void throwObject(kVectorF3 velocity) = 0;
    virtual void moveToAttachmentPoint(float seconds) = 0;
    virtual void enableCollisions() = 0;
    virtual void disableCollisions() = 0;
    virtual bool isLarge() const = 0;
    virtual float getRadius() const = 0;

protected:
    ~aiThrowableObject() = default;
};

class aiThrowableObjectHandler
{
public:
    virtual std::ptrdiff_t getThunk(const char* name) const = 0;
    virtual void pickUpThrowableObject(aiThrowableObject& object) = 0;
    virtual void onDeleteThrowableObject(const aiThrowableObject& object) = 0;
    virtual bool canPickUpThrowableObject(const aiThrowableObject& object) = 0;
    virtual bool canPickUpHeavyObject(const aiThrowableObject& object) = 0;
    virtual kVectorF3 getWorldSpaceAttachmentPoint() = 0;

protected:
    ~aiThrowableObjectHandler() = default;
};
