#pragma once
// The THP movie container as this program reads it. Every number is
// big-endian (the byte order of the console that made the files); offsets
// are from the start of the file.
//
// File header, 48 bytes at offset 0:
//    0  char[4]  magic "THP\0"
//    4  u32      version; the high 16 bits are the major version, which must
//                be 1 (MOVIE_VERSION is 1.0)
//    8  u32      largest frame record in bytes (a multiple of 32): the size
//                of one read buffer
//   12  u32      most audio samples (per channel) in one frame, 0 without audio
//   16  f32      frame rate in frames per second (IEEE 754 single), 1 to 120
//   20  u32      frame count, at least 1
//   24  u32      size of the first frame record
//   28  u32      size of all frame records together
//   32  u32      offset of the component table
//   36  u32      reserved, written 0 and not read
//   40  u32      offset of the first frame record (a multiple of 32)
//   44  u32      offset of the last frame record
//
// Component table (at a multiple of 4, between the header and the first frame):
//    0  u32      component count, 1 to 16
//    4  u8[16]   type of each component: 0 video, 1 audio; 0xFF in the slots
//                after the count. Exactly one video component, at most one
//                audio component.
//   20  then the description of each component in table order:
//       video, 12 bytes: u32 width (1 to 1024), u32 height (1 to 1024),
//                        u32 video type (0 progressive, 1 odd field first,
//                        2 even field first)
//       audio, 16 bytes: u32 channels (1 or 2), u32 frequency (1 to 96000 Hz),
//                        u32 total samples per channel, u32 track count
//                        (1 to 16)
//
// Frame records follow one another from the first-frame offset; each is a
// multiple of 32 bytes (the disc's transfer unit), at most the largest size:
//    0  u32      size of the next record (after the last: the first record's)
//    4  u32      size of the previous record (before the first: the last's)
//    8  u32[n]   size of each component's data, in table order
//       then the components' data back to back, then zero padding.
//       video: the picture (below)
//       audio: u32 sample count per channel (at most the header's most),
//              then for each track that many frames of interleaved signed
//              16-bit samples, one per channel.
//
// Pictures. Each frame's video data is one baseline JPEG image (ISO/IEC
// 10918-1, sequential DCT, Huffman coding), in the subset the console's
// player decodes (plMovie_Jpeg.h). Markers are 0xFF and a code; segment
// lengths are big-endian and count themselves.
//
//   FFD8        SOI, first
//   FFDB        DQT: 8-bit quantisation tables 0 to 3 (64 steps in zig-zag order)
//   FFC4        DHT: Huffman tables, DC or AC, 0 to 3 (16 code-length counts,
//               then the symbols in code order)
//   FFC0        SOF0: 8-bit samples, the movie's width and height, three
//               components (Y, Cb, Cr) sampled 2x2, 1x1, 1x1, each naming its
//               quantisation table
//   FFDD        DRI: restart interval in MCUs (0: none)
//   FFDA        SOS: the three components in frame order with their DC and AC
//               tables, spectral range 0 to 63, no successive approximation;
//               then the entropy-coded data: 16x16-pixel MCUs left to right,
//               top to bottom, each four Y blocks, one Cb and one Cr; a 0xFF
//               data byte is followed by 0x00; with a restart interval, the
//               markers FFD0 to FFD7 in turn between intervals
//   FFD9        EOI, after the scan
//   FFE0-FFEF, FFFE  application data and comments, skipped
//
// Everything else (progressive or lossless frames, 12-bit samples, other
// sampling, tables used before they are defined, data that ends early) is
// refused with the offset, from the picture's first byte, of what was wrong.
// Colours follow JFIF: full-range YCbCr, chroma repeated over the 2x2 pixels
// it covers, R = Y + 1.402 (Cr - 128), G = Y - 0.344136 (Cb - 128) -
// 0.714136 (Cr - 128), B = Y + 1.772 (Cb - 128), rounded and clamped.
//
// The readers below check every field against the file's real size and
// against each other, so a truncated or damaged movie is refused with the
// offset of the first field found wrong; nothing is read outside the bytes
// given.
#include <cstddef>
#include <cstdint>

namespace pl
{

constexpr std::uint32_t MOVIE_HEADER_SIZE = 48;
constexpr std::uint32_t MOVIE_VERSION = 0x00010000;
constexpr std::uint32_t MOVIE_MAX_COMPONENTS = 16;
constexpr std::uint32_t MOVIE_COMPONENT_TABLE_MAX = 20 + MOVIE_MAX_COMPONENTS * 16;
constexpr std::uint32_t MOVIE_RECORD_ALIGN = 32;
constexpr std::uint32_t MOVIE_MAX_FRAME_SIZE = 8u * 1024u * 1024u;
constexpr std::uint32_t MOVIE_MAX_DIMENSION = 1024;
constexpr std::uint32_t MOVIE_MAX_TRACKS = 16;
constexpr std::uint32_t MOVIE_MAX_FREQUENCY = 96000;
constexpr float MOVIE_MIN_FRAME_RATE = 1.0f;
constexpr float MOVIE_MAX_FRAME_RATE = 120.0f;

enum MovieComponentType : std::uint8_t
{
    MOVIE_COMPONENT_VIDEO = 0,
    MOVIE_COMPONENT_AUDIO = 1,
    MOVIE_COMPONENT_NONE = 0xFF,
};

// Header field offsets, for the writer and for error reports.
enum MovieHeaderField : std::uint32_t
{
    MOVIE_FIELD_MAGIC = 0,
    MOVIE_FIELD_VERSION = 4,
    MOVIE_FIELD_MAX_FRAME_SIZE = 8,
    MOVIE_FIELD_MAX_AUDIO_SAMPLES = 12,
    MOVIE_FIELD_FRAME_RATE = 16,
    MOVIE_FIELD_FRAME_COUNT = 20,
    MOVIE_FIELD_FIRST_FRAME_SIZE = 24,
    MOVIE_FIELD_MOVIE_DATA_SIZE = 28,
    MOVIE_FIELD_COMPONENT_OFFSET = 32,
    MOVIE_FIELD_RESERVED = 36,
    MOVIE_FIELD_MOVIE_DATA_OFFSET = 40,
    MOVIE_FIELD_LAST_FRAME_OFFSET = 44,
};

struct MovieVideoInfo
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t videoType = 0;
};

struct MovieAudioInfo
{
    std::uint32_t channels = 0;
    std::uint32_t frequency = 0;
    std::uint32_t samples = 0; // per channel, the whole movie
    std::uint32_t tracks = 0;
};

struct MovieHeader
{
    std::uint32_t version = 0;
    std::uint32_t maxFrameSize = 0;
    std::uint32_t maxAudioSamples = 0;
    float frameRate = 0.0f;
    std::uint32_t frameCount = 0;
    std::uint32_t firstFrameSize = 0;
    std::uint32_t movieDataSize = 0;
    std::uint32_t componentOffset = 0;
    std::uint32_t movieDataOffset = 0;
    std::uint32_t lastFrameOffset = 0;
    std::uint32_t fileSize = 0;

    // From the component table.
    std::uint32_t componentCount = 0;
    std::uint8_t componentTypes[MOVIE_MAX_COMPONENTS] = {};
    bool hasAudio = false;
    MovieVideoInfo video;
    MovieAudioInfo audio;

    // The smallest frame record this movie can have (its size fields,
    // rounded up to the record alignment).
    std::uint32_t minFrameSize() const;
};

// Where a movie was found wrong and why.
struct MovieError
{
    std::uint32_t offset = 0;
    char message[160] = {};
};

// One frame record, as pointers into the record's bytes.
struct MovieFrame
{
    std::uint32_t nextSize = 0;
    std::uint32_t previousSize = 0;
    const std::uint8_t* picture = nullptr;
    std::uint32_t pictureSize = 0;
    // Audio: samples per channel and the first sample of track 0 (null
    // without audio); each track is audioTrackBytes long.
    std::uint32_t audioSamples = 0;
    const std::uint8_t* audioTracks = nullptr;
    std::uint32_t audioTrackBytes = 0;
};

// Reads the 48-byte header from bytes (size the bytes available from offset
// 0) of a file of fileSize bytes. The component table is not read here.
bool movieParseHeader(const std::uint8_t* bytes, std::size_t size, std::uint32_t fileSize,
                      MovieHeader& header, MovieError& error);
// Reads the component table from bytes, which hold the file from the
// header's component offset on (size the bytes available there).
bool movieParseComponents(const std::uint8_t* bytes, std::size_t size, MovieHeader& header,
                          MovieError& error);
// Both, over a whole file in memory.
bool movieParse(const std::uint8_t* file, std::size_t size, MovieHeader& header, MovieError& error);

// Checks the size a record gives for the record at offset (the field that
// gave it is at fieldOffset, for the error).
bool movieCheckFrameSize(const MovieHeader& header, std::uint32_t offset, std::uint32_t size,
                         std::uint32_t fieldOffset, MovieError& error);
// Reads the frame record of size bytes that starts at file offset `offset`.
bool movieParseFrame(const std::uint8_t* record, std::uint32_t size, std::uint32_t offset,
                     const MovieHeader& header, MovieFrame& frame, MovieError& error);

// Big-endian field access.
std::uint32_t movieReadU32(const std::uint8_t* p);
std::int16_t movieReadS16(const std::uint8_t* p);

} // namespace pl
