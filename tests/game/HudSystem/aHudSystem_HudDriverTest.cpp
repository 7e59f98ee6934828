// The driver's state table, its idle fade and its hiding after activation,
// the placement on the driver model's bone, and a driver without a driver
// model, which must still reach the end of its exit.
#include <gtest/gtest.h>

#include <vector>

#include "aHudSystem_TestSupport.h"
#include "game/HudSystem/aHudSystem_HudDriver.h"

namespace
{
using hudtest::PropElement;
using hudtest::TableRecord;

// A driver that notes what the driver asks of its models.
class NotingDriver : public aHudDriver
{
public:
    aHudBase* clone() override { return cloneAs<NotingDriver>(); }
    // Each call is appended, so the tests can check how often and in what order the driver asked,
    // not just the last value.
    void onUpdateTransform(const kTransform& t) override { placed.push_back(t); }
    void onHide(bool hidden) override { hides.push_back(hidden); }
    void onSetAlpha(float a) override { alphas.push_back(a); }

    std::vector<kTransform> placed;
    std::vector<bool> hides;
    std::vector<float> alphas;
};

class DriverArchetype : public aHudDriverArchetype
{
public:
    // Building a NotingDriver here is what makes the static_casts in makeClone() valid.
    aHudBase* instantiateHudElement(const kGameObjectRecord& record, kString& err) const override
    {
        return makeElement<NotingDriver>(record, *this, err);
    }
};

struct DriverTest : ::testing::Test
{
    void SetUp() override
    {
        // The scale is static and shared by every driver, and the bone test sets it to 0.75.
        // Resetting it here keeps that from leaking into the tests that follow.
        aHudDriver::s_hackScale = 1.0f;
        // The bone's name must equal the driverNodeName that makeArchetype() sets, or the driver
        // would have no such bone to be placed on.
        element.bones = {{"carrier", kTransform(kVectorF3(0.0f, 0.0f, 2.0f), 1.0f, kQuatF4(0, 0, 0, 1))}};
    }
    // An archetype with the given fade and, when withModel, the driver element.
    bool makeArchetype(bool withModel, float start = 5.0f, float end = 10.0f, bool hasFade = true)
    {
        // Without a model the driverElement item is still set, to null. That differs from leaving
        // it out, which initialise() refuses. The casts give both branches of the conditional one
        // type.
        record.set("driverNodeName", kToken("carrier"))
            .set("driverElement",
                 withModel ? static_cast<kElement*>(&element) : static_cast<kElement*>(nullptr))
            .set("driverFadeStart", start)
            .set("driverFadeEnd", end)
            .set("driverHasFade", hasFade);
        kString err;
        const bool ok = archetype.initialise(record, err);
        EXPECT_TRUE(err.isEmpty()) << err.c_str();
        return ok;
    }
    NotingDriver* makeClone()
    {
        kGameObjectRecord objectRecord(record, kTransform(), kToken("driver"), 1);
        kString err;
        // A further call replaces both the prototype and the clone, so a pointer returned earlier
        // is dangling from then on. The clone, not the prototype, is what the tests run.
        prototype.reset(static_cast<NotingDriver*>(archetype.instantiateHudElement(objectRecord, err)));
        EXPECT_NE(prototype, nullptr);
        clone.reset(static_cast<NotingDriver*>(prototype->clone()));
        return clone.get();
    }

    // Members are destroyed in reverse order, so the clone and the prototype go before the
    // archetype, the record and the element they were made from. Keep this order.
    PropElement element;
    TableRecord record;
    DriverArchetype archetype;
    std::unique_ptr<NotingDriver> prototype;
    std::unique_ptr<NotingDriver> clone;
};

TEST_F(DriverTest, StateTable)
{
    ASSERT_TRUE(makeArchetype(true));
    NotingDriver& d = *makeClone();
    EXPECT_EQ(d.getDriverState(), aHudDriver::DRIVER_STATE_NONE);
    d.activate();
    ASSERT_NE(d.getDriverInstance(), nullptr);

    struct Step
    {
        const char* what;
        std::int32_t from;
        std::int32_t to;
        const char* plays; // the animation asked for, or null for none
    };
    // The rows are one continuous walk: each "from" is the "to" of the row before, so a row can't
    // be moved or dropped alone. For example, "happy" is ignored in 0 until "end" leads to 1,
    // where it gives 2 and plays its clip. "excited" then raises 2 to 3, but "happy" can't bring 3
    // back down.
    const Step steps[] = {
        {"active", 6, 0, "enter"}, {"happy", 0, 0, nullptr},    {"excited", 0, 0, nullptr},
        {"end", 0, 1, nullptr},    {"end", 1, 1, nullptr},      {"happy", 1, 2, "happy"},
        {"happy", 2, 2, nullptr},  {"excited", 2, 3, "excite"}, {"happy", 3, 3, nullptr},
        {"end", 3, 1, nullptr},    {"excited", 1, 3, "excite"}, {"deactivate", 3, 4, "exit"},
        {"happy", 4, 4, nullptr},  {"excited", 4, 4, nullptr},  {"end", 4, 5, nullptr},
        {"end", 5, 5, nullptr},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.what) + " from " + std::to_string(step.from));
        // This is an assertion that stops the test, since after one wrong state the remaining rows
        // would start from the wrong place.
        ASSERT_EQ(d.getDriverState(), step.from);
        // A marker replaces the last animation, so a row that asks for nothing still reads "none".
        // Without it, the second row would find the "enter" left by the first.
        d.getDriverInstance()->playAnimation(kToken("none"), kAnimationParams{});
        const std::string w = step.what;
        if (w == "active")
            d.setDriverStateActive();
        else if (w == "happy")
            d.setDriverStateHappy();
        else if (w == "excited")
            d.setDriverStateExcited();
        else if (w == "deactivate")
            d.setDriverStateDeactivate();
        else
            d.onAnimationEnd(kToken("any"));
        EXPECT_EQ(d.getDriverState(), step.to);
        EXPECT_STREQ(d.getDriverInstance()->getCurrentAnimation().str(), step.plays ? step.plays : "none");
    }
    // Exit is entered from any state; while exiting a data change does not
    // restart the idle fade.
    d.setDriverStateDeactivate();
    // The last row left the driver in state 5, so this enters the exit again from a state beyond
    // it.
    EXPECT_EQ(d.getDriverState(), aHudDriver::DRIVER_STATE_EXIT);
    d.tick(1.5f);
    d.notifyDataChange();
    EXPECT_FLOAT_EQ(d.getIdleTime(), 1.5f);
    // The driver model hears it through the listener it was given.
    EXPECT_EQ(d.getDriverInstance()->getAnimationListeners().getCount(), 1);
    // The listener list holds base-class pointers, and the address of a base can differ from that
    // of the whole object, hence the cast before comparing.
    EXPECT_EQ(d.getDriverInstance()->getAnimationListeners()[0], static_cast<kABCAnimationListener*>(&d));
    d.deactivate();
    EXPECT_EQ(d.getDriverInstance(), nullptr);
    // The whole walk ran on the clone, so the prototype must still be in its first state.
    EXPECT_EQ(prototype->getDriverState(), aHudDriver::DRIVER_STATE_NONE);
}

TEST_F(DriverTest, WithoutDriverModelEntersAndLeavesAtOnce)
{
    ASSERT_TRUE(makeArchetype(false));
    NotingDriver& d = *makeClone();
    d.activate();
    EXPECT_EQ(d.getDriverInstance(), nullptr);
    EXPECT_TRUE(d.hides.empty()); // never hidden by its activation
    d.setDriverStateActive();
    // With no model there is no clip whose end could move the state on, so the driver goes idle
    // without any onAnimationEnd() call.
    EXPECT_EQ(d.getDriverState(), aHudDriver::DRIVER_STATE_IDLE);
    d.setDriverStateHappy();
    EXPECT_EQ(d.getDriverState(), aHudDriver::DRIVER_STATE_IDLE);
    d.setDriverStateDeactivate();
    // The exit likewise completes within the call. Waiting for the end of an exit clip would leave
    // the driver in its exit for good.
    EXPECT_EQ(d.getDriverState(), aHudDriver::DRIVER_STATE_DONE);
    d.hide(true);
    EXPECT_EQ(d.hides, std::vector<bool>{true});
}

TEST_F(DriverTest, IdleFadeFromStartToEnd)
{
    ASSERT_TRUE(makeArchetype(false, 5.0f, 10.0f));
    NotingDriver& d = *makeClone();
    d.activate();
    // Idle time after each tick, and the alpha that tick sets.
    const struct
    {
        float step;
        float alpha;
    } ticks[] = {{0.0f, 0.9999f}, {5.0f, 0.9999f}, {2.5f, 0.5f}, {2.5f, 0.0f}, {3.0f, 0.0f}};
    // The idle time adds up to 0, 5, 7.5, 10 and 13. Between 5 and 10 the alpha is (10 - idle) /
    // 5, so 7.5 gives 0.5 and 10 gives 0. Past the end it stays at 0, and up to the start it is
    // 0.9999 rather than 1.
    for (const auto& t : ticks)
    {
        d.tick(t.step);
        // Calling back() on an empty vector is undefined, so the test must stop here if no alpha
        // was set.
        ASSERT_FALSE(d.alphas.empty());
        EXPECT_FLOAT_EQ(d.alphas.back(), t.alpha) << "idle " << d.getIdleTime();
    }
    // A data change brings it back; the minimum alpha is the floor.
    d.setMinAlpha(0.25f);
    d.notifyDataChange();
    // A tick of zero length has the alpha set again while the idle time stays at the 0 the data
    // change left.
    d.tick(0.0f);
    EXPECT_FLOAT_EQ(d.alphas.back(), 0.9999f);
    // An idle time of 20 is past the end at 10, where the fade alone would give 0, so the 0.25
    // comes from the minimum.
    d.tick(20.0f);
    EXPECT_FLOAT_EQ(d.alphas.back(), 0.25f);
}

TEST_F(DriverTest, NoAlphaWithoutFade)
{
    const struct
    {
        float start, end;
        bool hasFade, enabled;
    } cases[] = {{5.0f, 5.0f, true, true}, {5.0f, 10.0f, false, true}, {5.0f, 10.0f, true, false}};
    // Each case rules out the fade in one way only: no span between start and end, an archetype
    // without a fade, or a fade switched off on the clone. Four ticks of 4 reach an idle time of
    // 16, past both ends, so a fade that ran would have left alphas behind.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start == c.end ? "equal ends" : c.hasFade ? "disabled" : "no fade");
        ASSERT_TRUE(makeArchetype(false, c.start, c.end, c.hasFade));
        NotingDriver& d = *makeClone();
        d.activate();
        d.setFadeEnabled(c.enabled);
        for (int i = 0; i < 4; ++i)
            d.tick(4.0f);
        EXPECT_TRUE(d.alphas.empty());
    }
}

TEST_F(DriverTest, HiddenForThreeTicksAndPlacedOnTheBone)
{
    ASSERT_TRUE(makeArchetype(true));
    aHudDriver::s_hackScale = 0.75f;
    NotingDriver& d = *makeClone();
    d.setTransform(kTransform(kVectorF3(1.0f, 0.0f, 0.0f), 2.0f, kQuatF4(0, 0, 0, 1)));
    d.activate();
    EXPECT_EQ(d.hides, std::vector<bool>{true});
    d.hide(false); // ignored while the activation hides it
    d.tick(0.1f);
    d.tick(0.1f);
    d.hide(false);
    // No entry is false yet, although hide(false) was called twice.
    EXPECT_EQ(d.hides, (std::vector<bool>{true, true, true}));
    d.tick(0.1f);
    // The third tick shows the driver by itself, with no further call to hide().
    EXPECT_EQ(d.hides, (std::vector<bool>{true, true, true, false}));
    d.hide(true);
    EXPECT_EQ(d.hides.back(), true);
    // Once the activation's hiding is over, hide(true) takes effect at once and adds the fifth
    // entry.
    EXPECT_EQ(d.hides.size(), 5u);
    // The bone (0, 0, 2) first, then the element's transform (scale 2, at
    // x = 1): (1, 0, 4), scale 2 x 0.75.
    ASSERT_EQ(d.placed.size(), 3u);
    // The element's scale stretches the bone's offset: x = 1 + 2 x 0 = 1 and z = 2 x 2 = 4. The
    // 0.75 applies to the scale alone, 2 x 0.75 = 1.5; if it also reached the position, z would be
    // 3.
    EXPECT_FLOAT_EQ(d.placed.back().x, 1.0f);
    EXPECT_FLOAT_EQ(d.placed.back().z, 4.0f);
    EXPECT_FLOAT_EQ(d.placed.back().getScale(), 1.5f);
}

TEST_F(DriverTest, ArchetypeNeedsEveryItem)
{
    const char* items[] = {"driverNodeName", "driverElement", "driverFadeStart", "driverFadeEnd",
                           "driverHasFade"};
    for (const char* missing : items)
    {
        SCOPED_TRACE(missing);
        TableRecord r;
        r.set("driverNodeName", kToken("carrier"))
            .set("driverElement", static_cast<kElement*>(nullptr))
            .set("driverFadeStart", 1.0f)
            .set("driverFadeEnd", 2.0f)
            .set("driverHasFade", true);
        // The record is complete before one item is taken out, so the message can only be about
        // that item. The null driverElement counts as present.
        r.values.erase(missing);
        DriverArchetype a;
        kString err;
        EXPECT_FALSE(a.initialise(r, err));
        EXPECT_STREQ(err.c_str(), (std::string("Could not get item: ") + missing).c_str());
    }
}
} // namespace
