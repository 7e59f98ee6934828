/*
 * Caches one depth mode (test, write, compare function) and sends it to the graphics processor
 * through RestoreState. The setters edit the cached fields first, and all but SetDepthWriteOff
 * return early when the cache already holds what they want. That holds only while cache and
 * processor agree, so code that sets the depth mode elsewhere must call RestoreState afterwards.
 */
#include "scenegraph/renderer/NiRenderer_NGCZBufferState.h"

#include "platform/Graphics/plGraphics_State.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"

const std::uint32_t NiNGCZBufferState::ms_aeZCompare[8] = {
    pl::GX_ALWAYS,  pl::GX_LESS,   pl::GX_EQUAL,  pl::GX_LEQUAL,
    pl::GX_GREATER, pl::GX_NEQUAL, pl::GX_GEQUAL, pl::GX_NEVER,
};

// Fills the cache only; the processor sees nothing until RestoreState runs.
NiNGCZBufferState::NiNGCZBufferState(bool bDisabled)
    : m_ucUpdateEnable(bDisabled ? 0 : 1), m_ucCompareEnable(bDisabled ? 0 : 1),
      m_uiCompareFunction(DEFAULT_COMPARE_FUNCTION)
{
}

void NiNGCZBufferState::SetState(const NiZBufferProperty* property)
{
    // Bit 0 is test, bit 1 write, bits 2 to 5 the function: flags 15 gives test and write on with
    // index 3, GX_LEQUAL.
    const std::uint16_t flags = property->GetFlags();
    const std::uint8_t test = (flags & 1) ? 1 : 0;
    const std::uint8_t write = (test && (flags & 2)) ? 1 : 0;
    const unsigned int index = (flags >> 2) & 15;
    // The property keeps its function within the table; beyond it compares
    // as the last entry rather than reading past the table.
    const std::uint32_t function = ms_aeZCompare[index < 8 ? index : 7];
    if (test == m_ucCompareEnable && write == m_ucUpdateEnable && function == m_uiCompareFunction)
        return;
    m_ucCompareEnable = test;
    m_ucUpdateEnable = write;
    m_uiCompareFunction = function;
    RestoreState();
}

void NiNGCZBufferState::SetZBufferOff()
{
    if (!m_ucCompareEnable && !m_ucUpdateEnable)
        return;
    m_ucCompareEnable = 0;
    m_ucUpdateEnable = 0;
    RestoreState();
}

void NiNGCZBufferState::EnsureDepthWrite()
{
    if (m_ucUpdateEnable)
        return;
    m_ucUpdateEnable = 1;
    RestoreState();
}

void NiNGCZBufferState::SetDepthWriteOff()
{
    m_ucUpdateEnable = 0;
    RestoreState();
}

void NiNGCZBufferState::RestoreState() const
{
    pl::gxSetZMode(m_ucCompareEnable != 0, static_cast<pl::GxCompare>(m_uiCompareFunction),
                   m_ucUpdateEnable != 0);
}
