/*
 * Turns the events of the main menu's presentation into calls on the menu services: opening
 * another screen, launching the tutorial level, showing the credits or ending the program.
 * onInitialise binds each event name to its handler, and most handlers act at once. The story
 * request may have to wait for an answer, and m_gameModeRequest carries that wait: the handler
 * sets it to prompt open, onOk or onCancel turns it into tutorial or difficulty, and the next
 * onUpdate does the work and clears it. Game mode, players and difficulty travel to the later
 * screens in the shared menu options.
 */
#include "game/MenuStates/aMenuStates_MainMenuState.h"

#include "engine/ErrorSystem/kErrorSystemWii.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aMainMenuState, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(aMainMenuState, aBaseUiFaceState)

namespace
{
// The event names the presentation has to send, letter for letter; a handler is found by its name
// alone.
const kToken REQUEST_OPTIONS("onRequestOptions");
const kToken REQUEST_STORY("onRequestStory");
const kToken REQUEST_DM_EVENT("onRequestDM");
const kToken REQUEST_CHEATS("onRequestCheats");
const kToken REQUEST_XBL("onRequestXBL");
const kToken REQUEST_TUTORIAL("onRequestTutorial");
const kToken REQUEST_TROPHY("onRequestTrophy");
const kToken REQUEST_CREDITS("onRequestCredits");
const kToken REQUEST_QUIT("onRequestQuit");
const kToken DIFFICULTY("DIFFICULTY");
const kToken BATTLE("BATTLE");
const kToken CHEATS("CHEATS");
const kToken TROPHY("TROPHYROOM");
const kToken TRAINING_LEVEL_REF("TRAINING");
// Dialog texts of the tutorial prompt.
constexpr long TUTORIAL_TITLE_TEXT = 28;
constexpr long TUTORIAL_BODY_TEXT = 29;
constexpr long OK_TEXT = 0;
constexpr long CANCEL_TEXT = 1;
// The same numbering as aMenuOptions::m_gameMode and m_difficulty, which these values are written
// to.
constexpr std::int32_t MODE_STORY = 0;
constexpr std::int32_t MODE_BATTLE = 2;
constexpr std::int32_t DIFFICULTY_EASY = 0;
} // namespace

// Clears any request left over before binding the handlers, so that an old prompt answer cannot be
// carried out by a screen that starts anew.
void aMainMenuState::onInitialise()
{
    m_gameModeRequest = GAME_MODE_NONE;
    registerAction(REQUEST_OPTIONS, &aMainMenuState::onRequestOptions);
    registerAction(REQUEST_STORY, &aMainMenuState::onRequestStory);
    registerAction(REQUEST_DM_EVENT, &aMainMenuState::onRequestDM);
    registerAction(REQUEST_CHEATS, &aMainMenuState::onRequestCheats);
    registerAction(REQUEST_XBL, &aMainMenuState::onRequestXBL);
    registerAction(REQUEST_TUTORIAL, &aMainMenuState::onRequestTutorial);
    registerAction(REQUEST_TROPHY, &aMainMenuState::onRequestTrophy);
    registerAction(REQUEST_CREDITS, &aMainMenuState::onRequestCredits);
    registerAction(REQUEST_QUIT, &aMainMenuState::onRequestQuit);
}

// The port at index 0 of the active controllers. Without a controller system it is -1, which
// aMenuOptions::m_optionStatePort takes to mean that no port was given.
long aMainMenuState::firstActivePort() const
{
    const aControllerSystem* controllers = aControllerSystem::get();
    return controllers ? controllers->getActiveControllerPort(0) : -1;
}

// Carries out the answer to the tutorial prompt. The work waits for this tick because onOk and
// onCancel are handed no engine, and both actions need one.
void aMainMenuState::onUpdate(float, aGameEngine& engine)
{
    aiMenuServices* services = getMenuService();
    // A request made while there are no services is kept for a later tick, not dropped. This test
    // also covers the two calls below, which use the services without checking them.
    if (!services || m_gameModeRequest == GAME_MODE_NONE)
        return;
    switch (m_gameModeRequest)
    {
    case GAME_MODE_DIFFICULTY:
        openDifficulty(engine);
        // Cleared so that the request runs once; left standing, it would push the difficulty
        // screen again on each tick.
        m_gameModeRequest = GAME_MODE_NONE;
        break;
    case GAME_MODE_TUTORIAL:
        launchTutorial(engine);
        m_gameModeRequest = GAME_MODE_NONE;
        break;
    // While the prompt is open there is nothing to do yet, and the request has to stay as it is
    // for onOk or onCancel to find.
    default:
        break;
    }
}

// Only the first answer to an open prompt counts. After OK the request is 5, no longer 6, so a
// second OK or a late Cancel changes nothing.
void aMainMenuState::onOk()
{
    if (m_gameModeRequest == GAME_MODE_PROMPT_OPEN)
        m_gameModeRequest = GAME_MODE_TUTORIAL;
}

// Declining the tutorial does not call off the story: the player goes on to the difficulty screen,
// as if the tutorial had been completed.
void aMainMenuState::onCancel()
{
    if (m_gameModeRequest == GAME_MODE_PROMPT_OPEN)
        m_gameModeRequest = GAME_MODE_DIFFICULTY;
}

// The caller must have checked that the services exist. The mode is written before the push
// because the options are shared: after a visit to the battle menu it would still be 2.
void aMainMenuState::openDifficulty(aGameEngine& engine)
{
    aiMenuServices* services = getMenuService();
    services->getMenuOptions().m_gameMode = MODE_STORY;
    services->pushMenu(DIFFICULTY, engine, true);
}

// The caller must have checked that the services exist. The shared options themselves are changed,
// not a copy, so one player, no chosen characters, story mode and easy remain set after the
// tutorial until another screen changes them.
void aMainMenuState::launchTutorial(aGameEngine& engine)
{
    aiMenuServices* services = getMenuService();
    aMenuOptions& options = services->getMenuOptions();
    options.setNumPlayers(1);
    options.clearSelectedCharacters();
    options.m_gameMode = MODE_STORY;
    options.m_difficulty = DIFFICULTY_EASY;
    services->loadSingleLevel(TRAINING_LEVEL_REF, options, engine);
}

void aMainMenuState::onRequestOptions(aGameEngine& engine, const tMenuEvent&)
{
    if (aiMenuServices* services = getMenuService())
        services->pushOptionsMenu(firstActivePort(), engine, true);
}

void aMainMenuState::onRequestStory(aGameEngine& engine, const tMenuEvent&)
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return;
    // With the tutorial level complete there is nothing to offer, so the difficulty screen opens
    // at once and the request stays at none.
    if (services->isLevelComplete(TRAINING_LEVEL_REF))
    {
        openDifficulty(engine);
        return;
    }
    // The main menu stays loaded under the prompt.
    m_unloadOnDefocus = false;
    // This screen is passed as the receiver of the answer, which comes back through onOk or
    // onCancel.
    displayPromptOkCancel(engine, getDialogText(TUTORIAL_TITLE_TEXT), getDialogText(TUTORIAL_BODY_TEXT),
                          getDialogText(OK_TEXT), getDialogText(CANCEL_TEXT), this, firstActivePort());
    // From here on the two answer methods take effect, and onUpdate idles until one of them has
    // changed the request.
    m_gameModeRequest = GAME_MODE_PROMPT_OPEN;
}

// The mode is set before the push so that it is in place when a level is launched from there:
// loadSingleLevel reads it to choose the battle results screen and to leave out the save screen.
void aMainMenuState::onRequestDM(aGameEngine& engine, const tMenuEvent&)
{
    if (aiMenuServices* services = getMenuService())
    {
        services->getMenuOptions().m_gameMode = MODE_BATTLE;
        services->pushMenu(BATTLE, engine, true);
    }
}

void aMainMenuState::onRequestCheats(aGameEngine& engine, const tMenuEvent&)
{
    if (aiMenuServices* services = getMenuService())
        services->pushMenu(CHEATS, engine, true);
}

// Asked for directly, the tutorial starts without a prompt, whether or not it has been completed
// before.
void aMainMenuState::onRequestTutorial(aGameEngine& engine, const tMenuEvent&)
{
    if (getMenuService())
        launchTutorial(engine);
}

void aMainMenuState::onRequestTrophy(aGameEngine& engine, const tMenuEvent&)
{
    if (aiMenuServices* services = getMenuService())
        services->pushMenu(TROPHY, engine, true);
}

void aMainMenuState::onRequestCredits(aGameEngine& engine, const tMenuEvent&)
{
    if (aiMenuServices* services = getMenuService())
        services->showCredits(engine);
}

void aMainMenuState::onRequestQuit(aGameEngine&, const tMenuEvent&)
{
    // Powers off once this frame has ended and the program has been
    // released; nothing is pending that a power-off would lose (the
    // campaign is saved on the save screen, never from here).
    kErrorSystemWii::requestExit(kErrorSystemWii::EXIT_SHUTDOWN);
}
