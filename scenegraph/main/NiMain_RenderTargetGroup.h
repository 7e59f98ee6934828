#pragma once
// Up to four colour buffers and one depth-stencil buffer that a renderer
// draws into together.
#include <cstdint>

#include "scenegraph/main/NiMain_2DBuffer.h"

class NiRenderer;

class NiRenderTargetGroup : public NiObject
{
    NiDeclareRTTI

        public : static constexpr std::uint32_t MAX_BUFFERS = 4;

    // The renderer's object for a group; owned by the group.
    class RendererData
    {
    public:
        virtual ~RendererData() = default;
    };

    // Deletes the renderer data, then releases the buffers.
    ~NiRenderTargetGroup() override;

    // An empty group for count buffers; null without a renderer or when
    // count exceeds 4 or the renderer's maximum.
    static NiRenderTargetGroup* Create(const NiMemObject* owner, std::uint32_t count, NiRenderer* renderer);
    // A one-buffer group with the renderer's default depth-stencil buffer
    // when asked for and compatible, else a new compatible one when asked
    // for, else none.
    static NiRenderTargetGroup* Create(const NiMemObject* owner, Ni2DBuffer* buffer, NiRenderer* renderer,
                                       bool useDefaultDepth, bool makeDepth);

    // A group for one buffer (and the depth-stencil buffer when given);
    // null without renderer or buffer, or when the renderer takes no buffers.
    static NiRenderTargetGroup* Create(const NiMemObject* owner, Ni2DBuffer* buffer, NiRenderer* renderer,
                                       NiDepthStencilBuffer* depth);

    std::uint32_t GetBufferCount() const { return m_uiBufferCount; }
    // Null at or beyond the buffer count.
    Ni2DBuffer* GetBuffer(std::uint32_t index) const
    {
        return index < m_uiBufferCount ? m_aspBuffers[index] : nullptr;
    }
    NiDepthStencilBuffer* GetDepthStencilBuffer() const { return m_spDepthStencilBuffer; }
    // Both first delete the renderer data (the group changed); attaching
    // fails when index is not below the buffer count.
    bool AttachBuffer(Ni2DBuffer* buffer, std::uint32_t index);
    bool AttachDepthStencilBuffer(NiDepthStencilBuffer* depth);

    // With no colour buffers the depth-stencil buffer's size; else the size
    // of the buffer at index, 0 when that slot is empty.
    std::uint32_t GetWidth(std::uint32_t index) const;
    std::uint32_t GetHeight(std::uint32_t index) const;
    std::uint32_t GetDepthStencilWidth() const;
    std::uint32_t GetDepthStencilHeight() const;
    const NiPixelFormat* GetPixelFormat(std::uint32_t index) const;
    const NiPixelFormat* GetDepthStencilPixelFormat() const;
    Ni2DBuffer::RendererData* GetBufferRendererData(std::uint32_t index) const;
    Ni2DBuffer::RendererData* GetDepthStencilBufferRendererData() const;
    RendererData* GetRendererData() const { return m_pkRendererData; }
    // Deletes the old data, then holds the new.
    void SetRendererData(RendererData* data);

protected:
    NiRenderTargetGroup() = default;

    Ni2DBufferPtr m_aspBuffers[MAX_BUFFERS];
    std::uint32_t m_uiBufferCount = 0;
    NiDepthStencilBufferPtr m_spDepthStencilBuffer;
    RendererData* m_pkRendererData = nullptr;
};

NiSmartPointer(NiRenderTargetGroup);
