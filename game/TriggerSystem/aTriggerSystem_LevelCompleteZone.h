#pragma once
// aTriggerZone_LevelComplete: a trigger zone that tells the level it is
// complete ("message_levelComplete") at the first contact its box reports,
// whatever touched it, and never again.
#include "game/TriggerSystem/aTriggerSystem_TriggerZone.h"

class aTriggerZone_LevelComplete : public aTriggerZone
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken EVENT_LEVEL_COMPLETE;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

    void onCollide(kCollisionInstance& self, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;
    bool hasFired() const { return m_fired; }

private:
    bool m_fired = false;
};
