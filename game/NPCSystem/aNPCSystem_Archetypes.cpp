/*
 * Turns the record of an archetype into settings that its characters share, and builds those
 * characters. initialise lets the avatar part go first, then reads item by item and stops at the
 * first failure, registering effect names as prerequisites on the way. Animation styles arrive as
 * strings and go through parseAnimationStyles, whose map aNPC::doInitialise later copies into a
 * table of its own. instantiateGameObject passes the archetype to the new character, which goes on
 * reading gimmicks, death effects and sound cues from it.
 */
#include "game/NPCSystem/aNPCSystem_Archetypes.h"

#include "engine/External/kExternal_System.h"
#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/NPCSystem/aNPCSystem_NPC.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aNPCArchetype, aAvatarArchetype)
TESSAN_DEFINE_FACTORY(aNPCArchetype, aAvatarArchetype)

const kToken aNPCArchetype::DDFVALUE_DEATH_EFFECTS("deathEffects");
const kToken aNPCArchetype::DDFVALUE_GIMMICKS("gimmicks");
const kToken aNPCArchetype::DDFVALUE_SPECIAL_DEATH_EFFECT("specialDeathEffect");
const kToken aNPCArchetype::DDFVALUE_IDLE_LOOPING_SOUND_CUE_NAME("idleLoopingSoundCueName");
const kToken aNPCArchetype::DDFVALUE_ENGAGED_LOOPING_SOUND_CUE_NAME("engagedLoopingSoundCueName");
const kToken aNPCArchetype::DDFVALUE_ANIMATION_STYLES("animationStyles");
const kToken aNPCArchetype::NO_LOOPING_SOUND_CUE_NAME;
const char* const aNPCArchetype::ERROR_DEATH_EFFECT = "Death Effect could not be added to perquisites";
const char* const aNPCArchetype::ERROR_SPECIAL_DEATH_EFFECT =
    "Special Death Effect could not be added to perquisites";
const char* const aNPCArchetype::ERROR_STYLE_COUNT = "Each animation needs at a value of at least 1.";
const char* const aNPCArchetype::ERROR_STYLE_FORMAT =
    "Failed to parse animation styles from DDF. Correct usage is Animation Name, Number of Animations";

kGameObject* aNPCArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    aNPC* npc = new (getHeap()) aNPC();
    if (!npc)
        return nullptr;
    if (!npc->initialise(record, *this, err))
    {
        // A character that fails to initialise is never handed out. Its destructor also frees a
        // controller that was created before the failure.
        delete npc;
        return nullptr;
    }
    return npc;
}

bool aNPCArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                               kiGameLevel& level, kString& err)
{
    if (!aAvatarArchetype::initialise(record, manager, level, err))
        return false;
    // The item reader names the DDF, the archetype and the item of a read
    // that fails; the checks of this class after a read say the same.
    const auto fail = [&](const kToken& item)
    {
        // Expects the reason in err already and wraps it with the DDF, archetype and item, so a
        // check must set err before it returns through fail.
        aArchetypeItemError(record, item, err);
        return false;
    };
    if (!aReadRecordItem(record, DDFVALUE_DEATH_EFFECTS, m_deathEffects, err))
        return false;
    for (const kToken& effect : m_deathEffects)
    {
        // An empty name is accepted without a prerequisite but stays in m_deathEffects, so it
        // still counts as an effect when aNPC::onKillMe tests for an empty list.
        if (!effect.isEmpty() && !addPrerequisite(effect))
        {
            err = ERROR_DEATH_EFFECT;
            return fail(DDFVALUE_DEATH_EFFECTS);
        }
    }
    if (!aReadRecordItem(record, DDFVALUE_GIMMICKS, m_gimmicks, err) ||
        !aReadRecordItem(record, DDFVALUE_SPECIAL_DEATH_EFFECT, m_specialDeathEffect, err))
        return false;
    // An empty name stands for no special effect and is allowed.
    if (!m_specialDeathEffect.isEmpty() && !addPrerequisite(m_specialDeathEffect))
    {
        err = ERROR_SPECIAL_DEATH_EFFECT;
        return fail(DDFVALUE_SPECIAL_DEATH_EFFECT);
    }
    ktArray<kToken> styles;
    if (!aReadRecordItem(record, DDFVALUE_IDLE_LOOPING_SOUND_CUE_NAME, m_idleLoopingSoundCue, err) ||
        !aReadRecordItem(record, DDFVALUE_ENGAGED_LOOPING_SOUND_CUE_NAME, m_engagedLoopingSoundCue, err) ||
        !aReadRecordItem(record, DDFVALUE_ANIMATION_STYLES, styles, err))
        return false;
    if (!parseAnimationStyles(styles, m_animationStyles, err))
        return fail(DDFVALUE_ANIMATION_STYLES);
    return true;
}

// Reads each string as name, comma, count: "Attack, 3" stores 3 under Attack. An empty list
// succeeds and leaves out as it was. Entries stored before a malformed one remain in out, so use
// its contents only when the result is true.
bool aNPCArchetype::parseAnimationStyles(const ktArray<kToken>& styles,
                                         ktArrayMap<kString, std::int32_t>& out, kString& err)
{
    enum
    {
        TOKEN_NAME = 1,
        TOKEN_COMMA,
        TOKEN_COUNT
    };
    kLexer lexer;
    // The star lets this pattern match nothing, which is why a match of length 0 is tested
    // separately below.
    lexer.registerToken(TOKEN_NAME, kString("[\\w|\\s]*"));
    lexer.registerToken(TOKEN_COMMA, kString(","));
    // The optional minus sign lets "-2" match as a number, so it is refused by the count check
    // with ERROR_STYLE_COUNT and not as a format error.
    lexer.registerToken(TOKEN_COUNT, kString("-?[0-9]+(\\.[0-9]+)?f?"));
    std::int32_t entry = 0;
    for (const kToken& style : styles)
    {
        ++entry;
        kString name;
        bool matched = lexer.loadString(kString(style.str())) && lexer.checkToken(TOKEN_NAME);
        if (matched && lexer.getLastMatchLength() == 0)
        {
            err.printf("%s: entry %d, \"%s\", names no animation", ERROR_STYLE_FORMAT, entry, style.str());
            return false;
        }
        if (matched)
        {
            // Copied now, because matching the count replaces the last match, which is then read
            // as the number.
            name = lexer.getLastMatch();
            matched = lexer.checkToken(TOKEN_COMMA) && lexer.checkToken(TOKEN_COUNT);
        }
        if (!matched)
        {
            err = ERROR_STYLE_FORMAT;
            return false;
        }
        // Saturating: a count past the integers is the largest, not a wrapped one.
        const std::int32_t count = kSystem::atoi(lexer.getLastMatch().c_str());
        if (count <= 0)
        {
            err = ERROR_STYLE_COUNT;
            return false;
        }
        out.insert(name, count);
    }
    return true;
}
