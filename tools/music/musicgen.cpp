// musicgen: writes the demo disc's music, short loops of our own made from
// sine voices, as Ogg Vorbis files. Each piece is four chords of a bar each:
// a soft pad of the triad, a plucked arpeggio swaying between the speakers
// and, in the level's pieces, a bass on the chord's root.
//
//   musicgen [menu|level|action|ambient|sting] OUTPUT.OGG
//
// menu (the default): the menus' calm loop; level: the act's idle music;
// action: the faster loop the act plays while enemies fight a player;
// ambient: an act's ambient sound, a pad alone swelling and fading on one
// note (B3, 247 Hz, no note of the level's music), like wind in gusts;
// sting: the end of a battle, a quick cadence (C, F, G, C) over 2.4
// seconds, played once.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/ogg/oggencode.h"

namespace
{
constexpr std::uint32_t RATE = 44100;
constexpr int BEATS_PER_CHORD = 4;

struct Piece
{
    const char* name;
    double beat;         // seconds
    int chords[4][3];    // MIDI notes of each bar's triad
    int arpeggioPerBeat; // arpeggio notes a beat
    double padGain;      // of each pad voice
    double arpeggioGain; // of a plucked note
    int bassPerBeat;     // 0: no bass
    double bassGain;
};

const Piece PIECES[] = {
    // Am, F, C, G at 100 beats a minute.
    {"menu", 0.6, {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}, 2, 0.09, 0.22, 0, 0.0},
    // Dm, Bb, F, C at 112 beats a minute, with a bass on each beat.
    {"level", 60.0 / 112, {{50, 53, 57}, {46, 50, 53}, {53, 57, 60}, {48, 52, 55}}, 2, 0.06, 0.2, 1, 0.3},
    // Em, C, G, D at 140 beats a minute, sixteenths over a driving bass.
    {"action", 60.0 / 140, {{52, 55, 59}, {48, 52, 55}, {55, 59, 62}, {50, 54, 57}}, 4, 0.05, 0.16, 2, 0.3},
    // B4 in each bar (its pad B3, an octave down), a bar every two seconds;
    // nothing plucked.
    {"ambient", 0.5, {{71, 71, 71}, {71, 71, 71}, {71, 71, 71}, {71, 71, 71}}, 0, 0.05, 0.0, 0, 0.0},
    // C, F, G, C at 400 beats a minute, up a fifth from the level's key.
    {"sting", 0.15, {{60, 64, 67}, {65, 69, 72}, {67, 71, 74}, {72, 76, 79}}, 2, 0.07, 0.25, 1, 0.3},
};

double midiHertz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A plucked note from frame `at`: a quick attack, an exponential decay and
// a 10 ms release, so that a note cut short does not click.
void pluck(std::vector<double>& left, std::vector<double>& right, std::uint32_t at, double seconds,
           double hertz, double gain, double decay, double pan)
{
    const auto length = static_cast<std::uint32_t>(seconds * RATE);
    for (std::uint32_t i = 0; i < length && at + i < left.size(); ++i)
    {
        const double t = static_cast<double>(i) / RATE;
        const double release = std::fmin(1.0, static_cast<double>(length - i) / (0.01 * RATE));
        const double v = gain * std::exp(-decay * t) * std::sin(2.0 * M_PI * hertz * t) *
                         std::fmin(1.0, t * 200.0) * release;
        left[at + i] += v * (1.0 - pan);
        right[at + i] += v * pan;
    }
}

std::vector<std::int16_t> render(const Piece& piece)
{
    const double chordSeconds = piece.beat * BEATS_PER_CHORD;
    const auto frames = static_cast<std::uint32_t>(4 * chordSeconds * RATE);
    std::vector<double> left(frames), right(frames);
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int c = 0; c < 4; ++c)
    {
        const int* chord = piece.chords[c];
        const auto start = static_cast<std::uint32_t>(c * chordSeconds * RATE);
        const auto length = static_cast<std::uint32_t>(chordSeconds * RATE);
        // The pad: the triad an octave down, fading in and out over the bar
        // so that the loop joins without a click.
        for (std::uint32_t i = 0; i < length; ++i)
        {
            const double t = static_cast<double>(i) / RATE;
            const double envelope = std::sin(M_PI * t / chordSeconds);
            double v = 0.0;
            for (int n = 0; n < 3; ++n)
                v += std::sin(2.0 * M_PI * midiHertz(chord[n] - 12) * t);
            left[start + i] += piece.padGain * envelope * v;
            right[start + i] += piece.padGain * envelope * v;
        }
        // The arpeggio, up and down the triad an octave up.
        const int steps = piece.arpeggioPerBeat * BEATS_PER_CHORD;
        const double step = piece.beat / std::fmax(1, piece.arpeggioPerBeat);
        for (int s = 0; s < steps; ++s)
            pluck(left, right, start + static_cast<std::uint32_t>(s * step * RATE), piece.beat,
                  midiHertz(chord[pattern[s % 8]] + 12), piece.arpeggioGain, 5.0,
                  0.5 + 0.35 * std::sin(s * M_PI / 4));
        // The bass: the root two octaves down, alternating with its fifth.
        if (piece.bassPerBeat > 0)
        {
            const double bassStep = piece.beat / piece.bassPerBeat;
            for (int s = 0; s < piece.bassPerBeat * BEATS_PER_CHORD; ++s)
                pluck(left, right, start + static_cast<std::uint32_t>(s * bassStep * RATE), bassStep,
                      midiHertz(chord[0] - 24 + (s % 4 == 3 ? 7 : 0)), piece.bassGain, 8.0, 0.5);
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
    return samples;
}
} // namespace

int main(int argc, char** argv)
{
    const Piece* piece = &PIECES[0];
    if (argc == 3)
    {
        piece = nullptr;
        for (const Piece& p : PIECES)
            if (std::strcmp(p.name, argv[1]) == 0)
                piece = &p;
    }
    if (!piece || argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: musicgen [menu|level|action|ambient|sting] OUTPUT.OGG\n");
        return 2;
    }
    const char* output = argv[argc - 1];
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!oggencode::encode(render(*piece), 2, RATE, 0.3f, bytes, error))
    {
        std::fprintf(stderr, "musicgen: %s\n", error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(output, "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0)
    {
        std::fprintf(stderr, "musicgen: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
