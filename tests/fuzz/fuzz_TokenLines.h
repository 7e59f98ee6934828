#pragma once
// A fuzz input as a data file's token list would hold it: one token per
// line, the last line without its line feed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

inline ktArray<kToken> fuzzTokenLines(const std::uint8_t* data, std::size_t size)
{
    const char* input = reinterpret_cast<const char*>(data);
    const char* end = input + size;
    ktArray<kToken> entries;
    for (const char* line = input; line < end;)
    {
        const char* stop =
            static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        if (!stop)
            stop = end;
        kString text;
        text.set(line, static_cast<std::int32_t>(stop - line));
        entries.add(kToken(text.c_str()));
        line = stop + 1;
    }
    return entries;
}
