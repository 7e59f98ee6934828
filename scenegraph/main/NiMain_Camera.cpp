/*
 * Turns a camera's pose and frustum into a world-to-clip matrix, and clones, compares and streams
 * the camera. UpdateWorldData is the hinge: the base class settles the world transform first, then
 * the matrix is rebuilt from it and the frustum. Setting a frustum or loading one changes fields
 * alone, so a world update has to follow before WorldPtToClip reflects it. On loading, LoadBinary
 * gathers link IDs and LinkObject later takes the same number back in the same order.
 */
#include "scenegraph/main/NiMain_Camera.h"

#include <cmath>

#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiCamera, NiAVObject);

namespace
{

// 1 / x, or 0 where that is not a finite number: a degenerate frustum then
// gives a zero row instead of infinities.
float SafeInverse(float x)
{
    // Testing the quotient as well as x catches tiny values: 1e-40 is not 0, yet its inverse
    // overflows a float and so gives 0. A NaN ends as 0 too.
    const float inverse = 1.0f / x;
    return (x != 0.0f && std::isfinite(inverse)) ? inverse : 0.0f;
}

// The result has length about 1 or exactly 0, which is why LookAtWorldPoint can tell the two apart
// by comparing a squared length with 0.5.
NiPoint3 Normalised(const NiPoint3& p)
{
    const float length = p.Length();
    return length > 1e-6f ? p / length : NiPoint3(0.0f, 0.0f, 0.0f);
}

// out := a * (v, -v . p) + b * (w, -w . p) + (0, 0, 0, c).
void SetRow(float out[4], float a, const NiPoint3& v, float b, const NiPoint3& w, const NiPoint3& p, float c)
{
    out[0] = a * v.x + b * w.x;
    out[1] = a * v.y + b * w.y;
    out[2] = a * v.z + b * w.z;
    // The dot products with p move the origin to the eye, so the row applied to a world point q
    // gives a * v.(q - p) + b * w.(q - p) + c.
    out[3] = -(a * (v * p) + b * (w * p)) + c;
}
}  // namespace

NiCamera::NiCamera() : m_kViewFrustum(-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 2.0f, false), m_kPort(0.0f, 1.0f, 1.0f, 0.0f)
{
    // The frustum is already initialised here, and virtual calls made in a constructor resolve to
    // this class's versions, so the matrix is built from the default frustum.
    UpdateWorldData();
    UpdateWorldBound();
}

NiObject* NiCamera::CreateObject(const NiMemObject* owner)
{
    return new (owner) NiCamera();
}

void NiCamera::SetViewFrustum(const NiFrustum& frustum)
{
    m_kViewFrustum = frustum;
    float nearPlane = frustum.m_fNear;
    // The ratio limit goes first and the absolute minimum last. With the default limits, near 0.01
    // and far 5000 give 5000 / 10000 = 0.5; with far 500 the ratio gives 0.05 and the minimum then
    // lifts it to 0.1. Changing a limit later does not clamp the stored frustum again.
    if (nearPlane < frustum.m_fFar / m_fMaxFarNearRatio)
        nearPlane = frustum.m_fFar / m_fMaxFarNearRatio;
    if (nearPlane < m_fMinNearPlaneDist)
        nearPlane = m_fMinNearPlaneDist;
    m_kViewFrustum.m_fNear = nearPlane;
}

bool NiCamera::LookAtWorldPoint(const NiPoint3& target, const NiPoint3& up)
{
    // d points from the target back to the eye, so the view direction is -d, and up x d gives the
    // right vector.
    NiPoint3 d = m_kWorld.m_Translate - target;
    if (d.SqrLength() < 1e-10f)
        return false;
    d = Normalised(d);
    const NiPoint3 r = Normalised(up.Cross(d));
    // An up vector parallel to d has a zero cross product, which Normalised keeps at 0; nothing
    // has been written to the camera yet.
    if (r.SqrLength() < 0.5f)
        return false;
    const NiPoint3 u = Normalised(d.Cross(r));
    if (u.SqrLength() < 0.5f)
        return false;
    // Direction, up and right go in the order in which the GetWorld accessors read columns 0, 1
    // and 2.
    const NiMatrix3 world(-d, u, r);
    // The transpose of a rotation is its inverse, so this local rotation, multiplied by the
    // parent's, yields the wanted world rotation.
    if (m_pkParent)
        m_kLocal.m_Rotate = m_pkParent->GetWorldRotate().TransposeTimes(world);
    else
        m_kLocal.m_Rotate = world;
    UpdateWorldData();
    UpdateWorldBound();
    return true;
}

void NiCamera::UpdateWorldData()
{
    // The base call must come first because the matrix is built from m_kWorld.
    NiAVObject::UpdateWorldData();
    WorldToCameraMatrix();
}

void NiCamera::UpdateWorldBound()
{
    m_kWorldBound.SetCenter(m_kWorld.m_Translate);
    m_kWorldBound.SetRadius(0.0f);
}

void NiCamera::WorldToCameraMatrix()
{
    const NiPoint3& p = m_kWorld.m_Translate;
    const NiPoint3 d = GetWorldDirection();
    const NiPoint3 u = GetWorldUpVector();
    const NiPoint3 r = GetWorldRightVector();
    const NiFrustum& f = m_kViewFrustum;
    const float rl = SafeInverse(f.m_fRight - f.m_fLeft);
    const float tb = SafeInverse(f.m_fTop - f.m_fBottom);
    const float fn = SafeInverse(f.m_fFar - f.m_fNear);
    const NiPoint3 zero(0.0f, 0.0f, 0.0f);
    if (!f.m_bOrtho)
    {
        // The second term shifts an off-centre frustum in proportion to depth. With left 0 and
        // right 1, x is 2r - d, so at depth 1 the edges r = 0 and r = 1 land on -1 and 1.
        SetRow(m_aafWorldToCam[0], 2.0f * rl, r, -(f.m_fRight + f.m_fLeft) * rl, d, p, 0.0f);
        SetRow(m_aafWorldToCam[1], 2.0f * tb, u, -(f.m_fTop + f.m_fBottom) * tb, d, p, 0.0f);
        // Depth runs from 0 at the near plane to 1 at the far plane after the division by w. For
        // near 1 and far 2, z is 2d - 2: 0 / 1 at the near plane, 2 / 2 at the far one.
        SetRow(m_aafWorldToCam[2], f.m_fFar * fn, d, 0.0f, zero, p, -f.m_fFar * f.m_fNear * fn);
        SetRow(m_aafWorldToCam[3], 1.0f, d, 0.0f, zero, p, 0.0f);
    }
    else
    {
        // Without perspective the off-centre shift is a constant, not scaled by depth, and w is 1
        // for any point.
        SetRow(m_aafWorldToCam[0], 2.0f * rl, r, 0.0f, zero, p, -(f.m_fRight + f.m_fLeft) * rl);
        SetRow(m_aafWorldToCam[1], 2.0f * tb, u, 0.0f, zero, p, -(f.m_fTop + f.m_fBottom) * tb);
        SetRow(m_aafWorldToCam[2], fn, d, 0.0f, zero, p, -f.m_fNear * fn);
        SetRow(m_aafWorldToCam[3], 0.0f, d, 0.0f, zero, p, 1.0f);
    }
}

void NiCamera::WorldPtToClip(const NiPoint3& p, float out[4]) const
{
    // The result is not divided by w; in perspective w is the distance along the view direction
    // and can be 0 or negative for points level with or behind the eye.
    for (int i = 0; i < 4; ++i)
        out[i] = m_aafWorldToCam[i][0] * p.x + m_aafWorldToCam[i][1] * p.y + m_aafWorldToCam[i][2] * p.z +
                 m_aafWorldToCam[i][3];
}

// ---------------------------------------------------------------- cloning

void NiCamera::CopyMembers(NiCamera* clone, NiCloningProcess& process)
{
    NiAVObject::CopyMembers(clone, process);
    // The derived matrix is copied along with its inputs, so the clone can project points before
    // its own first world update.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            clone->m_aafWorldToCam[i][j] = m_aafWorldToCam[i][j];
    clone->m_kWorld.m_Translate = m_kWorld.m_Translate;
    clone->m_kViewFrustum = m_kViewFrustum;
    clone->m_kPort = m_kPort;
    clone->m_fLODAdjust = m_fLODAdjust;
    clone->m_fMinNearPlaneDist = m_fMinNearPlaneDist;
    clone->m_fMaxFarNearRatio = m_fMaxFarNearRatio;
}

NiObject* NiCamera::CreateClone(NiCloningProcess& process)
{
    auto* clone = new (this) NiCamera();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}

bool NiCamera::IsEqual(NiObject* other)
{
    if (!NiAVObject::IsEqual(other))
        return false;
    auto* c = static_cast<NiCamera*>(other);
    const NiFrustum& a = m_kViewFrustum;
    const NiFrustum& b = c->m_kViewFrustum;
    return a.m_fLeft == b.m_fLeft && a.m_fRight == b.m_fRight && a.m_fTop == b.m_fTop && a.m_fBottom == b.m_fBottom &&
           a.m_fNear == b.m_fNear && a.m_fFar == b.m_fFar && m_kPort == c->m_kPort && m_fLODAdjust == c->m_fLODAdjust;
}

// ---------------------------------------------------------------- stream

namespace
{
// LoadBinary and LinkObject share this test so that both count the same lists. The lower version
// is included, the upper one is not.
bool HasThirdList(std::uint32_t version)
{
    return version >= NiStream::GetVersion(10, 0, 1, 7) && version < NiStream::GetVersion(10, 0, 1, 15);
}
}  // namespace

void NiCamera::LoadBinary(NiStream& stream)
{
    NiAVObject::LoadBinary(stream);
    const std::uint32_t version = stream.GetFileVersion();
    // From this version on a 16-bit field precedes the frustum and has to be consumed, or the
    // reads after it would start two bytes early.
    if (version >= NiStream::GetVersion(10, 0, 1, 2))
    {
        std::uint16_t flags = 0;
        stream.Read(flags);  // read and not used
    }
    NiFrustum& f = m_kViewFrustum;
    stream.Read(f.m_fLeft);
    stream.Read(f.m_fRight);
    stream.Read(f.m_fTop);
    stream.Read(f.m_fBottom);
    stream.Read(f.m_fNear);
    stream.Read(f.m_fFar);
    // Streams older than the flag describe perspective views; setting it here keeps an earlier
    // value from surviving the load.
    f.m_bOrtho = false;
    if (version >= NiStream::GetVersion(10, 0, 1, 5))
        stream.ReadBool(f.m_bOrtho);
    stream.Read(m_kPort.m_left);
    stream.Read(m_kPort.m_right);
    stream.Read(m_kPort.m_top);
    stream.Read(m_kPort.m_bottom);
    stream.Read(m_fLODAdjust);
    stream.ReadLinkID();
    stream.ReadMultipleLinkIDs();
    stream.ReadMultipleLinkIDs();
    if (HasThirdList(version))
        stream.ReadMultipleLinkIDs();
}

void NiCamera::LinkObject(NiStream& stream)
{
    NiAVObject::LinkObject(stream);
    // The camera keeps none of the linked objects.
    stream.GetObjectFromLinkID();
    // One link and then two or three counted lists mirror the reads in LoadBinary; a different
    // number would hand this camera's IDs to the next reader.
    const int lists = HasThirdList(stream.GetFileVersion()) ? 3 : 2;
    for (int list = 0; list < lists; ++list)
    {
        const unsigned int count = stream.GetNumberOfLinkIDs();
        for (unsigned int i = 0; i < count; ++i)
            stream.GetObjectFromLinkID();
    }
}

bool NiCamera::RegisterStreamables(NiStream& stream)
{
    return NiAVObject::RegisterStreamables(stream);
}

void NiCamera::SaveBinary(NiStream& stream)
{
    NiAVObject::SaveBinary(stream);
    const std::uint16_t flags = 0;
    stream.Write(flags);
    const NiFrustum& f = m_kViewFrustum;
    const float frustum[6] = {f.m_fLeft, f.m_fRight, f.m_fTop, f.m_fBottom, f.m_fNear, f.m_fFar};
    stream.WriteArray(frustum, 6);
    stream.WriteBool(f.m_bOrtho);
    const float port[4] = {m_kPort.m_left, m_kPort.m_right, m_kPort.m_top, m_kPort.m_bottom};
    stream.WriteArray(port, 4);
    stream.Write(m_fLODAdjust);
    // A null link and two zero counts fill the places of the single link and the two lists that
    // LoadBinary reads.
    stream.SaveLinkID(nullptr);
    const std::uint32_t none = 0;
    stream.Write(none);
    stream.Write(none);
}
