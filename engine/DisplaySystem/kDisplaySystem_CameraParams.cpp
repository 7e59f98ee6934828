/*
 * Holds a camera's basis and lens values and converts points between the world and its normalised
 * view space. The constructors and setViewDirection set up the basis that the other methods read:
 * getRotation and getFrustum export it, worldToScreen projects onto it and screenToWorld goes
 * back. Both conversions get the size of the view at a depth from halfHeight, so they agree for
 * perspective and orthographic cameras alike. The viewport is stored with the camera but takes no
 * part in this arithmetic.
 */
#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"

#include "engine/Math/kMath.h"
#include "engine/Math/kMath_Matrix.h"

// Read when a default camera is constructed; changing it later does not alter cameras that already
// exist.
float g_aspectRatio = 4.0f / 3.0f;

// The index order is shared with the getters in the header and must change together with them.
kViewport::kViewport(float left, float right, float top, float bottom, float minZ, float maxZ)
{
    m_values.getAt(0) = left;
    m_values.getAt(1) = right;
    m_values.getAt(2) = top;
    m_values.getAt(3) = bottom;
    m_values.getAt(4) = minZ;
    m_values.getAt(5) = maxZ;
}

// Edges are fractions of the screen, with top smaller than bottom: the lower half runs from 0.5 to
// 1. Every layout keeps the full depth range of 0 to 1.
const kViewport kViewport::FULLSCREEN(0, 1, 0, 1, 0, 1);
const kViewport kViewport::HALF_VERTICAL_LEFT(0, 0.5f, 0, 1, 0, 1);
const kViewport kViewport::HALF_VERTICAL_RIGHT(0.5f, 1, 0, 1, 0, 1);
const kViewport kViewport::HALF_HORIZONTAL_TOP(0, 1, 0, 0.5f, 0, 1);
const kViewport kViewport::HALF_HORIZONTAL_BOTTOM(0, 1, 0.5f, 1, 0, 1);
const kViewport kViewport::QUAD_TOP_LEFT(0, 0.5f, 0, 0.5f, 0, 1);
const kViewport kViewport::QUAD_TOP_RIGHT(0.5f, 1, 0, 0.5f, 0, 1);
const kViewport kViewport::QUAD_BOTTOM_LEFT(0, 0.5f, 0.5f, 1, 0, 1);
const kViewport kViewport::QUAD_BOTTOM_RIGHT(0.5f, 1, 0.5f, 1, 0, 1);

kCameraParams::kCameraParams()
    : m_position(0, 0, 0), m_up(0, 0, 1), m_direction(0, 1, 0), m_right(1, 0, 0),
      // 45 is stored as it stands and read as radians like every other angle.
      m_fieldOfView(45.0f), m_aspect(g_aspectRatio), m_inverseAspect(1.0f / g_aspectRatio), m_near(1.0f),
      m_far(100.0f), m_projection(PROJECTION_PERSPECTIVE), m_viewport(kViewport::FULLSCREEN)
{
}

kCameraParams::kCameraParams(const kVectorF3& eye, const kVectorF3& target, const kVectorF3& up, float nearPlane,
                             float farPlane, float fieldOfView, float aspect, const kViewport& viewport,
                             keProjectionType projection)
    : m_position(0, 0, 0), m_up(0, 0, 0), m_direction(0, 0, 0), m_right(0, 0, 0), m_fieldOfView(fieldOfView),
      m_aspect(aspect), m_inverseAspect(1.0f / aspect), m_near(nearPlane), m_far(farPlane), m_projection(projection),
      m_viewport(viewport)
{
    // Fills in the four vectors that the initialiser list left at zero.
    lookAtWorldPoint(eye, target, up);
}

// Takes the basis as given, without normalising it, so the caller must pass unit vectors at right
// angles to each other. The aspect must not be 0, since its inverse is stored.
kCameraParams::kCameraParams(const kVectorF3& position, const kVectorF3& direction, const kVectorF3& right,
                             const kVectorF3& up, float nearPlane, float farPlane, float fieldOfView, float aspect,
                             const kViewport& viewport, keProjectionType projection)
    : m_position(position), m_up(up), m_direction(direction), m_right(right), m_fieldOfView(fieldOfView),
      m_aspect(aspect), m_inverseAspect(1.0f / aspect), m_near(nearPlane), m_far(farPlane), m_projection(projection),
      m_viewport(viewport)
{
}

void kCameraParams::lookAtWorldPoint(const kVectorF3& eye, const kVectorF3& target, const kVectorF3& up)
{
    m_position = eye;
    setViewDirection(target - eye, up);
}

// The up vector u is only a hint and need not be perpendicular to d or of unit length: d (0, 2, 0)
// with u (0, 0, 1) gives direction (0, 1, 0), right (1, 0, 0) and up (0, 0, 1). It must not be
// parallel to d, and d must not be zero, or the cross product has no direction to give.
void kCameraParams::setViewDirection(const kVectorF3& d, const kVectorF3& u)
{
    m_direction = d.normalized();
    m_direction.w = d.w;
    m_right = m_direction.cross(u).normalized();
    // Needs no normalising, being the cross product of two perpendicular unit vectors.
    m_up = m_right.cross(m_direction);
}

void kCameraParams::getFrustum(kFrustum& frustum) const
{
    frustum.initialise(m_near, m_far, m_fieldOfView, m_aspect, isOrthographic());
    frustum.lookAt(m_position, m_direction, m_up);
}

kQuatF4 kCameraParams::getRotation() const
{
    // The basis vectors form the columns, so the default view gives the identity matrix, that is,
    // no rotation.
    kMatrixF44 m;
    const float rows[4][4] = {{m_right.x, m_direction.x, m_up.x, 0},
                              {m_right.y, m_direction.y, m_up.y, 0},
                              {m_right.z, m_direction.z, m_up.z, 0},
                              {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = rows[r][c];
    return m.toQuaternion();
}

// For an orthographic camera m_fieldOfView is the full height of the view in world units, and
// depth plays no part. For a perspective one it is the full vertical angle in radians: an angle of
// pi/2 at depth 10 gives 10.
float kCameraParams::halfHeight(float depth) const
{
    if (isOrthographic())
        return 0.5f * m_fieldOfView;
    return depth * kMath::tan(0.5f * m_fieldOfView);
}

// Gives x and y from -1 to 1 across the view, with 0 at its centre and y upwards, and z from 0 at
// the near plane to 1 at the far plane. Points outside the view go beyond these ranges; nothing is
// clamped. With a perspective camera the point must not lie at depth 0, where the view has no
// height to divide by.
kVectorF3 kCameraParams::worldToScreen(const kVectorF3& p) const
{
    const kVectorF3 d = p - m_position;
    const float cx = d.dot(m_right);
    const float cy = d.dot(m_up);
    const float depth = d.dot(m_direction);
    const float h = halfHeight(depth);
    const float w = h * m_aspect;
    return kVectorF3(cx / w, cy / h, (depth - m_near) / (m_far - m_near));
}

kVectorF3 kCameraParams::screenToWorld(const kVectorF3& s) const
{
    // Depth comes first because the view's size depends on it. With near 1 and far 100, z 0.5
    // gives depth 50.5, and x and y of 0 then lead to the point 50.5 along the direction.
    const float depth = m_near + s.z * (m_far - m_near);
    const float h = halfHeight(depth);
    const float w = h * m_aspect;
    const float local[3] = {s.x * w, depth, s.y * h};

    kMatrixF44 m;
    const float rows[3][3] = {{m_right.x, m_direction.x, m_up.x},
                              {m_right.y, m_direction.y, m_up.y},
                              {m_right.z, m_direction.z, m_up.z}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = rows[r][c];
    const float det = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) -
                      rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0]) +
                      rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
    // Used as it stands if the determinant is too close to zero to divide by.
    kMatrixF44 inverse = m;
    if (kMath::fabsf(det) > kMath::K_ZERO_MARGIN)
    {
        inverse = m.adjointed33();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                inverse.m[r][c] /= det;
    }
    // For an orthonormal basis the inverse is the transpose, so its rows are right, direction and
    // up, and the sums add each vector scaled by its local coordinate to the eye position.
    kVectorF3 out = m_position;
    out.x += local[0] * inverse.m[0][0] + local[1] * inverse.m[1][0] + local[2] * inverse.m[2][0];
    out.y += local[0] * inverse.m[0][1] + local[1] * inverse.m[1][1] + local[2] * inverse.m[2][1];
    out.z += local[0] * inverse.m[0][2] + local[1] * inverse.m[1][2] + local[2] * inverse.m[2][2];
    return out;
}
