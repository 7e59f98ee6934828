#include "scenegraph/renderer/NiRenderer_NGCZBufferState.h"

NiNGCZBufferState::NiNGCZBufferState(bool bDisabled)
    : m_ucUpdateEnable(bDisabled ? 0 : 1), m_ucCompareEnable(bDisabled ? 0 : 1),
      m_uiCompareFunction(DEFAULT_COMPARE_FUNCTION)
{
}
