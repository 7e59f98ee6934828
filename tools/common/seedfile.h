#pragma once
// The fuzz seed writers' one way out: a seed's bytes into its corpus file,
// saying which tool could not write it.
#include <cstdio>
#include <string>

inline bool writeSeedFile(const char* tool, const std::string& file, const std::string& bytes)
{
    std::FILE* out = std::fopen(file.c_str(), "wb");
    const bool written = out && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const bool closed = out && std::fclose(out) == 0;
    if (!written || !closed)
        std::fprintf(stderr, "%s: cannot write %s\n", tool, file.c_str());
    return written && closed;
}
