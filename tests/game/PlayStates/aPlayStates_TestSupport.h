/*
 * Fakes and a fixture with which play-state tests drive player characters and read back what was
 * done to them. PlayerObjectFixture registers the archetype factory, loads the archetypes and then
 * points g_playerLevel at its own level. From then on a new tPlayerThing enters that level in
 * onPostCreate and leaves it in its destructor, so the pointer must be valid or null whenever a
 * player is created or destroyed. Selected calls on a player, and the icon calls on tIconLog, are
 * appended as text that a test drains with takeCalls or take.
 */
#pragma once
// What several play-state test programs share.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/PlayStates/aPlayStates_HudIcons.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"
#include "support/aTestSupport_PlayerLevel.h"
#include "support/aTestSupport_TrackedObject.h"

namespace playtest
{
// A controller that triggers, holds and releases whatever the test lists.
class tController : public aiController
{
public:
    // The three sets are independent: an action listed in pressed does not count as held. Nothing
    // expires by itself, so a trigger repeats on every query until the test removes it.
    bool isInputTriggered(kToken action) const override { return pressed.count(action.str()) != 0; }
    bool isInputActive(kToken action) const override { return held.count(action.str()) != 0; }
    bool isInputReleased(kToken action) const override { return released.count(action.str()) != 0; }
    std::set<std::string> pressed;
    std::set<std::string> held;
    std::set<std::string> released;
};

// The level the player objects register with (the object manager's own
// level knows no players).
inline kiGameLevel* g_playerLevel = nullptr;

// A player character that registers with the player level and logs the
// calls. Its default game camera is the class "tPlayerCamera", which a
// test registers when it wants the cameras made.
class tPlayerThing;

// A player's HUD view, held inside the player (its getName would clash with
// the object's own): the character's name, its health and its place.
class tPlayerHudView : public aiPlayerHud
{
public:
    // Only the reference is stored here, because tPlayerThing is still incomplete; the methods
    // that read the player are defined below that class.
    explicit tPlayerHudView(const tPlayerThing& player) : m_player(player) {}
    const kToken& getName() const override;
    bool hasGameActiveState() const override { return true; }
    bool hasHealth() const override { return true; }
    void getHealthData(float& now, float& maximum) const override;
    bool hasPowerLevels() const override { return false; }
    void getPowerUpData(std::int32_t& l, std::int32_t& p, std::int32_t& n, float& f) const override
    {
        // The outputs are zeroed although hasPowerLevels says no, so a caller that asks anyway
        // reads defined values.
        l = p = n = 0;
        f = 0.0f;
    }
    bool hasRangeWeapon() const override { return false; }
    void getRangeWeaponData(std::int32_t& a, kToken& w) const override
    {
        a = 0;
        w = kToken();
    }
    kVectorF3 getPlayerLocation() const override;

private:
    const tPlayerThing& m_player;
};

class tPlayerThing : public atTrackedObject<objtest::kTestThing>, public aiPlayer
{
public:
    tPlayerThing() { cameraType = kToken("tPlayerCamera"); }
    // A destroyed player must leave the level's list, or the level would keep a dangling pointer.
    // With no player level set there is nothing to undo.
    ~tPlayerThing() override
    {
        if (g_playerLevel)
            g_playerLevel->deregisterPlayerObject(*this);
    }
    // Answers with the distance in bytes from this object's kGameObject base to the interface
    // asked for. The name must not be null, since it is copied into a string to compare the text
    // and not the pointer.
    std::ptrdiff_t getThunk(const char* name) const override
    {
        const std::string asked = name;
        if (asked == "aiPlayer")
            return interfaceOffset<aiPlayer>(this);
        // The HUD interface is a member and not a base class, so no cast from the player reaches
        // it. Subtracting the two addresses gives an offset that holds because hudView lives
        // inside the player.
        if (asked == "aiPlayerHud")
            return reinterpret_cast<const char*>(static_cast<const aiPlayerHud*>(&hudView)) -
                   reinterpret_cast<const char*>(static_cast<const kGameObject*>(this));
        return atTrackedObject<objtest::kTestThing>::getThunk(name);
    }
    void onPostCreate(const kGameObjectRecord& record, kString& err) override
    {
        // The base step runs first, so the level is handed a player whose own creation step is
        // done.
        objtest::kTestThing::onPostCreate(record, err);
        if (g_playerLevel)
            g_playerLevel->registerPlayerObject(*this);
    }
    bool processMessage(const kToken& message, const kMessageVariantArray& args) override
    {
        // A teleport with exactly one argument is consumed and logged even if that argument is not
        // a vector; only the move depends on the type. With another argument count the message
        // goes on to the base class.
        if (message == "message_teleport" && args.getCount() == 1)
        {
            if (args[0].CastFromBase<kVectorF3>())
                setPosition(args[0].get<kVectorF3>());
            calls.push_back("teleport");
            return true;
        }
        return objtest::kTestThing::processMessage(message, args);
    }

    // Keeps the bare pointer without owning it; passing null takes the controller away and is
    // logged differently.
    void assignController(aiController* c) override
    {
        controller = c;
        calls.push_back(c ? "controller" : "no controller");
    }
    aiController* getAssignedController() const override { return controller; }
    // Hands the controller back and forgets it without a log entry. A second call in a row returns
    // null, and isPlayerHumanControlled turns false.
    aiController* relinquishController() override
    {
        aiController* c = controller;
        controller = nullptr;
        return c;
    }
    bool isPlayerDead() const override { return dead; }
    bool isPlayerHumanControlled() const override { return controller != nullptr; }
    bool hasPrimaryController() const override { return false; }
    bool isPlayerVisibleToEnemies() const override { return true; }
    void setControllerEnabled(bool) override {}
    bool isEngagedByEnemy() const override { return false; }
    void setIsEngagedByEnemy(bool) override {}
    std::int32_t getBankBalance() const override { return 0; }
    // Copies in the direction given by save. Health goes both ways, while the names and the
    // maximum are only written, never read back.
    void scribeMemento(aPlayerMemento& memento, bool save) override
    {
        if (save)
        {
            memento.m_archetypeName = getArchetype()->getDDFName();
            memento.m_name = memento.m_archetypeName;
            memento.m_maxHealth = 100.0f;
            memento.m_currentHealth = health;
            // A character with power levels (set by setHappySuperPower)
            // keeps them.
            memento.m_powerLevelsStored = powerLevel >= 0;
            memento.m_powerLevel = powerLevel;
            memento.m_powerPoints = powerPoints;
        }
        else
        {
            health = memento.m_currentHealth;
            // Without stored levels the player's present points and level stay as they are. With
            // 40 points at level 3 stored, both are replaced; note that points come before level
            // in the call.
            if (memento.m_powerLevelsStored)
                setHappySuperPower(memento.m_powerPoints, memento.m_powerLevel);
        }
    }
    void spawnTeleportEffect() override { calls.push_back("effect"); }
    void setVulnerableToFriendlyFire(bool on) override { calls.push_back(on ? "friendly" : "unfriendly"); }
    void setCheatInvisible(bool) override { calls.push_back("invisible"); }
    void setCheatInvincible(bool) override { calls.push_back("invincible"); }
    void setCheatUnlimitedAmmo(bool) override { calls.push_back("ammo"); }
    void setCheatUnlimitedPowerUp(bool) override { calls.push_back("power"); }
    void setOnlineOptions() override { calls.push_back("online"); }
    void revive() override
    {
        dead = false;
        calls.push_back("revive");
    }
    const kTransform& getLastSafePosition() const override { return safe; }
    void recordCurrentPlaceAsSafe() override { calls.push_back("safe"); }
    bool wasInstiKilled() const override { return instiKilled; }
    // The balance is only logged, for example "bank 20"; getBankBalance keeps answering 0.
    void updateBankBalance(std::int32_t balance) override
    {
        calls.push_back("bank " + std::to_string(balance));
    }
    std::int32_t getHappySuperPowerPoints() override { return powerPoints; }
    std::int32_t getHappySuperPowerLevel() override { return powerLevel; }
    void setHappySuperPower(std::int32_t points, std::int32_t level) override
    {
        powerPoints = points;
        powerLevel = level;
    }

    // Swapping with an empty vector returns the log and clears it in one step, so each check sees
    // only the calls made since the previous one.
    std::vector<std::string> takeCalls()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    // The player is still under construction when it passes itself here, which works because the
    // view does no more than bind the reference.
    tPlayerHudView hudView{*this};
    aiController* controller = nullptr;
    // Tests set dead and instiKilled directly; revive clears only dead.
    bool dead = false;
    bool instiKilled = false;
    float health = 100.0f;
    std::int32_t powerPoints = -1;
    std::int32_t powerLevel = -1;
    kTransform safe;
    std::vector<std::string> calls;
};

// Returns a reference to the archetype's own name, so the player needs its archetype before the
// HUD asks.
inline const kToken& tPlayerHudView::getName() const
{
    return m_player.getArchetype()->getDDFName();
}
inline void tPlayerHudView::getHealthData(float& now, float& maximum) const
{
    now = m_player.health;
    maximum = 100.0f;
}
inline kVectorF3 tPlayerHudView::getPlayerLocation() const
{
    return m_player.getPosition();
}

// Archetype whose objects are tPlayerThing; the fixture's descriptions select it for the three
// player characters.
class tPlayerThingArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<tPlayerThing>(record, err);
    }
};
// Must run before the fixture initialises and loads archetypes, because their descriptions refer
// to the class by name.
void registerFactory_tPlayerThingArchetype();

// A level that keeps its player objects in registration order.
class tPlayerLevel : public atPlayerLevel<objtest::kTestLevel>
{
public:
    // Answers from the flag below, so a test can switch a scripted sequence on without running
    // one.
    bool isScriptedSequenceActive() const override { return scripted; }

    bool scripted = false;
};


// Writes each HUD icon call as text: "active 0 combo 0", "off 1 cost",
// "text 0 coin 12000", "text 0 combo 2 force", "colour 0 coin 255 0 0 255"
// (the colour in bytes).
class tIconLog : public aiHudIcons
{
public:
    void iconActiveSet(std::int32_t v, const kToken& icon, aHudLayoutType::tLocation::tEnum location, bool fade,
                       float minimum) override
    {
        // The location is written as its enum number. A non-zero minimum adds only " min", so the
        // log does not show which value was passed.
        log.push_back("active " + std::to_string(v) + " " + icon.str() + " " + std::to_string(location) +
                      (fade ? " fade" : "") + (minimum != 0.0f ? " min" : ""));
    }
    void iconDeactiveSet(std::int32_t v, const kToken& icon) override
    {
        log.push_back("off " + std::to_string(v) + " " + icon.str());
    }
    void iconMessageSet(std::int32_t v, const kToken& icon, const kString& text, bool force) override
    {
        log.push_back("text " + std::to_string(v) + " " + icon.str() + " " + text.c_str() + (force ? " force" : ""));
    }
    void iconMessageColourSet(std::int32_t v, const kToken& icon, const kColour& c) override
    {
        // Adding 0.5 before the cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128 and
        // 1.0 gives 255. Values outside 0 to 1 are not clamped, so 2.0 would read 510.
        auto byte = [](float f) { return std::to_string(static_cast<int>(f * 255.0f + 0.5f)); };
        log.push_back("colour " + std::to_string(v) + " " + icon.str() + " " + byte(c.r) + " " + byte(c.g) + " " +
                      byte(c.b) + " " + byte(c.a));
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;
};

// Object fixture with player characters "Hero", "Buddy" and
// "DeathmatchHero" (their archetypes loaded, as the level does) that
// register with players, a plain "Thing", the working data of an attempt
// and a controller system with one stand-in pad (not active until a test
// activates it).
class PlayerObjectFixture : public objtest::ObjectFixture
{
protected:
    // The order matters: factory, then descriptions, then initialise, then loading. A failed
    // ASSERT returns early and leaves g_playerLevel unset, and GoogleTest then skips the test
    // body.
    void SetUp() override
    {
        ObjectFixture::SetUp();
        registerFactory_tPlayerThingArchetype();
        setDDFs({{"Hero", objtest::ddfText("tPlayerThing")},
                 {"Buddy", objtest::ddfText("tPlayerThing")},
                 {"DeathmatchHero", objtest::ddfText("tPlayerThing")},
                 {"Thing", objtest::ddfText("kTestThing")},
                 {"GoldCoinSpawned", objtest::ddfText("kTestThing")},
                 {"SilverCoinSpawned", objtest::ddfText("kTestThing")},
                 {"GreenVeltriumSpawned", objtest::ddfText("kTestThing")}});
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
        for (const char* name : {"Hero", "Buddy", "DeathmatchHero", "Thing", "GoldCoinSpawned", "SilverCoinSpawned",
                                 "GreenVeltriumSpawned"})
            ASSERT_NE(manager.loadArchetype(kToken(name)), nullptr) << name;
        players.manager = &manager;
        g_playerLevel = &players;
    }
    void TearDown() override
    {
        // The base tears down first while g_playerLevel is still set, so a player destroyed there
        // can deregister.
        ObjectFixture::TearDown();
        // Cleared because players dies with this fixture and the global outlives it; a later
        // destructor would otherwise call into a dead level.
        g_playerLevel = nullptr;
    }
    // The cast is unchecked and relies on the level holding only tPlayerThing objects, which add
    // themselves. A null result stays null.
    tPlayerThing* player(std::int32_t n)
    {
        return static_cast<tPlayerThing*>(players.getActualPlayerObject(n));
    }
    // Pass one of the three player archetypes. "Thing" would create an object of another class,
    // and the unchecked cast would then be wrong.
    tPlayerThing* makePlayer(const char* archetype, const char* name, kVectorF3 position = {})
    {
        kTransform transform;
        transform.setTranslate(position);
        return static_cast<tPlayerThing*>(
            manager.createGameObjectWithName(kToken(archetype), transform, kToken(name)));
    }

    // The members below are built in declaration order and each working data takes the one before
    // it: stats, game, levelData, working. Reordering them would hand a constructor an object that
    // does not exist yet.
    tPlayerLevel players;
    aGamePlayStatistics stats;
    aGameWorkingData game{stats};
    aLevelWorkingData levelData{game};
    aPlayWorkingData working{levelData};
    aControllerSystem controllers;
    tController pad;
};

// The seed after which kSystem::rand() answers draw (0..32767) first. The
// sequence is state = state * 1103515245 + 12345 (mod 2^32) with the answer
// in bits 16 to 30, so the seed is the step run backwards from a state that
// holds the draw in those bits.
inline std::uint32_t seedForNextRand(std::int32_t draw)
{
    const std::uint32_t a = 1103515245u;
    std::uint32_t inverse = a; // Newton's iteration for 1/a mod 2^32
    // An odd number is its own inverse mod 8, so the start value has 3 correct bits. Each round
    // doubles them, 6, 12, 24, 48, so four rounds already cover 32 bits and the fifth changes
    // nothing.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    // The low 16 bits are free and left at zero. For a draw of 1 the state is 65536, whose bits 16
    // to 30 read 1.
    const std::uint32_t state = static_cast<std::uint32_t>(draw) << 16;
    // Undoes the addition first and then the multiplication. Unsigned wrap-around supplies the mod
    // 2^32, also for draw 0, where the subtraction goes below zero.
    return (state - 12345u) * inverse;
}
} // namespace playtest
