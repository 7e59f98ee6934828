// Fuzz target: a HUD file made of arbitrary bytes, loaded by the HUD
// component over a DDF system holding every HUD element kind, then primed,
// settled, fed and ticked. The first byte picks the form ('T': a text
// archive, anything else: binary), the rest is the file. A file that does
// not load must leave a message naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "game/PlayStates/aPlayStates_HudComponent.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"
#include "tests/game/PlayStates/aPlayStates_HudTestFiles.h"

namespace
{
// The folder the inputs are written to, made once and removed at exit.
std::string g_folder;

void removeFolder()
{
    for (const char* name : {"/HUD.TXT", "/HUD.TBR"})
        ::unlink((g_folder + name).c_str());
    ::rmdir(g_folder.c_str());
}

const std::string& folder()
{
    if (g_folder.empty())
    {
        char pattern[] = "/tmp/quorvel_fuzz_hud_XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        g_folder = pattern;
        std::atexit(&removeFolder);
    }
    return g_folder;
}

bool setUp()
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    registerFactory_kWorld();
    registerBrevindoClasses();
    hudfiles::registerHudKinds();
    if (!kTextPakSystem::create("kTextPakSystem", heap) || !kDDFSystem::create("kDDFSystem", heap) ||
        !kWorldSystem::create("kWorldSystem", heap) || !kGuiSystem::create(kString("kGuiSystem"), heap))
        return false;
    kDDFSystem::get()->setPakDirectory("GAMEDATA", "");
    return hudfiles::loadDDFs(*kDDFSystem::get(), hudfiles::hudDDFs("aHudIcon"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        std::abort();
    if (size < 1 || size > (1u << 20))
        return 0;
    const bool text = data[0] == 'T';
    const std::string file = folder() + (text ? "/HUD.TXT" : "/HUD.TBR");
    if (FILE* out = std::fopen(file.c_str(), "wb"))
    {
        std::fwrite(data + 1, 1, size - 1, out);
        std::fclose(out);
    }
    else
        return 0;

    const kTokenPath path(file.c_str());
    aHudComponent hud;
    hud.initialise(path);
    hud.startLoadHud();
    keResult result = K_RESULT_SUCCEEDED;
    float progress = 0.0f;
    bool done = false;
    for (int i = 0; i < 16 && !done; ++i)
        done = hud.updateLoad(result, progress);
    if (!done || result == K_RESULT_FAILED)
        std::abort(); // with no paks the load never fails or waits
    const kString& error = hud.getImp()->getLoadError();
    if (!hud.getImp()->getWorld() && error.isEmpty())
    {
        std::fprintf(stderr, "a file that did not load left no message\n");
        std::abort();
    }
    hud.startPrimeHud();
    for (int i = 0; i < 16 && !hud.updatePrimeHud(0.0f, progress); ++i)
    {
    }
    hud.levelLoadComplete();
    kCameraParams camera;
    hud.viewportPlayerSet(0, kToken("hero"), true);
    hud.viewportDataSet(0, 0.0f, 0.0f, 1.0f, 0.5f, 4.0f / 3.0f, camera);
    hud.iconActiveSet(0, kToken("coin"), aHudLayoutType::tLocation::TOP_CENTRE, true, 0.4f);
    hud.bossHealthBarActivate(0, aHudLayoutType::tLocation::TOP_RIGHT);
    hud.nifActivateDuration(0, kToken("star"), kToken("spin"), aHudLayoutType::tLocation::TOP_CENTRE, 0.1f);
    hud.fadeOutActivate(0, aHudComponent::getFadeNameLetterbox(), true);
    hud.reticuleActivate(0, true);
    hud.putTextInViewport(0, aHudLayoutType::tLocation::MIDDLE_CENTRE, kToken("fuzz"), 0.1f);
    hud.tick(0.2f);
    hud.viewportPlayerSet(0, kToken("rival"), false);
    hud.tick(0.2f);
    return 0;
}
