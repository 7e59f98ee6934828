/*
 * Reads and writes the 16-byte header of a packed file and unpacks the UCL stream behind it. A
 * caller first lets read decide whether the bytes are packed, then passes the header to
 * kUnpackCompressed, which checks its sizes and method before and its output length after
 * unpacking.
 */
#include "engine/AssetSystem/kAssetSystem_Compressed.h"

#include <ucl/ucl.h>

namespace
{
// Built byte by byte, so neither alignment nor the machine's byte order matters: 46 46 43 54 (hex)
// gives 0x54434646, the MAGIC.
std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

void put32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The library is initialised once, on first use; a failure is remembered and not retried.
bool uclReady()
{
    static const bool ready = ucl_init() == UCL_E_OK;
    return ready;
}

// Returns false so that callers can report and leave in one statement.
bool failWith(kString* error, const char* format, std::uint32_t a = 0, std::uint32_t b = 0)
{
    if (error)
        error->printf(format, a, b);
    return false;
}
} // namespace

// Leaves header untouched when it answers false. Sizes and method are copied unchecked;
// kUnpackCompressed judges them.
bool kCompressedHeader::read(const void* data, unsigned long size, kCompressedHeader& header)
{
    if (!data || size <= SIZE)
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    if (le32(p) != MAGIC)
        return false;
    header.magic = MAGIC;
    header.method = le32(p + 4);
    header.unpackedSize = le32(p + 8);
    header.packedSize = le32(p + 12);
    return true;
}

// The magic field starts as 0, so it must be set to MAGIC beforehand for read to accept the
// result.
void kCompressedHeader::write(unsigned char* out) const
{
    put32(out, magic);
    put32(out + 4, method);
    put32(out + 8, unpackedSize);
    put32(out + 12, packedSize);
}

// The size checks come before any use of out, and loadCompressed relies on this when it passes
// null with sizes that are out of bounds.
bool kUnpackCompressed(const kCompressedHeader& header, const void* data, unsigned long size, unsigned char* out,
                       kString* error)
{
    if (!data || size < kCompressedHeader::SIZE)
        return failWith(error, "offset 0: %u bytes cannot hold the 16-byte header", static_cast<std::uint32_t>(size));
    // For 100 bytes of input 84 are available: a packed size of 90 is refused, while 80 passes and
    // the last 4 bytes are ignored.
    const unsigned long available = size - kCompressedHeader::SIZE;
    if (header.packedSize > available)
        return failWith(error, "offset 12: packed size %u exceeds the %u bytes after the header", header.packedSize,
                        static_cast<std::uint32_t>(available));
    if (header.unpackedSize > kCompressedHeader::MAX_UNPACKED)
        return failWith(error, "offset 8: unpacked size %u exceeds the limit of %u bytes", header.unpackedSize,
                        kCompressedHeader::MAX_UNPACKED);
    if (!uclReady())
        return failWith(error, "the UCL library did not initialise");
    const auto* src = static_cast<const unsigned char*>(data) + kCompressedHeader::SIZE;
    // Goes in as the output limit and comes back as the number of bytes produced.
    ucl_uint length = header.unpackedSize;
    int result;
    switch (header.method)
    {
    case kCompressedHeader::METHOD_NRV2B:
        result = ucl_nrv2b_decompress_safe_8(src, header.packedSize, out, &length, nullptr);
        break;
    case kCompressedHeader::METHOD_NRV2D:
        result = ucl_nrv2d_decompress_safe_8(src, header.packedSize, out, &length, nullptr);
        break;
    case kCompressedHeader::METHOD_NRV2E:
        result = ucl_nrv2e_decompress_safe_8(src, header.packedSize, out, &length, nullptr);
        break;
    default:
        return failWith(error, "offset 4: unknown method %u", header.method);
    }
    if (result != UCL_E_OK)
        return failWith(error, "offset 16: corrupt stream (UCL error %d)", static_cast<std::uint32_t>(result));
    // A stream may end cleanly but early: 900 bytes where the header says 1000 is still a failure.
    if (length != header.unpackedSize)
        return failWith(error, "offset 16: stream gives %u bytes, the header says %u", static_cast<std::uint32_t>(length),
                        header.unpackedSize);
    return true;
}
