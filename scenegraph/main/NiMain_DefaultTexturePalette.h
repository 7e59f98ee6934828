#pragma once
// The palette every stream starts with: textures registered by name (an
// exact, case-sensitive match), and optionally a search of the textures in
// memory for a source texture of that file name (ignoring case).
#include "scenegraph/main/NiMain_TMap.h"
#include "scenegraph/main/NiMain_Texture.h"
#include "scenegraph/main/NiMain_TexturePalette.h"

class NiDefaultTexturePalette : public NiTexturePalette
{
public:
    static constexpr unsigned int BUCKETS = 37;

    explicit NiDefaultTexturePalette(bool searchGlobalTextureList = false)
        : m_kHash(BUCKETS, true), m_bSearchGlobalTextureList(searchGlobalTextureList)
    {
    }
    ~NiDefaultTexturePalette() override = default;

    // The texture registered under the name (which may be null); else, with
    // the search on, the first source texture in memory of that file name,
    // other than ignore; else null.
    NiTexture* GetTexture(const char* name, NiTexture* ignore) override;
    // Registers under a copy of the name, replacing an earlier texture.
    void SetTexture(const char* name, NiTexture* texture) override;

    bool GetSearchGlobalTextureList() const { return m_bSearchGlobalTextureList; }
    void SetSearchGlobalTextureList(bool search) { m_bSearchGlobalTextureList = search; }

private:
    NiTStringPointerMap<NiTexturePtr> m_kHash;
    bool m_bSearchGlobalTextureList;
};

NiSmartPointer(NiDefaultTexturePalette);
