// The tug-of-war input rules: a press per tick for any listed button, the
// buttons in order, and the stick swung across the threshold; overrides,
// clones and the table of rules by class name.
#include <gtest/gtest.h>

#include "aTOWSystem_TOWSupport.h"
#include "game/TOWSystem/aTOWSystem_InputMechanic.h"

using namespace towtest;

namespace
{
class InputMechanic : public TOWFixture
{
protected:
    // The contestant is looked up last, once the contestants and the props have been started.
    void SetUp() override
    {
        TOWFixture::SetUp();
        startContestants();
        ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED);
        a = &contestant("A");
    }
    // The caller owns the result and deletes it. A name that is not registered gives null, and
    // then no inputs are added. The order of the inputs matters to the sequence rule.
    aTOWInputMechanic* make(const kToken& name, std::initializer_list<const char*> inputs)
    {
        aTOWInputMechanic* mechanic = system().createInputMechanic(name);
        if (mechanic)
            for (const char* input : inputs)
                mechanic->addInput(kToken(input));
        return mechanic;
    }
    tContestant* a = nullptr;
};

TEST_F(InputMechanic, ButtonCountsAnyTriggeredButtonOnce)
{
    aTOWInputMechanic* m = make(aTOWSystem::INPUTMECHANIC_BUTTON, {"A", "B"});
    ASSERT_NE(m, nullptr);
    const struct
    {
        const char* pressed;
        const char* held;
        float expected;
    } ticks[] = {{"A B", "", 1.0f}, {"", "A", 0.0f}, {"B", "", 1.0f}, {"C", "", 0.0f}};
    // Two listed buttons pressed in the same tick still give 1 and not 2; a button that is merely
    // held gives 0, as does "C", which is not listed.
    for (const auto& t : ticks)
    {
        a->pressed = t.pressed;
        a->held = t.held;
        EXPECT_EQ(m->calculateInputDelta(a), t.expected) << t.pressed << "/" << t.held;
    }
    delete m;
}

TEST_F(InputMechanic, SequenceWantsTheButtonsInOrder)
{
    aTOWInputMechanic* m = make(aTOWSystem::INPUTMECHANIC_BUTTONSEQUENCE, {"A", "B"});
    ASSERT_NE(m, nullptr);
    const struct
    {
        const char* pressed;
        float expected;
    } ticks[] = {{"A", 1.0f}, {"A", 0.0f}, {"B", 1.0f}, {"A", 1.0f}, {"", 0.0f}, {"B", 1.0f}};
    // The first A counts and B is wanted next. The second A gives 0 but does not start the
    // sequence over, so the B after it counts. The sequence then wraps round to A, and the empty
    // tick leaves the place in it unchanged.
    for (const auto& t : ticks)
    {
        a->pressed = t.pressed;
        EXPECT_EQ(m->calculateInputDelta(a), t.expected) << t.pressed;
    }
    // A clone starts the sequence afresh: B is out of order for it.
    aTOWInputMechanic* copy = m->clone();
    ASSERT_NE(copy, nullptr);
    a->pressed = "B";
    EXPECT_EQ(copy->calculateInputDelta(a), 0.0f);
    a->pressed = "A";
    EXPECT_EQ(copy->calculateInputDelta(a), 1.0f);
    delete copy;
    delete m;
}

TEST_F(InputMechanic, SequenceWithoutInputsOnlyCountsOverrides)
{
    aTOWInputMechanic* m = make(aTOWSystem::INPUTMECHANIC_BUTTONSEQUENCE, {});
    a->pressed = "A";
    EXPECT_EQ(m->calculateInputDelta(a), 0.0f);
    // A computer's contestant counts as an override, which scores even though there is no button
    // to wait for.
    a->computer = true;
    EXPECT_EQ(m->calculateInputDelta(a), 1.0f);
    delete m;
}

TEST_F(InputMechanic, WiggleCountsSwingsAcrossTheThreshold)
{
    // In the first row 0.8 counts, 0.9 is still on the same side, -0.8 is a swing across, -0.5 is
    // not far enough out, and 0.75 counts again. The second row starts at 0.9 and gets 0, because
    // a first reading has nothing before it to swing from; -0.75 then counts.
    const struct
    {
        std::vector<float> readings;
        std::vector<float> expected;
    } rows[] = {
        {{0.0f, 0.8f, 0.9f, -0.8f, -0.5f, 0.75f}, {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}},
        {{0.9f, -0.75f}, {0.0f, 1.0f}},
    };
    for (const auto& row : rows)
    {
        // The rule remembers earlier readings, so each row needs a new one.
        aTOWInputMechanic* m = make(aTOWSystem::INPUTMECHANIC_ANALOGWIGGLE, {"X"});
        ASSERT_NE(m, nullptr);
        for (std::size_t i = 0; i < row.readings.size(); ++i)
        {
            a->axes = {row.readings[i]};
            EXPECT_EQ(m->calculateInputDelta(a), row.expected[i]) << i;
        }
        delete m;
    }
}

TEST_F(InputMechanic, WiggleCloneKeepsTheMemory)
{
    aTOWInputMechanic* m = make(aTOWSystem::INPUTMECHANIC_ANALOGWIGGLE, {"X", "Y"});
    a->axes = {0.0f, 0.0f};
    // The first reading only fills the memory and scores nothing, so its result is not looked at.
    m->calculateInputDelta(a);
    a->axes = {0.9f, 0.9f};
    EXPECT_EQ(m->calculateInputDelta(a), 1.0f); // X counts, Y is not looked at
    // The memory now has X far out but Y still at 0, because the last call stopped at X. With the
    // same readings the copy therefore finds a swing on Y. A copy with an empty memory would
    // return 0 here, as for any first reading.
    aTOWInputMechanic* copy = m->clone();
    a->axes = {0.9f, 0.9f};
    EXPECT_EQ(copy->calculateInputDelta(a), 1.0f); // now Y
    EXPECT_EQ(copy->calculateInputDelta(a), 0.0f); // both held
    delete copy;
    delete m;
}

TEST_F(InputMechanic, OverrideCountsForOneCallOnly)
{
    for (const kToken& name : {aTOWSystem::INPUTMECHANIC_BUTTON, aTOWSystem::INPUTMECHANIC_BUTTONSEQUENCE,
                               aTOWSystem::INPUTMECHANIC_ANALOGWIGGLE})
    {
        aTOWInputMechanic* m = make(name, {"A"});
        aTOWController_Button button;
        button.setInputOverride();
        // Reading the override also clears it, so one call to set it is good for one read.
        EXPECT_TRUE(button.getInputOverride());
        EXPECT_FALSE(button.getInputOverride());
        a->computer = true;
        EXPECT_EQ(m->calculateInputDelta(a), 1.0f) << name.str();
        // With the computer flag off, the same rule must fall back to the real inputs at once,
        // with nothing left over from the call before.
        a->computer = false;
        EXPECT_EQ(m->calculateInputDelta(a), 0.0f) << name.str();
        delete m;
    }
}

TEST_F(InputMechanic, OnlyTheExactClassNamesAreMade)
{
    // The lookup is case-sensitive and does not accept the bare prefix. An unknown name gives
    // null, so there is nothing to delete here.
    EXPECT_EQ(system().createInputMechanic(kToken("aTOWInputMechanic_buttonsequence")), nullptr);
    EXPECT_EQ(system().createInputMechanic(kToken("aTOWInputMechanic_")), nullptr);
    EXPECT_TRUE(aTOWSystem::isInputMechanicRegistered(kToken("aTOWInputMechanic_ButtonSequence")));
}
} // namespace
