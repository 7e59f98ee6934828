#pragma once
// aCheatState: the cheat screen. The first active controller enters
// directions and the special button; a press counts when it comes more
// than 0.3 s and less than 0.7 s after the last counted one (or starts an
// empty sequence), and a pause of more than 0.9 s empties the sequence.
// After each counted press the last eight are matched against the cheat
// table. "UP_ATTACK" clears the activated cheats; back leaves (after a
// reminder prompt when cheats are active). The presentation is shown the
// entered sequence and the activated cheats on "CheatsContract".
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "game/MenuStates/aMenuStates_CheatManager.h"

class aCheatState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    // Seconds between counted presses: more than the first, less than the
    // second; a pause longer than the third starts again.
    static constexpr double MIN_GAP = 0.3;
    static constexpr double MAX_GAP = 0.7;
    static constexpr double RESET_GAP = 0.9;
    // "cheat%d" properties always written, named or empty.
    static constexpr std::int32_t LISTED_CHEATS = 8;

    aCheatState() : aBaseUiFaceState(false, true) {}
    ~aCheatState() override = default;

    void onInitialise() override;
    void onUpdate(float seconds, aGameEngine& engine) override;

    const aCheatSequence& getSequence() const { return m_sequence; }

private:
    aCheatSequence::eCheatInput readInput() const;
    void updateProperties();

    aCheatSequence m_sequence;
    double m_lastInputTime = 0.0;
};
