#pragma once
// Host stand-in for the console's HOME-button menu library, as far as the
// black-out goes: the menu fades to black and closes, which a press of RESET
// or POWER starts while the menu is open.
#include <cstdint>

namespace pl
{

void homeMenuStartBlackOut();
// Host side: black-outs started since the last reset.
std::uint32_t homeMenuGetBlackOutCount();
void homeMenuResetBlackOut();

} // namespace pl
