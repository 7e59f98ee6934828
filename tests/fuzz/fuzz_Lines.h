#pragma once
// Fuzz inputs that stand for a list of texts: one name per line, zero bytes
// left out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

inline ktArray<kToken> fuzzLines(const std::uint8_t* data, std::size_t size)
{
    ktArray<kToken> lines;
    std::string line;
    for (std::size_t i = 0; i <= size; ++i)
    {
        if (i == size || data[i] == '\n')
        {
            lines.add(kToken(line.c_str()));
            line.clear();
        }
        else if (data[i] != 0)
            line += static_cast<char>(data[i]);
    }
    return lines;
}
