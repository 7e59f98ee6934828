#pragma once
// The base of render-state properties and the state that gathers one of
// each type down the scene graph. The property classes themselves (alpha,
// material, texturing ...) derive from NiProperty and fill the defaults.
#include "scenegraph/main/NiMain_ObjectNET.h"

class NiProperty : public NiObjectNET
{
    NiDeclareRTTI

public:
    enum PropertyType
    {
        ALPHA = 0,
        DITHER,
        FOG,
        MATERIAL,
        REND_SPEC,
        SHADE,
        SPECULAR,
        STENCIL,
        TEXTURING,
        VERTEX_COLOR,
        WIREFRAME,
        ZBUFFER,
        MAX_TYPES
    };

    ~NiProperty() override = default;
    // The type index: the slot of a property state this property fills.
    virtual int Type() const = 0;
    // Updates each controller of the chain with the time, in chain order.
    void Update(float time);

protected:
    NiProperty() = default;
};

NiSmartPointer(NiProperty);

class NiPropertyState : public NiRefObject
{
public:
    // Each slot holds the default property of its type (null until the
    // property classes register their defaults in ms_apkDefaults).
    NiPropertyState();
    NiPropertyState(const NiPropertyState& other);
    NiPropertyState& operator=(const NiPropertyState&) = delete;

    // Null for an index outside 0..MAX_TYPES-1.
    NiProperty* GetProperty(int type) const
    {
        return type >= 0 && type < NiProperty::MAX_TYPES ? static_cast<NiProperty*>(m_aspProps[type]) : nullptr;
    }
    // Stores the property in the slot of its type.
    void SetProperty(NiProperty* property);

    static NiProperty* ms_apkDefaults[NiProperty::MAX_TYPES];

private:
    NiPropertyPtr m_aspProps[NiProperty::MAX_TYPES];
};

NiSmartPointer(NiPropertyState);
