// Fuzz target: loading a world file that holds lights and visual elements
// (their ring assets, setups, light records) on a recording renderer. The
// first byte picks the form ('T': text, anything else: binary); the rest is
// the archive. A load either fails with a message or yields a world whose
// lights and visuals can be ticked, swept, re-tested, drawn, saved and
// released.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/LightSystem/kLightSystem.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/LightSystem/kLightSystem_Manager.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Component.h"
#include "engine/VisualSystem/kVisualSystem_Element.h"
#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "engine/VisualSystem/kVisualSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "tests/engine/WorldSystem/kWorldSystem_TestWorld.h"
#include "tests/support/kTestSupport_RecordingRenderer.h"

namespace
{
// Static storage keeps this object alive across inputs, which matters because the renderer
// exchange is given its address and not a copy.
rectest::RecordingRenderer g_renderer;

bool flvInitialise()
{
    worldtest::registerClasses();
    registerFactory_kLightElement();
    registerFactory_kLightInstance();
    registerFactory_kLightComponent();
    registerFactory_kVisualElement();
    registerFactory_kVisualInstance();
    registerFactory_kGeometryInstance();
    registerFactory_kVisualComponent();
    registerFactory_kVisualSetup();
    registerFactory_kRingAssets();
    kRenderer::exchange(&g_renderer);
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    // The chain stops at the first system that cannot be created, and the false result makes every
    // later input return at once.
    return kWorldSystem::create(kString("kWorldSystem"), heap) &&
           kLightSystem::create(kString("kLightSystem"), heap) &&
           kVisualSystem::create(kString("kVisualSystem"), heap);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A static local runs the set-up on the first input only; the registered classes and the three
    // systems then serve all later inputs.
    static const bool ready = flvInitialise();
    // The lower bound protects data[0] and size - 1 below; the upper one, 1 MiB, also keeps the
    // cast to a signed 32-bit length in range.
    if (!ready || size < 1 || size > (1u << 20))
        return 0;
    const kScribe::keScribeMode mode = data[0] == 'T' ? kScribe::TEXT_READ : kScribe::BINARY_READ;
    // The mode byte is left out of the archive, so a one-byte input gives an archive of length 0.
    kScribe reader(static_cast<std::int32_t>(size - 1), data + 1, mode);
    kWorld* world = kWorldSystem::get()->loadWorld(reader);
    reader.close();
    // Asked only after close, so an error recorded while closing counts as a failed load too.
    if (reader.failed())
    {
        if (reader.getErrorMessages().isEmpty())
        {
            std::fprintf(stderr, "a failed load gave no message\n");
            std::abort();
        }
        // A failed load may still hand back a world, which has to be released here or it would
        // stay into the next input.
        if (world)
            kWorldSystem::get()->releaseWorld(*world);
        return 0;
    }
    if (!world)
        return 0;
    // Rounds 0, 1 and 2 use default, PS2 and default lighting, so the mode is switched both ways
    // on a live world.
    for (int i = 0; i < 3; ++i)
    {
        world->tick(0.1f);
        kMainPebbleTask& sweep = world->getMainPebbleTask();
        sweep.resetTask();
        sweep.primeTimer(1u << 30);
        sweep.runStages();
        for (kWorldComponent* component : world->getWorldComponents())
            if (auto* lights = tessan_cast<kLightComponent>(component))
                if (kLightManager* manager = lights->getLightManager())
                {
                    // Set before the manager's stages run, so they work under this round's mode.
                    lights->setLightingMode(i == 1 ? kLightComponent::LIGHTING_PS2
                                                   : kLightComponent::LIGHTING_DEFAULT);
                    manager->primeTimer(1u << 30);
                    manager->runStages();
                }
    }
    world->render(~0u);
    // The save is binary even when the input was text, and it covers the state left by the three
    // ticks.
    kScribe writer(kScribe::BINARY_WRITE);
    kWorldSystem::get()->saveWorld(*world, writer);
    writer.close();
    kWorldSystem::get()->releaseWorld(*world);
    return 0;
}
