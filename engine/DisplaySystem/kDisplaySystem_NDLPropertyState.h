#pragma once
// The render state of one placed geometry or of one group of a model's
// geometries: the pooled state it was made from, and a private copy whose
// alpha, texturing, material and stencil properties are the instance's own
// clones, so that texture swaps, texture transforms and shader maps of one
// instance never reach the others sharing the pooled state. It also carries
// the instance's glow colour.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "scenegraph/main/NiMain_Property.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"

class kABCTextureData;

class kNDLPropertyState : public kPooledObject
{
public:
    enum keTextureTransformType
    {
        TRANSLATE_U = 0,
        TRANSLATE_V = 1,
        SCALE_U = 2,
        SCALE_V = 3,
        ROTATE = 4,
    };
    using tMapPair = ktPair<NiTexturingProperty::Map*, NiTexturingProperty::Map*>;

    explicit kNDLPropertyState(NiPropertyState* state);
    ~kNDLPropertyState();
    kNDLPropertyState(const kNDLPropertyState&) = delete;
    kNDLPropertyState& operator=(const kNDLPropertyState&) = delete;

    // Every private map whose source texture's file name contains name gets
    // the texture of texture (none when it is null)...
    void swapTexture(const kToken& name, const kABCTextureData* texture);
    // ...and gets back the texture of its source map.
    void restoreTexture(const kToken& name);
    // One component of the private base map's texture transform; a base map
    // and a transform are made when missing.
    void setTextureTransform(int type, float value);
    // The texture of shader map index, made when missing (and a texture is
    // given).
    void setShaderMap(unsigned long index, NiTexture* texture);
    // (source map, private map) of each slot whose source texture is a
    // source texture with name in its file name.
    void findMaps(const kToken& name, ktArray<tMapPair>& pairs) const;

    NiPropertyState* getSourceState() const { return m_source; }
    NiPropertyState* getPrivateState() const { return m_private; }
    const kColour& getGlowColour() const { return m_glowColour; }
    void setGlowColour(const kColour& colour) { m_glowColour = colour; }

private:
    NiTexturingProperty* privateTexturing() const;

    NiPropertyStatePtr m_source;
    NiPropertyStatePtr m_private;
    kColour m_glowColour = kColour::WHITE;
};
