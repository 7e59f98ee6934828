#pragma once
// Where a test finds what the build made or the repository holds: the game
// program, the tools, the built demo disc, the recorded sessions. ctest hands
// each path to the test program in an environment variable of the same name
// (quorvel_test_paths in tests/CMakeLists.txt), never in a compile
// definition: a compile that held the clone's own folder would differ from
// clone to clone, and a fresh clone's build would compile the program again
// instead of taking it from ccache.
#include <cstdio>
#include <cstdlib>
#include <string>

// The path in the environment variable `variable`. A test program run
// without it (not through ctest) stops at once, naming the variable, rather
// than run a tool or read a folder that is not there.
inline std::string kTestPath(const char* variable)
{
    const char* value = std::getenv(variable);
    if (value && *value)
        return value;
    std::fprintf(stderr,
                 "%s is not set: it names a path this build made or the repository holds, and ctest sets it "
                 "(run the test program through ctest, or set it yourself)\n",
                 variable);
    std::fflush(stderr);
    std::exit(2);
}
