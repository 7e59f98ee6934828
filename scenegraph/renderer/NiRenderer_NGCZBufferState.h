#pragma once
// The renderer's cached depth mode: whether depth is written, whether it is
// compared and with which function. Kept by value, so that code drawing
// outside the renderer can put the mode back the way the renderer left it.
#include <cstdint>

class NiNGCZBufferState
{
public:
    // Less-or-equal in the graphics processor's numbering.
    static constexpr std::uint32_t DEFAULT_COMPARE_FUNCTION = 3;

    // With bDisabled the state starts with depth writes and compares off;
    // otherwise both are on.
    explicit NiNGCZBufferState(bool bDisabled = false);

    bool operator==(const NiNGCZBufferState&) const = default;

    std::uint8_t m_ucUpdateEnable;
    std::uint8_t m_ucCompareEnable;
    std::uint32_t m_uiCompareFunction;
};
