// Sound banks and wave banks parsed from builder-made files: what each kind
// of cue, sound and track becomes, the wave formats, and the files refused.
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/SoundSystem/kSoundSystem_TestSupport.h"

namespace
{
using namespace bankbuild;
using soundtest::getLe32;
using soundtest::putLe16;
using soundtest::putLe32;

// The bounds are in hundredths of a percent, and an entry's weight is the width between them: 2500
// to 7500 is 5000, or 50 percent. Where the range begins does not affect the weight.
TableEntry entry(std::uint32_t index, std::uint16_t bank, std::uint16_t lower, std::uint16_t upper)
{
    TableEntry e;
    e.index = index;
    e.bank = bank;
    e.lower = lower;
    e.upper = upper;
    return e;
}

// Times are in milliseconds, and bank is an index into the sound bank's list of wave-bank names. A
// loop count of 0xFFFF means endless.
Event play(std::uint32_t ms, std::uint16_t wave, std::uint16_t bank, std::uint16_t loops)
{
    Event e;
    e.type = EVENT_PLAY;
    e.timeMs = ms;
    e.wave = wave;
    e.bank = bank;
    e.loopCount = loops;
    return e;
}

// For events that need no wave. The loop count matters for a loop start and is left at 0 by the
// other callers.
Event simpleEvent(std::uint8_t type, std::uint32_t ms, std::uint16_t loops = 0)
{
    Event e;
    e.type = type;
    e.timeMs = ms;
    e.loopCount = loops;
    return e;
}

// A bank with every kind of cue, sound and track.
SoundBank fullBank()
{
    SoundBank b;
    b.name = "FX";
    // The order matters: a bank index of 0 means WAVES and 1 means MUSIC in every sound, table and
    // event below.
    b.waveBanks = {"WAVES", "MUSIC"};
    // The last number of a block is its mode; mode 2 in block 1 makes a sound non-positional,
    // while block 0 stays positional.
    b.blocks3d = {{2.0f, 100.0f, 0.5f, 0.2f, 0}, {1.0f, 500.0f, 0.2f, 0.1f, 2}};

    Cue simple;
    simple.name = "SIMPLE";
    // This cue has no table and names its sound directly. It points at sound 2, so a wrong default
    // of 0 would be noticed.
    simple.sound = 2;
    Cue varied;
    varied.name = "VARIED";
    varied.hasTable = true;
    varied.table.type = VARIATION_RANDOM;
    // The two ranges overlap between 2500 and 5000. Each is 5000 wide, so both weights are 50.
    varied.table.entries = {entry(0, 0, 2500, 7500), entry(1, 0, 0, 5000)};
    // Has neither a sound nor a table; it must still be found by name and simply offer nothing to
    // play.
    Cue empty;
    empty.name = "EMPTY";
    Cue odd = varied;
    odd.name = "CODE40";
    // A type code outside the named ones, which the parser reads as random.
    odd.table.type = 0x40;
    Cue ordered = varied;
    ordered.name = "ORDERED";
    ordered.table.type = VARIATION_ORDERED;
    Cue noRepeat = varied;
    noRepeat.name = "NOREPEAT";
    noRepeat.table.type = VARIATION_NO_REPEAT;
    b.cues = {simple, varied, empty, odd, ordered, noRepeat};

    Sound s0;
    s0.kind = SOUND_SIMPLE;
    s0.wave = 3;
    s0.bank = 1;
    // The steps are 0.16 dB of attenuation, so 511 becomes -81.76 dB.
    s0.volume = 511;
    // Pitch is in 1/4096 octave: 4096 is one octave up, a factor of 2, and the -4096 of the next
    // sound a factor of 0.5.
    s0.pitch = 4096;
    s0.block3d = 1;
    Sound s1;
    s1.kind = SOUND_TABLE;
    s1.table.type = VARIATION_ORDERED;
    // The entries point into different wave banks, and their widths of 5000 and 10000 give weights
    // of 50 and 100: weights need not add up to 100.
    s1.table.entries = {entry(0, 0, 2500, 7500), entry(1, 1, 0, 10000)};
    s1.pitch = -4096;
    Sound s2;
    s2.kind = SOUND_TRACKS;
    s2.block3d = 0;
    Track replayed;
    // The play event has a loop count of 0 itself. The repeat comes from the loop start before it,
    // whose count of 2 must survive the play event.
    replayed.events = {simpleEvent(EVENT_LOOP_START, 0, 2), play(500, 2, 0, 0),
                       simpleEvent(EVENT_STOP, 1500)};
    Track complex;
    // Starts as a plain endless play and is then turned into the complex form, which adds a wave
    // table and ranges for pitch, volume and start time.
    Event c = play(250, 0, 0, 0xFFFF);
    c.type = EVENT_PLAY_COMPLEX;
    c.fromTable = true;
    c.table.type = VARIATION_NO_REPEAT;
    c.table.entries = {entry(4, 1, 0, 3000), entry(5, 0, 3000, 10000)};
    c.pitchLow = -4096;
    c.pitchHigh = 4096;
    // Volume ranges are in hundredths of a decibel, so -600 to -100 is -6 to -1 dB, and the 120 ms
    // below become 0.12 s.
    c.volumeLow = -600;
    c.volumeHigh = -100;
    c.startVariationMs = 120;
    complex.events = {c};
    Track finite;
    // The play event asks for three loops, which the parser does not turn into a repeat. The three
    // events after it have later times, so a start time taken from them by mistake would show.
    finite.events = {play(0, 1, 1, 3), simpleEvent(EVENT_MARKER, 10), simpleEvent(EVENT_PITCH, 20),
                     simpleEvent(EVENT_VOLUME, 30)};
    s2.tracks = {replayed, complex, finite};
    // Keeps wave 3 of bank 1 from s0, so the test can tell that the record was read as a simple
    // sound.
    Sound s3 = s0; // both simple and table flags (patched in below)
    s3.block3d = -1;
    s3.volume = 0;
    s3.pitch = 0;
    b.sounds = {s0, s1, s2, s3};
    return b;
}

std::vector<std::uint8_t> fullBankBytes()
{
    SoundBank desc = fullBank();
    std::vector<std::uint8_t> bytes = writeSoundBank(desc);
    // The cue records follow the 56-byte header and the sound records follow them, 20 bytes each.
    // With six cues, sound 3 starts at 56 + 120 + 60 = 236, and its flags are in byte 247.
    const std::size_t record3 = 56 + 20 * desc.cues.size() + 20 * 3;
    // Adds the table flag to the simple flag already set. The byte is changed in the finished file
    // because a sound description has just one kind.
    bytes[record3 + 11] |= 0x10;
    return bytes;
}

// Takes the common base pointer, to which both bank types convert, so one deleter serves the two
// unique_ptr types below.
struct Deleter
{
    void operator()(kSoundBankFile* bank) const { delete bank; }
};
using SoundBankPtr = std::unique_ptr<kSoundBank, Deleter>;
using WaveBankPtr = std::unique_ptr<kWaveBank, Deleter>;

TEST(SoundBank, CuesBecomeCandidatesOfTheirOwnBank)
{
    SoundBankPtr bank(soundtest::parsedSoundBank(fullBankBytes()));
    EXPECT_STREQ(bank->getName().str(), "FX");
    ASSERT_EQ(bank->getCueCount(), 6u);

    kSoundCue* simple = bank->getCue(kToken("SIMPLE"));
    ASSERT_NE(simple, nullptr);
    ASSERT_EQ(simple->getCount(), 1u);
    EXPECT_EQ(simple->getSound(0).index, 2u);
    // A cue's candidates carry the stored name of the bank they were read from, so the sound can
    // be looked up later by name and index.
    EXPECT_STREQ(simple->getSound(0).bank.str(), "FX");
    EXPECT_FLOAT_EQ(simple->getWeight(0), 100.0f);
    // With a single candidate the kind of choice makes no difference; a cue without a table is
    // given the ordered kind and the full weight of 100.
    EXPECT_EQ(simple->getVariationType(), kSoundVariation::ORDERED);

    kSoundCue* varied = bank->getCue(kToken("VARIED"));
    ASSERT_NE(varied, nullptr);
    ASSERT_EQ(varied->getCount(), 2u);
    EXPECT_EQ(varied->getSound(1).index, 1u);
    EXPECT_FLOAT_EQ(varied->getWeight(0), 50.0f) << "bounds 2500 and 7500";
    EXPECT_FLOAT_EQ(varied->getWeight(1), 50.0f);

    // The four cues share one table and differ by its type code alone. CODE40 shows that an
    // unnamed code falls back to random and does not refuse the bank.
    struct
    {
        const char* cue;
        std::int32_t type;
    } types[] = {{"VARIED", kSoundVariation::RANDOM},
                 {"CODE40", kSoundVariation::RANDOM},
                 {"ORDERED", kSoundVariation::ORDERED},
                 {"NOREPEAT", kSoundVariation::RANDOM_NO_REPEAT}};
    for (const auto& t : types)
        EXPECT_EQ(bank->getCue(kToken(t.cue))->getVariationType(), t.type) << t.cue;

    kSoundCue* empty = bank->getCue(kToken("EMPTY"));
    ASSERT_NE(empty, nullptr) << "a cue without a table exists";
    EXPECT_EQ(empty->getCount(), 0u);
    // Choosing from zero candidates must give null, so callers have to test the result even for a
    // cue that was found.
    EXPECT_EQ(empty->getVariedSound(), nullptr);
    EXPECT_EQ(bank->getCue(kToken("MISSING")), nullptr);
}

TEST(SoundBank, SimpleAndTableSoundsHaveOneTrack)
{
    SoundBankPtr bank(soundtest::parsedSoundBank(fullBankBytes()));
    ASSERT_EQ(bank->getSoundCount(), 4u);
    // The sum follows the sounds in order: one track each for the simple and the table sound,
    // three for the sound made of tracks, and one for the sound with both flags.
    ASSERT_EQ(bank->getTrackCount(), 1u + 1u + 3u + 1u);

    kSoundEffect* s0 = bank->getSound(0);
    // 511 steps of 0.16 dB give -81.76. The tolerance allows for the rounding of a float of this
    // size.
    EXPECT_NEAR(s0->volume, -81.76f, 1e-4f);
    EXPECT_FLOAT_EQ(s0->pitch, 2.0f);
    ASSERT_NE(s0->parameters, nullptr);
    EXPECT_TRUE(s0->parameters->nonPositional) << "block 1 has mode 2";
    EXPECT_FLOAT_EQ(s0->parameters->minimumDistance, 1.0f);
    ASSERT_EQ(s0->tracks.getCount(), 1);
    const kSoundTrack& simple = *s0->tracks[0];
    ASSERT_EQ(simple.getCount(), 1u);
    EXPECT_EQ(simple.getWave(0).index, 3u);
    // The bank index 1 has been replaced by the name at that position in the list of wave banks.
    EXPECT_STREQ(simple.getWave(0).bank.str(), "MUSIC");
    EXPECT_FLOAT_EQ(simple.getWeight(0), 100.0f);
    EXPECT_EQ(simple.loopMode, kSoundTrack::PLAY_ONCE);
    EXPECT_FLOAT_EQ(simple.startTime, 0.0f);
    // A negative stop time means that no stop was set. Zero could not serve for this, as it is a
    // valid time.
    EXPECT_LT(simple.stopTime, 0.0f);

    kSoundEffect* s1 = bank->getSound(1);
    EXPECT_FLOAT_EQ(s1->volume, 0.0f);
    EXPECT_FLOAT_EQ(s1->pitch, 0.5f);
    // The address is compared, not the contents: a sound without a 3-D block points at the one
    // shared default set, so changing that set changes it for all such sounds.
    EXPECT_EQ(s1->parameters, &kSoundBank::s_default3dParameters);
    EXPECT_FLOAT_EQ(s1->parameters->maximumDistance, 500.0f);
    ASSERT_EQ(s1->tracks.getCount(), 1);
    const kSoundTrack& table = *s1->tracks[0];
    EXPECT_EQ(table.getVariationType(), kSoundVariation::ORDERED);
    ASSERT_EQ(table.getCount(), 2u);
    EXPECT_STREQ(table.getWave(0).bank.str(), "WAVES");
    EXPECT_STREQ(table.getWave(1).bank.str(), "MUSIC");
    EXPECT_FLOAT_EQ(table.getWeight(0), 50.0f);

    kSoundEffect* both = bank->getSound(3);
    ASSERT_EQ(both->tracks.getCount(), 1);
    EXPECT_EQ(both->tracks[0]->getCount(), 1u) << "flags 0x08 and 0x10: read as a simple sound";
    EXPECT_EQ(both->tracks[0]->getWave(0).index, 3u);
    // With four sounds the highest index is 3, and the first one past it gives null.
    EXPECT_EQ(bank->getSound(4), nullptr);
}

TEST(SoundBank, EventTracksTakeTheirTimesLoopsAndVariations)
{
    SoundBankPtr bank(soundtest::parsedSoundBank(fullBankBytes()));
    kSoundEffect* s2 = bank->getSound(2);
    ASSERT_EQ(s2->tracks.getCount(), 3);
    EXPECT_FLOAT_EQ(s2->parameters->minimumDistance, 2.0f);
    EXPECT_FLOAT_EQ(s2->parameters->distanceScale, 0.5f);
    EXPECT_FALSE(s2->parameters->nonPositional);

    const kSoundTrack& replayed = *s2->tracks[0];
    EXPECT_EQ(replayed.loopMode, kSoundTrack::REPLAY_TRACK) << "a play after a loop start keeps mode 2";
    // This is the count from the loop start event; taking it from the play event would give 0.
    EXPECT_EQ(replayed.loopCount, 2);
    // Milliseconds in the file become seconds in the track: 500 and 1500 turn into 0.5 and 1.5.
    EXPECT_FLOAT_EQ(replayed.startTime, 0.5f);
    EXPECT_FLOAT_EQ(replayed.stopTime, 1.5f);
    ASSERT_EQ(replayed.getCount(), 1u);
    EXPECT_EQ(replayed.getWave(0).index, 2u);

    const kSoundTrack& complex = *s2->tracks[1];
    EXPECT_EQ(complex.loopMode, kSoundTrack::LOOP_WAVE) << "loop count 0xFFFF";
    // The endless marker 0xFFFF becomes -1, so it cannot be mistaken for 65535 repeats.
    EXPECT_EQ(complex.loopCount, -1);
    EXPECT_FLOAT_EQ(complex.startTime, 0.25f);
    EXPECT_EQ(complex.getVariationType(), kSoundVariation::RANDOM_NO_REPEAT);
    // The two table entries are the candidates; the wave 0 given in the play event itself is not
    // added as a third.
    ASSERT_EQ(complex.getCount(), 2u);
    EXPECT_EQ(complex.getWave(1).index, 5u);
    // The widths are 3000 - 0 and 10000 - 3000, which give 30 and 70.
    EXPECT_FLOAT_EQ(complex.getWeight(0), 30.0f);
    EXPECT_FLOAT_EQ(complex.getWeight(1), 70.0f);
    // The range of -4096 to 4096 is one octave down to one octave up, stored as the factors 0.5
    // and 2.
    EXPECT_FLOAT_EQ(complex.pitchVariationLow, 0.5f);
    EXPECT_FLOAT_EQ(complex.pitchVariationHigh, 2.0f);
    EXPECT_FLOAT_EQ(complex.volumeVariationLow, -6.0f);
    EXPECT_FLOAT_EQ(complex.volumeVariationHigh, -1.0f);
    EXPECT_FLOAT_EQ(complex.startTimeVariation, 0.12f);

    const kSoundTrack& finite = *s2->tracks[2];
    EXPECT_EQ(finite.loopMode, kSoundTrack::PLAY_ONCE) << "a finite loop count plays once";
    EXPECT_FLOAT_EQ(finite.startTime, 0.0f) << "marker, pitch and volume events change nothing";
    EXPECT_LT(finite.stopTime, 0.0f);
    // A play without variation has a pitch factor of 1. Here 0 would not mean "unchanged", as it
    // does for a volume in decibels.
    EXPECT_FLOAT_EQ(finite.pitchVariationLow, 1.0f);
}

TEST(SoundBank, AnEmptyBankOfTheMinimumSizeLoads)
{
    SoundBank desc;
    desc.name = "NONE";
    const std::vector<std::uint8_t> bytes = writeSoundBank(desc);
    // Nothing but the header is written, so the bank's name must be stored within these 56 bytes.
    // One byte less is refused, as the damaged files below show.
    ASSERT_EQ(bytes.size(), 56u);
    SoundBankPtr bank(soundtest::parsedSoundBank(bytes));
    EXPECT_EQ(bank->getCueCount(), 0u);
    EXPECT_EQ(bank->getSoundCount(), 0u);
}

// A file that breaks a rule is refused as a whole, naming the offset at
// fault; a pointer that leads out of the file names its field's offset and
// its value.
TEST(SoundBank, DamagedFilesAreRefusedWithTheOffsetAtFault)
{
    // This description is used only to work out offsets; the bytes to be damaged are built anew
    // for each case.
    const SoundBank desc = fullBank();
    const std::size_t cues = 56;
    // With six cues the sounds begin at 56 + 120 = 176. So sounds + 20 is the first word of sound
    // 1, its table pointer, and sounds + 40 that of sound 2, its track properties.
    const std::size_t sounds = cues + 20 * desc.cues.size();
    // Read from an undamaged file, because the case for events past the end expects this offset in
    // its message.
    const std::uint32_t properties = getLe32(fullBankBytes(), sounds + 40);
    // Builds the start of the message for a pointer that leads out of the file. For the cue name
    // at cues + 4 it gives "offset 60: a cue name at 2147483647 (". It stops at the bracket so
    // that the test does not depend on the rest.
    const auto at = [](std::size_t field, const char* what, std::uint64_t value)
    { return "offset " + std::to_string(field) + ": " + what + " at " + std::to_string(value) + " ("; };
    using Edit = std::function<void(std::vector<std::uint8_t>&)>;
    // Each row changes one thing in an otherwise good file, so the refusal can be traced to that
    // rule. The error is a fragment, searched for within the full message.
    struct Case
    {
        const char* what;
        Edit edit;
        std::string error; // a part of the message
    } cases[] = {
        {"55 bytes", [](auto& b) { b.resize(55); }, "shorter than its 56-byte header"},
        {"length one more than the file",
         [](auto& b) { putLe32(b, 20, static_cast<std::uint32_t>(b.size() + 1)); }, "offset 20:"},
        {"file one byte longer than its length", [](auto& b) { b.push_back(0); }, "offset 20:"},
        {"version 10", [](auto& b) { putLe16(b, 4, 10); }, "version"},
        {"magic", [](auto& b) { b[0] = 'X'; }, "magic"},
        {"cue name past the end", [&](auto& b) { putLe32(b, cues + 4, 0x7FFFFFFF); },
         at(cues + 4, "a cue name", 0x7FFFFFFF)},
        {"cue name without its end",
         [&](auto& b)
         {
             // The pointer itself is valid, as it leads to the last byte of the file. That byte is
             // then made a letter, so the name runs to the end without a closing zero and the
             // parser must stop there.
             putLe32(b, cues + 4, static_cast<std::uint32_t>(b.size() - 1));
             b.back() = 'A';
         },
         "cue name has no end"},
        {"cue table past the end",
         [&](auto& b) { putLe32(b, cues + 20 + 8, static_cast<std::uint32_t>(b.size() - 2)); },
         at(cues + 20 + 8, "a variation table", fullBankBytes().size() - 2)},
        {"cue table counting too many entries", [&](auto& b) { b[getLe32(b, cues + 20 + 8)] = 255; },
         "variation table's entries"},
        {"more records than the file holds", [](auto& b) { putLe16(b, 30, 60000); }, "offset 56:"},
        {"wave-bank index past the names", [&](auto& b) { putLe16(b, sounds + 2, 40000); },
         "wave-bank index"},
        {"3-D index past the blocks", [&](auto& b) { putLe16(b, sounds + 12, 9999); }, "offset 16: the 3-D blocks at "},
        {"track properties past the end", [&](auto& b) { putLe32(b, sounds + 40, 0xFFFFFFF0u); },
         at(sounds + 40, "a sound's track properties", 0xFFFFFFF0u)},
        {"events past the end",
         [&](auto& b)
         {
             // The field at sounds + 40 is followed to the properties, and the damage is done
             // there, one pointer further in than in the case before.
             const std::uint32_t p = getLe32(b, sounds + 40);
             // The word holds the event offset in its upper 24 bits and another value, here 1, in
             // the low byte. So 0xFFFFFF01 is reported as an event at 0xFFFFFF and not as the
             // whole word.
             putLe32(b, p, 0xFFFFFF01u);
         },
         at(properties, "a track's first event", 0xFFFFFF)},
        {"track table past the end", [&](auto& b) { putLe32(b, sounds + 20, 0xFFFFFFFFu); },
         at(sounds + 20, "a variation table", 0xFFFFFFFFu)},
    };
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> bytes = fullBankBytes();
        c.edit(bytes);
        // The bank is made by hand and parseFile called directly, because the test needs the false
        // result and the error text of a bank that does not load.
        SoundBankPtr bank(new (*kMemorySystem::get().getDefaultHeap()) kSoundBank());
        EXPECT_FALSE(bank->parseFile(bytes.data(), bytes.size())) << c.what;
        EXPECT_NE(std::string(bank->getError().c_str()).find(c.error), std::string::npos)
            << c.what << ": " << bank->getError().c_str();
        // Cues may have been read before the damage was reached, so the parser has to drop them
        // again on failure.
        EXPECT_EQ(bank->getCueCount(), 0u) << c.what << ": nothing of a refused bank is kept";
    }
}

TEST(SoundBank, EventTypesOutsideTheKnownOnesRefuseTheBank)
{
    // The values lie between and beyond the types in use, up to the largest a byte can hold.
    for (std::uint8_t type : {2, 6, 7, 11, 13, 14, 16, 255})
    {
        SoundBank desc = fullBank();
        Event odd = simpleEvent(type, 0);
        // Added as the last event of the last track, after everything else in the tracks has been
        // found good; one unknown type still refuses the whole bank.
        desc.sounds[2].tracks[2].events.push_back(odd);
        const std::vector<std::uint8_t> bytes = writeSoundBank(desc);
        SoundBankPtr bank(new (*kMemorySystem::get().getDefaultHeap()) kSoundBank());
        EXPECT_FALSE(bank->parseFile(bytes.data(), bytes.size())) << "type " << int(type);
        EXPECT_NE(std::string(bank->getError().c_str()).find("unsupported track event type"),
                  std::string::npos);
    }
}

// Wave banks.

Wave wave(WaveFormat format, std::vector<std::int16_t> samples, std::uint32_t rate = 32000)
{
    // The samples are taken by value and moved on, so a temporary list is not copied a second
    // time.
    Wave w;
    w.format = format;
    w.rate = rate;
    w.samples = std::move(samples);
    return w;
}

// The waves are all alike; the callers care about how many there are, for counting wave ids and
// for damaging records. Each has 28 samples, which are two ADPCM frames of fourteen.
WaveBank waveBank(std::size_t count)
{
    WaveBank b;
    b.name = "WAVES";
    for (std::size_t i = 0; i < count; ++i)
        b.waves.push_back(wave(WAVE_ADPCM, level(1000, 28)));
    return b;
}

TEST(WaveBank, FormatWordsGiveTagChannelsRateAndSampleWidth)
{
    WaveBank desc = waveBank(2);
    std::vector<std::uint8_t> bytes = writeWaveBank(desc);
    // The word at offset 16 of the header gives the start of the wave records, which are 24 bytes
    // each. The format word is 4 bytes into a record.
    const std::uint32_t records = getLe32(bytes, 16);
    // From the low end the word holds two bits of tag, three bits of channels and then the rate,
    // with the top bit for the sample width. This one reads as ADPCM, one channel, 32000 Hz and 16
    // bits.
    putLe32(bytes, records + 4, 1u | 1u << 2 | 32000u << 5 | 0x80000000u);
    // Tag 0 is PCM, and with the top bit clear the samples are 8 bits wide. Two channels and
    // another rate show that each field is taken from its own bits.
    putLe32(bytes, records + 24 + 4, 0u | 2u << 2 | 44100u << 5);
    WaveBankPtr bank(soundtest::parsedWaveBank(bytes));
    EXPECT_STREQ(bank->getName().str(), "WAVES");
    ASSERT_EQ(bank->getWaveCount(), 2u);
    const kSoundWave* a = bank->getWave(0);
    EXPECT_EQ(a->adpcm, 1u);
    EXPECT_EQ(a->channels, 1u);
    EXPECT_EQ(a->sampleRate, 32000u);
    EXPECT_EQ(a->bitsPerSample, 16u);
    const kSoundWave* b = bank->getWave(1);
    EXPECT_EQ(b->adpcm, 0u);
    EXPECT_EQ(b->channels, 2u);
    EXPECT_EQ(b->sampleRate, 44100u);
    EXPECT_EQ(b->bitsPerSample, 8u);
    EXPECT_EQ(bank->getWave(2), nullptr);
}

TEST(WaveBank, SixteenBitPcmIsTurnedToTheVoicesOrderAndAdpcmIsKeptAsItIs)
{
    WaveBank desc;
    desc.name = "MIX";
    // The negative sample matters: -2 is FF FE with the high byte first, which shows that the
    // bytes are swapped without harming the sign.
    desc.waves = {wave(WAVE_PCM16, {1, 2, 3, -2}), wave(WAVE_ADPCM, tone(500, 8000, 32000, 100))};
    const std::vector<std::uint8_t> bytes = writeWaveBank(desc);
    WaveBankPtr bank(soundtest::parsedWaveBank(bytes));
    const kSoundWave* pcm = bank->getWave(0);
    // Four samples of two bytes each; turning the byte order does not change the length.
    ASSERT_EQ(pcm->dataLength, 8u);
    const std::uint8_t bigEndian[] = {0, 1, 0, 2, 0, 3, 0xFF, 0xFE};
    EXPECT_EQ(std::memcmp(pcm->data, bigEndian, 8), 0);

    const kSoundWave* adpcm = bank->getWave(1);
    const std::uint32_t records = getLe32(bytes, 16);
    // A wave's place is the sum of two values: the start of the data region, at offset 32 of the
    // header, and the wave's own offset within it, 8 bytes into its record.
    const std::uint32_t at = getLe32(bytes, 32) + getLe32(bytes, records + 24 + 8);
    ASSERT_EQ(adpcm->dataLength, getLe32(bytes, records + 24 + 12));
    // ADPCM data must match the file byte for byte. Swapping it like PCM would mix up its header
    // and its frames.
    EXPECT_EQ(std::memcmp(adpcm->data, bytes.data() + at, adpcm->dataLength), 0);
    EXPECT_NE(adpcm->data, bytes.data() + at) << "the bank keeps its own copy";
    EXPECT_TRUE(adpcm->isPlayable());
    // The time is the number of samples over the rate: 100 / 32000 is 3.125 ms.
    EXPECT_NEAR(adpcm->getTotalTime(), 100.0f / 32000.0f, 1e-7f);
}

// Waves the voices cannot play are kept but refused at play time.
TEST(WaveBank, ShortOrInconsistentWavesAreUnplayable)
{
    WaveBank desc;
    desc.name = "ODD";
    // All five begin as well-formed waves. Four are then spoiled, each in its own way, and the
    // 8-bit wave 3 is left alone to show that its neighbours do not affect it.
    desc.waves = {wave(WAVE_ADPCM, level(0, 28)), wave(WAVE_ADPCM, level(0, 28)),
                  wave(WAVE_PCM16, level(0, 8)), wave(WAVE_PCM8, level(0, 8)), wave(WAVE_PCM16, level(0, 8))};
    desc.waves[2].channels = 2;
    std::vector<std::uint8_t> bytes = writeWaveBank(desc);
    const std::uint32_t records = getLe32(bytes, 16);
    // The offset is in record 4, 8 bytes in. Adding 1 puts the start between the two bytes of a
    // sample.
    putLe32(bytes, records + 4 * 24 + 8, getLe32(bytes, records + 4 * 24 + 8) + 1); // odd: between samples
    // The length is cut as well, so that the moved wave still ends within its original 16 bytes;
    // otherwise the bank could be refused for data past the end. Six bytes are three whole
    // samples, which leaves the odd start as the reason.
    putLe32(bytes, records + 4 * 24 + 12, 6);
    // The wave is still inside the file, so the bank loads, but 50 bytes cannot hold the header
    // that every ADPCM wave starts with.
    putLe32(bytes, records + 12, 50); // data shorter than the 96-byte header
    const std::uint32_t second = getLe32(bytes, 32) + getLe32(bytes, records + 24 + 8);
    // The length in the record stays right, and it is the wave's own ADPCM header that no longer
    // agrees with it.
    bytes[second + 20] = 0x7F; // end address far past the data
    WaveBankPtr bank(soundtest::parsedWaveBank(bytes));
    EXPECT_FALSE(bank->getWave(0)->isPlayable());
    // The time of a wave without a full header is 0, not a number worked out from bytes beyond its
    // data.
    EXPECT_FLOAT_EQ(bank->getWave(0)->getTotalTime(), 0.0f);
    EXPECT_FALSE(bank->getWave(1)->isPlayable());
    EXPECT_FALSE(bank->getWave(2)->isPlayable()) << "a voice plays one channel";
    EXPECT_TRUE(bank->getWave(3)->isPlayable());
    // One byte per sample makes eight samples, and 8 / 32000 is 0.25 ms.
    EXPECT_NEAR(bank->getWave(3)->getTotalTime(), 8.0f / 32000.0f, 1e-8f);
    EXPECT_FALSE(bank->getWave(4)->isPlayable()) << "16-bit samples at an odd address";
}

TEST(WaveBank, DamagedFilesAreRefusedWithTheOffsetAtFault)
{
    using Edit = std::function<void(std::vector<std::uint8_t>&)>;
    // Every edit takes the file's bytes and finds its target through the header words, so the rows
    // hold even if the builder places the records elsewhere.
    struct Case
    {
        const char* what;
        Edit edit;
        const char* error;
    } cases[] = {
        {"39 bytes", [](auto& b) { b.resize(39); }, "shorter than its 40-byte header"},
        {"version 2", [](auto& b) { putLe32(b, 4, 2); }, "version"},
        {"magic", [](auto& b) { b[3] = 0; }, "magic"},
        {"no waves", [](auto& b) { putLe32(b, getLe32(b, 8) + 4, 0); }, "no waves"},
        {"bank data past the end", [](auto& b) { putLe32(b, 8, static_cast<std::uint32_t>(b.size() - 10)); },
         "offset 8:"},
        {"records past the end", [](auto& b) { putLe32(b, getLe32(b, 8) + 4, 0x10000000); }, "offset 16:"},
        {"wave data region past the end", [](auto& b) { putLe32(b, 32, 0xFFFFFF00u); }, "offset 32:"},
        {"wave data past the end", [](auto& b) { putLe32(b, getLe32(b, 16) + 8, 0x7FFFFFF0u); },
         "wave's data"},
        {"wave length past the end", [](auto& b) { putLe32(b, getLe32(b, 16) + 12, 0xFFFFFFFFu); },
         "wave's data"},
    };
    // Taken before the first case, to be compared after the last one. Ids are shared by all waves,
    // so a parser that kept some on failure would leave fewer for later banks.
    const std::uint32_t remaining = kSoundWave::getRemainingWaveIds();
    for (const Case& c : cases)
    {
        // A fresh file of three waves for each case, since the edits change the bytes in place.
        std::vector<std::uint8_t> bytes = writeWaveBank(waveBank(3));
        c.edit(bytes);
        WaveBankPtr bank(new (*kMemorySystem::get().getDefaultHeap()) kWaveBank());
        EXPECT_FALSE(bank->parseWavebank(bytes.data(), bytes.size())) << c.what;
        EXPECT_NE(std::string(bank->getError().c_str()).find(c.error), std::string::npos)
            << c.what << ": " << bank->getError().c_str();
        // A refused bank must offer no waves, even where the fault was in one record and the
        // others were good.
        EXPECT_EQ(bank->getWaveCount(), 0u);
    }
    EXPECT_EQ(kSoundWave::getRemainingWaveIds(), remaining) << "refused banks hold no wave ids";
}

TEST(WaveBank, ABankNeedsAWaveIdForEveryWave)
{
    const std::uint32_t remaining = kSoundWave::getRemainingWaveIds();
    // The test needs room to refuse a bank of thirty for want of ids, not because the pool was
    // smaller from the start.
    ASSERT_GE(remaining, 30u);
    std::vector<std::unique_ptr<kSoundWave>> held;
    // Each wave made here takes one id and keeps it for as long as it lives, so the loop stops
    // with exactly 24 ids free.
    while (kSoundWave::getRemainingWaveIds() > 24)
        held.push_back(std::make_unique<kSoundWave>());

    const std::vector<std::uint8_t> thirty = writeWaveBank(waveBank(30));
    WaveBankPtr refused(new (*kMemorySystem::get().getDefaultHeap()) kWaveBank());
    EXPECT_FALSE(refused->parseWavebank(thirty.data(), thirty.size()));
    EXPECT_NE(std::string(refused->getError().c_str()).find("wave ids"), std::string::npos);
    // Thirty waves do not fit into 24 ids. The count is unchanged while the refused bank still
    // exists, so it took none or gave back all it took.
    EXPECT_EQ(kSoundWave::getRemainingWaveIds(), 24u);

    // A bank that needs exactly what is left must load; the limit is more than 24, not 24 itself.
    WaveBankPtr loaded(soundtest::parsedWaveBank(writeWaveBank(waveBank(24))));
    EXPECT_EQ(kSoundWave::getRemainingWaveIds(), 0u);
    // The ids come back when their waves are destroyed, first the held ones and then those of the
    // bank. The refused bank still lives here, so reaching the full count also shows that it holds
    // none.
    held.clear();
    loaded.reset();
    EXPECT_EQ(kSoundWave::getRemainingWaveIds(), remaining);

    // A second round with ten waves checks that ids given back can be used again.
    WaveBankPtr ten(soundtest::parsedWaveBank(writeWaveBank(waveBank(10))));
    EXPECT_EQ(kSoundWave::getRemainingWaveIds(), remaining - 10);
    ten.reset();
    EXPECT_EQ(kSoundWave::getRemainingWaveIds(), remaining);
}

TEST(BankBuilder, TextDescriptionsMakeTheSameBanksAsTheirStructures)
{
    // The text covers a direct cue and a table cue, and one sound of each kind. Table entries are
    // index:weight for a cue and index:bank:weight for a sound, with the weight in percent and not
    // as a pair of bounds.
    const char* text = R"(# a small bank
soundbank FX
wavebanks WAVES MUSIC
block3d 2 100 0.5 0.2 0
cue SHOT 0
cue STEP table norepeat 1:60 2:40
sound simple 3 1 volume 10 pitch 4096 3d 0
sound table ordered 0:0:50 1:1:50
sound tracks
  track
  loopstart 0 2
  play 500 2 0
  stop 1500
)";
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(buildFromText(text, bytes, error)) << error;
    SoundBankPtr bank(soundtest::parsedSoundBank(bytes));
    ASSERT_EQ(bank->getCueCount(), 2u);
    kSoundCue* step = bank->getCue(kToken("STEP"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->getVariationType(), kSoundVariation::RANDOM_NO_REPEAT);
    // The 60 in the text becomes a range 6000 wide in the file and comes back as 60.
    EXPECT_FLOAT_EQ(step->getWeight(0), 60.0f);
    ASSERT_EQ(bank->getSoundCount(), 3u);
    // Ten steps of 0.16 dB are -1.6 dB.
    EXPECT_NEAR(bank->getSound(0)->volume, -1.6f, 1e-5f);
    EXPECT_FLOAT_EQ(bank->getSound(0)->parameters->minimumDistance, 2.0f);
    const kSoundTrack& track = *bank->getSound(2)->tracks[0];
    // The loopstart line alone makes the track repeat; its play line ends in a loop count of 0.
    EXPECT_EQ(track.loopMode, kSoundTrack::REPLAY_TRACK);
    EXPECT_FLOAT_EQ(track.stopTime, 1.5f);

    // The cue on the second line lacks its name and sound. Lines are counted from 1 in the
    // message.
    EXPECT_FALSE(buildFromText("soundbank FX\ncue\n", bytes, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    // The same call builds a wave bank, since the first line says which kind the text describes.
    // The bytes and the error of the earlier calls are reused, so a good build must replace the
    // old contents.
    EXPECT_TRUE(buildFromText(
        "wavebank W\nwave pcm16 32000 level 100 8\nwave adpcm 22050 tone 440 9000 200 loop 14\n", bytes,
        error))
        << error;
    WaveBankPtr waves(soundtest::parsedWaveBank(bytes));
    EXPECT_EQ(waves->getWaveCount(), 2u);
    EXPECT_EQ(waves->getWave(1)->sampleRate, 22050u);
    // The loop start is given in samples, here 14, which is the length of one ADPCM frame.
    EXPECT_EQ(waves->getWave(1)->loopStart, 14u);
}

// A play event's "vary" makes it a complex play with pitch ranges in 1/4096
// octave, volume ranges in 1/100 dB and a start spread in milliseconds;
// pitch and volume events are written and change nothing.
TEST(BankBuilder, TextPlaysVaryAndPitchAndVolumeEventsAreWritten)
{
    // The five numbers after vary are the low and high pitch, the low and high volume and the
    // start spread. The second track puts the same list after a table, so both forms of play are
    // covered.
    const char* text = R"(soundbank FX
wavebanks WAVES
cue A 0
sound tracks
  track
  play 250 1 0 loop -1 vary -4096 4096 -600 -100 120
  pitch 300
  volume 400
  track
  playtable 0 random 0:0:30 5:0:70 vary 0 0 -50 0 0
)";
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(buildFromText(text, bytes, error)) << error;
    SoundBankPtr bank(soundtest::parsedSoundBank(bytes));
    ASSERT_EQ(bank->getSoundCount(), 1u);
    ASSERT_EQ(bank->getSound(0)->tracks.getCount(), 2);
    const kSoundTrack& varied = *bank->getSound(0)->tracks[0];
    // The text writes -1 for an endless loop, which must reach the track as the file's endless
    // count does.
    EXPECT_EQ(varied.loopMode, kSoundTrack::LOOP_WAVE);
    EXPECT_FLOAT_EQ(varied.startTime, 0.25f) << "the pitch and volume events after it change nothing";
    EXPECT_FLOAT_EQ(varied.pitchVariationLow, 0.5f);
    EXPECT_FLOAT_EQ(varied.pitchVariationHigh, 2.0f);
    EXPECT_FLOAT_EQ(varied.volumeVariationLow, -6.0f);
    EXPECT_FLOAT_EQ(varied.volumeVariationHigh, -1.0f);
    EXPECT_FLOAT_EQ(varied.startTimeVariation, 0.12f);
    const kSoundTrack& table = *bank->getSound(0)->tracks[1];
    ASSERT_EQ(table.getCount(), 2u);
    EXPECT_EQ(table.getWave(1).index, 5u);
    // Here -50 hundredths are -0.5 dB. The other four numbers are 0, so a value read from the
    // wrong place would give 0.
    EXPECT_FLOAT_EQ(table.volumeVariationLow, -0.5f);

    // Two of the five numbers are present. The line is refused instead of the missing ones being
    // taken as 0.
    const char* shortVary = "soundbank FX\nwavebanks W\nsound tracks\n track\n play 0 0 0 vary 1 2\n";
    EXPECT_FALSE(buildFromText(shortVary, bytes, error)) << "a vary needs all five numbers";
}

} // namespace
