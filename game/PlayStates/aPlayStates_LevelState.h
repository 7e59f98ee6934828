#pragma once
// aLevelState: the game state that owns one act from its choice until the
// player leaves it. Every time it gains focus it restarts the per-level
// services; then, while the act is not finished, it builds the play state
// (profile when profiling, battle in play mode 2, else story) and stacks
// above it a 1 s "_FadeState", the intro states (first load only) and the
// level load state; once the act is finished it runs the outro states (a
// completed act only) and pops itself. It is the play state's act handler
// and passes the report on to its creator, exactly once per attempt: when
// an attempt ends without a report (a failed load) it reports the act as not
// completed itself.
//
// An intro or outro element from which no state can be made is skipped with
// an error naming the element.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/GameStates/aGameStates_GameState.h"
#include "game/PlayStates/aPlayStates_LevelOptions.h"
#include "game/PlayStates/aPlayStates_LevelWorkingData.h"

class aGameWorkingData;
class aPlayState;

class aLevelState : public aGameState, public aiActHandler
{
    TESSAN_DECLARE_TYPEINFO()

public:
    enum ePlayStateKind : std::int32_t
    {
        PLAY_STATE_STORY = 0,
        PLAY_STATE_BATTLE = 1,
        PLAY_STATE_PROFILE = 2,
    };
    static constexpr float FADE_SECONDS = 1.0f;

    aLevelState();
    ~aLevelState() override;

    // Always true. The lists are in push order (the element listed first in
    // the act's XML last).
    bool initialise(aGameWorkingData& gameData, aLevelOptions& options, aiActHandler& actHandler,
                    const ktArray<const kXmlElement*>& intros, const ktArray<const kXmlElement*>& outros);
    using aGameState::initialise;

    void tick(float, aGameEngine&) override {}
    void render(const aGameEngine&) override {}
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine&) override {}

    void loadLevel(aGameEngine& engine);
    void returnToHub(aGameEngine& engine);
    void startup();
    void shutdown();
    void setActComplete(const tActCompleteData& data) override;

    // Profiling first, so that a profiled battle act is profiled.
    static ePlayStateKind choosePlayState(const aLevelOptions& options);
    // The archetypes the load adds: the players' names, with "Deathmatch"
    // in front in a battle act.
    static void loadArchetypeNames(const aLevelOptions& options, ktArray<kToken>& names);

    aLevelWorkingData* getLevelData() const { return m_levelData; }
    bool isStarted() const { return m_started; }

protected:
    // The play state of that kind, on this state's heap; null when it cannot
    // be made.
    virtual aPlayState* createPlayState(ePlayStateKind kind);

private:
    // Makes and pushes the states of the elements, in order; an element
    // that makes no state is skipped, said on standard error.
    void pushXmlStates(aGameEngine& engine, const ktArray<const kXmlElement*>& elements, const char* what);

    aLevelWorkingData* m_levelData = nullptr;
    aLevelOptions* m_options = nullptr;
    aPlayOptions* m_playOptions = nullptr;
    aiActHandler* m_actHandler = nullptr;
    bool m_started = false;
    ktArray<const kXmlElement*> m_intros;
    ktArray<const kXmlElement*> m_outros;
    // Whether the current attempt's result was passed on.
    bool m_reported = false;
};
