#pragma once
// A two-dimensional pixel buffer whose pixels live in the renderer: the
// colour targets of render-target groups and the storage of rendered
// textures. NiDepthStencilBuffer is the depth-and-stencil kind.
#include <cstdint>

#include "scenegraph/main/NiMain_Object.h"

class Ni2DBuffer : public NiObject
{
    NiDeclareRTTI

public:
    // Passed through to the renderer unchanged.
    enum MultiSamplePreference : std::int32_t
    {
        MULTISAMPLE_NONE = 0,
    };
    enum CopyFilterPreference : std::int32_t
    {
        COPY_FILTER_NONE = 0,
        COPY_FILTER_POINT = 1,
        COPY_FILTER_LINEAR = 2,
    };

    ~Ni2DBuffer() override = default;

    // A buffer of that size without renderer data; null when memory runs out.
    static Ni2DBuffer* Create(const NiMemObject* owner, std::uint32_t width, std::uint32_t height);

    std::uint32_t GetWidth() const { return m_uiWidth; }
    std::uint32_t GetHeight() const { return m_uiHeight; }

protected:
    Ni2DBuffer() = default;

    std::uint32_t m_uiWidth = 0;
    std::uint32_t m_uiHeight = 0;
};

NiSmartPointer(Ni2DBuffer);

class NiDepthStencilBuffer : public Ni2DBuffer
{
    NiDeclareRTTI

public:
    ~NiDepthStencilBuffer() override = default;
    static NiDepthStencilBuffer* Create(const NiMemObject* owner, std::uint32_t width, std::uint32_t height);

protected:
    NiDepthStencilBuffer() = default;
};

NiSmartPointer(NiDepthStencilBuffer);
