/*
 * Holds the choices of the menu screens and keeps them within their ranges. Levels and player
 * counts are clamped on the way in, while a bad port or list index is ignored, so no call here
 * fails or reports an error. The accessors for a port's preferences go through port(), which alone
 * decides whether an index is valid.
 */
#include "game/MenuStates/aMenuStates_MenuOptions.h"

namespace
{
// Needs low <= high. With 0 and 10, a value of 12 gives 10, -3 gives 0 and 7 stays 7.
std::int32_t amoClamp(std::int32_t value, std::int32_t low, std::int32_t high)
{
    return value < low ? low : value > high ? high : value;
}
} // namespace

aMenuOptions::aMenuOptions()
{
    // One entry for each port from the start; port() answers null for an entry that does not
    // exist, and the setters would then do nothing.
    m_perPlayerData.setCount(PORT_COUNT);
}

void aMenuOptions::makeDefaultOptions()
{
    m_musicLevel = 5;
    m_effectsLevel = 7;
    m_voiceLevel = 10;
    m_friendlyFire = false;
    m_verticalSplitScreen = true;
    // Overwrites the entries in place, so their number, and with it the range port() accepts,
    // stays the same.
    for (aPerPlayerData& data : m_perPlayerData)
        data = aPerPlayerData();
}

void aMenuOptions::setMusicLevel(std::int32_t level)
{
    m_musicLevel = amoClamp(level, 0, MAX_LEVEL);
}

void aMenuOptions::setEffectsLevel(std::int32_t level)
{
    m_effectsLevel = amoClamp(level, 0, MAX_LEVEL);
}

void aMenuOptions::setVoiceLevel(std::int32_t level)
{
    m_voiceLevel = amoClamp(level, 0, MAX_LEVEL);
}

// At least one player remains: 0 becomes 1, and 6 becomes 4.
void aMenuOptions::setNumPlayers(std::int32_t count)
{
    m_numPlayers = amoClamp(count, 1, MAX_PLAYERS);
}

void aMenuOptions::clearSelectedCharacters()
{
    m_selectedCharacters.clear();
}

// Does not look for duplicates: a name added twice takes two of the four places. Call
// clearSelectedCharacters first to start a new choice.
void aMenuOptions::addSelectedCharacter(const kToken& name)
{
    if (m_selectedCharacters.getCount() < MAX_SELECTED_CHARACTERS)
        m_selectedCharacters.add(name);
}

void aMenuOptions::getSelectedCharacter(std::int32_t index, kToken& out) const
{
    if (index >= 0 && index < m_selectedCharacters.getCount())
        out = m_selectedCharacters[index];
}

// Checks the array's real count as well as PORT_COUNT, because m_perPlayerData is public and may
// have been given another size. The pointer leads into the array and must not be kept across a
// resize.
aMenuOptions::aPerPlayerData* aMenuOptions::port(std::int32_t index)
{
    return index >= 0 && index < PORT_COUNT && index < m_perPlayerData.getCount() ? &m_perPlayerData[index]
                                                                                  : nullptr;
}

// Shares the checks of the other overload; the entry is handed on as const, so nothing can be
// changed through it.
const aMenuOptions::aPerPlayerData* aMenuOptions::port(std::int32_t index) const
{
    return const_cast<aMenuOptions*>(this)->port(index);
}

void aMenuOptions::setPerPlayerInvertX(std::int32_t index, bool invert)
{
    if (aPerPlayerData* data = port(index))
        data->invertX = invert;
}

void aMenuOptions::setPerPlayerInvertY(std::int32_t index, bool invert)
{
    if (aPerPlayerData* data = port(index))
        data->invertY = invert;
}

// Set out to a default before the call: for a port without an entry it keeps the value it came
// with.
void aMenuOptions::getPerPlayerInvertX(std::int32_t index, bool& out) const
{
    if (const aPerPlayerData* data = port(index))
        out = data->invertX;
}

void aMenuOptions::getPerPlayerInvertY(std::int32_t index, bool& out) const
{
    if (const aPerPlayerData* data = port(index))
        out = data->invertY;
}

// Vibrate has no setter here; it is true by default and is changed through m_perPlayerData.
void aMenuOptions::getPerPlayerVibrate(std::int32_t index, bool& out) const
{
    if (const aPerPlayerData* data = port(index))
        out = data->vibrate;
}
