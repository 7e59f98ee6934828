/*
 * Builds the shared pieces of a model from a stream, and from them instances that are placed, lit
 * and given material changes as a whole. An instance makes one geometry per shared piece, then
 * sorts the pieces into batches whose members use one render state. Material calls go to those
 * render states, projected shadows to the batch heads, and lights and alpha layers to each piece.
 * Registering a new group redoes the sorting and replaces the render states, so groups belong
 * before material changes.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLModel.h"

#include "engine/MemorySystem/kMemorySystem.h"
#include "scenegraph/main/NiMain_Stream.h"

namespace
{
// The heap holding object, or the default heap for one outside every heap.
kABCHeap& heapOf(const void* object)
{
    // Objects made for an owner are put in the owner's heap, so a model and its pieces stay
    // together.
    kABCHeap* heap = kMemorySystem::get().findHeap(object);
    return heap ? *heap : *kMemorySystem::get().getDefaultHeap();
}
} // namespace

// The data owns its pieces, including those loaded before a failed record.
kNDLModelData::~kNDLModelData()
{
    for (kNDLGeometryData* piece : m_pieces)
        delete piece;
    m_pieces.clear();
}

bool kNDLModelData::load(NiStream& stream, const kTokenPath&)
{
    // The index moves by whole records, whose length depends on what is found. With an effect at
    // 0, geometry at 1, skin data at 2, partition at 3 and geometry at 4, the first pass ends at 1
    // and the second starts at 2 and ends at 4.
    const unsigned int count = stream.GetTopLevelObjectCount();
    for (unsigned int i = 0; i < count; ++i)
    {
        NiTextureEffect* effect = NiDynamicCast<NiTextureEffect>(stream.GetTopLevelObjectAt(i));
        if (effect)
            ++i;
        // An effect at the very end of the stream has nothing after it; the object is then null
        // and the record fails for lack of geometry.
        NiObject* object = i < count ? stream.GetTopLevelObjectAt(i) : nullptr;
        NiTriBasedGeom* geometry = NiDynamicCast<NiTriBasedGeom>(object);
        NiSkinData* skin = NiDynamicCast<NiSkinData>(object);
        NiSkinPartition* partition = nullptr;
        // Skin data needs two more objects after it. If they are not there, geometry stays null,
        // since skin data is no triangle leaf, and the load below refuses the record.
        if (skin && i + 2 < count)
        {
            partition = NiDynamicCast<NiSkinPartition>(stream.GetTopLevelObjectAt(i + 1));
            geometry = NiDynamicCast<NiTriBasedGeom>(stream.GetTopLevelObjectAt(i + 2));
            i += 2;
        }
        if (effect && geometry)
        {
            // The effect stands on its own at the file's top level: no
            // parent's update brings its world data (and with it its world
            // projection) up to date, so without this pass it would project
            // as if placed nowhere, whatever the file says.
            effect->Update(0.0f, true);
            // The state is put on the leaf before the piece loads it, so that the piece finds the
            // effect there.
            NiDynamicEffectStatePtr state = new NiDynamicEffectState();
            state->AddEffect(effect);
            geometry->SetEffectState(state);
        }
        auto* piece = new (heapOf(this)) kNDLGeometryData(m_pool);
        if (!piece->load(geometry, skin, partition))
        {
            // The refused piece is not in the list yet, so it is deleted here; the earlier ones
            // stay for the destructor.
            delete piece;
            return false;
        }
        m_pieces.add(piece);
    }
    for (kNDLGeometryData* piece : m_pieces)
        piece->precacheGeometry();
    return true;
}

kNDLModel::kNDLModel(const kNDLModelData& data) : m_data(&data)
{
    // Pieces keep the order of the data, and that position is the index used by groups and local
    // transforms. All must exist before the render states are shared out.
    for (kNDLGeometryData* piece : data.getPieces())
        m_pieces.add(new (heapOf(this)) kNDLGeometry(*piece, true));
    generateProperties();
}

kNDLModel::~kNDLModel()
{
    // The render states go first, while the pieces that point at them can still be detached.
    freeProperties();
    for (kNDLGeometry* piece : m_pieces)
        delete piece;
    m_pieces.clear();
}

void kNDLModel::setLocalTransforms(const ktArray<kTransform>& transforms)
{
    // Converted once here and reused by each update. Pieces beyond the end of the list are placed
    // with the identity.
    m_local.setCount(transforms.getCount());
    for (std::int32_t i = 0; i < transforms.getCount(); ++i)
        m_local[i] = kNDLConvert::toNiTransform(transforms[i]);
}

void kNDLModel::update(const kTransform& world, const ktArray<kTransform>& bones,
                       const unsigned char* skinBones, unsigned long skinBoneCount,
                       const unsigned char* attachBones, unsigned long attachBoneCount)
{
    const NiTransform w = kNDLConvert::toNiTransform(world);
    // A bone index beyond the skeleton, or a list shorter than the pieces
    // need, places by the model's own frame instead of reading past the
    // lists.
    auto bone = [&](const unsigned char* list, unsigned long count, unsigned long& at)
    {
        // A missing list or an exhausted one gives -1, which selects the model's frame. The
        // position advances even then, so later pieces still read their own entries.
        const long j = list && at < count ? list[at] : -1;
        ++at;
        return j >= 0 && j < bones.getCount() ? w * kNDLConvert::toNiTransform(bones[j]) : w;
    };
    NiTransform identity;
    identity.MakeIdentity();
    // Two separate cursors run through the lists across all pieces. If the first skinned piece has
    // 2 bones it takes skin entries 0 and 1, and the next skinned piece starts at 2; unskinned
    // pieces in between use up one attach entry each instead.
    unsigned long skinAt = 0;
    unsigned long attachAt = 0;
    for (std::int32_t k = 0; k < m_pieces.getCount(); ++k)
    {
        kNDLGeometry& piece = *m_pieces[k];
        const NiTransform& local = k < m_local.getCount() ? m_local[k] : identity;
        if (NiSkinInstance* skin = piece.getSkinInstance())
        {
            NiTransform* out = skin->GetBoneTransforms();
            const std::uint32_t n = skin->GetSkinData() ? skin->GetSkinData()->GetBoneCount() : 0;
            for (std::uint32_t b = 0; b < n; ++b)
            {
                // Read even when there is no array to write to, because the read moves the cursor
                // on for the next skinned piece.
                const NiTransform t = bone(skinBones, skinBoneCount, skinAt);
                if (out)
                    out[b] = t;
            }
            // The bones above already hold world transforms, so the skinned piece itself is placed
            // by the model and not by a bone.
            piece.setSkinRootTransform(w);
            piece.setWorldTransform(w * local);
        }
        else
        {
            // An unskinned piece hangs rigidly on one bone, with its local transform applied
            // inside that bone's frame.
            const NiTransform a = bone(attachBones, attachBoneCount, attachAt);
            piece.setSkinRootTransform(a);
            piece.setWorldTransform(a * local);
        }
    }
}

unsigned long kNDLModel::registerGroup(const ktArray<unsigned long>& pieces)
{
    // A list equal to a registered one, in the same order, returns the existing index and leaves
    // the render states untouched.
    for (std::int32_t g = 0; g < m_groups.getCount(); ++g)
    {
        if (m_groups[g] == pieces)
            return static_cast<unsigned long>(g);
    }
    m_groups.add(pieces);
    // The new group may split pieces that shared a state. All states are deleted and made anew
    // from the pooled ones, so values set on the old ones are lost.
    generateProperties();
    return static_cast<unsigned long>(m_groups.getCount() - 1);
}

void kNDLModel::generateProperties()
{
    // Starts from nothing, and also sizes the group lists that are indexed further down.
    freeProperties();
    // Pieces with equal keys share a render state: the pooled state, whether
    // skinned, and every group listing the piece (as often as it does).
    struct Entry
    {
        ktArray<unsigned long> key;
        kNDLGeometry* head;
    };
    ktArray<Entry> heads;
    for (std::int32_t k = 0; k < m_pieces.getCount(); ++k)
    {
        kNDLGeometry& piece = *m_pieces[k];
        ktArray<unsigned long> key;
        // The key is the pooled state, the skinned flag, then group indices in rising order. A
        // skinned piece listed once in groups 0 and 2 has the key state, 1, 0, 2. As sharing needs
        // equal keys, a change to one group never touches a piece outside it.
        key.add(reinterpret_cast<std::uintptr_t>(piece.getData()->getPropertyState()));
        key.add(piece.getSkinInstance() ? 1 : 0);
        for (std::int32_t g = 0; g < m_groups.getCount(); ++g)
        {
            for (unsigned long listed : m_groups[g])
            {
                if (listed == static_cast<unsigned long>(k))
                    key.add(static_cast<unsigned long>(g));
            }
        }
        Entry* found = nullptr;
        for (Entry& e : heads)
        {
            if (e.key == key)
            {
                found = &e;
                break;
            }
        }
        if (found)
        {
            // The piece is linked in right behind the head, so later members come first: pieces 0,
            // 2 and 5 with equal keys form the chain 0, 5, 2.
            piece.setNextInBatch(found->head->getNextInBatch());
            found->head->setNextInBatch(&piece);
            piece.setNDLPropertyState(found->head->getNDLPropertyState());
            continue;
        }
        auto* state = new (heapOf(this)) kNDLPropertyState(piece.getData()->getPropertyState());
        piece.setNDLPropertyState(state);
        piece.setNextInBatch(nullptr);
        // The first piece with a new key becomes the head, and each state is stored once, which
        // lets freeProperties delete it once.
        m_batchHeads.add(&piece);
        m_states.add(state);
        // Entries 0 and 1 are the pooled state and the skinned flag; group indices begin at 2.
        for (std::int32_t e = 2; e < key.getCount(); ++e)
            m_groupStates[static_cast<std::int32_t>(key[e])].add(state);
        heads.add(Entry{key, &piece});
    }
}

void kNDLModel::freeProperties()
{
    // Pieces let go of their states and links before the states are deleted, so none is left
    // pointing at a dead one.
    for (kNDLGeometry* piece : m_pieces)
    {
        piece->setNDLPropertyState(nullptr);
        piece->setNextInBatch(nullptr);
    }
    for (kNDLPropertyState* state : m_states)
        delete state;
    m_states.clear();
    m_batchHeads.clear();
    // Clearing before resizing drops the old lists of deleted states and leaves one empty list per
    // registered group.
    m_groupStates.clear();
    m_groupStates.setCount(m_groups.getCount());
}

template <class F> void kNDLModel::forStates(F&& f)
{
    // Each shared state is visited once, however many pieces use it.
    for (kNDLPropertyState* state : m_states)
        f(*state);
}

template <class F> void kNDLModel::forGroupStates(unsigned long group, F&& f)
{
    // The group is the index registerGroup returned; an unknown one changes nothing.
    if (group >= static_cast<unsigned long>(m_groupStates.getCount()))
        return;
    for (kNDLPropertyState* state : m_groupStates[static_cast<std::int32_t>(group)])
        f(*state);
}

void kNDLModel::setValue(keMaterialValue value, float x)
{
    forStates([&](kNDLPropertyState& s) { kNDLMaterial::setValue(s, value, x); });
}
void kNDLModel::setValue(keMaterialValue value, unsigned long group, float x)
{
    forGroupStates(group, [&](kNDLPropertyState& s) { kNDLMaterial::setValue(s, value, x); });
}
void kNDLModel::restoreValue(keMaterialValue value)
{
    forStates([&](kNDLPropertyState& s) { kNDLMaterial::restoreValue(s, value); });
}
void kNDLModel::restoreValue(keMaterialValue value, unsigned long group)
{
    forGroupStates(group, [&](kNDLPropertyState& s) { kNDLMaterial::restoreValue(s, value); });
}
void kNDLModel::setColour(keMaterialColour colour, const kColour& c)
{
    forStates([&](kNDLPropertyState& s) { kNDLMaterial::setColour(s, colour, c); });
}
void kNDLModel::setColour(keMaterialColour colour, unsigned long group, const kColour& c)
{
    forGroupStates(group, [&](kNDLPropertyState& s) { kNDLMaterial::setColour(s, colour, c); });
}
void kNDLModel::restoreColour(keMaterialColour colour)
{
    forStates([&](kNDLPropertyState& s) { kNDLMaterial::restoreColour(s, colour); });
}
void kNDLModel::restoreColour(keMaterialColour colour, unsigned long group)
{
    forGroupStates(group, [&](kNDLPropertyState& s) { kNDLMaterial::restoreColour(s, colour); });
}
void kNDLModel::setTextureTransform(unsigned long group, int type, float value)
{
    forGroupStates(group, [&](kNDLPropertyState& s) { s.setTextureTransform(type, value); });
}
void kNDLModel::swapTexture(const kToken& name, const kABCTextureData* texture)
{
    forStates([&](kNDLPropertyState& s) { s.swapTexture(name, texture); });
}
void kNDLModel::restoreTexture(const kToken& name)
{
    forStates([&](kNDLPropertyState& s) { s.restoreTexture(name); });
}

void kNDLModel::addProjectedShadow(kABCShadow& shadow)
{
    // Only heads receive the shadow, because a batch is drawn from its head.
    for (kNDLGeometry* head : m_batchHeads)
        head->addProjectedShadow(shadow);
}

void kNDLModel::removeProjectedShadow(kABCShadow& shadow)
{
    for (kNDLGeometry* head : m_batchHeads)
        head->removeProjectedShadow(shadow);
}

void kNDLModel::setAlphaLayer(unsigned long layer)
{
    // Set on every piece, not just the heads, as the layer belongs to the geometry and not to the
    // shared state.
    for (kNDLGeometry* piece : m_pieces)
        piece->setAlphaLayer(layer);
}

void kNDLModel::addEffect(NiDynamicEffect* effect)
{
    // Changes the effect states only. The caller follows with updateEffects, as kNDLLight does, so
    // that several changes can share one rebuild.
    for (kNDLGeometry* piece : m_pieces)
    {
        if (NiDynamicEffectState* state = piece->getDynamicEffectState())
            state->AddEffect(effect);
    }
}

void kNDLModel::removeEffect(NiDynamicEffect* effect)
{
    for (kNDLGeometry* piece : m_pieces)
    {
        if (NiDynamicEffectState* state = piece->getDynamicEffectState())
            state->RemoveEffect(effect);
    }
}

void kNDLModel::updateEffects()
{
    for (kNDLGeometry* piece : m_pieces)
    {
        // Does for each piece what kNDLLight does for a single geometry: invalidate first, then
        // rebuild the cache against the render state the piece has now.
        piece->invalidateMaterials(false, false);
        if (kNDLEffectState* effects = piece->getEffectState())
            effects->updateEffectCache(piece->getNDLPropertyState());
    }
}
