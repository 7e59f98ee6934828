#include "platform/HomeMenu/plHomeMenu_Library.h"

namespace pl
{

namespace
{
std::uint32_t g_blackOuts = 0;
} // namespace

void homeMenuStartBlackOut() { ++g_blackOuts; }
std::uint32_t homeMenuGetBlackOutCount() { return g_blackOuts; }
void homeMenuResetBlackOut() { g_blackOuts = 0; }

} // namespace pl
