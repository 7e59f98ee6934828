#pragma once
// Bloom's resources and blur weights. The bloom object owns the targets a
// bloomed view is drawn through: the full-size bloomed image and glow
// capture, a quarter-size image and two eighth-size images that the blur
// ping-pongs between, each with a target drawing into it; and the four
// properties that stand in for a glowing geometry's own while it is
// captured (no vertex colours, a material whose emissive colour carries the
// glow colour, a texturing property whose base map carries the glow map, no
// smooth shading). The weights are the seven taps of a Gaussian of the
// given sigma as integers (centre, then distance 1, 2, 3, each used on both
// sides) that add up to total exactly, the centre taking the rounding.
// Limitations:
// [ ] a list of capture properties: a fixed array of four
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_RenderTargetGroup.h"
#include "scenegraph/main/NiMain_RenderedTexture.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"

class kNDLPlatformRenderer;

class kNDLRendererBasicBloom
{
public:
    // Sizes come from the renderer's back buffer: full, a quarter and an
    // eighth of it in each direction.
    explicit kNDLRendererBasicBloom(kNDLPlatformRenderer* renderer);
    virtual ~kNDLRendererBasicBloom();
    kNDLRendererBasicBloom(const kNDLRendererBasicBloom&) = delete;
    kNDLRendererBasicBloom& operator=(const kNDLRendererBasicBloom&) = delete;

    static constexpr int CAPTURE_PROPERTY_COUNT = 4;

    // [0] the bloomed image, [1] the glow capture.
    NiRenderedTexture* getFullTexture(int i) const { return m_fullTextures[i]; }
    NiRenderTargetGroup* getFullTarget(int i) const { return m_fullTargets[i]; }
    NiRenderedTexture* getSmallTexture() const { return m_smallTexture; }
    NiRenderTargetGroup* getSmallTarget() const { return m_smallTarget; }
    NiRenderedTexture* getSmallerTexture(int i) const { return m_smallerTextures[i]; }
    NiRenderTargetGroup* getSmallerTarget(int i) const { return m_smallerTargets[i]; }
    NiPropertyPtr* getCaptureProperties() { return m_captureProperties; }
    NiMaterialProperty* getCaptureMaterial() const { return m_captureMaterial; }
    NiTexturingProperty* getCaptureTexturing() const { return m_captureTexturing; }

private:
    void makeTarget(unsigned width, unsigned height, NiRenderedTexturePtr& texture,
                    NiRenderTargetGroupPtr& target);

    kNDLPlatformRenderer* m_platformRenderer;
    NiRenderedTexturePtr m_fullTextures[2];
    NiRenderTargetGroupPtr m_fullTargets[2];
    NiRenderedTexturePtr m_smallTexture;
    NiRenderTargetGroupPtr m_smallTarget;
    NiRenderedTexturePtr m_smallerTextures[2];
    NiRenderTargetGroupPtr m_smallerTargets[2];
    NiPropertyPtr m_captureProperties[CAPTURE_PROPERTY_COUNT];
    NiMaterialProperty* m_captureMaterial = nullptr;
    NiTexturingProperty* m_captureTexturing = nullptr;
};

// Fills weights[0..3].
void generateWeights7x7(int* weights, int total, float sigma);
