#pragma once
// aScooterArchetype: what all scooters of one type share: on top of the
// player type's data, the projectiles its shots may fire (kept loaded with
// it), the auto-aim settings, the drive speed and boost factor, the air time
// after which road gravity lets go, the two ground-snap distances and the
// running effect with the bones it is spawned on.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponentFoundation.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerArchetype.h"

class aScooterArchetype : public aPlayerArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const kToken DDFVALUE_PROJECTILE_NAMES;
    static const kToken DDFVALUE_VELOCITY;
    static const kToken DDFVALUE_BOOST_FACTOR;
    static const kToken DDFVALUE_SLIP_CHANGE_DIRECTION_MINIMUM;
    static const kToken DDFVALUE_SLIP_CHANGE_DIRECTION_MAXIMUM;

    aScooterArchetype() = default;
    ~aScooterArchetype() override = default;

    // An aScooter initialised from record; null when that fails, err then
    // naming the type's file and the record before the reason.
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    // The player type's data, the projectiles, the auto-aim settings, then
    // the items in order; the first failure stops it with its text, after
    // the name of the type's file.
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override { aPlayerArchetype::onLoad(); }
    void onDeload() const override { aPlayerArchetype::onDeload(); }

    const ktArray<kToken>& getProjectileNames() const { return m_projectileNames; }
    const aAutoAimComponentFoundation& getAutoAimFoundation() const { return m_autoAimFoundation; }
    float getVelocity() const { return m_velocity; }
    float getBoostFactor() const { return m_boostFactor; }
    float getSlipChangeDirectionMinimum() const { return m_slipMinimum; }
    float getSlipChangeDirectionRange() const { return m_slipRange; }
    float getMaxFallTime() const { return m_maxFallTime; }
    float getNormalMagnetismDistance() const { return m_normalMagnetismDistance; }
    float getJumpMagnetismDistance() const { return m_jumpMagnetismDistance; }
    const kToken& getRunningEffect() const { return m_runningEffect; }
    const ktArray<kToken>& getRunningEffectSpawnBones() const { return m_runningEffectBones; }

private:
    bool readItems(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                   kString& err);

    ktArray<kToken> m_projectileNames;
    aAutoAimComponentFoundation m_autoAimFoundation;
    float m_velocity = 0.0f;
    float m_boostFactor = 0.0f;
    float m_slipMinimum = 0.0f;
    float m_slipRange = 0.0f;
    float m_maxFallTime = 0.0f;
    float m_normalMagnetismDistance = 0.0f;
    float m_jumpMagnetismDistance = 0.0f;
    kToken m_runningEffect;
    ktArray<kToken> m_runningEffectBones;
};

// The projectiles of names, each kept loaded with archetype; false with
// "Failed to add projectile named <name> to the prerequisites list" at the
// first that cannot be loaded.
bool aAddProjectilePrerequisites(kGameObjectArchetype& archetype, const ktArray<kToken>& names, kString& err);

// ok, or false with err prefixed by the type's DDF and archetype names.
bool aNameFileInError(bool ok, const kArchetypeRecord& record, kString& err);

// A vehicle made by archetype from record: T's initialise, and on failure
// the object deleted and err prefixed with the type's file and the record.
template <class T, class A>
kGameObject* aMakeVehicle(const A& archetype, const kGameObjectRecord& record, kString& err)
{
    T* vehicle = new (archetype.getHeap()) T();
    if (!vehicle)
    {
        err.printf("Out of memory creating %s", record.getName().str());
        return nullptr;
    }
    if (vehicle->initialise(record, archetype, err))
        return vehicle;
    delete vehicle;
    kString text;
    text.printf("file %s, record %s: %s", record.getArchetypeName().str(), record.getName().str(),
                err.c_str());
    err = text;
    return nullptr;
}
