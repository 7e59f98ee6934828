/*
 * The root of the menus: it reads the menu's XML files at start-up, then builds screens on
 * request, plays the menu sound and launches levels. Initialising fills the table of
 * presentations, the media paths, the campaign model and the cheats; when the root gets the focus
 * it pushes the start screen, and that screen reaches everything else through the menu services
 * interface implemented here. Campaign questions are passed on to m_mediator. The music stream,
 * the effect banks and the last effect share one life: startMenuMusic sets them up, stopMenuMusic
 * releases them, and a launched level, a movie or the destructor ends them.
 */
#include "game/MenuStates/aMenuStates_MenuState.h"

#include <cstdio>
#include <cstring>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_Util.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"
#include "game/GameStates/aGameStates_FMVState.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/LanguageSystem/aLanguageSystem.h"
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "game/MenuStates/aMenuStates_DMPostGameState.h"
#include "game/MenuStates/aMenuStates_OptionsState.h"
#include "game/MenuStates/aMenuStates_PostGameState.h"
#include "game/MenuStates/aMenuStates_ReconnectState.h"
#include "game/MenuStates/aMenuStates_SaveState.h"
#include "platform/Log/plLog_Channel.h"

TESSAN_DEFINE_TYPEINFO(aMenuState, aXmlGameState)
TESSAN_DEFINE_FACTORY(aMenuState, aXmlGameState)

const kToken aMenuState::DEFAULT_SCREEN_CLASS("aMainMenuState");

namespace
{
// Has to match the name of a Presentation entry in the menu file, since pushMenu looks it up
// there.
const kToken LOAD_PRESENTATION("LOAD");
// This and the names below go to screens the root builds itself, so they need no Presentation
// entry.
const kToken OPTIONS_STATE("OPTIONSSTATE");
const kToken RECONNECT_STATE("RECONNECTSTATE");
const kToken SAVE_STATE("SAVESTATE");
const kToken POSTGAME_STATE("POSTGAME");
const kToken DMPOSTGAME_STATE("DMPOSTGAME");
// The screen classes the root state makes itself.
const kToken OPTIONS_CLASS("aOptionsState");
// aLevelOptions' game modes as the menu options hold them.
constexpr std::int32_t MODE_STORY = 0;
// loadSingleLevel tests for this value alone: any other mode gets the story results and save
// screens, while cheats are handed over only for mode 0.
constexpr std::int32_t MODE_BATTLE = 2;

// The "file" attribute of the named child, or "".
kString childFile(const kXmlElement& parent, const char* name)
{
    // A missing element and a missing attribute give the same empty name. loadRequired treats that
    // as a failure, loadOptional as a file that is not there.
    const kXmlElement* child = parent.FirstChildElement(name);
    const char* file = child ? child->Attribute("file") : nullptr;
    return kString(file ? file : "");
}

kTokenPath childPath(const kXmlElement& parent, const char* name)
{
    return kTokenPath(childFile(parent, name));
}

// The document of a required file with the named root; false with a message
// naming the file (and the line, for a malformed one).
bool loadRequired(kXmlDocument& doc, const kString& file, const char* rootName)
{
    // Tested before loading so that the log can say no file was named, which points at the naming
    // file and not at a file that cannot be read.
    if (file.isEmpty() || !doc.LoadFile(file.c_str()))
    {
        pl::logLine(pl::LogLevel::Error, "MenuStates", "%s: %s\n",
                    file.isEmpty() ? "(no file named)" : file.c_str(),
                    doc.getLoadMessage().isEmpty() ? "cannot be read" : doc.getLoadMessage().c_str());
        return false;
    }
    const kXmlElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Value(), rootName) != 0)
    {
        pl::logLine(pl::LogLevel::Error, "MenuStates", "%s, line %d: the root element is not <%s>\n",
                    file.c_str(), root ? root->Row() : 1, rootName);
        return false;
    }
    return true;
}

// The root of an optional file, or null when it is absent, unreadable or
// has another root.
kXmlElement* loadOptional(kXmlDocument& doc, const kString& file, const char* rootName)
{
    // Nothing is logged here; the caller just gets null and carries on without the data. The
    // element belongs to doc, so doc must outlive its use.
    if (file.isEmpty() || !doc.LoadFile(file.c_str()))
        return nullptr;
    kXmlElement* root = doc.RootElement();
    return root && std::strcmp(root->Value(), rootName) == 0 ? root : nullptr;
}

// path with the extension added: the banks are named without one.
kTokenPath withExtension(const kTokenPath& path, const char* extension)
{
    // "menu" with "XWB" gives "menu.XWB"; the same bank path serves for the wave bank and the
    // sound bank.
    return kTokenPath(path.asString() + "." + extension);
}

} // namespace

// Stops the stream and unloads the banks that a menu closed without a level launch would leave
// behind in the sound system.
aMenuState::~aMenuState()
{
    stopMenuMusic();
}

bool aMenuState::initialise(const kXmlElement& element)
{
    if (!aXmlGameState::initialise(element))
        return false;
    // Set before the files are parsed, so the model already has its level state maker when
    // setupData runs.
    m_mediator.setLevelStateMaker(&m_levelStateMaker);
    const char* file = element.Attribute("file");
    // Without a file attribute the name is empty, and loadRequired then logs the failure and
    // refuses it.
    return parseMainMenuXml(kString(file ? file : ""));
}

// Stops at the first part that fails, and the state then fails to initialise. The child names
// below, spelling included, must match the elements in the file.
bool aMenuState::parseMainMenuXml(const kString& file)
{
    kXmlDocument doc;
    if (!loadRequired(doc, file, "MainMenu"))
        return false;
    const kXmlElement& root = *doc.RootElement();
    // The skins element carries the console's name.
    if (!parseMenuXml(childFile(root, "Menu")) ||
        !setupGameMediator(childFile(root, "Levels"), childFile(root, "Acheivements"),
                           childFile(root, "IngameMenu"), childFile(root, "Skins_WII"),
                           childFile(root, "Statues")))
        return false;
    // A game without cheats names no cheats file; one that names a broken
    // file fails to start.
    const kString cheats = childFile(root, "Cheats");
    return cheats.isEmpty() || m_cheatManager.parseCheats(cheats);
}

bool aMenuState::parseCheatSequence(const aCheatSequence& sequence, kToken& cheat)
{
    if (!m_cheatManager.parseCheatSequence(sequence, cheat))
        return false;
    // This cheat acts as soon as it is entered, besides being reported to the caller like the
    // others.
    if (cheat == aCheatManager::DEVELOPER_SPECIAL)
        unlockAllLevels();
    return true;
}

bool aMenuState::parseMenuXml(const kString& file)
{
    kXmlDocument doc;
    if (!loadRequired(doc, file, "Menu"))
        return false;
    const kXmlElement& root = *doc.RootElement();
    if (const kXmlElement* presentations = root.FirstChildElement("Presentations"))
    {
        const char* start = presentations->Attribute("start");
        // onFocus pushes this name, so it has to be one of the entries read below.
        m_startPresentation = kToken(start ? start : "");
        for (const kXmlElement* entry = presentations->FirstChildElement("Presentation"); entry;
             entry = entry->NextSiblingElement())
        {
            const char* name = entry->Attribute("name");
            const char* path = entry->Attribute("file");
            const char* type = entry->Attribute("type");
            const kToken key(name ? name : "");
            // The first entry of a name wins; a later one with the same name is skipped, not
            // merged.
            if (m_presentations.exists(key))
                continue;
            tPresentationInfo info;
            info.file = kTokenPath(path ? path : "");
            // An entry without a type becomes a main menu screen, so simple presentations need
            // only a name and a file.
            info.type = type ? kToken(type) : DEFAULT_SCREEN_CLASS;
            m_presentations.insert(key, info);
        }
    }
    m_musicPath = childPath(root, "Music");
    if (const kXmlElement* effects = root.FirstChildElement("SoundEffects"))
        for (const kXmlElement* sound = effects->FirstChildElement("Sound"); sound;
             sound = sound->NextSiblingElement())
            m_soundBankPaths.add(
                kTokenPath(kString(sound->Attribute("file") ? sound->Attribute("file") : "")));
    if (const kXmlElement* voices = root.FirstChildElement("VoiceOvers"))
    {
        kString folder;
        if (const aLanguageSystem* language = aLanguageSystem::get())
            folder = language->getLanguageDialogPath(language->m_currentLanguage).str();
        // Adds a separator only if the folder lacks one: "speech" and the clip "a" give
        // "speech\a", and "speech\" gives the same. An empty folder gets none, so the clip's path
        // stays as the file has it.
        if (!folder.isEmpty() && folder[folder.length() - 1] != '\\' && folder[folder.length() - 1] != '/')
            folder += '\\';
        for (const kXmlElement* voice = voices->FirstChildElement("Voice"); voice;
             voice = voice->NextSiblingElement())
        {
            const char* clip = voice->Attribute("file");
            m_voiceClipPaths.add(kTokenPath(folder + (clip ? clip : "")));
        }
    }
    m_attractMoviePath = childPath(root, "AttractFMV");
    m_creditsMoviePath = childPath(root, "CreditFMV");
    m_statusPresentationPath = childPath(root, "StatusPresentation");
    m_optionsPresentationPath = childPath(root, "OptionsPresentation");
    m_storyPostGamePresentationPath = childPath(root, "StoryPostGamePresentation");
    m_storyPostGame2UsersPresentationPath = childPath(root, "StoryPostGamePresentation2Users");
    m_dmPostGamePresentationPath = childPath(root, "DMPostGamePresentation");
    m_languagePresentationPath = childPath(root, "LanguagePresentation");
    return true;
}

bool aMenuState::setupGameMediator(const kString& levels, const kString& achievements,
                                   const kString& ingameMenu, const kString& skins, const kString& statues)
{
    // All five documents live until the end of the method, because setupData is given elements
    // that belong to them.
    kXmlDocument levelsDoc, achievementsDoc, ingameDoc, skinsDoc, statuesDoc;
    // Only the levels are required; each of the other four may be missing and is then passed as
    // null.
    if (!loadRequired(levelsDoc, levels, "Levels"))
        return false;
    const bool ok = m_mediator.setupData(
        *levelsDoc.RootElement(), loadOptional(achievementsDoc, achievements, "Achievements"),
        loadOptional(ingameDoc, ingameMenu, "IngameMenu"), loadOptional(skinsDoc, skins, "Skins"),
        loadOptional(statuesDoc, statues, "Statues"));
    // Logged whether or not the setup succeeded, so that problems which do not stop the game are
    // seen as well.
    if (!m_mediator.getSetupReport().isEmpty())
        pl::logLine(pl::LogLevel::Warning, "MenuStates", "%s", m_mediator.getSetupReport().c_str());
    return ok;
}

// Null for an unknown name. Otherwise the pointer leads to the table's own entry, which
// parseMenuXml alone fills.
const aMenuState::tPresentationInfo* aMenuState::findPresentation(const kToken& name) const
{
    const auto* found = m_presentations.find(name);
    return found != m_presentations.end() ? &found->data() : nullptr;
}

// Null when no screen class has that name. Otherwise the screen is initialised with this object as
// its menu services, ready to be pushed.
aBaseUiFaceState* aMenuState::makeScreen(const kToken& className, const kToken& name, const kTokenPath& file)
{
    aBaseUiFaceState* screen = aBaseUiFaceState::createUiFaceState(className, getHeap());
    if (screen)
        screen->uiFaceInitialise(name, file, this);
    return screen;
}

bool aMenuState::pushMenu(const kToken& name, aGameEngine& engine, bool playSound)
{
    // A menu already on the stack is returned to, not opened twice: the screens above it are
    // popped, and neither a new screen nor the proceed sound follows.
    if (aGameState* open = engine.getGameState(kString(name.str())))
    {
        engine.popTo(*open);
        return true;
    }
    // An entry whose menu the disc lacks leaves the asking screen on top;
    // the log says which menu was missing.
    const tPresentationInfo* info = findPresentation(name);
    if (!info)
    {
        pl::logLine(pl::LogLevel::Warning, "MenuStates", "no menu is named \"%s\"\n", name.str());
        return false;
    }
    aBaseUiFaceState* screen = makeScreen(info->type, name, info->file);
    if (!screen)
    {
        pl::logLine(pl::LogLevel::Warning, "MenuStates", "menu \"%s\": no screen class \"%s\"\n", name.str(),
                    info->type.str());
        return false;
    }
    engine.pushState(screen);
    if (playSound)
        playSoundEffect(aMenuInputTokens::SOUND_PROCEED);
    return true;
}

bool aMenuState::pushLoadMenu(aGameEngine& engine, bool)
{
    pushMenu(LOAD_PRESENTATION, engine, true);
    return true;
}

void aMenuState::pushOptionsMenu(long port, aGameEngine& engine, bool playSound)
{
    aBaseUiFaceState* screen = aBaseUiFaceState::createUiFaceState(OPTIONS_CLASS, getHeap());
    if (!screen)
        return;
    // Written before the screen is initialised and pushed, so that it can read the port in either
    // step.
    m_menuOptions.m_optionStatePort = static_cast<std::int32_t>(port);
    screen->uiFaceInitialise(OPTIONS_STATE, m_optionsPresentationPath, this);
    engine.pushState(screen);
    if (auto* options = dynamic_cast<aOptionsState*>(screen))
        options->setVoiceClipPaths(m_voiceClipPaths);
    if (playSound)
        playSoundEffect(aMenuInputTokens::SOUND_PROCEED);
}

void aMenuState::displayReconnectPrompt(aGameEngine& engine)
{
    // Built directly and not by class name, because its constructor needs the campaign model. It
    // uses the status presentation, as the save screen does.
    aBaseUiFaceState* screen = new (getHeap()) aReconnectState(m_mediator);
    if (!screen)
        return;
    screen->uiFaceInitialise(RECONNECT_STATE, m_statusPresentationPath, this);
    engine.pushState(screen);
}

// Puts the start screen over the root, without the proceed sound as no player asked for it. If it
// cannot be opened the root removes itself, since it has no screen of its own to show.
void aMenuState::onFocus(aGameEngine& engine)
{
    if (!pushMenu(m_startPresentation, engine, false))
        engine.popState(*this);
}

void aMenuState::render(const aGameEngine&)
{
    kGuiSystem* gui = kGuiSystem::get();
    kABCRenderer* renderer = kRenderer::get();
    // Both are needed: the camera and the flags come from the GUI, the drawing is done by the
    // renderer. Returning here keeps startRender and endRender paired.
    if (!gui || !renderer)
        return;
    renderer->startRender(gui->getCamera(), gui->getRenderClearFlags(), gui->getRenderFlags());
    gui->render();
    renderer->endRender();
}

void aMenuState::startMenuMusic()
{
    kSoundSystem* sound = kSoundSystem::get();
    if (!sound)
        return;
    // The flag keeps a repeated call from loading the banks twice; stopMenuMusic clears it.
    if (!m_soundBanksLoaded)
    {
        for (const kTokenPath& bank : m_soundBankPaths)
        {
            sound->loadWaveBank(withExtension(bank, "XWB"));
            sound->loadSoundBank(withExtension(bank, "XSB"));
        }
        m_soundBanksLoaded = true;
    }
    // -1 means no stream is held, so music that is already playing is not started over. A menu
    // that names no music still gets its effect banks.
    if (!m_musicPath.isEmpty() && m_musicStream == -1)
    {
        m_musicStream = sound->primeStream(m_musicPath, true, true);
        // Between priming and starting, so the first sound already has the chosen volume. The
        // stream must be stored in m_musicStream by then, as updateMenuMusic reads it from there.
        updateMenuMusic();
        sound->startStream(m_musicStream);
    }
}

// Brings the sound system in line with the levels in the menu options. The effects volume is set
// even when no music stream is held.
void aMenuState::updateMenuMusic()
{
    kSoundSystem* sound = kSoundSystem::get();
    if (!sound)
        return;
    if (m_musicStream != -1)
        sound->setStreamVolume(m_musicStream, aMenuOptions::levelToDecibels(m_menuOptions.getMusicLevel()));
    sound->setMasterSoundVolume(aMenuOptions::levelToDecibels(m_menuOptions.getEffectsLevel()));
}

// Can be called at any time, also twice in a row: each part is released only if it is held, and is
// then marked as gone so that startMenuMusic can set it up again.
void aMenuState::stopMenuMusic()
{
    kSoundSystem* sound = kSoundSystem::get();
    if (!sound)
        return;
    if (m_musicStream != -1)
    {
        sound->stopStream(m_musicStream);
        m_musicStream = -1;
    }
    if (m_soundBanksLoaded)
    {
        // The effect is stopped before its banks are unloaded, so nothing plays from data that is
        // being released.
        if (m_soundEffect != -1)
        {
            sound->stopSound(m_soundEffect);
            m_soundEffect = -1;
        }
        // Banks go in the reverse of the order in which startMenuMusic loaded them.
        for (std::int32_t i = m_soundBankPaths.getCount() - 1; i >= 0; --i)
        {
            sound->unloadWaveBank(withExtension(m_soundBankPaths[i], "XWB"));
            sound->unloadSoundBank(withExtension(m_soundBankPaths[i], "XSB"));
        }
        m_soundBanksLoaded = false;
    }
    sound->stopAll();
}

void aMenuState::playSoundEffect(const kToken& cue)
{
    kSoundSystem* sound = kSoundSystem::get();
    // Without loaded banks there is no cue to play, so the request is dropped, not kept for later.
    if (!sound || !m_soundBanksLoaded)
        return;
    // Only the latest handle is remembered; stopping the old effect here keeps quick menu moves
    // from piling up sounds that could no longer be stopped singly.
    if (m_soundEffect != -1)
        sound->stopSound(m_soundEffect);
    m_soundEffect = sound->playSound(cue);
}

void aMenuState::playMovie(const kTokenPath& file, aGameEngine& engine)
{
    aFMVState* movie = new (getHeap()) aFMVState();
    if (movie)
    {
        movie->initialise(file, true);
        engine.pushState(movie);
    }
    // The movie must not play over the menu music. This also unloads the effect banks, so
    // startMenuMusic is needed again on return.
    stopMenuMusic();
}

void aMenuState::enterAttractMode(aGameEngine& engine)
{
    playMovie(m_attractMoviePath, engine);
}

void aMenuState::showCredits(aGameEngine& engine)
{
    playMovie(m_creditsMoviePath, engine);
}

void aMenuState::updateLastLevelBestScores(long coins, long veltrium, long kills, long deaths, long combo,
                                           long time)
{
    m_mediator.updateLastLevelBestScores(static_cast<std::int32_t>(coins),
                                         static_cast<std::int32_t>(veltrium),
                                         static_cast<std::int32_t>(kills), static_cast<std::int32_t>(deaths),
                                         static_cast<std::int32_t>(combo), static_cast<std::int32_t>(time));
}

void aMenuState::getBestLevelScores(const kToken& level, long& coins, long& veltrium, long& kills,
                                    long& deaths, long& combo, long& time)
{
    // The model works with 32-bit references, so the scores pass through temporaries. These start
    // with the caller's values, so a score the model leaves alone comes back as it was.
    std::int32_t s[6] = {static_cast<std::int32_t>(coins), static_cast<std::int32_t>(veltrium),
                         static_cast<std::int32_t>(kills), static_cast<std::int32_t>(deaths),
                         static_cast<std::int32_t>(combo), static_cast<std::int32_t>(time)};
    m_mediator.getBestLevelScores(level, s[0], s[1], s[2], s[3], s[4], s[5]);
    coins = s[0];
    veltrium = s[1];
    kills = s[2];
    deaths = s[3];
    combo = s[4];
    time = s[5];
}

const aGamePlayStatistics& aMenuState::getGameplayStatistics() const
{
    // The model hands its statistics out only for change; reading them
    // changes nothing.
    return const_cast<aGameMediator&>(m_mediator).getStatistics();
}

void aMenuState::syncCompleteData()
{
    m_mediator.updateCompleteStatusFromWorking();
    m_mediator.updateCompleteStatusToWorking();
}

void aMenuState::loadGameData(unsigned char* data, unsigned long size)
{
    // What a damaged record lost is said, not dropped: the next save would
    // otherwise overwrite the slot without anyone knowing.
    m_mediator.loadGameData(data, static_cast<std::uint32_t>(size));
    if (!m_mediator.getLoadReport().isEmpty())
        pl::logLine(pl::LogLevel::Warning, "MenuStates", "%s\n", m_mediator.getLoadReport().c_str());
}

// Prepares the screens that follow a level before launching it. The results go on top of the save
// screen, so the player meets the results first and the save screen after them. Battle levels get
// results only. If a step fails, what was pushed is popped again and false is returned.
bool aMenuState::loadSingleLevel(const kToken& level, const aMenuOptions& options, aGameEngine& engine)
{
    const bool battle = options.m_gameMode == MODE_BATTLE;
    // Stays null for a battle, and the checks below use that to know whether a save screen has to
    // be undone.
    aBaseUiFaceState* save = nullptr;
    if (!battle)
    {
        save = new (getHeap()) aSaveState(m_mediator);
        if (!save)
            return false;
    }
    aBaseUiFaceState* results = nullptr;
    if (battle)
        results = new (getHeap()) aDMPostGameState();
    else
        results = new (getHeap()) aPostGameState();
    // Both screens are made before either is pushed, so running out of memory here leaves the
    // stack untouched.
    if (!results)
    {
        // Not pushed yet, so this method still owns the screen; deleting null, as for a battle,
        // does nothing.
        delete save;
        return false;
    }
    if (save)
    {
        save->uiFaceInitialise(SAVE_STATE, m_statusPresentationPath, this);
        // A full stack deletes what it refuses.
        if (!engine.pushState(save))
        {
            delete results;
            return false;
        }
    }
    if (battle)
        results->uiFaceInitialise(DMPOSTGAME_STATE, m_dmPostGamePresentationPath, this);
    else
        results->uiFaceInitialise(POSTGAME_STATE,
                                  options.getNumPlayers() == 2 ? m_storyPostGame2UsersPresentationPath
                                                               : m_storyPostGamePresentationPath,
                                  this);
    // Refused results are already deleted by the push, so only the save screen beneath is left to
    // remove.
    if (!engine.pushState(results))
    {
        if (save)
            engine.popState(*save);
        return false;
    }
    // Stays empty outside story mode, so activated cheats have no part in a battle.
    ktArray<kToken> cheats;
    if (options.m_gameMode == MODE_STORY)
        getActivatedCheats(cheats);
    const bool launched = m_mediator.loadLevel(level, options, cheats, engine);
    if (launched)
    {
        // Only once the launch has succeeded; after a failure the player is still in the menu and
        // its music plays on.
        stopMenuMusic();
    }
    else
    {
        // Undone from the top down, results before save, the reverse of the order in which they
        // were pushed.
        engine.popState(*results);
        if (save)
            engine.popState(*save);
    }
    return launched;
}
