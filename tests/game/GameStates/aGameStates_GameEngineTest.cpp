// The game-state stack: only the top ticks; focus calls follow the visible
// set (translucent states keep the ones below), the lowest newly visible
// state first; popped states are deleted by the next bookkeeping pass after
// their onDefocus; pending pops are chained; at most ten passes run a frame;
// a full stack and an empty pop are refused; a pending pop never outlives
// its state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/GameStates/aGameStates_GameState.h"

namespace
{
// Global because the states write to it even from their destructors, which the engine runs at
// times of its own choosing.
std::vector<std::string> g_log;

// Records the calls it receives as "name event". The two hooks let a test change the stack from
// inside a tick or a focus call, where the engine is in the middle of its own work.
class tLogState : public aGameState
{
public:
    tLogState(const char* name, bool translucent = false) { initialise(kToken(name), translucent); }
    // The name belongs to the base class, so it can still be read here.
    ~tLogState() override { log("delete"); }
    void tick(float, aGameEngine& engine) override
    {
        log("tick");
        if (onTick)
            onTick(*this, engine);
    }
    void render(const aGameEngine&) override { log("render"); }
    void onFocus(aGameEngine& engine) override
    {
        log("focus");
        if (onFocusDo)
            onFocusDo(*this, engine);
    }
    void onDefocus(const aGameEngine&) override { log("defocus"); }
    bool permissionToEnterSystemMenu() override { return allowMenu; }

    void (*onTick)(tLogState&, aGameEngine&) = nullptr;
    void (*onFocusDo)(tLogState&, aGameEngine&) = nullptr;
    bool allowMenu = true;

private:
    void log(const char* what) { g_log.push_back(std::string(getName().str()) + " " + what); }
};

class GameEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { g_log.clear(); }
    // Deletes the states still on the stack; their log entries are cleared by the next SetUp.
    void TearDown() override { engine.release(); }
    // The raw pointer passes to the engine with the push, even with a refused one, so tests never
    // delete it.
    tLogState* make(const char* name, bool translucent = false) { return new tLogState(name, translucent); }
    // Empties the log as it reads it, so a check sees just the events since the previous take.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(g_log);
        return out;
    }
    using Log = std::vector<std::string>;
    aGameEngine engine;
};

TEST_F(GameEngineTest, FirstFrameFocusesWithoutTickingThenOnlyTopTicks)
{
    EXPECT_EQ(engine.getTop(), nullptr);
    EXPECT_TRUE(engine.permissionToEnterSystemMenu());
    engine.tick(0.1f);
    engine.render();
    EXPECT_TRUE(take().empty());

    engine.pushState(make("a"));
    engine.pushState(make("b"));
    engine.tick(0.1f);
    engine.render();
    // "a" lies under an opaque state and gets no call at all. "b" is not ticked, as it only
    // becomes current during this frame.
    EXPECT_EQ(take(), (Log{"b focus", "b render"}));
    engine.tick(0.1f);
    EXPECT_EQ(take(), (Log{"b tick"}));
}

TEST_F(GameEngineTest, TranslucentStatesKeepFocusBelowThem)
{
    engine.pushState(make("opaque"));
    engine.pushState(make("t1", true));
    aGameState* top = engine.pushState(make("t2", true));
    engine.updateCurrentState();
    // The visible set reaches from the top down to the first opaque state, here all three, and is
    // focused from the bottom up.
    EXPECT_EQ(take(), (Log{"opaque focus", "t1 focus", "t2 focus"}));
    EXPECT_EQ(engine.getVisibleSet().getCount(), 3);

    engine.popState(*top);
    engine.updateCurrentState();
    // The two states below stay visible throughout, so they get no second focus call.
    EXPECT_EQ(take(), (Log{"t2 defocus", "t2 delete"}));

    // An opaque state covering them defocuses from the former top down.
    engine.pushState(make("cover"));
    engine.updateCurrentState();
    EXPECT_EQ(take(), (Log{"t1 defocus", "opaque defocus", "cover focus"}));
}

TEST_F(GameEngineTest, PendingPopsChainWhenUncovered)
{
    tLogState* a = make("a");
    tLogState* b = make("b");
    engine.pushState(a);
    engine.pushState(b);
    engine.pushState(make("c"));
    engine.updateCurrentState();
    take();

    engine.popState(*a);
    // Asking twice must not add a second entry: two pops are pending for "a" and "b", not three.
    engine.popState(*a);
    engine.popState(*b);
    EXPECT_EQ(engine.getPendingPops().getCount(), 2);
    EXPECT_EQ(engine.getCount(), 3);
    // Removing "c" uncovers "b", whose pending pop then runs and uncovers "a", so one call takes
    // the count from 3 to 0.
    engine.pop();
    EXPECT_EQ(engine.getCount(), 0);
    EXPECT_EQ(engine.getPendingPops().getCount(), 0);
    engine.updateCurrentState();
    // The popped states live on until this pass. Only "c" was visible, so the other two are
    // deleted without a defocus.
    EXPECT_EQ(take(), (Log{"c defocus", "c delete", "b delete", "a delete"}));
    EXPECT_EQ(engine.getCurrentState(), nullptr);
}

TEST_F(GameEngineTest, PopToAndPopToBelow)
{
    tLogState* a = make("a");
    tLogState* b = make("b");
    engine.pushState(a);
    engine.pushState(b);
    engine.pushState(make("c"));
    engine.popTo(*b);
    EXPECT_EQ(engine.getTop(), b);
    // popTo left "b" on top; popToBelow takes the named state off as well.
    engine.popToBelow(*b);
    EXPECT_EQ(engine.getTop(), a);

    // A pending state popped through the chain: popTo keeps going to empty.
    engine.pushState(make("d"));
    engine.popState(*a);
    // Popping "d" uncovers "a", whose pending pop removes it in the same step. "a" is therefore
    // never found on top, and the loop ends at the empty stack.
    engine.popTo(*a);
    EXPECT_EQ(engine.getCount(), 0);

    tLogState stranger("x");
    engine.pushState(make("e"));
    // A state that is not on the stack is never reached either, so everything above the bottom and
    // the bottom itself go.
    engine.popToBelow(stranger);
    EXPECT_EQ(engine.getCount(), 0);
}

TEST_F(GameEngineTest, LookupsAndPushAbove)
{
    tLogState* low = make("same");
    tLogState* high = make("same");
    engine.pushState(low);
    engine.pushState(high);
    // Of two states with the same name the upper one is found.
    EXPECT_EQ(engine.getGameState(kString("same")), high);
    EXPECT_EQ(engine.getGameState(kString("none")), nullptr);
    EXPECT_EQ(engine.getParentState(*high), low);
    EXPECT_EQ(engine.getParentState(*low), nullptr);

    tLogState* mid = make("mid");
    EXPECT_EQ(engine.pushStateAbove(mid, *low), mid);
    // Indices count from the bottom: "same" is 0, "mid" 1 and the upper "same" 2.
    EXPECT_EQ(engine.getStackIndex(*mid), 1);
    tLogState stranger("x");
    // With no such state to insert above, the new state is deleted at once, without waiting for a
    // bookkeeping pass.
    EXPECT_EQ(engine.pushStateAbove(make("orphan"), stranger), nullptr);
    EXPECT_EQ(take(), (Log{"orphan delete"}));

    high->allowMenu = false;
    EXPECT_FALSE(engine.permissionToEnterSystemMenu());
}

// Focus hook that pushes a state with the same hook, so the stack grows by one for each focus
// until it holds 25.
void pushAnother(tLogState&, aGameEngine& engine)
{
    if (engine.getCount() >= 25)
        return;
    tLogState* next = new tLogState("s");
    next->onFocusDo = pushAnother;
    engine.pushState(next);
}

TEST_F(GameEngineTest, FocusPushesStopAfterTenPassesAndResumeNextFrame)
{
    tLogState* first = make("s");
    first->onFocusDo = pushAnother;
    engine.pushState(first);
    // Each pass focuses the new top, whose focus pushes another.
    engine.updateCurrentState();
    // Ten passes focus ten states and each pushes one more: 1 + 10 = 11.
    EXPECT_EQ(engine.getCount(), 11);
    EXPECT_TRUE(engine.isDirty());
    // The eleventh state is already current but has not been focused, or there would be a twelfth.
    // The engine stays dirty so that the next update gives it its focus.
    EXPECT_EQ(engine.getCurrentState(), engine.getTop());
    engine.updateCurrentState();
    EXPECT_EQ(engine.getCount(), 21);
    engine.updateCurrentState();
    // From 21 the focus calls add four states; the 25th adds none, so the passes end before the
    // limit and leave the engine clean.
    EXPECT_EQ(engine.getCount(), 25);
    EXPECT_FALSE(engine.isDirty());
}

void popSelf(tLogState& self, aGameEngine& engine)
{
    engine.popState(self);
}

TEST_F(GameEngineTest, UnseenStatesGetNoFocusAndSelfPoppersDefocusFirst)
{
    // Pushed under an opaque state, or pushed and popped between passes.
    engine.pushState(make("hidden"));
    engine.pushState(make("top"));
    engine.pushState(make("brief"));
    engine.pop();
    engine.updateCurrentState();
    // "brief" was never focused and so gets no defocus; "hidden" is covered by an opaque state and
    // gets nothing.
    EXPECT_EQ(take(), (Log{"brief delete", "top focus"}));

    // Popped from its own focus: deleted by the next pass, after its defocus.
    tLogState* quitter = make("quitter");
    quitter->onFocusDo = popSelf;
    engine.pushState(quitter);
    engine.updateCurrentState();
    // The first pass swaps "top" for "quitter", which pops itself during its focus. It is deleted
    // in the second pass, not inside its own call, and "top" is then focused again.
    EXPECT_EQ(take(), (Log{"top defocus", "quitter focus", "quitter defocus", "quitter delete", "top focus"}));
}

TEST_F(GameEngineTest, RefusesOverflowAndEmptyPop)
{
    engine.pop();
    EXPECT_EQ(engine.getCount(), 0);
    for (int i = 0; i < aGameEngine::MAX_STATES; ++i)
        ASSERT_NE(engine.pushState(make("s")), nullptr);
    take();
    // A refused push returns null and has already deleted the state, so the caller must not touch
    // its pointer again.
    EXPECT_EQ(engine.pushState(make("extra")), nullptr);
    EXPECT_EQ(take(), (Log{"extra delete"}));
    EXPECT_EQ(engine.getCount(), aGameEngine::MAX_STATES);
    engine.release();
    // No pass has run, so no state was focused and release logs one deletion for each and no
    // defocus.
    EXPECT_EQ(take().size(), static_cast<size_t>(aGameEngine::MAX_STATES));
}

TEST_F(GameEngineTest, PendingPopDroppedWhenStateLeavesOtherwise)
{
    tLogState* a = make("a");
    engine.pushState(a);
    engine.pushState(make("b"));
    engine.popState(*a);
    // "a" leaves here with the whole stack and not through its pending pop; an entry kept for it
    // would refer to a deleted state.
    engine.clearStack();
    engine.updateCurrentState();
    EXPECT_EQ(engine.getPendingPops().getCount(), 0);

    // A state not on the stack is not remembered.
    tLogState stranger("x");
    engine.popState(stranger);
    EXPECT_EQ(engine.getPendingPops().getCount(), 0);
}
} // namespace
