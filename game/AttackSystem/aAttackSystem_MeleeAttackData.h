#pragma once
// The melee attacks of one attack data file (an XML text in the attack text
// pak): aMeleeAttackData is one attack, aMeleeAttackMultiplier a set of named
// switchable modifiers, aMeleeAttackFoundation everything one file and its
// parents define. A file's parents (its Inherit list) are read first into
// the same foundation; an attack may copy or modify one read before it.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"

class kiTextPak;

class aMeleeAttackData
{
public:
    float getRange() const { return m_range; }
    float getRadius() const { return m_radius; }
    float getDamage() const { return m_damage; }
    float getKnockbackDuration() const { return m_knockbackDuration; }
    float getKnockbackSpeed() const { return m_knockbackSpeed; }
    const kObjectMask& getTargetMask() const { return m_targetMask; }
    const kObjectMask& getImmuneMask() const { return m_immuneMask; }
    const aDamageMask& getDamageMask() const { return m_damageMask; }

    void setRange(float range) { m_range = range; }
    void setRadius(float radius) { m_radius = radius; }
    void setDamage(float damage) { m_damage = damage; }
    void setKnockback(float duration, float speed)
    {
        m_knockbackDuration = duration;
        m_knockbackSpeed = speed;
    }
    void setTargetMask(const kObjectMask& mask) { m_targetMask = mask; }
    void setImmuneMask(const kObjectMask& mask) { m_immuneMask = mask; }
    void setDamageMask(const aDamageMask& mask) { m_damageMask = mask; }

private:
    float m_range = 10.0f;
    float m_radius = 4.0f;
    float m_damage = 1.0f;
    float m_knockbackDuration = 0.0f;
    float m_knockbackSpeed = 0.0f;
    kObjectMask m_targetMask;
    kObjectMask m_immuneMask;
    aDamageMask m_damageMask;
};

class aMeleeAttackMultiplier : public kPooledObject
{
public:
    struct aMeleeAttackMultiplierWithState
    {
        float range = 1.0f;
        float radius = 1.0f;
        float damage = 1.0f;
        float knockbackDuration = 0.0f;
        float knockbackSpeed = 0.0f;
        aDamageMask damageMask;
        bool active = false;
    };
    using tMultipliers = ktArrayMap<kToken, aMeleeAttackMultiplierWithState>;

    // A name already present keeps its earlier definition.
    void create(const kToken& name, float range, float radius, float damage, float knockbackDuration,
                float knockbackSpeed, const aDamageMask& damageMask, bool active);
    // A name not in the set does nothing.
    void setStatus(const kToken& name, bool active);
    // The attack with every active multiplier applied in name order: the
    // factors multiply, the last one's knockback replaces the attack's and
    // the damage types are added.
    aMeleeAttackData multiply(const aMeleeAttackData& data) const;

    const tMultipliers& getMultipliers() const { return m_multipliers; }

private:
    tMultipliers m_multipliers;
};

class aMeleeAttackFoundation : public kPooledObject
{
public:
    using tAttacks = ktHashMap<kToken, aMeleeAttackData, 1, 31, 32>;
    using tVisited = ktHashMap<kTokenPath, kEmptyType, 1, 31, 32>;

    virtual ~aMeleeAttackFoundation() = default;

    // Reads the file at path from the pak, its parents first, into this
    // foundation; false with one message in error.
    bool loadFromFile(const kiTextPak& pak, const kTokenPath& path, tVisited& visited, kString& error);
    // The first Attacks, then the first Multipliers, of a Melee element.
    bool loadXMLData(const kXmlElement& melee, kString& error);

    const aMeleeAttackData* getAttackData(const kToken& name) const;
    const tAttacks& getAttacks() const { return m_attacks; }
    const aMeleeAttackMultiplier& getMultiplier() const { return m_multiplier; }
    // A copy of the file's multiplier set for one user to switch; null when
    // out of memory.
    aMeleeAttackMultiplier* createMultiplier() const;
    void releaseMultiplier(aMeleeAttackMultiplier& multiplier) const;

    const kTokenPath& getPath() const { return m_path; }
    void setPath(const kTokenPath& path) { m_path = path; }

private:
    bool readXmlMeleeAttacks(const kXmlElement& attacks, kString& error);
    bool readXmlAttack(const kXmlElement& element, kString& error);
    bool readXmlMultipliers(const kXmlElement& multipliers, kString& error);
    bool readXmlMultiplier(const kXmlElement& element, kString& error);

    tAttacks m_attacks;
    aMeleeAttackMultiplier m_multiplier;
    kTokenPath m_path;
};
