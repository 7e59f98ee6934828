// The avatar's frame and callbacks: crushing, pushing between avatars,
// collision events and riding, the ground-contact debounce, attacks and the
// deferred shot, the health feed; then the message table.
#include <cmath>

#include "aAvatarSystem_AvatarSupport.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"

namespace
{
using namespace avatartest;

// A placed object that collides: a wall or a moving platform.
class tSolid : public objtest::kTestThing, public kABCCollisionListener
{
public:
    // Gives the offset of the listener base within the object for the one interface name this
    // class offers, and -1 for any other name. listenerOf asks for the interface under the same
    // string, so the two spellings must stay equal.
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == "kABCCollisionListener" ? interfaceOffset<kABCCollisionListener>(this)
                                                            : -1;
    }
    // Left empty because the tests call the hero's own onCollide by hand; nothing is checked on
    // the solid's side.
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                   const kContactData&) override
    {
    }
};
class tSolidArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<tSolid>(record, err);
    }
};
} // namespace
// The unnamed namespace is closed around these two macros so that they expand at global scope,
// where the class inside it can still be named.
TESSAN_DEFINE_TYPEINFO(tSolidArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tSolidArchetype, objtest::kTestThingArchetype)

namespace
{
class AvatarFrame : public AvatarFixture
{
protected:
    // The base set-up has to run first: it creates the collision component that is copied here.
    // The solid's factory is registered before a test starts its level, since starting the level
    // makes the placed solids.
    void SetUp() override
    {
        AvatarFixture::SetUp();
        tSolidArchetype::registerCreate();
        collision = bodyCollision;
    }
    // Hero (weight 10), Twin (10), Heavy (20), Light (5), two moving solids
    // and a wall; the hero lists wall and moving-solid contacts.
    void makeLevel()
    {
        // The plain type keeps the default weight of 10, so the hero meets an equal, a double and
        // a half weight. Both solids share one class and differ in the object type given last,
        // which is what tells a wall from a moving solid in a contact.
        setDDFs(
            {{"Avatar",
              avatarDDF({{"notifiesStateEngineOnCollisionMask",
                          "string[] notifiesStateEngineOnCollisionMask = {\"Wall\", \"MovingSolid\"};"}})},
             {"Heavy", avatarDDF({{"weight", "int weight = 20;"}})},
             {"Light", avatarDDF({{"weight", "int weight = 5;"}})},
             {"Platform", objtest::ddfText("tSolid", "", "", "\"MovingSolid\"")},
             {"Wall", objtest::ddfText("tSolid", "", "", "\"Wall\"")}});
        // The last argument is the object's id. Tests that read the gameplay log rely on these
        // numbers: the hero appears there as 1 and Twin as 2.
        addRecord("Avatar", "Hero", 1);
        addRecord("Avatar", "Twin", 2);
        addRecord("Heavy", "Heavy", 3);
        addRecord("Light", "Light", 4);
        addRecord("Platform", "Platform", 5);
        addRecord("Platform", "Crusher", 6);
        addRecord("Wall", "Wall", 7);
        ASSERT_EQ(start(), K_RESULT_SUCCEEDED) << initialiseError;
        hero = avatar("Hero");
        ASSERT_NE(hero, nullptr);
    }
    // The hero's own hurt sphere (radius 1, scale 1) and one for the other side.
    kCollisionInstance& sphere(float radius)
    {
        kCollisionSphere* element = collision->loadCollisionSphere(radius, 0, 0);
        return *static_cast<kCollisionInstance*>(element->createInstance(kTransform()));
    }
    // Gives the contact's other party as the hero would receive it. The name is the placed
    // record's name, not its type, so "Platform" and "Crusher" are two different objects of one
    // type.
    kABCCollisionListener* listenerOf(const char* name)
    {
        kGameObject* object = manager.getGameObject(kToken(name));
        return internal_query_interface<kABCCollisionListener>("kABCCollisionListener", object);
    }
    // Hands the hero a contact directly, without moving anything into place, so normal and depth
    // are exactly what the test asks for. The normal points the way the hero gets pushed: (1, 0,
    // 0) moves it towards positive x. Both spheres have radius 1, so a depth of 2 is a full
    // diameter.
    void collide(const char* other, kVectorF3 normal, float depth)
    {
        kContactData contact;
        contact.normal = normal;
        contact.depth = depth;
        hero->onCollide(sphere(1.0f), sphere(1.0f), listenerOf(other), contact);
    }

    kCollisionComponent* collision = nullptr;
};

// The count runs over consecutive frames. Four crushed frames bring it to 4, a free frame drops it
// to 0, and the next five start again from nothing, so the fifth of them kills.
TEST_F(AvatarFrame, FourCrushedFramesAndAFreeOneNeverKillButFiveDo)
{
    makeLevel();
    hero->onActivate();
    for (int i = 0; i < 4; ++i)
    {
        hero->setCrushedThisFrame();
        hero->tick(1.0f / 60.0f);
    }
    EXPECT_EQ(hero->getCrushFrameCount(), 4);
    // The flag is not set before this tick. The count falling to 0 shows that a crush mark lasts
    // for one frame and that a single free frame clears the whole run.
    hero->tick(1.0f / 60.0f);
    EXPECT_EQ(hero->getCrushFrameCount(), 0);
    EXPECT_FALSE(hero->isDead());
    // Empties the log, so that the comparison at the end sees just what the five fatal frames
    // recorded.
    takeCalls();
    for (int i = 0; i < 5; ++i)
    {
        // Checked before each tick, the last time with four crushed frames behind the hero, so the
        // death must come from the fifth tick and no earlier.
        EXPECT_FALSE(hero->isDead()) << i;
        hero->setCrushedThisFrame();
        hero->tick(1.0f / 60.0f);
    }
    EXPECT_TRUE(hero->isDead());
    // The death is recorded once, with -1 in the place of the killer's id and the hero's id 1
    // after it.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"gameplay event_avatarDeath -1 1"}));
}

TEST_F(AvatarFrame, ADeepMovingSolidContactCrushes)
{
    makeLevel();
    collide("Crusher", kVectorF3(1, 0, 0), 1.9f);
    // A step of zero seconds is enough, because crushing is counted in frames and not in time.
    hero->tick(0.0f);
    EXPECT_EQ(hero->getCrushFrameCount(), 0) << "shallower than the diameter";
    collide("Crusher", kVectorF3(1, 0, 0), 2.0f);
    hero->tick(0.0f);
    EXPECT_EQ(hero->getCrushFrameCount(), 1);
    collide("Wall", kVectorF3(1, 0, 0), 5.0f);
    hero->tick(0.0f);
    EXPECT_EQ(hero->getCrushFrameCount(), 0) << "only moving solids crush";
}

// Against an equal weight the hero takes half the depth, 0.5 * 0.8 = 0.4; against the heavier one
// all 0.8; against the lighter one nothing. The z part of the normal (1, 0, 1) is dropped without
// shortening the push along x, so Heavy still moves the hero by the full 0.8. A purely vertical
// normal leaves nothing to push along.
TEST_F(AvatarFrame, PushesGoByWeightAndStayHorizontal)
{
    struct Case
    {
        const char* other;
        kVectorF3 normal;
        float moved; // along x
        bool contact;
    };
    for (const Case& c :
         {Case{"Twin", kVectorF3(1, 0, 1), 0.5f * 0.8f, true}, Case{"Heavy", kVectorF3(1, 0, 1), 0.8f, true},
          Case{"Light", kVectorF3(1, 0, 1), 0.0f, true}, Case{"Twin", kVectorF3(0, 0, 1), 0.0f, true}})
    {
        SCOPED_TRACE(c.other);
        // Each case needs a level of its own, since the hero's position and its list of avatar
        // contacts would carry over. The call must come before makeLevel, which adds its records
        // to the new record manager.
        fresh();
        makeLevel();
        const kVectorF3 before = hero->getPosition();
        collide(c.other, c.normal, 0.8f);
        EXPECT_NEAR(hero->getPosition().x - before.x, c.moved, 1e-6f);
        EXPECT_EQ(hero->getPosition().z, before.z) << "never vertical";
        // The contact is listed in all four cases, even where the hero does not move, so the list
        // cannot be read as a list of pushes.
        EXPECT_EQ(hero->getMovement().getAvatarCollisions().getCount(), c.contact ? 1 : 0);
    }
}

// Takes each side in turn. With Twin dead the living hero is neither moved nor given a contact
// entry. Then the hero dies and meets the living Heavy, which would otherwise push it by the full
// 0.8.
TEST_F(AvatarFrame, TheDeadNeitherPushNorArePushed)
{
    makeLevel();
    avatar("Twin")->sufferDeath(0);
    collide("Twin", kVectorF3(1, 0, 0), 0.8f);
    EXPECT_EQ(hero->getPosition().x, 0.0f);
    EXPECT_EQ(hero->getMovement().getAvatarCollisions().getCount(), 0);
    hero->sufferDeath(0);
    collide("Heavy", kVectorF3(1, 0, 0), 0.8f);
    EXPECT_EQ(hero->getPosition().x, 0.0f);
}

// The event name is COLLIDED_WITH_ and the object type in capitals. Platform and Crusher share the
// type MovingSolid, so the silent contact with one and the event from the other show that the
// exception is for the object being ridden and not for its type.
TEST_F(AvatarFrame, CollisionEventsSkipTheCarryingPlatform)
{
    makeLevel();
    collide("Wall", kVectorF3(1, 0, 0), 0.1f);
    EXPECT_EQ(eventCount(*hero, "COLLIDED_WITH_WALL"), 1);
    hero->onGroundObjectChange(listenerOf("Platform"));
    EXPECT_EQ(hero->getAttachee(), manager.getGameObject(kToken("Platform"))) << "rides what it stands on";
    collide("Platform", kVectorF3(0, 0, 1), 0.1f);
    EXPECT_EQ(eventCount(*hero, "COLLIDED_WITH_MOVINGSOLID"), 0);
    collide("Crusher", kVectorF3(1, 0, 0), 0.1f);
    EXPECT_EQ(eventCount(*hero, "COLLIDED_WITH_MOVINGSOLID"), 1);
    // A null ground object ends the ride.
    hero->onGroundObjectChange(nullptr);
    EXPECT_EQ(hero->getAttachee(), nullptr);
}

// With frames of 0.25 s the contact becomes official once the summed time reaches the threshold,
// equality included: 0.5 needs two frames and 1.0 needs four. These values are exact in binary, so
// the sums carry no rounding. A threshold of 0.0 still needs one tick.
TEST_F(AvatarFrame, TheGroundDebounceWaitsForItsThreshold)
{
    struct Case
    {
        const char* threshold;
        int frames; // of 0.25 s until the hero counts as grounded
    };
    for (const Case& c : {Case{"0.0", 1}, Case{"0.5", 2}, Case{"1.0", 4}})
    {
        SCOPED_TRACE(c.threshold);
        fresh();
        setDDFs({{"Avatar", avatarDDF({{"switchToGroundedChangeTimeThreshold",
                                        std::string("float switchToGroundedChangeTimeThreshold = ") +
                                            c.threshold + ";"}})}});
        addRecord("Avatar", "Hero", 1);
        ASSERT_EQ(start(), K_RESULT_SUCCEEDED) << initialiseError;
        hero = avatar("Hero");
        ASSERT_FALSE(hero->hasOfficialGroundContact());
        // Puts the body on the ground without making the contact official; that change is left to
        // the ticks that follow.
        hero->getBody()->setBodyGroundData(kVectorF3(0, 0, 1), true, 0.0f, nullptr);
        // Runs one tick fewer than the case needs. For the 0.0 case that is none at all, so the
        // checks below then read the state the hero was created with.
        for (int i = 1; i < c.frames; ++i)
            hero->tick(0.25f);
        EXPECT_FALSE(hero->hasOfficialGroundContact());
        EXPECT_TRUE(variable<bool>(*hero, "airborne"));
        hero->tick(0.25f);
        EXPECT_TRUE(hero->hasOfficialGroundContact());
        EXPECT_FALSE(variable<bool>(*hero, "airborne"));
    }
}

// Starting the attack reaches the melee component, but the frame does not step it while there is
// no damage node to strike from. The attack stays on, with no ticks and no sound.
TEST_F(AvatarFrame, AnAttackWithoutADamageNodeIsNotStepped)
{
    makeLevel();
    // The recorders must be in place before the message is sent, or the attack would start on the
    // component they replace.
    tRecordingMelee& melee = hero->recordMelee();
    hero->recordAudio();
    hero->onActivate();
    EXPECT_TRUE(send("se_startMeleeAttacking", objtest::args(kToken("swing"))));
    EXPECT_TRUE(melee.isAttacking());
    // Drops the "attack swing" entry that the recorder logged on starting, so that an empty log
    // afterwards speaks for the frame alone.
    takeCalls();
    hero->tick(1.0f / 60.0f);
    EXPECT_EQ(melee.ticks, 0);
    EXPECT_TRUE(takeCalls().empty()) << "no attack cue";
}

// The message sets a request and does not count up, so two in one frame give one shot. The tick
// that fires clears the request, and the next tick fires nothing.
TEST_F(AvatarFrame, ShootTwiceInAFrameShootsOnce)
{
    makeLevel();
    hero->onActivate();
    EXPECT_TRUE(send("se_shoot"));
    EXPECT_TRUE(send("se_shoot"));
    EXPECT_EQ(hero->rangedAttacks, 0) << "deferred to the attack step";
    hero->tick(1.0f / 60.0f);
    EXPECT_EQ(hero->rangedAttacks, 1);
    EXPECT_FALSE(hero->isShootRequested());
    hero->tick(1.0f / 60.0f);
    EXPECT_EQ(hero->rangedAttacks, 1);
}

TEST_F(AvatarFrame, TheFeedPassesTheHealthRatio)
{
    makeLevel();
    hero->onActivate();
    hit(25.0f);
    // The ratio reaches the state engine's variable in the frame, so it is read after a tick: (100
    // - 25) / 100 = 0.75.
    hero->tick(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(variable<float>(*hero, "healthRatio"), 0.75f);
}

// The hero faces (0, -1, 0) when its carrier makes a quarter turn. Turning by 90 degrees about z
// takes (x, y) to (-y, x), so the facing must come out as (1, 0, 0).
TEST_F(AvatarFrame, TheFacingTurnsWithTheCarrier)
{
    makeLevel();
    hero->getMovement().turnToFace(kVectorF3(0, -1, 0), true);
    // Sine and cosine of 45 degrees, half the turn, as a quaternion wants them.
    const float h = std::sqrt(0.5f);
    kTransform before, after;
    after.rotation = kQuatF4(0, 0, h, h); // a quarter turn about z
    hero->onAttachmentMovement(before, after);
    const kVectorF3 faced = hero->getMovement().getFaceRotation().rotate(kVectorF3(0, -1, 0));
    EXPECT_NEAR(faced.x, 1.0f, 1e-5f);
    EXPECT_NEAR(faced.y, 0.0f, 1e-5f);
}

TEST_F(AvatarFrame, WithoutAnActiveActorTheBodyPartsTakeTheAvatarsPlace)
{
    makeLevel();
    // The test depends on this: it covers the case where no active actor is there to place the
    // parts.
    ASSERT_FALSE(hero->getVisuals().getActor()->isActive());
    const kTransform placed(kVectorF3(3, 4, 5), 1.0f, kQuatF4(0, 0, 0, 1));
    hero->onFinalizeTransform(placed);
    // The part's sphere moves when the world applies its requests.
    world->flushSceneDatabase();
    kTransform part;
    ASSERT_TRUE(hero->getBodyComponent()->getBodyPartTransform(0, part));
    EXPECT_EQ(part, placed);
}

// ---------------------------------------------------------------- messages

TEST_F(AvatarFrame, ActivationRegistersTheWholeTable)
{
    // The same call is made for each name before and after activation, so the change from false to
    // true can come from nothing but the registration.
    makeLevel();
    const char* names[] = {"message_hit",
                           "message_instantKill",
                           "message_teleport",
                           "message_respawn",
                           "message_broadcast",
                           "message_slideBack",
                           "dealDamage",
                           "instantKill",
                           "followPatrolPath",
                           "playAnimation",
                           "se_shoot",
                           "se_spawnEffect",
                           "se_shakeCamera",
                           "se_setKnockbackDirection",
                           "se_resetPreKnockbackDirection",
                           "se_attachAttachment",
                           "se_detachAttachment",
                           "se_revive",
                           "se_bodyPartIgnoresAttacks",
                           "se_setFrozen",
                           "se_resetFrozenTimer",
                           "se_clearDamageEffects",
                           "se_setHeightSynching",
                           "se_startInvincibility",
                           "se_startTimedInvincibility",
                           "se_extendTimedInvincibility",
                           "se_stopInvincibility",
                           "se_startMeleeAttacking",
                           "se_stopMeleeAttacking",
                           "se_clearMeleeAttackVictims",
                           "se_useAnimationDrive",
                           "se_setAnimationDrivenMovementScaling",
                           "se_allowTurning",
                           "se_moveInControllerDirection",
                           "se_setTurnRateScaling",
                           "se_playBlendedAnimations",
                           "se_stopBlendedAnimations",
                           "se_receivesControllerCommands",
                           "se_setGravity",
                           "controller_setForce",
                           "controller_setAffectByForce",
                           "controller_playBlendedAnimations",
                           "bc_defaultHit",
                           "death_defaultHandler",
                           "debug_enableInvincibility",
                           "debug_disableInvincibility",
                           "debug_commitSuicide"};
    // Ties the list to the avatar's own count, so a message added to the table stops this from
    // compiling until its name is added here too.
    static_assert(sizeof(names) / sizeof(names[0]) == aAvatar::MESSAGE_COUNT);
    for (const char* name : names)
        EXPECT_FALSE(
            send(name, objtest::args(std::int32_t{0}, std::int32_t{0}, std::int32_t{0}, std::int32_t{0})))
            << name;
    hero->onActivate();
    // Registered names answer true even when the arguments do not match.
    for (const char* name : names)
        EXPECT_TRUE(
            send(name, objtest::args(std::int32_t{0}, std::int32_t{0}, std::int32_t{0}, std::int32_t{0})))
            << name;
    EXPECT_FALSE(send("message_unknown"));
}

// message_hit wants id, damage mask, direction, damage as a float and a token. Too few arguments
// or a wrong kind leave the health alone, without conversion from a whole number; surplus ones are
// dropped, so the 10.0f counts and the 99.0f does not: 100 - 10 = 90.
TEST_F(AvatarFrame, MessagesRunOnlyOnExactArgumentKinds)
{
    makeLevel();
    hero->onActivate();
    const std::int32_t blunt = mask("Blunt");
    send("message_hit", objtest::args(std::int32_t{7}, blunt, kVectorF3(1, 0, 0), 10.0f));
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 100.0f) << "four arguments: not delivered";
    send("message_hit", objtest::args(std::int32_t{7}, blunt, kVectorF3(1, 0, 0), 10.0f, kToken(), 99.0f));
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 90.0f) << "a sixth argument is ignored";
    send("message_hit",
         objtest::args(std::int32_t{7}, blunt, kVectorF3(1, 0, 0), std::int32_t{10}, kToken()));
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 90.0f) << "a long is no float";
}

// The event carries the attacker's id and then the hero's. A null object gives -1 and Twin gives
// 2. The two hits leave the hero at 80, so the death that follows is the work of instantKill,
// which strikes the avatar receiving it and not the object passed.
TEST_F(AvatarFrame, DealDamageFromNobodyComesFromIdMinusOne)
{
    makeLevel();
    hero->onActivate();
    takeCalls();
    send("dealDamage", objtest::args(static_cast<kGameObject*>(nullptr), 10.0f, mask("Blunt"),
                                     kVectorF3(1, 0, 0), kToken()));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"gameplay event_avatarDamaged -1 1"}));
    send("dealDamage", objtest::args(manager.getGameObject(kToken("Twin")), 10.0f, mask("Blunt"),
                                     kVectorF3(1, 0, 0), kToken()));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"gameplay event_avatarDamaged 2 1"}));
    // "instantKill" ignores its object.
    send("instantKill", objtest::args(manager.getGameObject(kToken("Twin")), mask("Blunt")));
    EXPECT_TRUE(hero->isDead());
    EXPECT_FALSE(avatar("Twin")->isDead());
}

TEST_F(AvatarFrame, PartAndStateMessagesReachTheirParts)
{
    makeLevel();
    hero->onActivate();
    // An unknown part name changes nothing; the real name then switches part 0.
    send("se_bodyPartIgnoresAttacks", objtest::args(kToken("NOSUCHPART"), true));
    EXPECT_FALSE(hero->getBodyComponent()->getBodyPartIgnoresAttacks(0));
    send("se_bodyPartIgnoresAttacks", objtest::args(kToken("BODY"), true));
    EXPECT_TRUE(hero->getBodyComponent()->getBodyPartIgnoresAttacks(0));
    // Both starts use the key "Shield", so the untimed one replaces the 2 seconds with no limit in
    // a single entry. That is why one stop is enough to end the invincibility.
    send("se_startTimedInvincibility", objtest::args(kToken("Shield"), 2.0f));
    send("se_startInvincibility", objtest::args(kToken("Shield")));
    EXPECT_EQ(hero->getLife().getInvincibilityTimers().find(kToken("Shield"))->data(),
              aLifeComponent::NO_TIME_LIMIT);
    send("se_stopInvincibility", objtest::args(kToken("Shield")));
    EXPECT_FALSE(hero->getLife().isInvincible());
    // The type's data turns gravity off, so true is a real change here.
    send("se_setGravity", objtest::args(true));
    EXPECT_TRUE(hero->getBody()->m_gravityEnabled);
    send("se_allowTurning", objtest::args(false));
    EXPECT_FALSE(hero->getMovement().isTurningAllowed());
    send("se_receivesControllerCommands", objtest::args(false));
    EXPECT_FALSE(hero->getControlManager().controlAllowed);
    send("se_setHeightSynching", objtest::args(false));
    // Height synching reaches the body in the frame, unlike the gravity switch above, so a tick is
    // needed before the check.
    hero->tick(0.0f);
    EXPECT_FALSE(hero->getBody()->m_groundSnapping);
    // Passed on to the level, so it is looked for as the last entry of the level's log and not on
    // the hero.
    send("se_shakeCamera", objtest::args(1.0f, 2.0f));
    EXPECT_EQ(objtest::g_log.back(), "level message_shakeCamera");
    send("debug_enableInvincibility");
    EXPECT_TRUE(hero->getLife().isInvincible());
    send("debug_disableInvincibility");
    EXPECT_FALSE(hero->getLife().isInvincible());
}
} // namespace
