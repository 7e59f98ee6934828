// Fuzz target: the root menu state's file chain. The input holds up to three
// files separated by 0xFF bytes: the main-menu file "MAINMENU.XML", and
// "MENU.XML" and "LEVELS.XML", which it may name. When the chain is
// accepted the root state goes on a stack, pushes its start menu, and the
// stack runs a few frames.
#include <cstddef>
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "game/GameEngine/aGameEngine_RegisterStateClasses.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_MenuState.h"
#include "platform/Disc/plDisc_Sim.h"
#include "tests/fuzz/fuzz_SplitFiles.h"

namespace
{
void setUp()
{
    static const bool ready = []
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        registerQuorvelClasses();
        return kFileSystem::create(kString("kFileSystem"), heap) &&
               kAssetSystem::create(kString("kAssetSystem"), heap) &&
               kGuiSystem::create(kString("kGuiSystem"), heap);
    }();
    (void)ready;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    setUp();
    pl::discRemoveAllFiles();
    static const char* const names[] = {"MAINMENU.XML", "MENU.XML", "LEVELS.XML"};
    fuzzSplitFiles(data, size, 3,
                   [&](std::size_t i, const kString& file)
                   { pl::discAddFile(names[i], file.c_str(), static_cast<std::uint32_t>(file.length())); });
    pl::discAddFile("TITLE.BNI", "x", 1);
    aGameEngine engine;
    aMenuState* menus = new aMenuState();
    if (!menus->parseMainMenuXml(kString("MAINMENU.XML")))
    {
        delete menus;
        return 0;
    }
    engine.pushState(menus);
    for (int frame = 0; frame < 3; ++frame)
    {
        engine.tick(1.0f / 60.0f);
        engine.render();
        engine.finalise();
    }
    engine.release();
    return 0;
}
