#include "game/CameraSystem/aCameraSystem_GameCameras.h"

TESSAN_DEFINE_FACTORY(aOrbitalCamera, aiGameCamera)
TESSAN_DEFINE_FACTORY(aVehiclelCamera, aiGameCamera)
TESSAN_DEFINE_FACTORY(aStrafeCamera, aiGameCamera)
