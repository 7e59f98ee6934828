#pragma once
// Makes THP movies in the layout platform/Movie/plMovie_Format.h reads:
// synthetic pictures and sound, enough to play a movie on the host and to
// test the reader. Header-only so that the movie tests build the same files
// as the thppack tool.
//
// The picture of frame f is pictureBytes + (f % 3) * 40 bytes (so records
// differ in size): the frame number as a big-endian u32, then bytes that
// count up from f. Sample s of channel c on track t is t * 1000 + c * 100 +
// s % 100, so a track can be told from its first sample (t * 1000).
#include <cstdint>
#include <cstring>
#include <vector>

namespace thp
{

struct MovieSpec
{
    std::uint32_t frames = 10;
    float frameRate = 29.97f;
    std::uint32_t width = 320;
    std::uint32_t height = 240;
    std::uint32_t videoType = 0;
    bool audio = true;
    std::uint32_t channels = 2;
    std::uint32_t frequency = 32000;
    std::uint32_t tracks = 1;
    std::uint32_t samplesPerFrame = 1068;
    std::uint32_t pictureBytes = 64;
    // Audio before video in the component table.
    bool audioFirst = false;
    // A damaged movie: the record of this frame gives the next record's
    // size as 24 bytes, less than any record (none when the frame is past
    // the last).
    std::uint32_t damagedFrame = 0xFFFFFFFFu;
};

// The size a damaged record gives for the record after it.
constexpr std::uint32_t DAMAGED_NEXT_SIZE = 24;

namespace detail
{

inline void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<std::uint8_t>(v >> 24);
    out[at + 1] = static_cast<std::uint8_t>(v >> 16);
    out[at + 2] = static_cast<std::uint8_t>(v >> 8);
    out[at + 3] = static_cast<std::uint8_t>(v);
}

inline std::uint32_t roundUp(std::uint32_t n, std::uint32_t unit)
{
    return (n + unit - 1) / unit * unit;
}

inline std::uint32_t pictureSize(const MovieSpec& s, std::uint32_t frame)
{
    return s.pictureBytes + (frame % 3) * 40;
}

inline std::uint32_t audioSize(const MovieSpec& s)
{
    return s.audio ? 4 + s.samplesPerFrame * s.channels * 2 * s.tracks : 0;
}

inline std::uint32_t componentCount(const MovieSpec& s)
{
    return s.audio ? 2 : 1;
}

inline std::uint32_t recordSize(const MovieSpec& s, std::uint32_t frame)
{
    return roundUp(8 + 4 * componentCount(s) + pictureSize(s, frame) + audioSize(s), 32);
}

} // namespace detail

// Field offsets of the layout, for tests that damage a file on purpose.
constexpr std::uint32_t COMPONENT_TABLE_OFFSET = 48;
inline std::uint32_t movieDataOffset(const MovieSpec& s)
{
    return detail::roundUp(COMPONENT_TABLE_OFFSET + 20 + 12 + (s.audio ? 16 : 0), 32);
}

inline std::vector<std::uint8_t> writeMovie(const MovieSpec& s)
{
    using namespace detail;
    const std::uint32_t dataOffset = movieDataOffset(s);
    std::uint32_t dataSize = 0;
    std::uint32_t maxRecord = 32;
    std::uint32_t lastOffset = dataOffset;
    for (std::uint32_t f = 0; f < s.frames; ++f)
    {
        lastOffset = dataOffset + dataSize;
        const std::uint32_t r = recordSize(s, f);
        dataSize += r;
        if (r > maxRecord)
            maxRecord = r;
    }

    std::vector<std::uint8_t> out(dataOffset + dataSize, 0);
    std::memcpy(out.data(), "THP\0", 4);
    putU32(out, 4, 0x00010000);
    putU32(out, 8, maxRecord);
    putU32(out, 12, s.audio ? s.samplesPerFrame : 0);
    std::uint32_t rateBits;
    std::memcpy(&rateBits, &s.frameRate, 4);
    putU32(out, 16, rateBits);
    putU32(out, 20, s.frames);
    putU32(out, 24, s.frames ? recordSize(s, 0) : 0);
    putU32(out, 28, dataSize);
    putU32(out, 32, COMPONENT_TABLE_OFFSET);
    putU32(out, 36, 0);
    putU32(out, 40, dataOffset);
    putU32(out, 44, lastOffset);

    // Component table.
    std::size_t at = COMPONENT_TABLE_OFFSET;
    putU32(out, at, componentCount(s));
    for (std::uint32_t i = 0; i < 16; ++i)
        out[at + 4 + i] = 0xFF;
    const bool audioFirst = s.audio && s.audioFirst;
    std::uint32_t slot = 0;
    auto putVideo = [&](std::size_t& p)
    {
        out[COMPONENT_TABLE_OFFSET + 4 + slot++] = 0;
        putU32(out, p, s.width);
        putU32(out, p + 4, s.height);
        putU32(out, p + 8, s.videoType);
        p += 12;
    };
    auto putAudio = [&](std::size_t& p)
    {
        out[COMPONENT_TABLE_OFFSET + 4 + slot++] = 1;
        putU32(out, p, s.channels);
        putU32(out, p + 4, s.frequency);
        putU32(out, p + 8, s.samplesPerFrame * s.frames);
        putU32(out, p + 12, s.tracks);
        p += 16;
    };
    at += 20;
    if (audioFirst)
        putAudio(at);
    putVideo(at);
    if (s.audio && !audioFirst)
        putAudio(at);

    // Frame records.
    std::uint32_t offset = dataOffset;
    for (std::uint32_t f = 0; f < s.frames; ++f)
    {
        const std::uint32_t next =
            f == s.damagedFrame ? DAMAGED_NEXT_SIZE : recordSize(s, f + 1 < s.frames ? f + 1 : 0);
        const std::uint32_t previous = recordSize(s, f > 0 ? f - 1 : s.frames - 1);
        putU32(out, offset, next);
        putU32(out, offset + 4, previous);
        std::size_t p = offset + 8;
        const std::uint32_t picture = pictureSize(s, f);
        const std::uint32_t sound = audioSize(s);
        if (audioFirst)
        {
            putU32(out, p, sound);
            putU32(out, p + 4, picture);
        }
        else
        {
            putU32(out, p, picture);
            if (s.audio)
                putU32(out, p + 4, sound);
        }
        p += 4 * componentCount(s);
        auto writePicture = [&]
        {
            putU32(out, p, f);
            for (std::uint32_t i = 4; i < picture; ++i)
                out[p + i] = static_cast<std::uint8_t>(f + i);
            p += picture;
        };
        auto writeSound = [&]
        {
            putU32(out, p, s.samplesPerFrame);
            p += 4;
            for (std::uint32_t t = 0; t < s.tracks; ++t)
                for (std::uint32_t n = 0; n < s.samplesPerFrame; ++n)
                    for (std::uint32_t c = 0; c < s.channels; ++c)
                    {
                        const auto v = static_cast<std::uint16_t>(t * 1000 + c * 100 + n % 100);
                        out[p] = static_cast<std::uint8_t>(v >> 8);
                        out[p + 1] = static_cast<std::uint8_t>(v);
                        p += 2;
                    }
        };
        if (audioFirst)
        {
            writeSound();
            writePicture();
        }
        else
        {
            writePicture();
            if (s.audio)
                writeSound();
        }
        offset += recordSize(s, f);
    }
    return out;
}

} // namespace thp
