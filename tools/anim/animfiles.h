#pragma once
// Writes model and clip files for the data tools (animpack, objectanims),
// saying which file failed on standard error with the tool's name.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/anim/animformat.h"

namespace animformat
{
inline bool save(const char* tool, const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
    return static_cast<bool>(out);
}

inline bool saveClip(const char* tool, const std::string& path, const Clip& clip)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!file(clip, bytes, error))
    {
        std::fprintf(stderr, "%s: %s: %s\n", tool, path.c_str(), error.c_str());
        return false;
    }
    return save(tool, path, bytes);
}
} // namespace animformat
