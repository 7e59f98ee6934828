#pragma once
// The renderer's cached depth mode: whether depth is written, whether it is
// compared and with which function. The processor's depth mode is set only
// when a drawn object's z-buffer property asks for another. Kept by value,
// so that code drawing outside the renderer can put the mode back the way
// the renderer left it.
#include <cstdint>

class NiZBufferProperty;

class NiNGCZBufferState
{
public:
    // Less-or-equal in the graphics processor's numbering.
    static constexpr std::uint32_t DEFAULT_COMPARE_FUNCTION = 3;
    // Test function of the depth and alpha tests (0 to 7) to the processor's
    // compare function.
    static const std::uint32_t ms_aeZCompare[8];

    // With bDisabled the state starts with depth writes and compares off;
    // otherwise both are on.
    explicit NiNGCZBufferState(bool bDisabled = false);

    // Depth is written only where it is tested.
    void SetState(const NiZBufferProperty* property);
    // Test and write off (the function stays), when either is on.
    void SetZBufferOff();
    // Depth writes on with the cached test and function, when they are off
    // (a copy that clears must write depth).
    void EnsureDepthWrite();
    // Depth writes off with the cached test and function, always issued.
    void SetDepthWriteOff();
    // Issues the cached mode.
    void RestoreState() const;

    bool operator==(const NiNGCZBufferState&) const = default;

    std::uint8_t m_ucUpdateEnable;
    std::uint8_t m_ucCompareEnable;
    std::uint32_t m_uiCompareFunction;
};
