#pragma once
// The renderer's cached blend state: source and destination factors and
// whether blending is on. The graphics processor's blend mode is set only
// when the alpha property of a drawn object asks for something else than
// what was last sent. Kept by value, so that code drawing outside the
// renderer can put the blend mode back the way the renderer left it.
#include <cstdint>

class NiAlphaProperty;

class NiNGCAlphaState
{
public:
    // Factors in the graphics processor's numbering: one and zero.
    static constexpr std::uint32_t DEFAULT_SOURCE = 1;
    static constexpr std::uint32_t DEFAULT_DESTINATION = 0;
    // Blend function of the alpha property (0 to 10) to the processor's
    // blend factor.
    static const std::uint32_t ms_map[11];

    NiNGCAlphaState() = default;

    // Blending as the property asks; the factors stay cached when blending
    // is turned off. The alpha test is not touched.
    void SetState(const NiAlphaProperty* property);
    // Source alpha over inverse source alpha with the alpha test off and the
    // depth compared after texturing (screen textures); nothing when the
    // cache already blends that way.
    void SetSrcAlphaInvSrcAlpha();
    // Blends with the factors when blending is on, else turns blending off
    // (the factors are still passed); the logic operation is no-op. Always
    // issued.
    void RestoreState() const;

    bool operator==(const NiNGCAlphaState&) const = default;

    std::uint32_t m_uiSrcBlend = DEFAULT_SOURCE;
    std::uint32_t m_uiDestBlend = DEFAULT_DESTINATION;
    bool m_bBlendEnabled = false;
};
