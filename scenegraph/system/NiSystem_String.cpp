/*
 * Compares two strings character by character without regard to case, stopping at the first
 * difference or at the shared terminator.
 */
#include "scenegraph/system/NiSystem_String.h"

#include <cctype>

namespace
{
int fold(signed char c)
{
    // Bytes from 0x80 up are negative and sort before ASCII: 0xE9 gives -23.
    return (c >= 0) ? std::tolower(static_cast<unsigned char>(c)) : c;
}
} // namespace

int NiStricmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const int ca = fold(static_cast<signed char>(*a));
        const int cb = fold(static_cast<signed char>(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}
