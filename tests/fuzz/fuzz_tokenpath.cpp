// Fuzz target: parsing file paths from arbitrary text, as paths are read
// from data files, and editing them. The input holds up to four lines; each
// is parsed, written back as text and parsed again, then the paths are
// joined and their parts replaced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Foundation/kFoundation_TokenPath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    std::string lines[4];
    std::int32_t count = 0;
    for (std::size_t at = 0; at <= size && count < 4; ++count)
    {
        const void* found = std::memchr(data + at, '\n', size - at);
        const std::size_t stop =
            found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data) : size;
        lines[count].assign(reinterpret_cast<const char*>(data + at), stop - at);
        at = stop + 1;
    }
    kTokenPath paths[4];
    for (std::int32_t i = 0; i < count; ++i)
    {
        kString error;
        const bool ok = paths[i].set(lines[i].c_str(), &error);
        if (!ok && (!paths[i].isEmpty() || error.isEmpty()))
            std::abort(); // a refused path is empty and says why
        if (paths[i].isEmpty())
            continue;
        // Every part the flags name has its token.
        const kTokenPath& p = paths[i];
        if (p.getCount() > kTokenPathData::MAX_TOKENS || p.getFolderCount() < 0 ||
            (p.hasFilename() && p.getFilename().isEmpty()) ||
            (p.hasExtension() && p.getExtension().isEmpty()))
            std::abort();
        // The text form parses again (a ':' after the first part makes the
        // first part a drive, so the second reading need not be the same).
        const kTokenPath again(p.asString());
        (void)again.asString('/');
    }
    kTokenPath joined = paths[0];
    for (std::int32_t i = 1; i < count; ++i)
    {
        const std::int32_t before = joined.getCount();
        if (!joined.append(paths[i]) && joined.getCount() != before)
            std::abort(); // a refused join leaves the path as it was
        (void)joined.compare(paths[i]);
        (void)joined.asString('/');
    }
    if (count > 1)
    {
        kTokenPath edited = paths[0];
        edited.setFilename(lines[1].c_str());
        if (count > 2)
            edited.setExtension(lines[2].c_str());
        const std::int32_t n = edited.getCount();
        if (n > 0)
        {
            const std::int32_t index = static_cast<std::int32_t>(data[0]) % (n + 1);
            edited.insertAt(index, kTokenPath::toToken(lines[count - 1].c_str(), true), 0);
            edited.delAt(static_cast<std::int32_t>(data[size - 1]) % (edited.getCount() + 1), 0);
        }
        edited.clearExtension();
        edited.clearFilename();
        (void)edited.asString();
    }
    return 0;
}
