/*
 * Three small pieces of render state go out through the platform's GX calls. The dither and cull
 * setters compare the wanted value with the one they last issued and return early when it is
 * unchanged, so these caches stay right only while other code leaves that state alone. The
 * alpha-test setter keeps no copy and issues its calls each time. The free function at the end
 * puts the swap tables into one fixed arrangement.
 */
#include "scenegraph/renderer/NiRenderer_NGCSimpleStates.h"

#include "platform/Graphics/plGraphics_State.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_DitherProperty.h"
#include "scenegraph/main/NiMain_StencilProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCZBufferState.h"

void NiNGCDitherState::SetState(const NiDitherProperty* property)
{
    const bool on = (property->GetFlags() & 1) != 0;
    if (on == m_bDither)
        return;
    pl::gxSetDither(on);
    m_bDither = on;
}

void NiNGCDitherState::SetDitherOff()
{
    if (!m_bDither)
        return;
    pl::gxSetDither(false);
    m_bDither = false;
}

const std::uint32_t NiNGCStencilState::ms_aeDrawMap[4] = {pl::GX_CULL_FRONT, pl::GX_CULL_FRONT,
                                                          pl::GX_CULL_BACK, pl::GX_CULL_NONE};

void NiNGCStencilState::SetState(const NiStencilProperty* property)
{
    // The mask keeps the index inside the four-entry table. Flags of 0x0800 give mode 2, which
    // culls back faces.
    const std::int32_t mode = (property->GetFlags() >> 10) & 3;
    if (mode == m_iDrawMode)
        return;
    m_iDrawMode = mode;
    pl::gxSetCullMode(static_cast<pl::GxCullMode>(ms_aeDrawMap[mode]));
}

const std::uint32_t* const NiNGCTextureState::ms_testMap = NiNGCZBufferState::ms_aeZCompare;

void NiNGCTextureState::SetState(const NiPropertyState* state, unsigned int)
{
    const auto* alpha = static_cast<const NiAlphaProperty*>(state->GetProperty(NiProperty::ALPHA));
    const std::uint16_t flags = alpha ? alpha->GetFlags() : NiAlphaProperty::DEFAULT_FLAGS;
    if (flags & NiAlphaProperty::TEST_ENABLE_MASK)
    {
        // The second comparison passes everything, so with AND the result is that of the first
        // comparison alone.
        pl::gxSetAlphaCompare(ms_testMap[(flags >> 10) & 7], alpha->GetTestRef(), pl::GX_AOP_AND,
                              pl::GX_ALWAYS, 0);
        // With the test on, depth must wait for the texture's alpha, or a rejected texel would
        // still leave its depth behind.
        pl::gxSetZCompLoc(false);
        return;
    }
    pl::gxSetAlphaCompare(pl::GX_ALWAYS, 0, pl::GX_AOP_AND, pl::GX_ALWAYS, 0);
    // Without blending nothing hangs on the texture's alpha, so depth may be
    // compared before texturing.
    pl::gxSetZCompLoc((flags & NiAlphaProperty::ALPHA_BLEND_MASK) == 0);
}

void NiNGCSetStandardSwapTables()
{
    pl::gxSetNumIndStages(0);
    for (std::uint32_t stage = 0; stage < 4; ++stage)
        pl::gxSetTevSwapMode(stage, 0, 0);
    pl::gxSetTevSwapModeTable(0, pl::GX_CH_RED, pl::GX_CH_GREEN, pl::GX_CH_BLUE, pl::GX_CH_ALPHA);
    pl::gxSetTevSwapModeTable(1, pl::GX_CH_RED, pl::GX_CH_RED, pl::GX_CH_RED, pl::GX_CH_ALPHA);
    pl::gxSetTevSwapModeTable(2, pl::GX_CH_GREEN, pl::GX_CH_GREEN, pl::GX_CH_GREEN, pl::GX_CH_ALPHA);
    pl::gxSetTevSwapModeTable(3, pl::GX_CH_BLUE, pl::GX_CH_BLUE, pl::GX_CH_BLUE, pl::GX_CH_ALPHA);
}
