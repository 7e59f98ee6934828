#pragma once
// The console renderer's texture pipeline: for each draw it sets the alpha
// test (through the texture state) and the texture-environment stages,
// texture-coordinate generation and texture maps from the texturing
// property and the effect state, and it tells the geometry code whether the
// draw needs reflection vectors or tangent frames in place of normals.
//
// Limitations: textures are not applied yet: every draw gets one stage that
// passes the lit vertex colour on, no texture coordinates and no indirect
// stages, and neither reflection vectors nor tangent frames are asked for.
// The texture maps, their apply modes, glow, environment and bump maps,
// projected lights and shadows and the 16-stage limit belong here.
#include <cstdint>

#include "scenegraph/main/NiMain_Matrix3.h"
#include "scenegraph/renderer/NiRenderer_NGCSimpleStates.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiDynamicEffectState;
class NiNGCAlphaState;
class NiNGCRenderer;
class NiPropertyState;

class NiNGCTexturePipeline : public NiMemObject
{
public:
    explicit NiNGCTexturePipeline(NiNGCAlphaState* alphaState) : m_pkAlphaState(alphaState) {}
    virtual ~NiNGCTexturePipeline() = default;

    // Everything a draw needs of textures; textureSets: the texture-
    // coordinate sets the geometry has.
    virtual void SetState(NiNGCRenderer* renderer, const NiPropertyState* properties,
                          const NiDynamicEffectState* effects, const float view[3][4],
                          unsigned int textureSets);
    // The drawn model's world matrix [s·R | t] and, with an environment map,
    // that effect's world rotation (null without one).
    virtual void SetModelWorldMatrix(const float world[3][4], const NiMatrix3* environmentRotation);

    // What the geometry code asks before choosing its normals.
    bool GetEnvironmentSphere() const { return m_bEnvironmentSphere; }
    bool GetEmbossBump() const { return m_bEmbossBump; }
    unsigned int GetEmbossTextureSet() const { return m_uiEmbossTextureSet; }
    float GetBumpScale() const { return m_fBumpScale; }

    NiNGCTextureState& GetTextureState() { return m_kTextureState; }

protected:
    NiNGCAlphaState* m_pkAlphaState;
    NiNGCTextureState m_kTextureState;
    float m_afModelWorld[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    bool m_bEnvironmentSphere = false;
    bool m_bEmbossBump = false;
    unsigned int m_uiEmbossTextureSet = 0;
    float m_fBumpScale = 1.0f;
};
