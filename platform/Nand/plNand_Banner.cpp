/*
 * Writes and edits the header of a save-banner record directly in the caller's buffer.
 * nandInitBanner comes first, since it zeroes the header and picture and with them any icon speeds
 * set earlier; the two speed functions then work on one shared 16-bit field. Multi-byte values go
 * in and out by shifts, so the host's byte order does not matter.
 */
#include "platform/Nand/plNand_Banner.h"

#include <cstring>

namespace pl
{
namespace
{

void putText(std::uint8_t* at, const wchar_t* text)
{
    std::memset(at, 0, NAND_BANNER_TEXT_UNITS * 2);
    if (!text)
        return;
    // Stopping at 31 units leaves the last one zero, so even a cut text keeps its NUL.
    for (std::uint32_t i = 0; i + 1 < NAND_BANNER_TEXT_UNITS && text[i] != L'\0'; ++i)
    {
        const std::uint32_t c = static_cast<std::uint32_t>(text[i]);
        const std::uint16_t unit = c > 0xFFFF ? u'?' : static_cast<std::uint16_t>(c);
        at[2 * i] = static_cast<std::uint8_t>(unit >> 8);
        at[2 * i + 1] = static_cast<std::uint8_t>(unit);
    }
}

} // namespace

void nandInitBanner(std::uint8_t* record, std::uint32_t flags, const wchar_t* title, const wchar_t* subtitle)
{
    std::memset(record, 0, nandBannerSize(0));
    std::memcpy(record, "WIBN", 4);
    record[4] = static_cast<std::uint8_t>(flags >> 24);
    record[5] = static_cast<std::uint8_t>(flags >> 16);
    record[6] = static_cast<std::uint8_t>(flags >> 8);
    record[7] = static_cast<std::uint8_t>(flags);
    putText(record + NAND_BANNER_TITLE_OFFSET, title);
    putText(record + NAND_BANNER_SUBTITLE_OFFSET, subtitle);
}

void nandSetBannerIconSpeed(std::uint8_t* record, std::uint32_t index, std::uint32_t speed)
{
    if (index >= NAND_BANNER_MAX_ICONS)
        return;
    std::uint16_t speeds = static_cast<std::uint16_t>(record[NAND_BANNER_SPEED_OFFSET] << 8 |
                                                      record[NAND_BANNER_SPEED_OFFSET + 1]);
    // Index 3 with speed 2 clears 0xC0 and sets 0x80; a speed above 3 keeps its low two bits, so 5
    // is stored as 1.
    speeds = static_cast<std::uint16_t>((speeds & ~(3u << (2 * index))) | (speed & 3u) << (2 * index));
    record[NAND_BANNER_SPEED_OFFSET] = static_cast<std::uint8_t>(speeds >> 8);
    record[NAND_BANNER_SPEED_OFFSET + 1] = static_cast<std::uint8_t>(speeds);
}

std::uint32_t nandGetBannerIconSpeed(const std::uint8_t* record, std::uint32_t index)
{
    if (index >= NAND_BANNER_MAX_ICONS)
        return 0;
    const std::uint32_t speeds = static_cast<std::uint32_t>(record[NAND_BANNER_SPEED_OFFSET] << 8 |
                                                            record[NAND_BANNER_SPEED_OFFSET + 1]);
    return speeds >> (2 * index) & 3u;
}

} // namespace pl
