// The cheat table as read from the cheats file, and the cheat screen on a
// clock moved by hand: which presses count (more than 0.3 s and less than
// 0.7 s apart, or the first of a sequence), the reset after 0.9 s, the last
// eight inputs, matching, the developer unlock, clearing and leaving.
#include <algorithm>

#include "aMenuStates_ScreenTestSupport.h"
#include "game/MenuStates/aMenuStates_CheatState.h"
#include "game/PromptStates/aPromptStates_StateText.h"

namespace
{
using namespace menutest;

const char* const kCheatMenu = R"(<Menu>
  <Presentations start="MAIN">
    <Presentation name="MAIN" file="MENU/MAIN.BNI"/>
    <Presentation name="CHEATS" file="MENU/B.BNI" type="aCheatState"/>
  </Presentations>
</Menu>)";

std::vector<std::string> names(const ktArray<kToken>& tokens)
{
    std::vector<std::string> out;
    for (const kToken& t : tokens)
        out.push_back(t.str());
    return out;
}

struct CheatStateTest : MenuFixture
{
    void SetUp() override
    {
        MenuFixture::SetUp();
        startMenus(kCheatMenu);
        controllers().activateController(0);
        step();
        step();
        screen = openMenu<aCheatState>("CHEATS");
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->isPresentationLoaded());
        // Long enough after loading that the first press starts a sequence.
        advanceClock(2.0);
        step();
        root->sounds.clear();
    }
    // A frame with nothing pressed (so the next press is new), the clock
    // moves by gap seconds, then the first controller presses.
    void press(double gap, std::uint32_t button)
    {
        step();
        advanceClock(gap);
        pads[0].tapped = button;
        step();
    }
    // The last value the screen sent for a property of "CheatsContract"
    // ("" when never sent).
    std::string last(const char* property) const
    {
        std::string value;
        const std::string prefix = std::string("CheatsContract.") + property + "=";
        for (const std::string& r : received(*screen))
            if (r.compare(0, prefix.size(), prefix) == 0)
                value = r.substr(prefix.size());
        return value;
    }
    std::vector<std::string> activated() const
    {
        ktArray<kToken> cheats;
        root->getActivatedCheats(cheats);
        return names(cheats);
    }

    aCheatState* screen = nullptr;
};

TEST_F(CheatStateTest, TheTableKeepsWellFormedCheatsInFileOrder)
{
    ktArray<kToken> all;
    root->getAllPossibleCheats(all);
    EXPECT_EQ(names(all),
              (std::vector<std::string>{"INVINCIBLE", "DEVELOPER_LEVEL_UNLOCK", "TWIN", "CUT", "NINE"}))
        << "BROKEN names a word outside the table";
    aCheatSequence cut;
    cut.addInputToSequence(aCheatSequence::CHEAT_INPUT_DOWN);
    cut.addInputToSequence(aCheatSequence::CHEAT_INPUT_LEFT);
    kToken name;
    EXPECT_TRUE(root->getCheatManager().parseCheatSequence(cut, name));
    EXPECT_STREQ(name.str(), "CUT") << "the stray ';' ends the sequence after LEFT";

    aCheatSequence empty, none;
    none.addInputToSequence(aCheatSequence::CHEAT_INPUT_NONE);
    EXPECT_FALSE(empty == none) << "two empty sequences never match";
    EXPECT_TRUE(none.isSequenceEmpty());
    EXPECT_FALSE(root->getCheatManager().parseCheats(kString("MENU/NOSUCH.XML")));
    EXPECT_EQ(root->getCheatManager().getCheatCount(), 0);
    EXPECT_FALSE(root->getCheatManager().parseCheats(kString("MENU/LEVELS.XML"))) << "no <Cheats>";
}

TEST_F(CheatStateTest, OnlyPressesInsideTheGapWindowCount)
{
    // Seconds since the previous press (counted or not), the button, and
    // the entered sequence afterwards.
    const struct
    {
        double gap;
        std::uint32_t button;
        const char* buffer;
    } presses[] = {
        {0.0, UP, "UP\n"},                 // the first press counts at any time
        {0.2, DOWN, "UP\n"},               // too soon
        {0.11, DOWN, "UP\nDOWN\n"},        // 0.31 s after the counted press
        {0.29, LEFT, "UP\nDOWN\n"},        // too soon
        {0.40, LEFT, "UP\nDOWN\nLEFT\n"},  // 0.69 s
        {0.71, RIGHT, "UP\nDOWN\nLEFT\n"}, // too late, but no reset yet
        {0.18, RIGHT, "UP\nDOWN\nLEFT\n"}, // 0.89 s: still too late
        {0.02, SPECIAL, "\n"},             // 0.91 s: emptied, then starts anew
        {0.5, RIGHT, "\nRIGHT\n"},         // the special input shows as an empty line
    };
    int n = 0;
    for (const auto& p : presses)
    {
        press(p.gap, p.button);
        EXPECT_EQ(last("cheatBuffer"), p.buffer) << "press " << n;
        ++n;
    }
    // A counted direction without a match toggles; the special input is
    // silent; ignored presses play nothing.
    EXPECT_EQ(root->sounds, (std::vector<std::string>{"TOGGLE", "TOGGLE", "TOGGLE", "TOGGLE"}));

    // A pause of more than 0.9 s empties the sequence without a press.
    advanceClock(0.95);
    step();
    EXPECT_EQ(last("cheatBuffer"), "");
}

TEST_F(CheatStateTest, MatchesActivateOnceAndTheDeveloperUnlockOpensLevels)
{
    const auto enter = [&](std::initializer_list<std::uint32_t> buttons)
    {
        for (const std::uint32_t b : buttons)
            press(0.5, b);
    };
    enter({UP, UP, DOWN, DOWN});
    EXPECT_EQ(activated(), std::vector<std::string>{"INVINCIBLE"}) << "TWIN, later in the file, never wins";
    EXPECT_EQ(root->sounds, (std::vector<std::string>{"TOGGLE", "TOGGLE", "TOGGLE", "FOCUS"}));
    EXPECT_EQ(last("cheatBuffer"), "") << "a match empties the sequence";
    EXPECT_EQ(last("INVINCIBLE"), "true");
    EXPECT_EQ(last("TWIN"), "false");

    enter({UP, UP, DOWN, DOWN});
    EXPECT_EQ(activated(), std::vector<std::string>{"INVINCIBLE"}) << "entered again, listed once";

    // Nine presses: the first drops out and the last eight are NINE's
    // sequence, whose first of nine inputs the table dropped.
    enter({UP, SPECIAL, RIGHT, LEFT, RIGHT, LEFT, UP, UP, UP});
    EXPECT_EQ(activated(), std::vector<std::string>{"INVINCIBLE"});
    enter({SPECIAL});
    EXPECT_EQ(activated(), (std::vector<std::string>{"INVINCIBLE", "NINE"}));

    ktArray<kToken> before;
    root->getListOfUnlockedCanonLevels(before);
    EXPECT_FALSE(before.exists(kToken("C1A1")));
    root->sounds.clear();
    enter({LEFT, RIGHT, LEFT, RIGHT, SPECIAL});
    EXPECT_EQ(root->sounds.back(), "FOCUS");
    ktArray<kToken> after;
    root->getListOfUnlockedCanonLevels(after);
    EXPECT_TRUE(after.exists(kToken("C1A1")));
    EXPECT_EQ(activated(), (std::vector<std::string>{"INVINCIBLE", "NINE"})) << "the unlock is never listed";
}

TEST_F(CheatStateTest, ActivatedCheatsAreListedInEightSlotsOrMore)
{
    for (const int count : {3, 10})
    {
        root->clearCheats();
        for (int i = 0; i < count; ++i)
        {
            kString name;
            name.printf("EXTRA%d", i);
            // Each extra cheat is LEFT and then i in four binary digits,
            // UP for a one.
            kString sequence("LEFT");
            aCheatSequence entered;
            entered.addInputToSequence(aCheatSequence::CHEAT_INPUT_LEFT);
            for (int bit = 0; bit < 4; ++bit)
            {
                const bool one = (i >> bit) & 1;
                sequence += one ? ", UP" : ", DOWN";
                entered.addInputToSequence(one ? aCheatSequence::CHEAT_INPUT_UP
                                               : aCheatSequence::CHEAT_INPUT_DOWN);
            }
            root->getCheatManager().parseSequence(kToken(name), sequence);
            kToken found;
            ASSERT_TRUE(root->parseCheatSequence(entered, found));
        }
        step();
        for (int slot = 0; slot < 12; ++slot)
        {
            kString property, expected;
            property.printf("cheat%d", slot);
            if (slot < count)
                expected.printf("EXTRA%d", slot);
            const bool written = slot < 8 || slot < count;
            const std::string prefix = std::string("CheatsContract.") + property.c_str() + "=";
            const std::vector<std::string> all = received(*screen);
            const bool sent =
                std::any_of(all.begin(), all.end(),
                            [&](const std::string& r) { return r.compare(0, prefix.size(), prefix) == 0; });
            if (written)
            {
                EXPECT_EQ(last(property.c_str()), expected.c_str()) << count << " cheats, slot " << slot;
            }
            else
            {
                EXPECT_FALSE(sent) << count << " cheats, slot " << slot;
            }
        }
    }
}

TEST_F(CheatStateTest, OptionClearsEveryCheatInTheSameTick)
{
    for (const std::uint32_t b : {UP, UP, DOWN, DOWN})
        press(0.5, b);
    ASSERT_EQ(activated(), std::vector<std::string>{"INVINCIBLE"});
    root->sounds.clear();
    press(0.5, OPTION);
    EXPECT_TRUE(activated().empty());
    EXPECT_EQ(last("INVINCIBLE"), "false");
    EXPECT_EQ(last("cheat0"), "");
    EXPECT_EQ(root->sounds, std::vector<std::string>{"OPTION"});
}

TEST_F(CheatStateTest, BackLeavesWithAReminderOnlyWhenCheatsAreActive)
{
    for (const bool withCheat : {false, true})
    {
        if (withCheat)
        {
            screen = openMenu<aCheatState>("CHEATS");
            ASSERT_NE(screen, nullptr);
            advanceClock(2.0);
            for (const std::uint32_t b : {UP, UP, DOWN, DOWN})
                press(0.5, b);
        }
        root->sounds.clear();
        press(0.5, BACK);
        EXPECT_EQ(root->sounds, std::vector<std::string>{"BACK"});
        EXPECT_EQ(dynamic_cast<aPromptStateText*>(engine.getTop()) != nullptr, withCheat);
        // Under the reminder the screen leaves as A closes the reminder.
        if (withCheat)
            press(0.5, SELECT);
        else
            step();
        EXPECT_EQ(engine.getGameState(kString("CHEATS")), nullptr) << withCheat;
        step();
    }
}
} // namespace
