#pragma once
// The disc-root folder: a folder of the host whose files form the disc. It
// is only named here; files are looked up by path when the drive is first
// asked for them and read from the host when a transfer ends, never copied
// as a whole. Disc paths never leave the folder: ".", ".." and drive names
// are refused, letters compare without case, and a file whose real location
// (after following links) is outside the folder is not on the disc.
#include <cstdint>
#include <string>

namespace pl
{

// Names the folder; false with a message in error when it is not a readable
// folder (the previous root, if any, stays).
bool discMountRoot(const char* folder, std::string& error);
void discUnmountRoot();
// The folder's canonical path; empty when none is mounted.
std::string discGetRoot();

// Drive side. The host file for a disc path (lower-case, '/' separators, no
// leading separator); false when the root holds no such regular file or the
// path is not allowed.
bool discResolveInRoot(const std::string& key, std::string& hostPath);
// The length of a host file; false when it cannot be read or is 4 GB or more.
bool discHostFileLength(const std::string& hostPath, std::uint32_t& length);
// Reads up to length bytes at offset; answers the bytes read (fewer at the
// end of the file), or -1 when the file cannot be read.
std::int64_t discHostFileRead(const std::string& hostPath, void* destination, std::uint32_t length,
                              std::uint32_t offset);
// Bumped by every mount and unmount, so lookups made under an earlier root
// are done again.
std::uint32_t discRootGeneration();

} // namespace pl
