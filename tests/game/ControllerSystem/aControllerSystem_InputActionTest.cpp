// Input actions read from scripted Wii Remotes: the block of a held button,
// AND and OR frame by frame, OR's value, comparisons (through the
// always-active node for buttons), scales, sums of axes; motions from a
// stand-in pad; and every input name with the enumerator it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ControllerSystem/aControllerSystem_ControllerMapping.h"
#include "game/ControllerSystem/aControllerSystem_InputTokens.h"
#include "aControllerSystem_TestPads.h"
#include "support/kTestSupport_StandInPad.h"

namespace
{
// The buttons are bits of one mask, so a step can hold several at once, as in A | B.
constexpr std::uint32_t A = pl::PAD_BUTTON_A;
constexpr std::uint32_t B = pl::PAD_BUTTON_B;
// The Remote's bit 0x10 and the Nunchuk's 0x20, as a mapping's device list would give them.
constexpr long BOTH_DEVICES = 0x30;

// The three answers are separate. A press gives triggered and active, a held button active alone,
// and the frame after letting go released alone. Recognised motions can give all three together.
struct tAnswers
{
    bool triggered;
    bool active;
    bool released;
};

// Expressions built as the mapping builds them and rooted as a named action,
// ticked with port 0's Remote (with its Nunchuk).
struct InputActions : padtest::PadFixture
{
    // Used only to build expressions: it loads no file and chooses nothing, and the tests tick the
    // built actions themselves.
    aControllerMapping mapping{0};

    // The base class has to set up first, since attach() works on the input system it prepares.
    void SetUp() override
    {
        PadFixture::SetUp();
        attach(0, true);
    }
    // Returns null if the expression does not build, so callers assert the result before using it.
    // The fixture keeps the root and deletes it in TearDown(); a test must not delete it.
    aResettableInputAction* build(const char* expression, long devices = BOTH_DEVICES)
    {
        ktAutoPtr<aInputAction> tree;
        if (!mapping.createInputAction(tree, kString(expression), devices, kString("test")))
            return nullptr;
        // The root adds the block of held buttons on top of the tree, as a named action has it.
        roots.push_back(new aResettableInputAction(tree));
        return roots.back();
    }
    // googletest calls this even after a failed ASSERT in the test body, so the roots are freed
    // either way. They go before the base class takes down what it set up.
    void TearDown() override
    {
        for (aResettableInputAction* root : roots)
            delete root;
        PadFixture::TearDown();
    }
    // A frame in which the Remote holds these buttons (and the stick).
    void frame(aInputAction& action, std::uint32_t held, float stickX = 0.0f, float stickY = 0.0f)
    {
        // Only the action passed in is ticked. When a test has built several, the others do not
        // see this frame, and their state stays as their own last tick left it.
        send(0, held, stickX, stickY);
        inputFrame();
        action.tick(*input->getController(0));
    }
    // Only reads the state the last tick left, so asking twice gives the same answers.
    static tAnswers answers(const aInputAction& a)
    {
        // The order must match the members of tAnswers: all three are bool, so a swap would
        // compile unnoticed.
        return {a.isInputTriggered(), a.isInputActive(), a.isInputReleased()};
    }
    std::vector<aResettableInputAction*> roots;
};

// One frame: the buttons held in it and the answers expected right after the tick.
struct tStep
{
    std::uint32_t held;
    tAnswers expected;
};

// State carries over from one call to the next, so a second list continues where the first one
// ended. The frame number in a failure message starts at 0 in each list. Failures do not stop the
// run, so the later frames are still shown.
void playSteps(InputActions& test, aInputAction& action, const std::vector<tStep>& steps, const char* what)
{
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        test.frame(action, steps[i].held);
        const tAnswers got = InputActions::answers(action);
        EXPECT_EQ(got.triggered, steps[i].expected.triggered) << what << ", frame " << i;
        EXPECT_EQ(got.active, steps[i].expected.active) << what << ", frame " << i;
        EXPECT_EQ(got.released, steps[i].expected.released) << what << ", frame " << i;
    }
}

TEST_F(InputActions, AButtonHeldBeforehandCountsOnlyFromANewPress)
{
    // A is already down before the action exists, so its first tick sees a held button and no
    // press.
    send(0, A);
    inputFrame();
    aResettableInputAction* jump = build("WiiRemote_A");
    ASSERT_NE(jump, nullptr);
    // Frames 0 and 1 are blocked. Frame 2, with A up, lifts the block without counting as a
    // release. Frame 3 is then a new press, and in frame 4 the button is merely held.
    playSteps(*this, *jump,
              {{A, {false, false, false}},
               {A, {false, false, false}},
               {0, {false, false, false}},
               {A, {true, true, false}},
               {A, {false, true, false}}},
              "held through the start");
    EXPECT_EQ(jump->getInputValue(), 1.0f);

    // The last frame held A, so the reset blocks the action again. The answers and the value drop
    // at once, without waiting for a tick.
    jump->reset();
    EXPECT_FALSE(jump->isInputActive()) << "reset with the button held";
    EXPECT_EQ(jump->getInputValue(), 0.0f);
    playSteps(*this, *jump,
              {{A, {false, false, false}}, {0, {false, false, false}}, {A, {true, true, false}}},
              "after the reset");

    // With A up at the time of the reset there is nothing to block, and the very next press
    // triggers.
    frame(*jump, 0);
    jump->reset();
    EXPECT_FALSE(jump->isBlocked()) << "a reset with the button up changes nothing";
    frame(*jump, A);
    EXPECT_TRUE(jump->isInputTriggered());

    // A is down again at this point, and the action returns to the blocked state it started the
    // test in.
    jump->initialiseToDefaultState();
    EXPECT_TRUE(jump->isBlocked()) << "a mapping chosen again starts afresh";
}

// An axis has no press to wait for: it is active from its first tick, also when deflected to the
// negative side, and it never reports a trigger here. A reset with the stick deflected does not
// hold back the next value. The values are exact binary fractions, so plain equality works.
TEST_F(InputActions, AnAxisIsNeverBlocked)
{
    aResettableInputAction* stick = build("WiiNunchuk_Vertical");
    ASSERT_NE(stick, nullptr);
    frame(*stick, 0, 0.0f, -0.25f);
    EXPECT_TRUE(stick->isInputActive());
    EXPECT_FALSE(stick->isInputTriggered());
    EXPECT_EQ(stick->getInputValue(), -0.25f);
    stick->reset();
    frame(*stick, 0, 0.0f, 0.75f);
    EXPECT_TRUE(stick->isInputActive());
    EXPECT_EQ(stick->getInputValue(), 0.75f);
}

TEST_F(InputActions, AndOfTwoButtons)
{
    aResettableInputAction* both = build("WiiRemote_A AND WiiRemote_B");
    ASSERT_NE(both, nullptr);
    // The pair triggers in the frame that completes it, whichever button came first. It releases
    // once, when the first of the two goes up: in frame 4 A is let go, and B following in frame 5
    // adds no second release.
    playSteps(*this, *both,
              {{0, {false, false, false}},
               {A, {false, false, false}},
               {A | B, {true, true, false}}, // B pressed while A is held
               {A | B, {false, true, false}},
               {B, {false, false, true}}, // A let go
               {0, {false, false, false}},
               {A | B, {true, true, false}}, // both at once
               {0, {false, false, true}},    // both let go at once: one release
               {0, {false, false, false}}},
              "A AND B");
}

TEST_F(InputActions, OrOfTwoButtonsAndItsValue)
{
    aResettableInputAction* either = build("WiiRemote_A OR WiiRemote_B");
    ASSERT_NE(either, nullptr);
    // The pair acts as one button. Only the change from none held to some held triggers, in frames
    // 1 and 5, and only the change back to none releases, in frame 4.
    playSteps(*this, *either,
              {{0, {false, false, false}},
               {A, {true, true, false}},
               {A | B, {false, true, false}}, // B adds no trigger
               {B, {false, true, false}},     // A let go while B is held
               {0, {false, false, true}},
               {B, {true, true, false}}},
              "A OR B");
    // Only B is held in the last frame, so the action is active while its value is 0. A caller
    // that wants to know whether an OR is active must ask that and not look at the value.
    EXPECT_EQ(either->getInputValue(), 0.0f) << "the value is A's, whatever holds the action";
}

TEST_F(InputActions, ComparisonsScalesAndSums)
{
    aResettableInputAction* greater = build("WiiRemote_A GT 0.5");
    ASSERT_NE(greater, nullptr);
    // A button's value is 1 when down and 0 when up, so 0.5 separates the two and the comparison
    // follows the button.
    playSteps(*this, *greater,
              {{0, {false, false, false}}, {A, {true, true, false}}, {0, {false, false, true}}}, "A GT 0.5");
    frame(*greater, A);
    // A comparison passes on the value it compared, here the button's 1, and not the 0.5 it was
    // compared with.
    EXPECT_EQ(greater->getInputValue(), 1.0f);

    // The always-active node under a button's comparison: the value alone
    // decides, so LT holds while the button is up.
    aResettableInputAction* less = build("WiiRemote_B LT 0.5");
    ASSERT_NE(less, nullptr);
    // In frame 0 B's value 0 is below 0.5, so the action triggers with no button touched; pressing
    // B makes the value 1 and releases it.
    playSteps(*this, *less, {{0, {true, true, false}}, {B, {false, false, true}}}, "B LT 0.5");

    // EQ compares exactly, without tolerance. 0.99999994 is the closest float below 1 and already
    // fails.
    aResettableInputAction* exact = build("WiiNunchuk_Vertical EQ 1");
    ASSERT_NE(exact, nullptr);
    const struct
    {
        float stick;
        bool active;
    } exactCases[] = {{0.5f, false}, {1.0f, true}, {0.99999994f, false}, {1.0f, true}};
    for (const auto& c : exactCases)
    {
        frame(*exact, 0, 0.0f, c.stick);
        EXPECT_EQ(exact->isInputActive(), c.active) << c.stick;
        // The value is checked only where the comparison holds; what it is otherwise is left open.
        if (c.active)
        {
            EXPECT_EQ(exact->getInputValue(), 1.0f);
        }
    }

    // The scale changes the value, 0.5 * 1 = 0.5, and not whether the button counts as active.
    aResettableInputAction* half = build("0.5 * WiiRemote_A");
    ASSERT_NE(half, nullptr);
    frame(*half, 0);
    frame(*half, A);
    EXPECT_TRUE(half->isInputActive());
    EXPECT_EQ(half->getInputValue(), 0.5f);

    aResettableInputAction* inverted = build("-1 * WiiNunchuk_Vertical");
    ASSERT_NE(inverted, nullptr);
    frame(*inverted, 0, 0.0f, 0.5f);
    EXPECT_EQ(inverted->getInputValue(), -0.5f);

    // The scale belongs to the first axis alone: 0.5 * 0.5 + 0.25 = 0.5. Scaling the whole sum
    // would give 0.375. The number may carry an f, and the A held in this frame has no effect on
    // the sum.
    aResettableInputAction* sum = build("0.5f * WiiNunchuk_Horizontal ADD WiiNunchuk_Vertical");
    ASSERT_NE(sum, nullptr);
    frame(*sum, A, 0.5f, 0.25f);
    EXPECT_EQ(sum->getInputValue(), 0.5f);
    EXPECT_TRUE(sum->isInputActive());
    EXPECT_FALSE(sum->isInputTriggered());
    EXPECT_FALSE(sum->isBlocked());

    // Builds even with no device declared. The value stays 0, and 2 * 0 is not above 0.5,
    // whichever buttons are held.
    aResettableInputAction* nothing = build("2 * NoInput GT 0.5", 0);
    ASSERT_NE(nothing, nullptr) << "NoInput loads whatever the devices";
    frame(*nothing, A | B);
    EXPECT_EQ(answers(*nothing).active, false);
    EXPECT_EQ(nothing->getInputValue(), 0.0f);
}

TEST_F(InputActions, ExpressionsThatDoNotBuild)
{
    // Each text breaks one rule: a comparison needs a number, a scale needs its * and a digit
    // before the point, an operator needs an input on both sides, two inputs need an operator
    // between them, and names match by case. "WiiRemote" is a device and no input. One input that
    // does not build, such as WiiRemote_Home, fails the whole expression.
    for (const char* text : {"WiiRemote_A GT", "2 WiiRemote_A", "WiiRemote_A AND", "WiiRemote_A WiiRemote_B",
                             "wiiremote_a", "WiiRemote_Home", "WiiRemote", "WiiRemote_A OR WiiRemote_Home",
                             "", "   ", "* WiiRemote_A", "WiiRemote_A GT x", ".5 * WiiRemote_A"})
    {
        // Starts out holding an action, so that the comparison below can show that a failed build
        // leaves the caller's pointer as it was.
        ktAutoPtr<aInputAction> out(new aNoInputAction());
        aInputAction* before = out.get();
        EXPECT_FALSE(mapping.createInputAction(out, kString(text), BOTH_DEVICES, kString())) << text;
        EXPECT_EQ(out.get(), before) << text;
    }
    ktAutoPtr<aInputAction> out;
    EXPECT_FALSE(mapping.createInputAction(out, kString("WiiNunchuk_C"), 0x10, kString()))
        << "an input of a device the mapping does not declare";
    // Spaces, tabs and line breaks all separate words, also at both ends, so an expression may be
    // spread over lines in the file.
    EXPECT_TRUE(mapping.createInputAction(out, kString("  WiiNunchuk_C\n\tOR\tWiiRemote_1  "), BOTH_DEVICES,
                                          kString()));
}

TEST_F(InputActions, OperatorsJoinStrictlyLeftToRight)
{
    // (1 OR 2) AND Z, not 1 OR (2 AND Z).
    aResettableInputAction* combo = build("WiiRemote_1 OR WiiRemote_2 AND WiiNunchuk_Z");
    ASSERT_NE(combo, nullptr);
    constexpr std::uint32_t ONE = pl::PAD_BUTTON_1, TWO = pl::PAD_BUTTON_2, Z = pl::PAD_BUTTON_Z;
    // Frame 0 tells the two groupings apart: if AND bound tighter, 1 alone would trigger. Frames 2
    // and 5 show that Z completes the action with either button, and frame 4 that Z alone does
    // not.
    playSteps(*this, *combo,
              {{ONE, {false, false, false}}, // 1 alone is not enough
               {0, {false, false, false}},
               {TWO | Z, {true, true, false}},
               {0, {false, false, true}},
               {Z, {false, false, false}},
               {Z | ONE, {true, true, false}}},
              "1 OR 2 AND Z");
}

// A pad that answers what the test sets and remembers which inputs were
// asked for.
class tStandInPad : public kTestStandInPad
{
public:
    // Each query answers yes and records its argument. One list serves all queries of a kind, so
    // an action that asks pressed, down and released in one tick leaves three equal entries.
    bool isKeyPressed(kKeyCode key) const override { return note(key, keys); }
    bool isKeyDown(kKeyCode key) const override { return note(key, keys); }
    bool isKeyReleased(kKeyCode key) const override { return note(key, keys); }
    bool isButtonPressed(keDigitalButton b) const override { return note(b, digital); }
    bool isButtonPressed(keAnalogButton b) const override { return note(b, analog); }
    bool isButtonDown(keDigitalButton b) const override { return note(b, digital); }
    bool isButtonDown(keAnalogButton b) const override { return note(b, analog); }
    bool isButtonReleased(keDigitalButton b) const override { return note(b, digital); }
    bool isButtonReleased(keAnalogButton b) const override { return note(b, analog); }
    float getAnalogButtonValue(keDigitalButton b) const override { return note(b, digital) ? 1.0f : 0.0f; }
    // Records in the same list as the button queries, which is why reading a trigger leaves one
    // entry more than reading a digital button.
    float getAnalogButtonValue(keAnalogButton b) const override { return note(b, analog) ? 1.0f : 0.0f; }
    float getAnalogAxisValue(keAnalogAxis axis) const override { return note(axis, axes) ? 1.0f : 0.0f; }
    // Empties the caller's array first, so motions from an earlier frame cannot linger in it.
    void getMotions(keAccelerometer a, ktArray<keInputMotion>& out) const override
    {
        note(a, accelerometers);
        out.clear();
        for (keInputMotion m : motions[a])
            out.add(m);
    }
    bool getDeviceOrientation(keAccelerometer a, kVectorF3& orientation) const override
    {
        note(a, accelerometers);
        // Three different values, so that the result tells which axis was read: 10 plus the axis
        // index.
        orientation = kVectorF3(10.0f, 11.0f, 12.0f);
        return true;
    }

    // Stores the enumerator as an int, so that the different enum types can all be compared with a
    // plain list of numbers. It returns true so that the yes/no queries can hand its result
    // straight on.
    template <class E> bool note(E value, std::vector<int>& list) const
    {
        list.push_back(static_cast<int>(value));
        return true;
    }
    // Clears the records only. The motions are input set by the test, which has to clear them
    // itself.
    void forget()
    {
        keys.clear();
        digital.clear();
        analog.clear();
        axes.clear();
        accelerometers.clear();
    }

    // The pad's queries are const, so the records they write to must be mutable.
    mutable std::vector<int> keys, digital, analog, axes, accelerometers;
    std::vector<keInputMotion> motions[K_NUM_ACCELEROMETERS];
};

TEST(InputMotion, RecognisedTwoFramesRunning)
{
    tStandInPad pad;
    aControllerMapping mapping(0);
    // The three texts share one table of answers. A motion's value stays 0, so if the comparisons
    // counted, GT 0.5 would never hold and LE 0 would hold in every frame; the equal answers show
    // that neither they nor the scale affect a motion.
    for (const char* text : {"WiiRemote_Motion_TranslateUp", "WiiRemote_Motion_TranslateUp GT 0.5",
                             "3 * WiiRemote_Motion_TranslateUp LE 0"})
    {
        ktAutoPtr<aInputAction> motion;
        ASSERT_TRUE(mapping.createInputAction(motion, kString(text), 0x10, kString())) << text;
        // The second recognised frame in a row answers triggered, active and released together, as
        // if one motion ended and another began. The frame after it answers released alone, and
        // the next one nothing.
        struct
        {
            bool recognised;
            tAnswers expected;
        } frames[] = {
            {false, {false, false, false}}, {true, {true, true, false}},    {true, {true, true, true}},
            {false, {false, false, true}},  {false, {false, false, false}},
        };
        for (const auto& f : frames)
        {
            pad.motions[K_ACCELEROMETER_WIIREMOTE].clear();
            // The Nunchuk makes the wanted motion in every frame, so an action that read the other
            // accelerometer would also answer in the frames marked false.
            pad.motions[K_ACCELEROMETER_WIINUNCHUK] = {K_MOTION_TRANSLATE_UP};
            // The wanted motion is second in the list, so looking at the first entry only would
            // miss it.
            if (f.recognised)
                pad.motions[K_ACCELEROMETER_WIIREMOTE] = {K_MOTION_ROTATE_LEFT, K_MOTION_TRANSLATE_UP};
            motion->tick(pad);
            EXPECT_EQ(motion->isInputTriggered(), f.expected.triggered) << text;
            EXPECT_EQ(motion->isInputActive(), f.expected.active) << text;
            EXPECT_EQ(motion->isInputReleased(), f.expected.released) << text;
            EXPECT_EQ(motion->getInputValue(), 0.0f);
        }
    }
}

// Which kind of pad query a name leads to; the test of names uses it to pick the record to check.
enum class tReads
{
    Nothing,
    Key,
    Digital,
    Trigger,
    Axis,
    Orientation,
    Motion,
};

// One family of input names: texts in order, the first enumerator (values
// count up from it unless listed), the device.
struct tFamily
{
    tReads reads;
    std::vector<const char*> names;
    // The enumerator of the first name; name i stands for first + i unless values is filled.
    int first;
    // A single bit of the device flags, which the test takes out of the full set to see the name
    // refused.
    unsigned long device;
    std::vector<int> values = {}; // when they do not simply count up
    // Matters for orientations and motions alone: 0 is the Remote's accelerometer and 1 the
    // Nunchuk's.
    int accelerometer = 0;
};

const std::vector<tFamily>& families()
{
    // The order of the names matters, because a name's place gives its enumerator: a name put in
    // the middle shifts all that follow. Digital buttons are numbered across devices: mouse 0 to
    // 7, Xbox 360 8 to 21, PS2 22 to 37, Remote 38 to 48, Nunchuk 49 and 50. The Xbox 360 buttons
    // list their values because DpadDown (19) comes before DpadUp (18).
    static const std::vector<tFamily> table = {
        {tReads::Key,
         {"Key_Backspace",
          "Key_Tab",
          "Key_Enter",
          "Key_Escape",
          "Key_Space",
          "Key_Insert",
          "Key_Delete",
          "Key_Home",
          "Key_End",
          "Key_PageUp",
          "Key_PageDown",
          "Key_Up",
          "Key_Down",
          "Key_Left",
          "Key_Right",
          "Key_LShift",
          "Key_RShift",
          "Key_LControl",
          "Key_RControl",
          "Key_LAlt",
          "Key_RAlt",
          "Key_LWin",
          "Key_RWin",
          "Key_Numpad0",
          "Key_Numpad1",
          "Key_Numpad2",
          "Key_Numpad3",
          "Key_Numpad4",
          "Key_Numpad5",
          "Key_Numpad6",
          "Key_Numpad7",
          "Key_Numpad8",
          "Key_Numpad9",
          "Key_Multiply",
          "Key_Add",
          "Key_Subtract",
          "Key_Decimal",
          "Key_Divide",
          "Key_F1",
          "Key_F2",
          "Key_F3",
          "Key_F4",
          "Key_F5",
          "Key_F6",
          "Key_F7",
          "Key_F8",
          "Key_F9",
          "Key_F10",
          "Key_F11",
          "Key_F12",
          "Key_CapsLock",
          "Key_ScrollLock",
          "Key_PauseBreak",
          "Key_PrintScreen",
          "Key_NumLock",
          "Key_A",
          "Key_B",
          "Key_C",
          "Key_D",
          "Key_E",
          "Key_F",
          "Key_G",
          "Key_H",
          "Key_I",
          "Key_J",
          "Key_K",
          "Key_L",
          "Key_M",
          "Key_N",
          "Key_O",
          "Key_P",
          "Key_Q",
          "Key_R",
          "Key_S",
          "Key_T",
          "Key_U",
          "Key_V",
          "Key_W",
          "Key_X",
          "Key_Y",
          "Key_Z",
          "Key_1",
          "Key_2",
          "Key_3",
          "Key_4",
          "Key_5",
          "Key_6",
          "Key_7",
          "Key_8",
          "Key_9",
          "Key_0",
          "Key_Tilde",
          "Key_Minus",
          "Key_Equals",
          "Key_BackSlash",
          "Key_OpenBracket",
          "Key_CloseBracket",
          "Key_SemiColon",
          "Key_Quote",
          "Key_Comma",
          "Key_Dot",
          "Key_ForwardSlash"},
         1,
         0x1},
        {tReads::Digital,
         {"Mouse_Button_0", "Mouse_Button_1", "Mouse_Button_2", "Mouse_Button_3", "Mouse_Button_4",
          "Mouse_Button_5", "Mouse_Button_6", "Mouse_Button_7"},
         0,
         0x2},
        {tReads::Axis, {"Mouse_Axis_X", "Mouse_Axis_Y", "Mouse_Axis_Z"}, 0, 0x2},
        {tReads::Digital,
         {"Xbox360_Back", "Xbox360_Start", "Xbox360_A", "Xbox360_B", "Xbox360_X", "Xbox360_Y",
          "Xbox360_LeftShoulder", "Xbox360_RightShoulder", "Xbox360_DpadLeft", "Xbox360_DpadRight",
          "Xbox360_DpadDown", "Xbox360_DpadUp", "Xbox360_LeftThumb", "Xbox360_RightThumb"},
         8,
         0x4,
         {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 18, 20, 21}},
        {tReads::Trigger, {"Xbox360_LeftTrigger", "Xbox360_RightTrigger"}, 0, 0x4},
        {tReads::Axis,
         {"Xbox360_LeftThumbstickHorizontal", "Xbox360_LeftThumbstickVertical",
          "Xbox360_RightThumbstickHorizontal", "Xbox360_RightThumbstickVertical"},
         3,
         0x4},
        {tReads::Digital,
         {"PS2_Select", "PS2_Start", "PS2_Triangle", "PS2_Circle", "PS2_Cross", "PS2_Square", "PS2_Left1",
          "PS2_Right1", "PS2_Left2", "PS2_Right2", "PS2_DpadLeft", "PS2_DpadRight", "PS2_DpadUp",
          "PS2_DpadDown", "PS2_LeftThumb", "PS2_RightThumb"},
         22,
         0x8},
        {tReads::Axis,
         {"PS2_LeftThumbstickHorizontal", "PS2_LeftThumbstickVertical", "PS2_RightThumbstickHorizontal",
          "PS2_RightThumbstickVertical"},
         7,
         0x8},
        {tReads::Digital,
         {"WiiRemote_1", "WiiRemote_2", "WiiRemote_Minus", "WiiRemote_Plus", "WiiRemote_Home", "WiiRemote_A",
          "WiiRemote_B", "WiiRemote_DpadLeft", "WiiRemote_DpadRight", "WiiRemote_DpadUp",
          "WiiRemote_DpadDown"},
         38,
         0x10},
        {tReads::Orientation,
         {"WiiRemote_Orientation_X", "WiiRemote_Orientation_Y", "WiiRemote_Orientation_Z"},
         0,
         0x10},
        {tReads::Motion,
         {"WiiRemote_Motion_TranslateUp", "WiiRemote_Motion_TranslateDown", "WiiRemote_Motion_TranslateLeft",
          "WiiRemote_Motion_TranslateRight", "WiiRemote_Motion_RotateLeft", "WiiRemote_Motion_RotateRight"},
         0,
         0x10},
        {tReads::Digital, {"WiiNunchuk_Z", "WiiNunchuk_C"}, 49, 0x20},
        {tReads::Axis, {"WiiNunchuk_Horizontal", "WiiNunchuk_Vertical"}, 11, 0x20},
        {tReads::Orientation,
         {"WiiNunchuk_Orientation_X", "WiiNunchuk_Orientation_Y", "WiiNunchuk_Orientation_Z"},
         0,
         0x20,
         {},
         1},
        {tReads::Motion,
         {"WiiNunchuk_Motion_TranslateUp", "WiiNunchuk_Motion_TranslateDown",
          "WiiNunchuk_Motion_TranslateLeft", "WiiNunchuk_Motion_TranslateRight",
          "WiiNunchuk_Motion_RotateLeft", "WiiNunchuk_Motion_RotateRight"},
         0,
         0x20,
         {},
         1},
    };
    return table;
}

TEST(InputNames, EveryNameReadsItsInputOnItsDevice)
{
    aControllerMapping mapping(0);
    tStandInPad pad;
    int count = 0;
    for (const tFamily& family : families())
        for (std::size_t i = 0; i < family.names.size(); ++i, ++count)
        {
            const char* text = family.names[i];
            // For example PS2_Cross, at index 4 of a family starting at 22, must read button 26.
            const int value = family.values.empty() ? family.first + static_cast<int>(i) : family.values[i];
            ktAutoPtr<aInputAction> leaf;
            // The one name in the table that is expected to build nothing, by either route.
            const bool home = std::string(text) == "WiiRemote_Home";
            // 0x3F has all six device bits set, so a refusal here cannot come from an undeclared
            // device.
            ASSERT_EQ(mapping.createInputAction(leaf, 0x3F, kString(), kToken(text), 1.0f, 0.0f,
                                                aControllerMapping::K_COMPARE_NONE, 0.0f),
                      !home)
                << text;
            // The same name goes through the expression parser as well, and both routes must
            // agree.
            ktAutoPtr<aInputAction> written;
            EXPECT_EQ(mapping.createInputAction(written, kString(text), 0x3F, kString()), !home)
                << text << " written in an expression";
            if (home)
            {
                EXPECT_FALSE(leaf) << "WiiRemote_Home builds nothing";
                // There is no action to tick. The loop's increment still runs, so the name is
                // included in the count below.
                continue;
            }
            ASSERT_TRUE(leaf) << text;
            // The pad is shared by all names, so records and motions left by the one before must
            // go; the counts below are those of a single tick.
            pad.forget();
            pad.motions[0].clear();
            pad.motions[1].clear();
            // Only the motion under test is reported, and only by the accelerometer of the name's
            // own device.
            if (family.reads == tReads::Motion)
                pad.motions[family.accelerometer] = {static_cast<keInputMotion>(i)};
            leaf->tick(pad);
            switch (family.reads)
            {
            case tReads::Key:
                // Three entries, one each for pressed, down and released, all with the expected
                // key.
                EXPECT_EQ(pad.keys, std::vector<int>(3, value)) << text;
                break;
            case tReads::Digital:
                EXPECT_EQ(pad.digital, std::vector<int>(3, value)) << text;
                break;
            case tReads::Trigger:
                // Four entries: the three button queries and the reading of the trigger's analog
                // value.
                EXPECT_EQ(pad.analog, std::vector<int>(4, value)) << text;
                break;
            case tReads::Axis:
                // An axis is read once; there is no button state to ask for.
                EXPECT_EQ(pad.axes, std::vector<int>(1, value)) << text;
                break;
            case tReads::Orientation:
                EXPECT_EQ(pad.accelerometers, std::vector<int>(1, family.accelerometer)) << text;
                EXPECT_EQ(leaf->getInputValue(), 10.0f + static_cast<float>(i))
                    << text << ": axis index " << i;
                break;
            case tReads::Motion:
                EXPECT_EQ(pad.accelerometers, std::vector<int>(1, family.accelerometer)) << text;
                EXPECT_TRUE(leaf->isInputTriggered()) << text << ": motion " << i;
                // The next motion takes its place, with the last wrapping round to the first: (5 +
                // 1) % 6 = 0.
                pad.motions[family.accelerometer] = {static_cast<keInputMotion>((i + 1) % 6)};
                // The first tick ends the motion recognised before, the second runs with the other
                // motion alone; an action that accepted any motion would still be active.
                leaf->tick(pad);
                leaf->tick(pad);
                EXPECT_FALSE(leaf->isInputActive()) << text << " answers another motion";
                break;
            case tReads::Nothing:
                break;
            }
            EXPECT_EQ(leaf->isAnalog(), family.reads == tReads::Trigger || family.reads == tReads::Axis ||
                                            family.reads == tReads::Orientation)
                << text;
            ktAutoPtr<aInputAction> other;
            // For a Remote input the flags become 0x3F & ~0x10 = 0x2F: every other device is
            // declared, and the name must still be refused.
            EXPECT_FALSE(mapping.createInputAction(other, static_cast<long>(0x3F & ~family.device), kString(),
                                                   kToken(text), 1.0f, 0.0f,
                                                   aControllerMapping::K_COMPARE_NONE, 0.0f))
                << text << " without its device";
            // Each name in the table has a lower-case letter, so the upper-case text always
            // differs from it.
            EXPECT_FALSE(mapping.createInputAction(other, 0x3F, kString(), kToken(kString(text).uppercase()),
                                                   1.0f, 0.0f, aControllerMapping::K_COMPARE_NONE, 0.0f))
                << text << " in other letters";
        }
    // The table holds 102 keys and 84 other names. The fixed total notices a name that is dropped
    // from the table, which the loop alone would pass over in silence.
    EXPECT_EQ(count, 186);

    // Members named apart from their family's rule, and the device names.
    const struct
    {
        const kToken& member;
        const char* text;
    } members[] = {
        {aInputTokens::KEY_LCTRL, "Key_LControl"},
        {aInputTokens::KEY_RCTRL, "Key_RControl"},
        {aInputTokens::KEY_PAGEUP, "Key_PageUp"},
        {aInputTokens::BUTTON_360_DPADUP, "Xbox360_DpadUp"},
        {aInputTokens::BUTTON_360_LEFT_SHOULDER, "Xbox360_LeftShoulder"},
        {aInputTokens::BUTTON_360_RIGHT_TRIGGER, "Xbox360_RightTrigger"},
        {aInputTokens::BUTTON_PS2_RIGHT_THUMB, "PS2_RightThumb"},
        {aInputTokens::AXIS_360_LEFT_THUMBSTICK_HORIZONTAL, "Xbox360_LeftThumbstickHorizontal"},
        {aInputTokens::AXIS_PS2_RIGHT_THUMBSTICK_VERTICAL, "PS2_RightThumbstickVertical"},
        {aInputTokens::BUTTON_WIIREMOTE_DPADLEFT, "WiiRemote_DpadLeft"},
        {aInputTokens::MOTION_WIIREMOTE_TRANSLATE_UP, "WiiRemote_Motion_TranslateUp"},
        {aInputTokens::MOTION_WIINUNCHUK_ROTATE_RIGHT, "WiiNunchuk_Motion_RotateRight"},
        {aInputTokens::AXIS_WIINUNCHUK_ORIENTATION_Z, "WiiNunchuk_Orientation_Z"},
        {aInputTokens::KEYBOARD, "Keyboard"},
        {aInputTokens::MOUSE, "Mouse"},
        {aInputTokens::XBOX360_CONTROLLER, "360Controller"},
        {aInputTokens::PS2_CONTROLLER, "PS2Controller"},
        {aInputTokens::WII_REMOTE, "WiiRemote"},
        {aInputTokens::WII_NUNCHUK, "WiiNunchuk"},
        {aInputTokens::NO_INPUT, "NoInput"},
    };
    // Compares the token with the exact text a mapping file has to contain, so a member tied to a
    // neighbour's text shows up here.
    for (const auto& m : members)
        EXPECT_EQ(m.member, m.text);
}
} // namespace
