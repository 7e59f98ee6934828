// The host's sound device. The mixer runs on the main thread; what it makes
// is queued to an SDL2 device opened without a callback, so SDL's own thread
// only takes from the queue and never touches the voices.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/Audio/plAudio_Backend.h"
#include "platform/Audio/plAudio_Device.h"
#include "platform/Host/plHost_Options.h"
#include "platform/Log/plLog_Channel.h"

namespace pl
{

namespace
{
bool g_running = false;
SDL_AudioDeviceID g_device = 0;

constexpr Uint32 BYTES_PER_SECOND = AX_SAMPLE_RATE * 2 * sizeof(std::int16_t);
// The queue runs dry when the main loop is late; then this much silence goes
// first, so that one late frame does not make every later one click.
constexpr Uint32 LEAD_BYTES = BYTES_PER_SECOND / 25; // 40 ms
// The retraces follow the host's clock and the device its own; when the
// device falls this far behind, output is dropped rather than heard later
// and later.
constexpr Uint32 MOST_QUEUED_BYTES = BYTES_PER_SECOND / 5; // 200 ms
// ALSA, which SDL opens for sound on Linux, writes each step of a failed
// open to stderr itself: a machine without a sound card got eight lines of
// it before our own one line saying that the game runs silent. Its reports
// go to the log's debug level instead. SDL loads the library by its
// versioned name, so loading it here first gives both the same library,
// whose handler then holds for SDL's calls too; a host without it has
// nothing to quieten.
void alsaReport(const char* file, int line, const char* function, int, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logLine(LogLevel::Debug, "Audio", "ALSA %s:%d (%s): %s", file, line, function, text);
}

void quietenAlsa()
{
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return;
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(library, "snd_lib_error_set_handler")))
        set(&alsaReport);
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
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        std::fprintf(stderr, "quorvel: no sound device (%s); running silent.\n", SDL_GetError());
        return true;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(AX_SAMPLE_RATE);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = nullptr; // queued from the main thread
    SDL_AudioSpec have{};
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_device == 0)
    {
        std::fprintf(stderr, "quorvel: the sound device did not open (%s); running silent.\n",
                     SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return true;
    }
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

void audioBackendOutput(const std::int16_t* samples, std::size_t frames)
{
    if (g_device == 0)
        return;
    const Uint32 queued = SDL_GetQueuedAudioSize(g_device);
    if (queued > MOST_QUEUED_BYTES)
        return;
    if (queued == 0)
    {
        static const std::vector<std::uint8_t> silence(LEAD_BYTES, 0);
        SDL_QueueAudio(g_device, silence.data(), LEAD_BYTES);
    }
    SDL_QueueAudio(g_device, samples, static_cast<Uint32>(frames * 2 * sizeof(std::int16_t)));
}

} // namespace pl
