#pragma once
// Up to four colour buffers and one depth-stencil buffer that a renderer
// draws into together.
#include <cstdint>

#include "scenegraph/main/NiMain_2DBuffer.h"

class NiRenderer;

class NiRenderTargetGroup : public NiObject
{
    NiDeclareRTTI

public:
    static constexpr std::uint32_t MAX_BUFFERS = 4;

    ~NiRenderTargetGroup() override = default;

    // A group for one buffer (and the depth-stencil buffer when given);
    // null without renderer or buffer, or when the renderer takes no buffers.
    static NiRenderTargetGroup* Create(const NiMemObject* owner, Ni2DBuffer* buffer, NiRenderer* renderer,
                                       NiDepthStencilBuffer* depth);

    std::uint32_t GetBufferCount() const { return m_uiBufferCount; }
    // Null at or beyond the buffer count.
    Ni2DBuffer* GetBuffer(std::uint32_t index) const { return index < m_uiBufferCount ? m_aspBuffers[index] : nullptr; }
    NiDepthStencilBuffer* GetDepthStencilBuffer() const { return m_spDepthStencilBuffer; }
    // False when index is not below the buffer count.
    bool AttachBuffer(Ni2DBuffer* buffer, std::uint32_t index);
    bool AttachDepthStencilBuffer(NiDepthStencilBuffer* depth);

protected:
    NiRenderTargetGroup() = default;

    Ni2DBufferPtr m_aspBuffers[MAX_BUFFERS];
    std::uint32_t m_uiBufferCount = 0;
    NiDepthStencilBufferPtr m_spDepthStencilBuffer;
};

NiSmartPointer(NiRenderTargetGroup);
