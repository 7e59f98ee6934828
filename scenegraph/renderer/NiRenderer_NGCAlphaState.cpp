#include "scenegraph/renderer/NiRenderer_NGCAlphaState.h"

#include "platform/Graphics/plGraphics_State.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"

// Source and destination functions share the table: "source colour" as a
// destination factor and "destination colour" as a source factor are both
// the other operand's colour; saturated source alpha has no factor of its
// own and blends as that colour.
const std::uint32_t NiNGCAlphaState::ms_map[11] = {
    pl::GX_BL_ONE,      pl::GX_BL_ZERO,        pl::GX_BL_SRCCLR,   pl::GX_BL_INVSRCCLR,
    pl::GX_BL_SRCCLR,   pl::GX_BL_INVSRCCLR,   pl::GX_BL_SRCALPHA, pl::GX_BL_INVSRCALPHA,
    pl::GX_BL_DSTALPHA, pl::GX_BL_INVDSTALPHA, pl::GX_BL_SRCCLR,
};

namespace
{

std::uint32_t blendFactor(unsigned int function)
{
    // The property keeps its fields within the table; a value beyond it
    // blends as the last entry rather than reading past the table.
    return NiNGCAlphaState::ms_map[function < 11 ? function : 10];
}

} // namespace

void NiNGCAlphaState::SetState(const NiAlphaProperty* property)
{
    const std::uint16_t flags = property->GetFlags();
    if (flags & NiAlphaProperty::ALPHA_BLEND_MASK)
    {
        const std::uint32_t source = blendFactor((flags >> 1) & 15);
        const std::uint32_t destination = blendFactor((flags >> 5) & 15);
        if (m_bBlendEnabled && source == m_uiSrcBlend && destination == m_uiDestBlend)
            return;
        m_uiSrcBlend = source;
        m_uiDestBlend = destination;
        m_bBlendEnabled = true;
        RestoreState();
    }
    else if (m_bBlendEnabled)
    {
        m_bBlendEnabled = false;
        RestoreState();
    }
}

void NiNGCAlphaState::SetSrcAlphaInvSrcAlpha()
{
    if (m_bBlendEnabled && m_uiSrcBlend == pl::GX_BL_SRCALPHA && m_uiDestBlend == pl::GX_BL_INVSRCALPHA)
        return;
    m_uiSrcBlend = pl::GX_BL_SRCALPHA;
    m_uiDestBlend = pl::GX_BL_INVSRCALPHA;
    m_bBlendEnabled = true;
    RestoreState();
    pl::gxSetAlphaCompare(pl::GX_ALWAYS, 0, pl::GX_AOP_AND, pl::GX_ALWAYS, 0);
    pl::gxSetZCompLoc(false);
}

void NiNGCAlphaState::RestoreState() const
{
    pl::gxSetBlendMode(m_bBlendEnabled ? pl::GX_BM_BLEND : pl::GX_BM_NONE,
                       static_cast<pl::GxBlendFactor>(m_uiSrcBlend),
                       static_cast<pl::GxBlendFactor>(m_uiDestBlend), pl::GX_LO_NOOP);
}
