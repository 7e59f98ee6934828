#pragma once
// aPlayerMemento: a player taken out of the level (swapped out for a
// waiting one), kept so that the display can still show it and the play
// states can bring it back: its archetype and name, health, power, ranged
// weapon and place. A player writes it and reads it back through its
// scribeMemento; each class keeps its own part. A memento is a plain value
// that the play states copy into and out of their map.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/Math/kMath_Vector.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerHud.h"

class aRangedWeaponData;
class kGameObjectArchetype;

class aPlayerMemento : public aiPlayerHud
{
public:
    static const kTypeInfo s_typeinfo;

    aPlayerMemento() = default;
    aPlayerMemento(const aPlayerMemento&) = default;
    aPlayerMemento& operator=(const aPlayerMemento&) = default;
    virtual ~aPlayerMemento() = default;
    virtual const kTypeInfo* typeinfo() const { return &s_typeinfo; }

    // "aiPlayerHud" is the memento itself; every other name is refused.
    std::ptrdiff_t getThunk(const char* name) const;

    const kToken& getName() const override { return m_name; }
    // A stored player is not playing.
    bool hasGameActiveState() const override { return false; }
    bool hasHealth() const override { return true; }
    void getHealthData(float& health, float& maximum) const override
    {
        health = m_currentHealth;
        maximum = m_maxHealth;
    }
    bool hasPowerLevels() const override { return m_powerLevelsStored; }
    void getPowerUpData(std::int32_t& level, std::int32_t& points, std::int32_t& nextCount,
                        float& ratio) const override
    {
        level = m_powerLevel;
        points = m_powerPoints;
        nextCount = m_nextPowerPointCount;
        ratio = m_powerPointRatio;
    }
    bool hasRangeWeapon() const override { return m_rangeWeaponStored; }
    void getRangeWeaponData(std::int32_t& ammo, kToken& name) const override
    {
        ammo = m_rangeWeaponAmmo;
        name = m_rangeWeaponHudName;
    }
    kVectorF3 getPlayerLocation() const override { return m_location; }

    kToken m_archetypeName;
    kToken m_name;
    float m_maxHealth = 0.0f;
    float m_currentHealth = 0.0f;
    bool m_powerLevelsStored = false;
    std::int32_t m_powerLevel = 0;
    std::int32_t m_powerPoints = 0;
    // Nothing writes it: a stored player reports no next count.
    std::int32_t m_nextPowerPointCount = 0;
    float m_powerPointRatio = 0.0f;
    bool m_rangeWeaponStored = false;
    std::int32_t m_rangeWeaponAmmo = 0;
    kToken m_rangeWeaponHudName;
    kVectorF3 m_location{0.0f, 0.0f, 0.0f};
    kToken m_rangeWeaponName;
    // Kept loaded while the memento holds a weapon; whoever restores the
    // weapon releases the load.
    kGameObjectArchetype* m_rangeWeaponArchetype = nullptr;
    aRangedWeaponData* m_rangeWeaponData = nullptr;
};
