#pragma once
// The HOME-button menu library's state: its record, the selection a test
// scripted, the pointer and Classic Controller input a test set, and the
// black-out count. The library works on it and the test backend's controls
// (plHomeMenu_Sim.h) set it; nothing else includes this header.
#include <cstdint>

#include "platform/HomeMenu/plHomeMenu_Sim.h"

namespace pl
{

struct HomeMenuScripted
{
    std::int32_t button = HOME_MENU_SELECT_NULL;
    std::uint32_t steps = 0;
};

struct HomeMenuPortExtras
{
    std::int8_t pointerValid = 0;
    Vec2 pointer;
    std::uint32_t classicHeld = 0;
    float classicStickX = 0.0f;
    float classicStickY = 0.0f;
};

struct HomeMenuState
{
    std::uint32_t blackOuts = 0;
    HomeMenuRecord record;
    HomeMenuScripted script;
    HomeMenuPortExtras ports[PAD_PORT_COUNT];
};

HomeMenuState& homeMenuState();

inline bool homeMenuValidPort(std::int32_t port)
{
    return port >= 0 && port < PAD_PORT_COUNT;
}

} // namespace pl
