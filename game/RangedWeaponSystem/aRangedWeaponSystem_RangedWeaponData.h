#pragma once
// aRangedWeaponData: what one kind of gun is, read from a weapon archetype's
// record: the projectiles one shot spawns, the cool-down between shots, the
// recoil handed to the holder, whether it fires continuously and lets its
// holder run while firing, its length and its weapon name.
// Limitations: the gun's models ("defaultMesh", "overrideMeshes"), its sound
// items and cue names are not read; guns made from it have no model and no
// sound.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kArchetypeRecord;
class kGameObjectArchetype;
class kiGameLevel;

class aRangedWeaponData : public kPooledObject
{
public:
    static const char* const EMPTY_WEAPON_NAME_ERROR;

    aRangedWeaponData() = default;
    virtual ~aRangedWeaponData() = default;
    aRangedWeaponData(const aRangedWeaponData&) = delete;
    aRangedWeaponData& operator=(const aRangedWeaponData&) = delete;

    // The items in order; false with the reader's text at the first missing
    // one, or EMPTY_WEAPON_NAME_ERROR.
    bool initialise(const kArchetypeRecord& record, kiGameLevel& level, kString& error);
    void onLoad(const kGameObjectArchetype&) const {}
    void onDeload(const kGameObjectArchetype&) const {}

    const ktArray<kToken>& getProjectiles() const { return m_projectiles; }
    float getCoolDownTime() const { return m_coolDownTime; }
    float getKickBackDurationFactor() const { return m_kickBackDurationFactor; }
    float getKickBackSpeedScale() const { return m_kickBackSpeedScale; }
    bool isRapidFire() const { return m_rapidFire; }
    bool canRunAndFire() const { return m_runAndFire; }
    float getLength() const { return m_length; }
    const kToken& getWeaponName() const { return m_weaponName; }
    kiGameLevel* getLevel() const { return m_level; }

private:
    ktArray<kToken> m_projectiles;
    float m_coolDownTime = 0.0f;
    float m_kickBackDurationFactor = 0.0f;
    float m_kickBackSpeedScale = 0.0f;
    bool m_rapidFire = false;
    bool m_runAndFire = false;
    float m_length = 0.0f;
    kToken m_weaponName;
    kiGameLevel* m_level = nullptr;
};
