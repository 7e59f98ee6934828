// Tug-of-war contests: the state walk with and without animations, the
// struggle's numbers, the timed rules, participants that refuse, are
// destroyed or are computer players, and contests whose trigger goes away.
#include <gtest/gtest.h>

#include <memory>

#include <gmock/gmock.h>

#include "../../engine/StandardLibrary/kStandardLibrary_ContainerTestSupport.h"
#include "aTOWSystem_TOWSupport.h"
#include "game/TOWSystem/aTOWSystem_InputMechanic.h"
#include "game/TOWSystem/aTOWSystem_TOWManager.h"

using namespace towtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
constexpr float MANAGER_DT = 1.0f / 60.0f;

struct tSettings
{
    float towDuration = 1.0f;
    float transformDuration = 0.0f;
    float startTime = 0.0f;
    bool neverFail = false;
    float minDelta = 0.1f;
    float maxDelta = 0.3f;
    // The rule and its inputs.
    kToken mechanic = aTOWSystem::INPUTMECHANIC_BUTTON;
    std::vector<const char*> inputs = {"P"};
    std::vector<const char*> participantAnims = {"", "", "", ""};
    std::vector<const char*> triggerAnims = {"", "", "", ""};
};

class TOWManager : public TOWFixture
{
protected:
    void SetUp() override
    {
        TOWFixture::SetUp();
        startContestants();
        ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED);
    }
    // A contest of the objects (the first placed at x = 5 when placed) set up
    // as a challenge would; the button rule on "P" unless s says otherwise;
    // the fixture's trigger unless another is given.
    template <class M = aTOWManager_Standard>
    M* duel(std::vector<kGameObject*> objects, const tSettings& s = {}, bool placeFirst = false,
            aiTOWTrigger* by = nullptr)
    {
        auto* contest = new M();
        aTOWInputMechanic* mechanic = system().createInputMechanic(s.mechanic);
        for (const char* input : s.inputs)
            mechanic->addInput(kToken(input));
        contest->init(by ? by : &trigger, mechanic);
        system().addManager(contest);
        bool any = false;
        for (std::size_t i = 0; i < objects.size(); ++i)
            any |= placeFirst && i == 0
                       ? contest->addParticipant(objects[i], kTransform(kVectorF3(5.0f, 0.0f, 0.0f), 1.0f,
                                                                        kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)))
                       : contest->addParticipant(objects[i]);
        if (any)
        {
            contest->setKeypressDeltas(s.minDelta, s.maxDelta);
            contest->setDurations(s.towDuration, s.transformDuration);
            contest->setStartTime(s.startTime);
            contest->setNeverFail(s.neverFail);
            const auto& p = s.participantAnims;
            const auto& t = s.triggerAnims;
            contest->setParticipantAnimations(kToken(p[0]), kToken(p[1]), kToken(p[2]), kToken(p[3]));
            contest->setTriggerAnimations(kToken(t[0]), kToken(t[1]), kToken(t[2]), kToken(t[3]));
        }
        return contest;
    }
    kGameObject* object(const char* name) { return manager.getGameObject(kToken(name)); }
    // Ticks the system until the manager is struggling (at most 10 ticks).
    void toStruggle(aTOWManager_Standard* m)
    {
        for (int i = 0; i < 10 && m->getState() != aTOWManager_Standard::STATE_STRUGGLE; ++i)
            system().tick(MANAGER_DT);
        ASSERT_EQ(m->getState(), aTOWManager_Standard::STATE_STRUGGLE);
    }
    tTrigger trigger;
};

TEST_F(TOWManager, WalkWithoutAnimationsGoesStraightToTheStruggle)
{
    trigger.id = 7;
    trigger.bones = {"b1", "b2"};
    tSettings s;
    s.startTime = 0.93f;
    auto* m = duel({object("A"), object("B")}, s, true);
    EXPECT_THAT(takeLog(), ElementsAre("A can", "A enter", "B can", "B enter"));
    system().tick(MANAGER_DT); // start
    EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_PLACING);
    EXPECT_THAT(takeLog(), ElementsAre("A listen", "A place 5 0"));
    system().tick(MANAGER_DT); // 0 > 0 is false: the clock moves on
    EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_PLACING);
    system().tick(MANAGER_DT);
    EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_STRUGGLE);
    EXPECT_FLOAT_EQ(m->getTOWValue(), 0.93f);
    EXPECT_THAT(takeLog(), ElementsAre("A attach 7 b1", "B attach 7 b2", "T start"));
    // 0.93 + 5 ticks passes the cap of 1.0 and is held there; the tick
    // after fails.
    for (int i = 0; i < 5; ++i)
        system().tick(MANAGER_DT);
    EXPECT_FLOAT_EQ(m->getTOWValue(), 1.0f);
    EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_STRUGGLE);
    system().tick(MANAGER_DT);
    EXPECT_TRUE(system().getManagers().isEmpty());
    EXPECT_THAT(takeLog(), ElementsAre("T end", "A detach 7", "T fail A", "A exit", "B detach 7", "T fail B",
                                       "B exit", "T exit", "A unlisten"));
}

TEST_F(TOWManager, WalkWithAnimationsWaitsForTheFirstParticipant)
{
    tSettings s;
    s.startTime = -0.5f;
    s.participantAnims = {"pS", "pL", "pW", "pF"};
    s.triggerAnims = {"tS", "tL", "tW", ""};
    auto* m = duel({object("A"), object("B")}, s);
    system().tick(MANAGER_DT);
    system().tick(MANAGER_DT);
    system().tick(MANAGER_DT);
    EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_START_ANIMS);
    EXPECT_THAT(takeLog(), ElementsAre("A can", "A enter", "B can", "B enter", "A listen", "A anim pS",
                                       "B anim pS", "T anim tS"));
    EXPECT_EQ(contestant("B").listener, nullptr); // only the first participant's ends count
    contestant("A").end("pL");
    EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_START_ANIMS);
    contestant("A").end("pS");
    EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_STRUGGLE);
    EXPECT_THAT(takeLog(),
                ElementsAre("A anim pL manual", "B anim pL manual", "T anim tL manual", "T start"));
    system().tick(MANAGER_DT); // -0.5 < 0: success
    EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_SUCCEEDING);
    EXPECT_THAT(takeLog(), ElementsAre("T end", "A anim pW", "B anim pW", "T anim tW"));
    contestant("A").end("pF");
    system().tick(MANAGER_DT);
    EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_SUCCEEDING);
    contestant("A").end("pW");
    EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_FINISHED);
    EXPECT_THAT(takeLog(), ElementsAre("A detach -1", "T succeed A", "A exit", "B detach -1", "T succeed B",
                                       "B exit", "T exit"));
    system().tick(MANAGER_DT);
    EXPECT_TRUE(system().getManagers().isEmpty());
}

TEST_F(TOWManager, OnePressWeighsByTheStruggleValue)
{
    tSettings s;
    s.towDuration = 2.0f;
    s.startTime = 1.0f;
    auto* m = duel({object("A")}, s);
    toStruggle(m);
    contestant("A").pressed = "P";
    system().tick(MANAGER_DT);
    const float p = (1.0f + MANAGER_DT) / 2.0f;
    EXPECT_NEAR(m->getTOWValue(), 1.0f + MANAGER_DT - (0.3f * p + 0.1f * (1.0f - p)), 1e-6f);
    // Two pressing subtract twice the weight.
    auto* two = duel({object("A"), object("B")}, s);
    toStruggle(two);
    contestant("A").pressed = "P";
    contestant("B").pressed = "P";
    system().tick(MANAGER_DT);
    EXPECT_NEAR(two->getTOWValue(), 1.0f + MANAGER_DT - 2.0f * (0.3f * p + 0.1f * (1.0f - p)), 1e-6f);
}

TEST_F(TOWManager, ZeroIsNoSuccessButAnyNegativeValueIs)
{
    const struct
    {
        float start;
        aTOWManager_Standard::eState after;
    } rows[] = {{0.0f, aTOWManager_Standard::STATE_STRUGGLE}, {-1e-6f, aTOWManager_Standard::STATE_FINISHED}};
    for (const auto& row : rows)
    {
        tSettings s;
        s.startTime = row.start;
        auto* m = duel({object("A")}, s);
        toStruggle(m);
        m->tick(MANAGER_DT);
        EXPECT_EQ(m->getState(), row.after) << row.start;
        m->abandon();
        system().tick(MANAGER_DT);
    }
}

// Pulls at a steady rate against the duel gallery's near post (a 3-second
// limit, a start at 1, a pull worth 0.25 at 0 and 0.5 at the limit): time
// adds 1/60 a tick, so pulls every n ticks balance it where a pull's weight
// is n/60: at 0.2 for n = 16, less than a pull's weight above 0, so a pull
// takes the value below 0 and wins (n <= 16); at 0.4 for n = 17, more than
// a weight, so the value stays above 0. Up to n = 30 the balance lies below
// the limit and the pulls hold the value inside the struggle for good (at
// n = 30 it is the limit itself, which the value only nears); one tick
// slower and the value climbs to the limit and loses.
TEST_F(TOWManager, SteadyPullsWinHoldOrLoseByTheirRate)
{
    const struct
    {
        int every;
        const char* outcome; // what the trigger hears within a minute
    } rows[] = {{15, "T succeed A"}, {16, "T succeed A"}, {17, ""}, {29, ""}, {30, ""}, {31, "T fail A"}};
    for (const auto& row : rows)
    {
        tSettings s;
        s.towDuration = 3.0f;
        s.startTime = 1.0f;
        s.minDelta = 0.25f;
        s.maxDelta = 0.5f;
        auto* m = duel({object("A")}, s);
        toStruggle(m);
        takeLog();
        for (int tick = 0; tick < 60 * 60 && !system().getManagers().isEmpty(); ++tick)
        {
            contestant("A").pressed = tick % row.every == 0 ? "P" : "";
            system().tick(MANAGER_DT);
        }
        const std::vector<std::string> log = takeLog();
        std::string heard;
        for (const std::string& line : log)
            if (line.rfind("T succeed", 0) == 0 || line.rfind("T fail", 0) == 0)
                heard = line;
        EXPECT_EQ(heard, row.outcome) << "a pull every " << row.every << " ticks";
        if (!system().getManagers().isEmpty())
        {
            EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_STRUGGLE) << row.every;
            EXPECT_LT(m->getTOWValue(), s.towDuration) << row.every;
            m->abandon();
            system().tick(MANAGER_DT);
        }
        contestant("A").pressed.clear();
    }
}

TEST_F(TOWManager, NeverFailHoldsAtTheDuration)
{
    tSettings s;
    s.neverFail = true;
    s.startTime = 0.95f;
    auto* m = duel({object("A")}, s);
    toStruggle(m);
    for (int i = 0; i < 30; ++i)
        system().tick(MANAGER_DT);
    EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_STRUGGLE);
    EXPECT_FLOAT_EQ(m->getTOWValue(), 1.0f);
}

// Whatever the rule, a computer player counts one press on every struggle
// tick: from value v the tick adds its time and takes one press's weight at
// v + dt (0.3 of a second at the duration of 1, 0.1 at 0, linear between),
// until the value drops below 0 and the contest is won.
TEST_F(TOWManager, AComputerPlayerPressesEveryTick)
{
    const struct
    {
        const kToken& mechanic;
        std::vector<const char*> inputs;
    } rules[] = {{aTOWSystem::INPUTMECHANIC_BUTTON, {"P"}},
                 {aTOWSystem::INPUTMECHANIC_BUTTONSEQUENCE, {"P", "Q"}},
                 {aTOWSystem::INPUTMECHANIC_ANALOGWIGGLE, {"X"}}};
    for (const auto& rule : rules)
    {
        SCOPED_TRACE(rule.mechanic.str());
        tSettings s;
        s.startTime = 0.5f;
        s.mechanic = rule.mechanic;
        s.inputs = rule.inputs;
        auto* m = duel({object("A")}, s);
        toStruggle(m);
        contestant("A").computer = true;
        float value = m->getTOWValue();
        int ticks = 0;
        for (; value >= 0.0f && ticks < 10; ++ticks)
        {
            system().tick(MANAGER_DT);
            const float p = value + MANAGER_DT;
            value = p - (0.3f * p + 0.1f * (1.0f - p));
            EXPECT_FLOAT_EQ(m->getTOWValue(), value) << ticks;
        }
        EXPECT_EQ(ticks, 4) << "0.5 is used up in four presses";
        takeLog();
        system().tick(MANAGER_DT);
        EXPECT_TRUE(system().getManagers().isEmpty());
        EXPECT_THAT(takeLog(), ::testing::Contains("T succeed A"));
        contestant("A").computer = false;
    }
}

TEST_F(TOWManager, TimedRules)
{
    const struct
    {
        bool succeedsOnTimeout;
        float start;
        const char* outcome;
    } rows[] = {{true, 0.5f, "T succeed A"}, {false, 0.5f, "T fail A"}};
    for (const auto& row : rows)
    {
        tSettings s;
        s.startTime = row.start;
        auto* m = duel<aTOWManager_Timed>({object("A")}, s);
        m->setTimeLimit(3.5f * MANAGER_DT, row.succeedsOnTimeout);
        toStruggle(m);
        takeLog();
        for (int i = 0; i < 3; ++i)
            system().tick(MANAGER_DT);
        EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_STRUGGLE);
        system().tick(MANAGER_DT); // 4 ticks > 3.5
        EXPECT_TRUE(system().getManagers().isEmpty());
        EXPECT_THAT(takeLog(), ::testing::Contains(row.outcome));
    }
}

TEST_F(TOWManager, TimedNegativeValueIsHeldAtZeroWhenTimeoutSucceeds)
{
    tSettings s;
    s.startTime = -0.5f;
    auto* held = duel<aTOWManager_Timed>({object("A")}, s);
    held->setTimeLimit(10.0f, true);
    toStruggle(held);
    system().tick(MANAGER_DT);
    EXPECT_EQ(held->getState(), aTOWManager_Standard::STATE_STRUGGLE);
    EXPECT_EQ(held->getTOWValue(), 0.0f);
    held->abandon();
    system().tick(MANAGER_DT);
    auto* wins = duel<aTOWManager_Timed>({object("A")}, s);
    wins->setTimeLimit(10.0f, false);
    toStruggle(wins);
    system().tick(MANAGER_DT);
    EXPECT_TRUE(system().getManagers().isEmpty());
}

TEST_F(TOWManager, TimedLoopEndInAnyState)
{
    tSettings s;
    s.towDuration = 2.0f;
    s.participantAnims = {"", "pL", "", ""};
    auto* raise = duel<aTOWManager_Timed>({object("A")}, s);
    raise->setTimeLimit(10.0f, false);
    toStruggle(raise);
    contestant("A").end("pL");
    EXPECT_EQ(raise->getTOWValue(), 2.0f);
    raise->abandon();
    system().tick(MANAGER_DT);
    auto* fail = duel<aTOWManager_Timed>({object("A")}, s);
    fail->setTimeLimit(10.0f, true);
    system().tick(MANAGER_DT); // placing: the loop's end already counts
    takeLog();
    contestant("A").end("pL");
    EXPECT_THAT(takeLog(), ElementsAre("T end", "A detach -1", "T fail A", "A exit", "T exit"));
    // Its trigger goes away before the system deletes it: it stops listening,
    // so a later end of the loop reaches nobody.
    system().abandonTrigger(trigger);
    EXPECT_THAT(takeLog(), ElementsAre("A unlisten"));
    contestant("A").end("pL");
    EXPECT_THAT(takeLog(), IsEmpty());
    system().tick(MANAGER_DT);
    EXPECT_TRUE(system().getManagers().isEmpty());
}

TEST_F(TOWManager, DestroyedParticipantsAreDroppedUntold)
{
    auto* m = duel({object("A"), object("B")});
    toStruggle(m);
    takeLog();
    manager.destroyGameObject(*object("B"));
    frame();
    EXPECT_EQ(m->getParticipantCount(), 1);
    EXPECT_THAT(takeLog(), IsEmpty());

    auto* n = duel({object("A"), object("X")});
    EXPECT_EQ(n->getParticipantCount(), 1); // X has no participant interface
    auto* o = duel({object("A")});
    toStruggle(o);
    takeLog();
    manager.destroyGameObject(*object("A"));
    frame();
    EXPECT_THAT(takeLog(), ElementsAre("T exit", "T exit", "T exit"));
    system().tick(MANAGER_DT);
    EXPECT_TRUE(system().getManagers().isEmpty());
}

// An entry the contest cannot list (its heap is exhausted) is refused, and
// refusing a second entry of an object leaves the first one followed: when
// the object goes the contest drops it, as any destroyed participant, and
// keeps the other.
TEST_F(TOWManager, ARefusedSecondEntryLeavesTheFirstFollowed)
{
    containertest::Exhaustion exhaustion;
    auto* m = new (containertest::arenaHeap()) aTOWManager_Standard();
    aTOWInputMechanic* mechanic = system().createInputMechanic(aTOWSystem::INPUTMECHANIC_BUTTON);
    mechanic->addInput(kToken("P"));
    m->init(&trigger, mechanic);
    system().addManager(m);
    // Two entries fill the list's first block; a third needs a new one.
    ASSERT_TRUE(m->addParticipant(object("A")));
    ASSERT_TRUE(m->addParticipant(object("B")));
    exhaustion.exhaust();
    EXPECT_FALSE(m->addParticipant(object("A")));
    exhaustion.release();
    EXPECT_EQ(m->getParticipantCount(), 2);
    manager.destroyGameObject(*object("A"));
    frame();
    EXPECT_EQ(m->getParticipantCount(), 1) << "the contest was not told that A went";
    takeLog();
    toStruggle(m);
    EXPECT_EQ(m->getParticipantCount(), 1);
}

TEST_F(TOWManager, DestroyingTheFirstMakesTheSecondTheAnimationSource)
{
    tSettings s;
    s.participantAnims = {"pS", "", "", ""};
    auto* m = duel({object("A"), object("B")}, s);
    system().tick(MANAGER_DT);
    takeLog();
    manager.destroyGameObject(*object("A"));
    frame();
    EXPECT_THAT(takeLog(), ElementsAre("B listen"));
    system().tick(MANAGER_DT);
    system().tick(MANAGER_DT);
    contestant("B").end("pS");
    EXPECT_EQ(m->getState(), aTOWManager_Standard::STATE_STRUGGLE);
}

TEST_F(TOWManager, NoParticipantFinishesWithoutTellingTheTrigger)
{
    contestant("A").mayEnter = false;
    duel({object("A")});
    duel({});
    takeLog();
    system().tick(MANAGER_DT);
    EXPECT_TRUE(system().getManagers().isEmpty());
    EXPECT_THAT(takeLog(), IsEmpty());
}

TEST_F(TOWManager, AbandonedContestsLetTheirParticipantsGo)
{
    trigger.id = 9;
    auto* m = duel({object("A")});
    toStruggle(m);
    takeLog();
    system().abandonTrigger(trigger);
    EXPECT_THAT(takeLog(), ElementsAre("A unlisten", "A detach 9", "A exit"));
    system().tick(MANAGER_DT);
    EXPECT_TRUE(system().getManagers().isEmpty());
    EXPECT_THAT(takeLog(), IsEmpty());
}

TEST_F(TOWManager, ATriggerGoneWithoutAbandoningLetsItsParticipantsGo)
{
    // The trigger is deleted without telling the system: its contest lets its
    // participant go at its next tick and is never decided through the gone
    // trigger; the contest of the trigger beside struggles on.
    auto gone = std::make_unique<tTrigger>();
    gone->id = 9;
    auto* m = duel({object("A")}, {}, false, gone.get());
    tSettings holds;
    holds.neverFail = true;
    auto* live = duel({object("B")}, holds);
    toStruggle(m);
    toStruggle(live);
    takeLog();
    gone.reset();
    for (int i = 0; i < 100; ++i)
        system().tick(MANAGER_DT);
    EXPECT_THAT(takeLog(), ElementsAre("A unlisten", "A exit"));
    ASSERT_EQ(system().getManagers().getCount(), 1);
    EXPECT_EQ(system().getManagers()[0], live);
    EXPECT_EQ(live->getState(), aTOWManager_Standard::STATE_STRUGGLE);
    EXPECT_EQ(live->getTrigger(), &trigger);
}

TEST_F(TOWManager, ParticipantsDestroyedAfterTheEndAreOnlyForgotten)
{
    // The trigger went away (or the contest was decided) before the system
    // deleted the contest: the participants' destruction tells nobody and
    // makes nobody listen again.
    trigger.id = 9;
    auto* m = duel({object("A"), object("B")});
    toStruggle(m);
    system().abandonTrigger(trigger);
    takeLog();
    manager.destroyGameObject(*object("A"));
    frame();
    EXPECT_THAT(takeLog(), IsEmpty());
    manager.destroyGameObject(*object("B"));
    frame();
    EXPECT_THAT(takeLog(), IsEmpty());
    system().tick(MANAGER_DT);
    EXPECT_TRUE(system().getManagers().isEmpty());
}
} // namespace
