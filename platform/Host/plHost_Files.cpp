#include "platform/Host/plHost_Files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>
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
        out = "/";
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

} // namespace pl
