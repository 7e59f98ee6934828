/*
 * Turns one DDF record into the data shared by avatars of a type, and gives it back on
 * destruction. Initialising reads the plain values first, because the scaling among them is needed
 * by the body and visuals steps, then runs the collision, state-engine, attack, resistance,
 * visuals, audio and sound-cue steps until one fails. The body foundation, state-engine data and
 * melee handle come from global systems and are kept in members, so the destructor can release
 * what a half-finished initialise had already obtained. Avatars are then initialised with a
 * reference to this archetype.
 */
#include "game/AvatarSystem/aAvatarSystem_AvatarArchetype.h"

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/BodySystem/aBodySystem.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aAvatarArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aAvatarArchetype, kGameObjectArchetype)

const kToken aAvatarArchetype::DDFVALUE_HACK_SCALING("HACKscaling");
// These strings are the keys looked up in the record, so changing one means changing the data
// files with it.
const kToken aAvatarArchetype::DDFVALUE_WEIGHT("weight");
const kToken aAvatarArchetype::DDFVALUE_HOVER_HEIGHT("hoverHeight");
const kToken aAvatarArchetype::DDFVALUE_GEOMETRY_SPHERE_OFFSET("geometrySphereOffset");
const kToken aAvatarArchetype::DDFVALUE_SWEEP_RECURSION_DEPTH("sweepRecursionDepth");
const kToken aAvatarArchetype::DDFVALUE_GROUND_RAY_RADIUS("groundRayRadius");
const kToken aAvatarArchetype::DDFVALUE_APPLY_GRAVITY("applyGravity");
const kToken aAvatarArchetype::DDFVALUE_INVINCIBLE_ON_DAMAGE_TIME("invincibleOnDamageTime");
const kToken aAvatarArchetype::DDFVALUE_FREEZING_TIME("freezingTime");
const kToken aAvatarArchetype::DDFVALUE_TAKES_FALL_DAMAGE("takesFallDamage");
const kToken aAvatarArchetype::DDFVALUE_TRACK_GROUND_ORIENTATION("trackGroundOrientation");
// The key of this threshold and of the next is longer than the constant's name; the lookup uses
// the string.
const kToken aAvatarArchetype::DDFVALUE_SWITCH_TO_FALLING_THRESHOLD("switchToFallingChangeTimeThreshold");
const kToken aAvatarArchetype::DDFVALUE_SWITCH_TO_GROUNDED_THRESHOLD("switchToGroundedChangeTimeThreshold");
const kToken aAvatarArchetype::DDFVALUE_ADDITIONAL_SLIDE_BACK_ON_DEATH_MASK("additionalSlideBackOnDeathMask");
const kToken aAvatarArchetype::DDFVALUE_DOES_NOT_CAUSE_INVINCIBILITY_MASK("doesNotCauseInvincibilityMask");
const kToken aAvatarArchetype::DDFVALUE_EASY_HEALTH_MULTIPLIER("easyHealthMultiplier");
const kToken aAvatarArchetype::DDFVALUE_HARD_HEALTH_MULTIPLIER("hardHealthMultiplier");
const kToken aAvatarArchetype::DDFVALUE_EASY_ANIM_SPEED_MULTIPLIER("easyAnimSpeedMultiplier");
const kToken aAvatarArchetype::DDFVALUE_HARD_ANIM_SPEED_MULTIPLIER("hardAnimSpeedMultiplier");
const kToken aAvatarArchetype::DDFVALUE_BODY_DATA_FILE_NAME("bodyDataFileName");
const kToken
    aAvatarArchetype::DDFVALUE_NOTIFIES_STATE_ENGINE_ON_COLLISION_MASK("notifiesStateEngineOnCollisionMask");
const kToken aAvatarArchetype::DDFVALUE_STATE_MACHINE_NAME("stateMachineName");
const kToken aAvatarArchetype::DDFVALUE_ATTACK_DATA_FILE_NAME("attackDataFileName");
const kToken aAvatarArchetype::DDFVALUE_NOTIFIES_STATE_ENGINE_ON_HIT_TARGET("notifiesStateEngineOnHitTarget");
const char* const aAvatarArchetype::COLLIDED_WITH_PREFIX = "COLLIDED_WITH_";

// Also has to cope with an archetype whose initialise stopped early, so each resource is tested
// before it is released.
aAvatarArchetype::~aAvatarArchetype()
{
    if (m_stateEngineData)
    {
        // The system is fetched again and may be gone by now, in which case the release is
        // skipped; the other two blocks do the same.
        if (kStateEngineSystem* states = ktSingleton<kStateEngineSystem>::get())
            states->unloadStateEngine(*m_stateEngineData);
    }
    if (m_meleeAttackHandle != aAttackSystem::INVALID_HANDLE)
    {
        if (aAttackSystem* attacks = aAttackSystem::get())
            attacks->unloadMeleeAttackComponent(m_meleeAttackHandle);
    }
    if (m_bodyFoundation)
    {
        if (aBodySystem* bodies = aBodySystem::get())
            bodies->releaseBodyComponentFoundation(*m_bodyFoundation);
    }
}

// The avatar gets this archetype by reference at initialisation, so it can take its shared values
// from here.
kGameObject* aAvatarArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    aAvatar* avatar = new (getHeap()) aAvatar();
    if (!avatar)
        return nullptr;
    if (!avatar->initialise(record, *this, err))
    {
        // A failed avatar has to be deleted here, since the caller receives only null and could
        // not free it.
        delete avatar;
        return nullptr;
    }
    return avatar;
}

// Succeeds only if the base, the value reads and all seven steps below succeed; the first failure
// ends the work and leaves later members at their defaults.
bool aAvatarArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                  kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err))
        return false;
    // The && chain stops at the first read that fails, so the reads after it never run and err is
    // not passed on to them.
    const bool read =
        aReadRecordItem(record, DDFVALUE_HACK_SCALING, m_scaling, err) &&
        aReadRecordItem(record, DDFVALUE_WEIGHT, m_weight, err) &&
        aReadRecordItem(record, DDFVALUE_HOVER_HEIGHT, m_hoverHeight, err) &&
        aReadRecordItem(record, DDFVALUE_GEOMETRY_SPHERE_OFFSET, m_geometrySphereOffset, err) &&
        aReadRecordItem(record, DDFVALUE_SWEEP_RECURSION_DEPTH, m_sweepRecursionDepth, err) &&
        aReadRecordItem(record, DDFVALUE_GROUND_RAY_RADIUS, m_groundRayRadius, err) &&
        aReadRecordItem(record, DDFVALUE_APPLY_GRAVITY, m_applyGravity, err) &&
        aReadRecordItem(record, DDFVALUE_INVINCIBLE_ON_DAMAGE_TIME, m_invincibleOnDamageTime, err) &&
        aReadRecordItem(record, DDFVALUE_FREEZING_TIME, m_freezingTime, err) &&
        aReadRecordItem(record, DDFVALUE_TAKES_FALL_DAMAGE, m_takesFallDamage, err) &&
        aReadRecordItem(record, DDFVALUE_TRACK_GROUND_ORIENTATION, m_trackGroundOrientation, err) &&
        aReadRecordItem(record, DDFVALUE_SWITCH_TO_FALLING_THRESHOLD, m_switchToFallingThreshold, err) &&
        aReadRecordItem(record, DDFVALUE_SWITCH_TO_GROUNDED_THRESHOLD, m_switchToGroundedThreshold, err) &&
        aReadRecordMask(record, DDFVALUE_ADDITIONAL_SLIDE_BACK_ON_DEATH_MASK,
                        m_additionalSlideBackOnDeathMask, err) &&
        aReadRecordMask(record, DDFVALUE_DOES_NOT_CAUSE_INVINCIBILITY_MASK, m_doesNotCauseInvincibilityMask,
                        err) &&
        aReadRecordItem(record, DDFVALUE_EASY_HEALTH_MULTIPLIER, m_easyHealthMultiplier, err) &&
        aReadRecordItem(record, DDFVALUE_HARD_HEALTH_MULTIPLIER, m_hardHealthMultiplier, err) &&
        aReadRecordItem(record, DDFVALUE_EASY_ANIM_SPEED_MULTIPLIER, m_easyAnimSpeedMultiplier, err) &&
        aReadRecordItem(record, DDFVALUE_HARD_ANIM_SPEED_MULTIPLIER, m_hardAnimSpeedMultiplier, err);
    if (!read)
        return false;
    // Both lengths are brought to the avatar's scale once, here, so users of the getters must not
    // scale them again: a hover height of 0.5 with a scaling of 2 is stored as 1.0.
    m_hoverHeight *= m_scaling;
    m_geometrySphereOffset *= m_scaling;
    // These steps must follow the reads above, as the body and visuals steps pass m_scaling on.
    return initialiseCollisionData(record, err) && initialiseStateEngineData(record, err) &&
           initialiseAttackData(record, err) && initialiseDamageResistanceData(record, err) &&
           initialiseVisualComponentFoundation(record, err) &&
           initialiseAudioComponentFoundation(record, level, err) &&
           initialiseSoundCueResponseComponentFoundation(record, err);
}

// Creates the body foundation, then builds one state-engine event name for each object type listed
// in the record.
bool aAvatarArchetype::initialiseCollisionData(const kArchetypeRecord& record, kString& err)
{
    kToken bodyFile;
    if (!aReadRecordItem(record, DDFVALUE_BODY_DATA_FILE_NAME, bodyFile, err))
        return false;
    aBodySystem* bodies = aBodySystem::get();
    kWorld* world = getGameLevel()->getWorld();
    if (!bodies || !world)
    {
        err = "No body system or world for the body data";
        return false;
    }
    // Stored in the member at once, so that if the type list below cannot be read the destructor
    // still releases the foundation.
    m_bodyFoundation = bodies->createBodyComponentFoundation(kTokenPath(bodyFile.str()), *world,
                                                             kObjectMask(getObjectMask()), m_scaling, err);
    if (!m_bodyFoundation)
        return false;
    ktArray<kToken> types;
    if (!aReadRecordItem(record, DDFVALUE_NOTIFIES_STATE_ENGINE_ON_COLLISION_MASK, types, err))
        return false;
    // The name is put together once at load time and kept as a token beside its type: type "Crate"
    // gives the event "COLLIDED_WITH_CRATE". An empty list leaves no events and is no error.
    for (const kToken& type : types)
    {
        kString name(COLLIDED_WITH_PREFIX);
        kString upper(type.str());
        name.add(upper.uppercase().c_str());
        // Adding to the list can fail for lack of memory, and that fails the whole archetype
        // rather than dropping an event.
        if (!m_collidedObjectEvents.pushTail(tCollidedObjectEvent{type, kToken(name.c_str())}))
        {
            err = "Out of memory for the collision events";
            return false;
        }
    }
    return true;
}

// Loads the state engine named in the record; a missing system and a failed load both end in null
// and are reported alike.
bool aAvatarArchetype::initialiseStateEngineData(const kArchetypeRecord& record, kString& err)
{
    kToken name;
    if (!aReadRecordItem(record, DDFVALUE_STATE_MACHINE_NAME, name, err))
        return false;
    const kTokenPath path(name.str());
    kStateEngineSystem* states = ktSingleton<kStateEngineSystem>::get();
    kString loaderMessage;
    m_stateEngineData = states ? states->loadStateEngine(path, loaderMessage) : nullptr;
    if (!m_stateEngineData)
    {
        // The caller gets this text with the path in it; what the loader wrote to loaderMessage is
        // not passed on.
        err = "The state engine ";
        err.add(path.asString('\\').c_str());
        err.add(" failed to load.");
        return false;
    }
    return true;
}

// Loads the melee component first and reads the hit-target flag last; if that read fails, the
// handle is already stored for the destructor to unload.
bool aAvatarArchetype::initialiseAttackData(const kArchetypeRecord& record, kString& err)
{
    kToken name;
    if (!aReadRecordItem(record, DDFVALUE_ATTACK_DATA_FILE_NAME, name, err))
        return false;
    aAttackSystem* attacks = aAttackSystem::get();
    if (!attacks)
    {
        err = "No attack system for the attack data";
        return false;
    }
    m_meleeAttackHandle = attacks->loadMeleeAttackComponent(kTokenPath(name.str()), err);
    if (m_meleeAttackHandle == aAttackSystem::INVALID_HANDLE)
        return false;
    return aReadRecordItem(record, DDFVALUE_NOTIFIES_STATE_ENGINE_ON_HIT_TARGET,
                           m_notifiesStateEngineOnHitTarget, err);
}

bool aAvatarArchetype::initialiseDamageResistanceData(const kArchetypeRecord& record, kString& err)
{
    return m_damageResistances.createFromDDFRecord(record, err);
}

// Sets up the visuals at the avatar's scale and makes what they can spawn a prerequisite of this
// archetype.
bool aAvatarArchetype::initialiseVisualComponentFoundation(const kArchetypeRecord& record, kString& err)
{
    kWorld* world = getGameLevel()->getWorld();
    if (!world)
    {
        err = "No world for the visuals data";
        return false;
    }
    if (!m_visualsFoundation.initialise(record, m_scaling, *world, err))
        return false;
    // The names are asked for only after the foundation has been initialised from the record.
    for (const kToken& name : m_visualsFoundation.getSpawnableNames())
        addPrerequisite(name);
    return true;
}

// The record stays unnamed because the audio foundation is set up from the level alone.
bool aAvatarArchetype::initialiseAudioComponentFoundation(const kArchetypeRecord&, kiGameLevel& level,
                                                          kString& err)
{
    return m_audioFoundation.initialise(level, err);
}

bool aAvatarArchetype::initialiseSoundCueResponseComponentFoundation(const kArchetypeRecord& record,
                                                                     kString& err)
{
    return m_soundCueResponses.initialise(record, err);
}

// Picks by the level's current difficulty at each call, so nothing is cached. With easy 0.5 and
// hard 2.0, an easy level gives 0.5, a hard one 2.0 and any other 1.0, which leaves a multiplied
// value unchanged.
float aAvatarArchetype::chooseByDifficulty(float easy, float hard) const
{
    switch (getGameLevel()->getDifficulty())
    {
    case kiGameLevel::DIFFICULTY_EASY:
        return easy;
    case kiGameLevel::DIFFICULTY_HARD:
        return hard;
    default:
        return 1.0f;
    }
}

float aAvatarArchetype::getDifficultyHealthMultiplier() const
{
    return chooseByDifficulty(m_easyHealthMultiplier, m_hardHealthMultiplier);
}

float aAvatarArchetype::getDifficultyAnimSpeedMultiplier() const
{
    return chooseByDifficulty(m_easyAnimSpeedMultiplier, m_hardAnimSpeedMultiplier);
}

// One shared type is enough to refuse: if the record lists fire, damage of fire and ice together
// gives false, while ice alone gives true.
bool aAvatarArchetype::damageCanMakeInvincible(const aDamageMask& mask) const
{
    return !mask.sharesAny(m_doesNotCauseInvincibilityMask);
}

// Runs the base's hook first, then passes the archetype to the audio and visuals foundations.
void aAvatarArchetype::onLoad() const
{
    kGameObjectArchetype::onLoad();
    m_audioFoundation.onLoad(*this);
    m_visualsFoundation.onLoad(*this);
}

// Keeps the order of onLoad, base first, and does not reverse it. The state engine, attack and
// body data are not touched here; they last until the destructor.
void aAvatarArchetype::onDeload() const
{
    kGameObjectArchetype::onDeload();
    m_audioFoundation.onDeload(*this);
    m_visualsFoundation.onDeload(*this);
}
