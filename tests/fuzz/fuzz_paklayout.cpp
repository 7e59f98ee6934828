// Fuzz target: a disc layout read from arbitrary text, then used to place a
// few files. The text is refused with a line number, or every file lands
// after the directory and after the data in front of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/pak/paklayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    paklayout::Layout layout;
    std::string error;
    if (!paklayout::parse(std::string(reinterpret_cast<const char*>(data), size), layout, error))
    {
        if (error.compare(0, 5, "line ") != 0)
            std::abort();
        return 0;
    }
    std::vector<pakformat::File> files(3);
    files[0].name = "A\\ONE";
    files[0].bytes.assign(100, 1);
    files[1].name = "B\\TWO";
    files[1].bytes.assign(3000, 2);
    files[2].name = "C";
    files[2].bytes.assign(0, 3);
    // Slots of absurd sizes would only ask for an absurd archive.
    std::uint64_t total = layout.start;
    for (const paklayout::Slot& slot : layout.slots)
        total += slot.bytes;
    if (total > (1u << 20))
        return 0;
    std::vector<pakformat::File> placed;
    if (!paklayout::place(files, &layout, placed, error))
        return 0;
    std::uint64_t end = paklayout::directoryEnd(files);
    for (const pakformat::File& f : placed)
    {
        if (f.at < end)
            std::abort();
        end = f.at + f.bytes.size();
    }
    std::vector<std::uint8_t> out;
    if (!pakformat::build(placed, out, error))
        std::abort();
    return 0;
}
