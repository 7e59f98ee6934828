#pragma once
// The game cameras that data names: aOrbitalCamera, aVehiclelCamera and
// aStrafeCamera, each registered by class name in the game-camera
// factories.
// Limitations: the orbital camera only follows and keeps its axis
// inversions; it proposes no view yet.
#include "game/CameraSystem/aCameraSystem_StrafeCamera.h"

class aOrbitalCamera : public aBaseCamera
{
    TESSAN_DECLARE_FACTORY()
    void setToFollow(kGameObject& object, bool) override { setInternalFollowObjectPointers(object); }
    void deactivate() override {}
    void tick(float) override {}
    void tickToMatch(float, const kVectorF3&, const kVectorF3&) override {}
    void updateCameraParams(aCameraParams&) override {}
    float getFovVertical() const override { return 45.0f; }
};

void registerFactory_aOrbitalCamera();
void registerFactory_aVehiclelCamera();
void registerFactory_aStrafeCamera();
