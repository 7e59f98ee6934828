#pragma once
// The demo's tests that play one game each: the game is made before the
// test and played by play() (see aGameEngine_DemoSession.h for the session:
// the build's disc, one Wii Remote and Nunchuk played by the test, the
// stepped 60 Hz clock of a headless run, and the drive through the menus).
#include <string>

#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/PlayStates/aPlayStates_LevelState.h"
#include "tests/game/Demo/aGameEngine_DemoSession.h"

using tDemoGame = demo::tGame;
using demo::findHero;
using demo::findPlayState;
using demo::tMenuDrive;

// The name of the state an avatar's state machine is in ("" without one).
inline std::string stateOf(const aAvatar* a)
{
    if (!a || !a->getStateEngine() || !a->getStateEngine()->getWorkingData() ||
        !a->getStateEngine()->getWorkingData()->getCurrentState())
        return "";
    return a->getStateEngine()->getWorkingData()->getCurrentState()->getName().str();
}

struct DemoGame : demo::Session
{
    void SetUp() override
    {
        Session::SetUp();
        startGame();
    }
    // Boots the game and runs it until its script ends the run.
    void play() { run(); }
};
