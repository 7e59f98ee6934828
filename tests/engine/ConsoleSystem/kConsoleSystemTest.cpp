/*
 * Exercises the in-game console from the outside: key presses and direct calls go in, and the
 * command line, history, log lines and GUI texts are read back. The fixture builds a GUI system
 * and then an initialised console for each test, and tears them down in the opposite order while
 * checking that no GUI texts remain. Keys only edit the line once the console is open, so tests
 * that type call open() first. Log lines reach the GUI texts on a tick, which is why screen()
 * ticks before it reads them. The last two tests do without the fixture, because one needs the GUI
 * system to be absent and the other puts the console on a heap that runs out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kTestSupport_GateHeap.h"
#include "engine/ConsoleSystem/kConsoleSystem.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/MemorySystem/kMemorySystem_Heap.h"
#include "engine/MemorySystem/kMemorySystem_SegmentManager.h"

namespace
{
const kColour cRed(1.0f, 0.0f, 0.0f, 1.0f);
const kColour cGreen(0.0f, 1.0f, 0.0f, 1.0f);
constexpr unsigned long SHIFT_L = kConsoleSystem::cModifierShiftLeft;
constexpr unsigned long SHIFT_R = kConsoleSystem::cModifierShiftRight;
constexpr unsigned long CAPS = kConsoleSystem::cModifierCapsLock;

// The cast lets loops count through key codes and lets tests pass values that are no real key,
// such as 255 and -1.
kKeyCode key(int code)
{
    return static_cast<kKeyCode>(code);
}

// Records every command line it gets into a log shared by several receivers,
// tagged with its name.
class tRecorder : public kABCConsoleReceiver
{
public:
    // The log is held by reference, so it must outlive the recorder. Sharing one log between
    // recorders is what makes the order of calls across receivers visible.
    tRecorder(const char* name, std::vector<std::string>& log) : m_name(name), m_log(log) {}
    // An empty command still leaves an entry: the name "first" with an empty line gives "first:".
    void onCommand(const kString& line) override { m_log.push_back(m_name + ":" + line.c_str()); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// The console made and initialised as the engine-systems container does, over
// a GUI system that holds its texts.
class Console : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        // The GUI system has to exist before the console is initialised, since initialise()
        // creates the prompt and line texts in it. Without one the console runs, but has no texts.
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), heap));
        ASSERT_TRUE(kConsoleSystem::create(kString("kConsoleSystem"), heap));
        console = kConsoleSystem::get();
        ASSERT_TRUE(console->initialise());
    }
    void TearDown() override
    {
        // The console goes first so that it can give its texts back while the GUI system still
        // exists; only then does the text count below mean anything. The input system is destroyed
        // here for the one test that creates it, even if that test stops early.
        kConsoleSystem::destroy();
        kInputSystem::destroy();
        EXPECT_EQ(kGuiSystem::get()->getTextCount(), 0) << "the console left GUI texts behind";
        kGuiSystem::destroy();
    }

    void press(int code, unsigned long modifiers = 0) { console->onKeyPress(key(code), modifiers); }
    void open()
    {
        // Tilde toggles, so pressing it on an open console would close it.
        if (!console->isOpen())
            press(K_KEY_TILDE);
    }
    // Types lower-case letters, digits and blanks with their keys.
    void type(const char* text)
    {
        // Relies on the key codes for a to z and for 1 to 9 being consecutive: 'c' becomes K_KEY_A
        // + 2. Zero has its own branch because its key comes after 9, not before 1. FAIL() only
        // leaves this helper, so the calling test carries on after an unknown character.
        for (const char* c = text; *c; ++c)
        {
            if (*c >= 'a' && *c <= 'z')
                press(K_KEY_A + (*c - 'a'));
            else if (*c >= '1' && *c <= '9')
                press(K_KEY_1 + (*c - '1'));
            else if (*c == '0')
                press(K_KEY_0);
            else if (*c == ' ')
                press(K_KEY_SPACE);
            else
                FAIL() << "no key for " << *c;
        }
    }
    void enter(const char* text)
    {
        // The line is not emptied first: the text goes in at the cursor, and Enter then submits
        // whatever the whole line holds.
        type(text);
        press(K_KEY_ENTER);
    }
    std::string line() const { return console->getCommandLine().c_str(); }

    std::vector<std::string> lines() const
    {
        // Oldest line first, the reverse of the order screen() returns.
        std::vector<std::string> out;
        for (const kConsoleSystem::kColouredString& l : console->getLines())
            out.emplace_back(l.text.c_str());
        return out;
    }
    std::vector<std::string> history() const
    {
        std::vector<std::string> out;
        for (const kString& h : console->getHistory())
            out.emplace_back(h.c_str());
        return out;
    }
    // The line texts after a tick, newest first.
    std::vector<std::string> screen()
    {
        // The tick copies log lines into the texts, and it also counts towards the blinking of the
        // prompt cursor.
        console->tick(0.016f);
        std::vector<std::string> out;
        for (kGuiText* t : console->getLineTexts())
            out.emplace_back(t->m_text.c_str());
        return out;
    }
    void printNumbered(int from, int to)
    {
        // Both ends are included, so equal arguments add exactly one line.
        for (int i = from; i <= to; ++i)
            console->printLine(kString(("line " + std::to_string(i)).c_str()), kColour::WHITE);
    }

    // Borrowed from the singleton; it dangles once TearDown has destroyed the console.
    kConsoleSystem* console = nullptr;
};

// ---- Key table ----------------------------------------------------------

struct tKeyCase
{
    // A plain int rather than kKeyCode, so that the table can hold codes outside the enumeration.
    int key;
    unsigned long modifiers;
    char expected; // 0: the key gives no character
};

TEST_F(Console, KeyTableGivesTheCharacterOfEveryKeyWithAndWithoutShift)
{
    const tKeyCase cases[] = {
        {K_KEY_SPACE, 0, ' '},
        {K_KEY_SPACE, SHIFT_L, ' '},
        {K_KEY_NUMPAD0, 0, '0'},
        {K_KEY_NUMPAD9, SHIFT_L, '9'},
        {K_KEY_MULTIPLY, 0, '*'},
        {K_KEY_ADD, 0, '+'},
        {K_KEY_SUBTRACT, SHIFT_R, '-'},
        {K_KEY_DECIMAL, 0, '.'},
        {K_KEY_DIVIDE, SHIFT_L, '/'},
        {K_KEY_A, 0, 'a'},
        {K_KEY_Z, 0, 'z'},
        {K_KEY_A, SHIFT_L, 'A'},
        {K_KEY_Q, SHIFT_R, 'Q'},
        {K_KEY_M, CAPS, 'M'},
        // Shift with caps lock cancels out for letters.
        {K_KEY_M, CAPS | SHIFT_L, 'm'},
        {K_KEY_Z, CAPS | SHIFT_R, 'z'},
        {K_KEY_1, 0, '1'},
        {K_KEY_9, 0, '9'},
        {K_KEY_0, 0, '0'},
        // Caps lock changes nothing but letters.
        {K_KEY_1, SHIFT_L, '!'},
        {K_KEY_1, SHIFT_L | CAPS, '!'},
        {K_KEY_1, CAPS, '1'},
        {K_KEY_2, SHIFT_L, '@'},
        {K_KEY_3, SHIFT_R, '#'},
        {K_KEY_4, SHIFT_L, '$'},
        {K_KEY_5, SHIFT_L, '%'},
        {K_KEY_6, SHIFT_L, '^'},
        {K_KEY_7, SHIFT_L, '&'},
        {K_KEY_8, SHIFT_L, '*'},
        {K_KEY_9, SHIFT_L, '('},
        {K_KEY_0, SHIFT_L, ')'},
        {K_KEY_MINUS, 0, '-'},
        {K_KEY_MINUS, SHIFT_L, '_'},
        {K_KEY_EQUALS, 0, '='},
        {K_KEY_EQUALS, SHIFT_L, '+'},
        {K_KEY_BACKSLASH, 0, '\\'},
        {K_KEY_BACKSLASH, SHIFT_L, '|'},
        {K_KEY_OPENBRACKET, 0, '['},
        {K_KEY_OPENBRACKET, SHIFT_L, '{'},
        {K_KEY_CLOSEBRACKET, 0, ']'},
        {K_KEY_CLOSEBRACKET, SHIFT_L, '}'},
        {K_KEY_SEMICOLON, 0, ';'},
        {K_KEY_SEMICOLON, SHIFT_L, ':'},
        {K_KEY_QUOTE, 0, '\''},
        {K_KEY_QUOTE, SHIFT_L, '"'},
        {K_KEY_COMMA, 0, ','},
        {K_KEY_COMMA, SHIFT_L, '<'},
        {K_KEY_DOT, 0, '.'},
        {K_KEY_DOT, SHIFT_L, '>'},
        {K_KEY_FORWARDSLASH, 0, '/'},
        {K_KEY_FORWARDSLASH, SHIFT_R, '?'},
        {K_KEY_FORWARDSLASH, CAPS, '/'},
        // Keys without a character.
        {K_KEY_ESCAPE, 0, 0},
        {K_KEY_INSERT, 0, 0},
        {K_KEY_LSHIFT, SHIFT_L, 0},
        {K_KEY_RWIN, 0, 0},
        {K_KEY_F1, 0, 0},
        {K_KEY_F12, SHIFT_L, 0},
        {K_KEY_CAPSLOCK, CAPS, 0},
        {K_KEY_NUMLOCK, 0, 0},
        {K_NUM_KEY_CODES, 0, 0},
        {255, 0, 0},
        {-1, 0, 0},
    };
    open();
    for (const tKeyCase& c : cases)
    {
        // Empties the line between cases without Enter, which would fill the history. With the
        // cursor at 0, every delete shortens the line by one until its length is 0 too and the
        // loop ends.
        console->onHome();
        while (console->getCursor() < console->getCommandLine().length())
            console->onDelete();
        press(c.key, c.modifiers);
        // Zero must become an empty string here; std::string(1, 0) would be one character long and
        // never match an empty line.
        const std::string want = c.expected ? std::string(1, c.expected) : std::string();
        EXPECT_EQ(line(), want) << "key " << c.key << " modifiers 0x" << std::hex << c.modifiers;
        EXPECT_EQ(console->getCursor(), static_cast<std::int32_t>(want.size())) << "key " << c.key;
    }
}

TEST_F(Console, WholeRowsTypeInOrder)
{
    open();
    for (int k = K_KEY_A; k <= K_KEY_Z; ++k)
        press(k);
    // Counting up to K_KEY_0 works because that code follows K_KEY_9, so the closing parenthesis
    // comes last in the row.
    for (int k = K_KEY_1; k <= K_KEY_0; ++k)
        press(k, SHIFT_L);
    for (int k = K_KEY_MINUS; k <= K_KEY_FORWARDSLASH; ++k)
        press(k);
    for (int k = K_KEY_NUMPAD0; k <= K_KEY_DIVIDE; ++k)
        press(k);
    // The four loops add 26, 10, 10 and 15 characters, so this also shows that a line of 61
    // characters is held in full.
    EXPECT_EQ(line(), "abcdefghijklmnopqrstuvwxyz!@#$%^&*()-=\\[];',./0123456789*+-./");
}

TEST_F(Console, KeysAreIgnoredWhileClosedAndTildeTogglesInputPassiveMode)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    ASSERT_TRUE(kInputSystem::create(kString("kInputSystem"), heap));
    kInputSystem* input = kInputSystem::get();
    // The key presses below still go straight to the console through press(); the input system is
    // here so that its passive mode can be watched.
    ASSERT_TRUE(input->addKeyboardReceiver(console));

    ASSERT_FALSE(console->isOpen());
    type("abc");
    // Enter is ignored as well while closed, otherwise an empty command would turn up in the
    // history.
    press(K_KEY_ENTER);
    EXPECT_EQ(line(), "");
    EXPECT_TRUE(history().empty());

    // Shift is held on purpose: the toggle goes by the key alone, not by the character it would
    // give.
    press(K_KEY_TILDE, SHIFT_L);
    EXPECT_TRUE(console->isOpen());
    EXPECT_TRUE(input->isPassiveMode());
    type("ab");
    EXPECT_EQ(line(), "ab");

    press(K_KEY_TILDE);
    EXPECT_FALSE(console->isOpen());
    EXPECT_FALSE(input->isPassiveMode());
    type("c");
    EXPECT_EQ(line(), "ab") << "the command line is kept while closed";

    // TearDown destroys the console before the input system, so the registration has to end here
    // or the input system would be left with a pointer to a destroyed receiver.
    input->removeKeyboardReceiver(console);
}

TEST_F(Console, TildeWorksWithoutAnInputSystem)
{
    // Holds only because TearDown destroys the input system after the test that creates one.
    ASSERT_EQ(kInputSystem::get(), nullptr);
    press(K_KEY_TILDE);
    EXPECT_TRUE(console->isOpen());
    press(K_KEY_TILDE);
    EXPECT_FALSE(console->isOpen());
}

// ---- Command line editing ------------------------------------------------

TEST_F(Console, CursorKeysMoveWithinTheLineAndEditAtTheCursor)
{
    open();
    type("held");
    // Two steps left put the cursor at 2, so the "l" goes between "he" and "ld" and the cursor
    // moves to 3. Delete then removes the character at index 3 and leaves the cursor, while
    // backspace removes the one at index 2 and moves the cursor to 2.
    press(K_KEY_LEFT);
    press(K_KEY_LEFT);
    type("l");
    EXPECT_EQ(line(), "helld");
    EXPECT_EQ(console->getCursor(), 3);
    press(K_KEY_DELETE);
    EXPECT_EQ(line(), "held");
    EXPECT_EQ(console->getCursor(), 3) << "delete leaves the cursor";
    press(K_KEY_BACKSPACE);
    EXPECT_EQ(line(), "hed");
    EXPECT_EQ(console->getCursor(), 2);

    press(K_KEY_HOME);
    EXPECT_EQ(console->getCursor(), 0);
    press(K_KEY_BACKSPACE);
    press(K_KEY_LEFT);
    EXPECT_EQ(line(), "hed") << "backspace at 0 changes nothing";
    EXPECT_EQ(console->getCursor(), 0);
    type("s");
    EXPECT_EQ(line(), "shed");

    press(K_KEY_END);
    EXPECT_EQ(console->getCursor(), 4);
    press(K_KEY_DELETE);
    press(K_KEY_RIGHT);
    EXPECT_EQ(line(), "shed") << "delete at the end changes nothing";
    EXPECT_EQ(console->getCursor(), 4);

    // Neither tab nor key code 0 gives a character or an editing action, so both line and cursor
    // stay as they are.
    press(K_KEY_TAB);
    press(0);
    EXPECT_EQ(line(), "shed");
    EXPECT_EQ(console->getCursor(), 4);
}

TEST_F(Console, PromptShowsTheCursorAndBlinksEveryElevenBuilds)
{
    open();
    type("abcd");
    press(K_KEY_LEFT);
    press(K_KEY_LEFT);
    kGuiText* prompt = console->getPromptText();
    ASSERT_NE(prompt, nullptr);
    std::string seen;
    for (int frame = 1; frame <= 33; ++frame)
    {
        console->tick(0.016f);
        // One character is recorded per frame, with '?' for any other text, so a failure shows
        // which frame went wrong. In the off phase a blank takes the cursor's place instead of the
        // two halves closing up.
        seen += prompt->m_text == "> ab|cd" ? '|' : prompt->m_text == "> ab cd" ? ' ' : '?';
        EXPECT_EQ(prompt->m_colour, kColour::WHITE);
    }
    // The cursor flips on builds 11, 22 and 33. The first visible phase therefore lasts 10 frames,
    // the next two phases last 11, and frame 33 starts another blank one.
    EXPECT_EQ(seen, std::string(10, '|') + std::string(11, ' ') + std::string(11, '|') + " ");
}

TEST_F(Console, PromptIsVisibleOnlyWhileOpenAndLinesStayOnScreen)
{
    kGuiText* prompt = console->getPromptText();
    ASSERT_NE(prompt, nullptr);
    console->printLine(kString("kept"), cRed);
    // The console is still closed here, which shows that log lines are drawn regardless of whether
    // it is open.
    EXPECT_EQ(screen()[0], "kept");
    EXPECT_FALSE(prompt->m_visible);
    open();
    console->tick(0.016f);
    EXPECT_TRUE(prompt->m_visible);
    EXPECT_EQ(prompt->m_text, "> |");
    press(K_KEY_TILDE);
    console->tick(0.016f);
    EXPECT_FALSE(prompt->m_visible);
    for (kGuiText* t : console->getLineTexts())
        EXPECT_TRUE(t->m_visible);
}

// ---- Commands and receivers ---------------------------------------------

TEST_F(Console, ReturnHandsTheLineToEveryReceiverInOrderThenStoresIt)
{
    std::vector<std::string> log;
    tRecorder first("first", log), second("second", log);
    ASSERT_TRUE(console->registerConsoleReceiver(&first));
    ASSERT_TRUE(console->registerConsoleReceiver(&second));
    // Registering the same receiver twice makes two entries, and it is called once for either of
    // them, in the order of registration.
    ASSERT_TRUE(console->registerConsoleReceiver(&first));
    open();
    enter("go");
    press(K_KEY_ENTER);
    EXPECT_EQ(log,
              (std::vector<std::string>{"first:go", "second:go", "first:go", "first:", "second:", "first:"}));
    EXPECT_EQ(history(), (std::vector<std::string>{"go", ""})) << "empty lines are stored too";
    EXPECT_EQ(line(), "");
    EXPECT_EQ(console->getCursor(), 0);

    log.clear();
    // One call removes both entries of this receiver, taking the count from 3 to 1.
    console->unregisterConsoleReceiver(&first);
    EXPECT_EQ(console->getReceiverCount(), 1);
    enter("x");
    EXPECT_EQ(log, (std::vector<std::string>{"second:x"}));
}

// Receivers answer by adding lines and may leave while handling a line.
class tAnswerer : public kABCConsoleReceiver
{
public:
    void onCommand(const kString& line) override
    {
        // The newline splits the answer, so one command adds two log lines. This happens while the
        // console is still handing the command to its receivers.
        kConsoleSystem::getRef().addLine(kString("you said\n") + line, cGreen);
        // Removes the entry while the console is walking its receivers. Counting the call
        // afterwards is fine, because the object belongs to the test and not to the console.
        if (leave)
            kConsoleSystem::getRef().unregisterConsoleReceiver(this);
        ++calls;
    }
    bool leave = false;
    int calls = 0;
};

TEST_F(Console, ReceiversMayAnswerWithLinesAndUnregisterThemselves)
{
    tAnswerer leaving, staying;
    leaving.leave = true;
    console->registerConsoleReceiver(&leaving);
    console->registerConsoleReceiver(&staying);
    open();
    enter("hi");
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(staying.calls, 1) << "the leaver's successor still gets the line";
    // Only the answers are in the log: the console does not add the command itself.
    EXPECT_EQ(lines(), (std::vector<std::string>{"you said", "hi", "you said", "hi"}));
    enter("again");
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(staying.calls, 2);
    EXPECT_EQ(console->getReceiverCount(), 1);
}

// A receiver that registers itself again for every line is called once per
// line, not forever.
class tReRegisterer : public kABCConsoleReceiver
{
public:
    void onCommand(const kString&) override
    {
        ++calls;
        // Adds one more entry per call, so the number of entries doubles with every line.
        kConsoleSystem::getRef().registerConsoleReceiver(this);
    }
    int calls = 0;
};

TEST_F(Console, ReceiversRegisteredDuringALineWaitForTheNext)
{
    tReRegisterer r;
    console->registerConsoleReceiver(&r);
    open();
    press(K_KEY_ENTER);
    EXPECT_EQ(r.calls, 1);
    press(K_KEY_ENTER);
    // The first line made 1 call and left 2 entries; the second called both, giving 1 + 2 = 3
    // calls.
    EXPECT_EQ(r.calls, 3);
    // Takes out all entries at once. The receiver lives on the stack and is gone before TearDown
    // destroys the console.
    console->unregisterConsoleReceiver(&r);
}

// ---- History --------------------------------------------------------------

TEST_F(Console, UpAndDownWalkTheHistory)
{
    open();
    type("draft");
    press(K_KEY_UP);
    EXPECT_EQ(line(), "draft") << "up on an empty history changes nothing";
    EXPECT_EQ(console->getCursor(), 5);

    // With the cursor at the start, "one" is typed in front of the draft, and Enter submits the
    // whole line although the cursor is in the middle: "onedraft".
    press(K_KEY_HOME);
    enter("one");
    enter("two");
    enter("three");
    ASSERT_EQ(history(), (std::vector<std::string>{"onedraft", "two", "three"}));

    struct tStep
    {
        int key;
        const char* line;
    };
    // Up stops at the oldest entry and repeats it. Down past the newest gives an empty line and
    // stays there, and the next up starts from the newest again.
    const tStep steps[] = {
        {K_KEY_UP, "three"},    {K_KEY_UP, "two"},   {K_KEY_UP, "onedraft"},
        {K_KEY_UP, "onedraft"}, {K_KEY_DOWN, "two"}, {K_KEY_DOWN, "three"},
        {K_KEY_DOWN, ""},       {K_KEY_DOWN, ""},    {K_KEY_UP, "three"},
    };
    for (const tStep& s : steps)
    {
        press(s.key);
        EXPECT_EQ(line(), s.line) << (s.key == K_KEY_UP ? "up" : "down");
        EXPECT_EQ(console->getCursor(), static_cast<std::int32_t>(std::string(s.line).size()));
    }
}

TEST_F(Console, DownWhileNotBrowsingEmptiesTheLine)
{
    open();
    type("typed");
    press(K_KEY_DOWN);
    EXPECT_EQ(line(), "");
    EXPECT_EQ(console->getCursor(), 0);
}

TEST_F(Console, ReturnLeavesTheHistoryPositionWhereItWas)
{
    open();
    enter("a");
    enter("b");
    press(K_KEY_UP);
    press(K_KEY_UP);
    ASSERT_EQ(line(), "a");
    type("x");
    press(K_KEY_ENTER); // stores "ax", still browsing at "a"
    press(K_KEY_DOWN);
    EXPECT_EQ(line(), "b");
    press(K_KEY_DOWN);
    EXPECT_EQ(line(), "ax");
    // The history is now "a", "b", "ax". From "ax" the first two presses lead to "b" and "a", and
    // the third has nowhere further to go.
    press(K_KEY_UP);
    press(K_KEY_UP);
    press(K_KEY_UP);
    EXPECT_EQ(line(), "a");
}

// ---- Log lines -------------------------------------------------------------

TEST_F(Console, LinesAreTrimmedAndSplitAtNewlines)
{
    struct tCase
    {
        const char* text;
        std::vector<std::string> added;
    };
    // Pieces that are blank after trimming are dropped rather than stored as empty lines, so
    // "a\n\n \nb\n\n" gives just two. Blanks inside a piece survive, as in "x y".
    const tCase cases[] = {
        {"  lead\n", {"lead"}},
        {" \t \r ", {}},
        {"", {}},
        {"first\nsecond", {"first", "second"}},
        {"only\n", {"only"}},
        {"\nafter", {"after"}},
        {"a\n\n \nb\n\n", {"a", "b"}},
        {"\tx y \r\n", {"x y"}},
    };
    for (const tCase& c : cases)
    {
        // Without this the lines of earlier cases would still be in the log and be compared too.
        console->clear();
        console->addLine(kString(c.text), cRed);
        EXPECT_EQ(lines(), c.added) << "text \"" << c.text << '"';
    }
    for (const kConsoleSystem::kColouredString& l : console->getLines())
        EXPECT_EQ(l.colour, cRed);
}

TEST_F(Console, LinesAreIgnoredUntilInitialisedAndShutdownClears)
{
    open();
    enter("cmd");
    console->printLine(kString("before"), cRed);
    type("half");
    EXPECT_FALSE(console->initialise()) << "already initialised";
    ASSERT_TRUE(console->shutdown());
    // A second shutdown is refused because the console is no longer initialised.
    EXPECT_FALSE(console->shutdown());
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(line(), "half") << "the command line is not part of the log";
    EXPECT_TRUE(console->getLineTexts().isEmpty());
    EXPECT_EQ(console->getPromptText(), nullptr);
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 0);

    // Both ways of adding a line, and the tick, have to cope with a console that has no texts and
    // is not initialised.
    console->addLine(kString("dropped"), cRed);
    console->printLine(kString("dropped"), cRed);
    console->tick(0.016f);
    EXPECT_TRUE(lines().empty());

    ASSERT_TRUE(console->initialise());
    // A console can be initialised again after shutdown, and gets a fresh prompt plus its line
    // texts.
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 1 + kConsoleSystem::cVisibleLines);
    console->printLine(kString("after"), cRed);
    EXPECT_EQ(lines(), (std::vector<std::string>{"after"}));
}

TEST_F(Console, TheLogKeepsTheNewestHundredLines)
{
    printNumbered(1, 100);
    EXPECT_EQ(lines().size(), 100u);
    EXPECT_EQ(lines().front(), "line 1");
    printNumbered(101, 101);
    ASSERT_EQ(lines().size(), 100u);
    EXPECT_EQ(lines().front(), "line 2");
    EXPECT_EQ(lines().back(), "line 101");
    // Of 350 lines the newest 100 remain, so the oldest is 350 - 100 + 1 = 251.
    printNumbered(102, 350);
    EXPECT_EQ(lines().size(), 100u);
    EXPECT_EQ(lines().front(), "line 251");
    EXPECT_EQ(screen(), (std::vector<std::string>{"line 350", "line 349", "line 348", "line 347"}));
}

TEST_F(Console, ScreenShowsTheNewestLinesWithTheirColours)
{
    console->printLine(kString("old"), cRed);
    console->printLine(kString("new"), cGreen);
    console->tick(0.016f);
    const ktArray<kGuiText*>& texts = console->getLineTexts();
    ASSERT_EQ(texts.getCount(), kConsoleSystem::cVisibleLines);
    EXPECT_EQ(texts[0]->m_text, "new");
    EXPECT_EQ(texts[0]->m_colour, cGreen);
    EXPECT_EQ(texts[1]->m_text, "old");
    EXPECT_EQ(texts[1]->m_colour, cRed);
    // Texts for which there has been no line yet are empty, but they exist: the array has its full
    // length from the start.
    EXPECT_TRUE(texts[2]->m_text.isEmpty());
    EXPECT_TRUE(texts[3]->m_text.isEmpty());
}

TEST_F(Console, PagingScrollsFourLinesAndTheViewKeepsItsDistance)
{
    open();
    printNumbered(1, 10);
    EXPECT_EQ(screen(), (std::vector<std::string>{"line 10", "line 9", "line 8", "line 7"}));

    press(K_KEY_PAGEUP);
    EXPECT_EQ(screen()[0], "line 10") << "paging alone does not refresh the texts";
    printNumbered(11, 11);
    EXPECT_EQ(screen(), (std::vector<std::string>{"line 7", "line 6", "line 5", "line 4"}))
        << "scrolled back by 4, a new line keeps the view 4 from the newest";

    press(K_KEY_PAGEUP);
    press(K_KEY_PAGEUP); // stops at the oldest line
    press(K_KEY_PAGEDOWN);
    printNumbered(12, 12);
    EXPECT_EQ(screen(), (std::vector<std::string>{"line 5", "line 4", "line 3", "line 2"}));

    // From position 6 the view reaches 10 and then 13, the end after 12 lines, where further
    // presses change nothing. At the end it follows new lines again.
    press(K_KEY_PAGEDOWN);
    press(K_KEY_PAGEDOWN);
    press(K_KEY_PAGEDOWN);
    press(K_KEY_PAGEDOWN); // stops at the end
    printNumbered(13, 13);
    EXPECT_EQ(screen(), (std::vector<std::string>{"line 13", "line 12", "line 11", "line 10"}));
}

TEST_F(Console, TextsBeyondTheOldestLineKeepTheirContents)
{
    open();
    printNumbered(1, 6);
    // Fills all four texts first, so that contents left over from this moment can be recognised
    // below.
    EXPECT_EQ(screen(), (std::vector<std::string>{"line 6", "line 5", "line 4", "line 3"}));
    press(K_KEY_PAGEUP);
    press(K_KEY_PAGEUP); // at the oldest line: 4 back, then 2 more
    printNumbered(7, 7);
    // The view sits one line after the oldest: only text 0 has a line to
    // show, the others keep what they had.
    EXPECT_EQ(screen(), (std::vector<std::string>{"line 1", "line 5", "line 4", "line 3"}));
}

TEST_F(Console, AFullLogScrolledToItsOldestLineSurvivesMoreLines)
{
    open();
    printNumbered(1, 100);
    // 30 pages of 4 lines are more than the 100 lines in the log, so the view is sure to end on
    // the oldest one.
    for (int i = 0; i < 30; ++i)
        press(K_KEY_PAGEUP);
    printNumbered(101, 130);
    EXPECT_EQ(lines().size(), 100u);
    // The view was on the oldest line when the first of these dropped it: it
    // moved off the freed node to the next line, and has since kept one line
    // after the oldest (ASan reports a dangling view).
    EXPECT_EQ(screen()[0], "line 31");
    // Moves the view into the middle of the log, so that clear() has to reset a view whose line it
    // is about to remove.
    press(K_KEY_PAGEDOWN);
    console->clear();
    printNumbered(1, 2);
    EXPECT_EQ(screen()[0], "line 2") << "clear puts the view back on the newest line";
}

TEST_F(Console, GuiTextsArePlacedInPixelsAboveThePrompt)
{
    const kGuiText* prompt = console->getPromptText();
    ASSERT_NE(prompt, nullptr);
    EXPECT_FLOAT_EQ(prompt->m_x, 10.0f * kGuiFont::cFontPixelScaleX);
    EXPECT_FLOAT_EQ(prompt->m_y, 95.0f * kGuiFont::cFontPixelScaleY);
    // Text 0 holds the newest line and sits directly above the prompt; the others follow upwards
    // in steps of 15 units: 95, 80, 65, 50, 35.
    const float ys[] = {80.0f, 65.0f, 50.0f, 35.0f};
    const ktArray<kGuiText*>& texts = console->getLineTexts();
    ASSERT_EQ(texts.getCount(), 4);
    for (std::int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(texts[i]->m_x, 10.0f * kGuiFont::cFontPixelScaleX) << i;
        EXPECT_FLOAT_EQ(texts[i]->m_y, ys[i] * kGuiFont::cFontPixelScaleY) << i;
        EXPECT_TRUE(texts[i]->m_visible) << i;
    }
    // The count stays at 1 prompt plus 4 lines only if the old texts are removed. The pointers
    // fetched above must not be used after this call.
    console->createGuiText();
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 5) << "recreating replaces the texts";
}

// ---- Without a GUI system, and on an exhausted heap --------------------------

TEST(ConsoleWithoutGui, RunsWithoutTexts)
{
    // Depends on the fixture having destroyed its GUI system after every earlier test.
    ASSERT_EQ(kGuiSystem::get(), nullptr);
    ASSERT_TRUE(kConsoleSystem::create(kString("kConsoleSystem"), *kMemorySystem::get().getDefaultHeap()));
    kConsoleSystem* console = kConsoleSystem::get();
    EXPECT_TRUE(console->initialise());
    EXPECT_EQ(console->getPromptText(), nullptr);
    console->onKeyPress(K_KEY_TILDE, 0);
    console->printLine(kString("x"), kColour::WHITE);
    console->onKeyPress(K_KEY_PAGEUP, 0);
    console->tick(0.016f);
    // The log works without texts: the line is stored even though nothing can show it.
    EXPECT_EQ(console->getLines().getCount(), 1);
    EXPECT_TRUE(console->shutdown());
    kConsoleSystem::destroy();
}

using tGateHeap = kTestGateHeap;

// Every operation, with the console's heap running dry at every point: no
// crash, no leak, and the cursor stays within the command line.
TEST(ConsoleOnExhaustedHeap, EveryStepSurvivesAFailedAllocation)
{
    // The GUI system stays on the default heap, so only allocations from the console's own heap
    // are made to fail.
    ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), *kMemorySystem::get().getDefaultHeap()));
    for (int allow = 0; allow < 40; ++allow)
    {
        // A new heap for every round, with a larger limit each time, moves the point of failure
        // along the whole sequence. It is declared inside the loop before the console is made, so
        // it outlives the console destroyed at the end of the round.
        tGateHeap heap;
        heap.allow = allow;
        // With a small limit even creating the console fails; there is then nothing to drive or
        // destroy.
        if (!kConsoleSystem::create(kString("kConsoleSystem"), heap))
            continue;
        kConsoleSystem& c = kConsoleSystem::getRef();
        std::vector<std::string> log;
        tRecorder recorder("r", log);
        c.initialise();
        c.registerConsoleReceiver(&recorder);
        c.onKeyPress(K_KEY_TILDE, 0);
        // If nothing fails, this types "ab", inserts and removes a "c" in the middle, and submits
        // "ab" and then "d". Up, up, down ends on "d", which "e" turns into "de". So insertion,
        // removal, storing and recalling all meet the failing heap.
        for (int k : {K_KEY_A, K_KEY_B, K_KEY_LEFT, K_KEY_C, K_KEY_BACKSPACE, K_KEY_ENTER, K_KEY_D,
                      K_KEY_ENTER, K_KEY_UP, K_KEY_UP, K_KEY_DOWN, K_KEY_E, K_KEY_PAGEUP})
        {
            c.onKeyPress(key(k), 0);
            // An insertion or recall that fails halfway must not move the cursor past the text
            // that is really there.
            ASSERT_LE(c.getCursor(), c.getCommandLine().length()) << "allow " << allow << " key " << k;
            ASSERT_GE(c.getCursor(), 0);
        }
        c.addLine(kString("one\ntwo\nthree"), kColour::WHITE);
        c.tick(0.016f);
        c.printLine(kString("four"), kColour::WHITE);
        c.onKeyPress(K_KEY_PAGEDOWN, 0);
        c.tick(0.016f);
        // Four lines at most were added; those whose allocation failed are missing, so a smaller
        // count is accepted.
        EXPECT_LE(c.getLines().getCount(), 4);
        // Shutdown returns false on a console that is not initialised, so this also shows that
        // initialise() took effect although allocations may have failed in it.
        EXPECT_TRUE(c.shutdown());
        kConsoleSystem::destroy();
    }
    // The same GUI system served all the rounds, so a text left behind by any one of them would be
    // counted here.
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 0);
    kGuiSystem::destroy();
}
} // namespace
