#pragma once
// The fog property: bit 0 fog on, bits 1-2 the fog function, bit 3 set by
// the display renderer while its two range values differ; the depth is
// the fraction of the depth range, back from the far plane, that the fog
// covers. The range values belong to the display renderer: they are not
// streamed, cloned or compared.
#include <cstdint>

#include "scenegraph/main/NiMain_Color.h"
#include "scenegraph/main/NiMain_SimpleProperty.h"

class NiFogProperty : public NiTFlagProperty<NiFogProperty, NiProperty::FOG, 0, 0x0007, 0x0007>
{
    NiDeclareRTTI friend class NiTSimpleProperty<NiFogProperty, NiProperty::FOG>;

public:
    static constexpr std::uint16_t FOG_MASK = 0x0001;
    static constexpr std::uint16_t FOG_FUNC_MASK = 0x0006;
    static constexpr unsigned int FOG_FUNC_POS = 1;
    static constexpr std::uint16_t FOG_RANGE_MASK = 0x0008;

    NiFogProperty() = default;
    ~NiFogProperty() override = default;

    bool GetFog() const { return (m_uFlags & FOG_MASK) != 0; }
    void SetFog(bool on) { SetBit(on, FOG_MASK); }
    std::uint16_t GetFogFunction() const { return GetField(FOG_FUNC_MASK, FOG_FUNC_POS); }
    void SetFogFunction(std::uint16_t f) { SetField(f, FOG_FUNC_MASK, FOG_FUNC_POS); }
    float GetDepth() const { return m_fDepth; }
    void SetDepth(float depth) { m_fDepth = depth; }
    const NiColor& GetFogColor() const { return m_kColor; }
    void SetFogColor(const NiColor& c) { m_kColor = c; }
    float GetRangeNear() const { return m_fRange0; }
    float GetRangeFar() const { return m_fRange1; }
    // Bit 3 follows whether the two values differ.
    void SetRange(float r0, float r1)
    {
        m_fRange0 = r0;
        m_fRange1 = r1;
        SetBit(r0 != r1, FOG_RANGE_MASK);
    }

private:
    void LoadFields(NiStream& stream);
    void SaveFields(NiStream& stream) const;
    void CopyFields(NiFogProperty& clone) const;
    bool EqualFields(const NiFogProperty& other) const;

    NiColor m_kColor{0.0f, 0.0f, 0.0f};
    float m_fDepth = 1.0f;
    float m_fRange0 = 0.0f;
    float m_fRange1 = 0.0f;
};

NiSmartPointer(NiFogProperty);
