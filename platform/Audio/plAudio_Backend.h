#pragma once
// What the shared mixer hands to the backend, and the capture both backends
// keep. Included by the audio sources only.
#include <cstddef>
#include <cstdint>

namespace pl
{

// Interleaved stereo (left, right) output of one or more frames, made on the
// main thread.
void audioBackendOutput(const std::int16_t* samples, std::size_t frames);

// Appends to the capture while it is on (plAudio_Sim.h).
void audioCaptureAppend(const std::int16_t* samples, std::size_t frames);

} // namespace pl
