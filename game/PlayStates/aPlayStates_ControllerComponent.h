#pragma once
// aControllerComponent: once per tick, asks the local controllers whether
// the two buttons the play states handle themselves were pressed: the
// in-game menu (and by whom) and the level debug menu.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"

class aiController;

class aControllerComponent
{
public:
    static const kToken INGAME_MENU;
    // The level debug menu state's own toggle button.
    static const kToken& TOGGLE_LEVEL_DEBUG_MENU_BUTTON;

    aControllerComponent() = default;
    virtual ~aControllerComponent() = default;

    bool initialise() { return true; }
    void tick(float dt);
    // The active controller of that id, null without one (or without a
    // controller system).
    aiController* getController(std::int32_t id) const;

    bool isDebugMenuToggled() const { return m_debugMenuToggled; }
    bool isInGameMenuRequested() const { return m_inGameMenuRequested; }
    // Kept until another controller asks for the menu.
    std::int32_t getRequestingController() const { return m_requestingController; }

private:
    bool m_debugMenuToggled = false;
    bool m_inGameMenuRequested = false;
    std::int32_t m_requestingController = 0;
};
