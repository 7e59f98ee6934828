#pragma once
// Compressed payloads: a file may carry a 16-byte "TCFF" header of four
// little-endian words {magic, method, unpacked size, packed size} in front of
// a UCL stream (method 0 NRV2B, 1 NRV2D, 2 NRV2E). The magic read as a
// little-endian word equals 'TCFF' (its first four bytes are F, F, C, T).
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_String.h"

struct kCompressedHeader
{
    static constexpr std::uint32_t SIZE = 16;
    static constexpr std::uint32_t MAGIC = 0x54434646u; // 'TCFF'
    // Bounds on what the engine unpacks: no asset is anywhere near them.
    static constexpr std::uint32_t MAX_UNPACKED = 0x4000000u; // 64 MB
    // Room the output needs beyond the unpacked size: UCL's bounds-checking
    // NRV2D unpacker can store one byte past its limit before it notices.
    static constexpr std::uint32_t OUTPUT_SLACK = 32;

    enum keMethod : std::uint32_t
    {
        METHOD_NRV2B = 0,
        METHOD_NRV2D = 1,
        METHOD_NRV2E = 2,
    };

    std::uint32_t magic = 0;
    std::uint32_t method = 0;
    std::uint32_t unpackedSize = 0;
    std::uint32_t packedSize = 0;

    // True when the bytes are packed: more than 16 of them and the magic.
    static bool read(const void* data, unsigned long size, kCompressedHeader& header);
    // Writes the header's 16 bytes.
    void write(unsigned char* out) const;
};

// Unpacks the stream behind the header into out, which must hold
// unpackedSize + OUTPUT_SLACK bytes (nothing is written beyond them). False
// with a message in error (offset and cause) when the header's sizes do not
// fit the input or the bounds, the method is unknown, or the stream is
// corrupt or does not give exactly unpackedSize bytes; out is then undefined.
bool kUnpackCompressed(const kCompressedHeader& header, const void* data, unsigned long size, unsigned char* out,
                       kString* error = nullptr);
