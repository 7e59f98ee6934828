#pragma once
// Writes what a scribe made in memory to a host file. The tools make their
// archives in memory (a scribe with no path keeps its bytes) rather than
// hand the host path to the scribe: a token path reads every '.' as the
// start of an extension, so a folder whose name holds one would be lost.
#include <cstdio>
#include <string>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

namespace toolarchive
{
// Closes the scribe and writes its bytes to file; false, after saying why
// on the error output (the tool's name first), when the scribe failed or
// the file cannot be written.
inline bool write(kScribe& scribe, const std::string& file, const char* tool)
{
    scribe.close();
    if (scribe.failed())
    {
        const ktArray<kString>& messages = scribe.getErrorMessages();
        std::fprintf(stderr, "%s: %s: %s\n", tool, file.c_str(),
                     messages.getCount() ? messages[0].c_str() : "the archive failed");
        return false;
    }
    const ktArray<char>& bytes = scribe.getSavedBytes();
    const std::size_t size = static_cast<std::size_t>(bytes.getCount());
    std::FILE* out = std::fopen(file.c_str(), "wb");
    const bool written = out && (size == 0 || std::fwrite(&bytes[0], 1, size, out) == size);
    const bool closed = out && std::fclose(out) == 0;
    if (!written || !closed)
    {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, file.c_str());
        return false;
    }
    return true;
}
} // namespace toolarchive
