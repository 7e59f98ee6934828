// Animation instances in a flushing world: requests played at the next
// tick in order, evaluation only for drawn or queried instances, requests
// made while inactive, idle after re-activation, bone queries and their
// bounds; props playing their default animation in step with the clock;
// actors cutting, cross-fading, blending from a pose snapshot and holding a
// weight, and the root-motion drive blended in a cross-fade and summing to
// the clip's root path.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/DisplaySystem/kDisplaySystem_TestSupport.h"
#include "engine/Math/kMath_Frustum.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "kAnimationSystem_TestSupport.h"

namespace
{
using disctest::file;

using animtest::positionClip;
using animtest::positionTrack;

// The arm's x at clip time t of a 2 s walk from 0 to 10, as the key
// quantisation gives it.
float walkX(float t)
{
    // The cast drops the fraction, so the result lies slightly below the straight line: at 0.5 s,
    // 16383.75 becomes key 16383 and x is 2.49989 instead of 2.5. Only times from 0 to 2 are
    // meaningful, since nothing wraps here.
    const float key = static_cast<float>(static_cast<int>(t / 2.0f * 65535.0f));
    return 10.0f * key / 65535.0f;
}

// Keeps the notices as text in the order they came, such as "start walk", so a test can compare
// the whole history at once.
struct tListenerLog : kABCAnimationListener
{
    std::vector<std::string> lines;
    void onAnimationStart(const kToken& name) override
    {
        lines.push_back(std::string("start ") + name.str());
    }
    void onAnimationEnd(const kToken& name) override { lines.push_back(std::string("end ") + name.str()); }
};

// 0.8 s: the root rises to 1.5 on a half sine in eight even steps and comes
// back to exactly 0 (the key bytes over the root's 0 ... 1.5 range). Its
// maps fit the arm model.
animformat::Clip hop()
{
    animformat::Clip c;
    c.duration = 0.8f;
    // A key byte of 255 stands for the top of the range: 255 gives 1.5, and 98 gives 98 / 255 *
    // 1.5 = 0.576. x and y have a range of 0 and stay put.
    c.rootMax = {0, 0, 1.5f, 0};
    c.boneMap = {0, 255, 255};
    // The times are eighths of 65535 with the fraction dropped. The middle key, 32767, falls at
    // 0.4 s of the 0.8 s clip, where z has its top value.
    const std::vector<std::uint16_t> times = {0, 8191, 16383, 24575, 32767, 40959, 49151, 57343, 65535};
    const std::vector<std::uint16_t> z = {0, 98, 180, 236, 255, 236, 180, 98, 0};
    animformat::BoneTrack root;
    root.positionTimes = times;
    // Each axis has its own list, and each list needs one entry for each of the nine times, even
    // the two axes that do not move.
    root.positions = {std::vector<std::uint16_t>(9, 0), std::vector<std::uint16_t>(9, 0), z};
    c.bones = {root};
    animformat::fitMaps(c, animtest::armModel());
    return c;
}

// All actors of a test come from one shared element, made from a template in memory and so ready
// when SetUp ends. Props and other special cases build their own element through data().
struct Instances : animtest::WorldFixture
{
    std::vector<std::unique_ptr<kAnimationTemplate>> templates;
    kActorElement* actors = nullptr;

    void SetUp() override
    {
        registerFactory_kActorElement();
        registerFactory_kPropElement();
        registerFactory_kActorInstance();
        registerFactory_kPropInstance();
        // The first list of positionClip is the bone map: {255, 0, 255} gives the only track to
        // bone 1, the arm, and {0, 255, 255} gives it to bone 0, the root. W and R therefore show
        // in the pose, DX, DY and UP in the root motion.
        startWorld(
            {file("A.TMF", animformat::model(animtest::armModel())),
             // The arm walks from x 0 to 10; the run holds it at 100.
             file("W.TAF", animtest::clipFile(
                               positionClip({255, 0, 255}, {positionTrack({0, 65535}, {0, 10}, {0, 0})}))),
             file("R.TAF", animtest::clipFile(positionClip({255, 0, 255}, {positionTrack({0}, {100}, {0})}))),
             // The root moves 20 along x, or 40 along y, over the clip.
             file("DX.TAF", animtest::clipFile(
                                positionClip({0, 255, 255}, {positionTrack({0, 65535}, {0, 20}, {0, 0})}))),
             file("DY.TAF", animtest::clipFile(
                                positionClip({0, 255, 255}, {positionTrack({0, 65535}, {0, 0}, {0, 40})}))),
             file("UP.TAF", animtest::clipFile(hop()))});
        actors = component->loadActorElement(data());
    }
    // Each call makes a new template, kept by the fixture until the test ends. As templates from
    // memory are not shared, each call also leads to an element of its own.
    const kAnimationTemplate& data()
    {
        templates.push_back(std::make_unique<kAnimationTemplate>());
        kAnimationTemplateData* d = templates.back()->createData();
        d->m_modelFilename = kTokenPath("A.TMF");
        d->m_radius = 4.0f;
        d->m_maxRing = 1;
        d->addAnimation(kToken("walk"), kTokenPath("W.TAF"));
        d->addAnimation(kToken("run"), kTokenPath("R.TAF"));
        d->addAnimation(kToken("dx"), kTokenPath("DX.TAF"));
        d->addAnimation(kToken("dy"), kTokenPath("DY.TAF"));
        d->addAnimation(kToken("hop"), kTokenPath("UP.TAF"));
        return *templates.back();
    }
    kActorInstance* actor(bool active = true)
    {
        // The check inside is an EXPECT because a fatal assertion can only be used in a function
        // returning void. Passing false leaves the instance without an activation request, for
        // tests that act on it before it becomes active.
        auto* a = static_cast<kActorInstance*>(actors->createInstance(kTransform()));
        if (active)
        {
            EXPECT_TRUE(activate(*a));
        }
        return a;
    }
    // The tests below show the values: mode 0 cuts, 1 cross-fades from the playing clip and 2
    // blends from a snapshot of the pose. The length is in seconds, and curve 1 selects the Bezier
    // weight instead of the linear one.
    static kAnimationParams params(bool loop = false, std::int32_t mode = 0, float length = 0.1f,
                                   std::int32_t curve = 0)
    {
        kAnimationParams p;
        p.m_loop = loop;
        p.m_blendMode = mode;
        p.m_blendLength = length;
        p.m_blendCurve = curve;
        return p;
    }
    // This query is not neutral: it brings a stale pose up to date and marks the instance as used,
    // so the next tick evaluates it too. Tests about evaluation depend on when it is called.
    static float armX(kAnimationInstance& a)
    {
        kTransform out;
        a.getModelSpaceBoneTransform(1, out);
        return out.x;
    }
};

// Requests are only queued and take effect at the next tick, all in one go. The listener is
// registered twice, yet the log must hold each notice once.
TEST_F(Instances, RequestsPlayInOrderAtTheNextTick)
{
    kActorInstance* a = actor();
    tListenerLog log;
    a->registerListener(log);
    a->registerListener(log);
    a->playAnimation(kToken("walk"), params());
    a->playAnimation(kToken("run"), params());
    EXPECT_EQ(a->getQueueCount(), 2);
    EXPECT_EQ(a->m_animationState->getPhase(), kAnimationState::PHASE_DONE)
        << "nothing plays before the tick";
    // Both requests are handled in this one tick. The walk is replaced by the run before it counts
    // as started, so no notice about the walk is sent.
    step(0.5f);
    EXPECT_EQ(a->getQueueCount(), 0);
    EXPECT_EQ(a->m_animationState->getName(), kToken("run"));
    EXPECT_EQ(log.lines, std::vector<std::string>{"start run"}) << "once, and only the second clip's start";
    EXPECT_TRUE(a->getPropertyMask() & kInstance::PROPERTY_ANIMATING);

    // An unknown name is dropped: the run plays on.
    a->playAnimation(kToken("nope"), params());
    step(0.5f);
    EXPECT_EQ(a->m_animationState->getName(), kToken("run"));
    // Two steps of 0.5 s give 1.0, so the unknown request neither restarted the run nor stopped
    // its time.
    EXPECT_NEAR(a->m_animationState->getPosition(), 1.0f, 1e-5);
    EXPECT_TRUE(a->getPropertyMask() & kInstance::PROPERTY_ANIMATING);

    // The clip ends: the next tick clears the animating bit; a request sets it again.
    step(1.5f);
    EXPECT_EQ(log.lines.back(), "end run");
    step(0.0f);
    EXPECT_FALSE(a->getPropertyMask() & kInstance::PROPERTY_ANIMATING);
    a->unregisterListener(log);
    a->playAnimation(kToken("walk"), params());
    step(0.1f);
    EXPECT_TRUE(a->getPropertyMask() & kInstance::PROPERTY_ANIMATING);
    EXPECT_EQ(log.lines.size(), 2u) << "unregistered";

    // A manual clip never ends by itself: the instance stays animating.
    kAnimationParams manual = params();
    manual.m_manual = true;
    a->playAnimation(kToken("walk"), manual);
    // 3 s would carry an ordinary 2 s clip past its end. A manual clip does not finish, not even
    // when its owner sets the time to the end itself.
    step(3.0f);
    a->m_animationState->manualUpdateAnimationTime(2.0f);
    step(1.0f);
    EXPECT_NE(a->m_animationState->getPhase(), kAnimationState::PHASE_DONE);
    EXPECT_TRUE(a->getPropertyMask() & kInstance::PROPERTY_ANIMATING);
}

// A listener that, hearing a start, registers many more (the instance's
// array grows and moves) and unregisters one not yet told.
struct tRecruiter : tListenerLog
{
    kAnimationInstance* instance = nullptr;
    tListenerLog* dismiss = nullptr;
    std::vector<std::unique_ptr<tListenerLog>> recruits;
    // The guard lets only the first start do the recruiting. Without it a later start would
    // register 32 more listeners, and the test counts on exactly 32.
    void onAnimationStart(const kToken& name) override
    {
        tListenerLog::onAnimationStart(name);
        if (!recruits.empty())
            return;
        for (int i = 0; i < 32; ++i)
        {
            recruits.push_back(std::make_unique<tListenerLog>());
            instance->registerListener(*recruits.back());
        }
        // The one dismissed was registered after this listener and is still waiting for its turn,
        // so it must not hear the notice in progress.
        instance->unregisterListener(*dismiss);
    }
};

// A notice reaches those registered when it began that are still
// registered at their turn; listeners registered meanwhile hear the next.
TEST_F(Instances, ListenersMayRegisterAndUnregisterOthersWhileTheyAreTold)
{
    // The order of registration matters: first, recruiter, dismissed, last. One listener is told
    // before the change and two come after it, of which one is removed and the other must still be
    // reached.
    kActorInstance* a = actor();
    tListenerLog first, dismissed, last;
    tRecruiter recruiter;
    recruiter.instance = a;
    recruiter.dismiss = &dismissed;
    // The list needs one pointer type for all its members, hence the cast of the recruiter to its
    // base.
    for (tListenerLog* l : {&first, static_cast<tListenerLog*>(&recruiter), &dismissed, &last})
        a->registerListener(*l);
    a->playAnimation(kToken("walk"), params());
    step(0.5f);
    const std::vector<std::string> started{"start walk"};
    EXPECT_EQ(first.lines, started);
    EXPECT_EQ(recruiter.lines, started);
    EXPECT_TRUE(dismissed.lines.empty());
    EXPECT_EQ(last.lines, started);
    ASSERT_EQ(recruiter.recruits.size(), 32u);
    for (const auto& r : recruiter.recruits)
        EXPECT_TRUE(r->lines.empty());

    // The 2 s clip ends here, at 2.5 s. For the recruits this is the first notice that began after
    // they were registered, so it is the only one they hear.
    step(2.0f);
    const std::vector<std::string> ended{"start walk", "end walk"};
    EXPECT_EQ(first.lines, ended);
    EXPECT_EQ(last.lines, ended);
    EXPECT_TRUE(dismissed.lines.empty());
    for (const auto& r : recruiter.recruits)
        EXPECT_EQ(r->lines, std::vector<std::string>{"end walk"});
    // The listeners are locals, gone when the test body ends, while the instance lives in the
    // world until later. They are taken off first so that no pointer to them stays behind;
    // dismissed is already off.
    for (const auto& r : recruiter.recruits)
        a->unregisterListener(*r);
    for (tListenerLog* l : {&first, static_cast<tListenerLog*>(&recruiter), &last})
        a->unregisterListener(*l);
}

TEST_F(Instances, TheWorldsReplicatorHearsEveryRequest)
{
    struct Heard : kABCSceneReplicator
    {
        std::vector<std::string> lines;
        void onAnimationQueued(kInstance& instance, const kToken& name, const kAnimationParams& p) override
        {
            lines.push_back(std::string(tessan_typename(instance)) + " " + name.str() + " " +
                            std::to_string(p.m_blendMode) + (p.m_loop ? " loop" : ""));
        }
    } heard;
    // The actor stays inactive and no step runs: the replicator is told when a request is made,
    // not when it is played.
    kActorInstance* a = actor(false);
    // Made before the replicator joined, so it is not in the list below; earlier requests are not
    // reported afterwards.
    a->playAnimation(kToken("walk"), params(true, 1));
    world->addReplicator(heard);
    // A name the element lacks is reported all the same, since it is dropped only when its turn to
    // play comes. A blend is reported as two requests: the first clip with mode 0, then the second
    // with mode 1.
    a->playAnimation(kToken("nope"), params());
    a->blendAnimations(kToken("walk"), kToken("run"), false, 1.0f);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"kActorInstance nope 0", "kActorInstance walk 0",
                                                     "kActorInstance run 1"}));
    // The world tells its replicator of its release: it goes first.
    delete world;
    // The replicator is a local that ends with the test, so the world is deleted before it. The
    // null keeps the fixture from using the deleted world.
    world = nullptr;
}

// A tick moves the clip's time on but computes the pose only if the instance was drawn or queried
// since the last one. The test reads the transforms directly where it must not disturb the marks,
// and uses armX() where it means to query.
TEST_F(Instances, OnlyDrawnOrQueriedInstancesAreEvaluated)
{
    kActorInstance* a = actor();
    a->playAnimation(kToken("walk"), params(true));
    step(0.5f);
    EXPECT_EQ(a->getFlags() & (kAnimationInstance::FLAG_POSE_STALE | kAnimationInstance::FLAG_USED),
              kAnimationInstance::FLAG_POSE_STALE);
    EXPECT_EQ(a->getLocalTransforms()[1].x, 1.0f) << "still the bind pose: nobody looked";

    EXPECT_NEAR(armX(*a), walkX(0.5f), 1e-4) << "a query brings the pose up to date";
    // The query has cleared the stale mark and set the used mark, so the coming tick evaluates the
    // pose by itself and then clears the used mark again.
    EXPECT_EQ(a->getFlags(), kAnimationInstance::FLAG_USED);
    step(0.5f);
    EXPECT_EQ(a->getFlags(), 0u) << "animate evaluated it and cleared the mark";
    EXPECT_NEAR(a->getLocalTransforms()[1].x, walkX(1.0f), 1e-4);
    // Nobody looked since the last tick, so the pose stays at 1.0 s while the clip stands at 1.5
    // s.
    step(0.5f);
    EXPECT_NEAR(a->getLocalTransforms()[1].x, walkX(1.0f), 1e-4) << "unqueried: not evaluated";
    EXPECT_NEAR(a->m_animationState->getPosition(), 1.5f, 1e-5) << "but its time went on";

    a->render(kFrustum(), true);
    EXPECT_NEAR(a->getModelTransforms()[1].x, walkX(1.5f), 1e-4) << "drawing evaluates too";
    step(0.0f);

    // The pose at another time, then the playing pose again.
    kTransform out;
    // The clip's end, 2.0 s, maps to key 65535 and gives exactly 10. Asking for another time must
    // not leave that pose behind, so the query after it has to return to 1.5 s.
    a->getModelSpaceBoneTransformAtTime(1, 2.0f, out);
    EXPECT_NEAR(out.x, 10.0f, 1e-4);
    EXPECT_NEAR(armX(*a), walkX(1.5f), 1e-4);
}

TEST_F(Instances, BoneQueriesAnswerOnlyForBonesTheInstanceHas)
{
    kActorInstance* a = actor(false);
    EXPECT_EQ(a->getBoneId(kString("arm")), kAnimationInstance::INVALID_BONE) << "inactive";
    ASSERT_TRUE(activate(*a));
    EXPECT_EQ(a->getBoneId(kString("arm")), 1u);
    EXPECT_EQ(a->getBoneId(kString("Arm")), kAnimationInstance::INVALID_BONE) << "case matters";
    // The value is unlike any pose of the model, so a comparison shows whether a call wrote to its
    // output. A query for a bone that does not exist must leave the output as it was.
    const kTransform sentinel(kVectorF3(7, 7, 7), 3.0f, kQuatF4(0, 0, 0, 1));
    // The arm model has bones 0, 1 and 2, so 3 is the first index past the end. 1000 does not fit
    // in a byte, so an index cut down to eight bits would show too.
    for (std::uint32_t bone : {3u, 200u, 255u, 1000u})
    {
        kTransform out = sentinel;
        a->getModelSpaceBoneTransform(bone, out);
        EXPECT_EQ(out, sentinel) << bone;
        a->getModelSpaceBoneTransformAtTime(bone, 1.0f, out);
        EXPECT_EQ(out, sentinel) << bone;
    }
    // Each bone's offset is added to its parent's: (1, 0, 0) and (0, 2, 0) give (1, 2, 0) for the
    // hand.
    kTransform hand = sentinel;
    a->getModelSpaceBoneTransform(2, hand);
    EXPECT_NEAR(hand.x, 1.0f, 1e-5) << "the bind pose: the arm's (1, 0, 0) then the hand's (0, 2, 0)";
    EXPECT_NEAR(hand.y, 2.0f, 1e-5);
}

TEST_F(Instances, ARequestWhileInactiveWaitsForActivation)
{
    kActorInstance* a = actor(false);
    a->playAnimation(kToken("walk"), params(true));
    // Three steps bring the clock to 0.75 s while the request stays in the queue.
    for (int i = 0; i < 3; ++i)
        step(0.25f);
    EXPECT_EQ(a->getQueueCount(), 1) << "inactive instances are not ticked";
    ASSERT_TRUE(activate(*a));
    EXPECT_EQ(a->getQueueCount(), 1) << "activated by the flush; the next tick plays it";
    // A step of zero length plays the request without moving the clock, so the position checked
    // below is purely the time the request has waited.
    step(0.0f);
    EXPECT_EQ(a->getQueueCount(), 0);
    EXPECT_EQ(a->m_animationState->getName(), kToken("walk"));
    // The request was stamped at clock 0 and the clock stands at 0.75.
    EXPECT_NEAR(a->m_animationState->getPosition(), 0.75f, 1e-5);
}

TEST_F(Instances, ReactivationLeavesTheInstanceIdle)
{
    kActorInstance* a = actor();
    a->playAnimation(kToken("walk"), params(true));
    step(0.5f);
    ASSERT_TRUE(deactivate(*a));
    ASSERT_TRUE(activate(*a));
    // Deactivating stops the clip but does not wipe its state: name and position remain readable.
    // The owner has to ask again to have anything played.
    EXPECT_EQ(a->m_animationState->getPhase(), kAnimationState::PHASE_DONE);
    EXPECT_EQ(a->m_animationState->getName(), kToken("walk")) << "the last clip is kept";
    EXPECT_NEAR(a->m_animationState->getPosition(), 0.5f, 1e-5);
    step(0.5f);
    EXPECT_NEAR(a->m_animationState->getPosition(), 0.5f, 1e-5) << "and not played";
    EXPECT_FALSE(a->getPropertyMask() & kInstance::PROPERTY_ANIMATING);
    EXPECT_EQ(a->getRadius(), 4.0f) << "the element's radius is submitted after activation";
}

// The element's highest ring is 1. Moving to ring 0 or 1 asks for activation, while 2 is too far
// out and -1 is no ring at all, so both ask for the opposite.
TEST_F(Instances, RingsBeyondTheElementsMaximumDeactivate)
{
    kActorInstance* a = actor(false);
    struct
    {
        std::int32_t previous, current;
        bool active;
    } cases[] = {{-1, 1, true}, {1, 2, false}, {2, 0, true}, {0, -1, false}, {-1, 1, true}};
    for (const auto& c : cases)
    {
        a->ring(c.previous, c.current);
        // The requested state is checked and not the actual one, because ring() only submits the
        // change and no step runs here to carry it out.
        EXPECT_EQ(a->isActiveRequested(), c.active) << c.previous << " to " << c.current;
    }
}

// ---------------------------------------------------------------------------
// Props

struct Props : Instances
{
    // The instance is returned without being activated, since the tests look at what activation
    // itself does to the default animation.
    kPropInstance* prop(kPropElement& element)
    {
        return static_cast<kPropInstance*>(element.createInstance(kTransform()));
    }
};

TEST_F(Props, DefaultAnimationsPlayInStepWithTheClock)
{
    kPropElement* e = component->loadPropElement(data(), kToken("walk"));
    kPropInstance* first = prop(*e);
    ASSERT_TRUE(activate(*first));
    // The state reads 3 from activation until the next tick starts the default clip, and 1 from
    // then on.
    EXPECT_EQ(first->getDefaultAnimationState(), 3u) << "requested, not yet started";
    // 23 steps of 0.2 s bring the clock to 4.6 s before the second prop appears, so the two start
    // far apart.
    for (int i = 0; i < 23; ++i)
        step(0.2f);
    kPropInstance* second = prop(*e);
    ASSERT_TRUE(activate(*second));
    step(0.3f);
    EXPECT_EQ(first->getDefaultAnimationState(), 1u);
    EXPECT_EQ(second->getDefaultAnimationState(), 1u);
    EXPECT_TRUE(second->m_animationState->isLooping());
    // Clock 4.9 of a 2 s loop: both at 0.9.
    EXPECT_NEAR(component->m_clock, 4.9f, 1e-4);
    // The last step takes the clock to 4.9 s, and 4.9 less two loops of 2 s is 0.9. The second
    // prop has been active for only 0.3 s and still stands at 0.9, so the start comes from the
    // clock and not from the activation.
    EXPECT_NEAR(first->m_animationState->getPosition(), 0.9f, 1e-3);
    EXPECT_NEAR(second->m_animationState->getPosition(), first->m_animationState->getPosition(), 1e-4);
}

TEST_F(Props, AnOwnerRequestTakesOver)
{
    kPropElement* e = component->loadPropElement(data(), kToken("walk"));
    // Asked for another animation in its activation frame: the owner's plays,
    // and the default stays enabled.
    kPropInstance* early = prop(*e);
    // The activation is driven by hand so that the loop stops as soon as the prop is active. No
    // step() runs before the owner's request, so the default is still waiting in the queue when
    // that request arrives.
    early->submitActivationTransaction();
    for (int i = 0; i < 40 && !early->isActive(); ++i)
        world->getSceneDatabase().flush(), frame();
    ASSERT_TRUE(early->isActive());
    early->playAnimation(kToken("run"), params());
    step(0.1f);
    EXPECT_EQ(early->m_animationState->getName(), kToken("run"));
    // The default was asked for first and the owner's clip replaced it within the same tick. Its
    // state is still 1, which is why the next activation plays "walk" again.
    EXPECT_EQ(early->getDefaultAnimationState(), 1u);
    ASSERT_TRUE(deactivate(*early));
    ASSERT_TRUE(activate(*early));
    step(0.1f);
    EXPECT_EQ(early->m_animationState->getName(), kToken("walk")) << "restarted by itself";

    // Asked once the default played: given up for later activations.
    early->playAnimation(kToken("run"), params(true));
    EXPECT_EQ(early->getDefaultAnimationState(), 0u);
    step(0.1f);
    ASSERT_TRUE(deactivate(*early));
    ASSERT_TRUE(activate(*early));
    step(0.1f);
    EXPECT_EQ(early->m_animationState->getPhase(), kAnimationState::PHASE_DONE);

    // Without the clip the default is given up for good.
    kPropElement* none = component->loadPropElement(data(), kToken("nope"));
    kPropInstance* still = prop(*none);
    ASSERT_TRUE(activate(*still));
    EXPECT_EQ(still->getDefaultAnimationState(), 2u);
    EXPECT_EQ(still->getQueueCount(), 0);
    step(0.1f); // the radius change, which the world's rings hear, settles first
    ASSERT_TRUE(deactivate(*still));
    ASSERT_TRUE(activate(*still));
    EXPECT_EQ(still->getQueueCount(), 0);
}

// ---------------------------------------------------------------------------
// Actors

TEST_F(Instances, ACrossFadeOnAnIdleActorIsACut)
{
    // An idle actor has no playing clip to fade from, so the request for mode 1 is carried out as
    // mode 0 and the second layer stays unused.
    kActorInstance* a = actor();
    a->playAnimation(kToken("walk"), params(true, 1, 1.0f));
    step(0.5f);
    EXPECT_EQ(a->m_blendMode, 0);
    EXPECT_EQ(a->m_animationState->getName(), kToken("walk"));
    EXPECT_EQ(a->m_blendAnimationState->getPhase(), kAnimationState::PHASE_DONE);

    // Fading in the run over 1 s: the arm goes from the walk to 100.
    a->playAnimation(kToken("run"), params(true, 1, 1.0f));
    step(0.25f);
    EXPECT_EQ(a->m_blendMode, 1);
    EXPECT_EQ(a->m_animationState->getName(), kToken("walk")) << "the main layer keeps playing";
    EXPECT_NEAR(a->m_blendWeight, 0.25f, 1e-5);
    // After 0.25 s of a 1 s fade the weight is 0.25. The walk has gone on to 0.75 s, so the arm is
    // at about 0.75 * 3.75 + 0.25 * 100 = 27.8.
    EXPECT_NEAR(armX(*a), 0.75f * walkX(0.75f) + 0.25f * 100.0f, 1e-3);
    // Three more steps complete the second. The run then moves into the main layer, so afterwards
    // m_animationState names it and no blend is left.
    for (int i = 0; i < 3; ++i)
        step(0.25f);
    EXPECT_EQ(a->m_blendMode, 0) << "complete: the layers swapped";
    EXPECT_EQ(a->m_animationState->getName(), kToken("run"));
    EXPECT_NEAR(armX(*a), 100.0f, 1e-4);

    // Length 0 swaps at the first tick.
    a->playAnimation(kToken("walk"), params(true, 1, 0.0f));
    step(0.5f);
    EXPECT_EQ(a->m_blendMode, 0);
    EXPECT_EQ(a->m_animationState->getName(), kToken("walk"));
}

TEST_F(Instances, AHeldBlendKeepsTheWeightTheOwnerSets)
{
    kActorInstance* a = actor();
    a->blendAnimations(kToken("walk"), kToken("run"), true, 1.0f);
    step(0.5f);
    EXPECT_EQ(a->m_blendMode, 1);
    // The negative length marks a blend without an end. The weight stays at the 0 it began with
    // until the owner writes m_blendWeight.
    EXPECT_EQ(a->m_blendLength, -1.0f);
    EXPECT_EQ(a->m_blendAnimationState->getName(), kToken("run"));
    EXPECT_EQ(a->m_blendWeight, 0.0f);
    EXPECT_NEAR(armX(*a), walkX(0.5f), 1e-4) << "weight 0: the first clip's pose";
    // Eight steps are 4 s, twice the length of either clip, and still the blend is neither
    // completed nor dropped.
    for (int i = 0; i < 8; ++i)
        step(0.5f);
    EXPECT_EQ(a->m_blendMode, 1) << "never completes by itself";
    // The weight is a plain field that the owner may set directly. At 1 the pose is entirely that
    // of the second clip, whose arm is held at 100.
    a->m_blendWeight = 1.0f;
    step(0.0f);
    EXPECT_NEAR(armX(*a), 100.0f, 1e-4);
}

TEST_F(Instances, APoseBlendRestartedKeepsItsSnapshot)
{
    kActorInstance* a = actor();
    a->playAnimation(kToken("walk"), params(true));
    step(1.0f);
    // The query also marks the actor as used, so the next tick evaluates the pose by itself. The
    // check after that tick can therefore read the model transforms without a query.
    const float from = armX(*a);
    a->playAnimation(kToken("run"), params(true, 2, 1.0f));
    step(0.5f); // the snapshot, evaluated by animate, is half way to the run
    EXPECT_EQ(a->m_blendMode, 2);
    // The walk at 1 s has the arm at about 5, so half way to 100 it is at about 52.5.
    const float half = 0.5f * from + 0.5f * 100.0f;
    EXPECT_NEAR(a->getModelTransforms()[1].x, half, 1e-3);
    a->playAnimation(kToken("walk"), params(true, 2, 1.0f));
    step(0.25f);
    EXPECT_NEAR(a->m_blendWeight, 0.25f, 1e-5) << "the blend time restarted";
    // The second blend starts from the 52.5 reached so far and not from the first pose, so the arm
    // does not jump. With the new walk at 0.25 s this gives 0.75 * 52.5 + 0.25 * 1.25, about 39.7.
    EXPECT_NEAR(armX(*a), 0.75f * half + 0.25f * walkX(0.25f), 1e-3) << "from the kept snapshot";
    // Together with the step above this makes 1.25 s, beyond the blend length of 1 s.
    for (int i = 0; i < 4; ++i)
        step(0.25f);
    EXPECT_EQ(a->m_blendMode, 0);
    EXPECT_EQ(a->m_blendPose.getCount(), 0) << "a completed pose blend drops its snapshot";
}

TEST_F(Instances, TheBezierWeightCurve)
{
    // The curve depends only on the shift and on t, so an instance without an element or a world
    // is enough here.
    kActorInstance a;
    struct
    {
        // The weights fit a cubic from 0 to 1 with inner points s and 1 - s: 3(1-t)²ts +
        // 3(1-t)t²(1-s) + t³. For s 0.25 and t 0.25 that is 0.10546875 + 0.10546875 + 0.015625 =
        // 0.2265625. With s 0 it becomes 3t² - 2t³, and with s 1/3 it is simply t.
        float shift, t, weight;
    } cases[] = {{0.0f, 0.5f, 0.5f},        {0.25f, 0.25f, 0.2265625f}, {0.0f, 0.25f, 0.15625f},
                 {1.0f / 3.0f, 0.7f, 0.7f}, {0.0f, 1.0f, 1.0f},         {0.25f, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        a.m_bezierPointShift = c.shift;
        EXPECT_NEAR(a.clacBezierBlendWeight(c.t), c.weight, 1e-6) << c.shift << " at " << c.t;
    }
    // Used by a cross-fade with a curve.
    kActorInstance* b = actor();
    b->playAnimation(kToken("walk"), params(true));
    step(0.1f);
    b->playAnimation(kToken("run"), params(true, 1, 1.0f, 1));
    step(0.5f);
    EXPECT_NEAR(b->m_blendWeight, 0.5f, 1e-5);
    step(0.25f);
    EXPECT_NEAR(b->m_blendWeight, 3 * 0.5625f - 2 * 0.421875f, 1e-5);
}

TEST_F(Instances, TheDriveReportsEachTicksRootMovementBlendedInACrossFade)
{
    kActorInstance* a = actor();
    // A value no clip here produces, so an unchanged output proves that the call did not write.
    // That is what it must do while the drive is off or the instance inactive.
    kTransform untouched(kVectorF3(9, 9, 9), 1.0f, kQuatF4(0, 0, 0, 1));
    a->playAnimation(kToken("dx"), params(true));
    step(0.5f);
    kTransform out = untouched;
    a->getAnimationDriveDelta(out);
    EXPECT_EQ(out, untouched) << "drive off";
    a->setAnimationDrive(true);
    step(0.5f);
    a->getAnimationDriveDelta(out);
    // The root moves 20 in 2 s, so a tick of 0.5 s reports 5. The next tick must report 5 again
    // and not 10, since the delta covers one tick only.
    EXPECT_NEAR(out.x, 5.0f, 1e-3) << "a quarter of the clip";
    EXPECT_NEAR(out.y, 0.0f, 1e-5);
    step(0.5f);
    a->getAnimationDriveDelta(out);
    EXPECT_NEAR(out.x, 5.0f, 1e-3) << "cleared every tick";

    // The fade lasts 2 s, so 0.5 s gives weight 0.25. Both clips move their root in this tick, 5
    // along x and 10 along y, and the weighted parts are 3.75 and 2.5.
    a->playAnimation(kToken("dy"), params(true, 1, 2.0f));
    step(0.5f);
    ASSERT_EQ(a->m_blendMode, 1);
    EXPECT_NEAR(a->m_blendWeight, 0.25f, 1e-5);
    a->getAnimationDriveDelta(out);
    EXPECT_NEAR(out.x, 0.75f * 5.0f, 1e-3);
    EXPECT_NEAR(out.y, 0.25f * 10.0f, 1e-3);

    ASSERT_TRUE(deactivate(*a));
    out = untouched;
    a->getAnimationDriveDelta(out);
    EXPECT_EQ(out, untouched) << "inactive";
}

TEST_F(Instances, TheDrivesStepsAddUpToTheClipsRootPathAtAnyFrameLength)
{
    // Whatever the frame length, the steps of a hop played once sum to its
    // root path: up to the top key at 0.4 s, back to exactly 0 at its end,
    // and nothing after.
    for (const float frame : {1.0f / 60.0f, 1.0f / 50.0f, 1.0f / 30.0f, 0.1f})
    {
        // Each frame length gets a new actor, so its path starts from zero. The earlier actors
        // stay in the world, but their hops do not enter this sum.
        kActorInstance* a = actor();
        a->setAnimationDrive(true);
        a->playAnimation(kToken("hop"), params(false));
        float z = 0.0f, peak = 0.0f;
        // The loop runs to 1.2 s, beyond the 0.8 s of the hop, so any movement reported after the
        // end would spoil the sum. Computing the time as i * frame keeps rounding from piling up.
        for (int i = 0; i * frame < 1.2f; ++i)
        {
            step(frame);
            kTransform d;
            a->getAnimationDriveDelta(d);
            z += d.z;
            peak = std::max(peak, z);
        }
        // The peak can be seen only if a tick ends at the top key. 0.4 s is a whole number of
        // frames for each length used: 24, 20, 12 and 4. A length that steps over that moment
        // would measure a lower peak.
        EXPECT_NEAR(peak, 1.5f, 1e-3f) << "frames of " << frame << " s";
        EXPECT_NEAR(z, 0.0f, 1e-4f) << "frames of " << frame << " s";
    }
}

// ---------------------------------------------------------------------------
// The renderer model

struct Drawn : animtest::WorldFixture
{
    void SetUp() override
    {
        registerFactory_kActorElement();
        registerFactory_kActorInstance();
        // The display renderer makes the mesh asset's data; the instances
        // draw through the recording renderer.
        ASSERT_TRUE(kRenderer::create(*kMemorySystem::get().getDefaultHeap()));
        const std::vector<char> mesh = dstest::Nif({});
        startWorld({file("A.TMF", animformat::model(animtest::armModel())),
                    file("A.NIF", animtest::Bytes(mesh.begin(), mesh.end())),
                    file("W.TAF", animtest::clipFile(positionClip(
                                      {255, 0, 255}, {positionTrack({0, 65535}, {0, 10}, {0, 0})})))});
    }
    void TearDown() override
    {
        // The world goes first and the renderer after it, the reverse of SetUp, because the
        // world's assets were made by the renderer.
        WorldFixture::TearDown();
        kRenderer::destroy();
    }
};

TEST_F(Drawn, AnActiveActorDrawsThroughItsRendererModel)
{
    kAnimationTemplate t;
    kAnimationTemplateData* d = t.createData();
    d->m_modelFilename = kTokenPath("A.TMF");
    d->m_meshFilename = kTokenPath("A.NIF");
    d->m_maxRing = 1;
    d->addAnimation(kToken("walk"), kTokenPath("W.TAF"));
    d->addTextureRestoration(kToken("body"), kToken("skin"));
    kActorElement* e = component->loadActorElement(t);
    auto* a = static_cast<kActorInstance*>(
        e->createInstance(kTransform(kVectorF3(0, 0, 3), 1, kQuatF4(0, 0, 0, 1))));
    // The request is made before activation on purpose. It does not appear in the log of the
    // activation below, only in that of the first tick.
    a->switchTexture(kToken("body")); // waits: inactive instances are not ticked
    ASSERT_TRUE(activate(*a));
    ASSERT_EQ(a->getModelCount(), 1u);
    EXPECT_EQ(a->getGeometryCount(), 0u);
    // The whole log is compared, so the order counts as well: the model is created and given its
    // local transforms before its properties are set.
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"createModel 1 MESH", "model 1 setLocalTransforms 2",
                                        "model 1 setUseOcclusionCulling 1", "model 1 setAlphaLayer 1"}));
    const rendertest::RecordingModel& model = *renderer.model(1);
    EXPECT_EQ(model.localTransforms[1].x, 5.0f) << "skinned groups first, then rigid ones";
    EXPECT_EQ(a->getNodeBoneIndices().getCount(), 1);
    renderer.log.clear();

    // params() is static, so this fixture can use it without deriving from Instances.
    a->playAnimation(kToken("walk"), Instances::params(true));
    // A texture name the element lacks is dropped silently; the log after the step holds only the
    // switch to "body".
    a->switchTexture(kToken("unknown"));
    step(1.0f);
    // The switch at the start of the tick; the animating bit's commit then
    // passes the culling bit on again.
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"model 1 restoreTexture skin", "model 1 setUseOcclusionCulling 1"}));
    renderer.log.clear();

    a->render(kFrustum(), true);
    // Drawing first hands the current pose to the model and then draws it. The bone transform
    // checked below is the walk at 1 s, evaluated because of this draw.
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"model 1 update 3 3 1", "renderModel 1 1"}));
    EXPECT_EQ(model.skin, (animtest::Bytes{0, 1, 2}));
    EXPECT_EQ(model.attach, (animtest::Bytes{2}));
    EXPECT_NEAR(model.boneTransforms[1].x, walkX(1.0f), 1e-4);
    EXPECT_EQ(model.worldTransform.z, 3.0f);
    renderer.log.clear();

    // The change waits for the next commit, so the step is needed, even though it is zero seconds
    // long, before the model hears of it.
    a->submitPropertyChangeTransaction(kInstance::PROPERTY_OCCLUSION_CULLING, false);
    step(0.0f);
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"model 1 setUseOcclusionCulling 0"}));
    renderer.log.clear();

    ASSERT_TRUE(deactivate(*a));
    // Deactivation gives the renderer model back and empties the lists built for it, so a later
    // activation would start from nothing.
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"destroyModel 1"}));
    EXPECT_EQ(a->getModelCount(), 0u);
    EXPECT_EQ(a->getNodeBoneIndices().getCount(), 0);
}
} // namespace
