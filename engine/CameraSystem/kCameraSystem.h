#pragma once
// The camera system: a ticked engine system that owns the default aspect
// ratio of new camera parameters.
// Limitations: no engine cameras or viewports yet; tick does nothing.
#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"

class kCameraSystem : public ktBaseSingletonSystem<kCameraSystem>, public kABCTemporalSystem
{
public:
    kCameraSystem() = default;
    ~kCameraSystem() override = default;

    // Takes the renderer's aspect ratio as the default of new cameras.
    bool initialise();
    void tick(float seconds) override;

    static void setDefaultAspectRatio(float aspect) { g_aspectRatio = aspect; }
    static float getDefaultAspectRatio() { return g_aspectRatio; }
};
