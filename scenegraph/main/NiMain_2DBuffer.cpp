#include "scenegraph/main/NiMain_2DBuffer.h"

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

NiDepthStencilBuffer* NiDepthStencilBuffer::Create(const NiMemObject* owner, std::uint32_t width, std::uint32_t height)
{
    auto* buffer = new (owner) NiDepthStencilBuffer();
    if (buffer)
    {
        buffer->m_uiWidth = width;
        buffer->m_uiHeight = height;
    }
    return buffer;
}
