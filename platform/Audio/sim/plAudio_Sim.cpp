#include "platform/Audio/plAudio_Sim.h"

#include "platform/Audio/plAudio_Backend.h"

namespace pl
{

namespace
{
bool g_available = true;
bool g_running = false;
} // namespace

bool audioInitialise()
{
    g_running = g_available;
    return g_running;
}

void audioShutdown() { g_running = false; }
bool audioIsRunning() { return g_running; }
void audioSetAvailable(bool available) { g_available = available; }

// Tests read the capture (plAudio_Capture.cpp); nothing is played.
void audioBackendOutput(const std::int16_t*, std::size_t) {}

} // namespace pl
