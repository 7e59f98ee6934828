// The texture gallery's route: the menus to the gallery's act, then a look
// from the start and a walk north between the runners (the layout is in
// tools/level/gallery_g1tex.h).
#include "tools/demoplan/texturegallery.h"

#include <cstdint>
#include <cstdio>

#include "platform/Host/plHost_InputLog.h"
#include "platform/Input/plInput_HostMap.h"

namespace texturegallery
{
namespace
{
// One step of the route: what the Remote holds for some frames.
struct tStep
{
    std::uint32_t frames;
    std::uint32_t buttons;
    float stickX, stickY;
};

constexpr std::uint32_t A = pl::HOST_PAD_A;

const tStep ROUTE[] = {
    // The menus: the splashes and the title, A on the title, on the load
    // screen's first file, on its "new game" message and on the main
    // menu's entry.
    {543, 0, 0, 0},
    {8, A, 0, 0},
    {19, 0, 0, 0},
    {8, A, 0, 0},
    {19, 0, 0, 0},
    {8, A, 0, 0},
    {19, 0, 0, 0},
    {8, A, 0, 0},
    // The act loads; Bolt stands at the start while the camera settles and
    // the view from the start is taken.
    {240, 0, 0, 0},
    // North along the runners, then still by the grunt's post.
    {70, 0, 0, 1.0f},
    {60, 0, 0, 0},
};
} // namespace

bool writeLog(const std::string& file)
{
    pl::HostInputLog log;
    for (const tStep& step : ROUTE)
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
} // namespace texturegallery
