#pragma once
// The scene graph's clock.

// Seconds since the first call (that call answers about 0).
float NiGetCurrentTimeInSec();
