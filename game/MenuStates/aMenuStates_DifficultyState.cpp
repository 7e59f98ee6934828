/*
 * Lets the player pick a difficulty and moves on to the hub. The three request handlers registered
 * in onInitialise differ just in the number they pass to choose, which writes the shared menu
 * options and changes screens.
 */
#include "game/MenuStates/aMenuStates_DifficultyState.h"

#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aDifficultyState, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(aDifficultyState, aBaseUiFaceState)

namespace
{
const kToken REQUEST_EASY("onEasyDifficulty");
const kToken REQUEST_NORMAL("onNormalDifficulty");
const kToken REQUEST_HARD("onHardDifficulty");
const kToken DIFFICULTY("difficulty");
const char* const EASY = "EASY";
const char* const NORMAL = "NORMAL";
const char* const HARD = "HARD";
const kToken HUB("HUB");
constexpr std::int32_t MODE_STORY = 0;
} // namespace

void aDifficultyState::onInitialise()
{
    registerAction(REQUEST_EASY, &aDifficultyState::onRequestEasy);
    registerAction(REQUEST_NORMAL, &aDifficultyState::onRequestNormal);
    registerAction(REQUEST_HARD, &aDifficultyState::onRequestHard);
}

void aDifficultyState::onPresentationLoaded()
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return;
    const std::int32_t difficulty = services->getMenuOptions().m_difficulty;
    // Any stored value other than 0 or 1 is shown as HARD.
    setProperty(UICONTRACT_CLASS, DIFFICULTY,
                kString(difficulty == 0   ? EASY
                        : difficulty == 1 ? NORMAL
                                          : HARD));
}

void aDifficultyState::choose(aGameEngine& engine, std::int32_t difficulty)
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return;
    // Difficulty and mode are stored before the hub is pushed, so they are already in place when
    // it opens. Without menu services choose returns early and this screen stays up.
    aMenuOptions& options = services->getMenuOptions();
    options.m_difficulty = difficulty;
    options.m_gameMode = MODE_STORY;
    engine.popState(*this);
    services->pushMenu(HUB, engine, true);
}
