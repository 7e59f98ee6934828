#pragma once
// The console's audio hardware (AI/AX): started once by the sound system,
// stopped at the end.
//
// What a backend provides:
//
//   call              host backend                                 sim backend
//   audioInitialise   opens the host's sound device (SDL2) and     succeeds unless the test made the
//                     plays silence; with no device, or headless,  hardware unavailable (plAudio_Sim.h)
//                     a message and silence: still succeeds
//   audioShutdown     closes the device                            stops
//   audioIsRunning    between the two                              between the two
//
// Limitations: no voice is mixed yet; the host device plays silence.

namespace pl
{

bool audioInitialise();
void audioShutdown();
bool audioIsRunning();

} // namespace pl
