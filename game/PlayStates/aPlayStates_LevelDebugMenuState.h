#pragma once
// aLevelDebugMenuState: a developer overlay above the play state holding a
// stack of debug menus driven with player 0's pad. It draws nothing of its
// own (it renders the state beneath it; the menus present themselves). A
// direction, select or deselect counts when its action is released;
// deselect closes the top menu (and resumes the one below) or, on the last
// menu, the state; holding the toggle button longer than 0.3 s closes the
// state.
// Limitations:
// [ ] a way into the state and a menu for it: nothing in the game opens it or makes one
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/GameStates/aGameStates_GameState.h"

class aGameEngine;

namespace tDebugMenu
{
// One debug menu. Directions are given the index of the top menu in the
// stack.
class aBaseMenu : public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO()

public:
    aBaseMenu() = default;
    virtual ~aBaseMenu() = default;
    aBaseMenu(const aBaseMenu&) = delete;
    aBaseMenu& operator=(const aBaseMenu&) = delete;

    virtual void up(std::int32_t top) = 0;
    virtual void down(std::int32_t top) = 0;
    virtual void left(std::int32_t top) = 0;
    virtual void right(std::int32_t top) = 0;
    virtual void select(aGameEngine& engine) = 0;
    // The menu above this one has closed.
    virtual void resume(aGameEngine& engine) = 0;
};

// Whoever holds the menus: a menu opens a sub-menu through it.
class aiDebugMenuStackOwner
{
public:
    virtual ~aiDebugMenuStackOwner() = default;
    // Takes ownership of the menu (made on a heap) and puts it on top.
    virtual void pushMenu(aBaseMenu& menu) = 0;
};
} // namespace tDebugMenu

class aLevelDebugMenuState : public aGameState, public tDebugMenu::aiDebugMenuStackOwner
{
    TESSAN_DECLARE_TYPEINFO()

public:
    static const kToken CONTROLLER_TOGGLE_LEVEL_DEBUG_MENU_BUTTON;
    static constexpr float TOGGLE_HOLD_SECONDS = 0.3f;

    aLevelDebugMenuState() = default;
    // Deletes the menus from the top down.
    ~aLevelDebugMenuState() override;

    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine& engine) override;
    void onFocus(aGameEngine&) override {}
    void onDefocus(const aGameEngine&) override {}

    void pushMenu(tDebugMenu::aBaseMenu& menu) override;

    std::int32_t getMenuCount() const { return m_menus.getCount(); }
    float getToggleHoldTime() const { return m_toggleHoldTime; }

private:
    void updateControllerMenuNavigation(float seconds, aGameEngine& engine);

    ktArray<tDebugMenu::aBaseMenu*> m_menus;
    float m_toggleHoldTime = 0.0f;
};
