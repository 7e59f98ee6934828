// The per-player camera manager: the trailing camera target, the choice
// between touched zones, the blend on a change of source and what reaches
// the engine camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/CameraSystem/kCameraSystem_ShakeEffect.h"
#include "game/CameraSystem/aCameraSystem_CameraZone.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneManager.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneSystem.h"
#include "game/CameraSystem/aCameraSystem_GameCameras.h"
#include "tests/game/CameraSystem/aCameraSystem_CameraDoubles.h"

// A default camera with a fixed proposal that logs what the manager asks.
class tTestCamera : public aBaseCamera
{
    TESSAN_DECLARE_FACTORY()
    void setToFollow(kGameObject& object, bool swap) override
    {
        setInternalFollowObjectPointers(object);
        log.push_back(swap ? "swap" : "follow");
    }
    void deactivate() override {}
    void tick(float) override { log.push_back("tick"); }
    void tickToMatch(float, const kVectorF3& position, const kVectorF3&) override
    {
        matched = position;
        log.push_back("match");
    }
    void updateCameraParams(aCameraParams& params) override
    {
        params.position = kVectorF3(100.0f, 0.0f, 0.0f);
        params.lookAt = kVectorF3(0.0f, 0.0f, 0.0f);
        params.fovVertical = 60.0f;
        params.farPlane = 1000.0f;
    }
    float getFovVertical() const override { return 60.0f; }
    std::vector<std::string> log;
    kVectorF3 matched;
};
TESSAN_DEFINE_FACTORY(tTestCamera, aBaseCamera)

namespace
{
using camtest::tAvatar;

const aCameraZoneSource MANAGER_SOURCE{"LEVELS/TEST.LVL", "Zone"};

aCameraZone::tItems zoneItems(bool fixedLookAt, const kVectorF3& lookAt, float fov = 30.0f)
{
    aCameraZone::tItems items;
    items.bounds = kVectorF3(10.0f, 10.0f, 10.0f);
    items.fixedLookAt = fixedLookAt;
    items.lookAtPoint = lookAt;
    items.smoothingFactor = 0.0f;
    items.drawDistance = 700.0f;
    items.fovVertical = fov;
    items.defaultFov = false;
    items.keepActiveOnExit = false;
    return items;
}

void expectManagerNear(const kVectorF3& got, const kVectorF3& want, float eps = 1e-3f)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

class ZoneManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kCameraSystem::create(kString("kCameraSystem"), *kMemorySystem::get().getDefaultHeap()));
        registerFactory_aiGameCamera();
        tTestCamera::registerCreate();
        avatar.cameraType = kToken("tTestCamera");
        other.cameraType = kToken("tTestCamera");
        for (int i = 0; i < 4; ++i)
        {
            kString err;
            ASSERT_TRUE(zones[i].initialise(zoneItems(false, kVectorF3()),
                                            kVectorF3(static_cast<float>(i), 0, 50), kTransform(),
                                            MANAGER_SOURCE, err));
            zones[i].readPriority(priorities[i], err);
        }
        manager = new aCameraZoneManager(0);
        ASSERT_TRUE(manager->initialise(level));
        ASSERT_TRUE(manager->constructDefaultCamera(avatar));
        manager->setToFollow(avatar);
    }
    void TearDown() override
    {
        delete manager;
        EXPECT_TRUE(level.stacks[0].empty());
        kCameraSystem::destroy();
    }
    tTestCamera& defaultCamera() { return *static_cast<tTestCamera*>(manager->getDefaultCamera()); }
    void tickWith(std::initializer_list<int> touched, float dt = 0.1f)
    {
        for (int i : touched)
            manager->playerHasCollided(zones[i]);
        manager->tick(dt);
    }

    camtest::tCameraLevel level;
    tAvatar avatar, other;
    const std::int32_t priorities[4] = {1, 1, 5, 0};
    aCameraZone_Fixed zones[4];
    aCameraZoneManager* manager = nullptr;
};

TEST_F(ZoneManager, TheEngineCameraIsMadeForThePlayerAndTheDefaultCameraByItsClassName)
{
    ASSERT_EQ(level.stacks[0].size(), 1u);
    EXPECT_STREQ(level.stacks[0][0]->getName().str(), "GameCamera0");
    EXPECT_EQ(defaultCamera().getFollowTarget(), &avatar);
    avatar.cameraType = kToken("aiGameCamera");
    EXPECT_FALSE(manager->constructDefaultCamera(avatar));
    EXPECT_EQ(manager->getDefaultCamera()->getFollowTarget(), &avatar);
}

TEST_F(ZoneManager, HigherPriorityWinsATieKeepsTheCurrentZoneElseTheFirstReported)
{
    struct Case
    {
        std::vector<int> before; // touched on the tick before
        std::vector<int> touched;
        int want; // -1: no zone
    };
    const Case cases[] = {
        {{}, {0, 1}, 0}, {{1}, {0, 1}, 1}, {{0}, {0, 2}, 2},   {{0}, {3, 0}, 0},
        {{0}, {3}, 3},   {{0}, {}, -1},    {{}, {1, 1, 0}, 1},
    };
    for (const Case& c : cases)
    {
        manager->reset();
        manager->setToFollow(avatar);
        for (int i : c.before)
            manager->playerHasCollided(zones[i]);
        manager->tick(0.1f);
        for (int i : c.touched)
            manager->playerHasCollided(zones[i]);
        manager->tick(0.1f);
        EXPECT_EQ(manager->getCurrentZone(), c.want < 0 ? nullptr : &zones[c.want]) << c.want;
    }
}

TEST_F(ZoneManager, TheTargetTrailsAtTenPerSecondAndJumpsOnAReset)
{
    avatar.setPosition(kVectorF3(10.0f, 0.0f, 0.0f));
    manager->tick(0.05f);
    expectManagerNear(manager->getTargetPosition(), kVectorF3(5.0f, 0.0f, 0.0f));
    avatar.setPosition(kVectorF3(-20.0f, 0.0f, 0.0f));
    avatar.resetCamera = true;
    manager->tick(0.01f);
    expectManagerNear(manager->getTargetPosition(), kVectorF3(-20.0f, 0.0f, 0.0f));
    avatar.resetCamera = false;
    avatar.setPosition(kVectorF3(0.0f, 8.0f, 0.0f));
    manager->tick(0.5f); // k clamps to 1
    expectManagerNear(manager->getTargetPosition(), kVectorF3(0.0f, 8.0f, 0.0f));
}

TEST_F(ZoneManager, AChangeOfSourceBlendsWithTheArctangentEase)
{
    EXPECT_EQ(aCameraZoneManager::blendWeight(0.0f), 0.0f);
    EXPECT_EQ(aCameraZoneManager::blendWeight(1.0f), 1.0f);
    EXPECT_NEAR(aCameraZoneManager::blendWeight(0.5f), 0.5f, 1e-6f);

    // The first tick after following shows the zone at once.
    tickWith({0});
    EXPECT_EQ(manager->getBlendTimer(), 0.0f);
    expectManagerNear(manager->getLastApplied().position, kVectorF3(0, 0, 50));
    // Meanwhile the default camera was kept at the zone's view.
    expectManagerNear(defaultCamera().matched, kVectorF3(0, 0, 50));
    // Leaving the zone: 0.2 s into a 0.8 s blend, t = 0.25,
    // w = 0.5 + 0.5 atan(-pi/4) = 0.167113.
    tickWith({}, 0.2f);
    const float w = 0.167113f;
    expectManagerNear(manager->getLastApplied().position,
                      kVectorF3(100, 0, 0) * w + kVectorF3(0, 0, 50) * (1 - w));
    EXPECT_NEAR(manager->getLastApplied().fovVertical, 60.0f * w + 30.0f * (1 - w), 1e-3f);
    // The far plane is the new source's from the start.
    EXPECT_EQ(manager->getLastApplied().farPlane, 1000.0f);
    // A tick longer than the rest ends it in that frame, and after it
    // nothing is blended.
    tickWith({}, 1.0f);
    EXPECT_EQ(manager->getLastApplied().position, kVectorF3(100, 0, 0));
    tickWith({}, 0.1f);
    EXPECT_EQ(manager->getLastApplied().position, kVectorF3(100, 0, 0));
    EXPECT_EQ(manager->getLastApplied().fovVertical, 60.0f);
}

TEST_F(ZoneManager, NoBlendAfterANewFollowOrASwap)
{
    tickWith({0});
    tickWith({0});
    // A new follow forgets the zone; the next change shows at once.
    manager->setToFollow(other);
    tickWith({1});
    EXPECT_EQ(manager->getBlendTimer(), 0.0f);
    expectManagerNear(manager->getLastApplied().position, kVectorF3(1, 0, 50));
    // A swap keeps the zone: the same zone goes on unblended.
    manager->swapToFollow(avatar);
    EXPECT_EQ(defaultCamera().log.back(), "swap");
    EXPECT_EQ(manager->getCurrentZone(), &zones[1]);
    tickWith({1});
    EXPECT_EQ(manager->getBlendTimer(), 0.0f);
    expectManagerNear(manager->getLastApplied().position, kVectorF3(1, 0, 50));
}

// The camera system ticks the engine camera (its view for drawing, the
// effective one, copied from the base) before the manager writes the base,
// so a write shows from the next frame. The first write after a new follow
// shows at once: the frame it is drawn in no longer has the engine camera
// where it was made (the origin). Later writes keep the frame's lag, and a
// camera with a shake on it is left to the camera system's tick.
TEST_F(ZoneManager, TheFirstWriteAfterAFollowIsTheViewDrawnAtOnce)
{
    kCamera& camera = *manager->getEngineCamera();
    EXPECT_EQ(camera.getEffectiveParams().m_position, kVectorF3());
    tickWith({0});
    expectManagerNear(camera.getEffectiveParams().m_position, kVectorF3(0, 0, 50));
    // The next frame: the camera system, then a change of zone blended in.
    kCameraSystem::get()->tick(0.1f);
    tickWith({2});
    expectManagerNear(camera.getEffectiveParams().m_position, kVectorF3(0, 0, 50));
    EXPECT_NE(camera.getBaseParams().m_position, camera.getEffectiveParams().m_position);
    kCameraSystem::get()->tick(0.1f);
    EXPECT_EQ(camera.getEffectiveParams().m_position, camera.getBaseParams().m_position);

    // A new follow while a shake is on the camera: its first write waits for
    // the camera system's tick, as every write does.
    kShakeEffect shake;
    shake.setLifeTime(10.0f);
    shake.setStrength(1.0f);
    camera.addCameraEffect(&shake);
    manager->setToFollow(other);
    const kVectorF3 before = camera.getEffectiveParams().m_position;
    tickWith({1});
    EXPECT_EQ(camera.getEffectiveParams().m_position, before);
    camera.removeCameraEffect(&shake);
}

TEST_F(ZoneManager, StraightUpAndStraightDownTakeXAsUp)
{
    for (float z : {100.0f, -100.0f, 0.0f})
    {
        aCameraZone_Fixed zone;
        kString err;
        ASSERT_TRUE(zone.initialise(zoneItems(true, kVectorF3(0, 0, z)), kVectorF3(), kTransform(),
                                    MANAGER_SOURCE, err));
        manager->reset();
        manager->setToFollow(avatar);
        manager->playerHasCollided(zone);
        manager->tick(0.1f);
        const kCameraParams& base = manager->getEngineCamera()->getBaseParams();
        for (float v : {base.m_up.x, base.m_up.y, base.m_up.z, base.m_right.x, base.m_direction.z})
            EXPECT_TRUE(std::isfinite(v)) << z;
        if (z == 0.0f)
        {
            // Eye on the look-at point: no direction at all.
            EXPECT_EQ(base.m_direction, kVectorF3());
            continue;
        }
        EXPECT_NEAR(base.m_direction.z, z > 0 ? 1.0f : -1.0f, 1e-6f);
        EXPECT_NEAR(base.m_up.length(), 1.0f, 1e-5f) << z;
        EXPECT_NEAR(base.m_right.length(), 1.0f, 1e-5f) << z;
        EXPECT_NEAR(base.m_fieldOfView, 30.0f * kMath::K_DEG_TO_RAD, 1e-6f);
        EXPECT_EQ(base.m_far, 700.0f);
    }
    EXPECT_EQ(aCameraUpFor(kVectorF3(0, 0, -1)), kVectorF3(1, 0, 0));
    EXPECT_EQ(aCameraUpFor(kVectorF3(0, 0, 1)), kVectorF3(1, 0, 0));
    EXPECT_EQ(aCameraUpFor(kVectorF3(0, 1, 0)), kVectorF3(0, 0, 1));
}

TEST_F(ZoneManager, AfterAResetOrTheObjectsDestructionTheLastViewStays)
{
    tickWith({2});
    const aCameraParams before = manager->getLastApplied();
    manager->reset();
    EXPECT_EQ(manager->getFollowedObject(), nullptr);
    tickWith({0}, 1.0f);
    EXPECT_EQ(manager->getLastApplied().position, before.position);
    manager->setToFollow(avatar);
    manager->detachReference(avatar);
    tickWith({0}, 1.0f);
    EXPECT_EQ(manager->getLastApplied().position, before.position);
}

// A zone no object manager made is held without a referent: one deleted
// between its report and the tick is passed over as if never touched, and
// the current one so deleted hands the view over with a blend, while a live
// zone reported beside it is still chosen. The doomed zone outranks every
// other, so it would win were it read.
TEST_F(ZoneManager, ADeletedZoneIsPassedOverAndALiveOneBesideItStillServes)
{
    const struct
    {
        const char* what;
        bool wasCurrent; // the doomed zone was chosen on the tick before
        int live;        // the zone reported beside it, -1 for none
    } cases[] = {{"touched, beside a live zone", false, 1},
                 {"touched alone", false, -1},
                 {"current, beside a live zone", true, 1},
                 {"current, alone", true, -1}};
    for (const auto& c : cases)
    {
        manager->reset();
        manager->setToFollow(avatar);
        tickWith({0});
        auto* doomed = new aCameraZone_Fixed;
        kString err;
        ASSERT_TRUE(doomed->initialise(zoneItems(false, kVectorF3()), kVectorF3(9, 0, 50), kTransform(),
                                       MANAGER_SOURCE, err));
        doomed->readPriority(9, err);
        if (c.wasCurrent)
        {
            manager->playerHasCollided(*doomed);
            manager->tick(0.1f);
            ASSERT_EQ(manager->getCurrentZone(), doomed) << c.what;
        }
        const float blendBefore = manager->getBlendTimer();
        manager->playerHasCollided(*doomed);
        if (c.live >= 0)
            manager->playerHasCollided(zones[c.live]);
        delete doomed;
        manager->tick(0.1f);
        EXPECT_EQ(manager->getCurrentZone(), c.live < 0 ? nullptr : &zones[c.live]) << c.what;
        if (c.wasCurrent)
        {
            EXPECT_GT(manager->getBlendTimer(), blendBefore - 0.1f) << c.what << ": the change blends";
        }
    }
}

// A level of three seats.
class tSeatLevel : public camtest::tCameraLevel
{
public:
    std::int32_t getLogicalPlayerCount() const override { return 3; }
};

// The level system: a manager per seat made when it joins the level,
// calls passed on by player index, its ticks reaching every manager in
// turn, and the managers gone (with their cameras) when the level goes.
TEST(CameraZoneSystem, EachSeatGetsAManagerReachedByItsIndex)
{
    ASSERT_TRUE(kCameraSystem::create(kString("kCameraSystem"), *kMemorySystem::get().getDefaultHeap()));
    registerFactory_aiGameCamera();
    tTestCamera::registerCreate();
    tSeatLevel seats;
    tAvatar first, second;
    first.cameraType = kToken("tTestCamera");
    second.cameraType = kToken("tTestCamera");
    {
        aCameraZoneSystem system;
        EXPECT_EQ(system.getObjectsOfInterest().toMask(), 0u);
        ASSERT_TRUE(system.initialise());
        EXPECT_EQ(system.getObjectsOfInterest().toMask(), kObjectMask::getMaskFromToken(kToken("Player")));
        system.onLevelRegister(seats);
        ASSERT_EQ(system.getManagerCount(), 3);
        for (std::int32_t n = 0; n < 3; ++n)
        {
            ASSERT_EQ(seats.stacks[n].size(), 1u) << n;
            EXPECT_EQ(std::string(seats.stacks[n][0]->getName().str()), "GameCamera" + std::to_string(n));
            EXPECT_EQ(system.getManager(n)->getEngineCamera(), seats.stacks[n][0]);
        }
        EXPECT_EQ(system.getManager(3), nullptr);
        EXPECT_EQ(system.getManager(-1), nullptr);

        // Seat 0 gets no camera; calls for a seat out of range go nowhere.
        system.constructDefaultCamera(first, 1);
        system.constructDefaultCamera(second, 2);
        system.constructDefaultCamera(first, 3);
        system.setToFollow(first, 1);
        system.swapToFollow(second, 2);
        system.setToFollow(second, -1);
        auto* one = static_cast<tTestCamera*>(system.getManager(1)->getDefaultCamera());
        auto* two = static_cast<tTestCamera*>(system.getManager(2)->getDefaultCamera());
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(system.getManager(0)->getDefaultCamera(), nullptr);
        const ktArray<aiGameCamera*> cameras = system.getGameCameras();
        ASSERT_EQ(cameras.getCount(), 2);
        EXPECT_EQ(cameras[0], one);
        EXPECT_EQ(cameras[1], two);
        EXPECT_EQ(one->log, (std::vector<std::string>{"follow"}));
        EXPECT_EQ(two->log, (std::vector<std::string>{"swap"}));

        system.tick(0.1f);
        EXPECT_EQ(one->log.back(), "tick");
        EXPECT_EQ(two->log.back(), "tick");
        EXPECT_EQ(seats.stacks[1][0]->getBaseParams().m_position, kVectorF3(100, 0, 0));
        EXPECT_EQ(seats.stacks[2][0]->getBaseParams().m_position, kVectorF3(100, 0, 0));

        // After a reset nobody is followed and the cameras rest.
        system.reset();
        system.tick(0.1f);
        EXPECT_EQ(system.getManager(1)->getFollowedObject(), nullptr);
        EXPECT_EQ(one->log.size(), 2u);

        system.onLevelDeregister(seats);
        EXPECT_EQ(system.getManagerCount(), 0);
        for (std::int32_t n = 0; n < 3; ++n)
            EXPECT_TRUE(seats.stacks[n].empty()) << n;
        EXPECT_EQ(kCameraSystem::get()->getCamera(kToken("GameCamera1")), nullptr);
        // Joining again makes a fresh set, which the system's end deletes.
        system.onLevelRegister(seats);
        EXPECT_EQ(system.getManagerCount(), 3);
    }
    for (std::int32_t n = 0; n < 3; ++n)
        EXPECT_TRUE(seats.stacks[n].empty()) << n;
    kCameraSystem::destroy();
}
} // namespace
