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
#include "game/MovingPlatform/aMovingPlatform_Archetypes.h"
#include "game/MovingPlatform/aMovingPlatform_MovingPlatform.h"
#include "game/SpawnSystem/aSpawnSystem_Archetypes.h"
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
        const kTransform t = group->getInstances()[i].get()->getTransform();
        EXPECT_NEAR(t.x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(t.y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(t.z, expected[i].z, 1e-5f) << i;
        EXPECT_NEAR(std::fabs(t.rotation.z), h, 1e-5f) << i;
    }
}

TEST_F(InstanceGroupTest, AnInstanceDestroyedUnderTheGroupIsPassedOver)
{
    // The level's owner of the box destroys it (a platform that goes): the
    // group moves, hides and animates what is left, never the freed box.
    aInstanceGroup* group = make();
    ASSERT_NE(group, nullptr) << initialiseError;
    frame();
    kInstance* box = placed[2];
    placed.pop_back();
    tessan_cast<kCollisionInstance>(box)->setListener(nullptr);
    box->submitDestroyTransaction();
    flush();
    EXPECT_EQ(group->getInstances()[2].get(), nullptr);
    group->setTransform(at(kVectorF3(4.0f, 0.0f, 0.0f)));
    const kMessageVariantArray none;
    EXPECT_TRUE(group->processMessage(kToken("disableCollisions"), none));
    EXPECT_TRUE(group->processMessage(kToken("hideVisuals"), none));
    frame();
    // The two models, 1 and (0, 3) from the group, moved with it.
    const kTransform shadow = group->getInstances()[0].get()->getTransform();
    const kTransform actor = group->getInstances()[1].get()->getTransform();
    EXPECT_NEAR(shadow.x, 5.0f, 1e-5f);
    EXPECT_NEAR(actor.x, 4.0f, 1e-5f);
    EXPECT_NEAR(actor.y, 3.0f, 1e-5f);
    EXPECT_EQ(group->getInstances()[0].get()->getPropertyMask() & kInstance::PROPERTY_VISIBLE, 0u);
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
    { return (instances[i].get()->getPropertyMask() & kInstance::PROPERTY_VISIBLE) != 0; };
    const auto colliding = [&]
    { return (instances[2].get()->getPropertyMask() & kInstance::PROPERTY_COLLISION) != 0; };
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
        auto* animated = tessan_cast<kAnimationInstance>(group->getInstances()[i].get());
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
        auto* animated = tessan_cast<kAnimationInstance>(group->getInstances()[i].get());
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
// A scripted camera and a moving platform destroy the prop they name
// ("cameraAnimation", "propInstance") when they go, so the prop has one
// owner. Two such records of the level are both refused at load, each
// naming the other (whichever is made first), and the prop stays the
// level's. A refused camera is still made, as one whose
// prop is missing (no bone following, no animations), and its messages still
// work; a refused platform is not made. An instance group only moves what it
// names, whether in its own values or through the level's own archetype (a
// derived archetype overriding "instances"): the owner keeps the prop, and
// once the owner went the group passes over it.
TEST_F(InstanceGroupTest, AnOwnerIsRefusedAPropAnotherRecordNames)
{
    struct tCase
    {
        const char* what;
        const char* first;  // "Camera" or "Platform": "Cam1" or "Lift1"
        const char* second; // the same for "Cam2" or "Lift2", or null
        bool group;
        bool groupThroughArchetype; // "instances" from the derived archetype "LevelGroup"
        const char* problems;
        bool firstOwnsProp;
    };
    const tCase cases[] = {
        {"a camera alone", "Camera", nullptr, false, false, "", true},
        {"two cameras", "Camera", "Camera", false, false,
         "Problem with Camera: scripted camera \"Cam1\" cannot own the prop its \"cameraAnimation\" names: "
         "\"Cam2\" names it too\n"
         "Problem with Camera: scripted camera \"Cam2\" cannot own the prop its \"cameraAnimation\" names: "
         "\"Cam1\" names it too\n",
         false},
        {"two platforms", "Platform", "Platform", false, false,
         "Problem with Platform: moving platform \"Lift1\" cannot own the prop its \"propInstance\" names: "
         "\"Lift2\" names it too\n"
         "Problem with Platform: moving platform \"Lift2\" cannot own the prop its \"propInstance\" names: "
         "\"Lift1\" names it too\n",
         false},
        {"a camera and a group", "Camera", nullptr, true, false, "", true},
        {"a camera and a group through its archetype", "Camera", nullptr, true, true, "", true},
        {"a platform alone", "Platform", nullptr, false, false, "", true},
        {"a platform and a group", "Platform", nullptr, true, false, "", true},
        {"a platform and a group through its archetype", "Platform", nullptr, true, true, "", true},
        {"a camera and a platform", "Camera", "Platform", false, false,
         "Problem with Camera: scripted camera \"Cam1\" cannot own the prop its \"cameraAnimation\" names: "
         "\"Lift2\" names it too\n"
         "Problem with Platform: moving platform \"Lift2\" cannot own the prop its \"propInstance\" names: "
         "\"Cam1\" names it too\n",
         false},
        {"a platform and a camera", "Platform", "Camera", false, false,
         "Problem with Platform: moving platform \"Lift1\" cannot own the prop its \"propInstance\" names: "
         "\"Cam2\" names it too\n"
         "Problem with Camera: scripted camera \"Cam2\" cannot own the prop its \"cameraAnimation\" names: "
         "\"Lift1\" names it too\n",
         false},
    };
    const auto nameOf = [](const char* type, int number)
    { return std::string(std::string(type) == "Camera" ? "Cam" : "Lift") + std::to_string(number); };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        restart();
        ASSERT_TRUE(kCameraSystem::create(kString("kCameraSystem"), *kMemorySystem::get().getDefaultHeap()));
        registerFactory_aCameraScriptedArchetype();
        registerFactory_aMovingPlatformArchetype();
        setDDFs(
            {{"Group", objtest::ddfText("aInstanceGroup")},
             {"DerivableGroup", objtest::ddfText("aInstanceGroup", "derivable instance[] instances = {};\n")},
             {"Camera", objtest::ddfText("aCameraScripted")},
             {"Platform", objtest::ddfText("aMovingPlatform", "instance propInstance = null;\n"
                                                              "child element[] elements = {};\n"
                                                              "string linkedAnimName = \"\";\n")}});
        kPropElement* actor = animations->loadPropElement(kTokenPath("HERO.XML"), kToken("idle"));
        kInstance* shared = actor->createInstance(at(kVectorF3(1.0f, 3.0f, 0.0f)));
        shared->submitActivationTransaction();
        flush();
        // Only a prop no owner took over is the test's to destroy.
        if (!c.firstOwnsProp)
            placed.push_back(shared);
        const auto addOwner = [&](const char* type, int number)
        {
            kGameObjectRecord& owner = addRecord(type, nameOf(type, number).c_str(), number);
            const bool camera = std::string(type) == "Camera";
            setValue(owner, camera ? "cameraAnimation" : "propInstance", shared);
            if (camera)
                setValue(owner, "activationRadius", 3.0f);
        };
        if (c.groupThroughArchetype)
        {
            ktArray<kInstanceHandle> instances;
            instances.add(kInstanceHandle(shared));
            ASSERT_TRUE(objtest::deriveArchetype(*records, "LevelGroup", "DerivableGroup",
                                                 {{"instances", kDDFVariant(instances)}}));
        }
        addOwner(c.first, 1);
        if (c.second)
            addOwner(c.second, 2);
        if (c.group)
        {
            ktArray<kInstance*> instances;
            instances.add(shared);
            if (c.groupThroughArchetype)
                addRecord("LevelGroup", "G", 3);
            else
                setValue(addRecord("Group", "G", 3), "instances", instances);
        }
        const std::uint32_t propertiesBefore = shared->getPropertyMask();
        testing::internal::CaptureStderr();
        const keResult result = startProps();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.problems);
        EXPECT_EQ(result, *c.problems ? K_RESULT_SUCCEEDED_WITH_PROBLEMS : K_RESULT_SUCCEEDED);
        const auto isCamera = [](const char* type) { return std::string(type) == "Camera"; };
        kGameObject* first = manager.getGameObject(kToken(nameOf(c.first, 1).c_str()));
        EXPECT_EQ(first != nullptr, c.firstOwnsProp || isCamera(c.first));
        kGameObject* second = c.second ? manager.getGameObject(kToken(nameOf(c.second, 2).c_str())) : nullptr;
        if (c.second)
        {
            EXPECT_EQ(second != nullptr, isCamera(c.second));
        }
        EXPECT_EQ(manager.getGameObject(kToken("G")) != nullptr, c.group);
        // Owned or not, the prop still reaches as far: a camera wakes within
        // 2000 times the prop's scaled radius and its own item.
        const auto* shown = tessan_cast<kPropInstance>(shared);
        ASSERT_NE(shown, nullptr);
        ASSERT_GT(shown->getRadius(), 0.0f);
        for (kGameObject* camera : {first, second})
        {
            if (camera && tessan_cast<aCameraScripted>(camera))
            {
                EXPECT_FLOAT_EQ(camera->getActivationRadius(),
                                2000.0f * (shown->getRadius() * shown->getTransform().getScale() + 3.0f));
            }
        }
        frame();
        // A level script turns each camera on and off again.
        for (const auto& [camera, type] : {std::pair{first, c.first}, std::pair{second, c.second}})
        {
            if (!camera || !isCamera(type))
                continue;
            const int before = propLevel.pushed;
            EXPECT_TRUE(camera->processMessage(kToken("activateCamera"), kMessageVariantArray()));
            EXPECT_EQ(propLevel.pushed, before + 1);
            EXPECT_TRUE(camera->processMessage(kToken("deactivateCamera"), kMessageVariantArray()));
            EXPECT_EQ(propLevel.pushed, before);
        }
        // The group moves the prop while its owner lives.
        const kInstanceHandle named(shared);
        auto* group = prop<aInstanceGroup>("G");
        if (group)
        {
            group->setTransform(at(kVectorF3(0.0f, 5.0f, 0.0f)));
            frame();
            flush();
            EXPECT_NEAR(shared->getTransform().y, 8.0f, 1e-5f) << "the prop moves with its group";
        }
        if (c.firstOwnsProp)
        {
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(shared->getOwner(), kGameObjectHandle(first).toKey());
        }
        else
        {
            EXPECT_EQ(shared->getOwner(), 0u) << "two placed owners leave the prop the level's";
            flush();
            EXPECT_EQ(shared->getPropertyMask(), propertiesBefore) << "as it was before either took it";
        }
        // A script destroys the first object: an owner takes the prop with
        // it, and the group moves on without it; a refused one leaves it.
        if (first)
            manager.destroyGameObject(*first);
        frame();
        flush();
        EXPECT_EQ(named.get() == nullptr, c.firstOwnsProp);
        if (group && c.firstOwnsProp)
        {
            EXPECT_EQ(group->getInstances()[0].get(), nullptr);
            group->setTransform(at(kVectorF3(0.0f, 7.0f, 0.0f)));
            frame();
        }
        manager.clear();
        flush();
        kCameraSystem::destroy();
    }
}
// A placed prop X that the level's own archetypes name ("LevelLift", a
// platform, and "LevelCamera", a scripted camera, deriving "propInstance" and
// "cameraAnimation"; "LevelGroup", a group, deriving "instances"): the
// placed records are gone once the level has loaded, but the archetypes
// still make objects that name X (a level script's createGameObject, a spawn
// point). X has one owner, claimed on X itself: a second claim, of any
// class and at any time, is refused as at load (a platform is not made, a
// camera is made without its prop, and the log says why), and once X's owner
// and X are gone what names X reads nothing. Products are destroyed at the
// end of each case: the live owner still ticks X.
TEST_F(InstanceGroupTest, AnInstanceTheLevelNamesHasOneOwnerAtAnyTime)
{
    struct tPlaced
    {
        const char* archetype;
        const char* name;
        bool ownProp; // sets "propInstance" (or, for a group, "instances" = {}) itself
    };
    enum keBefore
    {
        NOTHING,
        OWNER_DESTROYED,          // "Twin" destroyed and the world flushed: X is deleted
        OWNER_DESTROYED_UNFLUSHED // "Twin" deleted, X's destroy still queued
    };
    struct tCase
    {
        const char* what;
        std::vector<tPlaced> placed;
        keBefore before;
        const char* product; // the archetype made at run time, or null
        bool productMade;
        const char* owner; // the object that owns X at the end; null: X is gone
        int platforms;     // living platforms after the product was asked for
        int cameras;       // and living cameras
        const char* problems;
    };
    const char* refusedLift =
        "Problem with LevelLift: no object can be made: moving platform \"\" cannot own the "
        "prop its \"propInstance\" names: \"Twin\" names it too\n";
    const tCase cases[] = {
        {"a placed lift and a lift made at run time",
         {{"LevelLift", "Twin", false}},
         NOTHING,
         "LevelLift",
         false,
         "Twin",
         1,
         0,
         refusedLift},
        {"a placed camera and a camera made at run time",
         {{"LevelCamera", "Twin", false}},
         NOTHING,
         "LevelCamera",
         true,
         "Twin",
         0,
         2,
         "Problem with LevelCamera: scripted camera \"\" cannot own the prop its \"cameraAnimation\" names: "
         "\"Twin\" names it too\n"},
        {"the placed lift destroyed, then a lift made",
         {{"LevelLift", "Twin", false}},
         OWNER_DESTROYED,
         "LevelLift",
         false,
         nullptr,
         0,
         0,
         "Problem with LevelLift: no object can be made: Failed to create the Prop Instance.\n"},
        {"the placed camera destroyed, then a camera made",
         {{"LevelCamera", "Twin", false}},
         OWNER_DESTROYED,
         "LevelCamera",
         true,
         nullptr,
         0,
         1,
         ""},
        {"the placed lift destroyed, a lift made before the world's flush",
         {{"LevelLift", "Twin", false}},
         OWNER_DESTROYED_UNFLUSHED,
         "LevelLift",
         false,
         nullptr,
         0,
         0,
         "Problem with LevelLift: no object can be made: moving platform \"\" cannot own the prop its "
         "\"propInstance\" names: it is being destroyed\n"},
        {"a spawn point making two lifts at load",
         {{"LiftSpawner", "S", false}},
         NOTHING,
         nullptr,
         false,
         "",
         1,
         0,
         "Problem with LevelLift: no object can be made: moving platform \"\" cannot own the prop its "
         "\"propInstance\" names: \"\" names it too\n"},
        {"a placed platform and a spawned camera",
         {{"Platform", "Lift1", true}, {"CameraSpawner", "S", false}},
         NOTHING,
         nullptr,
         false,
         "Lift1",
         1,
         1,
         "Problem with LevelCamera: scripted camera \"\" cannot own the prop its \"cameraAnimation\" names: "
         "\"Lift1\" names it too\n"},
        {"a group of the level's archetype made after X's owner went",
         {{"LevelLift", "Twin", false}, {"LevelGroup", "G2", true}},
         OWNER_DESTROYED,
         "LevelGroup",
         true,
         nullptr,
         0,
         0,
         ""},
    };
    const auto living = [&]<class T>(const T*)
    {
        int count = 0;
        for (std::int32_t id = 1; id < 4096; ++id)
            if (kGameObject* object = manager.getGameObject(id))
                count += !object->isDying() && tessan_cast<T>(object) != nullptr;
        return count;
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        restart();
        ASSERT_TRUE(kCameraSystem::create(kString("kCameraSystem"), *kMemorySystem::get().getDefaultHeap()));
        registerFactory_aCameraScriptedArchetype();
        registerFactory_aMovingPlatformArchetype();
        registerFactory_aSpawnPointArchetype();
        setDDFs(
            {{"DerivableGroup", objtest::ddfText("aInstanceGroup", "derivable instance[] instances = {};\n")},
             {"Camera", objtest::ddfText("aCameraScripted", "derivable instance cameraAnimation = null;\n")},
             {"Platform", objtest::ddfText("aMovingPlatform", "derivable instance propInstance = null;\n"
                                                              "child element[] elements = {};\n"
                                                              "string linkedAnimName = \"\";\n")},
             {"LiftSpawner", objtest::ddfText("aSpawnPoint", "string spawnObject = \"LevelLift\";\n"
                                                             "vector spawnZone = (0, 0, 0);\n"
                                                             "int initialSpawnCount = 2;\n")},
             {"CameraSpawner", objtest::ddfText("aSpawnPoint", "string spawnObject = \"LevelCamera\";\n"
                                                               "vector spawnZone = (0, 0, 0);\n"
                                                               "int initialSpawnCount = 1;\n")}});
        kPropElement* actor = animations->loadPropElement(kTokenPath("HERO.XML"), kToken("idle"));
        kInstance* x = actor->createInstance(at(kVectorF3(1.0f, 3.0f, 0.0f)));
        x->submitActivationTransaction();
        flush();
        const kInstanceHandle named(x);
        ktArray<kInstanceHandle> group;
        group.add(named);
        ASSERT_TRUE(objtest::deriveArchetype(*records, "LevelLift", "Platform",
                                             {{"propInstance", kDDFVariant(named)}}));
        ASSERT_TRUE(objtest::deriveArchetype(*records, "LevelCamera", "Camera",
                                             {{"cameraAnimation", kDDFVariant(named)}}));
        ASSERT_TRUE(objtest::deriveArchetype(*records, "LevelGroup", "DerivableGroup",
                                             {{"instances", kDDFVariant(group)}}));
        std::int32_t id = 1;
        for (const tPlaced& one : c.placed)
        {
            kGameObjectRecord& record = addRecord(one.archetype, one.name, id++);
            if (one.ownProp && std::string(one.archetype) == "LevelGroup")
                setValue(record, "instances", ktArray<kInstance*>());
            else if (one.ownProp)
                setValue(record, "propInstance", x);
        }
        testing::internal::CaptureStderr();
        ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
        frame();
        if (c.before != NOTHING)
        {
            kGameObject* twin = manager.getGameObject(kToken("Twin"));
            ASSERT_NE(twin, nullptr);
            manager.destroyGameObject(*twin);
            ASSERT_TRUE(manager.effectuateKillList());
            if (c.before == OWNER_DESTROYED)
            {
                flush();
                EXPECT_EQ(named.get(), nullptr) << "the owner destroys its prop";
            }
        }
        kGameObject* product =
            c.product ? manager.createGameObject(kToken(c.product), kTransform()) : nullptr;
        const std::string problems = testing::internal::GetCapturedStderr();
        EXPECT_EQ(product != nullptr, c.productMade);
        EXPECT_EQ(living(static_cast<const aMovingPlatform*>(nullptr)), c.platforms);
        EXPECT_EQ(living(static_cast<const aCameraScripted*>(nullptr)), c.cameras);
        EXPECT_EQ(problems, c.problems);
        if (auto* made = tessan_cast<aInstanceGroup>(product))
        {
            EXPECT_EQ(made->getInstances().getCount(), 0);
        }
        // Who owns X: the placed owner, or the one platform the spawn point
        // made; no one once X is gone.
        kGameObject* owner = nullptr;
        if (c.owner && *c.owner)
            owner = manager.getGameObject(kToken(c.owner));
        else if (c.owner)
            for (std::int32_t i = 1; i < 4096 && !owner; ++i)
                if (kGameObject* object = manager.getGameObject(i);
                    object && tessan_cast<aMovingPlatform>(object))
                    owner = object;
        if (c.owner)
        {
            ASSERT_NE(owner, nullptr);
            ASSERT_NE(named.get(), nullptr);
            EXPECT_EQ(named.get()->getOwner(), kGameObjectHandle(owner).toKey());
            if (auto* lift = tessan_cast<aMovingPlatform>(owner))
            {
                EXPECT_EQ(lift->getPropInstance(), x);
            }
        }
        // The products go; the owner still ticks its prop.
        if (product)
            manager.destroyGameObject(*product);
        manager.effectuateKillList();
        frame();
        frame();
        if (c.owner)
        {
            EXPECT_NE(named.get(), nullptr) << "the owner's prop outlives a refused product";
            EXPECT_EQ(manager.getGameObject(owner->getID()), owner);
        }
        else
            EXPECT_EQ(named.get(), nullptr);
        manager.clear();
        flush();
        kCameraSystem::destroy();
    }
}
} // namespace
