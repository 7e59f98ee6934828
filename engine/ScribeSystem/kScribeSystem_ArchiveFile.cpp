#include "engine/ScribeSystem/kScribeSystem_ArchiveFile.h"

#include <dirent.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

namespace
{
// The host path of an archive path (see the header): each component is
// replaced by the directory entry that matches it without regard to case,
// when there is one.
kString hostPath(const kTokenPath& path)
{
    const kString text = path.asString('/');
    const char* s = text.c_str();
    kString out;
    if (*s == '/')
    {
        out = "/";
        ++s;
    }
    while (*s)
    {
        const char* slash = std::strchr(s, '/');
        const std::int32_t length = slash ? static_cast<std::int32_t>(slash - s) : static_cast<std::int32_t>(std::strlen(s));
        kString component;
        component.set(s, length);
        if (length > 0)
        {
            kString found = component;
            if (DIR* d = opendir(out.isEmpty() ? "." : out.c_str()))
            {
                while (const dirent* entry = readdir(d))
                {
                    if (strcasecmp(entry->d_name, component.c_str()) != 0)
                        continue;
                    found = entry->d_name;
                    if (found == component)
                        break;
                }
                closedir(d);
            }
            out += found;
        }
        if (!slash)
            break;
        out += "/";
        s = slash + 1;
    }
    return out;
}
} // namespace

namespace kArchiveFile
{
bool readAll(const kTokenPath& path, ktArray<char>& bytes)
{
    if (path.isEmpty())
        return false;
    const kString name = hostPath(path);
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= 0x7FFFFFFF && std::fseek(file, 0, SEEK_SET) == 0;
    bytes.clear();
    if (ok && size > 0)
    {
        ok = bytes.setCount(static_cast<std::int32_t>(size)) &&
             std::fread(bytes.begin(), 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size);
    }
    std::fclose(file);
    if (!ok)
        bytes.clear();
    return ok;
}

bool writeAll(const kTokenPath& path, const char* data, std::int32_t size)
{
    if (path.isEmpty() || size < 0)
        return false;
    const kString name = hostPath(path);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    bool ok = size == 0 || std::fwrite(data, 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size);
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
} // namespace kArchiveFile
