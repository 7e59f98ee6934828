/*
 * Keeps a table of font textures and searches it front to back by name and size. Loading refills a
 * free record or appends a new one, and unloading frees the record where it stands. Lookup and
 * unloading both go through Find, which passes over free records.
 */
#include "ui/fonts/VZFonts_SceneGraphFontLoader.h"

#include "scenegraph/main/NiMain_PixelData.h"

const CSceneGraphFontLoader::FontInfo* CSceneGraphFontLoader::Find(const char* name, int size) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const FontInfo& info : m_Fonts)
    {
        if (info.inUse && info.size == size && info.name == name)
        {
            return &info;
        }
    }
    return nullptr;
}

void CSceneGraphFontLoader::loadFontTexture(const char* name, int size, NiPixelData* pixels)
{
    if (name == nullptr)
    {
        return;
    }
    FontInfo* freeRecord = nullptr;
    // The whole table is scanned before a texture is made, since a free record may stand in front
    // of the one that already holds the pair.
    for (FontInfo& info : m_Fonts)
    {
        if (!info.inUse)
        {
            freeRecord = &info;
        }
        else if (info.size == size && info.name == name)
        {
            return;
        }
    }
    NiSourceTexture* texture = NiSourceTexture::Create(nullptr, pixels, NiSourceTexture::ms_kDefaultPrefs);
    if (texture == nullptr)
    {
        return;
    }
    FontInfo record;
    record.inUse = true;
    record.name = name;
    record.size = size;
    record.texture = texture;
    if (freeRecord != nullptr)
    {
        *freeRecord = record;
    }
    else
    {
        m_Fonts.push_back(record);
    }
}

void CSceneGraphFontLoader::unloadFontTexture(const char* name, int size)
{
    if (FontInfo* info = const_cast<FontInfo*>(Find(name, size)))
    {
        info->inUse = false;
        // The record stays in the vector, so clearing the pointer is what drops the table's
        // reference to the texture.
        info->texture = nullptr;
    }
}

NiSourceTexture* CSceneGraphFontLoader::getSourceFontTexture(const char* name, int size) const
{
    const FontInfo* info = Find(name, size);
    return info != nullptr ? static_cast<NiSourceTexture*>(info->texture) : nullptr;
}
