#include "scenegraph/renderer/NiRenderer_NGCAlphaState.h"

#include "platform/Graphics/plGraphics_State.h"

void NiNGCAlphaState::RestoreState() const
{
    pl::gxSetBlendMode(m_bBlendEnabled ? pl::GX_BM_BLEND : pl::GX_BM_NONE,
                       static_cast<pl::GxBlendFactor>(m_uiSrcBlend),
                       static_cast<pl::GxBlendFactor>(m_uiDestBlend), pl::GX_LO_NOOP);
}
