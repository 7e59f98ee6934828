// The character join screens. Story: who is player 1 and 2, joining and
// leaving, who may start, the character choice only for a complete canon
// level, and what a launch writes into the menu options. Battle: the owner
// joins at once, others with select, numbered events per controller, start
// only with two to four ready players, leaving through the presentation,
// unplugged controllers and the rejoin after a battle. And the search for
// the next free character.
#include <algorithm>
#include <cctype>

#include "aMenuStates_ScreenTestSupport.h"
#include "engine/SystemMenu/kSystemMenu.h"
#include "game/MenuStates/aMenuStates_BattleSelectState.h"
#include "game/MenuStates/aMenuStates_CharJoinUtility.h"
#include "game/MenuStates/aMenuStates_DMCharJoinState.h"
#include "game/MenuStates/aMenuStates_StoryCharJoinState.h"
#include "platform/HomeMenu/plHomeMenu_Sim.h"

namespace
{
using namespace menutest;

const char* const kCharJoinMenu = R"(<Menu>
  <Presentations start="MAIN">
    <Presentation name="MAIN" file="MENU/MAIN.BNI"/>
    <Presentation name="STORYCHARJOIN" file="MENU/A.BNI" type="aStoryCharJoinState"/>
    <Presentation name="DMCHARJOIN" file="MENU/B.BNI" type="aDMCharJoinState"/>
    <Presentation name="BATTLE" file="MENU/B.BNI" type="aBattleSelectState"/>
  </Presentations>
</Menu>)";

const kToken CONTRACT("CharacterSelectContract");

ktArray<kToken> tokens(std::initializer_list<const char*> names)
{
    ktArray<kToken> out;
    for (const char* n : names)
        out.add(kToken(n));
    return out;
}

// The campaign's answers set by each test.
class tCastMenuState : public tRecordingMenuState
{
public:
    void getDefaultCharacterNames(const kToken&, ktArray<kToken>& names) override { names = defaults; }
    void getUnlockedCanonCharacters(ktArray<kToken>& names) override
    {
        for (const kToken& n : unlocked)
            names.add(n);
    }
    void getPurchasedCharacters(ktArray<kToken>& names) override
    {
        for (const kToken& n : purchased)
            names.add(n);
    }
    bool isLevelComplete(const kToken&) override { return complete; }
    bool isLevelCanon(const kToken&) override { return canon; }

    ktArray<kToken> defaults = tokens({"Ruko", "Vorlan"});
    ktArray<kToken> unlocked = tokens({"Grix"});
    ktArray<kToken> purchased = tokens({"Plimm"});
    bool complete = true;
    bool canon = true;
};

TEST(CharJoinUtility, NextFreeCharacter)
{
    const ktArray<kToken> all = tokens({"Ruko", "Plimm", "Grix"});
    const struct
    {
        const char* current;
        std::initializer_list<const char*> taken;
        int step;
        const char* found;
    } cases[] = {
        {"Ruko", {"Plimm"}, +1, "Grix"},
        {"Ruko", {}, -1, "Grix"},                // wraps below the start
        {"Grix", {}, +1, "Ruko"},                // wraps past the end
        {"Ruko", {"Plimm", "Grix"}, +1, "Ruko"}, // everyone else taken
        {"Nobody", {}, +1, "Plimm"},             // not listed: from the first
    };
    for (const auto& c : cases)
        EXPECT_STREQ(
            aCharJoinUtility::findNewPlayerName(all, kToken(c.current), tokens(c.taken), c.step).str(),
            c.found)
            << c.current << " " << c.step;
    EXPECT_TRUE(aCharJoinUtility::findNewPlayerName(ktArray<kToken>(), kToken("Ruko"), ktArray<kToken>(), 1)
                    .isEmpty());
}

struct CharJoinTest : MenuFixture
{
    void SetUp() override
    {
        MenuFixture::SetUp();
        startMenus(kCharJoinMenu, {}, []() -> tRecordingMenuState* { return new (heap()) tCastMenuState(); });
        cast = static_cast<tCastMenuState*>(root);
        root->selectLevel(kToken("C1A2"));
    }
    // The join screen opened with these ports active.
    template <class SCREEN> SCREEN* open(const char* name, std::initializer_list<int> active)
    {
        controllers().deactivateControllers();
        for (const int p : active)
            controllers().activateController(p);
        step();
        step();
        return openMenu<SCREEN>(name);
    }
    void tap(int port, std::uint32_t button)
    {
        pads[port].tapped = button;
        step();
        step();
    }
    void set(const aBaseUiFaceState& screen, const std::string& property, bool value)
    {
        gui().setProperty(screen.getPresentationHandle(), CONTRACT, kToken(property.c_str()), value);
    }
    void set(const aBaseUiFaceState& screen, const std::string& property, const char* value)
    {
        gui().setProperty(screen.getPresentationHandle(), CONTRACT, kToken(property.c_str()), kString(value));
    }
    std::vector<int> activePorts() const
    {
        std::vector<int> out;
        for (int i = 0; i < controllers().getActiveControllerCount(); ++i)
            out.push_back(controllers().getActiveControllerPort(i));
        return out;
    }
    std::vector<std::string> selected() const
    {
        std::vector<std::string> out;
        for (const kToken& t : root->getMenuOptions().m_selectedCharacters)
            out.push_back(t.str());
        return out;
    }

    tCastMenuState* cast = nullptr;
};

TEST_F(CharJoinTest, StoryScreenPublishesPlayersAndCharactersWhenLoaded)
{
    auto* screen = open<aStoryCharJoinState>("STORYCHARJOIN", {1});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(received(*screen), (std::vector<std::string>{
                                     "CharacterSelectContract.p1active=true",
                                     "CharacterSelectContract.p1canChange=true",
                                     "CharacterSelectContract.p2canChange=true",
                                     "CharacterSelectContract.p1character=Ruko",
                                     "CharacterSelectContract.p2character=Vorlan",
                                     "CharacterSelectContract.p1Ruko=true",
                                     "CharacterSelectContract.p2Vorlan=true",
                                     "CharacterSelectContract.Ruko=true",
                                     "CharacterSelectContract.Vorlan=true",
                                     "CharacterSelectContract.Grix=true",
                                     "CharacterSelectContract.Plimm=true",
                                     "CharacterSelectContract.p1joined=true",
                                     "CharacterSelectContract.p2joined=false",
                                 }));
    EXPECT_EQ(screen->getPlayer1Port(), 1);
    EXPECT_EQ(screen->getPlayer2Port(), -1);

    // Only two characters to choose from: player 1 is marked as choosing,
    // but nobody may change.
    engine.popState(*screen);
    cast->unlocked.clear();
    cast->purchased.clear();
    screen = open<aStoryCharJoinState>("STORYCHARJOIN", {});
    ASSERT_NE(screen, nullptr);
    const std::vector<std::string> sent = received(*screen);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "CharacterSelectContract.p1active=true");
    EXPECT_EQ(sent[1], "CharacterSelectContract.p1canChange=false");
    EXPECT_EQ(sent[2], "CharacterSelectContract.p2canChange=false");
    EXPECT_EQ(activePorts(), std::vector<int>{0}) << "nobody active: port 0 becomes player 1";
}

TEST_F(CharJoinTest, StoryJoinLeaveAndStartGating)
{
    cast->complete = false;
    auto* screen = open<aStoryCharJoinState>("STORYCHARJOIN", {0});
    ASSERT_NE(screen, nullptr);
    // Port, button, then player 2's port, the active ports and whether
    // the screen is still open.
    const struct
    {
        int port;
        std::uint32_t button;
        long player2;
        std::vector<int> active;
        bool open;
    } steps[] = {
        {1, START, -1, {0}, true},    // not a player
        {0, SELECT, -1, {0}, true},   // player 1 cannot join again
        {2, SELECT, 2, {0, 2}, true}, // player 2 joins
        {3, SELECT, 2, {0, 2}, true}, // no third player
        {2, START, 2, {0, 2}, true},  // only player 1 starts
        {3, BACK, 2, {0, 2}, true},   // not a player
        {2, BACK, -1, {0}, true},     // player 2 leaves
        {3, SELECT, 3, {0, 3}, true}, // another joins
        {0, START, 3, {0, 3}, false}, // player 1 starts
    };
    for (const auto& s : steps)
    {
        tap(s.port, s.button);
        EXPECT_EQ(activePorts(), s.active) << s.port << " " << s.button;
        EXPECT_EQ(engine.getGameState(kString("STORYCHARJOIN")) != nullptr, s.open)
            << s.port << " " << s.button;
        if (!s.open)
            break;
        EXPECT_EQ(screen->getPlayer2Port(), s.player2) << s.port << " " << s.button;
    }
    EXPECT_EQ(root->launches, std::vector<std::string>{"C1A2"});
    EXPECT_EQ(root->getMenuOptions().getNumPlayers(), 2);
    EXPECT_TRUE(selected().empty()) << "no choice without the permission: the level's own characters";

    // Player 1's back leaves the screen with the back sound.
    screen = open<aStoryCharJoinState>("STORYCHARJOIN", {0});
    ASSERT_NE(screen, nullptr);
    root->sounds.clear();
    tap(0, BACK);
    EXPECT_EQ(engine.getGameState(kString("STORYCHARJOIN")), nullptr);
    EXPECT_EQ(root->sounds, std::vector<std::string>{"BACK"});
}

TEST_F(CharJoinTest, StoryCharacterChoice)
{
    auto* screen = open<aStoryCharJoinState>("STORYCHARJOIN", {0});
    ASSERT_NE(screen, nullptr);
    tap(1, SELECT);
    ASSERT_EQ(screen->getPlayer2Port(), 1);
    const std::size_t before = events(*screen).size();
    tap(1, RIGHT); // player 1 chooses, whoever presses
    tap(0, DOWN);  // the choice passes to player 2
    tap(0, LEFT);
    tap(3, LEFT); // not a player
    std::vector<std::string> fired = events(*screen);
    fired.erase(fired.begin(), fired.begin() + static_cast<std::ptrdiff_t>(before));
    // The base's navigation events ("onRight", "onDown", "onLeft" at
    // "UIContract") go on as well; only the numbered ones are the screen's.
    std::vector<std::string> numbered;
    for (const std::string& e : fired)
        if (e.back() == '1' || e.back() == '2')
            numbered.push_back(e);
    EXPECT_EQ(numbered, (std::vector<std::string>{"onRight1", "onLeft2"}));
    EXPECT_FALSE(screen->isPlayer1Active());

    // The presentation answers: player 2 steps left past player 1's Ruko
    // (list Ruko, Vorlan, Grix, Plimm), then right back. (The navigation
    // events the screen fired reached the presentation, whose registrar
    // hands them back to the screen's callbacks as well, so player 2 has
    // already moved from the default Vorlan.)
    const std::vector<std::string> order{"Vorlan", "Grix", "Plimm"};
    const auto at = [&](const std::string& name)
    { return std::find(order.begin(), order.end(), name) - order.begin(); };
    const std::string start = screen->getPlayerCharacter(1).str();
    ASSERT_NE(at(start), 3) << start;
    const std::string left = order[(at(start) + 2) % 3];
    callback(*screen, "onLeft");
    step();
    EXPECT_EQ(screen->getPlayerCharacter(1).str(), left);
    std::vector<std::string> sent = received(*screen);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], "CharacterSelectContract.p2" + start + "=false");
    EXPECT_EQ(sent[sent.size() - 1], "CharacterSelectContract.p2" + left + "=true");
    callback(*screen, "onRight");
    step();
    EXPECT_EQ(screen->getPlayerCharacter(1).str(), start);
    EXPECT_STREQ(screen->getPlayerCharacter(0).str(), "Ruko");

    // The characters played are what the presentation shows.
    set(*screen, "p2character", "Grix");
    tap(0, START);
    EXPECT_EQ(root->launches, std::vector<std::string>{"C1A2"});
    EXPECT_EQ(selected(), (std::vector<std::string>{"Ruko", "Grix"}));
    EXPECT_EQ(root->getMenuOptions().getNumPlayers(), 2);
}

TEST_F(CharJoinTest, BattleJoinEventsAndReadyGating)
{
    cast->defaults = tokens({"Ruko", "Vorlan", "Grix", "Plimm"});
    auto* screen = open<aDMCharJoinState>("DMCHARJOIN", {1});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getScreenOwnerPort(), 1);
    EXPECT_EQ(screen->getJoinedPorts().getCount(), 1);
    std::vector<std::string> sent = received(*screen);
    const auto has = [&](const std::string& r)
    { return std::find(sent.begin(), sent.end(), r) != sent.end(); };
    for (const char* r : {"CharacterSelectContract.p3character=Grix", "CharacterSelectContract.p4Plimm=true",
                          "CharacterSelectContract:onAccept2", "CharacterSelectContract.p4on=true",
                          "CharacterSelectContract.Grix=true"})
        EXPECT_TRUE(has(r)) << r;

    // Every controller's input arrives numbered by its port.
    const std::size_t before = events(*screen).size();
    tap(3, SELECT);
    tap(3, BACK);
    tap(0, LEFT); // not joined: still forwarded
    pads[2].y = -1.0f;
    step();
    pads[2].y = 0.0f;
    step();
    std::vector<std::string> fired = events(*screen);
    fired.erase(fired.begin(), fired.begin() + static_cast<std::ptrdiff_t>(before));
    std::vector<std::string> numbered;
    for (const std::string& e : fired)
        if (std::isdigit(static_cast<unsigned char>(e.back())))
            numbered.push_back(e);
    EXPECT_EQ(numbered, (std::vector<std::string>{"onAccept4", "onCancel4", "onLeft1", "onDown3"}));
    EXPECT_EQ(activePorts(), (std::vector<int>{1, 3}));

    // Start needs every joined player ready ("p%dready" by port).
    tap(0, START);
    EXPECT_TRUE(root->launches.empty()) << "nobody ready";
    set(*screen, "p2ready", true);
    tap(0, START);
    EXPECT_TRUE(root->launches.empty()) << "port 3 not ready";
    set(*screen, "p4ready", false);
    tap(0, START);
    EXPECT_TRUE(root->launches.empty()) << "port 3 says not ready";
    set(*screen, "p4ready", true);
    set(*screen, "p4character", "Plimm");
    set(*screen, "p2character", "Vorlan");
    tap(0, START);
    EXPECT_EQ(root->launches, std::vector<std::string>{"C1A2"});
    EXPECT_EQ(root->getMenuOptions().getNumPlayers(), 2);
    EXPECT_EQ(selected(), (std::vector<std::string>{"Vorlan", "Plimm"})) << "in join order";
}

TEST_F(CharJoinTest, BattleStartNeedsTwoPlayers)
{
    auto* screen = open<aDMCharJoinState>("DMCHARJOIN", {0});
    ASSERT_NE(screen, nullptr);
    set(*screen, "p1ready", true);
    tap(2, START);
    EXPECT_TRUE(root->launches.empty()) << "one player";
    tap(2, SELECT);
    set(*screen, "p3ready", true);
    tap(2, START);
    EXPECT_EQ(root->launches, std::vector<std::string>{"C1A2"}) << "anyone starts";
    EXPECT_EQ(selected(), std::vector<std::string>{"Ruko"}) << "port 2's \"p3character\" was never shown";
}

TEST_F(CharJoinTest, BattlePlayersLeaveThroughThePresentationOrByUnplugging)
{
    auto* screen = open<aDMCharJoinState>("DMCHARJOIN", {0});
    ASSERT_NE(screen, nullptr);
    tap(2, SELECT);
    tap(3, SELECT);
    tap(1, SELECT);
    ASSERT_EQ(activePorts(), (std::vector<int>{0, 2, 3, 1}));
    callback(*screen, "onDeactivateController", "3");
    step();
    EXPECT_EQ(activePorts(), (std::vector<int>{0, 3, 1})) << "the others again, in join order";
    EXPECT_EQ(screen->getJoinedPorts().getCount(), 3);

    // An unplugged controller's join prompt is hidden at the next refresh.
    source.detach(2);
    inputFrame();
    step();
    std::vector<std::string> sent = received(*screen);
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(sent.end() - 4, sent.end()),
              (std::vector<std::string>{
                  "CharacterSelectContract.p1on=true", "CharacterSelectContract.p2on=true",
                  "CharacterSelectContract.p3on=false", "CharacterSelectContract.p4on=true"}));

    root->sounds.clear();
    callback(*screen, "onDeactivateController", "1");
    step();
    EXPECT_EQ(engine.getGameState(kString("DMCHARJOIN")), nullptr) << "the owner left";
    EXPECT_EQ(root->sounds, std::vector<std::string>{"BACK"});
}

TEST_F(CharJoinTest, AJoinedPlayerOpensTheirOptionsOverTheLoadedScreen)
{
    const struct
    {
        const char* menu;
        int notJoined;
        int joined;
    } cases[] = {{"STORYCHARJOIN", 3, 0}, {"DMCHARJOIN", 2, 1}};
    for (const auto& c : cases)
    {
        aBaseUiFaceState* screen =
            c.menu[0] == 'S' ? static_cast<aBaseUiFaceState*>(open<aStoryCharJoinState>(c.menu, {0}))
                             : open<aDMCharJoinState>(c.menu, {1});
        ASSERT_NE(screen, nullptr);
        const kUiFacePresentationHandle handle = screen->getPresentationHandle();
        tap(c.notJoined, OPTION);
        EXPECT_EQ(top(), screen) << c.menu << ": only a player's options";
        tap(c.joined, OPTION);
        EXPECT_STREQ(engine.getTop()->getName().str(), "OPTIONSSTATE") << c.menu;
        EXPECT_EQ(root->getOptionStatePortNumber(), c.joined) << c.menu;
        EXPECT_EQ(screen->getPresentationHandle(), handle) << c.menu << ": kept loaded underneath";
        EXPECT_TRUE(screen->isPresentationLoaded()) << c.menu;
        engine.popTo(*root);
        step();
        step();
    }
}

TEST_F(CharJoinTest, AfterABattleThePlayersRejoinWithTheirCharacters)
{
    root->getMenuOptions().clearSelectedCharacters();
    for (const char* c : {"Grix", "Ruko", "Plimm"})
        root->getMenuOptions().addSelectedCharacter(kToken(c));
    auto* screen = open<aDMCharJoinState>("DMCHARJOIN", {3, 0, 1});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getScreenOwnerPort(), 3);
    EXPECT_EQ(screen->getJoinedPorts().getCount(), 3);
    std::vector<std::string> accepted, characters;
    for (const std::string& r : received(*screen))
    {
        if (r.find(":onAccept") != std::string::npos)
            accepted.push_back(r);
        if (r.find("character=") != std::string::npos)
            characters.push_back(r);
    }
    EXPECT_EQ(accepted, (std::vector<std::string>{"CharacterSelectContract:onAccept4",
                                                  "CharacterSelectContract:onAccept1",
                                                  "CharacterSelectContract:onAccept2"}));
    // The level's defaults numbered from 1, then each player's by port.
    EXPECT_EQ(characters, (std::vector<std::string>{"CharacterSelectContract.p1character=Ruko",
                                                    "CharacterSelectContract.p2character=Vorlan",
                                                    "CharacterSelectContract.p4character=Grix",
                                                    "CharacterSelectContract.p1character=Ruko",
                                                    "CharacterSelectContract.p2character=Plimm"}));
}
} // namespace

namespace
{
// The HOME-button menu over the front-end screens, ticked after the stack
// as the main loop ticks it.
struct HomeMenuOverScreensTest : CharJoinTest
{
    class tHost : public kSystemMenuHost
    {
    public:
        float getCurrentTime() const override { return 0.0f; }
        bool permissionToEnterSystemMenu() override { return true; }
    };
    void SetUp() override
    {
        CharJoinTest::SetUp();
        pl::homeMenuReset();
        ASSERT_TRUE(kSystemMenu::create(kString("kSystemMenu"), heap()));
        ASSERT_TRUE(kSystemMenu::get()->initialise(&host));
    }
    void TearDown() override
    {
        kSystemMenu::destroy();
        pl::homeMenuReset();
        CharJoinTest::TearDown();
    }
    // One frame with these buttons of pad 0 held.
    void frame(std::uint32_t held)
    {
        pads[0].held = held;
        step();
        EXPECT_FALSE(kSystemMenu::get()->tick()) << "no way out of the program was chosen";
    }
    static bool inHomeMenu() { return kSystemMenu::get()->isInSystemMenu(); }

    tHost host;
};

// HOME, then B (or HOME) in the HOME-button menu, on the battle select,
// the battle join with its owner ready and a screen of no type of its own
// (as Extras is): the press only closes the HOME-button menu. The screen
// beneath is sent no back or cancel of its own, so its presentation stays
// (the battle select does not go back, the owner stays ready); B pressed
// again afterwards reaches it.
TEST_F(HomeMenuOverScreensTest, TheButtonThatClosesTheHomeMenuIsNotTheScreensBack)
{
    cast->defaults = tokens({"Ruko", "Vorlan", "Grix", "Plimm"});
    const struct
    {
        const char* screen;
        const char* back;
        std::uint32_t closer;
    } cases[] = {
        {"BATTLE", "onBack", BACK},
        {"DMCHARJOIN", "onCancel1", BACK},
        {"MAIN", "onBack", BACK},
        {"BATTLE", "onBack", pl::PAD_BUTTON_HOME},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.screen) + (c.closer == BACK ? ", B" : ", HOME"));
        aBaseUiFaceState* screen = nullptr;
        if (std::string(c.screen) == "MAIN")
        {
            screen = top();
            while (screen && std::string(engine.getTop()->getName().str()) != "MAIN")
            {
                engine.popState(*engine.getTop());
                step();
                screen = top();
            }
        }
        else
        {
            controllers().deactivateControllers();
            controllers().activateController(0);
            step();
            screen = openMenu<aBaseUiFaceState>(c.screen);
        }
        ASSERT_NE(screen, nullptr);
        ASSERT_STREQ(engine.getTop()->getName().str(), c.screen);
        frame(0);
        const std::size_t before = events(*screen).size();
        frame(pl::PAD_BUTTON_HOME);
        ASSERT_TRUE(inHomeMenu());
        frame(0);
        frame(0);
        // The menu library finishes on the frame in which the button is down.
        pl::homeMenuScriptSelection(pl::HOME_MENU_SELECT_HOME_BUTTON);
        frame(c.closer);
        ASSERT_FALSE(inHomeMenu());
        for (int held = 0; held < 4; ++held)
            frame(c.closer);
        frame(0);
        frame(0);
        std::vector<std::string> fired = events(*screen);
        fired.erase(fired.begin(), fired.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(std::count(fired.begin(), fired.end(), std::string(c.back)), 0)
            << "the HOME-button menu's button reached the screen beneath";
        EXPECT_STREQ(engine.getTop()->getName().str(), c.screen);
        if (c.closer == BACK)
        {
            frame(BACK);
            frame(0);
            fired = events(*screen);
            EXPECT_EQ(std::count(fired.begin(), fired.end(), std::string(c.back)), 1) << "B pressed again";
        }
    }
}
} // namespace
