#pragma once
// The console renderer's texture pipeline: for each draw it sets the alpha
// test (through the texture state) and rebuilds the texture-environment
// (TEV) stages, texture-coordinate generation and texture maps from the
// texturing property and the effect state, and it tells the geometry code
// whether the draw needs reflection vectors or tangent frames in place of
// normals.
//
// Stage order: projected-shadow pairs, the base (or the shader maps), the
// detail map, projected lights, the dark map, decals, unpaired projected
// shadows, the shadow pairs' darkening, then the environment map (with its
// gloss and indirect bump) or an emboss bump pair, glow and the fog map.
// Each limit drops work instead of failing: 16 stages (a stage that does
// not fit ends the program there), 8 texture coordinates (a texture that
// would need a ninth is not bound and its stage samples nothing), 8 maps,
// 8 projected textures, 16 palette slots, 10 texture matrices. Nothing is
// kept between draws.
//
// Projected textures take their palette slots before the per-draw slot
// count is reset, so a colour-indexed projected texture may share a slot
// with a colour-indexed map; the light object loaded for a positional bump
// light carries only its position.
//
// Limitations:
// [ ] shader-map IDs above 27: they select no colour source (zero)
#include <cstdint>

#include "platform/Graphics/plGraphics_State.h"
#include "scenegraph/main/NiMain_Matrix3.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCSimpleStates.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiDynamicEffectState;
class NiNGCAlphaState;
class NiNGCRenderer;
class NiNGCTextureData;
class NiPropertyState;
class NiTextureEffect;

class NiNGCTexturePipeline : public NiMemObject
{
public:
    // Where a stage's inputs come from: registers 0-2, previous, the
    // texture, the rasterised (lit) colour, zero, one, and 8-27 constant
    // colours (whole or one component).
    enum NGCColorSource : std::uint32_t
    {
        SRC_REG0 = 0,
        SRC_REG1 = 1,
        SRC_REG2 = 2,
        SRC_PREV = 3,
        SRC_TEXTURE = 4,
        SRC_RASTER = 5,
        SRC_ZERO = 6,
        SRC_ONE = 7,
        SRC_COUNT = 28,
    };
    enum NGCColorOp : std::uint32_t
    {
        OP_ADD = 0,
        OP_SUBTRACT = 1,
    };
    // How a stage combines its three inputs (see AddTextureStage).
    enum MTextBlend : std::uint32_t
    {
        BLEND_ADD = 0,
        BLEND_DECAL = 1,
        BLEND_MODULATE = 2,
        BLEND_DETAIL = 3,
        BLEND_ADD_PREVIOUS_ALPHA = 4,
    };
    static constexpr std::uint32_t PROJECTED_SET = 0x7FFFFFFFu;
    static constexpr unsigned int MAX_STAGES = 16;
    static constexpr unsigned int MAX_COORDS = 8;
    static constexpr unsigned int MAX_MAPS = 8;
    static constexpr unsigned int MAX_PROJECTED = 8;
    static constexpr unsigned int MAX_PALETTES = 16;
    static constexpr unsigned int MAX_MATRICES = 10;

    struct TextureSettings
    {
        NiNGCTextureData* m_pkData = nullptr;
        std::uint32_t m_eMagFilter = 0, m_eMinFilter = 0, m_eWrapS = 1, m_eWrapT = 1;
        std::uint32_t m_uiSet = 0;
        MTextBlend m_eBlend = BLEND_ADD;
        bool m_bPerspective = false, m_bSphere = false, m_bPair = false;
        const NiTexturingProperty::BumpMap* m_pkBumpMap = nullptr;
        float m_afProjection[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        const NiMatrix3* m_pkTransform = nullptr;
        pl::GxTexObj m_kTexObj;
        pl::GxTlutObj m_kTlutObj;
        std::uint32_t m_uiTlut = 0;
        std::uint32_t m_uiMapID = pl::GX_TEXMAP_NULL, m_uiCoordID = pl::GX_TEXCOORD_NULL;
        std::uint32_t m_uiIndMapID = pl::GX_TEXMAP_NULL, m_uiIndCoordID = pl::GX_TEXCOORD_NULL;
    };

    // Argument and mapping tables (GX values).
    static const std::uint32_t ms_aeCColorArgs[SRC_COUNT];
    static const std::uint32_t ms_aeAColorArgs[SRC_COUNT];
    static const std::uint32_t ms_aeAlphaArgs[SRC_COUNT];
    static const std::uint32_t ms_aeColorSel[SRC_COUNT];
    static const std::uint32_t ms_aeTevOutputRegs[4];
    static const std::uint32_t ms_aeClampSMapping[4];
    static const std::uint32_t ms_aeClampTMapping[4];
    static const std::uint32_t ms_aeFilterMagMapping[6];
    static const std::uint32_t ms_aeFilterMinMapping[6][2];

    explicit NiNGCTexturePipeline(NiNGCAlphaState* alphaState);
    virtual ~NiNGCTexturePipeline() = default;

    // Everything a draw needs of textures; textureSets: the texture-
    // coordinate sets the geometry has.
    virtual void SetState(NiNGCRenderer* renderer, const NiPropertyState* properties,
                          const NiDynamicEffectState* effects, const float view[3][4],
                          unsigned int textureSets);
    // The drawn model's world matrix [s·R | t] and, with an environment map,
    // that effect's world rotation (null without one).
    virtual void SetModelWorldMatrix(const float world[3][4], const NiMatrix3* environmentRotation);

    // Builds and sends the whole texture environment of one draw.
    void UpdatePipeline(NiNGCRenderer* renderer, const NiTexturingProperty* property,
                        const NiDynamicEffectState* effects, unsigned int textureSets);

    // One stage combining a1, a2, a3 by the settings' blend into out;
    // without settings the lit colour (first stage of a draw) or previous
    // × lit colour. False, adding nothing, when all stages are used.
    bool AddTextureStage(TextureSettings* settings, NGCColorSource a1, NGCColorSource a2, NGCColorSource a3,
                         NGCColorSource out);
    // out = C(c) op C(k)·C(b), alpha A(alpha); k also picks the constant
    // colour. Settings may be null.
    bool AddProjectedShadowStage(TextureSettings* settings, NGCColorSource k, NGCColorSource b,
                                 NGCColorSource c, NGCColorSource out, NGCColorSource alpha, NGCColorOp op);
    // Two emboss stages shifted towards the bump light; always false, so
    // that nothing follows them.
    bool AddDiffuseBumpStages(TextureSettings* settings);
    TextureSettings* InitStaticPipelineTexture(NiNGCRenderer* renderer, const NiTexturingProperty::Map* map,
                                               MTextBlend blend, unsigned int set);
    void CreateTexObj(TextureSettings* settings);
    std::uint32_t ConfigureTextureCoordinateGeneration(TextureSettings* settings, std::uint32_t stage);
    std::uint32_t ConfigureBumpCoordinateGeneration(TextureSettings* settings);
    bool PushProjectedTexture(const NiTextureEffect* effect, TextureSettings* settings);
    void UpdateProjectedTextures(const NiDynamicEffectState* effects);

    // What the geometry code asks before choosing its normals.
    bool GetEnvironmentSphere() const { return m_bEnvironmentSphere; }
    bool GetEmbossBump() const { return m_bEmbossBump; }
    unsigned int GetEmbossTextureSet() const { return m_uiEmbossTextureSet; }
    float GetBumpScale() const { return m_fBumpScale; }
    unsigned int GetNumTevStages() const { return m_uiTevStages; }
    unsigned int GetNumTexCoords() const { return m_uiTexCoords + m_uiIndTexCoords; }

    NiNGCTextureState& GetTextureState() { return m_kTextureState; }

protected:
    // Binds the settings' texture to the next map and coordinate when one
    // is free; false otherwise (ids stay null).
    bool BindTexture(TextureSettings* settings, std::uint32_t stage);
    void LoadPalette(const TextureSettings* settings);
    std::uint32_t NextTexMatrix();
    static void LoadTransform2x4(const NiMatrix3& m, std::uint32_t id);

    NiNGCAlphaState* m_pkAlphaState;
    NiNGCTextureState m_kTextureState;

    unsigned int m_uiTexCoords = 0;
    unsigned int m_uiIndTexCoords = 0;
    bool m_bIndirectOn = false;
    unsigned int m_uiTevStages = 0;
    unsigned int m_uiTextureStageCalls = 0;
    std::uint32_t m_uiLastIndirectStage = 0;
    unsigned int m_uiPalettes = 0;

    TextureSettings m_akMaps[MAX_MAPS];
    unsigned int m_uiMaps = 0;
    unsigned int m_uiProjected = 0;
    unsigned int m_uiTexMatrices = 0;

    TextureSettings m_akProjLights[MAX_PROJECTED];
    unsigned int m_uiProjLights = 0;
    TextureSettings m_akProjShadows[MAX_PROJECTED];
    unsigned int m_uiProjShadows = 0;

    TextureSettings m_kEnvironment;
    bool m_bEnvironment = false;
    bool m_bEnvironmentSphere = false;
    bool m_bEmbossBump = false;
    unsigned int m_uiEmbossTextureSet = 0;
    float m_fBumpScale = 1.0f;

    TextureSettings m_kFogMap;
    bool m_bFogMap = false;

    float m_afView[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    float m_afModelWorld[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    NiMatrix3 m_kEnvironmentRotation;
};
