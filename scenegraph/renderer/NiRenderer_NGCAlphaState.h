#pragma once
// The renderer's cached blend state: source and destination factors and
// whether blending is on. Kept by value, so that code drawing outside the
// renderer can put the blend mode back the way the renderer left it.
#include <cstdint>

class NiNGCAlphaState
{
public:
    // Factors in the graphics processor's numbering: one and zero.
    static constexpr std::uint32_t DEFAULT_SOURCE = 1;
    static constexpr std::uint32_t DEFAULT_DESTINATION = 0;

    NiNGCAlphaState() = default;

    // Blends with the factors when blending is on, else turns blending off
    // (the factors are still passed); the logic operation is no-op.
    void RestoreState() const;

    bool operator==(const NiNGCAlphaState&) const = default;

    std::uint32_t m_uiSrcBlend = DEFAULT_SOURCE;
    std::uint32_t m_uiDestBlend = DEFAULT_DESTINATION;
    bool m_bBlendEnabled = false;
};
