// The play state's frame: the controller and quit prompts, the in-game
// menu, the pause rule, the level and players, the music, the HUD feed and
// the end of the act; and the named messages of game objects and scripts.
#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/Math/kMath.h"
#include "engine/StandardLibrary/kStandardLibrary_StringConverter.h"
#include "engine/SystemMenu/kSystemMenu.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/GameStates/aGameStates_FadeState.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/HudSystem/aHudSystem_HudDriver.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/PlayStates/aPlayStates_PlayState.h"

#include "game/GuiSystem/aGuiSystem_WorldLevel.h"
#include "platform/Log/plLog_Channel.h"
#include "game/PlayStates/aPlayStates_ViewportUtility.h"

namespace
{
using tLocation = aHudLayoutType::tLocation;
// These slots also serve as keys. updateHud asks the HUD which icon stands at APSPST_WEAPON, and
// the boss health bar is addressed by APSPST_CLOCK, so the bar and the clock share the top centre.
const tLocation::tEnum APSPST_CLOCK = tLocation::TOP_CENTRE;
const tLocation::tEnum APSPST_INVENTORY = tLocation::TOP_RIGHT;
const tLocation::tEnum APSPST_TEXT = tLocation::MIDDLE_CENTRE;
const tLocation::tEnum APSPST_WEAPON = tLocation::BOTTOM_LEFT;
const tLocation::tEnum APSPST_DIALOG = tLocation::BOTTOM_CENTRE;
const tLocation::tEnum APSPST_MODELS = tLocation::BOTTOM_RIGHT;

const kToken APSPST_CONTROLLER_TITLE("Controller");
const kToken APSPST_OK("OK");
const kToken APSPST_QUIT("Quit");
const kToken APSPST_QUIT_BODY("Are you sure you want to quit? All unsaved progress will be lost.");
const kToken APSPST_DO_NOT_QUIT("Do not quit");
const kToken APSPST_FADE("Fade");
const kString APSPST_MAIN_MENU("MainMenu");

// Count shown for a weapon whose ammunition is reported as negative; updateHud casts it to an
// integer, so the HUD reads 9999.
constexpr float APSPST_UNLIMITED_AMMUNITION = 9999;
constexpr float APSPST_WEAPON_OPACITY = 0.4f;
const kColour APSPST_WEAPON_COLOUR(0.7f, 0.7f, 1.0f, 1.0f);
const kColour APSPST_CLOCK_COLOUR(1.0f, 0.5f, 0.75f, 1.0f);
const kColour APSPST_INVENTORY_COLOUR(1.0f, 0.5f, 1.0f, 1.0f);

// Rumble goes off when a prompt or the in-game menu takes over. The callers turn it on again only
// when no menu is left open beneath, which is why they test m_ingameMenuActive first. Without an
// input system this does nothing.
void APSPST_setRumble(bool on)
{
    if (kInputSystem* input = kInputSystem::get())
    {
        if (on)
            input->enableRumbleOnAllControllers();
        else
            input->disableRumbleOnAllControllers();
    }
}
} // namespace

// The prompts and the menu come first because each may set paused, and that decides whether the
// level, the players and the HUD advance at all. In a running frame the HUD comes after the level
// and the players, so it shows where they are now and not where they were a frame ago.
void aPlayState::tick(float seconds, aGameEngine& engine)
{
    bool paused = false;
    updateControllerConnection(paused);
    updateDialogQuit(paused, engine);
    // A prompt keeps the menu from being driven, also on the tick that answers the prompt, so one
    // button press cannot act on both.
    if (!paused)
        updateIngameMenu(seconds, engine, paused);
    // A network game cannot stop for one machine. The flag is cleared only after the prompts and
    // the menu have run, so they still show and take input while the level goes on behind them.
    if (isNetworkPlay())
        paused = false;
    m_lastTickPaused = paused;
    if (!paused)
    {
        m_playTime += seconds;
        ktArray<kVectorF3> positions;
        getWorldFocusPositions(positions);
        level().tick(seconds, positions);
        m_levelTicked = true;
        m_workingData->m_controllerComponent.tick(seconds);
        m_playerManager.tick(seconds, engine);
        if (m_worldUi)
            m_worldUi->tick(seconds);
    }
    // Outside the pause test, so the music manager is ticked in paused frames too.
    m_musicManager.tick(seconds);
    if (!paused)
    {
        updateHud(seconds);
        updateDebugMenuActivation(engine);
        updateDebugHUD();
        updateLevelComplete(engine);
        updateIngameMenuActivation(engine);
    }
}

// Raises the lost-controller prompt and later reads its answer. Without a controller system
// everything counts as connected. While the quit prompt shows, neither branch runs, so the two
// prompts are never driven together.
void aPlayState::updateControllerConnection(bool& paused)
{
    kToken message;
    std::int32_t port = -1;
    aControllerSystem* controllers = aControllerSystem::get();
    const bool connected = !controllers || controllers->areAllLocalActiveControllersConnectedProperly(message, port);
    // Once shown, the prompt stays until it is answered, even if the pad comes back. If OK is
    // pressed while the pad is still missing, the flag is cleared here and the next tick raises
    // the prompt again.
    if (m_controllerPromptShowing && !m_quitPromptShowing)
    {
        paused = true;
        bool ok = false;
        bool cancel = false;
        // Any pad answers (the prompt was raised for controller -1): the
        // pad that was lost may be the only player's.
        m_controllerPrompt.tick(ok, cancel);
        if (ok || cancel)
        {
            m_controllerPrompt.onDefocus();
            m_controllerPromptShowing = false;
            // An open in-game menu gets back the focus it lost when the prompt was raised, and
            // rumble stays off until that menu closes too.
            if (m_ingameMenuActive)
                m_ingameMenu.onActivate();
            else
                APSPST_setRumble(true);
            // Cancel is the button labelled Quit. It only files a request: updateDialogQuit,
            // called next in the same tick, raises the confirmation and turns rumble off again.
            if (cancel)
                m_quitRequested = true;
        }
    }
    else if (!connected && !m_quitPromptShowing)
    {
        paused = true;
        if (m_ingameMenuActive)
            m_ingameMenu.onDefocus();
        m_controllerPrompt.initialiseOkCancel(APSPST_CONTROLLER_TITLE, message, APSPST_OK, APSPST_QUIT, nullptr, -1);
        m_controllerPrompt.onFocus();
        m_controllerPromptShowing = true;
        APSPST_setRumble(false);
    }
}

// Works in two steps over several ticks. The first call after a request shows the prompt; later
// calls read its answer. m_quitRequested stays set all that time, which keeps the game paused and
// this method running, and either answer clears both flags.
void aPlayState::updateDialogQuit(bool& paused, aGameEngine& engine)
{
    if (!m_quitRequested)
        return;
    paused = true;
    if (!m_quitPromptShowing)
    {
        if (m_ingameMenuActive)
            m_ingameMenu.onDefocus();
        m_quitPrompt.initialiseOkCancel(APSPST_QUIT, APSPST_QUIT_BODY, APSPST_QUIT, APSPST_DO_NOT_QUIT, nullptr, -1);
        m_quitPrompt.onFocus();
        m_quitPromptShowing = true;
        APSPST_setRumble(false);
        // The new prompt is not ticked until the next frame, so the press that asked to quit
        // cannot also answer it.
        return;
    }
    bool quit = false;
    bool stay = false;
    m_quitPrompt.tick(quit, stay);
    if (stay)
    {
        m_quitPrompt.onDefocus();
        m_quitPromptShowing = false;
        m_quitRequested = false;
        if (m_ingameMenuActive)
            m_ingameMenu.onActivate();
        else
            APSPST_setRumble(true);
    }
    else if (quit)
    {
        m_quitPrompt.onDefocus();
        m_quitPromptShowing = false;
        m_quitRequested = false;
        aLevelWorkingData& levelData = *m_workingData->getLevelData();
        // Finished but not completed marks an act that was abandoned; updateLevelComplete sets
        // both flags for one that was won.
        levelData.m_finished = true;
        levelData.m_completed = false;
        // Without a state of that name the answer would leave the player in
        // an act already marked finished: the act is left instead, as the
        // in-game menu's Quit leaves it, to the states beneath.
        if (aGameState* menu = engine.getGameState(APSPST_MAIN_MENU))
            engine.popTo(*menu);
        else
            engine.popToBelow(*this);
    }
}

// Drives the open menu and carries out what it reports. The level stays paused on the tick that
// closes the menu as well, and resumes on the next one.
void aPlayState::updateIngameMenu(float seconds, aGameEngine& engine, bool& paused)
{
    if (!m_ingameMenuActive)
    {
        // Forgets the HOME menu while no in-game menu is open. A value left over from an earlier
        // opening would make the next one skip its first tick.
        m_homeMenuShowing = false;
        return;
    }
    paused = true;
    // While the HOME-button menu shows, the game reads no new input, so the
    // button that closes it (HOME or B) reaches the game as a fresh press on
    // the first tick after it has gone. That press belongs to the HOME-button
    // menu: the in-game menu is not driven on that tick, and stays as it was
    // (open, until its own close result), whichever button closed the HOME
    // menu.
    kSystemMenu* systemMenu = kSystemMenu::get();
    const bool homeMenuShowing = systemMenu && systemMenu->isInSystemMenu();
    // True for a single tick: the stored flag still says showing while the system says gone. The
    // next line updates the flag, so the tick after that drives the menu again.
    const bool homeMenuJustLeft = m_homeMenuShowing && !homeMenuShowing;
    m_homeMenuShowing = homeMenuShowing;
    if (homeMenuJustLeft)
        return;
    bool closed = false;
    bool quit = false;
    bool volumesChanged = false;
    bool preferencesChanged = false;
    m_ingameMenu.tick(seconds, *m_workingData, *m_options, closed, quit, volumesChanged, preferencesChanged,
                      m_playTime);
    if (closed)
    {
        m_ingameMenuActive = false;
        reassignPlayerController();
        APSPST_setRumble(true);
    }
    // Tested apart from closed, so a change reported on the very tick the menu closes is still
    // applied.
    if (volumesChanged)
        updateSoundVolume();
    if (preferencesChanged)
        m_playerManager.applyPlayerPreferences();
    if (quit)
    {
        reassignPlayerController();
        aLevelWorkingData& levelData = *m_workingData->getLevelData();
        levelData.m_finished = true;
        levelData.m_completed = false;
        engine.popToBelow(*this);
    }
}

// Opens the in-game menu on a player's request or because the HOME-button menu is up. A request is
// looked at first and passes on its controller number; for the HOME menu the controller stays -1,
// as no pad asked. The menu is first ticked, and the pause begins, on the next frame.
void aPlayState::updateIngameMenuActivation(aGameEngine&)
{
    // Needed in network play, where frames run on with the menu open: without this test a second
    // request would activate it again.
    if (m_ingameMenuActive)
        return;
    const aControllerComponent& component = m_workingData->m_controllerComponent;
    kSystemMenu* systemMenu = kSystemMenu::get();
    std::int32_t controller = -1;
    if (component.isInGameMenuRequested())
        controller = component.getRequestingController();
    else if (!systemMenu || !systemMenu->isInSystemMenu())
        return;
    m_ingameMenu.setController(controller);
    m_ingameMenu.onActivate();
    m_ingameMenuActive = true;
    APSPST_setRumble(false);
}

// A scripted sequence uses the full-screen layout in place of the split one, so the number of
// viewports can change from one frame to the next.
const aViewportData& aPlayState::currentViewports() const
{
    return level().isScriptedSequenceActive() ? m_fullScreenViewports : m_workingData->m_viewports;
}

// Adapts a camera to the shape of its viewport. The side-by-side field of view, kept in degrees
// and converted to radians, must be set before getViewportData, which is handed the value.
void aPlayState::fitToViewport(const aViewportData& viewports, std::int32_t v, kCameraParams& params) const
{
    if (viewports.getViewportCount() == 2 && m_workingData->getLevelData()->getGameData().m_verticalSplit)
        params.m_fieldOfView = SIDE_BY_SIDE_FIELD_OF_VIEW * kMath::K_DEG_TO_RAD;
    aViewportUtility::getViewportData(viewports, v, params, params.m_viewport.getMinZ(),
                                      params.m_viewport.getMaxZ(), params.m_aspect, params.m_fieldOfView);
}

// Feeds the HUD in a fixed order: player positions, cameras and viewports, each logical player's
// life and weapon, then health and power. Positions are gathered first because every player's data
// carries the whole list, and the HUD is ticked last so that it works on this frame's values.
void aPlayState::updateHud(float seconds)
{
    kGameLevel& game = level();
    ktArray<kVectorF3> locations;
    const std::int32_t hudCount = m_playerManager.getPlayerHudCount();
    for (std::int32_t i = 0; i < hudCount; ++i)
        if (const aiPlayerHud* hud = m_playerManager.getPlayerHud(i))
            locations.add(hud->getPlayerLocation());

    const aViewportData& viewports = currentViewports();
    const std::int32_t count = viewports.getViewportCount();
    // The scale shrinks as the screen is split, but never below a half: one viewport gives 0.5 *
    // (1 + 1) = 1, two give 0.75 and four give 0.625. The cast matters, since integer division
    // would give 0 for any count above one.
    aHudDriver::s_hackScale = 0.5f * (1.0f + 1.0f / static_cast<float>(count));
    const bool scripted = game.isScriptedSequenceActive();
    for (std::int32_t v = 0; v < count; ++v)
    {
        m_hud.hidePlayerDeathFade(v, scripted);
        kCameraParams params;
        // The level's camera fills params first; fitToViewport then overrides what depends on the
        // viewport.
        game.getLevelCamera(params, v);
        fitToViewport(viewports, v, params);
        float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
        viewports.getViewportDimentions(v, left, top, right, bottom);
        m_hud.viewportDataSet(v, left, top, right, bottom, kCameraSystem::getDefaultAspectRatio(), params);
    }

    const bool network = isNetworkPlay();
    bool anyoneAlive = false;
    // Needs a pass of its own: whether player 0 may spectate depends on players that the next loop
    // has not reached yet.
    for (std::int32_t i = 0; i < game.getLogicalPlayerCount(); ++i)
    {
        const aiPlayer* player = m_playerManager.getPlayer(true, i);
        anyoneAlive = anyoneAlive || (player && !player->isPlayerDead());
    }
    for (std::int32_t i = 0; i < game.getLogicalPlayerCount(); ++i)
    {
        const aiPlayerHud* hud = m_playerManager.getPlayerHud(i);
        if (!hud)
            continue;
        const aiPlayer* player = m_playerManager.getPlayer(true, i);
        // A logical player without a player object counts as dead, so in network play its death
        // time runs as well.
        const bool dead = !player || player->isPlayerDead();
        m_hud.viewportPlayerSet(i, hud->getName(), !dead);
        // m_spectating is indexed under this same test, so it must hold at least as many entries
        // as m_deathTime.
        if (network && i < m_deathTime.getCount())
        {
            if (dead)
            {
                m_deathTime[i] += seconds;
                if (m_deathTime[i] > SPECTATE_DELAY)
                {
                    // After SPECTATE_DELAY seconds of death the iris gives way to the spectator
                    // fade, provided someone is left to watch. m_spectating makes each change
                    // happen once and not on every frame.
                    if (anyoneAlive && !m_spectating[i])
                    {
                        m_hud.fadeInActivate(i, aHudComponent::getFadeNameIris(), false);
                        m_hud.fadeOutActivate(i, aHudComponent::getFadeNameSpectator(), true);
                        m_spectating[i] = true;
                    }
                    else if (!anyoneAlive && m_spectating[i])
                    {
                        // The last living player has died while this one was watching, so the iris
                        // comes back. If someone returns to life, the branch above switches to
                        // spectating again at once, as the delay has already passed.
                        m_hud.fadeOutActivate(i, aHudComponent::getFadeNameIris(), true);
                        m_spectating[i] = false;
                    }
                }
            }
            else
            {
                // Starts the count afresh, so that the next death waits the full delay.
                m_deathTime[i] = 0.0f;
                if (m_spectating[i])
                {
                    m_hud.fadeInActivate(i, aHudComponent::getFadeNameSpectator(), false);
                    m_spectating[i] = false;
                }
            }
        }
        kToken shown;
        // Asks which icon the weapon slot holds now; an empty token means none. When the player
        // changes weapon, the old icon has to be taken down by its own name before the new one
        // goes up, or both would be left active.
        m_hud.iconActiveGet(i, APSPST_WEAPON, 0, shown);
        if (hud->hasRangeWeapon())
        {
            std::int32_t ammunition = 0;
            kToken weapon;
            hud->getRangeWeaponData(ammunition, weapon);
            if (!shown.isEmpty() && shown != weapon)
                m_hud.iconDeactiveSet(i, shown);
            if (ammunition < 0)
                ammunition = static_cast<std::int32_t>(APSPST_UNLIMITED_AMMUNITION);
            m_hud.iconActiveSet(i, weapon, APSPST_WEAPON, true, APSPST_WEAPON_OPACITY);
            m_hud.iconMessageSet(i, weapon, kStringConverter::toString<std::int32_t>(ammunition), false);
            m_hud.iconMessageColourSet(i, weapon, APSPST_WEAPON_COLOUR);
        }
        else if (!shown.isEmpty())
            m_hud.iconDeactiveSet(i, shown);
    }

    for (std::int32_t i = 0; i < hudCount; ++i)
    {
        const aiPlayerHud* hud = m_playerManager.getPlayerHud(i);
        if (!hud)
            continue;
        float health = 0.0f;
        float maximum = 0.0f;
        hud->getHealthData(health, maximum);
        // A HUD without power levels keeps this 3 and a fraction of 0. The level is passed on less
        // one, so 3 arrives as 2 and level 1 as 0.
        std::int32_t powerLevel = 3;
        float fraction = 0.0f;
        if (hud->hasPowerLevels())
        {
            std::int32_t points = 0;
            std::int32_t next = 0;
            hud->getPowerUpData(powerLevel, points, next, fraction);
        }
        // Filed under the player's name, the same name viewportPlayerSet tied to a viewport above.
        m_hud.playerDataSet(hud->getName(), aHudComponentPlayerData(health, maximum, powerLevel - 1, fraction,
                                                                    hud->getPlayerLocation(), kQuatF4(), locations));
    }
    m_hud.tick(seconds);
}

// Carries out the end that endAct only flags. The engine's stack is changed here, after the level,
// players and HUD have ticked, and not in the middle of a message. While the game is paused the
// change waits.
void aPlayState::updateLevelComplete(aGameEngine& engine)
{
    if (!m_levelComplete)
        return;
    aLevelWorkingData& levelData = *m_workingData->getLevelData();
    levelData.m_finished = true;
    levelData.m_completed = true;
    // The order matters: states above this one go first, the fade is then placed directly above,
    // and only then is this state removed, which leaves the fade over the states beneath. If the
    // fade cannot be allocated, the act is left without one.
    engine.popTo(*this);
    aFadeState* fadeOut = new (getHeap()) aFadeState();
    if (fadeOut)
    {
        fadeOut->initialise(APSPST_FADE, false, false, COMPLETION_FADE_SECONDS);
        engine.pushStateAbove(fadeOut, *this);
    }
    engine.popState(*this);
}

void aPlayState::onLevelComplete()
{
    aiActHandler::tActCompleteData record;
    record.name = kString(getName().str());
    record.completed = true;
    endAct(record);
}

// Reports the play time and the record at once, but leaves the change of state to
// updateLevelComplete. An act without a handler still ends, as the flag is set either way.
void aPlayState::endAct(const aiActHandler::tActCompleteData& record)
{
    reportPlayTime();
    if (m_actHandler)
        m_actHandler->setActComplete(record);
    m_levelComplete = true;
}

// Messages.

std::int32_t aPlayState::playerNumberFromObjectId(std::int32_t id) const
{
    return m_playerManager.getLogicalPlayerNumberFromGameObjectId(id);
}

void aPlayState::fade(std::int32_t viewport, const kToken& name, bool out, bool hideOthers)
{
    if (out)
        m_hud.fadeOutActivate(viewport, name, hideOthers);
    else
        m_hud.fadeInActivate(viewport, name, hideOthers);
}

// In network play a dead player is passed over, because entering the letterbox hides the other
// fades and would remove the iris or spectator fade from that viewport. A missing player is not
// passed over.
void aPlayState::letterboxAll(bool enter)
{
    const bool network = isNetworkPlay();
    for (std::int32_t i = 0; i < level().getLogicalPlayerCount(); ++i)
    {
        if (network)
        {
            const aiPlayer* player = m_playerManager.getPlayer(true, i);
            if (player && player->isPlayerDead())
                continue;
        }
        if (enter)
            message_letterBoxEnter(i);
        else
            message_letterBoxExit(i);
    }
}

// The spawn and death messages carry a game object's id, which must be turned into a logical
// player number first. Many handlers below take a viewport or player number as it is, so the two
// kinds of argument must not be mixed.
void aPlayState::message_playerSpawn(std::int32_t id) { onPlayerSpawn(playerNumberFromObjectId(id)); }
void aPlayState::message_playerDeath(std::int32_t id) { onPlayerDeath(playerNumberFromObjectId(id)); }
void aPlayState::message_levelComplete() { onLevelComplete(); }
void aPlayState::message_shakeCamera(float seconds, float strength) { level().enqueueCameraShake(seconds, strength); }
void aPlayState::message_playMusic(kToken track) { m_musicManager.playSpecificTrack(kTokenPath(track.str())); }

void aPlayState::message_enemyEngagingPlayer()
{
    // Only the step from 0 to 1 starts the action music and only the step back to 0 stops it. With
    // three enemies engaged, two may leave without a change. Each engage message therefore needs
    // exactly one disengage.
    if (++m_engagedEnemyCount == 1)
        m_musicManager.actionStarted();
}

void aPlayState::message_enemyDisengagingPlayer()
{
    if (--m_engagedEnemyCount == 0)
        m_musicManager.actionStopped();
}

void aPlayState::event_scriptedSequenceStart() { letterboxAll(true); }
void aPlayState::event_scriptedSequenceEnd() { letterboxAll(false); }
void aPlayState::message_fadeRemove(std::int32_t viewport) { m_hud.fadeRemove(viewport); }
void aPlayState::message_fadeOutToBlack(std::int32_t v) { fade(v, aHudComponent::getFadeNameSimple(), true, false); }
void aPlayState::message_fadeInFromBlack(std::int32_t v) { fade(v, aHudComponent::getFadeNameSimple(), false, false); }
void aPlayState::message_fadeOutToBlackIris(std::int32_t v) { fade(v, aHudComponent::getFadeNameIris(), true, false); }
void aPlayState::message_fadeInFromBlackIris(std::int32_t v)
{
    fade(v, aHudComponent::getFadeNameIris(), false, false);
}
void aPlayState::message_fadeOutToBlackSwipe(std::int32_t v)
{
    fade(v, aHudComponent::getFadeNameSwipe(), true, false);
}
void aPlayState::message_fadeInFromBlackSwipe(std::int32_t v)
{
    fade(v, aHudComponent::getFadeNameSwipe(), false, false);
}
// The one fade message here that asks for the other fades to be hidden; leaving the letterbox does
// not.
void aPlayState::message_letterBoxEnter(std::int32_t v) { fade(v, aHudComponent::getFadeNameLetterbox(), true, true); }
void aPlayState::message_letterBoxExit(std::int32_t v) { fade(v, aHudComponent::getFadeNameLetterbox(), false, false); }

void aPlayState::message_clockActivate(std::int32_t)
{
    // The clock belongs to everyone, so the number in the message is ignored. The loop takes the
    // split-screen layout and not currentViewports(), so that a clock set during a full-screen
    // sequence reaches every player's viewport.
    for (std::int32_t v = 0; v < m_workingData->m_viewports.getViewportCount(); ++v)
    {
        m_hud.iconActiveSet(v, aHudComponent::getIconNameClock(), APSPST_CLOCK, true, 0.0f);
        m_hud.iconMessageColourSet(v, aHudComponent::getIconNameClock(), APSPST_CLOCK_COLOUR);
    }
}

void aPlayState::message_clockDeactivate(std::int32_t)
{
    for (std::int32_t v = 0; v < m_workingData->m_viewports.getViewportCount(); ++v)
        m_hud.iconDeactiveSet(v, aHudComponent::getIconNameClock());
}

void aPlayState::message_clockTextSet(std::int32_t, kToken text)
{
    for (std::int32_t v = 0; v < m_workingData->m_viewports.getViewportCount(); ++v)
        m_hud.iconMessageSet(v, aHudComponent::getIconNameClock(), kString(text.str()), false);
}

void aPlayState::message_clockTextColourSet(std::int32_t, kVectorF3 colour)
{
    for (std::int32_t v = 0; v < m_workingData->m_viewports.getViewportCount(); ++v)
        m_hud.iconMessageColourSet(v, aHudComponent::getIconNameClock(), kColour(colour));
}

// Unlike the clock, an inventory icon belongs to one player. The icon's token is its key: the
// text, colour and deactivate messages must name the same one.
void aPlayState::message_inventoryIconActivate(std::int32_t player, kToken icon)
{
    m_hud.iconActiveSet(player, icon, APSPST_INVENTORY, true, 0.0f);
    m_hud.iconMessageColourSet(player, icon, APSPST_INVENTORY_COLOUR);
}

void aPlayState::message_inventoryIconDeactivate(std::int32_t player, kToken icon)
{
    m_hud.iconDeactiveSet(player, icon);
}

void aPlayState::message_inventoryTextSet(std::int32_t player, kToken icon, kToken text)
{
    m_hud.iconMessageSet(player, icon, kString(text.str()), false);
}

void aPlayState::message_inventoryTextColourSet(std::int32_t player, kToken icon, kVectorF3 colour)
{
    m_hud.iconMessageColourSet(player, icon, kColour(colour));
}

void aPlayState::message_hudNifActivateDuration(std::int32_t player, kToken model, kToken animation, float seconds)
{
    m_hud.nifActivateDuration(player, model, animation, APSPST_MODELS, seconds);
}

void aPlayState::message_hudNifActivate(std::int32_t player, kToken model, kToken animation)
{
    m_hud.nifActivate(player, model, animation, APSPST_MODELS);
}

// Names the same slot as the two activate calls, so the model is looked for where it was put.
void aPlayState::message_hudNifDeactivate(std::int32_t player, kToken model)
{
    m_hud.nifDeactivate(player, model, APSPST_MODELS);
}

void aPlayState::message_lowConnectivityActivate(std::int32_t v)
{
    m_hud.iconActiveSet(v, aHudComponent::getIconNameLowNetworkConnection(), APSPST_MODELS, false, 0.0f);
}

void aPlayState::message_lowConnectivityDeactivate(std::int32_t v)
{
    m_hud.iconDeactiveSet(v, aHudComponent::getIconNameLowNetworkConnection());
}

// All three boss bar messages must pass the same location, as it is what identifies the bar along
// with the viewport.
void aPlayState::message_bossHealthBarActivate(std::int32_t v) { m_hud.bossHealthBarActivate(v, APSPST_CLOCK); }
void aPlayState::message_bossHealthBarAmmount(std::int32_t v, float amount)
{
    m_hud.bossHealthBarAmmount(v, APSPST_CLOCK, amount);
}
void aPlayState::message_bossHealthBarDeactivate(std::int32_t v) { m_hud.bossHealthBarDeactivate(v, APSPST_CLOCK); }

// Gives -1 while the level is not primed or when the id is -1, without looking the id up. The
// reticule messages drop any negative number, so early or ownerless ones have no effect.
std::int32_t aPlayState::reticulePlayer(std::int32_t id) const
{
    return m_levelPrimed && id != -1 ? playerNumberFromObjectId(id) : -1;
}

void aPlayState::message_reticuleActivate(std::int32_t id, bool visible)
{
    const std::int32_t player = reticulePlayer(id);
    if (player >= 0)
        m_hud.reticuleActivate(player, visible);
}

void aPlayState::message_reticuleSetWorldPos(std::int32_t id, kVectorF3 position)
{
    const std::int32_t player = reticulePlayer(id);
    if (player >= 0)
        m_hud.reticuleSetWorldPos(player, position);
}

void aPlayState::message_reticuleSetAnimation(std::int32_t id, kToken animation, bool loop)
{
    const std::int32_t player = reticulePlayer(id);
    if (player >= 0)
        m_hud.reticuleSetAnimation(player, animation, loop);
}

// Text addressed by object id is dropped, not kept for later, while the level is not primed. Text
// and dialogue share this path and differ only in the location, which arrives as a plain integer
// and is cast back.
void aPlayState::putObjectText(std::int32_t id, std::int32_t location, const kToken& text, float seconds)
{
    if (m_levelPrimed)
        m_hud.putTextInViewport(playerNumberFromObjectId(id), static_cast<tLocation::tEnum>(location), text,
                                seconds);
}

void aPlayState::clearObjectText(std::int32_t id, std::int32_t location)
{
    if (m_levelPrimed)
        m_hud.clearTextInViewport(playerNumberFromObjectId(id), static_cast<tLocation::tEnum>(location));
}

void aPlayState::message_putTextInViewport(std::int32_t id, kToken text, float seconds)
{
    putObjectText(id, APSPST_TEXT, text, seconds);
}

void aPlayState::message_clearTextInViewport(std::int32_t id) { clearObjectText(id, APSPST_TEXT); }

// The three fixed texts take a player number directly, so no id is looked up. They share the slot
// of message_putTextInViewport and stay for 3, 6 and 12 seconds.
void aPlayState::message_putTextInViewportCheckPoint(std::int32_t player)
{
    m_hud.putTextInViewport(player, APSPST_TEXT, m_hud.getCheckPointText(), 3.0f);
}

void aPlayState::message_putTextInViewportRespawn(std::int32_t player)
{
    m_hud.putTextInViewport(player, APSPST_TEXT, m_hud.getRespawnText(), 6.0f);
}

void aPlayState::message_putTextInViewportWaitCheckPoint(std::int32_t player)
{
    m_hud.putTextInViewport(player, APSPST_TEXT, m_hud.getWaitCheckPointText(), 12.0f);
}

void aPlayState::message_putDialogInViewport(std::int32_t id, kToken text, float seconds)
{
    putObjectText(id, APSPST_DIALOG, text, seconds);
}

void aPlayState::message_clearDialogInViewport(std::int32_t id) { clearObjectText(id, APSPST_DIALOG); }
