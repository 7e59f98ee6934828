#pragma once
// The material property: ambient, diffuse, specular and emissive colours,
// shininess and alpha (opacity). Each material has an index of its own,
// drawn from a class-wide counter, and a revision that writers advance when
// they change the colours or the alpha, so a renderer can tell that what it
// built from the material is out of date. Destroying a material tells the
// current renderer to drop what it keeps for it.
#include <cstdint>

#include "scenegraph/main/NiMain_Color.h"
#include "scenegraph/main/NiMain_SimpleProperty.h"
#include "scenegraph/system/NiSystem_CriticalSection.h"

class NiMaterialProperty : public NiTSimpleProperty<NiMaterialProperty, NiProperty::MATERIAL>
{
    NiDeclareRTTI friend class NiTSimpleProperty<NiMaterialProperty, NiProperty::MATERIAL>;

public:
    NiMaterialProperty();
    ~NiMaterialProperty() override;

    std::int32_t GetIndex() const { return m_iIndex; }
    std::uint32_t GetRevisionID() const { return m_uiRevID; }
    void IncRevisionID() { ++m_uiRevID; }

    const NiColor& GetAmbientColor() const { return m_kAmb; }
    void SetAmbientColor(const NiColor& c) { m_kAmb = c; }
    const NiColor& GetDiffuseColor() const { return m_kDiff; }
    void SetDiffuseColor(const NiColor& c) { m_kDiff = c; }
    const NiColor& GetSpecularColor() const { return m_kSpec; }
    void SetSpecularColor(const NiColor& c) { m_kSpec = c; }
    const NiColor& GetEmittance() const { return m_kEmit; }
    void SetEmittance(const NiColor& c) { m_kEmit = c; }
    float GetShineness() const { return m_fShine; }
    void SetShineness(float s) { m_fShine = s; }
    float GetAlpha() const { return m_fAlpha; }
    void SetAlpha(float a) { m_fAlpha = a; }

    static std::int32_t ms_iNextIndex;
    static NiCriticalSection ms_kCritSec;

private:
    void LoadFields(NiStream& stream);
    void SaveFields(NiStream& stream) const;
    void CopyFields(NiMaterialProperty& clone) const;
    bool EqualFields(const NiMaterialProperty& other) const;

    std::int32_t m_iIndex;
    NiColor m_kAmb{0.5f, 0.5f, 0.5f};
    NiColor m_kDiff{0.5f, 0.5f, 0.5f};
    NiColor m_kSpec{0.0f, 0.0f, 0.0f};
    NiColor m_kEmit{0.0f, 0.0f, 0.0f};
    float m_fShine = 4.0f;
    float m_fAlpha = 1.0f;
    std::uint32_t m_uiRevID = 1;
};

NiSmartPointer(NiMaterialProperty);
