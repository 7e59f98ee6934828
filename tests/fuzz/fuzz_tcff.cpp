// Fuzz target: unpacking "TCFF" payloads from arbitrary bytes. The unpacker
// must refuse what it cannot unpack exactly and never write past its output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/AssetSystem/kAssetSystem_Compressed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kCompressedHeader header;
    if (!kCompressedHeader::read(data, size, header))
        return 0;
    // The bound check comes first: a header beyond it is refused without an
    // output buffer.
    if (header.unpackedSize > kCompressedHeader::MAX_UNPACKED)
    {
        if (kUnpackCompressed(header, data, size, nullptr))
            std::abort();
        return 0;
    }
    // Large outputs only slow the search down; the unpacker's checks do not
    // depend on the size.
    if (header.unpackedSize > (1u << 20))
        return 0;
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[header.unpackedSize + kCompressedHeader::OUTPUT_SLACK]);
    kString error;
    if (!kUnpackCompressed(header, data, size, out.get(), &error) && error.isEmpty())
        std::abort(); // a refusal always says why
    return 0;
}
