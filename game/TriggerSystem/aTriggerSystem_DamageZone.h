#pragma once
// aDamageZone: a trigger zone that hurts or kills what enters it (lava,
// spikes, electrified floors). Entering sends the object "instantKill" or
// "dealDamage"; a continuously damaging zone hits every occupant again once
// per damage period, all on the same tick. A zone with an activate tag that
// is attached to an animated object starts switched off and follows that
// object's animation tags ("onAnimationTag"), as a hammer that is dangerous
// only during part of its swing.
#include "game/TriggerSystem/aTriggerSystem_TriggerZone.h"

class aDamageZone : public aTriggerZone
{
public:
    static const kTypeInfo s_typeinfo;
    // The damage types that stand for the strength of the knockback.
    static const kToken KNOCKBACK_SLIDEBACK;
    static const kToken KNOCKBACK_HIT1;
    static const kToken KNOCKBACK_HIT2;
    static const kToken KNOCKBACK_HIT3;
    static const kToken KNOCKBACK_HIT4;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

    // The zone's own items, after the trigger zone's initialise; false with
    // err set at the first one missing.
    bool setUp(const kGameObjectRecord& record, kString& err);
    void onPostCreate(const kGameObjectRecord& record, kString& err) override;
    void tick(float dt) override;
    void doOnEnter(kGameObject* zone, kGameObject* object) override;
    void doOnInside(kGameObject* zone, kGameObject* object) override;

    // Send the zone itself "enable" or "disable" (handled once it has been
    // active).
    void enable();
    void disable();
    // The attachee's tag callbacks: (attachee, tag name); an event without a
    // tag reaches neither.
    void onActivateTag(kGameObject* attachee, const kToken& tag);
    void onDeactivateTag(kGameObject* attachee, const kToken& tag);

    // The knockback class of a knockback strength: up to 0.25 the
    // slide-back, then the hits by quarters, the strongest above 1.
    static const kToken& knockbackClass(float knockback);

    std::int32_t getDamageMask() const { return m_damageMask; }
    float getDamageAmount() const { return m_damageAmount; }
    bool isInstantKill() const { return m_instantKill; }
    bool isContinuouslyDamaging() const { return m_continuouslyDamaging; }
    bool isDamageDue() const { return m_damageDue; }

private:
    void sendDamage(kGameObject& object);

    std::int32_t m_damageMask = 0;
    float m_damageAmount = 0.0f;
    float m_damagePeriod = 0.0f;
    // Double, so that a period of n sixtieths of a second is reached at the
    // n-th tick of a sixtieth, as it would be without rounding.
    double m_periodTimer = 0.0;
    bool m_damageDue = false;
    bool m_instantKill = false;
    bool m_continuouslyDamaging = false;
    kToken m_activateTag;
    kToken m_deactivateTag;
};
