// Instance groups in the prop tests' world: instances placed by the test
// move rigidly with the group, are shown and hidden, have their collisions
// switched and their animations played, all through the group's messages,
// which exist from its first activation.
#include <gtest/gtest.h>

#include <cmath>
#include <gmock/gmock.h>

#include "aPropSystem_PropSupport.h"
#include "engine/CameraSystem/kCameraSystem.h"
#include "game/CameraSystem/aCameraSystem_Archetypes.h"
#include "game/CameraSystem/aCameraSystem_ScriptedCamera.h"
#include "game/InstanceGroupSystem/aInstanceGroupSystem_Archetypes.h"
#include "game/InstanceGroupSystem/aInstanceGroupSystem_InstanceGroup.h"
#include "support/kTestSupport_Maths.h"

using namespace proptest;

namespace
{
class InstanceGroupTest : public PropFixture
{
protected:
    void SetUp() override
    {
        PropFixture::SetUp();
        registerFactory_aInstanceGroupArchetype();
        setDDFs({{"Group", objtest::ddfText("aInstanceGroup")}});
    }
    void TearDown() override
    {
        manager.clear();
        for (kInstance* instance : placed)
        {
            if (auto* collision = tessan_cast<kCollisionInstance>(instance))
                collision->setListener(nullptr);
            instance->submitDestroyTransaction();
        }
        placed.clear();
        PropFixture::TearDown();
    }
    kInstance* place(kInstance* instance)
    {
        instance->submitActivationTransaction();
        placed.push_back(instance);
        return instance;
    }
    static kTransform at(const kVectorF3& position)
    {
        return kTransform(position, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
    }
    // Two models and a box placed in the level, and the group "G" at
    // (1, 0, 0) holding them; the group activated by one frame.
    aInstanceGroup* make()
    {
        kPropElement* shadow = animations->loadPropElement(kTokenPath("SHADOW.XML"), kToken("Default"));
        kPropElement* actor = animations->loadPropElement(kTokenPath("HERO.XML"), kToken("idle"));
        kCollisionBox* box = bodyCollision->loadCollisionBox(kVectorF3(1, 1, 1), flattest::mask("Wall"), 0);
        ktArray<kInstance*> instances;
        instances.add(place(shadow->createInstance(at(kVectorF3(2.0f, 0.0f, 0.0f)))));
        instances.add(place(actor->createInstance(at(kVectorF3(1.0f, 3.0f, 0.0f)))));
        instances.add(place(box->createInstance(at(kVectorF3(1.0f, 0.0f, 4.0f)))));
        flush();
        kGameObjectRecord& record = addRecord("Group", "G", 1, kVectorF3(1.0f, 0.0f, 0.0f));
        setValue(record, "instances", instances);
        if (startProps() != K_RESULT_SUCCEEDED)
            return nullptr;
        return prop<aInstanceGroup>("G");
    }
    std::vector<kInstance*> placed;
};

TEST_F(InstanceGroupTest, InstancesMoveRigidlyWithTheGroup)
{
    aInstanceGroup* group = make();
    ASSERT_NE(group, nullptr) << initialiseError;
    frame();
    // Turned a quarter about z at (5, 0, 0): offsets (1,0,0), (0,3,0) and
    // (0,0,4) from the group become (0,1,0), (-3,0,0) and (0,0,4).
    const float h = std::sqrt(0.5f);
    group->setTransform(kTransform(kVectorF3(5.0f, 0.0f, 0.0f), 1.0f, kQuatF4(0.0f, 0.0f, h, h)));
    frame();
    const kVectorF3 expected[3] = {{5.0f, 1.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 4.0f}};
    for (int i = 0; i < 3; ++i)
    {
        const kTransform t = group->getInstances()[i]->getTransform();
        EXPECT_NEAR(t.x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(t.y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(t.z, expected[i].z, 1e-5f) << i;
        EXPECT_NEAR(std::fabs(t.rotation.z), h, 1e-5f) << i;
    }
}

TEST_F(InstanceGroupTest, VisualsAndCollisionsSwitchSeparately)
{
    aInstanceGroup* group = make();
    ASSERT_NE(group, nullptr) << initialiseError;
    const kMessageVariantArray none;
    // No messages before the first activation.
    EXPECT_FALSE(group->processMessage(kToken("hideVisuals"), none));
    frame();
    const auto& instances = group->getInstances();
    const auto visible = [&](int i)
    { return (instances[i]->getPropertyMask() & kInstance::PROPERTY_VISIBLE) != 0; };
    const auto colliding = [&]
    { return (instances[2]->getPropertyMask() & kInstance::PROPERTY_COLLISION) != 0; };
    ASSERT_TRUE(visible(0) && visible(1) && colliding());
    EXPECT_TRUE(group->processMessage(kToken("hideVisuals"), none));
    flush();
    EXPECT_FALSE(visible(0));
    EXPECT_FALSE(visible(1));
    EXPECT_TRUE(colliding());
    EXPECT_TRUE(group->processMessage(kToken("showVisuals"), none));
    EXPECT_TRUE(group->processMessage(kToken("disableCollisions"), none));
    flush();
    EXPECT_TRUE(visible(0) && visible(1));
    EXPECT_FALSE(colliding());
    EXPECT_TRUE(group->processMessage(kToken("enableCollisions"), none));
    flush();
    EXPECT_TRUE(colliding());
}

TEST_F(InstanceGroupTest, AnimationsPlayOnEveryAnimatedInstance)
{
    aInstanceGroup* group = make();
    ASSERT_NE(group, nullptr) << initialiseError;
    frame();
    kMessageVariantArray args;
    ASSERT_TRUE(args.add(kToken("once")) && args.add(false) && args.add(1.0f));
    EXPECT_TRUE(group->processMessage(kToken("playAnimation"), args));
    for (int i = 0; i < 2; ++i)
    {
        auto* animated = tessan_cast<kAnimationInstance>(group->getInstances()[i]);
        ASSERT_NE(animated, nullptr);
        EXPECT_EQ(animated->getCurrentAnimation(), kToken("once"));
        const kAnimationParams& params = animated->getCurrentParams();
        EXPECT_FALSE(params.m_loop);
        EXPECT_EQ(params.m_timeScale, 1.0f);
        EXPECT_EQ(params.m_blendLength, 0.1f);
        EXPECT_EQ(params.m_bezierPointShift, 0.0f);
    }
    // Stopping does nothing; the time scale is set directly.
    EXPECT_TRUE(group->processMessage(kToken("stopAnimation"), kMessageVariantArray()));
    kMessageVariantArray scale;
    ASSERT_TRUE(scale.add(0.5f));
    EXPECT_TRUE(group->processMessage(kToken("setAnimationTimeScale"), scale));
    for (int i = 0; i < 2; ++i)
    {
        auto* animated = tessan_cast<kAnimationInstance>(group->getInstances()[i]);
        EXPECT_EQ(animated->getCurrentAnimation(), kToken("once"));
        EXPECT_EQ(animated->m_speed, 0.5f);
    }
}

TEST_F(InstanceGroupTest, AGroupWithoutItsInstancesItemIsNotMade)
{
    addRecord("Group", "G", 1);
    EXPECT_EQ(startProps(), K_RESULT_SUCCEEDED_WITH_PROBLEMS);
    EXPECT_EQ(manager.getGameObject(kToken("G")), nullptr);
}
// A scripted camera destroys the prop its "cameraAnimation" names when it
// goes; a prop another record also names (another scripted camera, an
// instance group) would be destroyed under it. Such a camera is refused the
// prop at load, naming the other, and the prop stays the level's; the
// camera is still made, without bone following or animations, and its
// messages still work.
TEST_F(InstanceGroupTest, AScriptedCameraIsRefusedAPropAnotherRecordNames)
{
    struct tCase
    {
        const char* what;
        bool secondCamera, group;
        const char* problems;
        bool cameraOwnsProp;
    };
    const tCase cases[] = {
        {"a camera alone", false, false, "", true},
        {"two cameras", true, false,
         "Problem with Camera: scripted camera \"Cam1\" cannot own the prop its \"cameraAnimation\" names: "
         "\"Cam2\" names it too\n"
         "Problem with Camera: scripted camera \"Cam2\" cannot own the prop its \"cameraAnimation\" names: "
         "\"Cam1\" names it too\n",
         false},
        {"a camera and a group", false, true,
         "Problem with Camera: scripted camera \"Cam1\" cannot own the prop its \"cameraAnimation\" names: "
         "\"G\" names it too\n",
         false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        restart();
        ASSERT_TRUE(kCameraSystem::create(kString("kCameraSystem"), *kMemorySystem::get().getDefaultHeap()));
        registerFactory_aCameraScriptedArchetype();
        setDDFs(
            {{"Group", objtest::ddfText("aInstanceGroup")}, {"Camera", objtest::ddfText("aCameraScripted")}});
        kPropElement* actor = animations->loadPropElement(kTokenPath("HERO.XML"), kToken("idle"));
        kInstance* prop = actor->createInstance(at(kVectorF3(1.0f, 3.0f, 0.0f)));
        prop->submitActivationTransaction();
        flush();
        // Only a prop no camera owns is the test's to destroy.
        if (!c.cameraOwnsProp)
            placed.push_back(prop);
        kGameObjectRecord& first = addRecord("Camera", "Cam1", 1);
        setValue(first, "cameraAnimation", prop);
        setValue(first, "activationRadius", 3.0f);
        if (c.secondCamera)
            setValue(addRecord("Camera", "Cam2", 2), "cameraAnimation", prop);
        if (c.group)
        {
            ktArray<kInstance*> instances;
            instances.add(prop);
            setValue(addRecord("Group", "G", 3), "instances", instances);
        }
        testing::internal::CaptureStderr();
        const keResult result = startProps();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.problems);
        EXPECT_EQ(result, *c.problems ? K_RESULT_SUCCEEDED_WITH_PROBLEMS : K_RESULT_SUCCEEDED);
        kGameObject* cameras[] = {manager.getGameObject(kToken("Cam1")), manager.getGameObject(kToken("Cam2"))};
        ASSERT_NE(cameras[0], nullptr);
        EXPECT_EQ(cameras[1] != nullptr, c.secondCamera);
        EXPECT_EQ(manager.getGameObject(kToken("G")) != nullptr, c.group);
        // Owned or not, the prop still reaches as far: the camera wakes
        // within 2000 times the prop's scaled radius and its own item.
        const auto* shown = tessan_cast<kPropInstance>(prop);
        ASSERT_NE(shown, nullptr);
        ASSERT_GT(shown->getRadius(), 0.0f);
        EXPECT_FLOAT_EQ(cameras[0]->getActivationRadius(),
                        2000.0f * (shown->getRadius() * shown->getTransform().getScale() + 3.0f));
        frame();
        // A level script turns each camera on and off again.
        for (kGameObject* camera : cameras)
        {
            if (!camera)
                continue;
            const int before = propLevel.pushed;
            EXPECT_TRUE(camera->processMessage(kToken("activateCamera"), kMessageVariantArray()));
            EXPECT_EQ(propLevel.pushed, before + 1);
            EXPECT_TRUE(camera->processMessage(kToken("deactivateCamera"), kMessageVariantArray()));
            EXPECT_EQ(propLevel.pushed, before);
        }
        manager.clear();
        flush();
        kCameraSystem::destroy();
    }
}
} // namespace
