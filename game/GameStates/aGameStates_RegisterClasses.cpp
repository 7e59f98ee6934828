// The state classes that data creates by class name, registered once at
// start-up from the application's registerClasses.
// Limitations: the hub and previewer classes and most menu screen classes are
// not built yet and are registered as they land.
#include "game/GameStates/aGameStates_GameState.h"

void registerFactory_aXmlGameState();
void registerFactory_aFadeState();
void registerFactory_aSplashState();
void registerFactory_aFMVState();
void registerFactory_aStartMusicState();
void registerFactory_aStopMusicState();
void registerFactory_aMenuState();
void registerFactory_aBaseUiFaceState();
void registerFactory_aTitleState();
void registerFactory_aMainMenuState();

void registerQuorvelClasses()
{
    registerFactory_aXmlGameState();
    registerFactory_aFadeState();
    registerFactory_aSplashState();
    registerFactory_aFMVState();
    registerFactory_aStartMusicState();
    registerFactory_aStopMusicState();
    registerFactory_aMenuState();
    registerFactory_aBaseUiFaceState();
    registerFactory_aTitleState();
    registerFactory_aMainMenuState();
}
