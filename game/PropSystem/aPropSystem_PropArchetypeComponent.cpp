/*
 * Reads the part of a prop archetype that its objects share: animations and their sounds,
 * collision box and masks, damage types, spawn list, landing rules and cues. initialise does all
 * the reading, and later steps depend on switches read earlier, so the order of the blocks
 * matters. It returns false at the first item that fails, leaving the fields read so far as they
 * are. The loaded elements are then preloaded and released through onLoad and onDeload, and
 * getAnimationSoundCueName looks up the sound table.
 */
#include "game/PropSystem/aPropSystem_PropArchetypeComponent.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"

// These are the item names as records spell them; changing one breaks the records that use it.
const kToken aPropArchetypeComponent::DDFVALUE_ANIMATION_NAMES("animationNames");
const kToken aPropArchetypeComponent::DDFVALUE_IDLE_SOUND_CUE_NAME("idleSoundCueName");
const kToken aPropArchetypeComponent::DDFVALUE_ANIMATION_SOUND_CUE_NAMES("animationSoundCueNames");
const kToken aPropArchetypeComponent::DDFVALUE_BREAKABLE("breakable");
const kToken aPropArchetypeComponent::DDFVALUE_HAS_COLLISION("hasCollision");
const kToken aPropArchetypeComponent::DDFVALUE_LEDGE_GRAB("ledgeGrab");
const kToken aPropArchetypeComponent::DDFVALUE_CAMERA_SOLID("cameraSolid");
const kToken aPropArchetypeComponent::DDFVALUE_WHACKABLE("whackable");
const kToken aPropArchetypeComponent::DDFVALUE_EXPLODABLE("explodable");
const kToken aPropArchetypeComponent::DDFVALUE_WHACKABLE_PLAYER("whackablePlayer");
const kToken aPropArchetypeComponent::DDFVALUE_WHACKABLE_NPC("whackableNPC");
const kToken aPropArchetypeComponent::DDFVALUE_EXTENTS("extents");
const kToken aPropArchetypeComponent::DDFVALUE_DAMAGE_MASK("damageMask");
const kToken aPropArchetypeComponent::DDFVALUE_SPAWN_NAME("spawnName");
const kToken aPropArchetypeComponent::DDFVALUE_SPAWN_LIST("spawnList");
const kToken aPropArchetypeComponent::DDFVALUE_SPAWN_ON_HIT("spawnOnHit");
const kToken aPropArchetypeComponent::DDFVALUE_LANDS_ON_MASK("landsOnMask");
const kToken aPropArchetypeComponent::DDFVALUE_BREAK_WHEN_LANDS_ON_MASK("breakWhenLandsOnMask");
const kToken aPropArchetypeComponent::DDFVALUE_AFFECTED_BY_GRAVITY("affectedByGravity");
const kToken aPropArchetypeComponent::DDFVALUE_ENVIRONMENTAL_CUE_RADIUS("environmentalCueRadius");
const kToken aPropArchetypeComponent::DDFVALUE_BREAKABLE_CUE_XML_FILE("breakableCueXmlFile");
const kToken aPropArchetypeComponent::DDFVALUE_SWITCHABLE_CUE_XML_FILE("switchableCueXmlFile");
const char* const aPropArchetypeComponent::ERROR_COLLISION_BOX = "Failed to create a Collision Box Element.";
const char* const aPropArchetypeComponent::ERROR_CUE_SPHERE =
    "Failed to create a prop's environmental cue collision sphere element.";
const char* const aPropArchetypeComponent::ERROR_BREAKABLE_CUE = "Breakable Cue Element could not be loaded";
const char* const aPropArchetypeComponent::ERROR_SWITCHABLE_CUE =
    "Switchable Cue Element could not be loaded";

namespace
{
const kToken DEFAULT_ANIMATION("Default");

// Turns an object type's name into its mask bits, so that no bit values are written into this
// code.
kMask objectBit(const char* name)
{
    return kObjectMask::getMaskFromToken(kToken(name));
}

// The cue file named by the item, loaded as a prop element; null when the
// item is missing (error set) or nothing loads.
kPropElement* loadCue(const kArchetypeRecord& record, const kToken& item, kWorld* world, kString& error)
{
    kToken file;
    if (!aReadRecordItem(record, item, file, error))
        return nullptr;
    // Without an animation component the result is null with error untouched, so callers have to
    // check both the error and the pointer.
    kAnimationComponent* animations = aAnimationComponentOfWorld(world);
    return animations ? animations->loadPropElement(kTokenPath(file), DEFAULT_ANIMATION) : nullptr;
}
} // namespace

// error must be empty on entry, because the cue steps at the end take any text in it as a failure.
bool aPropArchetypeComponent::initialise(aiPropArchetypeComponent& owner, const kArchetypeRecord& record,
                                         kGameObjectManager&, kiGameLevel& level,
                                         const kObjectMask& objectMask, kString& error)
{
    if (!m_audioFoundation.initialise(level, error))
        return false;

    ktArray<kToken> soundCues;
    if (!aReadRecordItem(record, DDFVALUE_ANIMATION_NAMES, m_animationNames, error) ||
        !aReadRecordItem(record, DDFVALUE_IDLE_SOUND_CUE_NAME, m_idleSoundCue, error) ||
        !aReadRecordItem(record, DDFVALUE_ANIMATION_SOUND_CUE_NAMES, soundCues, error))
        return false;
    // Cues belong to animations by position, and the shorter list ends the pairing. With
    // animations {open, close, idle} and cues {creak, empty}, open gets creak, close is skipped
    // for its empty cue and idle is never reached.
    for (std::int32_t i = 0; i < soundCues.getCount() && i < m_animationNames.getCount(); ++i)
        if (soundCues[i].length() > 0)
            m_animationSoundCues.replace(m_animationNames[i], soundCues[i]);

    bool ledgeGrab = false;
    bool cameraSolid = false;
    bool whackable = false;
    bool explodable = false;
    if (!aReadRecordItem(record, DDFVALUE_BREAKABLE, m_breakable, error) ||
        !aReadRecordItem(record, DDFVALUE_HAS_COLLISION, m_hasCollision, error) ||
        !aReadRecordItem(record, DDFVALUE_LEDGE_GRAB, ledgeGrab, error) ||
        !aReadRecordItem(record, DDFVALUE_CAMERA_SOLID, cameraSolid, error) ||
        !aReadRecordItem(record, DDFVALUE_WHACKABLE, whackable, error) ||
        !aReadRecordItem(record, DDFVALUE_EXPLODABLE, explodable, error))
        return false;
    // The general switch stands for both finer ones. When it is set, whackablePlayer and
    // whackableNPC are not read at all, so the record may lack them.
    if (whackable)
        m_whackablePlayer = m_whackableNPC = true;
    else if (!aReadRecordItem(record, DDFVALUE_WHACKABLE_PLAYER, m_whackablePlayer, error) ||
             !aReadRecordItem(record, DDFVALUE_WHACKABLE_NPC, m_whackableNPC, error))
        return false;

    kVectorF3 extents;
    if (m_hasCollision)
    {
        if (!aReadRecordItem(record, DDFVALUE_EXTENTS, extents, error))
            return false;
        // Starts from the archetype's own object mask and only adds bits, so the box keeps every
        // type the archetype already has. This needs the whackable switches settled above.
        kMask mask = objectMask.toMask();
        if (explodable)
            mask |= objectBit("Exploding");
        if (m_whackablePlayer)
            mask |= objectBit("PlayerWhackable");
        if (m_whackableNPC)
            mask |= objectBit("NPCWhackable");
        if (ledgeGrab)
            mask |= objectBit("LedgeGrab");
        if (cameraSolid)
            mask |= objectBit("CameraSolid");
        kCollisionComponent* collision = aCollisionComponentOfWorld(level.getWorld());
        // A missing collision component and a failed load both give null. A prop that asks for
        // collision is refused rather than made without its box.
        m_collisionBox = collision ? collision->loadCollisionBox(extents, mask, 0) : nullptr;
        if (!m_collisionBox)
        {
            error = ERROR_COLLISION_BOX;
            return false;
        }
    }
    // Kept even for props without collision, because the cue sphere below is loaded through it.
    m_collision = aCollisionComponentOfWorld(level.getWorld());

    ktArray<kToken> damageTypes;
    if (!aReadRecordItem(record, DDFVALUE_DAMAGE_MASK, damageTypes, error))
        return false;
    m_damageMask |= aDamageMask(aMaskOfNames<aDamageMask>(damageTypes));
    // An explodable prop takes PlayerGenerated damage even if its record does not list that type.
    if (explodable)
        m_damageMask |= aDamageMask::fromName(kToken("PlayerGenerated"));

    kToken spawnName;
    if (!aReadRecordItem(record, DDFVALUE_SPAWN_NAME, spawnName, error) ||
        !aReadRecordItem(record, DDFVALUE_SPAWN_LIST, m_spawnList, error))
        return false;
    // The single name joins the list only if it is new: with a list of A and B, B changes nothing
    // and C makes it A, B, C. It has to be added before the loop below, so that it becomes a
    // prerequisite too.
    if (spawnName.length() > 0 && !m_spawnList.exists(spawnName))
        m_spawnList.add(spawnName);
    // An entry that cannot be loaded stays: it fails only when spawned. Its
    // load may write its failure into the text this archetype's own load
    // reports through, which must stay as it was.
    const kString kept = error;
    for (const kToken& entry : m_spawnList)
        owner.addPrerequisite(entry);
    // Putting the old text back also matters further down: a message left by a prerequisite would
    // make the cue checks fail although the cue had loaded.
    error = kept;

    if (!aReadRecordItem(record, DDFVALUE_SPAWN_ON_HIT, m_spawnOnHit, error))
        return false;

    ktArray<kToken> types;
    if (!aReadRecordItem(record, DDFVALUE_LANDS_ON_MASK, types, error))
        return false;
    m_landsOnMask |= aMaskOfNames<kObjectMask>(types);
    // Only a breakable prop can break on landing; for others the item is not read.
    if (m_breakable)
    {
        if (!aReadRecordItem(record, DDFVALUE_BREAK_WHEN_LANDS_ON_MASK, types, error))
            return false;
        const kMask breakOn = aMaskOfNames<kObjectMask>(types);
        m_breakWhenLandsOnMask |= breakOn;
        // Types that break the prop must also count as types it lands on. With landsOnMask naming
        // X and breakWhenLandsOnMask naming Y, the prop lands on X and Y but breaks only on Y.
        m_landsOnMask |= breakOn;
    }

    // The sum is above zero as soon as one extent is not zero: (1, 2, 2) gives 1 + 4 + 4 = 9.
    const float extentsSquared = extents.x * extents.x + extents.y * extents.y + extents.z * extents.z;
    m_affectedByGravity = false;
    // Gravity needs a box with some size. Otherwise the item is not even read and the flag keeps
    // the false set above, so such a prop may lack the item.
    if (m_collisionBox && extentsSquared > 0.0f && m_hasCollision &&
        !aReadRecordItem(record, DDFVALUE_AFFECTED_BY_GRAVITY, m_affectedByGravity, error))
        return false;

    float radius = 0.0f;
    if (!aReadRecordItem(record, DDFVALUE_ENVIRONMENTAL_CUE_RADIUS, radius, error))
        return false;
    // The sphere is asked for whatever the radius, and without one the archetype fails. A world
    // with no collision component therefore cannot load a prop archetype, even one with
    // hasCollision off.
    m_cueSphere = m_collision ? m_collision->loadCollisionSphere(radius, 0, objectBit("Player")) : nullptr;
    if (!m_cueSphere)
    {
        error = ERROR_CUE_SPHERE;
        return false;
    }

    if (breaksUnderHits())
    {
        m_breakableCue = loadCue(record, DDFVALUE_BREAKABLE_CUE_XML_FILE, level.getWorld(), error);
        // The error is tested before the pointer, so that a missing item keeps its own message;
        // the general text is for a file that gave no element.
        if (!error.isEmpty())
            return false;
        if (!m_breakableCue)
        {
            error = ERROR_BREAKABLE_CUE;
            return false;
        }
    }
    // Same two checks as for the breakable cue. The two conditions are tested separately, so an
    // archetype that meets both needs both files.
    if (isSwitchable())
    {
        m_switchableCue = loadCue(record, DDFVALUE_SWITCHABLE_CUE_XML_FILE, level.getWorld(), error);
        if (!error.isEmpty())
            return false;
        if (!m_switchableCue)
        {
            error = ERROR_SWITCHABLE_CUE;
            return false;
        }
    }
    return true;
}

// Each element preloaded here has its release in onDeload; add or remove them in pairs.
void aPropArchetypeComponent::onLoad(const kGameObjectArchetype& archetype) const
{
    archetype.preloadAssets(m_collisionBox);
    archetype.preloadAssets(m_cueSphere);
    archetype.preloadAssets(m_breakableCue);
    m_audioFoundation.onLoad(archetype);
}

void aPropArchetypeComponent::onDeload(const kGameObjectArchetype& archetype) const
{
    archetype.unPreloadAssets(m_collisionBox);
    archetype.unPreloadAssets(m_cueSphere);
    archetype.unPreloadAssets(m_breakableCue);
    m_audioFoundation.onDeload(archetype);
}

// False leaves cue unchanged. It also covers an animation whose cue name was empty, since
// initialise stores no entry for it.
bool aPropArchetypeComponent::getAnimationSoundCueName(const kToken& animation, kToken& cue) const
{
    const auto* found = m_animationSoundCues.find(animation);
    if (found == m_animationSoundCues.end())
        return false;
    cue = found->data();
    return true;
}
