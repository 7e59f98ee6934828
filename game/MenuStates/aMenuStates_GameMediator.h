#pragma once
// aGameMediator: the story campaign's progress. It reads the campaign's acts
// (grouped in tiers and chapters) from the levels file, with the skins and
// statues that can be unlocked; keeps per act a completion flag and six best
// scores; answers which acts and characters are open, which act comes next
// and how much of the campaign is done; launches an act by pushing a level
// state and hears back when it ends; and writes its progress into the save
// record and reads it back.
//
// Tier terms: a tier with a positive number is canon, a negative number
// marks extras; tier 0 takes part in the unlock walk, the next-act choice and
// the character lists but counts neither as canon nor as extras. Tier and
// chapter numbers are compared as unsigned bytes.
//
// Each act has two completion flags: the working flag, which every query
// reads and every game event sets, and the stored flag, which is what the
// save record holds. The synchronisations between them only ever add.
//
// The save record holds at most 6 statues, 9 skins and 34 acts, and the
// tier walk counts fewer than 255 tiers: set-up leaves out whatever lies
// beyond those limits and says so (file and line) in its report, so that a
// record always fits its 1,024 bytes and no progress is stored for an act
// that could not be saved.
//
// The level state is made through an aiLevelStateMaker handed in by whoever
// owns the play states (setLevelStateMaker); without one, loadLevel sets
// everything up and then answers false as if the state could not be
// allocated.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/InterfaceSystem/aInterfaceSystem_LevelStateMaker.h"
#include "game/PlayStates/aPlayStates_AudioData.h"
#include "game/PlayStates/aPlayStates_GameWorkingData.h"
#include "game/PlayStates/aPlayStates_LevelOptions.h"
#include "game/PlayStates/aPlayStates_LevelWorkingData.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"

class aGameEngine;
class aGameState;
class aMenuOptions;
class kSink;

class aGameMediator : public kPooledObject, public aiActHandler
{
public:
    // What the save record can hold, and the tier walk's byte counter.
    static constexpr std::int32_t MAX_STATUES = 6;
    static constexpr std::int32_t MAX_SKINS = 9;
    static constexpr std::int32_t MAX_ACTS = 34;
    static constexpr std::int32_t MAX_TIERS = 254;
    // The bytes of one act's entry in the save record, and of what comes
    // before the entries.
    static constexpr std::int32_t RECORD_ENTRY_SIZE = 29;
    static constexpr std::int32_t RECORD_HEADER_SIZE = 23;
    // The act the next-act choice falls back on.
    static const kToken DEFAULT_LEVEL_REF;
    // lastLevelPlayed before any act was launched.
    static const kToken NO_LEVEL;

    // One act of the campaign.
    struct tLevelData
    {
        // Owned by the model.
        aLevelOptions* options = nullptr;
        // Copies of the "GameState" elements, in reverse document order;
        // owned by the model.
        ktLinkedList<kXmlElement*> introStates;
        ktLinkedList<kXmlElement*> outroStates;
        // Level tokens of the acts that open this extras act.
        ktArray<kToken> unlockDependencies;
        ktArray<kToken> defaultCharacters;
        // The act's key in the save record and its place in progression.
        std::int32_t sequence = -1;
        bool complete = false;
        bool workingComplete = false;
        // -1: no score yet.
        std::int32_t bestKills = -1;
        std::int32_t fewestDeaths = -1;
        std::int32_t bestCoins = -1;
        std::int32_t bestVeltrium = -1;
        std::int32_t bestTime = -1;
        std::int32_t bestCombo = -1;
    };

    aGameMediator();
    virtual ~aGameMediator();
    aGameMediator(const aGameMediator&) = delete;
    aGameMediator& operator=(const aGameMediator&) = delete;

    // Builds the campaign from the levels root ("Levels") and the optional
    // roots of the achievements, in-game menu, skins and statues files.
    // False, with the acts kept as they were, when the levels root has no
    // "Tier" child. What is left out (beyond the record's capacity, a file
    // that is no path, unreadable audio data), and an in-game menu
    // presentation whose file the disc (the file system, when there is one)
    // lacks, is described in getSetupReport(), for the caller to show.
    bool setupData(const kXmlElement& levels, kXmlElement* achievements, kXmlElement* ingameMenu,
                   kXmlElement* skins, kXmlElement* statues);
    // One line per thing set-up refused ("file, line N: ..."), empty when
    // nothing was.
    const kString& getSetupReport() const { return m_setupReport; }

    void setLevelStateMaker(aiLevelStateMaker* maker) { m_levelStateMaker = maker; }

    // Launch and results.
    bool loadLevel(const kToken& act, const aMenuOptions& options, const ktArray<kToken>& cheats,
                   aGameEngine& engine);
    void setActComplete(const aiActHandler::tActCompleteData& data) override;
    void updateLastLevelBestScores(std::int32_t coins, std::int32_t veltrium, std::int32_t kills,
                                   std::int32_t deaths, std::int32_t combo, std::int32_t time);
    // The outputs are untouched for a token that names no act.
    void getBestLevelScores(const kToken& act, std::int32_t& coins, std::int32_t& veltrium,
                            std::int32_t& kills, std::int32_t& deaths, std::int32_t& combo,
                            std::int32_t& time) const;
    void updateMenuOptionsFromGameData(aMenuOptions& options) const;
    // Percentage of the canon acts complete, rounded up; 0 without canon acts.
    std::int32_t getPercentageComplete() const;

    // Queries; they read the working flags and append to the caller's array
    // unless said otherwise.
    bool isLevelComplete(const kToken& act) const;
    bool isLevelCanon(const kToken& act) const;
    void getUnlockedCanonLevels(ktArray<kToken>& out) const;
    void getCompletedCanonLevels(ktArray<kToken>& out) const;
    void getUnlockedExtrasLevels(ktArray<kToken>& out) const;
    void getNextProgressiveLevel(kToken& out, bool randomWhenDone) const;
    void getNextSequentialLevel(const kToken& act, kToken& next) const;
    void getUnlockedCanonCharacters(ktArray<kToken>& out) const;
    void getDeathMatchDefaultCharacterNames(ktArray<kToken>& out) const;
    void getPurchasedCharacters(ktArray<kToken>& out) const;
    void getUnlockedStatues(ktArray<kToken>& out) const;
    void getCurrentCharacterNames(const kToken& act, ktArray<kToken>& out) const;
    // Replaces the array's contents.
    void getDefaultCharacterNames(const kToken& act, ktArray<kToken>& out) const;
    void getLastLogicalNames(ktArray<kToken>& out) const;
    void getLastLevelPlayed(kToken& out) const { out = m_lastLevelPlayed; }

    // Changes.
    void makeLevelComplete(const kToken& act);
    void unlockAllLevels();
    void makeLevelCompleteUnion(const ktArray<kToken>& acts);
    void makeLevelCompleteIntersection(const ktArray<kToken>& acts);
    void updateCompleteStatusToWorking();
    void updateCompleteStatusFromWorking();
    void unlockStatue(const kToken& statue);
    virtual void setSkinUnlocked(const kToken& pickupName);
    void resetAllLevels();
    void resetAllSkins();
    void resetAllStatues();
    void resetAll();

    // Appends the save record to the sink, padded with zeros to size bytes.
    // False, with nothing written, when the record would not fit in size.
    bool saveGameData(kSink& sink, std::uint32_t size);
    // The record saveGameData would write now, without touching the
    // campaign: each act's flag is the union of its two completion flags,
    // as the save's synchronisation makes it. False as saveGameData.
    bool writeSaveRecord(kSink& sink, std::uint32_t size) const;
    // Resets the campaign and reads a record from the bytes; true when a
    // record of the current version was read (the campaign stays reset
    // otherwise). Reading stops at the buffer's end and at the first entry
    // whose act is gone.
    bool loadGameData(const unsigned char* bytes, std::uint32_t size);
    // True when the bytes hold a record this game could have written: of
    // the current version, at most MAX_ACTS entries that fit, each naming a
    // known act (no act twice), flags of 0 or 1, scores of -1 or more, zeros after the
    // entries.
    // A record overwritten inside is no campaign, however its version
    // reads; why is put in why, with the byte offset.
    bool isSoundSaveRecord(const unsigned char* bytes, std::uint32_t size, kString& why) const;
    // Why the last load restored nothing or stopped early (with the byte
    // offset), empty when it read the whole record.
    const kString& getLoadReport() const { return m_loadReport; }

    // Save slot, last act, and the flags the menu services keep here.
    std::int32_t getSaveSlot() const { return m_saveSlot; }
    void setSaveSlot(std::int32_t slot) { m_saveSlot = slot; }
    bool wasLastLevelCompleted() const { return m_lastLevelCompleted; }
    bool wasLastClientLevelCompleted() const { return m_lastClientLevelCompleted; }
    void setLastClientLevelComplete(bool complete) { m_lastClientLevelCompleted = complete; }

    const ktArray<tLevelData>& getLevels() const { return m_levels; }
    const ktArray<ktPair<kToken, bool>>& getSkins() const { return m_skins; }
    const ktArray<ktPair<kToken, bool>>& getStatues() const { return m_statues; }
    const ktArray<ktPair<kToken, kTokenPath>>& getIngameMenuPresentations() const
    {
        return m_ingameMenuPresentations;
    }
    std::int32_t getTierCount() const { return m_tierCount; }
    std::int32_t getCanonTierCount() const { return m_canonTierCount; }
    aGamePlayStatistics& getStatistics() { return m_statistics; }
    aGameWorkingData& getWorkingData() { return m_workingData; }
    const aGlobalAudioData& getGlobalAudio() const { return m_globalAudio; }

private:
    using tLevelList = ktArray<tLevelData*>;

    void releaseLevels();
    // Adds a line naming the element's file and line to the set-up report.
    void refuse(const kXmlElement& element, const char* what);
    void report(const kString& line);
    // Sets out from the element's attribute when there is one; a text that
    // is no path is reported and leaves out empty (false).
    bool readPath(const kXmlElement& element, const char* attribute, kTokenPath& out);
    // Deep copies of the "GameState" list under list, in reverse order.
    static void copyStates(const kXmlElement* list, ktLinkedList<kXmlElement*>& out);
    void parseChapter(const kXmlElement& chapter, std::int32_t tier);
    void parseAct(const kXmlElement& act, const ktArray<kToken>& chapterPlayers, std::int32_t tier,
                  std::int32_t chapter);
    // The acts of the tier (every act when tier is null), then of the
    // chapter (every one when chapter is null).
    void shortListLevelData(tLevelList& out, const unsigned char* tier, const unsigned char* chapter) const;
    static void shortListLevelData(const tLevelList& in, tLevelList& out, unsigned char chapter);
    static bool isAllComplete(const tLevelList& acts);
    bool actsBeforeMineCompleted(const tLevelList& acts, unsigned char actNumber) const;
    // Tiers 0 up to tierCount in turn, each as the list of its acts, while
    // visit answers true.
    template <class F> void walkTiers(F&& visit) const;
    // The default characters of the acts of the walked tiers, without
    // repeats.
    void collectCharacters(ktArray<kToken>& out, bool completeOnly) const;
    tLevelData* findLevel(const kToken& act);
    const tLevelData* findLevel(const kToken& act) const;
    tLevelData* findLevelBySequence(std::int32_t sequence);
    // The fields both directions of the save record share.
    static void sinkScores(kSink& sink, tLevelData& level);

    ktArray<tLevelData> m_levels;
    ktArray<ktPair<kToken, bool>> m_skins;
    ktArray<kToken> m_skinPickupNames;
    ktArray<ktPair<kToken, bool>> m_statues;
    ktArray<ktPair<kToken, kTokenPath>> m_ingameMenuPresentations;
    aGamePlayStatistics m_statistics;
    aGameWorkingData m_workingData;
    std::int32_t m_tierCount = 0;
    std::int32_t m_canonTierCount = 0;
    std::int32_t m_saveSlot = 0;
    kToken m_lastLevelPlayed;
    bool m_lastLevelCompleted = false;
    bool m_lastClientLevelCompleted = false;
    aGlobalAudioData m_globalAudio;
    aiLevelStateMaker* m_levelStateMaker = nullptr;
    kString m_setupReport;
    kString m_loadReport;
};
