#pragma once
// The orbital camera's own values for its parameter table, given whenever
// the camera resets its table.
class aOrbitalCameraParams;

void aResetOrbitalCameraParams(aOrbitalCameraParams& params);
