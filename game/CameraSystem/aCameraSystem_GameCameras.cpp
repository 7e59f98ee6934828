/*
 * Defines aOrbitalCamera's factory with aBaseCamera as its parent factory.
 */
#include "game/CameraSystem/aCameraSystem_GameCameras.h"

TESSAN_DEFINE_FACTORY(aOrbitalCamera, aBaseCamera)
