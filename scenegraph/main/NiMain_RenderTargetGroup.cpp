/*
 * Builds groups of draw targets and drops the renderer's data whenever a group changes. The
 * overload with the two depth flags settles on a depth-stencil buffer and passes it to the
 * overload that fills slot 0, while the count overload returns empty slots for AttachBuffer to
 * fill. Both attach calls and the destructor delete the renderer data through SetRendererData. The
 * getters ask the held buffers each time, so no size or format is stored here.
 */
#include "scenegraph/main/NiMain_RenderTargetGroup.h"

#include "scenegraph/main/NiMain_Renderer.h"

NiImplementRTTI(NiRenderTargetGroup, NiObject);

// The group takes its own references to buffer and depth, and depth may be null. The group itself
// comes back with count 0, so the caller must put it in a counted pointer.
NiRenderTargetGroup* NiRenderTargetGroup::Create(const NiMemObject* owner, Ni2DBuffer* buffer,
                                                 NiRenderer* renderer, NiDepthStencilBuffer* depth)
{
    if (!renderer || !buffer || renderer->GetMaxBuffersPerRenderTargetGroup() == 0)
        return nullptr;
    auto* group = new (owner) NiRenderTargetGroup();
    if (!group)
        return nullptr;
    group->m_uiBufferCount = 1;
    group->m_aspBuffers[0] = buffer;
    group->m_spDepthStencilBuffer = depth;
    return group;
}

bool NiRenderTargetGroup::AttachBuffer(Ni2DBuffer* buffer, std::uint32_t index)
{
    SetRendererData(nullptr);
    // The count is fixed at creation: a group made for 2 buffers takes index 0 and 1 and refuses
    // 2.
    if (index >= m_uiBufferCount)
        return false;
    m_aspBuffers[index] = buffer;
    return true;
}

bool NiRenderTargetGroup::AttachDepthStencilBuffer(NiDepthStencilBuffer* depth)
{
    SetRendererData(nullptr);
    m_spDepthStencilBuffer = depth;
    return true;
}

NiRenderTargetGroup::~NiRenderTargetGroup()
{
    // Members are destroyed after this body, so the data's destructor runs while the group still
    // holds its buffers.
    SetRendererData(nullptr);
}

NiRenderTargetGroup* NiRenderTargetGroup::Create(const NiMemObject* owner, std::uint32_t count,
                                                 NiRenderer* renderer)
{
    // A count of 0 passes and gives a group for a depth-stencil buffer alone, the case GetWidth
    // and GetHeight treat apart.
    if (!renderer || count > renderer->GetMaxBuffersPerRenderTargetGroup() || count > MAX_BUFFERS)
        return nullptr;
    auto* group = new (owner) NiRenderTargetGroup();
    if (group)
        group->m_uiBufferCount = count;
    return group;
}

NiRenderTargetGroup* NiRenderTargetGroup::Create(const NiMemObject* owner, Ni2DBuffer* buffer,
                                                 NiRenderer* renderer, bool useDefaultDepth, bool makeDepth)
{
    if (!renderer)
        return nullptr;
    // The counted local keeps a newly made buffer alive until the group holds it, and lets it go
    // on return if no group was made.
    NiDepthStencilBufferPtr depth;
    if (useDefaultDepth)
    {
        depth = renderer->GetDefaultDepthStencilBuffer();
        if (depth && !renderer->IsDepthBufferCompatible(buffer, depth))
            depth = nullptr;
    }
    if (!depth && makeDepth)
        depth = NiDepthStencilBuffer::CreateCompatible(owner, buffer, renderer);
    return Create(owner, buffer, renderer, depth);
}

void NiRenderTargetGroup::SetRendererData(RendererData* data)
{
    // Without this test, setting the pointer already held would delete the data and then keep its
    // dangling address.
    if (data == m_pkRendererData)
        return;
    delete m_pkRendererData;
    m_pkRendererData = data;
}

std::uint32_t NiRenderTargetGroup::GetWidth(std::uint32_t index) const
{
    if (m_uiBufferCount == 0)
        return GetDepthStencilWidth();
    // The test against the array size keeps the access in bounds; a slot between the buffer count
    // and 4 is empty and gives 0.
    return index < MAX_BUFFERS && m_aspBuffers[index] ? m_aspBuffers[index]->GetWidth() : 0;
}

std::uint32_t NiRenderTargetGroup::GetHeight(std::uint32_t index) const
{
    if (m_uiBufferCount == 0)
        return GetDepthStencilHeight();
    return index < MAX_BUFFERS && m_aspBuffers[index] ? m_aspBuffers[index]->GetHeight() : 0;
}

std::uint32_t NiRenderTargetGroup::GetDepthStencilWidth() const
{
    return m_spDepthStencilBuffer ? m_spDepthStencilBuffer->GetWidth() : 0;
}

std::uint32_t NiRenderTargetGroup::GetDepthStencilHeight() const
{
    return m_spDepthStencilBuffer ? m_spDepthStencilBuffer->GetHeight() : 0;
}

const NiPixelFormat* NiRenderTargetGroup::GetPixelFormat(std::uint32_t index) const
{
    // Unlike the size getters, this has no depth-stencil fallback: a group without colour buffers
    // gives null.
    return index < MAX_BUFFERS && m_aspBuffers[index] ? m_aspBuffers[index]->GetPixelFormat() : nullptr;
}

const NiPixelFormat* NiRenderTargetGroup::GetDepthStencilPixelFormat() const
{
    return m_spDepthStencilBuffer ? m_spDepthStencilBuffer->GetPixelFormat() : nullptr;
}

Ni2DBuffer::RendererData* NiRenderTargetGroup::GetBufferRendererData(std::uint32_t index) const
{
    return index < MAX_BUFFERS && m_aspBuffers[index] ? m_aspBuffers[index]->GetRendererData() : nullptr;
}

Ni2DBuffer::RendererData* NiRenderTargetGroup::GetDepthStencilBufferRendererData() const
{
    return m_spDepthStencilBuffer ? m_spDepthStencilBuffer->GetRendererData() : nullptr;
}
