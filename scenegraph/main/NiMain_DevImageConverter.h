#pragma once
// Conversion of pixel data between pixel formats. Channels are found by
// masks over the pixel read as one word of its width, most significant byte
// first (the console's order, in which the texture code stores 16-bit
// texels); each channel is widened with zero low bits and narrowed by
// dropping low bits. Block-compressed sources are expanded to RGBA32 first.
// Limitations: no mip chains from files, alpha scaling or planar three-pass
// layout; of the per-platform format choices only the generic one and the
// console's (NGC) exist, other platforms answer null; files are read
// through the base's NIF reader (no reader list).
#include <cstdint>

#include "scenegraph/main/NiMain_ImageConverter.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Texture.h"
#include "scenegraph/main/NiMain_TextureCodec.h"

class NiDevImageConverter : public NiImageConverter
{
public:
    // Where the colour channels of one format lie in its pixel word.
    struct PixelBits
    {
        explicit PixelBits(const NiPixelFormat& format);

        std::uint32_t m_uiMask[4] = {}; // red, green, blue, alpha
        std::uint8_t m_ucShift[4] = {};
        std::uint8_t m_ucLoss[4] = {8, 8, 8, 8};
    };
    enum Platform : std::int32_t
    {
        ANY = 0,
        PS2 = 1,
        NGC = 2,
        XENON = 3,
        PS3 = 4,
        DX9 = 5,
    };
    enum Channel
    {
        RED,
        GREEN,
        BLUE,
        ALPHA,
    };

    NiDevImageConverter() = default;
    ~NiDevImageConverter() override = default;

    bool CanConvertPixelData(const NiPixelFormat& source, const NiPixelFormat& destination) const override;
    // The destination when it could be filled, else a new pixel data, else
    // null; nothing is left behind on failure.
    NiPixelData* ConvertPixelData(const NiPixelData& source, const NiPixelFormat& format,
                                  NiPixelData* destination, bool mipmap) override;
    // Level -1: every level of the destination. Every test runs before the
    // first pixel is written, so a failure leaves the destination as it was.
    virtual bool ConvertPixelDataFormat(NiPixelData& destination, const NiPixelData& source, int level);

    // RGBA32 (PALA4, PALA8, RGBA32 sources) or RGB24 (PAL4, PAL8, RGB24)
    // box-filtered chains down to 1 x 1, into the destination when it is a
    // chain of that format and face count, else new; null for other formats.
    virtual NiPixelData* GenerateMipmapLevels(const NiPixelData* source, NiPixelData* destination);
    // Height differences of the red bytes to the next column (u) and row
    // (v), the last column and row looking back; BUMPLUMA32 from RGBA32
    // (luminance from alpha) or when asked for, else BUMP16 from RGB24.
    virtual NiPixelData* GenerateBumpMap(const NiPixelData& source, const NiPixelFormat& format);

    // The format that suits the platform for the preferences: generic keeps
    // the reference (RGBA32 for palette or 16-bit references asked for as
    // bump maps); null for platforms without a choice here.
    virtual const NiPixelFormat* FindClosestPixelFormat(Platform platform,
                                                        const NiTexture::FormatPrefs& prefs,
                                                        const NiPixelFormat& dataFormat,
                                                        const NiPixelFormat& referenceFormat);
    // The console's choice by pixel layout: 32-bit colour RGBA32, 16-bit
    // colour BGRA4443 with alpha and DXT1 without, compressed DXT1, else
    // RGBA32.
    virtual const NiPixelFormat& FindClosestPixelFormatNGC(const NiTexture::FormatPrefs& prefs,
                                                           const NiPixelFormat& dataFormat,
                                                           const NiPixelFormat& referenceFormat);
    // The pixels themselves when they already suit, a converted copy, or
    // null; no expansion, levels or bump maps on this path.
    virtual NiPixelData* ConvertForPlatform(Platform platform, const NiTexture::FormatPrefs& prefs,
                                            const NiPixelData* pixels, const NiPixelFormat& referenceFormat);

private:
    NiTextureCodec m_kCodec;
};

NiSmartPointer(NiDevImageConverter);
