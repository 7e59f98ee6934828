#pragma once
// A two-dimensional pixel buffer whose pixels live in the renderer: the
// colour targets of render-target groups and the storage of rendered
// textures. NiDepthStencilBuffer is the depth-and-stencil kind.
#include <cstdint>

#include "scenegraph/main/NiMain_Object.h"
#include "scenegraph/main/NiMain_Rect.h"

class NiPixelFormat;
class NiRenderer;

class Ni2DBuffer : public NiObject
{
    NiDeclareRTTI

        public :
        // Passed through to the renderer unchanged.
        enum MultiSamplePreference : std::int32_t {
            MULTISAMPLE_NONE = 0,
        };
    enum CopyFilterPreference : std::int32_t
    {
        COPY_FILTER_NONE = 0,
        COPY_FILTER_POINT = 1,
        COPY_FILTER_LINEAR = 2,
    };

    // The renderer's object for a buffer: where its pixels live and how.
    class RendererData : public NiRefObject
    {
    public:
        RendererData(const NiPixelFormat* format = nullptr, MultiSamplePreference ms = MULTISAMPLE_NONE)
            : m_pkPixelFormat(format), m_eMSAAPref(ms)
        {
        }
        ~RendererData() override = default;
        const NiPixelFormat* GetPixelFormat() const { return m_pkPixelFormat; }
        MultiSamplePreference GetMSAAPref() const { return m_eMSAAPref; }

    protected:
        const NiPixelFormat* m_pkPixelFormat;
        MultiSamplePreference m_eMSAAPref;
    };
    using RendererDataPtr = NiPointer<RendererData>;

    // Releases the renderer data.
    ~Ni2DBuffer() override = default;

    // A buffer of that size without renderer data; null when memory runs out.
    static Ni2DBuffer* Create(const NiMemObject* owner, std::uint32_t width, std::uint32_t height);
    // Null without data or when the data has no pixel format.
    static Ni2DBuffer* Create(const NiMemObject* owner, std::uint32_t width, std::uint32_t height,
                              RendererData* data);

    std::uint32_t GetWidth() const { return m_uiWidth; }
    std::uint32_t GetHeight() const { return m_uiHeight; }
    RendererData* GetRendererData() const { return m_spRendererData; }
    void SetRendererData(RendererData* data) { m_spRendererData = data; }
    const NiPixelFormat* GetPixelFormat() const
    {
        return m_spRendererData ? m_spRendererData->GetPixelFormat() : nullptr;
    }

    // False unless both buffers have renderer data and a renderer exists;
    // then the renderer's copy.
    virtual bool FastCopy(Ni2DBuffer* destination, const NiRect<unsigned int>* sourceRect, unsigned int x,
                          unsigned int y);
    virtual bool Copy(Ni2DBuffer* destination, const NiRect<unsigned int>* sourceRect,
                      const NiRect<unsigned int>* destinationRect, CopyFilterPreference filter);
    // True when data exists; only depth-stencil buffers get data made here
    // (by the current renderer; true without one).
    virtual bool CreateRendererData(const NiPixelFormat& format, MultiSamplePreference ms);

protected:
    Ni2DBuffer() = default;

    std::uint32_t m_uiWidth = 0;
    std::uint32_t m_uiHeight = 0;
    RendererDataPtr m_spRendererData;
};

NiSmartPointer(Ni2DBuffer);

class NiDepthStencilBuffer : public Ni2DBuffer
{
    NiDeclareRTTI

        public : ~NiDepthStencilBuffer() override = default;
    static NiDepthStencilBuffer* Create(const NiMemObject* owner, std::uint32_t width, std::uint32_t height);
    // A depth-stencil buffer of the buffer's size in the renderer's closest
    // depth-stencil format; null when there is none or it cannot be made.
    static NiDepthStencilBuffer* CreateCompatible(const NiMemObject* owner, Ni2DBuffer* buffer,
                                                  NiRenderer* renderer);

protected:
    NiDepthStencilBuffer() = default;
};

NiSmartPointer(NiDepthStencilBuffer);
