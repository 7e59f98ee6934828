// A hero's melee weapon: its props loaded from the type's files, grown in
// 0.1 s and shrunk in 0.2 s, placed at the draw scale, played by its own
// state engine (which hears the power level and the props' tags), repeats
// ignored while the first prop's clip runs, and the two resets.
#include <gtest/gtest.h>

#include "game/AvatarSystem/aAvatarSystem_VisualsSupport.h"
#include "game/HeroSystem/aHeroSystem_PoweredWeapon.h"
#include "game/HeroSystem/aHeroSystem_PoweredWeaponFoundation.h"

namespace
{
using avvistest::clip;

// Builds a melee weapon from files held only in memory and drives it by hand. SetUp() supplies the
// prop and state engine files, load() turns them into a foundation, and make() goes on to a weapon
// with two activated props. A test calls load() or make() itself, as both pointers are null until
// then. TearDown() deletes whatever was made, the weapon before the foundation it was initialised
// from.
class PoweredWeapon : public avvistest::VisualsFixture
{
protected:
    void SetUp() override
    {
        VisualsFixture::SetUp();
        // The props: a looping default and a half-second swing.
        assetdisc::unmount();
        // If an ASSERT_ fails in SetUp(), gtest skips the test body but still runs TearDown().
        ASSERT_TRUE(assetdisc::mount(disctest::archive({
            disctest::file("BLADE.XML", assettest_text(R"(<ActorTemplate><Model File="A.TMF"/><Animations>
<Animation Name="Default" File="IDLE.TAF"/><Animation Name="swing" File="ONCE.TAF"/></Animations></ActorTemplate>)")),
            disctest::file("A.TMF", animformat::model(animtest::armModel())),
            disctest::file("IDLE.TAF", clip(1.0f, false)),
            disctest::file("ONCE.TAF", clip(0.5f, false)),
        })));
        // The pak never touches a disk: the builder is written through a binary scribe, and the
        // saved bytes are then loaded as if read from a file.
        kTextPakConsole builder(kTokenPath("BUILD.PAK"), kString(), kString("SEL"));
        // The engine file declares the int that powerLevel() later reads back.
        const std::string text =
            setest::seFile("<Variable name=\"externallySetPowerLevel\" type=\"int\"/>", setest::classic("A"));
        ASSERT_TRUE(builder.addFile(kTokenPath("SE\\WEAPON.XML"), setest::toString(text)));
        kScribe scribe(kScribe::BINARY_WRITE);
        builder.transcribe(scribe);
        scribe.close();
        const ktArray<char>& bytes = scribe.getSavedBytes();
        auto& pak = *static_cast<kTextPak*>(states().getTextPak());
        // The text pak belongs to the fixture's state system and is reused, so its old contents
        // are unloaded before the new bytes go in.
        pak.unload();
        ASSERT_TRUE(pak.loadBuffer(bytes.begin(), bytes.getCount()));
    }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so a test that only loads a foundation, or stops
        // early, needs no special case.
        delete weapon;
        delete foundation;
        VisualsFixture::TearDown();
    }

    // Returns the result instead of asserting it, so that a test can expect a failure and then
    // inspect the error and the half-filled foundation. The pointer is overwritten without a
    // delete, so a test that loads again must first delete the old foundation.
    bool load(std::initializer_list<const char*> files, std::initializer_list<const char*> bones,
              const char* stateFile = "SE\\WEAPON.XML")
    {
        ktArray<kTokenPath> paths;
        for (const char* f : files)
            paths.add(kTokenPath(f));
        foundation = new aPoweredWeaponFoundation();
        error = "";
        return foundation->initialise(paths, kTokenPath(stateFile), tokenList(bones), visualLevel, error);
    }
    // Two blades, drawn stowed and active.
    void make()
    {
        ASSERT_TRUE(load({"BLADE.XML", "BLADE.XML"}, {"hand", "arm"})) << error.c_str();
        weapon = new aPoweredWeapon();
        ASSERT_TRUE(weapon->initialise(kTransform(), *foundation, error)) << error.c_str();
        ASSERT_EQ(weapon->getPropCount(), 2);
        for (std::int32_t i = 0; i < 2; ++i)
            ASSERT_TRUE(activate(*weapon->getProp(i)));
    }
    // Steps the fixture before reading the mask, so a draw change made just before is seen. The
    // step does not advance the draw scale, which moves only with weapon->tick().
    bool visible(std::int32_t i)
    {
        step();
        return (weapon->getProp(i)->getPropertyMask() & kInstance::PROPERTY_VISIBLE) != 0;
    }
    std::int32_t powerLevel() const
    {
        // Starts at -1, a value no test expects, so a failed read cannot pass for a level of 0.
        std::int32_t value = -1;
        EXPECT_TRUE(weapon->getStateEngine()->getWorkingData()->getVariable(
            aPoweredWeapon::EXTERNALLY_SET_POWER_LEVEL_INT, value, true));
        return value;
    }

    kString error;
    aPoweredWeaponFoundation* foundation = nullptr;
    aPoweredWeapon* weapon = nullptr;
};

TEST_F(PoweredWeapon, LoadingFailsWithItsTexts)
{
    // Two props with one bone name: the counts must match.
    EXPECT_FALSE(load({"BLADE.XML", "BLADE.XML"}, {"hand"}));
    EXPECT_STREQ(error.c_str(), aPoweredWeaponFoundation::BONE_COUNT_ERROR);
    // Both props and the state engine were loaded before the count was checked.
    EXPECT_EQ(foundation->getPropCount(), 2);
    EXPECT_NE(foundation->getStateEngineData(), nullptr);
    delete foundation;

    // One prop and one bone agree, so the failure can only come from the state engine, whose path
    // ends up in the message.
    EXPECT_FALSE(load({"BLADE.XML"}, {"hand"}, "SE\\NONE.XML"));
    EXPECT_STREQ(error.c_str(), "The state engine SE\\NONE.XML failed to load.");
    delete foundation;

    EXPECT_FALSE(load({"BLADE.XML", ""}, {"hand", "arm"}));
    EXPECT_STREQ(error.c_str(), "Prop element creation failed while trying to create from file .");
    // Loading stops at the prop that fails and rolls nothing back: the first prop stays, together
    // with its bone name.
    EXPECT_EQ(foundation->getPropCount(), 1);
    EXPECT_EQ(foundation->getPropElementBoneName(0), kToken("hand"));
}

TEST_F(PoweredWeapon, DrawsIn01SecondsAndPutsAwayIn02)
{
    make();
    EXPECT_EQ(weapon->getDrawState(), aPoweredWeapon::DRAW_STOWED);
    EXPECT_FALSE(visible(0));
    weapon->setWeaponOut(false); // already stowed
    EXPECT_EQ(weapon->getDrawState(), aPoweredWeapon::DRAW_STOWED);

    // The state changes at once, but the scale waits for the next tick. The props are already
    // shown at scale 0.
    weapon->setWeaponOut(true);
    EXPECT_EQ(weapon->getDrawState(), aPoweredWeapon::DRAW_GROWING);
    EXPECT_FLOAT_EQ(weapon->getDrawScale(), 0.0f);
    EXPECT_TRUE(visible(0));
    EXPECT_TRUE(visible(1));
    // 0.05 s of the 0.1 s growth gives 0.05 / 0.1 = 0.5. A growing weapon already counts as drawn.
    weapon->tick(0.05f);
    EXPECT_FLOAT_EQ(weapon->getDrawScale(), 0.5f);
    EXPECT_TRUE(weapon->isDrawn());
    weapon->setWeaponOut(true); // growing: nothing
    EXPECT_FLOAT_EQ(weapon->getDrawScale(), 0.5f);

    // Placing a prop at scale 2 while half grown gives scale 1.
    kTransform placed;
    placed.scale = 2.0f;
    placed.x = 3.0f;
    weapon->setTransform(placed, 1);
    step();
    EXPECT_FLOAT_EQ(weapon->getProp(1)->getTransform().scale, 1.0f);
    // Only the scale is multiplied by the draw scale; the position passes through unchanged.
    EXPECT_FLOAT_EQ(weapon->getProp(1)->getTransform().x, 3.0f);

    weapon->tick(0.05f);
    EXPECT_EQ(weapon->getDrawState(), aPoweredWeapon::DRAW_OUT);
    EXPECT_FLOAT_EQ(weapon->getDrawScale(), 1.0f);

    weapon->setWeaponOut(false);
    EXPECT_EQ(weapon->getDrawState(), aPoweredWeapon::DRAW_SHRINKING);
    EXPECT_FALSE(weapon->isDrawn());
    // Shrinking takes twice as long: 0.1 / 0.2 = 0.5 is lost from the full 1.0.
    weapon->tick(0.1f);
    EXPECT_FLOAT_EQ(weapon->getDrawScale(), 0.5f);
    EXPECT_TRUE(visible(0)); // still shown while shrinking
    // A second put-away must not restart the shrinking, or the next 0.1 s would not finish it.
    weapon->setWeaponOut(false);
    EXPECT_EQ(weapon->getDrawState(), aPoweredWeapon::DRAW_SHRINKING);
    weapon->tick(0.1f);
    EXPECT_EQ(weapon->getDrawState(), aPoweredWeapon::DRAW_STOWED);
    EXPECT_FLOAT_EQ(weapon->getDrawScale(), 0.0f);
    EXPECT_FALSE(visible(0));
    EXPECT_FALSE(visible(1));

    // A put-away while growing shrinks from the scale reached.
    weapon->setWeaponOut(true);
    // Growing for 0.06 s reaches 0.6, and 0.02 / 0.2 = 0.1 is then taken off, leaving 0.5.
    // Shrinking from full size would leave 0.9.
    weapon->tick(0.06f);
    weapon->setWeaponOut(false);
    weapon->tick(0.02f);
    EXPECT_NEAR(weapon->getDrawScale(), 0.5f, 1e-5f);
}

TEST_F(PoweredWeapon, RepeatsWaitForTheFirstPropsClipToEnd)
{
    make();
    // How many requests each prop gained from one call (a prop may queue its
    // own default loop as well, so the count is taken around the call).
    auto play = [&](bool force)
    {
        const std::int32_t before[2] = {weapon->getProp(0)->getQueueCount(),
                                        weapon->getProp(1)->getQueueCount()};
        weapon->playAnimation(kToken("swing"), kAnimationParams(), 0.0f, force);
        // Both props must gain the same number of requests, or the two blades would drift apart.
        EXPECT_EQ(weapon->getProp(1)->getQueueCount() - before[1],
                  weapon->getProp(0)->getQueueCount() - before[0]);
        return weapon->getProp(0)->getQueueCount() - before[0];
    };
    EXPECT_EQ(play(false), 1);
    step(0.1f);
    EXPECT_EQ(weapon->getCurrentAnimation(), kToken("swing"));
    EXPECT_EQ(play(false), 0); // ignored while it runs
    EXPECT_EQ(play(true), 1);  // unless forced
    // The forced request started the clip again, so the time that follows has to cover its half
    // second afresh.
    step(0.1f);
    step(1.0f); // past the half-second clip
    EXPECT_EQ(play(false), 1);
    EXPECT_EQ(weapon->getProp(1)->getCurrentAnimation(), kToken("swing"));
}

TEST_F(PoweredWeapon, PowerLevelTagsAndResets)
{
    make();
    weapon->tick(0.0f);
    weapon->powerUp(3);
    EXPECT_EQ(powerLevel(), 3);
    weapon->onAnimationTag(kToken("swing"), kToken("HIT"), 0.2f);
    EXPECT_EQ(weapon->getStateEngine()->getWorkingData()->eventOccurranceCount(kToken("HIT")), 1);
    // Sets the current animation name without playing anything, which gives the resets below
    // something to keep or clear.
    weapon->onAnimationStart(kToken("swing"));
    weapon->setWeaponOut(true);
    weapon->tick(0.05f);

    // With true, a half-grown weapon is stowed at once, without shrinking, while the animation
    // name and power level survive.
    weapon->processResetMessage(true);
    EXPECT_EQ(weapon->getCurrentAnimation(), kToken("swing"));
    EXPECT_EQ(weapon->getDrawState(), aPoweredWeapon::DRAW_STOWED);
    EXPECT_FLOAT_EQ(weapon->getDrawScale(), 0.0f);
    EXPECT_FALSE(visible(0));
    EXPECT_EQ(powerLevel(), 3);

    // With false, the power level returns to 0 and the animation name to the default.
    weapon->processResetMessage(false);
    EXPECT_EQ(powerLevel(), 0);
    EXPECT_EQ(weapon->getCurrentAnimation(), aPoweredWeapon::DEFAULT_ANIMATIONNAME);
    // Messages go to the weapon's own component, which handles none.
    EXPECT_FALSE(weapon->processMessage(kToken("anything"), kMessageVariantArray()));
}

TEST(PoweredWeaponWithoutProps, RequestsPlayNothingAndNeverWait)
{
    // Never initialised, so it has no props whose clip could be waited for.
    aPoweredWeapon weapon;
    EXPECT_EQ(weapon.getPropCount(), 0);
    weapon.onAnimationStart(kToken("swing"));
    weapon.playAnimation(kToken("swing"), kAnimationParams(), 0.0f, false);
    weapon.tick(0.1f);
    weapon.setWeaponOut(true);
    // The draw state still runs on time alone: 0.1 s completes the growth with nothing to scale.
    weapon.tick(0.1f);
    EXPECT_EQ(weapon.getDrawState(), aPoweredWeapon::DRAW_OUT);
    EXPECT_FALSE(weapon.processMessage(kToken("anything"), kMessageVariantArray()));
}
} // namespace
