// textpak: bundles the text files of one kind into a text pak.
//
//   textpak <folder> <EXT> <output folder> [prefix]
//
// Every file below <folder> whose extension is EXT (any case) is stored
// under its path relative to <folder> (with '\' separators, after the
// optional prefix); the pak is written as <output folder>/<EXT>_PAK.PAK.
// Files are added in sorted path order so that the pak is reproducible. Two
// files stored under one path (names that differ only in letter case, for
// one) are refused.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/TextPakSystem/kTextPakSystem.h"
#include "tools/common/archivefile.h"
#include "tools/common/hostfile.h"
#include "tools/common/tokennames.h"

namespace fs = std::filesystem;

namespace
{
std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

bool readFile(const fs::path& path, std::string& out)
{
    return hostfile::readWhole(path, out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5)
    {
        std::fprintf(stderr, "usage: textpak <folder> <EXT> <output folder> [prefix]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const std::string extension = upper(argv[2]);
    const fs::path output = argv[3];
    std::string prefix = argc == 5 ? argv[4] : "";
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/')
        prefix += '\\';

    std::error_code error;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (!it->is_regular_file())
            continue;
        const std::string ext = upper(it->path().extension().string());
        if (ext == "." + extension)
            files.push_back(fs::relative(it->path(), folder).generic_string());
    }
    if (error)
    {
        std::fprintf(stderr, "textpak: cannot read %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    // Stored names: the prefix and the relative path with '\' separators.
    std::vector<std::string> names;
    for (const std::string& relative : files)
    {
        names.push_back(prefix + relative);
        std::replace(names.back().begin(), names.back().end(), '/', '\\');
    }
    // Two files the pak would store under one path (names differing only in
    // case, for one) are an error: the pak would keep only one of them.
    std::string clash;
    if (toolnames::clashingNames(names, clash))
    {
        std::fprintf(stderr, "textpak: %s\n", clash.c_str());
        return 1;
    }

    const std::string pakName = extension + kTextPakSystem::PAK_FILE_NAME_END;
    const fs::path target = output / pakName;
    kTextPakConsole pak(kTokenPath(pakName.c_str()), kString(), kString(extension.c_str()));
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const std::string& relative = files[i];
        const std::string& name = names[i];
        std::string text;
        if (!readFile(folder / relative, text))
        {
            std::fprintf(stderr, "textpak: cannot read %s\n", (folder / relative).c_str());
            return 1;
        }
        const kTokenPath path(name.c_str());
        kString contents;
        contents.set(text.data(), static_cast<std::int32_t>(text.size()));
        if (!pak.addFile(path, contents))
        {
            std::fprintf(stderr, "textpak: out of memory at %s\n", name.c_str());
            return 1;
        }
    }
    std::error_code made;
    fs::create_directories(output, made);
    kScribe scribe(kTokenPath(), kScribe::BINARY_WRITE, false);
    pak.transcribe(scribe);
    if (!toolarchive::write(scribe, target.string(), "textpak"))
        return 1;
    std::printf("%s: %zu files\n", target.c_str(), files.size());
    return 0;
}
