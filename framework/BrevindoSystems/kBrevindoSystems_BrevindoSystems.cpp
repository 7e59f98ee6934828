/*
 * Brings the framework's systems up, advances them once per call and takes them down again.
 * Creation registers the object masks before any system exists, and starts the script and
 * state-engine systems only if their creation left an instance. Ticking reaches just the script
 * and message systems, scripts first. Teardown is not an exact reverse of creation, but the script
 * system is first in and last out.
 */
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"

#include <initializer_list>

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "framework/DDFSystem/kDDFSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/MessageSystem/kMessageSystem.h"
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "framework/ScriptSystem/kScriptSystem.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "framework/TextPakSystem/kTextPakSystem.h"

void registerBrevindoClasses()
{
    registerFactory_kGameLevelRecord();
    registerFactory_kGameObjectRecord();
    registerFactory_kGameObjectArchetype();
    registerFactory_kGameObject();
    registerFactory_kRecordManager();
    registerFactory_kDerivedArchetypeRecord();
}

void registerBrevindoObjectMasks()
{
    kObjectMask::getRegistry().reserve(kObjectMask::MAX_NAMES);
    // List order decides the bit numbers, so append new names at the end: inserting one before
    // Floor would move Floor from bit 2 to bit 3 and change the meaning of masks already stored in
    // files.
    for (const char* name : {"Wall", "MovingSolid", "Floor", "LedgeGrab", "CameraSolid"})
        kObjectMask::registerObjectType(kToken(name));
}

void kBrevindoSystems::createSystems()
{
    registerBrevindoObjectMasks();

    kScriptSystem::create(getHeap());
    if (kScriptSystem::get())
        kScriptSystem::get()->initialise();
    // The script system was given getHeap(); the systems from here on use the memory system's
    // default heap instead.
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    kTextPakSystem::create("kTextPakSystem", heap);
    kDDFSystem::create("kDDFSystem", heap);
    kMessageSystem::create("kMessageSystem", heap);
    if (ktSingleton<kStateEngineSystem>::create(heap, 16))
        ktSingleton<kStateEngineSystem>::get()->initialise();
}

void kBrevindoSystems::tickSystems(float seconds)
{
    // The null checks let a tick before creation or after destruction pass without effect.
    if (kScriptSystem::get())
        kScriptSystem::get()->tick(seconds);
    if (kMessageSystem::get())
        kMessageSystem::get()->tick(seconds);
}

void kBrevindoSystems::destroySystems()
{
    // The DDF system's pak lives in the text-pak system: DDF first.
    kDDFSystem::destroy();
    kMessageSystem::destroy();
    ktSingleton<kStateEngineSystem>::destroy();
    kTextPakSystem::destroy();
    kScriptSystem::destroy();
}
