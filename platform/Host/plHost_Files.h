#pragma once
// Whole files of the host outside the disc: what the tools read and write,
// and the archives a running program saves (the disc is read-only). The
// engine's paths are upper-cased, so each component of a path is matched
// against its folder without regard to letter case: an exact match wins,
// otherwise the first entry in name order that differs only in case.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace pl
{

// The entry of folder named like name without regard to case; false when
// there is none.
bool hostFindEntry(const std::filesystem::path& folder, const std::string& name,
                   std::filesystem::path& found);

// The host spelling of path ('/' separators): every component that exists
// in some letter case takes that spelling, the rest stay as given.
std::string hostMatchPath(const std::string& path);

// The length of a regular file; false when there is no such file.
bool hostFileLength(const std::string& path, std::uint64_t& length);
// Reads the first length bytes; false when they cannot all be read.
bool hostFileRead(const std::string& path, void* destination, std::uint64_t length);
// Creates or truncates the file and writes size bytes; false when it cannot
// be opened, written completely or closed.
bool hostFileWrite(const std::string& path, const void* data, std::uint64_t size);

// Whether a file can be written at path, as given, before anything is run
// that would write it at the end: what is there is no folder and the
// process may write it (a regular file, or a device or pipe such as
// /dev/null); otherwise its folder is there and the process may make files
// in it. False with the reason in error. Nothing is created.
bool hostCanWriteFile(const std::string& path, std::string& error);
// The path an output the run writes (input log, picture) is written at:
// path takes its host spelling (hostMatchPath, as the files the run reads
// do), and that spelling is judged by hostCanWriteFile. The writers are
// given the settled path, so the check and the write agree on the file.
bool hostOutputPath(std::string& path, std::string& error);

// The one confinement check of every folder that outside data may name
// paths in (the disc's folder, the scripts' data folder). relative has '/'
// separators and no empty, "." or ".." component, no ':' and no NUL; each
// component is looked up in its folder (without regard to letter case when
// ignoreCase), links are followed and the real location must lie inside
// folder. An existing regular file is answered; with creating, also a new
// name in a folder inside (nothing, not even a dangling link, may stand
// there yet). False when the path is refused.
bool hostConfinedPath(const std::string& folder, const std::string& relative, bool ignoreCase, bool creating,
                      std::string& hostPath);

// A C stream on a host file (fopen's modes); null when it cannot be opened.
std::FILE* hostOpenFile(const std::string& path, const char* mode);

} // namespace pl
