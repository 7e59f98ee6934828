#pragma once
// The texturing property: which textures a geometry is drawn with, in
// which roles (base, dark, detail, gloss, glow, bump, normal, parallax,
// then decals), each with its filter, wrap, coordinate set and optional
// coordinate transform, how the base combines with the lit colour (the
// apply mode), and a separate list of shader maps.
//
// Flags: bit 0 some map beyond the base is present; bits 1-3 apply mode;
// bits 4-11 the number of decals (maps in slots 8 and up).
//
// Files before 20.2.0.5 had no normal and parallax slots: their decals
// start at slot 6 and are moved to 8 and up once the textures are linked.
#include <cstdint>

#include "scenegraph/main/NiMain_FixedString.h"
#include "scenegraph/main/NiMain_SimpleProperty.h"
#include "scenegraph/main/NiMain_TArray.h"
#include "scenegraph/main/NiMain_Texture.h"
#include "scenegraph/main/NiMain_TextureTransform.h"

class NiTexturingProperty : public NiTSimpleProperty<NiTexturingProperty, NiProperty::TEXTURING>
{
    NiDeclareRTTI friend class NiTSimpleProperty<NiTexturingProperty, NiProperty::TEXTURING>;

public:
    enum ApplyMode : std::uint16_t
    {
        APPLY_REPLACE = 0,
        APPLY_DECAL,
        APPLY_MODULATE,
        APPLY_HILIGHT,
        APPLY_HILIGHT2,
        APPLY_MAX_MODES
    };
    enum ClampMode : std::uint16_t
    {
        CLAMP_S_CLAMP_T = 0,
        CLAMP_S_WRAP_T,
        WRAP_S_CLAMP_T,
        WRAP_S_WRAP_T,
        CLAMP_MAX_MODES
    };
    enum FilterMode : std::uint16_t
    {
        FILTER_NEAREST = 0,
        FILTER_BILERP,
        FILTER_TRILERP,
        FILTER_NEAREST_MIPNEAREST,
        FILTER_NEAREST_MIPLERP,
        FILTER_BILERP_MIPNEAREST,
        FILTER_MAX_MODES
    };
    enum MapSlot : unsigned int
    {
        BASE_INDEX = 0,
        DARK_INDEX,
        DETAIL_INDEX,
        GLOSS_INDEX,
        GLOW_INDEX,
        BUMP_INDEX,
        NORMAL_INDEX,
        PARALLAX_INDEX,
        DECAL_BASE,
        SHADER_NAME_INDEX = 9,
        MAP_NAME_COUNT = 10
    };

    static constexpr std::uint16_t MULTITEXTURE_MASK = 0x0001;
    static constexpr std::uint16_t APPLYMODE_MASK = 0x000E;
    static constexpr unsigned int APPLYMODE_POS = 1;
    static constexpr std::uint16_t DECALCOUNT_MASK = 0x0FF0;
    static constexpr unsigned int DECALCOUNT_POS = 4;

    class Map : public NiMemObject
    {
    public:
        static constexpr std::uint16_t SET_MASK = 0x00FF;
        static constexpr std::uint16_t FILTER_MASK = 0x0F00;
        static constexpr unsigned int FILTER_POS = 8;
        static constexpr std::uint16_t CLAMP_MASK = 0x3000;
        static constexpr unsigned int CLAMP_POS = 12;

        Map() = default;
        // Takes a reference to the texture and owns the transform. A
        // filter beyond the last mode becomes the last.
        Map(NiTexture* texture, unsigned int set, ClampMode clamp = WRAP_S_WRAP_T,
            FilterMode filter = FILTER_BILERP, NiTextureTransform* transform = nullptr);
        // Shares the texture; a new transform from the source's parameters.
        Map(const Map& other);
        Map& operator=(const Map&) = delete;
        virtual ~Map();

        virtual void LoadBinary(NiStream& stream);
        virtual void SaveBinary(NiStream& stream);
        virtual unsigned int GetClassID() const { return 0; }

        bool operator==(const Map& other) const;

        NiTexture* GetTexture() const { return m_spTexture; }
        void SetTexture(NiTexture* texture) { m_spTexture = texture; }
        std::uint16_t GetFlags() const { return m_usFlags; }
        unsigned int GetTextureIndex() const { return m_usFlags & SET_MASK; }
        void SetTextureIndex(unsigned int set) { m_usFlags = PlaceField(m_usFlags, set, SET_MASK, 0); }
        ClampMode GetClampMode() const { return ClampMode((m_usFlags & CLAMP_MASK) >> CLAMP_POS); }
        void SetClampMode(ClampMode m) { m_usFlags = PlaceField(m_usFlags, m, CLAMP_MASK, CLAMP_POS); }
        FilterMode GetFilterMode() const { return FilterMode((m_usFlags & FILTER_MASK) >> FILTER_POS); }
        void SetFilterMode(FilterMode m)
        {
            m_usFlags = PlaceField(m_usFlags, m < FILTER_MAX_MODES ? m : FILTER_MAX_MODES - 1, FILTER_MASK,
                                   FILTER_POS);
        }
        std::int16_t GetExtension0() const { return m_sExtension0; }
        std::int16_t GetExtension1() const { return m_sExtension1; }
        void SetExtensions(std::int16_t a, std::int16_t b) { m_sExtension0 = a, m_sExtension1 = b; }
        NiTextureTransform* GetTextureTransform() const { return m_pkTransform; }
        // The map owns the transform from now on; the old one is deleted.
        void SetTextureTransform(NiTextureTransform* transform);

    protected:
        std::uint16_t m_usFlags = (WRAP_S_WRAP_T << CLAMP_POS) | (FILTER_BILERP << FILTER_POS);
        NiTexturePtr m_spTexture;
        std::int16_t m_sExtension0 = 0;
        std::int16_t m_sExtension1 = -75;
        NiTextureTransform* m_pkTransform = nullptr;
    };

    class BumpMap : public Map
    {
    public:
        BumpMap() = default;
        BumpMap(const BumpMap& other) = default;
        void LoadBinary(NiStream& stream) override;
        void SaveBinary(NiStream& stream) override;
        unsigned int GetClassID() const override { return 1; }
        bool EqualBump(const BumpMap& other) const;

        float m_fLumaScale = 1.0f;
        float m_fLumaOffset = 0.0f;
        float m_fBumpMat00 = 0.5f;
        float m_fBumpMat01 = 0.0f;
        float m_fBumpMat10 = 0.0f;
        float m_fBumpMat11 = 0.5f;
    };

    class ParallaxMap : public Map
    {
    public:
        ParallaxMap() = default;
        ParallaxMap(const ParallaxMap& other) = default;
        void LoadBinary(NiStream& stream) override;
        void SaveBinary(NiStream& stream) override;
        unsigned int GetClassID() const override { return 2; }

        float m_fOffset = 0.5f;
    };

    class ShaderMap : public Map
    {
    public:
        ShaderMap() = default;
        ShaderMap(const ShaderMap& other) = default;
        void LoadBinary(NiStream& stream) override;
        void SaveBinary(NiStream& stream) override;
        unsigned int GetClassID() const override { return 3; }

        std::uint32_t m_uiID = 0;
    };

    using NiMapArray = NiTPrimitiveArray<Map*>;
    using NiShaderMapArray = NiTPrimitiveArray<ShaderMap*>;

    NiTexturingProperty();
    // Slot 0 holds a base map of a new source texture of the pixels (null
    // when its renderer data cannot be made), wrapped, bilinear, set 0.
    explicit NiTexturingProperty(NiPixelData* pixels);
    ~NiTexturingProperty() override;

    std::uint16_t GetFlags() const { return m_usFlags; }
    ApplyMode GetApplyMode() const { return ApplyMode((m_usFlags & APPLYMODE_MASK) >> APPLYMODE_POS); }
    void SetApplyMode(ApplyMode m) { m_usFlags = PlaceField(m_usFlags, m, APPLYMODE_MASK, APPLYMODE_POS); }
    unsigned int GetDecalMapCount() const { return (m_usFlags & DECALCOUNT_MASK) >> DECALCOUNT_POS; }
    bool GetMultiTexture() const { return (m_usFlags & MULTITEXTURE_MASK) != 0; }
    // Sets bit 0 when map is given or any slot beyond the base holds a map.
    void SetMultiTexture(Map* map);

    const NiMapArray& GetMaps() const { return m_kMaps; }
    Map* GetMap(unsigned int slot) const
    {
        return slot < m_kMaps.GetSize() ? m_kMaps.GetAt(static_cast<std::uint16_t>(slot)) : nullptr;
    }
    // The property owns the map from now on; the map the slot held is
    // deleted (unless it is the same one).
    void SetMap(unsigned int slot, Map* map);

    const NiShaderMapArray* GetShaderMaps() const { return m_pkShaderMaps; }
    unsigned int GetShaderMapCount() const { return m_pkShaderMaps ? m_pkShaderMaps->GetSize() : 0; }
    ShaderMap* GetShaderMap(unsigned int i) const
    {
        return i < GetShaderMapCount() ? m_pkShaderMaps->GetAt(static_cast<std::uint16_t>(i)) : nullptr;
    }
    // Stores map at index (deleting the one there); a null map beyond the
    // array changes nothing.
    void SetShaderMap(unsigned int index, ShaderMap* map);

    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;

    static void _SDMInit(const NiMemObject* owner);
    static void _SDMShutdown();
    static NiFixedString ms_akMapIDtoNames[MAP_NAME_COUNT];

private:
    void LoadFields(NiStream& stream);
    void SaveFields(NiStream& stream) const;
    void CopyFields(NiTexturingProperty& clone) const;
    bool EqualFields(const NiTexturingProperty& other) const;
    // Moves the decals of a file without normal and parallax slots up to 8.
    void MoveOldDecals();
    void CountDecals();

    std::uint16_t m_usFlags = APPLY_MODULATE << APPLYMODE_POS;
    NiMapArray m_kMaps;
    NiShaderMapArray* m_pkShaderMaps = nullptr;
};

NiSmartPointer(NiTexturingProperty);
