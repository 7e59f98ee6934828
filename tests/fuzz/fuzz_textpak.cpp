// Fuzz target: reading a text pak from an arbitrary archive in memory, then
// every file it lists. A refused pak stays empty and says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    kTextPakConsole pak(kTokenPath("FUZZ_PAK.PAK"), kString("FUZZ"), kString("DDF"));
    if (!pak.loadBuffer(data, static_cast<std::int32_t>(size)))
    {
        if (pak.getLoadMessage().isEmpty() || pak.getFileList().getCount() != 0)
            std::abort(); // a refused pak is empty and says why
        return 0;
    }
    kString text;
    std::int32_t total = 0;
    for (const kTokenPath& path : pak.getFileList())
        if (pak.getFile(path, text))
            total += text.length();
    (void)total;
    return 0;
}
