// Pickups made by their archetypes in the prop tests' world: the type data,
// touches and who gets the pickup, the magnet flight and its cue distance,
// a collector lost in flight, selling, and the bouncy pickup's launch,
// bounces, rest, life and flashing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gmock/gmock.h>
#include <set>

#include "support/kTestSupport_ArchetypeError.h"
#include "aPickupSystem_PickupItems.h"
#include "aPropSystem_PropSupport.h"
#include "game/InterfaceSystem/aInterfaceSystem_PickupCollector.h"
#include "game/PickupSystem/aPickupSystem_Archetypes.h"
#include "game/PickupSystem/aPickupSystem_Pickup.h"
#include "support/kTestSupport_SeededRand.h"

using namespace proptest;
using ::testing::ElementsAre;

namespace pickuptest
{
// A player that collects the pickup messages it wants and records what it
// is handed.
class tCollector : public tPropPlayer, public aiPickupCollector
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        if (std::strcmp(name, "aiPickupCollector") == 0)
            return interfaceOffset<aiPickupCollector>(this);
        return tPropPlayer::getThunk(name);
    }
    bool shouldCollectPickup(const kToken& type) const override { return wants.count(type.str()) != 0; }
    void collectPickup(const kToken& type, float value, const kToken& name) override
    {
        g_events.push_back("collect " + std::string(getName().str()) + " " + type.str() + " " +
                           rendertest::number(value) + " " + name.str());
    }
    std::set<std::string> wants{"Coin"};
};

// Records "onPickedUp" with the collector id.
class tPickupWatcher : public objtest::kTestThing
{
public:
    void onPickedUp(kGameObject* pickup, std::int32_t collector)
    {
        g_events.push_back("onPickedUp " + std::string(pickup ? pickup->getName().str() : "null") + " " +
                           std::to_string(collector));
    }
    void watch(kGameObject& pickup)
    {
        const kMessageVariantArray none;
        kEventFuncCallback callback(ktMessageFunc(this, &tPickupWatcher::onPickedUp, getHeap()));
        EXPECT_TRUE(pickup.registerEventCallback(callback, *this, kToken("onPickedUp"), none, true));
    }
};

// A moving solid: a box of the class "MovingSolid" whose listener is the
// object itself.
class tPlatform : public objtest::kTestListeningThing
{
public:
    ~tPlatform() override
    {
        if (box)
        {
            box->setListener(nullptr);
            box->submitDestroyTransaction();
        }
    }
    kCollisionInstance* box = nullptr;
};
} // namespace pickuptest

OBJTEST_THING_ARCHETYPE(tCollectorArchetype, pickuptest::tCollector)
OBJTEST_THING_ARCHETYPE(tPickupWatcherArchetype, pickuptest::tPickupWatcher)
OBJTEST_THING_ARCHETYPE(tPlatformArchetype, pickuptest::tPlatform)

using namespace pickuptest;

namespace
{
using tItems = std::map<std::string, std::string>;

class PickupTest : public PropFixture
{
protected:
    void SetUp() override
    {
        PropFixture::SetUp();
        registerFactory_aPickupArchetype();
        registerFactory_aPickupBouncyArchetype();
        registerFactory_tCollectorArchetype();
        registerFactory_tPickupWatcherArchetype();
        registerFactory_tPlatformArchetype();
    }

    // The "Pickup" type and two collectors "A" and "B" (not placed yet);
    // the level is started.
    void declare(const tItems& replace, bool bouncy = false)
    {
        setDDFs({{"Pickup", pickupDDF(replace, bouncy)},
                 {"Collector", objtest::ddfText("tCollector", "", "", "\"Player\"")},
                 {"Watcher", objtest::ddfText("tPickupWatcher")},
                 {"Platform", objtest::ddfText("tPlatform", "", "", "\"MovingSolid\"")},
                 {"Sparkle", objtest::ddfText("kTestThing")}});
        addRecord("Collector", "A", 1, kVectorF3(0.0f, 0.0f, 50.0f));
        addRecord("Collector", "B", 2, kVectorF3(0.0f, 0.0f, 60.0f));
    }
    // One pickup "P" at the position, watched; the level started.
    aPickup* make(const tItems& replace, kVectorF3 at = kVectorF3(), bool bouncy = false)
    {
        declare(replace, bouncy);
        addRecord("Pickup", "P", 3, at);
        EXPECT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
        auto* p = prop<aPickup>("P");
        if (p && manager.loadArchetype(kToken("Watcher")))
            static_cast<tPickupWatcher*>(
                manager.createGameObjectWithName(kToken("Watcher"), kTransform(), kToken("W")))
                ->watch(*p);
        takeEvents();
        return p;
    }
    tCollector& collector(const char* name) { return *prop<tCollector>(name); }
    // The collector moved to the position, its sphere with it.
    void moveTo(const char* name, const kVectorF3& at)
    {
        collector(name).setPosition(at);
        placePlayer(name, at);
    }
    std::string typeError(const tItems& replace, bool bouncy = false)
    {
        declare(replace, bouncy);
        startProps();
        if (manager.loadArchetype(kToken("Pickup")))
            return "";
        return manager.getLoadArchetypeError().c_str();
    }
    // A fresh world and records for the next case of a table.
    void restart()
    {
        TearDown();
        SetUp();
        handedOver = false;
    }
    bool alive(const char* name)
    {
        kGameObject* object = manager.getGameObject(kToken(name));
        return object && !object->isDying();
    }
};

// ---------------------------------------------------------------------------
// Type data

TEST_F(PickupTest, EveryItemIsRequiredInOrder)
{
    for (const char* d : PICKUP_ITEMS)
    {
        std::string item(d);
        item = item.substr(0, item.find(" ="));
        item = item.substr(item.rfind(' ') + 1);
        if (item == "messageValue" || item == "propMeshName")
            continue;
        SCOPED_TRACE(item);
        EXPECT_EQ(typeError({{item, ""}}), archetypetest::itemError("Pickup", "Could not get item: " + item));
        restart();
    }
    for (const char* d : BOUNCY_ITEMS)
    {
        std::string item(d);
        item = item.substr(0, item.find(" ="));
        item = item.substr(item.rfind(' ') + 1);
        SCOPED_TRACE(item);
        EXPECT_EQ(typeError({{item, ""}}, true),
                  archetypetest::itemError("Pickup", "Could not get item: " + item));
        restart();
    }
}

TEST_F(PickupTest, TypeDataAndItsFailures)
{
    EXPECT_EQ(typeError({{"flyToPlayerRadius", "float flyToPlayerRadius = 3.0;"},
                         {"spawnOnCollect", "string spawnOnCollect = \"Sparkle\";"}}),
              "");
    const auto* type = static_cast<aPickupArchetype*>(manager.loadArchetype(kToken("Pickup")));
    EXPECT_FLOAT_EQ(type->getFlyToPlayerRadiusSquared(), 9.0f);
    EXPECT_EQ(type->getSpawnOnCollect(), kToken("Sparkle"));
    restart();
    // The mesh is read only when no prop element is given.
    EXPECT_EQ(typeError({{"propMeshName", ""}}),
              archetypetest::itemError("Pickup", "Could not get item: propMeshName"));
    restart();
    EXPECT_EQ(typeError({{"propMeshName", "string propMeshName = \"\";"}}),
              "Failed to create the Prop Element.");
    restart();
    EXPECT_EQ(typeError({{"objectRadius", "float objectRadius = -1.0;"}}),
              "Failed to create the Collision Sphere Element.");
    restart();
    EXPECT_EQ(typeError({{"pickupMessage", "float pickupMessage = 1.0;"}}),
              archetypetest::itemError("Pickup", "Could not get item: pickupMessage"));
    restart();
    EXPECT_EQ(typeError({{"spawnOnCollect", "string spawnOnCollect = \"Nothing\";"}}),
              "Effect Nothing spawned on pickup collection could not be added to prerequisite list");
}

// ---------------------------------------------------------------------------
// Touch and collection

TEST_F(PickupTest, ImmediateCollectionHandsOverAndDestroys)
{
    aPickup* p =
        make({{"spawnOnCollect", "string spawnOnCollect = \"Sparkle\";"}}, kVectorF3(2.0f, 0.0f, 0.0f));
    ASSERT_NE(p, nullptr);
    frame();
    takeEvents();
    EXPECT_EQ(countOf("Sparkle"), 0);
    moveTo("A", kVectorF3(2.0f, 0.0f, 0.5f));
    frame(); // the touch is recorded during this frame's contacts, taken next tick
    frame();
    EXPECT_THAT(takeEvents(), ElementsAre("onPickedUp P 1", "collect A Coin 5 Gold"));
    EXPECT_FALSE(alive("P"));
    EXPECT_EQ(countOf("Sparkle"), 1);
}

TEST_F(PickupTest, PreventionTimeForgetsTouches)
{
    struct tCase
    {
        float prevention;
        int framesUntilTaken;
    };
    // Touch before the first tick; with prevention 0 the first tick that
    // sees the touch takes it; with 0.1 s the touches of the first 6 frames
    // (1/60 s each) are forgotten, so the player must stay.
    for (const tCase& c : {tCase{0.0f, 1}, tCase{0.1f, 7}})
    {
        SCOPED_TRACE(c.prevention);
        aPickup* p = make({{"collectionPreventionTime",
                            "float collectionPreventionTime = " + std::to_string(c.prevention) + ";"}});
        ASSERT_NE(p, nullptr);
        moveTo("A", kVectorF3(0.0f, 0.0f, 0.5f));
        bodyCollision->collideWorld(); // the touch now, before any tick
        int frames = 0;
        while (!p->isAccepted() && frames < 20)
        {
            ++frames;
            frame();
        }
        EXPECT_EQ(frames, c.framesUntilTaken);
        restart();
    }
    // A touch during the prevention time that is not renewed is lost.
    aPickup* p = make({{"collectionPreventionTime", "float collectionPreventionTime = 0.1;"}});
    ASSERT_NE(p, nullptr);
    moveTo("A", kVectorF3(0.0f, 0.0f, 0.5f));
    frame();
    EXPECT_FALSE(p->isAccepted());
    moveTo("A", kVectorF3(0.0f, 5.0f, 0.0f));
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_TRUE(alive("P")); // never collected
}

TEST_F(PickupTest, FirstWillingTouchWins)
{
    aPickup* p = make({});
    ASSERT_NE(p, nullptr);
    collector("A").wants.clear();
    moveTo("A", kVectorF3(0.0f, 0.0f, 0.5f));
    moveTo("B", kVectorF3(0.0f, 0.0f, -0.5f));
    frame();
    frame();
    const std::vector<std::string> events = takeEvents();
    EXPECT_THAT(events, ElementsAre("onPickedUp P 2", "collect B Coin 5 Gold"));
    restart();
    // Both willing: exactly one gets it.
    p = make({});
    moveTo("A", kVectorF3(0.0f, 0.0f, 0.5f));
    moveTo("B", kVectorF3(0.0f, 0.0f, -0.5f));
    frame();
    frame();
    int collected = 0;
    for (const std::string& e : takeEvents())
        collected += e.rfind("collect ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(collected, 1);
}

TEST_F(PickupTest, MagnetFlightCollectsAfterFlying)
{
    aPickup* p = make({{"shouldFlyToPlayer", "bool shouldFlyToPlayer = true;"},
                       {"flyToPlayerRadius", "float flyToPlayerRadius = 0.1;"}});
    ASSERT_NE(p, nullptr);
    moveTo("A", kVectorF3(0.0f, 0.0f, 0.5f));
    frame();
    frame();
    ASSERT_TRUE(p->isAccepted());
    EXPECT_EQ(p->getFlyTarget(), &collector("A"));
    EXPECT_TRUE(takeEvents().empty());
    // Collected once fly time² of the remaining distance overshoots the
    // arrival radius 1: within a second of flight.
    for (int i = 0; i < 70 && alive("P"); ++i)
        frame();
    EXPECT_THAT(takeEvents(), ElementsAre("onPickedUp P 1", "collect A Coin 5 Gold"));
}

TEST_F(PickupTest, FlightStepsByFlyTimeSquared)
{
    // Hand-computed: target 8 units along X, radius 1; after 0.5 s the step
    // is 0.25 of 8 = 2 (2² = 4 is not > 64 - 1), after another 0.5 s the fly
    // time is 1 and the step 6 covers what is left: 36 > 36 - 1.
    aPickup* p = make({{"shouldFlyToPlayer", "bool shouldFlyToPlayer = true;"}});
    ASSERT_NE(p, nullptr);
    p->vendableSold(collector("A"));
    collector("A").setPosition(kVectorF3(8.0f, 0.0f, 0.0f));
    p->tick(0.5f);
    EXPECT_NEAR(p->getPosition().x, 2.0f, 1e-4f);
    EXPECT_TRUE(alive("P"));
    p->tick(0.5f);
    EXPECT_NEAR(p->getPosition().x, 8.0f, 1e-4f);
    EXPECT_FALSE(alive("P"));
}

// The arrival radius decides: 8 units away, the first half-second step is
// 2 (squared 4); it counts as arrived when 4 > 64 - radius², i.e. for a
// radius above sqrt(60) = 7.746.
TEST_F(PickupTest, TheArrivalRadiusDecidesWhenAFlightEnds)
{
    struct tCase
    {
        const char* radius;
        bool collected;
    };
    for (const tCase& c : {tCase{"7.8", true}, tCase{"7.7", false}, tCase{"0.0", false}})
    {
        SCOPED_TRACE(c.radius);
        aPickup* p =
            make({{"shouldFlyToPlayer", "bool shouldFlyToPlayer = true;"},
                  {"flyToPlayerRadius", std::string("float flyToPlayerRadius = ") + c.radius + ";"}});
        ASSERT_NE(p, nullptr);
        p->vendableSold(collector("A"));
        collector("A").setPosition(kVectorF3(8.0f, 0.0f, 0.0f));
        p->tick(0.5f);
        EXPECT_NEAR(p->getPosition().x, 2.0f, 1e-4f);
        EXPECT_EQ(alive("P"), !c.collected);
        restart();
    }
}

TEST_F(PickupTest, FlyCueOnlyFromTenUnits)
{
    struct tCase
    {
        float distance;
        bool cue;
    };
    for (const tCase& c : {tCase{9.0f, false}, tCase{9.99f, false}, tCase{10.0f, true}, tCase{12.0f, true}})
    {
        SCOPED_TRACE(c.distance);
        aPickup* p = make({{"shouldFlyToPlayer", "bool shouldFlyToPlayer = true;"},
                           {"soundCueNameFly", "string soundCueNameFly = \"Whoosh\";"}});
        ASSERT_NE(p, nullptr);
        scriptedAudio.cues.insert("Whoosh");
        scriptedAudio.log.clear();
        collector("A").setPosition(kVectorF3(0.0f, c.distance, 0.0f));
        p->onPickupAccepted(&collector("A"));
        const bool played = std::find(scriptedAudio.log.begin(), scriptedAudio.log.end(), "play Whoosh") !=
                            scriptedAudio.log.end();
        EXPECT_EQ(played, c.cue);
        EXPECT_EQ(p->getFlyTarget(), &collector("A"));
        restart();
    }
}

TEST_F(PickupTest, CollectorGoneInFlightTakesThePickup)
{
    aPickup* p = make({{"shouldFlyToPlayer", "bool shouldFlyToPlayer = true;"}});
    ASSERT_NE(p, nullptr);
    collector("A").setPosition(kVectorF3(30.0f, 0.0f, 0.0f));
    p->vendableSold(collector("A"));
    p->tick(0.1f);
    manager.destroyGameObject(collector("A"));
    frame();
    frame();
    EXPECT_FALSE(alive("P"));
    for (const std::string& e : takeEvents())
        EXPECT_EQ(e.find("collect"), std::string::npos) << e;
}

// Two pickups fly, P to A and Q to B; A is destroyed on the way, at the
// frame the flight starts or later in it. P goes without anyone collecting
// it, and Q still reaches B and is collected.
TEST_F(PickupTest, ACollectorGoneInFlightEndsThatFlightOnlyAndTheOtherIsCollected)
{
    const struct
    {
        const char* what;
        int framesBefore; // frames flown before A goes
    } cases[] = {{"at once", 0}, {"mid-flight", 3}};
    for (const auto& c : cases)
    {
        restart();
        declare({{"shouldFlyToPlayer", "bool shouldFlyToPlayer = true;"}});
        addRecord("Pickup", "P", 3, kVectorF3());
        addRecord("Pickup", "Q", 4, kVectorF3(0.0f, 10.0f, 0.0f));
        ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
        aPickup* p = prop<aPickup>("P");
        aPickup* q = prop<aPickup>("Q");
        ASSERT_TRUE(p && q);
        collector("A").setPosition(kVectorF3(30.0f, 0.0f, 0.0f));
        collector("B").setPosition(kVectorF3(0.0f, 40.0f, 0.0f));
        p->vendableSold(collector("A"));
        q->vendableSold(collector("B"));
        ASSERT_EQ(p->getFlyTarget(), &collector("A"));
        ASSERT_EQ(q->getFlyTarget(), &collector("B"));
        // Nobody stands near enough to wake them: their ticks are given.
        const auto step = [&]
        {
            if (alive("P"))
                p->tick(0.1f);
            if (alive("Q"))
                q->tick(0.1f);
            frame();
        };
        for (int i = 0; i < c.framesBefore; ++i)
            step();
        takeEvents();
        manager.destroyGameObject(collector("A"));
        for (int i = 0; i < 70 && alive("Q"); ++i)
            step();
        EXPECT_FALSE(alive("P")) << c.what;
        EXPECT_FALSE(alive("Q")) << c.what;
        EXPECT_THAT(takeEvents(), ElementsAre("collect B Coin 5 Gold")) << c.what;
    }
}

TEST_F(PickupTest, StockedPickupIgnoresTouchesAndFliesWhenSold)
{
    aPickup* p = make({});
    ASSERT_NE(p, nullptr);
    p->vendableStocked();
    moveTo("A", kVectorF3(0.0f, 0.0f, 0.5f));
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_FALSE(p->isAccepted());
    EXPECT_TRUE(p->getTouches().isEmpty());
    moveTo("A", kVectorF3(5.0f, 0.0f, 0.0f));
    collector("B").setPosition(kVectorF3(0.0f, 4.0f, 0.0f));
    p->vendableSold(collector("B"));
    EXPECT_EQ(p->getFlyTarget(), &collector("B")); // flies although the type does not
    for (int i = 0; i < 80 && alive("P"); ++i)
        frame();
    EXPECT_THAT(takeEvents(), ElementsAre("onPickedUp P 2", "collect B Coin 5 Gold"));
}

// ---------------------------------------------------------------------------
// Bouncy

TEST_F(PickupTest, BouncyLaunchSpeed)
{
    struct tCase
    {
        float speed, variance, low, high;
    };
    for (const tCase& c : {tCase{100, 300, 100, 100}, tCase{100, 100, 50, 150}, tCase{100, 200, 100, 100}})
    {
        SCOPED_TRACE(c.variance);
        EXPECT_EQ(typeError({{"initialSpeed", "float initialSpeed = " + std::to_string(c.speed) + ";"},
                             {"speedVariance", "float speedVariance = " + std::to_string(c.variance) + ";"}},
                            true),
                  "");
        const auto* type = static_cast<aPickupBouncyArchetype*>(manager.loadArchetype(kToken("Pickup")));
        kSeededRand seed(7);
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 200; ++i)
        {
            const float s = type->getRandomSpeed();
            low = std::min(low, s);
            high = std::max(high, s);
        }
        EXPECT_GE(low, c.low);
        EXPECT_LE(high, c.high);
        if (c.low != c.high)
        {
            EXPECT_GT(high - low, 80.0f); // really spread
        }
        restart();
    }
}

TEST_F(PickupTest, BouncyLaunchWithin45DegreesOfUp)
{
    for (std::uint32_t seed = 1; seed < 6; ++seed)
    {
        kSeededRand rand(seed);
        auto* p = static_cast<aPickupBouncy*>(make({}, kVectorF3(), true));
        ASSERT_NE(p, nullptr);
        const kVectorF3 v = p->getVelocity();
        EXPECT_NEAR(v.length(), 100.0f, 1e-3f);
        EXPECT_GE(v.z, 100.0f * std::cos(3.14159265f / 4.0f) - 1e-3f);
        restart();
    }
}

TEST_F(PickupTest, BouncyLifeAndFlashing)
{
    // Life 0: never ages, flashes or goes, not even on deactivation.
    auto* p = static_cast<aPickupBouncy*>(make({}, kVectorF3(0.0f, 0.0f, 5.0f), true));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 300; ++i)
        frame();
    EXPECT_TRUE(alive("P"));
    EXPECT_FLOAT_EQ(p->getFlashOpacity(), 1.0f);
    p->onDeactivate();
    frame();
    EXPECT_TRUE(alive("P"));
    restart();

    // Life 3: between 2.5 and 3.5 s, flashing 0.9 / 0.3 in the last second.
    for (std::uint32_t seed : {3u, 11u})
    {
        kSeededRand rand(seed);
        p = static_cast<aPickupBouncy*>(
            make({{"life", "float life = 3.0;"}}, kVectorF3(0.0f, 0.0f, 5.0f), true));
        ASSERT_NE(p, nullptr);
        const float life = p->getLifeLeft();
        EXPECT_GE(life, 2.5f);
        EXPECT_LE(life, 3.5f);
        std::vector<float> opacities;
        float lastOpacity = 1.0f;
        int ticks = 0;
        while (alive("P") && ticks < 400)
        {
            p->tick(0.05f);
            ++ticks;
            if (alive("P") && p->getFlashOpacity() != lastOpacity)
            {
                lastOpacity = p->getFlashOpacity();
                opacities.push_back(lastOpacity);
                EXPECT_LT(p->getLifeLeft(), 1.0f);
            }
        }
        EXPECT_NEAR(ticks * 0.05f, life, 0.051f);
        ASSERT_GE(opacities.size(), 3u);
        EXPECT_FLOAT_EQ(opacities[0], 0.9f);
        EXPECT_FLOAT_EQ(opacities[1], 0.3f);
        EXPECT_FLOAT_EQ(opacities[2], 0.9f);
        restart();
    }
    // A limited life ends on deactivation.
    p = static_cast<aPickupBouncy*>(make({{"life", "float life = 1.5;"}}, kVectorF3(), true));
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->getLifeLeft(), 1.5f); // no jitter up to 2 s
    p->onDeactivate();
    EXPECT_FALSE(alive("P"));
}

TEST_F(PickupTest, BouncyBouncesAndSettlesOnTheFloor)
{
    addFloor();
    // Slow enough to stay within the activation range (apex about 1.2 units up).
    auto* p = static_cast<aPickupBouncy*>(
        make({{"initialSpeed", "float initialSpeed = 30.0;"}}, kVectorF3(0.0f, 0.0f, 5.0f), true));
    ASSERT_NE(p, nullptr);
    float highest = 0.0f;
    bool fell = false;
    for (int i = 0; i < 600 && !p->isAtRest(); ++i)
    {
        frame();
        fell = fell || p->getVelocity().z < 0.0f;
        highest = std::max(highest, p->getPosition().z);
    }
    EXPECT_TRUE(fell);
    EXPECT_TRUE(p->isAtRest());
    // Resting one unit off the surface.
    EXPECT_NEAR(p->getPosition().z, 1.0f, 0.01f);
    EXPECT_EQ(p->getAttachee(), nullptr);
}

TEST_F(PickupTest, BouncyBounceByHand)
{
    // Dropped from rest at z = 5 over the floor (top at z = 0), ticks of
    // 0.1 s. First: vz = -37.5, z = 1.25. Second: vz = -75, the ray of 7.5
    // hits at 1.25, impact after 1/60 s; the rest of the frame's gravity is
    // given back (-75 + 375 * (0.1 - 1/60) = -43.75), reflected and damped
    // (43.75 * 0.65 = 28.4375), placed one unit off the contact; 28.4375 is
    // below 20 + 37.5 with no sideways speed, so it rests.
    addFloor();
    auto* p = static_cast<aPickupBouncy*>(
        make({{"initialSpeed", "float initialSpeed = 0.0;"}}, kVectorF3(0.0f, 0.0f, 5.0f), true));
    ASSERT_NE(p, nullptr);
    p->tick(0.1f);
    EXPECT_NEAR(p->getPosition().z, 1.25f, 1e-4f);
    EXPECT_FALSE(p->isAtRest());
    p->tick(0.1f);
    EXPECT_NEAR(p->getVelocity().z, 28.4375f, 1e-3f);
    EXPECT_NEAR(p->getPosition().z, 1.0f, 1e-3f);
    EXPECT_TRUE(p->isAtRest());
    // At rest it no longer moves.
    p->tick(0.1f);
    EXPECT_NEAR(p->getPosition().z, 1.0f, 1e-3f);
}

TEST_F(PickupTest, BouncyStartingOnASurfaceIgnoresIt)
{
    addFloor();
    // Starting exactly on the floor top, moving down after gravity: the ray
    // starts at the surface (distance 0), so the pickup keeps moving.
    auto* p = static_cast<aPickupBouncy*>(
        make({{"initialSpeed", "float initialSpeed = 0.0;"}}, kVectorF3(0.0f, 0.0f, 0.0f), true));
    ASSERT_NE(p, nullptr);
    p->tick(0.1f);
    EXPECT_LT(p->getPosition().z, 0.0f);
    EXPECT_FALSE(p->isAtRest());
}

TEST_F(PickupTest, BouncyRidesAMovingSolid)
{
    auto* p = static_cast<aPickupBouncy*>(
        make({{"initialSpeed", "float initialSpeed = 30.0;"}}, kVectorF3(0.0f, 0.0f, 5.0f), true));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(manager.loadArchetype(kToken("Platform")), nullptr);
    auto* platform = static_cast<tPlatform*>(
        manager.createGameObjectWithName(kToken("Platform"), kTransform(), kToken("Plat")));
    ASSERT_NE(platform, nullptr);
    kCollisionBox* box =
        bodyCollision->loadCollisionBox(kVectorF3(10.0f, 10.0f, 1.0f), flattest::mask("MovingSolid"), 0);
    platform->box = static_cast<kCollisionInstance*>(
        box->createInstance(kTransform(kVectorF3(0.0f, 0.0f, -1.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))));
    platform->box->setListener(platform);
    platform->box->submitActivationTransaction();
    flush();
    for (int i = 0; i < 600 && !p->isAtRest(); ++i)
        frame();
    ASSERT_TRUE(p->isAtRest());
    EXPECT_EQ(p->getAttachee(), platform);
    // It rides along.
    const kVectorF3 before = p->getPosition();
    platform->setPosition(kVectorF3(3.0f, 0.0f, 0.0f));
    frame();
    EXPECT_NEAR(p->getPosition().x, before.x + 3.0f, 1e-3f);
}
} // namespace
