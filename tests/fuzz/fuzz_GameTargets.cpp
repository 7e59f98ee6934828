// The program of the fuzz targets that need the game's library: each
// target's entry point was renamed as it was compiled (quorvelFuzz_<name>),
// and the program runs the target its name names, fuzz_<name> being a link
// to it. One program links the game's library once instead of once a
// target.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define QUORVEL_FUZZ_TARGET(name) extern "C" int quorvelFuzz_##name(const std::uint8_t*, std::size_t);
#include "fuzz_GameTargets.inc"
#undef QUORVEL_FUZZ_TARGET

namespace
{
using Entry = int (*)(const std::uint8_t*, std::size_t);

struct Target
{
    const char* name;
    Entry entry;
};

const Target TARGETS[] = {
#define QUORVEL_FUZZ_TARGET(name) {#name, quorvelFuzz_##name},
#include "fuzz_GameTargets.inc"
#undef QUORVEL_FUZZ_TARGET
};

Entry chosen = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    const char* path = (*argv)[0];
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (std::strncmp(name, "fuzz_", 5) == 0)
        name += 5;
    for (const Target& target : TARGETS)
        if (std::strcmp(name, target.name) == 0)
        {
            chosen = target.entry;
            return 0;
        }
    std::fprintf(stderr, "%s: no fuzz target of that name; start it as one of:", path);
    for (const Target& target : TARGETS)
        std::fprintf(stderr, " fuzz_%s", target.name);
    std::fprintf(stderr, "\n");
    std::exit(2);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return chosen(data, size);
}
