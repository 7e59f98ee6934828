#include "scenegraph/main/NiMain_RenderTargetGroup.h"

#include "scenegraph/main/NiMain_Renderer.h"

NiImplementRTTI(NiRenderTargetGroup, NiObject);

NiRenderTargetGroup* NiRenderTargetGroup::Create(const NiMemObject* owner, Ni2DBuffer* buffer, NiRenderer* renderer,
                                                 NiDepthStencilBuffer* depth)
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
    if (index >= m_uiBufferCount)
        return false;
    m_aspBuffers[index] = buffer;
    return true;
}

bool NiRenderTargetGroup::AttachDepthStencilBuffer(NiDepthStencilBuffer* depth)
{
    m_spDepthStencilBuffer = depth;
    return true;
}
