#pragma once
// The vertex-colour property: bit 3 the lighting mode (0 emissive only, 1
// emissive, ambient and diffuse), bits 4-5 the source mode (0 ignore the
// vertex colours, 1 they are emissive, 2 they are ambient and diffuse).
// Bits 0-2 carry the low bits of an old file's flags word and mean nothing.
#include <cstdint>

#include "scenegraph/main/NiMain_SimpleProperty.h"

class NiVertexColorProperty
    : public NiTFlagProperty<NiVertexColorProperty, NiProperty::VERTEX_COLOR, 8, 0x0007, 0x0038>
{
    NiDeclareRTTI friend class NiTSimpleProperty<NiVertexColorProperty, NiProperty::VERTEX_COLOR>;

public:
    enum SourceVertexMode : std::uint16_t
    {
        SOURCE_IGNORE = 0,
        SOURCE_EMISSIVE,
        SOURCE_AMB_DIFF,
        SOURCE_NUM_MODES
    };
    enum LightingMode : std::uint16_t
    {
        LIGHTING_E = 0,
        LIGHTING_E_A_D,
        LIGHTING_NUM_MODES
    };
    static constexpr std::uint16_t LIGHTINGMODE_MASK = 0x0008;
    static constexpr unsigned int LIGHTINGMODE_POS = 3;
    static constexpr std::uint16_t SOURCEMODE_MASK = 0x0030;
    static constexpr unsigned int SOURCEMODE_POS = 4;

    NiVertexColorProperty() = default;
    ~NiVertexColorProperty() override = default;

    SourceVertexMode GetSourceMode() const
    {
        return SourceVertexMode(GetField(SOURCEMODE_MASK, SOURCEMODE_POS));
    }
    void SetSourceMode(SourceVertexMode m) { SetField(m, SOURCEMODE_MASK, SOURCEMODE_POS); }
    LightingMode GetLightingMode() const
    {
        return LightingMode(GetField(LIGHTINGMODE_MASK, LIGHTINGMODE_POS));
    }
    void SetLightingMode(LightingMode m) { SetField(m, LIGHTINGMODE_MASK, LIGHTINGMODE_POS); }

private:
    void LoadFields(NiStream& stream);
};

NiSmartPointer(NiVertexColorProperty);
