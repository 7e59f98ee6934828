// The tutorial hero's button prompts: shown once at "AnimNode" (0, 0, 10),
// hidden by destroying them, unknown names ignored, and the stun news that
// swaps the stun-attack prompt for the requested move's.
#include <gtest/gtest.h>

#include "support/kTestSupport_ArchetypeError.h"
#include "aHeroSystem_HeroSupport.h"

namespace
{
const std::map<std::string, std::string> PROMPTS = {
    {"LinkedAttachments",
     "string[] LinkedAttachments = {\"ButtonCombo_StunAttack\", \"ButtonCombo_Jump\"};"}};

class TutorialRuko : public herotest::HeroFixture
{
protected:
    void makeTutorial()
    {
        makeHero(PROMPTS, "aTutorialRuko");
        tutorial = static_cast<aTutorialRuko*>(hero);
    }
    std::map<std::string, std::string> others() const override
    {
        std::map<std::string, std::string> all = HeroFixture::others();
        all["ButtonCombo_StunAttack"] = objtest::ddfText("kTestThing");
        all["ButtonCombo_Jump"] = objtest::ddfText("kTestThing");
        return all;
    }
    bool shown(const char* name) { return tutorial->getButtonCombo(kToken(name))->shown; }
    kGameObject* promptOf(const char* name) { return tutorial->getButtonCombo(kToken(name))->object.get(); }
    void stun(bool stunned)
    {
        kMessageVariantArray a;
        a.add(std::int32_t(42));
        a.add(stunned);
        EXPECT_TRUE(sendHero("message_onStun", a));
    }
    void show(const char* name, bool on)
    {
        kMessageVariantArray a;
        a.add(kToken(name));
        a.add(on);
        EXPECT_TRUE(sendHero("showButtonCombo", a));
    }
    void request(const char* name)
    {
        kMessageVariantArray a;
        a.add(kToken(name));
        EXPECT_TRUE(sendHero("setRequestedMove", a));
    }

    aTutorialRuko* tutorial = nullptr;
};

TEST_F(TutorialRuko, APromptIsShownOnceAboveTheHero)
{
    makeTutorial();
    show("ButtonCombo_Missing", true);
    EXPECT_EQ(tutorial->getButtonCombo(kToken("ButtonCombo_Missing")), nullptr);
    show("ButtonCombo_Jump", false);
    EXPECT_EQ(countOf("ButtonCombo_Jump"), 0);
    show("ButtonCombo_Jump", true);
    show("ButtonCombo_Jump", true);
    EXPECT_EQ(countOf("ButtonCombo_Jump"), 1);
    const kGameObject* prompt = promptOf("ButtonCombo_Jump");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getAttachee(), tutorial);
    EXPECT_FLOAT_EQ(prompt->getPosition().z, 10.0f);
    show("ButtonCombo_Jump", false);
    tickFrame(0.0f);
    EXPECT_EQ(countOf("ButtonCombo_Jump"), 0);
    EXPECT_FALSE(shown("ButtonCombo_Jump"));
}

// The test hero's model has no "AnimNode": once the model is there, the
// prompt rides in the hero's own space at the same offset, so it stays 10
// units above the hero wherever the hero goes (on the unknown bone it
// stayed where it was shown).
TEST_F(TutorialRuko, APromptFollowsTheHeroWhoseModelLacksItsNode)
{
    makeTutorial();
    ASSERT_TRUE(activate(*tutorial->getVisuals().getActor()));
    show("ButtonCombo_Jump", true);
    const kGameObject* prompt = promptOf("ButtonCombo_Jump");
    ASSERT_NE(prompt, nullptr);
    const kVectorF3 places[] = {kVectorF3(3.0f, 0.0f, 0.0f), kVectorF3(3.0f, -4.0f, 0.0f),
                                kVectorF3(-2.0f, 1.0f, 0.0f)};
    for (const kVectorF3& place : places)
    {
        tutorial->setPosition(place);
        tickFrame();
        tickFrame();
        EXPECT_NEAR(tutorial->getPosition().x, place.x, 0.1f) << "the hero did not go there";
        EXPECT_NEAR(tutorial->getPosition().y, place.y, 0.1f) << "the hero did not go there";
        const kVectorF3 gap = prompt->getPosition() - tutorial->getPosition();
        EXPECT_NEAR(gap.x, 0.0f, 1e-3f) << place.x << " " << place.y;
        EXPECT_NEAR(gap.y, 0.0f, 1e-3f) << place.x << " " << place.y;
        EXPECT_NEAR(gap.z, 10.0f, 1e-3f) << place.x << " " << place.y;
    }
}

TEST_F(TutorialRuko, StunNewsSwapsTheStunPromptForTheRequestedMove)
{
    makeTutorial();
    // Before a move is requested only the stun prompt changes.
    stun(false);
    EXPECT_TRUE(shown("ButtonCombo_StunAttack"));
    stun(true);
    EXPECT_FALSE(shown("ButtonCombo_StunAttack"));
    EXPECT_FALSE(shown("ButtonCombo_Jump"));
    request("ButtonCombo_Jump");
    stun(true);
    EXPECT_TRUE(shown("ButtonCombo_Jump"));
    EXPECT_FALSE(shown("ButtonCombo_StunAttack"));
    stun(false);
    EXPECT_FALSE(shown("ButtonCombo_Jump"));
    EXPECT_TRUE(shown("ButtonCombo_StunAttack"));
}

TEST_F(TutorialRuko, ARequestedMoveEqualToTheStunPromptFollowsTheLastStep)
{
    makeTutorial();
    request("ButtonCombo_StunAttack");
    // Hidden then shown: it ends shown.
    stun(true);
    EXPECT_TRUE(shown("ButtonCombo_StunAttack"));
    EXPECT_EQ(countOf("ButtonCombo_StunAttack"), 1);
    // Shown then hidden: it ends hidden.
    stun(false);
    EXPECT_FALSE(shown("ButtonCombo_StunAttack"));
    // The requested move outlives a reset.
    tutorial->revive();
    EXPECT_STREQ(tutorial->getRequestedMove().str(), "ButtonCombo_StunAttack");
}

// A prompt something else destroyed (a level script) is gone for the hero
// too: hiding it destroys nothing more, and showing it again makes a new one.
TEST_F(TutorialRuko, APromptDestroyedByAnotherIsNotDestroyedAgain)
{
    makeTutorial();
    show("ButtonCombo_Jump", true);
    kGameObject* prompt = promptOf("ButtonCombo_Jump");
    ASSERT_NE(prompt, nullptr);
    manager.destroyGameObject(*prompt);
    tickFrame(0.0f);
    EXPECT_EQ(countOf("ButtonCombo_Jump"), 0);
    EXPECT_EQ(promptOf("ButtonCombo_Jump"), nullptr);
    show("ButtonCombo_Jump", false);
    tickFrame(0.0f);
    EXPECT_FALSE(shown("ButtonCombo_Jump"));
    show("ButtonCombo_Jump", true);
    EXPECT_EQ(countOf("ButtonCombo_Jump"), 1);
    EXPECT_NE(promptOf("ButtonCombo_Jump"), nullptr);
}

TEST_F(TutorialRuko, TheArchetypeNeedsItsPromptList)
{
    EXPECT_EQ(loadHeroType({}, "aTutorialRuko"), nullptr);
    EXPECT_EQ(loadError, archetypetest::itemError("Hero", "Could not get item: LinkedAttachments"));
}
} // namespace
