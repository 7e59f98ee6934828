// pakpack: builds a PAK archive (the game's "MAIN.PAK") from a folder.
//
//   pakpack <folder> <archive> [--layout <file>] [--write-layout <file>]
//
// Every regular file below the folder becomes one record, named by its path
// relative to the folder with '\' separators, in name order; each file's
// data starts on a 32-byte boundary (see pakformat.h for the format). Two
// files the engine would look up as one path ("Levels/One.dat" and
// "LEVELS/ONE.DAT", or "x.y/z.bin" and "x/y/z.bin") are refused.
//
// --layout keeps the files it lists where the layout file says they lie
// (paklayout.h), so that a file that grows or comes new moves no other;
// --write-layout writes where this archive put every file, as such a file.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/common/hostfile.h"
#include "tools/pak/pakformat.h"
#include "tools/pak/paklayout.h"

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const char* layoutIn = nullptr;
    const char* layoutOut = nullptr;
    bool usage = argc < 3 || argc % 2 == 0;
    for (int i = 3; !usage && i + 1 < argc; i += 2)
    {
        if (std::string(argv[i]) == "--layout")
            layoutIn = argv[i + 1];
        else if (std::string(argv[i]) == "--write-layout")
            layoutOut = argv[i + 1];
        else
            usage = true;
    }
    if (usage)
    {
        std::fprintf(stderr, "usage: pakpack <folder> <archive> [--layout <file>] [--write-layout <file>]\n");
        return 2;
    }
    paklayout::Layout layout;
    if (layoutIn)
    {
        std::string text, error;
        if (!hostfile::readWhole(layoutIn, text))
        {
            std::fprintf(stderr, "pakpack: cannot read \"%s\"\n", layoutIn);
            return 1;
        }
        if (!paklayout::parse(text, layout, error))
        {
            std::fprintf(stderr, "pakpack: %s: %s\n", layoutIn, error.c_str());
            return 1;
        }
    }
    const fs::path root(argv[1]);
    std::error_code ec;
    if (!fs::is_directory(root, ec))
    {
        std::fprintf(stderr, "pakpack: \"%s\" is not a folder\n", argv[1]);
        return 1;
    }
    std::vector<pakformat::File> files;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    {
        if (!it->is_regular_file(ec))
            continue;
        std::string name = fs::relative(it->path(), root, ec).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        pakformat::File f;
        f.name = name;
        if (!hostfile::readWhole(it->path(), f.bytes))
        {
            std::fprintf(stderr, "pakpack: cannot read \"%s\"\n", it->path().c_str());
            return 1;
        }
        files.push_back(std::move(f));
    }
    if (ec)
    {
        std::fprintf(stderr, "pakpack: cannot list \"%s\": %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::vector<pakformat::File> placed;
    std::string placing;
    if (!paklayout::place(std::move(files), layoutIn ? &layout : nullptr, placed, placing))
    {
        std::fprintf(stderr, "pakpack: %s: %s\n", layoutIn, placing.c_str());
        return 1;
    }

    std::vector<std::uint8_t> out;
    std::string error;
    if (!pakformat::build(placed, out, error))
    {
        std::fprintf(stderr, "pakpack: %s\n", error.c_str());
        return 1;
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file)
    {
        std::fprintf(stderr, "pakpack: cannot write \"%s\"\n", argv[2]);
        return 1;
    }
    if (layoutOut)
    {
        std::ofstream written(layoutOut, std::ios::binary | std::ios::trunc);
        written << paklayout::write(placed);
        written.close();
        if (!written)
        {
            std::fprintf(stderr, "pakpack: cannot write \"%s\"\n", layoutOut);
            return 1;
        }
    }
    std::printf("pakpack: %zu files, %zu bytes -> %s\n", placed.size(), out.size(), argv[2]);
    return 0;
}
