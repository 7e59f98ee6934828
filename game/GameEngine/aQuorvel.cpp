#include "game/GameEngine/aQuorvel.h"

#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"

namespace
{
// The menu music plays from start-up, looping.
void startMenuMusic()
{
    kSoundSystem* sound = kSoundSystem::get();
    if (!sound)
        return;
    const kStreamHandle music = sound->primeStream(kTokenPath("MENU.OGG"), true, true);
    if (music != -1)
        sound->startStream(music);
}
} // namespace

void aQuorvel::registerClasses()
{
    registerTessanClasses();
    registerBrevindoClasses();
}

bool aQuorvel::onInitialise()
{
    if (kBrevindoSystems::create("kBrevindoSystems", *kMemorySystem::get().getDefaultHeap()))
        kBrevindoSystems::get()->createSystems();
    startMenuMusic();
    return true;
}

void aQuorvel::onKill()
{
    if (kBrevindoSystems* systems = kBrevindoSystems::get())
        systems->destroySystems();
    kBrevindoSystems::destroy();
}

bool aQuorvel::onHeartBeat()
{
    if (kBrevindoSystems* systems = kBrevindoSystems::get())
        systems->tickSystems(getDeltaTime());
    return false;
}

void aQuorvel::render() {}

void aQuorvel::finalise() {}

void aQuorvel::onCommandLine(const ktArray<kString>&) {}

bool aQuorvel::permissionToEnterSystemMenu()
{
    return true;
}

void kApplicationCreate(const ktArray<kString>& args)
{
    kErrorSystem::create();
    ktSingleton<kApplication>::replace<aQuorvel>(*kMemorySystem::get().getDefaultHeap(), 16);
    if (kApplication* app = ktSingleton<kApplication>::get())
    {
        if (app->initialise(args))
        {
            app->mainLoop();
            app->kill();
        }
    }
    kErrorSystem::get()->onApplicationExit();
    ktSingleton<kApplication>::destroy();
    kErrorSystem::destroy();
}
