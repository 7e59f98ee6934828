#pragma once
// The console renderer's data for textures: pixels turned into a texture
// the texture unit reads, held as a one-image texture palette block (the
// console's TPL layout: version word, descriptor table, colour-table
// header and colours for palettised images, texture header, then the
// levels in hardware tiles). Offsets inside the block are turned into the
// console's 32-bit cached addresses once it is built; the code here never
// reads them back and finds the parts by the fixed layout instead.
//
// A source texture's pixels are matched to a format the hardware reads
// (palettised, RGB565, RGBA4443 with 3-bit alpha, DXT1, or RGBA8 from 24-
// and 32-bit colour) and converted by the process-wide image converter;
// pixels that cannot be used (none, wider or higher than 1,024, not a power
// of two, a format that cannot be matched or converted) give way to the
// replacement image. Palettes with alpha get an RGB5A3 colour table (alpha
// kept), others RGB565. Bump textures (BUMPLUMA32) are rearranged so that
// the four-byte RGBA8 tiles carry all four of their bytes.
//
// A texture whose pixels or palette change is queued with the renderer and
// reformatted at the renderer's safe point, reusing its block when large
// enough.
//
// A blit source's data holds its pixels as ARGB32 (one 32-bit word a pixel,
// alpha in the top byte), converted when they come in another format.
//
// Limitations:
// [ ] cube map faces past the first: formatting
#include <cstdint>

#include "scenegraph/main/NiMain_BltSource.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_PixelFormat.h"
#include "scenegraph/main/NiMain_Texture.h"

class NiRenderer;
class NiRenderedTexture;
class NiSourceTexture;

class NiNGCTextureData : public NiTexture::RendererData
{
    NiDeclareRTTI

        public : static constexpr std::uint32_t ms_uiTEXPalVersion = 0x0020AF30u;
    // Where the block's parts start.
    static constexpr std::uint32_t DESCRIPTOR_OFFSET = 12;
    static constexpr std::uint32_t COLOUR_HEADER_OFFSET = 20;
    static constexpr std::uint32_t COLOUR_DATA_OFFSET = 32;
    static constexpr std::uint32_t TEXTURE_HEADER_SIZE = 36;

    // The block's texture as the texture unit is told about it.
    struct Descriptor
    {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t format = 0; // GX texture format
        const std::uint8_t* texels = nullptr;
        std::uint32_t wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0;
        float lodBias = 0.0f;
        std::uint8_t edgeLod = 0, minLevel = 0, maxLevel = 0;
        // Palettised only.
        const std::uint8_t* colours = nullptr;
        std::uint32_t colourFormat = 0; // GX palette format
        std::uint16_t entries = 0;
    };

    // Frees the block.
    ~NiNGCTextureData() override;

    virtual bool IsLoaded() const { return m_pucBlock != nullptr; }
    virtual bool IsMipMapped() const = 0;

    const NiPixelFormat& GetPixelFormat() const { return m_kPixelFormat; }
    std::uint32_t GetPixelRevision() const { return m_uiPixelRevision; }
    const std::uint8_t* GetBlock() const { return m_pucBlock; }
    // Descriptor index's 8 bytes in the block (texture header and colour
    // table header addresses); null without a block or past the count.
    const std::uint8_t* GetTexDescriptor(std::uint32_t index) const;
    // Descriptor 0 read from the block; false without a block.
    bool GetDescriptor(Descriptor& out) const;

    // Tiled level writers: (source level, destination, width, height);
    // each returns the bytes written, whole tiles. Texels outside the level
    // are zero.
    static std::uint32_t WriteNGCCI8(const std::uint8_t* source, std::uint8_t* destination,
                                     std::uint32_t width, std::uint32_t height);
    static std::uint32_t WriteNGC16Bit(const std::uint8_t* source, std::uint8_t* destination,
                                       std::uint32_t width, std::uint32_t height);
    static std::uint32_t WriteNGCRGBA8(const std::uint8_t* source, std::uint8_t* destination,
                                       std::uint32_t width, std::uint32_t height);
    static std::uint32_t WriteNGCRGB8(const std::uint8_t* source, std::uint8_t* destination,
                                      std::uint32_t width, std::uint32_t height);
    static std::uint32_t WriteNGCCmpr(const std::uint8_t* source, std::uint8_t* destination,
                                      std::uint32_t width, std::uint32_t height);
    // RGBA8 tiles back to linear red, green, blue, alpha texels; the bytes
    // read.
    static std::uint32_t WriteRGBA32FromNGCRGBA8(const std::uint8_t* source, std::uint8_t* destination,
                                                 std::uint32_t width, std::uint32_t height);
    static std::uint32_t GetPadSizePalettized(std::uint32_t width, std::uint32_t height);
    static std::uint32_t GetPadSizeHighColor(std::uint32_t width, std::uint32_t height);
    static std::uint32_t GetPadSizeCompressed(std::uint32_t width, std::uint32_t height);
    static std::uint32_t GetPadSizeTrueColor(std::uint32_t width, std::uint32_t height);

protected:
    explicit NiNGCTextureData(NiTexture* texture) : RendererData(texture) {}

    // Turns the block's offset fields into addresses and marks it unpacked.
    static void Unpack(std::uint8_t* block);

    NiPixelFormat m_kPixelFormat;
    std::uint32_t m_uiPixelRevision = 0;
    std::uint8_t* m_pucBlock = nullptr;
};

class NiNGCSourceTextureData : public NiNGCTextureData
{
    NiDeclareRTTI

        public : static NiPixelFormat RGB565;
    static NiPixelFormat RGBA4443;

    // Makes the texture's renderer data and formats its block. When
    // neither the pixels nor the replacement image can be formatted the
    // data is taken off the texture again and null returned.
    static NiNGCSourceTextureData* Create(NiSourceTexture* texture, NiRenderer* renderer);
    // Leaves the renderer's queue of textures to rebuild.
    ~NiNGCSourceTextureData() override;

    bool IsMipMapped() const override { return m_bMipMapped; }
    std::uint32_t GetCapacity() const { return m_uiCapacity; }
    std::uint32_t GetPaletteRevision() const { return m_uiPaletteRevision; }
    const NiPalette* GetPalette() const { return m_pkPalette; }

    // Before the texture is used: queues a rebuild when its pixels or
    // palette changed since they were formatted. Always true.
    bool UpdateAndUseTexture();
    // Formats the texture's current pixels again (the renderer's safe
    // point); false when they cannot be formatted.
    bool RebuildTEXPal();
    // The renderer's hook for queued textures.
    static bool RebuildQueued(void* data);

    // The format the pixels are converted to for the texture's pixel
    // layout; false when none suits.
    bool FindMatchingPixelFormat(const NiPixelData& pixels, NiPixelFormat& out) const;
    static void InvertBumpLumaData(NiPixelData& pixels);

protected:
    explicit NiNGCSourceTextureData(NiSourceTexture* texture);

    bool FinishConstruction();
    bool FormatPixelData(NiPixelData* pixels);
    bool FormatReplacement(NiTexture::RendererData::CreationFailure failure);
    // The revisions that UpdateAndUseTexture compares with.
    void RememberRevisions(const NiPixelData* pixels);
    bool ConvertToTEXPal(const NiPixelData& converted);

    bool m_bMipMapped = false;
    std::uint32_t m_uiCapacity = 0;
    std::uint32_t m_uiPaletteRevision = 0;
    const NiPalette* m_pkPalette = nullptr;
};

class NiNGCRenderedTextureData : public NiNGCTextureData
{
    NiDeclareRTTI

        public :
        // An RGBA8 block the size of the texture, clamped and linearly
        // filtered, for frame-buffer copies; null when it cannot be allocated.
        static NiNGCRenderedTextureData*
        Create(NiRenderedTexture* texture, NiRenderer* renderer);
    bool IsMipMapped() const override { return false; }

protected:
    explicit NiNGCRenderedTextureData(NiTexture* texture) : NiNGCTextureData(texture) {}
};

class NiNGCBltSourceData : public NiBltSource::RendererData
{
public:
    static NiPixelFormat ARGB32;

    // The source's pixels (or its image file's) as ARGB32, kept as the
    // source's renderer data; null without pixels or when they cannot be
    // converted.
    static NiNGCBltSourceData* Create(const NiMemObject* owner, NiBltSource* source);

    std::uint32_t GetWidth() const override { return m_spPixels ? m_spPixels->GetWidth(0) : 0; }
    std::uint32_t GetHeight() const override { return m_spPixels ? m_spPixels->GetHeight(0) : 0; }
    const NiPixelData* GetPixels() const { return m_spPixels; }

private:
    NiNGCBltSourceData(NiBltSource* source, NiPixelData* pixels) : m_pkSource(source), m_spPixels(pixels) {}

    NiBltSource* m_pkSource;
    NiPixelDataPtr m_spPixels;
};
