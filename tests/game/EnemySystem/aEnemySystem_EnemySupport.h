#pragma once
// What the enemy tests share: the DDF text of an enemy type (the avatar's,
// the NPC's and the enemy's items, each replaceable), the state machine
// with every variable enemies write, a hero double (a player that answers
// "aiComboPerformer" and logs what it is sent), a plain attacker that logs
// what it is sent, and a fixture that places them with one enemy.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "aAvatarSystem_AvatarSupport.h"
#include "game/EnemySystem/aEnemySystem_Archetypes.h"
#include "game/EnemySystem/aEnemySystem_ComboPerformer.h"
#include "game/EnemySystem/aEnemySystem_Enemy.h"
#include "game/EnemySystem/aEnemySystem_EnemyController.h"
#include "support/aTestSupport_AvatarControl.h"
#include "tests/support/aTestSupport_StandInPlayer.h"

namespace enemytest
{
using avatartest::g_calls;
using tLines = std::vector<std::string>;

// A placed object that logs the messages it receives as
// "Name <- message(args)".
template <class BASE> class tLogging : public BASE
{
public:
    bool processMessage(const kToken& message, const kMessageVariantArray& args) override
    {
        g_calls.push_back(std::string(BASE::getName().str()) + " <- " + avtest::message(message, args));
        return true;
    }
};
using tPlainAttacker = tLogging<objtest::kTestThing>;

// A hero as enemies see it: a human player that keeps stun windows open
// for comboWindow seconds and logs its shooting deaths.
class tHeroDouble : public tLogging<atStandInPlayer<objtest::kTestThing>>, public aiComboPerformer
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        if (std::string(name) == aiComboPerformer::INTERFACE_NAME)
            return interfaceOffset<aiComboPerformer>(this);
        return tLogging<atStandInPlayer<objtest::kTestThing>>::getThunk(name);
    }
    float getComboStackWindowTime() const override { return comboWindow; }
    void executeShootingDeath(const kToken& projectile, const kGameObject& victim) override
    {
        g_calls.push_back(std::string(getName().str()) + " shoots " + projectile.str() + " at " +
                          victim.getName().str());
    }
    void place(const kVectorF3& position)
    {
        kTransform transform = getTransform();
        transform.setTranslate(position);
        setTransform(transform);
    }

    float comboWindow = 0.5f;
};

} // namespace enemytest

// Their archetypes: the DDF type names "tHeroDouble" and "tPlainAttacker".
class tHeroDoubleArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<enemytest::tHeroDouble>(record, err);
    }
};
class tPlainAttackerArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<enemytest::tPlainAttacker>(record, err);
    }
};

void registerFactory_tHeroDoubleArchetype();
void registerFactory_tPlainAttackerArchetype();

namespace enemytest
{
// The DDF text of an enemy type of the class typeName ("aEnemy" names the
// archetype class aEnemyArchetype): every item, an entry of replace (item
// name -> whole declaration, "" to leave it out) taking the default's place.
std::string enemyDDF(const std::map<std::string, std::string>& replace = {}, const char* typeName = "aEnemy");

// The variables enemies and their controllers write, as <Variable>
// elements of the state file.
std::string enemyVariables(const std::map<std::string, std::string>& extra = {});

class EnemyFixture : public avatartest::AvatarFixture
{
protected:
    // Ids of the placed objects.
    static constexpr std::int32_t ENEMY_ID = 1;
    static constexpr std::int32_t HERO_A_ID = 5;
    static constexpr std::int32_t HERO_B_ID = 6;
    static constexpr std::int32_t PLAIN_ID = 7;

    void SetUp() override;

    // The level with one enemy "Enemy" of the DDF text at the origin, the
    // heroes "HeroA" and "HeroB" and the plain attacker "Plain"; types
    // maps extra DDF names to texts. Null (error kept) when the enemy is
    // not made.
    aEnemy* makeEnemy(const std::string& ddf, const std::map<std::string, std::string>& types = {});
    // The load error of the "Enemy" type.
    std::string archetypeError(const std::string& ddf);

    bool sendEnemy(const char* name, const kMessageVariantArray& args = kMessageVariantArray())
    {
        return enemy->processMessage(kToken(name), args);
    }
    // A hit through the avatar's default body message.
    void hitBy(std::int32_t attacker, float damage, const char* type = "Blunt")
    {
        enemy->bc_defaultHit(attacker, mask(type), kVectorF3(1.0f, 0.0f, 0.0f), damage, -1, false);
    }
    // The level events since the last call, as lines.
    tLines takeLevelEvents();
    // The log's other lines (messages to objects, gameplay events) since
    // the last call that contain text.
    tLines callsWith(const std::string& text) { return linesWith(takeCalls(), text); }
    static tLines linesWith(const tLines& lines, const std::string& text)
    {
        tLines out;
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                out.push_back(line);
        return out;
    }

    aEnemy* enemy = nullptr;
    tHeroDouble* heroA = nullptr;
    tHeroDouble* heroB = nullptr;
    tPlainAttacker* plain = nullptr;
};
} // namespace enemytest
