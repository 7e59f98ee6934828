// The state classes that data creates by class name, registered once at
// start-up from the application's registerClasses.
#include "game/GameStates/aGameStates_GameState.h"

// Calls one registration function per game state class, so that a single call at start-up makes
// them all known. The functions are declared here by hand instead of through the headers of the
// states, which keeps this code independent of those classes. A new state needs both a declaration
// in this list and a call in the function below.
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
void registerFactory_aWiiWristStrapState();
void registerFactory_aSaveState();
void registerFactory_aLoadState();
void registerFactory_aCheatState();
void registerFactory_aOptionsState();
void registerFactory_aLevelSelectState();
void registerFactory_aLanguageState();
void registerFactory_aReconnectState();
void registerFactory_aPostGameState();
void registerFactory_aTrophyState();
void registerFactory_aDifficultyState();
void registerFactory_aDMCharJoinState();
void registerFactory_aStoryCharJoinState();
void registerFactory_aDMPostGameState();
void registerFactory_aBattleSelectState();
void registerFactory_aHubState();
void registerFactory_aPreviewerState();

// The calls stand in the same order as the declarations, which makes a missing one easy to spot. A
// function that is declared but not called still compiles, and its class is then not registered
// from here. A call whose function is defined nowhere fails at link time.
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
    registerFactory_aWiiWristStrapState();
    registerFactory_aSaveState();
    registerFactory_aLoadState();
    registerFactory_aCheatState();
    registerFactory_aOptionsState();
    registerFactory_aLevelSelectState();
    registerFactory_aLanguageState();
    registerFactory_aReconnectState();
    registerFactory_aPostGameState();
    registerFactory_aTrophyState();
    registerFactory_aDifficultyState();
    registerFactory_aDMCharJoinState();
    registerFactory_aStoryCharJoinState();
    registerFactory_aDMPostGameState();
    registerFactory_aBattleSelectState();
    registerFactory_aHubState();
    registerFactory_aPreviewerState();
}
