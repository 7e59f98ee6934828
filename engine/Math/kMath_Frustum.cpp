/*
 * Builds a view volume from a projection and a camera pose, then classifies spheres against it.
 * initialise turns the projection into half sizes of the near and far rectangles; lookAt stores
 * the pose and calls recalculate, which derives the planes and bounding sphere from the eight
 * corners. classifySphere reads only those derived values, so a new projection does not affect it
 * until lookAt or recalculate runs.
 */
#include "engine/Math/kMath_Frustum.h"

kFrustum::kFrustum()
    : mNear(0.0f), mFar(0.0f), mFieldOfView(0.0f), mAspect(0.0f), mHalfWidthNear(0.0f), mHalfWidthFar(0.0f),
      mHalfHeightNear(0.0f), mHalfHeightFar(0.0f)
{
}

kFrustum::~kFrustum() = default;

kFrustum::keSphereOverlap kFrustum::classifySphere(const kSphere& sphere) const
{
    const float dx = sphere.x - mBoundingSphere.x;
    const float dy = sphere.y - mBoundingSphere.y;
    const float dz = sphere.z - mBoundingSphere.z;
    const float reach = mBoundingSphere.radius + sphere.radius;
    if (dx * dx + dy * dy + dz * dz > reach * reach)
        return SPHERE_OUTSIDE;
    // A crossing does not end the loop, because a later plane may still put the sphere wholly
    // outside. A sphere just off an edge or corner can pass each plane test and be reported as
    // crossing.
    keSphereOverlap result = SPHERE_INSIDE;
    for (const kPlane& plane : mPlanes)
    {
        // The signed distance negated, so positive inside. With radius 2, s = 5 is clear of the
        // plane, s = 1 crosses it (1 - 2 < 0) and s = -3 is wholly beyond it (-3 + 2 < 0).
        const float s = plane.d - (plane.x * sphere.x + plane.y * sphere.y + plane.z * sphere.z);
        if (s + sphere.radius < 0.0f)
            return SPHERE_OUTSIDE;
        if (s - sphere.radius < 0.0f)
            result = SPHERE_CROSSING;
    }
    return result;
}

void kFrustum::initialise(float nearDistance, float farDistance, float fov, float aspect, bool orthographic)
{
    mNear = nearDistance;
    mFar = farDistance;
    mAspect = aspect;
    if (orthographic)
    {
        mFieldOfView = 0.0f;
        mHalfHeightNear = fov / 2.0f;
        mHalfHeightFar = fov / 2.0f;
    }
    else
    {
        mFieldOfView = fov;
        // Half sizes grow linearly with distance: a fov of half pi gives tanHalf 1, so near 1 and
        // far 100 get half heights of about 1 and 100.
        const float tanHalf = kMath::tan(fov / 2.0f);
        mHalfHeightNear = nearDistance * tanHalf;
        mHalfHeightFar = farDistance * tanHalf;
    }
    mHalfWidthNear = mHalfHeightNear * aspect;
    mHalfWidthFar = mHalfHeightFar * aspect;
}

void kFrustum::lookAt(const kVectorF3& position, const kVectorF3& direction, const kVectorF3& up)
{
    mPosition = position;
    mDirection = direction.normalized();
    mUp = up.normalized();
    recalculate();
}

void kFrustum::getDefiningPoints(kVectorF3* corners) const
{
    // Normalised because up need not be perpendicular to the direction, which would make the cross
    // product shorter than 1 and narrow the volume.
    const kVectorF3 side = mDirection.cross(mUp).normalized();
    const kVectorF3 nearCentre = mPosition + mDirection * mNear;
    const kVectorF3 farCentre = mPosition + mDirection * mFar;
    const kVectorF3 sn = side * mHalfWidthNear;
    const kVectorF3 un = mUp * mHalfHeightNear;
    const kVectorF3 sf = side * mHalfWidthFar;
    const kVectorF3 uf = mUp * mHalfHeightFar;

    corners[0] = nearCentre - sn + un;
    corners[1] = nearCentre - sn - un;
    corners[2] = nearCentre + sn - un;
    corners[3] = nearCentre + sn + un;
    corners[4] = farCentre - sf + uf;
    corners[5] = farCentre - sf - uf;
    corners[6] = farCentre + sf - uf;
    corners[7] = farCentre + sf + uf;
}

void kFrustum::recalculate()
{
    // Needs the half sizes from initialise. A perspective near distance of 0 would collapse the
    // near corners into one point, and a plane given coinciding points keeps its old values.
    kVectorF3 c[8];
    getDefiningPoints(c);

    // Each triple winds so that the normal points out of the volume.
    mPlanes[PLANE_LEFT].initialiseByPoints(c[0], c[4], c[1]);
    mPlanes[PLANE_RIGHT].initialiseByPoints(c[3], c[2], c[6]);
    mPlanes[PLANE_TOP].initialiseByPoints(c[4], c[0], c[3]);
    mPlanes[PLANE_BOTTOM].initialiseByPoints(c[2], c[1], c[5]);
    mPlanes[PLANE_NEAR].initialiseByPoints(c[3], c[0], c[1]);
    mPlanes[PLANE_FAR].initialiseByPoints(c[4], c[7], c[5]);

    kVectorF3 centre;
    for (const kVectorF3& p : c)
    {
        centre += p;
    }
    // The mean of the eight corners, halfway between the near and far centres. The sphere encloses
    // all corners but is not necessarily the smallest that does.
    centre *= 0.125f;
    float radius = 0.0f;
    for (const kVectorF3& p : c)
    {
        const float dist = (p - centre).length();
        if (dist > radius)
        {
            radius = dist;
        }
    }
    mBoundingSphere = kSphere(centre, radius);
}
