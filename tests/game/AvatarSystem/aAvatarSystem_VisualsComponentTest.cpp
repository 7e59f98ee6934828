// The avatar's visuals component on a real actor in a flushing world:
// the actor and the blob shadow, replaying an animation, blended pairs
// resuming where the old one was, manual animations and pause, animation
// tags, bones, attachments made and removed at the next tick, where spawned
// effects appear, emittance flashes per group, damage effects drawn at
// random locations, blinking, invisibility and the trace switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aAvatarSystem_TraceItems.h"
#include "aAvatarSystem_VisualsSupport.h"
#include "engine/External/kExternal_System.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponent.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponentFoundation.h"
#include "game/AvatarSystem/aAvatarSystem_VisualsComponent.h"
#include "game/AvatarSystem/aAvatarSystem_VisualsComponentFoundation.h"
#include "game/InterfaceSystem/aInterfaceSystem_SpawnedChild.h"
#include "tests/support/kTestSupport_RecordingLevel.h"

namespace avvistest
{
// An effect that remembers who spawned it.
class tSpark : public objtest::kTestThing, public aiSpawnedChild
{
public:
    // Gives the offset from this object to its aiSpawnedChild part when asked for that interface
    // by name, and -1 for every other name. The names are compared as text, not as pointers.
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == aiSpawnedChild::INTERFACE_NAME ? interfaceOffset<aiSpawnedChild>(this)
                                                                   : -1;
    }
    // Keeps the id handed over at spawning. It stays -1 if the call never comes, so a missed call
    // cannot pass for the hero's id.
    void setCreator(std::int32_t id) override { creator = id; }
    std::int32_t creator = -1;
};

// Makes tSpark objects where the plain test archetype would make ordinary things. Its factory has
// to be registered before a definition names "tSpark".
class tSparkArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<tSpark>(record, err);
    }
};
TESSAN_DEFINE_TYPEINFO(tSparkArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tSparkArchetype, objtest::kTestThingArchetype)
} // namespace avvistest

namespace
{
// Stands in for the audio component and writes each looping track down as text, for example "loop
// Crackle 0.5 0" for track, fade and channel.
class tAudio : public aAudioComponent
{
public:
    void playLoopingTrack(const kToken& track, float fade, std::int32_t channel) override
    {
        calls.push_back(std::string("loop ") + track.str() + " " + rendertest::number(fade) + " " +
                        std::to_string(channel));
    }
    std::vector<std::string> calls;
};

// Puts a visuals component on a "Hero" object in a world with a recording renderer. SetUp prepares
// objects and record, but nothing visual exists until a test calls make, so the test can still
// change the record first. Results are read from three places: the actor's own state, the
// renderer's log through logged, and the object manager.
class Visuals : public avvistest::VisualsFixture
{
protected:
    void SetUp() override
    {
        VisualsFixture::SetUp();
        // The factory must be known before initialise loads the definitions below, because "Spark"
        // is built from tSpark. The other definitions use the plain test thing.
        avvistest::registerFactory_tSparkArchetype();
        setDDFs({{"Thing", objtest::ddfText("kTestThing")},
                 {"Sword", objtest::ddfText("kTestThing")},
                 {"Smoke", objtest::ddfText("kTestThing")},
                 {"Spark", objtest::ddfText("tSpark")},
                 {"Puff", objtest::ddfText("kTestThing")}});
        // The hero stands at x = 10, which is why bone and effect positions in the tests are 10
        // more than the skeleton's own.
        addRecord("Thing", "Hero", 1, kVectorF3(10.0f, 0.0f, 0.0f));
        addRecord("Thing", "Ear", 2);
        initialise();
        hero = thing("Hero");
        ASSERT_NE(hero, nullptr);
        // The avatar's archetype loads what it may spawn with itself.
        for (const char* spawnable : {"Sword", "Smoke", "Spark", "Puff"})
            ASSERT_NE(manager.loadArchetype(kToken(spawnable)), nullptr) << spawnable;

        // The record is filled first and then partly overwritten, leaving one attachment and one
        // damage effect. With a single effect, the random draws in the damage test are easy to
        // follow.
        avvistest::fillVisualItems(record);
        setItem(record, "defaultTextureNames", tokenList({"", "skin"}));
        setItem(record, "attachments", tokenList({"Sword, hand"}));
        setItem(record, "damageEffects", tokenList({"Smoke, Crackle, 0.5"}));
        // Traces 0 and 1 share the hand and trace 2 has the arm, so one tag can switch two traces
        // while the third shows that other bones are left alone.
        avvistest::setTraceItems(record, {"hand", "hand", "arm"});
    }
    void TearDown() override
    {
        // The component was initialised with a reference to the foundation, so it goes first. Both
        // go before the base fixture takes the world down.
        visuals.reset();
        foundation.reset();
        VisualsFixture::TearDown();
    }

    // The type at scale 2 and the avatar's component, its actor active and
    // playing its idle.
    void make(bool activeActor = true)
    {
        kString message;
        ASSERT_TRUE(foundation->initialise(record, 2.0f, *world, message)) << message.c_str();
        // The foundation must have loaded before this call, since the component takes its actor,
        // shadow and names from it.
        ASSERT_TRUE(visuals->initialise(hero->getTransform(), handler, *engine, *foundation, visualLevel,
                                        manager, *hero));
        if (activeActor)
        {
            // Activation gives the actor its model and bones, and the step of zero time starts the
            // queued idle without advancing it. The log is cleared last, so a test sees only what
            // its own calls caused.
            ASSERT_TRUE(activate(*visuals->getActor()));
            step(0.0f);
            renderer.log.clear();
        }
    }
    kActorInstance& actor() { return *visuals->getActor(); }
    // The renderer log's lines that start with prefix ("model 1 setValue 0").
    std::vector<std::string> logged(const std::string& prefix)
    {
        // The prefix and the blank after it are cut off, so "model 1 setValue 0 0.3" with the
        // prefix "model 1 setValue 0" comes back as "0.3".
        std::vector<std::string> out;
        for (const std::string& line : renderer.log)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line.substr(prefix.size() + 1));
        // The whole log is emptied, including lines that did not match. Asking for a second prefix
        // right afterwards finds nothing, so a test that needs both uses a shorter prefix.
        renderer.log.clear();
        return out;
    }
    // The object made last (objects are numbered on from the records' ids).
    kGameObject* newest()
    {
        // Walks the ids from 1 to 63 and keeps the last one found, which is the highest. An object
        // numbered 64 or above would be missed.
        kGameObject* found = nullptr;
        for (std::int32_t id = 1; id < 64; ++id)
            if (kGameObject* o = manager.getGameObject(id))
                found = o;
        return found;
    }
    // One-shot at normal speed unless told otherwise; the remaining parameters keep their
    // defaults.
    static kAnimationParams params(float timeScale = 1.0f, bool loop = false)
    {
        kAnimationParams p;
        p.m_timeScale = timeScale;
        p.m_loop = loop;
        return p;
    }

    objtest::kTestThing* hero = nullptr;
    kItemArchetypeRecord record;
    // The component and its foundation are held by pointer, so TearDown, or a test, can end them
    // at a chosen moment.
    std::unique_ptr<aVisualsComponentFoundation> foundation = std::make_unique<aVisualsComponentFoundation>();
    std::unique_ptr<aVisualsComponent> visuals = std::make_unique<aVisualsComponent>();
    // Declared before the handler, which is constructed from it.
    kCallLog calls;
    kRecordingMessageHandler handler{calls};
};

TEST_F(Visuals, TheActorPlaysTheIdleAndTheShadowStandsInForRealShadows)
{
    // The actor is left inactive so that the parameters chosen by initialise can be read before
    // anything has started to play.
    make(false);
    kActorInstance& a = actor();
    EXPECT_TRUE(a.m_animationDriveEnabled);
    EXPECT_EQ(a.getCurrentAnimation(), kToken("idle"));
    EXPECT_TRUE(a.getCurrentParams().m_loop);
    EXPECT_EQ(a.getCurrentParams().m_blendMode, 2) << "not the current animation: a pose blend";
    EXPECT_EQ(a.getAnimationListeners().getCount(), 1);
    step();
    EXPECT_EQ(a.getPropertyMask() & 0x5000u, 0x1000u) << "a character, no projected-shadow caster";
    ASSERT_NE(visuals->getShadow(), nullptr);
    // The right side comes to 0x30002: 0x1001E with 0x20000 added is 0x3001E, and taking 0x1C away
    // leaves the visible bit among the rest.
    EXPECT_EQ(visuals->getShadow()->getPropertyMask(), (0x1001Eu | 0x20000u) & ~0x1Cu);
    ASSERT_NE(visuals->getTraces(), nullptr);
    EXPECT_EQ(visuals->getTraces()->traceCountGet(), 3);

    // The blob shadow is made when dynamic shadows are off, unless projected shadows are on and
    // the type casts one. In the third row both hold, so the projected shadow replaces the blob.
    struct
    {
        bool dynamic, projected, caster, shadow;
    } cases[] = {{false, false, true, true},
                 {false, true, false, true},
                 {false, true, true, false},
                 {true, false, false, false}};
    for (const auto& c : cases)
    {
        setItem(record, "isProjectedShadowCaster", c.caster);
        aVisualsComponentFoundation type;
        kString message;
        ASSERT_TRUE(type.initialise(record, 1.0f, *world, message)) << message.c_str();
        visualLevel.dynamicShadows = c.dynamic;
        visualLevel.projectedShadows = c.projected;
        // Declared after its foundation, so it is destroyed before it at the end of each pass.
        aVisualsComponent other;
        ASSERT_TRUE(other.initialise(kTransform(), handler, *engine, type, visualLevel, manager, *hero));
        EXPECT_EQ(other.getShadow() != nullptr, c.shadow) << c.dynamic << c.projected << c.caster;
        step();
        // The actor's caster bit follows the record alone. In the last row the level has dynamic
        // shadows and the bit is still off because the type is no caster.
        EXPECT_EQ((other.getActor()->getPropertyMask() & 0x4000u) != 0, c.caster);
    }
}

TEST_F(Visuals, TheShadowLiesJustAboveTheGroundAndHidesWithoutOne)
{
    make();
    // The owner stands at z = 5 with scale 1.5, and the type's scale of 2 makes the actor 1.5 * 2
    // = 3.
    kTransform t(kVectorF3(1.0f, 2.0f, 5.0f), 1.5f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
    visuals->setTransform(t, 4.0f);
    step();
    EXPECT_EQ(actor().getTransform().scale, 3.0f) << "the type's scale on top";
    const kTransform shadow = visuals->getShadow()->getTransform();
    // The second argument of setTransform is the height above the ground. The ground is at 5 - 4 =
    // 1, and the shadow lies 0.1 above it, at 1.1.
    EXPECT_FLOAT_EQ(shadow.z, 5.0f + 0.1f - 4.0f);
    EXPECT_EQ(shadow.x, 1.0f);
    EXPECT_EQ(shadow.scale, 2.0f);
    EXPECT_TRUE(visuals->getShadow()->getPropertyMask() & kInstance::PROPERTY_VISIBLE);
    // The largest float stands for having no ground below. Hiding is not final: the next finite
    // height shows the shadow again.
    visuals->setTransform(t, kMath::K_FLOAT_MAX);
    step();
    EXPECT_FALSE(visuals->getShadow()->getPropertyMask() & kInstance::PROPERTY_VISIBLE);
    visuals->setTransform(t, 1.0f);
    step();
    EXPECT_TRUE(visuals->getShadow()->getPropertyMask() & kInstance::PROPERTY_VISIBLE);
}

TEST_F(Visuals, ARepeatNotForcedOnlyChangesItsSpeedUntilItHasFinished)
{
    make();
    EXPECT_EQ(visuals->getCurrentAnimation(), kToken("idle"));
    // The multiplier is applied to each requested speed: 1 * 1.5 gives 1.5 for the first play, and
    // 2 * 1.5 gives 3 for the repeat.
    visuals->setSpeedMultiplier(1.5f);
    visuals->playAnimation(kToken("once"), params(1.0f), 0.0f, false);
    EXPECT_EQ(actor().getCurrentParams().m_blendMode, 2) << "a new animation fades from the pose";
    EXPECT_EQ(actor().getCurrentParams().m_timeScale, 1.5f);
    // A step of zero time takes the animation out of the queue and makes it current, so the next
    // request for "once" counts as a repeat.
    step(0.0f);
    EXPECT_EQ(visuals->getCurrentAnimation(), kToken("once"));

    // A repeat that is not forced goes straight to the running state's speed, so the queue stays
    // empty and the clip keeps its position.
    visuals->playAnimation(kToken("once"), params(2.0f), 0.0f, false);
    EXPECT_EQ(actor().getQueueCount(), 0) << "not replayed";
    EXPECT_EQ(actor().m_animationState->getTimeScale(), 3.0f);
    EXPECT_EQ(visuals->getCurrentTimeScale(), 3.0f);

    step(0.5f); // the half-second clip at triple speed has ended
    ASSERT_EQ(actor().m_animationState->getPhase(), kAnimationState::PHASE_DONE);
    visuals->playAnimation(kToken("once"), params(2.0f), 0.0f, false);
    EXPECT_EQ(actor().getQueueCount(), 1) << "finished: replayed";
    EXPECT_EQ(actor().getCurrentParams().m_blendMode, 0) << "with a cut";
    // Empties the queue again, so the count of 1 after the forced play belongs to that play alone.
    step(0.0f);
    visuals->playAnimation(kToken("once"), params(2.0f), 0.0f, true);
    EXPECT_EQ(actor().getQueueCount(), 1) << "forced: replayed while playing";
    // Whether a replay cuts or fades depends on the state of the old one: a finished clip is cut
    // to, a clip still playing is faded from.
    EXPECT_EQ(actor().getCurrentParams().m_blendMode, 2);
}

TEST_F(Visuals, ABlendedPairResumesWhereTheOldAnimationWasAndSkipsOneDrive)
{
    make();
    visuals->playAnimation(kToken("walk"), params(1.0f, true), 0.0f, false);
    // The zero step starts the walk, and the two half-second steps bring it to 1 s, the position
    // the blended pair has to take over.
    step(0.0f);
    step(0.5f);
    step(0.5f);
    ASSERT_NEAR(actor().m_animationState->getPosition(), 1.0f, 1e-4);

    visuals->playBlendedAnimations(kToken("walk"), kToken("run"), 0.25f, 1.0f);
    // The stored weight is one minus the argument: 1 - 0.25 = 0.75.
    EXPECT_EQ(actor().m_blendWeight, 0.75f);
    step(0.25f);
    EXPECT_NEAR(actor().m_animationState->getPosition(), 1.25f, 1e-4) << "resumed at 1 s, then advanced";
    EXPECT_EQ(actor().m_blendAnimationState->getName(), kToken("run"));
    // For this one step the drive delta is the identity. Without that, the jump to 1 s would reach
    // the owner as movement.
    EXPECT_EQ(visuals->getAnimationDriveDelta(), kTransform()) << "the jump to the resume time is no motion";

    // The same pair again only changes what differs.
    visuals->playBlendedAnimations(kToken("walk"), kToken("run"), 0.5f, 2.0f);
    // Nothing is queued, so the pair keeps its position and only the weight and the two speeds are
    // rewritten.
    EXPECT_EQ(actor().getQueueCount(), 0);
    EXPECT_EQ(actor().m_blendWeight, 0.5f);
    EXPECT_EQ(actor().m_animationState->getTimeScale(), 2.0f);
    EXPECT_EQ(actor().m_blendAnimationState->getTimeScale(), 2.0f);
    step(0.25f);
    // The step covers 0.25 s at double speed, which takes the position from 1.25 to 1.75.
    EXPECT_NEAR(actor().m_animationState->getPosition(), 1.75f, 1e-4);

    // Stopping freezes the pair at speed 0 and also makes the component forget it, so the same two
    // names are no longer treated as a repeat below.
    visuals->stopBlendedAnimations();
    EXPECT_EQ(actor().m_animationState->getTimeScale(), 0.0f);
    EXPECT_EQ(visuals->getCurrentTimeScale(), 0.0f);
    visuals->playBlendedAnimations(kToken("walk"), kToken("run"), 0.5f, 1.0f);
    EXPECT_GT(actor().getQueueCount(), 0) << "after a stop the pair starts again";
}

TEST_F(Visuals, ManualAnimationsFollowTheirPercentAndPauseFreezesBothLayers)
{
    make();
    // The last argument asks for a cut, seen as blend mode 0. The start of "run" further down
    // passes false and gets the pose blend, mode 2.
    visuals->startManualAnimation(kToken("walk"), 0.0f, true);
    EXPECT_TRUE(actor().getCurrentParams().m_manual);
    EXPECT_EQ(actor().getCurrentParams().m_blendMode, 0);
    step(0.0f);
    visuals->setManualAnimationPercent(0.25f);
    // The walk lasts 2 s, so 0.25 of it is the position 0.5 s.
    EXPECT_NEAR(actor().m_animationState->getPosition(), 0.5f, 1e-5);
    step(1.0f);
    EXPECT_NEAR(actor().m_animationState->getPosition(), 0.5f, 1e-5) << "the clock does not move it";
    visuals->startManualAnimation(kToken("run"), 0.5f, false);
    EXPECT_EQ(actor().getCurrentParams().m_blendMode, 2);

    // The forced play puts the actor back on the clock, so the pause is tested on an ordinary
    // animation.
    visuals->playAnimation(kToken("walk"), params(1.0f, true), 0.0f, true);
    step(0.0f);
    visuals->setPaused(true);
    const float held = actor().m_animationState->getPosition();
    step(0.5f);
    EXPECT_EQ(actor().m_animationState->getPosition(), held);
    // Pausing turns the running animation into a manual one. The clock no longer moves it, but
    // setting a percent still does.
    visuals->setManualAnimationPercent(0.9f);
    EXPECT_NE(actor().m_animationState->getPosition(), held) << "paused is manual";
    visuals->reset(true);
    EXPECT_FALSE(actor().m_animationState->isManual()) << "a reset unpauses";
}

TEST_F(Visuals, TagsBecomeStateEngineEventsAndBonesAreCachedOnlyWhenFound)
{
    make(false);
    // 255 is the answer for a bone that cannot be found. Had this miss been cached, the lookup
    // after activation would return it again instead of 2.
    EXPECT_EQ(visuals->getBoneID(kToken("hand")), 255) << "inactive: no bones yet";
    ASSERT_TRUE(activate(actor()));
    EXPECT_EQ(visuals->getBoneID(kToken("hand")), 2) << "the miss was not kept";
    EXPECT_EQ(visuals->getBoneID(kToken("tail")), 255);
    // The 7s mark the transform, so a failed lookup that wrote to it would be noticed.
    kTransform hand(kVectorF3(7, 7, 7), 1.0f, kQuatF4(0, 0, 0, 1));
    EXPECT_FALSE(visuals->getWorldSpaceBoneTransform(kToken("tail"), hand));
    EXPECT_EQ(hand.x, 7.0f) << "untouched";
    ASSERT_TRUE(visuals->getWorldSpaceBoneTransform(kToken("hand"), hand));
    EXPECT_FLOAT_EQ(hand.x, 1.0f + 10.0f) << "arm (1, 0, 0), hand (0, 2, 0), the actor at x 10";
    EXPECT_FLOAT_EQ(hand.y, 2.0f);

    // Tags, loops and ends reach the state engine and the owner's listeners.
    objtest::kTestThing& ear = *thing("Ear");
    ear.registerMessage(kToken("heard"), ktMessageFunc(&ear, &objtest::kTestThing::onSender, ear.getHeap()));
    kEventScriptCallback callback(kToken("heard"));
    // One message is hooked to all three events, so the log counts them together: two tags, one
    // loop and one end make four lines.
    for (const char* event : {"onAnimationTag", "onAnimationLoop", "onAnimationEnd"})
        ASSERT_TRUE(hero->registerEventCallback(callback, ear, kToken(event), objtest::args(), true));
    // Throws away whatever was logged before, so the comparison below sees only these four calls.
    takeLog();
    visuals->onAnimationTag(kToken("walk"), kToken("STEP"), 0.5f);
    visuals->onAnimationTag(kToken("walk"), kToken("STEP"), 0.7f);
    // The tag's own name arrives as the event, once per call, whatever the time that came with it.
    EXPECT_EQ(events("STEP"), 2);
    visuals->onAnimationLoop(kToken("walk"));
    visuals->onAnimationEnd(kToken("walk"));
    EXPECT_EQ(takeLog(), std::vector<std::string>(4, "heard Ear from Hero"));

    // Returns true and writes the variable only when the damage has an animation of its own. For
    // Ice the slide-back token comes up, so the call returns false and the variable keeps
    // "flinch".
    EXPECT_TRUE(visuals->setKnockbackAnimation(aDamageMask::fromName(kToken("Fire"))));
    EXPECT_EQ(tokenVariable("knockbackAnimationName"), kToken("flinch"));
    EXPECT_FALSE(visuals->setKnockbackAnimation(aDamageMask::fromName(kToken("Ice")))) << "the slide-back";
    EXPECT_EQ(tokenVariable("knockbackAnimationName"), kToken("flinch"));
    visuals->setDefaultDeathAnimation();
    EXPECT_EQ(tokenVariable("deathAnimationName"), kToken("die"));
    visuals->setDefaultTempAnimation();
    EXPECT_EQ(tokenVariable("tempAnimationName"), kToken("idle"));
}

TEST_F(Visuals, AttachmentsAreMadeAndRemovedAtTheNextTick)
{
    make();
    const std::uint32_t before = manager.getObjectCount();
    // Nothing is made yet; the request waits for the next tick under the name "weapon". The
    // removal finds it still waiting and cancels it.
    visuals->addAttachment(kToken("Sword"), kToken("weapon"), kVectorF3(0, 0, 1), hero->getID());
    visuals->removeAttachment(kToken("weapon"));
    visuals->tick(0.0f);
    EXPECT_EQ(manager.getObjectCount(), before) << "added and removed before the tick: nothing made";

    visuals->addAttachment(kToken("Sword"), kToken("weapon"), kVectorF3(0, 0, 1), hero->getID());
    // No object has the id 999, so this request is dropped when the tick handles it, without
    // disturbing the one before it.
    visuals->addAttachment(kToken("Sword"), kToken("spare"), kVectorF3(), 999);
    visuals->tick(0.0f);
    ASSERT_EQ(visuals->getAttached().getCount(), 1) << "an owner that is not there gets nothing";
    // The list maps the attachment's name to an object id, so the object itself has to be fetched
    // from the manager and may be null.
    kGameObject* sword = manager.getGameObject(visuals->getAttached().find(kToken("weapon"))->data());
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->getAttachee(), hero);
    EXPECT_EQ(sword->getArchetype()->getDDFName(), kToken("Sword"));

    // Both requests carry the same name and fall into one tick, so they cancel out and the sword
    // already in place stays alive.
    visuals->removeAttachment(kToken("weapon"));
    visuals->addAttachment(kToken("Sword"), kToken("weapon"), kVectorF3(), hero->getID());
    visuals->tick(0.0f);
    EXPECT_EQ(visuals->getAttached().getCount(), 1) << "removed and added again: kept";
    EXPECT_FALSE(sword->isDying());

    // With no new request behind it, the removal takes effect at the tick: the name leaves the
    // list and the object starts to die.
    visuals->removeAttachment(kToken("weapon"));
    visuals->tick(0.0f);
    EXPECT_EQ(visuals->getAttached().getCount(), 0);
    EXPECT_TRUE(sword->isDying());
}

TEST_F(Visuals, SpawnedEffectsAppearAtTheirNamedPositions)
{
    make();
    kTransform heroAt(kVectorF3(10, 0, 4), 1.0f, kQuatF4(0, 0, 0, 1));
    // Only the game object is moved; the actor stays at z = 0. That is why the hand is expected at
    // z = 0 while the owner's own position has z = 4.
    hero->setTransform(heroAt);
    kDynamicsBody body;
    // With a length of 2, an unnormalised direction would put the ground at 4 - 3 * 2 = -2 instead
    // of 4 - 3 = 1.
    body.m_gravityDirection = kVectorF3(0, 0, -2); // normalised before use
    body.m_groundHeight = 0.5f;
    body.setBodyGroundData(kVectorF3(0, 0, 1), true, 3.0f, nullptr);
    // The feet are 0.5 below the owner, at 3.5. "GROUND_BENEATH hand" takes x and y from the hand
    // and z from the ground. An unknown bone falls back to the owner's position, and so does
    // "GROUND_BENEATHhand", because the keyword needs the blank after it.
    struct
    {
        const char* position;
        float x, y, z;
    } cases[] = {
        {"CENTER_POSITION", 10, 0, 4},
        {"GROUND_POSITION", 10, 0, 1},
        {"BETWEEN_FEET_POSITION", 10, 0, 3.5f},
        {"GROUND_BENEATH hand", 11, 2, 1},
        {"hand", 11, 2, 0},
        {"tail", 10, 0, 4},
        {"GROUND_BENEATHhand", 10, 0, 4},
    };
    for (const auto& c : cases)
    {
        // The false asks for an effect that does not follow, so it is placed once in the world and
        // has no attachee.
        visuals->spawnObject(kToken("Smoke"), kString(c.position), false, *hero, body);
        kGameObject* smoke = newest();
        ASSERT_NE(smoke, nullptr);
        EXPECT_EQ(smoke->getAttachee(), nullptr);
        EXPECT_FLOAT_EQ(smoke->getPosition().x, c.x) << c.position;
        EXPECT_FLOAT_EQ(smoke->getPosition().y, c.y) << c.position;
        EXPECT_FLOAT_EQ(smoke->getPosition().z, c.z) << c.position;
    }
    // Without ground contact the ground positions stay at the owner.
    body.setBodyGroundData(kVectorF3(0, 0, 1), false, kMath::K_FLOAT_MAX, nullptr);
    visuals->spawnObject(kToken("Smoke"), kString("GROUND_POSITION"), false, *hero, body);
    EXPECT_FLOAT_EQ(newest()->getPosition().z, 4.0f);
    // A following effect rides on the owner.
    const std::uint32_t before = manager.getObjectCount();
    // The bone is unknown, yet the effect is still made and attached to the owner.
    visuals->spawnObject(kToken("Smoke"), kString("tail"), true, *hero, body);
    EXPECT_EQ(manager.getObjectCount(), before + 1);
    EXPECT_EQ(newest()->getAttachee(), hero);
    // A spawned child learns who spawned it.
    visuals->spawnObject(kToken("Spark"), kString("CENTER_POSITION"), false, *hero, body);
    // The cast is right only for objects made from the "Spark" definition, so the name is asserted
    // before the creator is read.
    auto* spark = static_cast<avvistest::tSpark*>(newest());
    ASSERT_EQ(spark->getArchetype()->getDDFName(), kToken("Spark"));
    EXPECT_EQ(spark->creator, hero->getID());
    // Hit effects: by the damage when damaged, "NONE" makes nothing.
    visuals->spawnHitEffect(aDamageMask::fromName(kToken("Fire")), true, kTransform());
    EXPECT_EQ(newest()->getArchetype()->getDDFName(), kToken("Spark"));
    // Ice has no entry of its own, so the default hit effect "Puff" appears.
    visuals->spawnHitEffect(aDamageMask::fromName(kToken("Ice")), true, kTransform());
    EXPECT_EQ(newest()->getArchetype()->getDDFName(), kToken("Puff"));
    const std::uint32_t count = manager.getObjectCount();
    // Without damage the type's no-damage effect is used whatever the damage mask says. Here that
    // is "NONE", so the object count stays the same.
    visuals->spawnHitEffect(aDamageMask::fromName(kToken("Fire")), false, kTransform());
    EXPECT_EQ(manager.getObjectCount(), count);
}

TEST_F(Visuals, TwoFlashesEndApartEachRestoringItsOwnGroup)
{
    make();
    // The argument weighs the default colour against the damage colour: 1 gives white, 0 gives
    // red, and 0.5 gives a green of 0.5 between 1 and 0.
    visuals->processFadeFromDamage(0.5f);
    EXPECT_EQ(logged("model 1 setColour"), (std::vector<std::string>{"3 1 0.5 0.5 1"}));
    ktArray<unsigned long> group;
    group.add(1);
    group.add(2);
    // The first flash covers the whole model for 0.2 s and the second only the group of 1 and 2
    // for 0.5 s. The group is registered first, and the index 0 it gets then appears in its colour
    // line after the 3.
    visuals->geometryFlashColour(aVisualsComponent::RED_COLOUR, 0.2f);
    visuals->geometryFlashColour(aVisualsComponent::COOL_BLUE_COLOUR, 0.5f, group);
    EXPECT_EQ(logged("model 1"), (std::vector<std::string>{"setColour 3 1 0 0 1", "registerGroup 1 2 -> 0",
                                                           "setColour 3 0 0 1 1 1"}));
    // The new fade is remembered but not drawn. It shows up as the red that each flash restores
    // when it ends.
    visuals->processFadeFromDamage(0.0f);
    EXPECT_TRUE(logged("model 1 setColour").empty()) << "not shown while a flash runs";
    // After 0.3 s only the first flash has ended. The ticks add up to 0.4 s and then 0.6 s, which
    // passes the 0.5 s of the second.
    visuals->tick(0.3f);
    EXPECT_EQ(logged("model 1 setColour"), (std::vector<std::string>{"3 1 0 0 1"}))
        << "the whole model, faded";
    visuals->tick(0.1f);
    EXPECT_TRUE(logged("model 1 setColour").empty());
    visuals->tick(0.2f);
    EXPECT_EQ(logged("model 1 setColour"), (std::vector<std::string>{"3 0 1 0 0 1"})) << "then the group";
    EXPECT_TRUE(visuals->getColourFlashes().isEmpty());

    // The fade in the middle must write nothing while the override holds. Both colours are white
    // here, so it is the number of lines, two and not three, that shows it.
    visuals->setCurrentEmittanceColour(aVisualsComponent::WHITE_COLOUR);
    visuals->processFadeFromDamage(1.0f);
    visuals->resetCurrentEmittanceColour();
    EXPECT_EQ(logged("model 1 setColour"), (std::vector<std::string>{"3 1 1 1 1", "3 1 1 1 1"}))
        << "an override holds until it is reset to the faded colour";
}

TEST_F(Visuals, DamageEffectsAppearAtRandomFreeLocationsAsHealthRunsLow)
{
    make();
    tAudio audio;
    // The sequence from seed 1 starts 16838, 5758, 10113, 17515: with two
    // locations the indices are 1 (hand), 0 (arm), 0, 1.
    kSystem::srand(1);
    // The effect starts at a ratio of 0.5 or below, so 0.6 is too healthy. No random number may be
    // used up either, which the direct call to rand confirms.
    visuals->processDamageEffects(0.6f, &audio);
    EXPECT_TRUE(visuals->getDamageEffectObjects().isEmpty()) << "above the effect's ratio";
    EXPECT_EQ(kSystem::rand(), 16838) << "and nothing drawn";
    kSystem::srand(1);
    // Exactly 0.5 already counts. The first draw, 16838 out of 32767, is just over half and so
    // gives index 1 of two locations.
    visuals->processDamageEffects(0.5f, &audio);
    ASSERT_EQ(visuals->getDamageEffectObjects().getCount(), 1);
    EXPECT_EQ(visuals->getDamageEffectBones()[0], 2) << "the hand";
    kGameObject* smoke = manager.getGameObject(visuals->getDamageEffectObjects()[0]);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getAttachee(), hero);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"loop Crackle 0.5 0"}));
    // Without an audio component the effect is still made and only the sound is left out. The
    // second draw, 5758, gives index 0, the arm.
    visuals->processDamageEffects(0.4f, nullptr);
    ASSERT_EQ(visuals->getDamageEffectObjects().getCount(), 2);
    EXPECT_EQ(visuals->getDamageEffectBones()[1], 1) << "the arm";
    // The third and fourth draws, 10113 and 17515, hit the arm and the hand, which are taken. A
    // taken location is not drawn again, so nothing is made and no sound starts.
    visuals->processDamageEffects(0.3f, &audio);
    visuals->processDamageEffects(0.2f, &audio);
    EXPECT_EQ(visuals->getDamageEffectObjects().getCount(), 2) << "both bones are marked";
    EXPECT_EQ(audio.calls.size(), 1u);

    visuals->reset(false);
    EXPECT_EQ(visuals->getDamageEffectObjects().getCount(), 2) << "a reset keeps them";
    // Unlike a reset, this ends the objects and empties the list, so the locations are free for
    // the draws below.
    visuals->clearDamageEffects(&audio);
    EXPECT_TRUE(visuals->getDamageEffectObjects().isEmpty());
    EXPECT_TRUE(smoke->isDying());

    // Seed 2433918595 first draws 32767: index 2 of two locations, nothing.
    kSystem::srand(2433918595u);
    // The largest draw scales to 32767 / 32767 * 2 = 2, one past the last location. The call must
    // make nothing, and the next draw works normally.
    visuals->processDamageEffects(0.5f, &audio);
    EXPECT_TRUE(visuals->getDamageEffectObjects().isEmpty());
    visuals->processDamageEffects(0.5f, &audio);
    EXPECT_EQ(visuals->getDamageEffectObjects().getCount(), 1) << "then 12691: the arm";
}

TEST_F(Visuals, BlinkingAlternatesForItsTimeAndEndsOpaqueOrInvisible)
{
    make();
    // The first see-through value is written at once, before any tick, so it carries no tick
    // number in the list.
    visuals->setBlinking(1.0f);
    std::vector<std::string> seen = logged("model 1 setValue 0");
    // 22 ticks of 0.05 s cover 1.1 s, a little more than the blink, so its end falls inside the
    // loop.
    for (int i = 0; i < 22; ++i)
    {
        visuals->tick(0.05f);
        // Each value is stored with its tick, so "3:0.3" means that the fourth tick, at 0.2 s,
        // wrote 0.3.
        for (const std::string& v : logged("model 1 setValue 0"))
            seen.push_back(std::to_string(i) + ":" + v);
    }
    // Toggles every 0.1 s (two ticks), the last toggle at 0.9 s; opaque at 1 s.
    const std::vector<std::string> expected = {"0.3",    "1:0.9",  "3:0.3",  "5:0.9",  "7:0.3", "9:0.9",
                                               "11:0.3", "13:0.9", "15:0.3", "17:0.9", "19:1"};
    ASSERT_GE(seen.size(), expected.size());
    // Only the first ten values are compared with their ticks. Sums of 0.05 are not exact in
    // floating point, so for the end only the value after the colon is checked.
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 10),
              std::vector<std::string>(expected.begin(), expected.begin() + 10));
    EXPECT_EQ(seen.back().substr(seen.back().find(':') + 1), "1");

    visuals->startInvisibility(kToken("cloak"), aVisualsComponent::NO_TIME_LIMIT);
    visuals->setBlinking(0.2f);
    renderer.log.clear();
    // Six ticks make 0.3 s, enough to run past the blink of 0.2 s.
    for (int i = 0; i < 6; ++i)
        visuals->tick(0.05f);
    const std::vector<std::string> last = logged("model 1 setValue 0");
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back(), "0.3") << "ends see-through while invisible";
}

TEST_F(Visuals, AnUntimedInvisibilityLastsUntilStopped)
{
    make();
    // Every start writes the see-through value again, even when the avatar is already invisible,
    // which gives the two lines checked below.
    visuals->startInvisibility(kToken("cloak"), aVisualsComponent::NO_TIME_LIMIT);
    visuals->startInvisibility(kToken("potion"), 0.5f);
    EXPECT_EQ(logged("model 1 setValue 0"), (std::vector<std::string>{"0.3", "0.3"}));
    // The two ticks add up to 0.6 s and pass the potion's 0.5 s. The avatar turns opaque only when
    // the last reason is gone, so nothing is written.
    visuals->tick(0.3f);
    visuals->tick(0.3f);
    visuals->tick(1000.0f);
    EXPECT_TRUE(logged("model 1 setValue 0").empty()) << "the potion ran out; the cloak stays";
    EXPECT_TRUE(visuals->isInvisible());
    // The potion has already ended, so stopping it changes nothing. The single "1" in the log
    // comes from stopping the cloak.
    visuals->stopInvisibility(kToken("potion"));
    visuals->stopInvisibility(kToken("cloak"));
    EXPECT_EQ(logged("model 1 setValue 0"), (std::vector<std::string>{"1"}));
    EXPECT_FALSE(visuals->isInvisible());

    visuals->startInvisibility(kToken("potion"), 0.5f);
    visuals->tick(0.6f);
    EXPECT_EQ(logged("model 1 setValue 0"), (std::vector<std::string>{"0.3", "1"})) << "timed: runs out";
}

// An actor's model is only made when its instance activates: an avatar
// hidden before that (a cheat on the hero placed at a level's start) is
// drawn see-through from its first tick with a model, not opaque as the
// model was loaded; one left opaque leaves the new model as loaded.
TEST_F(Visuals, AModelMadeAfterTheAvatarWasHiddenIsDrawnSeeThrough)
{
    make(false);
    // There is no model to write to yet, so the state has to be kept until one exists.
    visuals->startInvisibility(kToken("cheat"), aVisualsComponent::NO_TIME_LIMIT);
    ASSERT_TRUE(activate(actor()));
    // Called only for its side effect of emptying the log; what the activation wrote does not
    // matter here.
    logged("model 1 setValue 0");
    visuals->tick(0.05f);
    EXPECT_EQ(logged("model 1 setValue 0"), (std::vector<std::string>{"0.3"}));
    // A second tick must not write again, because the new model has already been brought up to
    // date.
    visuals->tick(0.05f);
    EXPECT_TRUE(logged("model 1 setValue 0").empty()) << "once";
    visuals->stopInvisibility(kToken("cheat"));
    EXPECT_EQ(logged("model 1 setValue 0"), (std::vector<std::string>{"1"}));
}

TEST_F(Visuals, AModelMadeWhileTheAvatarIsOpaqueIsLeftAsLoaded)
{
    make(false);
    ASSERT_TRUE(activate(actor()));
    // Drops the lines from loading the model, so a value found below could only have been written
    // by the tick.
    renderer.log.clear();
    visuals->tick(0.05f);
    EXPECT_TRUE(logged("model 1 setValue 0").empty());
}

TEST_F(Visuals, TraceTagsSwitchTheBonesOfTheCurrentTrace)
{
    make();
    aTraceComponent& traces = *visuals->getTraces();
    visuals->setTraceActive(true);
    // Level 2 selects trace 1, which shares its bone with trace 0. This makes it possible to tell
    // the bone flag from being the current trace.
    visuals->setTraceName(kToken("swing"), 2);
    EXPECT_FALSE(traces.getTraceActive(0));
    EXPECT_TRUE(traces.getTraceActive(1));
    EXPECT_FALSE(traces.getTraceActive(2));

    // This tag takes the path an animation would use, while the next goes straight to
    // processTraceTags; both have the same effect.
    visuals->onAnimationTag(kToken("walk"), kToken("TRACE_ENABLE_hand"), 0.1f);
    visuals->processTraceTags(kToken("TRACE_ENABLE_arm"));
    // A tag sets the flag of every trace on its bone, whether or not that trace is current, so the
    // hand switches traces 0 and 1 together.
    EXPECT_TRUE(traces.getTraceNodeActive(0) && traces.getTraceNodeActive(1) && traces.getTraceNodeActive(2));
    visuals->processTraceTags(kToken("TRACE_DISABLE_hand"));
    EXPECT_FALSE(traces.getTraceNodeActive(0));
    EXPECT_FALSE(traces.getTraceNodeActive(1));
    EXPECT_TRUE(traces.getTraceNodeActive(2)) << "another bone keeps its flag";
    // These tags name an unknown bone, lack the bone or lack part of the keyword. Checking one
    // flag that is on and one that is off shows that neither direction was triggered.
    for (const char* tag :
         {"TRACE_DISABLE_tail", "TRACE_DISABLE", "TRACE_DISABLE_", "TRACE_ENABLE", "DISABLE_arm", "TRACE"})
    {
        visuals->processTraceTags(kToken(tag));
        EXPECT_TRUE(traces.getTraceNodeActive(2)) << tag;
        EXPECT_FALSE(traces.getTraceNodeActive(0)) << tag;
    }

    // After "ENABLE", "DISABLE" is looked for from the keyword's position in
    // the text that follows it: here it starts that text, so it is part of
    // the bone's name ("DISABLE_arm", which no trace uses), not a keyword.
    visuals->processTraceTags(kToken("TRACE_ENABLE_DISABLE_arm"));
    EXPECT_TRUE(traces.getTraceNodeActive(2)) << "arm is not disabled";
    EXPECT_FALSE(traces.getTraceNodeActive(0));

    // Fed only while the switch, the trace and its bone are all on.
    visuals->processTraceTags(kToken("TRACE_ENABLE_hand"));
    visuals->setTransform(hero->getTransform(), 0.0f);
    // Each setTransform feeds one row, so two calls give length 2. Trace 0 has its bone flag on as
    // well but is not current, so it stays empty.
    visuals->setTransform(hero->getTransform(), 0.0f);
    EXPECT_EQ(traces.getTrace(1).getLength(), 2);
    EXPECT_EQ(traces.getTrace(0).getLength(), 0);
    EXPECT_FLOAT_EQ(traces.getTrace(1).historyTransformGet(0).y, 2.0f) << "the hand's world transform";

    // The reset clears the switch and the bone flags, so the tag further down has to set the arm's
    // flag anew.
    visuals->reset(true);
    EXPECT_FALSE(traces.isActive()) << "a reset switches traces off";
    EXPECT_FALSE(traces.getTraceNodeActive(2));
    // The permission is checked when the switch is turned on. It does not stop tags from setting
    // bone flags, but without the switch no trace becomes active.
    visuals->setTracesAllowed(false);
    visuals->setTraceActive(true);
    EXPECT_FALSE(traces.isActive()) << "not allowed: the switch stays off";
    visuals->processTraceTags(kToken("TRACE_ENABLE_arm"));
    EXPECT_TRUE(traces.getTraceNodeActive(2)) << "tags still act";
}
} // namespace

namespace
{
TEST_F(Visuals, ItsEndTakesTheActorTheShadowAndEveryObjectItMadeAway)
{
    make();
    visuals->addAttachment(kToken("Sword"), kToken("weapon"), kVectorF3(), hero->getID());
    visuals->tick(0.0f);
    // Seed 1 makes the first draw hit a location, so exactly one damage effect exists.
    kSystem::srand(1);
    visuals->processDamageEffects(0.5f, nullptr);
    ASSERT_EQ(visuals->getAttached().getCount(), 1);
    ASSERT_EQ(visuals->getDamageEffectObjects().getCount(), 1);
    // Both objects are fetched now because their ids are stored in the component, which is gone
    // after the reset.
    kGameObject* sword = manager.getGameObject(visuals->getAttached().find(kToken("weapon"))->data());
    kGameObject* smoke = manager.getGameObject(visuals->getDamageEffectObjects()[0]);
    // Counted while everything is alive, and compared after the step to show that the scene really
    // held something to remove.
    const std::int32_t instances = world->getSceneDatabase().getInstances().getCount();
    visuals.reset();
    EXPECT_TRUE(sword->isDying());
    EXPECT_TRUE(smoke->isDying());
    // The objects are marked as dying at once, but the instances leave the scene only when the
    // world has taken this step.
    step();
    EXPECT_EQ(instances, 5);
    EXPECT_EQ(world->getSceneDatabase().getInstances().getCount(), 0)
        << "the actor, the shadow and three ribbons";
}
} // namespace
