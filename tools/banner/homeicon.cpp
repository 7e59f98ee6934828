// homeicon: writes the HOME-button menu's refused-entry icon, the texture
// palette "HomeButton2/homeBtnIcon.tpl" the system menu draws when the game
// refuses the menu: a red prohibited sign (a ring and its bar from upper
// left to lower right) over a white disc, transparent outside it; one
// 48 x 48 image in RGB5A3 (opaque texels 1RRRRRGGGGGBBBBB, the clear ones
// 0), in 4 x 4 tiles.
//
//   homeicon OUT.tpl
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/Tpl/plTpl_Palette.h"

namespace
{

constexpr std::uint32_t SIDE = 48;
constexpr std::uint16_t CLEAR = 0x0000, WHITE = 0xFFFF, RED = 0x8000 | (28u << 10) | (2u << 5) | 2u;

// The colour at texel (x, y), its centre measured from the image's centre.
std::uint16_t texel(std::uint32_t x, std::uint32_t y)
{
    const float cx = static_cast<float>(x) + 0.5f - SIDE / 2.0f;
    const float cy = static_cast<float>(y) + 0.5f - SIDE / 2.0f;
    const float r2 = cx * cx + cy * cy;
    if (r2 > 23.0f * 23.0f)
        return CLEAR;
    if (r2 > 17.0f * 17.0f)
        return RED;
    // The bar: within 3.5 texels of the diagonal y = x.
    const float across = (cx - cy) * 0.70710678f;
    return across > -3.5f && across < 3.5f ? RED : WHITE;
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: homeicon OUT.tpl\n");
        return 2;
    }
    // Header, one table entry, one image header, then the texels (64-byte
    // aligned, as the console's reads like them).
    constexpr std::uint32_t TABLE = pl::TPL_HEADER_SIZE, IMAGE = TABLE + pl::TPL_TABLE_ENTRY_SIZE, DATA = 64;
    std::vector<std::uint8_t> out(DATA + SIDE * SIDE * 2, 0);
    put32(out, 0, pl::TPL_MARK);
    put32(out, 4, 1);
    put32(out, 8, TABLE);
    put32(out, TABLE, IMAGE);
    put32(out, IMAGE, SIDE << 16 | SIDE); // height, width
    put32(out, IMAGE + 4, pl::TPL_FORMAT_RGB5A3);
    put32(out, IMAGE + 8, DATA);
    put32(out, IMAGE + 20, 1); // linear filters
    put32(out, IMAGE + 24, 1);
    std::size_t at = DATA;
    for (std::uint32_t ty = 0; ty < SIDE; ty += 4)
        for (std::uint32_t tx = 0; tx < SIDE; tx += 4)
            for (std::uint32_t y = ty; y < ty + 4; ++y)
                for (std::uint32_t x = tx; x < tx + 4; ++x)
                {
                    const std::uint16_t c = texel(x, y);
                    out[at++] = static_cast<std::uint8_t>(c >> 8);
                    out[at++] = static_cast<std::uint8_t>(c);
                }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0)
    {
        std::fprintf(stderr, "homeicon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
