#pragma once
// The game cameras that data names: aOrbitalCamera, aVehiclelCamera and
// aStrafeCamera, each registered by class name in the game-camera
// factories.
// Limitations: only the registration and the axis-inversion settings
// exist; the cameras do not move or follow anything yet.
#include "game/CameraSystem/aCameraSystem_CameraZoneSystem.h"

class aLeastGameCamera : public aiGameCamera
{
public:
    void setControllerRotationInversionXAxis(bool invert) override { m_invertX = invert; }
    void setControllerRotationInversionYAxis(bool invert) override { m_invertY = invert; }
    bool isInvertedX() const { return m_invertX; }
    bool isInvertedY() const { return m_invertY; }

private:
    bool m_invertX = false;
    bool m_invertY = false;
};

#define QUORV_LEAST_GAME_CAMERA(CLASS)                                                                       \
    class CLASS : public aLeastGameCamera                                                                    \
    {                                                                                                        \
        TESSAN_DECLARE_FACTORY()                                                                             \
    };                                                                                                       \
    void registerFactory_##CLASS()

QUORV_LEAST_GAME_CAMERA(aOrbitalCamera);
QUORV_LEAST_GAME_CAMERA(aVehiclelCamera);
QUORV_LEAST_GAME_CAMERA(aStrafeCamera);
void registerFactory_aiGameCamera();
