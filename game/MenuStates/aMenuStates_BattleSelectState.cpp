/*
 * Runs the battle-select screen, leaving the current selection in the presentation's properties
 * instead of mirroring it in members. Initialising registers the four callbacks; each loaded
 * presentation is then filled with the map and limit lists and, after a battle has been opened,
 * with the last choice. The handlers read the selection back through getProperty, and either write
 * a changed value to the presentation or pass the choice to the menu services. The members keep
 * just the text of the last confirmed choice, because a covered screen may lose its presentation.
 */
#include "game/MenuStates/aMenuStates_BattleSelectState.h"

#include <cstdlib>

#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aBattleSelectState, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(aBattleSelectState, aBaseUiFaceState)

const long aBattleSelectState::LIMITS[LIMIT_COUNT] = {1, 2, 5, 10, 15, 20};

namespace
{
const kToken BATTLE_EVENT("onBattle");
const kToken MODE_TOGGLE_EVENT("onModeToggle");
const kToken LIMIT_INC_EVENT("onLimitInc");
const kToken LIMIT_DEC_EVENT("onLimitDec");
const kToken BATTLECONTRACT_CLASS("BattleContract");
const kToken SELECTED_MAP("selectedMap");
const kToken SELECTED_MODE("selectedMode");
const kToken SELECTED_LIMIT("selectedLimit");
const kToken LAST_SELECTED_MAP("lastselectedMap");
const kToken LAST_SELECTED_MODE("lastselectedMode");
const kToken LAST_SELECTED_LIMIT("lastselectedLimit");
const kToken GET_OPTIONS("onGetOptions");
const kToken SET_MAPS("setMaps");
const kToken SET_LIMITS("setLimits");
const kToken DMCHARJOIN("DMCHARJOIN");
const char* const MODE_NAME_TIME = "Time";
const char* const MODE_NAME_KILLS = "Kills";
// Must list the same values as LIMITS: a limit missing from that array makes the step handlers
// jump to an end of the ladder.
const char* const LIMITS_TEXT = "1\n2\n5\n10\n15\n20";
// Map titles and their levels, in the order the presentation lists them.
const char* const MAPS[][2] = {
    {"VARNLOCK", "DM1"}, {"SKELDMOOR", "DM2"}, {"QUELLWICK", "DM3"}, {"GRIX WORLD", "DM4"}};
constexpr float SECONDS_PER_MINUTE = 60.0f;

// Text without a leading number gives 0, so an unreadable limit never matches a step of the
// ladder.
long decimal(const kString& text)
{
    return std::strtol(text.c_str(), nullptr, 10);
}
} // namespace

void aBattleSelectState::onInitialise()
{
    registerAction(BATTLE_EVENT, &aBattleSelectState::onBattle);
    registerAction(MODE_TOGGLE_EVENT, &aBattleSelectState::onModeToggle);
    registerAction(LIMIT_INC_EVENT, &aBattleSelectState::onLimitInc);
    registerAction(LIMIT_DEC_EVENT, &aBattleSelectState::onLimitDec);
    for (const auto& map : MAPS)
        m_mapTable.insert(kToken(map[0]), kToken(map[1]));
}

void aBattleSelectState::onPresentationLoaded()
{
    kString titles;
    for (const auto& map : MAPS)
    {
        // The separator goes before each title but the first, so the list has no empty last entry.
        if (!titles.isEmpty())
            titles += "\n";
        titles += map[0];
    }
    setProperty(BATTLECONTRACT_CLASS, SET_MAPS, titles);
    setProperty(BATTLECONTRACT_CLASS, SET_LIMITS, kString(LIMITS_TEXT));
    fireEvent(GET_OPTIONS, BATTLECONTRACT_CLASS);
    // Until a join screen has been opened there is no earlier choice to show, and the presentation
    // keeps its own initial selection.
    if (m_firstBattleSelect)
        return;
    setProperty(BATTLECONTRACT_CLASS, LAST_SELECTED_MAP, m_lastMap);
    setProperty(BATTLECONTRACT_CLASS, LAST_SELECTED_MODE, m_lastMode);
    setProperty(BATTLECONTRACT_CLASS, LAST_SELECTED_LIMIT, m_lastLimit);
}

void aBattleSelectState::onBattle(aGameEngine& engine, const tMenuEvent&)
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return;
    kString text;
    if (getProperty(BATTLECONTRACT_CLASS, SELECTED_MAP, text))
    {
        services->selectLevel(kToken(text));
        m_lastMap = text;
    }
    // A mode that cannot be read counts as kills.
    bool time = false;
    if (getProperty(BATTLECONTRACT_CLASS, SELECTED_MODE, text))
    {
        time = text == MODE_NAME_TIME;
        m_lastMode = text;
    }
    if (getProperty(BATTLECONTRACT_CLASS, SELECTED_LIMIT, text))
    {
        const long limit = decimal(text);
        aMenuOptions& options = services->getMenuOptions();
        // Both limits are written each time, so the one not chosen is cleared of an earlier
        // battle's value. A limit of 5 becomes 0 kills and 300 seconds for "Time", or 5 kills and
        // 0 seconds otherwise.
        options.setDeathmatchKillLimit(time ? 0 : static_cast<std::int32_t>(limit));
        options.setDeathmatchTimeLimit(time ? static_cast<float>(limit) * SECONDS_PER_MINUTE : 0.0f);
        m_lastLimit = text;
    }
    // Pushed last, since covering this screen can unload the presentation the properties were read
    // from. If the push fails the flag stays as it was.
    if (services->pushMenu(DMCHARJOIN, engine, true))
        m_firstBattleSelect = false;
}

void aBattleSelectState::onModeToggle(aGameEngine&, const tMenuEvent&)
{
    // Any readable text other than "Time" toggles to "Time"; an unreadable mode is left alone.
    kString mode;
    if (getProperty(BATTLECONTRACT_CLASS, SELECTED_MODE, mode))
        setProperty(BATTLECONTRACT_CLASS, SELECTED_MODE,
                    kString(mode == MODE_NAME_TIME ? MODE_NAME_KILLS : MODE_NAME_TIME));
}

long aBattleSelectState::limitGet() const
{
    kString text;
    return getProperty(BATTLECONTRACT_CLASS, SELECTED_LIMIT, text) ? decimal(text) : DEFAULT_LIMIT;
}

void aBattleSelectState::limitSet(long limit)
{
    kString text;
    text.printf("%d", static_cast<int>(limit));
    setProperty(BATTLECONTRACT_CLASS, SELECTED_LIMIT, text);
}

void aBattleSelectState::onLimitInc(aGameEngine&, const tMenuEvent&)
{
    const long current = limitGet();
    // The last step is not compared, which keeps i + 1 inside the array. From 5 the match at index
    // 2 sets 10; 20 stays 20, and a value off the ladder, such as 7, also goes to 20.
    for (std::int32_t i = 0; i + 1 < LIMIT_COUNT; ++i)
        if (LIMITS[i] == current)
        {
            limitSet(LIMITS[i + 1]);
            return;
        }
    limitSet(LIMITS[LIMIT_COUNT - 1]);
}

void aBattleSelectState::onLimitDec(aGameEngine&, const tMenuEvent&)
{
    const long current = limitGet();
    // Compares the upper neighbour, so 15 matches at index 3 and sets 10. The lowest step, or a
    // value off the ladder, ends at 1.
    for (std::int32_t i = 0; i + 1 < LIMIT_COUNT; ++i)
        if (LIMITS[i + 1] == current)
        {
            limitSet(LIMITS[i]);
            return;
        }
    limitSet(LIMITS[0]);
}
