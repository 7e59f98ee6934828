// Fuzz target: compiling an arbitrary expression and matching it. The input
// is the pattern up to its first zero byte and the subject after it (the
// pattern itself when there is no zero byte). Every compile either succeeds
// or gives a message; every match lies inside the subject.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/BrevindoCommon/kBrevindoCommon_Regex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const char* zero = static_cast<const char*>(std::memchr(text, 0, size));
    const std::string pattern(text, zero ? static_cast<std::size_t>(zero - text) : size);
    const char* error = nullptr;
    kRegex* regex = regex_compile(pattern.c_str(), &error);
    if (!regex)
    {
        if (!error)
            std::abort(); // a refused pattern always says why
        return 0;
    }
    // An anchored match from every position, as a lexer walks a text; the
    // subject is read in place, so a read past its end is caught.
    const char* begin = zero ? zero + 1 : text;
    const char* end = text + size;
    for (const char* at = begin; at < end; ++at)
    {
        const char* matchBegin = nullptr;
        const char* matchEnd = nullptr;
        if (regex_matchNext(regex, at, end, &matchBegin, &matchEnd))
            if (matchBegin != at || matchEnd < at || matchEnd > end)
                std::abort();
    }
    regex_free(regex);
    return 0;
}
