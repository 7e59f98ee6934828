#pragma once
// aPlayState: the game state that runs one attempt at an act. The level
// state makes it (or a derived story, battle or profile state), initialises
// it and pushes it below the load state, which loads and primes the level
// the play state owns and calls it back through the two callbacks. Then it
// ticks the level, the players, the HUD, the in-game menu and the music,
// draws every viewport, answers the named messages of game objects and
// scripts, and ends the act through its act handler.
//
// The controller and quit prompts and the in-game menu pause the simulation
// (never in network play, mode 1); the music goes on under them.
//
// The prompts take their answers from the players' local controllers (the
// menu actions MENU_SELECT and MENU_LEFT/RIGHT_DPAD/STICK); their texts are
// GUI texts, drawn in the GUI pass.
//
// The developer commands ("debug_...") switch render settings, debug
// drawing, the fly camera, the HUD, music and a line of player coordinates.
//
// After each viewport's level pass the renderer draws the frame's debug
// primitives into that view (renderDebug). The cube screenshot command only
// forms its file name: the console makes no capture.
#include <cstdint>

#include "engine/CameraSystem/kCameraSystem_FlyController.h"
#include "engine/Foundation/kFoundation_Functor.h"
#include "engine/InputSystem/kInputSystem_PlatformBase.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/GameStates/aGameStates_GameState.h"
#include "game/PlayStates/aPlayStates_GameplayEventHandler.h"
#include "game/PlayStates/aPlayStates_HudComponent.h"
#include "game/PlayStates/aPlayStates_IngameMenuComponent.h"
#include "game/PlayStates/aPlayStates_LevelOptions.h"
#include "game/PlayStates/aPlayStates_MusicManager.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStates/aPlayStates_PlayerManager.h"
#include "game/PlayStates/aPlayStates_ViewportData.h"
#include "game/PromptStates/aPromptStates_ComponentText.h"

class kCamera;
class kCameraParams;
class kGameObjectArchetype;
class kGuiText;

class aUiFaceWorldLevel;

class aPlayState : public aGameState, public kABCInputConnectReceiver
{
    TESSAN_DECLARE_TYPEINFO()

public:
    // How long a dead network player waits before the spectator view.
    static constexpr float SPECTATE_DELAY = 3.0f;
    // The field of view of each half of a side-by-side split, in degrees.
    static constexpr float SIDE_BY_SIDE_FIELD_OF_VIEW = 24.75f;
    static constexpr float HUD_FLUSH_STEP = 0.00001f;
    static constexpr float COMPLETION_FADE_SECONDS = 1.0f;
    // Renderer flags of the sky and level passes.
    enum eRenderFlag : unsigned long
    {
        RENDER_OCCLUSION_CULLING = 0x1,
        RENDER_OCCLUSION_GEOMETRY = 0x2,
        RENDER_CUBE_SHADOWS = 0x4,
        RENDER_BLOOM = 0x8,
        RENDER_LIGHTING_WII = 0x10,
        RENDER_LIGHTING_PS2 = 0x20,
        RENDER_BLOOM_LEVEL = 0x80,
    };
    static constexpr unsigned long CLEAR_SKY = 4;
    static constexpr unsigned long CLEAR_AFTER_SKY = 2;

    aPlayState();
    ~aPlayState() override;

    // aGameState
    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine& engine) override;
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine& engine) override;

    // kABCInputConnectReceiver: the play state asks the controller system
    // itself every tick, so the notices are not needed.
    void onConnect(long, long) override {}
    void onDisconnect(long, long) override {}

    // False at the first step that fails; the destructor frees what was
    // made. The engine is not used here.
    virtual bool initialise(aLevelWorkingData& levelData, aPlayOptions& options, aGameEngine& engine,
                            aiActHandler& actHandler);
    virtual void postLevelLoadCallback();
    // Makes the level's world UI when the disc has one for it.
    void loadWorldUi();
    virtual void postLevelPrimeCallback();
    virtual void onPlayerSpawn(std::int32_t) {}
    virtual void onPlayerDeath(std::int32_t) {}
    virtual void onLevelComplete();

    aPlayOptions* getOptions() const { return m_options; }
    aPlayWorkingData* getWorkingData() const { return m_workingData; }
    // The positions of the logical players the level activates objects
    // around.
    void getWorldFocusPositions(ktArray<kVectorF3>& out) const;
    // Callbacks through the virtual slots, so a derived state's own run.
    ktFunctor<void> getPostLevelLoadCallback();
    ktFunctor<void> getPostLevelPrimeCallback();

    // Render settings (changed by the developer commands).
    std::int32_t m_lightingMode = 0;
    bool m_shadowsEnabled = true;
    bool m_bloomEnabled = true;
    bool m_showOcclusionGeometry = false;
    bool m_occlusionCulling = true;

    float getPlayTime() const { return m_playTime; }
    bool isLevelComplete() const { return m_levelComplete; }
    bool isIngameMenuActive() const { return m_ingameMenuActive; }
    bool isLevelPrimed() const { return m_levelPrimed; }
    bool isControllerPromptShowing() const { return m_controllerPromptShowing; }
    bool isQuitPromptShowing() const { return m_quitPromptShowing; }
    bool isQuitRequested() const { return m_quitRequested; }
    // Whether the last tick held the level still (the in-game menu or a
    // prompt up, outside network play).
    bool wasLastTickPaused() const { return m_lastTickPaused; }
    std::int32_t getEngagedEnemyCount() const { return m_engagedEnemyCount; }
    bool isSpectating(std::int32_t player) const;
    float getDeathTime(std::int32_t player) const;
    const ktArray<const kGameObjectArchetype*>& getHeldArchetypes() const { return m_heldArchetypes; }
    kCamera* getFlyCamera() const { return m_flyCamera; }
    bool isFlyCameraActive() const { return m_flyCameraActive; }
    const kGuiText* getPlayerCoordinatesText() const { return m_playerCoordinatesText; }
    // The file name the last cube screenshot command formed (empty before).
    const kString& getCubeScreenshotName() const { return m_cubeScreenshotName; }
    const aViewportData& getFullScreenViewports() const { return m_fullScreenViewports; }
    aHudComponent& getHud() { return m_hud; }
    aUiFaceWorldLevel* getWorldUi() const { return m_worldUi; }
    aMusicManager& getMusicManager() { return m_musicManager; }
    aPlayerManager& getPlayerManager() { return m_playerManager; }
    aIngameMenuComponent& getIngameMenu() { return m_ingameMenu; }
    aPromptComponentText& getControllerPrompt() { return m_controllerPrompt; }
    aPromptComponentText& getQuitPrompt() { return m_quitPrompt; }
    bool isNetworkPlay() const;

    // 20 log10(v), -80 dB for silence and as the floor.
    static float decibels(float volume) { return aMusicManager::decibels(volume); }

protected:
    // The text-pak owners the level (and the HUD) load with their other
    // paks: the DDF, state-engine, body and attack systems that exist, in
    // that order. Virtual so that a test can hand in paks it holds in
    // memory.
    virtual void registerPakOwners(kGameLevel& level);
    void registerGameLevelSystems(kGameLevel& level);
    void preventPlayerAssetUnloading();
    void allowPlayerAssetUnloading();
    void updateSoundVolume();
    void onPostPrimeFocus();

    // The steps of the tick.
    void updateControllerConnection(bool& paused);
    void updateDialogQuit(bool& paused, aGameEngine& engine);
    void updateIngameMenu(float seconds, aGameEngine& engine, bool& paused);
    void updateIngameMenuActivation(aGameEngine& engine);
    void updateHud(float seconds);
    void updateLevelComplete(aGameEngine& engine);
    void updateDebugMenuActivation(aGameEngine&) {}
    void reassignPlayerController() {}
    void initialiseDebugAPI();
    void updateDebugHUD();
    // The renderer's debug primitives of this frame, drawn into the view.
    void renderDebug(const kCameraParams& view);

    // The play time goes to the statistics and starts again.
    void reportPlayTime();
    // Reports the act with that record and raises the level-complete flag,
    // so that the next level-completion step ends the attempt.
    void endAct(const aiActHandler::tActCompleteData& record);
    // The split-screen layout, or the full screen while a scripted sequence
    // runs.
    const aViewportData& currentViewports() const;
    // Fits camera parameters to viewport v of viewports (the side-by-side
    // field of view first, for a pair split left and right).
    void fitToViewport(const aViewportData& viewports, std::int32_t v, kCameraParams& params) const;
    std::int32_t playerNumberFromObjectId(std::int32_t id) const;
    // The player of a reticule message: -1 before priming, for id -1 or a
    // non-player.
    std::int32_t reticulePlayer(std::int32_t id) const;
    // Timed text for the player of an object at a HUD location, once the
    // level is primed.
    void putObjectText(std::int32_t id, std::int32_t location, const kToken& text, float seconds);
    void clearObjectText(std::int32_t id, std::int32_t location);
    // Letterbox enter or exit for every logical player (not the dead ones in
    // network play).
    void letterboxAll(bool enter);
    void fade(std::int32_t viewport, const kToken& name, bool out, bool hideOthers);
    kGameLevel& level() const { return m_workingData->m_level; }
    void releaseWorkingData();
    // Lets the level and everything the state holds for it go, once. A
    // derived state calls it in its destructor before its own members go:
    // the level's objects send the state level events as they go, and those
    // reach the derived state's handlers and members, which must still be
    // there.
    void tearDown();

    // Message handlers.
    void message_playerSpawn(std::int32_t id);
    void message_playerDeath(std::int32_t id);
    void message_levelComplete();
    void message_shakeCamera(float seconds, float strength);
    void message_playMusic(kToken track);
    void message_enemyEngagingPlayer();
    void message_enemyDisengagingPlayer();
    void event_scriptedSequenceStart();
    void event_scriptedSequenceEnd();
    void message_fadeRemove(std::int32_t viewport);
    void message_fadeOutToBlack(std::int32_t viewport);
    void message_fadeInFromBlack(std::int32_t viewport);
    void message_fadeOutToBlackIris(std::int32_t viewport);
    void message_fadeInFromBlackIris(std::int32_t viewport);
    void message_fadeOutToBlackSwipe(std::int32_t viewport);
    void message_fadeInFromBlackSwipe(std::int32_t viewport);
    void message_letterBoxEnter(std::int32_t viewport);
    void message_letterBoxExit(std::int32_t viewport);
    void message_clockActivate(std::int32_t);
    void message_clockDeactivate(std::int32_t);
    void message_clockTextSet(std::int32_t, kToken text);
    void message_clockTextColourSet(std::int32_t, kVectorF3 colour);
    void message_inventoryIconActivate(std::int32_t player, kToken icon);
    void message_inventoryIconDeactivate(std::int32_t player, kToken icon);
    void message_inventoryTextSet(std::int32_t player, kToken icon, kToken text);
    void message_inventoryTextColourSet(std::int32_t player, kToken icon, kVectorF3 colour);
    void message_hudNifActivateDuration(std::int32_t player, kToken model, kToken animation, float seconds);
    void message_hudNifActivate(std::int32_t player, kToken model, kToken animation);
    void message_hudNifDeactivate(std::int32_t player, kToken model);
    void message_lowConnectivityActivate(std::int32_t viewport);
    void message_lowConnectivityDeactivate(std::int32_t viewport);
    void message_bossHealthBarActivate(std::int32_t viewport);
    void message_bossHealthBarAmmount(std::int32_t viewport, float amount);
    void message_bossHealthBarDeactivate(std::int32_t viewport);
    void message_reticuleActivate(std::int32_t id, bool visible);
    void message_reticuleSetWorldPos(std::int32_t id, kVectorF3 position);
    void message_reticuleSetAnimation(std::int32_t id, kToken animation, bool loop);
    void message_putTextInViewport(std::int32_t id, kToken text, float seconds);
    void message_clearTextInViewport(std::int32_t id);
    void message_putTextInViewportCheckPoint(std::int32_t player);
    void message_putTextInViewportRespawn(std::int32_t player);
    void message_putTextInViewportWaitCheckPoint(std::int32_t player);
    void message_putDialogInViewport(std::int32_t id, kToken text, float seconds);
    void message_clearDialogInViewport(std::int32_t id);

    // Developer commands (the play state's own; the others switch static
    // drawing flags of other classes).
    void debug_useOrbitalCamera();
    void debug_useFlyCamera();
    void debug_showHUD();
    void debug_hideHUD();
    void debug_showPlayerCoordinates();
    void debug_hidePlayerCoordinates();
    void debug_enableSoundEffects();
    void debug_disableSoundEffects();
    void debug_enableMusic();
    void debug_disableMusic();
    void debug_showShadows();
    void debug_hideShadows();
    void debug_showBloom();
    void debug_hideBloom();
    void debug_showOcclusionGeometry();
    void debug_hideOcclusionGeometry();
    void debug_turnOnOcclusionCulling();
    void debug_turnOffOcclusionCulling();
    void debug_turnOnWiiEmulation();
    void debug_turnOnPS2Emulation();
    void debug_turnOnDefaultLighting();
    void debug_takeCubeScreenshot();
    // The level's light component, if any, to the mode.
    void setLevelLightingMode(std::int32_t mode);

private:
    float m_playTime = 0.0f;
    aPlayOptions* m_options = nullptr;
    aPlayWorkingData* m_workingData = nullptr;
    bool m_tornDown = false;
    aViewportData m_fullScreenViewports;
    aPlayerManager m_playerManager;
    aMusicManager m_musicManager;
    aHudComponent m_hud;
    // The level's world UI; null unless the disc's world-UI data has a file
    // for the level (see aUiFaceWorldLevel).
    aUiFaceWorldLevel* m_worldUi = nullptr;
    aIngameMenuComponent m_ingameMenu;
    aGameplayEventHandler m_gameplayEventHandler;
    aiActHandler* m_actHandler = nullptr;
    bool m_levelComplete = false;
    bool m_ingameMenuActive = false;
    // The HOME-button menu was showing at the last tick that drove the
    // in-game menu.
    bool m_homeMenuShowing = false;
    kGuiText* m_playerCoordinatesText = nullptr;
    bool m_flyCameraActive = false;
    kCamera* m_flyCamera = nullptr;
    kFlyController m_flyController;
    std::int32_t m_engagedEnemyCount = 0;
    ktArray<const kGameObjectArchetype*> m_heldArchetypes;
    ktArray<bool> m_spectating;
    ktArray<float> m_deathTime;
    bool m_levelPrimed = false;
    bool m_postPrimeFocusPending = false;
    aPromptComponentText m_controllerPrompt;
    aPromptComponentText m_quitPrompt;
    bool m_controllerPromptShowing = false;
    bool m_quitPromptShowing = false;
    bool m_quitRequested = false;
    bool m_lastTickPaused = false;
    // Whether the level has been ticked: what places its camera.
    bool m_levelTicked = false;
    kString m_cubeScreenshotName;
    // Whether the gameplay event handler was registered with the level.
    bool m_gameplayHandlerRegistered = false;
};
