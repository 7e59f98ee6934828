#pragma once
// demoplan's own options, "--NAME=VALUE", taken out of the arguments before
// the rest go to the host.
#include <cstring>
#include <string>

namespace demooptions
{
// Takes every argument that starts with prefix out (argv keeps the rest, in
// order); the value after the prefix of the last one, or "" when none was
// given.
inline std::string takeOption(int& argc, char** argv, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    std::string value;
    int kept = 0;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strncmp(argv[i], prefix, length) == 0)
            value = argv[i] + length;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return value;
}
} // namespace demooptions
