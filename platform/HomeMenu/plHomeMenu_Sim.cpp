#include "platform/HomeMenu/plHomeMenu_Backend.h"

namespace pl
{

// Tests choose through homeMenuScriptSelection, which the shared part
// answers before asking here.
std::int32_t homeMenuBackendChoose(const HBMControllerData&, std::uint32_t)
{
    return HOME_MENU_SELECT_NULL;
}

// Tests read the draws from the record; nothing reaches the picture.
void homeMenuBackendDraw() {}

} // namespace pl
