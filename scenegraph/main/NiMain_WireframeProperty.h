#pragma once
// The wireframe property: one flag, bit 0, switching wireframe drawing on.
#include "scenegraph/main/NiMain_SimpleProperty.h"

class NiWireframeProperty : public NiTFlagProperty<NiWireframeProperty, NiProperty::WIREFRAME, 0>
{
    NiDeclareRTTI

        public : NiWireframeProperty() = default;
    ~NiWireframeProperty() override = default;

    bool GetWireframe() const { return (m_uFlags & 1) != 0; }
    void SetWireframe(bool on) { SetBit(on, 1); }
};

NiSmartPointer(NiWireframeProperty);
