/*
 * Describes how a pixel is laid out: a format code, bits per pixel, flags, tiling and four
 * component slots, each with a channel, a representation, a bit count and a flag. The named
 * constants are built at static initialisation, nearly all through Make and InitPixelFormat.
 * LoadBinary chooses by file version between the slot-by-slot record and an older one of colour
 * masks, which ConvertOldPixelFormat matches against those constants. Equality compares slots in
 * order, so the order of the channels is part of a format.
 */
#include "scenegraph/main/NiMain_PixelFormat.h"

#include <bit>

#include "scenegraph/main/NiMain_Stream.h"

namespace
{
using F = NiPixelFormat;
using C = NiPixelFormat::ComponentDesc;

// Fills an unused slot. Its flag is true, and this counts: operator== compares the flags of empty
// slots as well.
constexpr C Empty{F::COMP_EMPTY, F::REP_UNKNOWN, 0, true};

// A component in the integer representation with flag true, the common case.
constexpr C N(F::Component c, std::uint8_t bits)
{
    return C{c, F::REP_NORM_INT, bits, true};
}
constexpr C R(F::Component c, F::Representation r, std::uint8_t bits, bool flag = true)
{
    return C{c, r, bits, flag};
}

// Builds a little-endian, untiled format for any renderer. The bits per pixel are given
// separately, not summed from the components, because block-compressed formats state 0 for both.
NiPixelFormat Make(F::Format format, std::uint8_t bpp, C c0, C c1 = Empty, C c2 = Empty, C c3 = Empty)
{
    NiPixelFormat f;
    f.InitPixelFormat(format, bpp, F::TILE_NONE, true, F::RENDERER_ANY, c0.m_eComponent, c0.m_eRepresentation,
                      c0.m_ucBPC, c0.m_bSigned, c1.m_eComponent, c1.m_eRepresentation, c1.m_ucBPC,
                      c1.m_bSigned, c2.m_eComponent, c2.m_eRepresentation, c2.m_ucBPC, c2.m_bSigned,
                      c3.m_eComponent, c3.m_eRepresentation, c3.m_ucBPC, c3.m_bSigned);
    return f;
}

constexpr C Index(std::uint8_t bits)
{
    return C{F::COMP_INDEX, F::REP_INDEX, bits, true};
}
// Carries no bit count: the size of a compressed level follows from the format code and its 4 x 4
// blocks.
constexpr C Compressed{F::COMP_COMPRESSED, F::REP_COMPRESSED, 0, true};
// Bits that hold no channel. The representation matters although nothing is stored there: a pad of
// REP_UNKNOWN and one of REP_NORM_INT make two formats unequal.
constexpr C Pad(std::uint8_t bits, F::Representation r = F::REP_UNKNOWN, bool flag = true)
{
    return C{F::COMP_PADDING, r, bits, flag};
}
constexpr C Luma(std::uint8_t bits, bool flag = true)
{
    return C{F::COMP_LUMA, F::REP_NORM_INT, bits, flag};
}

constexpr auto RED = F::COMP_RED;
constexpr auto GREEN = F::COMP_GREEN;
constexpr auto BLUE = F::COMP_BLUE;
constexpr auto ALPHA = F::COMP_ALPHA;
constexpr auto U = F::COMP_OFFSET_U;
constexpr auto V = F::COMP_OFFSET_V;
constexpr auto W = F::COMP_OFFSET_W;
constexpr auto Q = F::COMP_OFFSET_Q;

// Files below this version hold the old record, with a code and four colour masks in place of
// component slots.
constexpr std::uint32_t OLD_RECORD_END = NiStream::GetVersion(10, 3, 0, 3);
// From this version up to the end of the old record, an extension value follows the two ignored
// words.
constexpr std::uint32_t OLD_EXTENSION_FROM = NiStream::GetVersion(10, 0, 1, 11);
// In exactly this version the extension is a single bit, 0x10000, inside the format code.
constexpr std::uint32_t OLD_EXTENSION_BIT_VERSION = NiStream::GetVersion(10, 0, 1, 0);
} // namespace

// Built in this order at static initialisation; BGRA4443 comes from masks.
const NiPixelFormat NiPixelFormat::PAL4 = Make(FORMAT_PAL, 4, Index(4));
// Differs from PAL4 in the format code alone. The one slot holds just the index, so HasAlpha has
// to go by the code.
const NiPixelFormat NiPixelFormat::PALA4 = Make(FORMAT_PALALPHA, 4, Index(4));
const NiPixelFormat NiPixelFormat::PAL8 = Make(FORMAT_PAL, 8, Index(8));
const NiPixelFormat NiPixelFormat::PALA8 = Make(FORMAT_PALALPHA, 8, Index(8));
// Slots run from the lowest bits upwards: red comes first here and has mask 0xFF in the old
// records, while BGRA8888 has blue there.
const NiPixelFormat NiPixelFormat::RGBA32 =
    Make(FORMAT_RGBA, 32, N(RED, 8), N(GREEN, 8), N(BLUE, 8), N(ALPHA, 8));
const NiPixelFormat NiPixelFormat::RGB24 = Make(FORMAT_RGB, 24, N(RED, 8), N(GREEN, 8), N(BLUE, 8));
const NiPixelFormat NiPixelFormat::RGBA16 =
    Make(FORMAT_RGBA, 16, N(RED, 5), N(GREEN, 5), N(BLUE, 5), N(ALPHA, 1));
const NiPixelFormat NiPixelFormat::BGRA16 =
    Make(FORMAT_RGBA, 16, N(BLUE, 5), N(GREEN, 5), N(RED, 5), N(ALPHA, 1));
const NiPixelFormat NiPixelFormat::BUMP16 = Make(FORMAT_BUMP, 16, N(U, 8), N(V, 8));
// Luma and padding have the flag false, unlike the two offset components before them.
// BUMPLUMAX8888 below has the same contents, so the two compare equal.
const NiPixelFormat NiPixelFormat::BUMPLUMA32 =
    Make(FORMAT_BUMPLUMA, 32, N(U, 8), N(V, 8), Luma(8, false), Pad(8, REP_UNKNOWN, false));
const NiPixelFormat NiPixelFormat::DXT1 = Make(FORMAT_DXT1, 0, Compressed);
const NiPixelFormat NiPixelFormat::DXT3 = Make(FORMAT_DXT3, 0, Compressed);
const NiPixelFormat NiPixelFormat::DXT5 = Make(FORMAT_DXT5, 0, Compressed);
const NiPixelFormat NiPixelFormat::RGBA128 =
    Make(FORMAT_RGBA, 128, R(RED, REP_FLOAT, 32), R(GREEN, REP_FLOAT, 32), R(BLUE, REP_FLOAT, 32),
         R(ALPHA, REP_FLOAT, 32));
const NiPixelFormat NiPixelFormat::RGBA64 =
    Make(FORMAT_RGBA, 64, R(RED, REP_HALF, 16), R(GREEN, REP_HALF, 16), R(BLUE, REP_HALF, 16),
         R(ALPHA, REP_HALF, 16));
const NiPixelFormat NiPixelFormat::R32 = Make(FORMAT_ONE_CHANNEL, 32, R(RED, REP_FLOAT, 32));
const NiPixelFormat NiPixelFormat::RG32 =
    Make(FORMAT_TWO_CHANNEL, 32, R(RED, REP_HALF, 16), R(GREEN, REP_HALF, 16));
const NiPixelFormat NiPixelFormat::RG64 =
    Make(FORMAT_TWO_CHANNEL, 64, R(RED, REP_FLOAT, 32), R(GREEN, REP_FLOAT, 32));
const NiPixelFormat NiPixelFormat::R16 = Make(FORMAT_ONE_CHANNEL, 16, R(RED, REP_HALF, 16));
const NiPixelFormat NiPixelFormat::I8 = Make(FORMAT_ONE_CHANNEL, 8, N(COMP_INTENSITY, 8));
const NiPixelFormat NiPixelFormat::A8 = Make(FORMAT_ONE_CHANNEL, 8, N(ALPHA, 8));
// The padding is counted in the pixel size: 2 + 3 + 3 + 2 = 10.
const NiPixelFormat NiPixelFormat::BGR233 = Make(FORMAT_RGB, 10, N(BLUE, 2), N(GREEN, 3), N(RED, 3), Pad(2));
const NiPixelFormat NiPixelFormat::BGRA2338 =
    Make(FORMAT_RGBA, 16, N(BLUE, 2), N(GREEN, 3), N(RED, 3), N(ALPHA, 8));
const NiPixelFormat NiPixelFormat::RGB555 = Make(FORMAT_RGB, 16, N(RED, 5), N(GREEN, 5), N(BLUE, 5), Pad(1));
const NiPixelFormat NiPixelFormat::BGR555 = Make(FORMAT_RGB, 16, N(BLUE, 5), N(GREEN, 5), N(RED, 5), Pad(1));
const NiPixelFormat NiPixelFormat::BGR565 = Make(FORMAT_RGB, 16, N(BLUE, 5), N(GREEN, 6), N(RED, 5));
// Same contents as RGBA16, and BGRA5551 the same as BGRA16, so each pair compares equal.
const NiPixelFormat NiPixelFormat::RGBA5551 =
    Make(FORMAT_RGBA, 16, N(RED, 5), N(GREEN, 5), N(BLUE, 5), N(ALPHA, 1));
const NiPixelFormat NiPixelFormat::BGRA5551 =
    Make(FORMAT_RGBA, 16, N(BLUE, 5), N(GREEN, 5), N(RED, 5), N(ALPHA, 1));
// Equal to BGR555, slot for slot.
const NiPixelFormat NiPixelFormat::BGRX5551 =
    Make(FORMAT_RGB, 16, N(BLUE, 5), N(GREEN, 5), N(RED, 5), Pad(1));
const NiPixelFormat NiPixelFormat::BGRA4444 =
    Make(FORMAT_RGBA, 16, N(BLUE, 4), N(GREEN, 4), N(RED, 4), N(ALPHA, 4));
// The pad is REP_NORM_INT here but REP_UNKNOWN in BGRX5551 and BGRX8888. A format made by hand
// must use the same one to compare equal.
const NiPixelFormat NiPixelFormat::BGRX4444 =
    Make(FORMAT_RGB, 16, N(BLUE, 4), N(GREEN, 4), N(RED, 4), Pad(4, REP_NORM_INT));
// The masks sort to blue 0xF, green 0xF0, red 0xF00, with alpha 0x7000 last, giving 4, 4, 4 and 3
// bits. The top bit of the 16 belongs to no component.
const NiPixelFormat NiPixelFormat::BGRA4443 = CreateFromRGBAMasks(16, 0xF00, 0xF0, 0xF, 0x7000);
const NiPixelFormat NiPixelFormat::BGR888 = Make(FORMAT_RGB, 24, N(BLUE, 8), N(GREEN, 8), N(RED, 8));
const NiPixelFormat NiPixelFormat::BGRA8888 =
    Make(FORMAT_RGBA, 32, N(BLUE, 8), N(GREEN, 8), N(RED, 8), N(ALPHA, 8));
const NiPixelFormat NiPixelFormat::ARGB8888 =
    Make(FORMAT_RGBA, 32, N(ALPHA, 8), N(RED, 8), N(GREEN, 8), N(BLUE, 8));
const NiPixelFormat NiPixelFormat::BGRX8888 =
    Make(FORMAT_RGB, 32, N(BLUE, 8), N(GREEN, 8), N(RED, 8), Pad(8));
const NiPixelFormat NiPixelFormat::RGBX8888 =
    Make(FORMAT_RGB, 32, N(RED, 8), N(GREEN, 8), N(BLUE, 8), Pad(8));
const NiPixelFormat NiPixelFormat::RGBA1010102 =
    Make(FORMAT_RGBA, 32, N(RED, 10), N(GREEN, 10), N(BLUE, 10), N(ALPHA, 2));
const NiPixelFormat NiPixelFormat::BGRA1010102 =
    Make(FORMAT_RGBA, 32, N(BLUE, 10), N(GREEN, 10), N(RED, 10), N(ALPHA, 2));
// The three colours are 10-bit floats, but alpha stays a 2-bit normalised integer.
const NiPixelFormat NiPixelFormat::RGBA1010102F = Make(
    FORMAT_RGBA, 32, R(RED, REP_FLOAT, 10), R(GREEN, REP_FLOAT, 10), R(BLUE, REP_FLOAT, 10), N(ALPHA, 2));
const NiPixelFormat NiPixelFormat::GR1616 = Make(FORMAT_TWO_CHANNEL, 32, N(GREEN, 16), N(RED, 16));
// The last slot is written out because its flag is false, where Empty would give true.
const NiPixelFormat NiPixelFormat::BUMPLUMA556 =
    Make(FORMAT_BUMPLUMA, 16, N(U, 5), N(V, 5), Luma(6, false), C{COMP_EMPTY, REP_UNKNOWN, 0, false});
const NiPixelFormat NiPixelFormat::PA88 = Make(FORMAT_TWO_CHANNEL, 16, Index(8), N(ALPHA, 8));
const NiPixelFormat NiPixelFormat::L8 = Make(FORMAT_ONE_CHANNEL, 8, Luma(8));
const NiPixelFormat NiPixelFormat::L16 = Make(FORMAT_ONE_CHANNEL, 16, Luma(16));
const NiPixelFormat NiPixelFormat::LA88 = Make(FORMAT_TWO_CHANNEL, 16, Luma(8), N(ALPHA, 8));
const NiPixelFormat NiPixelFormat::LA44 = Make(FORMAT_TWO_CHANNEL, 8, Luma(4), N(ALPHA, 4));
const NiPixelFormat NiPixelFormat::BUMPWQ8888 = Make(FORMAT_BUMP, 32, N(U, 8), N(V, 8), N(W, 8), N(Q, 8));
const NiPixelFormat NiPixelFormat::BUMP1616 = Make(FORMAT_BUMP, 32, N(U, 16), N(V, 16));
const NiPixelFormat NiPixelFormat::BUMPW101111 = Make(FORMAT_BUMP, 32, N(U, 10), N(V, 11), N(W, 11));
const NiPixelFormat NiPixelFormat::BUMPLUMAX8888 =
    Make(FORMAT_BUMPLUMA, 32, N(U, 8), N(V, 8), Luma(8, false), Pad(8, REP_UNKNOWN, false));
const NiPixelFormat NiPixelFormat::BUMPWA1010102 =
    Make(FORMAT_BUMP, 32, N(U, 10), N(V, 10), N(W, 10), N(ALPHA, 2));
// States 0 bits per pixel and a pad of 0 bits, so neither number tells the size of an image in
// this format.
const NiPixelFormat NiPixelFormat::RENDERERSPECIFICCOMPRESSED = Make(FORMAT_ONE_CHANNEL, 0, Pad(0));
const NiPixelFormat NiPixelFormat::RENDERERSPECIFIC16 = Make(FORMAT_ONE_CHANNEL, 16, Pad(16));
const NiPixelFormat NiPixelFormat::RENDERERSPECIFIC32 = Make(FORMAT_ONE_CHANNEL, 32, Pad(32));
const NiPixelFormat NiPixelFormat::RENDERERSPECIFIC64 = Make(FORMAT_ONE_CHANNEL, 64, Pad(64));
const NiPixelFormat NiPixelFormat::DEPTH16 = Make(FORMAT_DEPTH_STENCIL, 16, N(COMP_DEPTH, 16));
const NiPixelFormat NiPixelFormat::DEPTH32 = Make(FORMAT_DEPTH_STENCIL, 32, N(COMP_DEPTH, 32));
const NiPixelFormat NiPixelFormat::STENCILDEPTH115 =
    Make(FORMAT_DEPTH_STENCIL, 16, N(COMP_STENCIL, 1), N(COMP_DEPTH, 15));
const NiPixelFormat NiPixelFormat::STENCILDEPTH824 =
    Make(FORMAT_DEPTH_STENCIL, 32, N(COMP_STENCIL, 8), N(COMP_DEPTH, 24));
// The pad takes the slot that stencil has in STENCILDEPTH824, so depth is in the second slot of
// both.
const NiPixelFormat NiPixelFormat::XDEPTH824 =
    Make(FORMAT_DEPTH_STENCIL, 32, Pad(8, REP_NORM_INT), N(COMP_DEPTH, 24));
const NiPixelFormat NiPixelFormat::STENCILXDEPTH4424 =
    Make(FORMAT_DEPTH_STENCIL, 32, N(COMP_STENCIL, 4), Pad(4, REP_NORM_INT), N(COMP_DEPTH, 24));

// Slot 0 starts as an 8-bit palette index. A function that begins with a default format, as
// CreateFromRGBAMasks does, must therefore rewrite that slot.
NiPixelFormat::NiPixelFormat()
{
    m_akComponents[0] = C{COMP_INDEX, REP_INDEX, 8, true};
}

// For up to three components, with the bits per pixel taken as their sum: 5, 6 and 5 give 16. The
// fourth slot is left empty and every flag is true.
NiPixelFormat::NiPixelFormat(Format format, Component c0, Representation r0, std::uint8_t b0, Component c1,
                             Representation r1, std::uint8_t b1, Component c2, Representation r2,
                             std::uint8_t b2)
{
    InitPixelFormat(format, static_cast<std::uint8_t>(b0 + b1 + b2), TILE_NONE, true, RENDERER_ANY, c0, r0,
                    b0, true, c1, r1, b1, true, c2, r2, b2, true, COMP_EMPTY, REP_UNKNOWN, 0, true);
}

void NiPixelFormat::InitPixelFormat(Format format, std::uint8_t bitsPerPixel, Tiling tiling,
                                    bool littleEndian, std::uint32_t rendererHint, Component c0,
                                    Representation r0, std::uint8_t b0, bool f0, Component c1,
                                    Representation r1, std::uint8_t b1, bool f1, Component c2,
                                    Representation r2, std::uint8_t b2, bool f2, Component c3,
                                    Representation r3, std::uint8_t b3, bool f3)
{
    // Assigns the whole byte, so any other flag bits are cleared along with the little-endian one.
    m_ucFlags = littleEndian ? 1 : 0;
    m_ucBitsPerPixel = bitsPerPixel;
    m_eFormat = format;
    m_eTiling = tiling;
    m_uiRendererHint = rendererHint;
    m_uiExtraData = 0;
    m_uiExtensionValue = 0;
    m_akComponents[0] = C{c0, r0, b0, f0};
    m_akComponents[1] = C{c1, r1, b1, f1};
    m_akComponents[2] = C{c2, r2, b2, f2};
    m_akComponents[3] = C{c3, r3, b3, f3};
}

// Derives the slots from the masks of a packed pixel word. A zero mask means that the channel is
// absent, and a zero alpha mask also turns the format code into FORMAT_RGB.
NiPixelFormat NiPixelFormat::CreateFromRGBAMasks(std::uint8_t bitsPerPixel, std::uint32_t red,
                                                 std::uint32_t green, std::uint32_t blue, std::uint32_t alpha)
{
    NiPixelFormat f;
    f.m_ucBitsPerPixel = bitsPerPixel;
    f.m_eFormat = alpha ? FORMAT_RGBA : FORMAT_RGB;
    f.m_eTiling = TILE_NONE;
    f.m_ucFlags |= 1;
    f.m_uiRendererHint = RENDERER_ANY;

    struct Entry
    {
        std::uint32_t mask;
        Component component;
    } entries[4] = {{red, COMP_RED}, {green, COMP_GREEN}, {blue, COMP_BLUE}, {alpha, COMP_ALPHA}};
    // Colour channels go in the order their bits take in the word; alpha is
    // always listed last whatever its position.
    for (int i = 0; i < 3; ++i)
        if (entries[i].mask)
            for (int j = i + 1; j < 3; ++j)
                if (entries[i].mask > entries[j].mask)
                {
                    const Entry t = entries[i];
                    entries[i] = entries[j];
                    entries[j] = t;
                }
    // Absent channels take no slot, so the present ones are packed from slot 0. The width is the
    // number of set bits: 0x7E0 gives 6.
    unsigned int slot = 0;
    for (const Entry& e : entries)
        if (e.mask)
            f.m_akComponents[slot++] =
                C{e.component, REP_NORM_INT, static_cast<std::uint8_t>(std::popcount(e.mask)), true};
    // Clears what the default constructor left: with all four masks zero, slot 0 would otherwise
    // still describe a palette index.
    for (; slot < NUM_COMPS; ++slot)
        f.m_akComponents[slot] = Empty;
    return f;
}

// Turns an old record into one of the constants. The fields set first count only when nothing
// matches: then the given bit depth stays, the code becomes FORMAT_UNKNOWN and the component slots
// are left as they were.
void NiPixelFormat::ConvertOldPixelFormat(Format code, std::uint8_t bpp, const std::uint32_t* m)
{
    m_ucBitsPerPixel = bpp;
    m_eFormat = code;
    m_uiRendererHint = RENDERER_ANY;
    m_uiExtraData = 0;
    m_ucFlags = 1;
    m_eTiling = TILE_NONE;

    // All four masks must match exactly, in the order red, green, blue, alpha.
    auto masks = [m](std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
    { return m[0] == r && m[1] == g && m[2] == b && m[3] == a; };
    const NiPixelFormat* match = nullptr;
    switch (code)
    {
    case FORMAT_RGB:
        if (bpp == 24 && masks(0xFF, 0xFF00, 0xFF0000, 0))
            match = &RGB24;
        else if (bpp == 24 && masks(0xFF0000, 0xFF00, 0xFF, 0))
            match = &BGR888;
        else if (bpp == 16 && masks(0xF800, 0x7E0, 0x1F, 0))
            match = &BGR565;
        break;
    // At 32 bits any masks other than those of BGRA8888 count as RGBA32, whereas a 16-bit format
    // with unlisted masks stays unmatched.
    case FORMAT_RGBA:
        if (bpp == 32)
            match = masks(0xFF0000, 0xFF00, 0xFF, 0xFF000000) ? &BGRA8888 : &RGBA32;
        else if (bpp == 16 && masks(0x1F, 0x3E0, 0x7C00, 0x8000))
            match = &RGBA16;
        else if (bpp == 16 && masks(0x7C00, 0x3E0, 0x1F, 0x8000))
            match = &BGRA16;
        else if (bpp == 16 && masks(0xF00, 0xF0, 0xF, 0xF000))
            match = &BGRA4444;
        break;
    // Masks play no part for palettes: the depth decides, and depths other than 4 and 8 find no
    // match.
    case FORMAT_PAL:
        match = bpp == 4 ? &PAL4 : bpp == 8 ? &PAL8 : nullptr;
        break;
    case FORMAT_PALALPHA:
        match = bpp == 4 ? &PALA4 : bpp == 8 ? &PALA8 : nullptr;
        break;
    // From here on the code alone decides. The constant also replaces the bit depth from the file,
    // so a DXT1 record that says 4 ends with 0.
    case FORMAT_DXT1:
        match = &DXT1;
        break;
    case FORMAT_DXT3:
        match = &DXT3;
        break;
    case FORMAT_DXT5:
        match = &DXT5;
        break;
    case FORMAT_BUMP:
        match = &BUMP16;
        break;
    case FORMAT_BUMPLUMA:
        match = &BUMPLUMA32;
        break;
    default:
        break;
    }
    // The constants hold an extension value of 0, so copying one would wipe what LoadBinary has
    // just read. It is put aside and restored.
    const std::uint32_t extension = m_uiExtensionValue;
    if (match)
        *this = *match;
    else
        m_eFormat = FORMAT_UNKNOWN;
    m_uiExtensionValue = extension;
}

void NiPixelFormat::LoadBinary(NiStream& stream)
{
    const std::uint32_t version = stream.GetFileVersion();
    if (version < OLD_RECORD_END)
    {
        // Every field is read as 32 bits. The last two words are read only to move the stream past
        // them.
        std::uint32_t code = 0, masks[4] = {}, bpp = 0, ignored[2] = {};
        stream.Read(code);
        stream.ReadArray(masks, 4);
        stream.Read(bpp);
        stream.ReadArray(ignored, 2);
        if (version >= OLD_EXTENSION_FROM)
            stream.Read(m_uiExtensionValue);
        // The bit must be taken out of the code before the conversion, or the switch there would
        // match no format.
        if (version == OLD_EXTENSION_BIT_VERSION && (code & 0x10000u))
        {
            code &= ~0x10000u;
            m_uiExtensionValue = 1;
        }
        ConvertOldPixelFormat(static_cast<Format>(code), static_cast<std::uint8_t>(bpp), masks);
        return;
    }
    // The newer record stores the enums as 32-bit values, so they pass through a temporary. The
    // remaining fields are read straight into their members and take the members' own widths.
    std::uint32_t value = 0;
    stream.Read(value);
    m_eFormat = static_cast<Format>(value);
    stream.Read(m_ucBitsPerPixel);
    stream.Read(m_uiRendererHint);
    stream.Read(m_uiExtraData);
    stream.Read(m_ucFlags);
    stream.Read(value);
    m_eTiling = static_cast<Tiling>(value);
    // Just this one version carries the extension value between the tiling and the components;
    // reading it from another would shift every slot by four bytes.
    if (version == NiStream::GetKestruneVersion())
        stream.Read(m_uiExtensionValue);
    for (ComponentDesc& c : m_akComponents)
    {
        std::uint32_t kind = 0, rep = 0;
        std::uint8_t flag = 0;
        stream.Read(kind);
        stream.Read(rep);
        stream.Read(c.m_ucBPC);
        stream.Read(flag);
        c.m_eComponent = static_cast<Component>(kind);
        c.m_eRepresentation = static_cast<Representation>(rep);
        c.m_bSigned = flag != 0;
    }
}

// Writes the fields in the order of the newer record and includes the extension value each time,
// which is the layout LoadBinary expects of the one version that carries it.
void NiPixelFormat::SaveBinary(NiStream& stream) const
{
    stream.Write(static_cast<std::uint32_t>(m_eFormat));
    stream.Write(m_ucBitsPerPixel);
    stream.Write(m_uiRendererHint);
    stream.Write(m_uiExtraData);
    stream.Write(m_ucFlags);
    stream.Write(static_cast<std::uint32_t>(m_eTiling));
    stream.Write(m_uiExtensionValue);
    for (const ComponentDesc& c : m_akComponents)
    {
        stream.Write(static_cast<std::uint32_t>(c.m_eComponent));
        stream.Write(static_cast<std::uint32_t>(c.m_eRepresentation));
        stream.Write(c.m_ucBPC);
        stream.Write(static_cast<std::uint8_t>(c.m_bSigned ? 1 : 0));
    }
}

// The first slot with the component answers, and 0 means there is none. Alpha gives 4 for LA44 and
// 0 for BGRX8888, whose last slot is padding.
std::uint8_t NiPixelFormat::GetComponentBits(Component component) const
{
    for (const ComponentDesc& c : m_akComponents)
        if (c.m_eComponent == component)
            return c.m_ucBPC;
    return 0;
}

bool NiPixelFormat::HasAlpha() const
{
    // These formats have no alpha slot to look up, so the format itself answers. DXT1 counts as
    // having alpha too, whatever its pixels hold.
    if (m_eFormat == FORMAT_PALALPHA || GetCompressed())
        return true;
    if (m_eFormat == FORMAT_PAL)
        return false;
    return GetComponentBits(COMP_ALPHA) != 0;
}

bool NiPixelFormat::operator==(const NiPixelFormat& o) const
{
    if (m_eFormat != o.m_eFormat || m_ucFlags != o.m_ucFlags || m_eTiling != o.m_eTiling ||
        m_ucBitsPerPixel != o.m_ucBitsPerPixel)
        return false;
    // RENDERER_ANY on either side matches every hint. Equality is therefore not transitive: two
    // formats with different specific hints both equal one with RENDERER_ANY, yet not each other.
    if (m_uiRendererHint != o.m_uiRendererHint && m_uiRendererHint != RENDERER_ANY &&
        o.m_uiRendererHint != RENDERER_ANY)
        return false;
    // Compared position by position, so RGBA32 and BGRA8888 differ although they hold the same
    // four 8-bit channels.
    for (unsigned int i = 0; i < NUM_COMPS; ++i)
    {
        const ComponentDesc& a = m_akComponents[i];
        const ComponentDesc& b = o.m_akComponents[i];
        if (a.m_eComponent != b.m_eComponent || a.m_eRepresentation != b.m_eRepresentation ||
            a.m_ucBPC != b.m_ucBPC || a.m_bSigned != b.m_bSigned)
            return false;
    }
    return true;
}
