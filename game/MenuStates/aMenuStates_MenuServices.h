/*
 * Lets a menu screen ask for navigation, sound, level launches and campaign data without knowing
 * the root state that carries them out. The screens share what lies behind it: the menu options
 * come back as a reference, so what one screen writes there the next one reads, and a level launch
 * takes them as its argument. Sound effects depend on the menu music having been started, since
 * both are set up and released together.
 */
#pragma once
// aiMenuServices: what the root menu state does for the menu screens above
// it: pushing screens by presentation name, the menu music and sound
// effects, movies, launching a level, and the campaign, cheat and option
// data the screens show and change. The root menu state (aMenuState) is the
// one implementation.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

// Declarations are enough, because these types appear below only as references and pointers.
class aGameEngine;
class aMenuOptions;
class aLevelOptions;
class aGamePlayStatistics;
class aGameWorkingData;
class aCheatSequence;

class aiMenuServices
{
public:
    virtual ~aiMenuServices() = default;

    // Pushes the reconnect screen over whatever is showing.
    virtual void displayReconnectPrompt(aGameEngine& engine) = 0;
    // True when the named menu was pushed or the stack popped back to it.
    virtual bool pushMenu(const kToken& name, aGameEngine& engine, bool playSound) = 0;
    virtual bool pushLoadMenu(aGameEngine& engine, bool playSound) = 0;
    // The port is stored in the menu options as m_optionStatePort, where the options screen finds
    // it; -1 means none.
    virtual void pushOptionsMenu(long port, aGameEngine& engine, bool playSound) = 0;
    virtual long getOptionStatePortNumber() = 0;
    // The live object, not a copy: a change lasts until another screen overwrites it.
    virtual aMenuOptions& getMenuOptions() = 0;
    virtual void updateMenuOptionsFromGameData() = 0;
    // Also loads the sound effect banks. Calling it again while the music plays neither restarts
    // the stream nor reloads the banks.
    virtual void startMenuMusic() = 0;
    // To be called after a music or effects level has changed, as the options by themselves do not
    // reach the sound system.
    virtual void updateMenuMusic() = 0;
    // Releases the effect banks too, so playSoundEffect stays silent until startMenuMusic has run
    // again.
    virtual void stopMenuMusic() = 0;
    // One effect at a time: a new one cuts off the one before it.
    virtual void playSoundEffect(const kToken& cue) = 0;
    // The movie replaces the menu music, which has to be started again afterwards; the same holds
    // for showCredits.
    virtual void enterAttractMode(aGameEngine& engine) = 0;
    virtual void showCredits(aGameEngine& engine) = 0;
    virtual aGameWorkingData& getGameWorkingData() = 0;
    virtual void unlockStatue(kToken& statue) = 0;
    virtual void unlockSkin(kToken& skin) = 0;
    virtual void updateLastLevelBestScores(long coins, long veltrium, long kills, long deaths, long combo,
                                           long time) = 0;
    // -1 for a score not recorded.
    virtual void getBestLevelScores(const kToken& level, long& coins, long& veltrium, long& kills,
                                    long& deaths, long& combo, long& time) = 0;
    virtual void selectLevel(const kToken& level) = 0;
    virtual void lastLevelSelected(kToken& level) = 0;
    virtual void lastLevelPlayed(kToken& level) = 0;
    virtual bool loadLastSelectedLevel(const aMenuOptions& options, aGameEngine& engine) = 0;
    // On true the level is launched and the menu music stopped. On false the result and save
    // screens pushed for it are gone again and the music has not been touched.
    virtual bool loadSingleLevel(const kToken& level, const aMenuOptions& options, aGameEngine& engine) = 0;
    virtual bool loadSingleClientLevel(aLevelOptions& options, ktArray<kToken>& players,
                                       aGameEngine& engine) = 0;
    virtual bool wasLastLevelCompleted() = 0;
    virtual bool wasLastClientLevelCompleted() = 0;
    virtual void setLastClientLevelComplete(bool complete) = 0;
    virtual void setClientLevelOptions(aLevelOptions* options) = 0;
    virtual aLevelOptions* getClientLevelOptions() = 0;
    virtual bool isLevelComplete(const kToken& level) = 0;
    virtual bool isLevelCanon(const kToken& level) = 0;
    virtual const aGamePlayStatistics& getGameplayStatistics() const = 0;
    virtual aGamePlayStatistics& getGameplayStatistics() = 0;
    virtual void getCurrentCharacterNames(const kToken& level, ktArray<kToken>& names) = 0;
    virtual void getDeathMatchDefaultCharacterNames(ktArray<kToken>& names) = 0;
    virtual void getDefaultCharacterNames(const kToken& level, ktArray<kToken>& names) = 0;
    virtual void getLastLogicalNames(ktArray<kToken>& names) = 0;
    virtual void getUnlockedCanonCharacters(ktArray<kToken>& names) = 0;
    virtual void getPurchasedCharacters(ktArray<kToken>& names) = 0;
    // Each appends without emptying the array.
    virtual void getListOfUnlockedCanonLevels(ktArray<kToken>& levels) = 0;
    virtual void getListOfCompletedCanonLevels(ktArray<kToken>& levels) = 0;
    virtual void getListOfUnlockedExtrasLevels(ktArray<kToken>& levels) = 0;
    virtual void getUnlockedStatues(ktArray<kToken>& statues) = 0;
    virtual void getNextSequentialLevel(const kToken& level, kToken& next) = 0;
    virtual void getNextProgressiveLevel(kToken& next, bool randomWhenDone) = 0;
    virtual void makeLevelCompleteIntersection(const ktArray<kToken>& levels) = 0;
    virtual void makeLevelCompleteUnion(const ktArray<kToken>& levels) = 0;
    virtual void syncCompleteData() = 0;
    virtual void resetAll() = 0;
    // Gives no result: what could not be read from the record is reported in the log only.
    virtual void loadGameData(unsigned char* data, unsigned long size) = 0;
    virtual void setSaveGameSlot(long slot) = 0;
    virtual long getSaveGameSlot() = 0;
    virtual void unlockAllLevels() = 0;
    virtual void unlockAllCharacters() = 0;
    // True, with cheat filled in, when the sequence is a known one. One special cheat also unlocks
    // all levels on the spot.
    virtual bool parseCheatSequence(const aCheatSequence& sequence, kToken& cheat) = 0;
    virtual void getActivatedCheats(ktArray<kToken>& cheats) = 0;
    virtual void getAllPossibleCheats(ktArray<kToken>& cheats) = 0;
    virtual void clearCheats() = 0;
    virtual void makeLevelComplete(kToken& level) = 0;
};
