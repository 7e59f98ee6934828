// The actor previewer: SOUND lines long and short (typed or from an
// animation tag), the scale of actors by their template's radius, actors
// read from the data definitions, and the 20-line window over 30 actors.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/ConsoleSystem/kConsoleSystem.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Element.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/DDFSystem/kDDFSystem_TestSupport.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/Previewer/aPreviewer_PreviewerState.h"
#include "support/kTestSupport_RecordingRenderer.h"

namespace
{
// A previewer whose controller actions are the test's.
class tPreviewer : public aPreviewerState
{
public:
    // Actions listed here count as triggered on each query until the test assigns a new set, so a
    // single assignment followed by several ticks acts as several separate presses.
    std::set<std::string> pressed;

protected:
    bool isTriggered(const kToken& action) const override { return pressed.count(action.str()) != 0; }
};

// Adds the GUI and console systems to the data definition fixture, since the previewer tests build
// menu texts and read echoed console lines. The checks on static helpers use plain TEST and do
// without it.
class PreviewerTest : public ddftest::DDFFixture
{
protected:
    void SetUp() override
    {
        DDFFixture::SetUp();
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), heap));
        ASSERT_TRUE(kConsoleSystem::create(kString("kConsoleSystem"), heap));
        ASSERT_TRUE(kConsoleSystem::get()->initialise());
    }
    // Takes things down in the reverse order of SetUp: the console is shut down before it is
    // destroyed, then the GUI goes, and the base fixture last.
    void TearDown() override
    {
        kConsoleSystem::get()->shutdown();
        kConsoleSystem::destroy();
        kGuiSystem::destroy();
        DDFFixture::TearDown();
    }
    // Walks the whole list and keeps the text of its final entry. An empty list gives an empty
    // string, so a test expecting an echo fails on the comparison instead of reading a missing
    // line.
    std::string lastConsoleLine() const
    {
        const kConsoleSystem::kLineList& lines = kConsoleSystem::get()->getLines();
        std::string last;
        for (const auto& line : lines)
            last = line.text.c_str();
        return last;
    }
};

TEST(PreviewerCommands, ASoundLineNamesItsCueFromTheSeventhCharacter)
{
    // The prefix is case sensitive and at least one character must follow the sixth. "SOUND " has
    // exactly six and yields no cue, while "SOUND x" yields "x". The sixth character itself is not
    // checked, which is why "SOUNDXBoom" still gives "Boom". Spaces inside the cue are kept.
    const struct
    {
        const char* line;
        const char* cue; // null: no cue
    } cases[] = {
        {"SOUND Boom", "Boom"}, {"SOUND Big Bang", "Big Bang"},
        {"SOUND x", "x"},       {"SOUND ", nullptr},
        {"SOUND", nullptr},     {"SOUN", nullptr},
        {"", nullptr},          {"sound Boom", nullptr},
        {"PLAY Boom", nullptr}, {"SOUNDXBoom", "Boom"},
    };
    for (const auto& c : cases)
    {
        kString cue;
        EXPECT_EQ(aPreviewerState::soundCue(kString(c.line), cue), c.cue != nullptr) << c.line;
        // The cue's content is compared only where one is expected; after a false result the test
        // asks nothing of it.
        if (c.cue)
        {
            EXPECT_STREQ(cue.c_str(), c.cue) << c.line;
        }
    }
}

TEST(PreviewerCommands, ActorsAreScaledToARadiusOfTen)
{
    // The scale is 10 divided by the radius, so 5 gives 2 and 20 gives 0.5. A zero or negative
    // radius has no usable quotient and falls back to 1.
    const struct
    {
        float radius;
        float scale;
    } cases[] = {{5.0f, 2.0f}, {20.0f, 0.5f}, {10.0f, 1.0f}, {0.0f, 1.0f}, {-4.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(aPreviewerState::actorScale(c.radius), c.scale) << c.radius;
    // A hover height of 1.5 at scale 2 floats 3 units up.
    EXPECT_FLOAT_EQ(1.5f * aPreviewerState::actorScale(5.0f), 3.0f);
}

TEST_F(PreviewerTest, SoundLinesAreEchoedOnTheConsoleFromTagsAndTyping)
{
    tPreviewer previewer;
    previewer.onAnimationTag(kToken("tag"), kToken("SOUND Boom"), 0.5f);
    EXPECT_EQ(lastConsoleLine(), "Playing cue [Boom]...");
    // Neither a tag without the prefix nor a bare "SOUND" may add a line, so one check after both
    // calls still finds the Boom echo last.
    previewer.onAnimationTag(kToken("tag"), kToken("Footstep"), 0.5f);
    previewer.onCommand(kString("SOUND"));
    EXPECT_EQ(lastConsoleLine(), "Playing cue [Boom]...");
    previewer.onCommand(kString("SOUND Crash"));
    EXPECT_EQ(lastConsoleLine(), "Playing cue [Crash]...");
}

TEST_F(PreviewerTest, ActorsComeFromRecordsNamingATemplateAndTheWindowFollowsTheSelection)
{
    ddftest::tFiles files;
    for (int i = 0; i < 30; ++i)
    {
        // "A00" to "A29" take three characters and the terminator, well within the buffer.
        char name[8];
        std::snprintf(name, sizeof name, "A%02d", i);
        // The four backslashes leave two in the definition text. Only A01 gets a hover height, so
        // a value leaking from one record to another would show up below.
        files.emplace_back(name, std::string("string actorFileName = \"ACTORS\\\\") + name + ".XML\";\n" +
                                     (i == 1 ? "float hoverHeight = 1.5;\n" : ""));
    }
    // One record without an actor file name and one where it is unspecified: both must be left
    // out, giving 30 actors from 32 records.
    files.emplace_back("Plain", "float hoverHeight = 2.0;\n");
    files.emplace_back("Unset", "string actorFileName = unspecified;\n");
    ASSERT_NO_FATAL_FAILURE(setDDFs(files));

    tPreviewer previewer;
    ASSERT_TRUE(previewer.createMenu());
    previewer.readActors(system());
    ASSERT_EQ(previewer.getActors().getCount(), 30);
    const aPreviewerState::aActor* a01 = nullptr;
    // Looks the actor up by name, so the test does not depend on the order in which records are
    // read.
    for (const auto& actor : previewer.getActors())
        if (actor.name == kString("A01"))
            a01 = &actor;
    ASSERT_NE(a01, nullptr);
    EXPECT_FLOAT_EQ(a01->hoverHeight, 1.5f);
    // Reading the records only lists the actors; no element exists for one at this point.
    EXPECT_EQ(a01->element, nullptr);
    for (const auto& actor : previewer.getActors())
        if (&actor != a01)
        {
            EXPECT_EQ(actor.hoverHeight, 0.0f) << actor.name.c_str();
        }

    previewer.updateMenu();
    EXPECT_STREQ(previewer.getTitleText()->m_text.c_str(), "Actors");
    // Up on the first entry keeps it.
    aGameEngine engine;
    // The selection stops at the first entry and does not wrap round to the last.
    previewer.pressed = {"MENU_UP_DPAD"};
    previewer.tick(0.0f, engine);
    EXPECT_EQ(previewer.getSelectedActor(), 0);
    // Down to entry 25: entries 6 to 25 are shown, the 25th in blue.
    previewer.pressed = {"MENU_DOWN_STICK"};
    // Each tick moves down by one, from 0 to 24. With 20 rows the window must then start at 24 -
    // 19 = 5.
    for (int i = 0; i < 24; ++i)
        previewer.tick(0.0f, engine);
    EXPECT_EQ(previewer.getSelectedActor(), 24);
    EXPECT_EQ(previewer.getFirstActorShown(), 5);
    // Row i shows actor 5 + i, so the selected actor 24 sits on the bottom row, 19.
    for (std::int32_t i = 0; i < aPreviewerState::MENU_LINES; ++i)
    {
        const kGuiText* line = previewer.getLineText(i);
        EXPECT_TRUE(line->m_visible);
        EXPECT_STREQ(line->m_text.c_str(), previewer.getActors()[5 + i].name.c_str());
        const kColour expected = i == 19 ? kColour::BLUE : kColour::WHITE;
        EXPECT_EQ(line->m_colour.b, expected.b) << i;
        EXPECT_EQ(line->m_colour.r, expected.r) << i;
    }
    // Back up past the window's top scrolls it by one.
    previewer.pressed = {"MENU_UP_STICK"};
    // The first 19 steps bring the selection to 5, still the top row, and leave the window alone.
    // The twentieth reaches 4 and pulls the window's start along with it.
    for (int i = 0; i < 20; ++i)
        previewer.tick(0.0f, engine);
    EXPECT_EQ(previewer.getSelectedActor(), 4);
    EXPECT_EQ(previewer.getFirstActorShown(), 4);

    // Choosing an actor whose template is not there stays in the list.
    previewer.pressed = {"MENUSKIP"};
    previewer.tick(0.0f, engine);
    EXPECT_EQ(previewer.getMenuMode(), aPreviewerState::MENU_ACTORS);
}

TEST(PreviewerWindow, TheWindowMovesJustEnough)
{
    // A selection inside the window leaves it where it is: 29 with a start of 10 is exactly the
    // last row. Below it, the start becomes the selection minus 19, so 20 gives 1; above it, the
    // start becomes the selection, so 4 gives 4.
    const struct
    {
        std::int32_t selected;
        std::int32_t first;
        std::int32_t expected;
    } cases[] = {{0, 0, 0}, {19, 0, 0}, {20, 0, 1}, {24, 0, 5}, {4, 5, 4}, {10, 5, 5}, {29, 10, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(aPreviewerState::scrollWindow(c.selected, c.first), c.expected)
            << c.selected << " " << c.first;
}

// A renderer that logs its passes: "start <clear> <flags>", "end", "bloom".
class tPassRenderer : public rendertest::RecordingRenderer
{
public:
    void startRender(const kCameraParams& camera, unsigned long clear, unsigned long flags) override
    {
        passes.push_back("start " + std::to_string(clear) + " " + std::to_string(flags));
        // Filled once per startRender, so entry n belongs to the nth "start" in passes.
        far.push_back(camera.m_far);
    }
    void endRender() override { passes.push_back("end"); }
    void renderBloomed(const kBloomParams&) override { passes.push_back("bloom"); }
    std::vector<std::string> passes;
    std::vector<float> far;
};

TEST_F(PreviewerTest, InitialiseBuildsTheWorldWithAFloorAndALightAndRendersIt)
{
    ASSERT_NO_FATAL_FAILURE(setDDFs({{"Hero", "string actorFileName = \"ACTORS\\\\HERO.XML\";\n"}}));
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    // The factories are registered before the previewer is initialised, because its world,
    // geometry and light are created during that call.
    registerFactory_kWorld();
    registerFactory_kLightComponent();
    registerFactory_kLightElement();
    registerFactory_kLightInstance();
    registerFactory_kGeometryInstance();
    ASSERT_TRUE(kWorldSystem::create(kString("kWorldSystem"), heap));
    ASSERT_TRUE(kVisualSystem::create(kString("kVisualSystem"), heap));
    ASSERT_TRUE(kLightSystem::create(kString("kLightSystem"), heap));
    // Both systems join the world system before the previewer creates its world.
    kWorldSystem::get()->registerWorldableSystem(*kVisualSystem::get());
    kWorldSystem::get()->registerWorldableSystem(*kLightSystem::get());
    tPassRenderer renderer;
    // The renderer is a local object, so the previous one is kept and put back before the test
    // ends.
    kABCRenderer* previous = kRenderer::exchange(&renderer);
    {
        kXmlDocument doc;
        doc.Parse("<State type=\"aPreviewerState\" name=\"Previewer\"/>");
        tPreviewer previewer;
        // Here initialise does the whole setup, including the menu and the reading of actors that
        // the list test calls by hand.
        ASSERT_TRUE(previewer.initialise(*doc.RootElement()));
        EXPECT_EQ(previewer.getMenuMode(), aPreviewerState::MENU_ACTORS);
        ASSERT_EQ(previewer.getActors().getCount(), 1);
        // The shown name comes from the template's file name, HERO, and not from the record, which
        // is called Hero.
        EXPECT_STREQ(previewer.getLineText(0)->m_text.c_str(), "HERO");
        EXPECT_FALSE(previewer.getLineText(1)->m_visible);
        ASSERT_NE(previewer.getWorld(), nullptr);
        ktArray<kInstance*> instances;
        previewer.getWorld()->getInstances(instances);
        EXPECT_EQ(instances.getCount(), 2);
        EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 1);

        aGameEngine engine;
        previewer.render(engine);
        // The first pass is closed before the bloom is drawn, and a second pass with the same
        // clear value but no flags follows it.
        EXPECT_EQ(renderer.passes,
                  (std::vector<std::string>{"start 4 12", "end", "bloom", "start 4 0", "end"}));
        ASSERT_FALSE(renderer.far.empty());
        EXPECT_FLOAT_EQ(renderer.far[0], 300.0f);
    }
    // The previewer's world went with it.
    EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 0);
    // The inner scope has already destroyed the previewer while the systems it uses were alive.
    // They are now destroyed in the reverse order of their creation.
    kRenderer::exchange(previous);
    kLightSystem::destroy();
    kVisualSystem::destroy();
    kWorldSystem::destroy();
}
} // namespace
