// Moving platforms in the prop tests' world, each driving a prop model whose
// bones the test sets by hand ("AnimNode" two units up): cue names from the
// platform's name, animation tags turned into cues or events, added tags
// fired once per pass, riders announced, the gate's guardian count, the
// child shapes' classes, their following of the bone and their switching,
// the animation resumed on activation, every creation failure, and a bouncy
// pickup that lands on the platform and rides it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "aPickupSystem_PickupItems.h"
#include "aPropSystem_PropSupport.h"
#include "game/MovingPlatform/aMovingPlatform_Archetypes.h"
#include "game/MovingPlatform/aMovingPlatform_MovingPlatform.h"
#include "game/PickupSystem/aPickupSystem_Archetypes.h"
#include "game/PickupSystem/aPickupSystem_Pickup.h"
#include "support/kTestSupport_MessageArgs.h"

namespace
{
using namespace proptest;

std::vector<std::string> g_heard;

// Hears the platform's events on its links.
class tPlatformWatcher : public objtest::kTestThing
{
public:
    void onEnter(kGameObject* rider) { g_heard.push_back("onEnter " + nameOf(rider)); }
    void onExit(kGameObject* platform, kGameObject* rider)
    {
        g_heard.push_back("onExit " + nameOf(platform) + " " + nameOf(rider));
    }
    void onTag(kGameObject* platform, kToken tag)
    {
        g_heard.push_back("onAnimationTag " + nameOf(platform) + " " + tag.str());
    }
    void onFilteredTag(kGameObject*, kToken tag) { g_heard.push_back(std::string("filtered ") + tag.str()); }
    void onLoop(kGameObject* platform, kToken animation)
    {
        g_heard.push_back("onAnimationLoop " + nameOf(platform) + " " + animation.str());
    }
    void onEnd(kGameObject* platform, kToken animation)
    {
        g_heard.push_back("onAnimationEnd " + nameOf(platform) + " " + animation.str());
    }
    void watch(kGameObject& platform)
    {
        kABCHeap& heap = getHeap();
        tPlatformWatcher* self = this;
        subscribe(platform, "onEnter", ktMessageFunc(self, &tPlatformWatcher::onEnter, heap));
        subscribe(platform, "onExit", ktMessageFunc(self, &tPlatformWatcher::onExit, heap));
        subscribe(platform, "onAnimationTag", ktMessageFunc(self, &tPlatformWatcher::onTag, heap));
        subscribe(platform, "onAnimationLoop", ktMessageFunc(self, &tPlatformWatcher::onLoop, heap));
        subscribe(platform, "onAnimationEnd", ktMessageFunc(self, &tPlatformWatcher::onEnd, heap));
    }
    // Only the "onAnimationTag" events of this tag.
    void watchTag(kGameObject& platform, const char* tag)
    {
        subscribe(platform, "onAnimationTag",
                  ktMessageFunc(this, &tPlatformWatcher::onFilteredTag, getHeap()), messageArgs(kToken(tag)));
    }

private:
    static std::string nameOf(kGameObject* object) { return object ? object->getName().str() : "null"; }
    void subscribe(kGameObject& platform, const char* event, const ktMessageFunc& function,
                   const kMessageVariantArray& filter = kMessageVariantArray())
    {
        kEventFuncCallback callback(function);
        EXPECT_TRUE(platform.registerEventCallback(callback, *this, kToken(event), filter, true)) << event;
    }
};

// A guardian that is no game object: the gate only calls it back.
struct tGuardian : aiLinkedGuardian
{
    virtual ~tGuardian() = default;
    void onObjectLinked(aiLinkedGate* gate) override { gates.push_back(gate); }
    void onDestroyLinkNotify(kGameObject*) override {}
    std::vector<aiLinkedGate*> gates;
};

kTransform at(const kVectorF3& position, const kQuatF4& rotation = kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))
{
    return kTransform(position, 1.0f, rotation);
}

// A quarter turn about +Z: +X goes to +Y.
const kQuatF4 QUARTER_TURN_Z(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
// The class bits of the child shape: the first and fourth.
constexpr kMask CHILD_CLASSES = 0x1 | 0x8;

std::string platformDDF(const std::map<std::string, std::string>& replace = {})
{
    std::string text = objtest::ddfText("aMovingPlatform", "", "", "\"MovingSolid\"");
    for (const char* d :
         {"instance propInstance = null;", "child element[] elements = {};", "string linkedAnimName = \"\";"})
        text += avatartest::declarationWith(d, replace);
    return text;
}
} // namespace

class tPlatformWatcherArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<tPlatformWatcher>(record, err);
    }
};
TESSAN_DEFINE_TYPEINFO(tPlatformWatcherArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tPlatformWatcherArchetype, objtest::kTestThingArchetype)

class MovingPlatformTest : public PropFixture
{
protected:
    void SetUp() override
    {
        PropFixture::SetUp();
        registerFactory_aMovingPlatformArchetype();
        registerFactory_tPlatformWatcherArchetype();
        g_heard.clear();
    }
    void TearDown() override
    {
        PropFixture::TearDown();
        // The models are the test's: without a scene database of their own
        // nothing else deletes them.
        for (kPropInstance* made : models)
            delete made;
        models.clear();
    }

    // A prop model answering bone queries by hand: "root", then "AnimNode"
    // two units up; active, animating, at 0 s of a 3 s animation.
    kPropInstance* newModel()
    {
        auto* made = new kPropInstance();
        EXPECT_TRUE(made->addBone(kToken("root"), kTransform()));
        EXPECT_TRUE(made->addBone(kToken("AnimNode"), at(kVectorF3(0.0f, 0.0f, 2.0f))));
        made->setActive(true);
        made->setAnimating(true);
        made->setPlayback(0.0f, 3.0f);
        models.push_back(made);
        return made;
    }
    // One box child of CHILD_CLASSES, one unit along +X from the bone.
    ktArray<kChildElement> boxChild()
    {
        ktArray<kChildElement> children;
        kCollisionBox* box = bodyCollision->loadCollisionBox(kVectorF3(1.0f, 1.0f, 0.25f), CHILD_CLASSES, 0);
        children.add(kChildElement(box, at(kVectorF3(1.0f, 0.0f, 0.0f))));
        return children;
    }
    void setTypes(const std::map<std::string, std::string>& replace = {})
    {
        setDDFs({{"Platform", platformDDF(replace)},
                 {"Watcher", objtest::ddfText("tPlatformWatcher")},
                 {"Player", objtest::ddfText("tPropPlayer", "", "", "\"Player\"")}});
    }
    kGameObjectRecord& addPlatform(const char* name, std::int32_t id, kInstance* instance,
                                   const ktArray<kChildElement>& children = {})
    {
        kGameObjectRecord& record = addRecord("Platform", name, id);
        setItem(record, "propInstance", kInstanceHandle(instance));
        setItem(record, "elements", children);
        return record;
    }
    // The level with one platform of that name (watched by "W") and the
    // player "P1"; its model in model.
    aMovingPlatform& start(const char* name = "Lift_03",
                           const std::map<std::string, std::string>& replace = {},
                           const ktArray<kChildElement>& children = {})
    {
        setTypes(replace);
        model = newModel();
        addPlatform(name, 1, model, children);
        addRecord("Watcher", "W", 2);
        addRecord("Player", "P1", 3);
        EXPECT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
        frame();
        auto* platform = prop<aMovingPlatform>(name);
        EXPECT_NE(platform, nullptr);
        if (platform)
            static_cast<tPlatformWatcher*>(manager.getGameObject(kToken("W")))->watch(*platform);
        scriptedAudio.take();
        return *platform;
    }
    std::vector<std::string> heard()
    {
        std::vector<std::string> out;
        out.swap(g_heard);
        return out;
    }
    // The creation error of one more platform made from the record.
    std::string creationError(kGameObjectRecord& record)
    {
        kGameObjectArchetype* type = manager.loadArchetype(kToken("Platform"));
        EXPECT_NE(type, nullptr) << manager.getLoadArchetypeError().c_str();
        if (!type)
            return "no type";
        kString err;
        kGameObject* made = type->instantiateGameObject(record, err);
        EXPECT_EQ(made, nullptr);
        return err.c_str();
    }

    std::vector<kPropInstance*> models;
    kPropInstance* model = nullptr;
};

TEST_F(MovingPlatformTest, ItTakesOverThePropAndRunsFirst)
{
    aMovingPlatform& platform = start("Lift_03", {}, boxChild());
    EXPECT_EQ(platform.getArchetype()->getUpdateOrder(), 0);
    // Riders attach to the model's "AnimNode".
    EXPECT_EQ(platform.getAttachmentPointInstance(), model);
    EXPECT_EQ(platform.getPropInstance(), model);
    // Both the platform and its audio hear the model's animation.
    ASSERT_EQ(model->getAnimationListeners().getCount(), 2);
    EXPECT_EQ(model->getAnimationListeners()[0], static_cast<kABCAnimationListener*>(&platform));
    EXPECT_EQ(model->getAnimationListeners()[1],
              static_cast<kABCAnimationListener*>(platform.getAudioComponent()));
    // The model's radius (0) + the item's 10; shapes add nothing.
    EXPECT_FLOAT_EQ(platform.getActivationRadius(), 10.0f);
    EXPECT_FALSE(platform.isGate());
    EXPECT_EQ(platform.getCurrentAnimation(), kToken("Default"));
    EXPECT_FALSE(platform.hasAnimation());
    // Found by the two interface names, and as a listener of its shapes.
    EXPECT_NE(internal_query_interface<aiLinkedGate>("aiLinkedGate", &platform), nullptr);
    ASSERT_EQ(platform.getChildInstances().getCount(), 1);
    auto* shape = tessan_cast<kCollisionInstance>(platform.getChildInstances()[0]);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(internal_query_concrete<kGameObject>("kABCCollisionListener", shape->getListener()), &platform);
}

TEST_F(MovingPlatformTest, AWorldModelLosesItsShadowBitsAndChildModelsWidenTheRange)
{
    // A model of the world at twice its size, and a child model and a child
    // shape on it.
    kPropElement* element = animations->loadPropElement(kTokenPath("SHADOW.XML"), kToken("Default"));
    ASSERT_NE(element, nullptr);
    auto* worldModel = tessan_cast<kPropInstance>(element->createInstance(
        kTransform(kVectorF3(0.0f, 0.0f, 0.0f), 2.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))));
    ASSERT_NE(worldModel, nullptr);
    worldModel->submitPropertyChangeTransaction(
        kInstance::PROPERTY_SHADOW_CASTER | kInstance::PROPERTY_RESERVED_10, true);
    flush();
    ASSERT_GT(worldModel->getRadius(), 0.0f);
    ktArray<kChildElement> children = boxChild();
    children.add(kChildElement(element, at(kVectorF3(0.0f, 0.0f, 1.0f))));

    setTypes();
    addPlatform("Lift_03", 1, worldModel, children);
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    auto* platform = prop<aMovingPlatform>("Lift_03");
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(worldModel->getPropertyMask() &
                  (kInstance::PROPERTY_SHADOW_CASTER | kInstance::PROPERTY_RESERVED_10 |
                   kInstance::PROPERTY_RESERVED_2000),
              kInstance::PROPERTY_RESERVED_2000);
    ASSERT_EQ(platform->getChildInstances().getCount(), 2);
    kInstance* childModel = platform->getChildInstances()[1];
    EXPECT_NE(childModel->getPropertyMask() & kInstance::PROPERTY_RESERVED_2000, 0u);
    EXPECT_EQ(platform->getChildInstances()[0]->getPropertyMask() & kInstance::PROPERTY_RESERVED_2000, 0u);
    // Both the model and the child model are at twice their element's
    // radius: 2r + 10 + 2r.
    const float r = worldModel->getRadius();
    EXPECT_FLOAT_EQ(childModel->getTransform().getScale(), 2.0f);
    EXPECT_FLOAT_EQ(platform->getActivationRadius(), 4.0f * r + 10.0f);
    // The platform's end takes the level's model with it.
    manager.clear();
    flush();
}

TEST_F(MovingPlatformTest, CueNamesKeepOrCutTheNameAtItsLastUnderscore)
{
    struct tCase
    {
        const char* name;
        const char* animation;
        const char* start;
    };
    const tCase cases[] = {
        {"Lift_03", "Open", "MP_START_Lift_Open"},
        {"movingplatform_7", "Up", "MP_START_movingplatform_7_Up"},
        {"big_moving_platform_2", "Up", "MP_START_big_moving_platform_2_Up"},
        // The words are matched case-sensitively.
        {"MovingPlatform_2", "Up", "MP_START_MovingPlatform_Up"},
        {"Bridge", "Up", "MP_START_Bridge_Up"},
        {"Gate_A_B", "Swing", "MP_START_Gate_A_Swing"},
        // An "_" only at the start leaves the name whole.
        {"_Door", "Up", "MP_START__Door_Up"},
    };
    setTypes();
    std::int32_t id = 1;
    for (const tCase& c : cases)
        addPlatform(c.name, id++, newModel());
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    for (const tCase& c : cases)
    {
        auto* platform = prop<aMovingPlatform>(c.name);
        ASSERT_NE(platform, nullptr) << c.name;
        EXPECT_STREQ(
            platform->findMovingPlatformName(aMovingPlatform::CUE_START, kToken(c.animation)).c_str(),
            c.start)
            << c.name;
    }
}

TEST_F(MovingPlatformTest, AnimationsStartLoopAndStopTheirCues)
{
    aMovingPlatform& platform = start();
    scriptedAudio.cues = {"MP_START_Lift_Open", "MP_LOOP_Lift_Open", "MP_STOP_Lift_Open"};
    platform.onAnimationStart(kToken("Open"));
    EXPECT_EQ(scriptedAudio.take(), std::vector<std::string>{"play MP_START_Lift_Open"});
    const auto* channel = platform.getAudioComponent()->getChannel(0);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->requests.getCount(), 1);
    EXPECT_EQ(channel->requests[0].cue, kToken("MP_LOOP_Lift_Open"));
    EXPECT_FLOAT_EQ(channel->requests[0].fadeTime, 0.2f);

    platform.onAnimationLoop(kToken("Open"));
    EXPECT_EQ(heard(), std::vector<std::string>{"onAnimationLoop Lift_03 Open"});

    platform.onAnimationEnd(kToken("Open"));
    EXPECT_EQ(scriptedAudio.take(), std::vector<std::string>{"play MP_STOP_Lift_Open"});
    // The loop had not started yet: its request is dropped instead.
    EXPECT_EQ(channel->requests.getCount(), 0);
    EXPECT_EQ(heard(), std::vector<std::string>{"onAnimationEnd Lift_03 Open"});
}

TEST_F(MovingPlatformTest, TagsBecomeCuesOrEvents)
{
    struct tCase
    {
        const char* tag;
        std::vector<std::string> sounds;
        std::vector<std::string> events;
    };
    // The start cue sounds first (handle 1), so that STOPSOUND has one to stop.
    const tCase cases[] = {
        {"STOPSOUND", {"stop 1"}, {}},
        {"SOUND_Creak", {"play Creak"}, {}},
        {"SOUND_Missing", {}, {}},
        // The cue is the text from the seventh character, whatever the separator.
        {"SOUNDXCreak", {"play Creak"}, {}},
        {"SOUND_X", {"play X"}, {}},
        // Too short to hold a cue: nothing, and nothing read past the end.
        {"SOUND", {}, {}},
        {"SOUND_", {}, {}},
        {"XSOUND", {}, {}},
        {"Bang", {}, {"filtered Bang", "onAnimationTag Lift_03 Bang"}},
        {"sound_Creak", {}, {"onAnimationTag Lift_03 sound_Creak"}},
    };
    aMovingPlatform& platform = start();
    // A second subscription that filters on the tag, as a damage zone on
    // the platform does; the latest subscription hears first.
    static_cast<tPlatformWatcher*>(manager.getGameObject(kToken("W")))->watchTag(platform, "Bang");
    scriptedAudio.cues = {"MP_START_Lift_Open", "Creak", "X", ""};
    for (const tCase& c : cases)
    {
        platform.getAudioComponent()->stopAllSoundCues();
        platform.onAnimationStart(kToken("Open"));
        scriptedAudio.take();
        platform.onAnimationTag(kToken("Open"), kToken(c.tag), 0.5f);
        EXPECT_EQ(scriptedAudio.take(), c.sounds) << c.tag;
        EXPECT_EQ(heard(), c.events) << c.tag;
        scriptedAudio.nextSound = 1;
    }
}

TEST_F(MovingPlatformTest, AddedTagsFireOncePerPassOfTheirTime)
{
    aMovingPlatform& platform = start();
    ASSERT_TRUE(platform.processMessage(kToken("addAnimTag"), messageArgs(1.5f, kToken("T"))));
    ASSERT_TRUE(platform.processMessage(kToken("addAnimTag"), messageArgs(2.9f, kToken("Late"))));
    // A looping 3 s animation, looped once between the 7th and 8th ticks.
    const float times[] = {0.5f, 1.0f, 1.4f, 1.6f, 2.5f, 2.95f, 0.2f, 1.0f, 1.5f, 1.7f, 2.0f};
    std::vector<std::string> fired;
    for (std::size_t i = 0; i < std::size(times); ++i)
    {
        model->setPlayback(times[i], 3.0f);
        platform.tick(0.1f);
        for (const std::string& event : heard())
            fired.push_back(std::to_string(i + 1) + " " + event);
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"4 onAnimationTag Lift_03 T", "6 onAnimationTag Lift_03 Late",
                                               "10 onAnimationTag Lift_03 T"}));
    EXPECT_FLOAT_EQ(platform.getLastTagTime(), 2.0f);

    // A new animation starts the count again from 0.
    platform.onAnimationStart(kToken("Open"));
    model->setPlayback(1.6f, 3.0f);
    platform.tick(0.1f);
    EXPECT_EQ(heard(), std::vector<std::string>{"onAnimationTag Lift_03 T"});

    // Past its end the animation counts as at its end: a tag at the very end
    // never fires.
    platform.onAnimationStart(kToken("Open"));
    ASSERT_TRUE(platform.processMessage(kToken("addAnimTag"), messageArgs(3.0f, kToken("End"))));
    model->setPlayback(3.5f, 3.0f);
    platform.tick(0.1f);
    EXPECT_EQ(heard(), (std::vector<std::string>{"onAnimationTag Lift_03 T", "onAnimationTag Lift_03 Late"}));
    EXPECT_FLOAT_EQ(platform.getLastTagTime(), 3.0f);

    // A model that is not animating fires nothing.
    platform.onAnimationStart(kToken("Open"));
    model->setAnimating(false);
    model->setPlayback(2.0f, 3.0f);
    platform.tick(0.1f);
    EXPECT_TRUE(heard().empty());
    EXPECT_FLOAT_EQ(platform.getLastTagTime(), 0.0f);
}

TEST_F(MovingPlatformTest, AnAddedSoundTagPlaysItsCue)
{
    aMovingPlatform& platform = start();
    scriptedAudio.cues = {"Clunk"};
    ASSERT_TRUE(platform.processMessage(kToken("addAnimTag"), messageArgs(0.5f, kToken("SOUND_Clunk"))));
    model->setPlayback(1.0f, 3.0f);
    platform.tick(0.1f);
    std::vector<std::string> plays;
    for (const std::string& line : scriptedAudio.take())
        if (line.rfind("play", 0) == 0)
            plays.push_back(line);
    EXPECT_EQ(plays, std::vector<std::string>{"play Clunk"});
    EXPECT_TRUE(heard().empty());
}

TEST_F(MovingPlatformTest, RidersAreAnnouncedOnTheLinks)
{
    aMovingPlatform& platform = start();
    kGameObject* rider = manager.getGameObject(kToken("P1"));
    ASSERT_NE(rider, nullptr);
    rider->attachToObjectSpace(platform, kToken("DEFAULT"));
    EXPECT_EQ(rider->getAttachee(), &platform);
    EXPECT_EQ(heard(), std::vector<std::string>{"onEnter P1"});
    rider->detach();
    EXPECT_EQ(heard(), std::vector<std::string>{"onExit Lift_03 P1"});
    EXPECT_EQ(platform.getAttachments().getCount(), 0);
}

TEST_F(MovingPlatformTest, TwoGuardiansHoldTheGateAndEachLaterNoticeOpensItAgain)
{
    aMovingPlatform& platform = start("Gate_1", {{"linkedAnimName", "string linkedAnimName = \"Open\";"}});
    ASSERT_TRUE(platform.isGate());
    tGuardian first;
    tGuardian second;
    tGuardian stranger;
    platform.doObjectLink(&first);
    platform.doObjectLink(&second);
    platform.doObjectLink(nullptr);
    EXPECT_EQ(platform.getGuardianCount(), 2);
    EXPECT_EQ(platform.getGuardians().getCount(), 2);
    ASSERT_EQ(first.gates.size(), 1u);
    EXPECT_EQ(first.gates[0], static_cast<aiLinkedGate*>(&platform));

    const std::int32_t queued = model->getQueueCount();
    platform.onLinkDestroy(&first);
    EXPECT_EQ(platform.getGuardianCount(), 1);
    EXPECT_EQ(model->getQueueCount(), queued);
    EXPECT_FALSE(platform.hasAnimation());

    platform.onLinkDestroy(&second);
    EXPECT_EQ(platform.getGuardianCount(), 0);
    EXPECT_EQ(model->getQueueCount(), queued + 1);
    EXPECT_EQ(model->getCurrentAnimation(), kToken("Open"));
    EXPECT_FALSE(model->getCurrentParams().m_loop);
    EXPECT_FLOAT_EQ(model->getCurrentParams().m_timeScale, 1.0f);
    EXPECT_FLOAT_EQ(model->getCurrentParams().m_blendLength, 0.1f);
    EXPECT_EQ(platform.getCurrentAnimation(), kToken("Open"));

    // A third notice: the guardian stays listed, the count goes below 0
    // and the gate animation plays again.
    platform.onLinkDestroy(&first);
    EXPECT_EQ(platform.getGuardianCount(), -1);
    EXPECT_EQ(platform.getGuardians().getCount(), 2);
    EXPECT_EQ(model->getQueueCount(), queued + 2);
    // One never linked changes no count but, with the gate open, plays it too.
    platform.onLinkDestroy(&stranger);
    EXPECT_EQ(platform.getGuardianCount(), -1);
    EXPECT_EQ(model->getQueueCount(), queued + 3);
}

// A gate lists its guards by what tells one guard from another for the
// whole run: a new guard made where a gone one lay is a stranger, whose end
// counts for nothing, while the live guard beside it still holds the gate.
TEST_F(MovingPlatformTest, AGuardMadeWhereAGoneOneLayIsAStrangerToTheGate)
{
    aMovingPlatform& platform = start("Gate_1", {{"linkedAnimName", "string linkedAnimName = \"Open\";"}});
    const struct
    {
        const char* what;
        bool reuse; // the newcomer takes the gone guard's place
    } cases[] = {{"a newcomer in the gone guard's place", true}, {"a newcomer elsewhere", false}};
    for (const auto& c : cases)
    {
        const std::int32_t before = platform.getGuardianCount();
        alignas(tGuardian) unsigned char place[sizeof(tGuardian)];
        tGuardian live;
        auto* gone = new (place) tGuardian;
        platform.doObjectLink(gone);
        platform.doObjectLink(&live);
        gone->~tGuardian();
        tGuardian elsewhere;
        tGuardian* newcomer = c.reuse ? new (place) tGuardian : &elsewhere;
        platform.onLinkDestroy(newcomer);
        EXPECT_EQ(platform.getGuardianCount(), before + 2) << c.what;
        platform.onLinkDestroy(&live);
        EXPECT_EQ(platform.getGuardianCount(), before + 1) << c.what << ": the live guard still counts";
        if (c.reuse)
            newcomer->~tGuardian();
    }
    EXPECT_FALSE(platform.hasAnimation());
}

TEST_F(MovingPlatformTest, AGuardianLinkedTwiceCountsTwice)
{
    aMovingPlatform& platform = start("Gate_1", {{"linkedAnimName", "string linkedAnimName = \"Open\";"}});
    tGuardian guard;
    platform.doObjectLink(&guard);
    platform.doObjectLink(&guard);
    EXPECT_EQ(platform.getGuardianCount(), 2);
    EXPECT_EQ(platform.getGuardians().getCount(), 1);
    EXPECT_EQ(guard.gates.size(), 2u);
    platform.onLinkDestroy(&guard);
    EXPECT_FALSE(platform.hasAnimation());
}

TEST_F(MovingPlatformTest, APlatformWithoutAGateAnimationIgnoresGuardians)
{
    aMovingPlatform& platform = start();
    tGuardian guard;
    platform.doObjectLink(&guard);
    platform.onLinkDestroy(&guard);
    EXPECT_EQ(platform.getGuardianCount(), 0);
    EXPECT_TRUE(guard.gates.empty());
    EXPECT_FALSE(platform.hasAnimation());
}

TEST_F(MovingPlatformTest, ChildShapesFollowTheBoneAndAreSwitchedOffAndOn)
{
    aMovingPlatform& platform = start("Lift_03", {}, boxChild());
    auto* shape = tessan_cast<kCollisionInstance>(platform.getChildInstances()[0]);
    ASSERT_NE(shape, nullptr);
    // Never of the first class, always of the second and third; colliding
    // with nothing itself.
    EXPECT_EQ(shape->getPlacedGeom().getColliderMask(), kMask(0x2 | 0x4 | 0x8));
    EXPECT_EQ(shape->getPlacedGeom().getCollidesWithMask(), kMask(0));
    // The level's rings make placed shapes active.
    shape->submitActivationTransaction();

    // The bone turned a quarter about Z, two units up: the child one unit
    // along the bone's X ends up at (0, 1, 2).
    model->setBonePose(1, at(kVectorF3(0.0f, 0.0f, 2.0f), QUARTER_TURN_Z));
    platform.tick(0.1f);
    flush();
    const kVectorF3 child = shape->getTransform().getTranslate();
    EXPECT_NEAR(child.x, 0.0f, 1e-5f);
    EXPECT_NEAR(child.y, 1.0f, 1e-5f);
    EXPECT_NEAR(child.z, 2.0f, 1e-5f);

    // A rider coming down finds the shape, and through it a moving solid.
    const auto rayDown = [&]() -> kCollisionInstance*
    {
        kRaycastData hit;
        return bodyCollision->raycast(kVectorF3(0.0f, 1.0f, 5.0f), kVectorF3(0.0f, 0.0f, -1.0f), 4.0f, 0x8, 0,
                                      nullptr, hit);
    };
    ASSERT_EQ(rayDown(), shape);
    kGameObject* under = internal_query_concrete<kGameObject>("kABCCollisionListener", shape->getListener());
    ASSERT_EQ(under, &platform);
    EXPECT_TRUE(under->isObjectType(kToken("MovingSolid")));

    ASSERT_TRUE(platform.processMessage(kToken("disableCollisions"), kMessageVariantArray()));
    flush();
    EXPECT_EQ(shape->getPropertyMask() & kInstance::PROPERTY_COLLISION, 0u);
    EXPECT_EQ(rayDown(), nullptr);
    ASSERT_TRUE(platform.processMessage(kToken("enableCollisions"), kMessageVariantArray()));
    flush();
    EXPECT_NE(shape->getPropertyMask() & kInstance::PROPERTY_COLLISION, 0u);
    EXPECT_EQ(rayDown(), shape);
}

TEST_F(MovingPlatformTest, ActivationResumesTheLastAnimation)
{
    aMovingPlatform& platform = start();
    ASSERT_TRUE(platform.processMessage(kToken("playAnimation"), messageArgs(kToken("Up"), true, 2.0f)));
    EXPECT_EQ(model->getCurrentAnimation(), kToken("Up"));
    EXPECT_TRUE(model->getCurrentParams().m_loop);
    EXPECT_FLOAT_EQ(model->getCurrentParams().m_timeScale, 2.0f);
    EXPECT_FLOAT_EQ(model->getCurrentParams().m_blendLength, 0.1f);

    // "stopAnimation" leaves it running.
    const std::int32_t queued = model->getQueueCount();
    ASSERT_TRUE(platform.processMessage(kToken("stopAnimation"), kMessageVariantArray()));
    EXPECT_EQ(model->getQueueCount(), queued);
    EXPECT_EQ(model->getCurrentAnimation(), kToken("Up"));

    // The speed goes to the model's animation, not to what is remembered.
    ASSERT_TRUE(platform.processMessage(kToken("setAnimationTimeScale"), messageArgs(0.5f)));
    EXPECT_FLOAT_EQ(model->m_animationState->getTimeScale(), 0.5f);
    EXPECT_FLOAT_EQ(platform.getAnimationParams().m_timeScale, 2.0f);

    kAnimationParams other;
    model->playAnimation(kToken("Down"), other);
    platform.deactivate();
    platform.activate();
    EXPECT_EQ(model->getCurrentAnimation(), kToken("Up"));
    EXPECT_TRUE(model->getCurrentParams().m_loop);
    EXPECT_FLOAT_EQ(model->getCurrentParams().m_timeScale, 2.0f);
}

TEST_F(MovingPlatformTest, ActivationWithoutAnAnimationPlaysNothing)
{
    aMovingPlatform& platform = start();
    const std::int32_t queued = model->getQueueCount();
    platform.deactivate();
    platform.activate();
    EXPECT_EQ(model->getQueueCount(), queued);
}

TEST_F(MovingPlatformTest, EachFailureFailsTheCreationWithItsText)
{
    // The kind's sound element.
    setTypes();
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    scriptedAudio.failElement = true;
    EXPECT_EQ(manager.loadArchetype(kToken("Platform")), nullptr);
    EXPECT_STREQ(manager.getLoadArchetypeError().c_str(), "no element");
    scriptedAudio.failElement = false;

    // The items of the placed object, one missing at a time.
    for (const char* item : {"propInstance", "elements", "linkedAnimName"})
    {
        fresh();
        setTypes({{item, ""}});
        ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
        kGameObjectRecord& record = addRecord("Platform", "P", 1);
        if (std::string(item) != "propInstance")
            setItem(record, "propInstance", kInstanceHandle(newModel()));
        EXPECT_EQ(creationError(record), std::string("Could not get item: ") + item);
    }

    struct tCase
    {
        const char* what;
        std::function<kInstance*()> instance;
        ktArray<kChildElement> children;
        const char* error;
    };
    kCollisionSphere* sphere = nullptr;
    const std::vector<tCase> cases = {
        {"no model", [] { return nullptr; }, {}, "Failed to create the Prop Instance."},
        {"a shape for a model",
         [&]() -> kInstance* { return sphere->createInstance(kTransform()); },
         {},
         "Failed to create the Prop Instance."},
        {"a child without element", [&] { return newModel(); }, ktArray<kChildElement>(), nullptr},
    };
    for (const tCase& c : cases)
    {
        fresh();
        setTypes();
        ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
        sphere = bodyCollision->loadCollisionSphere(1.0f, 0x1, 0);
        ktArray<kChildElement> children = c.children;
        const char* expected = c.error;
        if (!expected)
        {
            children.add(kChildElement());
            expected = "Failed to create a child instance.";
        }
        kGameObjectRecord& record = addPlatform("P", 1, c.instance(), children);
        EXPECT_EQ(creationError(record), expected) << c.what;
        flush();
    }

    // No audio system.
    fresh();
    setTypes();
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    kGameObjectRecord& record = addPlatform("P", 1, newModel());
    aAudioSystem* audio = avatartest::tSingletonSwap<aAudioSystem>::swap(nullptr);
    const std::string text = creationError(record);
    avatartest::tSingletonSwap<aAudioSystem>::swap(audio);
    EXPECT_EQ(text, "Audio component creation failed");
}

TEST_F(MovingPlatformTest, APickupLandsOnTheLiftAndRidesIt)
{
    registerFactory_aPickupBouncyArchetype();
    // A wide slab of floor and moving solid on the bone: its top at z = 3.
    ktArray<kChildElement> children;
    kCollisionBox* slab = bodyCollision->loadCollisionBox(
        kVectorF3(10.0f, 10.0f, 1.0f), flattest::mask("MovingSolid") | flattest::mask("Floor"), 0);
    children.add(kChildElement(slab, kTransform()));
    setDDFs({{"Platform", platformDDF()},
             {"Pickup", pickuptest::pickupDDF({{"initialSpeed", "float initialSpeed = 30.0;"}}, true)}});
    model = newModel();
    addPlatform("Lift_03", 1, model, children);
    addRecord("Pickup", "Coin", 2, kVectorF3(0.0f, 0.0f, 8.0f));
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    auto* lift = prop<aMovingPlatform>("Lift_03");
    auto* coin = prop<aPickupBouncy>("Coin");
    ASSERT_NE(lift, nullptr);
    ASSERT_NE(coin, nullptr);
    lift->getChildInstances()[0]->submitActivationTransaction();
    for (int i = 0; i < 600 && !coin->isAtRest(); ++i)
        frame();
    ASSERT_TRUE(coin->isAtRest());
    EXPECT_EQ(coin->getAttachee(), lift);
    EXPECT_GT(coin->getPosition().z, 3.0f);

    // The lift's bone rises by 4 and slides 3 along X: the slab and the
    // coin go with it.
    const kVectorF3 before = coin->getPosition();
    model->setBonePose(1, at(kVectorF3(3.0f, 0.0f, 6.0f)));
    frame();
    frame();
    const kVectorF3 after = coin->getPosition();
    EXPECT_NEAR(after.x, before.x + 3.0f, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    EXPECT_NEAR(after.z, before.z + 4.0f, 1e-3f);
    const kVectorF3 slabAt = lift->getChildInstances()[0]->getTransform().getTranslate();
    EXPECT_NEAR(slabAt.x, 3.0f, 1e-5f);
    EXPECT_NEAR(slabAt.z, 6.0f, 1e-5f);
}
