/*
 * Decides which level the selection screen proposes, tells the presentation which levels are open,
 * keeps the focused level's scores current and acts on the choice. Level knowledge comes from the
 * menu services, and results go back to the presentation as properties. The listing and the lock
 * test share one helper, so a level is selectable exactly when it would be listed as unlocked. The
 * first-visit flag carries over from an accepted choice to the next presentation load, where it
 * decides how the proposal is found.
 */
#include "game/MenuStates/aMenuStates_LevelSelectState.h"

#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aLevelSelectState, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(aLevelSelectState, aBaseUiFaceState)

namespace
{
const kToken SELECT_LEVEL_EVENT("onSelectLevel");
const kToken GET_LEVEL_DATA_EVENT("onGetLevelData");
const kToken LEVEL_DATA_SET_EVENT("onLevelDataSet");
const kToken PROGRESSIVE_LEVEL("progressiveLevel");
const kToken FOCUSED_LEVEL("focusedLevel");
const kToken COINS("coins");
const kToken KILLS("kills");
const kToken VELTRIUM("veltrium");
const kToken DEATHS("deaths");
const kToken TIME("time");
const kToken COMBO("combo");
const kToken LEVELUNLOCK_CLASS("LevelUnlock");
const kToken STORY_CHAR_JOIN_MENU_NAME("STORYCHARJOIN");
} // namespace

void aLevelSelectState::onInitialise()
{
    registerAction(SELECT_LEVEL_EVENT, &aLevelSelectState::onSelectLevelAndProceed);
    registerAction(GET_LEVEL_DATA_EVENT, &aLevelSelectState::onGetLevelData);
    m_firstVisit = true;
}

// Uses the services without a null check, so callers must check getMenuService() first. Story
// levels come before extras in the list.
void aLevelSelectState::unlockedLevels(ktArray<kToken>& levels) const
{
    aiMenuServices* services = getMenuService();
    services->getListOfUnlockedCanonLevels(levels);
    services->getListOfUnlockedExtrasLevels(levels);
}

long aLevelSelectState::testLevelLocked(const kToken& level) const
{
    if (!getMenuService())
        return 1;
    ktArray<kToken> levels;
    unlockedLevels(levels);
    return levels.exists(level) ? 0 : 1;
}

void aLevelSelectState::onPresentationLoaded()
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return;
    kToken level;
    if (m_firstVisit)
    {
        services->getNextProgressiveLevel(level, false);
    }
    else
    {
        services->lastLevelSelected(level);
        if (services->wasLastLevelCompleted())
        {
            // The next call writes its answer into level, so its input is a separate copy.
            const kToken played = level;
            services->getNextSequentialLevel(played, level);
        }
    }
    setProperty(LEVELUNLOCK_CLASS, PROGRESSIVE_LEVEL, kString(level.str()));
}

void aLevelSelectState::onGetLevelData(aGameEngine&, const tMenuEvent&)
{
    if (!getMenuService())
        return;
    ktArray<kToken> levels;
    unlockedLevels(levels);
    for (const kToken& level : levels)
        setProperty(LEVELUNLOCK_CLASS, level, true);
    // Fired after the loop, so that the presentation finds every property in place when it reacts.
    fireEvent(LEVEL_DATA_SET_EVENT, LEVELUNLOCK_CLASS);
}

void aLevelSelectState::onUpdate(float, aGameEngine&)
{
    aiMenuServices* services = getMenuService();
    kString focused;
    if (!services || !getProperty(UICONTRACT_CLASS, FOCUSED_LEVEL, focused))
        return;
    // The campaign keeps -1 for a score not yet made, so the locals start from that same value.
    long coins = -1, veltrium = -1, kills = -1, deaths = -1, combo = -1, time = -1;
    services->getBestLevelScores(kToken(focused), coins, veltrium, kills, deaths, combo, time);
    setProperty(UICONTRACT_CLASS, COINS, coins);
    setProperty(UICONTRACT_CLASS, KILLS, kills);
    setProperty(UICONTRACT_CLASS, VELTRIUM, veltrium);
    setProperty(UICONTRACT_CLASS, DEATHS, deaths);
    setProperty(UICONTRACT_CLASS, TIME, time);
    setProperty(UICONTRACT_CLASS, COMBO, combo);
}

void aLevelSelectState::onSelectLevelAndProceed(aGameEngine& engine, const tMenuEvent& event)
{
    const kToken level(event.arg);
    aiMenuServices* services = getMenuService();
    // A locked level ends here with the first-visit flag unchanged.
    if (testLevelLocked(level) == 1 || !services)
        return;
    if (!services->isLevelCanon(level))
    {
        aMenuOptions& options = services->getMenuOptions();
        // Set before the launch, because loadSingleLevel receives these same options.
        options.setNumPlayers(1);
        services->selectLevel(level);
        services->loadSingleLevel(level, options, engine);
    }
    else if (services->pushMenu(STORY_CHAR_JOIN_MENU_NAME, engine, true))
    {
        services->selectLevel(level);
    }
    m_firstVisit = false;
}
