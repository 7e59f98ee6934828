// Fuzz target: the boot file, taken as the game takes it: its paths, engine
// settings and boot sequences read, the boot state pushed, and a few frames
// run (the release sequence loads itself on the first). Every other
// sequence is then picked from the boot menu and run for a frame. A file
// that lacks a required piece boots nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "game/GameEngine/aGameEngine_QuorvObjectsSystems.h"
#include "game/GameEngine/aGameEngine_RegisterStateClasses.h"
#include "game/GameEngine/aQuorvel.h"
#include "game/GameStates/aGameStates_BootState.h"

namespace
{
bool setUp()
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    registerQuorvelClasses();
    if (!kGuiSystem::create("kGuiSystem", heap) || !aQuorvObjectsSystems::create("aQuorvObjectsSystems", heap))
        return false;
    aQuorvObjectsSystems::get()->createSystems();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        std::abort();
    if (size > (1u << 14))
        return 0;
    kXmlDocument document;
    document.SetValue("GAMEDATA/BOOT/Boot.xml");
    if (!document.LoadMemory(static_cast<unsigned long>(size), reinterpret_cast<const char*>(data)) ||
        document.Error() || !document.RootElement())
        return 0;
    aQuorvel app;
    aGameEngine& engine = app.getGameEngine();
    if (app.bootFrom(*document.RootElement()))
    {
        for (int frame = 0; frame < 3; ++frame)
            engine.tick(1.0f / 60);
        // From the menu, when the release sequence did not replace it.
        auto* boot = dynamic_cast<aBootState*>(engine.getTop());
        for (std::int32_t i = 0; boot && i < boot->getEntryCount() && i < 8; ++i)
        {
            boot->navigate(engine, true, false, false);
            engine.tick(1.0f / 60);
            boot = dynamic_cast<aBootState*>(engine.getTop());
            if (boot)
                boot->navigate(engine, false, false, true);
        }
    }
    engine.release();
    return 0;
}
