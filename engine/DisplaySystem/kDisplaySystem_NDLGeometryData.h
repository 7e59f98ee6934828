#pragma once
// The renderer's shared piece of triangle geometry: one scene-graph triangle
// leaf with its vertex data, its render state as the property pool's shared
// object, its effect state, optional skinning data and its model-space box.
// Placed geometry and models draw it; many of them share one.
//
// It comes from a NIF buffer holding one node with one geometry child, from
// one record of a model file (the form that carries a texture effect onto
// its geometry), or is generated from a description. Generated geometry marked
// dynamic can be rewritten through the lock protocol (updateLock, the get
// operations, unlock).
// Limitations:
// [ ] vertex colours of generated geometry in lighting: the generated render state keeps
//     the default vertex-colour property
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Math/kMath_Geometry.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_Property.h"
#include "scenegraph/main/NiMain_SkinData.h"
#include "scenegraph/main/NiMain_SkinPartition.h"
#include "scenegraph/main/NiMain_TArray.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_TriBasedGeom.h"

class NiStream;
class kNDLPropertyPool;
class kTokenPath;

class kNDLGeometryData : public kABCGeometryData, public kPooledObject
{
public:
    enum : std::uint32_t
    {
        LOCK_UPDATE = 0x2,
        // Loaded geometry and geometry generated without the dynamic flag.
        LOCK_STATIC = 0x4,
        LOCK_VERTICES = 0x8,
        LOCK_TRIANGLES = 0x10,
        LOCK_UVS = 0x20,
        LOCK_COLOURS = 0x40,
        LOCK_STATE_MASK = 0x7,
        LOCK_HANDED_OUT_MASK = 0x78,
    };

    explicit kNDLGeometryData(kNDLPropertyPool& pool);
    ~kNDLGeometryData() override;
    kNDLGeometryData(const kNDLGeometryData&) = delete;
    kNDLGeometryData& operator=(const kNDLGeometryData&) = delete;

    // From a loaded stream whose one top-level object is a node with exactly
    // one child, a triangle leaf. A refusal says why in getLoadError.
    bool load(NiStream& stream, const kTokenPath& path);
    // Why the last stream load refused its file (where in the file, and
    // what it found); empty after a load that succeeded.
    const kString& getLoadError() const { return m_loadError; }
    // One piece of a model; the leaf is brought up to date and its local
    // transform reset. False when geometry is null.
    bool load(NiTriBasedGeom* geometry, NiSkinData* skinData, NiSkinPartition* partition);

    void generate(const kGeometryDataDesc& description) override;
    bool updateLock() override;
    bool renderLock() override { return true; }
    bool unlock(bool recalculateNormals) override;
    ktBuffer<kVectorF3, 64>& getVertices() override;
    ktBuffer<kTriangleI3, 64>& getTriangles() override;
    ktBuffer<kUVCoordF2, 64>& getUVs() override;
    ktBuffer<kColour, 64>& getColours() override;

    // Called after every load and generation; the console keeps nothing
    // prepared.
    void precacheGeometry() {}

    const kAABB& getBounds() const { return m_bounds; }
    NiTriBasedGeom* getGeometry() const { return m_geometry; }
    NiSkinData* getSkinData() const { return m_skinData; }
    NiSkinPartition* getSkinPartition() const { return m_skinPartition; }
    // The pooled render state.
    NiPropertyState* getPropertyState() const { return m_propertyState; }
    NiDynamicEffectState* getEffectState() const { return m_effectState; }
    NiTextureEffect* getEnvironmentMap() const { return m_environmentMap; }
    std::uint32_t getLockFlags() const { return m_lockFlags; }

private:
    // Blocks for the scene-graph engine are placed by the address of their
    // owner, so this object's address sends them to its heap.
    const NiMemObject* owner() const
    {
        return static_cast<const NiMemObject*>(static_cast<const void*>(this));
    }
    NiPropertyState* leafState() const;

    void setBaseTexture(NiTexturingProperty* texturing, const kABCTextureData* texture);
    void setNormalTexture(NiTexturingProperty* texturing, const kABCTextureData* texture);
    void setGlowTexture(NiTexturingProperty* texturing, const kABCTextureData* texture);
    void setMultiMap(NiTexturingProperty* texturing, unsigned int slot, const kABCTextureData* texture);
    void setTwoSided();
    void setNoWriteZ();
    void setAlpha(float alpha);
    void setAlphaBlendMode(keAlphaBlendMode source, keAlphaBlendMode destination);
    void setEmittance(const kColour& colour);
    void updateVertices(NiGeometryData* data);
    void updateTriangles(NiGeometryData* data);
    void updateUVCoords(NiGeometryData* data);
    void updateColors(NiGeometryData* data);
    void generateAxisBounds();
    void releaseState();
    void holdTextureEffects();

    kAABB m_bounds;
    kNDLPropertyPool& m_pool;
    NiPointer<NiTriBasedGeom> m_geometry;
    NiPointer<NiSkinData> m_skinData;
    NiPointer<NiSkinPartition> m_skinPartition;
    NiPropertyStatePtr m_propertyState;
    NiDynamicEffectStatePtr m_effectState;
    NiPointer<NiTextureEffect> m_environmentMap;
    // Every texture effect of the effect state, which only points at them:
    // held here, they live as long as the leaf that is drawn with them,
    // whatever happens to the file that brought them.
    NiTObjectArray<NiTextureEffectPtr> m_textureEffects;
    std::uint32_t m_lockFlags = 0;
    kString m_loadError;
    ktBuffer<kVectorF3, 64> m_vertices;
    ktBuffer<kTriangleI3, 64> m_triangles;
    ktBuffer<kUVCoordF2, 64> m_uvs;
    ktBuffer<kColour, 64> m_colours;
};
