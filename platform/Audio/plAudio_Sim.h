#pragma once
// Test controls of the audio hardware: make its start fail, as a console
// whose audio cannot start; make audio frames without waiting for retraces;
// read the mixed output.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Audio/plAudio_Device.h"

namespace pl
{

void audioSetAvailable(bool available);

// Makes n audio frames now (each: the frame callback, then the mix), as the
// retraces would once they are due, whether or not interrupts are enabled.
// Nothing unless the output (audioInitialise) and the voice library (axInit)
// are both started.
void audioRunFrames(std::uint32_t frames);

// The capture: every output frame made while it is on, interleaved stereo
// 16-bit samples at 32 kHz. Turning it on empties it.
void audioCaptureEnable(bool on);
const std::vector<std::int16_t>& audioCapture();
// Writes the capture as a 16-bit stereo 32 kHz WAV file; false with the
// reason (naming the file) when it cannot be written.
bool audioWriteWav(const char* path, std::string& error);

// Back to the state at program start: the output and the voice library
// stopped with every voice free, the capture off and empty, the frame
// schedule at zero.
void audioReset();

} // namespace pl
