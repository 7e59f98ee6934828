// The play state's construction, set-up, focus and destruction.
#include "game/PlayStates/aPlayStates_PlayState.h"

#include "game/GuiSystem/aGuiSystem_WorldLevel.h"
#include "platform/Log/plLog_Channel.h"

#include <cstdio>

#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/DDFSystem/kDDFSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/BodySystem/aBodySystem.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/PlayStates/aPlayStates_ViewportUtility.h"

TESSAN_DEFINE_TYPEINFO(aPlayState, aGameState)

namespace
{
// Only the first part of the camera's name; initialise adds the state's address to it.
const kToken APSPS_FLY_CAMERA_NAME("DebugFlyCamera");
} // namespace

// Binds a handler of aPlayState (protected members are reachable from a
// member of the class).
#define APSPS_MESSAGE(NAME, HANDLER)                                                                               \
    registerMessage(kToken(NAME), ktMessageFunc(this, &aPlayState::HANDLER, heap))

aPlayState::aPlayState()
{
    // One entry for each of two players. isSpectating and getDeathTime check the index, so a
    // player beyond these reads as not spectating, with death time 0.
    m_spectating.add(false);
    m_spectating.add(false);
    m_deathTime.add(0.0f);
    m_deathTime.add(0.0f);

    // The bound handlers are made on this state's own heap, which the macro reaches through this
    // local name.
    kABCHeap& heap = getHeap();
    APSPS_MESSAGE("message_playerSpawn", message_playerSpawn);
    APSPS_MESSAGE("message_playerDeath", message_playerDeath);
    APSPS_MESSAGE("message_levelComplete", message_levelComplete);
    APSPS_MESSAGE("message_shakeCamera", message_shakeCamera);
    APSPS_MESSAGE("message_playMusic", message_playMusic);
    APSPS_MESSAGE("message_enemyEngagingPlayer", message_enemyEngagingPlayer);
    APSPS_MESSAGE("message_enemyDisengagingPlayer", message_enemyDisengagingPlayer);
    APSPS_MESSAGE("event_scriptedSequenceStart", event_scriptedSequenceStart);
    APSPS_MESSAGE("event_scriptedSequenceEnd", event_scriptedSequenceEnd);
    APSPS_MESSAGE("message_fadeRemove", message_fadeRemove);
    APSPS_MESSAGE("message_fadeOutToBlack", message_fadeOutToBlack);
    APSPS_MESSAGE("message_fadeInFromBlack", message_fadeInFromBlack);
    APSPS_MESSAGE("message_fadeOutToBlackIris", message_fadeOutToBlackIris);
    APSPS_MESSAGE("message_fadeInFromBlackIris", message_fadeInFromBlackIris);
    APSPS_MESSAGE("message_fadeOutToBlackSwipe", message_fadeOutToBlackSwipe);
    APSPS_MESSAGE("message_fadeInFromBlackSwipe", message_fadeInFromBlackSwipe);
    APSPS_MESSAGE("message_letterBoxEnter", message_letterBoxEnter);
    APSPS_MESSAGE("message_letterBoxExit", message_letterBoxExit);
    APSPS_MESSAGE("message_clockActivate", message_clockActivate);
    APSPS_MESSAGE("message_clockDeactivate", message_clockDeactivate);
    APSPS_MESSAGE("message_clockTextSet", message_clockTextSet);
    APSPS_MESSAGE("message_clockTextColourSet", message_clockTextColourSet);
    APSPS_MESSAGE("message_inventoryIconActivate", message_inventoryIconActivate);
    APSPS_MESSAGE("message_inventoryIconDeactivate", message_inventoryIconDeactivate);
    APSPS_MESSAGE("message_inventoryTextSet", message_inventoryTextSet);
    APSPS_MESSAGE("message_inventoryTextColourSet", message_inventoryTextColourSet);
    APSPS_MESSAGE("message_hudNifActivateDuration", message_hudNifActivateDuration);
    APSPS_MESSAGE("message_hudNifActivate", message_hudNifActivate);
    APSPS_MESSAGE("message_hudNifDeactivate", message_hudNifDeactivate);
    APSPS_MESSAGE("message_lowConnectivityActivate", message_lowConnectivityActivate);
    APSPS_MESSAGE("message_lowConnectivityDeactivate", message_lowConnectivityDeactivate);
    APSPS_MESSAGE("message_bossHealthBarActivate", message_bossHealthBarActivate);
    APSPS_MESSAGE("message_bossHealthBarAmmount", message_bossHealthBarAmmount);
    APSPS_MESSAGE("message_bossHealthBarDeactivate", message_bossHealthBarDeactivate);
    APSPS_MESSAGE("message_reticuleActivate", message_reticuleActivate);
    APSPS_MESSAGE("message_reticuleSetWorldPos", message_reticuleSetWorldPos);
    APSPS_MESSAGE("message_reticuleSetAnimation", message_reticuleSetAnimation);
    // From here some message names differ from their handlers' names, so search for both when you
    // follow a text message.
    APSPS_MESSAGE("message_hudTextPut", message_putTextInViewport);
    APSPS_MESSAGE("message_clearTextInViewport", message_clearTextInViewport);
    APSPS_MESSAGE("message_hudTextCheckpointReached", message_putTextInViewportCheckPoint);
    APSPS_MESSAGE("message_hudTextWaitingRespawn", message_putTextInViewportRespawn);
    APSPS_MESSAGE("message_putTextWaitCheckPoint", message_putTextInViewportWaitCheckPoint);
    APSPS_MESSAGE("message_putDialogInViewport", message_putDialogInViewport);
    APSPS_MESSAGE("message_clearDialogInViewport", message_clearDialogInViewport);
}

#undef APSPS_MESSAGE

// tearDown does the work and remembers that it ran, so an earlier explicit call is fine.
aPlayState::~aPlayState()
{
    tearDown();
}

// Undoes the set-up while the systems and the level are still there. The order matters: whatever
// refers to the level lets go of it first, and the working data, which holds the level, goes last.
// Each system is looked up and may be absent, and each member may be unset, because initialise can
// fail halfway.
void aPlayState::tearDown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    // Done early, so that no controller event reaches a state that is coming apart.
    if (kInputSystem* input = kInputSystem::get())
        input->removeConnectReceiver(this);
    if (m_playerCoordinatesText)
        if (kGuiSystem* gui = kGuiSystem::get())
            gui->destroyText(m_playerCoordinatesText);
    // Cleared even without a GUI system, so the pointer is not used again.
    m_playerCoordinatesText = nullptr;
    if (m_flyCamera)
    {
        // Off the level's stacks (and its shakes) before it goes: the level
        // outlives the camera here.
        if (m_flyCameraActive && m_workingData)
            level().removeCamera(*m_flyCamera);
        m_flyCameraActive = false;
        // The controller is a member of this state, so the camera must let go of it before it is
        // handed back.
        m_flyCamera->setCameraController(nullptr);
        if (kCameraSystem* cameras = kCameraSystem::get())
            cameras->releaseCamera(m_flyCamera);
        m_flyCamera = nullptr;
    }
    // Balances the loads made by preventPlayerAssetUnloading once the level was loaded.
    allowPlayerAssetUnloading();
    delete m_worldUi;
    m_worldUi = nullptr;
    if (m_workingData)
    {
        // Both calls reach into the working data, so they must come before releaseWorkingData at
        // the end.
        m_workingData->m_cameraZoneSystem.reset();
        m_workingData->m_level.unregisterGameplayEventListener(m_gameplayEventHandler);
    }
    if (aDialogSystem* dialog = aDialogSystem::get())
        dialog->deregisterLevel();
    // The objects' sound instances go with the level's world; every audio
    // component, live or still fading, lets go of its instance first, so a
    // component the level's objects hand back as they go holds none.
    if (aAudioSystem* audio = aAudioSystem::get())
        audio->onLevelDestroyed();
    // The prompts and the menu let their texts go while the GUI system is
    // still there; the working data takes the level with it.
    m_controllerPrompt.release();
    m_quitPrompt.release();
    m_ingameMenu.releaseAll();
    releaseWorkingData();
}

void aPlayState::releaseWorkingData()
{
    // The working data is no pooled object: it goes back to the heap it was
    // made on by name.
    if (!m_workingData)
        return;
    // The destructor is called by name and the memory freed separately, because a plain delete
    // would not name this heap. Afterwards level() has nothing left to refer to, and the cleared
    // pointer lets the function run again without effect.
    m_workingData->~aPlayWorkingData();
    ::operator delete(m_workingData, getHeap());
    m_workingData = nullptr;
}

bool aPlayState::isNetworkPlay() const
{
    // Before initialise there are no options, and the play counts as local.
    return m_options && m_options->getLevelOptions().m_gameMode == aLevelOptions::GAME_MODE_NETWORK;
}

bool aPlayState::isSpectating(std::int32_t player) const
{
    return player >= 0 && player < m_spectating.getCount() && m_spectating[player];
}

float aPlayState::getDeathTime(std::int32_t player) const
{
    return player >= 0 && player < m_deathTime.getCount() ? m_deathTime[player] : 0.0f;
}

// Sets the state up for one attempt before the level is loaded; whatever needs the loaded players
// waits for postLevelLoadCallback. The working data comes first because the level, the viewports
// and the camera zones are all reached through it. A false return leaves what was already made in
// place, and tearDown clears it away.
bool aPlayState::initialise(aLevelWorkingData& levelData, aPlayOptions& options, aGameEngine&,
                            aiActHandler& actHandler)
{
    m_options = &options;
    m_playTime = 0.0f;
    // A second initialise on the same state starts from fresh working data instead of leaking the
    // old.
    releaseWorkingData();
    m_workingData = new (getHeap()) aPlayWorkingData(levelData);
    if (!m_workingData)
        return false;
    const aLevelOptions& levelOptions = options.getLevelOptions();
    aGameState::initialise(levelOptions.m_name, false);
    m_actHandler = &actHandler;
    initialiseDebugAPI();

    const std::int32_t playerCount = levelOptions.m_players.getLogicalPlayerCount();
    const bool network = isNetworkPlay();
    aGameWorkingData& gameData = levelData.getGameData();
    kGameLevel& game = level();
    game.setDifficulty(gameData.m_difficulty);
    kDDFSystem* ddf = kDDFSystem::get();
    // The level works on the inventory of the level data, not on a copy made here, so what the
    // players hold can outlast this attempt.
    if (!ddf || !game.initialise(&levelData.m_inventory, *ddf, playerCount, network))
        return false;
    if (!m_workingData->m_cameraZoneSystem.initialise())
        return false;
    if (!m_workingData->m_controllerComponent.initialise())
        return false;

    // A network game shows one viewport whatever its player count. Locally, 2 players get the
    // split chosen in the game data, and 3 get the quad layout just as 4 do.
    aViewportData& viewports = m_workingData->m_viewports;
    if (network || playerCount <= 1)
        aViewportUtility::makeSingleViewport(viewports);
    else if (playerCount == 2 && gameData.m_verticalSplit)
        aViewportUtility::makeDoubleVerticalViewport(viewports);
    else if (playerCount == 2)
        aViewportUtility::makeDoubleHorizontalViewport(viewports);
    else
        aViewportUtility::makeQuadViewport(viewports);
    // A second set with a single viewport, independent of the split chosen above.
    aViewportUtility::makeSingleViewport(m_fullScreenViewports);

    registerPakOwners(game);
    registerGameLevelSystems(game);
    game.registerLevelEventListener(*this);

    if (!m_playerManager.initialise(options, *m_workingData, *this, false))
        return false;
    m_gameplayEventHandler.initialise(*m_workingData);

    kCameraSystem* cameras = kCameraSystem::get();
    if (!cameras)
        return false;
    // A 64-bit address has at most 20 decimal digits, so with its terminator it fits in 32
    // characters. Two play states alive together have different addresses and therefore different
    // camera names.
    char address[32];
    std::snprintf(address, sizeof address, "%llu",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    kString name(APSPS_FLY_CAMERA_NAME.str());
    name += address;
    m_flyCamera = cameras->createCamera(kToken(name.c_str()), kCameraParams());
    if (!m_flyCamera)
        return false;
    m_flyCamera->setCameraController(&m_flyController);

    // An act without a HUD file is valid; its HUD is just not initialised.
    if (!levelOptions.m_hudFile.isEmpty())
        m_hud.initialise(levelOptions.m_hudFile);
    // Sets the same music volume that updateSoundVolume passes below, so that call sees no rise
    // from zero and starts no music yet. The music starts in onPostPrimeFocus.
    if (!m_musicManager.initialise(gameData.m_musicVolume, gameData.m_soundEffectsVolume,
                                   levelOptions.m_audio.getAmbientVolumeRatio()))
        return false;
    if (network)
        m_ingameMenu.setNetworkMode(true);
    updateSoundVolume();
    return true;
}

// Lets the level know the systems that own data in its paks. A system that does not exist is left
// out without an error. The HUD is the other way round: it is handed the DDF system and registers
// itself.
void aPlayState::registerPakOwners(kGameLevel& game)
{
    kDDFSystem* ddf = kDDFSystem::get();
    if (ddf)
        game.registerPakOwner(*ddf);
    if (kStateEngineSystem* stateEngines = ktSingleton<kStateEngineSystem>::get())
        game.registerPakOwner(*stateEngines);
    if (aBodySystem* bodies = aBodySystem::get())
        game.registerPakOwner(*bodies);
    if (aAttackSystem* attacks = aAttackSystem::get())
        game.registerPakOwner(*attacks);
    if (ddf)
        m_hud.registerPakOwner(*ddf);
}

void aPlayState::registerGameLevelSystems(kGameLevel& game)
{
    // Both systems are members of the working data, so they last as long as the level they are
    // registered with.
    game.registerGameLevelSystem(m_workingData->m_cameraZoneSystem);
    game.registerGameLevelSystem(m_workingData->m_checkpointSystem);
}

// Runs once the level is loaded and the player objects can be looked up. The players' archetypes
// are held first; player presence, camera and preferences follow.
void aPlayState::postLevelLoadCallback()
{
    preventPlayerAssetUnloading();
    m_playerManager.initialisePlayerPresense();
    m_playerManager.initialiseCamera();
    // The flag keeps a repeated call from registering the handler twice; tearDown unregisters it.
    if (!m_gameplayHandlerRegistered)
    {
        level().registerGameplayEventListener(m_gameplayEventHandler);
        m_gameplayHandlerRegistered = true;
    }
    if (aDialogSystem* dialog = aDialogSystem::get())
        dialog->registerLevel(level());
    m_playerManager.applyPlayerPreferences();
    loadWorldUi();
}

void aPlayState::loadWorldUi()
{
    // Only a level whose world-UI data carries a file for it gets a world
    // UI: every other level plays exactly as without one.
    const kTokenPath& levelFile = m_options->getLevelOptions().m_worldFile;
    // An existing world UI is kept, so a repeated call does not load it again.
    if (m_worldUi || !aUiFaceWorldLevel::existsFor(levelFile))
        return;
    m_worldUi = new (getHeap()) aUiFaceWorldLevel();
    kString error;
    // A failed load costs only the world UI: it is logged, the half-made object is deleted and the
    // level plays on.
    if (m_worldUi && !m_worldUi->load(levelFile, error))
    {
        pl::logLine(pl::LogLevel::Warning, "PlayStates", "no world UI: %s\n", error.c_str());
        delete m_worldUi;
        m_worldUi = nullptr;
    }
}

void aPlayState::postLevelPrimeCallback()
{
    // Only sets flags. The sound set-up waits for the next onFocus, so music and ambient sound do
    // not start while another state is still on top.
    m_levelPrimed = true;
    m_postPrimeFocusPending = true;
}

ktFunctor<void> aPlayState::getPostLevelLoadCallback()
{
    // The functor calls back into this object, so whoever keeps it must not call it after the
    // state is gone.
    return ktFunctor<void>(this, &aPlayState::postLevelLoadCallback, getHeap());
}

ktFunctor<void> aPlayState::getPostLevelPrimeCallback()
{
    return ktFunctor<void>(this, &aPlayState::postLevelPrimeCallback, getHeap());
}

// Takes one load on each archetype in use by a player object, so that it stays loaded until
// allowPlayerAssetUnloading.
void aPlayState::preventPlayerAssetUnloading()
{
    const kGameLevel& game = level();
    for (std::int32_t i = 0; i < game.getActualPlayerObjectCount(); ++i)
    {
        const kGameObject* object = game.getActualPlayerObject(i);
        const kGameObjectArchetype* archetype = object ? object->getArchetype() : nullptr;
        // Each archetype is held once: two players sharing one give a single load here and a
        // single deload later, so the counts match.
        if (!archetype || m_heldArchetypes.exists(archetype))
            continue;
        archetype->load();
        m_heldArchetypes.add(archetype);
    }
}

void aPlayState::allowPlayerAssetUnloading()
{
    for (const kGameObjectArchetype* archetype : m_heldArchetypes)
        archetype->deload();
    // Emptied so that a second call releases nothing twice.
    m_heldArchetypes.clear();
}

// Adds to the list without clearing it, one position for each logical player that exists. Before
// initialise it adds nothing.
void aPlayState::getWorldFocusPositions(ktArray<kVectorF3>& out) const
{
    if (!m_workingData)
        return;
    const kGameLevel& game = level();
    for (std::int32_t i = 0; i < game.getLogicalPlayerCount(); ++i)
        if (game.getLogicalPlayer(i))
            out.add(m_playerManager.getPlayerPos(true, i));
}

// Hands the volumes in the game data to every sound service, so it can be called again whenever
// they change. It needs the working data. A music volume that crosses zero also starts or stops
// the music, through setMusicVolume.
void aPlayState::updateSoundVolume()
{
    const aGameWorkingData& gameData = m_workingData->getLevelData()->getGameData();
    const float effects = gameData.m_soundEffectsVolume;
    const float music = gameData.m_musicVolume;
    m_musicManager.setMusicVolume(music);
    m_musicManager.setAmbientVolume(effects);
    if (kSoundSystem* sound = kSoundSystem::get())
        sound->setMasterSoundVolume(decibels(effects));
    // Video sound is raised by a quarter against the music: a music volume of 0.8 gives 1.25 x 0.8
    // = 1.0.
    if (kVideoSystem* video = kVideoSystem::get())
        video->setMasterVolume(decibels(1.25f * music));
    // Speech is passed as a plain volume, not in decibels as the two master volumes above are.
    if (aDialogSystem* dialog = aDialogSystem::get())
        dialog->setVolume(gameData.m_speechVolume);
}

// Runs once for each priming, on the first focus after it. Running it again would add every action
// track a second time, since addActionTrack only appends.
void aPlayState::onPostPrimeFocus()
{
    // The master for streams stays at full; music and ambient streams carry their own volumes.
    if (kSoundSystem* sound = kSoundSystem::get())
        sound->setMasterStreamVolume(decibels(1.0f));
    updateSoundVolume();
    const aAudioData& audio = m_options->getLevelOptions().m_audio;
    if (!audio.getIdleTrack().isEmpty())
        m_musicManager.setIdleTrack(audio.getIdleTrack());
    for (const kTokenPath& track : audio.getActionTracks())
        m_musicManager.addActionTrack(track);
    m_musicManager.startMusic();
    // The path must be set before the start below, because startAmbientTrack returns at once when
    // it is empty.
    if (!audio.getAmbientTrack().isEmpty())
        m_musicManager.setAmbientTrack(audio.getAmbientTrack());
    m_musicManager.startAmbientTrack();
}

void aPlayState::onFocus(aGameEngine&)
{
    if (m_postPrimeFocusPending)
    {
        // Cleared before the call, so a later focus, for instance after a state above has closed,
        // does not set the sound up again.
        m_postPrimeFocusPending = false;
        onPostPrimeFocus();
    }
    // Every viewport opens with the iris, on each return to play and not only the first.
    for (std::int32_t v = 0; v < m_workingData->m_viewports.getViewportCount(); ++v)
        message_fadeInFromBlackIris(v);
    if (kWorld* world = level().getWorld())
        world->flushSceneDatabase();
    // Advances the HUD by three fixed steps at once, independent of the frame time, before play is
    // shown again.
    for (int i = 0; i < 3; ++i)
        m_hud.tick(HUD_FLUSH_STEP);
    // Paired with the removal in onDefocus, so controller changes are reported only while this
    // state has focus.
    if (kInputSystem* input = kInputSystem::get())
        input->addConnectReceiver(this);
}

void aPlayState::reportPlayTime()
{
    // Adds the time and then resets it, so nothing is counted twice: 90 s before a pause and 30 s
    // after it are reported as 90 and 30, in total 120.
    m_workingData->getLevelData()->getGameData().getRecorder().incrementPlayTime(m_playTime);
    m_playTime = 0.0f;
}

void aPlayState::onDefocus(const aGameEngine&)
{
    if (kInputSystem* input = kInputSystem::get())
        input->removeConnectReceiver(this);
    // Play time is handed over at each loss of focus, so it is recorded even if the state never
    // regains it.
    reportPlayTime();
    // Only the overlays now on screen hear of the lost focus, each checked by itself because more
    // than one flag may be set.
    if (m_ingameMenuActive)
        m_ingameMenu.onDefocus();
    if (m_controllerPromptShowing)
        m_controllerPrompt.onDefocus();
    if (m_quitPromptShowing)
        m_quitPrompt.onDefocus();
}
