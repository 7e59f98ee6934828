#include "engine/DisplaySystem/kDisplaySystem_NDLTextureData.h"

#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_Stream.h"

bool kNDLTextureData::load(NiStream& stream, const kTokenPath&)
{
    m_texture = nullptr;
    if (stream.GetTopLevelObjectCount() != 1)
        return false;
    auto* pixels = NiDynamicCast<NiPixelData>(stream.GetTopLevelObjectAt(0));
    if (!pixels)
        return false;
    // The texture's memory follows this object's heap; the allocator reads
    // only the owner's address.
    m_texture = NiSourceTexture::Create(reinterpret_cast<const NiMemObject*>(this), pixels,
                                        NiSourceTexture::ms_kDefaultPrefs);
    return m_texture != nullptr;
}

void kNDLTexturePalette::addTexture(const kTokenPath& path, NiTexture* texture)
{
    m_textures.replace(path, texture);
}

void kNDLTexturePalette::removeTexture(NiTexture* texture)
{
    // Removing through the walk's own position (removeit), which the walk
    // then steps on from.
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it)
        if (it->data() == texture)
            it = m_textures.removeit(it);
}

NiTexture* kNDLTexturePalette::GetTexture(const char* name, NiTexture* asking)
{
    auto it = m_textures.find(kTokenPath(name ? name : ""));
    return it != m_textures.end() ? it->data() : asking;
}
