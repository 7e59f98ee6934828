#pragma once
// A placed geometry of the display renderer: what the render queue and the
// renderer's drawing loop read of it (its render state, its place in the
// world, its alpha layer, the geometry it is batched with), and a model as
// the list of its batch heads.
// Limitations: least form. Geometry is not yet made from geometry data and
// does not own its render state (it is given one); it has no scene-graph
// shape of its own unless one is given, no skin, effect state or material
// values; models are not loaded and hold only the batch heads given to them.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_NDLPropertyState.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_Material.h"
#include "scenegraph/main/NiMain_Point3.h"
#include "scenegraph/main/NiMain_Property.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_TriBasedGeom.h"

class kNDLGeometry : public kABCGeometry, public kPooledObject
{
public:
    kNDLGeometry() = default;

    // The instance's render state (owned by the geometry or, for a model's
    // geometry, by its group); never null once placed.
    kNDLPropertyState* getNDLPropertyState() const { return m_propertyState; }
    void setNDLPropertyState(kNDLPropertyState* state)
    {
        m_propertyState = state;
        m_state = state ? state->getPrivateState() : nullptr;
    }
    // The state the geometry is drawn with: the private one of its render
    // state.
    NiPropertyState* getPropertyState() const { return m_state; }

    // Blends and takes part in back-to-front sorting.
    bool isBlendingSorted() const
    {
        const auto* alpha =
            m_state ? static_cast<const NiAlphaProperty*>(m_state->GetProperty(NiProperty::ALPHA)) : nullptr;
        return alpha && alpha->GetAlphaBlending() && !alpha->GetNoSorter();
    }
    // The texture of the base map, which groups opaque geometry; null when
    // there is none.
    const NiTexture* getBaseTexture() const
    {
        const auto* texturing =
            m_state ? static_cast<const NiTexturingProperty*>(m_state->GetProperty(NiProperty::TEXTURING))
                    : nullptr;
        const NiTexturingProperty::Map* base =
            texturing ? texturing->GetMap(NiTexturingProperty::BASE_INDEX) : nullptr;
        return base ? base->GetTexture() : nullptr;
    }

    const NiPoint3& getWorldTranslation() const { return m_worldTranslation; }
    void setWorldTranslation(const NiPoint3& t) { m_worldTranslation = t; }
    // The scene-graph shape drawn for this geometry (null in the least form).
    NiTriBasedGeom* getShape() const { return m_shape; }
    void setShape(NiTriBasedGeom* shape) { m_shape = shape; }
    // Where the geometry is for sorting: its translation plus the centre of
    // its shape's world bound as the shape stores it.
    NiPoint3 getSortPoint() const
    {
        return m_shape ? m_worldTranslation + m_shape->GetWorldBound().GetCenter() : m_worldTranslation;
    }
    // Layers of blended geometry: a higher layer is drawn after every lower
    // one whatever the depths.
    std::uint32_t getAlphaLayer() const { return m_alphaLayer; }
    void setAlphaLayer(std::uint32_t layer) { m_alphaLayer = layer; }

    bool getDrawFlag() const { return m_drawFlag; }
    void setDrawFlag(bool flag) { m_drawFlag = flag; }
    NiMaterial* getMaterial() const { return m_material; }
    void setMaterial(NiMaterial* material) { m_material = material; }
    bool hasGlowMap() const { return m_hasGlowMap; }
    void setHasGlowMap(bool glow) { m_hasGlowMap = glow; }
    // The next geometry of the same model sharing this render state.
    kNDLGeometry* getNextInBatch() const { return m_nextInBatch; }
    void setNextInBatch(kNDLGeometry* next) { m_nextInBatch = next; }

private:
    kNDLPropertyState* m_propertyState = nullptr;
    NiPropertyState* m_state = nullptr;
    NiPoint3 m_worldTranslation = NiPoint3(0.0f, 0.0f, 0.0f);
    NiTriBasedGeomPtr m_shape;
    NiMaterial* m_material = nullptr;
    kNDLGeometry* m_nextInBatch = nullptr;
    std::uint32_t m_alphaLayer = 0;
    bool m_drawFlag = false;
    bool m_hasGlowMap = false;
};

class kNDLModel : public kABCModel, public kPooledObject
{
public:
    // The first geometry of each group sharing a render state, in drawing order.
    const ktArray<kNDLGeometry*>& getBatchHeads() const { return m_batchHeads; }
    void addBatchHead(kNDLGeometry* head) { m_batchHeads.add(head); }

private:
    ktArray<kNDLGeometry*> m_batchHeads;
};
