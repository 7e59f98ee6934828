/*
 * Checks how named gameplay events, each with two object ids, become calls on a play statistics
 * recorder. The fixture makes four objects and a level that knows two of them as logical players.
 * Each event goes through send(), which empties the log, hands the event to the handler and
 * returns the lines the recorder wrote for it. The handler needs its initialise call, with level
 * and recorder, before an event has an effect. The expected lines rest on the ids and player
 * numbers given in SetUp.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "game/PlayStates/aPlayStates_GameplayEventHandler.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayEventRecorder.h"

using namespace objtest;

namespace
{
// Writes each call as text: "death 1 Thing player".
class tLogRecorder : public aiGamePlayEventRecorder
{
public:
    virtual ~tLogRecorder() = default;
    // Overrides with an empty body leave no line in the log, so an expected empty log says nothing
    // about those calls.
    void setShouldRevertToCheckpointOnDeath(bool) override {}
    void setShouldAwardAchievements(bool) override {}
    void checkpointReached() override {}
    void recordCoinCollected(std::int32_t p) override { add("coin", p); }
    void recordVeltriumCollected(std::int32_t p) override { add("veltrium", p); }
    void recordHealthCollected(std::int32_t p) override { add("health", p); }
    void recordPlayerKill(std::int32_t p, const kToken& victim, bool isPlayer) override
    {
        add("kill", p, victim, isPlayer);
    }
    void recordPlayerDeath(std::int32_t p, const kToken& killer, bool isPlayer) override
    {
        add("death", p, killer, isPlayer);
    }
    void recordPlayerShot(std::int32_t p) override { add("shot", p); }
    void recordPlayerShotConnected(std::int32_t p) override { add("hit", p); }
    void recordPlayerPoweredUp(std::int32_t p, const kToken& a) override { add("powered", p, a); }
    void incrementPlayTime(float) override {}
    void recordComboCompleted(std::int32_t, std::int32_t) override {}
    void recordAtomicComboCompleted(ktArray<std::int32_t>, std::int32_t) override {}
    void recordEnemyFatality(std::int32_t p, const kToken& e) override { add("fatality", p, e); }
    void recordPlayerWonDeathmatch(std::int32_t) override {}
    void recordWeaponPickedUp(std::int32_t p, const kToken& w) override { add("weapon", p, w); }
    void recordStatueCollected(std::int32_t, const kToken&) override {}

    std::vector<std::string> log;

private:
    // An unnamed call still gets the space after the number, so a coin for player 0 reads "coin 0
    // ". With all parts it reads "kill 1 Thing player".
    void add(const char* what, std::int32_t p, const kToken& name = kToken(), bool isPlayer = false)
    {
        log.push_back(std::string(what) + " " + std::to_string(p) + " " + name.str() +
                      (isPlayer ? " player" : ""));
    }
};

// The fixture's objects, some of them logical players.
class tPlayerLevel : public kTestLevel
{
public:
    // Looks the object up by address. The -1 for an unlisted object is what marks it as no logical
    // player, as for "Bot" and "Grunt".
    std::int32_t getLogicalPlayerNumberFromGameObject(const kGameObject& object) const override
    {
        const auto it = players.find(&object);
        return it == players.end() ? -1 : it->second;
    }
    std::map<const kGameObject*, std::int32_t> players;
};

class GameplayEventHandlerTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // The last argument is the id the events use. The log shows the first argument, so "Hero"
        // and "Rival" both appear as "Thing" and "Grunt" as "Fence".
        addRecord("Thing", "Hero", 1);
        addRecord("Thing", "Rival", 2);
        addRecord("Fence", "Grunt", 3);
        addRecord("Thing", "Bot", 4); // a player object that is no logical player
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
        // The level shares the fixture's object manager, so that the ids in an event lead to the
        // objects made above. The player map can be filled only after initialise() has made them.
        players.manager = &manager;
        players.players[thing("Hero")] = 0;
        players.players[thing("Rival")] = 1;
    }
    std::vector<std::string> send(const char* name, std::int32_t first, std::int32_t second)
    {
        recorder.log.clear();
        handler.receiveGameplayEvent(name, first, second);
        return recorder.log;
    }
    // The handler works with the level and the recorder, so it is declared after them and
    // destroyed before them.
    tPlayerLevel players;
    tLogRecorder recorder;
    aGameplayEventHandler handler;
};
using tLog = std::vector<std::string>;

TEST_F(GameplayEventHandlerTest, NothingBeforeInitialise)
{
    // The same event gives "coin 0 " in the next test, so the empty log here is due to the absent
    // initialise alone.
    EXPECT_EQ(send("event_pickupCollectedCoin", 1, -1), tLog{});
}

TEST_F(GameplayEventHandlerTest, EventsBecomeRecorderCalls)
{
    handler.initialise(players, recorder);
    struct tCase
    {
        const char* name;
        std::int32_t first, second;
        tLog expected;
    };
    // The first id is the one who acts, the second the one acted upon, and -1 is nobody. For a
    // death with 2 and 1, the dead object 1 is player 0 and the killer 2 is player 1, so the death
    // is logged first and then the kill. A side that is no logical player gets no line of its own:
    // 1 and 3 give only the kill, 3 and 2 only the death.
    const tCase cases[] = {
        // Killed outright: a death with no killer's name and no kill.
        {"event_avatarDeath", -1, 1, {"death 0 "}},
        // Suicide: the death counts, the kill does not.
        {"event_avatarDeath", 1, 1, {"death 0 Thing player"}},
        {"event_avatarDeath", 2, 1, {"death 0 Thing player", "kill 1 Thing player"}},
        {"event_avatarDeath", 1, 3, {"kill 0 Fence"}},
        {"event_avatarDeath", 3, 2, {"death 1 Fence"}},
        // An id that no object has is no object.
        {"event_avatarDeath", 99, 1, {"death 0 "}},
        {"event_enemyFatality", 1, 3, {"fatality 0 Fence"}},
        {"event_enemyFatality", 1, -1, {}},
        {"event_avatarDamaged", 3, 1, {}},
        {"event_pickupCollectedHealth", 2, -1, {"health 1 "}},
        {"event_pickupCollectedVeltrium", 1, -1, {"veltrium 0 "}},
        {"event_pickupCollectedCoin", 1, -1, {"coin 0 "}},
        // A computer-controlled player object that is no logical player.
        {"event_pickupCollectedCoin", 4, -1, {}},
        {"event_pickupCollectedCoin", -1, -1, {}},
        {"event_pickupCollectedRangedWeapon", 1, 3, {"weapon 0 Fence"}},
        {"event_pickupCollectedRangedWeapon", 1, -1, {}},
        {"event_projectileCreated", 2, -1, {"shot 1 "}},
        {"event_projectileCollided", 2, 3, {"hit 1 "}},
        {"event_poweredUp", 1, -1, {"powered 0 Thing"}},
        {"event_enemyEngagingPlayer", 3, 1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(send(c.name, c.first, c.second), c.expected) << c.name << " " << c.first << " " << c.second;
}

TEST_F(GameplayEventHandlerTest, ALaterRegistrationReplacesTheFirst)
{
    handler.initialise(players, recorder);
    // Comes after initialise, which has already set up the coin event. The single "shot 0 " line
    // shows that the new function takes the old one's place and does not run beside it.
    handler.registerHandlerFunction("event_pickupCollectedCoin",
                                    &aGameplayEventHandler::handle_projectileCreated);
    EXPECT_EQ(send("event_pickupCollectedCoin", 1, -1), tLog{"shot 0 "});
}
} // namespace
