// The controller system over four scripted ports: queries on every pad,
// players' controllers, the connection check and its texts, the new choice
// on connect and disconnect notices, and a mapping file that does not load.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/ControllerSystem/aControllerSystem.h"
#include "aControllerSystem_TestPads.h"

namespace
{
using padtest::kRemoteAndNunchuk;
using padtest::kRemoteOnly;
using padtest::mappingFile;

// Drives the controller system frame by frame from pads whose buttons, devices and batteries the
// tests script. Each test writes a mapping file to a test disc through start(), which creates the
// system and loads the file into its ports; only then may system() be used. A change to a pad
// takes effect with the next frame(), where the input system reads the pads and the controller
// system then acts on the result. Queries follow the frame, and their out parameters are preset to
// odd values to show whether they were written.
struct ControllerSystem : padtest::PadFixture
{
    void TearDown() override
    {
        // The system goes first, while the input side that the base fixture set up is still there.
        aControllerSystem::destroy();
        PadFixture::TearDown();
    }
    // The system as the game makes it, over a disc holding the mapping file.
    void start(const std::string& inputMap)
    {
        // A fatal failure inside a helper only leaves that helper; this wrapper makes start() stop
        // as well instead of creating a system over a broken disc.
        ASSERT_NO_FATAL_FAILURE(disc({{"INPUTMAP.XML", inputMap}}));
        ASSERT_TRUE(aControllerSystem::create("aControllerSystem", *kMemorySystem::get().getDefaultHeap()));
        system().initialize("INPUTMAP.XML");
    }
    static aControllerSystem& system() { return *aControllerSystem::get(); }
    // The heartbeat's order: the input system, then the controller system.
    void frame()
    {
        // The other way round, the tick would still see the pads and the notices of the frame
        // before.
        inputFrame();
        system().tick(1.0f / 60.0f);
    }
    std::int32_t chosenPriority(std::int32_t port) const
    {
        // A port with no chosen mapping gives -1, which differs from the priorities used in these
        // files, so one number covers both outcomes.
        const auto* chosen = system().getLocalController(port)->getMapping().getChosenMapping();
        return chosen ? chosen->m_priority : -1;
    }
};

// Copies into a standard vector so that whole lists can be compared, and printed when they differ.
std::vector<std::int32_t> list(const ktArray<std::int32_t>& a)
{
    return std::vector<std::int32_t>(a.begin(), a.end());
}

TEST_F(ControllerSystem, EveryPadIsAskedAndTheLowestPortReported)
{
    // Attached in descending order, so that the port reported below cannot simply be the first one
    // attached.
    attach(2, false);
    attach(1, false);
    ASSERT_NO_FATAL_FAILURE(start(mappingFile({kRemoteOnly, kRemoteAndNunchuk})));
    // All four ports have a controller object although only two pads are attached; port 4 is past
    // the end.
    for (std::int32_t port = 0; port < 4; ++port)
        ASSERT_NE(system().getLocalController(port), nullptr) << port;
    EXPECT_EQ(system().getLocalController(4), nullptr);

    // A frame with nothing held comes first, so that the press in the next one counts as a new
    // press on both pads.
    send(1, 0);
    send(2, 0);
    frame();
    send(1, pl::PAD_BUTTON_A);
    send(2, pl::PAD_BUTTON_A);
    frame();
    std::int32_t port = -7;
    EXPECT_TRUE(system().isInputTriggered("MENU_SELECT", port));
    EXPECT_EQ(port, 1) << "no controller is active: every pad counts";
    EXPECT_TRUE(system().isInputTriggered("MENU_SELECT"));
    EXPECT_TRUE(system().isInputActive("MENU_SELECT"));
    // When no pad answers, the port must be left as it was, hence the preset -7.
    port = -7;
    EXPECT_FALSE(system().isInputTriggered("MENU_DESELECT", port)) << "an action no mapping defines";
    EXPECT_FALSE(system().isInputActive("MENU_DESELECT"));
    EXPECT_EQ(port, -7);

    // Port 1 lets go and port 2 keeps holding. A held button is active but no longer triggered,
    // which separates the two queries.
    send(1, 0);
    send(2, pl::PAD_BUTTON_A);
    frame();
    EXPECT_FALSE(system().isInputTriggered("MENU_SELECT"));
    EXPECT_TRUE(system().isInputActive("MENU_SELECT")) << "held on port 2";
}

TEST_F(ControllerSystem, PlayersAndTheirControllers)
{
    ASSERT_NO_FATAL_FAILURE(start(mappingFile({kRemoteOnly})));
    aControllerSystem& s = system();
    EXPECT_EQ(s.getActiveControllerPort(0), -1) << "asked before anyone has joined";
    ktArray<std::int32_t> out;
    // The leftover 99 shows that the list is emptied first and not added to.
    out.add(99);
    s.getLocalActiveControllerPorts(out);
    EXPECT_TRUE(out.isEmpty());

    // Five calls leave two players: the second call for port 2 is a duplicate, and 4 and -1 are
    // not ports. Port 2 joined first and so is player 0; port 0 is player 1.
    s.activateController(2);
    s.activateController(0);
    s.activateController(2);
    s.activateController(4);
    s.activateController(-1);
    ASSERT_EQ(s.getActiveControllerCount(), 2);
    EXPECT_EQ(s.getActiveController(0), s.getLocalController(2)) << "the first position is kept";
    EXPECT_EQ(s.getActiveController(1), s.getLocalController(0));
    EXPECT_EQ(s.getActiveController(-1), nullptr);
    EXPECT_EQ(s.getActiveController(2), nullptr);
    EXPECT_EQ(s.getActiveControllerPort(0), 2);
    EXPECT_EQ(s.getActiveControllerPort(1), 0);
    EXPECT_EQ(s.getActiveControllerPort(2), -1);
    EXPECT_TRUE(s.isActiveControllerLocal(1));
    EXPECT_FALSE(s.isActiveControllerLocal(2));
    s.getLocalActiveControllerPorts(out);
    EXPECT_EQ(list(out), (std::vector<std::int32_t>{2, 0}));
    // Ids are positions in the list of active controllers, 0 and 1, while the ports behind them
    // are 2 and 0.
    s.getLocalActiveControllerIds(out);
    EXPECT_EQ(list(out), (std::vector<std::int32_t>{0, 1}));
    EXPECT_TRUE(s.getActiveController(1)->isPrimaryController()) << "port 0, whatever the order of joining";
    EXPECT_FALSE(s.getActiveController(0)->isPrimaryController());

    s.deactivateControllers();
    EXPECT_EQ(s.getActiveControllerCount(), 0);
    EXPECT_EQ(s.getActiveController(0), nullptr);
}

TEST_F(ControllerSystem, LowBatteryOnceThenTheMissingNunchuk)
{
    source.setBattery(1, 1); // 0.25, below the threshold
    source.setBattery(3, 1);
    attach(1, false);
    attach(3, true);
    inputFrame();
    inputFrame();
    ASSERT_NO_FATAL_FAILURE(start(mappingFile({kRemoteAndNunchuk})));
    aControllerSystem& s = system();
    kToken message("untouched");
    std::int32_t port = -7;
    // With no active controller the check succeeds and writes neither the text nor the port,
    // although port 1 has both a low battery and no Nunchuk.
    EXPECT_TRUE(s.areAllLocalActiveControllersConnectedProperly(message, port))
        << "no player, nothing to check";
    EXPECT_EQ(message, "untouched");
    EXPECT_EQ(port, -7);

    s.activateController(1);
    // Port 1 has two problems at once and the battery is reported first.
    EXPECT_FALSE(s.areAllLocalActiveControllersConnectedProperly(message, port));
    EXPECT_EQ(message, "The battery charge is running low.");
    EXPECT_EQ(port, 1);
    // The battery text is given once only, so the missing Nunchuk comes up from the second check
    // on. That one is repeated for as long as it lasts. The text counts players from 1, so port 1
    // reads as P2.
    for (int check = 0; check < 2; ++check)
    {
        message = "untouched";
        port = -7;
        EXPECT_FALSE(s.areAllLocalActiveControllersConnectedProperly(message, port));
        EXPECT_EQ(message, "Connect Nunchuk to the (P2) W;; Remote.");
        EXPECT_EQ(port, 1);
    }

    // The Nunchuk arrives: the notice makes port 1 choose again.
    source.setDeviceType(1, pl::PAD_DEVICE_REMOTE_NUNCHUK);
    // The device change is seen only after a frame; without it the check would still use the old
    // choice.
    frame();
    message = "untouched";
    EXPECT_TRUE(s.areAllLocalActiveControllersConnectedProperly(message, port));
    // Port 3 has its Nunchuk, so its low battery is the only thing left that could fail. The
    // report made for port 1 has used up the warning for the whole system, not just for that port.
    s.activateController(3);
    EXPECT_TRUE(s.areAllLocalActiveControllersConnectedProperly(message, port))
        << "port 3's low battery comes after the one already reported";
    EXPECT_EQ(message, "untouched");
}

TEST_F(ControllerSystem, MissingDeviceTexts)
{
    attach(0, true);
    attach(2, false);
    ASSERT_NO_FATAL_FAILURE(start(mappingFile({kRemoteAndNunchuk})));
    source.detach(0); // the notice has port 0 choose again, with nothing attached
    // Needed before the check, so that the detach is noticed and port 0 is left without a mapping.
    frame();
    const struct
    {
        std::int32_t port;
        const char* text;
    } cases[] = {
        {0, "Communications with the W;; Remote have been interrupted."}, // both devices missing
        {2, "Connect Nunchuk to the (P3) W;; Remote."},
    };
    for (const auto& c : cases)
    {
        // Emptying the list first makes the case's port the only one checked; otherwise port 0
        // would still be active in the second case.
        system().deactivateControllers();
        system().activateController(c.port);
        kToken message;
        std::int32_t port = -7;
        EXPECT_FALSE(system().areAllLocalActiveControllersConnectedProperly(message, port));
        EXPECT_EQ(message, c.text);
        EXPECT_EQ(port, c.port);
    }
}

TEST_F(ControllerSystem, EveryNoticeChoosesAgain)
{
    // Started with no pad attached, so each later choice can come only from a notice. The numbers
    // below are the priorities of the two mappings: 2 for the Remote alone, 1 with the Nunchuk,
    // and -1 for none.
    ASSERT_NO_FATAL_FAILURE(start(mappingFile({kRemoteOnly, kRemoteAndNunchuk})));
    EXPECT_EQ(chosenPriority(0), -1);
    source.attach(0, pl::PAD_DEVICE_REMOTE);
    frame();
    EXPECT_EQ(chosenPriority(0), 2);
    source.setDeviceType(0, pl::PAD_DEVICE_REMOTE_NUNCHUK);
    frame();
    EXPECT_EQ(chosenPriority(0), 1);
    source.setDeviceType(0, pl::PAD_DEVICE_REMOTE);
    frame();
    EXPECT_EQ(chosenPriority(0), 2);
    source.detach(0);
    frame();
    EXPECT_EQ(chosenPriority(0), -1);
    EXPECT_EQ(chosenPriority(1), -1) << "other ports are left alone";
}

TEST_F(ControllerSystem, AMalformedFileLeavesThePortsWithoutMappings)
{
    attach(0, true);
    testing::internal::CaptureStderr();
    // The Controller element is never closed, so the file as a whole does not parse.
    ASSERT_NO_FATAL_FAILURE(start("<Base>\n<Mappings>\n<Controller priority=\"1\">\n</Mappings>\n</Base>\n"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("INPUTMAP.XML:"), std::string::npos) << log;
    // Searches again from just past the first hit. Finding nothing proves that the file is named
    // once, although four ports wanted its mappings.
    EXPECT_EQ(log.find("INPUTMAP.XML", log.find("INPUTMAP.XML") + 1), std::string::npos)
        << "said once: " << log;
    aControllerSystem& s = system();
    // The name is kept even though the load failed.
    EXPECT_EQ(s.getMappingFile(), "INPUTMAP.XML");
    for (std::int32_t port = 0; port < 4; ++port)
        EXPECT_EQ(s.getLocalController(port)->getMapping().getMappings().getCount(), 0) << port;
    // A frame must still run with a pad attached and no mapping to choose.
    frame();
    EXPECT_FALSE(s.isInputActive("MENU_SELECT"));
    s.activateController(0);
    kToken message("untouched");
    std::int32_t port = -7;
    // With no mapping there is no device to name: the check fails, and the text is cleared rather
    // than left at "untouched".
    EXPECT_FALSE(s.areAllLocalActiveControllersConnectedProperly(message, port));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(port, 0);
}

TEST_F(ControllerSystem, WhatIsLeftOutIsReportedOnce)
{
    testing::internal::CaptureStderr();
    ASSERT_NO_FATAL_FAILURE(start(mappingFile({kRemoteOnly, R"(<Controller priority="3">
  <Action name="A" input="WiiRemote_A"/>
  <Action name="B" input="WiiRemote_A GT"/>
</Controller>)"})));
    // The exact text also fixes the count: each bad action appears once, with its own line in the
    // file, however many ports take the mappings.
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Controller mappings, left out:\n"
        "INPUTMAP.XML:8: action \"A\" has an input that names no input of the Controller's devices or does "
        "not parse: \"WiiRemote_A\"\n"
        "INPUTMAP.XML:9: action \"B\" has an input that names no input of the Controller's devices or does "
        "not parse: \"WiiRemote_A GT\"\n");
    // The second Controller lost both its actions and is still counted as a mapping; only the
    // actions are left out.
    EXPECT_EQ(system().getLocalController(3)->getMapping().getMappings().getCount(), 2) << "every port loads";
}

// The demo disc's own mapping file.
std::string demoInputMap()
{
    // Without the variable, or when the file cannot be opened, the result is an empty string. The
    // callers assert that it is not empty, so a machine without the disc data fails these tests
    // and does not skip them.
    const char* data = std::getenv("QUORVEL_DATA");
    if (!data)
        return "";
    std::ifstream in(std::string(data) + "/main/INPUTMAP.XML");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ControllerSystem, TheDemoDiscMapsWhatTheGameAsksFor)
{
    const std::string text = demoInputMap();
    ASSERT_FALSE(text.empty());
    // Port 0 gets the Nunchuk and port 1 the Remote alone, so one run covers both of the disc's
    // mappings.
    attach(0, true);
    attach(1, false);
    testing::internal::CaptureStderr();
    ASSERT_NO_FATAL_FAILURE(start(text));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every Controller and action loads";
    // Both ports must have chosen something before they are compared: -1 on one side would also
    // count as different.
    ASSERT_GE(chosenPriority(0), 0);
    ASSERT_GE(chosenPriority(1), 0);
    EXPECT_NE(chosenPriority(0), chosenPriority(1)) << "a mapping with the Nunchuk and one without";
    // The names menus, play states and the hero controller read.
    for (const char* name : {"MENU_SELECT",
                             "MENU_DESELECT",
                             "MENU_OTHER",
                             "START",
                             "INGAME_MENU",
                             "MENU_UP_DPAD",
                             "MENU_DOWN_DPAD",
                             "MENU_LEFT_DPAD",
                             "MENU_RIGHT_DPAD",
                             "MENU_UP_STICK",
                             "MENU_DOWN_STICK",
                             "MENU_LEFT_STICK",
                             "MENU_RIGHT_STICK",
                             "SWAP_CHARACTER",
                             "TOGGLE_LEVEL_DEBUG_MENU_BUTTON",
                             "PLAYER_MOVEMENT_HORIZONTAL_AXIS",
                             "PLAYER_MOVEMENT_VERTICAL_AXIS",
                             "PLAYER_MOVEMENT_DPAD_UP",
                             "PLAYER_MOVEMENT_DPAD_DOWN",
                             "PLAYER_MOVEMENT_DPAD_LEFT",
                             "PLAYER_MOVEMENT_DPAD_RIGHT",
                             "JUMP",
                             "FRONT_ATTACK",
                             "AREA_ATTACK",
                             "UP_ATTACK",
                             "UP_ATTACK_DOWN_SLAM",
                             "RANGED_ATTACK",
                             "TOGGLE_STRAFING"})
        for (std::int32_t port : {0, 1})
            EXPECT_NE(system().getLocalController(port)->getMapping().getInputAction(name), nullptr)
                << name << " on port " << port;
}
// With the Nunchuk the stick moves the hero, so the D-pad is free for the
// follow camera: right and left orbit (+1, -1 on the horizontal axis), up
// and down zoom (+1, -1 on the vertical one). On the Remote alone the D-pad
// is the hero's only way to move and the camera has no control.
TEST_F(ControllerSystem, TheDemoDiscGivesTheDpadToTheCameraOnlyWithTheNunchuk)
{
    const std::string text = demoInputMap();
    ASSERT_FALSE(text.empty());
    attach(0, true);
    attach(1, false);
    ASSERT_NO_FATAL_FAILURE(start(text));
    const kToken cameraX("CAMERA_MOVEMENT_HORIZONTAL_AXIS"), cameraY("CAMERA_MOVEMENT_VERTICAL_AXIS");
    struct Case
    {
        std::uint32_t held;
        float x, y;
        const char* heroAction; // what the Remote alone does with it
    };
    // The last case holds two directions at once to show that the axes are independent: left gives
    // -1 on x while up gives +1 on y. For the Remote only the up action is checked there.
    const Case cases[] = {
        {pl::PAD_BUTTON_RIGHT, 1.0f, 0.0f, "PLAYER_MOVEMENT_DPAD_RIGHT"},
        {pl::PAD_BUTTON_LEFT, -1.0f, 0.0f, "PLAYER_MOVEMENT_DPAD_LEFT"},
        {pl::PAD_BUTTON_UP, 0.0f, 1.0f, "PLAYER_MOVEMENT_DPAD_UP"},
        {pl::PAD_BUTTON_DOWN, 0.0f, -1.0f, "PLAYER_MOVEMENT_DPAD_DOWN"},
        {pl::PAD_BUTTON_UP | pl::PAD_BUTTON_LEFT, -1.0f, 1.0f, "PLAYER_MOVEMENT_DPAD_UP"},
    };
    for (const Case& c : cases)
    {
        // Each case begins with a frame in which nothing is held, so no button carries over from
        // the case before. Both pads get the same buttons, which leaves the mapping as the only
        // difference between them.
        for (std::uint32_t held : {0u, c.held})
        {
            send(0, held);
            send(1, held);
            frame();
        }
        const aControllerMapping& nunchuk = system().getLocalController(0)->getMapping();
        const aControllerMapping& remote = system().getLocalController(1)->getMapping();
        const std::string where = "buttons " + std::to_string(c.held);
        EXPECT_FLOAT_EQ(nunchuk.getInputValue(cameraX), c.x) << where;
        EXPECT_FLOAT_EQ(nunchuk.getInputValue(cameraY), c.y) << where;
        // The other half of the rule: on the Nunchuk mapping the D-pad must not move the hero
        // while it turns the camera.
        EXPECT_FLOAT_EQ(nunchuk.getInputValue(kToken(c.heroAction)), 0.0f) << where << ": not the hero's too";
        EXPECT_FLOAT_EQ(remote.getInputValue(kToken(c.heroAction)), 1.0f) << where;
        EXPECT_FLOAT_EQ(remote.getInputValue(cameraX), 0.0f) << where;
        EXPECT_FLOAT_EQ(remote.getInputValue(cameraY), 0.0f) << where;
    }
    // Only port 0 is released, since only its camera axis is read afterwards; the value must fall
    // back to 0 and not stay at the last case's -1.
    send(0, 0);
    frame();
    EXPECT_FLOAT_EQ(system().getLocalController(0)->getMapping().getInputValue(cameraX), 0.0f) << "let go";
}
} // namespace
