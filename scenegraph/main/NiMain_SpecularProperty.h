#pragma once
// The specular property: one flag, bit 0, switching specular lighting on.
#include "scenegraph/main/NiMain_SimpleProperty.h"

class NiSpecularProperty : public NiTFlagProperty<NiSpecularProperty, NiProperty::SPECULAR, 0>
{
    NiDeclareRTTI

        public : NiSpecularProperty() = default;
    ~NiSpecularProperty() override = default;

    bool GetSpecular() const { return (m_uFlags & 1) != 0; }
    void SetSpecular(bool on) { SetBit(on, 1); }
};

NiSmartPointer(NiSpecularProperty);
