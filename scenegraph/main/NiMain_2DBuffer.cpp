/*
 * Makes pixel buffers that carry a size and a counted reference to renderer data, and passes
 * copies between them to the current renderer. A buffer can exist without renderer data, but
 * copying needs it on both ends, as well as a renderer in NiRenderer::ms_pkRenderer.
 * CreateCompatible joins the steps for a depth buffer: it picks a format, creates the buffer, then
 * asks for its data.
 */
#include "scenegraph/main/NiMain_2DBuffer.h"

#include "scenegraph/main/NiMain_PixelFormat.h"
#include "scenegraph/main/NiMain_Renderer.h"

NiImplementRTTI(Ni2DBuffer, NiObject);
NiImplementRTTI(NiDepthStencilBuffer, Ni2DBuffer);

Ni2DBuffer* Ni2DBuffer::Create(const NiMemObject* owner, std::uint32_t width, std::uint32_t height)
{
    auto* buffer = new (owner) Ni2DBuffer();
    if (buffer)
    {
        buffer->m_uiWidth = width;
        buffer->m_uiHeight = height;
    }
    return buffer;
}

// CreateRendererData goes by the run-time type, so a depth buffer has to be made here; one from
// Ni2DBuffer::Create would be refused there.
NiDepthStencilBuffer* NiDepthStencilBuffer::Create(const NiMemObject* owner, std::uint32_t width,
                                                   std::uint32_t height)
{
    auto* buffer = new (owner) NiDepthStencilBuffer();
    if (buffer)
    {
        buffer->m_uiWidth = width;
        buffer->m_uiHeight = height;
    }
    return buffer;
}

Ni2DBuffer* Ni2DBuffer::Create(const NiMemObject* owner, std::uint32_t width, std::uint32_t height,
                               RendererData* data)
{
    // Tested before the allocation, so a refusal leaves no buffer to free.
    if (!data || !data->GetPixelFormat())
        return nullptr;
    Ni2DBuffer* buffer = Create(owner, width, height);
    if (buffer)
        buffer->m_spRendererData = data;
    return buffer;
}

bool Ni2DBuffer::FastCopy(Ni2DBuffer* destination, const NiRect<unsigned int>* sourceRect, unsigned int x,
                          unsigned int y)
{
    NiRenderer* renderer = NiRenderer::ms_pkRenderer;
    // Only presence is checked; the rectangle and position reach the renderer as given.
    if (!m_spRendererData || !renderer || !destination || !destination->m_spRendererData)
        return false;
    return renderer->FastCopy(this, destination, sourceRect, x, y);
}

bool Ni2DBuffer::Copy(Ni2DBuffer* destination, const NiRect<unsigned int>* sourceRect,
                      const NiRect<unsigned int>* destinationRect, CopyFilterPreference filter)
{
    NiRenderer* renderer = NiRenderer::ms_pkRenderer;
    if (!m_spRendererData || !renderer || !destination || !destination->m_spRendererData)
        return false;
    return renderer->Copy(this, destination, sourceRect, destinationRect, filter);
}

bool Ni2DBuffer::CreateRendererData(const NiPixelFormat& format, MultiSamplePreference ms)
{
    // Existing data counts as success even when its format or multisampling differs from what is
    // asked for.
    if (m_spRendererData)
        return true;
    auto* depth = NiDynamicCast<NiDepthStencilBuffer>(this);
    if (!depth)
        return false;
    NiRenderer* renderer = NiRenderer::ms_pkRenderer;
    // Without a renderer the answer is true though no data was made, so a caller that needs the
    // data must check GetRendererData.
    return renderer ? renderer->CreateDepthStencilRendererData(depth, &format, ms) : true;
}

NiDepthStencilBuffer* NiDepthStencilBuffer::CreateCompatible(const NiMemObject* owner, Ni2DBuffer* buffer,
                                                             NiRenderer* renderer)
{
    if (!buffer || !renderer)
        return nullptr;
    // The format passed on is null when the buffer has no renderer data.
    const NiPixelFormat* format = renderer->FindClosestDepthStencilFormat(buffer->GetPixelFormat());
    if (!format || format->GetFormat() != NiPixelFormat::FORMAT_DEPTH_STENCIL)
        return nullptr;
    NiDepthStencilBuffer* depth = Create(owner, buffer->GetWidth(), buffer->GetHeight());
    if (!depth)
        return nullptr;
    // The depth buffer takes over the multisampling of the buffer it accompanies.
    const MultiSamplePreference ms =
        buffer->GetRendererData() ? buffer->GetRendererData()->GetMSAAPref() : MULTISAMPLE_NONE;
    if (!depth->CreateRendererData(*format, ms))
    {
        // Nothing refers to the new buffer yet: this pointer takes the first reference and, on
        // leaving the scope, drops it and so deletes the buffer.
        NiDepthStencilBufferPtr discard = depth;
        return nullptr;
    }
    return depth;
}
