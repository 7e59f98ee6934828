// The level debug menu state: its navigation by released actions and the
// long hold of the toggle button that closes it.
#include "game/PlayStates/aPlayStates_LevelDebugMenuState.h"

#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"
#include "game/GameStates/aGameStates_GameEngine.h"

TESSAN_DEFINE_ROOT_TYPEINFO(tDebugMenu::aBaseMenu)
TESSAN_DEFINE_TYPEINFO(aLevelDebugMenuState, aGameState)

// The play state's controller component opens on the same action.
const kToken
    aLevelDebugMenuState::CONTROLLER_TOGGLE_LEVEL_DEBUG_MENU_BUTTON("TOGGLE_LEVEL_DEBUG_MENU_BUTTON");

namespace
{
const kToken APSLDMS_SELECT("MENU_SELECT");
const kToken APSLDMS_DESELECT("MENU_DESELECT");
} // namespace

aLevelDebugMenuState::~aLevelDebugMenuState()
{
    for (std::int32_t i = m_menus.getCount() - 1; i >= 0; --i)
        delete m_menus[i];
    m_menus.clear();
}

// Stores only the pointer; the menu is deleted on deselect or in the destructor, so the caller
// must not delete it.
void aLevelDebugMenuState::pushMenu(tDebugMenu::aBaseMenu& menu)
{
    m_menus.add(&menu);
}

void aLevelDebugMenuState::tick(float seconds, aGameEngine& engine)
{
    updateControllerMenuNavigation(seconds, engine);
}

void aLevelDebugMenuState::render(const aGameEngine& engine)
{
    if (aGameState* below = engine.getParentState(*this))
        below->render(engine);
}

// Without an active pad for player 0 nothing here runs, the hold timer included.
void aLevelDebugMenuState::updateControllerMenuNavigation(float seconds, aGameEngine& engine)
{
    const aControllerSystem* controllers = aControllerSystem::get();
    const aiController* pad = controllers ? controllers->getActiveController(0) : nullptr;
    if (!pad)
        return;
    auto released = [pad](const kToken& a, const kToken& b)
    { return pad->isInputReleased(a) || pad->isInputReleased(b); };
    // With no menu on the stack the directions and select have nothing to
    // reach.
    const std::int32_t top = m_menus.getCount() - 1;
    // The index is taken once, so if a menu pushes a sub-menu while handling an action, the later
    // checks of this tick still go to the old menu.
    if (top >= 0)
    {
        if (released(aMenuInputTokens::INPUT_UP_PAD, aMenuInputTokens::INPUT_UP_STICK))
            m_menus[top]->up(top);
        if (released(aMenuInputTokens::INPUT_DOWN_PAD, aMenuInputTokens::INPUT_DOWN_STICK))
            m_menus[top]->down(top);
        if (released(aMenuInputTokens::INPUT_LEFT_PAD, aMenuInputTokens::INPUT_LEFT_STICK))
            m_menus[top]->left(top);
        if (released(aMenuInputTokens::INPUT_RIGHT_PAD, aMenuInputTokens::INPUT_RIGHT_STICK))
            m_menus[top]->right(top);
        if (pad->isInputReleased(APSLDMS_SELECT))
            m_menus[top]->select(engine);
    }
    if (pad->isInputReleased(APSLDMS_DESELECT))
    {
        // The last menu is not deleted here but by the destructor. An empty stack closes the state
        // as well.
        if (m_menus.getCount() < 2)
            engine.popState(*this);
        else
        {
            // The menu is deleted before its pointer is dropped from the array. At least two were
            // present, so there is one left to resume.
            delete m_menus.tail();
            m_menus.delTail();
            m_menus.tail()->resume(engine);
        }
    }
    // Only an unbroken hold counts, as a tick without the button sets the time back to 0. With
    // ticks of 0.125 s the sum passes 0.3 on the third, at 0.375.
    if (pad->isInputActive(CONTROLLER_TOGGLE_LEVEL_DEBUG_MENU_BUTTON))
        m_toggleHoldTime += seconds;
    else
        m_toggleHoldTime = 0.0f;
    if (m_toggleHoldTime > TOGGLE_HOLD_SECONDS)
    {
        engine.popState(*this);
        // Without the reset, a further tick with the button still down would pop the state again.
        m_toggleHoldTime = 0.0f;
    }
}
