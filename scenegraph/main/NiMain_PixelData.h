#pragma once
// The pixels of one image in system memory: a pixel format, a chain of
// mipmap levels, one or more faces of the same layout (six for a cube map)
// and, for palettised formats, a palette. Pixels, level widths, heights and
// offsets live in one allocation.
#include <cstdint>

#include "scenegraph/main/NiMain_Palette.h"
#include "scenegraph/main/NiMain_PixelFormat.h"

class NiPixelData : public NiObject
{
    NiDeclareRTTI

        public :
        // The level tables are built in 16-entry scratch tables.
        static constexpr std::uint32_t MAX_LEVELS = 15;

    // Uninitialised pixels; levels 0 means a full chain down to 1 x 1.
    NiPixelData(std::uint32_t width, std::uint32_t height, const NiPixelFormat& format,
                std::uint32_t levels = 1, std::uint32_t faces = 1);
    // A deep copy with a palette of its own.
    NiPixelData(const NiPixelData& other);
    NiPixelData& operator=(const NiPixelData&) = delete;
    ~NiPixelData() override;

    static NiObject* CreateObject(const NiMemObject* owner);

    // Null for block-compressed formats; x is ignored under 8 bits per pixel.
    std::uint8_t* operator()(std::uint32_t x, std::uint32_t y, std::uint32_t level = 0,
                             std::uint32_t face = 0);
    std::uint8_t* GetPixels(std::uint32_t level = 0, std::uint32_t face = 0);
    const std::uint8_t* GetPixels(std::uint32_t level = 0, std::uint32_t face = 0) const;
    std::uint32_t GetSizeInBytes(std::uint32_t level = 0, std::uint32_t = 0) const
    {
        return m_puiOffsetInBytes[level + 1] - m_puiOffsetInBytes[level];
    }
    std::uint32_t GetWidth(std::uint32_t level = 0, std::uint32_t = 0) const { return m_puiWidth[level]; }
    std::uint32_t GetHeight(std::uint32_t level = 0, std::uint32_t = 0) const { return m_puiHeight[level]; }
    std::uint32_t GetFaceSize() const
    {
        return m_puiOffsetInBytes ? m_puiOffsetInBytes[m_uiMipmapLevels] : 0;
    }
    std::uint32_t GetNumMipmapLevels() const { return m_uiMipmapLevels; }
    std::uint32_t GetNumFaces() const { return m_uiFaces; }
    std::uint32_t GetPixelStride() const { return m_uiPixelStride; }
    std::uint32_t GetRevisionID() const { return m_uiRevID; }
    const NiPixelFormat& GetPixelFormat() const { return m_kPixelFormat; }
    NiPalette* GetPalette() const { return m_spPalette; }
    void SetPalette(NiPalette* palette) { m_spPalette = palette; }

    // One allocation for the faces' pixels and the three level tables; false
    // when it cannot be served.
    bool AllocateData(std::uint32_t levels, std::uint32_t faces, std::uint32_t faceSize);
    void FreeData();

    // Record: format, palette link, level count, bytes per pixel, width,
    // height and offset of each level, face size, face count (10.3.0.6 on),
    // pixel bytes. A level count over 15, a face count of 0, offsets that
    // do not rise or overrun the face, or a face size that does not fit the
    // file are refused as corrupt.
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

protected:
    NiPixelData() = default;

private:
    NiPixelFormat m_kPixelFormat;
    NiPalettePtr m_spPalette;
    std::uint8_t* m_pucPixels = nullptr;
    std::uint32_t* m_puiWidth = nullptr;
    std::uint32_t* m_puiHeight = nullptr;
    std::uint32_t* m_puiOffsetInBytes = nullptr;
    std::uint32_t m_uiMipmapLevels = 0;
    std::uint32_t m_uiPixelStride = 0;
    std::uint32_t m_uiRevID = 1;
    std::uint32_t m_uiFaces = 0;
};

NiSmartPointer(NiPixelData);
