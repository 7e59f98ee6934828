#pragma once
// The shade property: one flag, bit 0, switching smooth shading (carried; the renderer reads nothing of it)
// on.
#include "scenegraph/main/NiMain_SimpleProperty.h"

class NiShadeProperty : public NiTFlagProperty<NiShadeProperty, NiProperty::SHADE, 1>
{
    NiDeclareRTTI

        public : NiShadeProperty() = default;
    ~NiShadeProperty() override = default;

    bool GetShade() const { return (m_uFlags & 1) != 0; }
    void SetShade(bool on) { SetBit(on, 1); }
};

NiSmartPointer(NiShadeProperty);
