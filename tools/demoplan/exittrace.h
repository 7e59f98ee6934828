#pragma once
// demoplan's trace of the program's end: when a way out of the program was
// asked for (POWER, the HOME-button menu's "Wii Menu" or "Reset", the main
// menu's Quit) the main loop ends, the game releases itself, the engine
// systems go, and the error system takes the way out. The trace prints:
//
//   FRAME exit ACTION              the way out the error system holds as the
//                                  game's release begins: restart, menu, power
//                                  (or none, when the planner ended the run)
//   FRAME game-systems NAMES...    the game's and the framework's systems that
//                                  exist (printed before and after the game's
//                                  release, followed by "states N", the
//                                  game-state stack's depth)
//   FRAME engine-systems NAMES...  the engine systems that exist after the
//                                  application's kill, followed by
//                                  "ticking N" (the container's tick list)
//                                  and "reader yes|no" (the asynchronous disc
//                                  reader)
//
// and, from the host's report at the way out, "demoplan: returned to
// menu|powered off|restart requested after N frames; ...".
#include <cstdio>

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/Application/kApplication.h"
#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/ConsoleSystem/kConsoleSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ErrorSystem/kErrorSystemWii.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/SaveSystem/kSaveSystem.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/TaskSystem/kTaskSystem.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "game/GameEngine/aGameEngine_QuorvObjectsSystems.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/LanguageSystem/aLanguageSystem.h"

namespace demoexit
{

inline const char* exitName()
{
    const auto* errors = static_cast<const kErrorSystemWii*>(kErrorSystem::get());
    switch (errors ? errors->getExitAction() : kErrorSystemWii::EXIT_NONE)
    {
    case kErrorSystemWii::EXIT_RESTART:
        return "restart";
    case kErrorSystemWii::EXIT_RETURN_TO_MENU:
        return "menu";
    case kErrorSystemWii::EXIT_SHUTDOWN:
        return "power";
    default:
        return "none";
    }
}

inline void traceExit(std::FILE* out, int frame)
{
    std::fprintf(out, "%d exit %s\n", frame, exitName());
}

inline void traceGameSystems(std::FILE* out, int frame, const aGameEngine& engine)
{
    std::fprintf(out, "%d game-systems", frame);
    if (kBrevindoSystems::get())
        std::fprintf(out, " kBrevindoSystems");
    if (aQuorvObjectsSystems::get())
        std::fprintf(out, " aQuorvObjectsSystems");
    if (aLanguageSystem::get())
        std::fprintf(out, " aLanguageSystem");
    std::fprintf(out, " states %d\n", static_cast<int>(engine.getCount()));
}

inline void traceEngineSystems(std::FILE* out, int frame)
{
    struct
    {
        const char* name;
        bool exists;
    } const systems[] = {
        {"kTaskSystem", kTaskSystem::get() != nullptr},
        {"kFileSystem", kFileSystem::get() != nullptr},
        {"renderer", kRenderer::exists()},
        {"kAssetSystem", kAssetSystem::get() != nullptr},
        {"kInputSystem", kInputSystem::get() != nullptr},
        {"kCameraSystem", kCameraSystem::get() != nullptr},
        {"kGuiSystem", kGuiSystem::get() != nullptr},
        {"kVideoSystem", kVideoSystem::get() != nullptr},
        {"kSaveSystem", kSaveSystem::get() != nullptr},
        {"kConsoleSystem", kConsoleSystem::get() != nullptr},
        {"kWorldSystem", kWorldSystem::get() != nullptr},
        {"kAnimationSystem", kAnimationSystem::get() != nullptr},
        {"kCollisionSystem", kCollisionSystem::get() != nullptr},
        {"kLightSystem", kLightSystem::get() != nullptr},
        {"kSoundSystem", kSoundSystem::get() != nullptr},
        {"kVisualSystem", kVisualSystem::get() != nullptr},
    };
    std::fprintf(out, "%d engine-systems", frame);
    for (const auto& s : systems)
        if (s.exists)
            std::fprintf(out, " %s", s.name);
    kApplication* app = ktSingleton<kApplication>::get();
    std::fprintf(out, " ticking %d reader %s\n",
                 app ? static_cast<int>(app->getSystems().getTickList().getCount()) : -1,
                 ktSingleton<kNativeAsyncFileRequestsWii>::get() ? "yes" : "no");
}

} // namespace demoexit
