#pragma once
// The renderer's lights. A kNDLLight owns one scene-graph light of the kind
// its description names and keeps the geometries and models it lights:
// adding one puts the scene-graph light into its effect state, so the
// hardware lights it. kNDLLightExtraData, the light's first extra data, leads
// from the scene-graph light back to its kNDLLight (and so to its shadow).
// A light's shadow map is kept told of the light's position, direction,
// radius and cut-off; its maps and constants reach every geometry the light
// reaches.
#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLGeometry.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLModel.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLShadow.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "scenegraph/main/NiMain_ExtraData.h"
#include "scenegraph/main/NiMain_Light.h"

class kNDLLight;

class kNDLLightExtraData : public NiExtraData
{
    NiDeclareRTTI

        public : explicit kNDLLightExtraData(kNDLLight* light)
        : m_light(light)
    {
    }
    ~kNDLLightExtraData() override = default;

    kNDLLight* getLight() const { return m_light; }

private:
    // Not counted: the light owns the scene-graph light that owns this.
    kNDLLight* m_light;
};

class kNDLLight : public kABCLight, public kPooledObject
{
public:
    // The light's type must be 0 to 3 (the renderer refuses others).
    explicit kNDLLight(const kLight& light);
    ~kNDLLight() override;
    kNDLLight(const kNDLLight&) = delete;
    kNDLLight& operator=(const kNDLLight&) = delete;

    // Lit things are kept once each, in the order they were added.
    void addGeometry(kABCGeometry& geometry) override;
    void removeGeometry(kABCGeometry& geometry) override;
    void addModel(kABCModel& model) override;
    void removeModel(kABCModel& model) override;
    void setPosition(const kVectorF3& position) override;
    // The light shines along d (the scene-graph light's model x axis); d is
    // used as given.
    void setDirection(const kVectorF3& direction) override;
    void setStrength(float strength) override;
    void setShadow(kABCShadow* shadow) override;

    NiLight* getLight() const { return m_light; }
    kABCShadow* getShadow() const { return m_shadow; }
    // The shadow as a shadow map; null when there is none or the shadow is
    // of another kind.
    kNDLShadow* getShadowMap() const { return dynamic_cast<kNDLShadow*>(m_shadow); }
    const kVectorF3& getPosition() const { return m_position; }
    const kVectorF3& getDirection() const { return m_direction; }
    float getRadius() const { return m_radius; }
    float getSpotAngle() const { return m_spotAngle; }
    const ktArray<kNDLGeometry*>& getGeometries() const { return m_geometries; }
    const ktArray<kNDLModel*>& getModels() const { return m_models; }

    // The light of a scene-graph light made by a kNDLLight, else null.
    static kNDLLight* fromLight(const NiLight* light);

private:
    void refreshGeometry(kNDLGeometry& geometry);

    NiPointer<NiLight> m_light;
    kABCShadow* m_shadow = nullptr;
    kVectorF3 m_position = kVectorF3(0.0f, 0.0f, 0.0f);
    kVectorF3 m_direction = kVectorF3(1.0f, 0.0f, 0.0f);
    float m_radius;
    float m_spotAngle;
    ktArray<kNDLGeometry*> m_geometries;
    ktArray<kNDLModel*> m_models;
};
