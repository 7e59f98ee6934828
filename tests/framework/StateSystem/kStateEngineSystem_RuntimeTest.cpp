// Engines at run time: ticks that work only when something happened,
// counted and stamped events, item use counts, the five-entry limit of a
// transition pass, resets, chance draws, and what the owner is asked to do.
#include "engine/External/kExternal_System.h"
#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "kStateEngineSystem_TestSupport.h"
#include "platform/Log/plLog_Sim.h"

using namespace setest;

namespace
{
class RuntimeTest : public StateFixture
{
protected:
    // The engine was created from the data, so it is released before the data is unloaded. Either
    // pointer may still be null when start() stopped early. The base class comes last, as the
    // calls above still need the system.
    void TearDown() override
    {
        if (engine)
            system().releaseStateEngine(*engine);
        if (data)
            system().unloadStateEngine(*data);
        StateFixture::TearDown();
    }

    // A failed ASSERT here returns from start() only, not from the test that called it, which
    // would then go on with a null engine.
    void start(const std::string& file)
    {
        setFiles({{"SE\\T.XML", file}});
        data = load("SE\\T.XML");
        ASSERT_NE(data, nullptr) << error;
        engine = system().createStateEngine(*data, owner);
        ASSERT_NE(engine, nullptr);
    }

    // Reports "(none)" until the first tick has entered a state, so tests can compare names
    // without a null check.
    std::string current() const
    {
        const kState* state = engine->getWorkingData()->getCurrentState();
        return state ? state->getName().str() : "(none)";
    }

    // Only records the event; nothing reacts to it before the next tick.
    void post(const char* event) { engine->setEvent(kToken(event)); }

    // Destroyed after TearDown() has run, so it outlives the engine that was given it. Its take()
    // hands over the calls recorded so far and starts afresh, so each check sees only what came
    // after the last one.
    tRecordingOwner owner;
    const kStateEngineCommonData* data = nullptr;
    kStateEngine* engine = nullptr;
};

// The end-of-state transition has no condition, so entering such a state leads straight on to the
// next one within the same pass.
std::string transitional(const std::string& name, const std::string& to, const std::string& extra = "")
{
    return "<State name=\"" + name + "\" type=\"transitional\">" + extra +
           "<EndOfStateTransitions><StateTransition transitionTo=\"" + to +
           "\"/></EndOfStateTransitions></State>";
}

TEST_F(RuntimeTest, TheDefaultStateIsEnteredOnTheFirstTickAndEventsTakeTransitions)
{
    start(seFile("", classic("A", "<StateTransitions><StateTransition ifEvent=\"go\" transitionTo=\"B\"/>"
                                  "</StateTransitions>") +
                         classic("B")));
    // Creating the engine enters no state; that is left to the first tick.
    EXPECT_EQ(current(), "(none)");
    post("go"); // forgotten: the entry starts with no events
    engine->tick(0.0f);
    EXPECT_EQ(current(), "A");
    engine->tick(0.0f); // the entry left work to do, but nothing fires
    EXPECT_EQ(current(), "A");
    // With the follow-up work done and nothing new posted, the engine is idle again.
    EXPECT_FALSE(engine->getWorkingData()->isDirty());
    post("go");
    engine->tick(0.0f);
    EXPECT_EQ(current(), "B");
}

TEST_F(RuntimeTest, AnEventBasedItemActsOncePerOccurrence)
{
    start(seFile("", classic("A", "<EventBasedActions><Action ifEvent=\"hit\" sendMessage=\"fire()\"/>"
                                  "</EventBasedActions>")));
    engine->tick(0.0f);
    post("hit");
    post("hit");
    engine->tick(0.0f);
    // Two hits before one tick still give one message, leaving one occurrence unused.
    EXPECT_EQ(owner.take().size(), 1u);
    engine->tick(0.0f); // nothing new: no work
    EXPECT_EQ(owner.take().size(), 0u);
    post("poke"); // work: the use count 1 is still below 2 hits
    engine->tick(0.0f);
    EXPECT_EQ(owner.take().size(), 1u);
    // By now two uses stand against two hits, so a tick with work finds nothing to fire. The third
    // hit below raises the count above the uses again.
    post("poke");
    engine->tick(0.0f);
    EXPECT_EQ(owner.take().size(), 0u);
    post("hit");
    engine->tick(0.0f);
    EXPECT_EQ(owner.take().size(), 1u);
}

TEST_F(RuntimeTest, UsesAndEventsAreLimitedAndCountedPerState)
{
    start(seFile("", classic("A", "<EventBasedActions>"
                                  "<Action ifEvent=\"hit\" numberOfUses=\"1\" sendMessage=\"once()\"/>"
                                  "<Action ifEvent=\"a;b\" sendMessage=\"both()\"/></EventBasedActions>"
                                  "<StateTransitions><StateTransition ifEvent=\"again\" transitionTo=\"A\"/>"
                                  "</StateTransitions>")));
    engine->tick(0.0f);
    // Leaves hit at 2, a at 1 and b at 3. The first item stops at its limit of one use. The second
    // needs both of its events, so the single a allows it one use however many b there are.
    for (const char* e : {"hit", "hit", "b", "a", "b", "b"})
        post(e);
    engine->tick(0.0f);
    engine->tick(0.0f);
    post("poke");
    engine->tick(0.0f);
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"msg once()", "msg both()"}));
    // a is now 2 and b 3 against one use, so the pair is complete once more without a new b.
    post("a");
    engine->tick(0.0f);
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"msg both()"}));
    post("again"); // re-entering forgets events and uses
    // The state has to be entered again before the hit is posted, since entering it would wipe the
    // hit.
    engine->tick(0.0f);
    post("hit");
    engine->tick(0.0f);
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"msg once()"}));
}

TEST_F(RuntimeTest, OnePassEntersAtMostFiveStates)
{
    std::string states =
        classic("S", "<StateTransitions><StateTransition ifEvent=\"go\" transitionTo=\"T1\"/>"
                     "</StateTransitions>");
    // Chains T1 to T6, with T6 leading to C. Each sends its own number on entry, so the messages
    // show how far a pass came.
    for (int i = 1; i <= 6; ++i)
        states += transitional("T" + std::to_string(i), i == 6 ? "C" : "T" + std::to_string(i + 1),
                               "<OnEnterActions><Action sendMessage=\"in(int " + std::to_string(i) +
                                   ")\"/></OnEnterActions>");
    start(seFile("", states + classic("C"), "S"));
    engine->tick(0.0f);
    post("go");
    engine->tick(0.0f);
    // T1 to T5 use up the five entries, and the pass stops although T5 has an unconditional way
    // out.
    EXPECT_EQ(current(), "T5");
    EXPECT_EQ(owner.take().size(), 5u);
    // No event is posted here: the interrupted chain goes on by itself, through T6 and into C.
    engine->tick(0.0f);
    EXPECT_EQ(current(), "C");
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"msg in(int:6)"}));
}

TEST_F(RuntimeTest, ResetSkipsExitActionsAndRestoresDefaults)
{
    start(seFile("<Variable name=\"n\" type=\"int\" internalPermissions=\"all\" defaultValue=\"7\"/>",
                 classic("A", "<OnEnterActions><Action sendMessage=\"enter(int n)\"/></OnEnterActions>"
                              "<OnExitActions><Action sendMessage=\"exit()\"/></OnExitActions>")));
    engine->tick(0.0f);
    // Changes n away from its default, so that the second enter message can tell whether the reset
    // restored it.
    engine->setVariable(kToken("n"), std::int32_t{3});
    engine->processResetMessage();
    engine->tick(0.0f);
    EXPECT_EQ(current(), "A");
    // Two entries, both with 7, and no "msg exit()" between them, although A was left by the
    // reset.
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"msg enter(int:7)", "msg enter(int:7)"}));
}

TEST_F(RuntimeTest, VariablesAreFoundByNameAndType)
{
    start(seFile("<Variable name=\"speed\" type=\"float\"/><Variable name=\"dead\" type=\"bool\" "
                 "defaultValue=\"true\"/>",
                 classic("A")));
    engine->tick(0.0f);
    engine->tick(0.0f); // the entry leaves work for one more tick
    ASSERT_FALSE(engine->getWorkingData()->isDirty());
    // The type of the argument is part of the lookup. The name matches but the variable is a
    // float, so nothing is stored and the engine stays idle.
    engine->setVariable(kToken("speed"), std::int32_t{2}); // no int called speed
    EXPECT_FALSE(engine->getWorkingData()->isDirty());
    bool value = false;
    engine->getVariable(kToken("dead"), value);
    EXPECT_TRUE(value);
    // The assignment puts value back to false and passes it on as the output argument. It stays
    // false because no bool is called speed.
    engine->getVariable(kToken("speed"), value = false);
    EXPECT_FALSE(value);
    // Name and type now agree. The variable declares no internalPermissions, and the call still
    // takes effect.
    engine->setVariable(kToken("speed"), 2.5f);
    EXPECT_TRUE(engine->getWorkingData()->isDirty());
}

TEST_F(RuntimeTest, EventOrderComparesFrameStamps)
{
    // The two conditions are opposites when both events have happened, so exactly one transition
    // can then be taken.
    const std::string transitions =
        "<StateTransitions><StateTransition eventOrder=\"a &lt; b\" transitionTo=\"Lt\"/>"
        "<StateTransition eventOrder=\"a &gt;= b\" transitionTo=\"Ge\"/>"
        "</StateTransitions>";
    start(seFile("", classic("A", transitions) + classic("Lt") + classic("Ge")));
    engine->tick(0.0f);
    post("b");
    post("a"); // the same frame: "<" holds in neither direction
    engine->tick(0.0f);
    EXPECT_EQ(current(), "Ge");

    // Returns the engine to the default state A with its events forgotten, so the next part starts
    // from nothing.
    engine->processResetMessage();
    engine->tick(0.0f);
    post("a"); // b has not happened
    engine->tick(0.0f);
    EXPECT_EQ(current(), "Lt");

    engine->processResetMessage();
    engine->tick(0.0f);
    post("b");
    engine->tick(0.0f); // b alone satisfies neither
    EXPECT_EQ(current(), "A");
    // b is still remembered from the earlier tick. With b at frame n and a at n + 1, "a < b" fails
    // and "a >= b" holds.
    post("a"); // a frame later than b
    engine->tick(0.0f);
    EXPECT_EQ(current(), "Ge");
}

TEST_F(RuntimeTest, ChanceDrawsFromTheProgramsSequenceInAttributeOrder)
{
    start(seFile("<Variable name=\"flag\" type=\"bool\" internalPermissions=\"read\"/>",
                 classic("A", "<OnEnterActions><Action chance=\"0.5\" sendMessage=\"lucky()\"/>"
                              "<Action ifVariable=\"flag == true\" chance=\"0.0\" sendMessage=\"never()\"/>"
                              "</OnEnterActions><StateTransitions><StateTransition ifEvent=\"again\" "
                              "transitionTo=\"A\"/></StateTransitions>")));
    // Seeded after start(), so that anything drawn while loading cannot shift the sequence.
    kSystem::srand(12345);
    std::vector<std::string> expected;
    // Works out the outcome of 40 entries in advance from the same sequence. A draw of 16383 gives
    // just under 0.5 and passes; 16384 gives just over and fails.
    for (int i = 0; i < 40; ++i)
        if (0.5f >= static_cast<float>(kSystem::rand()) / 32767.0f)
            expected.push_back("msg lucky()");
    // The 41st value, kept to prove at the end that the engine took exactly 40 draws.
    const std::int32_t next = kSystem::rand();
    kSystem::srand(12345);
    engine->tick(0.0f);
    // The first tick already made one entry, so 39 more bring the total to 40.
    for (int i = 1; i < 40; ++i)
    {
        post("again");
        engine->tick(0.0f);
    }
    EXPECT_EQ(owner.take(), expected);
    // Guards against a sequence that passes or fails nearly every time, which would make the
    // comparison say little.
    EXPECT_GT(expected.size(), 5u);
    EXPECT_LT(expected.size(), 35u);
    // The second item's chance was never drawn: flag is false and comes first.
    EXPECT_EQ(kSystem::rand(), next);
}

TEST_F(RuntimeTest, VisualStatesEndWhenTheOwnerSaysSo)
{
    start(seFile(
        "<Variable name=\"runSpeed\" type=\"float\" defaultValue=\"1.5\"/>",
        "<State name=\"V\" type=\"visual\"><AnimationOptions><Animation play=\"animName run, animSpeed "
        "@runSpeed, blendTime 0.2, blendType linear, resetsSameAnim false\"/></AnimationOptions>"
        "<EndOfStateTransitions><StateTransition transitionTo=\"C\"/>"
        "</EndOfStateTransitions></State>" +
            classic("C", "<OnEnterActions><Action play=\"animName idle\"/></OnEnterActions>"),
        "V"));
    engine->tick(0.0f);
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"play run speed=1.5 loop=0/0 blend=0/0.2 resets=0"}));
    engine->setVariable(kToken("runSpeed"), 3.0f);
    engine->processResetMessage(); // back to 1.5
    // Set again before any tick: the 3 survives, so the reset restores the variables at once and
    // not during the next tick.
    engine->setVariable(kToken("runSpeed"), 3.0f);
    engine->tick(0.0f);
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"play run speed=3 loop=0/0 blend=0/0.2 resets=0"}));
    // Only notes that the animation is over. The state stays V until the tick takes its
    // end-of-state transition.
    engine->visualRepresentationFinished();
    EXPECT_EQ(current(), "V");
    engine->tick(0.0f);
    EXPECT_EQ(current(), "C");
    // Only animName was given, so the other values shown are the defaults used when a play
    // argument is left out.
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"play idle speed=1 loop=1/1 blend=1/0.1 resets=1"}));
    engine->tick(0.0f);                     // the entry leaves work for one more tick
    engine->visualRepresentationFinished(); // classic: nothing
    EXPECT_FALSE(engine->getWorkingData()->isDirty());
}

// A "play" without an animation name asks the owner for nothing when it
// runs, says so in one log line, and the item's other actions run on.
TEST_F(RuntimeTest, APlayWithoutANamePlaysNothingAndSaysSo)
{
    start(seFile("", classic("A", "<OnEnterActions><Action play=\"animSpeed 2.0\" sendMessage=\"after()\"/>"
                                  "<Action play=\"\"/></OnEnterActions>")));
    ASSERT_NE(engine, nullptr) << "the file loads";
    // Drops earlier records, so that only lines written during the tick are counted.
    pl::clearLogRecords();
    engine->tick(0.0f);
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"msg after()"}));
    std::vector<std::string> lines;
    // Other systems may log during the same tick, so only this system's lines are kept.
    for (const pl::LogRecord& r : pl::getLogRecords())
        if (r.system == "StateSystem")
            lines.push_back(r.text);
    EXPECT_EQ(lines.size(), 2u) << "one line for each of the two plays";
}

TEST_F(RuntimeTest, MessagesCarryTypedArgumentsEvaluatedWhenSent)
{
    // The first item separates its arguments with spaces and the second with commas; both forms
    // load.
    start(seFile("<Variable name=\"speed\" type=\"float\" internalPermissions=\"read\" defaultValue=\"2\"/>"
                 "<Variable name=\"n\" type=\"int\" internalPermissions=\"all\"/>",
                 classic("A",
                         "<OnEnterActions><Action sendMessage=\"onHit(int 5 float 1.5); b()\"/>"
                         "<Action setVariable=\"n = 1; n = (n + 1)\" sendMessage=\"c(int n, float (speed + "
                         "1.0), string ('ab' + 'cd'), bool (false + true))\"/></OnEnterActions>")));
    engine->tick(0.0f);
    // Two calls in one sendMessage reach the owner as two messages. The n of 2 shows that both
    // assignments ran in turn before the arguments were worked out; speed is 2 + 1.0 = 3, and
    // false + true gives 1.
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"msg onHit(int:5,float:1.5)", "msg b()",
                                                      "msg c(int:2,float:3,string:abcd,bool:1)"}));
}
} // namespace
