#pragma once
// aBattleSelectState: the battle-select screen. The presentation picks the
// map (answered as a level name, "DM1" to "DM4"), the kind of limit (time in
// minutes or kills) and its value from the ladder 1, 2, 5, 10, 15, 20; the
// screen steps the ladder and toggles the kind on request, and on "onBattle"
// writes the limits into the menu options, selects the level and opens the
// battle join screen. Coming back after a battle it shows the last choice.
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

class aBattleSelectState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    static constexpr std::int32_t LIMIT_COUNT = 6;
    static const long LIMITS[LIMIT_COUNT];
    // The limit taken when the presentation shows none.
    static constexpr long DEFAULT_LIMIT = 10;

    aBattleSelectState() = default;
    ~aBattleSelectState() override = default;

    void onInitialise() override;
    void onPresentationLoaded() override;

    // Map title to level name.
    const ktArrayMap<kToken, kToken>& getMapTable() const { return m_mapTable; }
    bool isFirstBattleSelect() const { return m_firstBattleSelect; }

private:
    void onBattle(aGameEngine& engine, const tMenuEvent& event);
    void onModeToggle(aGameEngine& engine, const tMenuEvent& event);
    void onLimitInc(aGameEngine& engine, const tMenuEvent& event);
    void onLimitDec(aGameEngine& engine, const tMenuEvent& event);
    long limitGet() const;
    void limitSet(long limit);

    bool m_firstBattleSelect = true;
    kString m_lastMap;
    kString m_lastMode;
    kString m_lastLimit;
    ktArrayMap<kToken, kToken> m_mapTable;
};
