// Boot sequences: the release sequence replaces the boot state on its first
// tick whatever its place; otherwise the menu loads the selected sequence
// under which it stays; the first listed state runs first; elements for
// another platform are skipped; the selection stays within the entries; a
// sequence without a GameState is refused.
#include "game/GameStates/aGameStates_BootState.h"
#include "game/GameStates/aGameStates_FadeState.h"
#include "game/GameStates/aGameStates_TestSupport.h"
#include "support/kTestSupport_RecordingRenderer.h"

namespace
{
// Covers the loading rules in one text. The first of the two release sequences wins, so "later"
// must not appear. Within it the WIN32 and PS2 elements are dropped, an empty platform counts as
// no restriction, the element name Other is accepted beside a GameState, and an unknown class
// yields no state. What is left is "first", "second", "third".
const char* const kReleaseBoot = R"(<Boot>
  <BootSequence Name="Developer">
    <GameState type="aFadeState" name="dev" duration="1"/>
  </BootSequence>
  <BootSequence Name="Quorvel Release">
    <GameState type="aFadeState" name="first" duration="1" tickThru="false"/>
    <!-- only elements are states -->
    <GameState type="aFadeState" name="pc" platform="WIN32"/>
    <GameState type="aFadeState" name="ps2" platform="PS2"/>
    <Other type="aFadeState" name="second" platform="" duration="1"/>
    <GameState type="aFadeState" name="third" platform="WII" duration="1"/>
    <GameState type="aNoSuchState" name="unknown"/>
  </BootSequence>
  <BootSequence Name="Quorvel Release">
    <GameState type="aFadeState" name="later"/>
  </BootSequence>
</Boot>)";

// Adds the GUI system, which the boot state's title and entry texts need, to the common state
// fixture, and removes it last, after the base has torn down.
struct BootStateTest : StatesFixture
{
    void SetUp() override
    {
        StatesFixture::SetUp();
        ASSERT_TRUE(kGuiSystem::create("kGuiSystem", heap()));
    }
    void TearDown() override
    {
        StatesFixture::TearDown();
        kGuiSystem::destroy();
    }
    // Builds a boot state from text and pushes it. The engine owns it from then on, so the
    // returned pointer is valid just as long as the state is on the stack.
    aBootState* boot(const char* text)
    {
        kXmlDocument doc;
        doc.Parse(text);
        auto* state = new (heap()) aBootState();
        state->initialise(*doc.RootElement());
        engine.pushState(state);
        return state;
    }
    // Names from the top of the stack down; the walk ends at the bottom state, whose parent is
    // null. The boot state has no name and shows up as an empty string.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (aGameState* s = engine.getTop(); s; s = engine.getParentState(*s))
            out.push_back(s->getName().str());
        return out;
    }
};

TEST_F(BootStateTest, ReleaseSequenceLoadsAtOnceFirstListedOnTop)
{
    aBootState* state = boot(kReleaseBoot);
    // Sequences of the same name are separate entries: Developer and two releases make three.
    EXPECT_EQ(state->getEntryCount(), 3);
    frame(0.1f);
    EXPECT_EQ(engine.getCurrentState(), state) << "the first frame only focuses";
    frame(0.1f);
    EXPECT_EQ(names(), (std::vector<std::string>{"first", "second", "third"}));
    // Each state runs in turn.
    for (int i = 0; i < 4; ++i)
        frame(0.25f);
    // Four frames of 0.25 use up the duration of 1 exactly, as 0.25 has no rounding error in
    // binary. Because "first" has tickThru="false", those frames do not count towards "second",
    // which still has its full second to run.
    EXPECT_EQ(names(), (std::vector<std::string>{"second", "third"}));
}

TEST_F(BootStateTest, MenuNavigatesWithinEntriesAndStaysUnderTheSequence)
{
    aBootState* state = boot(R"(<Boot>
      <BootSequence Name="A"><GameState type="aFadeState" name="a"/></BootSequence>
      <BootSequence Name="B"><GameState type="aFadeState" name="b" duration="0.5"/></BootSequence>
      <BootSequence Name="Broken"><Other type="aFadeState"/></BootSequence>
    </Boot>)");
    ASSERT_EQ(state->getEntryCount(), 2) << "a sequence without GameState is refused";
    frame(0.1f);
    // This is the boot state's first tick; without a release sequence it loads nothing and shows
    // the menu.
    frame(0.1f);
    EXPECT_EQ(engine.getTop(), state);
    EXPECT_TRUE(state->getTitle()->m_visible);

    struct Step
    {
        bool up, down;
        std::int32_t selected;
    };
    // With two entries the selection runs from 0 to 1 and does not wrap: up at 0 stays at 0, down
    // goes to 1, down again stays at 1, both together leave it at 1, and up returns to 0.
    const Step steps[] = {
        {true, false, 0}, {false, true, 1}, {false, true, 1}, {true, true, 1}, {true, false, 0}};
    for (const Step& s : steps)
    {
        // The flag after the engine is the accept button, kept false here so that the steps move
        // the selection without loading anything.
        state->navigate(engine, false, s.up, s.down);
        EXPECT_EQ(state->getSelected(), s.selected);
        EXPECT_EQ(state->getEntry(0).text->m_colour == kColour::BLUE, s.selected == 0);
        EXPECT_EQ(state->getEntry(1).text->m_colour == kColour::BLUE, s.selected == 1);
    }
    state->navigate(engine, false, false, true);
    state->navigate(engine, true, false, false);
    // Runs the bookkeeping without a tick, so "b" gets its focus with none of its half second
    // spent.
    engine.updateCurrentState();
    EXPECT_EQ(names(), (std::vector<std::string>{"b", ""}));
    EXPECT_FALSE(state->getTitle()->m_visible) << "covered by an opaque state";
    // Five frames of 0.1 come to about 0.5; the sixth leaves room for float rounding.
    for (int i = 0; i < 6; ++i)
        frame(0.1f);
    EXPECT_EQ(engine.getTop(), state);
    EXPECT_TRUE(state->getTitle()->m_visible);
    EXPECT_EQ(state->getSelected(), 1);
}

// The menu's texts are on-screen GUI texts: the boot state draws them in
// a pass of the GUI system's own.
TEST_F(BootStateTest, TheMenuIsDrawnInTheGuiTextPass)
{
    struct tPasses : rendertest::RecordingRenderer
    {
        void startRender(const kCameraParams&, unsigned long, unsigned long) override { ++passes; }
        int passes = 0;
    } renderer;
    // The recording renderer is a local object, so the previous one has to be put back before the
    // test ends, or the global would point at a dead object. The check in between is an EXPECT,
    // which does not return early and skip that.
    kABCRenderer* previous = kRenderer::exchange(&renderer);
    aBootState* state = boot(R"(<Boot>
      <BootSequence Name="A"><GameState type="aFadeState" name="a"/></BootSequence>
    </Boot>)");
    state->render(engine);
    EXPECT_EQ(renderer.passes, 1);
    kRenderer::exchange(previous);
}

TEST_F(BootStateTest, EmptyMenuAcceptsNothing)
{
    aBootState* state = boot("<Boot/>");
    frame(0.1f);
    // Accept and down together with no entries: there is nothing to select or load, and the boot
    // state must stay alone on the stack.
    state->navigate(engine, true, false, true);
    frame(0.1f);
    EXPECT_EQ(engine.getTop(), state);
    EXPECT_EQ(engine.getCount(), 1);
}
} // namespace
