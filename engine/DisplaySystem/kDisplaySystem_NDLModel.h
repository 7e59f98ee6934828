#pragma once
// Models: several pieces of geometry loaded, placed and animated together.
// kNDLModelData is the shared part loaded once from a NIF buffer, one
// geometry data per piece; kNDLModel is one placed instance, one geometry
// per piece with its local transform, following the world transform and
// bones it is given each frame. Pieces that share pooled render state,
// skinned-ness and membership of every registered group share one render
// state and are drawn as one batch from its head.
// Limitations:
// [ ] occlusion culling: the model does none
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_NDLGeometry.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLGeometryData.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class NiStream;
class kNDLPropertyPool;
class kTokenPath;

class kNDLModelData : public kABCModelData, public kPooledObject
{
public:
    explicit kNDLModelData(kNDLPropertyPool& pool) : m_pool(pool) {}
    ~kNDLModelData() override;
    kNDLModelData(const kNDLModelData&) = delete;
    kNDLModelData& operator=(const kNDLModelData&) = delete;

    // The top level holds records (texture effect?, geometry) and (texture
    // effect?, skin data, skin partition, geometry), one per piece. False
    // when a record lacks its geometry.
    bool load(NiStream& stream, const kTokenPath& path);
    const ktArray<kNDLGeometryData*>& getPieces() const { return m_pieces; }

private:
    kNDLPropertyPool& m_pool;
    ktArray<kNDLGeometryData*> m_pieces;
};

class kNDLModel : public kABCModel, public kPooledObject
{
public:
    // A model with no data whose batch heads are given (the renderer tests'
    // stand-in).
    kNDLModel() = default;
    explicit kNDLModel(const kNDLModelData& data);
    ~kNDLModel() override;
    kNDLModel(const kNDLModel&) = delete;
    kNDLModel& operator=(const kNDLModel&) = delete;

    long getGeometryCount() const override { return m_pieces.getCount(); }
    void setLocalTransforms(const ktArray<kTransform>& transforms) override;
    void update(const kTransform& world, const ktArray<kTransform>& bones, const unsigned char* skinBones,
                unsigned long skinBoneCount, const unsigned char* attachBones,
                unsigned long attachBoneCount) override;
    unsigned long registerGroup(const ktArray<unsigned long>& pieces) override;
    void setValue(keMaterialValue value, float x) override;
    void setValue(keMaterialValue value, unsigned long group, float x) override;
    void restoreValue(keMaterialValue value) override;
    void restoreValue(keMaterialValue value, unsigned long group) override;
    void setColour(keMaterialColour colour, const kColour& c) override;
    void setColour(keMaterialColour colour, unsigned long group, const kColour& c) override;
    void restoreColour(keMaterialColour colour) override;
    void restoreColour(keMaterialColour colour, unsigned long group) override;
    void setTextureTransform(unsigned long group, int type, float value) override;
    void swapTexture(const kToken& name, const kABCTextureData* texture) override;
    void restoreTexture(const kToken& name) override;
    void addProjectedShadow(kABCShadow& shadow) override;
    void removeProjectedShadow(kABCShadow& shadow) override;
    void setUseOcclusionCulling(bool) override {}
    void setAlphaLayer(unsigned long layer) override;

    // Lights reach every piece.
    void addEffect(NiDynamicEffect* effect);
    void removeEffect(NiDynamicEffect* effect);
    // Rebuilds each piece's effect cache after its lights changed.
    void updateEffects();

    // Gives the pieces their render states and links the batches.
    void generateProperties();
    void freeProperties();

    kNDLGeometry* getPiece(long i) const { return m_pieces[i]; }
    // The first piece of each render state, in piece order.
    const ktArray<kNDLGeometry*>& getBatchHeads() const { return m_batchHeads; }
    void addBatchHead(kNDLGeometry* head) { m_batchHeads.add(head); }
    const ktArray<kNDLPropertyState*>& getPropertyStates() const { return m_states; }
    long getGroupCount() const { return m_groups.getCount(); }

private:
    // Every render state of the model, or of one group (none for an index
    // beyond the groups).
    template <class F> void forStates(F&& f);
    template <class F> void forGroupStates(unsigned long group, F&& f);

    // The data the model was made from (kept with it; nothing reads it back
    // yet).
    [[maybe_unused]] const kNDLModelData* m_data = nullptr;
    ktArray<NiTransform> m_local;
    ktArray<kNDLGeometry*> m_pieces;
    ktArray<ktArray<unsigned long>> m_groups;
    ktArray<kNDLPropertyState*> m_states;
    ktArray<kNDLGeometry*> m_batchHeads;
    ktArray<ktArray<kNDLPropertyState*>> m_groupStates;
};
