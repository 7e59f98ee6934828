#pragma once
// A placed geometry of the display renderer: one instance of shared geometry
// data with its own world transform, its own render state (so material
// values, colours and textures differ per instance), its own effect state,
// a skin instance when the data is skinned, an alpha layer for sorting, and
// the link by which the geometries of a model sharing one render state are
// drawn in one batch. The data's scene-graph leaf is shared by every
// instance; the drawing pass points it at the instance's states first.
// Limitations:
// [ ] occlusion culling: the occluder given to a geometry is not used
// A geometry made with no data (the render-queue tests' stand-in) carries
// only the render state and shape given to it.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_NDLEffectState.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLPropertyState.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Math/kMath_Geometry.h"
#include "engine/Math/kMath_Matrix.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_Material.h"
#include "scenegraph/main/NiMain_Matrix3.h"
#include "scenegraph/main/NiMain_Point3.h"
#include "scenegraph/main/NiMain_Property.h"
#include "scenegraph/main/NiMain_SkinInstance.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_Transform.h"
#include "scenegraph/main/NiMain_TriBasedGeom.h"

class kNDLGeometryData;
class kNDLOccluder;

// Engine values into scene-graph values.
namespace kNDLConvert
{
inline NiPoint3 toNiPoint3(const kVectorF3& v)
{
    return NiPoint3(v.x, v.y, v.z);
}
// The engine multiplies row vectors and the scene graph column vectors, so
// column i of the result is row i of m.
NiMatrix3 toNiMatrix3(const kMatrixF44& m);
NiTransform toNiTransform(const kTransform& t);
} // namespace kNDLConvert

// Material values and colours of one render state, shared by placed
// geometry and models: alpha below 1 blends; restoring copies from the
// state's source material; the glow colour restores to white.
namespace kNDLMaterial
{
void setValue(kNDLPropertyState& state, keMaterialValue value, float x);
void restoreValue(kNDLPropertyState& state, keMaterialValue value);
void setColour(kNDLPropertyState& state, keMaterialColour colour, const kColour& c);
void restoreColour(kNDLPropertyState& state, keMaterialColour colour);
} // namespace kNDLMaterial

class kNDLGeometry : public kABCGeometry, public kPooledObject
{
public:
    // A geometry with no data, whose render state and shape are given.
    kNDLGeometry();
    // An instance of data. With sharesProperties an owner (a model) attaches
    // the render state; otherwise the instance makes its own from the
    // data's pooled state. The occluder is not used.
    kNDLGeometry(const kNDLGeometryData& data, bool sharesProperties, kNDLOccluder* occluder = nullptr);
    ~kNDLGeometry() override;
    kNDLGeometry(const kNDLGeometry&) = delete;
    kNDLGeometry& operator=(const kNDLGeometry&) = delete;

    void setWorldTransform(const kTransform& transform) override;
    void setValue(keMaterialValue value, float x) override;
    void restoreValue(keMaterialValue value) override;
    void setColour(keMaterialColour colour, const kColour& c) override;
    void restoreColour(keMaterialColour colour) override;
    // The projected shadow's projector and clipper effects reach the
    // geometry.
    void addProjectedShadow(kABCShadow& shadow) override;
    void removeProjectedShadow(kABCShadow& shadow) override;
    void setUseOcclusionCulling(bool) override {}
    void setAlphaLayer(unsigned long layer) override { m_alphaLayer = static_cast<std::uint32_t>(layer); }
    float getRadius() const override;
    virtual kAABB calcOcclusionBounds() const;
    virtual NiTransform calcOcclusionTransform() const { return m_world; }

    // Hooks of the drawing pass, the lights and the models; nothing to do on
    // this console.
    void applyMaterial() {}
    void invalidateMaterials(bool, bool) {}

    const kNDLGeometryData* getData() const { return m_data; }
    // Gives the geometry a render state (a model's group state, or its own);
    // the geometry does not own it.
    void setNDLPropertyState(kNDLPropertyState* state);
    kNDLPropertyState* getNDLPropertyState() const { return m_ndlState; }
    // The render state the geometry is drawn with (the private state of its
    // render state; null until one is attached).
    NiPropertyState* getPropertyState() const { return m_state; }
    kNDLEffectState* getEffectState() const { return m_effectState; }
    // Lends the geometry another effect state (or none) for a pass; the
    // caller puts the geometry's own back before anything else uses it.
    void setEffectState(kNDLEffectState* state) { m_effectState = state; }
    NiDynamicEffectState* getDynamicEffectState() const
    {
        return m_effectState ? m_effectState->getState() : nullptr;
    }
    NiSkinInstance* getSkinInstance() const { return m_skin; }
    // The data's skin gives one; a shape set by hand may take another.
    void setSkinInstance(NiSkinInstance* skin) { m_skin = skin; }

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

    const NiTransform& getWorldTransform() const { return m_world; }
    const NiTransform& getSkinRootTransform() const { return m_skinRoot; }
    void setSkinRootTransform(const NiTransform& t) { m_skinRoot = t; }
    void setWorldTransform(const NiTransform& t) { m_world = t; }
    const NiPoint3& getWorldTranslation() const { return m_world.m_Translate; }
    void setWorldTranslation(const NiPoint3& t) { m_world.m_Translate = t; }
    // The scene-graph shape drawn for this geometry: the data's leaf.
    NiTriBasedGeom* getShape() const { return m_shape; }
    void setShape(NiTriBasedGeom* shape) { m_shape = shape; }
    // Where the geometry is for sorting: its translation plus the centre of
    // its shape's world bound as the shape stores it.
    NiPoint3 getSortPoint() const
    {
        return m_shape ? m_world.m_Translate + m_shape->GetWorldBound().GetCenter() : m_world.m_Translate;
    }
    // Layers of blended geometry: a higher layer is drawn after every lower
    // one whatever the depths.
    std::uint32_t getAlphaLayer() const { return m_alphaLayer; }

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
    const kNDLGeometryData* m_data = nullptr;
    bool m_sharesProperties = true;
    NiTransform m_world;
    NiTransform m_skinRoot;
    NiSkinInstancePtr m_skin;
    kNDLPropertyState* m_ndlState = nullptr;
    NiPropertyStatePtr m_state;
    kNDLEffectState* m_effectState = nullptr;
    NiTriBasedGeomPtr m_shape;
    NiMaterial* m_material = nullptr;
    kNDLGeometry* m_nextInBatch = nullptr;
    std::uint32_t m_alphaLayer = 0;
    bool m_drawFlag = false;
    bool m_hasGlowMap = false;
};
