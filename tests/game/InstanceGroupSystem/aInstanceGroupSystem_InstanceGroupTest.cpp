// Instance groups in the prop tests' world: instances placed by the test
// move rigidly with the group, are shown and hidden, have their collisions
// switched and their animations played, all through the group's messages,
// which exist from its first activation.
#include <gtest/gtest.h>

#include <cmath>
#include <gmock/gmock.h>

#include "aPropSystem_PropSupport.h"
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
} // namespace
