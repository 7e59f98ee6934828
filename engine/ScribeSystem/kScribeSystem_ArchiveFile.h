#pragma once
// Whole-file reads and writes for archives.
//
// This is the one place where archives touch files. Reading goes through the
// engine's file system while it runs (it installs its reader here, being
// built on this layer), so an archive is found wherever the file system finds
// files: inside "MAIN.PAK" first, then on the plain disc. Without a file
// system (the tools, and the serialiser on its own) the path names a host
// file. Writing always goes to a host file through the platform: the disc is
// read-only and the file system has no write path. Host paths are matched
// without regard to letter case, because token paths are upper-cased.
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

namespace kArchiveFile
{
// Reads a whole file into bytes; false when it cannot be found or read.
using tReader = bool (*)(const kTokenPath& path, ktArray<char>& bytes);

// The reader of archives from now on; null goes back to host files.
void setReader(tReader reader);
tReader getReader();

// Replaces bytes with the whole file; false (bytes emptied) when the file
// cannot be found, read, or is too large for a 32-bit count.
bool readAll(const kTokenPath& path, ktArray<char>& bytes);

// Creates or truncates the file and writes size bytes; false when the file
// cannot be opened, written completely or closed.
bool writeAll(const kTokenPath& path, const char* data, std::int32_t size);
} // namespace kArchiveFile
