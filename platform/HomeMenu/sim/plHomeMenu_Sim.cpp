/*
 * Lets tests steer the menu library and read its record, by working directly on the state the
 * library uses. A scripted selection is consumed by homeMenuCalc, and the pointer and Classic
 * Controller values by homeMenuPadRead.
 */
#include "platform/HomeMenu/plHomeMenu_Sim.h"

#include "platform/HomeMenu/plHomeMenu_Backend.h"
#include "platform/HomeMenu/plHomeMenu_LibraryState.h"

namespace pl
{

// Tests choose through homeMenuScriptSelection, which the shared part
// answers before asking here.
std::int32_t homeMenuBackendChoose(const HBMControllerData&, std::uint32_t)
{
    // With nothing scripted the menu therefore stays open.
    return HOME_MENU_SELECT_NULL;
}

// Tests read the draws from the record; nothing reaches the picture.
void homeMenuBackendDraw() {}

const HomeMenuRecord& homeMenuGetRecord()
{
    return homeMenuState().record;
}

// Replaces an earlier script; a negative button restores the empty one and its steps are ignored.
void homeMenuScriptSelection(std::int32_t button, std::uint32_t steps)
{
    homeMenuState().script = button >= 0 ? HomeMenuScripted{button, steps} : HomeMenuScripted();
}

// An invalid port is ignored, and records already read keep their old values.
void homeMenuSetPointer(std::int32_t port, std::int8_t valid, float x, float y)
{
    if (!homeMenuValidPort(port))
        return;
    homeMenuState().ports[port].pointerValid = valid;
    homeMenuState().ports[port].pointer = {x, y};
}

void homeMenuSetClassic(std::int32_t port, std::uint32_t held, float stickX, float stickY)
{
    if (!homeMenuValidPort(port))
        return;
    homeMenuState().ports[port].classicHeld = held;
    homeMenuState().ports[port].classicStickX = stickX;
    homeMenuState().ports[port].classicStickY = stickY;
}

std::uint32_t homeMenuGetBlackOutCount()
{
    return homeMenuState().blackOuts;
}

void homeMenuResetBlackOut()
{
    homeMenuState().blackOuts = 0;
}

// An open menu is dropped without counting a delete. References from homeMenuGetRecord stay valid,
// as the record is assigned in place.
void homeMenuReset()
{
    homeMenuState().record = HomeMenuRecord();
    homeMenuState().script = HomeMenuScripted();
    for (HomeMenuPortExtras& p : homeMenuState().ports)
        p = HomeMenuPortExtras();
    homeMenuState().blackOuts = 0;
}

} // namespace pl
