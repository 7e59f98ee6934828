#pragma once
// aPropArchetypeComponent: what every prop of one kind shares, held by value
// in the archetypes of prop-like objects: the hit animations and their
// sounds, the idle sound, the solid collision box, whether and by whom the
// prop is hit and broken, the damage types that count, what it leaves
// behind, what it lands on and breaks on and whether it falls, and the
// sphere within which players set off its environmental cues.
// aiPropArchetypeComponent lets the component ask its archetype to keep
// the archetypes of the spawn list loaded.
// Three predicates are derived, never stored: breaks under hits (breakable
// and whackable by anyone), hit-sensitive (whackable by anyone) and
// switchable (whackable by players and not breakable).
// The breakable and switchable cue files are loaded, so that a missing one
// fails the type, but no prop shows them: what players see of a cue is the
// switchable prop's glow and "?" and the cue listeners' own reactions.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"

class kArchetypeRecord;
class kCollisionBox;
class kCollisionComponent;
class kCollisionSphere;
class kGameObjectArchetype;
class kGameObjectManager;
class kPropElement;
class kiGameLevel;

class aiPropArchetypeComponent
{
public:
    // Keeps the named archetype loaded with the owner; false when it
    // cannot be loaded.
    virtual bool addPrerequisite(const kToken& archetypeName) = 0;

protected:
    ~aiPropArchetypeComponent() = default;
};

class aPropArchetypeComponent
{
public:
    static const kToken DDFVALUE_ANIMATION_NAMES;
    static const kToken DDFVALUE_IDLE_SOUND_CUE_NAME;
    static const kToken DDFVALUE_ANIMATION_SOUND_CUE_NAMES;
    static const kToken DDFVALUE_BREAKABLE;
    static const kToken DDFVALUE_HAS_COLLISION;
    static const kToken DDFVALUE_LEDGE_GRAB;
    static const kToken DDFVALUE_CAMERA_SOLID;
    static const kToken DDFVALUE_WHACKABLE;
    static const kToken DDFVALUE_EXPLODABLE;
    static const kToken DDFVALUE_WHACKABLE_PLAYER;
    static const kToken DDFVALUE_WHACKABLE_NPC;
    static const kToken DDFVALUE_EXTENTS;
    static const kToken DDFVALUE_DAMAGE_MASK;
    static const kToken DDFVALUE_SPAWN_NAME;
    static const kToken DDFVALUE_SPAWN_LIST;
    static const kToken DDFVALUE_SPAWN_ON_HIT;
    static const kToken DDFVALUE_LANDS_ON_MASK;
    static const kToken DDFVALUE_BREAK_WHEN_LANDS_ON_MASK;
    static const kToken DDFVALUE_AFFECTED_BY_GRAVITY;
    static const kToken DDFVALUE_ENVIRONMENTAL_CUE_RADIUS;
    static const kToken DDFVALUE_BREAKABLE_CUE_XML_FILE;
    static const kToken DDFVALUE_SWITCHABLE_CUE_XML_FILE;
    static const char* const ERROR_COLLISION_BOX;
    static const char* const ERROR_CUE_SPHERE;
    static const char* const ERROR_BREAKABLE_CUE;
    static const char* const ERROR_SWITCHABLE_CUE;

    aPropArchetypeComponent() = default;
    virtual ~aPropArchetypeComponent() = default;
    aPropArchetypeComponent(const aPropArchetypeComponent&) = delete;
    aPropArchetypeComponent& operator=(const aPropArchetypeComponent&) = delete;

    // Reads the items in their fixed order; false with error set at the
    // first missing item or failed element. objectMask: the owning
    // archetype's own object types, given to the collision box.
    bool initialise(aiPropArchetypeComponent& owner, const kArchetypeRecord& record,
                    kGameObjectManager& manager, kiGameLevel& level, const kObjectMask& objectMask,
                    kString& error);
    void onLoad(const kGameObjectArchetype& archetype) const;
    void onDeload(const kGameObjectArchetype& archetype) const;
    // True, and the cue, when the animation has a sound cue.
    bool getAnimationSoundCueName(const kToken& animation, kToken& cue) const;

    bool breaksUnderHits() const { return m_breakable && (m_whackableNPC || m_whackablePlayer); }
    bool isHitSensitive() const { return m_whackableNPC || m_whackablePlayer; }
    bool isSwitchable() const { return m_whackablePlayer && !m_breakable; }

    aAudioComponentFoundation& getAudioFoundation() const { return m_audioFoundation; }
    kCollisionBox* getCollisionBox() const { return m_collisionBox; }
    const ktArray<kToken>& getAnimationNames() const { return m_animationNames; }
    const kToken& getIdleSoundCue() const { return m_idleSoundCue; }
    const ktArrayMap<kToken, kToken>& getAnimationSoundCues() const { return m_animationSoundCues; }
    const ktArray<kToken>& getSpawnList() const { return m_spawnList; }
    bool hasCollision() const { return m_hasCollision; }
    bool isBreakable() const { return m_breakable; }
    bool isWhackableNPC() const { return m_whackableNPC; }
    bool isWhackablePlayer() const { return m_whackablePlayer; }
    bool spawnsOnHit() const { return m_spawnOnHit; }
    const aDamageMask& getDamageMask() const { return m_damageMask; }
    kCollisionSphere* getEnvironmentalCueSphere() const { return m_cueSphere; }
    kPropElement* getBreakableCue() const { return m_breakableCue; }
    kPropElement* getSwitchableCue() const { return m_switchableCue; }
    kCollisionComponent* getCollisionComponent() const { return m_collision; }
    kMask getLandsOnMask() const { return m_landsOnMask; }
    kMask getBreakWhenLandsOnMask() const { return m_breakWhenLandsOnMask; }
    bool isAffectedByGravity() const { return m_affectedByGravity; }

private:
    // The archetype is constant while loaded; its sound element is not.
    mutable aAudioComponentFoundation m_audioFoundation;
    kCollisionBox* m_collisionBox = nullptr;
    ktArray<kToken> m_animationNames;
    kToken m_idleSoundCue;
    ktArrayMap<kToken, kToken> m_animationSoundCues;
    ktArray<kToken> m_spawnList;
    bool m_hasCollision = false;
    bool m_breakable = false;
    bool m_whackableNPC = false;
    bool m_whackablePlayer = false;
    bool m_spawnOnHit = false;
    aDamageMask m_damageMask;
    kCollisionSphere* m_cueSphere = nullptr;
    kPropElement* m_breakableCue = nullptr;
    kPropElement* m_switchableCue = nullptr;
    kCollisionComponent* m_collision = nullptr;
    kMask m_landsOnMask = 0;
    kMask m_breakWhenLandsOnMask = 0;
    bool m_affectedByGravity = false;
};
