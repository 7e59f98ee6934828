#pragma once
// Font descriptions written byte by byte in the file's layout (little-endian
// numbers, fixed name fields), and the small font the layout tests use.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ui/fonts/VZFonts_Font.h"

namespace VZTest
{

// Gives back what an object holds: assigning an empty runtime string keeps
// its block, so the object is moved out into a value that dies here.
template <class T> void Reset(T& object)
{
    T gone(std::move(object));
    object = T();
}

struct SGlyph
{
    std::uint16_t tx, ty, w, h, code, advance;
    std::int16_t xOffset, yOffset;
};

struct SPair
{
    std::int32_t amount;
    std::uint16_t first, second;
};

struct SFontFile
{
    std::string longName;
    std::string name;
    std::int32_t size = 16;
    std::int32_t lineHeight = 20;
    std::int32_t baseline = 15;
    std::vector<SGlyph> glyphs;
    std::vector<SPair> pairs;
    // When set, written in place of the real counts.
    std::int64_t claimedGlyphs = -1;
    std::int64_t claimedPairs = -1;
};

inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline void PutField(std::vector<std::uint8_t>& out, const std::string& text, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
    {
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

inline std::vector<std::uint8_t> WriteFontFile(const SFontFile& f)
{
    std::vector<std::uint8_t> out;
    PutField(out, f.longName, 128);
    PutField(out, f.name, 64);
    Put32(out,
          static_cast<std::uint32_t>(f.claimedGlyphs >= 0 ? f.claimedGlyphs : std::int64_t(f.glyphs.size())));
    Put32(out,
          static_cast<std::uint32_t>(f.claimedPairs >= 0 ? f.claimedPairs : std::int64_t(f.pairs.size())));
    Put32(out, static_cast<std::uint32_t>(f.size));
    Put32(out, static_cast<std::uint32_t>(f.lineHeight));
    Put32(out, static_cast<std::uint32_t>(f.baseline));
    Put32(out, 0xDEADBEEF); // reserved
    for (const SGlyph& g : f.glyphs)
    {
        for (std::uint32_t v : {std::uint32_t{g.tx}, std::uint32_t{g.ty}, std::uint32_t{g.w},
                                std::uint32_t{g.h}, std::uint32_t{g.code}, std::uint32_t{g.advance},
                                static_cast<std::uint32_t>(static_cast<std::uint16_t>(g.xOffset)),
                                static_cast<std::uint32_t>(static_cast<std::uint16_t>(g.yOffset))})
        {
            Put16(out, v);
        }
    }
    for (const SPair& p : f.pairs)
    {
        Put32(out, static_cast<std::uint32_t>(p.amount));
        Put16(out, p.first);
        Put16(out, p.second);
    }
    return out;
}

// Size 16, line height 20, baseline 15. Space advances 5; 'A', 'B', 'V' are
// 10 wide with advance 10 ('B' sits 1 right of the pen); 'a' and 'b' are 8
// wide with advance 8. Kerning pulls 'V' 2 towards a preceding 'A'.
inline SFontFile TestFontFile(const char* name = "Test", std::int32_t size = 16)
{
    SFontFile f;
    f.longName = "Test Font Regular";
    f.name = name;
    f.size = size;
    f.glyphs = {
        {0, 0, 4, 16, ' ', 5, 0, 12},    {8, 0, 10, 12, 'A', 10, 0, 12}, {20, 0, 10, 12, 'B', 10, 1, 12},
        {32, 0, 10, 12, 'V', 10, 0, 12}, {44, 4, 8, 8, 'a', 8, 0, 8},    {56, 0, 8, 12, 'b', 8, 0, 12},
    };
    f.pairs = {{-2, 'A', 'V'}};
    return f;
}

} // namespace VZTest
