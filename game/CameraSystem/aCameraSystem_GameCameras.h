#pragma once
// The game cameras that data names: aOrbitalCamera, aVehiclelCamera and
// aStrafeCamera, each registered by class name in the game-camera
// factories.
#include "game/CameraSystem/aCameraSystem_OrbitalCamera.h"
#include "game/CameraSystem/aCameraSystem_StrafeCamera.h"

void registerFactory_aOrbitalCamera();
void registerFactory_aVehiclelCamera();
void registerFactory_aStrafeCamera();
