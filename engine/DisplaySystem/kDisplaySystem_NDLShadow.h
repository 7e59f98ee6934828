#pragma once
// A shadow map: the depth of the scene seen from one light, a cube of six
// faces for a point light, three maps over three parts of the view frustum
// for a directional light and one square map for a spot light. The shadow
// keeps the light's values that the lighting shaders read (position,
// direction, cut-off, inverse radius, fade and the world-to-light
// projections) and hands them out as global shader constants, registered
// while at least one shadow map exists.
//
// The renderer draws each face in a pass of its own, blurs it and works out
// the camera it is drawn from (kNDLRenderer's shadow operations); the light
// keeps its values current (kNDLLight), and the effect state of each lit
// geometry puts the maps and constants on it (kNDLEffectState).
//
// The maps' size, layout and depth buffer are the platform renderer's.
// Limitations:
// [ ] point-light shadows: the console's renderer makes no cube maps, so their passes
//     have no maps or targets and draw nowhere
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_NDLPlatformRenderer.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Math/kMath_Frustum.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "scenegraph/main/NiMain_RenderTargetGroup.h"
#include "scenegraph/main/NiMain_Texture.h"

class NiGlobalConstantEntry;

class kNDLShadow : public kABCShadow, public kPooledObject
{
public:
    // Written to the platform's shadow-bias constant at every pass.
    static constexpr float SHADOW_BIAS = 1.001f;
    static constexpr int SPLIT_COUNT = 3;
    static constexpr int CUBE_FACES = 6;

    kNDLShadow(const kShadow& shadow, kNDLPlatformRenderer& platform);
    ~kNDLShadow() override;
    kNDLShadow(const kNDLShadow&) = delete;
    kNDLShadow& operator=(const kNDLShadow&) = delete;

    void setFade(float fade) override { m_fade = fade; }
    // Indices above 2 are ignored.
    void setSplitFrustum(unsigned long index, const kFrustum& frustum) override;

    // The constants one shadowed light needs, for the effect state: each
    // fills the entry (null when no shader factory registered it), its size
    // and the address of the value, and answers whether this kind of
    // shadow has the constant.
    bool getViewProjectionConstant(unsigned long index, NiGlobalConstantEntry*& entry, unsigned long& size,
                                   const void*& data) const;
    bool getCosCutoffConstant(unsigned long index, NiGlobalConstantEntry*& entry, unsigned long& size,
                              const void*& data) const;
    bool getInvLightRadiusConstant(unsigned long index, NiGlobalConstantEntry*& entry, unsigned long& size,
                                   const void*& data) const;
    bool getFadeConstant(unsigned long index, NiGlobalConstantEntry*& entry, unsigned long& size,
                         const void*& data) const;
    void updateLightPositionConstant() const;
    void updateLightDirectionConstant() const;
    void updateInvLightRadiusConstant() const;

    // The light's values (kNDLLight keeps them current).
    void setLightPosition(const kVectorF3& p) { m_lightPosition = p; }
    void setLightDirection(const kVectorF3& d) { m_lightDirection = d; }
    void setCosCutoff(float c) { m_cosCutoff = c; }
    void setInvLightRadius(float r) { m_invLightRadius = r; }
    const kVectorF3& getLightPosition() const { return m_lightPosition; }
    const kVectorF3& getLightDirection() const { return m_lightDirection; }
    float getCosCutoff() const { return m_cosCutoff; }
    float getInvLightRadius() const { return m_invLightRadius; }
    float getFade() const { return m_fade; }

    const kShadow& getShadow() const { return m_shadow; }
    // The cube map (point) or the single map (spot).
    NiTexture* getTexture() const { return m_texture; }
    NiTexture* getSplitTexture(int i) const { return m_splitTextures[i]; }
    // The target a face is drawn into: cube face 0 to 5, split 7 to 9, the
    // single target for a spot map; null for a face the shadow lacks.
    NiRenderTargetGroup* getTarget(kShadow::keShadowFace face) const;
    // The projection a face's pass fills: split 7 to 9, else the spot one.
    float* getMatrix(kShadow::keShadowFace face);
    const kFrustum& getSplitFrustum(int i) const { return m_splitFrusta[i]; }
    float* getSplitDistances() { return m_splitDistances; }

    // Shadows alive, which hold the constants.
    static std::int32_t getConstantRefCount() { return s_constantRefCount; }

private:
    static void setupConstants();
    static void freeConstants();

    float m_cosCutoff = 0.0f;
    float m_invLightRadius = 0.0f;
    float m_fade = 0.0f;
    float m_spotMatrix[16] = {};
    float m_splitMatrices[SPLIT_COUNT][16] = {};
    kVectorF3 m_lightPosition = kVectorF3(0.0f, 0.0f, 0.0f);
    kVectorF3 m_lightDirection = kVectorF3(0.0f, 0.0f, 0.0f);
    kFrustum m_splitFrusta[SPLIT_COUNT];
    float m_splitDistances[SPLIT_COUNT] = {};
    kShadow m_shadow;
    NiTexturePtr m_texture;
    NiTexturePtr m_splitTextures[SPLIT_COUNT];
    NiRenderTargetGroupPtr m_cubeTargets[CUBE_FACES];
    NiRenderTargetGroupPtr m_splitTargets[SPLIT_COUNT];
    NiRenderTargetGroupPtr m_target;
    NiDepthStencilBufferPtr m_depthStencil;

    static std::int32_t s_constantRefCount;
    // Types 0, 1 and 2 in turn, four lights each.
    static NiGlobalConstantEntry* s_vpConstants[12];
    static NiGlobalConstantEntry* s_ccConstants[4];
    static NiGlobalConstantEntry* s_ilrConstants[4];
    static NiGlobalConstantEntry* s_plfConstants[4];
    static NiGlobalConstantEntry* s_slfConstants[4];
    static NiGlobalConstantEntry* s_lpConstant;
    static NiGlobalConstantEntry* s_ldConstant;
    static NiGlobalConstantEntry* s_ilrConstant;
};
