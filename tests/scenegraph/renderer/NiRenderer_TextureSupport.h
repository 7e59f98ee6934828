#pragma once
// What the console texture tests share: a renderer fixture whose allocator
// serves physical memory (texture blocks) and whose image converter
// converts between formats, and textures made from plain pixels.
#include <cstring>
#include <vector>

#include "NiRenderer_TestSupport.h"
#include "scenegraph/main/NiMain_DevImageConverter.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/renderer/NiRenderer_NGCTextureData.h"

class NiNGCTextureFixture : public NiNGCRendererFixture
{
protected:
    void SetUp() override
    {
        allocator.physical = true;
        NiNGCRendererFixture::SetUp();
        NiImageConverter::SetImageConverter(new NiDevImageConverter());
    }
    void TearDown() override
    {
        textures.clear();
        NiNGCRendererFixture::TearDown();
    }

    // A texture of the pixels with that layout and mipmap mode; the fixture
    // keeps it.
    NiSourceTexture* Texture(NiPixelData* pixels, std::uint32_t layout, std::uint32_t mipmapped = 2)
    {
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = layout;
        prefs.m_eMipMapped = mipmapped;
        NiSourceTexture* texture = NiSourceTexture::Create(nullptr, pixels, prefs);
        textures.push_back(texture);
        return texture;
    }
    // An 8 x 8 black RGBA32 texture.
    NiSourceTexture* Plain()
    {
        NiPixelData* pixels = new NiPixelData(8, 8, NiPixelFormat::RGBA32);
        std::memset(pixels->GetPixels(), 0, pixels->GetFaceSize());
        return Texture(pixels, NiTexture::FormatPrefs::PIX_DEFAULT);
    }
    static NiNGCSourceTextureData* Data(NiTexture* texture)
    {
        return texture ? NiDynamicCast<NiNGCSourceTextureData>(texture->GetRendererData()) : nullptr;
    }

    std::vector<NiSourceTexturePtr> textures;
};
