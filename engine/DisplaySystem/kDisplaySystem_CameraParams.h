#pragma once
// kCameraParams: one view of a world (eye, orthonormal basis, projection,
// clip distances, screen rectangle). kViewport: the screen rectangle and
// depth range, with the named layouts of one, two and four players.
// The default view is Z-up, looking along +Y with +X to the right.
// They sit with the renderer, which draws from them; the camera system above
// the renderer hands them its aspect ratio.
#include <cstdint>

#include "engine/Math/kMath_Frustum.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kViewport
{
public:
    kViewport(float left, float right, float top, float bottom, float minZ, float maxZ);

    float getLeft() const { return m_values.getAt(0); }
    float getRight() const { return m_values.getAt(1); }
    float getTop() const { return m_values.getAt(2); }
    float getBottom() const { return m_values.getAt(3); }
    float getMinZ() const { return m_values.getAt(4); }
    float getMaxZ() const { return m_values.getAt(5); }
    void setMinZ(float z) { m_values.getAt(4) = z; }
    void setMaxZ(float z) { m_values.getAt(5) = z; }

    static const kViewport FULLSCREEN;
    static const kViewport HALF_VERTICAL_LEFT;
    static const kViewport HALF_VERTICAL_RIGHT;
    static const kViewport HALF_HORIZONTAL_TOP;
    static const kViewport HALF_HORIZONTAL_BOTTOM;
    static const kViewport QUAD_TOP_LEFT;
    static const kViewport QUAD_TOP_RIGHT;
    static const kViewport QUAD_BOTTOM_LEFT;
    static const kViewport QUAD_BOTTOM_RIGHT;

private:
    ktFixedArray<float, 6> m_values;
};

// The default aspect ratio of new camera parameters (4:3 until the camera
// system takes the renderer's).
extern float g_aspectRatio;

class kCameraParams
{
public:
    enum keProjectionType : std::int32_t
    {
        PROJECTION_PERSPECTIVE = 0,
        PROJECTION_ORTHOGRAPHIC = 1,
    };

    kCameraParams();
    kCameraParams(const kVectorF3& eye, const kVectorF3& target, const kVectorF3& up, float nearPlane, float farPlane,
                  float fieldOfView, float aspect, const kViewport& viewport, keProjectionType projection);
    kCameraParams(const kVectorF3& position, const kVectorF3& direction, const kVectorF3& right, const kVectorF3& up,
                  float nearPlane, float farPlane, float fieldOfView, float aspect, const kViewport& viewport,
                  keProjectionType projection);

    void lookAtWorldPoint(const kVectorF3& eye, const kVectorF3& target, const kVectorF3& up);
    void setViewDirection(const kVectorF3& direction, const kVectorF3& up);
    void getFrustum(kFrustum& frustum) const;
    kQuatF4 getRotation() const;
    kVectorF3 worldToScreen(const kVectorF3& point) const;
    kVectorF3 screenToWorld(const kVectorF3& point) const;

    bool isOrthographic() const { return m_projection == PROJECTION_ORTHOGRAPHIC; }

    kVectorF3 m_position;
    kVectorF3 m_up;
    kVectorF3 m_direction;
    kVectorF3 m_right;
    float m_fieldOfView;
    float m_aspect;
    float m_inverseAspect;
    float m_near;
    float m_far;
    keProjectionType m_projection;
    kViewport m_viewport;

private:
    float halfHeight(float depth) const;
};
