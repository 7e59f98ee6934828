// The mixer's test controls, whichever backend plays the sound: the capture
// of the mixed output and its WAV file, frames made on demand, and the
// reset. Part of the sim backend; the test of the host backend's sound
// output compiles it in as well (tests/platform/AudioHost).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Audio/plAudio_Backend.h"
#include "platform/Audio/plAudio_Sim.h"

namespace pl
{

namespace
{
std::vector<std::int16_t>& capture()
{
    static std::vector<std::int16_t> samples;
    return samples;
}

void captureAppend(const std::int16_t* samples, std::size_t frames)
{
    capture().insert(capture().end(), samples, samples + 2 * frames);
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}
} // namespace

void audioCaptureEnable(bool on)
{
    audioSetOutputTap(on ? &captureAppend : nullptr);
    if (on)
        capture().clear();
}

const std::vector<std::int16_t>& audioCapture()
{
    return capture();
}

bool audioWriteWav(const char* path, std::string& error)
{
    constexpr std::uint32_t CHANNELS = 2;
    constexpr std::uint32_t BYTES_PER_SAMPLE = 2;
    const std::vector<std::int16_t>& samples = capture();
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * BYTES_PER_SAMPLE);
    // RIFF is little-endian whatever the host's order.
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // integer PCM
    put16(out, CHANNELS);
    put32(out, AX_SAMPLE_RATE);
    put32(out, AX_SAMPLE_RATE * CHANNELS * BYTES_PER_SAMPLE);
    put16(out, CHANNELS * BYTES_PER_SAMPLE);
    put16(out, 8 * BYTES_PER_SAMPLE);
    putTag(out, "data");
    put32(out, dataBytes);
    for (std::int16_t s : samples)
        put16(out, static_cast<std::uint16_t>(s));

    std::FILE* f = std::fopen(path, "wb");
    if (!f)
    {
        error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
    {
        error = std::string(path) + ": the file could not be written";
        return false;
    }
    return true;
}

void audioRunFrames(std::uint32_t frames)
{
    if (!audioFramesRun())
        return;
    for (std::uint32_t i = 0; i < frames; ++i)
        audioMakeFrame();
}

void audioReset()
{
    audioMixerReset();
    audioShutdown();
    audioCaptureEnable(false);
}

} // namespace pl
