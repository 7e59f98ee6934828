/*
 * Loads the data that heroes of one type share and picks from it while they play. initialise reads
 * the record in a fixed order, stops at the first failed read, and registers objects that heroes
 * create later as prerequisites. The lists it fills serve the random and level-based getters.
 * These return references, either to a stored entry or to a static empty one when the list has
 * none, so callers need no null check.
 */
#include "game/HeroSystem/aHeroSystem_HeroBaseArchetype.h"

#include "engine/External/kExternal_System.h"
#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/HeroSystem/aHeroSystem_Archetypes.h"
#include "game/HeroSystem/aHeroSystem_HeroBase.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aHeroBaseArchetype, aPlayerArchetype)
TESSAN_DEFINE_FACTORY(aHeroBaseArchetype, aPlayerArchetype)

const kString aHeroBaseArchetype::ALPHA_EXP("[\\w|\\s]*");
const kString aHeroBaseArchetype::COMMA_EXP(",");
const char* const aHeroBaseArchetype::VELTRIUM_PREREQUISITE_ERROR =
    "Veltrium spawned from hero failed to be added as a prerequisite";
const char* const aHeroBaseArchetype::PROP_IDLE_ANIMATION_ERROR =
    "Prop Idle must first specify an Animation.";
// The data's authors knew the separator as a semicolon; the text stays.
const char* const aHeroBaseArchetype::PROP_IDLE_SEPARATOR_ERROR =
    "Prop Idle's must have a semicolon after the set name and before any animation is listed.";
const char* const aHeroBaseArchetype::PROP_IDLE_ATTACHMENT_ERROR =
    "Prop Idle must first specify an Attachment.";
const char* const aHeroBaseArchetype::PROP_IDLE_EXTRA_ERROR =
    "Prop Idle animation's cannot have any additional information after the attachment.";

namespace
{
// A function-local static gives the getters an empty token whose reference stays valid after they
// return. It is built on first use.
const kToken& emptyToken()
{
    static const kToken s_empty;
    return s_empty;
}

template <class T> bool read(const kArchetypeRecord& record, const char* item, T& out, kString& error)
{
    return aReadRecordItem(record, kToken(item), out, error);
}
} // namespace

kGameObject* aHeroBaseArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return makeHero<aHeroBase>(record, err);
}

bool aHeroBaseArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                    kiGameLevel& level, kString& err)
{
    if (!aPlayerArchetype::initialise(record, manager, level, err))
        return false;
    // This result is checked, unlike those of the later prerequisites, so a refusal here stops the
    // load.
    if (!addPrerequisite(aHeroBase::GREEN_VELTRIUM_SPAWNED))
    {
        err = VELTRIUM_PREREQUISITE_ERROR;
        return false;
    }
    if (!m_throwableFoundation.initialise(record, err))
        return false;
    kWorld* world = level.getWorld();
    if (!world)
    {
        err = "A hero needs a level with a world";
        return false;
    }
    if (!m_powerUpFoundation.initialise(record, *world, err))
        return false;

    ktArray<kToken> ignores, idles, speechAnimations, speechStreams, speechProps, propIdles;
    if (!read(record, "additionalMeleeAutoAimIgnores", ignores, err))
        return false;
    // Starts from the mask already held, so the record can add ignored kinds but cannot remove
    // one.
    kMask ignoreMask = m_additionalMeleeAutoAimIgnores.toMask();
    for (const kToken& name : ignores)
        ignoreMask |= ktTokenMask<kObjectMask>::getMaskFromToken(name);
    m_additionalMeleeAutoAimIgnores = kObjectMask(ignoreMask);
    if (!read(record, "slamShockwaveEffectNames", m_slamShockwaveEffectNames, err))
        return false;
    for (const kToken& name : m_slamShockwaveEffectNames)
        addPrerequisite(name);
    if (!read(record, "powerPointLostToHealthLostRatio", m_powerPointLostToHealthLostRatio, err) ||
        !read(record, "minimumDamageToLoosePowerPoints", m_minimumDamageToLoosePowerPoints, err) ||
        !read(record, "maximumPowerPointsLostOnHit", m_maximumPowerPointsLostOnHit, err) ||
        !read(record, "speechIdleCountDownTime", m_speechIdleCountDownTime, err) ||
        !read(record, "idleAnimations", idles, err))
        return false;
    // The names are appended, so entries already in the list stay in front of the record's.
    for (const kToken& name : idles)
        m_idleAnimations.add(name);
    if (!read(record, "speechIdleAnimations", speechAnimations, err) ||
        !read(record, "speechIdleStreams", speechStreams, err) ||
        !read(record, "speechIdleProps", speechProps, err))
        return false;
    // The animations decide the count; missing streams and props are empty.
    for (std::int32_t i = 0; i < speechAnimations.getCount(); ++i)
    {
        // With three animations, one stream and no props, three entries result: the first has the
        // stream, the other two have only their animation. Streams beyond the number of animations
        // are not used.
        tSpeechIdleData idle;
        idle.animation = speechAnimations[i];
        if (speechStreams.getCount() > i)
            idle.stream = speechStreams[i];
        if (speechProps.getCount() > i)
            idle.prop = speechProps[i];
        if (!idle.prop.isEmpty())
            addPrerequisite(idle.prop);
        m_speechIdles.add(idle);
    }
    if (!read(record, "propIdleAnimations", propIdles, err) || !readPropIdle(propIdles, err) ||
        !read(record, "propIdleChance", m_propIdleChance, err) ||
        !read(record, "fallingDeathCameraName", m_fallingDeathCameraName, err))
        return false;
    addPrerequisite(m_fallingDeathCameraName);
    // The last test requires err to be empty, so a caller has to pass it in empty; text left from
    // before would fail a load whose reads all succeeded.
    return read(record, "comboStackingWindowTime", m_comboStackingWindowTime, err) &&
           read(record, "attackSpeedHACK", m_attackSpeed, err) &&
           read(record, "isDeathmatchVersion", m_isDeathmatchVersion, err) && err.isEmpty();
}

// Each entry is an animation name, a comma and an attachment name: "wave,mug" gives the animation
// wave and the attachment mug. The first bad entry ends the load with a message for the part that
// failed, and an empty list is accepted.
bool aHeroBaseArchetype::readPropIdle(const ktArray<kToken>& list, kString& error)
{
    kLexer lexer;
    lexer.registerToken(1, ALPHA_EXP);
    lexer.registerToken(2, COMMA_EXP);
    for (const kToken& entry : list)
    {
        if (!lexer.loadString(kString(entry.str())))
        {
            error = PROP_IDLE_ANIMATION_ERROR;
            return false;
        }
        tPropIdleData idle;
        if (!lexer.checkToken(1))
        {
            error = PROP_IDLE_ANIMATION_ERROR;
            return false;
        }
        idle.animation = kToken(lexer.getLastMatch().c_str());
        if (!lexer.checkToken(2))
        {
            error = PROP_IDLE_SEPARATOR_ERROR;
            return false;
        }
        if (!lexer.checkToken(1))
        {
            error = PROP_IDLE_ATTACHMENT_ERROR;
            return false;
        }
        idle.attachment = kToken(lexer.getLastMatch().c_str());
        // Anything after the attachment is refused, so a third part as in "wave,mug,left" fails
        // here.
        if (!lexer.isFinished())
        {
            error = PROP_IDLE_EXTRA_ERROR;
            return false;
        }
        m_propIdles.add(idle);
    }
    return true;
}

// Turns a random number into an index from 0 to count - 1. With a count of 4, a rand value of
// 16384 gives about 2.0001 and so index 2.
std::int32_t aHeroBaseArchetype::calcRandomIndex(std::int32_t count)
{
    if (count <= 0)
        return 0;
    const float u = static_cast<float>(kSystem::rand()) / 32767.0f;
    const auto index = static_cast<std::int32_t>(static_cast<float>(count) * u);
    // A rand value of 32767 makes u exactly 1 and the index equal to count, one past the end. With
    // a count of 4 that 4 is brought back to 3.
    return index < count - 1 ? index : count - 1;
}

const kToken& aHeroBaseArchetype::getSlamShockwaveEffectName(std::int32_t level) const
{
    if (m_slamShockwaveEffectNames.isEmpty())
        return emptyToken();
    // Levels 1 to 3 map to entries 0 to 2, as far as the list reaches. Any other level falls back
    // to the first name: with two names, level 2 gives the second and level 3 the first.
    if (level >= 1 && level <= 3 && level <= m_slamShockwaveEffectNames.getCount())
        return m_slamShockwaveEffectNames[level - 1];
    return m_slamShockwaveEffectNames[0];
}

const kToken& aHeroBaseArchetype::getRandomIdleAnimation() const
{
    if (m_idleAnimations.isEmpty())
        return emptyToken();
    return m_idleAnimations[calcRandomIndex(m_idleAnimations.getCount())];
}

const aHeroBaseArchetype::tSpeechIdleData& aHeroBaseArchetype::getRandomSpeechIdle() const
{
    static const tSpeechIdleData s_none;
    // The empty check has to come before the draw, because calcRandomIndex returns 0 for a count
    // of 0 and that entry would not exist.
    if (m_speechIdles.isEmpty())
        return s_none;
    return m_speechIdles[calcRandomIndex(m_speechIdles.getCount())];
}

const aHeroBaseArchetype::tPropIdleData& aHeroBaseArchetype::getRandomPropIdleData() const
{
    static const tPropIdleData s_none;
    if (m_propIdles.isEmpty())
        return s_none;
    return m_propIdles[calcRandomIndex(m_propIdles.getCount())];
}

bool aHeroBaseArchetype::shouldPlayPropAnimation() const
{
    // Returning false for an empty list means that a true answer guarantees getRandomPropIdleData
    // a real entry.
    if (m_propIdles.isEmpty())
        return false;
    const float u = static_cast<float>(kSystem::rand()) / 32767.0f;
    // The chance is a fraction of 1. At 0.25 a rand value of 8191 gives about 0.24998 and passes,
    // while 8192 gives about 0.25001 and does not.
    return u <= m_propIdleChance;
}
