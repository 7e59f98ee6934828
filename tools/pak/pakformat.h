#pragma once
// Writes PAK archives ("MAIN.PAK"): big-endian, a description block and a
// directory block, each preceded by its length and the version 2, then the
// file data. Records are written in the order given, which must be the order
// of their data. Used by pakpack and by test fixtures.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/tokennames.h"

namespace pakformat
{

constexpr std::uint32_t VERSION = 2;
constexpr std::uint32_t SECTOR = 2048;
constexpr std::uint32_t RECORD_SIZE = 28;

struct File
{
    std::string name;               // '\' or '/' separated, relative to the archive root
    std::vector<std::uint8_t> bytes;
    std::uint32_t flags = 0;        // bits 0-7: not openable as a file
    std::uint64_t at = 0;           // data position; 0: next free position rounded up to `align`
};

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

inline void set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<std::uint8_t>(v >> 24);
    out[at + 1] = static_cast<std::uint8_t>(v >> 16);
    out[at + 2] = static_cast<std::uint8_t>(v >> 8);
    out[at + 3] = static_cast<std::uint8_t>(v);
}

// The archive, or false with a message in error. Names that the reader would
// take for one file are refused (see tools/common/tokennames.h).
inline bool build(const std::vector<File>& files, std::vector<std::uint8_t>& out, std::string& error,
                  std::uint32_t align = 32, std::uint32_t descriptionFlags = 0)
{
    std::vector<std::string> fileNames;
    for (const File& f : files)
        fileNames.push_back(f.name);
    if (toolnames::clashingNames(fileNames, error))
        return false;
    std::vector<std::uint8_t> names;
    std::vector<std::uint32_t> nameOffsets;
    for (const File& f : files)
    {
        nameOffsets.push_back(static_cast<std::uint32_t>(names.size()));
        names.insert(names.end(), f.name.begin(), f.name.end());
        names.push_back(0);
    }
    const std::uint32_t descriptionLength = 8;
    const std::uint64_t directoryLength = 4 + std::uint64_t(RECORD_SIZE) * files.size() + names.size();
    if (directoryLength > 0xFFFFFFFFull)
    {
        error = "directory larger than 4 GB";
        return false;
    }
    std::uint64_t position = 16ull + descriptionLength + directoryLength;
    out.clear();
    put32(out, descriptionLength);
    put32(out, VERSION);
    put32(out, 0);
    put32(out, descriptionFlags);
    put32(out, static_cast<std::uint32_t>(directoryLength));
    put32(out, VERSION);
    put32(out, static_cast<std::uint32_t>(files.size()));
    std::vector<std::uint64_t> positions;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const std::uint64_t next = align > 1 ? (position + align - 1) / align * align : position;
        if (files[i].at != 0 && files[i].at < position)
        {
            error = "\"" + files[i].name + "\" is placed before the end of the data in front of it";
            return false;
        }
        position = files[i].at ? files[i].at : next;
        if (position + files[i].bytes.size() > 0xFFFFFFFFull)
        {
            error = "archive larger than 4 GB";
            return false;
        }
        positions.push_back(position);
        put32(out, files[i].flags);
        put32(out, 0); // reserved
        put32(out, nameOffsets[i]);
        put32(out, static_cast<std::uint32_t>(position / SECTOR));
        put32(out, static_cast<std::uint32_t>(position % SECTOR));
        put32(out, 0); // reserved
        put32(out, static_cast<std::uint32_t>(files[i].bytes.size()));
        position += files[i].bytes.size();
    }
    // The whole archive's size is known: one allocation instead of a copy of
    // everything written so far each time the buffer grows.
    out.reserve(static_cast<std::size_t>(position));
    out.insert(out.end(), names.begin(), names.end());
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        out.resize(positions[i], 0);
        out.insert(out.end(), files[i].bytes.begin(), files[i].bytes.end());
    }
    return true;
}

} // namespace pakformat
