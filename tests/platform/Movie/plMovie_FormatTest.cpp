#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/Movie/plMovie_Format.h"
#include "tests/platform/Movie/plMovie_TestSupport.h"
#include "tools/thp/thpWriter.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Walks every frame record the way the player does: the first record's size
// from the header, each next one from the record before. Each record is
// copied to a buffer of its exact size so that a read past it is caught.
// Answers the frames read before the first error.
std::uint32_t walkFrames(const Bytes& file, const pl::MovieHeader& h, pl::MovieError& error)
{
    std::uint32_t offset = h.movieDataOffset;
    std::uint32_t previous = offset;
    std::uint32_t size = h.firstFrameSize;
    for (std::uint32_t f = 0; f < h.frameCount; ++f)
    {
        // A size is blamed on the record that gave it.
        if (f > 0 && !pl::movieCheckFrameSize(h, offset, size, previous, error))
            return f;
        const Bytes record(file.begin() + offset, file.begin() + offset + size);
        pl::MovieFrame frame;
        if (!pl::movieParseFrame(record.data(), size, offset, h, frame, error))
            return f;
        previous = offset;
        offset += size;
        size = frame.nextSize;
    }
    return h.frameCount;
}

struct tSpecCase
{
    const char* name;
    thp::MovieSpec spec;
};

thp::MovieSpec spec(std::uint32_t frames, bool audio, std::uint32_t tracks, bool audioFirst = false)
{
    thp::MovieSpec s;
    s.frames = frames;
    s.audio = audio;
    s.tracks = tracks;
    s.audioFirst = audioFirst;
    s.samplesPerFrame = 100;
    // The container alone: pictures that number their frames.
    s.pictures = thp::PICTURE_COUNTING;
    return s;
}

const tSpecCase kSpecs[] = {
    {"stereo, one track", spec(7, true, 1)}, {"five tracks", spec(3, true, 5)},
    {"silent", spec(4, false, 0)},           {"audio listed first", spec(5, true, 2, true)},
    {"one frame", spec(1, true, 1)},
};

TEST(MovieFormat, WrittenMoviesReadBackWithEveryField)
{
    for (const tSpecCase& c : kSpecs)
    {
        SCOPED_TRACE(c.name);
        const Bytes file = thp::writeMovie(c.spec);
        pl::MovieHeader h;
        pl::MovieError error;
        ASSERT_TRUE(pl::movieParse(file.data(), file.size(), h, error))
            << error.offset << ": " << error.message;
        EXPECT_EQ(h.frameCount, c.spec.frames);
        EXPECT_FLOAT_EQ(h.frameRate, c.spec.frameRate);
        EXPECT_EQ(h.video.width, c.spec.width);
        EXPECT_EQ(h.video.height, c.spec.height);
        EXPECT_EQ(h.hasAudio, c.spec.audio);
        EXPECT_EQ(h.componentCount, c.spec.audio ? 2u : 1u);
        if (c.spec.audio)
        {
            EXPECT_EQ(h.audio.channels, c.spec.channels);
            EXPECT_EQ(h.audio.frequency, c.spec.frequency);
            EXPECT_EQ(h.audio.tracks, c.spec.tracks);
            EXPECT_EQ(h.audio.samples, c.spec.samplesPerFrame * c.spec.frames);
        }
        EXPECT_EQ(walkFrames(file, h, error), c.spec.frames) << error.offset << ": " << error.message;

        // Each frame's picture starts with its number, each track's sound
        // with the track's mark.
        std::uint32_t offset = h.movieDataOffset;
        std::uint32_t size = h.firstFrameSize;
        for (std::uint32_t f = 0; f < h.frameCount; ++f)
        {
            pl::MovieFrame frame;
            ASSERT_TRUE(pl::movieParseFrame(file.data() + offset, size, offset, h, frame, error));
            EXPECT_EQ(pl::movieReadU32(frame.picture), f);
            for (std::uint32_t t = 0; t < h.audio.tracks; ++t)
                EXPECT_EQ(pl::movieReadS16(frame.audioTracks + t * frame.audioTrackBytes),
                          static_cast<int>(t * 1000));
            offset += size;
            size = frame.nextSize;
        }
    }
}

// One damaged field and the offset the reader must blame.
struct tDamage
{
    const char* what;
    std::uint32_t at;    // where the value is written
    std::uint32_t value; // written big-endian (width 4) or as a byte (width 1)
    int width;
    std::uint32_t blamed; // offset the error must name
};

constexpr std::uint32_t CT = thp::COMPONENT_TABLE_OFFSET;
// The video description follows the 20-byte table head, then the audio one.
constexpr std::uint32_t VIDEO = CT + 20;
constexpr std::uint32_t AUDIO = CT + 32;

const tDamage kDamages[] = {
    {"magic", 0, 0x54485051, 4, 0},
    {"major version", 4, 0x00020000, 4, 4},
    {"largest frame 0", 8, 0, 4, 8},
    {"largest frame unaligned", 8, 0x3310, 4, 8},
    {"largest frame huge", 8, 0x40000000, 4, 8},
    {"frame rate 0", 16, 0, 4, 16},
    {"frame rate NaN", 16, 0x7FC00000, 4, 16},
    {"frame rate infinite", 16, 0x7F800000, 4, 16},
    {"frame rate negative", 16, 0xC1F00000, 4, 16},
    {"frame rate 500", 16, 0x43FA0000, 4, 16},
    {"no frames", 20, 0, 4, 20},
    {"more frames than data", 20, 0x00100000, 4, 28},
    {"frame data past the end", 28, 0x10000000, 4, 28},
    {"first frame unaligned", 24, 0x3210, 4, 24},
    {"first frame beyond largest", 24, 0x00100000, 4, 24},
    {"component table in the frames", 32, 0x200, 4, 32},
    {"component table unaligned", 32, 50, 4, 32},
    {"component table in the header", 32, 16, 4, 32},
    {"frame data unaligned", 40, 0x70, 4, 40},
    {"frame data inside the header", 40, 0, 4, 40},
    {"last frame outside the data", 44, 0x00FFFFE0, 4, 44},
    {"last frame unaligned", 44, 0x70, 4, 44},
    {"no components", CT, 0, 4, CT},
    {"17 components", CT, 17, 4, CT},
    {"unknown component type", CT + 4, 7, 1, CT + 4},
    {"two video components", CT + 5, 0, 1, CT + 5},
    {"slot after the count in use", CT + 6, 1, 1, CT + 6},
    {"width 0", VIDEO, 0, 4, VIDEO},
    {"width 2000", VIDEO, 2000, 4, VIDEO},
    {"height 0", VIDEO + 4, 0, 4, VIDEO + 4},
    {"video type 3", VIDEO + 8, 3, 4, VIDEO + 8},
    {"3 channels", AUDIO, 3, 4, AUDIO},
    {"frequency 0", AUDIO + 4, 0, 4, AUDIO + 4},
    {"no tracks", AUDIO + 12, 0, 4, AUDIO + 12},
    {"17 tracks", AUDIO + 12, 17, 4, AUDIO + 12},
    {"sound larger than a frame", 12, 0x00100000, 4, 12},
};

TEST(MovieFormat, EachDamagedHeaderFieldIsRefusedAtItsOffset)
{
    const Bytes good = thp::writeMovie(spec(6, true, 2));
    for (const tDamage& d : kDamages)
    {
        SCOPED_TRACE(d.what);
        Bytes file = good;
        if (d.width == 4)
            putU32(file, d.at, d.value);
        else
            file[d.at] = static_cast<std::uint8_t>(d.value);
        pl::MovieHeader h;
        pl::MovieError error;
        EXPECT_FALSE(pl::movieParse(file.data(), file.size(), h, error));
        EXPECT_EQ(error.offset, d.blamed) << error.message;
        EXPECT_NE(error.message[0], '\0');
    }
}

TEST(MovieFormat, SoundWithoutPicturesIsRefused)
{
    // A silent movie whose one component becomes a valid audio component.
    Bytes file = thp::writeMovie(spec(2, false, 0));
    file[CT + 4] = pl::MOVIE_COMPONENT_AUDIO;
    putU32(file, VIDEO, 2);
    putU32(file, VIDEO + 4, 32000);
    putU32(file, VIDEO + 8, 0);
    putU32(file, VIDEO + 12, 1);
    pl::MovieHeader h;
    pl::MovieError error;
    EXPECT_FALSE(pl::movieParse(file.data(), file.size(), h, error));
    EXPECT_EQ(error.offset, CT + 4u) << error.message;
}

TEST(MovieFormat, EveryTruncationIsRefusedWithoutReadingPastTheEnd)
{
    const Bytes good = thp::writeMovie(spec(3, true, 1));
    for (std::size_t n = 0; n < good.size(); ++n)
    {
        // An exact-size copy: a read past n bytes is an address error.
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        pl::MovieHeader h;
        pl::MovieError error;
        ASSERT_FALSE(pl::movieParse(cut.data(), cut.size(), h, error)) << n;
        ASSERT_LE(error.offset, good.size());
        if (n < pl::MOVIE_HEADER_SIZE)
            ASSERT_EQ(error.offset, 0u);
        else
            ASSERT_EQ(error.offset, static_cast<std::uint32_t>(pl::MOVIE_FIELD_MOVIE_DATA_SIZE)) << n;
    }
}

// Damage inside frame records: the reader names the record's field.
TEST(MovieFormat, DamagedFrameRecordsNameTheirField)
{
    const Bytes good = thp::writeMovie(spec(5, true, 2));
    pl::MovieHeader h;
    pl::MovieError error;
    ASSERT_TRUE(pl::movieParse(good.data(), good.size(), h, error));
    const std::uint32_t first = h.movieDataOffset;
    const std::uint32_t second = first + h.firstFrameSize;

    struct tCase
    {
        const char* what;
        std::uint32_t at, value, blamed, framesRead;
    };
    const tCase cases[] = {
        {"picture past the record", first + 8, 0x10000, first + 8, 0},
        {"empty picture", first + 8, 0, first + 8, 0},
        {"sound past the record", second + 12, 0x10000, second + 12, 1},
        {"sound without a count", second + 12, 2, second + 12, 1},
        {"more samples than the most", second + 8 + 8 + 64 + 40, 101, second + 8 + 8 + 64 + 40, 1},
        {"next record unaligned", first, h.firstFrameSize + 4, first, 1},
        {"next record beyond the largest", first, h.maxFrameSize + 32, first, 1},
        // The record before the last claims the largest size for the last.
        {"next record past the data", h.lastFrameOffset - h.firstFrameSize, h.maxFrameSize,
         h.lastFrameOffset - h.firstFrameSize, 4},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes file = good;
        putU32(file, c.at, c.value);
        ASSERT_TRUE(pl::movieParse(file.data(), file.size(), h, error));
        EXPECT_EQ(walkFrames(file, h, error), c.framesRead);
        EXPECT_EQ(error.offset, c.blamed) << error.message;
    }
}

// Movies come from the disc: random damage anywhere must end in a clean
// refusal or a clean read, never in a read outside the file.
TEST(MovieFormat, RandomDamageNeverReadsOutsideTheFile)
{
    const Bytes good = thp::writeMovie(spec(4, true, 3));
    std::mt19937 random(20240611u);
    std::uint32_t refused = 0;
    for (int iteration = 0; iteration < 3000; ++iteration)
    {
        Bytes file = good;
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < changes; ++i)
        {
            // Mostly the header and table, sometimes the frame heads.
            const std::size_t limit = (random() % 4 == 0) ? file.size() : 160;
            const std::size_t at = random() % limit;
            switch (random() % 3)
            {
            case 0:
                file[at] = static_cast<std::uint8_t>(random());
                break;
            case 1:
                file[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                break;
            default:
                file[at] = (random() % 2) ? 0xFF : 0x00;
                break;
            }
        }
        if (random() % 8 == 0)
            file.resize(random() % file.size());
        pl::MovieHeader h;
        pl::MovieError error;
        if (!pl::movieParse(file.data(), file.size(), h, error))
        {
            ++refused;
            ASSERT_NE(error.message[0], '\0');
            ASSERT_LE(error.offset, good.size());
            continue;
        }
        walkFrames(file, h, error);
    }
    EXPECT_GT(refused, 100u) << "the damage should hit checked fields";
}

} // namespace
