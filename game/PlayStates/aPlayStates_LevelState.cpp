/*
 * Runs one act from the bottom of its own stack of states. Each time it gains focus it tears down
 * and restarts the shared systems, then looks at the level working data: an unfinished level is
 * loaded, a finished one is reported, followed by its outros if completed, and this state is
 * popped. Loading pushes the play state, a fade, the intros and the load screen, and focus comes
 * back here once they are gone. startup() and shutdown() work as a pair, guarded by m_started.
 */
#include "game/PlayStates/aPlayStates_LevelState.h"

#include <cstdio>

#include "engine/Application/kApplication.h"
#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/ConsoleSystem/kConsoleSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_TokenManager.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "framework/ScriptSystem/kScriptSystem.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/GameStates/aGameStates_FadeState.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/PlayStates/aPlayStates_DeathmatchPlayState.h"
#include "game/PlayStates/aPlayStates_LevelLoadState.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_ProfilePlayState.h"
#include "game/PlayStates/aPlayStates_StoryPlayState.h"
#include "platform/Log/plLog_Channel.h"

TESSAN_DEFINE_TYPEINFO(aLevelState, aGameState)

namespace
{
const char* const APSLS_FADE_SUFFIX = "_FadeState";
const char* const APSLS_DIALOG_FILE = "CharacterDialog.xml";
const char* const APSLS_BATTLE_PREFIX = "Deathmatch";

// Flushes before compacting, so that the memory the assets give up is included in the compaction.
void APSLS_flushAssetsAndCompact()
{
    if (kAssetSystem* assets = kAssetSystem::get())
        assets->flush();
    if (kABCHeap* heap = kMemorySystem::get().getDefaultHeap())
        heap->compactHeap();
}
} // namespace

aLevelState::aLevelState()
{
    startup();
}

aLevelState::~aLevelState()
{
    delete m_levelData;
    delete m_playOptions;
    shutdown();
}

// Creates the level data and play options, which the destructor deletes, so it is meant to be
// called once. The options and the act handler are only pointed to and must outlive this state, as
// must the XML elements until their states are made.
bool aLevelState::initialise(aGameWorkingData& gameData, aLevelOptions& options, aiActHandler& actHandler,
                             const ktArray<const kXmlElement*>& intros, const ktArray<const kXmlElement*>& outros)
{
    m_levelData = new aLevelWorkingData(gameData);
    m_options = &options;
    m_playOptions = new aPlayOptions(options);
    m_actHandler = &actHandler;
    m_intros = intros;
    m_outros = outros;
    return true;
}

// The flag keeps pushTrack() here matched by exactly one popTrack() in shutdown(), however often
// either method is called.
void aLevelState::startup()
{
    if (m_started)
        return;
    m_started = true;
    kMemorySystem::get().pushTrack();
    if (kScriptSystem* scripts = kScriptSystem::get())
        scripts->startup();
}

// Users of assets are stopped first, then the assets are flushed, and the memory track is closed
// last. Systems that do not exist are skipped.
void aLevelState::shutdown()
{
    if (!m_started)
        return;
    m_started = false;
    if (aAudioSystem* audio = aAudioSystem::get())
        audio->clear();
    if (kSoundSystem* sound = kSoundSystem::get())
        sound->stopAll();
    if (aDialogSystem* dialog = aDialogSystem::get())
        dialog->clearDialog();
    if (kScriptSystem* scripts = kScriptSystem::get())
        scripts->shutdown();
    kConsoleSystem* console = kConsoleSystem::get();
    if (console)
        console->shutdown();
    // The statistics the last level recorded go with it.
    if (kApplication* application = ktSingleton<kApplication>::get())
        application->flush();
    kGuiSystem* gui = kGuiSystem::get();
    if (gui)
        gui->shutdownUiFace();
    if (kInputSystem* input = kInputSystem::get())
        input->flush();
    APSLS_flushAssetsAndCompact();
    if (kABCRenderer* renderer = kRenderer::get())
        renderer->flush();
    // Repeated after the renderer's flush, so that assets it has just let go of can be freed too.
    APSLS_flushAssetsAndCompact();
    kMemorySystem::get().popTrack(true, true, false);
    kTokenManager::instance().compactMemory();
    // The console and the interface face return only now, after the track opened by startup() has
    // been closed.
    if (console)
        console->initialise();
    if (gui)
        gui->recreateUiFace();
}

// Profiling wins over the game mode, so a battle level being profiled gets the profile state. Any
// mode other than battle, network included, gets the story state.
aLevelState::ePlayStateKind aLevelState::choosePlayState(const aLevelOptions& options)
{
    if (options.m_profiling)
        return PLAY_STATE_PROFILE;
    if (options.m_gameMode == aLevelOptions::GAME_MODE_BATTLE)
        return PLAY_STATE_BATTLE;
    return PLAY_STATE_STORY;
}

// Battle uses separate archetypes, found by prefix: a player named "Hero" becomes
// "DeathmatchHero". Other modes use the names unchanged.
void aLevelState::loadArchetypeNames(const aLevelOptions& options, ktArray<kToken>& names)
{
    names.clear();
    options.m_players.getPlayerNames(names);
    if (options.m_gameMode != aLevelOptions::GAME_MODE_BATTLE)
        return;
    for (kToken& name : names)
    {
        kString prefixed(APSLS_BATTLE_PREFIX);
        prefixed += name.str();
        name = kToken(prefixed.c_str());
    }
}

aPlayState* aLevelState::createPlayState(ePlayStateKind kind)
{
    if (kind == PLAY_STATE_BATTLE)
        return new (getHeap()) aDeathmatchPlayState();
    if (kind == PLAY_STATE_STORY)
        return new (getHeap()) aStoryPlayState();
    return new (getHeap()) aProfilePlayState();
}

void aLevelState::onFocus(aGameEngine& engine)
{
    // The constructor has already called startup(), so even the first focus does a full teardown
    // before the level loads.
    shutdown();
    startup();
    if (!m_levelData)
        return;
    // Covers the first load and also a play state that went away without finishing the level,
    // which is then loaded again.
    if (!m_levelData->m_finished)
    {
        m_levelData->m_inventory.levelLoadReset();
        loadLevel(engine);
        return;
    }
    // The attempt ended without a word to the act handler (a failed load):
    // it was not completed.
    if (!m_reported)
    {
        tActCompleteData record;
        record.name = kString(m_options->m_name.str());
        record.completed = m_levelData->m_completed;
        setActComplete(record);
    }
    if (m_levelData->m_completed)
        pushXmlStates(engine, m_outros, "outro");
    // Dropped whether shown or not, so a later focus cannot push them again.
    m_outros.clear();
    returnToHub(engine);
}

// Notes the report even without a handler; onFocus() checks the flag so that it does not report
// the same attempt again.
void aLevelState::setActComplete(const tActCompleteData& data)
{
    m_reported = true;
    if (m_actHandler)
        m_actHandler->setActComplete(data);
}

// Pushes in list order, so the last element ends up on top. An element that yields no state is
// logged and skipped, and the rest still go on.
void aLevelState::pushXmlStates(aGameEngine& engine, const ktArray<const kXmlElement*>& elements, const char* what)
{
    for (const kXmlElement* element : elements)
    {
        aXmlGameState* state = aXmlGameState::createXmlGameState(element, getHeap());
        if (!state)
        {
            const char* type = element ? element->Attribute("type") : nullptr;
            const char* document =
                element && element->GetDocument() ? element->GetDocument()->Value() : nullptr;
            pl::logLine(pl::LogLevel::Warning, "PlayStates",
                        "%s, line %d: <%s> type \"%s\": no %s state can be made; skipped\n",
                        document && *document ? document : "act XML", element ? element->Row() : 0,
                        element ? element->Value() : "?", type ? type : "", what);
            continue;
        }
        engine.pushState(state);
    }
}

// The push order sets the running order in reverse: the load screen goes last so that it is on
// top, and when it pops itself the intros, the fade and the play state are uncovered in turn.
void aLevelState::loadLevel(aGameEngine& engine)
{
    m_reported = false;
    aPlayState* play = createPlayState(choosePlayState(*m_options));
    if (!play)
        return;
    if (!play->initialise(*m_levelData, *m_playOptions, engine, *this))
    {
        // Not yet on the engine's stack, so it is still this method's to delete.
        delete play;
        return;
    }
    if (!engine.pushState(play))
        return;

    if (aFadeState* fade = new (getHeap()) aFadeState())
    {
        kString name(getName().str());
        name += APSLS_FADE_SUFFIX;
        fade->initialise(kToken(name.c_str()), true, true, FADE_SECONDS);
        engine.pushState(fade);
    }
    pushXmlStates(engine, m_intros, "intro");
    // Cleared after the first attempt, so loading the level again does not replay the intros.
    m_intros.clear();

    aLevelLoadState* load = new (getHeap()) aLevelLoadState();
    if (!load)
        return;
    ktArray<kToken> names;
    loadArchetypeNames(*m_options, names);
    if (!load->initialise(m_options->m_name, names))
    {
        delete load;
        return;
    }
    // Both callbacks belong to the play state pushed above and are registered before the load
    // state is pushed, so they are in place when its stages begin.
    load->addPostLevelLoadCallback(play->getPostLevelLoadCallback());
    load->addPostLevelPrimeCallback(play->getPostLevelPrimeCallback());
    engine.pushState(load);
    if (aDialogSystem* dialog = aDialogSystem::get())
        dialog->processDialogXML(kToken(APSLS_DIALOG_FILE));
}

void aLevelState::returnToHub(aGameEngine& engine)
{
    // Names this state explicitly, because outros pushed just before may lie above it.
    engine.popState(*this);
}
