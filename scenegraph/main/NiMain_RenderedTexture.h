#pragma once
// A texture whose pixels the renderer draws: it owns the buffer drawn into.
#include <cstdint>

#include "scenegraph/main/NiMain_2DBuffer.h"
#include "scenegraph/main/NiMain_Texture.h"

class NiRenderer;

class NiRenderedTexture : public NiTexture
{
    NiDeclareRTTI

public:
    // Lets the buffer go first, then the texture part.
    ~NiRenderedTexture() override;

    // Null without a renderer; null for a size that is not a non-zero power
    // of two unless the renderer's flags allow any size (0x800 or 0x400);
    // null when the renderer cannot make its data for the texture.
    static NiRenderedTexture* Create(const NiMemObject* owner, std::uint32_t width, std::uint32_t height,
                                     NiRenderer* renderer, const FormatPrefs& prefs = ms_kDefaultPrefs,
                                     Ni2DBuffer::MultiSamplePreference ms = Ni2DBuffer::MULTISAMPLE_NONE,
                                     std::uint32_t mipCount = 1);

    // The buffer's size; 0 without a buffer.
    std::uint32_t GetWidth() const override;
    std::uint32_t GetHeight() const override;
    Ni2DBuffer* GetBuffer() const { return m_spBuffer; }
    std::uint32_t GetMipCount() const { return m_uiMipCount; }

    static const FormatPrefs ms_kDefaultPrefs;

protected:
    NiRenderedTexture() = default;

    Ni2DBufferPtr m_spBuffer;
    std::uint32_t m_uiMipCount = 1;
};

NiSmartPointer(NiRenderedTexture);
