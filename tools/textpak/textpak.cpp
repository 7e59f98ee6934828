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
//
// Comments are the authors' notes and nothing the game reads: a DDF file's
// whole-line comments ("//" first on the line) and the XML comments of the
// other kinds (state machines, bodies, attacks) go into the pak as the line
// breaks they held, so that the line numbers in the game's errors stay those
// of the source, and each pak stays small enough to keep its place on the
// disc (see tools/pak/paklayout.h) as records are added. For the same reason
// the XML kinds leave out their opening declaration and the blanks that
// indent their markup.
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

// Empties every line whose first characters after blanks are "//", keeping
// its line break.
std::string withoutLineComments(const std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size())
    {
        std::size_t end = text.find('\n', at);
        const std::size_t lineEnd = end == std::string::npos ? text.size() : end;
        std::size_t first = at;
        while (first < lineEnd && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        const bool comment = lineEnd - first >= 2 && text[first] == '/' && text[first + 1] == '/';
        if (!comment)
            kept.append(text, at, lineEnd - at);
        else if (lineEnd > at && text[lineEnd - 1] == '\r')
            kept += '\r';
        if (end == std::string::npos)
            break;
        kept += '\n';
        at = end + 1;
    }
    return kept;
}

// Takes out every "<!-- ... -->" but its line breaks. Outside a comment
// "<!--" can only open one ('<' may not stand in an attribute's value); an
// unclosed comment is left for the reader to report.
std::string withoutXmlComments(const std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::size_t open = text.find("<!--", at);
        const std::size_t close = open == std::string::npos ? open : text.find("-->", open + 4);
        if (close == std::string::npos)
        {
            kept.append(text, at, std::string::npos);
            break;
        }
        kept.append(text, at, open - at);
        for (std::size_t i = open; i < close; ++i)
            if (text[i] == '\n')
                kept += '\n';
        at = close + 3;
    }
    return kept;
}
// Takes out the declaration that opens an XML file ("<?xml ... ?>"): the
// files are plain ASCII, which the reader takes as it is with or without
// one, so it only costs the pak room. Its line breaks stay.
std::string withoutXmlDeclaration(const std::string& text)
{
    if (text.compare(0, 5, "<?xml") != 0)
        return text;
    const std::size_t close = text.find("?>");
    if (close == std::string::npos)
        return text;
    std::string kept;
    for (std::size_t i = 0; i < close; ++i)
        if (text[i] == '\n')
            kept += '\n';
    kept.append(text, close + 2, std::string::npos);
    return kept;
}

// Takes out the blanks that indent a line of markup: those before a line's
// first '<' and those of a blank line. Between tags they are nothing the
// reader keeps; a line that continues a value or a text is left whole, and
// every line break stays, so the game's errors keep the source's lines.
std::string withoutIndentation(const std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size())
    {
        std::size_t first = at;
        while (first < text.size() && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        const bool markup = first == text.size() || text[first] == '<' || text[first] == '\n' ||
                            text[first] == '\r';
        const std::size_t end = text.find('\n', at);
        const std::size_t from = markup ? first : at;
        if (end == std::string::npos)
        {
            kept.append(text, from, std::string::npos);
            break;
        }
        kept.append(text, from, end + 1 - from);
        at = end + 1;
    }
    return kept;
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
        text = extension == "DDF" ? withoutLineComments(text)
                                 : withoutIndentation(withoutXmlComments(withoutXmlDeclaration(text)));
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
