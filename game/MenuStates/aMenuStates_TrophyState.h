#pragma once
// aTrophyState: the trophy room. Every unlocked statue is shown (a true
// property of its name on "TrophyRoomContract"); back from the first
// active controller closes the room.
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

class aTrophyState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    aTrophyState() = default;
    ~aTrophyState() override = default;

    void onUpdate(float seconds, aGameEngine& engine) override;
    void onPresentationLoaded() override;
};
