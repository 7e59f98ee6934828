#pragma once
// The dither property: one flag, bit 0, switching dithering on.
#include "scenegraph/main/NiMain_SimpleProperty.h"

class NiDitherProperty : public NiTFlagProperty<NiDitherProperty, NiProperty::DITHER, 0>
{
    NiDeclareRTTI

        public : NiDitherProperty() = default;
    ~NiDitherProperty() override = default;

    bool GetDither() const { return (m_uFlags & 1) != 0; }
    void SetDither(bool on) { SetBit(on, 1); }
};

NiSmartPointer(NiDitherProperty);
