// A hero of the Ruko class plays 600 frames of a small level under scripted
// pad input: its own state machine, its type's record and an actor made by
// the test writers, a floor 20 units either way, a camera behind it and a
// coin on its way. It runs along the stick, jumps (its state machine takes
// the pad's jump and records the jumping state), collects the coin, runs off
// the floor's edge and dies by falling. The jump is the actor's "jump" clip,
// whose root rises 12 units and comes back down in a second: its root
// motion lifts the hero off the floor against gravity (beyond the floor's
// 2-unit snapping reach, which the jump switches off until it is airborne)
// and the hero lands back on the floor before it reaches the edge. The run is played twice and must
// give the same hash of its frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "aHeroSystem_HeroSupport.h"
#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "game/AvatarSystem/aAvatarSystem_VisualsSupport.h"

namespace
{
// A coin that a player touching it (within 1.5 units) may take.
class tCoin : public objtest::kTestThing
{
public:
    void tick(float dt) override
    {
        kGameObject::tick(dt);
        kiGameLevel* level = getGameLevel();
        kGameObject* player = level ? level->getActualPlayerObject(0) : nullptr;
        if (!player || taken || (player->getPosition() - getPosition()).length() > 1.5f)
            return;
        auto* collector = internal_query_interface<aiPickupCollector>("aiPickupCollector", player);
        if (!collector || !collector->shouldCollectPickup(kToken("SilverCoin")))
            return;
        collector->collectPickup(kToken("SilverCoin"), 1.0f, kToken("Coin"));
        taken = true;
        getGameObjectManager()->destroyGameObject(*this);
    }
    bool taken = false;
};
class tCoinArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<tCoin>(record, err);
    }
};
} // namespace
TESSAN_DEFINE_TYPEINFO(tCoinArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tCoinArchetype, objtest::kTestThingArchetype)

namespace
{
using herotest::g_calls;

// The hero's state machine: standing until the pad's jump, then playing the
// jump clip until it has left the ground and come back to it.
const std::string HERO_STATES =
    setest::classic("Ground", "<StateTransitions><StateTransition ifEvent=\"JUMP\" transitionTo=\"Jump\"/>"
                              "</StateTransitions>") +
    setest::classic("Jump", "<OnEnterActions><Action sendMessage=\"se_recordJumpingState(bool true); "
                            "se_setHeightSynching(bool false)\"/><Action play=\"animName "
                            "jump\"/></OnEnterActions><StateTransitions>"
                            "<StateTransition ifVariable=\"airborne == true\" transitionTo=\"Air\"/>"
                            "</StateTransitions>") +
    setest::classic("Air",
                    "<OnEnterActions><Action sendMessage=\"se_setHeightSynching(bool true)\"/>"
                    "</OnEnterActions><StateTransitions><StateTransition ifVariable=\"airborne == false\" "
                    "transitionTo=\"Landed\"/></StateTransitions>") +
    setest::classic("Landed", "<OnEnterActions><Action sendMessage=\"se_recordJumpingState(bool false); "
                              "se_setHeightSynching(bool true)\"/>"
                              "<Action play=\"animName idle\"/></OnEnterActions>");

// The hero's actor: the visuals tests' one with a one-second jump whose root
// bone rises 12 units at its middle and is back down at its end.
const char* const JUMPER_ACTOR =
    R"(<ActorTemplate><Radius Value="3"/><MaxRing Value="2"/><Model File="A.TMF"/><Mesh File="A.NIF"/>
<Animations><Animation Name="idle" File="IDLE.TAF"/><Animation Name="walk" File="W.TAF"/>
<Animation Name="run" File="R.TAF"/><Animation Name="jump" File="J.TAF"/></Animations></ActorTemplate>)";

std::vector<std::uint8_t> jumpClip()
{
    animformat::BoneTrack rise;
    rise.positionTimes = {0, 32767, 65535};
    rise.positions[0] = {0, 0, 0};
    rise.positions[1] = {0, 0, 0};
    rise.positions[2] = {0, 12, 0};
    animformat::Clip c = animtest::positionClip({0, 255, 255}, {rise});
    c.duration = 1.0f;
    return animtest::clipFile(c);
}

struct tOutcome
{
    std::uint64_t hash = 1469598103934665603ull;
    int deathFrame = -1;
    int coinFrame = -1;
    int jumpFrame = -1;
    int landFrame = -1;
    float groundZ = 0.0f;
    float peakZ = 0.0f;
    float landZ = 0.0f;
    bool fellToDeath = false;
    float maxX = 0.0f;
};

class HeroLevel : public herotest::HeroFixture
{
protected:
    void SetUp() override
    {
        HeroFixture::SetUp();
        tCoinArchetype::registerCreate();
        using avvistest::clip;
        const std::vector<char> mesh = dstest::Nif({});
        assetdisc::unmount();
        ASSERT_TRUE(assetdisc::mount(disctest::archive({
            disctest::file("JUMPER.XML", assettest_text(JUMPER_ACTOR)),
            disctest::file("SHADOW.XML", assettest_text(R"(<ActorTemplate><Model File="A.TMF"/><Animations>
<Animation Name="Default" File="IDLE.TAF"/></Animations></ActorTemplate>)")),
            disctest::file("A.TMF", animformat::model(animtest::armModel())),
            disctest::file("A.NIF", avvistest::Bytes(mesh.begin(), mesh.end())),
            disctest::file("IDLE.TAF", clip(1.0f, false)),
            disctest::file("W.TAF", clip(2.0f, true)),
            disctest::file("R.TAF", clip(2.0f, true)),
            disctest::file("J.TAF", jumpClip()),
        })));
        // The hero's own file beside the avatar tests' one.
        const std::string variables =
            "<Variable name=\"frozen\" type=\"bool\"/><Variable name=\"airborne\" "
            "type=\"bool\" internalPermissions=\"read\"/><Variable name=\"healthRatio\" type=\"float\"/>";
        loadStateFiles({{"SE\\HERO.XML", setest::seFile(variables, HERO_STATES, "Ground")}});

        kCameraParams params;
        params.m_position = kVectorF3(0.0f, -10.0f, 3.0f);
        params.m_direction = kVectorF3(0.0f, 1.0f, 0.0f);
        params.m_right = kVectorF3(1.0f, 0.0f, 0.0f);
        params.m_up = kVectorF3(0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(camera.initialise(kToken("view"), params));
    }

    std::map<std::string, std::string> others() const override
    {
        std::map<std::string, std::string> all = HeroFixture::others();
        all["Coin"] = objtest::ddfText("tCoin");
        return all;
    }

    // The floor: a slab whose top is z = 0 from -20 to 20 in x and y.
    void addFloor()
    {
        kCollisionElement* element = bodyCollision->loadCollisionBox(
            kVectorF3(20.0f, 20.0f, 1.0f), kObjectMask::getMaskFromToken(kToken("Floor")), 0);
        ASSERT_NE(element, nullptr);
        auto* floor = static_cast<kCollisionInstance*>(element->createInstance(
            kTransform(kVectorF3(0.0f, 0.0f, -1.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))));
        floor->submitActivationTransaction();
        for (int i = 0; i < 4; ++i)
            world->flushSceneDatabase();
    }

    tOutcome play()
    {
        tOutcome out;
        heroLevel.world = world;
        heroLevel.manager = &manager;
        heroLevel.camera = &camera;
        addFloor();
        // The level's bodies fall with its gravity and stand on its floors.
        heroLevel.dynamics.initialise(*world);
        heroLevel.dynamics.setFloorMask(kObjectMask::getMaskFromToken(kToken("Floor")));
        std::map<std::string, std::string> ddfs = others();
        ddfs["Hero"] =
            herotest::heroDDF({{"stateMachineName", "string stateMachineName = \"SE\\\\HERO.XML\";"},
                               {"meleeWeaponStateEngineFileName",
                                "string meleeWeaponStateEngineFileName = \"SE\\\\HERO.XML\";"},
                               {"applyGravity", "bool applyGravity = true;"},
                               {"actorFileName", "string actorFileName = \"JUMPER.XML\";"}},
                              "aRuko");
        std::vector<std::pair<std::string, std::string>> list(ddfs.begin(), ddfs.end());
        setDDFs(list);
        addRecord("Hero", "Hero", 1, kVectorF3(0.0f, 0.0f, 0.5f));
        addRecord("Coin", "Coin", 2, kVectorF3(6.0f, 0.0f, 0.5f));
        handedOver = true;
        kString err;
        EXPECT_EQ(manager.initialise(records, heroLevel, err), K_RESULT_SUCCEEDED) << err.c_str();
        hero = static_cast<aHeroBase*>(manager.getGameObject(kToken("Hero")));
        if (!hero)
            return out;
        hero->assignController(&pad);
        // Its actor is in the world, so its clips play and move it.
        EXPECT_TRUE(hero->getVisuals().getActor() && activate(*hero->getVisuals().getActor()));

        const float dt = 1.0f / 60.0f;
        pad.values["PLAYER_MOVEMENT_HORIZONTAL_AXIS"] = 1.0f;
        for (int frame = 0; frame < 600; ++frame)
        {
            if (frame == 1)
                hero->processMessage(kToken("se_useControllerDrive"), objtest::args(true));
            if (frame == 30)
            {
                pad.triggered.insert("JUMP");
                pad.active.insert("JUMP");
            }
            if (frame == 31)
            {
                pad.triggered.clear();
                pad.active.clear();
            }
            // The level's step: gravity, positions, then the objects.
            if (kDynamicsBody* body = hero->getBody())
            {
                kVectorF3 impulse;
                if (body->applyGravity(dt, impulse))
                    hero->addImpulse(impulse);
            }
            manager.updatePositions();
            world->flushSceneDatabase();
            ktArray<kVectorF3> focus;
            focus.add(hero->getPosition());
            const bool wasDead = hero->isDead();
            manager.update(dt, focus, world);
            // The world's frame plays the clips whose root motion the
            // next frame's movement takes.
            step(dt);

            const kVectorF3 at = hero->getPosition();
            if (frame == 29)
                out.groundZ = at.z;
            if (out.jumpFrame < 0 && hero->isJumping())
                out.jumpFrame = frame;
            if (out.jumpFrame >= 0 && out.landFrame < 0)
            {
                out.peakZ = at.z > out.peakZ ? at.z : out.peakZ;
                if (!hero->isJumping())
                {
                    out.landFrame = frame;
                    out.landZ = at.z;
                }
            }
            if (out.coinFrame < 0 && !manager.getGameObject(kToken("Coin")))
                out.coinFrame = frame;
            if (!wasDead && hero->isDead())
                out.deathFrame = frame;
            const kVectorF3 p = hero->getPosition();
            out.maxX = p.x > out.maxX ? p.x : out.maxX;
            // Positions to a thousandth: the world's clock runs on between
            // the two plays, so the jump clip is sampled at times rounded
            // differently and its root motion differs in the last bits.
            const auto milli = [](float v) { return std::round(v * 1000.0f); };
            const float values[] = {milli(p.x),
                                    milli(p.y),
                                    milli(p.z),
                                    hero->getLife().getHealth(),
                                    hero->isDead() ? 1.0f : 0.0f,
                                    static_cast<float>(g_calls.size())};
            for (float v : values)
            {
                std::uint32_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                out.hash = (out.hash ^ bits) * 1099511628211ull;
            }
        }
        for (const std::string& c : g_calls)
            if (c == "gameplay event_avatarDeath -1 1")
                out.fellToDeath = true;
        return out;
    }

    kCamera camera;
};

TEST_F(HeroLevel, RunsJumpsTakesACoinAndFallsToItsDeathTheSameWayTwice)
{
    const tOutcome first = play();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(first.jumpFrame, 30);
    // The clip lifts it past the floor's 2-unit snapping reach and it comes
    // back to its hover height on the floor.
    EXPECT_GT(first.peakZ, first.groundZ + 2.0f);
    EXPECT_GT(first.landFrame, first.jumpFrame);
    EXPECT_FLOAT_EQ(first.groundZ, 0.5f);
    EXPECT_FLOAT_EQ(first.landZ, first.groundZ);
    EXPECT_GT(first.coinFrame, 30);
    EXPECT_GT(first.maxX, 20.0f) << "runs off the floor";
    EXPECT_GT(first.deathFrame, first.coinFrame);
    EXPECT_TRUE(first.fellToDeath);
    EXPECT_TRUE(hero->isDead());
    const std::vector<std::string> bank = callsStarting("level message_bankTransaction");
    EXPECT_EQ(bank, (std::vector<std::string>{"level message_bankTransaction 0 1"}));

    fresh();
    g_calls.clear();
    const tOutcome second = play();
    EXPECT_EQ(second.hash, first.hash);
    EXPECT_EQ(second.deathFrame, first.deathFrame);
    EXPECT_EQ(second.coinFrame, first.coinFrame);
    EXPECT_EQ(second.landFrame, first.landFrame);
}
} // namespace
