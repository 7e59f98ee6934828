// World-UI objects in their world: the archetype classes by name, attach
// objects that carry their targets with a bone of a prop (or with the prop
// while the bone is not there), the manager's lookups, and states that play
// their animations and show their instances on events and timers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "game/GuiSystem/aGuiSystem_WorldStateObject.h"
#include "game/GuiSystem/aGuiSystem_WorldText.h"
#include "game/HudSystem/aHudSystem_ModelTestSupport.h"

#include "aGuiSystem_WorldTestSupport.h"

namespace
{
using worlduitest::add;
using worlduitest::list;
using worlduitest::TableRecord;

TEST(WorldUiClasses, ArchetypesAreMadeByNameAndMakeNoGameObjects)
{
    registerFactory_aUiFaceWorldObjectBaseArchetype();
    registerFactory_aUiFaceWorldObjectAttachArchetype();
    registerFactory_aUiFaceWorldObjectCharactersArchetype();
    registerFactory_aUiFaceWorldObjectStateArchetype();
    registerFactory_aUiFaceWorldObjectTextArchetype();
    registerFactory_aUiFaceWorldObjectVarArchetype();
    kABCHeap& heap = hudtest::heap();
    struct
    {
        const char* name;
        const kTypeInfo* type;
    } kinds[] = {
        {"aUiFaceWorldObjectAttachArchetype", &aUiFaceWorldObjectAttachArchetype::s_typeinfo},
        {"aUiFaceWorldObjectCharactersArchetype", &aUiFaceWorldObjectCharactersArchetype::s_typeinfo},
        {"aUiFaceWorldObjectStateArchetype", &aUiFaceWorldObjectStateArchetype::s_typeinfo},
        {"aUiFaceWorldObjectTextArchetype", &aUiFaceWorldObjectTextArchetype::s_typeinfo},
        {"aUiFaceWorldObjectVarArchetype", &aUiFaceWorldObjectVarArchetype::s_typeinfo},
    };
    for (const auto& kind : kinds)
        for (const kFactory* factory :
             {&aUiFaceWorldObjectBaseArchetype::getFactory(), &kGameObjectArchetype::getFactory()})
        {
            std::unique_ptr<kGameObjectArchetype> made(
                static_cast<kGameObjectArchetype*>(factory->create(kToken(kind.name), heap)));
            ASSERT_NE(made, nullptr) << kind.name;
            EXPECT_EQ(made->typeinfo(), kind.type) << kind.name;
            kGameObjectRecord record;
            kString err;
            EXPECT_EQ(made->instantiateGameObject(record, err), nullptr);
            EXPECT_STREQ(err.c_str(), "world UI objects are not game objects");
        }
    EXPECT_TRUE(
        aUiFaceWorldObjectBaseArchetype::getFactory().exists(kToken("aUiFaceWorldObjectBaseArchetype")));
    EXPECT_EQ(
        aUiFaceWorldObjectBaseArchetype::getFactory().create(kToken("aUiFaceWorldObjectBaseArchetype"), heap),
        nullptr);
}

// A transform object that counts the moves it is told about.
class Target : public aUiFaceWorldObjectTransform
{
public:
    void onSetTransform() override { ++moves; }
    int moves = 0;
};

// Targets are plain transform objects, which no archetype makes: the test
// makes them itself from a record with the given name and scale.
Target* addTarget(aUiFaceWorld& world, const char* name, float scale)
{
    static const aUiFaceWorldObjectTextArchetype archetype;
    static const TableRecord record;
    kGameObjectRecord object(record, kTransform(kVectorF3(5, 5, 5), scale, kQuatF4(0, 0, 0, 1)), kToken(name),
                             1);
    auto* target = new Target();
    kString err;
    EXPECT_TRUE(target->initialise(object, archetype, err));
    EXPECT_TRUE(world.addObject(target, object, err)) << err.c_str();
    return target;
}

void expectNear(const kTransform& t, const kVectorF3& position, float scale, const kQuatF4& rotation)
{
    EXPECT_NEAR(t.x, position.x, 1e-5f);
    EXPECT_NEAR(t.y, position.y, 1e-5f);
    EXPECT_NEAR(t.z, position.z, 1e-5f);
    EXPECT_NEAR(t.scale, scale, 1e-5f);
    EXPECT_NEAR(t.rotation.x, rotation.x, 1e-5f);
    EXPECT_NEAR(t.rotation.y, rotation.y, 1e-5f);
    EXPECT_NEAR(t.rotation.z, rotation.z, 1e-5f);
    EXPECT_NEAR(t.rotation.w, rotation.w, 1e-5f);
}

struct AttachTest : ::testing::Test
{
    void SetUp() override
    {
        prop.bones = {{"root", kTransform()},
                      {"hand", kTransform(kVectorF3(0, 1, 0), 1.0f, kQuatF4(0, 0, 0, 1))}};
        instance = static_cast<kPropInstance*>(prop.createInstance(kTransform()));
        // The prop stands at (10, 0, 0), twice its size, turned a quarter
        // turn about z.
        instance->setPendingTransform(kTransform(kVectorF3(10, 0, 0), 2.0f, QUARTER_Z));
        instance->commitTransform();
        record.set("followInstance", kInstanceHandle(instance))
            .set("followBoneName", kToken("hand"))
            .set("targetNames", list<kToken>({kToken("label"), kToken("nobody"), kToken("badge")}));
    }
    aUiFaceWorldObjectAttach* attach()
    {
        return static_cast<aUiFaceWorldObjectAttach*>(add(world, archetype, record));
    }
    std::string refusal()
    {
        kGameObjectRecord object(record, kTransform(), kToken("attach"), 1);
        kString err;
        EXPECT_EQ(archetype.instantiateWorldObject(object, err), nullptr);
        return err.c_str();
    }

    const kQuatF4 QUARTER_Z{0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
    hudtest::PropElement prop;
    kPropInstance* instance = nullptr;
    TableRecord record;
    aUiFaceWorldObjectAttachArchetype archetype;
    aUiFaceWorld world;
};

TEST_F(AttachTest, TargetsFollowTheBoneThroughTheProp)
{
    Target* label = addTarget(world, "label", 0.5f);
    Target* badge = addTarget(world, "badge", 3.0f);
    Target* twin = addTarget(world, "label", 1.0f);
    aUiFaceWorldObjectAttach* follower = attach();
    ASSERT_NE(follower, nullptr);
    world.activate();
    // Only the first object of a name is a target; a name without one is
    // left out.
    ASSERT_EQ(follower->getTargets().getCount(), 2);
    EXPECT_EQ(follower->getTargets()[0], label);
    EXPECT_EQ(follower->getTargets()[1], badge);
    world.update(0.0f);
    // The hand's (0, 1, 0), doubled to (0, 2, 0) and turned a quarter turn
    // about z to (-2, 0, 0), from (10, 0, 0).
    expectNear(label->getTransform(), kVectorF3(8, 0, 0), 2.0f * 0.5f, QUARTER_Z);
    expectNear(badge->getTransform(), kVectorF3(8, 0, 0), 2.0f * 3.0f, QUARTER_Z);
    expectNear(twin->getTransform(), kVectorF3(5, 5, 5), 1.0f, kQuatF4(0, 0, 0, 1));
    EXPECT_EQ(follower->getBoneId(), 1u);
    // An unchanged placement is not passed on again.
    EXPECT_EQ(label->moves, 1);
    world.update(0.0f);
    EXPECT_EQ(label->moves, 1);
}

TEST_F(AttachTest, WithoutTheBoneTargetsFollowThePropItselfUntilTheBoneAppears)
{
    record.set("followBoneName", kToken("tail"));
    Target* label = addTarget(world, "label", 0.5f);
    aUiFaceWorldObjectAttach* follower = attach();
    world.activate();
    world.update(0.0f);
    EXPECT_EQ(follower->getBoneId(), kAnimationInstance::INVALID_BONE);
    expectNear(label->getTransform(), kVectorF3(10, 0, 0), 2.0f * 0.5f, QUARTER_Z);
    // The bone is asked for again at every update.
    instance->addBone(kToken("tail"), kTransform(kVectorF3(1, 0, 0), 1.0f, kQuatF4(0, 0, 0, 1)));
    world.update(0.0f);
    EXPECT_EQ(follower->getBoneId(), 2u);
    expectNear(label->getTransform(), kVectorF3(10, 2, 0), 1.0f, QUARTER_Z);
}

TEST_F(AttachTest, TheFollowedInstanceMustBeAProp)
{
    record.set("followInstance", kInstanceHandle());
    EXPECT_EQ(refusal(), "instance was not type kPropInstance");
    kInstance plain;
    record.set("followInstance", kInstanceHandle(&plain));
    EXPECT_EQ(refusal(), "instance was not type kPropInstance");
    record.set("followInstance", kInstanceHandle(instance));
    record.values.erase("followBoneName");
    EXPECT_EQ(refusal(), "Could not get item: followBoneName");
    record.set("followBoneName", kToken("hand")).set("targetNames", kToken("label"));
    EXPECT_EQ(refusal(), "Could not get item: targetNames");
}

TEST(WorldUiManager, MissingNamesAnswerNothing)
{
    aUiFaceWorld world;
    const aUiFaceWorldObjectManager& manager = world.getObjectManager();
    EXPECT_EQ(manager.getObjectTransform(kToken("label")), nullptr);
    EXPECT_EQ(manager.getFontLineHeight(kToken("small")), 0.0f);
    kElement element;
    kElement* found = &element;
    float width = 3.0f;
    manager.getFontData(kToken("small"), 'A', found, width);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(world.getVar(kToken("score")).getType(), aUiFaceWorldVar::tType::NONE);
    EXPECT_EQ(world.getVar(kToken("score")).getType(), aUiFaceWorldVar::tType::NONE);
}

TEST(WorldUiVariables, VariableObjectsFillTheTable)
{
    aUiFaceWorld world;
    aUiFaceWorldObjectVarArchetype archetype;
    TableRecord record;
    record.set("name", kToken("lives")).set("type", std::int32_t(1)).set("sintValue", std::int32_t(3));
    ASSERT_NE(add(world, archetype, record), nullptr);
    const aUiFaceWorldVar lives = world.getVar(kToken("lives"));
    EXPECT_EQ(lives.getSint(), 3);
    aUiFaceWorldVar changed = lives;
    changed.setSint(2);
    EXPECT_EQ(world.getVar(kToken("lives")).getSint(), 3);
    ASSERT_TRUE(world.setVar(kToken("lives"), changed));
    EXPECT_EQ(world.getVar(kToken("lives")).getSint(), 2);
    EXPECT_EQ(lives.getSint(), 3);
}

// The world level makes its world on the act's heap and deletes it when the
// act is torn down: a program without the game's own global operators (the
// tests, the tools) must free it through the same heap, and a world made
// beside it goes on with its variables.
TEST(WorldUiVariables, AWorldMadeOnAHeapIsFreedThroughIt)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    aUiFaceWorld* dead = new (heap) aUiFaceWorld();
    aUiFaceWorld* live = new (heap) aUiFaceWorld();
    ASSERT_NE(dead, nullptr);
    ASSERT_NE(live, nullptr);
    aUiFaceWorldObjectVarArchetype archetype;
    TableRecord record;
    record.set("name", kToken("lives")).set("type", std::int32_t(1)).set("sintValue", std::int32_t(3));
    ASSERT_NE(add(*dead, archetype, record), nullptr);
    ASSERT_NE(add(*live, archetype, record), nullptr);
    delete dead;
    EXPECT_EQ(live->getVar(kToken("lives")).getSint(), 3);
    aUiFaceWorldVar changed = live->getVar(kToken("lives"));
    changed.setSint(2);
    ASSERT_TRUE(live->setVar(kToken("lives"), changed));
    EXPECT_EQ(live->getVar(kToken("lives")).getSint(), 2);
    delete live;
}

// States: the instances are props of a scene database of the test's own, so
// that their visibility requests can be read.
struct StateTest : ::testing::Test
{
    using Prop = hudmodeltest::ModelElement<kPropElement, kPropInstance>;

    void SetUp() override
    {
        for (kPropInstance*& p : props)
            p = static_cast<kPropInstance*>(element.createInstance(kTransform()));
        kPropInstance* const* p = props;
        // DEFAULT1 (there is no DEFAULT): opens p0 (looping), closes p1 on
        // leaving, moves on to "menu" after 2 seconds or on "go", and sets
        // or steps variables on the other events.
        worlduitest::setEmptyState(first, "DEFAULT1")
            .set("hasTimer", true)
            .set("timerDuration", 2.0f)
            .set("transitionTarget", kToken("menu"))
            .set("onEnterInstances", list<kInstanceHandle>({p[0]}))
            .set("onEnterAnimationName", kToken("open"))
            .set("onEnterAnimationLoop", true)
            .set("onExitInstances", list<kInstanceHandle>({p[1]}))
            .set("onExitAnimationName", kToken("close"))
            .set("onExitAnimationLoop", false)
            .set("onUpdateInstances", list<kInstanceHandle>({p[3]}))
            .set("onUpdateVarNames", list<kToken>({kToken("lit")}))
            .set("eventBoolNames", list<kToken>({kToken("press"), kToken("press")}))
            .set("eventBoolAction", list<std::int32_t>({1, 10}))
            .set("eventBoolTargets", list<kToken>({kToken("lit"), kToken("lit")}))
            .set("eventBoolVar", list<bool>({true, false}))
            .set("eventSintNames", list<kToken>({kToken("bump"), kToken("drop")}))
            .set("eventSintAction", list<std::int32_t>({2, 2}))
            .set("eventSintTargets", list<kToken>({kToken("count"), kToken("count")}))
            .set("eventSintVar", list<std::int32_t>({5, -5}))
            .set("eventRealNames", list<kToken>({kToken("louder")}))
            .set("eventRealAction", list<std::int32_t>({2}))
            .set("eventRealTargets", list<kToken>({kToken("volume")}))
            .set("eventRealVar", list<float>({0.0f}))
            .set("eventRealVarMin", list<float>({0.0f}))
            .set("eventRealVarMax", list<float>({1.0f}))
            .set("eventRealVarIncrement", list<float>({0.375f}))
            .set("eventStringNames", list<kToken>({kToken("go"), kToken("go")}))
            .set("eventStringAction", list<std::int32_t>({0, 1}))
            .set("eventStringTargets", list<kToken>({kToken("menu"), kToken("title")}))
            .set("eventStringVar", list<kToken>({kToken(""), kToken("never")}));
        worlduitest::setEmptyState(menu, "menu")
            .set("onEnterInstances", list<kInstanceHandle>({p[2]}))
            .set("onEnterAnimationName", kToken("show"))
            .set("onEnterAnimationLoop", false);
        worlduitest::setEmptyState(spare, "DEFAULT2");
        ASSERT_NE(add(world, states, spare), nullptr);
        ASSERT_NE(add(world, states, first), nullptr);
        ASSERT_NE(add(world, states, menu), nullptr);
        aUiFaceWorldObjectVarArchetype vars;
        TableRecord count, volume;
        count.set("name", kToken("count")).set("type", std::int32_t(1)).set("sintValue", std::int32_t(1));
        volume.set("name", kToken("volume")).set("type", std::int32_t(2)).set("floatValue", 0.5f);
        volume.set("floatMin", 0.0f).set("floatMax", 1.0f).set("floatIncrement", 0.1f);
        ASSERT_NE(add(world, vars, count), nullptr);
        ASSERT_NE(add(world, vars, volume), nullptr);
    }
    void TearDown() override { db.flush(); }
    const char* state() const
    {
        return world.getCurrentState() ? world.getCurrentState()->getName().str() : "none";
    }
    static std::string anim(const kPropInstance* p)
    {
        return std::string(p->getCurrentAnimation().str()) + (p->getCurrentParams().m_loop ? " loop" : "");
    }

    kSceneDatabase db;
    Prop element{db};
    kPropInstance* props[4] = {};
    TableRecord first, menu, spare;
    aUiFaceWorldObjectStateArchetype states;
    aUiFaceWorld world;
};

TEST_F(StateTest, TheTimerMovesOnAndPlaysTheExitAndEnterAnimations)
{
    world.activate();
    EXPECT_STREQ(state(), "DEFAULT1");
    EXPECT_EQ(anim(props[0]), "open loop");
    EXPECT_EQ(anim(props[1]), "");
    world.update(1.5f);
    EXPECT_STREQ(state(), "DEFAULT1");
    world.update(0.5f);
    EXPECT_STREQ(state(), "menu");
    EXPECT_EQ(anim(props[1]), "close");
    EXPECT_EQ(anim(props[2]), "show");
    EXPECT_FLOAT_EQ(world.getStateTime(), 0.0f);
    // The menu has no timer.
    world.update(100.0f);
    EXPECT_STREQ(state(), "menu");
}

TEST_F(StateTest, EventsSetAndStepVariablesAndChangeState)
{
    world.activate();
    // The update pair shows its instance exactly while its variable is set.
    world.update(0.0f);
    EXPECT_FALSE(hudmodeltest::shown(props[3]));
    EXPECT_TRUE(world.fireEvent(kToken("press")));
    EXPECT_TRUE(world.getVar(kToken("lit")).getBool());
    EXPECT_TRUE(hudmodeltest::shown(props[3]));

    EXPECT_TRUE(world.fireEvent(kToken("bump")));
    EXPECT_EQ(world.getVar(kToken("count")).getSint(), 6);
    // The real steps by the event's step and stays within its range.
    const float expected[] = {0.875f, 1.0f};
    for (float volume : expected)
    {
        EXPECT_TRUE(world.fireEvent(kToken("louder")));
        EXPECT_FLOAT_EQ(world.getVar(kToken("volume")).getReal(), volume);
    }
    // The range of the variable itself is kept.
    EXPECT_FLOAT_EQ(world.getVar(kToken("volume")).getRealRange().w, 0.1f);

    EXPECT_FALSE(world.fireEvent(kToken("unknown")));
    EXPECT_TRUE(world.fireEvent(kToken("go")));
    EXPECT_STREQ(state(), "menu");
    // The state was left at the first "go": its second one did not run.
    EXPECT_EQ(world.getVar(kToken("title")).getType(), aUiFaceWorldVar::tType::NONE);
    // The events belong to the state they are in.
    EXPECT_FALSE(world.fireEvent(kToken("press")));
    EXPECT_FALSE(world.enterState(kToken("nowhere")));
    EXPECT_STREQ(state(), "menu");
}

// An integer stepped past its type's end stops there, as a real stops at the
// end of its range: a stock written to the lowest value and sold from, or a
// count at the highest and bumped, neither wraps nor overflows.
TEST_F(StateTest, AnIntegerStepStopsAtTheTypesEnds)
{
    constexpr std::int32_t LOW = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t HIGH = std::numeric_limits<std::int32_t>::max();
    const struct
    {
        std::int32_t from;
        const char* event;
        std::int32_t to;
    } cases[] = {
        {LOW, "drop", LOW},   {LOW + 3, "drop", LOW},   {LOW, "bump", LOW + 5},
        {HIGH, "bump", HIGH}, {HIGH - 3, "bump", HIGH}, {HIGH, "drop", HIGH - 5},
    };
    world.activate();
    for (const auto& c : cases)
    {
        aUiFaceWorldVar count = world.getVar(kToken("count"));
        count.setSint(c.from);
        ASSERT_TRUE(world.setVar(kToken("count"), count));
        EXPECT_TRUE(world.fireEvent(kToken(c.event)));
        EXPECT_EQ(world.getVar(kToken("count")).getSint(), c.to) << c.from << " " << c.event;
    }
}

TEST(WorldUiStates, ATimerToNoStateStopsAndNoDefaultStateLeavesNone)
{
    aUiFaceWorld world;
    aUiFaceWorldObjectStateArchetype states;
    TableRecord lonely;
    worlduitest::setEmptyState(lonely, "DEFAULT")
        .set("hasTimer", true)
        .set("timerDuration", 1.0f)
        .set("transitionTarget", kToken("missing"));
    add(world, states, lonely);
    world.activate();
    world.update(2.0f);
    EXPECT_EQ(world.getCurrentState()->getName(), "DEFAULT");
    world.update(2.0f);
    EXPECT_EQ(world.getCurrentState()->getName(), "DEFAULT");

    aUiFaceWorld empty;
    TableRecord other;
    worlduitest::setEmptyState(other, "other");
    add(empty, states, other);
    empty.activate();
    EXPECT_EQ(empty.getCurrentState(), nullptr);
    EXPECT_FALSE(empty.fireEvent(kToken("anything")));
}
} // namespace
