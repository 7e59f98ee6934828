// Command records: what filling keeps, and what applying them does to a
// real state engine and a recording message handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/AvatarSystem/aAvatarSystem_StateSupport.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "support/aTestSupport_AvatarControl.h"
#include "support/kTestSupport_GateHeap.h"
#include "support/kTestSupport_MessageArgs.h"

namespace
{
using tLines = std::vector<std::string>;

class CommandRecordTest : public avtest::StateEngineFixture
{
protected:
    // Members are constructed in declaration order, so the log must stand before the handler that
    // is built from it.
    kCallLog log;
    kRecordingMessageHandler handler{log};
};

// A change that notes, when it is applied, how often "JUMP" has been raised
// and the value "count" has.
class tProbe : public aControllerCommandVariableChange::aiVariableChanger
{
public:
    explicit tProbe(std::vector<std::string>& log_) : log(log_) {}
    void setVariable(kStateEngine& engine) const override
    {
        // The starting -1 serves as a marker: the probe test expects "count 0" before any change
        // to the variable, so a -1 in the output would mean the read had left the local untouched.
        std::int32_t count = -1;
        engine.getWorkingData()->getVariable(kToken("count"), count, true);
        log.push_back("jumps " +
                      std::to_string(engine.getWorkingData()->eventOccurranceCount(kToken("JUMP"))) +
                      " count " + std::to_string(count));
    }
    // Held by reference, which lets the const setVariable append to it; the vector must outlive
    // every use of the probe.
    std::vector<std::string>& log;
};

TEST_F(CommandRecordTest, AnEmptyRecordAppliesNothing)
{
    // Being const, the record shows that both receive calls only read it, so applying a record
    // does not use it up.
    const aControllerCommandStructure record;
    EXPECT_TRUE(avtest::describe(record).empty());
    EXPECT_FALSE(record.moveSpeedRatioRequested || record.turnRequested || record.teleportRequested);
    record.receiveStateEngineDataChanges(*engine);
    record.receiveCommands(handler);
    // A clean working data is a stronger check than comparing values, since it also rules out a
    // write that stored the same value again.
    EXPECT_FALSE(engine->getWorkingData()->isDirty());
    EXPECT_TRUE(log.empty());
}

TEST_F(CommandRecordTest, TurnSpeedAndTeleportKeepTheLastRequest)
{
    aControllerCommandStructure record;
    record.turnToFace(kVectorF3(1.0f, 0.0f, 0.0f), true);
    // Replaces the first turn entirely. The expected "turn 0,2,0" also shows that the vector keeps
    // its length of 2 and is not normalised when stored.
    record.turnToFace(kVectorF3(0.0f, 2.0f, 0.0f), false);
    record.setMoveSpeedRatio(0.25f);
    record.setMoveSpeedRatio(0.5f);
    record.teleport(kVectorF3(1.0f, 2.0f, 3.0f));
    record.teleport(kVectorF3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(avtest::describe(record), (tLines{"turn 0,2,0", "speed 0.5", "teleport 4,5,6"}));
}

TEST_F(CommandRecordTest, EventsAreRaisedInFullAndTheLastChangeOfAVariableStays)
{
    aControllerCommandStructure record;
    // The argument's C++ type decides the type of the recorded change, hence the explicit
    // std::int32_t; below, a float, a bool and a token are recorded as float, bool and string.
    record.addVariableChange(kToken("count"), std::int32_t{1});
    record.addEvent(kToken("JUMP"));
    record.addVariableChange(kToken("count"), std::int32_t{5});
    record.addEvent(kToken("HIT"));
    record.addEvent(kToken("JUMP"));
    record.addVariableChange(kToken("speed"), 0.75f);
    record.addVariableChange(kToken("anim"), kToken("Wave"));
    record.addVariableChange(kToken("flag"), true);
    record.addVariableChange(kToken("anim"), kToken("Bow"));
    // The description lists events first and variables second, each group in the order of adding.
    // Both changes of "count" and both of "anim" are still there: filling does not merge them, and
    // the later one wins only when the record is applied.
    EXPECT_EQ(
        avtest::describe(record),
        (tLines{"event JUMP", "event HIT", "event JUMP", "var count=int:1", "var count=int:5",
                "var speed=float:0.75", "var anim=string:Wave", "var flag=bool:1", "var anim=string:Bow"}));

    // Changes run in list order, so "count" is set to 1 and then to 5, and "anim" to Wave and then
    // to Bow. The two JUMP events stay separate and are counted twice.
    record.receiveStateEngineDataChanges(*engine);
    EXPECT_EQ(events("JUMP"), 2);
    EXPECT_EQ(events("HIT"), 1);
    EXPECT_EQ(variable<std::int32_t>("count"), 5);
    EXPECT_EQ(variable<float>("speed"), 0.75f);
    EXPECT_EQ(variable<kToken>("anim"), kToken("Bow"));
    EXPECT_TRUE(variable<bool>("flag"));
}

TEST_F(CommandRecordTest, EveryEventIsRaisedBeforeAnyVariableChangeIsMade)
{
    // Declared before the record so that it is destroyed after it, as the probes in the record
    // refer to this vector.
    std::vector<std::string> probes;
    aControllerCommandStructure record;
    // Probes sit before, between and after the two changes of "count", so each one samples the
    // state at its own place in the list.
    record.variableChanges.add(new tProbe(probes));
    record.addVariableChange(kToken("count"), std::int32_t{1});
    record.variableChanges.add(new tProbe(probes));
    record.addEvent(kToken("JUMP"));
    record.addVariableChange(kToken("count"), std::int32_t{2});
    record.addEvent(kToken("JUMP"));
    record.variableChanges.add(new tProbe(probes));
    record.receiveStateEngineDataChanges(*engine);
    // Even the first probe sees two jumps, although both events were added after it. The counts 0,
    // 1 and 2 show that the variable changes themselves still run one by one in the order of
    // adding.
    EXPECT_EQ(probes, (std::vector<std::string>{"jumps 2 count 0", "jumps 2 count 1", "jumps 2 count 2"}));
}

TEST_F(CommandRecordTest, CommandsGoToTheHandlerInOrderWithCopiedArguments)
{
    aControllerCommandStructure record;
    kMessageVariantArray arguments = messageArgs(kToken("onPathComplete"));
    record.addCommand(kToken("message_broadcast"), arguments);
    // Altering the array after it was passed must not reach the command already recorded: the 7
    // appears only in message_hit, and the later clear leaves that command's two arguments in
    // place.
    arguments.add(std::int32_t{7});
    record.addCommand(kToken("message_hit"), arguments);
    arguments.clear();
    record.addCommand(kToken("message_broadcast"),
                      messageArgs(kToken("onPathWaypointReached"), 2, 0.5f, false));

    record.receiveCommands(handler);
    EXPECT_EQ(avtest::handled(log),
              (tLines{"message_broadcast(string:onPathComplete)", "message_hit(string:onPathComplete,int:7)",
                      "message_broadcast(string:onPathWaypointReached,int:2,float:0.5,bool:0)"}));
    record.receiveStateEngineDataChanges(*engine);
    EXPECT_FALSE(engine->getWorkingData()->isDirty()) << "commands never reach the state engine";
}

TEST_F(CommandRecordTest, VariableChangesLiveOnTheRecordsHeapAndAreDroppedWhenItIsFull)
{
    // Must outlive the record, which is allocated from it.
    kTestGateHeap heap;
    auto* record = new (heap) aControllerCommandStructure();
    ASSERT_NE(record, nullptr);
    // The first four need nothing from the heap.
    heap.allow = 0;
    // Fills the record with four changes while the heap grants nothing, so a count of 4 proves
    // that no allocation was needed.
    for (std::int32_t i = 1; i <= 4; ++i)
        record->addVariableChange(kToken("count"), i);
    ASSERT_EQ(record->variableChanges.getCount(), 4);
    // The change is attributed to this heap although no further allocation was granted, so its
    // storage belongs to memory the heap had already handed out for the record.
    EXPECT_EQ(kMemorySystem::get().whatHeap(record->variableChanges[0]), &heap);

    // Neither the change nor the longer list can be had; then only the
    // change (given back when the list cannot grow); then both.
    record->addVariableChange(kToken("count"), std::int32_t{5});
    // One allocation is granted: it goes to the change with value 6, and the growth of the list is
    // then refused, so 6 is dropped as 5 was.
    heap.allow = 1;
    record->addVariableChange(kToken("count"), std::int32_t{6});
    // Lifts the limit, so that the next change gets both its own memory and the longer list.
    heap.allow = -1;
    record->addVariableChange(kToken("count"), std::int32_t{7});
    // The dropped 5 and 6 leave no gaps: 7 follows 4 directly and lands at index 4, and the
    // earlier four survive the failed attempts.
    EXPECT_EQ(avtest::describe(*record), (tLines{"var count=int:1", "var count=int:2", "var count=int:3",
                                                 "var count=int:4", "var count=int:7"}));
    EXPECT_EQ(kMemorySystem::get().whatHeap(record->variableChanges[4]), &heap);
    record->receiveStateEngineDataChanges(*engine);
    EXPECT_EQ(variable<std::int32_t>("count"), 7);
    // Has to happen while the heap is still in scope, because the record's memory came from it.
    delete record;
}
} // namespace
