#pragma once
// Names of files packed for the engine are looked up as token paths, which
// ignore letter case and keep the parts of a name but not whether a '.' or a
// separator split off those before the file name: "x.y/z.bin", "x/y/z.bin"
// and "X\Y\Z.BIN" are one path. A packer that stored two such names would
// leave all but one unreachable, so it refuses them.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Foundation/kFoundation_TokenPath.h"

namespace toolnames
{

// True, with a message naming both in error, when two names are one path;
// also true for a name that is not a usable path (too many parts, a part or
// the whole name too long).
inline bool clashingNames(const std::vector<std::string>& names, std::string& error)
{
    std::vector<kTokenPath> paths(names.size());
    std::unordered_map<const kTokenPathData*, std::size_t> seen;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        kString why;
        if (!paths[i].set(names[i].c_str(), &why))
        {
            error = "\"" + names[i] + "\" is not a usable file name: " + why.c_str();
            return true;
        }
        const auto [at, added] = seen.emplace(paths[i].getData(), i);
        if (!added)
        {
            error = "\"" + names[at->second] + "\" and \"" + names[i] + "\" name the same file";
            return true;
        }
    }
    return false;
}

} // namespace toolnames
