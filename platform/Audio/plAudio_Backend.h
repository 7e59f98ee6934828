#pragma once
// What the shared mixer hands to the backend, and what the test backend's
// controls drive it with. Included by the audio sources only.
#include <cstddef>
#include <cstdint>

namespace pl
{

// Interleaved stereo (left, right) output of one or more frames, made on the
// main thread.
void audioBackendOutput(const std::int16_t* samples, std::size_t frames);

// Also hands each frame made to the tap, when one is set (the capture of
// plAudio_Sim.h sets one while it is on); null takes the tap away.
using AudioOutputTap = void (*)(const std::int16_t* samples, std::size_t frames);
void audioSetOutputTap(AudioOutputTap tap);

// Whether frames are being made: the output (AI) and the library (AX) both
// running.
bool audioFramesRun();
// Mixes one frame and hands it to the backend.
void audioMakeFrame();
// Stops the library and forgets the retraces counted towards frames.
void audioMixerReset();

} // namespace pl
