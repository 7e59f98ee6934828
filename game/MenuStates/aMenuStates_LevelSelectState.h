#pragma once
// aLevelSelectState: choosing a level. The presentation asks which levels
// are open ("onGetLevelData": a true property per unlocked level on
// "LevelUnlock", then "onLevelDataSet"), is told which level to propose
// ("progressiveLevel": where the story stands on the first visit, then the
// last level chosen or the one after it when that was completed), is shown
// the best scores of the level it has in focus every tick, and reports the
// choice ("onSelectLevel"): a story level goes on to the story character
// join screen, any other level starts at once with one player.
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

class aLevelSelectState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    aLevelSelectState() = default;
    ~aLevelSelectState() override = default;

    void onInitialise() override;
    void onUpdate(float seconds, aGameEngine& engine) override;
    void onPresentationLoaded() override;

    // 0 for an unlocked story or extras level, 1 otherwise (and for every
    // level without menu services).
    long testLevelLocked(const kToken& level) const;
    bool isFirstVisit() const { return m_firstVisit; }

private:
    void onGetLevelData(aGameEngine& engine, const tMenuEvent& event);
    void onSelectLevelAndProceed(aGameEngine& engine, const tMenuEvent& event);
    void unlockedLevels(ktArray<kToken>& levels) const;

    bool m_firstVisit = true;
};
