/*
 * Drives the simulated HOME Menu library and reads the effects from the record it keeps. The order
 * it needs is homeMenuCreate, homeMenuInit, the homeMenuCalc steps, then homeMenuDelete; a call
 * that breaks this order is refused and adds one error to the record. Other tests cover scripted
 * selections, the controller data kept from a step, pad samples read through the menu, and the
 * black-out count. The library and the pad layer hold global state, so the fixture sets it up and
 * clears it around each test.
 */
#include <gtest/gtest.h>

#include "platform/HomeMenu/plHomeMenu_Library.h"
#include "platform/Input/plInput_Sim.h"
#include "platform/HomeMenu/plHomeMenu_Sim.h"

namespace
{
struct HomeMenuLibrary : ::testing::Test
{
    void SetUp() override
    {
        pl::homeMenuReset();
        pl::padSetSource(&source);
        // Only port 0 gets a controller; the pad-read test relies on port 1 having none.
        source.attach(0);
    }
    void TearDown() override
    {
        pl::homeMenuReset();
        // The source is a member of the fixture, so it is taken out of the pad layer before it is
        // destroyed; otherwise a dangling pointer would remain.
        pl::padSetSource(nullptr);
        pl::padShutdown();
    }
    void open()
    {
        pl::homeMenuCreate(&info);
        pl::homeMenuInit();
    }
    pl::ScriptedPadSource source;
    // The record keeps this object's address, so it has to live as long as the menu created from
    // it.
    pl::HBMDataInfo info;
    pl::HBMControllerData controllers;
};

TEST_F(HomeMenuLibrary, CallsOutOfOrderAreCountedNotObeyed)
{
    const pl::HomeMenuRecord& r = pl::homeMenuGetRecord();
    struct tCall
    {
        const char* what;
        void (*call)();
    };
    const tCall early[] = {
        {"init before create", [] { pl::homeMenuInit(); }},
        {"step before create",
         []
         {
             pl::HBMControllerData c;
             pl::homeMenuCalc(&c);
         }},
        {"draw before create", [] { pl::homeMenuDraw(); }},
        {"sound update before create", [] { pl::homeMenuUpdateSound(); }},
        {"delete before create", [] { pl::homeMenuDelete(); }},
        {"sound before create", [] { pl::homeMenuCreateMemorySound(nullptr, nullptr, 0); }},
        {"sound deleted never made", [] { pl::homeMenuDeleteSound(); }},
        {"create without data", [] { pl::homeMenuCreate(nullptr); }},
    };
    std::uint32_t errors = 0;
    for (const tCall& c : early)
    {
        SCOPED_TRACE(c.what);
        c.call();
        EXPECT_EQ(r.errors, ++errors);
        EXPECT_FALSE(r.created);
        EXPECT_EQ(r.calcs + r.draws + r.soundUpdates, 0u);
    }

    pl::homeMenuCreate(&info);
    pl::homeMenuCalc(&controllers);
    EXPECT_EQ(r.errors, ++errors) << "a step needs homeMenuInit";
    pl::homeMenuInit();
    pl::homeMenuCreate(&info);
    EXPECT_EQ(r.errors, ++errors) << "one menu at a time";
    int memory = 0;
    pl::homeMenuCreateMemorySound(&info, &memory, 32);
    pl::homeMenuCreateMemorySound(&info, &memory, 32);
    // The first sound is accepted and only the second is refused, so the two calls add one error.
    EXPECT_EQ(r.errors, ++errors);
    EXPECT_EQ(r.creates, 1u);
    pl::homeMenuDelete();
    EXPECT_FALSE(r.soundCreated) << "the sound goes with the menu";
    EXPECT_EQ(r.errors, errors);
}

TEST_F(HomeMenuLibrary, TheScriptedSelectionEndsTheMenuAtItsStep)
{
    info.region = 3;
    info.messageFlag = 2;
    open();
    const pl::HomeMenuRecord& r = pl::homeMenuGetRecord();
    EXPECT_EQ(r.info, &info);
    EXPECT_EQ(r.infoAtCreate.region, 3);
    EXPECT_EQ(pl::homeMenuGetSelectBtnNum(), pl::HOME_MENU_SELECT_NULL);

    // The 2 is the number of steps that still return HOME_MENU_SELECT_NULL: calls 1 and 2 do, call
    // 3 gives HOME_MENU_SELECT_BUTTON2.
    pl::homeMenuScriptSelection(pl::HOME_MENU_SELECT_BUTTON2, 2);
    EXPECT_EQ(pl::homeMenuCalc(&controllers), pl::HOME_MENU_SELECT_NULL);
    EXPECT_EQ(pl::homeMenuCalc(&controllers), pl::HOME_MENU_SELECT_NULL);
    EXPECT_EQ(pl::homeMenuCalc(&controllers), pl::HOME_MENU_SELECT_BUTTON2);
    EXPECT_EQ(pl::homeMenuGetSelectBtnNum(), pl::HOME_MENU_SELECT_BUTTON2);
    EXPECT_EQ(pl::homeMenuCalc(&controllers), pl::HOME_MENU_SELECT_BUTTON2) << "finished stays finished";
    EXPECT_EQ(r.calcs, 4u);
    pl::homeMenuDelete();

    // A new menu starts unselected; a removed script never fires.
    open();
    EXPECT_EQ(pl::homeMenuGetSelectBtnNum(), pl::HOME_MENU_SELECT_NULL);
    EXPECT_EQ(r.calcs, 0u);
    pl::homeMenuScriptSelection(pl::HOME_MENU_SELECT_BUTTON1, 1);
    // -1 removes the script. With its delay of 1 it would have fired on the second step, so the
    // three steps below go past that point.
    pl::homeMenuScriptSelection(-1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pl::homeMenuCalc(&controllers), pl::HOME_MENU_SELECT_NULL);
    EXPECT_EQ(r.errors, 0u);
}

TEST_F(HomeMenuLibrary, AStepKeepsTheControllersItWasGiven)
{
    open();
    pl::KPADStatus sample;
    sample.classicHeld = 0x4000;
    controllers.wiiCon[1].kpad = &sample;
    controllers.wiiCon[1].pos = {0.5f, -0.5f};
    controllers.wiiCon[1].useDevType = 2;
    pl::homeMenuCalc(&controllers);
    const pl::HomeMenuRecord& r = pl::homeMenuGetRecord();
    // Channel 0 was given no kpad pointer, so its kept sample is marked as not valid.
    EXPECT_FALSE(r.lastSampleValid[0]);
    ASSERT_TRUE(r.lastSampleValid[1]);
    EXPECT_EQ(r.lastSamples[1].classicHeld, 0x4000u);
    EXPECT_EQ(r.lastControllers.wiiCon[1].pos.y, -0.5f);
    EXPECT_EQ(r.lastControllers.wiiCon[1].useDevType, 2u);
}

TEST_F(HomeMenuLibrary, PadReadsCarryThePortsPointerAndClassicState)
{
    // Pointer and classic state are set per port, not per record: both samples read below carry
    // the same values, whichever buttons they hold.
    pl::homeMenuSetPointer(0, 1, 0.25f, -0.75f);
    pl::homeMenuSetClassic(0, 0x8001, 3.0f, -4.0f);
    source.pushRecord(0, pl::ScriptedPadSource::restingRecord(pl::PAD_BUTTON_A));
    source.pushRecord(0, pl::ScriptedPadSource::restingRecord(pl::PAD_BUTTON_B));
    pl::KPADStatus buffer[16];
    ASSERT_EQ(pl::homeMenuPadRead(0, buffer, 16), 2u);
    EXPECT_EQ(buffer[0].remote.held, pl::PAD_BUTTON_B) << "newest first";
    EXPECT_EQ(buffer[1].remote.held, pl::PAD_BUTTON_A);
    for (const pl::KPADStatus& s : {buffer[0], buffer[1]})
    {
        EXPECT_EQ(s.pointerValid, 1);
        EXPECT_EQ(s.pointer.x, 0.25f);
        EXPECT_EQ(s.pointer.y, -0.75f);
        EXPECT_EQ(s.classicHeld, 0x8001u);
        EXPECT_EQ(s.classicStickX, 3.0f);
        EXPECT_EQ(s.classicStickY, -4.0f);
    }

    // Nothing new: nothing delivered, the buffer untouched.
    buffer[0].classicHeld = 7;
    // The first read used up both records. A delivered sample would replace the marker 7 with the
    // port's classic state, 0x8001.
    EXPECT_EQ(pl::homeMenuPadRead(0, buffer, 16), 0u);
    EXPECT_EQ(buffer[0].classicHeld, 7u);
    // Ports outside 0-3, a null buffer and a port without controller read nothing.
    EXPECT_EQ(pl::homeMenuPadRead(4, buffer, 16), 0u);
    EXPECT_EQ(pl::homeMenuPadRead(-1, buffer, 16), 0u);
    EXPECT_EQ(pl::homeMenuPadRead(0, nullptr, 16), 0u);
    EXPECT_EQ(pl::homeMenuPadRead(1, buffer, 16), 0u);
    // A read never writes past the count it is given.
    for (int i = 0; i < 3; ++i)
        source.pushRecord(0, pl::ScriptedPadSource::restingRecord());
    // Three records wait but the read below has room for one; the 9 marks the element just past
    // it.
    buffer[1].classicHeld = 9;
    EXPECT_EQ(pl::homeMenuPadRead(0, buffer, 1), 1u);
    EXPECT_EQ(buffer[1].classicHeld, 9u);
}

TEST_F(HomeMenuLibrary, BlackOutsAreCounted)
{
    // No menu is created in this test: the black-out count works without one.
    pl::homeMenuStartBlackOut();
    pl::homeMenuStartBlackOut();
    EXPECT_EQ(pl::homeMenuGetBlackOutCount(), 2u);
    pl::homeMenuResetBlackOut();
    EXPECT_EQ(pl::homeMenuGetBlackOutCount(), 0u);
}
} // namespace
