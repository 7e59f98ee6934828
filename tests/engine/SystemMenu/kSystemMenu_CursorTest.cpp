/*
 * Checks how controller input becomes a cursor position, first through the two calculation
 * functions and then through whole frames. calcDigitalCursorPos and calcAnalogCursorPos change a
 * position in place and return whether the input counts as a move. The frame tests show how that
 * answer picks the source: direction buttons, then stick, then pointer. They also cover the probe
 * results that decide which channels get a record for the library. Those tests must call start()
 * before using system or menu.
 */
#include "kSystemMenu_TestSupport.h"
#include "platform/HomeMenu/plHomeMenu_Sim.h"

namespace
{
// One frame's straight step. Each axis runs from -1 to 1, so a full crossing takes 2 / 0.03515625,
// about 57 frames.
constexpr float STEP = 0.03515625f;
// STEP times 0.7071, applied to each axis, so a diagonal step covers about the same distance as a
// straight one.
constexpr float DIAG = 0.024858983f;
constexpr std::uint32_t UP = pl::KPAD_CL_BUTTON_UP;
constexpr std::uint32_t LEFT = pl::KPAD_CL_BUTTON_LEFT;
constexpr std::uint32_t DOWN = pl::KPAD_CL_BUTTON_DOWN;
constexpr std::uint32_t RIGHT = pl::KPAD_CL_BUTTON_RIGHT;

using CursorInput = SystemMenuFixture;
} // namespace

TEST(SystemMenuCursor, DirectionalPadMovesStraightOrDiagonally)
{
    struct tCase
    {
        unsigned long buttons;
        bool moves;
        float dx, dy;
    };
    // Opposite buttons cancel the whole move, not just their own axis: UP | DOWN | LEFT reports no
    // move and leaves x alone too.
    const tCase cases[] = {
        {0, false, 0, 0},
        {UP, true, 0, -STEP},
        {LEFT, true, -STEP, 0},
        {DOWN, true, 0, STEP},
        {RIGHT, true, STEP, 0},
        {UP | LEFT, true, -DIAG, -DIAG},
        {UP | RIGHT, true, DIAG, -DIAG},
        {DOWN | LEFT, true, -DIAG, DIAG},
        {DOWN | RIGHT, true, DIAG, DIAG},
        {UP | DOWN, false, 0, 0},
        {LEFT | RIGHT, false, 0, 0},
        {UP | DOWN | LEFT, false, 0, 0},
        {UP | LEFT | RIGHT, false, 0, 0},
        {UP | DOWN | LEFT | RIGHT, false, 0, 0},
        // Other buttons do not count.
        {UP | 0x0010 | 0x2000, true, 0, -STEP},
        {0x0004 | 0x0008 | 0x1000, false, 0, 0},
        {0xFFFF0000ul | RIGHT, true, STEP, 0},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.buttons);
        // Starting away from zero tells adding a step apart from overwriting the position.
        pl::Vec2 pos{0.25f, -0.5f};
        EXPECT_EQ(calcDigitalCursorPos(c.buttons, &pos), c.moves);
        EXPECT_FLOAT_EQ(pos.x, 0.25f + c.dx);
        EXPECT_FLOAT_EQ(pos.y, -0.5f + c.dy);
    }
}

TEST(SystemMenuCursor, DirectionalPadStopsAtTheEdges)
{
    // 0.99 + 0.0249 would be 1.0149, so both axes are cut back to exactly 1 and -1 in a single
    // step.
    pl::Vec2 pos{0.99f, -0.99f};
    EXPECT_TRUE(calcDigitalCursorPos(UP | RIGHT, &pos));
    EXPECT_EQ(pos.x, 1.0f);
    EXPECT_EQ(pos.y, -1.0f);
    EXPECT_TRUE(calcDigitalCursorPos(UP | RIGHT, &pos)) << "a move into the edge still counts as a move";
    EXPECT_EQ(pos.x, 1.0f);
    pos = {-1.0f, 0.99f};
    EXPECT_TRUE(calcDigitalCursorPos(DOWN, &pos));
    EXPECT_EQ(pos.y, 1.0f);
    EXPECT_EQ(pos.x, -1.0f);
}

TEST(SystemMenuCursor, StickMovesByItsValueOverTheScale)
{
    struct tCase
    {
        float x, y;
        bool moves;
        pl::Vec2 start, end;
    };
    // The reciprocal of STEP: a stick value of 1.0 moves the cursor 1 / 28.444445 = 0.03515625, as
    // far as a direction button does.
    const float unit = 28.444445f;
    // Five units are cut to a step of 1 before adding, so -0.5 ends at 0.5; with the screen limit
    // alone it would end at 1.0.
    const tCase cases[] = {
        {0, 0, false, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {unit * 0.1f, 0, true, {0, 0}, {0.1f, 0}},
        {0, unit * 0.1f, true, {0, 0}, {0, -0.1f}}, // the stick's up is the cursor's minus
        {-unit * 0.25f, -unit * 0.5f, true, {0, 0}, {-0.25f, 0.5f}},
        // A step is held to one unit; the cursor to the screen.
        {unit * 5.0f, 0, true, {-0.5f, 0}, {0.5f, 0}},
        {unit * 5.0f, -unit * 5.0f, true, {0.5f, 0.5f}, {1.0f, 1.0f}},
        {-unit * 0.5f, 0, true, {-0.75f, 0}, {-1.0f, 0}},
        // Any deflection at all moves.
        {1e-6f, 0, true, {0, 0}, {1e-6f / unit, 0}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        pl::Vec2 pos = c.start;
        EXPECT_EQ(calcAnalogCursorPos(c.x, c.y, &pos), c.moves);
        // The row with the tiny deflection ends about 3.5e-8 from its start, well inside this
        // tolerance, so there the returned flag carries the check.
        EXPECT_NEAR(pos.x, c.end.x, 1e-6f);
        EXPECT_NEAR(pos.y, c.end.y, 1e-6f);
    }
}

TEST_F(CursorInput, ClassicPadMovesTheCursorEveryFrame)
{
    ASSERT_NO_FATAL_FAILURE(start());
    pl::homeMenuSetClassic(0, UP | LEFT, 0, 0);
    pressHome();
    ASSERT_TRUE(system->isInSystemMenu());
    // A reference, so the checks after later frames read the updated values without another
    // lookup.
    const pl::HBMKPadData& pad = menu->getControllerData().wiiCon[0];
    EXPECT_EQ(pad.pos.x, 0.0f) << "the input system took this frame's record";
    for (int i = 1; i <= 3; ++i)
    {
        // The opening frame added no step although the pad was already held, so frame i ends at
        // exactly i steps: x is -0.0249, -0.0497, then -0.0746.
        frame();
        EXPECT_FLOAT_EQ(pad.pos.x, -DIAG * static_cast<float>(i));
        EXPECT_FLOAT_EQ(pad.pos.y, -DIAG * static_cast<float>(i));
    }
    const pl::HomeMenuRecord& lib = pl::homeMenuGetRecord();
    EXPECT_EQ(lib.lastControllers.wiiCon[0].pos.x, pad.pos.x) << "the library steps with the moved cursor";
    ASSERT_TRUE(lib.lastSampleValid[0]);
    EXPECT_EQ(lib.lastSamples[0].classicHeld, UP | LEFT);
    EXPECT_EQ(pad.kpad, menu->getSampleBuffer(0)) << "the newest record, first in the buffer";

    // Held long enough, the cursor stops at the edge.
    pl::homeMenuSetClassic(0, RIGHT, 0, 0);
    // From -0.0746 the edge is reached on frame 31; the remaining frames push against it.
    for (int i = 0; i < 80; ++i)
        frame();
    EXPECT_EQ(pad.pos.x, 1.0f);
}

TEST_F(CursorInput, StickThenPointerDecideWhenThePadDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(start());
    pressHome();
    const pl::HBMKPadData& pad = menu->getControllerData().wiiCon[0];
    // This valid pointer stays set for the next three frames, and only the second may pick it up.
    pl::homeMenuSetPointer(0, 1, 0.5f, -0.25f);

    // Up and down together: the stick moves the cursor, the pointer is not
    // looked at.
    pl::homeMenuSetClassic(0, UP | DOWN, 28.444445f * 0.1f, 0);
    frame();
    EXPECT_NEAR(pad.pos.x, 0.1f, 1e-6f);
    EXPECT_EQ(pad.pos.y, 0.0f);

    // Neither moves: the pointer decides.
    pl::homeMenuSetClassic(0, UP | DOWN, 0, 0);
    frame();
    EXPECT_EQ(pad.pos.x, 0.5f);
    EXPECT_EQ(pad.pos.y, -0.25f);

    // The pad moved it: the pointer is ignored even when valid.
    pl::homeMenuSetClassic(0, DOWN, 0, 0);
    frame();
    // -0.25 + 0.03515625 = -0.21484375; had the pointer been applied as well, y would be back at
    // -0.25.
    EXPECT_FLOAT_EQ(pad.pos.y, -0.25f + STEP);
    EXPECT_EQ(pad.pos.x, 0.5f);

    // An invalid pointer leaves the cursor where it was.
    pl::homeMenuSetClassic(0, 0, 0, 0);
    // Only a positive validity counts: 0 and -1 leave the cursor alone, while 2 further down moves
    // it.
    pl::homeMenuSetPointer(0, 0, -0.75f, 0.75f);
    frame();
    EXPECT_EQ(pad.pos.x, 0.5f);
    pl::homeMenuSetPointer(0, -1, -0.75f, 0.75f);
    frame();
    EXPECT_EQ(pad.pos.x, 0.5f);
    pl::homeMenuSetPointer(0, 2, -0.75f, 0.75f);
    frame();
    EXPECT_EQ(pad.pos.x, -0.75f);
    EXPECT_EQ(pad.pos.y, 0.75f);
}

TEST_F(CursorInput, ProbeAnswersDecideWhichChannelsAreRead)
{
    ASSERT_NO_FATAL_FAILURE(start());
    source.attach(2);
    source.attach(3, pl::PAD_DEVICE_REMOTE_NUNCHUK);
    pressHome();
    ASSERT_TRUE(system->isInSystemMenu());
    const pl::HBMControllerData& data = menu->getControllerData();
    EXPECT_NE(data.wiiCon[0].kpad, nullptr);
    EXPECT_EQ(data.wiiCon[1].kpad, nullptr) << "no controller at port 1";
    EXPECT_EQ(data.wiiCon[3].useDevType, pl::PAD_DEVICE_REMOTE_NUNCHUK);
    EXPECT_NE(data.wiiCon[3].kpad, nullptr);

    // A busy port is still read, its device type as the last probe left it.
    source.failProbes(2, 2, pl::PAD_BUSY); // one for the input system, one for the menu
    // Changed while the probes fail, so the first frame still reports the old type and the second,
    // whose probes succeed, reports the new one.
    source.setDeviceType(2, pl::PAD_DEVICE_REMOTE_CLASSIC);
    frame();
    EXPECT_NE(data.wiiCon[2].kpad, nullptr);
    EXPECT_EQ(data.wiiCon[2].useDevType, pl::PAD_DEVICE_REMOTE);
    frame();
    EXPECT_EQ(data.wiiCon[2].useDevType, pl::PAD_DEVICE_REMOTE_CLASSIC);

    // A controller pulled out is no longer handed to the library.
    source.detach(3);
    frame();
    EXPECT_EQ(data.wiiCon[3].kpad, nullptr);
    EXPECT_FALSE(pl::homeMenuGetRecord().lastSampleValid[3]);
    EXPECT_TRUE(pl::homeMenuGetRecord().lastSampleValid[0]);
}
