// The light gallery's route: the menus to the act, then a walk past each
// of the gallery's lights (tools/level/gallery_light.h has the layout).
#include "tools/demoplan/lightroute.h"

#include <cstdint>
#include <cstdio>

#include "platform/Host/plHost_InputLog.h"
#include "platform/Input/plInput_HostMap.h"

namespace galleryroute
{
namespace
{
// One step of the route: what the Remote holds for some frames.
struct tStep
{
    std::uint32_t frames;
    std::uint32_t buttons;
    float stickX, stickY;
    const char* why;
};

constexpr std::uint32_t A = pl::HOST_PAD_A;

const tStep LIGHT_ROUTE[] = {
    // The menus, as menu.qvil presses them: the title, the load screen's
    // first file, its "new game" message, the main menu's entry.
    {543, 0, 0, 0, "the splashes and the title"},
    {2, A, 0, 0, "A on the title"},
    {25, 0, 0, 0, ""},
    {2, A, 0, 0, "A on the first file"},
    {25, 0, 0, 0, ""},
    {2, A, 0, 0, "A on the new game message"},
    {25, 0, 0, 0, ""},
    {2, A, 0, 0, "A on the act's entry"},
    {160, 0, 0, 0, "the act loads; Bolt stands at the start"},
    // In the gallery.
    {60, 0, 0, 0, "still at the start, the check pad ahead"},
    {90, 0, -1.0f, 0.3f, "west past the blue tracked light"},
    {120, 0, 0, 1.0f, "north to the totem's ring"},
    {40, 0, 0, 0, "still before the totem"},
    {300, 0, 1.0f, 0, "east along the north side"},
    {40, 0, 0, 0, "still before the obelisk"},
    {240, 0, 0, -1.0f, "south to the sun's corner"},
    {40, 0, 0, 0, "still in the sun"},
};
} // namespace

bool writeLightLog(const std::string& file)
{
    pl::HostInputLog log;
    for (const tStep& step : LIGHT_ROUTE)
    {
        pl::HostPad pad;
        pad.buttons = step.buttons;
        pad.stickX = step.stickX;
        pad.stickY = step.stickY;
        pl::HostInputFrame frame;
        frame.attached = 1;
        frame.setPad(0, pad);
        for (std::uint32_t i = 0; i < step.frames; ++i)
            log.append(frame);
    }
    std::string error;
    if (!log.writeFile(file, error))
    {
        std::fprintf(stderr, "demoplan: %s\n", error.c_str());
        return false;
    }
    std::printf("demoplan: wrote %s\n", file.c_str());
    return true;
}
} // namespace galleryroute
