// Camera zones placed in a level: made from their records through their
// archetypes, with a bad record refused in words that name the level file
// and the record; then two players followed through a fixed and a rail zone
// whose boxes their camera targets meet in the collision world.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "game/CameraSystem/aCameraSystem_Archetypes.h"
#include "game/CameraSystem/aCameraSystem_CameraZone.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneManager.h"
#include "game/CameraSystem/aCameraSystem_GameCameras.h"
#include "tests/framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "tests/game/CameraSystem/aCameraSystem_CameraDoubles.h"
#include "tests/support/kTestSupport_FlatCollision.h"

namespace
{
using camtest::tAvatar;

void expectNear(const kVectorF3& got, const kVectorF3& want, float eps = 1e-3f)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

class PlacedZones : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        auto& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kCameraSystem::create(kString("kCameraSystem"), heap));
        ASSERT_TRUE(kCollisionSystem::create(kString("kCollisionSystem"), heap));
        world = new kWorld();
        collision = new flattest::tFlatCollision(*world);
        level.world = world;
        level.levelFile = "LEVELS/ZONES.LVL";
        registerFactory_aCameraZoneArchetype();
        registerFactory_aCameraZone_FixedArchetype();
        registerFactory_aCameraZone_RailArchetype();
        registerFactory_aiGameCamera();
        registerFactory_aStrafeCamera();
        setDDFs({{"Fixed", objtest::ddfText("aCameraZone_Fixed", "", "", "\"CameraZone\"")},
                 {"Rail", objtest::ddfText("aCameraZone_Rail", "", "", "\"CameraZone\"")},
                 {"Plain", objtest::ddfText("aCameraZone", "", "", "\"CameraZone\"")}});
    }
    void TearDown() override
    {
        // Zones go before the world that holds their shapes.
        for (aCameraZoneManager* m : managers)
            delete m;
        ObjectFixture::TearDown();
        delete collision;
        delete world;
        kCollisionSystem::destroy();
        kCameraSystem::destroy();
    }
    // The items every zone needs; half extents 50 x 10 x 10.
    kGameObjectRecord& zone(const char* ddf, const char* name, std::int32_t id, const kVectorF3& at)
    {
        kGameObjectRecord& r = addRecord(ddf, name, id, at);
        setValue(r, "bounds", kVectorF3(50, 10, 10));
        setValue(r, "fixedLookAt", false);
        setValue(r, "smoothingFactor", 0.0f);
        setValue(r, "drawDistance", 700.0f);
        setValue(r, "fovVertical", 30.0f);
        setValue(r, "defaultFov", false);
        setValue(r, "keepActiveOnExit", false);
        return r;
    }
    aCameraZone* placed(const char* name)
    {
        kGameObject* object = manager.getGameObject(kToken(name));
        return object ? static_cast<aCameraZone*>(object) : nullptr;
    }
    // The level: one fixed zone left of the origin, its camera up and back.
    aCameraZone* fixedZone()
    {
        kGameObjectRecord& f = zone("Fixed", "FixedZone", 1, kVectorF3(-50, 0, 0));
        setValue(f, "cameraPosition", kVectorF3(0, -20, 30));
        setValue(f, "priority", std::int32_t(1));
        return initialise() == K_RESULT_SUCCEEDED ? placed("FixedZone") : nullptr;
    }
    // A fresh level for the next case of a table, with the fixed zone.
    aCameraZone* restartWithFixedZone()
    {
        TearDown();
        SetUp();
        return fixedZone();
    }
    // Player 1's manager, following player, who stands in the fixed zone.
    bool followInFixedZone(tAvatar& player)
    {
        player.setPosition(kVectorF3(-50.0f, 0.0f, 0.0f));
        player.resetCamera = true;
        managers[0] = new aCameraZoneManager(0);
        if (!managers[0]->initialise(level) || !managers[0]->constructDefaultCamera(player))
            return false;
        managers[0]->setToFollow(player);
        return true;
    }
    // Shapes moved by the ticks reach the broad phase, then contacts are
    // reported, as the level does each frame.
    void collide()
    {
        collision->commit();
        collision->component->collideWorld();
    }

    kWorld* world = nullptr;
    flattest::tFlatCollision* collision = nullptr;
    aCameraZoneManager* managers[2] = {nullptr, nullptr};
};

TEST_F(PlacedZones, ARecordMissingAnItemIsRefusedNamingTheLevelFileAndTheRecord)
{
    struct tCase
    {
        const char* ddf;
        const char* item;
    };
    // Items of the zone, and of each kind of zone after them.
    const tCase cases[] = {{"Plain", "bounds"},           {"Plain", "fovVertical"},
                           {"Plain", "keepActiveOnExit"}, {"Fixed", "cameraPosition"},
                           {"Rail", "guideLine"},         {"Rail", "movementThreshold"}};
    std::int32_t id = 1;
    std::string expected;
    for (const tCase& c : cases)
    {
        const std::string name = std::string("Bad") + std::to_string(id);
        kGameObjectRecord& r = zone(c.ddf, name.c_str(), id++, kVectorF3());
        setValue(r, "priority", std::int32_t(1));
        ktArray<kVectorF3> line;
        line.add(kVectorF3(0, 0, 0));
        line.add(kVectorF3(10, 0, 0));
        setValue(r, "cameraPosition", kVectorF3(0, 0, 5));
        setValue(r, "guideLine", line);
        setValue(r, "railSpline", line);
        setValue(r, "movementThreshold", 1.0f);
        r.getInstanceValues().remove(kToken(c.item));
        // Of another kind counts as missing too.
        if (std::string(c.item) == "bounds")
            setValue(r, "bounds", 3.0f);
        expected += "LEVELS/ZONES.LVL: " + name + ": Could not get item: " + c.item + "\n";
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(initialise(), K_RESULT_SUCCEEDED_WITH_PROBLEMS);
    const std::string printed = testing::internal::GetCapturedStderr();
    for (id = 1; id <= 6; ++id)
        EXPECT_EQ(placed((std::string("Bad") + std::to_string(id)).c_str()), nullptr) << id;
    std::string got;
    for (std::size_t at = 0; (at = printed.find("LEVELS/", at)) != std::string::npos;)
    {
        const std::size_t end = printed.find('\n', at);
        got += printed.substr(at, end - at + 1);
        at = end;
    }
    EXPECT_EQ(got, expected);
}

TEST_F(PlacedZones, AZoneWithoutPriorityIsMadeWithPriorityZeroAndABoxOfItsClass)
{
    kGameObjectRecord& r = zone("Fixed", "Quiet", 1, kVectorF3(5, 0, 0));
    setValue(r, "cameraPosition", kVectorF3(0, -20, 30));
    setValue(r, "fixedLookAt", true);
    setValue(r, "lookAtPoint", kVectorF3(1, 2, 3));
    testing::internal::CaptureStderr();
    EXPECT_EQ(initialise(), K_RESULT_SUCCEEDED_WITH_PROBLEMS);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Unable to read a priority value, using 0."), std::string::npos) << printed;
    aCameraZone* quiet = placed("Quiet");
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->getPriority(), 0);
    // Zone-local items land in the world by the zone's placement.
    expectNear(quiet->updatePosition(kVectorF3()), kVectorF3(5, -20, 30));
    expectNear(quiet->updateLookAt(kVectorF3()), kVectorF3(6, 2, 3));
    kCollisionInstance* box = quiet->getCollisionInstance();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getListener(), static_cast<kABCCollisionListener*>(quiet));
    EXPECT_EQ(box->getPlacedGeom().getColliderMask(), flattest::mask("CameraZone"));
    EXPECT_EQ(box->getPlacedGeom().getCollidesWithMask(), 0u);
    EXPECT_EQ(quiet->getThunk("kABCCollisionListener"),
              reinterpret_cast<const char*>(static_cast<const kABCCollisionListener*>(quiet)) -
                  reinterpret_cast<const char*>(static_cast<const kGameObject*>(quiet)));
}

// A zone made its box and destroys it with itself: a script that destroys
// a zone leaves no box in the world for camera targets to meet. The other
// zone keeps its box, which still answers the zone.
TEST_F(PlacedZones, ADestroyedZoneTakesItsBoxOutOfTheWorld)
{
    kGameObjectRecord& other = zone("Fixed", "Other", 2, kVectorF3(50, 0, 0));
    setValue(other, "cameraPosition", kVectorF3(0, -20, 30));
    setValue(other, "priority", std::int32_t(2));
    aCameraZone* fixed = fixedZone();
    ASSERT_NE(fixed, nullptr);
    world->flushSceneDatabase();
    const auto boxes = [&]
    {
        ktArray<kInstance*> instances;
        world->getInstances(instances);
        return instances;
    };
    kInstance* gone = fixed->getCollisionInstance();
    kCollisionInstance* kept = placed("Other")->getCollisionInstance();
    ASSERT_TRUE(boxes().exists(gone));
    ASSERT_TRUE(boxes().exists(kept));
    const std::int32_t before = boxes().getCount();
    manager.destroyGameObject(*fixed);
    manager.effectuateKillList();
    world->flushSceneDatabase();
    EXPECT_EQ(boxes().getCount(), before - 1);
    EXPECT_TRUE(boxes().exists(kept));
    EXPECT_EQ(kept->getListener(), static_cast<kABCCollisionListener*>(placed("Other")));
}

// Two players walk along x through a fixed zone (x -100 to 0) and a rail
// zone (x 0 to 100); their camera targets meet the zones' boxes.
TEST_F(PlacedZones, TwoPlayersAreFollowedThroughAFixedAndARailZone)
{
    kGameObjectRecord& f = zone("Fixed", "FixedZone", 1, kVectorF3(-50, 0, 0));
    setValue(f, "fixedLookAt", true);
    setValue(f, "lookAtPoint", kVectorF3(0, 0, 0));
    setValue(f, "cameraPosition", kVectorF3(0, -20, 30));
    setValue(f, "priority", std::int32_t(2));
    kGameObjectRecord& r = zone("Rail", "RailZone", 2, kVectorF3(50, 0, 0));
    ktArray<kVectorF3> guide, spline;
    guide.add(kVectorF3(-50, 0, 0));
    guide.add(kVectorF3(50, 0, 0));
    spline.add(kVectorF3(-50, -40, 20));
    spline.add(kVectorF3(50, -40, 20));
    setValue(r, "guideLine", guide);
    setValue(r, "railSpline", spline);
    setValue(r, "movementThreshold", 5.0f);
    setValue(r, "priority", std::int32_t(1));
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    aCameraZone* fixed = placed("FixedZone");
    auto* rail = static_cast<aCameraZone_Rail*>(placed("RailZone"));
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(rail, nullptr);
    collide();
    // A shape of the zones' class that is no zone is met and ignored.
    flattest::tPlainListener stranger;
    collision->box(kVectorF3(-150, 0, 0), kVectorF3(20, 10, 10), flattest::mask("CameraZone"), &stranger);

    tAvatar players[2];
    for (int p = 0; p < 2; ++p)
    {
        players[p].setPosition(kVectorF3(-160.0f + 5.0f * p, 0.0f, 0.0f));
        players[p].resetCamera = true;
        managers[p] = new aCameraZoneManager(static_cast<std::uint8_t>(p));
        ASSERT_TRUE(managers[p]->initialise(level));
        ASSERT_NE(managers[p]->getCameraTarget().getCollisionInstance(), nullptr);
        ASSERT_TRUE(managers[p]->constructDefaultCamera(players[p]));
        managers[p]->setToFollow(players[p]);
        managers[p]->tick(1.0f / 60.0f);
        players[p].resetCamera = false;
    }
    collide();
    for (aCameraZoneManager* m : managers)
    {
        m->tick(1.0f / 60.0f);
        EXPECT_EQ(m->getCurrentZone(), nullptr);
    }
    for (int frame = 0; frame < 540; ++frame)
    {
        collide();
        for (int p = 0; p < 2; ++p)
        {
            players[p].setPosition(players[p].getPosition() + kVectorF3(0.5f, 0.0f, 0.0f));
            managers[p]->tick(1.0f / 60.0f);
            const kCameraParams& view = level.getCamera(p)->getBaseParams();
            for (float v : {view.m_position.x, view.m_position.y, view.m_position.z, view.m_direction.x,
                            view.m_up.z, view.m_fieldOfView, view.m_far})
                ASSERT_TRUE(std::isfinite(v)) << "player " << p << " frame " << frame;
        }
        if (frame == 200)
            for (int p = 0; p < 2; ++p)
            {
                EXPECT_EQ(managers[p]->getCurrentZone(), fixed) << p;
                expectNear(level.getCamera(p)->getBaseParams().m_position, kVectorF3(-50, -20, 30));
            }
        if (frame == 400)
        {
            for (int p = 0; p < 2; ++p)
            {
                EXPECT_EQ(managers[p]->getCurrentZone(), rail) << p;
            }
        }
    }
    // Both walked past the end of the rail (x 110 and 115) and stand: once
    // the blend and the easing are over the default camera shows them from
    // behind and above.
    for (int frame = 0; frame < 120; ++frame)
    {
        collide();
        for (aCameraZoneManager* m : managers)
            m->tick(1.0f / 60.0f);
    }
    for (int p = 0; p < 2; ++p)
    {
        EXPECT_EQ(managers[p]->getCurrentZone(), nullptr);
        EXPECT_STREQ(level.getCamera(p)->getName().str(), p == 0 ? "GameCamera0" : "GameCamera1");
        expectNear(level.getCamera(p)->getBaseParams().m_position,
                   players[p].getPosition() + kVectorF3(0, 25, 15), 0.5f);
    }
    // Player 0 is put back into the rail zone: its target jumps there, meets
    // the rail's box, and the rail camera takes over.
    players[0].setPosition(kVectorF3(50.0f, 0.0f, 0.0f));
    players[0].resetCamera = true;
    managers[0]->tick(1.0f / 60.0f);
    collide();
    managers[0]->tick(1.0f / 60.0f);
    EXPECT_EQ(managers[0]->getCurrentZone(), rail);
    // Projection 0.5 on the guide, parameter trailing by 0.05 from 1.
    EXPECT_NEAR(rail->getRailParameter(), 0.55f, 1e-4f);
    // Before the players they follow.
    for (aCameraZoneManager*& m : managers)
    {
        delete m;
        m = nullptr;
    }
    EXPECT_TRUE(level.cameras[0].empty());
    EXPECT_TRUE(level.cameras[1].empty());
}
} // namespace

namespace
{
// A zone destroyed after the collision pass reported it (a script ran by
// some collision removed it) is gone by the time the manager ticks, and so
// is a zone that was the current one when it died: the manager forgets
// both and falls back to the default camera.
TEST_F(PlacedZones, AZoneDestroyedBetweenItsContactAndTheTickIsForgotten)
{
    struct tCase
    {
        const char* what;
        bool touchedAgain; // the dying zone was reported in this frame too
    };
    const tCase cases[] = {{"reported this frame", true}, {"current from the frame before", false}};
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        aCameraZone* fixed = restartWithFixedZone();
        ASSERT_NE(fixed, nullptr);
        collide();
        tAvatar player;
        ASSERT_TRUE(followInFixedZone(player));
        managers[0]->tick(1.0f / 60.0f);
        collide();
        managers[0]->tick(1.0f / 60.0f);
        ASSERT_EQ(managers[0]->getCurrentZone(), fixed);
        if (c.touchedAgain)
            collide();
        manager.destroyGameObject(*fixed);
        manager.effectuateKillList();
        EXPECT_EQ(managers[0]->getCurrentZone(), nullptr);
        managers[0]->tick(1.0f / 60.0f);
        EXPECT_EQ(managers[0]->getCurrentZone(), nullptr);
        collide();
        managers[0]->tick(1.0f / 60.0f);
        EXPECT_EQ(managers[0]->getCurrentZone(), nullptr);
        delete managers[0];
        managers[0] = nullptr;
    }
}

// The zone in use goes out of use by the player's walking out of it or by
// its death; either way the view blends from the zone's over 0.8 s to the
// default camera's, never jumps.
TEST_F(PlacedZones, LeavingTheCurrentZoneAndDestroyingItBothBlend)
{
    enum eHow
    {
        WALKED_OUT,
        DESTROYED_WHILE_REPORTED,
        DESTROYED_WHILE_CURRENT
    };
    struct tCase
    {
        const char* what;
        eHow how;
    };
    const tCase cases[] = {{"walked out", WALKED_OUT},
                           {"destroyed after this frame's contact", DESTROYED_WHILE_REPORTED},
                           {"destroyed while current", DESTROYED_WHILE_CURRENT}};
    const float dt = 1.0f / 60.0f;
    const kVectorF3 zoneView(-50, -20, 30);
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        aCameraZone* fixed = restartWithFixedZone();
        ASSERT_NE(fixed, nullptr);
        tAvatar player;
        ASSERT_TRUE(followInFixedZone(player));
        managers[0]->tick(dt);
        player.resetCamera = false;
        // Long enough in the zone for the blend into it to end.
        for (int frame = 0; frame < 60; ++frame)
        {
            collide();
            managers[0]->tick(dt);
        }
        ASSERT_EQ(managers[0]->getCurrentZone(), fixed);
        ASSERT_LE(managers[0]->getBlendTimer(), 0.0f);
        expectNear(level.getCamera(0)->getBaseParams().m_position, zoneView);

        if (c.how == WALKED_OUT)
        {
            // The target jumps out with the player: no contact since.
            player.setPosition(kVectorF3(-50.0f, 40.0f, 0.0f));
            player.resetCamera = true;
        }
        else
        {
            if (c.how == DESTROYED_WHILE_REPORTED)
                collide();
            manager.destroyGameObject(*fixed);
            manager.effectuateKillList();
        }
        managers[0]->tick(dt);
        player.resetCamera = false;
        EXPECT_EQ(managers[0]->getCurrentZone(), nullptr);
        EXPECT_NEAR(managers[0]->getBlendTimer(), aCameraZoneManager::BLEND_LENGTH - dt, 1e-4f);
        // The first frame of the blend still shows almost the zone's view.
        expectNear(level.getCamera(0)->getBaseParams().m_position, zoneView, 1.0f);
        for (int frame = 0; frame < 60; ++frame)
        {
            collide();
            managers[0]->tick(dt);
        }
        EXPECT_EQ(managers[0]->getCurrentZone(), nullptr);
        // Then the default camera's view, well away from the zone's.
        EXPECT_GT(std::fabs(level.getCamera(0)->getBaseParams().m_position.y - zoneView.y), 20.0f);
        delete managers[0];
        managers[0] = nullptr;
    }
}
} // namespace
