/*
 * Brings the engine's singleton systems up, drives them each frame and takes them down. Start-up
 * creates each system after the ones it is wired to and enters the ticking ones in m_tickList,
 * which heartBeat() walks with a clamped frame time. The world-side systems are registered with
 * the world system as well. Shutdown takes a system off these lists before destroying it, because
 * the tick list holds plain pointers. One teardown routine serves both a normal shutdown and a
 * start that failed part-way.
 */
#include "engine/Application/kApplication_TessanSystems.h"

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/ConsoleSystem/kConsoleSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/FileSystem/kFileSystem_PAK.h"
#include "engine/Foundation/kFoundation_Statistician.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/LightSystem/kLightSystem_ShadowManager.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/SaveSystem/kSaveSystem.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/TaskSystem/kTaskSystem.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/WorldSystem/kWorldSystem.h"

std::int32_t kTessanSystems::s_nextTickOrder = 0;

bool kTessanSystems::initialise(bool withInput, ktArray<kString>& args)
{
    if (!initialiseTessan(withInput, args))
    {
        // The start may have stopped at any step. killTessan() copes with that because it tests
        // the world-side systems for null and unregisterTemporalSystem() ignores a null pointer.
        killTessan();
        return false;
    }
    createStats();
    // Sampled after start-up, so the first heartBeat() measures from here and not from zero or
    // from before the systems were created.
    m_currentTime = static_cast<float>(kTimer::toTime(kTimer::getCounter()));
    return true;
}

void kTessanSystems::kill()
{
    destroyStats();
    killTessan();
}

void kTessanSystems::createStats()
{
    // A statistician that already exists is used but not owned: m_madeStats stays false and
    // destroyStats() leaves it alone.
    if (!kStatistician::get())
        m_madeStats = kStatistician::create(*kMemorySystem::get().getDefaultHeap());
}

void kTessanSystems::flushStats()
{
    if (kStatistician* statistician = kStatistician::get())
        statistician->clear();
}

void kTessanSystems::destroyStats()
{
    if (m_madeStats)
        kStatistician::destroy();
    m_madeStats = false;
}

void kTessanSystems::startFrame()
{
    kTimer::frameStart();
    if (kABCRenderer* renderer = kRenderer::get())
        renderer->startFrame();
}

void kTessanSystems::endFrame()
{
    if (kABCRenderer* renderer = kRenderer::get())
        renderer->endFrame();
}

// Only the delta is clamped, not the clock. If 0.25 seconds have passed since the last beat, the
// systems tick with 0.1 while m_currentTime advances by the full 0.25, so the sum of the deltas
// can fall behind the current time.
void kTessanSystems::heartBeat()
{
    const float previous = m_currentTime;
    m_currentTime = static_cast<float>(kTimer::toTime(kTimer::getCounter()));
    float delta = m_currentTime - previous;
    if (delta >= m_maximumDelta)
        delta = m_maximumDelta;
    m_deltaTime = delta;
    // The count is re-read after every entry: a tick may change the list.
    for (std::int32_t i = 0; i < m_tickList.getCount(); ++i)
        m_tickList[i].system->tick(delta);
}

// Lower orders tick first, and -1 takes the next number from the shared counter. On a first start
// with input, where the console system did not exist before, the order is task 0, asset 1, input
// 2, camera 3, GUI 4, save 5, console 6 and sound 7.
void kTessanSystems::registerTemporalSystem(kABCTemporalSystem* system, long tickOrder)
{
    if (tickOrder == -1)
        tickOrder = s_nextTickOrder++;
    if (!m_tickList.add(kRegisteredTemporalSystem{system, static_cast<std::int32_t>(tickOrder)}))
        return;
    kAlgorithm::bubbleSort(m_tickList, &kTessanSystems::sortRegisteredSystem);
}

void kTessanSystems::unregisterTemporalSystem(kABCTemporalSystem* system)
{
    // killTessan() passes the result of get() directly, which is null for a system that was never
    // created.
    if (!system)
        return;
    for (std::int32_t i = 0; i < m_tickList.getCount(); ++i)
        if (m_tickList[i].system == system)
            m_tickList.remove(m_tickList.begin() + i--);
}

void kTessanSystems::registerTessanClasses() { ::registerTessanClasses(); }

// Stops at the first failure and cleans nothing up itself; initialise() calls killTessan() for
// that.
bool kTessanSystems::initialiseTessan(bool withInput, ktArray<kString>&)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();

    kTimer::initialise();

    if (!kTaskSystem::create(kString("kTaskSystem"), heap))
        return false;
    kTaskSystem::get()->setBudgetDivisor(kTaskSystem::DEFAULT_BUDGET_DIVISOR);
    registerTemporalSystem(kTaskSystem::get(), -1);

    if (!kFileSystem::create(kString("kFileSystem"), heap))
        return false;
    // Without the archive the game runs from the plain disc; an archive that
    // is there but does not mount (its error is printed) is a broken disc,
    // which the game must not start on.
    if (!kFileSystem::get()->addPakFileSystem(kFileSystemPAK::cDefaultPakFileName().asString()) &&
        kFileSystem::get()->isPakUnusable())
        return false;

    // kApplication::initialisePlatformSystems() has normally created the renderer already to draw
    // its empty frame, and that one is kept.
    if (!kRenderer::exists() && !kRenderer::create(heap))
        return false;

    if (!kAssetSystem::create(kString("kAssetSystem"), heap))
        return false;
    registerTemporalSystem(kAssetSystem::get(), -1);

    if (withInput)
    {
        if (!kInputSystem::create(kString("kInputSystem"), heap) || !kInputSystem::get()->initialise())
            return false;
        registerTemporalSystem(kInputSystem::get(), -1);
    }

    if (!kCameraSystem::create(kString("kCameraSystem"), heap) || !kCameraSystem::get()->initialise())
        return false;
    registerTemporalSystem(kCameraSystem::get(), -1);

    if (!kGuiSystem::create(kString("kGuiSystem"), heap) ||
        !kGuiSystem::get()->initialise(kTokenPath("UI\\FONT.NIF"), kTokenPath("UI\\FONT.XML")))
        return false;
    registerTemporalSystem(kGuiSystem::get(), -1);

    if (!kVideoSystem::create(kString("kVideoSystem"), heap) || !kVideoSystem::get()->initialise())
        return false;

    if (!kSaveSystem::create(kString("kSaveSystem"), heap) ||
        !kSaveSystem::get()->initialise(kToken(SAVE_TITLE), SAVE_TITLE_VALUE, kToken()))
        return false;
    registerTemporalSystem(kSaveSystem::get(), -1);

    // A console system that exists beforehand is left as it is: it is neither initialised, ticked
    // nor given keyboard input from here.
    if (!kConsoleSystem::get())
    {
        if (!kConsoleSystem::create(kString("kConsoleSystem"), heap))
            return false;
        kConsoleSystem::get()->initialise();
        registerTemporalSystem(kConsoleSystem::get(), -1);
        if (withInput)
            kInputSystem::get()->addKeyboardReceiver(kConsoleSystem::get());
    }

    // The world system must exist before the five systems below, since each is registered with it
    // straight after its creation. killTessan() relies on this order too.
    if (!kWorldSystem::create(kString("kWorldSystem"), heap))
        return false;
    kWorldSystem& world = *kWorldSystem::get();

    if (!kAnimationSystem::create(kString("kAnimationSystem"), heap))
        return false;
    world.registerWorldableSystem(*kAnimationSystem::get());
    if (!kCollisionSystem::create(kString("kCollisionSystem"), heap))
        return false;
    world.registerWorldableSystem(*kCollisionSystem::get());
    if (!kLightSystem::create(kString("kLightSystem"), heap))
        return false;
    // Light components receive the shadow factory as a function pointer, set before any world can
    // be registered with lights by this start-up's caller.
    kLightComponent::setShadowMaker(&kShadowManager::make);
    world.registerWorldableSystem(*kLightSystem::get());
    if (!kSoundSystem::create(kString("kSoundSystem"), heap))
        return false;
    world.registerWorldableSystem(*kSoundSystem::get());
    if (!kVisualSystem::create(kString("kVisualSystem"), heap))
        return false;
    world.registerWorldableSystem(*kVisualSystem::get());

    // The sound system is created before the visual system but started after it.
    if (!kSoundSystem::get()->initialise())
        return false;
    registerTemporalSystem(kSoundSystem::get(), -1);
    return true;
}

void kTessanSystems::killTessan()
{
    // Without a world system none of the systems in this block was created by initialiseTessan(),
    // so the whole block can be skipped.
    if (kWorldSystem* world = kWorldSystem::get())
    {
        // Worlds are released and the asset system flushed while the systems that serve the worlds
        // still exist. Those systems then go in the reverse of their creation order, with the
        // world system last.
        world->releaseAllWorlds();
        if (kAssetSystem* assets = kAssetSystem::get())
            assets->flush();
        if (kVisualSystem* s = kVisualSystem::get())
            world->deregisterWorldableSystem(*s);
        kVisualSystem::destroy();
        if (kSoundSystem* s = kSoundSystem::get())
        {
            // Sound is the one world-side system that is also in the tick list, so it has to leave
            // both lists before it is destroyed.
            unregisterTemporalSystem(s);
            world->deregisterWorldableSystem(*s);
        }
        kSoundSystem::destroy();
        if (kLightSystem* s = kLightSystem::get())
            world->deregisterWorldableSystem(*s);
        kLightSystem::destroy();
        if (kCollisionSystem* s = kCollisionSystem::get())
            world->deregisterWorldableSystem(*s);
        kCollisionSystem::destroy();
        if (kAnimationSystem* s = kAnimationSystem::get())
            world->deregisterWorldableSystem(*s);
        kAnimationSystem::destroy();
        kWorldSystem::destroy();
    }

    // The video and save systems are not destroyed here, and the save system keeps its tick entry.
    // kApplication::releaseLeftAtExit() therefore destroys the application, and this list with it,
    // before the save system.
    unregisterTemporalSystem(kCameraSystem::get());
    kCameraSystem::destroy();
    // The receiver is detached while both systems still exist, as the input system was given a
    // pointer to the console system.
    if (kInputSystem::get() && kConsoleSystem::get())
        kInputSystem::get()->removeKeyboardReceiver(kConsoleSystem::get());
    unregisterTemporalSystem(kConsoleSystem::get());
    kConsoleSystem::destroy();
    unregisterTemporalSystem(kGuiSystem::get());
    kGuiSystem::destroy();
    unregisterTemporalSystem(kInputSystem::get());
    kInputSystem::destroy();
    unregisterTemporalSystem(kAssetSystem::get());
    kAssetSystem::destroy();
    kFileSystem::destroy();
    unregisterTemporalSystem(kTaskSystem::get());
    kTaskSystem::destroy();
    kRenderer::destroy();
    kTimer::destroy();
}
