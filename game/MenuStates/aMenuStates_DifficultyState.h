#pragma once
// aDifficultyState: the way into story play. It shows the difficulty held
// in the menu options ("EASY", "NORMAL", "HARD" as "difficulty" on
// "UIContract"); a choice stores it, sets story mode and replaces this
// screen with the hub ("HUB").
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

class aDifficultyState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    aDifficultyState() = default;
    ~aDifficultyState() override = default;

    void onInitialise() override;
    void onPresentationLoaded() override;

private:
    void onRequestEasy(aGameEngine& engine, const tMenuEvent&) { choose(engine, 0); }
    void onRequestNormal(aGameEngine& engine, const tMenuEvent&) { choose(engine, 1); }
    void onRequestHard(aGameEngine& engine, const tMenuEvent&) { choose(engine, 2); }
    void choose(aGameEngine& engine, std::int32_t difficulty);
};
