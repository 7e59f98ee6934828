#pragma once
// How a presentation's texts are kept: the packer reads a description with
// its white space as written (a script keeps its lines) and condenses every
// other text as XML readers do, runs of white space one space and none at
// either end. Whatever matches against a built text (a translation's pairs)
// condenses its side by this same rule, so the two can never drift apart.
#include <string>

namespace Vuzor
{

inline std::string CondensedText(const char* text)
{
    std::string out;
    bool space = false;
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n')
        {
            space = !out.empty();
            continue;
        }
        if (space)
        {
            out += ' ';
            space = false;
        }
        out += *c;
    }
    return out;
}

} // namespace Vuzor
