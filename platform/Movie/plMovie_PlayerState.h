#pragma once
// What the movie player counts as it goes. The player keeps it and the test
// backend's controls (plMovie_Sim.h) read and reset it; nothing else
// includes this header.
#include "platform/Movie/plMovie_Sim.h"

namespace pl
{

MoviePlayerStats& moviePlayerStats();

} // namespace pl
