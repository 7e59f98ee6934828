// The controller mapping file read for one port of scripted Remotes: which
// Controllers load, how the priority and the attached devices choose one,
// what the preferred mapping lacks, and how actions are read from a
// Controller.
#include <gtest/gtest.h>

#include <sstream>

#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "aControllerSystem_TestPads.h"
#include "engine/InputSystem/kInputControllerWii.h"

namespace
{
using padtest::kRemoteAndNunchuk;
using padtest::kRemoteOnly;
using padtest::mappingFile;

// The fixture starts with port 0 empty, so a test attaches the Remote itself, and can also check
// what happens without one.
struct ControllerMapping : padtest::PadFixture
{
    aControllerMapping mapping{0};

    // A fatal failure in here returns from load() only and the calling test runs on, so tests that
    // index the mappings assert their count first.
    void load(const std::string& text)
    {
        ASSERT_NO_FATAL_FAILURE(disc({{"INPUTMAP.XML", text}}));
        ASSERT_TRUE(mapping.loadControllerMappings(kString("INPUTMAP.XML"), &report));
    }
    // The load report as lines.
    std::vector<std::string> reportLines() const
    {
        // An empty report gives an empty vector, and a newline at the end of the report adds no
        // empty last line, so tests can compare the whole vector.
        std::vector<std::string> lines;
        std::stringstream in(report.c_str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    kString report;
    // -1 stands for no chosen mapping; none of the files loaded here uses it as a priority.
    std::int32_t chosenPriority() const
    {
        const aControllerMapping::kControllerMap* chosen = mapping.getChosenMapping();
        return chosen ? chosen->m_priority : -1;
    }
    // A frame: the Remote sends held, the input system reads it, the mapping
    // ticks.
    void frame(std::uint32_t held)
    {
        // The order matters: the mapping reads the pad's state, so a tick before inputFrame()
        // would see the buttons of the frame before.
        send(0, held);
        inputFrame();
        mapping.tick(1.0f / 60.0f);
    }
};

// The smaller number wins among the mappings whose devices are all attached. With the Nunchuk both
// mappings fit and priority 1 is taken; with the bare Remote only priority 2 fits.
TEST_F(ControllerMapping, TheNunchukDecidesBetweenPriorities)
{
    load(mappingFile({kRemoteOnly, kRemoteAndNunchuk}));
    ASSERT_EQ(mapping.getMappings().getCount(), 2);
    unsigned long missing = 0;

    attach(0, true);
    mapping.selectControllerMapping();
    EXPECT_EQ(chosenPriority(), 1);
    EXPECT_TRUE(mapping.hasValidControllerMapping(missing));
    // A frame with everything up comes first, so that C is then seen going down.
    frame(0);
    frame(pl::PAD_BUTTON_C);
    EXPECT_TRUE(mapping.isInputTriggered("MENU_SELECT")) << "C selects with the Nunchuk";

    // Taking the Nunchuk away does not by itself change the choice in this test: the input system
    // first reads the new device type, then the mapping is told to choose again.
    source.setDeviceType(0, pl::PAD_DEVICE_REMOTE);
    inputFrame();
    mapping.selectControllerMapping();
    EXPECT_EQ(chosenPriority(), 2);
    // No idle frame is needed here, because A was up in the frame before and this is a new press.
    frame(pl::PAD_BUTTON_A);
    EXPECT_TRUE(mapping.isInputActive("MENU_SELECT"));
    EXPECT_EQ(mapping.getInputValue("MENU_SELECT"), 1.0f);
    EXPECT_FALSE(mapping.isInputActive("RUN")) << "an action no mapping defines";
    EXPECT_EQ(mapping.getInputAction("RUN"), nullptr);

    source.detach(0);
    inputFrame();
    mapping.selectControllerMapping();
    EXPECT_EQ(mapping.getChosenMapping(), nullptr);
    EXPECT_FALSE(mapping.isInputActive("MENU_SELECT"));
    EXPECT_FALSE(mapping.hasValidControllerMapping(missing));
    // The preferred mapping is the one with priority 1, though it does not fit. It needs the
    // Remote (0x10) and the Nunchuk (0x20), and with the port empty both are missing: 0x30.
    EXPECT_EQ(missing, 0x30ul) << "what the preferred mapping needs";
}

// Four of the eight elements load, in file order: the two with priority 5, "Never" and "Bar".
// "Keys" and the element that is no Controller are dropped without a word, while the two lacking a
// priority are each reported with their line.
TEST_F(ControllerMapping, WhichControllersLoadAndWhichIsChosen)
{
    load(mappingFile({
        R"(<Controller name="Keys" priority="0" devices="Keyboard"><A name="X" input="Key_A"/></Controller>)",
        R"(<Controller name="No priority" devices="WiiRemote"><A name="X" input="WiiRemote_A"/></Controller>)",
        R"(<Controller name="Empty priority" priority="" devices="WiiRemote"/>)",
        R"(<Controller name="First of two" priority="5" devices="WiiRemote"/>)",
        R"(<Controller name="Second of two" priority="5" devices="WiiRemote"/>)",
        R"(<Controller name="Never" priority="2147483647"/>)",
        R"(<Controller name="Bar" priority="7" devices="WiiRemote|WiiNunchuk"/>)",
        R"(<Other priority="0"/>)",
    }));
    const ktArray<aControllerMapping::kControllerMap*>& maps = mapping.getMappings();
    ASSERT_EQ(maps.getCount(), 4) << "keyboard and priority-less Controllers are left out";
    EXPECT_EQ(maps[0]->m_priority, 5);
    EXPECT_EQ(maps[2]->m_priority, 2147483647);
    EXPECT_EQ(maps[3]->m_devices, 0u) << "\"WiiRemote|WiiNunchuk\" is one word that names no device";
    EXPECT_EQ(reportLines(), (std::vector<std::string>{
                                 "INPUTMAP.XML:5: Controller \"No priority\" has no priority; left out",
                                 "INPUTMAP.XML:6: Controller \"Empty priority\" has no priority; left out"}))
        << "Controllers for devices the platform does not serve are no fault of the file";

    // "Never" names no device either, but its priority is the largest 32-bit integer, which is not
    // eligible, so "Bar" with 7 is left.
    mapping.selectControllerMapping();
    EXPECT_EQ(mapping.getChosenMapping(), maps[3]) << "without a pad only the device-free mapping fits";
    // Now three mappings fit, with priorities 5, 5 and 7. The second 5 does not replace the first,
    // so the order in the file settles a tie.
    attach(0, false);
    mapping.selectControllerMapping();
    EXPECT_EQ(mapping.getChosenMapping(), maps[0]) << "the earlier of equal priorities";
}

// The only mapping needs no device and would fit an empty port, so its priority alone keeps it
// from being chosen.
TEST_F(ControllerMapping, TheLargestPriorityIsNeverChosen)
{
    load(mappingFile({R"(<Controller priority="2147483647"><A name="X" input="NoInput"/></Controller>)"}));
    mapping.selectControllerMapping();
    // Starts at a value other than 0 to show that the call writes its result even when there is
    // nothing to report.
    unsigned long missing = 7;
    EXPECT_FALSE(mapping.hasValidControllerMapping(missing));
    EXPECT_EQ(missing, 0ul);
}

// Each known word sets one bit and a repeated word sets it again: Keyboard, Mouse, 360Controller
// and PS2Controller give 1 + 2 + 4 + 8 = 0xF. White space separates words, case counts, and an
// unknown word is passed over without ending the list.
TEST_F(ControllerMapping, DeviceWords)
{
    const struct
    {
        const char* devices;
        unsigned long flags;
    } cases[] = {
        {"WiiRemote", 0x10},
        {"  WiiNunchuk\tWiiRemote\n", 0x30},
        {"WiiRemote WiiRemote", 0x10},
        {"wiiremote", 0},
        {"Keyboard Mouse 360Controller PS2Controller", 0xF},
        {"WiiRemote, WiiNunchuk", 0x10}, // the comma ends the list
        {"Gamepad WiiNunchuk", 0x20},
        {"WiiRemote|WiiNunchuk", 0},
        {"", 0},
    };
    for (const auto& c : cases)
    {
        kXmlElement element("Controller");
        element.SetAttribute("devices", c.devices);
        EXPECT_EQ(aControllerMapping::getInputDevicesFlags(&element), c.flags) << c.devices;
    }
    // An element without the attribute gives the same result as one with an empty list.
    kXmlElement bare("Controller");
    EXPECT_EQ(aControllerMapping::getInputDevicesFlags(&bare), 0ul);
}

// Of the first Controller's actions only JUMP and THROW stay. PUNCH reads a Nunchuk that the
// Controller does not declare, and KICK has a GT without a number. The empty name and the missing
// input are dropped without a report. THROW loads because the element's own name is not checked.
TEST_F(ControllerMapping, ActionsOfAController)
{
    load(mappingFile({R"(<Controller name="Remote" priority="1" devices="WiiRemote">
  <Action name="JUMP" input="WiiRemote_A"/>
  <Action name="JUMP" input="WiiRemote_B"/>
  <Action name="PUNCH" input="WiiNunchuk_C"/>
  <Action name="KICK" input="WiiRemote_1 GT"/>
  <Action name="" input="WiiRemote_2"/>
  <Action name="NOINPUT"/>
  <!-- a comment between actions -->
  <Whatever name="THROW" input="WiiRemote_2"/>
</Controller>)",
                      R"(<Controller name="Commented" priority="3" devices="WiiRemote">
  <!-- a comment first: this Controller has no actions -->
  <Action name="JUMP" input="WiiRemote_A"/>
</Controller>)"}));
    ASSERT_EQ(mapping.getMappings().getCount(), 2);
    const std::vector<std::string> lines = reportLines();
    ASSERT_EQ(lines.size(), 3u) << report.c_str();
    EXPECT_EQ(lines[0], "INPUTMAP.XML:6: action \"JUMP\" is defined again; the first definition stays");
    // rfind() with position 0 can match only at the start, so this checks the beginning of the
    // line and leaves the rest of the wording open.
    EXPECT_EQ(lines[1].rfind("INPUTMAP.XML:7: action \"PUNCH\" has an input ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("\"WiiNunchuk_C\""), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("INPUTMAP.XML:8: action \"KICK\" has an input ", 0), 0u) << lines[2];
    const auto& actions = mapping.getMappings()[0]->m_actions;
    EXPECT_EQ(actions.getCount(), 2u);
    EXPECT_TRUE(actions.exists("JUMP"));
    EXPECT_TRUE(actions.exists("THROW"));
    // Unlike the comment between two actions above, a comment as the first child leaves the whole
    // Controller without actions.
    EXPECT_TRUE(mapping.getMappings()[1]->m_actions.isEmpty());

    attach(0, false);
    // Both Controllers fit a bare Remote; priority 1 beats 3, so the one with the actions is
    // chosen.
    mapping.selectControllerMapping();
    frame(0);
    frame(pl::PAD_BUTTON_B);
    EXPECT_FALSE(mapping.isInputTriggered("JUMP")) << "the first definition of JUMP stays";
    frame(pl::PAD_BUTTON_A);
    EXPECT_TRUE(mapping.isInputTriggered("JUMP"));
    frame(0);
    EXPECT_TRUE(mapping.isInputReleased("JUMP"));
}

TEST_F(ControllerMapping, ANewChoiceStartsFromANewPress)
{
    load(mappingFile({kRemoteOnly, kRemoteAndNunchuk}));
    attach(0, false);
    mapping.selectControllerMapping();
    frame(0);
    frame(pl::PAD_BUTTON_A);
    EXPECT_TRUE(mapping.isInputActive("MENU_SELECT"));
    // Choosing again picks the same mapping but puts its actions back to their default state, so
    // the A still held no longer counts until it has been let go.
    mapping.selectControllerMapping();
    frame(pl::PAD_BUTTON_A);
    EXPECT_FALSE(mapping.isInputActive("MENU_SELECT")) << "held across the choice";
    frame(0);
    frame(pl::PAD_BUTTON_A);
    EXPECT_TRUE(mapping.isInputTriggered("MENU_SELECT"));

    // reset() has the same effect on a held button without making a new choice.
    mapping.reset();
    frame(pl::PAD_BUTTON_A);
    EXPECT_FALSE(mapping.isInputActive("MENU_SELECT")) << "held through a reset";
}

TEST_F(ControllerMapping, ADeviceFreeMappingIsNotTickedWithoutAPad)
{
    load(mappingFile(
        {R"(<Controller priority="1"><A name="TILT" input="WiiRemote_Orientation_X"/></Controller>)"}));
    mapping.selectControllerMapping();
    ASSERT_NE(mapping.getChosenMapping(), nullptr);
    // Called directly, not through frame(): a mapping is chosen while the port has no pad, so
    // tick() has nothing to read from.
    mapping.tick(0.1f);
    EXPECT_FALSE(mapping.isInputActive("TILT")) << "its default state";
}

TEST_F(ControllerMapping, FilesThatDoNotLoad)
{
    // The first file leaves its Controller element unclosed, so it does not parse. The second is
    // well formed but has no Controllers, which counts as loaded with zero mappings.
    ASSERT_NO_FATAL_FAILURE(
        disc({{"BROKEN.XML", "<Base>\n<Mappings>\n<Controller priority=\"1\">\n</Base>\n"},
              {"OTHER.XML", "<Other><Mappings/></Other>"}}));
    kString message;
    EXPECT_FALSE(mapping.loadControllerMappings(kString("BROKEN.XML"), &message));
    EXPECT_NE(std::string(message.c_str()).find("BROKEN.XML:"), std::string::npos) << message.c_str();
    EXPECT_EQ(mapping.getMappings().getCount(), 0);
    // Emptied so that the exact comparison below sees the second message alone.
    message.release();
    EXPECT_FALSE(mapping.loadControllerMappings(kString("MISSING.XML"), &message));
    EXPECT_STREQ(message.c_str(), "MISSING.XML: cannot be read");
    EXPECT_TRUE(mapping.loadControllerMappings(kString("OTHER.XML")));
    EXPECT_EQ(mapping.getMappings().getCount(), 0);
    mapping.selectControllerMapping();
    unsigned long missing = 9;
    EXPECT_FALSE(mapping.hasValidControllerMapping(missing));
    EXPECT_EQ(missing, 0ul);
}

// Loading makes the choice at once if the port has a pad, so neither controller calls for a
// selection here.
TEST_F(ControllerMapping, LocalControllerChoosesWhenItsPadIsThere)
{
    ASSERT_NO_FATAL_FAILURE(disc({{"INPUTMAP.XML", mappingFile({kRemoteOnly, kRemoteAndNunchuk})}}));
    attach(1, true);
    aLocalController present(1), absent(2);
    ASSERT_TRUE(present.loadControllerMappings(kString("INPUTMAP.XML")));
    ASSERT_TRUE(absent.loadControllerMappings(kString("INPUTMAP.XML")));
    unsigned long missing = 0;
    EXPECT_TRUE(present.hasValidControllerMapping(missing));
    EXPECT_FALSE(absent.hasValidControllerMapping(missing)) << "chooses nothing until its Remote connects";
    // Compare the 0x30 of the first test: there a selection had been made on an empty port and so
    // a preferred mapping was known; here none has run.
    EXPECT_EQ(missing, 0ul) << "nothing chosen yet, nothing reported missing";
    EXPECT_EQ(absent.getMapping().getMappings().getCount(), 2) << "but has loaded the file";

    EXPECT_FALSE(absent.isPrimaryController());
    EXPECT_TRUE(aLocalController(0).isPrimaryController());
    EXPECT_FALSE(present.isRemoteController());
    // 0 is a valid answer and -1 the refusal, so a caller must not test the result for zero.
    EXPECT_EQ(present.getThunk("aiController"), 0);
    EXPECT_EQ(present.getThunk("aiPlayer"), -1);

    absent.rumble(1.0f, 1.0f);
    absent.enableRumble();
    EXPECT_TRUE(source.getMotorCommands(2).empty()) << "no pad, no rumble";
    present.rumble(2.0f, 1.0f);
    inputFrame();
    EXPECT_TRUE(source.isMotorOn(1));
    // isRumbleEnabled() is asked of the Wii pad class, hence the cast; it holds because the pad on
    // port 1 is a Wii Remote.
    auto* pad = static_cast<kInputControllerWii*>(input->getController(1));
    present.disableRumble();
    EXPECT_FALSE(pad->isRumbleEnabled());
    present.enableRumble();
    EXPECT_TRUE(pad->isRumbleEnabled());
}
} // namespace
