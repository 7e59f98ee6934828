// Fuzz target: an input log of arbitrary bytes. A log that reads covers
// exactly the frames its header counts, and written back gives the same
// bytes; a refused one names the file and an offset inside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Host/plHost_InputLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pl::HostInputLog log;
    std::string error;
    if (!log.decode(data, size, "fuzz.qvil", error))
    {
        const std::string prefix = "fuzz.qvil: offset ";
        if (error.compare(0, prefix.size(), prefix) != 0 || std::stoull(error.substr(prefix.size())) > size ||
            log.frameCount() != 0)
            std::abort();
        return 0;
    }
    const std::uint32_t frames = static_cast<std::uint32_t>(data[8] | (data[9] << 8) | (data[10] << 16)) |
                                 (static_cast<std::uint32_t>(data[11]) << 24);
    if (log.frameCount() != frames || log.powerFrame() > frames)
        std::abort();
    // Every run's first and last frame, and one past the end.
    std::uint32_t keys = 0;
    for (std::uint64_t f = 0; f <= frames; f += 1 + frames / 64)
        keys ^= log.frame(f).keys;
    const std::vector<std::uint8_t> back = log.encode();
    if (back.size() != size || !std::equal(back.begin(), back.end(), data))
        std::abort();
    return static_cast<int>(keys & 0);
}
