/*
 * Layers a random rare attack, tag-fired projectiles, a second effect and the boss bar on the big
 * enemy. The archetype reads and checks the settings once, and each robot reads them back through
 * getArchetype. doInitialise registers the robot with its actor's animation events and its counter
 * with the object manager, and the destructor undoes whichever of the two took place. From then on
 * tick runs the rare attack's timer against the counter's total, while animation tags arrive
 * through onAnimationTag and fire projectiles independently of that timer.
 */
#include "game/EnemySystem/aEnemySystem_GiantRobotLanky.h"

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/External/kExternal_System.h"
#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/EnemySystem/aEnemySystem_BossBar.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aGiantRobotLankyArchetype, aBigEnemyArchetype)
TESSAN_DEFINE_FACTORY(aGiantRobotLankyArchetype, aBigEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aGiantRobotLanky, aBigEnemy)

const char* const aGiantRobotLankyArchetype::ERROR_PAIR_FORMAT =
    "Failed to parse Giant Robot's animTagSpawnedProjectiles.  Format should be: 'animTagName, "
    "projectileName'. Invalid format: '%s'";
const char* const aGiantRobotLankyArchetype::ERROR_PAIR_PREREQUISITE =
    "Failed to parse Giant Robot's animTagSpawnedProjectiles.  Projectile '%s' could not be added to "
    "prerequisites list";
const kToken aGiantRobotLanky::RARE_ATTACK_PENDING("rareAttackPending");

namespace
{
// One name serves both the record item the archetype reads and the state variable that reset
// writes, so changing it changes both sides.
const kToken LONG_RANGE_ATTACK_RADIUS("longRangeAttackRadius");
} // namespace

kGameObject* aGiantRobotLankyArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aEnemyInstantiate<aGiantRobotLanky>(*this, record, err);
}

bool aGiantRobotLankyArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                           kiGameLevel& level, kString& err)
{
    // The base goes first and the chain stops at the first failure, so err holds the message of
    // the step that failed.
    if (!aBigEnemyArchetype::initialise(record, manager, level, err) ||
        !aReadRecordItem(record, LONG_RANGE_ATTACK_RADIUS, m_longRangeAttackRadius, err) ||
        !aReadRecordItem(record, kToken("attackEffectName2"), m_attackEffectName2, err))
        return false;
    // The second effect is optional: an empty name skips the prerequisite, and
    // se_playAttackEffect2 then does nothing.
    if (!m_attackEffectName2.isEmpty() && !addPrerequisite(m_attackEffectName2))
    {
        err.printf("Failed to add effect named %s to the prerequisites list", m_attackEffectName2.str());
        return false;
    }
    float maxDelay = 0.0f;
    ktArray<kToken> pairs;
    if (!aReadRecordItem(record, kToken("rareAttackMinDelay"), m_rareAttackMinDelay, err) ||
        !aReadRecordItem(record, kToken("rareAttackMaxDelay"), maxDelay, err) ||
        !aReadRecordItem(record, kToken("animTagSpawnedProjectiles"), pairs, err))
        return false;
    // The maximum is not kept, only its distance from the minimum: delays of 4 and 10 are stored
    // as 4 and 6.
    m_rareAttackDelayRange = maxDelay - m_rareAttackMinDelay;
    if (!parseTagProjectiles(pairs, m_tagProjectiles, this, err))
        return false;
    m_enemyMask |= ktTokenMask<kObjectMask>::getMaskFromToken(kToken("Enemy"));
    return aReadRecordItem(record, kToken("maxEnemiesInLevel"), m_maxEnemiesInLevel, err);
}

bool aGiantRobotLankyArchetype::parseTagProjectiles(const ktArray<kToken>& texts, tTagProjectiles& table,
                                                    kGameObjectArchetype* prerequisites, kString& err)
{
    enum
    {
        TOKEN_WORD = 0,
        TOKEN_COMMA
    };
    // One lexer serves all the texts, and loadString starts it afresh on each. "Fire, Rocket"
    // gives the tag Fire and the projectile Rocket.
    kLexer lexer;
    lexer.registerToken(TOKEN_WORD, kString("\\w+"));
    lexer.registerToken(TOKEN_COMMA, kString(","));
    for (const kToken& text : texts)
    {
        if (!lexer.loadString(kString(text.str())) || !lexer.checkToken(TOKEN_WORD))
        {
            err.printf(ERROR_PAIR_FORMAT, text.str());
            return false;
        }
        // The match is copied into a token at once, because the checks that follow replace the
        // lexer's last match.
        const kToken tag(lexer.getLastMatch().c_str());
        auto* entry = table.find(tag);
        if (entry == table.end())
        {
            table.insert(tag, kToken());
            entry = table.find(tag);
        }
        // Both checks run as separate statements so that the comma is consumed before the word is
        // looked for; joined in one condition, their order would be easy to upset.
        const bool comma = lexer.checkToken(TOKEN_COMMA);
        const bool word = lexer.checkToken(TOKEN_WORD);
        if (!comma || !word)
        {
            err.printf(ERROR_PAIR_FORMAT, text.str());
            return false;
        }
        const kToken projectile(lexer.getLastMatch().c_str());
        entry->data() = projectile;
        if (prerequisites && !prerequisites->addPrerequisite(projectile))
        {
            err.printf(ERROR_PAIR_PREREQUISITE, projectile.str());
            return false;
        }
    }
    return true;
}

float aGiantRobotLankyArchetype::getRareAttackRandomDelay() const
{
    // With a minimum of 4 and a range of 6, a random 16384 gives about 7 seconds, 0 gives exactly
    // 4 and 32767 gives 10.
    return m_rareAttackMinDelay + m_rareAttackDelayRange * static_cast<float>(kSystem::rand()) / 32767.0f;
}

bool aGiantRobotLankyArchetype::getProjectileFromTag(const kToken& tag, kToken& projectile) const
{
    const auto* entry = m_tagProjectiles.find(tag);
    if (entry == m_tagProjectiles.end())
        return false;
    projectile = entry->data();
    return true;
}

// ------------------------------------------------------------------- robot

aGiantRobotLanky::~aGiantRobotLanky()
{
    // The actor and the manager were handed references to this robot and to its counter member, so
    // both must let go before the members are destroyed. The flags keep this from undoing a
    // registration that never happened.
    if (m_listening && m_visuals.getActor())
        m_visuals.getActor()->unregisterListener(*this);
    if (m_counting)
        if (kGameObjectManager* manager = getGameObjectManager())
            manager->deregisterGameObjectSystem(m_counter);
}

bool aGiantRobotLanky::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                                    kString& err)
{
    if (!aBigEnemy::doInitialise(record, archetype, err))
        return false;
    reset(false);
    if (kActorInstance* actor = m_visuals.getActor())
    {
        actor->registerListener(*this);
        m_listening = true;
    }
    // The mask is set before the registration, so the manager never meets a counter whose mask is
    // still 0.
    m_counter.initialise(getArchetype().getEnemyMask());
    if (kGameObjectManager* manager = getGameObjectManager())
    {
        manager->registerGameObjectSystem(m_counter);
        m_counting = true;
    }
    return true;
}

void aGiantRobotLanky::doProcessResetMessage(bool keep)
{
    aBigEnemy::doProcessResetMessage(keep);
    reset(keep);
}

void aGiantRobotLanky::reset(bool)
{
    // The radius follows the robot's size: 20 at a scaling of 1.5 becomes 30.
    setStateVariable(LONG_RANGE_ATTACK_RADIUS,
                     getArchetype().getLongRangeAttackRadius() * getArchetype().getScaling());
    // Each reset draws a new delay, so time already waited is dropped.
    m_rareAttackTimer = getArchetype().getRareAttackRandomDelay();
}

void aGiantRobotLanky::onActivate()
{
    aBigEnemy::onActivate();
    registerMessage(kToken("se_playAttackEffect2"),
                    ktMessageFunc(this, &aGiantRobotLanky::se_playAttackEffect2, getHeap()));
    aBossBar::broadcast(*this, aBossBar::ACTIVATE);
}

void aGiantRobotLanky::onDeactivate()
{
    // The bar is switched off before the base deactivates, the reverse of onActivate, which
    // switches it on last.
    aBossBar::broadcast(*this, aBossBar::DEACTIVATE);
    aBigEnemy::onDeactivate();
}

void aGiantRobotLanky::tick(float seconds)
{
    aBigEnemy::tick(seconds);
    m_rareAttackTimer -= seconds;
    // While the level is full the timer goes on falling below zero, so an overdue attack is
    // offered on the first tick with room.
    if (m_rareAttackTimer <= 0.0f && m_counter.getCount() < getArchetype().getMaxEnemiesInLevel())
    {
        setStateVariable(RARE_ATTACK_PENDING, true);
        // The overshoot is kept, so the rhythm does not drift.
        m_rareAttackTimer += getArchetype().getRareAttackRandomDelay();
    }
    // Sent after the base's tick, so the bar shows the health that this tick left.
    aBossBar::broadcast(*this, aBossBar::AMOUNT, true, m_life.getHealthRatio());
}

void aGiantRobotLanky::onAnimationTag(const kToken&, const kToken& tag, float)
{
    // Tags without a pair are ordinary animation tags and are passed over in silence, as is a
    // model without the damage bone.
    kToken projectile;
    if (!getArchetype().getProjectileFromTag(tag, projectile))
        return;
    kTransform bone;
    if (!m_visuals.getModelSpaceBoneTransform(aVisualsComponent::DAMAGE_NODE, bone))
        return;
    ktArray<kToken> projectiles;
    projectiles.add(projectile);
    // The bone's transform is in model space; multiplying by the robot's own carries it to where
    // the robot stands. The zero target comes with an aim arc cosine of 1, which is an arc of zero
    // degrees.
    fireProjectile(bone * getTransform(), projectiles, getID(), kVectorF3(0.0f, 0.0f, 0.0f), 1.0f);
}

void aGiantRobotLanky::se_playAttackEffect2()
{
    const kToken& effect = getArchetype().getAttackEffectName2();
    const kToken& bone = getArchetype().getAttackEffectBone();
    kDynamicsBody* body = getBody();
    // The body is dereferenced below, so a robot without one plays no effect.
    if (effect.isEmpty() || bone.isEmpty() || !body)
        return;
    m_visuals.spawnObject(effect, kString(bone.str()), false, *this, *body);
}
