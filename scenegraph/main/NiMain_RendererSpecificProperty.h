#pragma once
// The renderer-specific property carries no state; its default object
// fills slot 4 of every property state.
#include "scenegraph/main/NiMain_SimpleProperty.h"

class NiRendererSpecificProperty : public NiTSimpleProperty<NiRendererSpecificProperty, NiProperty::REND_SPEC>
{
    NiDeclareRTTI

        public : NiRendererSpecificProperty() = default;
    ~NiRendererSpecificProperty() override = default;
};

NiSmartPointer(NiRendererSpecificProperty);
