#pragma once
// aRangedWeaponData: what one kind of gun is: the projectiles a shot
// spawns, its cool-down, recoil, rapid fire, its length (for keeping it out
// of walls), its name, its model (one per holder name where the data gives
// one, else the default) and its sounds. Read from the weapon archetype's
// record and shared by every gun of the kind.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"

class kArchetypeRecord;
class kGameObjectArchetype;
class kPropElement;
class kPropInstance;
class kiGameLevel;

class aRangedWeaponData : public kPooledObject
{
public:
    static const kToken BEING_HELD_ANIMATION_NAME;
    static const kToken SHOOTING_ANIMATION_NAME;
    static const kColour GRAY_OUT_COLOUR;
    static constexpr const char* PROJECTILE_NODE_NAME = "ProjNode";

    aRangedWeaponData() = default;
    virtual ~aRangedWeaponData() = default;
    aRangedWeaponData(const aRangedWeaponData&) = delete;
    aRangedWeaponData& operator=(const aRangedWeaponData&) = delete;

    // The items in their fixed order; false with one message in error.
    bool initialise(const kArchetypeRecord& record, kiGameLevel& level, kString& error);
    // One "overrideMeshes" entry, "holder name, mesh path": false when the
    // comma is missing.
    static bool parseOverrideMesh(const kString& entry, kString& holderName, kString& meshPath);

    // The holder's own model, else the default one.
    kPropElement* getPropElement(const kToken& holderName) const;
    // The "ProjNode" bone of a model of this kind (holders may have models
    // of their own, so the gun, not the shared data, remembers it).
    std::uint32_t getProjNodeID(const kPropInstance& model) const;
    void onLoad(const kGameObjectArchetype& archetype) const;
    void onDeload(const kGameObjectArchetype& archetype) const;

    const ktArray<kToken>& getProjectileNames() const { return m_projectileNames; }
    float getCoolDownTime() const { return m_coolDownTime; }
    float getKickBackDurationFactor() const { return m_kickBackDurationFactor; }
    float getKickBackSpeedScale() const { return m_kickBackSpeedScale; }
    bool isRapidFire() const { return m_isRapidFire; }
    bool canRunAndFire() const { return m_runAndFire; }
    float getLength() const { return m_length; }
    const kToken& getWeaponName() const { return m_weaponName; }
    kPropElement* getDefaultMesh() const { return m_defaultMesh; }
    const ktArrayMap<kToken, kPropElement*>& getOverrideMeshes() const { return m_overrideMeshes; }
    const aAudioComponentFoundation& getAudioFoundation() const { return m_audio; }
    const kToken& getFireCue() const { return m_fireCue; }
    const kToken& getFireNoAmmoCue() const { return m_fireNoAmmoCue; }
    const kToken& getIdleLoopCue() const { return m_idleLoopCue; }
    const kToken& getRapidFireStartCue() const { return m_rapidFireStartCue; }
    const kToken& getRapidFireStopCue() const { return m_rapidFireStopCue; }
    const kToken& getRapidFireLoopCue() const { return m_rapidFireLoopCue; }
    float getRapidFireLoopFadeTime() const { return m_rapidFireLoopFadeTime; }

private:
    bool readInOverrideMeshes(const kArchetypeRecord& record, kString& error);
    kPropElement* loadMesh(const kString& path) const;

    ktArray<kToken> m_projectileNames;
    float m_coolDownTime = 0.0f;
    float m_kickBackDurationFactor = 0.0f;
    float m_kickBackSpeedScale = 0.0f;
    bool m_isRapidFire = false;
    bool m_runAndFire = false;
    float m_length = 0.0f;
    kToken m_weaponName;
    kPropElement* m_defaultMesh = nullptr;
    ktArrayMap<kToken, kPropElement*> m_overrideMeshes;
    mutable aAudioComponentFoundation m_audio;
    // The meshes the last load preloaded.
    mutable ktArray<kPropElement*> m_preloaded;
    kToken m_fireCue;
    kToken m_fireNoAmmoCue;
    kToken m_idleLoopCue;
    kToken m_rapidFireStartCue;
    kToken m_rapidFireStopCue;
    kToken m_rapidFireLoopCue;
    float m_rapidFireLoopFadeTime = 0.0f;
    kiGameLevel* m_level = nullptr;
};
