/*
 * Turns what the last level collected and counted into unlocks, best scores and a flat list of
 * texts for the results screen. Loading the presentation does the one-off work: rewards are handed
 * over and the statistics are read into m_statValues. Each update then sends the stored texts to
 * the contract, or pops the state when the level was not completed. The two halves meet in the
 * order of that list, which has to match the two property tables entry by entry.
 */
#include "game/MenuStates/aMenuStates_PostGameState.h"

#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"
#include "game/PlayStates/aPlayStates_GameWorkingData.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"

TESSAN_DEFINE_TYPEINFO(aPostGameState, aBaseUiFaceState)

namespace
{
const kToken POSTGAMECONTRACT_CLASS("PostGameStatsContract");
const kToken NUM_PLAYERS("numPlayers");
const kToken UPDATE_ONCE("updateOnce");
const kToken P1_TAG("p1gamertag");
const kToken P2_TAG("p2gamertag");
// The properties the stat values go to, in the values' order.
const kToken PLAYER1_PROPERTIES[] = {kToken("p1title"), kToken("p1coins"),  kToken("p1veltrium"),
                                     kToken("p1kills"), kToken("p1deaths"), kToken("p1combo"),
                                     kToken("p1time"),  kToken("p2title")};
const kToken PLAYER2_PROPERTIES[] = {kToken("p2coins"),  kToken("p2veltrium"), kToken("p2kills"),
                                     kToken("p2deaths"), kToken("p2combo"),    kToken("p2time")};
// The second title counts with the first player's values because tallyStats adds it for one player
// too: title, six numbers and second title make 8. Two players add six more numbers, 14 in all.
constexpr std::int32_t PLAYER1_VALUES = 8;
constexpr std::int32_t PLAYER2_VALUES = 6;
// The level whose kills are shown and recorded as 0 or 1.
const kToken LEVEL_WITH_HACKED_STATS("C1A3");
const kToken TRAINING_LEVEL("TRAINING");

kToken number(long value)
{
    kString text;
    text.printf("%ld", value);
    return kToken(text);
}

// Limits kills to 0 or 1: -1 gives 0, 1 stays 1 and 5 gives 1.
long clampKills(long kills)
{
    return kills < 0 ? 0 : kills > 1 ? 1 : kills;
}
} // namespace

void aPostGameState::onPresentationLoaded()
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return;
    aGameWorkingData& working = services->getGameWorkingData();
    for (auto& statue : working.m_statuesCollected)
        services->unlockStatue(statue.second);
    // Emptied once handed over, so that loading the presentation again does not unlock the same
    // statues twice; the skins below follow the same rule.
    working.m_statuesCollected.clear();
    for (kToken& skin : working.m_skinsCollected)
        services->unlockSkin(skin);
    working.m_skinsCollected.clear();
    // Comes before the tally, which takes the player count from the menu options.
    services->updateMenuOptionsFromGameData();
    tallyStats();
}

// Fills values in the order of the property tables, titles left out. The menu service must exist:
// onPresentationLoaded checks it before the tally starts.
void aPostGameState::readPlayerStats(std::int32_t player, bool hackedKills, long (&values)[STAT_COUNT]) const
{
    const aGamePlayStatistics& statistics = getMenuService()->getGameplayStatistics();
    const long kills = statistics.getLevelKills(player);
    values[0] = statistics.getLevelCoins(player);
    values[1] = statistics.getLevelVeltrium(player);
    values[2] = hackedKills ? clampKills(kills) : kills;
    values[3] = statistics.getLevelDeaths(player);
    values[4] = statistics.getLevelCombo(player);
    // Both players' clocks run together; the first player's is the level's.
    values[5] = static_cast<long>(statistics.getLevelTime(0));
}

void aPostGameState::tallyStats()
{
    aiMenuServices* services = getMenuService();
    ktArray<kToken> names;
    services->getLastLogicalNames(names);
    m_playerCount = services->getMenuOptions().getNumPlayers();
    m_statValues.clear();
    // The list was just emptied, so without players onUpdate finds too few values and sets no stat
    // property.
    if (m_playerCount < 1)
        return;
    kToken lastPlayed;
    services->lastLevelPlayed(lastPlayed);
    const bool hackedKills = lastPlayed == LEVEL_WITH_HACKED_STATS;
    long values[STAT_COUNT];
    readPlayerStats(0, hackedKills, values);
    // Only the first player's numbers are recorded, with the kills already limited; the array is
    // reused for the second player further down.
    if (services->wasLastLevelCompleted())
        services->updateLastLevelBestScores(values[0], values[1], values[2], values[3], values[4], values[5]);
    // A level that names no players shows empty titles.
    const kToken firstName = names.isEmpty() ? kToken() : names[0];
    m_statValues.add(firstName);
    for (const long value : values)
        m_statValues.add(number(value));
    // Each path adds exactly one entry, so the second player's numbers start at index 8. With
    // fewer than two names, the first title is repeated for a level that is neither canon nor the
    // training level; otherwise the second title is empty.
    if (names.getCount() >= 2)
    {
        m_statValues.add(names[1]);
    }
    else
    {
        kToken level;
        services->lastLevelSelected(level);
        const bool sameTitle = !services->isLevelCanon(level) && level != TRAINING_LEVEL;
        m_statValues.add(sameTitle ? firstName : kToken());
    }
    if (m_playerCount != 2)
        return;
    readPlayerStats(1, hackedKills, values);
    for (const long value : values)
        m_statValues.add(number(value));
}

void aPostGameState::onUpdate(float, aGameEngine& engine)
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return;
    if (!services->wasLastLevelCompleted())
    {
        engine.popState(*this);
        return;
    }
    setProperty(POSTGAMECONTRACT_CLASS, NUM_PLAYERS, m_playerCount);
    if (m_playerCount >= 1 && m_statValues.getCount() >= PLAYER1_VALUES)
    {
        setProperty(POSTGAMECONTRACT_CLASS, P1_TAG, kString());
        for (std::int32_t i = 0; i < PLAYER1_VALUES; ++i)
            setProperty(POSTGAMECONTRACT_CLASS, PLAYER1_PROPERTIES[i], kString(m_statValues[i].str()));
    }
    // The second player's "p2coins" is entry 8 + 0 and "p2time" entry 8 + 5 = 13, hence the check
    // for 14 values.
    if (m_playerCount == 2 && m_statValues.getCount() >= PLAYER1_VALUES + PLAYER2_VALUES)
    {
        setProperty(POSTGAMECONTRACT_CLASS, P2_TAG, kString());
        for (std::int32_t i = 0; i < PLAYER2_VALUES; ++i)
            setProperty(POSTGAMECONTRACT_CLASS, PLAYER2_PROPERTIES[i],
                        kString(m_statValues[PLAYER1_VALUES + i].str()));
    }
    setProperty(POSTGAMECONTRACT_CLASS, UPDATE_ONCE, true);
}
