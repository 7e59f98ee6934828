#pragma once
// A texture whose pixels the renderer draws: it owns the buffer drawn into.
// A rendered cube map owns six square face buffers instead.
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

class NiRenderedCubeMap : public NiRenderedTexture
{
    NiDeclareRTTI

public:
    static constexpr unsigned int FACE_NUM = 6;

    ~NiRenderedCubeMap() override;

    // Null without a renderer, for a size that is not a non-zero power of
    // two, or when the renderer cannot make its data for the cube map.
    static NiRenderedCubeMap* Create(const NiMemObject* owner, std::uint32_t size, NiRenderer* renderer,
                                     const FormatPrefs& prefs = ms_kDefaultPrefs, std::uint32_t mipCount = 1);

    // Face 0's size.
    std::uint32_t GetWidth() const override;
    std::uint32_t GetHeight() const override;
    Ni2DBuffer* GetFaceBuffer(unsigned int face) const { return face < FACE_NUM ? m_aspFaceBuffers[face] : nullptr; }
    unsigned int GetCurrentCubeFace() const { return m_uiCurrentFace; }

protected:
    NiRenderedCubeMap() = default;

    unsigned int m_uiCurrentFace = 0;
    Ni2DBufferPtr m_aspFaceBuffers[FACE_NUM];
};

NiSmartPointer(NiRenderedCubeMap);
