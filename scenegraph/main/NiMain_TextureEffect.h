#pragma once
// A dynamic effect that lays a texture over the geometry it reaches through
// a projection from world space into texture space: a projected light or
// shadow, an environment map or a fog map. The projection is given in the
// effect's model space and carried into world space at each world update.
#include <cstdint>

#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_FixedString.h"
#include "scenegraph/main/NiMain_Plane.h"

class NiTexture;

class NiTextureEffect : public NiDynamicEffect
{
    NiDeclareRTTI

public:
    enum TextureType : std::uint32_t
    {
        PROJECTED_LIGHT = 0,
        PROJECTED_SHADOW = 1,
        ENVIRONMENT_MAP = 2,
        FOG_MAP = 3,
        TEXTURE_TYPE_MAX = 4,
    };
    enum CoordGenType : std::uint32_t
    {
        WORLD_PARALLEL = 0,
        WORLD_PERSPECTIVE = 1,
        SPHERE_MAP = 2,
        SPECULAR_CUBE_MAP = 3,
        DIFFUSE_CUBE_MAP = 4,
        NUM_COORD_GEN = 5,
    };
    // Filter and clamp modes are those of the texturing property.
    static constexpr std::uint32_t FILTER_NEAREST = 0;
    static constexpr std::uint32_t FILTER_BILERP = 1;
    static constexpr std::uint32_t CLAMP_S_CLAMP_T = 0;
    static constexpr std::uint32_t WRAP_S_WRAP_T = 3;
    static constexpr std::uint16_t DEFAULT_EXTRA_1 = 0;
    static constexpr std::uint16_t DEFAULT_EXTRA_2 = 0xFFB5;  // -75

    NiTextureEffect();
    // Tells the renderer, then lets the texture go.
    ~NiTextureEffect() override;

    static NiObject* CreateObject(const NiMemObject* owner);

    // Recomputes the world projection and clipping plane from the model
    // values and the current world transform; the revision rises by one.
    void UpdateProjection();
    void UpdateWorldData() override;

    const NiMatrix3& GetModelProjectionMatrix() const { return m_kModelProjMat; }
    void SetModelProjectionMatrix(const NiMatrix3& m) { m_kModelProjMat = m; }
    const NiPoint3& GetModelProjectionTranslation() const { return m_kModelProjTrans; }
    void SetModelProjectionTranslation(const NiPoint3& t) { m_kModelProjTrans = t; }
    const NiMatrix3& GetWorldProjectionMatrix() const { return m_kWorldProjMat; }
    const NiPoint3& GetWorldProjectionTranslation() const { return m_kWorldProjTrans; }
    NiTexture* GetEffectTexture() const;
    void SetEffectTexture(NiTexture* texture);
    std::uint32_t GetTextureFilter() const { return m_eFilter; }
    void SetTextureFilter(std::uint32_t filter) { m_eFilter = filter; }
    std::uint32_t GetTextureClamp() const { return m_eClamp; }
    void SetTextureClamp(std::uint32_t clamp) { m_eClamp = clamp; }
    std::uint32_t GetTextureType() const { return m_eTextureMode; }
    void SetTextureType(std::uint32_t type) { m_eTextureMode = type; }
    std::uint32_t GetTextureCoordGen() const { return m_eCoordMode; }
    void SetTextureCoordGen(std::uint32_t type) { m_eCoordMode = type; }
    bool GetRendererHint() const { return m_bRendererHint; }
    void SetRendererHint(bool hint) { m_bRendererHint = hint; }
    bool GetClippingPlaneEnable() const { return m_bClippingPlaneEnable; }
    void SetClippingPlaneEnable(bool on) { m_bClippingPlaneEnable = on; }
    const NiPlane& GetModelClippingPlane() const { return m_kModelPlane; }
    void SetModelClippingPlane(const NiPlane& plane) { m_kModelPlane = plane; }
    const NiPlane& GetWorldClippingPlane() const { return m_kWorldPlane; }
    // Two values carried through cloning, comparison and streams only.
    std::uint16_t GetExtraValue1() const { return m_usExtra1; }
    void SetExtraValue1(std::uint16_t v) { m_usExtra1 = v; }
    std::uint16_t GetExtraValue2() const { return m_usExtra2; }
    void SetExtraValue2(std::uint16_t v) { m_usExtra2 = v; }

    NiObject* CreateClone(NiCloningProcess& process) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

    static void _SDMInit(const NiMemObject* owner);
    static void _SDMShutdown();
    // The texture types' names, set between start-up and shutdown.
    static NiFixedString ms_akTextureTypeStrings[TEXTURE_TYPE_MAX];

protected:
    void CopyMembers(NiTextureEffect* clone, NiCloningProcess& process);

    NiMatrix3 m_kModelProjMat = NiMatrix3::IDENTITY;
    NiPoint3 m_kModelProjTrans = NiPoint3(0.0f, 0.0f, 0.0f);
    NiMatrix3 m_kWorldProjMat = NiMatrix3::IDENTITY;
    NiPoint3 m_kWorldProjTrans = NiPoint3(0.0f, 0.0f, 0.0f);
    NiPointer<NiTexture> m_spTexture;
    std::uint32_t m_eFilter = FILTER_NEAREST;
    std::uint32_t m_eClamp = WRAP_S_WRAP_T;
    std::uint32_t m_eTextureMode = PROJECTED_LIGHT;
    std::uint32_t m_eCoordMode = WORLD_PARALLEL;
    bool m_bRendererHint = false;
    bool m_bClippingPlaneEnable = false;
    NiPlane m_kModelPlane = NiPlane(NiPoint3(1.0f, 0.0f, 0.0f), 0.0f);
    NiPlane m_kWorldPlane = NiPlane(NiPoint3(1.0f, 0.0f, 0.0f), 0.0f);
    std::uint16_t m_usExtra1 = DEFAULT_EXTRA_1;
    std::uint16_t m_usExtra2 = DEFAULT_EXTRA_2;
};

NiSmartPointer(NiTextureEffect);
