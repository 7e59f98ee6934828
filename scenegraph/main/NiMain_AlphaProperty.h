#pragma once
// The alpha property: blending and the alpha test.
//
// Flags: bit 0 blending on; bits 1-4 source and 5-8 destination blend
// function (0-10); bit 9 test on; bits 10-12 test function (0-7); bit 13 no
// sorter (a sorter draws such geometry at once). The blend fields can hold
// 11-15, which no blend function has: they are clamped to 10 wherever they
// enter (loading, SetFlags, the field setters), so the renderer's 11-entry
// table is never overrun.
#include <cstdint>

#include "scenegraph/main/NiMain_SimpleProperty.h"

class NiAlphaProperty : public NiTFlagProperty<NiAlphaProperty, NiProperty::ALPHA, 0x00EC, 0x3FFF, 0x3FFF>
{
    NiDeclareRTTI friend class NiTSimpleProperty<NiAlphaProperty, NiProperty::ALPHA>;

public:
    // ALPHA_ONE and ALPHA_ZERO are also the engine's blend modes
    // (kDisplaySystem_GeometrySetup.h), and the renderer includes both: clang's
    // -Wshadow reports a class's enumerator that shares a global one's name,
    // GCC's does not, and both sets of names are the ones their code uses.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wshadow"
#endif
    enum AlphaFunction : std::uint16_t
    {
        ALPHA_ONE = 0,
        ALPHA_ZERO,
        ALPHA_SRCCOLOR,
        ALPHA_INVSRCCOLOR,
        ALPHA_DESTCOLOR,
        ALPHA_INVDESTCOLOR,
        ALPHA_SRCALPHA,
        ALPHA_INVSRCALPHA,
        ALPHA_DESTALPHA,
        ALPHA_INVDESTALPHA,
        ALPHA_SRCALPHASAT,
        ALPHA_MAX_MODES
    };
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

    static constexpr std::uint16_t ALPHA_BLEND_MASK = 0x0001;
    static constexpr std::uint16_t SRC_BLEND_MASK = 0x001E;
    static constexpr unsigned int SRC_BLEND_POS = 1;
    static constexpr std::uint16_t DEST_BLEND_MASK = 0x01E0;
    static constexpr unsigned int DEST_BLEND_POS = 5;
    static constexpr std::uint16_t TEST_ENABLE_MASK = 0x0200;
    static constexpr std::uint16_t TEST_FUNC_MASK = 0x1C00;
    static constexpr unsigned int TEST_FUNC_POS = 10;
    static constexpr std::uint16_t NO_SORTER_MASK = 0x2000;
    static constexpr std::uint16_t DEFAULT_FLAGS = 0x00EC;

    NiAlphaProperty() = default;
    ~NiAlphaProperty() override = default;

    // Blend fields above 10 become 10.
    void SetFlags(std::uint16_t flags) { m_uFlags = Sanitize(flags); }

    bool GetAlphaBlending() const { return (m_uFlags & ALPHA_BLEND_MASK) != 0; }
    void SetAlphaBlending(bool on) { SetBit(on, ALPHA_BLEND_MASK); }
    AlphaFunction GetSrcBlendMode() const { return AlphaFunction(GetField(SRC_BLEND_MASK, SRC_BLEND_POS)); }
    void SetSrcBlendMode(AlphaFunction f) { SetField(Clamp(f), SRC_BLEND_MASK, SRC_BLEND_POS); }
    AlphaFunction GetDestBlendMode() const
    {
        return AlphaFunction(GetField(DEST_BLEND_MASK, DEST_BLEND_POS));
    }
    void SetDestBlendMode(AlphaFunction f) { SetField(Clamp(f), DEST_BLEND_MASK, DEST_BLEND_POS); }
    bool GetAlphaTesting() const { return (m_uFlags & TEST_ENABLE_MASK) != 0; }
    void SetAlphaTesting(bool on) { SetBit(on, TEST_ENABLE_MASK); }
    TestFunction GetTestMode() const { return TestFunction(GetField(TEST_FUNC_MASK, TEST_FUNC_POS)); }
    void SetTestMode(TestFunction f) { SetField(f, TEST_FUNC_MASK, TEST_FUNC_POS); }
    bool GetNoSorter() const { return (m_uFlags & NO_SORTER_MASK) != 0; }
    void SetNoSorter(bool on) { SetBit(on, NO_SORTER_MASK); }
    std::uint8_t GetTestRef() const { return m_ucAlphaTestRef; }
    void SetTestRef(std::uint8_t ref) { m_ucAlphaTestRef = ref; }

private:
    static std::uint16_t Clamp(std::uint16_t f) { return f < ALPHA_MAX_MODES ? f : ALPHA_MAX_MODES - 1; }
    static std::uint16_t Sanitize(std::uint16_t flags)
    {
        flags = ClampField(flags, SRC_BLEND_MASK, SRC_BLEND_POS, ALPHA_MAX_MODES - 1);
        return ClampField(flags, DEST_BLEND_MASK, DEST_BLEND_POS, ALPHA_MAX_MODES - 1);
    }

    void LoadFields(NiStream& stream);
    void SaveFields(NiStream& stream) const;
    void CopyFields(NiAlphaProperty& clone) const;
    bool EqualFields(const NiAlphaProperty& other) const;

    std::uint8_t m_ucAlphaTestRef = 0;
};

NiSmartPointer(NiAlphaProperty);
