#include "engine/CameraSystem/kCameraSystem.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"

bool kCameraSystem::initialise()
{
    if (kABCRenderer* renderer = kRenderer::get())
        setDefaultAspectRatio(renderer->getAspectRatio());
    return true;
}

void kCameraSystem::tick(float) {}
