// The level debug menu state: released actions reach the top menu in their
// order, deselect closes the top menu and resumes the one below or closes
// the state on the last menu, and only a toggle held longer than 0.3 s
// closes the state.
#include <string>
#include <vector>

#include "aPlayStates_TestSupport.h"
#include "game/GameStates/aGameStates_TestSupport.h"
#include "game/PlayStates/aPlayStates_ControllerComponent.h"
#include "game/PlayStates/aPlayStates_LevelDebugMenuState.h"

namespace
{
using tLog = std::vector<std::string>;

// A menu that logs what reaches it, with its own name; its destruction too.
class tMenu final : public tDebugMenu::aBaseMenu
{
public:
    tMenu(const char* name, tLog& log) : m_name(name), m_log(log) {}
    ~tMenu() override { m_log.push_back(m_name + " deleted"); }
    void up(std::int32_t top) override { note("up", top); }
    void down(std::int32_t top) override { note("down", top); }
    void left(std::int32_t top) override { note("left", top); }
    void right(std::int32_t top) override { note("right", top); }
    void select(aGameEngine&) override { m_log.push_back(m_name + " select"); }
    void resume(aGameEngine&) override { m_log.push_back(m_name + " resume"); }

private:
    void note(const char* what, std::int32_t top)
    {
        m_log.push_back(m_name + " " + what + " " + std::to_string(top));
    }
    std::string m_name;
    tLog& m_log;
};

class LevelDebugMenuTest : public StatesFixture
{
protected:
    void SetUp() override
    {
        StatesFixture::SetUp();
        ASSERT_TRUE(aControllerSystem::create(kString("aControllerSystem"), heap()));
        aControllerSystem::get()->activateController(pad);
        below = new (heap()) tCountState("play");
        engine.pushState(below);
        menuState = new (heap()) aLevelDebugMenuState();
        engine.pushState(menuState);
        frame(0.0f);
    }
    void TearDown() override
    {
        engine.release();
        aControllerSystem::destroy();
        StatesFixture::TearDown();
    }
    void push(const char* name) { menuState->pushMenu(*new (heap()) tMenu(name, log)); }
    bool menuStateOnStack() const { return engine.getStackIndex(*menuState) >= 0; }

    playtest::tController pad;
    tCountState* below = nullptr;
    aLevelDebugMenuState* menuState = nullptr;
    tLog log;
};

TEST_F(LevelDebugMenuTest, ReleasedActionsReachTheTopMenuInOrder)
{
    push("a");
    push("b");
    // Pressed or held actions do nothing; released ones count, pad or stick.
    pad.pressed = {"MENU_UP_DPAD", "MENU_SELECT"};
    pad.held = {"MENU_DOWN_STICK"};
    frame(0.1f);
    EXPECT_TRUE(log.empty());
    pad.pressed.clear();
    pad.held.clear();
    pad.released = {"MENU_SELECT", "MENU_RIGHT_STICK", "MENU_UP_DPAD", "MENU_LEFT_DPAD", "MENU_DOWN_STICK"};
    frame(0.1f);
    EXPECT_EQ(log, (tLog{"b up 1", "b down 1", "b left 1", "b right 1", "b select"}));

    // Deselect with two menus: the top one goes, the one below resumes.
    log.clear();
    pad.released = {"MENU_DESELECT"};
    frame(0.1f);
    EXPECT_EQ(log, (tLog{"b deleted", "a resume"}));
    EXPECT_EQ(menuState->getMenuCount(), 1);
    EXPECT_TRUE(menuStateOnStack());

    // With one menu left, deselect closes the state, which deletes it.
    log.clear();
    frame(0.1f);
    EXPECT_FALSE(menuStateOnStack());
    EXPECT_EQ(engine.getTop(), below);
    EXPECT_EQ(log, (tLog{"a deleted"}));
}

TEST_F(LevelDebugMenuTest, OnlyAToggleHeldLongerThanThreeTenthsOfASecondCloses)
{
    EXPECT_EQ(aLevelDebugMenuState::CONTROLLER_TOGGLE_LEVEL_DEBUG_MENU_BUTTON,
              aControllerComponent::TOGGLE_LEVEL_DEBUG_MENU_BUTTON);
    push("a");
    pad.held = {"TOGGLE_LEVEL_DEBUG_MENU_BUTTON"};
    frame(0.25f);
    pad.held.clear();
    frame(0.25f);
    EXPECT_EQ(menuState->getToggleHoldTime(), 0.0f);
    // Held for exactly 0.3 s: stays.
    pad.held = {"TOGGLE_LEVEL_DEBUG_MENU_BUTTON"};
    frame(0.3f);
    EXPECT_TRUE(menuStateOnStack());
    frame(0.0625f);
    EXPECT_FALSE(menuStateOnStack());
    EXPECT_EQ(log, (tLog{"a deleted"}));
}

TEST_F(LevelDebugMenuTest, WithoutMenusOnlyDeselectAndTheToggleActAndTheStateBelowIsDrawn)
{
    pad.released = {"MENU_UP_DPAD", "MENU_SELECT"};
    frame(0.1f);
    EXPECT_TRUE(menuStateOnStack());
    const int renders = below->renders;
    engine.render();
    EXPECT_EQ(below->renders, renders + 1);
    pad.released = {"MENU_DESELECT"};
    frame(0.1f);
    EXPECT_FALSE(menuStateOnStack());
}
} // namespace
