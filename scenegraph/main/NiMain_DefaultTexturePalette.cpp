#include "scenegraph/main/NiMain_DefaultTexturePalette.h"

NiTexture* NiDefaultTexturePalette::GetTexture(const char* name, NiTexture*)
{
    NiTexturePtr found;
    if (name && m_kHash.Lookup(name, found))
        return found;
    // The search walks the textures in memory for a source texture of the
    // name; none exists in this system yet.
    return nullptr;
}

void NiDefaultTexturePalette::SetTexture(const char* name, NiTexture* texture)
{
    if (name)
        m_kHash.SetAt(name, texture);
}
