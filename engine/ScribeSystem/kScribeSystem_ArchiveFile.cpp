/*
 * Loads and stores whole files for archives: reads go through the installed s_reader or, when it
 * is null, to the host, and writes go to the host in either case.
 */
#include "engine/ScribeSystem/kScribeSystem_ArchiveFile.h"

#include "platform/Host/plHost_Files.h"

namespace
{
constexpr std::uint64_t MAX_SIZE = 0x7FFFFFFF;
kArchiveFile::tReader s_reader = nullptr;

bool readFromHost(const kTokenPath& path, ktArray<char>& bytes)
{
    const std::string name = path.asString('/').c_str();
    std::uint64_t size = 0;
    // The length is checked against MAX_SIZE before the cast, which could otherwise turn it
    // negative, and bytes is sized before the read fills it.
    return pl::hostFileLength(name, size) && size <= MAX_SIZE &&
           bytes.setCount(static_cast<std::int32_t>(size)) && pl::hostFileRead(name, bytes.begin(), size);
}
} // namespace

namespace kArchiveFile
{
void setReader(tReader reader)
{
    s_reader = reader;
}

tReader getReader()
{
    return s_reader;
}

bool readAll(const kTokenPath& path, ktArray<char>& bytes)
{
    bytes.clear();
    if (path.isEmpty())
        return false;
    const bool ok = s_reader ? s_reader(path, bytes) : readFromHost(path, bytes);
    // A failed read may have left part of a file behind.
    if (!ok)
        bytes.clear();
    return ok;
}

bool writeAll(const kTokenPath& path, const char* data, std::int32_t size)
{
    if (path.isEmpty() || size < 0)
        return false;
    return pl::hostFileWrite(path.asString('/').c_str(), data, static_cast<std::uint64_t>(size));
}
} // namespace kArchiveFile
