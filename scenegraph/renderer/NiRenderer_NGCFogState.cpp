/*
 * Turns a fog property and the camera's range into processor fog calls, and remembers the values
 * last sent so that an unchanged draw costs no call. SetState and SetFogOff share m_bFogOn, which
 * has to match what the processor currently holds.
 */
#include "scenegraph/renderer/NiRenderer_NGCFogState.h"

#include "scenegraph/main/NiMain_FogProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCColor.h"

namespace
{
// The processor's fog types: none, and linear in perspective depth.
constexpr std::uint32_t FOG_NONE = 0;
constexpr std::uint32_t FOG_PERSP_LIN = 2;
} // namespace

void NiNGCFogState::SetState(const NiFogProperty* fog, float nearDistance, float farDistance)
{
    if (!fog->GetFog())
    {
        if (m_bFogOn)
        {
            m_bFogOn = false;
            pl::gxSetFog(FOG_NONE, m_fStart, m_fFar, m_fNear, m_fFar, m_kColor);
        }
        return;
    }
    const float depth = fog->GetDepth();
    // Depth is the fogged share of the range: near 10, far 110 and depth 0.25 start the fog at 85.
    // Depth 1 starts it at near, depth 0 at far.
    const float start = farDistance - depth * (farDistance - nearDistance);
    // The colour's alpha byte is never written after construction.
    const pl::GxColor colour = NiNGCColor(fog->GetFogColor(), m_kColor.a);
    if (!m_bFogOn)
    {
        m_fNear = nearDistance;
        m_fFar = farDistance;
        m_fDepth = depth;
        m_fStart = start;
        m_kColor = colour;
        m_bFogOn = true;
    }
    else
    {
        // Near and depth are stored untested; they count as a change only through the start they
        // yield.
        m_fNear = nearDistance;
        m_fDepth = depth;
        bool changed = false;
        if (farDistance != m_fFar || start != m_fStart)
        {
            m_fFar = farDistance;
            m_fStart = start;
            changed = true;
        }
        if (!(colour == m_kColor))
        {
            m_kColor = colour;
            changed = true;
        }
        if (!changed)
            return;
    }
    const float end = m_fFar + m_fEndExtension * m_fDepth * (m_fFar - m_fNear);
    pl::gxSetFog(FOG_PERSP_LIN, m_fStart, end, m_fNear, m_fFar,
                 pl::GxColor{m_kColor.r, m_kColor.g, m_kColor.b, 0});
}

void NiNGCFogState::SetFogOff()
{
    if (!m_bFogOn)
        return;
    m_bFogOn = false;
    pl::gxSetFog(FOG_NONE, 0.0f, 0.0f, 0.0f, 0.0f, m_kColor);
}
