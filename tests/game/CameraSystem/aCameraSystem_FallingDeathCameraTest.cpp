// The falling-death camera takes over the player's view from where it was,
// glides toward where the player fell and looks at the body; every failure
// removes the camera quietly, and so does the corpse's destruction.
#include <gtest/gtest.h>

#include "engine/CameraSystem/kCameraSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "game/CameraSystem/aCameraSystem_Archetypes.h"

namespace
{
// Runs the falling-death camera through the object manager, as a level would. Each start builds a
// fresh level from two records, the camera and the corpse, initialises it and then sends the
// message that names the corpse and the player. Player 1's ordinary camera is made once per test
// and pushed onto each new level, so asking the level for that player's camera tells who holds the
// view. Removal is checked only after frames have run.
class FallingDeathCamera : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        ASSERT_TRUE(kCameraSystem::create(kString("kCameraSystem"), *kMemorySystem::get().getDefaultHeap()));
        registerFactory_aCameraFallingDeathArchetype();
        kCameraParams params;
        params.m_position = kVectorF3(0.0f, -10.0f, 10.0f);
        params.setViewDirection(kVectorF3(0.0f, 1.0f, 0.0f), kVectorF3(0.0f, 0.0f, 1.0f));
        playerCamera = kCameraSystem::get()->createCamera(kToken("GameCamera1"), params);
        ASSERT_NE(playerCamera, nullptr);
    }
    void TearDown() override
    {
        // The object fixture goes down while the camera system still exists, because a
        // falling-death camera gives up its engine camera when its object is cleared.
        ObjectFixture::TearDown();
        kCameraSystem::destroy();
    }
    // An empty level again, with new records; player 1 has its own camera.
    void fresh()
    {
        // Objects go before the records are replaced. The old records are deleted here only if
        // they were not handed over, and the flag is lowered again for the new set.
        manager.clear();
        if (records && !handedOver)
            delete records;
        records = new (*kMemorySystem::get().getDefaultHeap()) kRecordManager();
        records->setDDFOwner(&system());
        handedOver = false;
        level.cameras.clear();
        level.pushCamera(*playerCamera, 1);
    }
    aCameraFallingDeath* start(std::int32_t corpse, std::int32_t player)
    {
        fresh();
        setDDFs({{"Camera", objtest::ddfText("aCameraFallingDeath")}, {"Thing", objtest::ddfText("kTestThing")}});
        addRecord("Camera", "Camera", 1);
        // Id 2 is what the message refers to, so 99 in the failure table matches nothing. The
        // position is the point the glide later heads for.
        addRecord("Thing", "Corpse", 2, kVectorF3(0.0f, 20.0f, 0.0f));
        EXPECT_EQ(initialise(), K_RESULT_SUCCEEDED);
        kGameObject* object = manager.getGameObject(kToken("Camera"));
        EXPECT_NE(object, nullptr);
        if (!object)
            return nullptr;
        EXPECT_STREQ(object->typeinfo()->getName(), "aCameraFallingDeath");
        auto* camera = static_cast<aCameraFallingDeath*>(object);
        // The arguments are the corpse id, then the player number. The camera is returned even if
        // the message failed, as its removal shows only after a frame.
        camera->processMessage(kToken("message_setFallingCorpse"), objtest::args(corpse, player));
        return camera;
    }
    kCamera* playerCamera = nullptr;
};

TEST_F(FallingDeathCamera, EachFailureRemovesTheCameraQuietly)
{
    struct Case
    {
        const char* what;
        std::int32_t corpse;
        std::int32_t player;
        bool clash; // a camera of its name exists already
        bool kept;
    };
    const Case cases[] = {
        {"watching", 2, 1, false, true},
        {"negative player", 2, -1, false, false},
        {"no such corpse", 99, 1, false, false},
        {"player without a camera", 2, 3, false, false},
        {"camera not made", 2, 1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The engine camera is named after the player number, so holding "FallingDeath1"
        // beforehand makes the creation for player 1 fail.
        kCamera* clash = c.clash ? kCameraSystem::get()->createCamera(kToken("FallingDeath1"), kCameraParams())
                                 : nullptr;
        aCameraFallingDeath* camera = start(c.corpse, c.player);
        ASSERT_NE(camera, nullptr);
        if (c.kept)
        {
            EXPECT_EQ(camera->getCorpseId(), 2);
            EXPECT_EQ(camera->getPlayerNumber(), 1);
            ASSERT_NE(camera->getCamera(), nullptr);
            EXPECT_STREQ(camera->getCamera()->getName().str(), "FallingDeath1");
            EXPECT_EQ(level.getCamera(1), camera->getCamera());
        }
        frame();
        // Looked up by name again, since the pointer from start may no longer be valid once a
        // frame has run.
        EXPECT_EQ(manager.getGameObject(kToken("Camera")) != nullptr, c.kept);
        EXPECT_EQ(level.getCamera(1), c.kept ? kCameraSystem::get()->getCamera(kToken("FallingDeath1")) : playerCamera);
        manager.clear();
        if (clash)
            kCameraSystem::get()->releaseCamera(clash);
        // The name must be free again before the next row, or that row would fail for the wrong
        // reason. In the kept case this also shows that clearing the object released its camera.
        EXPECT_EQ(kCameraSystem::get()->getCamera(kToken("FallingDeath1")), nullptr);
    }
}

TEST_F(FallingDeathCamera, GlidesTowardTheFallAndLooksAtTheBodyUntilItIsDestroyed)
{
    aCameraFallingDeath* camera = start(2, 1);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->getCamera(), nullptr);
    kGameObject* corpse = manager.getGameObject(kToken("Corpse"));
    ASSERT_NE(corpse, nullptr);
    // The body has fallen on below where it started.
    corpse->setPosition(kVectorF3(0.0f, 20.0f, -30.0f));
    camera->tick(0.1f);
    // a = 0.25: (0,-10,10) * 0.75 + (0,20,0) * 0.25.
    const kCameraParams& view = camera->getCamera()->getBaseParams();
    // y is -10 * 0.75 + 20 * 0.25 = -2.5 and z is 10 * 0.75 = 7.5. The glide aims at the corpse's
    // position when the message came; aiming at the moved body would give z = 0.
    EXPECT_NEAR(view.m_position.y, -2.5f, 1e-4f);
    EXPECT_NEAR(view.m_position.z, 7.5f, 1e-4f);
    // b = 0.5: half the old view (+Y), half toward the body.
    kVectorF3 d = kVectorF3(0.0f, 22.5f, -37.5f);
    d.normalize();
    kVectorF3 look = kVectorF3(0.0f, 1.0f, 0.0f) * 0.5f + d * 0.5f;
    look.normalize();
    EXPECT_NEAR(view.m_direction.y, look.y, 1e-4f);
    EXPECT_NEAR(view.m_direction.z, look.z, 1e-4f);
    // The corpse's destruction ends the view at once.
    manager.destroyGameObject(*corpse);
    frame();
    frame();
    EXPECT_EQ(manager.getGameObject(kToken("Camera")), nullptr);
    EXPECT_EQ(level.getCamera(1), playerCamera);
    EXPECT_EQ(kCameraSystem::get()->getCamera(kToken("FallingDeath1")), nullptr);
}
} // namespace
