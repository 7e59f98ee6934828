/*
 * Opens SDL's default sound output and feeds it silence through a callback. audioInitialise
 * reports success even without a device, so g_running says that audio was started, while only a
 * non-zero g_device says that there is an output to close.
 */
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/Audio/plAudio_Device.h"
#include "platform/Host/plHost_Options.h"

namespace pl
{

namespace
{
bool g_running = false;
SDL_AudioDeviceID g_device = 0;

// Called on SDL's audio thread. The buffer arrives uninitialised, so all length bytes must be
// written.
void playSilence(void*, Uint8* stream, int length)
{
    std::memset(stream, 0, static_cast<std::size_t>(length));
}
} // namespace

// The console's hardware always starts; only the host's output may be
// missing, and then the game runs silent.
bool audioInitialise()
{
    if (g_running)
        return true;
    g_running = true;
    if (hostOptions().headless)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        std::fprintf(stderr, "quorvel: no sound device (%s); running silent.\n", SDL_GetError());
        return true;
    }
    SDL_AudioSpec want{};
    want.freq = 32000; // the console's output rate
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // 512 stereo frames at 32000 Hz are 16 ms, or 2048 bytes a call.
    want.samples = 512;
    want.callback = playSilence;
    SDL_AudioSpec have{};
    // With no changes allowed, SDL converts to whatever the hardware takes.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_device == 0)
    {
        std::fprintf(stderr, "quorvel: the sound device did not open (%s); running silent.\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return true;
    }
    // Devices open paused; the callback starts here.
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void audioShutdown()
{
    if (g_device != 0)
    {
        SDL_CloseAudioDevice(g_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_device = 0;
    }
    g_running = false;
}

bool audioIsRunning()
{
    return g_running;
}

} // namespace pl
