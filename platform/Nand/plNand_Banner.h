#pragma once
// The save-banner record: what the console's data management shows for a
// title's saved data (a title line, a second line, a 192 x 64 picture and
// up to eight 48 x 48 icons that it animates). It is stored in the title's
// area as the file "banner.bin". All fields are big-endian:
//
//   offset  size     field
//   0       4        "WIBN"
//   4       4        flags
//   8       2        icon speeds: 2 bits per icon, icon i in bits 2i..2i+1
//                    (0 ends the animation at that icon)
//   10      22       reserved, zero
//   32      64       title: 32 UTF-16 units, NUL-terminated (at most 31 used)
//   96      64       second line: the same
//   160     24,576   banner picture, RGB5A3 in 4 x 4 tiles
//   24,736  4,608    per icon: 48 x 48 RGB5A3 in 4 x 4 tiles
//
// A record with n icons is nandBannerSize(n) bytes long.
#include <cstdint>

namespace pl
{

constexpr std::uint32_t NAND_BANNER_HEADER_SIZE = 160;
constexpr std::uint32_t NAND_BANNER_PICTURE_SIZE = 192 * 64 * 2;
constexpr std::uint32_t NAND_BANNER_ICON_SIZE = 48 * 48 * 2;
constexpr std::uint32_t NAND_BANNER_MAX_ICONS = 8;
constexpr std::uint32_t NAND_BANNER_TEXT_UNITS = 32;
constexpr std::uint32_t NAND_BANNER_TITLE_OFFSET = 32;
constexpr std::uint32_t NAND_BANNER_SUBTITLE_OFFSET = 96;
constexpr std::uint32_t NAND_BANNER_SPEED_OFFSET = 8;

constexpr std::uint32_t nandBannerSize(std::uint32_t icons)
{
    return NAND_BANNER_HEADER_SIZE + NAND_BANNER_PICTURE_SIZE + NAND_BANNER_ICON_SIZE * icons;
}

// Clears the header and the picture of record (which must hold at least
// nandBannerSize(0) bytes) and sets the mark, the flags and the two lines
// (each cut to 31 characters; characters beyond 16 bits become '?'; null
// gives an empty line).
void nandInitBanner(std::uint8_t* record, std::uint32_t flags, const wchar_t* title, const wchar_t* subtitle);
// The animation speed (0 to 3) of icon index (below 8).
void nandSetBannerIconSpeed(std::uint8_t* record, std::uint32_t index, std::uint32_t speed);
std::uint32_t nandGetBannerIconSpeed(const std::uint8_t* record, std::uint32_t index);
inline std::uint8_t* nandBannerPicture(std::uint8_t* record)
{
    return record + NAND_BANNER_HEADER_SIZE;
}
inline std::uint8_t* nandBannerIcon(std::uint8_t* record, std::uint32_t index)
{
    return record + NAND_BANNER_HEADER_SIZE + NAND_BANNER_PICTURE_SIZE + NAND_BANNER_ICON_SIZE * index;
}

} // namespace pl
