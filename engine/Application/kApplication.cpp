#include "engine/Application/kApplication.h"

#include <cstdio>

#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/FileSystem/kFileSystem_PAK.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/SaveSystem/kSaveSystem.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "engine/SystemMenu/kSystemMenu.h"
#include "platform/Disc/plDisc_Folder.h"
#include "platform/Log/plLog_Channel.h"

// Our own wording, one line: from x 190 the system font's 12-pixel cells
// leave room for 32 characters before the screen's right margin.
const char* const kApplication::LICENCE_NOTICE = "Quorvel runs on a host port.";

namespace
{

// The engine's language is English whatever the console is set to, so the
// disc-error messages, the movie's audio track and the game's texts agree.
constexpr keLanguage STARTUP_LANGUAGE = LANGUAGE_ENGLISH;
// The empty frame drawn before anything is loaded clears the whole target
// once and is drawn into the bloomed target with the bloom capture on, for
// the bloom pass that ends it.
constexpr unsigned long STARTUP_CLEAR = kNDLRenderer::CLEAR_ALL_ONCE;
constexpr unsigned long STARTUP_RENDER_FLAGS =
    kNDLRenderer::RENDER_BLOOM_CAPTURE | kNDLRenderer::RENDER_BLOOMED_TARGET;

// The file system's reports, which it may not deliver itself.
void applicationDiscError() { kErrorSystem::get()->tick(); }
void applicationBlockingReadBegin()
{
    if (kABCRenderer* r = kRenderer::get())
        r->suspendUsage();
}
void applicationBlockingReadEnd()
{
    if (kABCRenderer* r = kRenderer::get())
        r->resumeUsage();
}

} // namespace

kApplication::~kApplication() { kSystemMenu::destroy(); }

bool kApplication::initialise(const ktArray<kString>& args)
{
    // Kept for the engine's systems, which are started with the command line.
    m_args = args;
    m_systems.addDebugHandlers();
    onCommandLine(args);
    if (!initialisePlatformSystems())
    {
        killPlatformSystems();
        return false;
    }
    registerClasses();
    if (!m_systems.initialise(true, m_args))
    {
        killPlatformSystems();
        return false;
    }
    if (!onInitialise())
        return false;
    if (!kSystemMenu::create(kString("kSystemMenu"), *kMemorySystem::get().getDefaultHeap()))
        return false;
    return kSystemMenu::get()->initialise(this);
}

kFileSystemHooks kApplication::fileSystemHooks()
{
    kFileSystemHooks hooks;
    hooks.discError = &applicationDiscError;
    hooks.blockingReadBegin = &applicationBlockingReadBegin;
    hooks.blockingReadEnd = &applicationBlockingReadEnd;
    return hooks;
}

bool kApplication::initialisePlatformSystems()
{
    kFileSystemHooks::connect(fileSystemHooks());
    kLanguage::overrideLanguage(STARTUP_LANGUAGE);

    kABCHeap& heap = getHeap();
    if (!kRenderer::exists() && !kRenderer::create(heap))
        return false;
    kABCRenderer* renderer = kRenderer::get();
    renderer->startFrame();
    renderer->startRender(kCameraParams(), STARTUP_CLEAR, STARTUP_RENDER_FLAGS);
    renderer->endRender();
    renderer->renderBloomed(kBloomParams());
    renderer->endFrame();

    for (int i = 0; i < 3; ++i)
        kErrorSystem::get()->displayText(LICENCE_NOTICE, LICENCE_X, LICENCE_Y);

    if (!ktSingleton<kNativeAsyncFileRequestsWii>::create(heap, 16))
        return false;
    if (!ktSingleton<kNativeAsyncFileRequestsWii>::get()->initialise())
        return false;
    const kAsyncFileHandle handle =
        ktSingleton<kNativeAsyncFileRequestsWii>::get()->addAsyncFile(kFileSystemPAK::cDefaultPakFileName());
    // The archive is the reader's first file; its read cache, mounted later,
    // reads through the handle registered here.
    // The host folder is named too: a player who gave the wrong --data
    // sees which folder was taken for the disc.
    if (handle != 0)
    {
        const std::string root = pl::discGetRoot();
        pl::logLine(pl::LogLevel::Error, "Application", "quorvel: the disc%s%s%s has no %s, or it cannot be opened\n",
                    root.empty() ? "" : " in \"", root.c_str(), root.empty() ? "" : "\"",
                    kFileSystemPAK::cDefaultPakFileName().asString().c_str());
    }
    return handle == 0;
}

bool kApplication::updatePlatformSystems()
{
    if (kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get())
        reader->pollAsyncReadRequests(false);
    return false;
}

void kApplication::killPlatformSystems()
{
    ktSingleton<kNativeAsyncFileRequestsWii>::destroy();
    kFileSystemHooks::connect(kFileSystemHooks());
}

void kApplication::mainLoop()
{
    bool quit = false;
    do
    {
        quit |= updatePlatformSystems();
        m_systems.startFrame();
        m_systems.heartBeat();
        quit |= onHeartBeat();
        if (kSystemMenu* menu = kSystemMenu::get())
            quit |= menu->tick();
        quit |= kErrorSystem::get()->tick();
        render();
        if (kSystemMenu* menu = kSystemMenu::get())
            menu->render();
        m_systems.endFrame();
        m_systems.updateStats();
        finalise();
    } while (!quit);
}

void kApplication::kill()
{
    onKill();
    m_systems.removeDebugHandlers();
    m_systems.kill();
    killPlatformSystems();
}

void kApplication::releaseLeftAtExit()
{
    // The application first: its container's tick list still names the save
    // system.
    ktSingleton<kApplication>::destroy();
    kErrorSystem::destroy();
    kSaveSystem::destroy();
    kVideoSystem::destroy();
}
