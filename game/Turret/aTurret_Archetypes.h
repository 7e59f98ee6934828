#pragma once
// aTurretArchetype: a prop type (all of aPropArchetype's items) that also
// reads its rate of fire, the archetype name of the objects it shoots and
// the auto-aim settings shared by its turrets, and makes aTurret objects.
// Registered by class name in the archetype factories under the prop
// archetype's factory.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponentFoundation.h"
#include "game/PropSystem/aPropSystem_Archetypes.h"

class aTurretArchetype : public aPropArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const kToken DDFVALUE_RATE_OF_FIRE;
    static const kToken DDFVALUE_TRACKING_SPEED;
    static const kToken DDFVALUE_MAX_ACTIVE_BULLETS;
    static const kToken DDFVALUE_PROJECTILE_OBJECT;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;

    // Seconds between shots: 1 / the rate read, so a rate of 0 never fires
    // and a negative one fires on every tick with a target.
    float getFireInterval() const { return m_fireInterval; }
    // Read because a type must give them; no turret behaviour uses them.
    float getTrackingSpeed() const { return m_trackingSpeed; }
    std::int32_t getMaxActiveBullets() const { return m_maxActiveBullets; }
    const kToken& getProjectileObject() const { return m_projectileObject; }
    const aAutoAimComponentFoundation& getAutoAimFoundation() const { return m_autoAim; }

private:
    float m_fireInterval = 0.0f;
    float m_trackingSpeed = 0.0f;
    std::int32_t m_maxActiveBullets = 0;
    kToken m_projectileObject;
    aAutoAimComponentFoundation m_autoAim;
};
void registerFactory_aTurretArchetype();
