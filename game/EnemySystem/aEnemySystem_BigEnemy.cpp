/*
 * Reads a big enemy's weak-spot records from its archetype record and runs the window in which it
 * can be hurt. bc_hit stores the struck weak spot and raises an event; the state machine answers
 * with the se_ messages, whose handlers look the stored spot up again to find the damage part and
 * the animations. Window state lives in members and is copied to state variables at each change,
 * so both must be written together. Parts are opened and closed through their ignore-attacks flag,
 * and where one part has several roles the last call decides.
 */
#include "game/EnemySystem/aEnemySystem_BigEnemy.h"

#include <cstdio>

#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aBigEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aBigEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aBigEnemy, aEnemy)

const kToken aBigEnemyArchetype::DDFVALUE_MAX_VULNERABLE_TIME("maxVulnerableTime");
const kToken aBigEnemyArchetype::DDFVALUE_ONLY_DAMAGE_WHEN_VULNERABLE("onlyDamageWhenVulnerable");
const kToken aBigEnemyArchetype::DDFVALUE_MAX_HITS_WHILE_VULNERABLE("maxHitsWhileVulnerable");
const kToken aBigEnemyArchetype::DDFVALUE_VULNERABLE_PARTS("vulnerableParts");
const char* const aBigEnemyArchetype::ERROR_SAME_PART =
    "Vulnerable part name and damage part name cannot refer to the same part.\n";
const char* const aBigEnemyArchetype::ERROR_VULNERABLE_PART_FORMAT =
    "Error reading vulnerable part info from DDF. Refer to the DDF for more information on the correct "
    "format "
    "for the info.";
const kToken aBigEnemy::PRIMARY_PART("Primary");
// An ordinary token used as a wildcard by activateDamagePart, so a damage part with this very name
// could not be addressed alone.
const kToken aBigEnemy::ALL_DAMAGE_PARTS("NULL");
const kToken aBigEnemy::MAKE_VULNERABLE_EVENT("MAKE_VULNERABLE");
const kToken aBigEnemy::VULNERABLE_TIMEOUT_EVENT("VULNERABLE_TIMEOUT");

namespace
{
const kToken VARIABLE_HITS_WHILE_VULNERABLE("hitsWhileVulnerable");
const kToken VARIABLE_VULNERABLE_TIMER("vulnerableTimer");
const kToken VARIABLE_IS_VULNERABLE("isVulnerable");
const kToken VARIABLE_MAX_VULNERABLE_TIME("maxVulnerableTime");
const kToken VARIABLE_MAX_HITS_WHILE_VULNERABLE("maxHitsWhileVulnerable");
const kToken VARIABLE_HIT_ANIMATION("hitAnimationName");
const kToken VARIABLE_RECOVERY_ANIMATION("recoveryAnimation");
const kToken VARIABLE_VULNERABLE_IDLE_ANIMATION("vulnerableIdleAnimation");
const kToken VARIABLE_DEATH_ANIMATION("bigEnemyDeathAnimationName");
// Death animation used when the enemy dies outside the window; inside it the record supplies the
// name.
const kToken GROUNDED_DIE("GroundedDie");
} // namespace

// ---------------------------------------------------------------- archetype

kGameObject* aBigEnemyArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aEnemyInstantiate<aBigEnemy>(*this, record, err);
}

bool aBigEnemyArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                    kiGameLevel& level, kString& err)
{
    // The chain stops at the first item that fails, leaving the later members at their defaults
    // and err as the failing read set it.
    return aEnemyArchetype::initialise(record, manager, level, err) &&
           aReadRecordItem(record, DDFVALUE_MAX_VULNERABLE_TIME, m_maxVulnerableTime, err) &&
           aReadRecordItem(record, DDFVALUE_ONLY_DAMAGE_WHEN_VULNERABLE, m_onlyDamageWhenVulnerable, err) &&
           aReadRecordItem(record, DDFVALUE_MAX_HITS_WHILE_VULNERABLE, m_maxHitsWhileVulnerable, err) &&
           initialiseVulnerablePartInfo(record, err);
}

bool aBigEnemyArchetype::initialiseVulnerablePartInfo(const kArchetypeRecord& record, kString& err)
{
    err.empty();
    ktArray<kToken> texts;
    return aReadRecordItem(record, DDFVALUE_VULNERABLE_PARTS, texts, err) &&
           parseVulnerableParts(texts, m_vulnerableParts, err);
}

// Each text must hold seven names with a comma between neighbours, so six commas, as in
// "Head,Chest,a,b,c,d,e". Only a fully matched text is stored, so the handlers may index a record
// with any eRecordName without checking its length.
bool aBigEnemyArchetype::parseVulnerableParts(const ktArray<kToken>& texts, tVulnerableParts& parts,
                                              kString& err)
{
    enum
    {
        TOKEN_NAME = 1,
        TOKEN_COMMA
    };
    kLexer lexer;
    lexer.registerToken(TOKEN_NAME, kString("[\\w|\\s]*"));
    lexer.registerToken(TOKEN_COMMA, kString(","));
    for (const kToken& text : texts)
    {
        ktArray<kToken> names;
        bool matched = lexer.loadString(kString(text.str()));
        // A failed name repeats the last name matched (none at the start).
        kString lastName;
        // matched drops to false at the first name or comma that fails and ends the loop, so names
        // may be short, but the entry for a failed name has still been added.
        for (std::int32_t i = 0; matched && i < RECORD_NAME_COUNT; ++i)
        {
            matched = lexer.checkToken(TOKEN_NAME);
            if (matched)
                lastName = lexer.getLastMatch();
            names.add(kToken(lastName.c_str()));
            // No comma is asked for after the seventh name.
            if (matched && i < RECORD_NAME_COUNT - 1)
                matched = lexer.checkToken(TOKEN_COMMA);
        }
        // The count guards the two lookups when the text broke off early. If the second name fails
        // to match, the repeated first name makes the two equal, so that text gets this error as
        // well as the format error.
        if (names.getCount() >= 2 && names[VULNERABLE_PART] == names[DAMAGE_PART])
        {
            err = ERROR_SAME_PART;
            matched = false;
        }
        if (!matched)
        {
            err.add(ERROR_VULNERABLE_PART_FORMAT);
            return false;
        }
        // The weak spot is both the key and the first name of the stored array, so the enum's
        // indices apply to the array unchanged.
        if (parts.find(names[VULNERABLE_PART]) == parts.end())
            parts.insert(names[VULNERABLE_PART], names);
    }
    return true;
}

// ------------------------------------------------------------------ object

aBigEnemy::aBigEnemy()
{
    registerMessages();
}

void aBigEnemy::registerMessages()
{
    kABCHeap& heap = getHeap();
    aBigEnemy* self = this;
    const auto reg = [this](const char* name, const ktMessageFunc& function)
    { registerMessage(kToken(name), function); };
    reg("bc_hit", ktMessageFunc(self, &aBigEnemy::bc_hit, heap));
    reg("se_makeVulnerable", ktMessageFunc(self, &aBigEnemy::onMakeVulnerable, heap));
    reg("se_makeNotVulnerable", ktMessageFunc(self, &aBigEnemy::onMakeNotVulnerable, heap));
    reg("se_setDeathAnimation", ktMessageFunc(self, &aBigEnemy::onSetDeathAnimation, heap));
    reg("se_setRecoveryAnimation", ktMessageFunc(self, &aBigEnemy::onSetRecoveryAnimation, heap));
    reg("se_setVulnerableIdleAnimation", ktMessageFunc(self, &aBigEnemy::onSetVulnerableIdleAnimation, heap));
}

bool aBigEnemy::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype, kString& err)
{
    if (!aEnemy::doInitialise(record, archetype, err))
        return false;
    // Puts the parts into their closed-window state before the first hit, and is skipped when the
    // base initialisation fails.
    reset();
    return true;
}

void aBigEnemy::doProcessResetMessage(bool keep)
{
    aEnemy::doProcessResetMessage(keep);
    reset();
}

void aBigEnemy::onActivate()
{
    aEnemy::onActivate();
    // Already registered by the constructor; a second registration keeps
    // the first.
    registerMessages();
}

// Republishes the archetype's limits along with the counters, so the state machine finds every
// variable it compares already set after a reset.
void aBigEnemy::reset()
{
    const aBigEnemyArchetype& archetype = getArchetype();
    m_isVulnerable = false;
    m_vulnerableTimer = 0.0f;
    m_hitsWhileVulnerable = 0;
    setStateVariable(VARIABLE_HITS_WHILE_VULNERABLE, m_hitsWhileVulnerable);
    setStateVariable(VARIABLE_VULNERABLE_TIMER, m_vulnerableTimer);
    setStateVariable(VARIABLE_IS_VULNERABLE, m_isVulnerable);
    setStateVariable(VARIABLE_MAX_VULNERABLE_TIME, archetype.getMaxVulnerableTime());
    setStateVariable(VARIABLE_MAX_HITS_WHILE_VULNERABLE, archetype.getMaxHitsWhileVulnerable());
    // With onlyDamageWhenVulnerable set the damage parts start closed and open with the window;
    // without it they take hits from the start.
    activateDamageParts(!archetype.onlyDamageWhenVulnerable());
    // Comes after the damage parts, so a part that is a weak spot in one record and a damage part
    // in another ends up accepting hits.
    activateVulnerableParts(true);
    // Comes last, so the primary part ignores attacks even if a record names it.
    setPartIgnoresAttacks(PRIMARY_PART, true);
}

void aBigEnemy::tick(float seconds)
{
    aEnemy::tick(seconds);
    // A limit of zero or less means the window has no timeout, and the timer then stays at zero.
    // With a limit of 3 and frames of 0.5 seconds the event is first raised on the sixth frame.
    const float limit = getArchetype().getMaxVulnerableTime();
    if (m_isVulnerable && limit > 0.0f)
    {
        m_vulnerableTimer += seconds;
        setStateVariable(VARIABLE_VULNERABLE_TIMER, m_vulnerableTimer);
        // Raised every frame until the state machine closes the window.
        if (m_vulnerableTimer >= limit)
            setStateEvent(VULNERABLE_TIMEOUT_EVENT);
    }
}

// ------------------------------------------------------------- body parts

void aBigEnemy::setPartIgnoresAttacks(const kToken& name, bool ignores)
{
    // A missing body component or a name the body does not know is passed over silently, so a
    // misspelt part in a record has no effect here and raises no error.
    if (!m_body)
        return;
    const std::int32_t part = m_body->getBodyPartIndex(name);
    if (part != aBodyComponent::INVALID_BODY_PART_INDEX)
        m_body->setBodyPartIgnoresAttacks(part, ignores);
}

void aBigEnemy::activateVulnerableParts(bool accept)
{
    // Callers speak of accepting hits while the body stores ignoring them, hence the negation.
    for (const auto& entry : getArchetype().getVulnerableParts())
        setPartIgnoresAttacks(entry.key(), !accept);
}

void aBigEnemy::activateDamagePart(bool accept, const kToken& part)
{
    // Several weak spots may share one damage part. The flag belongs to the part and not to the
    // record, so closing it for one spot closes it for the others too.
    for (const auto& entry : getArchetype().getVulnerableParts())
    {
        const kToken& damagePart = entry.data()[aBigEnemyArchetype::DAMAGE_PART];
        if (part == ALL_DAMAGE_PARTS || damagePart == part)
            setPartIgnoresAttacks(damagePart, !accept);
    }
}

bool aBigEnemy::isVulnerablePart(const kToken& name) const
{
    const auto& parts = getArchetype().getVulnerableParts();
    return parts.find(name) != parts.end();
}

const ktArray<kToken>* aBigEnemy::currentRecord() const
{
    const auto& parts = getArchetype().getVulnerableParts();
    const auto* entry = parts.find(m_currentVulnerablePart);
    return entry == parts.end() ? nullptr : &entry->data();
}

// ------------------------------------------------------------------- hits

void aBigEnemy::bc_hit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                       float damage, std::int32_t bodyPart, bool immune)
{
    // An immune hit, or one on a part without a name, is dropped whole: no event, no count and no
    // damage.
    kToken name;
    if (immune || !m_body || !m_body->getBodyPartName(bodyPart, name))
        return;
    const auto& parts = getArchetype().getVulnerableParts();
    const auto* spot = parts.find(name);
    if (spot != parts.end())
    {
        setStateVariable(VARIABLE_HIT_ANIMATION, spot->data()[aBigEnemyArchetype::VULNERABLE_HIT_ANIMATION]);
        // Stored before the event is raised, because the handlers it leads to find their record
        // through this name. A later strike on another weak spot replaces it.
        m_currentVulnerablePart = name;
        setStateEvent(MAKE_VULNERABLE_EVENT);
    }
    else
    {
        if (m_isVulnerable)
        {
            // Counts a hit on any part that is not a weak spot, whether or not it is the damage
            // part of the current record.
            ++m_hitsWhileVulnerable;
            setStateVariable(VARIABLE_HITS_WHILE_VULNERABLE, m_hitsWhileVulnerable);
            if (const ktArray<kToken>* record = currentRecord())
                setStateVariable(VARIABLE_HIT_ANIMATION,
                                 (*record)[aBigEnemyArchetype::HIT_WHILE_VULNERABLE_ANIMATION]);
        }
        else
        {
            char animation[160];
            // Outside the window the animation is named after the part: a hit on "Chest" plays
            // "ChestHit". A name too long for the buffer is cut off, still terminated.
            std::snprintf(animation, sizeof animation, "%sHit", name.str());
            setStateVariable(VARIABLE_HIT_ANIMATION, kToken(animation));
        }
        setStateEvent(HIT_EVENT);
    }
    // Reached from both branches, so striking a weak spot passes its damage on as well as asking
    // for the window.
    const aDamageMask mask(static_cast<kMask>(damageMask));
    sufferDamage(attackerId, mask, direction, getResistedDamage(damage, mask, immune), bodyPart, immune);
}

// The window messages need a weak spot struck first; before that they
// change nothing.

void aBigEnemy::onMakeVulnerable()
{
    const ktArray<kToken>* record = currentRecord();
    if (!record)
        return;
    // Opening an already open window starts its count and timer afresh.
    m_isVulnerable = true;
    setStateVariable(VARIABLE_IS_VULNERABLE, true);
    m_hitsWhileVulnerable = 0;
    setStateVariable(VARIABLE_HITS_WHILE_VULNERABLE, m_hitsWhileVulnerable);
    m_vulnerableTimer = 0.0f;
    setStateVariable(VARIABLE_VULNERABLE_TIMER, m_vulnerableTimer);
    // Opens only the damage part of the struck spot. The weak spots are closed afterwards, so a
    // part with both roles ignores hits during the window.
    activateDamagePart(true, (*record)[aBigEnemyArchetype::DAMAGE_PART]);
    activateVulnerableParts(false);
}

void aBigEnemy::onMakeNotVulnerable()
{
    const ktArray<kToken>* record = currentRecord();
    if (!record)
        return;
    // The hit count and timer keep their last values until the next opening or reset.
    m_isVulnerable = false;
    setStateVariable(VARIABLE_IS_VULNERABLE, false);
    // Without the flag the damage parts were open before the window and must stay so; closing one
    // here would make it ignore hits until the next window or reset.
    if (getArchetype().onlyDamageWhenVulnerable())
        activateDamagePart(false, (*record)[aBigEnemyArchetype::DAMAGE_PART]);
    activateVulnerableParts(true);
}

void aBigEnemy::onSetDeathAnimation()
{
    const ktArray<kToken>* record = currentRecord();
    // The window opens only once a spot is recorded, and reset keeps that spot, so an open window
    // has a record to take the animation from.
    if (!m_isVulnerable)
        setStateVariable(VARIABLE_DEATH_ANIMATION, GROUNDED_DIE);
    else if (record)
        setStateVariable(VARIABLE_DEATH_ANIMATION, (*record)[aBigEnemyArchetype::VULNERABLE_DEATH_ANIMATION]);
}

void aBigEnemy::onSetRecoveryAnimation()
{
    if (const ktArray<kToken>* record = currentRecord())
        setStateVariable(VARIABLE_RECOVERY_ANIMATION, (*record)[aBigEnemyArchetype::RECOVERY_ANIMATION]);
}

void aBigEnemy::onSetVulnerableIdleAnimation()
{
    if (const ktArray<kToken>* record = currentRecord())
        setStateVariable(VARIABLE_VULNERABLE_IDLE_ANIMATION,
                         (*record)[aBigEnemyArchetype::VULNERABLE_IDLE_ANIMATION]);
}
