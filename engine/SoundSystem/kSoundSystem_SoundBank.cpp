/*
 * Turns the image of a sound-bank file into cues, sounds, tracks and 3-D parameters that point at
 * one another, and looks cues and sounds up afterwards. parseFile checks the header and that the
 * fixed-size records fit, then parseCues advances the offset to where parseSounds starts. Both
 * hand variation tables to parseVariationTable, and parseSounds passes event lists to
 * parseSoundTrackEvents. A Reader holds the image, its size and two table offsets, and its checks
 * report a failure with the offset. Arrays get their final size before pointers to their elements
 * are taken.
 */
#include "engine/SoundSystem/kSoundSystem_SoundBank.h"

#include <cmath>

#include "engine/External/kExternal_System.h"
#include "engine/SoundSystem/kSoundSystem_Bytes.h"

using kSoundBytes::le16;
using kSoundBytes::le32;

// Shared by the sounds whose record lacks SOUND_HAS_3D, so that a parsed sound has parameters to
// point at either way.
const k3dParameters kSoundBank::s_default3dParameters;

namespace
{
// Sound record flags.
constexpr unsigned char SOUND_HAS_3D = 0x01;
// The record itself holds the wave and its bank index. This flag is tested first, so it wins when
// SOUND_VARIED_TRACK is set too.
constexpr unsigned char SOUND_SIMPLE = 0x08;
// The record starts with the offset of a variation table that feeds a single track.
constexpr unsigned char SOUND_VARIED_TRACK = 0x10;
// Play-event flag: the wave comes from a variation table.
constexpr unsigned char PLAY_FROM_TABLE = 0x04;
constexpr std::uint16_t ENDLESS = 0xFFFF;
constexpr std::uint32_t VARIATION_HEADER_SIZE = 4;
constexpr std::uint32_t VARIATION_ENTRY_SIZE = 8;
// Cue names longer than this are refused rather than cut.
constexpr std::uint32_t MAX_CUE_NAME = 255;

// The scale makes 4096 units one octave: 4096 * 0.0029296875 is 12, divided by 12 is 1, and exp2
// gives 2. An input of 0 gives 1 and -4096 gives 0.5.
float pitchRatio(std::int16_t fortyNinetySixths)
{
    return std::exp2(static_cast<float>(fortyNinetySixths) * 0.0029296875f / 12.0f);
}
} // namespace

// Bounded reads of one file image; every failure names its offset.
struct kSoundBank::Reader
{
    kSoundBank& bank;
    const unsigned char* data;
    unsigned long size;
    // This and table3d stay 0 until parseFile has checked the header, so bankName must not be
    // called before then.
    std::uint32_t nameTable;
    std::uint32_t table3d;

    // Offset and length are 64-bit so that a large count times a record size does not wrap before
    // it is compared with the file size.
    bool need(std::uint64_t offset, std::uint64_t length, const char* what)
    {
        if (kSoundBytes::within(offset, length, size))
            return true;
        char cause[128];
        kSystem::snprintf(cause, sizeof cause, "%s (%llu bytes) runs past the end of the file (%lu bytes)",
                          what, static_cast<unsigned long long>(length), size);
        return bank.reject(static_cast<unsigned long>(offset), cause);
    }

    // What the pointer field at field points at: its value and the field's
    // own offset both named when it lies past the end.
    bool pointed(std::uint64_t field, std::uint64_t value, std::uint64_t length, const char* what)
    {
        if (kSoundBytes::within(value, length, size))
            return true;
        char cause[160];
        kSystem::snprintf(cause, sizeof cause,
                          "%s at %llu (%llu bytes), the field's value, runs past the end of the file (%lu bytes)",
                          what, static_cast<unsigned long long>(value), static_cast<unsigned long long>(length),
                          size);
        return bank.reject(static_cast<unsigned long>(field), cause);
    }

    // A NUL-terminated name of at most limit characters; a field of exactly
    // limit bytes may fill it without a NUL.
    bool name(std::uint32_t offset, std::uint32_t limit, bool fixedField, kToken& out, const char* what)
    {
        // A limit passed in must not exceed MAX_CUE_NAME, since the buffer holds that many
        // characters and a NUL.
        char text[MAX_CUE_NAME + 1];
        std::uint32_t n = 0;
        for (;; ++n)
        {
            // Tested before the bounds check, so a full field that ends exactly at the end of the
            // file is accepted.
            if (fixedField && n == limit)
                break;
            if (offset + static_cast<std::uint64_t>(n) >= size)
            {
                char cause[96];
                kSystem::snprintf(cause, sizeof cause, "%s has no end before the end of the file", what);
                return bank.reject(offset, cause);
            }
            const char c = static_cast<char>(data[offset + n]);
            if (c == '\0')
                break;
            // Reached only when the character is not a NUL: a name of exactly limit characters
            // passes because its NUL was seen just above.
            if (n == limit)
            {
                char cause[96];
                kSystem::snprintf(cause, sizeof cause, "%s is longer than %u characters", what, limit);
                return bank.reject(offset, cause);
            }
            text[n] = c;
        }
        text[n] = '\0';
        out = kToken(text);
        return true;
    }

    // Entry i of the bank-name table: the name of a wave bank.
    bool bankName(std::uint32_t index, std::uint32_t at, kToken& out)
    {
        const std::uint64_t offset = nameTable + static_cast<std::uint64_t>(index) * NAME_ENTRY_SIZE;
        if (!kSoundBytes::within(offset, NAME_ENTRY_SIZE, size))
            return bank.reject(at, "wave-bank index past the bank-name table's end");
        // The cast loses nothing: parseFile has matched the file size against a 32-bit header
        // field, and the offset lies within that size.
        return name(static_cast<std::uint32_t>(offset), NAME_ENTRY_SIZE, true, out, "wave-bank name");
    }
};

kSoundBank::~kSoundBank()
{
    deload();
    clear();
}

void kSoundBank::clear()
{
    // Holders of pointers go before what they point at: the map refers to m_cues, and the sounds
    // refer to m_tracks and m_3dParameters.
    m_cueMap.clear();
    m_cues.clear();
    m_sounds.clear();
    m_tracks.clear();
    m_3dParameters.clear();
}

std::int32_t kSoundBank::convertVariationType(unsigned char code)
{
    switch (code)
    {
    case 0x20:
        return kSoundVariation::ORDERED;
    case 0x00:
        return kSoundVariation::RANDOM_NO_REPEAT;
    // An unknown code falls back to plain random choice and does not fail the bank.
    default:
        return kSoundVariation::RANDOM;
    }
}

kSoundCue* kSoundBank::getCue(const kToken& name) const
{
    const auto* found = m_cueMap.find(name);
    return found == m_cueMap.end() ? nullptr : found->data();
}

kSoundEffect* kSoundBank::getSound(std::uint32_t index)
{
    return index < getSoundCount() ? &m_sounds[static_cast<std::int32_t>(index)] : nullptr;
}

bool kSoundBank::parseFile(const unsigned char* data, unsigned long size)
{
    // Drops the tables of an earlier parse, so a failure in the header checks leaves no old cues
    // behind.
    clear();
    Reader in{*this, data, size, 0, 0};
    // The fixed header offsets below are read without further checks, so this test must come
    // first.
    if (size < HEADER_SIZE)
        return reject(size, "the file is shorter than its 56-byte header");
    if (le32(data) != MAGIC)
        return reject(0, "not a sound bank (wrong magic)");
    if (le16(data + 4) != VERSION)
        return reject(4, "unsupported sound-bank version (11 expected)");
    if (le32(data + 20) != size)
        return reject(20, "the length in the header is not the file's size");
    in.nameTable = le32(data + 8);
    in.table3d = le32(data + 16);
    if (!in.name(40, NAME_ENTRY_SIZE, true, m_name, "bank name"))
        return false;

    const std::uint32_t sounds = le16(data + 28);
    const std::uint32_t cues = le16(data + 30);
    // Covers the cue and sound records at once; parseCues and parseSounds rely on it and read
    // record fields without checking them again.
    if (!in.need(HEADER_SIZE,
                 std::uint64_t(CUE_RECORD_SIZE) * cues + std::uint64_t(SOUND_RECORD_SIZE) * sounds,
                 "the cue and sound records"))
        return false;
    std::uint32_t offset = HEADER_SIZE;
    // parseCues takes the offset by reference and leaves it at the first sound record, so the two
    // calls cannot be swapped.
    if (!parseCues(in, offset) || !parseSounds(in, offset))
    {
        // A failure halfway would otherwise leave cues that can be found but whose sounds were not
        // all read.
        clear();
        return false;
    }
    return true;
}

bool kSoundBank::parseCues(Reader& in, std::uint32_t& offset)
{
    const std::int32_t count = le16(in.data + 30);
    // The full count is set before the loop because the map keeps the address of each cue.
    if (!m_cues.setCount(count))
        return reject(offset, "out of memory for the cues");
    for (kSoundCue& cue : m_cues)
    {
        const unsigned char* record = in.data + offset;
        // Kept because offset moves on at once, while errors should name this record.
        const std::uint32_t at = offset;
        offset += CUE_RECORD_SIZE;
        kToken name;
        if (!in.pointed(at + 4, le32(record + 4), 1, "a cue name") ||
            !in.name(le32(record + 4), MAX_CUE_NAME, false, name, "cue name"))
            return false;
        cue.setName(name);
        const std::uint16_t sound = le16(record + 2);
        // 0xFFFF means the cue names no sound directly and may have a variation table instead. If
        // the table offset is 0xFFFFFFFF as well, the cue is still entered in the map but has
        // nothing to choose from.
        if (sound != 0xFFFF)
        {
            if (!cue.addSound(sound, m_name, 100.0f))
                return reject(at, "out of memory for a cue");
        }
        else if (le32(record + 8) != 0xFFFFFFFFu && !parseVariationTable(in, cue, at + 8, le32(record + 8), false))
            return false;
        m_cueMap.insert(cue.getName(), &cue);
    }
    return true;
}

bool kSoundBank::parseVariationTable(Reader& in, kSoundChoice& choice, std::uint32_t field, std::uint32_t offset,
                                     bool waves)
{
    if (!in.pointed(field, offset, VARIATION_HEADER_SIZE, "a variation table"))
        return false;
    // The count is a single byte, so a table has at most 255 entries; with 0 the choice gains
    // nothing and the parse goes on.
    const std::uint32_t count = in.data[offset];
    choice.setVariationType(convertVariationType(in.data[offset + 1]));
    // The check above has shown that the table's header fits, so this sum does not wrap. Checking
    // the entries together lets the loop read them directly.
    if (!in.need(offset + VARIATION_HEADER_SIZE, std::uint64_t(count) * VARIATION_ENTRY_SIZE,
                 "a variation table's entries"))
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint32_t at = offset + VARIATION_HEADER_SIZE + i * VARIATION_ENTRY_SIZE;
        const unsigned char* entry = in.data + at;
        // Cues: u32 sound of this bank; tracks: u16 wave, u16 wave-bank index.
        std::uint32_t index = le32(entry);
        kToken bank = m_name;
        if (waves)
        {
            index = le16(entry);
            if (!in.bankName(le16(entry + 2), at, bank))
                return false;
        }
        // The entry stores the two ends of a range and the weight is its width: 1000 and 3500 give
        // 25.
        const float weight = static_cast<float>(le16(entry + 6) - le16(entry + 4)) / 100.0f;
        if (!choice.add(index, bank, weight))
            return reject(at, "out of memory for a variation table");
    }
    return true;
}

bool kSoundBank::parseSounds(Reader& in, std::uint32_t offset)
{
    const std::int32_t count = le16(in.data + 28);
    // First pass: how many tracks, and how large the 3-D table is.
    std::uint64_t trackCount = 0;
    // -1 means no sound uses the 3-D table, which is then not read at all.
    std::int32_t highest3d = -1;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const unsigned char* record = in.data + offset + static_cast<std::uint32_t>(i) * SOUND_RECORD_SIZE;
        const unsigned char flags = record[11];
        // Simple and varied sounds take one track each, the others the number in byte 8: a simple
        // one, a varied one and one with 3 make 5.
        trackCount += (flags & (SOUND_SIMPLE | SOUND_VARIED_TRACK)) ? 1u : record[8];
        if ((flags & SOUND_HAS_3D) && le16(record + 12) > highest3d)
            highest3d = le16(record + 12);
    }
    // Every track is described by at least four bytes of its own, so a
    // count past that comes from a damaged file, not from a bank.
    if (trackCount > in.size / 4)
        return reject(offset, "the sound records count more tracks than the file holds");
    if (highest3d >= 0)
    {
        // The number of blocks is taken from the highest index in use, so an index of 3 requires
        // four blocks to be present.
        const std::uint32_t blocks = static_cast<std::uint32_t>(highest3d) + 1;
        if (!in.pointed(16, in.table3d, std::uint64_t(blocks) * BLOCK_3D_SIZE, "the 3-D blocks"))
            return false;
        if (!m_3dParameters.setCount(static_cast<std::int32_t>(blocks)))
            return reject(in.table3d, "out of memory for the 3-D blocks");
        for (std::uint32_t b = 0; b < blocks; ++b)
        {
            const unsigned char* block = in.data + in.table3d + b * BLOCK_3D_SIZE;
            k3dParameters& p = m_3dParameters[static_cast<std::int32_t>(b)];
            p.minimumDistance = kSoundBytes::leFloat(block + 8);
            p.maximumDistance = kSoundBytes::leFloat(block + 12);
            p.distanceScale = kSoundBytes::leFloat(block + 16);
            p.rolloff = kSoundBytes::leFloat(block + 20);
            p.nonPositional = block[28] == 2;
        }
    }
    // Both arrays are sized before the second pass, because sounds store pointers to their tracks
    // and a later resize could move them.
    if (!m_sounds.setCount(count) || !m_tracks.setCount(static_cast<std::int32_t>(trackCount)))
        return reject(offset, "out of memory for the sounds");

    // Runs through m_tracks across all sounds. The branches below must use up exactly as many
    // tracks as the first pass counted, or the index would leave the array.
    std::int32_t nextTrack = 0;
    for (std::int32_t i = 0; i < count; ++i, offset += SOUND_RECORD_SIZE)
    {
        const unsigned char* record = in.data + offset;
        const unsigned char flags = record[11];
        kSoundEffect& sound = m_sounds[i];
        if (flags & SOUND_SIMPLE)
        {
            kSoundTrack& track = m_tracks[nextTrack++];
            kToken waveBank;
            if (!in.bankName(le16(record + 2), offset, waveBank))
                return false;
            if (!track.addWave(le16(record), waveBank, 100.0f) || !sound.tracks.add(&track))
                return reject(offset, "out of memory for a sound");
        }
        else if (flags & SOUND_VARIED_TRACK)
        {
            kSoundTrack& track = m_tracks[nextTrack++];
            if (!parseVariationTable(in, track, offset, le32(record), true) || !sound.tracks.add(&track))
                return false;
        }
        else
        {
            // In this form the first four bytes are the offset of a list with one 32-bit property
            // per track.
            std::uint32_t property = le32(record);
            const std::uint32_t tracks = record[8];
            if (!in.pointed(offset, property, std::uint64_t(tracks) * 4, "a sound's track properties"))
                return false;
            for (std::uint32_t t = 0; t < tracks; ++t, property += 4)
            {
                kSoundTrack& track = m_tracks[nextTrack++];
                if (!parseSoundTrackEvents(in, track, property, le32(in.data + property)) ||
                    !sound.tracks.add(&track))
                    return false;
            }
        }
        // The index cannot pass the end of the array, which the first pass sized by the highest
        // one.
        sound.parameters =
            (flags & SOUND_HAS_3D) ? &m_3dParameters[le16(record + 12)] : &s_default3dParameters;
        const std::uint32_t levels = le32(record + 4);
        // The low nine bits are steps of 0.16 dB downwards: 0 is full level, 100 is -16 dB and 511
        // is -81.76 dB.
        sound.volume = -0.16f * static_cast<float>(levels & 0x1FF);
        // The upper half is read as signed, so a sound can be tuned down as well as up.
        sound.pitch = pitchRatio(static_cast<std::int16_t>(levels >> 16));
    }
    return true;
}

bool kSoundBank::parseSoundTrackEvents(Reader& in, kSoundTrack& track, std::uint32_t field, std::uint32_t property)
{
    // The property packs the event count in its low byte and the file offset above it: 0x00012003
    // means 3 events starting at 0x120.
    const std::uint32_t events = property & 0xFF;
    std::uint32_t offset = property >> 8;
    // Without events the offset is not used, so it is not checked and the track stays without
    // waves.
    if (events > 0 && !in.pointed(field, offset, 4, "a track's first event"))
        return false;
    for (std::uint32_t e = 0; e < events; ++e)
    {
        if (!in.need(offset, 4, "a track event"))
            return false;
        const std::uint32_t header = le32(in.data + offset);
        const std::uint32_t type = header & 0xFF;
        // The low byte is the type and the rest milliseconds: 0x0005DC01 is type 1 at 1500 ms, or
        // 1.5 s.
        const float time = static_cast<float>(header >> 8) / 1000.0f;
        std::uint32_t bodySize;
        // The size must be known to find the next event, so an unlisted type fails the parse.
        // Types 4, 5 and 15 are measured and stepped over without changing the track.
        switch (type)
        {
        case 0:
            bodySize = 8;
            break;
        case 1:
            bodySize = 20;
            break;
        case 3:
            bodySize = 0;
            break;
        case 4:
        case 5:
            bodySize = 12;
            break;
        case 12:
        case 15:
            bodySize = 4;
            break;
        default:
        {
            char cause[64];
            kSystem::snprintf(cause, sizeof cause, "unsupported track event type %u", type);
            return reject(offset, cause);
        }
        }
        const std::uint32_t bodyAt = offset + 4;
        if (!in.need(bodyAt, bodySize, "a track event's body"))
            return false;
        const unsigned char* body = in.data + bodyAt;
        offset = bodyAt + bodySize;

        if (type == 0 || type == 1)
        {
            track.startTime = time;
            // A type 12 event wins in either order: one seen earlier has already changed the mode,
            // so this is skipped, and a later one overwrites what is set here.
            if (track.loopMode == kSoundTrack::PLAY_ONCE)
            {
                track.loopCount = -1;
                track.loopMode = le16(body + 2) == ENDLESS ? kSoundTrack::LOOP_WAVE : kSoundTrack::PLAY_ONCE;
            }
            if (body[1] & PLAY_FROM_TABLE)
            {
                // The table's offset sits where the other form keeps its wave and bank index, so
                // the flag must be tested before these bytes are read.
                if (!parseVariationTable(in, track, bodyAt + 4, le32(body + 4), true))
                    return false;
            }
            else
            {
                kToken waveBank;
                if (!in.bankName(le16(body + 6), bodyAt, waveBank))
                    return false;
                if (!track.addWave(le16(body + 4), waveBank, 100.0f))
                    return reject(bodyAt, "out of memory for a track");
            }
            if (type == 1)
            {
                // Pitch and volume limits are signed, so they can lie below the sound's own level:
                // a stored volume of -300 becomes -3. The start-time variation is unsigned and in
                // milliseconds.
                track.pitchVariationLow = pitchRatio(static_cast<std::int16_t>(le16(body + 8)));
                track.pitchVariationHigh = pitchRatio(static_cast<std::int16_t>(le16(body + 10)));
                track.volumeVariationLow =
                    static_cast<float>(static_cast<std::int16_t>(le16(body + 12))) / 100.0f;
                track.volumeVariationHigh =
                    static_cast<float>(static_cast<std::int16_t>(le16(body + 14))) / 100.0f;
                track.startTimeVariation = static_cast<float>(le16(body + 16)) / 1000.0f;
            }
        }
        else if (type == 3)
            track.stopTime = time;
        else if (type == 12)
        {
            const std::uint16_t loops = le16(body + 2);
            track.loopMode = kSoundTrack::REPLAY_TRACK;
            // The number is of replays after the first play, as updateTrackState counts them, and
            // ENDLESS becomes the -1 that it treats as no limit.
            track.loopCount = loops == ENDLESS ? -1 : loops;
        }
    }
    return true;
}
