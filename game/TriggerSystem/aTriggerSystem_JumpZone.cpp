/*
 * Sends the launch message to objects inside the zone and keeps a cool-down for each, which tick
 * runs down and doOnInside checks.
 */
#include "game/TriggerSystem/aTriggerSystem_JumpZone.h"

#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aJumpZone, aTriggerZone)

bool aJumpZone::setUp(const kGameObjectRecord& record, kString& err)
{
    return aReadRecordItem(record, kToken("jumpScaling"), m_launchScale, err);
}

void aJumpZone::tick(float dt)
{
    // The base tick launches first, so a new cool-down loses this dt too: at 0.25 a tick, 0.5 is
    // gone after two ticks and the third launches again.
    aTriggerZone::tick(dt);
    for (auto& entry : m_coolDowns)
        entry.data() -= dt;
    // Backwards, so a removal does not shift entries still to be visited.
    for (std::int32_t i = m_coolDowns.getCount() - 1; i >= 0; --i)
        if (m_coolDowns[i].data() <= 0.0f)
            m_coolDowns.remove(&m_coolDowns[i]);
}

void aJumpZone::doOnInside(kGameObject*, kGameObject* object)
{
    if (!object || m_coolDowns.exists(object->getID()))
        return;
    kMessageVariantArray args;
    if (args.add(m_launchScale))
        object->processMessage(kToken("message_jumpZoneLaunch"), args);
    m_coolDowns.insert(object->getID(), SEND_MESSAGE_COOL_DOWN);
}
