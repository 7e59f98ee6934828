#pragma once
// aJumpZone: a trigger zone that launches every object standing in it (a
// jump pad) with "message_jumpZoneLaunch" and its launch scale, at most once
// per cool-down for each object; heroes act on the message.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/TriggerSystem/aTriggerSystem_TriggerZone.h"

class aJumpZone : public aTriggerZone
{
public:
    static const kTypeInfo s_typeinfo;
    static constexpr float SEND_MESSAGE_COOL_DOWN = 0.5f;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

    // Reads "jumpScaling".
    bool setUp(const kGameObjectRecord& record, kString& err);
    void tick(float dt) override;
    void doOnInside(kGameObject* zone, kGameObject* object) override;

    float getLaunchScale() const { return m_launchScale; }
    std::int32_t getCoolDownCount() const { return m_coolDowns.getCount(); }

private:
    float m_launchScale = 0.0f;
    // Object id to the seconds left before it may be launched again.
    ktArrayMap<std::int32_t, float> m_coolDowns;
};
