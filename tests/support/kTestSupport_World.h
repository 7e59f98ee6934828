#pragma once
// The world system's own classes registered with their factories, as a
// world made outside the engine's start-up needs them (tests, benchmarks).
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_Pebble.h"
#include "engine/WorldSystem/kWorldSystem_SphereView.h"
#include "engine/WorldSystem/kWorldSystem_ViewerSetup.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

namespace worldsupport
{
inline void registerWorldClasses()
{
    registerFactory_kWorld();
    registerFactory_kWorldComponent();
    registerFactory_kElement();
    registerFactory_kInstance();
    registerFactory_kRenderableInstance();
    registerFactory_kPebble();
    registerFactory_kViewerSetup();
    registerFactory_kSphereView();
}
} // namespace worldsupport
