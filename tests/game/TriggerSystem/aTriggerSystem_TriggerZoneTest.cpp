// Trigger zones: the events of objects entering, staying and leaving, fed
// with contact reports tick by tick; switching off and on; a gap of
// inactivity; objects leaving the level; the box in the collision world
// with level geometry; records refused for a missing item.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/External/kExternal_System.h"
#include "tests/game/TriggerSystem/aTriggerSystem_ZoneFixture.h"
#include "tests/support/kTestSupport_RecordingRenderer.h"

namespace
{
using zonetest::tToucher;
using tLog = std::vector<std::string>;

// Adds level set-up and zone lookup to the shared zone fixture. The tests work in cycles: touch()
// reports a contact, a tick of the manager turns the reports into events, and events() hands over
// the lines logged since it was last called. A call to events() whose result is dropped therefore
// clears the log for the next check.
class TriggerZoneTest : public zonetest::ZoneFixture
{
protected:
    // A zone watched by W, and touchers A and B; all active after one frame.
    void placeZones(std::int32_t count)
    {
        // Zone i is named "Zi" and has id 10 + i, clear of the ids 1 to 3 of the objects below.
        // The expected logs spell these names out.
        for (std::int32_t i = 0; i < count; ++i)
            zone("Zone", ("Z" + std::to_string(i)).c_str(), 10 + i, kVectorF3(float(i), 0, 0));
        addRecord("Hero", "A", 1);
        addRecord("Hero", "B", 2);
        addRecord("Hero", "W", 3);
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
        // Watching needs the placed objects, so it can only follow initialise().
        for (std::int32_t i = 0; i < count; ++i)
            watch(*z(i), *toucher("W"));
        // A zone's messages are there only once it has been active, so one frame runs before any
        // test sends one. What that frame logs is dropped.
        tickNear();
        events();
    }
    aTriggerZone* z(std::int32_t i) { return placed(("Z" + std::to_string(i)).c_str()); }
};

// Each case has a zone of its own and ends with an empty report, so A and B have left one zone
// before the next case uses them.
TEST_F(TriggerZoneTest, EventsFollowTheContactsOfEachTick)
{
    struct tCase
    {
        const char* what;
        // The touchers reported at each tick, in report order.
        std::vector<std::vector<const char*>> reports;
        // One log per entry of reports, matched by tick index; the two lists must have the same
        // length.
        std::vector<tLog> expected;
    };
    // A new occupant gets "enter" and then "inside" before the next object is handled, and exits
    // come after all of these. Exits follow the order of the previous tick's report, not that of
    // entry: in the second zone B enters first, but the last report is A, B, so A exits first.
    // Repeated reports in one tick count once.
    const tCase cases[] = {
        {"one tick", {{"A"}, {}}, {{"enter Z0 A", "inside Z0 A"}, {"exit Z0 A"}}},
        {"three ticks",
         {{"A"}, {"A"}, {"A"}, {}},
         {{"enter Z1 A", "inside Z1 A"}, {"inside Z1 A"}, {"inside Z1 A"}, {"exit Z1 A"}}},
        {"two objects in report order",
         {{"B", "A"}, {"A", "B"}, {}},
         {{"enter Z2 B", "inside Z2 B", "enter Z2 A", "inside Z2 A"},
          {"inside Z2 A", "inside Z2 B"},
          {"exit Z2 A", "exit Z2 B"}}},
        {"repeated reports",
         {{"A", "A", "B", "A"}, {"B", "B"}, {}},
         {{"enter Z3 A", "inside Z3 A", "enter Z3 B", "inside Z3 B"},
          {"inside Z3 B", "exit Z3 A"},
          {"exit Z3 B"}}},
    };
    // One zone per case: a further case needs a higher count here, and its expected lines must
    // name the zone of its index.
    placeZones(4);
    std::int32_t index = 0;
    for (const tCase& c : cases)
    {
        aTriggerZone& zone = *z(index++);
        for (std::size_t t = 0; t < c.reports.size(); ++t)
        {
            // An empty report touches nothing, yet the tick below still runs; that is how an exit
            // comes about.
            for (const char* name : c.reports[t])
                touch(zone, *toucher(name));
            tickNear();
            EXPECT_EQ(events(), c.expected[t]) << c.what << ", tick " << t;
            // The zone refers to exactly its occupants.
            const std::set<std::string> inside(c.reports[t].begin(), c.reports[t].end());
            // The set folds repeats: the report A, A, B, A stands for two occupants.
            EXPECT_EQ(zone.getOccupants().getCount(), std::int32_t(inside.size())) << c.what;
            for (const char* name : {"A", "B"})
                EXPECT_EQ(refersTo(zone, *toucher(name)), inside.count(name) > 0) << c.what << " " << name;
        }
    }
}

// Switching off drops the occupants at once and silently, so a listener that pairs "enter" with
// "exit" gets no "exit" here.
TEST_F(TriggerZoneTest, DisableForgetsWithoutExitAndEnableEntersAgain)
{
    placeZones(1);
    aTriggerZone& zone = *z(0);
    touch(zone, *toucher("A"));
    tickNear();
    EXPECT_EQ(events(), tLog({"enter Z0 A", "inside Z0 A"}));
    EXPECT_TRUE(zone.processMessage(kToken("disable"), kMessageVariantArray()));
    EXPECT_FALSE(zone.isEnabled());
    // W is still registered, as the events after "enable" show, but a disabled zone reports that
    // it need not broadcast.
    EXPECT_FALSE(zone.shouldBroadcast());
    EXPECT_EQ(zone.getOccupants().getCount(), 0);
    // Contacts reported while the zone is off must not pile up, or they would be played back once
    // it is enabled.
    for (int t = 0; t < 3; ++t)
    {
        touch(zone, *toucher("A"));
        tickNear();
    }
    EXPECT_EQ(events(), tLog());
    EXPECT_EQ(zone.getContacts().getCount(), 0);
    EXPECT_TRUE(zone.processMessage(kToken("enable"), kMessageVariantArray()));
    EXPECT_TRUE(zone.isEnabled());
    touch(zone, *toucher("A"));
    tickNear();
    EXPECT_EQ(events(), tLog({"enter Z0 A", "inside Z0 A"}));
    // Enabling again while the object stays inside: entered once more.
    EXPECT_TRUE(zone.processMessage(kToken("enable"), kMessageVariantArray()));
    touch(zone, *toucher("A"));
    tickNear();
    EXPECT_EQ(events(), tLog({"enter Z0 A", "inside Z0 A"}));
}

// Handlers here change the occupants while the zone's own tick is still working through them.
// Afterwards the occupant list and the references to the objects must still agree.
TEST_F(TriggerZoneTest, AZoneSwitchedByItsOwnEventsKeepsItsReferencesTrue)
{
    placeZones(2);
    // Z0 is switched off by whatever hears its first "onEnter", Z1 switched
    // on again by its "onExit"; both while the tick is sending its events.
    aTriggerZone& z0 = *z(0);
    aTriggerZone& z1 = *z(1);
    // The callback is bound to the zone's own message function, so the zone is disabled inside its
    // broadcast and not at a later tick.
    kEventFuncCallback disable(ktMessageFunc(&z0, &aTriggerZone::message_disable, z0.getHeap()));
    ASSERT_TRUE(z0.registerEventCallback(disable, z0, kToken("onEnter"), kMessageVariantArray(), false));
    kEventFuncCallback enable(ktMessageFunc(&z1, &aTriggerZone::message_enable, z1.getHeap()));
    ASSERT_TRUE(z1.registerEventCallback(enable, z1, kToken("onExit"), kMessageVariantArray(), false));
    for (aTriggerZone* zone : {&z0, &z1})
    {
        touch(*zone, *toucher("A"));
        touch(*zone, *toucher("B"));
    }
    // Z0 goes off during "enter Z0 A", so neither "inside Z0 A" nor anything about B follows. Z1
    // has no exit yet and runs as usual.
    tickNear();
    // Z0's first broadcast still reaches its other listeners; nothing after.
    EXPECT_EQ(events(), tLog({"enter Z0 A", "enter Z1 A", "inside Z1 A", "enter Z1 B", "inside Z1 B"}));
    EXPECT_FALSE(z0.isEnabled());
    EXPECT_EQ(z0.getOccupants().getCount(), 0);
    // Only A is reported, so B exits. That exit enables Z1 again, which forgets A too: the count
    // below is 0 although A was touched in this very tick.
    touch(z1, *toucher("A"));
    tickNear();
    EXPECT_EQ(events(), tLog({"inside Z1 A", "exit Z1 B"}));
    EXPECT_EQ(z1.getOccupants().getCount(), 0);
    for (const char* name : {"A", "B"})
    {
        EXPECT_FALSE(refersTo(z0, *toucher(name))) << name;
        EXPECT_FALSE(refersTo(z1, *toucher(name))) << name;
    }
    // Gone before the objects, the zones leave nothing behind to be told.
    manager.destroyGameObject(z0);
    manager.destroyGameObject(z1);
    tickNear();
    manager.destroyGameObject(*toucher("A"));
    manager.destroyGameObject(*toucher("B"));
    tickNear();
}

TEST_F(TriggerZoneTest, AGapOfInactivityKeepsTheOccupants)
{
    placeZones(1);
    aTriggerZone& zone = *z(0);
    touch(zone, *toucher("A"));
    touch(zone, *toucher("B"));
    tickNear();
    EXPECT_EQ(events(), tLog({"enter Z0 A", "inside Z0 A", "enter Z0 B", "inside Z0 B"}));
    // Only A is reported during the gap, but B stays an occupant as well, because an inactive zone
    // does not compare contacts with occupants.
    for (int t = 0; t < 3; ++t)
    {
        touch(zone, *toucher("A"));
        tickFar();
    }
    EXPECT_FALSE(zone.isActive());
    EXPECT_EQ(events(), tLog());
    EXPECT_EQ(zone.getOccupants().getCount(), 2);
    // The comparison resumes with the first active tick: A was known before the gap and gets
    // "inside" without a new "enter", while B, no longer reported, exits now.
    touch(zone, *toucher("A"));
    tickNear();
    EXPECT_EQ(events(), tLog({"inside Z0 A", "exit Z0 B"}));
}

TEST_F(TriggerZoneTest, ObjectsThatLeaveTheLevelAreForgottenWithoutAnEvent)
{
    placeZones(1);
    aTriggerZone& zone = *z(0);
    touch(zone, *toucher("A"));
    tickNear();
    events();
    // Inside when it goes: forgotten by the zone, no "onExit".
    manager.destroyGameObject(*toucher("A"));
    tickNear();
    EXPECT_EQ(events(), tLog());
    EXPECT_EQ(zone.getOccupants().getCount(), 0);
    // Reported, then gone before the zone's tick: skipped.
    touch(zone, *toucher("B"));
    manager.destroyGameObject(*toucher("B"));
    tickNear();
    tickNear();
    EXPECT_EQ(events(), tLog());
}

// Contacts come from the collision world here and not from touch(), so this covers the box, its
// masks and the filtering of what it meets.
TEST_F(TriggerZoneTest, TheBoxMeetsGameObjectsAndIgnoresLevelGeometry)
{
    // Half-sizes (2, 1, 3) sitting on the floor; it touches the floor's
    // class too.
    kGameObjectRecord& r = zone("Zone", "Z0", 10, kVectorF3(0, 0, 2), kVectorF3(2, 1, 3));
    ktArray<kToken> classes;
    classes.add(kToken("thing"));
    classes.add(kToken("Floor"));
    setValue(r, "collidesWithMask", classes);
    addRecord("Hero", "A", 1, kVectorF3(1, 0, 2));
    addRecord("Hero", "W", 3);
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    aTriggerZone& z0 = *placed("Z0");
    watch(z0, *toucher("W"));
    // The radius is the length of the half-size vector plus 10: the square root of 4 + 1 + 9 is
    // about 3.74, which gives about 13.74.
    EXPECT_NEAR(z0.getActivationRadius(), std::sqrt(14.0f) + 10.0f, 1e-4f);
    kCollisionInstance* box = z0.getBoxInstance();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getListener(), static_cast<kABCCollisionListener*>(&z0));
    EXPECT_EQ(box->getPlacedGeom().getColliderMask(), flattest::mask("TriggerZone"));
    EXPECT_EQ(box->getPlacedGeom().getCollidesWithMask(), flattest::mask("thing") | flattest::mask("Floor"));
    // A thunk is the byte offset from the kGameObject part of the zone to the named interface. The
    // expected value is computed from the casts, so it holds for whatever layout the compiler
    // picks. An interface the zone lacks gives -1.
    EXPECT_EQ(z0.getThunk("kABCCollisionListener"),
              reinterpret_cast<const char*>(static_cast<const kABCCollisionListener*>(&z0)) -
                  reinterpret_cast<const char*>(static_cast<const kGameObject*>(&z0)));
    EXPECT_EQ(z0.getThunk("aiDialogListener"), -1);

    // Level geometry of the zone's classes without an object: a wall and
    // the floor. A's own shape is a sphere of class "thing".
    flattest::tPlainListener wall;
    // The wall has a class the zone collides with and overlaps the box, so the mask alone would
    // let it through. It is left out because its listener is no game object.
    collision->box(kVectorF3(2, 0, 2), kVectorF3(1, 1, 1), flattest::mask("thing"), &wall);
    collision->sphere(kVectorF3(1, 0, 2), 0.5f, flattest::mask("thing"), toucher("A"));
    // The order matters: this tick makes the zone active, collide() then fills its contacts, and
    // the next tick turns them into events.
    tickNear();
    collide();
    // Only A is kept; neither the wall nor the floor is stored as a contact.
    EXPECT_EQ(z0.getContacts().getCount(), 1);
    tickNear();
    EXPECT_EQ(events(), tLog({"enter Z0 A", "inside Z0 A"}));
}

// A bad record costs only its own object: the level still initialises, with problems, and prints
// one line for each refused record.
TEST_F(TriggerZoneTest, ARecordWithoutAnItemIsRefusedNamingTheLevelAndTheRecord)
{
    struct tCase
    {
        const char* ddf;
        // The item to remove from an otherwise complete record. An empty string removes nothing
        // and spoils the bounds instead.
        const char* item;
        const char* reason;
    };
    const tCase cases[] = {
        {"Zone", "collidesWithMask", "Could not get item: collidesWithMask"},
        {"Zone", "bounds", "Could not get item: bounds"},
        {"DamageZone", "damageAmount", "Could not get item: damageAmount"},
        {"DamageZone", "continuouslyDamaging", "Could not get item: continuouslyDamaging"},
        {"DamageZone", "knockback", "Could not get item: knockback"},
        {"DialogZone", "dialogLine", "Could not get item: dialogLine"},
        {"JumpZone", "jumpScaling", "Could not get item: jumpScaling"},
        // Present but unusable for a box.
        {"Zone", "", "Unusable value of item: bounds"},
    };
    std::int32_t id = 1;
    std::string expected;
    for (const tCase& c : cases)
    {
        const std::string name = "Bad" + std::to_string(id);
        kGameObjectRecord& r = zone(c.ddf, name.c_str(), id++);
        // Every record gets the items of all the zone kinds, so the removed one is the only one
        // missing. instantKill has to be false, since a killing zone does not read
        // continuouslyDamaging and would accept a record without it.
        setValue(r, "damageAmount", 5.0f);
        setValue(r, "instantKill", false);
        setValue(r, "continuouslyDamaging", false);
        setValue(r, "damagePeriodicity", 1.0f);
        setValue(r, "activateTag", kToken());
        setValue(r, "deactivateTag", kToken());
        setValue(r, "damageMask", ktArray<kToken>());
        setValue(r, "knockback", 0.5f);
        setValue(r, "dialogLine", kToken("VOICE_A"));
        setValue(r, "jumpScaling", 1.0f);
        if (*c.item)
            r.getInstanceValues().remove(kToken(c.item));
        else
            setValue(r, "bounds", kVectorF3(NAN, 1, 1));
        // The whole output is compared, so the lines must come in the order in which the records
        // were added.
        expected +=
            std::string("Problem with ") + c.ddf + ": LEVELS/ZONES.LVL: " + name + ": " + c.reason + "\n";
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(initialise(), K_RESULT_SUCCEEDED_WITH_PROBLEMS);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, expected);
    // id is now one past the last record, so this covers all of them.
    for (std::int32_t i = 1; i < id; ++i)
        EXPECT_EQ(manager.getGameObject(kToken(("Bad" + std::to_string(i)).c_str())), nullptr) << i;
}

// Keeps the rectangles passed to debugRectangle so that a test can look at them after the frame;
// the rotation is not kept.
class RectangleLog : public rendertest::RecordingRenderer
{
public:
    void debugRectangle(const kVectorF3& centre, const kVectorF3& size, const kQuatF4&,
                        const kColour& colour) override
    {
        rectangles.push_back({centre, size, colour});
    }
    struct tRectangle
    {
        kVectorF3 centre;
        kVectorF3 size;
        kColour colour;
    };
    std::vector<tRectangle> rectangles;
};

TEST_F(TriggerZoneTest, ExtentsAreDrawnOnlyUnderTheSwitchInTheZonesColour)
{
    // The colour is three draws of the engine's generator.
    kSystem::srand(7);
    const float red = float(kSystem::rand()) / 32767.0f;
    const float green = float(kSystem::rand()) / 32767.0f;
    const float blue = float(kSystem::rand()) / 32767.0f;
    kSystem::srand(7);
    zone("Zone", "Z0", 10, kVectorF3(3, 0, 0), kVectorF3(2, 1, 3));
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    collision->commit();
    RectangleLog renderer;
    kABCRenderer* old = kRenderer::exchange(&renderer);
    tickNear();
    EXPECT_TRUE(renderer.rectangles.empty());
    // The switch is static and not part of a zone. Turning it on between two ticks lets the same
    // zone show both behaviours.
    aTriggerZone::DEBUGshouldDrawExtents(true);
    tickNear();
    // Put back before the assertions: a failing ASSERT_EQ leaves the function at once and would
    // leave the engine pointing at the local renderer.
    kRenderer::exchange(old);
    ASSERT_EQ(renderer.rectangles.size(), 1u);
    const RectangleLog::tRectangle& drawn = renderer.rectangles[0];
    EXPECT_EQ(drawn.centre.x, 3.0f);
    // The half-size 3 from the record is passed on as it is, not doubled to a full extent.
    EXPECT_EQ(drawn.size.z, 3.0f);
    EXPECT_EQ(drawn.colour.r, red);
    EXPECT_EQ(drawn.colour.g, green);
    EXPECT_EQ(drawn.colour.b, blue);
    EXPECT_FLOAT_EQ(drawn.colour.a, 0.6f);
}
} // namespace
