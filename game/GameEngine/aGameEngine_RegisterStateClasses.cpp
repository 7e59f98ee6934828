// The state classes that data creates by class name, registered once at
// start-up from the application's registerClasses, after the game-object
// classes. The states live on the floors below; only this list names them
// all.
#include "game/GameEngine/aGameEngine_RegisterStateClasses.h"

// Each entry is handed to whichever macro is passed as X, first to declare a function and then to
// call it. To add a state class, add one entry with its exact class name, and keep the backslash
// at the end of each line but the last, or the list stops early.
#define QUORV_STATE_CLASSES(X)                                                                               \
    X(aXmlGameState)                                                                                         \
    X(aFadeState)                                                                                            \
    X(aSplashState)                                                                                          \
    X(aFMVState)                                                                                             \
    X(aStartMusicState)                                                                                      \
    X(aStopMusicState)                                                                                       \
    X(aMenuState)                                                                                            \
    X(aBaseUiFaceState)                                                                                      \
    X(aTitleState)                                                                                           \
    X(aMainMenuState)                                                                                        \
    X(aWiiWristStrapState)                                                                                   \
    X(aLoadState)                                                                                            \
    X(aCheatState)                                                                                           \
    X(aOptionsState)                                                                                         \
    X(aLevelSelectState)                                                                                     \
    X(aLanguageState)                                                                                        \
    X(aTrophyState)                                                                                          \
    X(aDifficultyState)                                                                                      \
    X(aDMCharJoinState)                                                                                      \
    X(aStoryCharJoinState)                                                                                   \
    X(aBattleSelectState)                                                                                    \
    X(aHubState)                                                                                             \
    X(aPreviewerState)

// For aFadeState this yields void registerFactory_aFadeState(); so the state's header is not
// needed. The function itself must be defined at global scope, or the link fails.
#define QUORV_DECLARE_STATE_REGISTER(CLASS) void registerFactory_##CLASS();
// The declarations have to stand at file scope before the function below, which uses the names.
QUORV_STATE_CLASSES(QUORV_DECLARE_STATE_REGISTER)

void registerQuorvelClasses()
{
// For aFadeState this yields the statement registerFactory_aFadeState(); with the semicolon
// supplied by the macro, as the list has no separators.
#define QUORV_CALL_STATE_REGISTER(CLASS) registerFactory_##CLASS();
    // Calls run in list order, from aXmlGameState to aPreviewerState. Nothing remembers that they
    // ran, so a second call of this function repeats them all.
    QUORV_STATE_CLASSES(QUORV_CALL_STATE_REGISTER)
}
