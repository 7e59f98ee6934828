// The action box on test props in a world with real collision: who stands
// in it, the owner's permission asked each tick, the prompt and the
// messages to the actors, leaving, deactivation, departures from the level,
// and where the box and the indicator stand on a turned owner.
#include <gtest/gtest.h>

#include <cmath>
#include <gmock/gmock.h>

#include "aPropSystem_PropSupport.h"

using namespace proptest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace
{
// The prompt as the events show it: the glyph byte, then the words.
const std::string PROMPT = "\xBD - Press to Interact";

class ActionableTest : public PropFixture
{
protected:
    // A test prop "Box" (id 1) with an action box of half-size 1 unless
    // bounds says otherwise, and the players P1 (id 2) and P2 (id 3) far
    // away; two frames run.
    tTestProp* make(const char* bounds = "vector actionBounds = (1, 1, 1);",
                    const char* offset = "vector actionBoundsOffset = (0, 0, 0);",
                    const char* indicator = "vector indicatorOffset = (0, 0, 0);")
    {
        setDDFs({{"Box", propDDF({{"actionBounds", bounds},
                                  {"actionBoundsOffset", offset},
                                  {"indicatorOffset", indicator}},
                                 "tTestProp")},
                 {"Player", objtest::ddfText("tPropPlayer", "", "", "\"Player\"")},
                 {"Thing", objtest::ddfText("kTestThing")}});
        addRecord("Box", "Box", 1);
        addRecord("Player", "P1", 2);
        addRecord("Player", "P2", 3);
        if (startProps() != K_RESULT_SUCCEEDED)
            return nullptr;
        p1 = &placePlayer("P1", FAR);
        p2 = &placePlayer("P2", FAR);
        frame();
        frame();
        takeEvents();
        return prop<tTestProp>("Box");
    }
    void move(tPropPlayer& player, const kVectorF3& at)
    {
        player.placeSphere(*bodyCollision, at);
        flush();
    }

    static inline const kVectorF3 FAR{8.0f, 8.0f, 0.0f};
    tPropPlayer* p1 = nullptr;
    tPropPlayer* p2 = nullptr;
};

TEST_F(ActionableTest, ThePromptIsTheGlyphAndTheWords)
{
    EXPECT_EQ(std::strlen(aActionableComponent::PROMPT_TEXT.str()), 21u);
    EXPECT_EQ(static_cast<unsigned char>(aActionableComponent::PROMPT_TEXT.str()[0]), 0xBDu);
    EXPECT_EQ(aActionableComponent::PROMPT_SECONDS, 10.0f);
}

TEST_F(ActionableTest, WithoutBoundsThereIsNoBoxAndNobodyIsNoticed)
{
    tTestProp* box = make("vector actionBounds = (0, 0, 0);");
    ASSERT_NE(box, nullptr) << initialiseError;
    EXPECT_EQ(box->getActionComponent().getActionBoxInstance(), nullptr);
    move(*p1, kVectorF3());
    frame();
    frame();
    EXPECT_THAT(takeEvents(), IsEmpty());
    EXPECT_EQ(box->getActionComponent().getActioneeCount(), 0);
}

TEST_F(ActionableTest, ARefusedActorGetsNothingUntilThePermissionComes)
{
    tTestProp* box = make();
    ASSERT_NE(box, nullptr) << initialiseError;
    box->allow = false;
    move(*p1, kVectorF3(0.5f, 0.0f, 0.0f));
    frame();
    EXPECT_THAT(takeEvents(), ElementsAre("entered P1"));
    frame();
    EXPECT_THAT(takeEvents(), IsEmpty());
    box->allow = true;
    frame();
    EXPECT_THAT(takeEvents(), ElementsAre("level message_putDialogInViewport 2 " + PROMPT + " 10",
                                          "P1 message_addActionableObject 1"));
    EXPECT_EQ(box->getActionComponent().getActioneeCount(), 1);
    // Withdrawn permission takes it back at the next tick.
    box->allow = false;
    frame();
    EXPECT_THAT(takeEvents(),
                ElementsAre("level message_clearDialogInViewport 2", "P1 message_removeActionableObject 1"));
    EXPECT_EQ(box->getActionComponent().getActioneeCount(), 0);
}

TEST_F(ActionableTest, TwoPlayersEachGetTheirPromptAndLeavingTakesItBack)
{
    tTestProp* box = make();
    ASSERT_NE(box, nullptr) << initialiseError;
    move(*p1, kVectorF3(0.5f, 0.0f, 0.0f));
    move(*p2, kVectorF3(-0.5f, 0.0f, 0.0f));
    frame();
    EXPECT_THAT(takeEvents(),
                UnorderedElementsAre("entered P1", "entered P2",
                                     "level message_putDialogInViewport 2 " + PROMPT + " 10",
                                     "level message_putDialogInViewport 3 " + PROMPT + " 10",
                                     "P1 message_addActionableObject 1", "P2 message_addActionableObject 1"));
    EXPECT_EQ(box->getActionComponent().getActioneeCount(), 2);
    frame();
    EXPECT_THAT(takeEvents(), IsEmpty());

    move(*p1, FAR);
    frame();
    EXPECT_THAT(takeEvents(), ElementsAre("level message_clearDialogInViewport 2",
                                          "P1 message_removeActionableObject 1", "exited P1"));
    EXPECT_EQ(box->getActionComponent().getActioneeCount(), 1);
}

TEST_F(ActionableTest, DeactivationLetsEveryoneGoAndOnlyActioneesLoseTheirPrompt)
{
    tTestProp* box = make();
    ASSERT_NE(box, nullptr) << initialiseError;
    box->refused = kToken("P2");
    move(*p1, kVectorF3(0.5f, 0.0f, 0.0f));
    move(*p2, kVectorF3(-0.5f, 0.0f, 0.0f));
    frame();
    takeEvents();
    box->getActionComponent().onDeactivate();
    EXPECT_THAT(takeEvents(),
                UnorderedElementsAre("exited P1", "exited P2", "level message_clearDialogInViewport 2",
                                     "P1 message_removeActionableObject 1"));
    EXPECT_EQ(box->getActionComponent().getActioneeCount(), 0);
    EXPECT_TRUE(box->getActionComponent().getCandidates().isEmpty());
}

// An actor that touched the box since the last tick is held too: a box
// deactivated then must let it go, or the actor's later end reaches the
// box's freed memory.
TEST_F(ActionableTest, DeactivationLetsGoOfActorsThatTouchedSinceTheLastTick)
{
    tTestProp* box = make();
    ASSERT_NE(box, nullptr) << initialiseError;
    move(*p1, kVectorF3(0.5f, 0.0f, 0.0f));
    bodyCollision->collideWorld();
    box->getActionComponent().onDeactivate();
    EXPECT_EQ(manager.getReferenceManager()->getHolders(*p1), nullptr);
    manager.destroyGameObject(*box);
    frame();
    manager.destroyGameObject(*p1);
    frame();
    EXPECT_EQ(manager.getGameObject(kToken("P1")), nullptr);
}

TEST_F(ActionableTest, AnActorLeavingTheLevelIsForgottenAndItsPromptCleared)
{
    tTestProp* box = make();
    ASSERT_NE(box, nullptr) << initialiseError;
    move(*p1, kVectorF3(0.5f, 0.0f, 0.0f));
    frame();
    takeEvents();
    manager.destroyGameObject(*p1);
    frame();
    EXPECT_THAT(takeEvents(), ElementsAre("level message_clearDialogInViewport 2", "exited P1"));
    EXPECT_EQ(box->getActionComponent().getActioneeCount(), 0);
    EXPECT_TRUE(box->getActionComponent().getCandidates().isEmpty());
    frame();
    EXPECT_THAT(takeEvents(), IsEmpty());
}

// One actor of two in the box leaves the level, as an actionee or having
// only touched the box since the last tick: the box forgets it, and the
// other stays served (still an actionee, its prompt taken back only when it
// walks out).
TEST_F(ActionableTest, AnActorGoneBesideAnotherLeavesTheOtherServed)
{
    const struct
    {
        const char* what;
        bool ticked; // the gone actor was in the box for a tick
    } cases[] = {{"an actionee", true}, {"touched since the last tick", false}};
    for (const auto& c : cases)
    {
        tTestProp* box = make();
        ASSERT_NE(box, nullptr) << initialiseError;
        move(*p2, kVectorF3(-0.5f, 0.0f, 0.0f));
        frame();
        move(*p1, kVectorF3(0.5f, 0.0f, 0.0f));
        if (c.ticked)
            frame();
        else
            bodyCollision->collideWorld();
        takeEvents();
        manager.destroyGameObject(*p1);
        frame();
        takeEvents();
        const aActionableComponent& action = box->getActionComponent();
        EXPECT_EQ(action.getActioneeCount(), 1) << c.what;
        ASSERT_EQ(action.getCandidates().getCount(), 1) << c.what;
        EXPECT_EQ(action.getCandidates().begin()->key().get(), p2) << c.what;
        move(*p2, FAR);
        frame();
        EXPECT_THAT(takeEvents(), ElementsAre("level message_clearDialogInViewport 3",
                                              "P2 message_removeActionableObject 1", "exited P2"))
            << c.what;
        EXPECT_EQ(action.getActioneeCount(), 0) << c.what;
        restart();
    }
}

TEST_F(ActionableTest, OnAQuarterTurnTheBoxOffsetTurnsAndTheIndicatorOffsetDoesNot)
{
    tTestProp* box = make("vector actionBounds = (0.5, 0.5, 0.5);", "vector actionBoundsOffset = (2, 0, 0);",
                          "vector indicatorOffset = (2, 0, 0);");
    ASSERT_NE(box, nullptr) << initialiseError;
    const float half = std::sqrt(0.5f);
    box->setRotation(kQuatF4(0.0f, 0.0f, half, half));
    frame();
    const kVectorF3 boxAt = box->getActionComponent().getActionBoxInstance()->getTransform().getTranslate();
    EXPECT_NEAR(boxAt.x, 0.0f, 1e-5f);
    EXPECT_NEAR(boxAt.y, 2.0f, 1e-5f);
    const kVectorF3 indicatorAt =
        box->getActionComponent().getIndicatorInstance()->getTransform().getTranslate();
    EXPECT_NEAR(indicatorAt.x, 2.0f, 1e-5f);
    EXPECT_NEAR(indicatorAt.y, 0.0f, 1e-5f);
    takeEvents();
    // Only the turned box notices a player.
    move(*p1, kVectorF3(2.0f, 0.0f, 0.0f));
    frame();
    EXPECT_THAT(takeEvents(), IsEmpty());
    move(*p1, kVectorF3(0.0f, 2.0f, 0.0f));
    frame();
    EXPECT_THAT(takeEvents(),
                ElementsAre("entered P1", "level message_putDialogInViewport 2 " + PROMPT + " 10",
                            "P1 message_addActionableObject 1"));
}

TEST_F(ActionableTest, ADisabledBoxCollectsNobody)
{
    tTestProp* box = make();
    ASSERT_NE(box, nullptr) << initialiseError;
    move(*p1, kVectorF3(0.5f, 0.0f, 0.0f));
    frame();
    takeEvents();
    box->getActionComponent().disableAction();
    frame();
    frame();
    EXPECT_THAT(takeEvents(), ElementsAre("level message_clearDialogInViewport 2",
                                          "P1 message_removeActionableObject 1", "exited P1"));
    box->getActionComponent().enableAction();
    frame();
    frame();
    EXPECT_EQ(box->getActionComponent().getActioneeCount(), 1);
}
} // namespace
