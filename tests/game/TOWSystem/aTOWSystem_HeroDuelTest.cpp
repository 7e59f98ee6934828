// A tug of war on a test level with real players: a hero played with a
// Wii Remote (records of its buttons read by the input system through the
// controller mapping) and a hero driven by a computer controller walk into
// a tug-of-war prop's trigger sphere; each starts its own contest, and the
// prop's own script hears the outcomes: both win, or the played hero, never
// pulling, loses. With start and outcome animations a contest waits for the
// first participant's clips, which the level's world moves on each frame as
// the game's level does.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "aTOWSystem_TOWSupport.h"
#include "game/TOWSystem/aTOWSystem_Archetypes.h"
#include "game/TOWSystem/aTOWSystem_TOWManager.h"
#include "game/TOWSystem/aTOWSystem_TugOfWarProp.h"
#include "tests/game/ControllerSystem/aControllerSystem_TestPads.h"
#include "tests/game/HeroSystem/aHeroSystem_HeroSupport.h"
#include "tests/game/ScriptSystem/aScriptSystem_ScriptSupport.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
constexpr float DUEL_DT = 1.0f / 60.0f;

// The prop's script: what it hears, with whom.
constexpr const char* POST_SCRIPT =
    "function onTugOfWarWin(prop, who) { ::log.append(\"win \" + prop.getName() + \" \" + who.getName()); }\n"
    "function onTugOfWarLose(prop, who) { ::log.append(\"lose \" + prop.getName() + \" \" + who.getName()); "
    "}\n";

// The Remote's A button is the contest's pull.
constexpr const char* INPUT_MAP = "<Base><Mappings><Controller name=\"Remote\" priority=\"1\" "
                                  "devices=\"WiiRemote\"><Action name=\"TOW_PULL\" input=\"WiiRemote_A\"/>"
                                  "</Controller></Mappings></Base>";

class HeroDuel : public herotest::HeroFixture
{
protected:
    void SetUp() override
    {
        // The prop's script runs on the game's script machine.
        ASSERT_NO_FATAL_FAILURE(scripttest::startScriptMachine());
        HeroFixture::SetUp();
        registerFactory_aTugOfWarPropArchetype();
        ASSERT_TRUE(aTOWSystem::create(kString("aTOWSystem"), *kMemorySystem::get().getDefaultHeap()));
        aTOWSystem::registerCreators();
        // A Remote on port 0, read by the input system on a clock that
        // stands still.
        pl::setManualTimeBase(1000 * pl::TIME_BASE_TICKS_PER_SECOND);
        kTimer::initialise();
        ASSERT_NO_FATAL_FAILURE(padtest::startRemote(source, remote, INPUT_MAP));
    }
    void TearDown() override
    {
        HeroFixture::TearDown();
        aTOWSystem::destroy();
        padtest::stopRemote();
        pl::useSteadyTimeBase();
        kTimer::initialise();
        kScriptSystem::destroy();
    }

    // The prop "Post" at (5, 0, 0) with the script and a sphere of radius 3
    // for players: a contest of the A button from 1 towards 2, every press
    // worth 0.5, the participants and the prop playing "walk" by the value,
    // the participant at the model's "hand"; the participants' start and
    // outcome animations of participantAnims.
    std::map<std::string, std::string> others() const override
    {
        std::map<std::string, std::string> ddfs = HeroFixture::others();
        std::map<std::string, std::string> postItems = participantAnims;
        postItems.insert(
            {{"participantBones", "string[] participantBones = {\"hand\"};"},
             {"towInputs", "string[] towInputs = {\"TOW_PULL\"};"},
             {"towDuration", "float towDuration = 2.0;"},
             {"towStartTime", "float towStartTime = 1.0;"},
             {"towAnimParticipant", "string towAnimParticipant = \"walk\";"},
             {"towAnimTrigger", "string towAnimTrigger = \"walk\";"},
             {"triggerMethod", "string triggerMethod = \"collide\";"},
             {"triggerSphereRadius", "float triggerSphereRadius = 3.0;"},
             {"triggerSphereMask", "string[] triggerSphereMask = {\"player\"};"},
             {"triggerSphereOffset", "vector triggerSphereOffset = (0, 0, 0);"}});
        ddfs["Post"] = towtest::towPropDDF(postItems);
        return ddfs;
    }
    // The computer's hero "Bot" at (5, -5, 0), outside the sphere like the
    // played one at the origin.
    void addOtherRecords() override
    {
        setValue(addRecord("Post", "Post", 3, kVectorF3(5.0f, 0.0f, 0.0f)), "script", kToken(POST_SCRIPT));
        addRecord("Hero", "Bot", 4, kVectorF3(5.0f, -5.0f, 0.0f));
    }

    // A level's distance rings keep every collision shape active; this world
    // has no viewers, so the shapes made so far (the players' bodies) are
    // activated here.
    void activateCollisionShapes()
    {
        proptest::flushWorld(*world);
        ktArray<kInstance*> instances;
        world->getInstances(instances);
        for (kInstance* instance : instances)
            if (tessan_cast<kCollisionInstance>(instance) && !instance->isActive())
                instance->submitActivationTransaction();
        proptest::flushWorld(*world);
    }
    void inputFrame() { static_cast<kABCTemporalSystem*>(kInputSystem::get())->tick(DUEL_DT); }
    // One frame of the game: the Remote's record (A held or not) read, the
    // level's frame (with clipsRun, its world's clock first, as the game's
    // level moves it, which moves the clips on), then the contests.
    void step(bool holdA = false)
    {
        source.pushRecord(0, pl::ScriptedPadSource::restingRecord(holdA ? std::uint32_t{pl::PAD_BUTTON_A} : 0u));
        inputFrame();
        remote.tick(DUEL_DT);
        if (clipsRun)
            world->tick(DUEL_DT);
        proptest::worldFrame(*world, *bodyCollision, manager, DUEL_DT);
        aTOWSystem::get()->tick(DUEL_DT);
    }
    void moveTo(aHeroBase& who, const kVectorF3& position)
    {
        who.setTransform(kTransform(position, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)));
    }

    // The level: the played hero on the Remote, the computer's hero on its
    // controller, the prop's model loaded and nobody near it yet.
    void play()
    {
        ASSERT_NO_FATAL_FAILURE(makeHero({}, "aStandardHero"));
        hero->assignController(&remote);
        bot = static_cast<aHeroBase*>(manager.getGameObject(kToken("Bot")));
        post = static_cast<aTugOfWarProp*>(manager.getGameObject(kToken("Post")));
        ASSERT_NE(bot, nullptr);
        ASSERT_NE(post, nullptr);
        // The prop's script is one of the game's object scripts (naming the
        // class also links it, and its script binding, into this program).
        aGameObjectScript* script = scripttest::nativeScriptOf(*post);
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->typeinfo(), &aGameObjectScript::s_typeinfo);
        aControllerCommandStructure commands;
        kString err;
        ASSERT_TRUE(computer.initialise(commands, err)) << err.c_str();
        static_cast<aAvatar*>(bot)->setController(&computer, commands);
        activateCollisionShapes();
        for (int i = 0; i < 8 && !post->getModel()->isActive(); ++i)
            step();
        ASSERT_TRUE(post->getModel()->isActive());
        EXPECT_TRUE(aTOWSystem::get()->getManagers().isEmpty());
    }

    // Item name -> declaration of the participants' animations, before play().
    std::map<std::string, std::string> participantAnims;
    // Whether the world's clock runs (the tests without clips keep the prop's
    // model in its first pose, where its hand is).
    bool clipsRun = false;
    pl::ScriptedPadSource source;
    aLocalController remote{0};
    aComputerAvatarController computer;
    aHeroBase* bot = nullptr;
    aTugOfWarProp* post = nullptr;
};

TEST_F(HeroDuel, TheRemotesHeroAndTheComputersHeroEachWinAndThePropsScriptHearsIt)
{
    ASSERT_NO_FATAL_FAILURE(play());
    // The played hero walks in: its contest starts, it is put at the hand
    // (1, 2, 0) of the prop's model and held there, and without a pull the
    // value only rises (from 1, at the hero's fourth frame: 1 + 16/60).
    moveTo(*hero, kVectorF3(3.0f, 0.0f, 0.0f));
    for (int i = 0; i < 20; ++i)
        step();
    ASSERT_EQ(aTOWSystem::get()->getManagers().getCount(), 1);
    EXPECT_TRUE(post->isInteracting());
    EXPECT_EQ(hero->getAttachee(), post);
    EXPECT_NEAR(hero->getPosition().x, 6.0f, 1e-4f);
    EXPECT_NEAR(hero->getPosition().y, 2.0f, 1e-4f);
    EXPECT_EQ(events("TOW_STARTED"), 1);
    EXPECT_THAT(takeScriptLog(), IsEmpty());

    // The computer's hero walks in too and pulls on every tick: from 1, at
    // 0.5 a pull, it is through in a few frames (its sphere moves at the end
    // of the first, the contest starts in the second and is placed in the
    // fourth; three pulls and the tick that sees the value below 0). The
    // played hero's contest goes on (1 + 26/60, short of 2).
    moveTo(*bot, kVectorF3(7.0f, 0.0f, 0.0f));
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_THAT(takeScriptLog(), ElementsAre("win Post Bot"));
    EXPECT_EQ(bot->getAttachee(), nullptr);
    EXPECT_EQ(aTOWSystem::get()->getManagers().getCount(), 1);

    // The Remote's A, pressed and let go: each press pulls once. The
    // struggle began in the hero's fourth frame, so 26 frames have added
    // 26/60; each press and release adds 2/60 more and takes 0.5: three
    // presses leave 1 + 32/60 - 1.5 > 0, the fourth goes below 0, and the
    // release's tick sees it.
    int presses = 0;
    while (presses < 8 && !aTOWSystem::get()->getManagers().isEmpty())
    {
        step(true);
        step(false);
        ++presses;
    }
    EXPECT_EQ(presses, 4);
    EXPECT_TRUE(aTOWSystem::get()->getManagers().isEmpty());
    EXPECT_THAT(takeScriptLog(), ElementsAre("win Post Hero"));
    EXPECT_FALSE(post->isInteracting());
    EXPECT_EQ(hero->getAttachee(), nullptr);
    EXPECT_EQ(events("TOW_STARTED"), 1);
    EXPECT_EQ(events("TOW_FINISHED"), 1);
    // Staying in the sphere starts nothing more.
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_TRUE(aTOWSystem::get()->getManagers().isEmpty());
}

TEST_F(HeroDuel, AHeroThatNeverPullsLosesAndTheScriptHearsThat)
{
    ASSERT_NO_FATAL_FAILURE(play());
    moveTo(*hero, kVectorF3(3.0f, 0.0f, 0.0f));
    // From 1 at its fourth frame the value rises by 1/60 a frame; sixty such
    // steps in float fall just short of 2 (1.999999), so the 61st reaches it
    // (the value is capped at 2) and the tick after that sees it there.
    for (int i = 0; i < 65; ++i)
        step();
    EXPECT_THAT(takeScriptLog(), IsEmpty());
    step();
    EXPECT_THAT(takeScriptLog(), ElementsAre("lose Post Hero"));
    EXPECT_TRUE(aTOWSystem::get()->getManagers().isEmpty());
    EXPECT_EQ(hero->getAttachee(), nullptr);
    EXPECT_EQ(events("TOW_FINISHED"), 1);
}

// Each contest plays the start clip "once" (half a second) before its
// struggle, and the outcome clip "idle" (a second) before it ends: the
// computer's hero wins, the played hero, never pulling, loses. A
// participant's start and outcome clips play at time scale 0, so each ends
// at its first update: the contest waits one frame for each, whatever the
// clip's length.
TEST_F(HeroDuel, ADuelWithStartAndOutcomeAnimationsWaitsForThemAndEnds)
{
    participantAnims = {{"towStartAnimParticipant", "string towStartAnimParticipant = \"once\";"},
                        {"towSucceedAnimParticipant", "string towSucceedAnimParticipant = \"idle\";"},
                        {"towFailAnimParticipant", "string towFailAnimParticipant = \"idle\";"}};
    clipsRun = true;
    ASSERT_NO_FATAL_FAILURE(play());
    const auto state = [&]
    {
        const ktArray<aTOWManager*>& managers = aTOWSystem::get()->getManagers();
        return managers.isEmpty() ? -1 : static_cast<int>(static_cast<aTOWManager_Standard*>(managers[0])->getState());
    };
    // Frames from the first in a state to the first in another, at most limit.
    const auto framesIn = [&](int inState, int limit)
    {
        int frames = 0;
        while (frames < limit && state() == inState)
        {
            step();
            ++frames;
        }
        return frames;
    };

    // A clip's phase lasts one frame: the clip that does not move ends at
    // the first update after it started.
    const auto clipRuns = [&](int inState, const char* clip)
    {
        EXPECT_EQ(framesIn(inState, 300), 1) << clip << " clip";
    };

    // The computer's hero pulls every tick and wins in a few; the played
    // hero never pulls, and the value rises to the limit. Each walks in, is
    // placed and plays its start clip; the struggle begins once the clip
    // has ended; the contest ends once its outcome clip has, and the prop's
    // script hears it; it walks out again.
    const struct
    {
        aHeroBase* who;
        kVectorF3 in, out;
        aTOWManager_Standard::eState outcome;
        const char* heard;
    } contests[] = {
        {bot, kVectorF3(7.0f, 0.0f, 0.0f), kVectorF3(5.0f, -5.0f, 0.0f), aTOWManager_Standard::STATE_SUCCEEDING,
         "win Post Bot"},
        {hero, kVectorF3(3.0f, 0.0f, 0.0f), kVectorF3(0.0f, 0.0f, 0.0f), aTOWManager_Standard::STATE_FAILING,
         "lose Post Hero"},
    };
    for (const auto& c : contests)
    {
        SCOPED_TRACE(c.heard);
        moveTo(*c.who, c.in);
        for (int i = 0; i < 60 && state() != aTOWManager_Standard::STATE_START_ANIMS; ++i)
            step();
        ASSERT_EQ(state(), aTOWManager_Standard::STATE_START_ANIMS);
        EXPECT_FALSE(post->isInteracting());
        clipRuns(aTOWManager_Standard::STATE_START_ANIMS, "the start");
        EXPECT_TRUE(post->isInteracting());
        EXPECT_LT(framesIn(aTOWManager_Standard::STATE_STRUGGLE, 300), 300);
        ASSERT_EQ(state(), c.outcome);
        EXPECT_THAT(takeScriptLog(), IsEmpty());
        clipRuns(c.outcome, "the outcome");
        for (int i = 0; i < 3; ++i)
            step();
        EXPECT_THAT(takeScriptLog(), ElementsAre(c.heard));
        EXPECT_TRUE(aTOWSystem::get()->getManagers().isEmpty());
        EXPECT_EQ(c.who->getAttachee(), nullptr);
        moveTo(*c.who, c.out);
    }
    EXPECT_EQ(events("TOW_FINISHED"), 1);
}
} // namespace
