#pragma once
// Makes THP movies in the layout platform/Movie/plMovie_Format.h reads,
// with pictures in the format of platform/Movie/plMovie_Jpeg.h. Header-only
// so that the movie tests build the same files as the thppack tool.
//
// The picture of frame f is a title card (see drawCard): a flat background
// that turns from blue to red as the movie goes, the title in large white
// block letters, the frame number in yellow below it and a green square that
// moves from left to right along the bottom.
//
// MovieSpec::pictures PICTURE_COUNTING writes, instead of the card, bytes
// that are no picture, for tests of the container alone: frame f's are
// pictureBytes + (f % 3) * 40 long (so records differ in size), the frame
// number as a big-endian u32, then bytes that count up from f.
//
// Sound, per MovieSpec::sound:
//   SOUND_CHORD     each track a rising major arpeggio with a soft drone
//                   under it, its root a whole tone above the track before
//                   (track 0 on A3, 220 Hz); every note a quarter second
//                   with a quick attack and a decay; the movie fades in over
//                   its first 20 ms and out over its last 50 ms
//   SOUND_COUNTING  sample s of channel c on track t is t * 1000 + c * 100 +
//                   s % 100, so a track can be told from its first sample
//                   (t * 1000)
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tools/thp/thpJpeg.h"

namespace thp
{

enum MoviePictures
{
    PICTURE_CARD,
    PICTURE_COUNTING,
};

enum MovieSound
{
    SOUND_COUNTING,
    SOUND_CHORD,
};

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
    MoviePictures pictures = PICTURE_CARD;
    std::uint32_t pictureBytes = 64; // PICTURE_COUNTING's shortest
    MovieSound sound = SOUND_COUNTING;
    // The card's title: A to Z, 0 to 9, '-' and spaces.
    std::string title = "THP";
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

inline std::uint32_t audioSize(const MovieSpec& s)
{
    return s.audio ? 4 + s.samplesPerFrame * s.channels * 2 * s.tracks : 0;
}

inline std::uint32_t componentCount(const MovieSpec& s)
{
    return s.audio ? 2 : 1;
}

// Block letters 5 pixels wide and 7 high, a row a byte, the high bit of the
// five on the left.
struct Glyph
{
    char c;
    std::uint8_t rows[7];
};
constexpr Glyph GLYPHS[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

struct Canvas
{
    std::uint32_t width, height;
    std::vector<std::uint8_t> rgb;

    void fill(std::int32_t x0, std::int32_t y0, std::int32_t w, std::int32_t h, const std::uint8_t* colour)
    {
        for (std::int32_t y = y0 < 0 ? 0 : y0; y < y0 + h && y < static_cast<std::int32_t>(height); ++y)
            for (std::int32_t x = x0 < 0 ? 0 : x0; x < x0 + w && x < static_cast<std::int32_t>(width); ++x)
                std::memcpy(&rgb[(static_cast<std::size_t>(y) * width + static_cast<std::uint32_t>(x)) * 3], colour, 3);
    }

    // Text centred on the picture with its top at y, each font pixel a
    // scale x scale square, a pixel column between letters.
    void text(const std::string& t, std::int32_t y, std::int32_t scale, const std::uint8_t* colour)
    {
        const std::int32_t advance = 6 * scale;
        std::int32_t x = (static_cast<std::int32_t>(width) - static_cast<std::int32_t>(t.size()) * advance + scale) / 2;
        for (const char c : t)
        {
            for (const Glyph& g : GLYPHS)
                if (g.c == c)
                    for (std::int32_t row = 0; row < 7; ++row)
                        for (std::int32_t col = 0; col < 5; ++col)
                            if (g.rows[row] & (0x10 >> col))
                                fill(x + col * scale, y + row * scale, scale, scale, colour);
            x += advance;
        }
    }
};

} // namespace detail

// The card's background at frame f: blue (32, 64, 192) turning towards red
// by (+3, 0, -2) a frame, back to blue every 64 frames.
inline void cardBackground(std::uint32_t f, std::uint8_t* rgb)
{
    rgb[0] = static_cast<std::uint8_t>(32 + 3 * (f % 64));
    rgb[1] = 64;
    rgb[2] = static_cast<std::uint8_t>(192 - 2 * (f % 64));
}

// The picture of frame f, width x height RGB. The title's letters are as
// large as fit (8 pixels a font pixel at most), their top a sixth of the way
// down; the frame number, 4 pixels a font pixel, starts half-way down; the
// 24-pixel square's top is 48 pixels above the bottom, its left 8 + 6f
// pixels from the left (wrapping before the right edge). In pictures at
// least 96 pixels high the top-left 16 x 16 pixels are always background.
inline std::vector<std::uint8_t> drawCard(const MovieSpec& s, std::uint32_t f)
{
    detail::Canvas c{s.width, s.height, std::vector<std::uint8_t>(static_cast<std::size_t>(s.width) * s.height * 3)};
    std::uint8_t background[3];
    cardBackground(f, background);
    c.fill(0, 0, static_cast<std::int32_t>(s.width), static_cast<std::int32_t>(s.height), background);
    const std::uint8_t white[3] = {240, 240, 240}, yellow[3] = {255, 220, 64}, green[3] = {64, 220, 96};
    const auto w = static_cast<std::int32_t>(s.width), h = static_cast<std::int32_t>(s.height);
    std::int32_t scale = s.title.empty() ? 1 : (w - 16) / (6 * static_cast<std::int32_t>(s.title.size()));
    scale = scale > 8 ? 8 : (scale < 1 ? 1 : scale);
    c.text(s.title, h / 6, scale, white);
    c.text(std::to_string(f), h / 2, 4, yellow);
    const std::int32_t travel = w > 40 ? w - 40 : 1;
    c.fill(8 + (6 * static_cast<std::int32_t>(f)) % travel, h - 48, 24, 24, green);
    return std::move(c.rgb);
}

// Sample n (counted from the movie's start) of the chord on track t, one
// channel.
inline std::int16_t chordSample(const MovieSpec& s, std::uint32_t track, std::uint64_t n)
{
    constexpr double PI = 3.14159265358979323846;
    const double t = static_cast<double>(n) / s.frequency;
    const double root = 220.0 * std::pow(2.0, 2.0 * track / 12.0);
    static constexpr int STEPS[4] = {0, 4, 7, 12};
    const auto note = static_cast<std::uint64_t>(t / 0.25);
    const double into = t - static_cast<double>(note) * 0.25;
    const double pitch = root * std::pow(2.0, STEPS[note % 4] / 12.0);
    const double envelope = (into < 0.005 ? into / 0.005 : 1.0) * std::exp(-6.0 * into);
    double v = 7000.0 * envelope * std::sin(2.0 * PI * pitch * t) + 1800.0 * std::sin(PI * root * t);
    const double length = static_cast<double>(s.samplesPerFrame) * s.frames / s.frequency;
    if (t < 0.02)
        v *= t / 0.02;
    if (length - t < 0.05)
        v *= (length - t) / 0.05;
    return static_cast<std::int16_t>(std::lround(v));
}

// Every frame's picture.
inline std::vector<std::vector<std::uint8_t>> moviePictures(const MovieSpec& s)
{
    std::vector<std::vector<std::uint8_t>> pictures(s.frames);
    for (std::uint32_t f = 0; f < s.frames; ++f)
    {
        if (s.pictures == PICTURE_COUNTING)
        {
            std::vector<std::uint8_t>& p = pictures[f];
            p.resize(s.pictureBytes + (f % 3) * 40);
            detail::putU32(p, 0, f);
            for (std::size_t i = 4; i < p.size(); ++i)
                p[i] = static_cast<std::uint8_t>(f + i);
            continue;
        }
        // The same card comes back in movie after movie of a test: made once.
        static std::map<std::tuple<std::uint32_t, std::uint32_t, std::string, std::uint32_t>, std::vector<std::uint8_t>>
            made;
        std::vector<std::uint8_t>& picture = made[{s.width, s.height, s.title, f}];
        if (picture.empty())
        {
            const std::vector<std::uint8_t> rgb = drawCard(s, f);
            picture = encodeJpeg(rgb.data(), s.width, s.height);
        }
        pictures[f] = picture;
    }
    return pictures;
}

// The size of each frame's record.
inline std::vector<std::uint32_t> recordSizes(const MovieSpec& s,
                                              const std::vector<std::vector<std::uint8_t>>& pictures)
{
    std::vector<std::uint32_t> sizes(s.frames);
    for (std::uint32_t f = 0; f < s.frames; ++f)
        sizes[f] = detail::roundUp(8 + 4 * detail::componentCount(s) + static_cast<std::uint32_t>(pictures[f].size()) +
                                       detail::audioSize(s),
                                   32);
    return sizes;
}

// Field offsets of the layout, for tests that damage a file on purpose.
constexpr std::uint32_t COMPONENT_TABLE_OFFSET = 48;
inline std::uint32_t movieDataOffset(const MovieSpec& s)
{
    return detail::roundUp(COMPONENT_TABLE_OFFSET + 20 + 12 + (s.audio ? 16 : 0), 32);
}

inline std::vector<std::uint8_t> writeMovie(const MovieSpec& s)
{
    using namespace detail;
    const std::vector<std::vector<std::uint8_t>> pictures = moviePictures(s);
    const std::vector<std::uint32_t> sizes = recordSizes(s, pictures);
    const std::uint32_t dataOffset = movieDataOffset(s);
    std::uint32_t dataSize = 0;
    std::uint32_t maxRecord = 32;
    std::uint32_t lastOffset = dataOffset;
    for (std::uint32_t f = 0; f < s.frames; ++f)
    {
        lastOffset = dataOffset + dataSize;
        dataSize += sizes[f];
        if (sizes[f] > maxRecord)
            maxRecord = sizes[f];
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
    putU32(out, 24, s.frames ? sizes[0] : 0);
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
        const std::uint32_t next = f == s.damagedFrame ? DAMAGED_NEXT_SIZE : sizes[f + 1 < s.frames ? f + 1 : 0];
        const std::uint32_t previous = sizes[f > 0 ? f - 1 : s.frames - 1];
        putU32(out, offset, next);
        putU32(out, offset + 4, previous);
        std::size_t p = offset + 8;
        const auto picture = static_cast<std::uint32_t>(pictures[f].size());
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
            std::memcpy(&out[p], pictures[f].data(), picture);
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
                        const auto v = static_cast<std::uint16_t>(
                            s.sound == SOUND_CHORD
                                ? chordSample(s, t, static_cast<std::uint64_t>(f) * s.samplesPerFrame + n)
                                : static_cast<std::int32_t>(t * 1000 + c * 100 + n % 100));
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
        offset += sizes[f];
    }
    return out;
}

} // namespace thp
