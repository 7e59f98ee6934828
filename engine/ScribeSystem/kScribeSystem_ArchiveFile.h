#pragma once
// Whole-file reads and writes for archives.
//
// This is the one place where archives touch files. Until the engine's file
// system and asset system take over (reading through the asset system's
// blob loader, writing through the file-system stack), the archive's path is
// mapped onto the host file system: its text with '/' separators, each
// component matched against the host directory without regard to case,
// because token paths are upper-cased.
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

namespace kArchiveFile
{
// Replaces bytes with the whole file; false (bytes emptied) when the file
// cannot be found, read, or is too large for a 32-bit count.
bool readAll(const kTokenPath& path, ktArray<char>& bytes);

// Creates or truncates the file and writes size bytes; false when the file
// cannot be opened, written completely or closed.
bool writeAll(const kTokenPath& path, const char* data, std::int32_t size);
} // namespace kArchiveFile
