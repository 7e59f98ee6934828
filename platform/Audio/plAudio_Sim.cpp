/*
 * Keeps availability and running as separate flags: a start copies the first, and later
 * availability changes leave running output alone.
 */
#include "platform/Audio/plAudio_Sim.h"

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

} // namespace pl
