// Gameplay events into dialog triggers. The objects of the events are
// described by the test: id -> player seat, type name and record name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "game/DialogSystem/aDialogSystem_EventManager.h"
#include "tests/support/kTestSupport_RecordingLevel.h"

namespace
{
// Records triggers as "EVENT parameter" strings in the order they arrive, so one vector comparison
// checks names, parameters and order together.
class tHandler : public aiDialogEventHandler
{
public:
    virtual ~tHandler() = default;
    void onDialogEvent(const kToken& event, const kString& parameter) override
    {
        got.push_back(std::string(event.str()) + " " + parameter.c_str());
    }
    // Swapping empties the log as it is read, so each check sees just the triggers raised since
    // the previous take().
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(got);
        return taken;
    }
    std::vector<std::string> got;
};

// Replaces the object lookup with a map, so a test decides who is a player and who is which kind
// of enemy without building real objects.
class tManager : public aDialogEventManager
{
public:
    explicit tManager(aiDialogEventHandler* handler) : aDialogEventManager(handler) {}

    // Object ids: 0 and 1 are the players "aMax" and "hKid" (seats 0 and 1),
    // 10 a "Grunt", 11 a "MummyBruiser", 12 a "Bruiser".
    std::map<std::int32_t, tActor> objects;
    void add(std::int32_t id, std::int32_t player, const char* character, const char* type)
    {
        tActor actor;
        actor.exists = true;
        actor.player = player;
        actor.character = character;
        actor.type = type;
        objects[id] = actor;
    }

protected:
    // An id that was never added, such as the -1 in the cases below, gives a default tActor
    // instead of one marked as existing by add().
    tActor describe(std::int32_t id) const override
    {
        auto found = objects.find(id);
        return found == objects.end() ? tActor() : found->second;
    }
    // Uses the seat index as an object id. That works because SetUp() stores the players of seats
    // 0 and 1 under ids 0 and 1.
    tActor describePlayer(std::int32_t index) const override { return describe(index); }
};

using tLog = std::vector<std::string>;

class EventManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.add(0, 0, "Max", "Hero");
        manager.add(1, 1, "Kid", "Hero");
        manager.add(10, -1, "runt", "Grunt");
        manager.add(11, -1, "ummyBruiser", "MummyBruiser");
        manager.add(12, -1, "ruiser", "Bruiser");
        // With two players, a trigger raised for each present player is expected once for Max and
        // once for Kid.
        level.logicalPlayers = 2;
        manager.registerLevel(level);
    }
    void event(const char* name, std::int32_t a, std::int32_t b) { manager.receiveGameplayEvent(name, a, b); }

    // Declaration order matters: level is built on calls and manager on the address of handler, so
    // each is constructed after what it refers to and destroyed before it.
    kCallLog calls;
    kRecordingGameLevel level{calls};
    tHandler handler;
    tManager manager{&handler};
};

// The parameter is the character of the player concerned. When Kid (1) kills Max (0), the two
// death triggers carry Max, but KILLPLAYERDEATHMATCH carries the killer, Kid.
TEST_F(EventManagerTest, DamageAndDeathTriggers)
{
    struct tCase
    {
        const char* event;
        // For damage and death, a is the one who acts and b the one who suffers: {0, 12} is Max
        // hitting the Bruiser. An a of -1 is an unknown attacker and still gives DAMAGE, while a b
        // of -1 gives nothing.
        std::int32_t a, b;
        tLog triggers;
    } cases[] = {
        {"event_avatarDamaged", 1, 0, {"DAMAGEPLAYER Max"}},
        {"event_avatarDamaged", 11, 0, {"DAMAGE Max", "DAMAGEMELEEBLADE Max"}},
        {"event_avatarDamaged", -1, 0, {"DAMAGE Max"}},
        {"event_avatarDamaged", 10, 12, {}},
        {"event_avatarDamaged", 0, 12, {"STRIKEBIGENEMY Max"}},
        {"event_avatarDamaged", 0, 10, {}},
        {"event_avatarDamaged", 0, -1, {}},
        {"event_avatarDeath",
         1,
         0,
         {"DEATHNONFALLING Max", "DEATHCOMPANION Max", "KILLPLAYERDEATHMATCH Kid"}},
        {"event_avatarDeath", 10, 1, {"DEATHNONFALLING Kid", "DEATHCOMPANION Kid"}},
        {"event_avatarDeath", 0, 12, {"KILLBIGENEMY Max"}},
        {"event_somethingElse", 0, 1, {}},
    };
    for (const tCase& c : cases)
    {
        event(c.event, c.a, c.b);
        EXPECT_EQ(handler.take(), c.triggers) << c.event << " " << c.a << " " << c.b;
    }
}

// A kill timer runs for 4 s, and the trigger fires when a kill brings the live timers to exactly
// three. The kill at 3 s makes four and stays silent. By 5.5 s those from 0 and 1 s have run out,
// so the new kill makes three again.
TEST_F(EventManagerTest, KillFrenzyAtExactlyThreeLiveTimers)
{
    // Kills at 0, 1, 2 and 3 s, then at 5.5 s when the first two are over.
    const struct
    {
        // Seconds to advance before the kill, not a time since the start: 0, 1, 1, 1 and 2.5 add
        // up to kills at 0, 1, 2, 3 and 5.5 s.
        float before;
        tLog triggers;
    } kills[] = {{0.0f, {}}, {1.0f, {}}, {1.0f, {"KILLFRENZY Kid"}}, {1.0f, {}}, {2.5f, {"KILLFRENZY Kid"}}};
    for (const auto& kill : kills)
    {
        manager.tick(kill.before);
        // The victim is the Grunt, which is no big enemy, so KILLFRENZY is the one trigger a row
        // can log.
        event("event_avatarDeath", 1, 10);
        EXPECT_EQ(handler.take(), kill.triggers) << manager.getKillTimerCount();
    }
    EXPECT_EQ(manager.getKillTimerCount(), 3);
    // Left: 0.5, 1.5 and 4.0 s.
    manager.tick(1.5f);
    // The timers of 0.5, 1.5 and 4.0 s are now at -1, 0 and 2.5, and just the negative one is
    // dropped.
    EXPECT_EQ(manager.getKillTimerCount(), 2) << "a timer at exactly 0 stays";
    manager.tick(0.5f);
    EXPECT_EQ(manager.getKillTimerCount(), 1);
}

// The trigger belongs to the step from four engaged enemies to five, not to having five or more,
// so the sixth engagement is silent.
TEST_F(EventManagerTest, EngagingFiveFiresOncePerPresentPlayer)
{
    for (int i = 0; i < 4; ++i)
        event("event_enemyEngagingPlayer", 10, 0);
    EXPECT_TRUE(handler.take().empty());
    event("event_enemyEngagingPlayer", 10, 0);
    EXPECT_EQ(handler.take(), tLog({"ENGAGEMULTIPLE Max", "ENGAGEMULTIPLE Kid"}));
    event("event_enemyEngagingPlayer", 10, 0);
    EXPECT_TRUE(handler.take().empty());
    // Two are needed to get from six below five. After just one the count would be five, and the
    // next engagement would make six without a trigger.
    event("event_enemyDisengagingPlayer", 10, 0);
    event("event_enemyDisengagingPlayer", 10, 0);
    event("event_enemyEngagingPlayer", 10, 0);
    EXPECT_EQ(handler.take(), tLog({"ENGAGEMULTIPLE Max", "ENGAGEMULTIPLE Kid"}));

    // Disengagements never take the count below 0.
    for (int i = 0; i < 9; ++i)
        event("event_enemyDisengagingPlayer", 10, 0);
    EXPECT_EQ(manager.getEngagedCount(), 0);
    // Five engagements reach the threshold just because the count stopped at 0. Had the nine
    // disengagements taken it from 5 to -4, these would bring it to 1 and nothing would fire.
    for (int i = 0; i < 5; ++i)
        event("event_enemyEngagingPlayer", 10, 0);
    EXPECT_EQ(handler.take().size(), 2u);
}

TEST_F(EventManagerTest, WithoutALevelNothingReachesTheHandlers)
{
    event("event_enemyEngagingPlayer", 10, 0);
    manager.deregisterLevel();
    // With a level registered this event gives DAMAGE Max, as the table of damage cases shows, so
    // an empty log here comes from the missing level.
    event("event_avatarDamaged", -1, 0);
    event("event_enemyDisengagingPlayer", 10, 0);
    EXPECT_TRUE(handler.take().empty());
    // The count is still the 1 from before deregisterLevel(), so the disengagement was not counted
    // and leaving the level does not reset it.
    EXPECT_EQ(manager.getEngagedCount(), 1);
    manager.registerLevel(level);
    EXPECT_EQ(manager.getEngagedCount(), 0) << "each level starts again";
}

// Enemy types are known by the archetype's own name: a kind the level
// derived from a DDF record under a name of its own ("GenericLanky" from
// "Lanky") is that name, and one derived from a big enemy's record under
// another name ("Trainee" from "Bruiser") is not a big enemy.
class EventManagerLevelTest : public objtest::ObjectFixture
{
protected:
    // The level's objects; the one of id 1 sits in seat 0.
    class tLevelManager : public aDialogEventManager
    {
    public:
        using aDialogEventManager::aDialogEventManager;

    protected:
        // Keeps the base class's lookup, which is what this fixture tests, and changes just the
        // seat, so that object 1 counts as a player. Ids that do not exist pass through unchanged.
        tActor describe(std::int32_t id) const override
        {
            tActor actor = aDialogEventManager::describe(id);
            if (actor.exists && id == 1)
                actor.player = 0;
            return actor;
        }
    };

    // The order is needed: the DDFs come before the archetypes derived from them, those before the
    // records that name them, and all before initialise() builds the objects.
    void SetUp() override
    {
        ObjectFixture::SetUp();
        setDDFs({{"Hero", objtest::ddfText("kTestThing")},
                 {"Lanky", objtest::ddfText("kTestThing")},
                 {"Bruiser", objtest::ddfText("kTestThing")}});
        ASSERT_TRUE(objtest::deriveArchetype(*records, "GenericLanky", "Lanky"));
        ASSERT_TRUE(objtest::deriveArchetype(*records, "Trainee", "Bruiser"));
        addRecord("Hero", "Max", 1);
        addRecord("GenericLanky", "Tall", 2);
        addRecord("Trainee", "Small", 3);
        addRecord("Bruiser", "Big", 4);
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
        events.registerLevel(level);
    }
    void TearDown() override
    {
        // The manager lets go of the level before the base fixture tears it down.
        events.deregisterLevel();
        ObjectFixture::TearDown();
    }

    tHandler handler;
    tLevelManager events{&handler};
};

TEST_F(EventManagerLevelTest, EnemyTypesAreTheArchetypesOwnNames)
{
    // Checks the premise of the test: object 2 still reports the DDF name "Lanky", so its
    // big-enemy triggers must come from the archetype's own name, "GenericLanky".
    ASSERT_EQ(manager.getGameObject(2)->getArchetype()->getDDFName(), kToken("Lanky"));
    const struct
    {
        const char* event;
        // The attacker is object 1 in each row. Victim 3 comes from the Bruiser record but is
        // named "Trainee", so going by the DDF name would wrongly expect triggers for it.
        std::int32_t victim;
        tLog triggers;
    } cases[] = {
        {"event_avatarDamaged", 2, {"STRIKEBIGENEMY TestThing"}}, {"event_avatarDamaged", 3, {}},
        {"event_avatarDamaged", 4, {"STRIKEBIGENEMY TestThing"}}, {"event_avatarDeath", 2, {"KILLBIGENEMY TestThing"}},
        {"event_avatarDeath", 3, {}},
    };
    for (const auto& c : cases)
    {
        events.receiveGameplayEvent(kToken(c.event), 1, c.victim);
        EXPECT_EQ(handler.take(), c.triggers) << c.event << " " << c.victim;
    }
}
} // namespace
