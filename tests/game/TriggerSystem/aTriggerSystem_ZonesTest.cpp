// Dialog, jump and level-complete zones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/GuiSystem/kGuiSystem.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/TriggerSystem/aTriggerSystem_DialogZone.h"
#include "game/TriggerSystem/aTriggerSystem_JumpZone.h"
#include "game/TriggerSystem/aTriggerSystem_LevelCompleteZone.h"
#include "tests/game/TriggerSystem/aTriggerSystem_ZoneFixture.h"

namespace
{
using tLog = std::vector<std::string>;

// Lines spoken by the heroes' type and one by the strangers'.
const char* const DIALOG = R"(<D>
  <Voice Priority="0.5">
    <A><L Line="1" Character="tToucher"/></A>
    <B><L Line="2" Character="tToucher"/></B>
    <C><L Line="3" Character="tStranger"/></C>
  </Voice>
</D>)";

// Adds the GUI and dialog systems to the zone level and loads DIALOG into them. Element A inside
// Voice becomes the group VOICE_A, the name that zones and checks use.
class DialogZoneTest : public zonetest::ZoneFixture
{
protected:
    void SetUp() override
    {
        ZoneFixture::SetUp();
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), heap));
        ASSERT_TRUE(aDialogSystem::create(kString("aDialogSystem"), heap));
        kXmlDocument document;
        document.LoadMemory(std::strlen(DIALOG), DIALOG);
        ASSERT_TRUE(document.RootElement());
        ASSERT_TRUE(dialog().readDialog(*document.RootElement()));
        dialog().tick(0.1f);
    }
    void TearDown() override
    {
        // Zones go while the dialog system still exists; then the two systems go in the reverse of
        // the order they were created in.
        ZoneFixture::TearDown();
        aDialogSystem::destroy();
        kGuiSystem::destroy();
    }
    static aDialogSystem& dialog() { return *aDialogSystem::get(); }
    void dialogZone(const char* name, std::int32_t id, const char* lines)
    {
        // Has to run before initialise(), when the zone is made from its record.
        setValue(zone("DialogZone", name, id), "dialogLine", kToken(lines));
    }
    // The groups queued, by name.
    std::vector<std::string> queued()
    {
        std::vector<std::string> out;
        // The queue holds groups, not names, so each entry is compared with every named group. The
        // result keeps the queue's order.
        for (std::int32_t i = 0; i < dialog().getQueueCount(); ++i)
            for (std::int32_t g = 0; g < dialog().getGroupCount(); ++g)
                if (dialog().getGroup(dialog().getGroupName(g)) == dialog().getQueued(i))
                    out.push_back(dialog().getGroupName(g).str());
        return out;
    }
};

TEST_F(DialogZoneTest, TheLineTextIsSplitAtSemicolonsWithoutRepeats)
{
    // An empty piece counts as a line, but only once: ";" leaves a single "", and the semicolon at
    // the end of the third text adds nothing new.
    const struct
    {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {{"VOICE_A", {"VOICE_A"}},
                 {"VOICE_A;VOICE_B;VOICE_A", {"VOICE_A", "VOICE_B"}},
                 {"VOICE_A;;VOICE_B;", {"VOICE_A", "", "VOICE_B"}},
                 {";", {""}}};
    std::int32_t id = 10;
    for (const auto& c : cases)
    {
        dialogZone(("Z" + std::to_string(id)).c_str(), id, c.text);
        ++id;
    }
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    // Counts through the same ids again to find the zones Z10 to Z13 made above.
    id = 10;
    for (const auto& c : cases)
    {
        const auto& zone = *placed<aDialogZone>(("Z" + std::to_string(id++)).c_str());
        std::vector<std::string> got;
        for (const kToken& line : zone.getLines())
            got.push_back(line.str());
        EXPECT_EQ(got, c.lines) << c.text;
        EXPECT_EQ(zone.getCurrentLine(), 0);
    }
}

TEST_F(DialogZoneTest, OnlyTheSpeakerStartsTheLinesWhichThenPlayInOrder)
{
    // The repeated VOICE_A is dropped, so the zone holds two lines and the second stop is the
    // last.
    dialogZone("Z", 10, "VOICE_A;VOICE_B;VOICE_A");
    addRecord("Stranger", "S", 1);
    addRecord("Hero", "A", 2);
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    auto& z = *placed<aDialogZone>("Z");
    touch(z, *toucher("S"));
    tickNear();
    // VOICE_A is spoken by tToucher, so the touch of a tStranger starts nothing.
    EXPECT_EQ(queued(), tLog());
    touch(z, *toucher("S"));
    touch(z, *toucher("A"));
    tickNear();
    EXPECT_EQ(queued(), tLog({"VOICE_A"}));
    // The line stops: the next one is asked for, whoever is inside.
    z.onDialogStopped();
    // The callback is called by hand and takes nothing off the queue, so VOICE_A is still listed
    // before VOICE_B.
    EXPECT_EQ(queued(), tLog({"VOICE_A", "VOICE_B"}));
    EXPECT_TRUE(z.isEnabled());
    // The last one stops: the zone switches itself off for good.
    z.onDialogStopped();
    EXPECT_FALSE(z.isEnabled());
    // One past the last index, 1: both lines have been played.
    EXPECT_EQ(z.getCurrentLine(), 2);
    // The message is accepted, yet the speaker's next touch queues nothing more.
    EXPECT_TRUE(z.processMessage(kToken("enable"), kMessageVariantArray()));
    touch(z, *toucher("A"));
    tickNear();
    EXPECT_EQ(queued(), tLog({"VOICE_A", "VOICE_B"}));
}

TEST_F(DialogZoneTest, AnIgnoredLineSwitchesTheZoneOff)
{
    dialogZone("Z", 10, "VOICE_A;VOICE_B");
    dialogZone("Y", 11, "NO_SUCH_LINE");
    addRecord("Hero", "A", 2);
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    auto& z = *placed<aDialogZone>("Z");
    auto& y = *placed<aDialogZone>("Y");
    // A line the dialog system does not hold has no speaker.
    touch(y, *toucher("A"));
    tickNear();
    EXPECT_EQ(queued(), tLog());
    touch(z, *toucher("A"));
    tickNear();
    // Unlike a stop, an ignored line does not move the zone on: the index stays at 0 although a
    // second line follows.
    z.onDialogIgnored();
    EXPECT_FALSE(z.isEnabled());
    EXPECT_EQ(z.getCurrentLine(), 0);
}

class JumpZoneTest : public zonetest::ZoneFixture
{
};

TEST_F(JumpZoneTest, AnObjectStandingInsideIsLaunchedEveryHalfSecond)
{
    setValue(zone("JumpZone", "J", 10), "jumpScaling", 2.5f);
    addRecord("Hero", "A", 1);
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    auto& j = *placed<aJumpZone>("J");
    std::vector<int> launches;
    for (int t = 1; t <= 70; ++t)
    {
        // Contacts are reported anew before each frame, which is what standing inside amounts to.
        touch(j, *toucher("A"));
        tickNear();
        for (const std::string& line : events())
        {
            EXPECT_EQ(line, "launch A 2.500000");
            launches.push_back(t);
        }
    }
    // Half a second is 30 frames of 1/60 s, so the launches fall on frames 1, 1 + 30 and 31 + 30.
    EXPECT_EQ(launches, std::vector<int>({1, 31, 61}));
    // The cool-down outlives the stay by up to half a second.
    EXPECT_EQ(j.getCoolDownCount(), 1);
    // Nothing touches the zone in these frames, so the cool-down has to run out by itself. Frame
    // 90 is the 30th counted from the launch on frame 61.
    for (int t = 71; t <= 90; ++t)
        tickNear();
    EXPECT_EQ(j.getCoolDownCount(), 0);
}

class LevelCompleteZoneTest : public zonetest::ZoneFixture
{
};

TEST_F(LevelCompleteZoneTest, TwoPlayersTouchingCompleteTheLevelOnce)
{
    zone("EndZone", "End", 10, kVectorF3(0, 0, 2));
    addRecord("Hero", "P1", 1, kVectorF3(1, 0, 2));
    addRecord("Hero", "P2", 2, kVectorF3(-1, 0, 2));
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    // Real shapes this time, so the contacts come from collide() and not from touch(). Each sphere
    // sits at its player's place and reaches to 0.5 from the zone's centre in x.
    collision->sphere(kVectorF3(1, 0, 2), 0.5f, flattest::mask("thing"), toucher("P1"));
    collision->sphere(kVectorF3(-1, 0, 2), 0.5f, flattest::mask("thing"), toucher("P2"));
    auto& end = *placed<aTriggerZone_LevelComplete>("End");
    EXPECT_FALSE(end.hasFired());
    // Several rounds with both players still inside: a zone that completed the level on each round
    // would log more than one message.
    for (int t = 0; t < 3; ++t)
    {
        tickNear();
        collide();
    }
    EXPECT_TRUE(end.hasFired());
    // This line passes the filter in events() because its first word is "level".
    EXPECT_EQ(events(), tLog({"level message_levelComplete"}));
    // Its own bookkeeping is replaced: the zone has no occupants.
    EXPECT_EQ(end.getContacts().getCount(), 0);
}
} // namespace
