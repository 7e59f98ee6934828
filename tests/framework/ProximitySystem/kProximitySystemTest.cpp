// Proximity activation: the in-range test on squared distances (the
// boundary included), several focus positions, reports only of changes and
// in the order of the objects (newest first), and no change without
// positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ProximitySystem/kProximitySystem.h"

namespace
{
// Stores each report with the object's flag as it was at that moment, so later changes do not
// alter what was recorded.
struct tListener final : kiProximityListener
{
    virtual ~tListener() = default;
    void onProximityChange(const kProximityObject& object) override
    {
        changes.push_back({&object, object.isActive()});
    }
    std::vector<std::pair<const kProximityObject*, bool>> changes;
};

// Lets tests write focus positions as a braced list; an empty list gives an empty array.
ktArray<kVectorF3> positions(std::initializer_list<kVectorF3> list)
{
    ktArray<kVectorF3> out;
    for (const kVectorF3& p : list)
        out.add(p);
    return out;
}

class ProximityTest : public ::testing::Test
{
protected:
    // The listener is attached before any object exists, so no change can go unreported.
    void SetUp() override { system.initialise(listener); }
    kProximitySystem system;
    tListener listener;
};

TEST_F(ProximityTest, InRangeUpToAndIncludingTheRadius)
{
    struct tCase
    {
        const char* what;
        float radius;
        kVectorF3 focus;
        bool inRange;
    };
    // On the sphere, 3² + 4² = 25 equals 5² and counts as inside; adding z = 0.01 gives 25.0001
    // and falls outside. With radius zero only the identical point passes, since 0 <= 0.
    const tCase cases[] = {
        {"inside", 5.0f, kVectorF3(3.0f, 0.0f, 0.0f), true},
        {"on the sphere", 5.0f, kVectorF3(3.0f, 4.0f, 0.0f), true},
        {"just outside", 5.0f, kVectorF3(3.0f, 4.0f, 0.01f), false},
        {"zero radius, same point", 0.0f, kVectorF3(0.0f, 0.0f, 0.0f), true},
        {"zero radius, elsewhere", 0.0f, kVectorF3(0.0f, 0.0f, 0.001f), false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        listener.changes.clear();
        kProximityObject* object =
            system.createProximityObject(kVectorF3(0.0f, 0.0f, 0.0f), c.radius, nullptr);
        ASSERT_NE(object, nullptr);
        // New objects start inactive, which is why an object out of range produces no report: its
        // state does not change.
        EXPECT_FALSE(object->isActive());
        system.update(positions({c.focus}));
        EXPECT_EQ(object->isActive(), c.inRange);
        EXPECT_EQ(listener.changes.size(), c.inRange ? 1u : 0u);
        // All cases use the same centre, so an object left over would add its own reports to the
        // next case.
        system.releaseProximityObject(*object);
    }
}

TEST_F(ProximityTest, PlayersSwappingInOneFrameChangeNothing)
{
    kProximityObject* object = system.createProximityObject(kVectorF3(0.0f, 0.0f, 0.0f), 10.0f, nullptr);
    // Against a radius of 10, near gives 25 <= 100 and far gives 10000 > 100.
    const kVectorF3 near(5.0f, 0.0f, 0.0f);
    const kVectorF3 far(100.0f, 0.0f, 0.0f);
    // Only player 2 is near.
    system.update(positions({far, near}));
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_TRUE(listener.changes[0].second);
    // Player 2 leaves while player 1 comes: no report.
    system.update(positions({near, far}));
    // The object was in range of some position before and after, and only that combined result is
    // compared, not which player it was.
    EXPECT_EQ(listener.changes.size(), 1u);
    // No positions: everyone keeps their state.
    system.update(positions({}));
    // No positions is not the same as all positions far away: the latter, in the next update, does
    // deactivate the object.
    EXPECT_TRUE(object->isActive());
    EXPECT_EQ(listener.changes.size(), 1u);
    system.update(positions({far, far}));
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_FALSE(listener.changes[1].second);
    EXPECT_FALSE(object->isActive());
}

TEST_F(ProximityTest, ChangesAreReportedNewestFirstAfterEveryFlagIsSet)
{
    std::vector<kProximityObject*> objects;
    // Objects lie one unit apart with radius 0.5, so a focus on a whole number reaches exactly one
    // of them.
    for (int i = 0; i < 300; ++i) // more than two pages
        objects.push_back(
            system.createProximityObject(kVectorF3(static_cast<float>(i), 0.0f, 0.0f), 0.5f, nullptr));
    // Released from the middle, so that the updates below run over a list with a gap.
    system.releaseProximityObject(*objects[150]);
    EXPECT_EQ(system.getObjectCount(), 299);

    // Each report: which object, and the flags of objects 0, 1 and 2 then.
    struct tRecorder final : kiProximityListener
    {
        virtual ~tRecorder() = default;
        void onProximityChange(const kProximityObject& object) override
        {
            std::string flags;
            for (int i = 0; i < 3; ++i)
                flags += (*all)[static_cast<std::size_t>(i)]->isActive() ? '1' : '0';
            reports.push_back(std::to_string(static_cast<int>(object.getPosition().x)) + ":" + flags);
        }
        std::vector<std::string> reports;
        std::vector<kProximityObject*>* all = nullptr;
    } recorder;
    // Must be set before the first update, because each report reads the flags through it.
    recorder.all = &objects;
    // Replaces the fixture's listener; the objects already created stay and report to the new one.
    system.initialise(recorder);
    system.update(positions({kVectorF3(0.0f, 0.0f, 0.0f), kVectorF3(2.0f, 0.0f, 0.0f)}));
    // Object 2 was created after object 0 and is reported first. Both reports show 101, so object
    // 0 was already flagged when object 2 was reported.
    EXPECT_EQ(recorder.reports, (std::vector<std::string>{"2:101", "0:101"}));
    recorder.reports.clear();
    system.update(positions({kVectorF3(1.0f, 0.0f, 0.0f)}));
    // Objects 2 and 0 go inactive while 1 becomes active. All three reports show the final 010, so
    // activations and deactivations share one pass and no listener sees a half-updated state.
    EXPECT_EQ(recorder.reports, (std::vector<std::string>{"2:010", "1:010", "0:010"}));
}
} // namespace
