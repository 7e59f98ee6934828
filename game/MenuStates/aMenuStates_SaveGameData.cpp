/*
 * Keeps a zeroed buffer of fixed size with a write position that stays within it, and builds the
 * title of a save slot.
 */
#include "game/MenuStates/aMenuStates_SaveGameData.h"

#include <cstring>

const char* const aSaveGameData::SUBTITLE_ABBREVIATION = "QV";

void aSaveGameData::formatTitle(std::uint32_t percentComplete, kString& title)
{
    title.printf("Quorvel:%s Save - %u%%", SUBTITLE_ABBREVIATION, percentComplete);
}

aSaveGameData::aSaveGameData()
{
    m_buffer = static_cast<unsigned char*>(kMemorySystem::get().malloc(SAVE_FILE_SIZE, 64, &getHeap()));
    if (m_buffer)
        std::memset(m_buffer, 0, SAVE_FILE_SIZE);
}

aSaveGameData::~aSaveGameData()
{
    if (m_buffer)
        kMemorySystem::get().free(m_buffer);
}

bool aSaveGameData::seekTo(std::uint32_t offset)
{
    // The end itself is a valid position: at 1024 only an empty write still succeeds.
    if (offset > SAVE_FILE_SIZE)
        return false;
    m_position = offset;
    return true;
}

bool aSaveGameData::write(const unsigned char* bytes, std::uint32_t length)
{
    // The position is at most 1024, so this subtraction cannot wrap, as position plus length
    // could. At position 1000, 24 bytes fit and 25 are refused.
    if (!m_buffer || length > SAVE_FILE_SIZE - m_position)
        return false;
    if (length != 0)
        std::memcpy(m_buffer + m_position, bytes, length);
    m_position += length;
    return true;
}
