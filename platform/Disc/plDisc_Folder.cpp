/*
 * Holds one mounted host folder as a canonical path with a generation number, both guarded by one
 * mutex. Mounting and unmounting change the two together, so a lookup stored with its generation
 * can be recognised as stale. Resolving searches the host folder for a disc path; the length and
 * read functions then work on the host path alone and touch neither the root nor its lock.
 */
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
    // Worked out before the lock is taken, so a failure leaves the old root and its generation as
    // they were.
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
    // The path is copied out so that the lock is not held during the file search.
    fs::path base;
    {
        Root& r = root();
        std::lock_guard<std::mutex> guard(r.mutex);
        base = r.path;
    }
    // Disc paths are matched without regard to letter case, as the disc's
    // own file system does.
    return !base.empty() && hostConfinedPath(base.string(), key, true, false, hostPath);
}

bool discHostFileLength(const std::string& hostPath, std::uint32_t& length)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(hostPath, ec);
    // The largest length accepted is 0xFFFFFFFF, so the cast below loses nothing.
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
    // A short read sets the stream's fail state but still counts its bytes: 32 asked at offset 90
    // of a 100-byte file gives 10.
    return static_cast<std::int64_t>(in.gcount());
}

} // namespace pl
