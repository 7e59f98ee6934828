#pragma once
// Fuzz inputs that stand for several files: the parts between 0xFF bytes,
// at most count of them, each handed to add(index, text) in order.
#include <cstddef>
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_String.h"

template <class ADD>
void fuzzSplitFiles(const std::uint8_t* data, std::size_t size, std::size_t count, ADD add)
{
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = text + size;
    for (std::size_t index = 0; index < count; ++index)
    {
        const char* stop = text;
        while (stop < end && static_cast<unsigned char>(*stop) != 0xFF)
            ++stop;
        kString file;
        file.set(text, static_cast<std::int32_t>(stop - text));
        add(index, file);
        if (stop == end)
            break;
        text = stop + 1;
    }
}
