#pragma once
// aLevelLoadState: the load screen of an act. Pushed above the new play
// state (and the act's fade and intro states), it runs sixteen load stages,
// one a tick: the load screen's own loads, the in-game menu, the HUD load
// and priming, the level's load steps, two priming passes with the play
// state's post-load callbacks between them and its post-prime callbacks
// after; then it pops itself. The progress bar rises through 0.045 + 0.045p
// (HUD load), 0.09 + 0.01p (HUD priming), 0.1 + 0.4p (level load),
// 0.5 + 0.4p (first priming) and 0.9 + 0.1p (second priming). The load is
// silent (-80 dB) and begins only after a 0.5 s fade pushed above it; the
// HOME-button menu is refused while it is on top; controller connects and
// disconnects go to the play state.
//
// When the HUD or the level fails to load, the act ends unfinished: the
// load state, the states above the play state and the play state go, and
// the level working data says finished and not completed. The play state is
// not told the level was completed, so nothing reports the act as won.
#include <cstdint>

#include "engine/Foundation/kFoundation_Functor.h"
#include "engine/InputSystem/kInputSystem_PlatformBase.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/GameStates/aGameStates_GameState.h"
#include "game/PlayStates/aPlayStates_ComponentLoadProgressBar.h"

class aPlayState;

class aLevelLoadState : public aGameState, public kABCInputConnectReceiver
{
    TESSAN_DECLARE_TYPEINFO()

public:
    using tStage = bool (aLevelLoadState::*)(float);
    static constexpr float FADE_SECONDS = 0.5f;

    aLevelLoadState() = default;
    ~aLevelLoadState() override;

    // Always true.
    bool initialise(const kToken& playStateName, const ktArray<kToken>& archetypeNames);
    using aGameState::initialise;
    void addPostLevelLoadCallback(const ktFunctor<void>& callback) { m_postLoad.add(callback); }
    void addPostLevelPrimeCallback(const ktFunctor<void>& callback) { m_postPrime.add(callback); }

    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine& engine) override;
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine& engine) override;
    bool permissionToEnterSystemMenu() override { return false; }

    void onConnect(long port, long type) override;
    void onDisconnect(long port, long type) override;

    std::int32_t getCurrentStage() const { return m_currentStage; }
    std::int32_t getStageCount() const { return m_stages.getCount(); }
    float getProgress() const { return m_progress; }
    bool hasFailed() const { return m_failed; }
    aPlayState* getPlayState() const { return m_playState; }
    const aComponentLoadProgressBar& getProgressBar() const { return m_progressBar; }

private:
    bool createText() { return true; }
    void destroyText() {}

    // The stages.
    bool startLoad(float);
    bool startProgressBarLoad(float seconds);
    bool progressBarLoad(float seconds);
    bool startLoadIngameMenu(float seconds);
    bool startLoadHud(float);
    bool loadHud(float);
    bool startPrimeHud(float);
    bool primeHud(float seconds);
    bool startLoadLevel(float);
    bool loadLevel(float);
    bool startPrimeLevel(float);
    bool primeLevel(float seconds);
    bool activatePostLevelLoadCallbacks(float);
    bool primeLevelFinally(float seconds);
    // One priming step of the level, its progress mapped to base + span * p;
    // with endLoad the asset system's level load ends when it is done.
    bool primeLevelInto(float seconds, float base, float span, bool endLoad);
    bool activatePostLevelPrimeCallbacks(float);

    ktArray<tStage> m_stages;
    std::int32_t m_currentStage = 0;
    aComponentLoadProgressBar m_progressBar;
    float m_progress = 0.0f;
    aPlayState* m_playState = nullptr;
    ktArray<kToken> m_archetypeNames;
    bool m_failed = false;
    kString m_playStateName;
    ktArray<ktFunctor<void>> m_postLoad;
    ktArray<ktFunctor<void>> m_postPrime;
    bool m_receiving = false;
};
