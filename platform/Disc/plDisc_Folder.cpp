#include "platform/Disc/plDisc_Folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/Host/plHost_Files.h"

namespace pl
{

namespace
{
namespace fs = std::filesystem;

struct Root
{
    std::mutex mutex;
    fs::path path; // canonical; empty when none
    std::uint32_t generation = 0;
};

Root& root()
{
    static Root r;
    return r;
}

// Splits a disc key into its components; false when a component is empty,
// "." or "..", or names a drive.
bool split(const std::string& key, std::vector<std::string>& parts)
{
    parts.clear();
    std::size_t start = 0;
    while (start <= key.size())
    {
        const std::size_t end = std::min(key.find('/', start), key.size());
        const std::string part = key.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos ||
            part.find('\0') != std::string::npos)
            return false;
        parts.push_back(part);
        start = end + 1;
    }
    return !parts.empty();
}

bool within(const fs::path& base, const fs::path& p)
{
    auto b = base.begin();
    auto q = p.begin();
    for (; b != base.end(); ++b, ++q)
        if (q == p.end() || *b != *q)
            return false;
    return true;
}
} // namespace

bool discMountRoot(const char* folder, std::string& error)
{
    std::error_code ec;
    const fs::path given(folder ? folder : "");
    if (given.empty() || !fs::is_directory(given, ec))
    {
        error = "disc root \"" + given.string() + "\" is not a readable folder";
        return false;
    }
    const fs::path canonical = fs::canonical(given, ec);
    if (ec)
    {
        error = "disc root \"" + given.string() + "\": " + ec.message();
        return false;
    }
    Root& r = root();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.path = canonical;
    ++r.generation;
    return true;
}

void discUnmountRoot()
{
    Root& r = root();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.path.clear();
    ++r.generation;
}

std::string discGetRoot()
{
    Root& r = root();
    std::lock_guard<std::mutex> guard(r.mutex);
    return r.path.string();
}

std::uint32_t discRootGeneration()
{
    Root& r = root();
    std::lock_guard<std::mutex> guard(r.mutex);
    return r.generation;
}

bool discResolveInRoot(const std::string& key, std::string& hostPath)
{
    fs::path base;
    {
        Root& r = root();
        std::lock_guard<std::mutex> guard(r.mutex);
        base = r.path;
    }
    std::vector<std::string> parts;
    if (base.empty() || !split(key, parts))
        return false;
    fs::path at = base;
    for (const std::string& part : parts)
    {
        fs::path next;
        if (!hostFindEntry(at, part, next))
            return false;
        at = next;
    }
    std::error_code ec;
    const fs::path real = fs::canonical(at, ec);
    if (ec || !within(base, real) || !fs::is_regular_file(real, ec))
        return false;
    hostPath = real.string();
    return true;
}

bool discHostFileLength(const std::string& hostPath, std::uint32_t& length)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(hostPath, ec);
    if (ec || size > 0xFFFFFFFFu)
        return false;
    length = static_cast<std::uint32_t>(size);
    return true;
}

std::int64_t discHostFileRead(const std::string& hostPath, void* destination, std::uint32_t length,
                              std::uint32_t offset)
{
    std::ifstream in(hostPath, std::ios::binary);
    if (!in)
        return -1;
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in)
        return 0;
    in.read(static_cast<char*>(destination), static_cast<std::streamsize>(length));
    return static_cast<std::int64_t>(in.gcount());
}

} // namespace pl
