/*
 * Reads the big-endian header, component table and frame records of a THP movie, and checks each
 * before its values are relied on. movieParseHeader() must succeed first, because
 * movieParseComponents() uses its offsets, and movieCheckFrameSize() and movieParseFrame() need
 * the component count that the table supplies. movieParse() runs the first two over a file held in
 * memory. The caller owns all state: a MovieHeader filled in two steps, a MovieFrame whose
 * pointers lead into the record's bytes, and a MovieError that gives a file offset and a message
 * on failure.
 */
#include "platform/Movie/plMovie_Format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace pl
{

namespace
{

// Answers false every time, so a check can report and leave in one return statement. offset is a
// position in the file, not in the buffer being parsed.
bool fail(MovieError& error, std::uint32_t offset, const char* format, ...)
{
    error.offset = offset;
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a message that is too long and still terminates it.
    std::vsnprintf(error.message, sizeof(error.message), format, args);
    va_end(args);
    return false;
}

float readF32(const std::uint8_t* p)
{
    // The bytes are put in order as an integer first, then copied bit for bit: 41 F0 00 00 becomes
    // 0x41F00000, which is 30.0f. memcpy avoids reading an integer through a float pointer.
    const std::uint32_t bits = movieReadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::uint32_t roundUp(std::uint32_t n, std::uint32_t unit)
{
    // Works for any unit but zero, not just powers of two: roundUp(33, 32) is 64 / 32 * 32 = 64,
    // and an exact multiple stays as it is.
    return (n + unit - 1) / unit * unit;
}

} // namespace

std::uint32_t movieReadU32(const std::uint8_t* p)
{
    // Each byte is widened before its shift; a plain p[0] << 24 would be done in signed int and
    // could overflow. The bytes 00 01 00 00 give 65536, on a host of either byte order.
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

std::int16_t movieReadS16(const std::uint8_t* p)
{
    // Going through the unsigned 16-bit type keeps the sign bit in place: FF FE is 0xFFFE, which
    // becomes -2.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
}

std::uint32_t MovieHeader::minFrameSize() const
{
    // Two size links of 4 bytes, then one 4-byte size for each component: 16 bytes for two
    // components, before rounding. The answer means something only once movieParseComponents() has
    // set componentCount.
    return roundUp(8 + 4 * componentCount, MOVIE_RECORD_ALIGN);
}

bool movieParseHeader(const std::uint8_t* bytes, std::size_t size, std::uint32_t fileSize,
                      MovieHeader& header, MovieError& error)
{
    // Starts from a fresh header, so nothing from an earlier parse survives, even on failure. size
    // is what the buffer holds and fileSize is the whole file; offsets are checked against
    // fileSize, so the buffer need only hold the header.
    header = MovieHeader();
    header.fileSize = fileSize;
    if (fileSize < MOVIE_HEADER_SIZE || size < MOVIE_HEADER_SIZE)
        return fail(error, 0, "the file is %u bytes, shorter than the %u-byte header",
                    static_cast<unsigned>(fileSize < size ? fileSize : size), MOVIE_HEADER_SIZE);
    if (std::memcmp(bytes, "THP\0", 4) != 0)
        return fail(error, MOVIE_FIELD_MAGIC, "not a THP movie (bad magic)");

    header.version = movieReadU32(bytes + MOVIE_FIELD_VERSION);
    header.maxFrameSize = movieReadU32(bytes + MOVIE_FIELD_MAX_FRAME_SIZE);
    header.maxAudioSamples = movieReadU32(bytes + MOVIE_FIELD_MAX_AUDIO_SAMPLES);
    header.frameRate = readF32(bytes + MOVIE_FIELD_FRAME_RATE);
    header.frameCount = movieReadU32(bytes + MOVIE_FIELD_FRAME_COUNT);
    header.firstFrameSize = movieReadU32(bytes + MOVIE_FIELD_FIRST_FRAME_SIZE);
    header.movieDataSize = movieReadU32(bytes + MOVIE_FIELD_MOVIE_DATA_SIZE);
    header.componentOffset = movieReadU32(bytes + MOVIE_FIELD_COMPONENT_OFFSET);
    header.movieDataOffset = movieReadU32(bytes + MOVIE_FIELD_MOVIE_DATA_OFFSET);
    header.lastFrameOffset = movieReadU32(bytes + MOVIE_FIELD_LAST_FRAME_OFFSET);

    // Only the upper 16 bits have to match; a different lower half is accepted.
    if ((header.version >> 16) != (MOVIE_VERSION >> 16))
        return fail(error, MOVIE_FIELD_VERSION, "unsupported version 0x%08X",
                    static_cast<unsigned>(header.version));
    // Zero is a multiple of everything, so it needs a test of its own.
    if (header.maxFrameSize == 0 || header.maxFrameSize % MOVIE_RECORD_ALIGN != 0 ||
        header.maxFrameSize > MOVIE_MAX_FRAME_SIZE)
        return fail(error, MOVIE_FIELD_MAX_FRAME_SIZE,
                    "largest frame size %u is not a multiple of %u from %u to %u",
                    static_cast<unsigned>(header.maxFrameSize), MOVIE_RECORD_ALIGN, MOVIE_RECORD_ALIGN,
                    MOVIE_MAX_FRAME_SIZE);
    // The isfinite test is needed because a NaN compares false with both limits and would pass
    // them.
    if (!std::isfinite(header.frameRate) || header.frameRate < MOVIE_MIN_FRAME_RATE ||
        header.frameRate > MOVIE_MAX_FRAME_RATE)
        return fail(error, MOVIE_FIELD_FRAME_RATE, "frame rate %g is outside %g to %g",
                    static_cast<double>(header.frameRate), static_cast<double>(MOVIE_MIN_FRAME_RATE),
                    static_cast<double>(MOVIE_MAX_FRAME_RATE));
    if (header.frameCount == 0)
        return fail(error, MOVIE_FIELD_FRAME_COUNT, "the movie has no frames");

    // The frame data: aligned, inside the file, big enough for the frames.
    const std::uint64_t dataEnd = static_cast<std::uint64_t>(header.movieDataOffset) + header.movieDataSize;
    // Alignment matters beyond the first record: record sizes are multiples of the same unit, so
    // each following record starts aligned as well.
    if (header.movieDataOffset < MOVIE_HEADER_SIZE || header.movieDataOffset % MOVIE_RECORD_ALIGN != 0)
        return fail(error, MOVIE_FIELD_MOVIE_DATA_OFFSET,
                    "first frame offset %u is not a multiple of %u after the header",
                    static_cast<unsigned>(header.movieDataOffset), MOVIE_RECORD_ALIGN);
    // dataEnd is a 64-bit sum. An offset of 0xFFFFFFE0 with a size of 0x40 gives 0x100000020 and
    // is refused here, where 32 bits would wrap to 0x20 and pass.
    if (dataEnd > fileSize)
        return fail(error, MOVIE_FIELD_MOVIE_DATA_SIZE,
                    "frame data (%u bytes at %u) runs past the end of the %u-byte file",
                    static_cast<unsigned>(header.movieDataSize),
                    static_cast<unsigned>(header.movieDataOffset), static_cast<unsigned>(fileSize));
    // Each frame takes at least one alignment unit. Dividing the size, rather than multiplying the
    // count, avoids an overflow with a huge frame count.
    if (header.movieDataSize / MOVIE_RECORD_ALIGN < header.frameCount)
        return fail(error, MOVIE_FIELD_MOVIE_DATA_SIZE, "%u bytes of frame data cannot hold %u frames",
                    static_cast<unsigned>(header.movieDataSize), static_cast<unsigned>(header.frameCount));
    // Only the start of the last frame is tested, as its size is not known from the header.
    if (header.lastFrameOffset < header.movieDataOffset || header.lastFrameOffset >= dataEnd ||
        header.lastFrameOffset % MOVIE_RECORD_ALIGN != 0)
        return fail(error, MOVIE_FIELD_LAST_FRAME_OFFSET,
                    "last frame offset %u is not a record inside the frame data",
                    static_cast<unsigned>(header.lastFrameOffset));
    if (header.frameCount == 1 && header.lastFrameOffset != header.movieDataOffset)
        return fail(error, MOVIE_FIELD_LAST_FRAME_OFFSET, "a one-frame movie's last frame is not its first");

    // The component table: between the header and the frames.
    if (header.componentOffset < MOVIE_HEADER_SIZE || header.componentOffset % 4 != 0 ||
        static_cast<std::uint64_t>(header.componentOffset) + 20 > header.movieDataOffset)
        return fail(error, MOVIE_FIELD_COMPONENT_OFFSET,
                    "component table offset %u is not between the header and the frames",
                    static_cast<unsigned>(header.componentOffset));

    // The first record is checked once the component count is known.
    return true;
}

bool movieParseComponents(const std::uint8_t* bytes, std::size_t size, MovieHeader& header, MovieError& error)
{
    // bytes begins at the component table, not at the start of the file; base turns positions in
    // it into file offsets for error reports.
    const std::uint32_t base = header.componentOffset;
    // The table may not reach into the frames, whatever the buffer holds.
    const std::size_t room = header.movieDataOffset - base;
    if (size > room)
        size = room;
    if (size < 20)
        return fail(error, base, "component table is cut short");

    header.componentCount = movieReadU32(bytes);
    if (header.componentCount == 0 || header.componentCount > MOVIE_MAX_COMPONENTS)
        return fail(error, base, "component count %u is outside 1 to %u",
                    static_cast<unsigned>(header.componentCount), MOVIE_MAX_COMPONENTS);

    // The descriptions start after the 4-byte count and the type slots, packed in component order.
    // With video first they lie at 20 and, for audio, at 20 + 12 = 32, and the table ends at 48.
    std::size_t at = 20;
    std::uint32_t videos = 0;
    std::uint32_t audios = 0;
    for (std::uint32_t i = 0; i < MOVIE_MAX_COMPONENTS; ++i)
    {
        const std::uint8_t type = bytes[4 + i];
        header.componentTypes[i] = type;
        const std::uint32_t typeOffset = base + 4 + i;
        // Slots past the count are still visited, since each must hold the empty marker; they have
        // no description, so at does not move.
        if (i >= header.componentCount)
        {
            if (type != MOVIE_COMPONENT_NONE)
                return fail(error, typeOffset, "component slot %u after the count is not empty",
                            static_cast<unsigned>(i));
            continue;
        }
        if (type == MOVIE_COMPONENT_VIDEO)
        {
            // At most one picture and one audio component are allowed, because MovieHeader has a
            // single description of each.
            if (++videos > 1)
                return fail(error, typeOffset, "a second video component");
            // Tested before the fields are read, as size may have been cut down to the room before
            // the frames.
            if (at + 12 > size)
                return fail(error, static_cast<std::uint32_t>(base + at), "video description is cut short");
            const std::uint8_t* p = bytes + at;
            header.video.width = movieReadU32(p);
            header.video.height = movieReadU32(p + 4);
            header.video.videoType = movieReadU32(p + 8);
            if (header.video.width == 0 || header.video.width > MOVIE_MAX_DIMENSION)
                return fail(error, static_cast<std::uint32_t>(base + at), "video width %u is outside 1 to %u",
                            static_cast<unsigned>(header.video.width), MOVIE_MAX_DIMENSION);
            if (header.video.height == 0 || header.video.height > MOVIE_MAX_DIMENSION)
                return fail(error, static_cast<std::uint32_t>(base + at + 4),
                            "video height %u is outside 1 to %u", static_cast<unsigned>(header.video.height),
                            MOVIE_MAX_DIMENSION);
            if (header.video.videoType > 2)
                return fail(error, static_cast<std::uint32_t>(base + at + 8), "unknown video type %u",
                            static_cast<unsigned>(header.video.videoType));
            at += 12;
        }
        else if (type == MOVIE_COMPONENT_AUDIO)
        {
            if (++audios > 1)
                return fail(error, typeOffset, "a second audio component");
            if (at + 16 > size)
                return fail(error, static_cast<std::uint32_t>(base + at), "audio description is cut short");
            const std::uint8_t* p = bytes + at;
            header.audio.channels = movieReadU32(p);
            header.audio.frequency = movieReadU32(p + 4);
            header.audio.samples = movieReadU32(p + 8);
            header.audio.tracks = movieReadU32(p + 12);
            // The limits on channels and tracks also keep the audio size products further on small
            // enough for their types.
            if (header.audio.channels < 1 || header.audio.channels > 2)
                return fail(error, static_cast<std::uint32_t>(base + at),
                            "%u audio channels (1 or 2 allowed)",
                            static_cast<unsigned>(header.audio.channels));
            if (header.audio.frequency == 0 || header.audio.frequency > MOVIE_MAX_FREQUENCY)
                return fail(error, static_cast<std::uint32_t>(base + at + 4),
                            "audio frequency %u is outside 1 to %u",
                            static_cast<unsigned>(header.audio.frequency), MOVIE_MAX_FREQUENCY);
            if (header.audio.tracks == 0 || header.audio.tracks > MOVIE_MAX_TRACKS)
                return fail(error, static_cast<std::uint32_t>(base + at + 12),
                            "%u audio tracks (1 to %u allowed)", static_cast<unsigned>(header.audio.tracks),
                            MOVIE_MAX_TRACKS);
            header.hasAudio = true;
            at += 16;
        }
        else
        {
            return fail(error, typeOffset, "unknown component type %u", static_cast<unsigned>(type));
        }
    }
    if (videos == 0)
        return fail(error, base + 4, "the movie has no video component");

    // This waits until the loop is over, because minFrameSize() depends on the component count and
    // the audio description may come in any position.
    if (header.hasAudio)
    {
        // A frame's audio must fit in the largest record.
        const std::uint64_t audioBytes = 4 + static_cast<std::uint64_t>(header.maxAudioSamples) *
                                                 header.audio.channels * 2 * header.audio.tracks;
        // The product is taken in 64 bits: 1000 samples, 2 channels and 1 track need 4 + 4000
        // bytes. Once this holds, a frame with no more samples than the maximum has track sizes
        // that fit 32 bits, which movieParseFrame() relies on.
        if (audioBytes + header.minFrameSize() > header.maxFrameSize)
            return fail(
                error, MOVIE_FIELD_MAX_AUDIO_SAMPLES, "%u audio samples per frame cannot fit a %u-byte frame",
                static_cast<unsigned>(header.maxAudioSamples), static_cast<unsigned>(header.maxFrameSize));
    }
    // Covers a movie without audio, which skips the test above. Without it no record size could
    // satisfy both limits in movieCheckFrameSize().
    if (header.maxFrameSize < header.minFrameSize())
        return fail(error, MOVIE_FIELD_MAX_FRAME_SIZE,
                    "largest frame size %u is below the smallest record, %u",
                    static_cast<unsigned>(header.maxFrameSize), static_cast<unsigned>(header.minFrameSize()));
    // The first record's size comes from the header, so an error points at that header field and
    // not at the record.
    return movieCheckFrameSize(header, header.movieDataOffset, header.firstFrameSize,
                               MOVIE_FIELD_FIRST_FRAME_SIZE, error);
}

bool movieParse(const std::uint8_t* file, std::size_t size, MovieHeader& header, MovieError& error)
{
    // Offsets in the format are 32 bits wide, so a longer file is treated as ending at 0xFFFFFFFF,
    // where a plain cast would keep only the low bits.
    const std::uint32_t fileSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
    if (!movieParseHeader(file, size, fileSize, header, error))
        return false;
    // The remaining size cannot wrap: a header that passed has its table before the frame data,
    // and the frame data inside the file.
    return movieParseComponents(file + header.componentOffset, size - header.componentOffset, header, error);
}

// offset is where the record starts, while fieldOffset is where its size was read, so that errors
// name the value at fault. header must have been through movieParseComponents().
bool movieCheckFrameSize(const MovieHeader& header, std::uint32_t offset, std::uint32_t size,
                         std::uint32_t fieldOffset, MovieError& error)
{
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + size;
    const std::uint64_t dataEnd = static_cast<std::uint64_t>(header.movieDataOffset) + header.movieDataSize;
    if (size % MOVIE_RECORD_ALIGN != 0 || size < header.minFrameSize() || size > header.maxFrameSize)
        return fail(error, fieldOffset, "frame record size %u is not a multiple of %u from %u to %u",
                    static_cast<unsigned>(size), MOVIE_RECORD_ALIGN,
                    static_cast<unsigned>(header.minFrameSize()), static_cast<unsigned>(header.maxFrameSize));
    // A record may end exactly where the frame data ends. The 64-bit sums keep a start near 4 GiB
    // from wrapping back into range.
    if (offset < header.movieDataOffset || end > dataEnd)
        return fail(error, fieldOffset, "frame record of %u bytes at %u runs past the frame data",
                    static_cast<unsigned>(size), static_cast<unsigned>(offset));
    return true;
}

// record must hold size bytes. offset is the record's place in the file and serves only the error
// reports.
bool movieParseFrame(const std::uint8_t* record, std::uint32_t size, std::uint32_t offset,
                     const MovieHeader& header, MovieFrame& frame, MovieError& error)
{
    frame = MovieFrame();
    // This makes the reads of the two links and the component sizes stay within the record.
    if (size < header.minFrameSize())
        return fail(error, offset, "frame record of %u bytes is too small", static_cast<unsigned>(size));
    // Both links are stored as read; movieCheckFrameSize() is the test for a size before its
    // record is used.
    frame.nextSize = movieReadU32(record);
    frame.previousSize = movieReadU32(record + 4);

    // Data follows the last size field: at 16 for two components. A 1000-byte picture there puts
    // the audio at 1016.
    std::uint64_t at = 8 + 4 * static_cast<std::uint64_t>(header.componentCount);
    for (std::uint32_t i = 0; i < header.componentCount; ++i)
    {
        const std::uint32_t fieldOffset = offset + 8 + 4 * i;
        const std::uint32_t componentSize = movieReadU32(record + 8 + 4 * i);
        // at is 64 bits wide, so a component size near 4 GiB cannot wrap the sum and slip under
        // size.
        if (at + componentSize > size)
            return fail(error, fieldOffset, "component %u (%u bytes) runs past its %u-byte frame record",
                        static_cast<unsigned>(i), static_cast<unsigned>(componentSize),
                        static_cast<unsigned>(size));
        const std::uint8_t* data = record + at;
        const std::uint32_t dataOffset = offset + static_cast<std::uint32_t>(at);
        if (header.componentTypes[i] == MOVIE_COMPONENT_VIDEO)
        {
            if (componentSize == 0)
                return fail(error, fieldOffset, "empty picture");
            // Points into record without copying, so the picture is valid only as long as the
            // caller keeps those bytes.
            frame.picture = data;
            frame.pictureSize = componentSize;
        }
        else
        {
            // Any type but video is audio here, as movieParseComponents() refused all others. The
            // first 4 bytes are the sample count.
            if (componentSize < 4)
                return fail(error, fieldOffset, "audio data of %u bytes has no sample count",
                            static_cast<unsigned>(componentSize));
            const std::uint32_t samples = movieReadU32(data);
            if (samples > header.maxAudioSamples)
                return fail(error, dataOffset, "%u audio samples, more than the movie's most, %u",
                            static_cast<unsigned>(samples), static_cast<unsigned>(header.maxAudioSamples));
            // samples is bounded by the header's most, which fits a frame.
            const std::uint32_t trackBytes = samples * header.audio.channels * 2;
            // Each sample takes 2 bytes a channel: 500 stereo samples make 2000 bytes a track, so
            // three tracks need 6004. A larger component is accepted, and the bytes left over are
            // ignored.
            if (4 + static_cast<std::uint64_t>(trackBytes) * header.audio.tracks > componentSize)
                return fail(error, fieldOffset, "audio data of %u bytes cannot hold %u tracks of %u samples",
                            static_cast<unsigned>(componentSize), static_cast<unsigned>(header.audio.tracks),
                            static_cast<unsigned>(samples));
            frame.audioSamples = samples;
            frame.audioTracks = data + 4;
            frame.audioTrackBytes = trackBytes;
        }
        // Advances by the stored size, not by the bytes used, so the next component is found even
        // after padding.
        at += componentSize;
    }
    return true;
}

} // namespace pl
