#pragma once
// Conversion of pixel data between pixel formats. Channels are found by
// masks over the pixel read as one word of its width, most significant byte
// first (the console's order, in which the texture code stores 16-bit
// texels); each channel is widened with zero low bits and narrowed by
// dropping low bits. Block-compressed sources are expanded to RGBA32 first.
//
// Files are read through a list of image readers, the most recently added
// first; the list starts with the NIF reader.
#include <cstdint>

#include "scenegraph/main/NiMain_ImageConverter.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_TList.h"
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

    using ReaderList = NiTPointerList<NiImageReader*>;

    // The reader list holds the NIF reader.
    NiDevImageConverter();
    // Deletes every reader of the list.
    ~NiDevImageConverter() override;

    // Through the first reader that takes the path's extension and reads
    // the file; the walk stops at a file that does not open.
    bool ReadImageFileInfo(const char* path, NiPixelFormat& format, bool& mipmapped, std::uint32_t& width,
                           std::uint32_t& height, std::uint32_t& faces) override;
    NiPixelData* ReadImageFile(const char* path, NiPixelData* destination) override;
    // Whether the first reader that takes the extension can open the file.
    virtual bool CanReadImageFile(const char* path);
    // Put at the head of the list; the converter owns the reader.
    virtual void AddReader(NiImageReader* reader);
    virtual ReaderList& GetImageReaderList() { return m_kReaders; }

    bool CanConvertPixelData(const NiPixelFormat& source, const NiPixelFormat& destination) const override;
    // The destination when it could be filled, else a new pixel data, else
    // null; nothing is left behind on failure.
    NiPixelData* ConvertPixelData(const NiPixelData& source, const NiPixelFormat& format,
                                  NiPixelData* destination, bool mipmap) override;
    // Level -1: every level of the destination. Every test runs before the
    // first pixel is written, so a failure leaves the destination as it was.
    virtual bool ConvertPixelDataFormat(NiPixelData& destination, const NiPixelData& source, int level);

    // PALA4, PALA8, RGBA32 (alpha) and PAL4, PAL8, RGB24 (no alpha).
    virtual bool IsASupportedMipmapGenerationFormat(const NiPixelFormat& format);
    virtual bool IsAnAlphaSupportedMipmapGenerationFormat(const NiPixelFormat& format);
    virtual bool IsANonAlphaSupportedMipmapGenerationFormat(const NiPixelFormat& format);
    // RGBA32 (PALA4, PALA8, RGBA32 sources) or RGB24 (PAL4, PAL8, RGB24)
    // box-filtered chains down to 1 x 1, into the destination when it is a
    // chain of that format and face count, else new; null for other formats.
    virtual NiPixelData* GenerateMipmapLevels(const NiPixelData* source, NiPixelData* destination);
    // Height differences of the red bytes to the next column (u) and row
    // (v), the last column and row looking back; BUMPLUMA32 from RGBA32
    // (luminance from alpha) or when asked for, else BUMP16 from RGB24.
    virtual NiPixelData* GenerateBumpMap(const NiPixelData& source, const NiPixelFormat& format);
    // One level per file, each file's level 0 (or the given first level for
    // level 0), in the first file's size and format; null when a file is
    // missing or its image is not the size of its level. 1 to 15 levels.
    virtual NiPixelData* GenerateMipmapPyramidFromFiles(const char** files, std::uint32_t count,
                                                        const NiPixelData* firstLevel);
    // alpha in 0-255 units: RGBA32 alpha bytes (face 0) or the palette
    // alphas of PALA4 and PALA8 become their integer part of alpha / 255
    // times themselves, wrapping in 8 bits. 255 changes nothing.
    virtual bool ScalePixelDataAlpha(NiPixelData* pixels, float alpha);
    // Three planes a level (red, green, blue bytes, each times alpha / 255)
    // in a format of code 7, from the pixels made RGB24 first. The pixels
    // are referenced during the call: unreferenced pixels are deleted.
    virtual NiPixelData* ConvertForPS2ThreePass(NiPixelData* pixels, float alpha);

    // The format that suits the platform for the preferences: generic keeps
    // the reference (RGBA32 for palette or 16-bit references asked for as
    // bump maps); null for values that name no platform.
    virtual const NiPixelFormat* FindClosestPixelFormat(Platform platform,
                                                        const NiTexture::FormatPrefs& prefs,
                                                        const NiPixelFormat& dataFormat,
                                                        const NiPixelFormat& referenceFormat);
    // The other platforms' choices by pixel layout, alpha format, whether
    // the data has alpha and the reference format.
    virtual const NiPixelFormat& FindClosestPixelFormatPS2(const NiTexture::FormatPrefs& prefs,
                                                           const NiPixelFormat& dataFormat,
                                                           const NiPixelFormat& referenceFormat);
    virtual const NiPixelFormat& FindClosestPixelFormatDX9(const NiTexture::FormatPrefs& prefs,
                                                           const NiPixelFormat& dataFormat,
                                                           const NiPixelFormat& referenceFormat);
    virtual const NiPixelFormat& FindClosestPixelFormatXenon(const NiTexture::FormatPrefs& prefs,
                                                             const NiPixelFormat& dataFormat,
                                                             const NiPixelFormat& referenceFormat);
    virtual const NiPixelFormat& FindClosestPixelFormatPS3(const NiTexture::FormatPrefs& prefs,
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
    // Asks each reader that takes the path's extension, in list order,
    // until one answers.
    template <class Ask>
    bool WalkReaders(const char* path, Ask ask);

    NiTextureCodec m_kCodec;
    ReaderList m_kReaders;
};

NiSmartPointer(NiDevImageConverter);
