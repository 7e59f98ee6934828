#pragma once

// A view volume: six planes whose normals point out of the volume, the eight
// corners they are built from, and a bounding sphere around the corners.
// A point is inside when its signed distance to every plane is not positive.

#include "engine/Math/kMath_Geometry.h"
#include "engine/Math/kMath_Vector.h"

class kFrustum
{
public:
    // S is the side vector normalise(direction x up).
    enum keFrustumPlane
    {
        PLANE_LEFT = 0,   // the -S side
        PLANE_RIGHT = 1,  // the +S side
        PLANE_TOP = 2,    // the +up side
        PLANE_BOTTOM = 3, // the -up side
        PLANE_NEAR = 4,
        PLANE_FAR = 5,
        PLANE_COUNT = 6
    };

    kFrustum();
    virtual ~kFrustum();

    // Stores the projection; the planes are rebuilt only by lookAt or
    // recalculate. Perspective: fov is the vertical angle. Orthographic: fov
    // is the height of the view volume and the stored field of view is 0.
    void initialise(float nearDistance, float farDistance, float fov, float aspect, bool orthographic);

    // Stores the position and the direction and up vectors normalised by the
    // guarded rule (up is not made perpendicular), then recalculates.
    void lookAt(const kVectorF3& position, const kVectorF3& direction, const kVectorF3& up);

    // Rebuilds the six planes and the bounding sphere from the corners.
    void recalculate();

    // Writes eight corners: 0 to 3 on the near plane, 4 to 7 the same four on
    // the far plane. Corner 0 is at -S and +up, then around: 1 (-S, -up),
    // 2 (+S, -up), 3 (+S, +up).
    void getDefiningPoints(kVectorF3* corners) const;

    // Where a sphere lies: tested against the bounding sphere first, then
    // against each plane; inside when wholly inside all six.
    enum keSphereOverlap
    {
        SPHERE_OUTSIDE,
        SPHERE_CROSSING,
        SPHERE_INSIDE,
    };
    keSphereOverlap classifySphere(const kSphere& sphere) const;

    kPlane getPlane(keFrustumPlane which) const { return mPlanes[which]; }
    kSphere getBoundingSphere() const { return mBoundingSphere; }

    kVectorF3 getPosition() const { return mPosition; }
    kVectorF3 getDirection() const { return mDirection; }
    kVectorF3 getUp() const { return mUp; }
    float getNearDistance() const { return mNear; }
    float getFarDistance() const { return mFar; }
    float getFieldOfView() const { return mFieldOfView; }
    float getAspectRatio() const { return mAspect; }

private:
    kSphere mBoundingSphere;
    kPlane mPlanes[PLANE_COUNT];
    kVectorF3 mPosition;
    kVectorF3 mDirection;
    kVectorF3 mUp;
    float mNear;
    float mFar;
    float mFieldOfView;
    float mAspect;
    float mHalfWidthNear;
    float mHalfWidthFar;
    float mHalfHeightNear;
    float mHalfHeightFar;
};
