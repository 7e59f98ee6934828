#pragma once
// Fuzz inputs that stand for a list of text entries: each line (without
// its '\n') handed to line(text) in order.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

template <class LINE> void fuzzLines(const std::uint8_t* data, std::size_t size, LINE line)
{
    const char* input = reinterpret_cast<const char*>(data);
    const char* end = input + size;
    for (const char* begin = input; begin < end;)
    {
        const char* stop =
            static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
        if (!stop)
            stop = end;
        kString text;
        text.set(begin, static_cast<std::int32_t>(stop - begin));
        line(text);
        begin = stop + 1;
    }
}

// The same lines as a data file's token list would hold them.
inline ktArray<kToken> fuzzTokenLines(const std::uint8_t* data, std::size_t size)
{
    ktArray<kToken> entries;
    fuzzLines(data, size, [&](const kString& text) { entries.add(kToken(text.c_str())); });
    return entries;
}
