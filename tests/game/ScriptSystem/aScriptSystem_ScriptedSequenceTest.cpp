// Scripted sequences on a test level: runs that wait across ticks, events
// awaited with "synchronizeTo" and "synch", the queue's order, scripts that
// never wait or fail, and sequences destroyed while queued or running.
#include <algorithm>

#include "engine/ConsoleSystem/kConsoleSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "platform/Log/plLog_Sim.h"
#include "aScriptSystem_ScriptSupport.h"

using namespace scripttest;
using objtest::args;

namespace
{

// Each test builds the level, queues runs with start and then reads one tick at a time through
// step, whose result shows both the scripts' lines and the mode changes of that tick.
class ScriptedSequenceTest : public ScriptFixture
{
protected:
    // Sequences named by the keys, with their scripts; a bell "Bell" and a
    // second one "Gong" to wait for.
    void build(const std::vector<std::pair<const char*, std::string>>& sequences)
    {
        // The ids must stay distinct: the things take 1 and 2, the sequences count up from 10.
        addRecord("Thing", "Bell", 1);
        addRecord("Thing", "Gong", 2);
        std::int32_t id = 10;
        for (const auto& [name, script] : sequences)
            addScripted("Sequence", name, id++, script);
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
        // One frame without the sequence queue, so that the first step of a test is also the
        // queue's first run.
        frame({kVectorF3()});
        takeLog();
    }
    // Only queues a run. The script function is first entered when a later step processes the
    // queue.
    void start(const char* name) { object(name)->processMessage(kToken("startScriptedSequence"), args()); }
    // The value travels as the event's argument, which a synchronizeTo with a further argument is
    // matched against.
    void ring(const char* name, std::int32_t value = 0)
    {
        object(name)->broadcastEvent(kToken("onRing"), value);
    }
    // One tick: what the scripts logged, with "start" and "end" where the
    // objects entered and left scripted-sequence mode.
    tStrings step()
    {
        // Drops what the level recorded between steps, so that "start" and "end" below can come
        // from this call's queue alone. The script log is not emptied here: lines scripts appended
        // since it was last taken show up in this step's result.
        takeLog();
        level.sequences.process(manager);
        tStrings out;
        for (const std::string& line : takeLog())
            if (line == "level event_scriptedSequenceStart")
                out.push_back("start");
            else if (line == "level event_scriptedSequenceEnd")
                out.push_back("end");
        // With start and end both recorded and the script having logged "all", the result is
        // start, all, end. This relies on a tick not ending one run and then starting the next: an
        // end followed by a start would match neither test below.
        tStrings script = scriptLog();
        // The scripts' lines come between the mode's start and end.
        if (!out.empty() && out.front() == "start")
            script.insert(script.begin(), "start");
        if (!out.empty() && out.back() == "end")
            script.push_back("end");
        // The objects' frame comes after the queue, as in tick, so an object destroyed before this
        // step is deleted only once the queue has run.
        frame({kVectorF3()});
        return script;
    }
};

// A script that logs "<name> 1" to "<name> count" with a wait between each two. There is none
// after the last, so a run of count 3 has two waits, takes three ticks and ends in the tick of its
// third line.
std::string steps(const char* name, int count)
{
    std::string body = "function scriptSequence() {\n";
    for (int i = 1; i <= count; ++i)
        body += std::string("  ::log.append(\"") + name + " " + std::to_string(i) + "\");" +
                (i < count ? " wait();\n" : "\n");
    return body + "}\n";
}

TEST_F(ScriptedSequenceTest, AScriptWithoutWaitRunsWithinItsStart)
{
    build({{"Cut", "function scriptSequence() { ::log.append(\"all\"); }\n"}});
    start("Cut");
    EXPECT_EQ(step(), (tStrings{"start", "all", "end"}));
    EXPECT_FALSE(sequence("Cut").isRunning());
    EXPECT_EQ(step(), tStrings{});
}

TEST_F(ScriptedSequenceTest, EachWaitGivesTheTickBack)
{
    build({{"Cut", steps("cut", 3)}});
    start("Cut");
    EXPECT_EQ(step(), (tStrings{"start", "cut 1"}));
    EXPECT_TRUE(sequence("Cut").isRunning());
    EXPECT_TRUE(level.isScriptedSequenceActive());
    EXPECT_EQ(step(), (tStrings{"cut 2"}));
    EXPECT_EQ(step(), (tStrings{"cut 3", "end"}));
    EXPECT_FALSE(sequence("Cut").isRunning());
    EXPECT_FALSE(level.isScriptedSequenceActive());
}

// Each synchronizeTo adds one to the pending events and wait holds until they are back at 0: here
// 2, then 1 after the bell, then 0 after the gong rung with 3.
TEST_F(ScriptedSequenceTest, TwoSynchronisationsBeforeOneWaitNeedBothEvents)
{
    build({{"Cut", "function scriptSequence() {\n"
                   "  synchronizeTo(getGameObject(\"Bell\"), \"onRing\");\n"
                   "  synchronizeTo(getGameObject(\"Gong\"), \"onRing\", 3);\n"
                   "  ::log.append(\"waiting\"); wait(); ::log.append(\"both\"); }\n"}});
    start("Cut");
    EXPECT_EQ(step(), (tStrings{"start", "waiting"}));
    EXPECT_EQ(sequence("Cut").getPendingEvents(), 2);
    // The bell twice counts once: its registration went with the first.
    ring("Bell");
    ring("Bell");
    EXPECT_EQ(sequence("Cut").getPendingEvents(), 1);
    EXPECT_EQ(step(), tStrings{});
    // The gong's filter wants 3.
    ring("Gong", 2);
    EXPECT_EQ(step(), tStrings{});
    ring("Gong", 3);
    EXPECT_EQ(sequence("Cut").getPendingEvents(), 0);
    // Ringing does not resume the script itself; the run goes on when the queue is next processed.
    EXPECT_EQ(step(), (tStrings{"both", "end"}));
}

TEST_F(ScriptedSequenceTest, SynchCountsOffAndNeverBelowZero)
{
    build({{"Cut", steps("cut", 2)}});
    start("Cut");
    // The sequence is queued but not yet running, and with nothing pending the message leaves the
    // count at 0.
    object("Cut")->processMessage(kToken("synch"), args());
    EXPECT_EQ(sequence("Cut").getPendingEvents(), 0);
    // Called from outside the script, before the run begins. The bell makes the count 1, and the
    // null object adds nothing.
    sequence("Cut").synchronizeTo(object("Bell"), kToken("onRing"), kMessageVariantArray());
    sequence("Cut").synchronizeTo(nullptr, kToken("onRing"), kMessageVariantArray());
    EXPECT_EQ(sequence("Cut").getPendingEvents(), 1);
    // The count outlives runs: this run waits at its first wait.
    EXPECT_EQ(step(), (tStrings{"start", "cut 1"}));
    EXPECT_EQ(step(), tStrings{});
    object("Cut")->processMessage(kToken("synch"), args());
    object("Cut")->processMessage(kToken("synch"), args());
    EXPECT_EQ(sequence("Cut").getPendingEvents(), 0);
    EXPECT_EQ(step(), (tStrings{"cut 2", "end"}));
    // The bell's registration is still there; it counts off nothing below 0.
    ring("Bell");
    EXPECT_EQ(sequence("Cut").getPendingEvents(), 0);
}

// The queue holds One, Two, One, Bare and works on one run at a time: a run that waits keeps the
// others back, and the second One starts again from its first line.
TEST_F(ScriptedSequenceTest, StartsQueueInOrderAndTwoStartsRunTwice)
{
    build({{"One", steps("one", 2)}, {"Two", steps("two", 1)}, {"Bare", ""}});
    start("One");
    start("Two");
    start("One");
    // Without a script function the start is spent at once.
    start("Bare");
    EXPECT_EQ(level.sequences.getQueuedCount(), 4);
    EXPECT_EQ(step(), (tStrings{"start", "one 1"}));
    EXPECT_EQ(step(), (tStrings{"one 2", "end"}));
    EXPECT_EQ(step(), (tStrings{"start", "two 1", "end"}));
    EXPECT_EQ(step(), (tStrings{"start", "one 1"}));
    EXPECT_EQ(step(), (tStrings{"one 2", "end"}));
    EXPECT_EQ(step(), (tStrings{"start", "end"}));
    EXPECT_EQ(step(), tStrings{});
}

TEST_F(ScriptedSequenceTest, WaitElsewhereThanInTheRunDoesNothing)
{
    build({{"Cut", steps("cut", 2) + "function poke() { wait(); ::log.append(\"poked\"); }\n"}});
    addRecord("Thing", "Extra", 3);
    // Outside a run, and from the main machine while a run waits.
    object("Cut")->processMessage(kToken("poke"), args());
    // Taking the log here also keeps "poked" out of the next step's lines.
    EXPECT_EQ(scriptLog(), tStrings{"poked"});
    start("Cut");
    EXPECT_EQ(step(), (tStrings{"start", "cut 1"}));
    object("Cut")->processMessage(kToken("poke"), args());
    EXPECT_EQ(scriptLog(), tStrings{"poked"});
    // The poke's wait neither suspended the main machine nor used up the wait that the run was in.
    EXPECT_EQ(step(), (tStrings{"cut 2", "end"}));
}

TEST_F(ScriptedSequenceTest, AFailingRunEndsAndIsReportedWithItsLine)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    // The console has to exist before the scripts fail, since their errors are read back from its
    // lines.
    ASSERT_TRUE(kConsoleSystem::create(kString("kConsoleSystem"), heap));
    ASSERT_TRUE(kConsoleSystem::get()->initialise());
    build({{"Broken", "function scriptSequence() {\n"
                      "  ::log.append(\"before\"); wait();\n"
                      "  getPlayer(1.0);\n"
                      "  ::log.append(\"never\"); }\n"},
           {"Params", "function scriptSequence(a) { ::log.append(\"never\"); }\n"},
           {"Early", "function scriptSequence() { null.x = 1; }\n"},
           {"Next", steps("next", 1)}});
    pl::clearLogRecords();
    start("Broken");
    start("Params");
    start("Early");
    start("Next");
    EXPECT_EQ(step(), (tStrings{"start", "before"}));
    EXPECT_EQ(step(), (tStrings{"end"}));
    EXPECT_EQ(step(), (tStrings{"start", "end"}));
    EXPECT_EQ(step(), (tStrings{"start", "end"}));
    // Play goes on.
    EXPECT_EQ(step(), (tStrings{"start", "next 1", "end"}));
    tStrings lines;
    for (const auto& line : kConsoleSystem::get()->getLines())
        lines.push_back(line.text.c_str());
    // Three scripts fail but two lines are expected: Params, whose function wants an argument,
    // ends its run without logging or reporting.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "script error in scripted sequence \"Broken\", line 3 of its script: "
                        "Incorrect function argument");
    // Only the beginning is compared, because the rest is the script machine's own message.
    EXPECT_EQ(lines[1].rfind("script error in scripted sequence \"Early\", line 1 of its script: ", 0), 0u);
    // The log has them too, shown on a console or not.
    tStrings logged;
    for (const pl::LogRecord& r : pl::getLogRecords())
        if (r.text.rfind("script error in scripted sequence", 0) == 0)
            logged.push_back(r.text);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], lines[0]);
    EXPECT_EQ(logged[1], lines[1]);
    kConsoleSystem::destroy();
}

// Two is queued twice, on both sides of Three, so the count of 1 after its deletion shows that
// both entries went. One's second tick fills the step in which the deletion happens, so the queue
// does not reach Two first.
TEST_F(ScriptedSequenceTest, DestroyingAQueuedSequenceTakesItOutOfTheQueue)
{
    build({{"One", steps("one", 2)}, {"Two", steps("two", 1)}, {"Three", steps("three", 1)}});
    start("One");
    start("Two");
    start("Three");
    start("Two");
    EXPECT_EQ(step(), (tStrings{"start", "one 1"}));
    manager.destroyGameObject(*object("Two"));
    // The frame that deletes it.
    EXPECT_EQ(step(), (tStrings{"one 2", "end"}));
    EXPECT_EQ(object("Two"), nullptr);
    EXPECT_EQ(level.sequences.getQueuedCount(), 1);
    EXPECT_EQ(step(), (tStrings{"start", "three 1", "end"}));
    EXPECT_EQ(step(), tStrings{});
}

TEST_F(ScriptedSequenceTest, DestroyingTheRunningSequenceEndsItsRun)
{
    build({{"One", steps("one", 3)}, {"Two", steps("two", 1)}});
    start("One");
    start("Two");
    EXPECT_EQ(step(), (tStrings{"start", "one 1"}));
    manager.destroyGameObject(*object("One"));
    takeLog();
    // A bare frame instead of step: the queue is not processed, so the end recorded below can only
    // come from the deletion.
    frame({kVectorF3()});
    EXPECT_EQ(object("One"), nullptr);
    // Its end leaves scripted-sequence mode at once.
    const tStrings log = takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "level event_scriptedSequenceEnd"), log.end());
    EXPECT_FALSE(level.isScriptedSequenceActive());
    // Two gets its turn in the next tick, and no further line of One appears in between.
    EXPECT_EQ(step(), (tStrings{"start", "two 1", "end"}));
    EXPECT_EQ(scriptLog(), tStrings{});
}

// Unlike Bare above, which has a script but no sequence function and is queued, Plain has no
// "script" item at all, so its start leaves the queue empty.
TEST_F(ScriptedSequenceTest, ASequenceWithoutAScriptIsNeverQueued)
{
    addRecord("Thing", "Bell", 1);
    addRecord("Sequence", "Plain", 2);
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    frame({kVectorF3()});
    start("Plain");
    EXPECT_EQ(level.sequences.getQueuedCount(), 0);
    // The object is still a real sequence, so the empty queue is not due to another class ignoring
    // the message.
    EXPECT_STREQ(tessan_typename(object("Plain")), "aScriptedSequence");
}

} // namespace
