#pragma once
// A stack with the data-driven state classes registered, and states made
// from XML text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameEngine/aGameEngine_RegisterStateClasses.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/GameStates/aGameStates_GameState.h"

struct StatesFixture : ::testing::Test
{
    void SetUp() override { registerQuorvelClasses(); }
    void TearDown() override { engine.release(); }

    static kABCHeap& heap() { return *kMemorySystem::get().getDefaultHeap(); }

    // The state of one XML element, or null.
    aXmlGameState* fromXml(const char* text)
    {
        kXmlDocument doc;
        doc.Parse(text);
        return aXmlGameState::createXmlGameState(doc.RootElement(), heap());
    }
    // A frame of the stack with a fixed frame time.
    void frame(float seconds)
    {
        engine.tick(seconds);
        engine.render();
        engine.finalise();
    }

    aGameEngine engine;
};

// A plain opaque state that counts its ticks and renders.
class tCountState : public aGameState
{
public:
    explicit tCountState(const char* name = "count") { initialise(kToken(name), false); }
    void tick(float, aGameEngine&) override { ++ticks; }
    void render(const aGameEngine&) override { ++renders; }
    void onFocus(aGameEngine&) override { ++focuses; }
    void onDefocus(const aGameEngine&) override { ++defocuses; }
    int ticks = 0;
    int renders = 0;
    int focuses = 0;
    int defocuses = 0;
};
