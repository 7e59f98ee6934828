/*
 * Registers the factories of the engine's classes in one flat sequence. By default it is reached
 * from kApplication::registerClasses through kTessanSystems::registerTessanClasses.
 * kApplication::initialise makes that call after the platform systems are up and before the engine
 * systems are created, so the factories are already in place when those systems start.
 */
#include "engine/Application/kApplication_RegisterClasses.h"

#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Element.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/SoundSystem/kSoundSystem_Component.h"
#include "engine/SoundSystem/kSoundSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem_Instance.h"
#include "engine/VisualSystem/kVisualSystem_Component.h"
#include "engine/VisualSystem/kVisualSystem_Element.h"
#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "engine/VisualSystem/kVisualSystem_Instance.h"
#include "engine/VisualSystem/kVisualSystem_Setup.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_Pebble.h"
#include "engine/WorldSystem/kWorldSystem_RingAssets.h"
#include "engine/WorldSystem/kWorldSystem_SphereView.h"
#include "engine/WorldSystem/kWorldSystem_ViewerSetup.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

// Explicit calls fix the order at run time, whereas C++ leaves the order of static initialisers in
// different source files open. Nothing is returned, so the caller cannot learn of a failed
// registration from here. A class added to the list needs the header that declares its
// registerFactory function among the includes above. A game can register its own classes by
// overriding kApplication::registerClasses, but the override must still reach this list if the
// engine's classes are to be registered.
void registerTessanClasses()
{
    registerFactory_kActorElement();
    registerFactory_kActorInstance();
    registerFactory_kAnimationComponent();
    registerFactory_kAnimationTemplate();
    registerFactory_kAnimationTemplateData();
    registerFactory_kPropElement();
    registerFactory_kPropInstance();
    registerFactory_kCollisionBox();
    registerFactory_kCollisionComponent();
    registerFactory_kCollisionElement();
    registerFactory_kCollisionInstance();
    registerFactory_kCollisionSphere();
    registerFactory_kLightElement();
    registerFactory_kLightInstance();
    registerFactory_kLightComponent();
    registerFactory_kSoundComponent();
    registerFactory_kSoundElement();
    registerFactory_kSoundInstance();
    registerFactory_kSphereView();
    registerFactory_kVisualComponent();
    registerFactory_kVisualElement();
    registerFactory_kVisualInstance();
    registerFactory_kGeometryInstance();
    registerFactory_kRingAssets();
    registerFactory_kVisualSetup();
    registerFactory_kElement();
    registerFactory_kInstance();
    registerFactory_kPebble();
    registerFactory_kRenderableInstance();
    registerFactory_kViewerSetup();
    registerFactory_kWorld();
    registerFactory_kWorldComponent();
}
