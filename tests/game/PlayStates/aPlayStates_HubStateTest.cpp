// The hub state: the hub file's tiers, chapters and acts (with a "Levels"
// file continuing the counts, player overrides, state lists in push order),
// the menu grid and colours, the wrapping cursor, starting an act (profiled
// with SELECT held, only player 0 logical, in network play without the
// hub), outros that run once after a completed act and never after a quit,
// and the errors of a broken hub file.
#include <map>
#include <string>
#include <vector>

#include "aPlayStates_PlayStateSupport.h"
#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "game/GameEngine/aGameEngine_RegisterStateClasses.h"
#include "game/PlayStates/aPlayStates_HubState.h"

using namespace playstatetest;

namespace
{
// The disc the hub files are read from (as assets).
struct tDisc : assettest::AssetFixture
{
    void TestBody() override {}
};

// A hub whose level states make the fixture's play states, and whose accept
// and select buttons are those of the stand-in pad.
class tHub : public aHubState
{
public:
    bool pressedAccept() const override { return pad && pad->isInputTriggered(ACCEPT_BUTTON); }
    bool heldSelect() const override { return pad && pad->isInputActive(SELECT_BUTTON); }
    const aiController* pad = nullptr;

protected:
    aLevelState* createLevelState() override
    {
        made = new (getHeap()) tTestLevelState();
        return made;
    }

public:
    tTestLevelState* made = nullptr;
};

class HubStateTest : public PlayStateFixture
{
protected:
    void SetUp() override
    {
        PlayStateFixture::SetUp();
        registerQuorvelClasses();
        aControllerSystem::get()->activateController(pad);
    }
    void write(const char* name, const std::string& text) { files[name] = text; }
    // A disc of the written files (and nothing else), in place of any
    // earlier one.
    void mountDisc()
    {
        if (mounted)
            disc.TearDown();
        std::vector<pakformat::File> made{disctest::file("DUMMY.TXT", assettest::text("-"))};
        for (const auto& [name, text] : files)
            made.push_back(disctest::file(name, assettest::text(text.c_str())));
        disc.SetUp();
        mounted = true;
        ASSERT_NO_FATAL_FAILURE(disc.start(made));
    }
    // An act of the fixture's level, with extra children.
    std::string act(const char* name, const std::string& inside = "") const
    {
        return std::string("<Act name=\"") + name + "\"><World file=\"" + temp / "LEVEL.TBW" + "\"/>" +
               inside + "</Act>";
    }
    // A hub made from the hub element text; null when initialise failed.
    tHub* makeHub(const std::string& hubElement)
    {
        kXmlDocument doc;
        doc.Parse(hubElement.c_str());
        hub = new (heap()) tHub();
        hub->pad = &pad;
        if (!hub->initialise(*doc.RootElement()))
            return nullptr;
        return hub;
    }
    tHub* makeHubOfFile(const std::string& text, const char* extra = "")
    {
        write("HUB.XML", text);
        mountDisc();
        return makeHub(std::string("<Hub name=\"Hub\" file=\"HUB.XML\" ") + extra + "/>");
    }
    void TearDown() override
    {
        if (!hubOnStack)
            delete hub;
        hub = nullptr;
        if (mounted)
            disc.TearDown();
        PlayStateFixture::TearDown();
    }
    // Pushes the hub and gives it its first focus.
    void pushHub()
    {
        ASSERT_EQ(engine.pushState(hub), hub);
        hubOnStack = true;
        engine.updateCurrentState();
    }
    // One frame of the hub with these actions held.
    void hold(std::set<std::string> actions)
    {
        pad.held = std::move(actions);
        engine.tick(0.0f);
    }
    // The stack from the bottom by name ("level" for the level state).
    std::vector<std::string> describe() const
    {
        std::vector<std::string> out;
        std::vector<const aGameState*> chain;
        for (const aGameState* s = engine.getTop(); s; s = engine.getParentState(*s))
            chain.insert(chain.begin(), s);
        for (const aGameState* s : chain)
            out.push_back(dynamic_cast<const aLevelState*>(s)  ? "level"
                          : dynamic_cast<const aPlayState*>(s) ? "play"
                                                               : s->getName().str());
        return out;
    }
    static kColour colourOf(const kGuiText* text) { return text ? text->m_colour : kColour(); }

    playtest::tController pad;
    tHub* hub = nullptr;
    bool hubOnStack = false;
    tDisc disc;
    bool mounted = false;
    std::map<std::string, std::string> files;
};

bool sameColour(const kColour& a, const kColour& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST_F(HubStateTest, TiersChaptersAndActsWithTheLevelsFileContinuingTheCounts)
{
    write("LEVELS.XML", "<Levels><Tier><Chapter name=\"Third\"><Players><Player name=\"Hero\"/></Players>" +
                            act("C1") + "</Chapter></Tier></Levels>");
    const std::string hubFile =
        "<Hub><Levels file=\"LEVELS.XML\"/>"
        "<Tier><Chapter name=\"First\"><Players><Player name=\"Hero\"/><Player name=\"Pal\"/></Players>" +
        act("A1", "<PlayerOverides><Player name=\"Solo\"/></PlayerOverides>"
                  "<Sky file=\"SKY.TBW\"/><Hud file=\"HUD.TXT\"/>"
                  "<IntroStates><GameState type=\"aFadeState\" name=\"I1\"/><GameState type=\"aFadeState\" "
                  "name=\"I2\"/></IntroStates>") +
        "<Act name=\"A2\" ingameMenuLevelNameId=\"7\"><World file=\"W.TBW\"/></Act>"
        "</Chapter><Chapter name=\"Empty\"/></Tier>"
        "<Tier><Chapter name=\"Second\"/></Tier></Hub>";
    ASSERT_NE(makeHubOfFile(hubFile), nullptr) << hub->getError().c_str();

    ASSERT_EQ(hub->getChapterCount(), 4);
    const struct
    {
        const char* name;
        std::int32_t tier;
        std::int32_t chapter;
        std::int32_t acts;
    } chapters[] = {{"First", 1, 1, 2}, {"Empty", 1, 2, 0}, {"Second", 2, 3, 0}, {"Third", 3, 4, 1}};
    for (std::int32_t i = 0; i < 4; ++i)
    {
        const aHubState::tChapter& c = hub->getChapter(i);
        EXPECT_STREQ(c.name.str(), chapters[i].name);
        EXPECT_EQ(c.tier, chapters[i].tier) << i;
        EXPECT_EQ(c.chapter, chapters[i].chapter) << i;
        EXPECT_EQ(c.acts.getCount(), chapters[i].acts) << i;
    }

    const aHubState::tAct& a1 = *hub->getChapter(0).acts[0];
    const aLevelOptions& o1 = *a1.options;
    EXPECT_STREQ(o1.m_name.str(), "A1");
    EXPECT_EQ(o1.m_act, 1);
    EXPECT_EQ(o1.m_levelNameId, -1);
    EXPECT_TRUE(o1.m_skyFile == kTokenPath("SKY.TBW"));
    EXPECT_TRUE(o1.m_hudFile == kTokenPath("HUD.TXT"));
    EXPECT_EQ(o1.m_gameMode, aLevelOptions::GAME_MODE_STORY);
    EXPECT_TRUE(o1.m_chapterFile.isEmpty());
    EXPECT_EQ(o1.m_chapterValue, 0.0f);
    // The override replaces the chapter's players.
    ASSERT_EQ(o1.m_players.getPlayerCount(), 1);
    EXPECT_STREQ(o1.m_players.getPlayer(0)->name.str(), "Solo");
    // The intros in push order: the one listed last first.
    ASSERT_EQ(a1.intros.getCount(), 2);
    EXPECT_STREQ(a1.intros.head()->Attribute("name"), "I2");
    EXPECT_EQ(a1.outros.getCount(), 0);

    const aLevelOptions& o2 = *hub->getChapter(0).acts[1]->options;
    EXPECT_EQ(o2.m_act, 2);
    EXPECT_EQ(o2.m_levelNameId, 7);
    ASSERT_EQ(o2.m_players.getPlayerCount(), 2);
    EXPECT_TRUE(o2.m_players.getPlayer(0)->logical);
    EXPECT_FALSE(o2.m_players.getPlayer(1)->logical);
    EXPECT_EQ(hub->getChapter(3).acts[0]->options->m_tier, 3);
    EXPECT_EQ(hub->getChapter(3).acts[0]->options->m_chapter, 4);
}

TEST_F(HubStateTest, TheMenuGridWithChapterThirteenAtTheCorner)
{
    std::string chapters;
    for (int i = 1; i <= 13; ++i)
        chapters += "<Chapter name=\"C" + std::to_string(i) + "\">" + act("X") + act("Y") + "</Chapter>";
    ASSERT_NE(makeHubOfFile("<Hub><Tier>" + chapters + "</Tier></Hub>"), nullptr) << hub->getError().c_str();
    const struct
    {
        std::int32_t chapter;
        float x;
        float y;
    } places[] = {{1, 50, 122},  {2, 440, 122},  {3, 730, 122}, {4, 50, 222},
                  {8, 440, 380}, {12, 730, 480}, {13, 0, 0}};
    for (const auto& p : places)
    {
        const aHubState::tChapter& c = hub->getChapter(p.chapter - 1);
        ASSERT_NE(c.text, nullptr);
        EXPECT_FLOAT_EQ(c.text->m_x, p.x / 1024.0f) << p.chapter;
        EXPECT_FLOAT_EQ(c.text->m_y, p.y / 768.0f) << p.chapter;
        // The second act: 10 pixels right, 40 down.
        EXPECT_FLOAT_EQ(c.acts[1]->text->m_x, (p.x + 10.0f) / 1024.0f) << p.chapter;
        EXPECT_FLOAT_EQ(c.acts[1]->text->m_y, (p.y + 40.0f) / 768.0f) << p.chapter;
        EXPECT_STREQ(c.acts[1]->text->m_text.c_str(), "Y");
    }
    // The help texts, orange, centred by the width they take in the font
    // (the measuring font here, where each fits one line).
    const struct
    {
        const char* text;
        float y;
    } help[] = {{"Use the left stick of the controller to navigate the menu.", 600.0f},
                {"A to play the selected level. Select/Back+A to profile the selected level.", 630.0f}};
    ASSERT_EQ(hub->getHelpLineCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const kGuiText* text = hub->getHelpText(i);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->m_text.c_str(), help[i].text);
        const float width = text->calculateDisplayLength(text->m_text);
        EXPECT_GT(text->m_x, 0.0f);
        EXPECT_NEAR(text->m_x, 1.0f - (text->m_x + width), 1e-5f) << "as far from the right edge as the left";
        EXPECT_FLOAT_EQ(text->m_y, help[i].y / 768.0f);
        EXPECT_TRUE(sameColour(text->m_colour, kColour(1.0f, 0.5f, 0.0f, 1.0f)));
    }
    EXPECT_EQ(hub->getHelpText(2), nullptr);
}

// In a font too wide for the screen (one letter 0.02 of its width: 45
// letters fit between the margins of 50 grid pixels), a help text breaks
// after its last sentence that fits, else after its last word that does;
// each line lies on the line below the one before it, also where the first
// text's second line takes the second text's row.
TEST_F(HubStateTest, HelpTextsTooWideBreakAtASentenceThenAWordEachLineBelowTheLast)
{
    kGuiFont& font = const_cast<kGuiFont&>(kGuiSystem::get()->getDefaultFont());
    const float width = font.m_defaultWidth;
    font.m_defaultWidth = 0.02f;
    tHub* made = makeHubOfFile("<Hub><Tier><Chapter name=\"A\">" + act("ACT_1") + "</Chapter></Tier></Hub>");
    font.m_defaultWidth = width;
    ASSERT_NE(made, nullptr) << hub->getError().c_str();
    const struct
    {
        const char* text;
        float y;
    } lines[] = {
        {"Use the left stick of the controller to", 600.0f},
        {"navigate the menu.", 630.0f},
        {"A to play the selected level.", 660.0f},
        {"Select/Back+A to profile the selected level.", 690.0f},
    };
    ASSERT_EQ(hub->getHelpLineCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const kGuiText* line = hub->getHelpText(i);
        ASSERT_NE(line, nullptr);
        EXPECT_STREQ(line->m_text.c_str(), lines[i].text);
        EXPECT_FLOAT_EQ(line->m_y, lines[i].y / 768.0f) << lines[i].text;
        EXPECT_GE(line->m_x, 50.0f / 1024.0f - 1e-5f) << lines[i].text;
    }
}

TEST_F(HubStateTest, TheCursorWrapsOverChaptersWithActsAndMovesOnEdgesOnly)
{
    const std::string hubFile = "<Hub><Tier><Chapter name=\"Empty\"/><Chapter name=\"A\">" + act("A1") +
                                act("A2") + "</Chapter><Chapter name=\"B\">" + act("B1") + act("B2") +
                                act("B3") + "</Chapter><Chapter name=\"Empty2\"/></Tier></Hub>";
    ASSERT_NE(makeHubOfFile(hubFile), nullptr) << hub->getError().c_str();
    ASSERT_NO_FATAL_FAILURE(pushHub());
    // The first focus selects the first act of the first chapter with acts.
    EXPECT_EQ(hub->getCurrentChapter(), 1);
    EXPECT_EQ(hub->getCurrentAct(), 0);
    EXPECT_TRUE(sameColour(colourOf(hub->getChapter(1).text), kColour::GREEN));
    EXPECT_TRUE(sameColour(colourOf(hub->getChapter(2).text), kColour::YELLOW));
    EXPECT_TRUE(sameColour(colourOf(hub->getChapter(1).acts[0]->text), kColour::BLUE));
    EXPECT_TRUE(sameColour(colourOf(hub->getChapter(1).acts[1]->text), kColour::WHITE));

    const struct
    {
        std::set<std::string> held;
        std::int32_t chapter;
        std::int32_t act;
    } steps[] = {
        // Up from the first act: the last act of the last chapter with acts.
        {{"MENU_UP_STICK"}, 2, 2},
        // Still held: nothing more.
        {{"MENU_UP_STICK"}, 2, 2},
        {{}, 2, 2},
        // Down past the last act goes on to the next chapter with acts.
        {{"MENU_DOWN_DPAD"}, 1, 0},
        {{}, 1, 0},
        {{"MENU_DOWN_STICK"}, 1, 1},
        {{}, 1, 1},
        // Right on the last chapter with acts wraps to the first.
        {{"MENU_RIGHT_DPAD"}, 2, 0},
        {{}, 2, 0},
        {{"MENU_RIGHT_STICK"}, 1, 0},
        {{}, 1, 0},
        // Left goes to the previous chapter's last act.
        {{"MENU_LEFT_DPAD"}, 2, 2},
    };
    int n = 0;
    for (const auto& s : steps)
    {
        hold(s.held);
        EXPECT_EQ(hub->getCurrentChapter(), s.chapter) << "step " << n;
        EXPECT_EQ(hub->getCurrentAct(), s.act) << "step " << n;
        ++n;
    }
    EXPECT_TRUE(sameColour(colourOf(hub->getChapter(2).acts[2]->text), kColour::BLUE));
    EXPECT_TRUE(sameColour(colourOf(hub->getChapter(1).acts[0]->text), kColour::WHITE));
}

TEST_F(HubStateTest, AnActStartsWithPlayerZeroAloneAndItsOutrosRunOnceAfterCompletionOnly)
{
    const std::string outros = "<OutroStates><GameState type=\"aFadeState\" name=\"O1\" duration=\"1\"/>"
                               "<GameState type=\"aFadeState\" name=\"O2\" duration=\"1\"/></OutroStates>";
    const std::string hubFile = "<Hub><Tier><Chapter name=\"A\"><Players><Player name=\"Hero\"/><Player "
                                "name=\"Hero\"/></Players>" +
                                act("ACT_1", outros) + act("ACT_2", outros) + "</Chapter></Tier></Hub>";
    ASSERT_NE(makeHubOfFile(hubFile), nullptr) << hub->getError().c_str();
    ASSERT_NO_FATAL_FAILURE(pushHub());
    for (bool complete : {true, false})
    {
        SCOPED_TRACE(complete ? "completed" : "quit");
        hub->made = nullptr;
        pad.pressed = {"MENUSKIP"};
        engine.tick(0.0f);
        pad.pressed.clear();
        tTestLevelState* levelState = hub->made;
        ASSERT_NE(levelState, nullptr);
        // Nothing lies between the hub and the level state.
        const std::vector<std::string> stack = describe();
        ASSERT_GE(stack.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(stack.begin(), stack.begin() + 3),
                  (std::vector<std::string>{"Hub", "level", "play"}));
        EXPECT_FALSE(hub->getHelpText(0)->m_visible);
        aLevelOptions& options = *hub->getChapter(0).acts[complete ? 0 : 1]->options;
        EXPECT_FALSE(options.m_profiling);
        EXPECT_TRUE(options.m_players.getPlayer(0)->logical);
        EXPECT_FALSE(options.m_players.getPlayer(1)->logical);

        levelState->getLevelData()->m_finished = true;
        levelState->getLevelData()->m_completed = complete;
        engine.popTo(*levelState);
        engine.updateCurrentState();
        if (complete)
        {
            EXPECT_EQ(describe(), (std::vector<std::string>{"Hub", "level", "O2", "O1"}));
        }
        // Let the outros (one second each) and the level state go.
        for (int i = 0; i < 4; ++i)
            engine.tick(0.75f);
        EXPECT_EQ(describe(), (std::vector<std::string>{"Hub"}));
        EXPECT_EQ(hub->getChapter(0).acts[complete ? 0 : 1]->completed, complete);
        // Back on the hub, the cursor stands on the following act.
        EXPECT_EQ(hub->getCurrentAct(), complete ? 1 : 0);
        EXPECT_TRUE(hub->getHelpText(0)->m_visible);
    }
}

// The boot menu leaves every port active; the act is played by the pad that
// chose it alone (the play state would wait for every active pad). A choice
// no local pad made leaves the active controllers as they are.
TEST_F(HubStateTest, TheActIsPlayedByThePadThatChoseItAlone)
{
    tOtherPad remote(2);
    ASSERT_NO_FATAL_FAILURE(remote.start());
    aControllerSystem& controllers = *aControllerSystem::get();
    const std::string hubFile = "<Hub><Tier><Chapter name=\"A\">" + act("ACT_1") + "</Chapter></Tier></Hub>";
    ASSERT_NE(makeHubOfFile(hubFile), nullptr) << hub->getError().c_str();
    ASSERT_NO_FATAL_FAILURE(pushHub());
    for (bool byRemote : {false, true})
    {
        SCOPED_TRACE(byRemote ? "chosen on port 2" : "chosen by no local pad");
        for (std::int32_t port = 0; port < 4; ++port)
            controllers.activateController(port);
        const std::int32_t before = controllers.getActiveControllerCount();
        ASSERT_GE(before, 4);
        remote.hold(byRemote ? pl::PAD_BUTTON_A : 0u, 1.0f / 60.0f);
        hub->made = nullptr;
        // The hub's accept, and the Remote on port 2 holding A with it (or
        // nothing local, for a choice no pad made).
        pad.pressed = {"MENUSKIP"};
        engine.tick(0.0f);
        pad.pressed.clear();
        remote.hold(0u, 1.0f / 60.0f);
        tTestLevelState* levelState = hub->made;
        ASSERT_NE(levelState, nullptr);
        if (byRemote)
        {
            ASSERT_EQ(controllers.getActiveControllerCount(), 1);
            EXPECT_EQ(controllers.getActiveControllerPort(0), 2);
        }
        else
        {
            EXPECT_EQ(controllers.getActiveControllerCount(), before);
        }
        levelState->getLevelData()->m_finished = true;
        engine.popTo(*levelState);
        engine.updateCurrentState();
        for (int i = 0; i < 2; ++i)
            engine.tick(0.75f);
        EXPECT_EQ(describe(), (std::vector<std::string>{"Hub"}));
    }
}

TEST_F(HubStateTest, SelectHeldMakesAProfilingRunAndANetworkHubLeaves)
{
    const std::string hubFile = "<Hub><Tier><Chapter name=\"A\"><Players><Player name=\"Hero\"/></Players>" +
                                act("ACT_1") + "</Chapter></Tier></Hub>";
    ASSERT_NE(makeHubOfFile(hubFile, "NetworkPlayMode=\"Network\""), nullptr) << hub->getError().c_str();
    EXPECT_TRUE(hub->isNetworkPlay());
    ASSERT_NO_FATAL_FAILURE(pushHub());
    pad.pressed = {"MENUSKIP"};
    pad.held = {"SELECT"};
    engine.tick(0.0f);
    const aLevelOptions& options = *hub->getChapter(0).acts[0]->options;
    EXPECT_TRUE(options.m_profiling);
    EXPECT_EQ(options.m_gameMode, aLevelOptions::GAME_MODE_NETWORK);
    // The hub has popped itself: it leaves as soon as the level state above
    // it is gone, instead of coming back.
    ASSERT_EQ(engine.getPendingPops().getCount(), 1);
    EXPECT_EQ(engine.getPendingPops()[0], hub);
    ASSERT_NE(hub->made, nullptr);
    hub->made->getLevelData()->m_finished = true;
    engine.popTo(*hub->made);
    engine.updateCurrentState();
    engine.updateCurrentState();
    EXPECT_EQ(engine.getGameState(kString("Hub")), nullptr);
    hub = nullptr;
}

TEST_F(HubStateTest, ABrokenHubFileFailsWithItsFileAndLine)
{
    const std::string hubPath = "HUB.XML";
    const struct
    {
        const char* text; // null: no file at all
        std::string error;
    } cases[] = {
        {nullptr, hubPath},
        {"<?xml version=\"1.0\"?>\n<!-- nothing -->\n", hubPath},
        {"<Hub>\n<Tier>\n<Chapter name=\"A\">\n<Act><World file=\"W\"/></Act>", hubPath},
        {"<Hub>\n<Tier>\n<Chapter name=\"A\">\n<Act><World file=\"W\"/></Act></Chapter></Tier></Hub>",
         hubPath + ", line 4: an act without \"name\""},
        {"<Hub>\n<Tier>\n<Chapter name=\"A\">\n\n<Act name=\"X\"/></Chapter></Tier></Hub>",
         hubPath + ", line 5: an act without \"World\""},
        {"<Hub><Tier><Chapter name=\"A\"/></Tier></Hub>", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        files.clear();
        if (c.text)
            write("HUB.XML", c.text);
        ASSERT_NO_FATAL_FAILURE(mountDisc());
        const std::int32_t texts = kGuiSystem::get()->getTextCount();
        hub = new (heap()) tHub();
        kXmlDocument doc;
        doc.Parse(("<Hub name=\"Hub\" file=\"" + hubPath + "\"/>").c_str());
        EXPECT_FALSE(hub->initialise(*doc.RootElement()));
        EXPECT_NE(std::string(hub->getError().c_str()).find(c.error), std::string::npos)
            << hub->getError().c_str();
        // No chapter with an act: no help text was made.
        EXPECT_EQ(hub->getHelpText(0), nullptr);
        delete hub;
        hub = nullptr;
        EXPECT_EQ(kGuiSystem::get()->getTextCount(), texts);
    }
    // A hub element without a file.
    EXPECT_EQ(makeHub("<Hub name=\"Hub\"/>"), nullptr);
    EXPECT_NE(std::string(hub->getError().c_str()).find("line 1"), std::string::npos);
}
} // namespace
