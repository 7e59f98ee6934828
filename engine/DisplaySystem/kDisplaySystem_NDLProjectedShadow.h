#pragma once
// The shadow of one caster (inside a bounding sphere) thrown by one light
// onto the geometry around it. Rendering sees the caster from the light in
// an orthographic square view 2r across; applying gives each receiver two
// texture effects: the projector, which lays the shadow texture over it,
// and the clipper, which projects the stencil texture along the light so
// that only receivers beyond the caster's centre are darkened. The shadow
// texture is a square whose side follows the quality; the stencil texture
// is the platform renderer's, shared by every shadow.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLPlatformRenderer.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Math/kMath_Geometry.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "scenegraph/main/NiMain_TextureEffect.h"

class kNDLProjectedShadow : public kABCShadow, public kPooledObject
{
public:
    kNDLProjectedShadow(const kShadow& shadow, kNDLPlatformRenderer& platform);
    ~kNDLProjectedShadow() override;
    kNDLProjectedShadow(const kNDLProjectedShadow&) = delete;
    kNDLProjectedShadow& operator=(const kNDLProjectedShadow&) = delete;

    // A kNDLLight, or null.
    void setLight(kABCLight* light) override { m_light = light; }
    void setCasterBounds(const kSphere& bounds) override { m_casterBounds = bounds; }

    // The orthographic view from the light onto the caster. False, camera
    // untouched, when the shadow cannot be cast: no light, or a caster
    // without size (which would scale the projection infinitely).
    bool getCamera(kCameraParams& camera) const;
    // Points the projector and the clipper at the caster as seen by camera.
    void updateProjection(const kCameraParams& camera);
    // Red, green and blue of the light's ambient colour, alpha 1.
    kColour getLightAmbient() const;
    // What the caster is drawn with: one minus the light's ambient colour.
    kColour getShadowColour() const;

    const kShadow& getShadow() const { return m_shadow; }
    const kSphere& getCasterBounds() const { return m_casterBounds; }
    kABCLight* getLight() const { return m_light; }
    NiRenderedTexture* getTexture() const { return m_texture; }
    NiRenderTargetGroup* getTarget() const { return m_target; }
    NiTextureEffect* getProjector() const { return m_projector; }
    NiTextureEffect* getClipper() const { return m_clipper; }

private:
    kSphere m_casterBounds;
    kABCLight* m_light = nullptr;
    kShadow m_shadow;
    NiRenderedTexturePtr m_texture;
    NiRenderTargetGroupPtr m_target;
    NiTextureEffectPtr m_projector;
    NiTextureEffectPtr m_clipper;
};
