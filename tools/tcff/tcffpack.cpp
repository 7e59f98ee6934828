// tcffpack: packs a file behind a "TCFF" header with one of UCL's methods.
//
//   tcffpack [-m nrv2b|nrv2d|nrv2e|0|1|2] [-l level] <input> <output>
//
// The engine unpacks such a file whenever it is loaded as an asset.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tools/common/hostfile.h"
#include "tools/tcff/tcffformat.h"

namespace
{
// Returns the exit status, so main can end with "return usage()": 2 means a bad command line, 1 a
// failure to read, pack or write.
int usage()
{
    std::fprintf(stderr, "usage: tcffpack [-m nrv2b|nrv2d|nrv2e] [-l 1..10] <input> <output>\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    std::uint32_t method = 0;
    int level = 10;
    int i = 1;
    // Options come in pairs, so i moves by two and the bound keeps argv[i + 1] valid. A lone
    // trailing "-m" ends the loop and fails the count check below.
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2)
    {
        const char* v = argv[i + 1];
        if (std::strcmp(argv[i], "-m") == 0)
        {
            if (!std::strcmp(v, "nrv2b") || !std::strcmp(v, "0"))
                method = 0;
            else if (!std::strcmp(v, "nrv2d") || !std::strcmp(v, "1"))
                method = 1;
            else if (!std::strcmp(v, "nrv2e") || !std::strcmp(v, "2"))
                method = 2;
            else
                return usage();
        }
        else if (std::strcmp(argv[i], "-l") == 0)
        {
            // atoi gives 0 for text that doesn't start with a number, which the range check then
            // refuses.
            level = std::atoi(v);
            if (level < 1 || level > 10)
                return usage();
        }
        else
            return usage();
    }
    // For "tcffpack -l 9 a b", argc is 5 and i stops at 3, leaving the two paths.
    if (argc - i != 2)
        return usage();
    std::vector<std::uint8_t> bytes;
    if (!hostfile::readWhole(argv[i], bytes))
    {
        std::fprintf(stderr, "tcffpack: cannot read \"%s\"\n", argv[i]);
        return 1;
    }
    std::vector<std::uint8_t> out;
    std::string error;
    if (!tcffformat::pack(bytes.data(), bytes.size(), method, out, error, level))
    {
        std::fprintf(stderr, "tcffpack: %s: %s\n", argv[i], error.c_str());
        return 1;
    }
    // Opened only once packing has succeeded, because trunc would empty an existing output.
    std::ofstream file(argv[i + 1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // Closing flushes buffered bytes first, so the test below catches a failed open, write or
    // flush.
    file.close();
    if (!file)
    {
        std::fprintf(stderr, "tcffpack: cannot write \"%s\"\n", argv[i + 1]);
        return 1;
    }
    std::printf("tcffpack: %zu -> %zu bytes -> %s\n", bytes.size(), out.size(), argv[i + 1]);
    return 0;
}
