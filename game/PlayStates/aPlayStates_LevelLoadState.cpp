/*
 * Loads a level behind a progress bar by working through an ordered list of stages, at most one
 * call per tick. A stage returns true when it is done and is called again on the next tick until
 * then. The stages work on the play state found in onFocus and share m_progress, which drives the
 * bar, and m_failed, which makes the tick close both this state and the play state. The HUD and
 * the level are each loaded and then primed, in two separate level loads of the asset system.
 */
#include "game/PlayStates/aPlayStates_LevelLoadState.h"

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_Util.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "game/GameStates/aGameStates_FadeState.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/PlayStates/aPlayStates_PlayState.h"

TESSAN_DEFINE_TYPEINFO(aLevelLoadState, aGameState)

aLevelLoadState::~aLevelLoadState()
{
    // The input system must not be left with a receiver that no longer exists, even if the state
    // goes without losing focus first.
    if (kInputSystem* input = kInputSystem::get())
        input->removeConnectReceiver(this);
    destroyText();
}

// Sets the order of the stages, which the later ones rely on: the level is primed once before and
// once after the post-load callbacks, and only the second priming ends the asset load.
bool aLevelLoadState::initialise(const kToken& playStateName, const ktArray<kToken>& archetypeNames)
{
    m_archetypeNames = archetypeNames;
    m_playStateName = kString(playStateName.str());
    const tStage stages[] = {
        &aLevelLoadState::startLoad,
        &aLevelLoadState::startProgressBarLoad,
        &aLevelLoadState::progressBarLoad,
        &aLevelLoadState::startLoadIngameMenu,
        &aLevelLoadState::startLoadHud,
        &aLevelLoadState::loadHud,
        &aLevelLoadState::startPrimeHud,
        &aLevelLoadState::primeHud,
        &aLevelLoadState::startLoadLevel,
        &aLevelLoadState::loadLevel,
        &aLevelLoadState::startPrimeLevel,
        &aLevelLoadState::primeLevel,
        &aLevelLoadState::activatePostLevelLoadCallbacks,
        &aLevelLoadState::startPrimeLevel,
        &aLevelLoadState::primeLevelFinally,
        &aLevelLoadState::activatePostLevelPrimeCallbacks,
    };
    // Keeps a second call from appending the list to itself.
    m_stages.clear();
    for (tStage stage : stages)
        m_stages.add(stage);
    return createText();
}

void aLevelLoadState::tick(float seconds, aGameEngine& engine)
{
    // Moves on by one stage at most, so even stages that finish at once take a tick each.
    if (m_currentStage < m_stages.getCount() && (this->*m_stages[m_currentStage])(seconds))
        ++m_currentStage;
    if (m_failed)
    {
        // The fade pushed in onFocus may still lie above, so the stack is cut back to this state
        // before it is popped. Members are read after the pop, so the object must outlive that
        // call.
        engine.popTo(*this);
        engine.popState(*this);
        if (m_playState)
        {
            engine.popTo(*m_playState);
            aLevelWorkingData& levelData = *m_playState->getWorkingData()->getLevelData();
            // Marks the level as over but not completed, before the play state is popped.
            levelData.m_finished = true;
            levelData.m_completed = false;
            engine.popState(*m_playState);
        }
        return;
    }
    if (m_currentStage == m_stages.getCount())
    {
        engine.popTo(*this);
        engine.popState(*this);
    }
    m_progressBar.update(m_progress);
}

void aLevelLoadState::render(const aGameEngine&)
{
    m_progressBar.render();
    if (const kGuiSystem* gui = kGuiSystem::get())
        aComponentLoadProgressBar::renderGuiPass(gui->getRenderClearFlags());
}

void aLevelLoadState::onFocus(aGameEngine& engine)
{
    if (kSoundSystem* sound = kSoundSystem::get())
    {
        // An amplitude of 0 in decibels mutes sounds and streams; onDefocus does not raise them
        // again.
        const float silent = kSoundUtil::amplitudeToDecibels(0.0f);
        sound->setMasterSoundVolume(silent);
        sound->setMasterStreamVolume(silent);
    }
    // Found by name at this point, so the play state must already be with the engine. If it is
    // null, the stages that need it report done at once instead of waiting.
    m_playState = tessan_cast<aPlayState>(engine.getGameState(m_playStateName));
    if (aFadeState* fade = new (getHeap()) aFadeState())
    {
        fade->initialise(kToken("Fade"), true, false, FADE_SECONDS);
        engine.pushStateAbove(fade, *this);
    }
    m_progressBar.onFocus();
    if (kInputSystem* input = kInputSystem::get())
        m_receiving = input->addConnectReceiver(this);
}

void aLevelLoadState::onDefocus(const aGameEngine&)
{
    if (kInputSystem* input = kInputSystem::get())
        input->removeConnectReceiver(this);
    m_receiving = false;
    m_progressBar.onDefocus();
}

// This state is the receiver while it has the focus, so it passes pad changes on; otherwise the
// play state could miss one made during loading.
void aLevelLoadState::onConnect(long port, long type)
{
    if (m_playState)
        m_playState->onConnect(port, type);
}

void aLevelLoadState::onDisconnect(long port, long type)
{
    if (m_playState)
        m_playState->onDisconnect(port, type);
}

bool aLevelLoadState::startLoad(float)
{
    if (kAssetSystem* assets = kAssetSystem::get())
        assets->startLevelLoad();
    return true;
}

bool aLevelLoadState::startProgressBarLoad(float seconds)
{
    return m_progressBar.startLoad(seconds);
}

bool aLevelLoadState::progressBarLoad(float seconds)
{
    return m_progressBar.load(seconds);
}

bool aLevelLoadState::startLoadIngameMenu(float seconds)
{
    // The result is dropped: the pause menu can do without its assets, so it neither holds up nor
    // fails the load.
    if (m_playState)
        m_playState->getIngameMenu().startLoad(seconds);
    return true;
}

bool aLevelLoadState::startLoadHud(float)
{
    if (m_playState)
        m_playState->getHud().startLoadHud();
    return true;
}

bool aLevelLoadState::loadHud(float)
{
    if (!m_playState)
        return true;
    keResult result = K_RESULT_SUCCEEDED;
    float p = 0.0f;
    const bool done = m_playState->getHud().updateLoad(result, p);
    // A failure counts even if the stage is not done, and the tick acts on it right after this
    // call.
    if (result == K_RESULT_FAILED)
        m_failed = true;
    // The HUD's load fills the bar from 0.045 to 0.09, and its priming goes on from there to 0.1.
    m_progress = 0.045f + 0.045f * p;
    return done;
}

bool aLevelLoadState::startPrimeHud(float)
{
    if (m_playState)
        m_playState->getHud().startPrimeHud();
    return true;
}

bool aLevelLoadState::primeHud(float seconds)
{
    if (!m_playState)
        return true;
    float p = 0.0f;
    const bool done = m_playState->getHud().updatePrimeHud(seconds, p);
    m_progress = 0.09f + 0.01f * p;
    // Ends the load begun in startLoad. The stage is not called again once done, so this happens
    // once.
    if (done)
        if (kAssetSystem* assets = kAssetSystem::get())
            assets->endLevelLoad();
    return done;
}

bool aLevelLoadState::startLoadLevel(float)
{
    if (kAssetSystem* assets = kAssetSystem::get())
    {
        // The HUD's load is over by now, so the flush comes between the two loads and before the
        // level's files are requested.
        assets->flush();
        assets->startLevelLoad();
    }
    if (!m_playState)
        return true;
    const aLevelOptions& options = m_playState->getOptions()->getLevelOptions();
    m_playState->getWorkingData()->m_level.startLoad(options.m_worldFile, m_archetypeNames, options.m_skyFile,
                                                     options.m_audio.getSoundFiles());
    return true;
}

bool aLevelLoadState::loadLevel(float)
{
    if (!m_playState)
        return true;
    keResult result = K_RESULT_SUCCEEDED;
    float p = 0.0f;
    const bool done = m_playState->getWorkingData()->m_level.updateLoad(result, p);
    if (result == K_RESULT_FAILED)
        m_failed = true;
    // Fills the bar from 0.1 to 0.5; a level half loaded shows 0.1 + 0.4 * 0.5 = 0.3.
    m_progress = 0.1f + 0.4f * p;
    return done;
}

bool aLevelLoadState::startPrimeLevel(float)
{
    if (!m_playState)
        return true;
    kGameLevel& level = m_playState->getWorkingData()->m_level;
    kWorld* world = level.getWorld();
    const std::int32_t players = level.getLogicalPlayerCount();
    // Gives each logical player a viewer before priming. With two players one viewer becomes two;
    // the second run of this stage then finds two and changes nothing, as does a world set up with
    // several.
    if (world && world->getViewerCount() == 1 && players > 1)
    {
        kViewerSetup viewers = world->getViewers();
        viewers.setViewerCount(static_cast<std::uint32_t>(players));
        world->setViewers(viewers);
    }
    level.startPrime();
    return true;
}

// Shared by both primings: base and span place this run on the bar, and endLoad closes the asset
// load when the run is done.
bool aLevelLoadState::primeLevelInto(float seconds, float base, float span, bool endLoad)
{
    if (!m_playState)
        return true;
    float p = 0.0f;
    const bool done = m_playState->getWorkingData()->m_level.updatePrime(seconds, p);
    m_progress = base + span * p;
    if (done && endLoad)
        if (kAssetSystem* assets = kAssetSystem::get())
            assets->endLevelLoad();
    return done;
}

bool aLevelLoadState::primeLevel(float seconds)
{
    // Covers 0.5 to 0.9 and leaves the asset load open, as the level is primed again after the
    // callbacks.
    return primeLevelInto(seconds, 0.5f, 0.4f, false);
}

bool aLevelLoadState::activatePostLevelLoadCallbacks(float)
{
    for (const ktFunctor<void>& callback : m_postLoad)
        callback();
    // Each callback runs once. One that is added by a callback during the loop would be cleared
    // here without having run.
    m_postLoad.clear();
    return true;
}

bool aLevelLoadState::primeLevelFinally(float seconds)
{
    // Covers the last tenth of the bar, 0.9 to 1, and ends the load begun in startLoadLevel.
    return primeLevelInto(seconds, 0.9f, 0.1f, true);
}

bool aLevelLoadState::activatePostLevelPrimeCallbacks(float)
{
    for (const ktFunctor<void>& callback : m_postPrime)
        callback();
    m_postPrime.clear();
    // The HUD is told last, after the callbacks; the tick then closes this state in the same call.
    if (m_playState)
        m_playState->getHud().levelLoadComplete();
    return true;
}
