#include "platform/Host/plHost_Files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace pl
{

namespace
{
namespace fs = std::filesystem;

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}
} // namespace

bool hostFindEntry(const fs::path& folder, const std::string& name, fs::path& found)
{
    std::error_code ec;
    if (fs::exists(folder / name, ec))
    {
        found = folder / name;
        return true;
    }
    std::vector<fs::path> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (sameIgnoringCase(it->path().filename().string(), name))
            matches.push_back(it->path());
    if (matches.empty())
        return false;
    std::sort(matches.begin(), matches.end());
    found = matches.front();
    return true;
}

std::string hostMatchPath(const std::string& path)
{
    std::string out;
    std::size_t start = 0;
    if (!path.empty() && path[0] == '/')
    {
        out.push_back('/');
        start = 1;
    }
    while (start <= path.size())
    {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string component = path.substr(start, end - start);
        if (!component.empty())
        {
            fs::path found;
            if (component != "." && component != ".." &&
                hostFindEntry(out.empty() ? fs::path(".") : fs::path(out), component, found))
                out += found.filename().string();
            else
                out += component;
        }
        if (slash == std::string::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

bool hostFileLength(const std::string& path, std::uint64_t& length)
{
    const std::string host = hostMatchPath(path);
    std::error_code ec;
    if (!fs::is_regular_file(host, ec))
        return false;
    const std::uintmax_t size = fs::file_size(host, ec);
    if (ec)
        return false;
    length = size;
    return true;
}

bool hostFileRead(const std::string& path, void* destination, std::uint64_t length)
{
    std::FILE* file = std::fopen(hostMatchPath(path).c_str(), "rb");
    if (!file)
        return false;
    const bool ok = length == 0 || std::fread(destination, 1, length, file) == length;
    std::fclose(file);
    return ok;
}

bool hostFileWrite(const std::string& path, const void* data, std::uint64_t size)
{
    std::FILE* file = std::fopen(hostMatchPath(path).c_str(), "wb");
    if (!file)
        return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

bool hostCanWriteFile(const std::string& path, std::string& error)
{
    error.clear();
    if (path.empty())
    {
        error = "no file named";
        return false;
    }
    // The path is judged as given: the writers open it as given too (the
    // caller settles its host spelling first, hostOutputPath), so that the
    // check and the write never look at two different files.
    const fs::path host(path);
    std::error_code ec;
    const fs::file_status status = fs::status(host, ec);
    if (fs::exists(status))
    {
        // Anything the process may write that is not a folder: a file, or a
        // device or pipe a caller hands its output to (/dev/null,
        // /dev/fd/3).
        if (fs::is_directory(status))
            error = path + ": a folder, not a file that can be written";
        else if (::access(host.c_str(), W_OK) != 0)
            error = path + ": the file may not be written";
        return error.empty();
    }
    const fs::path folder = host.has_parent_path() ? host.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        error = path + ": no folder " + folder.string() + " to write it in";
    else if (::access(folder.c_str(), W_OK | X_OK) != 0)
        error = path + ": the folder " + folder.string() + " may not be written";
    return error.empty();
}

bool hostOutputPath(std::string& path, std::string& error)
{
    // The folders take the spelling they have on disk; the file keeps the
    // name as typed, so an output never lands on another file that only
    // differs from it in case.
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        path = hostMatchPath(path.substr(0, slash)) + path.substr(slash);
    return hostCanWriteFile(path, error);
}

namespace
{
// The components of a confined path; false for anything but plain names.
bool splitConfined(const std::string& relative, std::vector<std::string>& parts)
{
    parts.clear();
    if (relative.empty() || relative.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= relative.size())
    {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos)
            return false;
        parts.push_back(std::move(part));
        start = end + 1;
    }
    return !parts.empty();
}

// Whether p lies in base (both canonical), comparing whole components.
bool within(const fs::path& base, const fs::path& p)
{
    auto q = p.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++q)
        if (q == p.end() || *b != *q)
            return false;
    return true;
}
} // namespace

bool hostConfinedPath(const std::string& folder, const std::string& relative, bool ignoreCase, bool creating,
                      std::string& hostPath)
{
    std::vector<std::string> parts;
    std::error_code ec;
    if (folder.empty() || !splitConfined(relative, parts))
        return false;
    const fs::path base = fs::canonical(folder, ec);
    if (ec)
        return false;
    fs::path at = base;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        fs::path next = at / parts[i];
        if (ignoreCase && !hostFindEntry(at, parts[i], next))
            next = at / parts[i];
        const bool last = i + 1 == parts.size();
        if (!last)
        {
            at = next;
            continue;
        }
        const fs::path real = fs::canonical(next, ec);
        if (!ec)
        {
            if (!within(base, real) || !fs::is_regular_file(real, ec))
                return false;
            hostPath = real.string();
            return true;
        }
        // Nothing resolves there: a new file, if nothing at all (not even a
        // link) stands at the name and its folder lies inside.
        if (!creating || fs::symlink_status(next, ec).type() != fs::file_type::not_found)
            return false;
        const fs::path parent = fs::canonical(at, ec);
        if (ec || !within(base, parent) || !fs::is_directory(parent, ec))
            return false;
        hostPath = (parent / parts[i]).string();
        return true;
    }
    return false;
}

std::FILE* hostOpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

} // namespace pl
