#pragma once
// aTurret: a placed prop that picks a fresh auto-aim target every tick,
// turns its front (local -Y) straight at it and fires an object of its
// type's projectile archetype whenever more than the fire interval has
// passed since its last shot. It answers no prop messages and keeps no
// count of what it fired.
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponent.h"
#include "game/PropSystem/aPropSystem_Prop.h"

class aTurretArchetype;

class aTurret : public aProp
{
public:
    static const kTypeInfo s_typeinfo;

    aTurret() = default;
    ~aTurret() override = default;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;
    // The prop's message handlers, idle loop and cues stay off.
    void onActivate() override {}
    void onDeactivate() override {}

    // The prop, then the auto-aim component on the type's settings.
    bool initialise(const kGameObjectRecord& record, const aTurretArchetype& archetype, kString& err);
    // One object of the type's projectile archetype, 1 unit above the turret
    // along world Y, with the turret's rotation; nobody is named its creator.
    void fireProjectile();

    const aTurretArchetype& getArchetype() const;
    aAutoAimComponent& getAutoAim() { return m_autoAim; }
    float getFireTimer() const { return m_fireTimer; }

private:
    aAutoAimComponent m_autoAim;
    float m_fireTimer = 0.0f;
};
