// Bars: the clamped amount scrubbing the front model, the health warning,
// the power bar's icons, and archetypes whose parts are all optional.
#include <gtest/gtest.h>

#include "aHudSystem_TestSupport.h"
#include "game/HudSystem/aHudSystem_HudBar.h"

namespace
{
using hudtest::PropElement;
using hudtest::TableRecord;

// Fixture with a record that describes every part a bar can have. Each test picks an archetype
// type, and the elements note the instances made from them, so a test can tell which part an
// instance came from.
struct BarTest : ::testing::Test
{
    void SetUp() override
    {
        // Static, hence shared by all drivers and tests; it is set here so that no earlier value
        // carries over.
        aHudDriver::s_hackScale = 1.0f;
        // An offset different from the other parts' identity transforms, so that the power bar
        // test can see it applied to the icon.
        const kTransform iconAt(kVectorF3(0.5f, 0.0f, 0.0f), 1.0f, kQuatF4(0, 0, 0, 1));
        record.set("driverNodeName", kToken("carrier"))
            .set("driverElement", static_cast<kElement*>(&driver))
            .set("driverFadeStart", 5.0f)
            .set("driverFadeEnd", 10.0f)
            .set("driverHasFade", true)
            .set("barElementFront", kChildElement(&front, kTransform()))
            .set("barElementIcon", kChildElement(&icon, iconAt))
            .set("barElementBack", kChildElement(&back, kTransform()))
            .set("barElementIcon1", kChildElement(&icon1, kTransform()))
            .set("barElementIcon2", kChildElement(&icon2, kTransform()));
    }
    // An active clone of a prototype of archetype A, entered and idle.
    template <class T, class A> std::unique_ptr<T> activeBar(A& archetype)
    {
        // EXPECT is used throughout because ASSERT returns without a value and cannot stand in a
        // function that returns one. T must be the type that the archetype instantiates, since the
        // casts are unchecked.
        kString err;
        EXPECT_TRUE(archetype.initialise(record, err));
        EXPECT_TRUE(err.isEmpty()) << err.c_str();
        kGameObjectRecord objectRecord(record, kTransform(), kToken("bar"), 1);
        // Replaces the prototype of any earlier call. The fixture keeps it so that a test can
        // clone it again.
        prototype.reset(archetype.instantiateHudElement(objectRecord, err));
        EXPECT_NE(prototype, nullptr);
        std::unique_ptr<T> bar(static_cast<T*>(prototype->clone()));
        bar->activate();
        // Activation alone leaves the driver in DRIVER_STATE_NONE. It has to be sent in, and the
        // end of "enter" reported by hand, before it is idle.
        bar->setDriverStateActive();
        bar->onAnimationEnd(kToken("enter"));
        EXPECT_EQ(bar->getDriverState(), aHudDriver::DRIVER_STATE_IDLE);
        return bar;
    }

    PropElement driver, front, icon, back, icon1, icon2;
    TableRecord record;
    std::unique_ptr<aHudBase> prototype;
};

TEST_F(BarTest, AmountIsClampedAndScrubsTheFront)
{
    aHudBarBossArchetype archetype;
    auto bar = activeBar<aHudBarBoss>(archetype);
    ASSERT_NE(bar->getBarInstance(), nullptr);
    EXPECT_STREQ(bar->getBarInstance()->getCurrentAnimation().str(), "range");
    EXPECT_TRUE(bar->getBarInstance()->getCurrentParams().m_manual);
    EXPECT_NE(bar->getIconInstance(), nullptr);
    EXPECT_NE(bar->getBackInstance(), nullptr);
    // The amount is held between 0 and 0.999, so a full bar of 1 is stored as 0.999, and so is 7.
    const struct
    {
        float set, stored;
    } cases[] = {{1.0f, 0.999f}, {-0.5f, 0.0f}, {0.25f, 0.25f}, {7.0f, 0.999f}};
    for (const auto& c : cases)
    {
        bar->setAmount(c.set);
        EXPECT_FLOAT_EQ(bar->getAmount(), c.stored);
        // A tick of no length is enough to bring the front model to the stored amount.
        bar->tick(0.0f);
        EXPECT_FLOAT_EQ(bar->getBarInstance()->getManualFraction(), c.stored);
    }
}

TEST_F(BarTest, SameAmountReactsOnce)
{
    aHudBarBossArchetype archetype;
    auto bar = activeBar<aHudBarBoss>(archetype);
    bar->setAmount(0.5f);
    EXPECT_EQ(bar->getDriverState(), aHudDriver::DRIVER_STATE_HAPPY);
    EXPECT_STREQ(bar->getDriverInstance()->getCurrentAnimation().str(), "happy");
    bar->onAnimationEnd(kToken("happy"));
    // Stays under driverFadeStart (5), so the bar is still plainly idle when the same amount is
    // set again. That call must neither cheer the driver nor reset the 3 already counted.
    bar->tick(3.0f);
    bar->setAmount(0.5f);
    EXPECT_EQ(bar->getDriverState(), aHudDriver::DRIVER_STATE_IDLE);
    EXPECT_FLOAT_EQ(bar->getIdleTime(), 3.0f);
}

TEST_F(BarTest, HealthWarnsBelowOneTenth)
{
    // The limit itself does not warn: 0.1 stays calm and 0.05 excites. An amount of 0 warns
    // although a new bar already holds 0 and the call changes nothing.
    const struct
    {
        float amount;
        bool warns;
    } cases[] = {{0.05f, true}, {0.0f, true}, {0.1f, false}, {0.5f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.amount);
        aHudBarHealthArchetype archetype;
        auto bar = activeBar<aHudBarHealth>(archetype);
        bar->setAmount(c.amount);
        bar->onAnimationEnd(kToken("happy")); // back to idle after the change
        for (int i = 0; i < 3; ++i)
        {
            bar->tick(4.0f);
            EXPECT_EQ(bar->getDriverState() == aHudDriver::DRIVER_STATE_EXCITED, c.warns);
            bar->onAnimationEnd(kToken("excite")); // each return to idle excites it again
        }
        // A warning bar never starts fading: its idle time is one tick at most.
        EXPECT_FLOAT_EQ(bar->getIdleTime(), c.warns ? 4.0f : 12.0f);
    }
}

TEST_F(BarTest, PowerLevelChoosesTheIcon)
{
    aHudBarPowerArchetype archetype;
    auto bar = activeBar<aHudBarPower>(archetype);
    // Activation has already made the plain icon, before any power level is set. The check has to
    // stop the test, as the lines below read the last entry.
    ASSERT_EQ(icon.made.size(), 1u);
    EXPECT_EQ(bar->getIconInstance(), icon.last());
    // The plain icon's local transform after the bar's (identity).
    EXPECT_FLOAT_EQ(icon.at.back().x, 0.5f);

    bar->changePowerLevel(3);
    // Level 3 uses the plain icon's element again, but as a new instance: two have now been made
    // from it.
    EXPECT_EQ(icon.made.size(), 2u);
    EXPECT_EQ(bar->getIconInstance(), icon.last());
    EXPECT_EQ(bar->getDriverState(), aHudDriver::DRIVER_STATE_EXCITED);

    // Back to idle first, so that the excited state seen after the next change is that change's
    // own doing.
    bar->onAnimationEnd(kToken("excite"));
    bar->changePowerLevel(2);
    EXPECT_EQ(icon2.made.size(), 1u);
    EXPECT_EQ(bar->getIconInstance(), icon2.last());
    EXPECT_EQ(bar->getDriverState(), aHudDriver::DRIVER_STATE_EXCITED);
    bar->changePowerLevel(1);
    EXPECT_EQ(bar->getIconInstance(), icon1.last());
    bar->deactivate();
    // Deactivation must clear the pointers to the icon, front and driver instances, so that none
    // can be used afterwards.
    EXPECT_EQ(bar->getIconInstance(), nullptr);
    EXPECT_EQ(bar->getBarInstance(), nullptr);
    EXPECT_EQ(bar->getDriverInstance(), nullptr);
}

TEST_F(BarTest, PartsAreOptional)
{
    for (const char* item : {"barElementFront", "barElementIcon", "barElementBack"})
        record.values.erase(item);
    aHudBarBossArchetype archetype;
    auto bar = activeBar<aHudBarBoss>(archetype);
    EXPECT_EQ(bar->getBarInstance(), nullptr);
    EXPECT_EQ(bar->getIconInstance(), nullptr);
    EXPECT_EQ(bar->getBackInstance(), nullptr);
    // With no front model to scrub, the amount must still be stored and the tick must cope with
    // the null instance.
    bar->setAmount(0.5f);
    bar->tick(0.1f);
    EXPECT_FLOAT_EQ(bar->getAmount(), 0.5f);
}
} // namespace

namespace
{
TEST_F(BarTest, ClonesHaveTheirOwnInstances)
{
    aHudBarHealthArchetype archetype;
    auto first = activeBar<aHudBarHealth>(archetype);
    std::unique_ptr<aHudBarHealth> second(static_cast<aHudBarHealth*>(prototype->clone()));
    second->activate();
    // One instance for each of the two clones and none for the prototype, which would have made it
    // three.
    EXPECT_EQ(front.made.size(), 2u);
    EXPECT_EQ(driver.made.size(), 2u);
    EXPECT_NE(first->getBarInstance(), second->getBarInstance());
    EXPECT_NE(first->getDriverInstance(), second->getDriverInstance());
    // The prototype itself is never activated.
    auto* proto = static_cast<aHudBarHealth*>(prototype.get());
    EXPECT_EQ(proto->getBarInstance(), nullptr);
    EXPECT_EQ(proto->getDriverState(), aHudDriver::DRIVER_STATE_NONE);
    // The second clone was activated but never sent in, and it starts from an amount of 0 rather
    // than sharing anything with the first.
    EXPECT_EQ(second->getDriverState(), aHudDriver::DRIVER_STATE_NONE);
    EXPECT_FLOAT_EQ(second->getAmount(), 0.0f);
}
} // namespace
