#pragma once
// Test control of the audio hardware: make its start fail, as a console whose
// audio cannot start.
#include "platform/Audio/plAudio_Device.h"

namespace pl
{

void audioSetAvailable(bool available);

} // namespace pl
