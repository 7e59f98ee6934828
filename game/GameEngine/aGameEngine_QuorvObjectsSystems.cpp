/*
 * Creates, ticks and destroys a group of game systems by walking three fixed tables of named
 * function pointers. The small templates and functions give systems with different needs one
 * common signature, so each loop stays plain. The getters expose the same tables the loops run, so
 * a reader of the order sees the real one.
 */
#include "game/GameEngine/aGameEngine_QuorvObjectsSystems.h"

#include "game/AttackSystem/aAttackSystem.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/BodySystem/aBodySystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/GuiSystem/aUiFaceDDFSystem.h"
#include "game/TOWSystem/aTOWSystem.h"

namespace
{
template <class T> void createSystem(kABCHeap& heap, const char* name)
{
    T::create(name, heap);
}

// The creators are registered only when create() reports success, as get() is used without a
// check.
void createTOW(kABCHeap& heap, const char* name)
{
    if (aTOWSystem::create(name, heap))
        aTOWSystem::get()->registerCreators();
}

void createControllers(kABCHeap& heap, const char* name)
{
    if (aControllerSystem::create(name, heap))
        aControllerSystem::get()->initialize(aQuorvObjectsSystems::INPUT_MAP_FILE);
}

// A system that does not exist, because it was not created or is already destroyed, is passed
// over.
template <class T> void tickSystem(float seconds)
{
    if (T* system = T::get())
        system->tick(seconds);
}

// The name in each entry is handed on to the system's create().
const aQuorvObjectsSystems::tCreateStep CREATE_ORDER[] = {
    {"aBodySystem", &createSystem<aBodySystem>},
    {"aAttackSystem", &createSystem<aAttackSystem>},
    {"aAudioSystem", &createSystem<aAudioSystem>},
    {"aTOWSystem", &createTOW},
    {"aUiFaceDDFSystem", &createSystem<aUiFaceDDFSystem>},
    {"aDialogSystem", &createSystem<aDialogSystem>},
    {"aControllerSystem", &createControllers},
};

// Only four of the seven created systems are ticked; body, attack and face data have no entry.
const aQuorvObjectsSystems::tTickStep TICK_ORDER[] = {
    {"aDialogSystem", &tickSystem<aDialogSystem>},
    {"aTOWSystem", &tickSystem<aTOWSystem>},
    {"aControllerSystem", &tickSystem<aControllerSystem>},
    {"aAudioSystem", &tickSystem<aAudioSystem>},
};

// This is not the creation order reversed: audio is created third but destroyed last, and the
// dialog system goes before the controllers. A system added to the creation table needs its own
// entry here.
const aQuorvObjectsSystems::tDestroyStep DESTROY_ORDER[] = {
    {"aDialogSystem", &aDialogSystem::destroy},       {"aTOWSystem", &aTOWSystem::destroy},
    {"aAttackSystem", &aAttackSystem::destroy},       {"aBodySystem", &aBodySystem::destroy},
    {"aUiFaceDDFSystem", &aUiFaceDDFSystem::destroy}, {"aControllerSystem", &aControllerSystem::destroy},
    {"aAudioSystem", &aAudioSystem::destroy},
};
} // namespace

std::span<const aQuorvObjectsSystems::tCreateStep> aQuorvObjectsSystems::getCreateOrder()
{
    return CREATE_ORDER;
}
std::span<const aQuorvObjectsSystems::tTickStep> aQuorvObjectsSystems::getTickOrder()
{
    return TICK_ORDER;
}
std::span<const aQuorvObjectsSystems::tDestroyStep> aQuorvObjectsSystems::getDestroyOrder()
{
    return DESTROY_ORDER;
}

void aQuorvObjectsSystems::createSystems()
{
    // The default heap is dereferenced unchecked, so the memory system must have one before this
    // runs.
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    for (const tCreateStep& step : CREATE_ORDER)
        step.run(heap, step.system);
    // Every damage type can then be named without the table moving.
    aDamageTypeMask::getRegistry().reserve(aDamageTypeMask::MAX_NAMES);
}

void aQuorvObjectsSystems::tickSystems(float seconds)
{
    for (const tTickStep& step : TICK_ORDER)
        step.run(seconds);
}

void aQuorvObjectsSystems::destroySystems()
{
    for (const tDestroyStep& step : DESTROY_ORDER)
        step.run();
}
