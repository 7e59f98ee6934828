// pakpack: builds a PAK archive (the game's "MAIN.PAK") from a folder.
//
//   pakpack <folder> <archive>
//
// Every regular file below the folder becomes one record, named by its path
// relative to the folder with '\' separators, in name order. The archive is
// big-endian: a description block and a directory block, each preceded by its
// length and the version 2, then the file data, each file starting on a
// 32-byte boundary.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t VERSION = 2;
constexpr std::uint32_t SECTOR = 2048;
constexpr std::uint32_t RECORD_SIZE = 28;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

struct Entry
{
    std::string name;
    std::vector<std::uint8_t> bytes;
};

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: pakpack <folder> <archive>\n");
        return 2;
    }
    const fs::path root(argv[1]);
    std::error_code ec;
    if (!fs::is_directory(root, ec))
    {
        std::fprintf(stderr, "pakpack: \"%s\" is not a folder\n", argv[1]);
        return 1;
    }
    std::vector<Entry> entries;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    {
        if (!it->is_regular_file(ec))
            continue;
        std::string name = fs::relative(it->path(), root, ec).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        std::ifstream in(it->path(), std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "pakpack: cannot read \"%s\"\n", it->path().c_str());
            return 1;
        }
        entries.push_back({name, std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                                           std::istreambuf_iterator<char>())});
    }
    if (ec)
    {
        std::fprintf(stderr, "pakpack: cannot list \"%s\": %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    std::vector<std::uint8_t> names;
    std::vector<std::uint32_t> nameOffsets;
    for (const Entry& e : entries)
    {
        nameOffsets.push_back(static_cast<std::uint32_t>(names.size()));
        names.insert(names.end(), e.name.begin(), e.name.end());
        names.push_back(0);
    }
    const std::uint32_t descriptionLength = 8;
    const std::uint32_t directoryLength =
        4 + RECORD_SIZE * static_cast<std::uint32_t>(entries.size()) + static_cast<std::uint32_t>(names.size());
    std::uint64_t position = 16ull + descriptionLength + directoryLength;

    std::vector<std::uint8_t> out;
    put32(out, descriptionLength);
    put32(out, VERSION);
    put32(out, 0);
    put32(out, 0);
    put32(out, directoryLength);
    put32(out, VERSION);
    put32(out, static_cast<std::uint32_t>(entries.size()));
    std::vector<std::uint64_t> positions;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        position = (position + 31) & ~std::uint64_t(31);
        if (position + entries[i].bytes.size() > 0xFFFFFFFFull)
        {
            std::fprintf(stderr, "pakpack: archive larger than 4 GB\n");
            return 1;
        }
        positions.push_back(position);
        put32(out, 0);                                             // flags
        put32(out, 0);                                             // reserved
        put32(out, nameOffsets[i]);                                // name offset
        put32(out, static_cast<std::uint32_t>(position / SECTOR)); // sector
        put32(out, static_cast<std::uint32_t>(position % SECTOR)); // offset
        put32(out, 0);                                             // reserved
        put32(out, static_cast<std::uint32_t>(entries[i].bytes.size()));
        position += entries[i].bytes.size();
    }
    out.insert(out.end(), names.begin(), names.end());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        out.resize(positions[i], 0);
        out.insert(out.end(), entries[i].bytes.begin(), entries[i].bytes.end());
    }

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file)
    {
        std::fprintf(stderr, "pakpack: cannot write \"%s\"\n", argv[2]);
        return 1;
    }
    std::printf("pakpack: %zu files, %zu bytes -> %s\n", entries.size(), out.size(), argv[2]);
    return 0;
}
