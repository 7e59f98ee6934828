#pragma once
// How one pixel of an image is laid out: kind of data, bits per pixel and up
// to four components listed from the least significant bits upward. A plain
// value type; the predefined formats are static members built at start-up.
#include <cstdint>

class NiStream;

class NiPixelFormat
{
public:
    enum Format : std::uint32_t
    {
        FORMAT_RGB = 0,
        FORMAT_RGBA = 1,
        FORMAT_PAL = 2,
        FORMAT_PALALPHA = 3,
        FORMAT_DXT1 = 4,
        FORMAT_DXT3 = 5,
        FORMAT_DXT5 = 6,
        FORMAT_RGB24NONINTERLEAVED = 7,
        FORMAT_BUMP = 8,
        FORMAT_BUMPLUMA = 9,
        FORMAT_ONE_CHANNEL = 11,
        FORMAT_TWO_CHANNEL = 12,
        FORMAT_DEPTH_STENCIL = 15,
        FORMAT_UNKNOWN = 16,
    };
    enum Component : std::uint32_t
    {
        COMP_RED = 0,
        COMP_GREEN = 1,
        COMP_BLUE = 2,
        COMP_ALPHA = 3,
        COMP_COMPRESSED = 4,
        COMP_OFFSET_U = 5,
        COMP_OFFSET_V = 6,
        COMP_OFFSET_W = 7,
        COMP_OFFSET_Q = 8,
        COMP_LUMA = 9,
        COMP_PADDING = 14,
        COMP_INTENSITY = 15,
        COMP_INDEX = 16,
        COMP_DEPTH = 17,
        COMP_STENCIL = 18,
        COMP_EMPTY = 19,
    };
    enum Representation : std::uint32_t
    {
        REP_NORM_INT = 0,
        REP_HALF = 1,
        REP_FLOAT = 2,
        REP_INDEX = 3,
        REP_COMPRESSED = 4,
        REP_UNKNOWN = 5,
    };
    enum Tiling : std::uint32_t
    {
        TILE_NONE = 0,
    };
    static constexpr std::uint32_t RENDERER_ANY = 0xFFFFFFFFu;
    static constexpr unsigned int NUM_COMPS = 4;

    struct ComponentDesc
    {
        Component m_eComponent = COMP_EMPTY;
        Representation m_eRepresentation = REP_UNKNOWN;
        std::uint8_t m_ucBPC = 0;
        bool m_bSigned = true;
    };

    // The values of PAL8.
    NiPixelFormat();
    // Three components with flag true, the fourth slot empty; the bits per
    // pixel are the sum of the three widths.
    NiPixelFormat(Format format, Component c0, Representation r0, std::uint8_t b0, Component c1,
                  Representation r1, std::uint8_t b1, Component c2, Representation r2, std::uint8_t b2);

    // Sets every field; the flags byte becomes exactly 1 or 0; extra data and
    // extension value become 0.
    void InitPixelFormat(Format format, std::uint8_t bitsPerPixel, Tiling tiling, bool littleEndian,
                         std::uint32_t rendererHint, Component c0, Representation r0, std::uint8_t b0,
                         bool f0, Component c1, Representation r1, std::uint8_t b1, bool f1, Component c2,
                         Representation r2, std::uint8_t b2, bool f2, Component c3, Representation r3,
                         std::uint8_t b3, bool f3);

    // Red, green and blue ordered by mask (smallest first); alpha always last.
    static NiPixelFormat CreateFromRGBAMasks(std::uint8_t bitsPerPixel, std::uint32_t red,
                                             std::uint32_t green, std::uint32_t blue, std::uint32_t alpha);
    // Turns an old record's code, width and masks (red, green, blue, alpha)
    // into a predefined format; anything unknown gives FORMAT_UNKNOWN.
    void ConvertOldPixelFormat(Format oldCode, std::uint8_t bitsPerPixel, const std::uint32_t* masks);

    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    Format GetFormat() const { return m_eFormat; }
    std::uint8_t GetBitsPerPixel() const { return m_ucBitsPerPixel; }
    bool GetLittleEndian() const { return (m_ucFlags & 1u) != 0; }
    bool GetCompressed() const
    {
        return m_eFormat == FORMAT_DXT1 || m_eFormat == FORMAT_DXT3 || m_eFormat == FORMAT_DXT5;
    }
    std::uint8_t GetFlags() const { return m_ucFlags; }
    Tiling GetTiling() const { return m_eTiling; }
    std::uint32_t GetRendererHint() const { return m_uiRendererHint; }
    void SetRendererHint(std::uint32_t hint) { m_uiRendererHint = hint; }
    std::uint32_t GetExtraData() const { return m_uiExtraData; }
    void SetExtraData(std::uint32_t value) { m_uiExtraData = value; }
    std::uint32_t GetExtensionValue() const { return m_uiExtensionValue; }
    void SetExtensionValue(std::uint32_t value) { m_uiExtensionValue = value; }
    const ComponentDesc& GetComponent(unsigned int slot) const { return m_akComponents[slot]; }
    // The bits of the first component of that kind, 0 without one.
    std::uint8_t GetComponentBits(Component component) const;
    // Palette with alpha, any block-compressed format, or an alpha component
    // of non-zero width.
    bool HasAlpha() const;

    bool operator==(const NiPixelFormat& other) const;
    bool operator!=(const NiPixelFormat& other) const { return !(*this == other); }

    static const NiPixelFormat PAL4, PALA4, PAL8, PALA8, RGBA32, RGB24, RGBA16, BGRA16, BUMP16, BUMPLUMA32,
        DXT1, DXT3, DXT5, RGBA128, RGBA64, R32, RG32, RG64, R16, I8, A8, BGR233, BGRA2338, RGB555, BGR555,
        BGR565, RGBA5551, BGRA5551, BGRX5551, BGRA4444, BGRX4444, BGRA4443, BGR888, BGRA8888, ARGB8888,
        BGRX8888, RGBX8888, RGBA1010102, BGRA1010102, RGBA1010102F, GR1616, BUMPLUMA556, PA88, L8, L16, LA88,
        LA44, BUMPWQ8888, BUMP1616, BUMPW101111, BUMPLUMAX8888, BUMPWA1010102, RENDERERSPECIFICCOMPRESSED,
        RENDERERSPECIFIC16, RENDERERSPECIFIC32, RENDERERSPECIFIC64, DEPTH16, DEPTH32, STENCILDEPTH115,
        STENCILDEPTH824, XDEPTH824, STENCILXDEPTH4424;

private:
    std::uint8_t m_ucFlags = 1;
    std::uint8_t m_ucBitsPerPixel = 8;
    Format m_eFormat = FORMAT_PAL;
    Tiling m_eTiling = TILE_NONE;
    std::uint32_t m_uiRendererHint = RENDERER_ANY;
    std::uint32_t m_uiExtraData = 0;
    std::uint32_t m_uiExtensionValue = 0;
    ComponentDesc m_akComponents[NUM_COMPS];
};
