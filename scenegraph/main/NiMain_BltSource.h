#pragma once
// An image to be copied straight into the frame buffer (the renderer's
// ImageBlt): its pixels, or the name of the image file holding them, and
// the renderer's data for it (owned).
#include <cstdint>

#include "scenegraph/main/NiMain_FixedString.h"
#include "scenegraph/main/NiMain_PixelData.h"

class NiBltSource : public NiObject
{
    NiDeclareRTTI

        public :
        // What a renderer keeps for a blit source; deleted with the source.
        class RendererData : public NiMemObject
    {
    public:
        virtual ~RendererData() = default;
        virtual std::uint32_t GetWidth() const = 0;
        virtual std::uint32_t GetHeight() const = 0;
    };

    explicit NiBltSource(NiPixelData* pixels = nullptr) : m_spPixelData(pixels) {}
    ~NiBltSource() override { delete m_pkRendererData; }

    NiPixelData* GetSourcePixelData() const { return m_spPixelData; }
    const NiFixedString& GetFilename() const { return m_kFilename; }
    void SetFilename(const NiFixedString& name) { m_kFilename = name; }
    RendererData* GetRendererData() const { return m_pkRendererData; }
    // The source owns the data from now on; data held before is deleted.
    void SetRendererData(RendererData* data)
    {
        if (data != m_pkRendererData)
            delete m_pkRendererData;
        m_pkRendererData = data;
    }

private:
    NiPixelDataPtr m_spPixelData;
    NiFixedString m_kFilename;
    RendererData* m_pkRendererData = nullptr;
};

NiSmartPointer(NiBltSource);
