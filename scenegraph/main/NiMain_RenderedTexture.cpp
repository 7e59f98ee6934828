/*
 * Creates textures and cube maps that can be drawn into. Each Create checks the size, stores the
 * preferences and mip count, makes the buffers and only then asks the renderer for its data, so
 * the renderer receives a filled-in object. If a buffer or the renderer's data cannot be made, the
 * half-built object is deleted and the caller gets null.
 */
#include "scenegraph/main/NiMain_RenderedTexture.h"

#include "scenegraph/main/NiMain_Renderer.h"

NiImplementRTTI(NiRenderedTexture, NiTexture);
// The base link makes NiIsKindOf<NiRenderedTexture> accept cube maps too; only NiIsExactKindOf
// tells them apart.
NiImplementRTTI(NiRenderedCubeMap, NiRenderedTexture);

const NiTexture::FormatPrefs NiRenderedTexture::ms_kDefaultPrefs;

namespace
{
bool IsPowerOfTwo(std::uint32_t v)
{
    // Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, but 12 & 11 is 8.
    // Zero would pass that test, so it is excluded first.
    return v != 0 && (v & (v - 1)) == 0;
}
constexpr unsigned int ANY_SIZE_FLAGS = 0x800 | 0x400;
}  // namespace

NiRenderedTexture::~NiRenderedTexture()
{
    m_spBuffer = nullptr;
}

NiRenderedTexture* NiRenderedTexture::Create(const NiMemObject* owner, std::uint32_t width, std::uint32_t height,
                                             NiRenderer* renderer, const FormatPrefs& prefs,
                                             Ni2DBuffer::MultiSamplePreference ms, std::uint32_t mipCount)
{
    if (!renderer)
        return nullptr;
    // Either flag bit is enough. With neither set, 640 by 480 is refused and 512 by 256 is
    // accepted.
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && !(renderer->GetFlags() & ANY_SIZE_FLAGS))
        return nullptr;
    auto* texture = new (owner) NiRenderedTexture();
    if (!texture)
        return nullptr;
    texture->m_kFormatPrefs = prefs;
    texture->m_uiMipCount = mipCount;
    texture->m_spBuffer = Ni2DBuffer::Create(owner, width, height);
    if (!texture->m_spBuffer || !renderer->CreateRenderedTextureRendererData(texture, ms))
    {
        // Nobody holds the texture yet, so its count is 0 and it is deleted directly; its
        // destructor releases the buffer.
        texture->DeleteThis();
        return nullptr;
    }
    return texture;
}

std::uint32_t NiRenderedTexture::GetWidth() const
{
    return m_spBuffer ? m_spBuffer->GetWidth() : 0;
}
std::uint32_t NiRenderedTexture::GetHeight() const
{
    return m_spBuffer ? m_spBuffer->GetHeight() : 0;
}

NiRenderedCubeMap::~NiRenderedCubeMap()
{
    for (Ni2DBufferPtr& face : m_aspFaceBuffers)
        face = nullptr;
}

NiRenderedCubeMap* NiRenderedCubeMap::Create(const NiMemObject* owner, std::uint32_t size, NiRenderer* renderer,
                                             const FormatPrefs& prefs, std::uint32_t mipCount)
{
    // The renderer's size flags are not consulted here: a cube map needs a power of two in any
    // case.
    if (!renderer || !IsPowerOfTwo(size))
        return nullptr;
    auto* cube = new (owner) NiRenderedCubeMap();
    if (!cube)
        return nullptr;
    cube->m_kFormatPrefs = prefs;
    cube->m_uiMipCount = mipCount;
    bool made = true;
    for (Ni2DBufferPtr& face : cube->m_aspFaceBuffers)
    {
        face = Ni2DBuffer::Create(owner, size, size);
        // One failed face keeps this false for the rest of the loop, and deleting the cube then
        // releases the faces that were made.
        made = made && face;
    }
    if (!made || !renderer->CreateRenderedCubeMapRendererData(cube))
    {
        cube->DeleteThis();
        return nullptr;
    }
    return cube;
}

std::uint32_t NiRenderedCubeMap::GetWidth() const
{
    // Create fills the face buffers and not the inherited m_spBuffer, so the size has to come from
    // a face; all six are made with the same size.
    return m_aspFaceBuffers[0] ? m_aspFaceBuffers[0]->GetWidth() : 0;
}
std::uint32_t NiRenderedCubeMap::GetHeight() const
{
    return m_aspFaceBuffers[0] ? m_aspFaceBuffers[0]->GetHeight() : 0;
}
