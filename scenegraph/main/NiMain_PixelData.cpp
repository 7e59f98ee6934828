/*
 * Builds, copies, loads, saves and compares a mipmapped image whose pixels and level tables share
 * one block. Both public constructors and LoadBinary have the level tables ready before they call
 * AllocateData, which sets the pointers and counts, and then copy the tables into the block. The
 * offset table has one entry more than there are levels: the last is the face size, on which face
 * addressing, saving and comparing depend.
 */
#include "scenegraph/main/NiMain_PixelData.h"

#include <cstring>

#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"

NiImplementRTTI(NiPixelData, NiObject);

namespace
{
constexpr std::uint32_t FACE_COUNT_FROM = NiStream::GetVersion(10, 3, 0, 6);

// Bytes of one level. The 64-bit sides keep a product such as 65536 x 65536 from wrapping to zero
// at 32 bits.
std::uint64_t LevelSize(const NiPixelFormat& format, std::uint64_t w, std::uint64_t h)
{
    switch (format.GetFormat())
    {
    case NiPixelFormat::FORMAT_DXT1:
        // Counts 4 x 4 blocks, rounded up: 5 x 5 pixels need 2 x 2 blocks, so 32 bytes here and 64
        // for DXT3 or DXT5.
        return 8 * (((w + 3) / 4) * ((h + 3) / 4));
    case NiPixelFormat::FORMAT_DXT3:
    case NiPixelFormat::FORMAT_DXT5:
        return 16 * (((w + 3) / 4) * ((h + 3) / 4));
    default:
        break;
    }
    const std::uint64_t bytes = format.GetBitsPerPixel() / 8u;
    // At 4 bits per pixel the division above gives 0, and two pixels share a byte: 8 x 8 takes 32
    // bytes.
    return bytes ? w * h * bytes : w * h / 2;
}
} // namespace

NiPixelData::NiPixelData(std::uint32_t width, std::uint32_t height, const NiPixelFormat& format,
                         std::uint32_t levels, std::uint32_t faces)
    : m_kPixelFormat(format), m_uiFaces(faces)
{
    // Counts levels until both sides shift to zero: 256 x 64 gives 9, the last 1 x 1. An image
    // with a zero side keeps 0 levels.
    if (levels == 0 && width && height)
    {
        std::uint32_t n = 1;
        while ((width >> n) || (height >> n))
            ++n;
        levels = n;
    }
    if (levels > MAX_LEVELS)
        levels = MAX_LEVELS;
    m_uiPixelStride = format.GetCompressed() ? 0 : format.GetBitsPerPixel() / 8u;
    std::uint32_t w[MAX_LEVELS + 1] = {}, h[MAX_LEVELS + 1] = {}, offsets[MAX_LEVELS + 1] = {};
    for (std::uint32_t i = 0; i < levels; ++i)
    {
        w[i] = (width >> i) ? (width >> i) : 1;
        h[i] = (height >> i) ? (height >> i) : 1;
        offsets[i + 1] = offsets[i] + static_cast<std::uint32_t>(LevelSize(format, w[i], h[i]));
    }
    if (!AllocateData(levels, faces, offsets[levels]))
        return;
    std::memcpy(m_puiWidth, w, levels * 4);
    std::memcpy(m_puiHeight, h, levels * 4);
    std::memcpy(m_puiOffsetInBytes, offsets, (levels + 1) * 4);
}

NiPixelData::NiPixelData(const NiPixelData& other)
    : NiObject(), m_kPixelFormat(other.m_kPixelFormat), m_uiPixelStride(other.m_uiPixelStride),
      m_uiFaces(other.m_uiFaces)
{
    if (other.m_puiOffsetInBytes &&
        AllocateData(other.m_uiMipmapLevels, other.m_uiFaces, other.GetFaceSize()))
    {
        const std::uint32_t levels = m_uiMipmapLevels;
        std::memcpy(m_puiWidth, other.m_puiWidth, levels * 4);
        std::memcpy(m_puiHeight, other.m_puiHeight, levels * 4);
        std::memcpy(m_puiOffsetInBytes, other.m_puiOffsetInBytes, (levels + 1) * 4);
        std::memcpy(m_pucPixels, other.m_pucPixels, std::size_t(GetFaceSize()) * m_uiFaces);
    }
    // The argument of new names this object as the owner of the allocation; the palette is not
    // built at this address.
    if (other.m_spPalette)
        m_spPalette = new (this) NiPalette(*other.m_spPalette);
}

NiPixelData::~NiPixelData()
{
    m_spPalette = nullptr;
    FreeData();
}

NiObject* NiPixelData::CreateObject(const NiMemObject* owner)
{
    return new (owner) NiPixelData();
}

// Old data is freed first, so a failed call leaves the object empty, not unchanged. After success
// the caller must still fill the widths, the heights and the offsets between the first and the
// last.
bool NiPixelData::AllocateData(std::uint32_t levels, std::uint32_t faces, std::uint32_t faceSize)
{
    FreeData();
    // Rounding up to 4 bytes aligns the 32-bit tables that follow the pixels. The faces themselves
    // are packed without that padding, since GetPixels steps by the plain face size.
    const std::size_t pixelBytes = std::size_t(faces) * ((std::size_t(faceSize) + 3) & ~std::size_t(3));
    // Widths and heights take 4 bytes per level and offsets one entry more, hence 12 x levels + 4:
    // 112 bytes for 9 levels.
    auto* block = static_cast<std::uint8_t*>(_NiMalloc(pixelBytes + 12u * levels + 4u, 32, this));
    if (!block)
        return false;
    m_pucPixels = block;
    m_puiWidth = reinterpret_cast<std::uint32_t*>(block + pixelBytes);
    m_puiHeight = m_puiWidth + levels;
    m_puiOffsetInBytes = m_puiHeight + levels;
    m_puiOffsetInBytes[0] = 0;
    // With 0 levels this is the entry just set to 0, so the face size has to be written second.
    m_puiOffsetInBytes[levels] = faceSize;
    m_uiMipmapLevels = levels;
    m_uiFaces = faces;
    m_uiRevID = 1;
    return true;
}

void NiPixelData::FreeData()
{
    if (m_pucPixels)
        _NiFree(m_pucPixels);
    m_pucPixels = nullptr;
    m_puiWidth = m_puiHeight = m_puiOffsetInBytes = nullptr;
    m_uiMipmapLevels = 0;
}

// Needs allocated data. For 8 x 8 RGBA32 with two levels a face is 256 + 64 = 320 bytes, so level
// 1 of face 2 starts at 256 + 640 = 896.
std::uint8_t* NiPixelData::GetPixels(std::uint32_t level, std::uint32_t face)
{
    return m_pucPixels + m_puiOffsetInBytes[level] + std::size_t(face) * GetFaceSize();
}

const std::uint8_t* NiPixelData::GetPixels(std::uint32_t level, std::uint32_t face) const
{
    return m_pucPixels + m_puiOffsetInBytes[level] + std::size_t(face) * GetFaceSize();
}

std::uint8_t* NiPixelData::operator()(std::uint32_t x, std::uint32_t y, std::uint32_t level,
                                      std::uint32_t face)
{
    if (m_kPixelFormat.GetCompressed())
        return nullptr;
    // Rows follow each other without padding: at 4 bytes per pixel and width 64, pixel (3, 2) lies
    // 4 x (3 + 2 x 64) = 524 bytes into the level.
    return GetPixels(level, face) + std::size_t(m_uiPixelStride) * (x + std::size_t(y) * m_puiWidth[level]);
}

void NiPixelData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    m_kPixelFormat.LoadBinary(stream);
    stream.ReadLinkID();
    std::uint32_t levels = 0;
    stream.Read(levels);
    stream.Read(m_uiPixelStride);
    if (levels > MAX_LEVELS)
    {
        stream.SetCorrupt("pixel data with %u mipmap levels (at most %u)", levels, MAX_LEVELS);
        return;
    }
    std::uint32_t w[MAX_LEVELS + 1] = {}, h[MAX_LEVELS + 1] = {}, offsets[MAX_LEVELS + 1] = {};
    for (std::uint32_t i = 0; i < levels; ++i)
    {
        stream.Read(w[i]);
        stream.Read(h[i]);
        stream.Read(offsets[i]);
    }
    std::uint32_t faceSize = 0, faces = 1;
    stream.Read(faceSize);
    if (stream.GetFileVersion() >= FACE_COUNT_FROM)
        stream.Read(faces);
    if (stream.HasReadFailed())
        return;
    // Every reader of the pixels takes face 0 at least: a record of no faces
    // would leave them reading a block that holds only the level tables.
    if (faces == 0)
    {
        stream.SetCorrupt("pixel data with no faces");
        return;
    }
    // The closing entry lets the last level be checked like the others. With no levels it lands in
    // entry 0, which is why the start test below also asks for levels.
    offsets[levels] = faceSize;
    // Every level must lie inside the face, in order, so that the level
    // accessors and the converters never reach past the allocation.
    if (offsets[0] != 0 && levels)
    {
        stream.SetCorrupt("pixel data whose first level starts at %u", offsets[0]);
        return;
    }
    for (std::uint32_t i = 0; i < levels; ++i)
        if (offsets[i + 1] < offsets[i] ||
            offsets[i + 1] - offsets[i] < LevelSize(m_kPixelFormat, w[i], h[i]) || w[i] == 0 || h[i] == 0)
        {
            stream.SetCorrupt("pixel data level %u (%u x %u at %u) does not fit its bytes", i, w[i], h[i],
                              offsets[i]);
            return;
        }
    // The 64-bit product is checked before memory is asked for, so a wrong count in the file is
    // refused without a huge allocation.
    if (!stream.CheckCount(std::uint64_t(faceSize) * faces, 1, "pixel bytes"))
        return;
    if (!AllocateData(levels, faces, faceSize))
    {
        stream.SetOutOfMemory();
        return;
    }
    std::memcpy(m_puiWidth, w, levels * 4);
    std::memcpy(m_puiHeight, h, levels * 4);
    std::memcpy(m_puiOffsetInBytes, offsets, (levels + 1) * 4);
    if (faceSize && faces)
        stream.ReadBytes(m_pucPixels, faceSize * faces);
}

void NiPixelData::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    m_spPalette = NiDynamicCast<NiPalette>(stream.GetObjectFromLinkID());
}

bool NiPixelData::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
        return false;
    if (m_spPalette)
        m_spPalette->RegisterStreamables(stream);
    return true;
}

void NiPixelData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    m_kPixelFormat.SaveBinary(stream);
    stream.SaveLinkID(m_spPalette);
    stream.Write(m_uiMipmapLevels);
    stream.Write(m_uiPixelStride);
    for (std::uint32_t i = 0; i < m_uiMipmapLevels; ++i)
    {
        stream.Write(m_puiWidth[i]);
        stream.Write(m_puiHeight[i]);
        stream.Write(m_puiOffsetInBytes[i]);
    }
    stream.Write(GetFaceSize());
    stream.Write(m_uiFaces);
    if (GetFaceSize() && m_uiFaces)
        stream.WriteBytes(m_pucPixels, GetFaceSize() * m_uiFaces);
}

bool NiPixelData::IsEqual(NiObject* other)
{
    if (!NiObject::IsEqual(other))
        return false;
    auto* o = static_cast<NiPixelData*>(other);
    if (m_kPixelFormat != o->m_kPixelFormat)
        return false;
    if (m_spPalette && (!o->m_spPalette || !m_spPalette->IsEqual(o->m_spPalette)))
        return false;
    // These must agree before the tables and pixels are compared, because this object's counts
    // bound the reads from both.
    if (m_uiMipmapLevels != o->m_uiMipmapLevels || m_uiPixelStride != o->m_uiPixelStride ||
        m_uiFaces != o->m_uiFaces || GetFaceSize() != o->GetFaceSize())
        return false;
    for (std::uint32_t i = 0; i < m_uiMipmapLevels; ++i)
        if (m_puiWidth[i] != o->m_puiWidth[i] || m_puiHeight[i] != o->m_puiHeight[i] ||
            m_puiOffsetInBytes[i] != o->m_puiOffsetInBytes[i])
            return false;
    // Every face takes part, not just the first.
    return std::memcmp(m_pucPixels, o->m_pucPixels, std::size_t(GetFaceSize()) * m_uiFaces) == 0;
}
