/*
 * Registers each texture in a process-wide linked list for as long as it lives and ties its
 * renderer data to it. The second half supplies a replacement image when renderer data can't be
 * made: a failure code goes through a replaceable callback, whose default builds one image on
 * first use and keeps it in a static slot. Startup fills that slot and shutdown empties it.
 */
#include "scenegraph/main/NiMain_Texture.h"

#include <atomic>

#include "scenegraph/main/NiMain_ObjectList.h"

NiImplementRTTI(NiTexture, NiObjectNET);
constinit const NiRTTI NiTexture::RendererData::ms_RTTI("NiTexture::RendererData", &NiObject::ms_RTTI);

NiTexture* NiTexture::ms_pkHead = nullptr;
NiTexture* NiTexture::ms_pkTail = nullptr;
NiCriticalSection NiTexture::ms_kTextureListCriticalSection;
bool NiTexture::ms_bMipmapByDefault = false;

NiTexture::NiTexture()
{
    // Atomic because the number is drawn outside the list lock; textures made on two threads at
    // once may therefore join the list in another order than their serials.
    static std::atomic<std::uint32_t> s_made{0};
    m_uiSerial = ++s_made;
    NiObjectListAppend(ms_kTextureListCriticalSection, ms_pkHead, ms_pkTail, this, &NiTexture::m_pkPrev,
                       &NiTexture::m_pkNext);
}

NiTexture::~NiTexture()
{
    // The texture is still linked in the list while its renderer data is destroyed.
    delete m_pkRendererData;
    m_pkRendererData = nullptr;
    NiObjectListRemove(ms_kTextureListCriticalSection, ms_pkHead, ms_pkTail, this, &NiTexture::m_pkPrev,
                       &NiTexture::m_pkNext);
}

void NiTexture::SetRendererData(RendererData* data)
{
    // Without this test, setting the same data again would delete it and then store the dead
    // pointer.
    if (data == m_pkRendererData)
        return;
    delete m_pkRendererData;
    m_pkRendererData = data;
}

NiTexture::RendererData::RendererData(NiTexture* texture) : m_pkTexture(texture)
{
    // Runs before the constructor of a derived renderer data class, so an override of
    // SetRendererData sees only the base part built.
    if (texture)
        texture->SetRendererData(this);
}

NiPixelDataPtr NiTexture::RendererData::ms_aspReplacementData[REPLACEMENT_SLOTS];
NiPixelFormat NiTexture::RendererData::ms_kReplacementFormat;
NiTexture::RendererData::FailureCallback NiTexture::RendererData::ms_pfnTextureFailureCallback =
    &NiTexture::RendererData::DefaultTextureFailureCallback;

void NiTexture::RendererData::_SDMInit(const NiMemObject* owner)
{
    // Must precede the callback, which builds the image in this format.
    ms_kReplacementFormat = NiPixelFormat::RGBA32;
    DefaultTextureFailureCallback(owner, STARTUP);
}

void NiTexture::RendererData::_SDMShutdown()
{
    for (NiPixelDataPtr& slot : ms_aspReplacementData)
        slot = nullptr;
}

NiPixelData* NiTexture::RendererData::GetReplacementData(NiTexture* texture, CreationFailure failure, bool)
{
    if (!(failure & 0x80000000u))
        return nullptr;
    if (!ms_pfnTextureFailureCallback)
        ms_pfnTextureFailureCallback = &DefaultTextureFailureCallback;
    return ms_pfnTextureFailureCallback(texture, failure);
}

NiPixelData* NiTexture::RendererData::DefaultTextureFailureCallback(const NiMemObject* owner, CreationFailure)
{
    // If the image could not be made the slot stays null, so the next failure tries again.
    if (!ms_aspReplacementData[0])
    {
        const NiColorA magenta(1.0f, 0.0f, 1.0f, 1.0f);
        ms_aspReplacementData[0] = MakeDataFromColors(owner, magenta, magenta, ms_kReplacementFormat, 1);
    }
    return ms_aspReplacementData[0];
}

NiPixelData* NiTexture::RendererData::MakeDataFromColors(const NiMemObject* owner, const NiColorA& a,
                                                         const NiColorA& b, const NiPixelFormat& format,
                                                         std::uint32_t faces)
{
    constexpr std::uint32_t SIZE = 32;
    // Slot 0 takes the lowest bits. With 8-bit red, green, blue and alpha in that order, magenta
    // packs to 0xFFFF00FF.
    auto pack = [&format](const NiColorA& c)
    {
        std::uint64_t value = 0;
        unsigned int offset = 0;
        for (unsigned int slot = 0; slot < NiPixelFormat::NUM_COMPS; ++slot)
        {
            const auto& comp = format.GetComponent(slot);
            float channel = 0.0f;
            switch (comp.m_eComponent)
            {
            case NiPixelFormat::COMP_RED:
                channel = c.r;
                break;
            case NiPixelFormat::COMP_GREEN:
                channel = c.g;
                break;
            case NiPixelFormat::COMP_BLUE:
                channel = c.b;
                break;
            case NiPixelFormat::COMP_ALPHA:
                channel = c.a;
                break;
            default:
                break;
            }
            // A component of width 0 gets mask 0 and adds nothing.
            const std::uint64_t mask = comp.m_ucBPC >= 32 ? 0xFFFFFFFFu : (1ull << comp.m_ucBPC) - 1;
            value |= (std::uint64_t(static_cast<std::uint32_t>(static_cast<int>(channel * 255.0))) & mask) << offset;
            offset += comp.m_ucBPC;
        }
        return value;
    };
    auto* pixels = new (owner) NiPixelData(SIZE, SIZE, format, 1, faces);
    if (!pixels)
        return nullptr;
    const std::uint64_t words[2] = {pack(a), pack(b)};
    const unsigned int bytes = format.GetBitsPerPixel() / 8u;
    for (std::uint32_t face = 0; face < faces; ++face)
        for (std::uint32_t y = 0; y < SIZE; ++y)
            for (std::uint32_t x = 0; x < SIZE; ++x)
            {
                // Pixel (20, 20) compares 1 with 1 and takes a; (3, 20) compares 0 with 1 and
                // takes b.
                std::uint64_t w = words[(x / 16 == y / 16) ? 0 : 1];
                std::uint8_t* p = pixels->GetPixels(0, face) + (std::size_t(y) * SIZE + x) * bytes;
                // The word holds only 8 bytes, so bytes of a wider pixel beyond those are not
                // written.
                for (unsigned int i = 0; i < bytes && i < 8; ++i, w >>= 8)
                    p[i] = static_cast<std::uint8_t>(w);
            }
    return pixels;
}
