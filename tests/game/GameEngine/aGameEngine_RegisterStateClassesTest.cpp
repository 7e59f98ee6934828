// The state classes registered at start-up: every state that data creates by
// name is found in its root factory after one registration, the data-driven
// states in the aXmlGameState factory and the menu screens in the
// aBaseUiFaceState factory; the screens that the root menu state makes
// itself are in neither.
#include <gtest/gtest.h>

#include "engine/Foundation/kFoundation_Token.h"
#include "game/GameEngine/aGameEngine_RegisterStateClasses.h"
#include "game/GameStates/aGameStates_GameState.h"
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

namespace
{
struct tRegisteredState
{
    const char* name;
    bool screen; // in the menu screens' factory, not the data-driven states'
};

const tRegisteredState REGISTERED_STATES[] = {
    {"aFadeState", false},         {"aHubState", false},        {"aSplashState", false},
    {"aFMVState", false},          {"aStartMusicState", false}, {"aStopMusicState", false},
    {"aPreviewerState", false},    {"aMenuState", false},       {"aWiiWristStrapState", false},
    {"aTitleState", true},         {"aLoadState", true},        {"aLevelSelectState", true},
    {"aMainMenuState", true},      {"aDifficultyState", true},  {"aTrophyState", true},
    {"aBattleSelectState", true},  {"aCheatState", true},       {"aLanguageState", true},
    {"aStoryCharJoinState", true}, {"aDMCharJoinState", true},  {"aOptionsState", true},
    {"aBaseUiFaceState", true},    {"aXmlGameState", false},
};

TEST(StateClassesTest, EveryStateDataNamesIsInItsRootFactory)
{
    registerQuorvelClasses();
    for (const tRegisteredState& state : REGISTERED_STATES)
    {
        SCOPED_TRACE(state.name);
        kFactory& factory = state.screen ? aBaseUiFaceState::getFactory() : aXmlGameState::getFactory();
        EXPECT_TRUE(factory.exists(kToken(state.name)));
    }
    // Twelve screens and their base: thirteen names in the screens' factory.
    EXPECT_EQ(aBaseUiFaceState::getFactory().getCount(), 13);
    for (const char* made : {"aSaveState", "aReconnectState", "aPostGameState", "aDMPostGameState"})
    {
        SCOPED_TRACE(made);
        EXPECT_FALSE(aBaseUiFaceState::getFactory().exists(kToken(made)));
        EXPECT_FALSE(aXmlGameState::getFactory().exists(kToken(made)));
    }
}
} // namespace
