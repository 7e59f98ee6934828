#pragma once
// Reads a whole host file in one go. The tools read every file of the disc,
// some of them megabytes long; a stream iterator would copy them a byte at a
// time (and grow the buffer as it goes), which in the sanitizer build made
// packing the disc take most of a minute.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hostfile
{
// The file's bytes in out (a std::string or a vector of bytes); false when
// it cannot be opened or read to its end.
template <typename Bytes>
bool readWhole(const std::filesystem::path& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    if (size > 0)
        in.read(reinterpret_cast<char*>(&out[0]), size);
    // A file that shrank while being read is read short: refused, not padded.
    return in.gcount() == size || size == 0;
}
} // namespace hostfile
