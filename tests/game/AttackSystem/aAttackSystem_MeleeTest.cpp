// Melee swings in a flat test world: where the hit spheres of a turning
// swing go (the first frame, a 90 degree turn, an opposite swing), line of
// sight through walls and "CanMeleeThrough" shapes, victims kept across
// frames until cleared, body parts, and the component's messages (hit,
// knockback, shake), multipliers, immunity and unknown attack names, and the
// debug colour's draws of the random sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "framework/QuerySystem/kQuerySystem.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"
#include "support/kTestSupport_FlatCollision.h"
#include "support/kTestSupport_RecordingRenderer.h"
#include "support/kTestSupport_SeededRand.h"
#include "tests/game/AttackSystem/aAttackSystem_MeleeSupport.h"
#include "tests/game/AttackSystem/aAttackSystem_TestPak.h"

using flattest::mask;
using namespace meleetest;

namespace
{
// Line of sight is blocked by the first three classes the framework
// registers at start-up: the same order here, before anything else.
const bool s_registered = []
{
    for (const char* name : {"Wall", "MovingSolid", "Floor"})
        kObjectMask::registerObjectType(kToken(name));
    return true;
}();

class kMeleeTargetArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<kMeleeTarget>(record, err);
    }
};
TESSAN_DEFINE_TYPEINFO(kMeleeTargetArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(kMeleeTargetArchetype, objtest::kTestThingArchetype)

const char* const ATTACKS =
    "<ADF><Melee><Attacks>"
    "<Attack name=\"swing\"><Range value=\"10\"/><Radius value=\"4\"/><Damage value=\"3\"/>"
    "<Knockback duration=\"0\" speed=\"0\"/><Targets><Vulnerable type=\"Avatar\"/></Targets>"
    "<DamageTypes><Type type=\"Blunt\"/></DamageTypes></Attack>"
    "<Attack name=\"shove\" copies=\"swing\"><Knockback duration=\"0.5\" speed=\"8\"/></Attack>"
    "</Attacks><Multipliers>"
    "<Multiplier><Name value=\"double\"/><Range value=\"1\"/><Radius value=\"1\"/><Damage value=\"2\"/>"
    "<Knockback duration=\"0\" speed=\"0\"/><Active value=\"false\"/></Multiplier>"
    "<Multiplier><Name value=\"half\"/><Range value=\"1\"/><Radius value=\"1\"/><Damage value=\"1.5\"/>"
    "<Knockback duration=\"0\" speed=\"0\"/><Active value=\"false\"/></Multiplier>"
    "</Multipliers></Melee></ADF>";

class MeleeTest : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(mask("Wall") | mask("MovingSolid") | mask("Floor"), 7u);
        ObjectFixture::SetUp();
        registerFactory_kMeleeTargetArchetype();
        setDDFs({{"Target", objtest::ddfText("kMeleeTarget")}});
        // The attacker A at the origin, lifted off the floor; B ahead of
        // its swing, C to its side, D far away.
        addRecord("Target", "A", 1, kVectorF3(0.0f, 0.0f, 5.0f));
        addRecord("Target", "B", 2, kVectorF3(0.0f, -10.0f, 5.0f));
        addRecord("Target", "C", 3, kVectorF3(10.0f, 0.0f, 5.0f));
        addRecord("Target", "D", 4, kVectorF3(0.0f, 40.0f, 5.0f));
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
        meleeLevel.world = &world;
        meleeLevel.manager = &manager;
        meleeLevel.queries.initialise(world);
        ASSERT_TRUE(aAttackSystem::create(kString("aAttackSystem"), *kMemorySystem::get().getDefaultHeap()));
        aAttackSystem::get()->attachTextPak(&pak);
        pak.add("MELEE.ADF", ATTACKS);
        kString why;
        handle = aAttackSystem::get()->loadMeleeAttackComponent(kTokenPath("MELEE.ADF"), why);
        ASSERT_NE(handle, aAttackSystem::INVALID_HANDLE) << why.c_str();
        aMeleeAttackDamageQuery::setDrawAttackSphereEchoes(true);
    }
    void TearDown() override
    {
        aMeleeAttackDamageQuery::setDrawAttackSphereEchoes(false);
        for (aMeleeAttackComponent* component : components)
            aAttackSystem::get()->releaseMeleeAttackComponent(*component);
        aAttackSystem::destroy();
        ObjectFixture::TearDown();
    }
    kMeleeTarget* target(const char* name) { return static_cast<kMeleeTarget*>(thing(name)); }
    kCollisionInstance& body(const char* name, const kVectorF3& at, float radius = 1.0f,
                             const char* type = "Avatar")
    {
        return flat.sphere(at, radius, mask(type), static_cast<kABCCollisionListener*>(target(name)));
    }
    // A component of the fighter with that id, immune to its own hits.
    aMeleeAttackComponent& component(std::int32_t ownerId = 1)
    {
        kString why;
        aMeleeAttackComponent* made =
            aAttackSystem::get()->createMeleeAttackComponent(handle, meleeLevel, why);
        EXPECT_NE(made, nullptr) << why.c_str();
        components.push_back(made);
        if (made)
            made->grantImmunity(ownerId);
        return *made;
    }
    // One step of A's attack with its strike node at the origin + 5 up.
    bool step(aMeleeAttackComponent& melee, float degrees, aDamageMask* damageMask = nullptr)
    {
        bool struck = false;
        aDamageMask mask;
        melee.tick(0.1f, 1.0f, node(kVectorF3(0.0f, 0.0f, 5.0f), degrees), kVectorF3(0.0f, 0.0f, 5.0f),
                   kVectorF3(0.0f, -1.0f, 0.0f), 1, struck, mask);
        if (damageMask)
            *damageMask = mask;
        return struck;
    }
    static std::vector<kVectorF3> centres(const aMeleeAttackComponent& melee, std::size_t from)
    {
        std::vector<kVectorF3> out;
        const auto& echoes = melee.getDamageQuery().getEchoes();
        for (std::int32_t i = static_cast<std::int32_t>(from); i < echoes.getCount(); ++i)
            out.push_back(echoes[i].centre);
        return out;
    }

    kWorld world;
    flattest::tFlatCollision flat{world};
    tMeleeLevel meleeLevel;
    attacktest::tLoadedPak pak;
    aAttackSystem::tHandle handle = aAttackSystem::INVALID_HANDLE;
    std::vector<aMeleeAttackComponent*> components;
};

void expectNear(const kVectorF3& actual, const kVectorF3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

TEST_F(MeleeTest, TheArcIsFilledThreeQuartersOfARadiusApart)
{
    aMeleeAttackComponent& melee = component();
    melee.startAttacking(kToken("swing"));
    ASSERT_TRUE(melee.isAttacking());
    step(melee, 0.0f);
    // The first frame: one sphere at the tip, whatever came before.
    ASSERT_EQ(centres(melee, 0).size(), 1u);
    expectNear(centres(melee, 0)[0], kVectorF3(0.0f, -10.0f, 5.0f), "first");

    // A quarter turn: theta x range = 15.71, step 3 / 15.71 = 0.19099.
    step(melee, 90.0f);
    const std::vector<kVectorF3> arc = centres(melee, 1);
    const float ts[] = {0.0f, 0.19099f, 0.38197f, 0.57296f, 0.76394f, 0.95493f, 1.0f};
    ASSERT_EQ(arc.size(), std::size(ts));
    for (std::size_t i = 0; i < arc.size(); ++i)
    {
        const float angle = ts[i] * 1.5707963f;
        expectNear(arc[i], kVectorF3(10.0f * std::sin(angle), -10.0f * std::cos(angle), 5.0f),
                   std::to_string(ts[i]).c_str());
    }

    // A small turn (10 degrees, 1 - d = 0.015): one sphere at the tip.
    step(melee, 100.0f);
    ASSERT_EQ(centres(melee, 8).size(), 1u);
    // Turning right round: no plane to turn in, one sphere at the tip.
    step(melee, 280.0f);
    const std::vector<kVectorF3> opposite = centres(melee, 9);
    ASSERT_EQ(opposite.size(), 1u);
    const float back = 280.0f * 3.14159265f / 180.0f;
    expectNear(opposite[0], kVectorF3(10.0f * std::sin(back), -10.0f * std::cos(back), 5.0f), "opposite");
    for (const kVectorF3& centre : centres(melee, 0))
        EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y)) << "a sphere at no place";
}

// Each query made takes three numbers of the game's one random sequence for
// its debug colour (red, green, blue, each over 32767), so the numbers every
// later user draws are the ones after them. From seed 1 the sequence runs
// 16838, 5758, 10113, 17515, 31051, 5627.
TEST_F(MeleeTest, TheDebugColourTakesThreeRandomNumbers)
{
    const kSeededRand seeded(1);
    const aMeleeAttackComponent& melee = component();
    const kColour colour = melee.getDamageQuery().getDebugColour();
    EXPECT_EQ(colour.r, 16838.0f / 32767.0f);
    EXPECT_EQ(colour.g, 5758.0f / 32767.0f);
    EXPECT_EQ(colour.b, 10113.0f / 32767.0f);
    const std::vector<std::int32_t> after = {kSystem::rand(), kSystem::rand(), kSystem::rand()};
    EXPECT_EQ(after, (std::vector<std::int32_t>{17515, 31051, 5627}));
}

// While echoes are on, each update draws every echo at half its remaining
// life as alpha, then ages it; an echo lives one second.
TEST_F(MeleeTest, EchoesAreDrawnFadingUntilTheirSecondIsOver)
{
    aMeleeAttackComponent& melee = component();
    melee.startAttacking(kToken("swing"));
    step(melee, 0.0f);
    ASSERT_EQ(centres(melee, 0).size(), 1u);
    rendertest::RecordingRenderer renderer;
    kABCRenderer* previous = kRenderer::exchange(&renderer);
    for (int i = 0; i < 4; ++i)
        melee.debugUpdate(0.4f);
    aMeleeAttackDamageQuery::setDrawAttackSphereEchoes(false);
    melee.debugUpdate(0.4f);
    kRenderer::exchange(previous);
    // The tip at the range, 10 ahead of the strike node; the sphere radius 4.
    const std::string at = "debugSphere 0 -10 5 4 alpha ";
    EXPECT_EQ(renderer.log, std::vector<std::string>({at + "0.5", at + "0.3", at + "0.1"}));
    EXPECT_EQ(melee.getDamageQuery().getEchoes().getCount(), 0);
}

TEST_F(MeleeTest, WallsBlockUnlessMeleeCanPassThrough)
{
    body("B", kVectorF3(0.0f, -10.0f, 5.0f));
    kCollisionInstance& wall =
        flat.box(kVectorF3(0.0f, -5.0f, 5.0f), kVectorF3(3.0f, 0.2f, 3.0f), mask("Wall"));
    aMeleeAttackComponent& melee = component();
    melee.startAttacking(kToken("swing"));
    EXPECT_FALSE(step(melee, 0.0f));
    EXPECT_TRUE(target("B")->received.empty());

    flat.box(kVectorF3(0.0f, -5.0f, 5.0f), kVectorF3(3.0f, 0.2f, 3.0f),
             mask("Wall") | mask("CanMeleeThrough"));
    wall.submitDeactivationTransaction();
    flat.commit();
    melee.clearVictims();
    EXPECT_TRUE(step(melee, 0.0f));
    EXPECT_EQ(target("B")->names(), (std::vector<std::string>{"message_hit"}));
    EXPECT_EQ(target("A")->names(), (std::vector<std::string>{"se_shakeMyController"}));
}

TEST_F(MeleeTest, MessagesVictimsAndBodyParts)
{
    kCollisionInstance& chest = body("B", kVectorF3(0.0f, -10.0f, 5.0f));
    kCollisionInstance& head = body("B", kVectorF3(0.0f, -10.0f, 6.5f), 0.5f);
    target("B")->hasBody = true;
    target("B")->parts = {{&chest, "Chest"}, {&head, "Head"}};
    body("C", kVectorF3(10.0f, 0.0f, 5.0f)); // a prop: no body
    body("A", kVectorF3(0.0f, 0.0f, 5.0f));  // the attacker itself
    aMeleeAttackComponent& melee = component();
    melee.startAttacking(kToken("shove"));
    aDamageMask damageMask;
    ASSERT_TRUE(step(melee, 0.0f, &damageMask));
    EXPECT_EQ(damageMask.toMask(), aDamageMask::getMaskFromToken(kToken("Blunt")));

    // Two parts in one sphere: two hits; the attacker (immune) none. The
    // shake goes to A, which exists.
    kMeleeTarget& b = *target("B");
    EXPECT_EQ(b.names(), (std::vector<std::string>{"message_hit", "message_slideBack", "message_hit",
                                                   "message_slideBack"}));
    ASSERT_EQ(b.received.size(), 4u);
    std::vector<std::string> parts;
    for (int i : {0, 2})
    {
        const kMessageVariantArray& args = b.received[i].args;
        ASSERT_EQ(args.getCount(), 5);
        EXPECT_EQ(args[0].get<std::int32_t>(), 1);
        EXPECT_EQ(args[1].get<std::int32_t>(), static_cast<std::int32_t>(damageMask.toMask()));
        expectNear(args[2].get<kVectorF3>(), kVectorF3(0.0f, -1.0f, 0.0f), "direction");
        EXPECT_FLOAT_EQ(args[3].get<float>(), 3.0f);
        parts.push_back(args[4].get<kToken>().str());
    }
    std::sort(parts.begin(), parts.end());
    EXPECT_EQ(parts, (std::vector<std::string>{"Chest", "Head"}));
    const kMessageVariantArray& slide = b.received[1].args;
    ASSERT_EQ(slide.getCount(), 3);
    EXPECT_FLOAT_EQ(slide[0].get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(slide[1].get<float>(), 8.0f);
    expectNear(slide[2].get<kVectorF3>(), kVectorF3(0.0f, -1.0f, 0.0f), "slide direction");
    kMeleeTarget& a = *target("A");
    EXPECT_EQ(a.names(), (std::vector<std::string>{"se_shakeMyController", "se_shakeMyController"}));
    EXPECT_FLOAT_EQ(a.received[0].args[0].get<float>(), 0.3f);
    EXPECT_FLOAT_EQ(a.received[0].args[1].get<float>(), 0.3f);

    // Victims stay struck across frames, and across attacks, until cleared;
    // the swing on to C strikes the prop with an empty part name.
    b.received.clear();
    EXPECT_TRUE(step(melee, 90.0f));
    melee.startAttacking(kToken("swing"));
    EXPECT_FALSE(step(melee, 0.0f));
    EXPECT_TRUE(b.received.empty());
    kMeleeTarget& c = *target("C");
    ASSERT_EQ(c.received.size(), 2u);
    EXPECT_EQ(c.received[0].args[4].get<kToken>().str(), std::string());
    melee.clearVictims();
    EXPECT_TRUE(step(melee, 0.0f));
    EXPECT_EQ(b.names(), (std::vector<std::string>{"message_hit", "message_hit"})); // no knockback now
}

TEST_F(MeleeTest, MultipliersImmunityAndNames)
{
    body("B", kVectorF3(0.0f, -10.0f, 5.0f));
    aMeleeAttackComponent& boosted = component();
    aMeleeAttackComponent& plain = component();
    boosted.setMultiplierStatus(kToken("double"), true);
    boosted.setMultiplierStatus(kToken("half"), true);
    for (aMeleeAttackComponent* melee : {&boosted, &plain})
    {
        melee->startAttacking(kToken("swing"));
        EXPECT_TRUE(step(*melee, 0.0f));
    }
    kMeleeTarget& b = *target("B");
    ASSERT_EQ(b.received.size(), 2u);
    EXPECT_FLOAT_EQ(b.received[0].args[3].get<float>(), 9.0f); // 3 x 2 x 1.5
    EXPECT_FLOAT_EQ(b.received[1].args[3].get<float>(), 3.0f);

    // Immune: nothing struck, nothing sent.
    b.received.clear();
    plain.clearVictims();
    plain.grantImmunity(2);
    EXPECT_FALSE(step(plain, 0.0f));
    EXPECT_TRUE(b.received.empty());

    // An unknown name leaves it idle, even while another attack runs.
    plain.startAttacking(kToken("nothing"));
    EXPECT_FALSE(plain.isAttacking());
    EXPECT_EQ(plain.getCurrentAttack(), nullptr);
}

TEST_F(MeleeTest, AGoneAttackerGetsNoShake)
{
    body("B", kVectorF3(0.0f, -10.0f, 5.0f));
    aMeleeAttackComponent& melee = component();
    melee.startAttacking(kToken("swing"));
    bool struck = false;
    aDamageMask damageMask;
    // Attacker id 99 names no object.
    melee.tick(0.1f, 1.0f, node(kVectorF3(0.0f, 0.0f, 5.0f), 0.0f), kVectorF3(0.0f, 0.0f, 5.0f), kVectorF3(),
               99, struck, damageMask);
    EXPECT_TRUE(struck);
    EXPECT_EQ(target("B")->names(), (std::vector<std::string>{"message_hit"}));
    EXPECT_TRUE(target("A")->received.empty());
}

TEST_F(MeleeTest, InitialisationFailuresSayWhich)
{
    struct tNoQueries : objtest::kTestLevel
    {
        kWorld* getWorld() override { return world; }
        kWorld* world = nullptr;
    } bare;
    bare.manager = &manager;
    struct tCase
    {
        kWorld* world;
        const char* message;
    };
    const tCase cases[] = {{nullptr, "Initialisation of the Melee Attack Query failed."},
                           {&world, "Creation of the Sphere Query Failed."}};
    for (const tCase& c : cases)
    {
        bare.world = c.world;
        kString why;
        EXPECT_EQ(aAttackSystem::get()->createMeleeAttackComponent(handle, bare, why), nullptr);
        EXPECT_STREQ(why.c_str(), c.message);
    }
}
// Two fighters face each other 8 apart and strike every frame (victims
// cleared before each strike) until one has no health left: A deals 6 (its
// "double" multiplier on), B 3. Frame 1: B 10 -> 4, A 10 -> 7; frame 2: B
// falls and strikes no more.
TEST_F(MeleeTest, TwoFightersStrikeUntilOneFalls)
{
    kMeleeTarget& a = *target("A");
    kMeleeTarget& b = *target("B");
    body("A", kVectorF3(0.0f, 0.0f, 5.0f));
    body("B", kVectorF3(0.0f, -8.0f, 5.0f));
    struct tFighter
    {
        kMeleeTarget* self;
        aMeleeAttackComponent* melee;
        kVectorF3 position;
        float facingDegrees;
    };
    tFighter fighters[] = {{&a, &component(), kVectorF3(0.0f, 0.0f, 5.0f), 0.0f},
                           {&b, &component(2), kVectorF3(0.0f, -8.0f, 5.0f), 180.0f}};
    fighters[0].melee->setMultiplierStatus(kToken("double"), true);
    int frames = 0;
    while (a.health > 0.0f && b.health > 0.0f && frames < 10)
    {
        ++frames;
        for (tFighter& f : fighters)
        {
            if (f.self->health <= 0.0f)
                continue;
            f.melee->clearVictims();
            f.melee->startAttacking(kToken("swing"));
            bool struck = false;
            aDamageMask damageMask;
            f.melee->tick(0.1f, 1.0f, node(f.position, f.facingDegrees), f.position, kVectorF3(),
                          f.self->getID(), struck, damageMask);
            EXPECT_TRUE(struck) << f.self->getName().str() << " frame " << frames;
        }
    }
    EXPECT_EQ(frames, 2);
    EXPECT_FLOAT_EQ(b.health, -2.0f);
    EXPECT_FLOAT_EQ(a.health, 7.0f);
}
} // namespace
