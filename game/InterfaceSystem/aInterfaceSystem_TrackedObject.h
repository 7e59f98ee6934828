#pragma once
// aiTrackedObject: what a game camera asks of the object it follows, found
// on the object as the interface "aiTrackedObject": its movement, whether to
// reset or re-read the camera's parameters, how far it fell, the movement
// of what carries it, and its default kind of camera.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Vector.h"

class aGameCameraParams;

class aiTrackedObject
{
public:
    virtual const kVectorF3& getLastMovementImpulse() const = 0;
    virtual bool trackGroundNotObject() const = 0;
    virtual bool maintainObjectHeight() const = 0;
    virtual bool freezeCameraTrack() const = 0;
    // Reading a request marks it seen; it lasts until the object's next tick.
    virtual bool shouldUpdateGameCameraParams() const = 0;
    virtual bool shouldResetCamera() const = 0;
    // The camera reads its values back from the map: the object may change
    // single values by name.
    virtual void setGameCameraParams(aGameCameraParams& params) = 0;
    virtual float getHeightFallen() const = 0;
    // The sum since the last call, which starts a new one.
    virtual kVectorF3 getAccumulatedAttachmentMovement() = 0;
    virtual const kToken& getTypeOfDefaultGameCamera() const = 0;

protected:
    ~aiTrackedObject() = default;
};
