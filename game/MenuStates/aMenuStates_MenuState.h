/*
 * Declares the object that the menu screens call for whatever outlives a single screen. Most
 * service calls are one-line forwards to a member: campaign progress to m_mediator, cheats to
 * m_cheatManager, settings to m_menuOptions. Screens therefore share one copy of that state and
 * can be made and dropped freely. Starting a level takes two steps, in order: selectLevel stores a
 * token, then loadLastSelectedLevel hands it to loadSingleLevel with the options the caller gives.
 */
#pragma once
// aMenuState: the root of the menus. A boot sequence pushes it with the
// main-menu file ("file"); it reads that file, the menu file and the
// campaign files it names, owns the campaign model and the menu options,
// and serves the menu screens above it (aiMenuServices): screens by
// presentation name, the menu music and sound effects, movies and level
// launch. It shows nothing itself; whenever it gets the focus it pushes the
// start menu, and pops itself when that menu cannot be made.
// A main-menu file that names no cheats file leaves the cheat table empty.
// The options screen is made by class name ("aOptionsState") from the menu
// screens' factory; the reconnect, save and results screens, which no data
// names, are made here directly.
// Acts are played by level states that the play states' maker makes.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/GameStates/aGameStates_GameState.h"
#include "game/MenuStates/aMenuStates_CheatManager.h"
#include "game/MenuStates/aMenuStates_GameMediator.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"
#include "game/PlayStates/aPlayStates_LevelStateMaker.h"

// A forward declaration is enough here because makeScreen returns a bare pointer; code that uses
// the screen has to include its full header.
class aBaseUiFaceState;

// The mediator, level maker, cheat manager and options are members held by value, so they live
// exactly as long as this state. References and pointers handed out by getMenuOptions,
// getCampaignModel, getMediator and the path getters dangle once it is destroyed, so a screen must
// not use them after that.
class aMenuState : public aXmlGameState, public aiMenuServices
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    struct tPresentationInfo
    {
        kTokenPath file;
        // Class name that the screen is made by; DEFAULT_SCREEN_CLASS fills in when the entry
        // gives none, so file and type together are enough to call makeScreen.
        kToken type;
    };
    // The screen class of a presentation entry that names none.
    static const kToken DEFAULT_SCREEN_CLASS;

    aMenuState() = default;
    ~aMenuState() override;

    // Declaring this overload hides the base class's other initialise overloads by C++ name
    // lookup. The using declaration after it makes them callable on this type again, so the two
    // belong together.
    bool initialise(const kXmlElement& element) override;
    using aGameState::initialise;
    // Reads the main-menu file and everything it names; false (with a
    // message naming the file) when a required file fails.
    bool parseMainMenuXml(const kString& file);

    // Empty because the work is done on focus changes and in calls from the screens; nothing
    // advances here from frame to frame.
    void tick(float, aGameEngine&) override {}
    void render(const aGameEngine& engine) override;
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine&) override {}

    void displayReconnectPrompt(aGameEngine& engine) override;
    bool pushMenu(const kToken& name, aGameEngine& engine, bool playSound) override;
    bool pushLoadMenu(aGameEngine& engine, bool playSound) override;
    void pushOptionsMenu(long port, aGameEngine& engine, bool playSound) override;
    // aOptionsState takes its owner from here in onInitialise when its own port is still -1, so
    // the value has to be right before that screen is initialised.
    long getOptionStatePortNumber() override { return m_menuOptions.m_optionStatePort; }
    // Hands out the live object, not a copy. The options screen writes straight into it, so a
    // change counts at once and there is no commit step or undo.
    aMenuOptions& getMenuOptions() override { return m_menuOptions; }
    // The mediator is given m_menuOptions itself, so whatever it writes there is what
    // getMenuOptions serves next.
    void updateMenuOptionsFromGameData() override { m_mediator.updateMenuOptionsFromGameData(m_menuOptions); }
    void startMenuMusic() override;
    // The options screen calls this after it has stored or reset the options, which is the moment
    // a new music level can be taken up.
    void updateMenuMusic() override;
    void stopMenuMusic() override;
    void playSoundEffect(const kToken& cue) override;
    void enterAttractMode(aGameEngine& engine) override;
    void showCredits(aGameEngine& engine) override;
    aGameWorkingData& getGameWorkingData() override { return m_mediator.getWorkingData(); }
    void unlockStatue(kToken& statue) override { m_mediator.unlockStatue(statue); }
    void unlockSkin(kToken& skin) override { m_mediator.setSkinUnlocked(skin); }
    // The six results go in by value and no level is named, unlike getBestLevelScores, where the
    // caller names the level and the six references are outputs.
    void updateLastLevelBestScores(long coins, long veltrium, long kills, long deaths, long combo,
                                   long time) override;
    void getBestLevelScores(const kToken& level, long& coins, long& veltrium, long& kills, long& deaths,
                            long& combo, long& time) override;
    // Stores the token without checking that the level exists or is unlocked. A later call
    // replaces an earlier one: after selecting A and then B, loadLastSelectedLevel starts B.
    void selectLevel(const kToken& level) override { m_lastSelectedLevel = level; }
    // The choice kept here and the level in lastLevelPlayed come from different places, this state
    // and the mediator, so they can differ, for example when a level was chosen but not started.
    void lastLevelSelected(kToken& level) override { level = m_lastSelectedLevel; }
    void lastLevelPlayed(kToken& level) override { m_mediator.getLastLevelPlayed(level); }
    bool loadLastSelectedLevel(const aMenuOptions& options, aGameEngine& engine) override
    {
        // The level goes in as a reference to the member itself, so a selectLevel call made while
        // loadSingleLevel runs would also change the level it is working with.
        return loadSingleLevel(m_lastSelectedLevel, options, engine);
    }
    bool loadSingleLevel(const kToken& level, const aMenuOptions& options, aGameEngine& engine) override;
    bool loadSingleClientLevel(aLevelOptions&, ktArray<kToken>&, aGameEngine&) override { return true; }
    bool wasLastLevelCompleted() override { return m_mediator.wasLastLevelCompleted(); }
    // The client level's completion is tracked apart from the ordinary last level's;
    // setLastClientLevelComplete changes the former.
    bool wasLastClientLevelCompleted() override { return m_mediator.wasLastClientLevelCompleted(); }
    void setLastClientLevelComplete(bool complete) override
    {
        m_mediator.setLastClientLevelComplete(complete);
    }
    // Stores the bare pointer and copies nothing, so the options must stay alive for as long as
    // getClientLevelOptions may be used to reach them. The pointer starts as null, so readers have
    // to test it.
    void setClientLevelOptions(aLevelOptions* options) override { m_clientLevelOptions = options; }
    aLevelOptions* getClientLevelOptions() override { return m_clientLevelOptions; }
    bool isLevelComplete(const kToken& level) override { return m_mediator.isLevelComplete(level); }
    bool isLevelCanon(const kToken& level) override { return m_mediator.isLevelCanon(level); }
    // Chosen for a const service object; a non-const one gets the overload below, whose reference
    // can be written through.
    const aGamePlayStatistics& getGameplayStatistics() const override;
    aGamePlayStatistics& getGameplayStatistics() override { return m_mediator.getStatistics(); }
    // This and the list getters below hand the caller's array straight to the mediator and do not
    // clear it here first, so pass an empty array unless earlier entries are meant to be there.
    void getCurrentCharacterNames(const kToken& level, ktArray<kToken>& names) override
    {
        m_mediator.getCurrentCharacterNames(level, names);
    }
    void getDeathMatchDefaultCharacterNames(ktArray<kToken>& names) override
    {
        m_mediator.getDeathMatchDefaultCharacterNames(names);
    }
    void getDefaultCharacterNames(const kToken& level, ktArray<kToken>& names) override
    {
        m_mediator.getDefaultCharacterNames(level, names);
    }
    void getLastLogicalNames(ktArray<kToken>& names) override { m_mediator.getLastLogicalNames(names); }
    void getUnlockedCanonCharacters(ktArray<kToken>& names) override
    {
        m_mediator.getUnlockedCanonCharacters(names);
    }
    void getPurchasedCharacters(ktArray<kToken>& names) override { m_mediator.getPurchasedCharacters(names); }
    void getListOfUnlockedCanonLevels(ktArray<kToken>& levels) override
    {
        m_mediator.getUnlockedCanonLevels(levels);
    }
    void getListOfCompletedCanonLevels(ktArray<kToken>& levels) override
    {
        m_mediator.getCompletedCanonLevels(levels);
    }
    void getListOfUnlockedExtrasLevels(ktArray<kToken>& levels) override
    {
        m_mediator.getUnlockedExtrasLevels(levels);
    }
    void getUnlockedStatues(ktArray<kToken>& statues) override { m_mediator.getUnlockedStatues(statues); }
    // The caller supplies the level to start from, and next is the output. getNextProgressiveLevel
    // takes no level, so there the mediator has to work from what it knows itself.
    void getNextSequentialLevel(const kToken& level, kToken& next) override
    {
        m_mediator.getNextSequentialLevel(level, next);
    }
    void getNextProgressiveLevel(kToken& next, bool randomWhenDone) override
    {
        m_mediator.getNextProgressiveLevel(next, randomWhenDone);
    }
    void makeLevelCompleteIntersection(const ktArray<kToken>& levels) override
    {
        m_mediator.makeLevelCompleteIntersection(levels);
    }
    void makeLevelCompleteUnion(const ktArray<kToken>& levels) override
    {
        m_mediator.makeLevelCompleteUnion(levels);
    }
    void syncCompleteData() override;
    void resetAll() override { m_mediator.resetAll(); }
    void loadGameData(unsigned char* data, unsigned long size) override;
    // The slot arrives as long but is handed on in 32 bits, so it must fit std::int32_t; where
    // long is 64 bits wide, a larger value would be changed by the cast.
    void setSaveGameSlot(long slot) override { m_mediator.setSaveSlot(static_cast<std::int32_t>(slot)); }
    long getSaveGameSlot() override { return m_mediator.getSaveSlot(); }
    void unlockAllLevels() override { m_mediator.unlockAllLevels(); }
    void unlockAllCharacters() override {}
    bool parseCheatSequence(const aCheatSequence& sequence, kToken& cheat) override;
    void getActivatedCheats(ktArray<kToken>& cheats) override { m_cheatManager.getActivatedCheats(cheats); }
    void getAllPossibleCheats(ktArray<kToken>& cheats) override
    {
        m_cheatManager.getAllPossibleCheats(cheats);
    }
    void clearCheats() override { m_cheatManager.clearCheats(); }
    void makeLevelComplete(kToken& level) override { m_mediator.makeLevelComplete(level); }
    // Gives the address of a member, so the result is never null and the caller must not delete
    // it.
    aGameMediator* getCampaignModel() override { return &m_mediator; }

    // The same object that getCampaignModel points to, for code that holds this class rather than
    // the service interface; a change made through either shows in both.
    aGameMediator& getMediator() { return m_mediator; }
    const aGameMediator& getMediator() const { return m_mediator; }
    aCheatManager& getCheatManager() { return m_cheatManager; }
    // Returns a pointer to an entry, not a copy, so do not keep it across another parse of the
    // main-menu file, which may change the map.
    const tPresentationInfo* findPresentation(const kToken& name) const;
    std::int32_t getPresentationCount() const { return m_presentations.getCount(); }
    const kToken& getStartPresentation() const { return m_startPresentation; }
    const ktArray<kTokenPath>& getSoundBankPaths() const { return m_soundBankPaths; }
    const ktArray<kTokenPath>& getVoiceClipPaths() const { return m_voiceClipPaths; }
    const kTokenPath& getMusicPath() const { return m_musicPath; }
    const kTokenPath& getAttractMoviePath() const { return m_attractMoviePath; }
    const kTokenPath& getCreditsMoviePath() const { return m_creditsMoviePath; }
    const kTokenPath& getStatusPresentationPath() const { return m_statusPresentationPath; }
    const kTokenPath& getOptionsPresentationPath() const { return m_optionsPresentationPath; }
    const kTokenPath& getStoryPostGamePresentationPath() const { return m_storyPostGamePresentationPath; }
    const kTokenPath& getStoryPostGame2UsersPresentationPath() const
    {
        return m_storyPostGame2UsersPresentationPath;
    }
    const kTokenPath& getDmPostGamePresentationPath() const { return m_dmPostGamePresentationPath; }
    kStreamHandle getMusicStream() const { return m_musicStream; }
    bool areSoundBanksLoaded() const { return m_soundBanksLoaded; }

private:
    bool parseMenuXml(const kString& file);
    // The five file names share one type, so swapped arguments still compile; keep each call in
    // the order levels, achievements, in-game menu, skins, statues.
    bool setupGameMediator(const kString& levels, const kString& achievements, const kString& ingameMenu,
                           const kString& skins, const kString& statues);
    // A screen of the class, initialised under name with the presentation
    // and this state's services; null when the class is unknown.
    aBaseUiFaceState* makeScreen(const kToken& className, const kToken& name, const kTokenPath& file);
    void playMovie(const kTokenPath& file, aGameEngine& engine);

    // Keyed by presentation name; the value holds the file and class that turn such a name into a
    // screen.
    ktArrayMap<kToken, tPresentationInfo> m_presentations;
    aGameMediator m_mediator;
    aLevelStateMaker m_levelStateMaker;
    aCheatManager m_cheatManager;
    // The one set of options that the screens share. The level loaders take their options as a
    // parameter, so a level can be started with a different set.
    aMenuOptions m_menuOptions;
    ktArray<kTokenPath> m_soundBankPaths;
    ktArray<kTokenPath> m_voiceClipPaths;
    kToken m_lastSelectedLevel;
    // A token, not a path: it is a name of the kind findPresentation takes, not a file to open.
    kToken m_startPresentation;
    kTokenPath m_attractMoviePath;
    kTokenPath m_creditsMoviePath;
    kTokenPath m_musicPath;
    kTokenPath m_statusPresentationPath;
    kTokenPath m_optionsPresentationPath;
    kTokenPath m_storyPostGamePresentationPath;
    kTokenPath m_storyPostGame2UsersPresentationPath;
    kTokenPath m_dmPostGamePresentationPath;
    // Unlike the presentation paths above, this one has no getter, so its use stays within the
    // class.
    kTokenPath m_languagePresentationPath;
    // -1 stands for no stream, so compare with -1 and do not treat the handle as a boolean.
    kStreamHandle m_musicStream = -1;
    // A single handle, so one effect at a time can be followed through it; -1 until one is stored.
    kSoundHandle m_soundEffect = -1;
    bool m_soundBanksLoaded = false;
    aLevelOptions* m_clientLevelOptions = nullptr;
};
