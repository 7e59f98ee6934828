#pragma once
// The bank builder: sound banks (.XSB, version 11) and wave banks (.XWB,
// version 3) from a description, with a small DSP-ADPCM encoder for the
// waves. The descriptions come from a text file (bankpack) or are filled in
// directly by tests.
//
// The encoder fits the eight predictor pairs of a wave to its sound and
// chooses, per frame of fourteen samples, the pair and scale that code it
// closest.
//
// Limitations:
// [ ] more than about 26 dB of signal to noise for broadband, noise-like sounds: four
//     bits a sample
// [ ] waves read from sound files: waves are tones, constant levels or silence
// [ ] bodies of pitch and volume events: they are written zero
#include <cstdint>
#include <string>
#include <vector>

namespace bankbuild
{

// Variation type codes as the sound bank stores them.
constexpr std::uint8_t VARIATION_ORDERED = 0x20;
constexpr std::uint8_t VARIATION_RANDOM = 0x80;
constexpr std::uint8_t VARIATION_NO_REPEAT = 0x00;

struct TableEntry
{
    std::uint32_t index = 0; // sound index (cues) or wave index (tracks)
    std::uint16_t bank = 0;  // tracks: index into the wave-bank names
    std::uint16_t lower = 0; // weight = (upper - lower) / 100 percent
    std::uint16_t upper = 10000;
};

struct Table
{
    std::uint8_t type = VARIATION_ORDERED;
    std::vector<TableEntry> entries;
};

struct Cue
{
    std::string name;
    // A sound index, or -1 for a variation table (none when the table is
    // absent: the cue then has no sounds).
    std::int32_t sound = -1;
    bool hasTable = false;
    Table table;
};

enum EventType : std::uint8_t
{
    EVENT_PLAY = 0,
    EVENT_PLAY_COMPLEX = 1,
    EVENT_STOP = 3,
    EVENT_PITCH = 4,
    EVENT_VOLUME = 5,
    EVENT_LOOP_START = 12,
    EVENT_MARKER = 15,
};

struct Event
{
    std::uint8_t type = EVENT_PLAY;
    std::uint32_t timeMs = 0;
    // Play events: one wave, or a table when fromTable is set.
    bool fromTable = false;
    std::uint16_t wave = 0;
    std::uint16_t bank = 0;
    Table table;
    std::uint16_t loopCount = 0; // play: 0xFFFF endless; loop start: the count
    // Complex play.
    std::int16_t pitchLow = 0, pitchHigh = 0;   // 1/4096 octave
    std::int16_t volumeLow = 0, volumeHigh = 0; // 1/100 dB
    std::uint16_t startVariationMs = 0;
    // Any other type: its body bytes as given.
    std::vector<std::uint8_t> rawBody;
};

struct Track
{
    std::vector<Event> events;
};

enum SoundKind
{
    SOUND_SIMPLE, // one wave
    SOUND_TABLE,  // one track from a variation table
    SOUND_TRACKS, // tracks of events
};

struct Sound
{
    SoundKind kind = SOUND_SIMPLE;
    std::uint16_t wave = 0, bank = 0; // simple
    Table table;                      // table
    std::vector<Track> tracks;        // tracks
    std::uint16_t volume = 0;         // -0.16 dB steps, 0..511
    std::int16_t pitch = 0;           // 1/4096 octave
    std::int32_t block3d = -1;        // index of a 3-D block, -1 none
};

struct Block3d
{
    float minimum = 1.0f, maximum = 500.0f, scale = 0.2f, rolloff = 0.1f;
    std::uint8_t mode = 0; // 2: non-positional
};

struct SoundBank
{
    std::string name;
    std::vector<std::string> waveBanks;
    std::vector<Cue> cues;
    std::vector<Sound> sounds;
    std::vector<Block3d> blocks3d;
};

enum WaveFormat
{
    WAVE_ADPCM,
    WAVE_PCM16,
    WAVE_PCM8,
};

struct Wave
{
    WaveFormat format = WAVE_ADPCM;
    std::uint32_t rate = 32000;
    std::uint32_t channels = 1;
    std::vector<std::int16_t> samples;
    bool loop = false;
    std::uint32_t loopStart = 0;  // samples
    std::uint32_t loopLength = 0; // samples; 0 with loop: to the end
};

struct WaveBank
{
    std::string name;
    std::vector<Wave> waves;
};

// Sample makers.
std::vector<std::int16_t> tone(double hertz, double amplitude, std::uint32_t rate, std::uint32_t count);
std::vector<std::int16_t> level(std::int16_t value, std::uint32_t count);

// A DSP-ADPCM block: the 96-byte big-endian header, then the frames.
std::vector<std::uint8_t> encodeAdpcm(const std::vector<std::int16_t>& samples, std::uint32_t rate, bool loop,
                                      std::uint32_t loopStart);

std::vector<std::uint8_t> writeSoundBank(const SoundBank& bank);
std::vector<std::uint8_t> writeWaveBank(const WaveBank& bank);

// The text description (see bankpack.cpp): a sound bank or a wave bank by
// its first word. False with the line and the reason in error.
bool buildFromText(const std::string& text, std::vector<std::uint8_t>& out, std::string& error);

} // namespace bankbuild
