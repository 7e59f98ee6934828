// The avatar and its archetype: creation and its failure texts, the
// archetype's items, activation, resets, respawn facing, projectiles,
// damage and death, the frame's steps and the message table.
#include <cmath>
#include <functional>

#include "support/kTestSupport_ArchetypeError.h"
#include "aAvatarSystem_AvatarSupport.h"
#include "engine/MemorySystem/kMemorySystem_StarvableHeap.h"
#include "engine/StandardLibrary/kStandardLibrary_TestHeap.h"
#include "game/AvatarSystem/aAvatarSystem_ScriptedAvatarController.h"
#include "game/InterfaceSystem/aInterfaceSystem_SpawnedChild.h"
#include "support/kTestSupport_Maths.h"

namespace
{
using namespace avatartest;

// Shared base of the tests below. They drive the object through hero, which is set by make(), by
// makeWithEar(), or by looking up the avatar called "Hero" after start().
class Avatar : public AvatarFixture
{
protected:
    // The avatar "Hero", active, and the thing "Ear" that listens to it.
    void makeWithEar()
    {
        // Both definitions are set before the records that name them, and the records are added
        // before start(), which creates the objects.
        setDDFs({{"Avatar", avatarDDF()}, {"Thing", objtest::ddfText("kTestThing")}});
        addRecord("Avatar", "Hero", 1);
        addRecord("Thing", "Ear", 2);
        // A fatal failure here only returns from this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test itself before it uses an unset hero.
        ASSERT_EQ(start(), K_RESULT_SUCCEEDED) << initialiseError;
        hero = avatar("Hero");
        // Activation registers the avatar's messages, so a test that uses this helper can send to
        // hero at once.
        hero->onActivate();
    }
};

// ------------------------------------------------------------------ creation

TEST_F(Avatar, CreationBuildsEveryPartAndResets)
{
    make();
    EXPECT_NE(hero->getBodyComponent(), nullptr);
    EXPECT_NE(hero->getMeleeAttack(), nullptr);
    EXPECT_NE(hero->getStateEngine(), nullptr);
    EXPECT_NE(hero->getAudio(), nullptr);
    EXPECT_NE(hero->getScriptedController(), nullptr);
    EXPECT_NE(hero->getNormalController(), nullptr);
    // The control manager must hold the very controller that the avatar created, not a second one.
    EXPECT_EQ(hero->getControlManager().getScriptedController(), hero->getScriptedController());
    // The avatar's own id is on the immune list of its attack from creation, so its swing cannot
    // hurt itself.
    EXPECT_TRUE(hero->getMeleeAttack()->isImmune(hero->getID()));
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 100.0f);
    // The body's sphere: the primary part's radius and the type's offset and
    // hover height; gravity waits for the first activation.
    kDynamicsBody& body = *hero->getBody();
    EXPECT_FLOAT_EQ(body.m_sphereRadius, BODY_RADIUS);
    // Offset 0.25 and height 0.5 are the unscaled values; with HACKscaling at 2.0 the archetype
    // test below gets 0.5 and 1.0 from the same definition.
    EXPECT_FLOAT_EQ(body.m_sphereOffset, 0.25f);
    EXPECT_FLOAT_EQ(body.m_groundHeight, 0.5f);
    EXPECT_EQ(body.m_sweepIterations, 3);
    EXPECT_FALSE(body.m_gravityEnabled);
    EXPECT_TRUE(variable<bool>(*hero, "airborne"));
}

TEST_F(Avatar, AMissingLinkedToPropFailsCreation)
{
    // Replacing an item's line with an empty text drops the item from the definition. Unlike the
    // items in EveryArchetypeItemIsRequired, this one is missed when an instance is made, so the
    // error arrives through creationError and not through the archetype loader.
    setDDFs({{"Avatar", avatarDDF({{"linkedToProp", ""}})}});
    EXPECT_EQ(instantiate(), nullptr);
    EXPECT_STREQ(creationError.c_str(), "Could not get item: linkedToProp");
}

// A test avatar whose heap refuses every request from the moment its own
// controller has been made: the scripted controller cannot be allocated.
class tStarvedAvatar : public aTestAvatar
{
public:
    // The base call runs first, with memory still available, so the avatar's own controller exists
    // before the heap closes. The base's result is returned unchanged: the failure must come from
    // the next allocation, not from this step.
    bool createController(const kGameObjectRecord& record, kString& error) override
    {
        const bool made = aTestAvatar::createController(record, error);
        if (starve)
            starve->setBudget(0);
        return made;
    }
    // Not owned. While it is null the class behaves like aTestAvatar; the test sets it between
    // construction and initialise().
    tTestHeap* starve = nullptr;
};

// Each failing step of creation leaves its text and no object. (The control
// manager's set-up never fails, so that step cannot be brought about here.)
TEST_F(Avatar, EachFailedCreationStepGivesItsText)
{
    enum Cause
    {
        NO_BODY_SYSTEM,
        NO_STATE_SYSTEM,
        NO_AUDIO_SYSTEM,
        PLAIN_AVATAR,
        NO_MEMORY_AFTER_THE_CONTROLLER,
        NO_MEMORY_FOR_THE_ACTOR,
    };
    // The text serves both as the expected error and as the trace label of the row.
    const struct
    {
        Cause cause;
        const char* text;
    } cases[] = {
        {NO_BODY_SYSTEM, "Body component creation failed"},
        {NO_STATE_SYSTEM, "State engine creation failed"},
        {NO_AUDIO_SYSTEM, "Audio component creation failed"},
        {PLAIN_AVATAR, "A class deriving from aAvatar has not created its own controller. Please override "
                       "createController() in this new class to create a specific controller for it."},
        {NO_MEMORY_AFTER_THE_CONTROLLER,
         "Unable to allocate enough memory for a new scripted avatar controller for avatar Hero"},
        {NO_MEMORY_FOR_THE_ACTOR, "Visuals component failed to initialise"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        fresh();
        // The plain row names aAvatar itself as the class, so no override of createController() is
        // there to supply a controller.
        setDDFs({{"Avatar", c.cause == PLAIN_AVATAR ? avatarDDF({}, "aAvatar") : avatarDDF()}});
        // The record is added only after this call, so start() does not create the avatar. The row
        // creates it by hand further down, once its cause of failure is in place.
        start();
        // The actor's world: for the starved actor, a copy of the test world
        // whose animation component (and so the actor element it makes, and
        // the instances that element makes) lives in a heap of its own.
        tStarvableHeap actorHeap;
        // Stays null except in the starved actor row, and so also selects the branch that checks
        // that row.
        kWorld* actorWorld = nullptr;
        if (c.cause == NO_MEMORY_FOR_THE_ACTOR)
        {
            actorWorld = new kWorld();
            ASSERT_TRUE(actorWorld->initialise());
            // Placement in actorHeap is what ties the actor's later allocations to this heap. The
            // world takes the component over below, and deleting the world must empty the heap
            // again.
            auto* actorAnimations = new (actorHeap) kAnimationComponent(*actorWorld);
            ASSERT_NE(actorAnimations, nullptr);
            actorAnimations->setRenderer(&renderer);
            actorWorld->addWorldComponent(actorAnimations);
            actorWorld->addWorldComponent(new kVisualComponent(*actorWorld));
            actorWorld->addWorldComponent(new kCollisionComponent(*actorWorld));
            // The level has to point at the copy before loadArchetype() runs, because the
            // archetype builds its actor element from the level's world.
            avatarLevel.world = actorWorld;
        }
        kGameObjectArchetype* type = manager.loadArchetype(kToken("Avatar"));
        ASSERT_NE(type, nullptr) << manager.getLoadArchetypeError().c_str();
        kGameObjectRecord& record = addRecord("Avatar", "Hero", 1);
        kString err;
        if (actorWorld)
        {
            const auto& archetype = static_cast<const aAvatarArchetype&>(*type);
            // Checks the premise of the row: if the actor element lived in another heap, starving
            // this one would not make the actor fail.
            ASSERT_EQ(&archetype.getVisualsFoundation().getActorElement()->getHeap(), &actorHeap);
            // The heap is starved only around the instantiation. The archetype needed it for
            // loading, and the clean-up should run under normal conditions.
            actorHeap.starved = true;
            kGameObject* object = type->instantiateGameObject(record, err);
            actorHeap.starved = false;
            EXPECT_EQ(object, nullptr);
            EXPECT_STREQ(err.c_str(), c.text);
            // Does nothing for the expected null; it frees the object if the creation wrongly
            // succeeded.
            delete object;
            // The archetype lets go of the actor before its world goes.
            manager.clear();
            // The level gets the shared world back before the copy is deleted, or it would keep a
            // dangling pointer into the next row.
            avatarLevel.world = world;
            delete actorWorld;
            EXPECT_EQ(actorHeap.getAllocationBytes(), 0) << "nothing is left in the actor's heap";
            continue;
        }
        if (c.cause == NO_MEMORY_AFTER_THE_CONTROLLER)
        {
            // Built in the heap's region, so that it allocates from that heap.
            tTestHeap heap;
            // This avatar is built and initialised by hand instead of through the archetype, since
            // starve has to be set between the two steps.
            tStarvedAvatar* avatar = heap.place<tStarvedAvatar>();
            avatar->starve = &heap;
            EXPECT_FALSE(avatar->initialise(record, static_cast<const aAvatarArchetype&>(*type), err));
            EXPECT_EQ(avatar->getScriptedController(), nullptr);
            // The budget is lifted before the avatar is destroyed, so the destruction does not run
            // under the refusal set up in createController().
            heap.setBudget(-1);
            // The object was placed inside the heap's region, so the heap destroys it; a plain
            // delete would not match how it was made.
            heap.destroy(avatar);
            EXPECT_STREQ(err.c_str(), c.text);
            continue;
        }
        // Swapping in null takes one system away and hands back the old pointer. In rows with
        // another cause the pointer stays null, which later tells the restoring code that there is
        // nothing to put back.
        aBodySystem* body = c.cause == NO_BODY_SYSTEM ? tSingletonSwap<aBodySystem>::swap(nullptr) : nullptr;
        kStateEngineSystem* state = c.cause == NO_STATE_SYSTEM ? tStateSystemSwap::swap(nullptr) : nullptr;
        aAudioSystem* audio =
            c.cause == NO_AUDIO_SYSTEM ? tSingletonSwap<aAudioSystem>::swap(nullptr) : nullptr;
        kGameObject* object = type->instantiateGameObject(record, err);
        // The systems return straight after the attempt, before the results are checked, because
        // the following rows and the fixture rely on them.
        if (body)
            tSingletonSwap<aBodySystem>::swap(body);
        if (state)
            tStateSystemSwap::swap(state);
        if (audio)
            tSingletonSwap<aAudioSystem>::swap(audio);
        EXPECT_EQ(object, nullptr);
        EXPECT_STREQ(err.c_str(), c.text);
        delete object;
    }
}

// ---------------------------------------------------------------- archetype

TEST_F(Avatar, TheArchetypeReadsItsItemsAndScalesTwoOfThem)
{
    // The second item lists two object types, so the test sees both the naming rule and the order
    // of the resulting events.
    make({{"HACKscaling", "float HACKscaling = 2.0;"},
          {"notifiesStateEngineOnCollisionMask",
           "string[] notifiesStateEngineOnCollisionMask = {\"Wall\", \"MovingSolid\"};"}});
    const aAvatarArchetype& type = hero->getArchetype();
    EXPECT_FLOAT_EQ(type.getScaling(), 2.0f);
    // Hover height 0.5 times scaling 2.0 gives 1.0, and the sphere offset 0.25 times 2.0 gives
    // 0.5. The ground ray radius happens to be 0.5 as well, but is the definition's own value.
    EXPECT_FLOAT_EQ(type.getHoverHeight(), 1.0f);
    EXPECT_FLOAT_EQ(type.getGeometrySphereOffset(), 0.5f);
    EXPECT_FLOAT_EQ(type.getGroundRayRadius(), 0.5f) << "not scaled";
    std::vector<std::string> events;
    for (const aAvatarArchetype::tCollidedObjectEvent& e : type.getCollidedObjectEvents())
        events.push_back(std::string(e.m_objectType.str()) + " " + e.m_eventName.str());
    // An event name is COLLIDED_WITH_ plus the type in capitals, with no separator put between its
    // words: MovingSolid becomes COLLIDED_WITH_MOVINGSOLID. The events keep the order of the
    // item's list.
    EXPECT_EQ(events,
              (std::vector<std::string>{"Wall COLLIDED_WITH_WALL", "MovingSolid COLLIDED_WITH_MOVINGSOLID"}));
}

TEST_F(Avatar, EveryArchetypeItemIsRequired)
{
    // One item is dropped per pass, leaving the rest intact, so the error can only name that item.
    // An item that becomes required belongs in this list too.
    for (const char* item :
         {"HACKscaling", "weight", "applyGravity", "takesFallDamage", "doesNotCauseInvincibilityMask",
          "hardAnimSpeedMultiplier", "bodyDataFileName", "notifiesStateEngineOnCollisionMask",
          "stateMachineName", "attackDataFileName", "notifiesStateEngineOnHitTarget", "attackSoundCues"})
    {
        SCOPED_TRACE(item);
        fresh();
        setDDFs({{"Avatar", avatarDDF({{item, ""}})}});
        start();
        EXPECT_EQ(manager.loadArchetype(kToken("Avatar")), nullptr);
        // The loader wraps the item's message with the archetype's name; itemError() builds the
        // same wrapping for the comparison.
        EXPECT_STREQ(manager.getLoadArchetypeError().c_str(),
                     archetypetest::itemError("Avatar", std::string("Could not get item: ") + item).c_str());
    }
}

TEST_F(Avatar, AStateMachineThatDoesNotLoadIsNamedWithBackslashes)
{
    // The definition uses a forward slash, and the message shows the path after conversion:
    // SE/MISSING.XML is reported as SE\MISSING.XML. This text also comes without the wrapping that
    // missing items get.
    setDDFs({{"Avatar", avatarDDF({{"stateMachineName", "string stateMachineName = \"SE/MISSING.XML\";"}})}});
    start();
    EXPECT_EQ(manager.loadArchetype(kToken("Avatar")), nullptr);
    EXPECT_STREQ(manager.getLoadArchetypeError().c_str(), "The state engine SE\\MISSING.XML failed to load.");
}

TEST_F(Avatar, DifficultyChoosesTheMultipliers)
{
    struct Case
    {
        std::int32_t difficulty;
        float health, speed;
    };
    // Difficulties 0 and 2 change both multipliers, while 1 is neutral. The values 3 and -1 lie
    // outside those and must fall back to 1.0 instead of picking up some other number.
    for (const Case& c : {Case{0, 0.5f, 0.75f}, Case{1, 1.0f, 1.0f}, Case{2, 2.0f, 1.5f}, Case{3, 1.0f, 1.0f},
                          Case{-1, 1.0f, 1.0f}})
    {
        SCOPED_TRACE(c.difficulty);
        // The cast lets the table hold numbers that are not meant as difficulties. The level is
        // set before the archetype is loaded, as the multipliers are read from the loaded type.
        avatarLevel.difficulty = static_cast<kiGameLevel::eDifficulty>(c.difficulty);
        fresh();
        setDDFs({{"Avatar", avatarDDF()}});
        start();
        const auto* type = static_cast<const aAvatarArchetype*>(manager.loadArchetype(kToken("Avatar")));
        ASSERT_NE(type, nullptr);
        EXPECT_FLOAT_EQ(type->getDifficultyHealthMultiplier(), c.health);
        EXPECT_FLOAT_EQ(type->getDifficultyAnimSpeedMultiplier(), c.speed);
    }
}

TEST_F(Avatar, TheHardLevelGivesMoreHealth)
{
    // Set before make(), so that the avatar is created with it: 100 health times the multiplier
    // 2.0 gives 200.
    avatarLevel.difficulty = kiGameLevel::DIFFICULTY_HARD;
    make();
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 200.0f);
}

TEST_F(Avatar, OnlyTheListedTypesPreventPostDamageInvincibility)
{
    make({{"doesNotCauseInvincibilityMask", "string[] doesNotCauseInvincibilityMask = {\"Poison\"};"}});
    const aAvatarArchetype& type = hero->getArchetype();
    EXPECT_TRUE(type.damageCanMakeInvincible(aDamageMask::fromName(kToken("Fire"))));
    // One listed type is enough to block the invincibility. Fire alone allows it, but Fire
    // together with Poison does not.
    aDamageMask both = aDamageMask::fromName(kToken("Fire"));
    both |= aDamageMask::fromName(kToken("Poison"));
    EXPECT_FALSE(type.damageCanMakeInvincible(both));
}

// ----------------------------------------------------------- interfaces

TEST_F(Avatar, FiveInterfacesAreFoundByName)
{
    make();
    // The lookups start from the base pointer, as a caller that knows only a game object would.
    // Each result is compared with a static_cast because every interface sits at its own offset
    // inside the avatar.
    kGameObject* object = hero;
    EXPECT_EQ(internal_query_interface<kABCCollisionListener>("kABCCollisionListener", object),
              static_cast<kABCCollisionListener*>(hero));
    EXPECT_EQ(internal_query_interface<aiBodyComponentOwner>("aiBodyComponentOwner", object),
              static_cast<aiBodyComponentOwner*>(hero));
    EXPECT_EQ(internal_query_interface<aiAutoAimTarget>("aiAutoAimTarget", object),
              static_cast<aiAutoAimTarget*>(hero));
    EXPECT_EQ(internal_query_interface<aiDialogListener>("aiDialogListener", object),
              static_cast<aiDialogListener*>(hero));
    EXPECT_EQ(internal_query_interface<aiLinkedGuardian>("aiLinkedGuardian", object),
              static_cast<aiLinkedGuardian*>(hero));
    // An unknown name gives -1 rather than 0, since 0 is a valid offset. The empty name is refused
    // as well.
    for (const char* refused : {"kiStateEngineOwner", "kiGroundObjectListener", "aiSpawnedChild", ""})
        EXPECT_EQ(hero->getThunk(refused), -1) << refused;
    // The way back: from an interface pointer to the whole object, which needs the same offset
    // subtracted.
    EXPECT_EQ(
        internal_query_concrete<aAvatar>("kABCCollisionListener", static_cast<kABCCollisionListener*>(hero)),
        hero);
}

// ----------------------------------------------------- activation, resets

TEST_F(Avatar, ActivationRegistersTheMessagesOnceAndSkipsTheSoftResetWhileDead)
{
    make();
    EXPECT_FALSE(send("se_revive")) << "nothing registered before activation";
    hero->onActivate();
    // An accepted message shows that the first activation did the registering.
    EXPECT_TRUE(send("message_teleport", objtest::args(kVectorF3(1, 2, 3))));
    EXPECT_TRUE(hero->getBody()->m_gravityEnabled == false) << "applyGravity false";
    // A second activation of a living avatar must leave the messages working, which the next send
    // relies on.
    hero->onActivate();
    EXPECT_TRUE(send("debug_commitSuicide"));
    ASSERT_TRUE(hero->isDead());
    hero->onActivate();
    EXPECT_TRUE(hero->isDead()) << "the soft reset leaves the dead alone";
    EXPECT_TRUE(send("se_revive"));
    EXPECT_FALSE(hero->isDead());
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 100.0f);
}

TEST_F(Avatar, TheSoftResetKeepsHealthAndTheFullOneRestoresIt)
{
    make();
    hero->onActivate();
    // 100 health less 30 leaves 70, the value that the soft reset (true) has to preserve and the
    // full reset (false) has to replace.
    hit(30.0f);
    hero->processResetMessage(true);
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 70.0f);
    hero->processResetMessage(false);
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 100.0f);
}

// Whatever the default state's entry switches on (a drive, turning, a
// force) holds again from the first frame after every kind of reset, and
// stays: the reset puts the movement back to its defaults and only asks the
// state machine to start over, so the entry comes after the defaults, on
// the avatar's next tick and before its movement step.
TEST_F(Avatar, EveryResetLeavesTheEntryStateSettingsInForceFromTheNextFrame)
{
    // The file is added before make(), because an archetype whose state machine does not load
    // fails. The entry sends one message for each of the three settings checked after the resets.
    addStateFile("",
                 setest::classic("A", "<OnEnterActions><Action sendMessage=\"se_useAnimationDrive(bool "
                                      "false); se_allowTurning(bool false); controller_setAffectByForce(bool "
                                      "true)\"/></OnEnterActions>"));
    make();
    hero->onActivate();
    // The entry actions run in a tick, not in the activation, so one frame has to pass before the
    // settings can be expected.
    tickFrame();
    const aMovementComponent& movement = hero->getMovement();
    ASSERT_FALSE(movement.isUsingAnimationDrive());
    // The resets run in this order on the same avatar, which is why the end of the scripted
    // sequence follows its start and the deactivation is paired with an activation.
    const std::function<void()> RESETS[] = {
        [&] { hero->processResetMessage(true); },
        [&] { hero->processResetMessage(false); },
        [&] { send("se_revive"); },
        [&] { send("message_respawn", objtest::args(kVectorF3(0, 0, 0), kVectorF3(0, -1, 0))); },
        [&] { hero->onScriptedSequenceStart(); },
        [&] { hero->onScriptedSequenceEnd(); },
        [&]
        {
            hero->onDeactivate();
            hero->onActivate();
        },
    };
    int which = 0;
    for (const auto& reset : RESETS)
    {
        reset();
        // The first frame shows that the entry ran after the defaults were put back; the second
        // shows that nothing undoes it afterwards.
        for (int frame = 1; frame <= 2; ++frame)
        {
            tickFrame();
            EXPECT_FALSE(movement.isUsingAnimationDrive()) << which << " frame " << frame;
            EXPECT_FALSE(movement.isTurningAllowed()) << which << " frame " << frame;
            EXPECT_TRUE(movement.isAffectedByForce()) << which << " frame " << frame;
        }
        ++which;
    }
}

TEST_F(Avatar, DeactivationEndsTheFrozenStateAndGravity)
{
    // Gravity is off in the fixture's definition, so it is switched on here to make its removal
    // visible.
    make({{"applyGravity", "bool applyGravity = true;"}, {"freezingTime", "float freezingTime = 3.0;"}});
    hero->onActivate();
    EXPECT_TRUE(hero->getBody()->m_gravityEnabled);
    // A hit with no damage still freezes: the damage type decides, not the amount.
    hit(0.0f, "Freezing");
    EXPECT_TRUE(hero->isFrozen());
    // No time passes between the hit and this call, so it is the deactivation that ends the
    // freeze, not the 3.0 seconds running out. The state machine's variable has to follow the
    // avatar's own flag.
    hero->onDeactivate();
    EXPECT_FALSE(hero->isFrozen());
    EXPECT_FALSE(variable<bool>(*hero, "frozen"));
    EXPECT_FALSE(hero->getBody()->m_gravityEnabled);
}

TEST_F(Avatar, OnlyTheLivingPlayTheirDeactivatedAnimation)
{
    make();
    hero->onActivate();
    // The actor is activated separately from the avatar, and the animation checks below depend on
    // it.
    ASSERT_TRUE(activate(*hero->getVisuals().getActor()));
    hero->playAnimation(kToken("walk"), kAnimationParams(), 1.0f, true);
    step(); // the actor starts what was queued
    ASSERT_EQ(hero->getVisuals().getCurrentAnimation(), kToken("walk"));
    // Deactivating a living avatar replaces the running walk with idle, again visible only after a
    // step.
    hero->onDeactivate();
    step();
    EXPECT_EQ(hero->getVisuals().getCurrentAnimation(), kToken("idle"));
    hero->onActivate();
    hero->playAnimation(kToken("walk"), kAnimationParams(), 1.0f, true);
    step();
    // The same sequence with a death in between. The walk must still be current afterwards, which
    // shows that the dead avatar did not ask for idle.
    hero->sufferDeath(0);
    hero->onDeactivate();
    step();
    EXPECT_EQ(hero->getVisuals().getCurrentAnimation(), kToken("walk"));
}

TEST_F(Avatar, ScriptedSequencesSwitchTheControlManagerAndTheVariable)
{
    make();
    // The control manager's flag and the state machine's variable must change together in both
    // directions.
    hero->onScriptedSequenceStart();
    EXPECT_TRUE(hero->getControlManager().scriptedSequenceMode);
    EXPECT_TRUE(variable<bool>(*hero, "scriptedSequence"));
    hero->onScriptedSequenceEnd();
    EXPECT_FALSE(hero->getControlManager().scriptedSequenceMode);
    EXPECT_FALSE(variable<bool>(*hero, "scriptedSequence"));
}

// ------------------------------------------------------- respawn, teleport

TEST_F(Avatar, RespawnTurnsByTheShortestArcAndRestoresHealth)
{
    struct Case
    {
        kVectorF3 facing;
        kQuatF4 rotation;
    };
    // The sine and cosine of 45 degrees, about 0.7071. A quaternion holds half the angle, so (0,
    // 0, h, h) is a turn of 90 degrees about z.
    const float h = std::sqrt(0.5f);
    // An unrotated avatar faces (0, -1, 0), so that facing needs the identity. Facing (0, 1, 0) is
    // the opposite direction, where the shortest arc has no unique axis; the half turn must be
    // about z, or the avatar would tip over. Facing (1, 0, 0) is a quarter turn about z.
    for (const Case& c :
         {Case{kVectorF3(0, -1, 0), kQuatF4(0, 0, 0, 1)}, Case{kVectorF3(0, 1, 0), kQuatF4(0, 0, 1, 0)},
          Case{kVectorF3(1, 0, 0), kQuatF4(0, 0, h, h)}})
    {
        fresh();
        make();
        hero->onActivate();
        // The avatar is killed first so that the respawn has both a death and lost health to undo.
        send("debug_commitSuicide");
        ASSERT_TRUE(hero->isDead());
        EXPECT_TRUE(send("message_respawn", objtest::args(kVectorF3(5, 6, 7), c.facing)));
        EXPECT_FALSE(hero->isDead());
        EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 100.0f);
        const kQuatF4 q = hero->getTransform().rotation;
        // The parts are compared with their signs. The negated quaternion would be the same
        // rotation but would fail here.
        EXPECT_NEAR(q.x, c.rotation.x, 1e-6f);
        EXPECT_NEAR(q.y, c.rotation.y, 1e-6f);
        EXPECT_NEAR(q.z, c.rotation.z, 1e-6f);
        EXPECT_NEAR(q.w, c.rotation.w, 1e-6f);
        EXPECT_EQ(hero->getPosition().x, 5.0f);
        // The fall is measured from the new position's z, 7, not from where the avatar was before
        // the respawn.
        EXPECT_FLOAT_EQ(hero->getFallStartHeight(), 7.0f);
        // The forward axis lands on the facing.
        const kVectorF3 forward = hero->getForward();
        EXPECT_NEAR(forward.x, c.facing.x, 1e-6f);
        EXPECT_NEAR(forward.y, c.facing.y, 1e-6f);
    }
}

// ------------------------------------------------------------- projectiles

// A spawned object that remembers its creator.
class tProjectile : public objtest::kTestThing, public aiSpawnedChild
{
public:
    // Returns the byte offset of the interface inside the object, or -1 for other names. This is
    // how code that holds only a game object finds setCreator().
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == "aiSpawnedChild" ? interfaceOffset<aiSpawnedChild>(this) : -1;
    }
    void setCreator(std::int32_t id) override { creator = id; }
    // The value -1 means that no creator has been set, which keeps a forgotten call apart from the
    // id 42 used below.
    std::int32_t creator = -1;
};
// Lets a definition name tProjectile as its class, so that the manager creates these objects in
// the ordinary way.
class tProjectileArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<tProjectile>(record, err);
    }
};
} // namespace
// The type information is defined at global scope, so the unnamed namespace is closed before these
// lines and opened again after them.
TESSAN_DEFINE_TYPEINFO(tProjectileArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tProjectileArchetype, objtest::kTestThingArchetype)
namespace
{
TEST_F(Avatar, FireProjectileCorrectsOnlyThePitch)
{
    // The class must be registered before a definition that names it is loaded.
    tProjectileArchetype::registerCreate();
    setDDFs({{"Avatar", avatarDDF()}, {"Shot", objtest::ddfText("tProjectile")}});
    addRecord("Avatar", "Hero", 1);
    ASSERT_EQ(start(), K_RESULT_SUCCEEDED) << initialiseError;
    hero = avatar("Hero");
    ASSERT_NE(hero, nullptr);
    // Loading the type up front makes a broken definition fail here with the loader's text, not
    // later as a wrong object count.
    ASSERT_NE(manager.loadArchetype(kToken("Shot")), nullptr) << manager.getLoadArchetypeError().c_str();
    ktArray<kToken> shots;
    // The same type is listed twice on purpose of the count: each entry spawns its own object, and
    // duplicates are not merged.
    shots.add(kToken("Shot"));
    shots.add(kToken("Shot"));
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char* what;
        kVectorF3 target;
        // The smallest cosine between the muzzle's facing and the corrected aim at which the
        // correction is still made. A pitch of 45 degrees has cosine 0.7071, so 0.5 accepts it and
        // 0.9 rejects it; 1.0 turns aiming off.
        float maxAimCosine;
        kVectorF3 forward; // of the spawned objects
    };
    // The muzzle at the origin faces (0, -1, 0).
    for (const Case& c : {
             // Target (0, -1, 1) rises as far as it goes forward, a pitch of 45 degrees. For (3,
             // -1, 1) the 3 is dropped before the limit is tested: with it the cosine would be
             // about 0.30 and 0.5 would refuse. For (0, 5, 1) the forward part is taken as -1,
             // which gives 45 degrees again. A target at the muzzle has no direction, so the
             // facing stays.
             Case{"no aiming at 1.0", kVectorF3(0, -1, 1), 1.0f, kVectorF3(0, -1, 0)},
             Case{"target at the muzzle", kVectorF3(), 0.0f, kVectorF3(0, -1, 0)},
             Case{"pitch up 45 degrees", kVectorF3(0, -1, 1), 0.5f, kVectorF3(0, -h, h)},
             Case{"the sideways part is dropped", kVectorF3(3, -1, 1), 0.5f, kVectorF3(0, -h, h)},
             Case{"too far off the aim", kVectorF3(0, -1, 1), 0.9f, kVectorF3(0, -1, 0)},
             Case{"behind: forward part -1", kVectorF3(0, 5, 1), 0.5f, kVectorF3(0, -h, h)},
         })
    {
        SCOPED_TRACE(c.what);
        const std::uint32_t before = manager.getObjectCount();
        hero->fireProjectile(kTransform(), shots, 42, c.target, c.maxAimCosine);
        // Two entries in the list, two new objects.
        ASSERT_EQ(manager.getObjectCount(), before + 2) << manager.getLoadArchetypeError().c_str();
        // Only the last spawned object is examined. The cast is valid because "Shot" is defined
        // with the class tProjectile.
        auto* shot = static_cast<tProjectile*>(newest());
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->creator, 42);
        // Turning the rest direction (0, -1, 0) by the object's rotation gives its actual facing,
        // which is easier to state in the table than a quaternion.
        const kVectorF3 f = shot->getTransform().rotation.rotate(kVectorF3(0, -1, 0));
        EXPECT_NEAR(f.x, c.forward.x, 1e-5f);
        EXPECT_NEAR(f.y, c.forward.y, 1e-5f);
        EXPECT_NEAR(f.z, c.forward.z, 1e-5f);
    }
    const std::uint32_t before = manager.getObjectCount();
    // An empty list spawns nothing, even with a target that could be aimed at.
    hero->fireProjectile(kTransform(), ktArray<kToken>(), 42, kVectorF3(0, -1, 1), 0.5f);
    EXPECT_EQ(manager.getObjectCount(), before);
}
} // namespace

namespace
{
// A gate that links every guardian that asks and records what it hears.
class tGate : public objtest::kTestThing, public aiLinkedGate
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == "aiLinkedGate" ? interfaceOffset<aiLinkedGate>(this) : -1;
    }
    // The guardian learns of its gate only through the call back to onObjectLinked(). Without it
    // getLinkedGate() would stay null although the link was counted.
    void doObjectLink(aiLinkedGuardian* guardian) override
    {
        ++links;
        guardian->onObjectLinked(this);
    }
    // Counts only and does not touch the guardian, which may be in the middle of its own removal.
    void onLinkDestroy(aiLinkedGuardian*) override { ++destroys; }
    int links = 0;
    int destroys = 0;
};
class tGateArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<tGate>(record, err);
    }
};
} // namespace
TESSAN_DEFINE_TYPEINFO(tGateArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tGateArchetype, objtest::kTestThingArchetype)

namespace
{
TEST_F(Avatar, TheGuardianLinksToItsGateAndTellsItOfItsEnd)
{
    tGateArchetype::registerCreate();
    // "Guard" and "Lost" differ only in the name they link to; no record is called "Nowhere".
    setDDFs({{"Avatar", avatarDDF()},
             {"Guard", avatarDDF({{"linkedToProp", "string linkedToProp = \"Gate\";"}})},
             {"Lost", avatarDDF({{"linkedToProp", "string linkedToProp = \"Nowhere\";"}})},
             {"Gate", objtest::ddfText("tGate")}});
    addRecord("Gate", "Gate", 1);
    addRecord("Guard", "Guard", 2);
    addRecord("Lost", "Lost", 3);
    ASSERT_EQ(start(), K_RESULT_SUCCEEDED) << initialiseError;
    auto* gate = static_cast<tGate*>(manager.getGameObject(kToken("Gate")));
    aTestAvatar* guard = avatar("Guard");
    ASSERT_NE(guard, nullptr);
    // Two guardians were created, but only the one whose name was found reached the gate.
    EXPECT_EQ(gate->links, 1);
    EXPECT_EQ(guard->getLinkedGate(), static_cast<aiLinkedGate*>(gate));
    EXPECT_EQ(avatar("Lost")->getLinkedGate(), nullptr) << "a name that finds nothing is ignored";
    // The first call tells the gate and clears the guardian's pointer; the cleared pointer is what
    // keeps the second call silent.
    guard->onDestroyLinkNotify(guard);
    EXPECT_EQ(gate->destroys, 1);
    EXPECT_EQ(guard->getLinkedGate(), nullptr);
    guard->onDestroyLinkNotify(guard);
    EXPECT_EQ(gate->destroys, 1) << "once";
}

// A script may destroy a gate while its guards live, and remove a guard
// without killing it. A guard whose gate is gone tells nobody when it dies;
// a guard removed is counted out by its gate all the same, as one that dies
// is, so that the gate's last guard still opens it.
TEST_F(Avatar, AGuardOutlivingItsGateTellsNoneAndARemovedGuardTellsItsGate)
{
    tGateArchetype::registerCreate();
    setDDFs({{"Guard", avatarDDF({{"linkedToProp", "string linkedToProp = \"Gate\";"}})},
             {"Guard2", avatarDDF({{"linkedToProp", "string linkedToProp = \"Gate2\";"}})},
             {"Gate", objtest::ddfText("tGate")}});
    // "Dies" and "Removed" both link to "Gate", which therefore counts two links. "Orphan" has
    // "Gate2" to itself, so that gate can be destroyed without disturbing the counts of the first.
    addRecord("Gate", "Gate", 1);
    addRecord("Gate", "Gate2", 2);
    addRecord("Guard", "Dies", 3);
    addRecord("Guard", "Removed", 4);
    addRecord("Guard2", "Orphan", 5);
    ASSERT_EQ(start(), K_RESULT_SUCCEEDED) << initialiseError;
    auto* gate = static_cast<tGate*>(manager.getGameObject(kToken("Gate")));
    ASSERT_EQ(gate->links, 2);

    // The destruction is only requested here and takes effect during the next frame, hence the
    // tick before the checks.
    manager.destroyGameObject(*avatar("Removed"));
    tickFrame();
    ASSERT_EQ(avatar("Removed"), nullptr);
    EXPECT_EQ(gate->destroys, 1) << "the removed guard is counted out";

    aTestAvatar* orphan = avatar("Orphan");
    ASSERT_NE(orphan->getLinkedGate(), nullptr);
    manager.destroyGameObject(*manager.getGameObject(kToken("Gate2")));
    tickFrame();
    // The guard's link has to read as null once the gate is gone, not keep the old address.
    EXPECT_EQ(orphan->getLinkedGate(), nullptr) << "a destroyed gate is no gate";
    orphan->onDestroyLinkNotify(orphan); // would call into the freed gate

    // The live gate hears its other guard's death.
    aTestAvatar* dies = avatar("Dies");
    // The count goes from 1, left by the removed guard, to 2.
    dies->onDestroyLinkNotify(dies);
    EXPECT_EQ(gate->destroys, 2);
    // Death and removal must not both count for one guard, or a gate that waits for its last guard
    // would open too early. The count stays at 2.
    manager.destroyGameObject(*dies);
    tickFrame();
    EXPECT_EQ(gate->destroys, 2) << "a guard that died has told its gate already";
}

TEST_F(Avatar, DestructionAfterTheSystemsReleasesOnlyToThoseThatExist)
{
    make();
    // The three pointers are taken while the avatar lives, because afterwards there is no object
    // left to ask and the test has to release the parts itself.
    aBodyComponent* body = hero->getBodyComponent();
    aMeleeAttackComponent* melee = hero->getMeleeAttack();
    aAudioComponent* audio = hero->getAudio();
    aBodySystem* bodies = tSingletonSwap<aBodySystem>::swap(nullptr);
    aAttackSystem* attacks = tSingletonSwap<aAttackSystem>::swap(nullptr);
    aAudioSystem* sounds = tSingletonSwap<aAudioSystem>::swap(nullptr);
    // The avatar goes while its part systems are gone.
    manager.destroyGameObject(*hero);
    // The kill list is run directly, so that no whole frame is ticked while the systems are
    // missing.
    EXPECT_TRUE(manager.effectuateKillList());
    EXPECT_EQ(manager.getGameObject(kToken("Hero")), nullptr);
    tSingletonSwap<aBodySystem>::swap(bodies);
    tSingletonSwap<aAttackSystem>::swap(attacks);
    tSingletonSwap<aAudioSystem>::swap(sounds);
    // The parts were left to their systems, which hand them back now.
    bodies->releaseBodyComponent(*body);
    // Each part goes back exactly once: the avatar's destruction skipped the release because it
    // found no system.
    attacks->releaseMeleeAttackComponent(*melee);
    sounds->releaseAudioComponent(*audio, true, 0.0f);
}
} // namespace

namespace
{
TEST_F(Avatar, ObjectEventsReachTheListeners)
{
    ASSERT_NO_FATAL_FAILURE(makeWithEar());
    objtest::kTestThing& ear = *thing("Ear");
    // Each event sends "heard" to the ear, which adds one entry to the log.
    ear.registerMessage(kToken("heard"), ktMessageFunc(&ear, &objtest::kTestThing::onSender, ear.getHeap()));
    kEventScriptCallback callback(kToken("heard"));
    for (const char* event : {"onHitMask", "onHit", "onDeath", "onRespawn", "Custom"})
        ASSERT_TRUE(hero->registerEventCallback(callback, ear, kToken(event), objtest::args(), true));
    // The acts build on each other. The hit of 0 raises only onHitMask; the hit of 10 also raises
    // onHit and leaves 90 health; the tick raises nothing; the hit of 500 kills, which adds
    // onDeath; the respawn then needs that dead avatar.
    const std::vector<std::function<void()>> acts = {
        [&] { hit(0.0f); },
        [&] { hit(10.0f); },
        [&] { hero->tick(0.0f); }, // the feed sees the changed health of a living avatar
        [&]
        {
            hit(500.0f);
            hero->tick(0.0f);
        },
        [&] { send("message_respawn", objtest::args(kVectorF3(), kVectorF3(0, -1, 0))); },
        [&] { send("message_broadcast", objtest::args(kToken("Custom"))); },
    };
    struct Count
    {
        int hitMask, hit, death, respawn, custom;
    };
    // What each act raises: (onHitMask, onHit, onDeath, onRespawn, Custom).
    const Count expected[] = {{1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0},
                              {1, 1, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}};
    for (std::size_t i = 0; i < acts.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Empties the log, so that only this act's events are counted.
        takeLog();
        acts[i]();
        const Count& e = expected[i];
        const int heard = static_cast<int>(takeLog().size());
        // The events all share one message, so only their total can be compared: the killing act,
        // for example, must give 1 + 1 + 1 = 3.
        EXPECT_EQ(heard, e.hitMask + e.hit + e.death + e.respawn + e.custom);
    }
}

// Global because the callback is a free function with no object to store into. It outlives a test,
// so it is cleared before use.
std::vector<std::string> g_hitMasks;
void hearHitMask(kGameObject*, const kToken& mask)
{
    g_hitMasks.push_back(mask.str());
}

// "onHitMask" carries the hit's damage types as the damage-type registry
// writes a mask: the names in text order, each followed by a space, not in
// the order the names were registered.
TEST_F(Avatar, TheHitMaskEventNamesTheDamageTypesInTextOrder)
{
    ASSERT_NO_FATAL_FAILURE(makeWithEar());
    kEventFuncCallback callback(ktMessageFunc(&hearHitMask, *kMemorySystem::get().getDefaultHeap()));
    ASSERT_TRUE(
        hero->registerEventCallback(callback, *thing("Ear"), kToken("onHitMask"), objtest::args(), true));
    // Registered late name first, so bit order and text order differ.
    const std::int32_t late = mask("ZuluOrderType");
    const std::int32_t early = mask("AlphaOrderType");
    // Confirms that the late name holds the lower bit; otherwise bit order and text order would
    // agree and the test would prove nothing. The comparison is unsigned because the highest bit
    // would make a signed mask negative.
    ASSERT_LT(static_cast<std::uint32_t>(late), static_cast<std::uint32_t>(early));
    g_hitMasks.clear();
    hero->bc_defaultHit(7, late | early, kVectorF3(1, 0, 0), 1.0f, -1, false);
    // A hit without any damage type still raises the event, with an empty text, so two entries are
    // expected.
    hero->bc_defaultHit(7, 0, kVectorF3(1, 0, 0), 1.0f, -1, false);
    EXPECT_EQ(g_hitMasks, (std::vector<std::string>{"AlphaOrderType ZuluOrderType ", ""}));
}
} // namespace
