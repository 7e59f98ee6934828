/*
 * Looks textures up in the registered map first and falls back to the global texture list only
 * when that search is enabled.
 */
#include "scenegraph/main/NiMain_DefaultTexturePalette.h"

#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/system/NiSystem_String.h"

NiTexture* NiDefaultTexturePalette::GetTexture(const char* name, NiTexture* ignore)
{
    NiTexturePtr found;
    // Returning the raw pointer outlives found because the map holds its own reference.
    if (name && m_kHash.Lookup(name, found))
        return found;
    if (!name || !m_bSearchGlobalTextureList)
        return nullptr;
    // The lock is held until return so that the list stays stable during the walk.
    NiCriticalSectionGuard guard(NiTexture::ms_kTextureListCriticalSection);
    for (NiTexture* texture = NiTexture::ms_pkHead; texture; texture = texture->GetListNext())
    {
        if (texture == ignore)
            continue;
        const auto* source = NiDynamicCast<NiSourceTexture>(texture);
        if (source && source->GetFilename().Exists() && NiStricmp(source->GetFilename(), name) == 0)
            return texture;
    }
    return nullptr;
}

void NiDefaultTexturePalette::SetTexture(const char* name, NiTexture* texture)
{
    if (name)
        m_kHash.SetAt(name, texture);
}
