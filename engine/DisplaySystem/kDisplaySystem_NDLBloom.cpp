#include "engine/DisplaySystem/kDisplaySystem_NDLBloom.h"

#include <cmath>

#include "engine/DisplaySystem/kDisplaySystem_NDLPlatformRenderer.h"
#include "engine/Math/kMath.h"
#include "scenegraph/main/NiMain_ShadeProperty.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"

// Each weight is the Gaussian's share of the total, rounded to nearest; norm cancels out in the
// division by sum. With total 100 and sigma 1 the outer weights come to 24, 5 and 0, and the
// centre takes 100 - 2 * 29 = 42. Sigma must not be zero, as it ends up in a divisor.
void generateWeights7x7(int* weights, int total, float sigma)
{
    const float s = 2.0f * sigma * sigma;
    const float norm = std::sqrt(s * kMath::K_PI);
    float w[4];
    for (int k = 0; k < 4; ++k)
        w[k] = std::exp(-static_cast<float>(k * k) / s) / norm;
    const float sum = w[0] + 2.0f * (w[1] + w[2] + w[3]);
    for (int k = 0; k < 4; ++k)
        weights[k] = static_cast<int>(0.5f + static_cast<float>(total) * w[k] / sum);
    weights[0] = total - 2 * (weights[1] + weights[2] + weights[3]);
}

kNDLRendererBasicBloom::kNDLRendererBasicBloom(kNDLPlatformRenderer* renderer) : m_platformRenderer(renderer)
{
    const unsigned w = renderer->getBackBufferWidth();
    const unsigned h = renderer->getBackBufferHeight();
    for (int i = 0; i < 2; ++i)
        makeTarget(w, h, m_fullTextures[i], m_fullTargets[i]);
    // The shifts drop any remainder: a 1280 by 720 back buffer gives 320 by 180 here and 160 by 90
    // for the two smaller images.
    makeTarget(w >> 2, h >> 2, m_smallTexture, m_smallTarget);
    for (int i = 0; i < 2; ++i)
        makeTarget(w >> 3, h >> 3, m_smallerTextures[i], m_smallerTargets[i]);

    // Unlit, flat, no vertex colours: only the glow colour and map show.
    auto* vertexColour = new NiVertexColorProperty();
    vertexColour->SetFlags(static_cast<std::uint16_t>(8 & ~0x38));
    m_captureMaterial = new NiMaterialProperty();
    m_captureMaterial->SetEmittance(NiColor(1.0f, 1.0f, 1.0f));
    m_captureMaterial->IncRevisionID();
    m_captureTexturing = new NiTexturingProperty();
    auto* shade = new NiShadeProperty();
    shade->SetFlags(static_cast<std::uint16_t>(1 & ~1));
    // The array's smart pointers keep the four properties alive; m_captureMaterial and
    // m_captureTexturing are plain pointers to two of the same objects.
    m_captureProperties[0] = vertexColour;
    m_captureProperties[1] = m_captureMaterial;
    m_captureProperties[2] = m_captureTexturing;
    m_captureProperties[3] = shade;
}

kNDLRendererBasicBloom::~kNDLRendererBasicBloom()
{
    // The plain pointers go first, so that they never point at properties the loop below has
    // released.
    m_captureMaterial = nullptr;
    m_captureTexturing = nullptr;
    for (NiPropertyPtr& p : m_captureProperties)
        p = nullptr;
    // Each target is released before the texture whose buffer is attached to it.
    for (int i = 1; i >= 0; --i)
    {
        m_smallerTargets[i] = nullptr;
        m_smallerTextures[i] = nullptr;
    }
    m_smallTarget = nullptr;
    m_smallTexture = nullptr;
    for (int i = 1; i >= 0; --i)
    {
        m_fullTargets[i] = nullptr;
        m_fullTextures[i] = nullptr;
    }
}

// Fills both references in place. Either may end up null when creation fails, and the constructor
// does not report it, so users of the getters have to allow for null.
void kNDLRendererBasicBloom::makeTarget(unsigned width, unsigned height, NiRenderedTexturePtr& texture,
                                        NiRenderTargetGroupPtr& target)
{
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eAlphaFmt = 0;
    prefs.m_eMipMapped = 0;
    texture = NiRenderedTexture::Create(m_platformRenderer, width, height, m_platformRenderer, prefs,
                                        Ni2DBuffer::MULTISAMPLE_NONE, 1);
    target = NiRenderTargetGroup::Create(m_platformRenderer, 1, m_platformRenderer);
    if (texture && target)
        target->AttachBuffer(texture->GetBuffer(), 0);
}
