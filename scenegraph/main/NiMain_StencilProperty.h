#pragma once
// The stencil property: bit 0 test on; bits 1-3, 4-6 and 7-9 the actions on
// stencil failure, on depth failure and when both pass; bits 10-11 the draw
// mode (which faces are drawn); bits 12-15 the test function; then the
// test's reference and mask. The renderer reads only the draw mode.
#include <cstdint>

#include "scenegraph/main/NiMain_SimpleProperty.h"

class NiStencilProperty : public NiTFlagProperty<NiStencilProperty, NiProperty::STENCIL, 0x4180, 0, 0xFFFF>
{
    NiDeclareRTTI friend class NiTSimpleProperty<NiStencilProperty, NiProperty::STENCIL>;

public:
    enum DrawMode : std::uint16_t
    {
        DRAW_CCW_OR_BOTH = 0,
        DRAW_CCW,
        DRAW_CW,
        DRAW_BOTH,
        DRAW_MAX
    };
    static constexpr std::uint16_t ENABLE_MASK = 0x0001;
    static constexpr std::uint16_t FAILACTION_MASK = 0x000E;
    static constexpr unsigned int FAILACTION_POS = 1;
    static constexpr std::uint16_t ZFAILACTION_MASK = 0x0070;
    static constexpr unsigned int ZFAILACTION_POS = 4;
    static constexpr std::uint16_t PASSACTION_MASK = 0x0380;
    static constexpr unsigned int PASSACTION_POS = 7;
    static constexpr std::uint16_t DRAWMODE_MASK = 0x0C00;
    static constexpr unsigned int DRAWMODE_POS = 10;
    static constexpr std::uint16_t TESTFUNC_MASK = 0xF000;
    static constexpr unsigned int TESTFUNC_POS = 12;

    NiStencilProperty() = default;
    ~NiStencilProperty() override = default;

    bool GetStencilOn() const { return (m_uFlags & ENABLE_MASK) != 0; }
    void SetStencilOn(bool on) { SetBit(on, ENABLE_MASK); }
    DrawMode GetDrawMode() const { return DrawMode(GetField(DRAWMODE_MASK, DRAWMODE_POS)); }
    void SetDrawMode(DrawMode m) { SetField(m, DRAWMODE_MASK, DRAWMODE_POS); }
    std::uint32_t GetStencilReference() const { return m_uiRef; }
    void SetStencilReference(std::uint32_t ref) { m_uiRef = ref; }
    std::uint32_t GetStencilMask() const { return m_uiMask; }
    void SetStencilMask(std::uint32_t mask) { m_uiMask = mask; }

private:
    void LoadFields(NiStream& stream);
    void SaveFields(NiStream& stream) const;
    void CopyFields(NiStencilProperty& clone) const;
    bool EqualFields(const NiStencilProperty& other) const;

    std::uint32_t m_uiRef = 0;
    std::uint32_t m_uiMask = 0xFFFFFFFFu;
};

NiSmartPointer(NiStencilProperty);
