#pragma once
// aHubState: the developer level selector. It reads a hub file of tiers,
// chapters and acts, shows them as a plain text menu on a 1024 x 768 grid,
// moves through the acts with player 0's stick or pad, and starts the chosen
// act ("MENUSKIP"; with "SELECT" held, as a profiling run) by pushing a
// level state, whose act handler it is, with the pad that pressed
// "MENUSKIP" as the only active controller. Its help lines are centred by
// the width the font draws them at, a line too wide for the screen broken
// between words. It keeps statistics, campaign data
// and global audio data of its own. A hub in network play starts the act in
// network mode and removes itself.
//
// An act's outro states are handed to the level state only, which runs
// them after a completed act (never after a quit or a failed load).
//
// Hub file: a root whose "Tier" children hold "Chapter"s ("name",
// "Players"/"Player" "name") holding "Act"s ("name", "ingameMenuLevelNameId",
// "World"/"Sky"/"Hud" "file", "AudioData", "IntroStates"/"OutroStates" with
// "GameState"s, "PlayerOverides"/"Player" "name"); an optional "Achievements"
// child for the statistics and an optional "Levels" child whose "file" names
// a document with a "Levels" element of further tiers. Each list of
// siblings starts at the first element of its kind and takes every later
// sibling. A missing or rootless file, an act without "name" or "World", or
// a path that is no path fails initialise with the file and line.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/GameStates/aGameStates_GameState.h"
#include "game/PlayStates/aPlayStates_AudioData.h"
#include "game/PlayStates/aPlayStates_GameWorkingData.h"
#include "game/PlayStates/aPlayStates_LevelOptions.h"
#include "game/PlayStates/aPlayStates_LevelWorkingData.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"

class aLevelState;
class kGuiText;

class aHubState : public aXmlGameState, public aiActHandler
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

public:
    static const kToken ACCEPT_BUTTON;
    static const kToken SELECT_BUTTON;
    // The menu grid, in pixels.
    static constexpr float GRID_WIDTH = 1024.0f;
    static constexpr float GRID_HEIGHT = 768.0f;

    struct tAct
    {
        aLevelOptions* options = nullptr;
        // Owned copies, in reverse document order (the push order).
        ktLinkedList<kXmlElement*> intros;
        ktLinkedList<kXmlElement*> outros;
        bool completed = false;
        kGuiText* text = nullptr;
    };
    struct tChapter
    {
        std::int32_t tier = 0;
        std::int8_t chapter = 0;
        kToken name;
        kTokenPath path;
        float number = 0.0f;
        ktArray<kToken> players;
        ktArray<tAct*> acts;
        kGuiText* text = nullptr;
    };

    aHubState();
    ~aHubState() override;

    bool initialise(const kXmlElement& element) override;
    using aGameState::initialise;
    // The hub file's root read (achievements, tiers, the "Levels" file),
    // the cursor placed and the help texts made: the part of initialise
    // after the file has loaded.
    bool readHub(const kXmlElement& root);
    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine& engine) override;
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine& engine) override;

    void setActComplete(const tActCompleteData& data) override;
    void pushAct(aGameEngine& engine, const tChapter& chapter, tAct& act, bool profile);

    // The cursor: -1 for none.
    void findNextAct();
    void findPreviousAct();
    void findNextChapter();
    void findPreviousChapter();
    // Each true only on the tick its direction becomes active.
    bool pressedLeft();
    bool pressedRight();
    bool pressedUp();
    bool pressedDown();
    // "MENUSKIP" triggered, "SELECT" held, on any local controller
    // (virtual: tests hold them on a stand-in).
    virtual bool pressedAccept() const;
    virtual bool heldSelect() const;
    void setChaptersTextState(bool visible);
    void updateMenuText();
    void formatMenuText();
    // The pixel place of a chapter's text; false (out untouched) outside 1
    // to 12.
    static bool calcTextPos(long chapter, float& x, float& y);

    std::int32_t getChapterCount() const { return m_chapters.getCount(); }
    const tChapter& getChapter(std::int32_t i) const { return *m_chapters[i]; }
    std::int32_t getCurrentChapter() const { return m_currentChapter; }
    std::int32_t getCurrentAct() const { return m_currentAct; }
    // The help texts' lines, in order (the two texts, each over as many
    // lines as it needs to stay on the screen, hence a list of lines rather
    // than one text each); null past the last.
    std::int32_t getHelpLineCount() const { return m_helpTexts.getCount(); }
    const kGuiText* getHelpText(std::int32_t i) const
    {
        return i >= 0 && i < m_helpTexts.getCount() ? m_helpTexts[i] : nullptr;
    }
    bool isNetworkPlay() const { return m_networkPlay; }
    aGamePlayStatistics& getStatistics() { return m_statistics; }
    aGameWorkingData& getGameData() { return m_gameData; }
    // Why initialise failed ("file, line n: ..."), empty otherwise.
    const kString& getError() const { return m_error; }

protected:
    // The level state for an act, on this state's heap.
    virtual aLevelState* createLevelState();

private:
    bool fail(const char* file, int line, const char* what);
    bool loadHubDocument(const char* path, kXmlDocument& document, const kXmlElement& from);
    bool parseHubXML(const kXmlElement& root);
    bool parseTierElement(const kXmlElement& tier);
    bool parseChapterXML(const kXmlElement& element, std::int32_t chapter, std::int32_t tier);
    bool parseActXML(const kXmlElement& element, tChapter& chapter);
    bool readPath(const kXmlElement& element, kTokenPath& out);
    kGuiText* makeText(const kString& text, const kColour& colour);
    // A help text's lines from grid row y down, y left on the row below the
    // last; false when a line cannot be made.
    bool makeHelpLines(const char* text, float& y);
    void deleteChapters();
    tChapter* currentChapter() const;
    // The pad that pressed accept this frame becomes the only active
    // controller; nothing changes when no local pad pressed it.
    void takeAcceptingController();
    // The direction's pad or stick action is held; true on the change.
    bool pressed(std::int32_t direction, const kToken& stick, const kToken& pad);

    ktArray<tChapter*> m_chapters;
    float m_horizontalScale = 1.0f / GRID_WIDTH;
    float m_verticalScale = 1.0f / GRID_HEIGHT;
    std::int32_t m_currentAct = -1;
    std::int32_t m_currentChapter = -1;
    ktArray<kGuiText*> m_helpTexts;
    bool m_previousDirection[4] = {false, false, false, false};
    aGamePlayStatistics m_statistics;
    aGameWorkingData m_gameData;
    aGlobalAudioData m_globalAudio;
    bool m_networkPlay = false;
    std::int32_t m_chapterNumber = 1;
    std::int32_t m_tierNumber = 1;
    kString m_error;
};
