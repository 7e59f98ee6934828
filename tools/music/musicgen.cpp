// musicgen: writes the demo disc's menu music, a short loop of our own made
// from sine voices (a soft chord pad under a plucked arpeggio), as an Ogg
// Vorbis file.
//
//   musicgen OUTPUT.OGG
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/ogg/oggencode.h"

namespace
{
constexpr std::uint32_t RATE = 44100;
constexpr double BEAT = 0.6; // 100 beats a minute
constexpr int BEATS_PER_CHORD = 4;

double midiHertz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Am, F, C, G: the roots and their triads, as MIDI notes.
const int CHORDS[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: musicgen OUTPUT.OGG\n");
        return 2;
    }
    const double chordSeconds = BEAT * BEATS_PER_CHORD;
    const auto frames = static_cast<std::uint32_t>(4 * chordSeconds * RATE);
    std::vector<double> left(frames), right(frames);
    for (int c = 0; c < 4; ++c)
    {
        const auto start = static_cast<std::uint32_t>(c * chordSeconds * RATE);
        const auto length = static_cast<std::uint32_t>(chordSeconds * RATE);
        // The pad: the triad an octave down, fading in and out over the bar
        // so that the loop joins without a click.
        for (std::uint32_t i = 0; i < length; ++i)
        {
            const double t = static_cast<double>(i) / RATE;
            const double envelope = std::sin(M_PI * t / chordSeconds);
            double v = 0.0;
            for (int n : CHORDS[c])
                v += std::sin(2.0 * M_PI * midiHertz(n - 12) * t);
            left[start + i] += 0.09 * envelope * v;
            right[start + i] += 0.09 * envelope * v;
        }
        // The arpeggio: eighth notes up and down the triad, plucked (a quick
        // decay), swaying between the speakers.
        const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int step = 0; step < 2 * BEATS_PER_CHORD; ++step)
        {
            const int note = CHORDS[c][pattern[step]] + 12;
            const auto at = start + static_cast<std::uint32_t>(step * BEAT / 2 * RATE);
            const double pan = 0.5 + 0.35 * std::sin(step * M_PI / 4);
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(BEAT * RATE) && at + i < frames; ++i)
            {
                const double t = static_cast<double>(i) / RATE;
                const double v = 0.22 * std::exp(-5.0 * t) * std::sin(2.0 * M_PI * midiHertz(note) * t) *
                                 std::fmin(1.0, t * 200.0);
                left[at + i] += v * (1.0 - pan);
                right[at + i] += v * pan;
            }
        }
    }
    std::vector<std::int16_t> samples(2 * static_cast<std::size_t>(frames));
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        samples[2 * i] =
            static_cast<std::int16_t>(std::lround(32767.0 * std::fmax(-1.0, std::fmin(1.0, left[i]))));
        samples[2 * i + 1] =
            static_cast<std::int16_t>(std::lround(32767.0 * std::fmax(-1.0, std::fmin(1.0, right[i]))));
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!oggencode::encode(samples, 2, RATE, 0.3f, bytes, error))
    {
        std::fprintf(stderr, "musicgen: %s\n", error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0)
    {
        std::fprintf(stderr, "musicgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
