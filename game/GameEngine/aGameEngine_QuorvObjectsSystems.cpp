#include "game/GameEngine/aGameEngine_QuorvObjectsSystems.h"

#include "game/AttackSystem/aAttackSystem.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/BodySystem/aBodySystem.h"
#include "game/GuiSystem/aUiFaceDDFSystem.h"
#include "game/TOWSystem/aTOWSystem.h"

void aQuorvObjectsSystems::createSystems()
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    aBodySystem::create("aBodySystem", heap);
    aAttackSystem::create("aAttackSystem", heap);
    aAudioSystem::create("aAudioSystem", heap);
    if (aTOWSystem::create("aTOWSystem", heap))
        aTOWSystem::get()->registerCreators();
    aUiFaceDDFSystem::create("aUiFaceDDFSystem", heap);
}

void aQuorvObjectsSystems::tickSystems(float seconds)
{
    if (aTOWSystem* tow = aTOWSystem::get())
        tow->tick(seconds);
    if (aAudioSystem* audio = aAudioSystem::get())
        audio->tick(seconds);
}

void aQuorvObjectsSystems::destroySystems()
{
    aTOWSystem::destroy();
    aAttackSystem::destroy();
    aBodySystem::destroy();
    aUiFaceDDFSystem::destroy();
    aAudioSystem::destroy();
}
