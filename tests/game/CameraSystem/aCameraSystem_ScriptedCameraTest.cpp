// The scripted camera: its shared engine camera goes on the players' stacks
// once however often it is activated, with its own field of view that is
// given back; a new shake restarts the running one; the pads of living
// players with a pad rumble. Without a prop it still answers its messages.
#include <gtest/gtest.h>

#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/CameraSystem/kCameraSystem_ShakeEffect.h"
#include "engine/Math/kMath.h"
#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "game/CameraSystem/aCameraSystem_Archetypes.h"
#include "tests/game/CameraSystem/aCameraSystem_CameraDoubles.h"

namespace
{
class ScriptedCamera : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        ASSERT_TRUE(kCameraSystem::create(kString("kCameraSystem"), *kMemorySystem::get().getDefaultHeap()));
        registerFactory_aCameraScriptedArchetype();
        setDDFs({{"Camera", objtest::ddfText("aCameraScripted")}});
        kGameObjectRecord& record = addRecord("Camera", "Camera", 1);
        setValue(record, "cameraAnimation", static_cast<kInstance*>(nullptr));
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
        kGameObject* object = manager.getGameObject(kToken("Camera"));
        ASSERT_NE(object, nullptr);
        ASSERT_STREQ(object->typeinfo()->getName(), "aCameraScripted");
        camera = static_cast<aCameraScripted*>(object);
        engineCamera = kCameraSystem::get()->getCamera(kToken("ScriptedCamera"));
        ASSERT_NE(engineCamera, nullptr);
        camera->onActivate();
    }
    void TearDown() override
    {
        ObjectFixture::TearDown();
        EXPECT_EQ(kCameraSystem::get()->getCamera(kToken("ScriptedCamera")), nullptr);
        kCameraSystem::destroy();
    }
    void send(const char* message, const kMessageVariantArray& args = {})
    {
        camera->processMessage(kToken(message), args);
    }
    aCameraScripted* camera = nullptr;
    kCamera* engineCamera = nullptr;
};

TEST_F(ScriptedCamera, ActivatingTwicePushesOnceAndTheFieldOfViewReturns)
{
    // No prop instance: the item alone (10) sets the reach.
    EXPECT_EQ(camera->getActivationRadius(), 20000.0f);
    const float before = 0.5f;
    engineCamera->getBaseParams().m_fieldOfView = before;
    send("deactivateCamera");
    EXPECT_EQ(engineCamera->getBaseParams().m_fieldOfView, before);
    send("activateCamera");
    send("activateCamera");
    EXPECT_TRUE(camera->isCameraActive());
    EXPECT_EQ(level.pushed, 1);
    EXPECT_NEAR(engineCamera->getBaseParams().m_fieldOfView, 67.5f * kMath::K_DEG_TO_RAD, 1e-6f);
    send("deactivateCamera");
    send("deactivateCamera");
    EXPECT_EQ(level.pushed, 0);
    EXPECT_FALSE(camera->isCameraActive());
    EXPECT_NEAR(engineCamera->getBaseParams().m_fieldOfView, before, 1e-6f);
}

TEST_F(ScriptedCamera, ANewShakeRestartsTheRunningOne)
{
    send("shake", objtest::args(1.0f, 5.0f));
    kShakeEffect* first = camera->getShake();
    ASSERT_NE(first, nullptr);
    engineCamera->tick(0.6f);
    send("shake", objtest::args(0.5f, 8.0f));
    EXPECT_EQ(camera->getShake(), first);
    ASSERT_EQ(engineCamera->getEffects().getCount(), 1);
    EXPECT_EQ(engineCamera->getEffects()[0].effect, first);
    // Restarted with the new lifetime: not over after 0.4 s, over after 0.6.
    engineCamera->tick(0.4f);
    camera->tick(0.0f);
    EXPECT_EQ(camera->getShake(), first);
    engineCamera->tick(0.2f);
    camera->tick(0.0f);
    EXPECT_EQ(camera->getShake(), nullptr);
    EXPECT_EQ(engineCamera->getEffects().getCount(), 0);
}

TEST_F(ScriptedCamera, VibrationSkipsDeadAndPadlessPlayers)
{
    camtest::tPad pads[3];
    camtest::tAvatar players[4];
    players[0].pad = &pads[0];
    players[1].pad = &pads[1];
    players[1].dead = true;
    players[2].pad = nullptr;
    players[3].pad = &pads[2];
    for (camtest::tAvatar& p : players)
        level.players.push_back(&p);
    send("vibrateControllers", objtest::args(0.25f, 0.75f));
    level.players.clear();
    ASSERT_EQ(pads[0].rumbles.size(), 1u);
    EXPECT_EQ(pads[0].rumbles[0], std::make_pair(0.25f, 0.75f));
    EXPECT_TRUE(pads[1].rumbles.empty());
    EXPECT_EQ(pads[2].rumbles.size(), 1u);
    // Without a prop an animation request does nothing.
    send("playAnimation", objtest::args(kToken("Swoop"), true, 2.0f));
}
} // namespace
