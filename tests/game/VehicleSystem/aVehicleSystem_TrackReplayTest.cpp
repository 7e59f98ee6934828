// A scooter and a speeder on a walled test track, driven for 600 frames by
// pads that replay a fixed script (throttle, steering, a jump, shooting,
// boost and the handbrake; the speeder's stick, throttle, brake and fire).
// Two runs from scratch must give the same hash of every frame's state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "aVehicleSystem_VehicleSupport.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"

namespace
{
constexpr int FRAMES = 600;
constexpr float DT = 1.0f / 60.0f;

class tTrackRun : public vehicletest::VehicleFixture
{
public:
    void TestBody() override {}

    // The hash of the run; moved tells how far each vehicle got.
    std::uint64_t run(float& scooterMoved, float& speederMoved)
    {
        SetUp();
        buildTrack();
        heroLevel.dynamics.initialise(*world);
        heroLevel.dynamics.setWallMask(flattest::mask("Wall"));
        heroLevel.dynamics.setFloorMask(flattest::mask("Floor"));
        // Turn rates of a few degrees: the steering factor of 30 makes them
        // some radians a second at full lock.
        makeVehicles({{"stationaryTurnRate", "float stationaryTurnRate = 4.0;"},
                      {"highSpeedTurnRate", "float highSpeedTurnRate = 2.0;"}},
                     true, {{"turnAmount", "float turnAmount = 0.01;"}});
        std::uint64_t hash = 1469598103934665603ull;
        const kVectorF3 scooterStart = scooter->getPosition(), speederStart = speeder->getPosition();
        for (int frame = 0; frame < FRAMES; ++frame)
        {
            script(frame);
            // The level's focus follows both vehicles, so they stay active.
            ktArray<kVectorF3> focus;
            focus.add(scooter->getPosition());
            focus.add(speeder->getPosition());
            manager.update(DT, focus, nullptr);
            pad.triggered.clear();
            pad.released.clear();
            speederPad.triggered.clear();
            speederPad.released.clear();
            mix(hash, scooter->getTransform());
            mix(hash, speeder->getTransform());
            const float values[] = {scooter->getSpeedFactor(), scooter->getScooterController()->getHeading(),
                                    speeder->getSpeed(),       speeder->getPitch(),
                                    speeder->getRoll(),        speeder->getRightTilt()};
            mixBytes(hash, values, sizeof values);
        }
        scooterMoved = (scooter->getPosition() - scooterStart).length();
        speederMoved = (speeder->getPosition() - speederStart).length();
        TearDown();
        return hash;
    }

private:
    // A floor (top at z = 0) and two walls 8 either side of the start,
    // along the Y axis, with a block across the way far down it.
    void buildTrack()
    {
        box(kVectorF3(0.0f, 0.0f, -1.0f), kVectorF3(2000.0f, 2000.0f, 1.0f), "Floor");
        box(kVectorF3(-9.0f, -500.0f, 5.0f), kVectorF3(1.0f, 600.0f, 5.0f), "Wall");
        box(kVectorF3(9.0f, -500.0f, 5.0f), kVectorF3(1.0f, 600.0f, 5.0f), "Wall");
        box(kVectorF3(0.0f, -150.0f, 2.0f), kVectorF3(4.0f, 1.0f, 2.0f), "Wall");
    }
    void box(const kVectorF3& centre, const kVectorF3& half, const char* kind)
    {
        kCollisionElement* element = bodyCollision->loadCollisionBox(half, flattest::mask(kind), 0);
        auto* instance =
            static_cast<kCollisionInstance*>(element->createInstance(kTransform(centre, 1.0f, kQuatF4())));
        instance->submitActivationTransaction();
        kSceneDatabase& database = world->getSceneDatabase();
        for (int i = 0; i < 4 && (database.hasRequests() || database.getActivatingCount() > 0); ++i)
            world->flushSceneDatabase();
    }
    static void press(playertest::tPad& p, const char* action)
    {
        p.triggered.insert(action);
        p.active.insert(action);
    }
    static void release(playertest::tPad& p, const char* action)
    {
        p.active.erase(action);
        p.released.insert(action);
    }
    // The replayed input of one frame.
    void script(int frame)
    {
        pad.values["ACCELERATE"] = frame < 300 ? 1.0f : 0.5f;
        pad.values["VEHICLE_MOVEMENT_HORIZONTAL_AXIS"] = 0.8f * std::sin(frame * 0.05f);
        if (frame == 100)
            press(pad, "VEHICLE_JUMP");
        if (frame == 101)
            release(pad, "VEHICLE_JUMP");
        if (frame == 150)
            press(pad, "VEHICLE_SHOOT");
        if (frame == 200)
            release(pad, "VEHICLE_SHOOT");
        if (frame == 240)
            scooter->collectPickup(kToken("BOOST"), 0.5f, kToken("b"));
        if (frame == 250)
            press(pad, "USE_BOOST");
        if (frame == 280)
            release(pad, "USE_BOOST");
        if (frame == 400)
            press(pad, "HANDBRAKE_TURN");
        if (frame == 430)
            release(pad, "HANDBRAKE_TURN");

        speederPad.values["PLAYER_MOVEMENT_HORIZONTAL_AXIS"] = std::cos(frame * 0.03f);
        speederPad.values["PLAYER_MOVEMENT_VERTICAL_AXIS"] = 0.5f * std::sin(frame * 0.02f);
        if (frame == 0)
            press(speederPad, "ACCELERATE");
        if (frame == 200)
            release(speederPad, "ACCELERATE");
        if (frame == 300)
            press(speederPad, "HANDBRAKE_TURN");
        if (frame == 350)
            release(speederPad, "HANDBRAKE_TURN");
        if (frame % 60 == 30)
            press(speederPad, "RANGED_ATTACK");
        if (frame % 60 == 31)
            release(speederPad, "RANGED_ATTACK");
    }
    static void mixBytes(std::uint64_t& hash, const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
        {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    }
    static void mix(std::uint64_t& hash, const kTransform& t)
    {
        const float values[] = {t.x, t.y, t.z, t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w};
        mixBytes(hash, values, sizeof values);
    }
};

TEST(TrackReplay, TwoRunsOfTheSamePadsHashTheSame)
{
    float scooterMoved[2] = {}, speederMoved[2] = {};
    std::uint64_t hashes[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        tTrackRun run;
        hashes[i] = run.run(scooterMoved[i], speederMoved[i]);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(scooterMoved[0], scooterMoved[1]);
    EXPECT_GT(scooterMoved[0], 100.0f) << "the scooter drove";
    EXPECT_GT(speederMoved[0], 10.0f) << "the speeder flew";
}
} // namespace
