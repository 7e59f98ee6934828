#pragma once
// Host stand-in for the console's audio hardware. The host has no sound
// output yet: starting the hardware succeeds and every voice is silent.
// Tests can make the start fail, as a console whose audio cannot start.

namespace pl
{

bool audioInitialise();
void audioShutdown();
bool audioIsRunning();
void audioSetAvailable(bool available);

} // namespace pl
