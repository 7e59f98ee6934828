#pragma once
// Puts the files of a host folder on the host's disc: every regular file
// below the folder becomes a disc file named by its path relative to it.
#include <string>

namespace pl
{

// Answers the number of files put on the disc, or -1 with a message in
// error when the folder cannot be read.
int discMountFolder(const char* folder, std::string& error);

} // namespace pl
