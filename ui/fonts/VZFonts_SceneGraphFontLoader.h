#pragma once
// One scene-graph texture per loaded UI font, so every text shape drawn
// with a font samples the same texture. A texture is identified by the
// font's name (letter case significant) and size; the glyph image comes
// from the caller as pixel data read from the font's image file. Freed
// records stay in the table and the last free one is reused first.
#include <cstdint>
#include <vector>

#include "scenegraph/main/NiMain_SourceTexture.h"
#include "ui/kernel/VZKernel_Memory.h"

class NiPixelData;

class CSceneGraphFontLoader
{
public:
    struct FontInfo
    {
        bool inUse = false;
        Vuzor::TString name;
        std::int32_t size = 0;
        NiPointer<NiSourceTexture> texture;
    };

    CSceneGraphFontLoader() = default;
    virtual ~CSceneGraphFontLoader() = default;
    CSceneGraphFontLoader(const CSceneGraphFontLoader&) = delete;
    CSceneGraphFontLoader& operator=(const CSceneGraphFontLoader&) = delete;

    // Makes and records the font's texture from the pixel data; nothing when
    // the pair is loaded already (the new pixels are ignored) or when the
    // texture cannot be made.
    void loadFontTexture(const char* name, int size, NiPixelData* pixels);
    // Frees the pair's record and drops its texture; nothing when absent.
    void unloadFontTexture(const char* name, int size);
    // The pair's texture, or null.
    NiSourceTexture* getSourceFontTexture(const char* name, int size) const;

    const std::vector<FontInfo, Vuzor::CAllocator<FontInfo>>& GetFonts() const { return m_Fonts; }

private:
    const FontInfo* Find(const char* name, int size) const;

    std::vector<FontInfo, Vuzor::CAllocator<FontInfo>> m_Fonts;
};
