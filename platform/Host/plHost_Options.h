#pragma once
// The host's own options: where the disc's files come from and how long the
// program runs. They are taken out of the command line before the game sees
// it, and from the environment.
//
//   --data <folder>   QUORVEL_DATA     the folder whose files form the disc
//   --frames <n>      QUORVEL_FRAMES   stop after n frames (0: run until asked to quit)
#include <cstdint>
#include <string>
#include <vector>

namespace pl
{

struct HostOptions
{
    std::string dataFolder;
    std::uint64_t frameLimit = 0;
};

// Reads the environment, then the command line (which wins). The arguments
// that are not the host's are left in `rest`, the program name first.
// False with a message in error for a malformed option.
bool hostParseOptions(int argc, const char* const* argv, HostOptions& options, std::vector<std::string>& rest,
                      std::string& error);

// The options of this run (set by hostSetOptions at start-up).
const HostOptions& hostOptions();
void hostSetOptions(const HostOptions& options);

} // namespace pl
