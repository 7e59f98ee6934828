/*
 * Sends damage or kill messages to the objects that the base zone reports. setUp reads the zone's
 * items and builds one damage mask, which both kinds of message carry. doOnEnter acts at once on a
 * newcomer, while doOnInside acts only when tick has raised the shared due flag. With an activate
 * tag the zone is switched off in setUp, and onPostCreate subscribes to the attachee's animation
 * events that switch it on and off.
 */
#include "game/TriggerSystem/aTriggerSystem_DamageZone.h"

#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aDamageZone, aTriggerZone)

const kToken aDamageZone::KNOCKBACK_SLIDEBACK("Grunt");
const kToken aDamageZone::KNOCKBACK_HIT1("Hit1");
const kToken aDamageZone::KNOCKBACK_HIT2("Ogre");
const kToken aDamageZone::KNOCKBACK_HIT3("AreaAttack");
const kToken aDamageZone::KNOCKBACK_HIT4("Popup");

namespace
{
const kToken EVENT_ANIMATION_TAG("onAnimationTag");
const kToken MESSAGE_DEAL_DAMAGE("dealDamage");
const kToken MESSAGE_INSTANT_KILL("instantKill");
} // namespace

const kToken& aDamageZone::knockbackClass(float knockback)
{
    // Each limit belongs to the lower class: 0.5 gives "Hit1" and 0.6 gives "Ogre". Negative
    // values fall into the first class.
    if (knockback <= 0.25f)
        return KNOCKBACK_SLIDEBACK;
    if (knockback <= 0.5f)
        return KNOCKBACK_HIT1;
    if (knockback <= 0.75f)
        return KNOCKBACK_HIT2;
    if (knockback <= 1.0f)
        return KNOCKBACK_HIT3;
    return KNOCKBACK_HIT4;
}

bool aDamageZone::setUp(const kGameObjectRecord& record, kString& err)
{
    if (!aReadRecordItem(record, kToken("damageAmount"), m_damageAmount, err) ||
        !aReadRecordItem(record, kToken("instantKill"), m_instantKill, err))
        return false;
    // Killing outright leaves nothing to repeat.
    m_continuouslyDamaging = false;
    // Read only for a zone that does not kill, so a killing zone's record may omit it; the items
    // below are needed in either case.
    if (!m_instantKill &&
        !aReadRecordItem(record, kToken("continuouslyDamaging"), m_continuouslyDamaging, err))
        return false;
    ktArray<kToken> types;
    float knockback = 0.0f;
    if (!aReadRecordItem(record, kToken("damagePeriodicity"), m_damagePeriod, err) ||
        !aReadRecordItem(record, kToken("activateTag"), m_activateTag, err) ||
        !aReadRecordItem(record, kToken("deactivateTag"), m_deactivateTag, err) ||
        !aReadRecordItem(record, kToken("damageMask"), types, err) ||
        !aReadRecordItem(record, kToken("knockback"), knockback, err))
        return false;
    aDamageMask mask(aMaskOfNames<aDamageMask>(types));
    // The knockback strength itself is not kept; it travels only as one more damage type in the
    // mask.
    mask |= aDamageMask::fromName(knockbackClass(knockback));
    m_damageMask = static_cast<std::int32_t>(mask.toMask());
    m_periodTimer = 0.0;
    m_damageDue = false;
    // Called directly, because the "disable" message is registered only in onActivate. initialise
    // has already made the box, so that is switched off too.
    if (!m_activateTag.isEmpty())
        message_disable();
    return true;
}

void aDamageZone::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    aTriggerZone::onPostCreate(record, err);
    kGameObject* attachee = getAttachee();
    if (m_activateTag.isEmpty() || !attachee)
        return;
    kABCHeap& heap = getHeap();
    const struct
    {
        const kToken& tag;
        void (aDamageZone::*handler)(kGameObject*, const kToken&);
    } tags[] = {{m_activateTag, &aDamageZone::onActivateTag},
                {m_deactivateTag, &aDamageZone::onDeactivateTag}};
    for (const auto& t : tags)
    {
        kMessageVariantArray filter;
        kEventFuncCallback callback(ktMessageFunc(this, t.handler, heap));
        if (!filter.add(t.tag) ||
            !attachee->registerEventCallback(callback, *this, EVENT_ANIMATION_TAG, filter, true))
            err.printf("Could not follow the animation tag %s of %s", t.tag.str(), attachee->getName().str());
    }
}

// The filter compares the tag only when the event carries one, so an event
// of the attachee alone (as avatars send) would pass both filters; the
// handlers ask for the tag in their parameters, and such an event does not
// reach them. The tag is compared again so that the handler does not depend
// on how it was subscribed.
void aDamageZone::onActivateTag(kGameObject*, const kToken& tag)
{
    if (tag == m_activateTag)
        enable();
}

void aDamageZone::onDeactivateTag(kGameObject*, const kToken& tag)
{
    if (tag == m_deactivateTag)
        disable();
}

void aDamageZone::enable()
{
    processMessage(kToken("enable"), kMessageVariantArray());
}

void aDamageZone::disable()
{
    processMessage(kToken("disable"), kMessageVariantArray());
}

void aDamageZone::tick(float dt)
{
    // The events of this tick see the due flag of the previous one.
    aTriggerZone::tick(dt);
    if (!m_continuouslyDamaging)
        return;
    m_periodTimer += dt;
    // With a period of 0.5 and ticks of 0.25 the second tick raises the flag, the third tick's
    // events deal the damage, and the flag drops again at the end of that tick. The timer restarts
    // from zero, so time beyond the period is not carried over.
    m_damageDue = m_periodTimer >= m_damagePeriod;
    if (m_damageDue)
        m_periodTimer = 0.0;
}

void aDamageZone::doOnEnter(kGameObject* zone, kGameObject* object)
{
    // The same handler answers the "onEnter" message, which may name another zone.
    if (zone != this || !object)
        return;
    if (!m_instantKill)
        return sendDamage(*object);
    kMessageVariantArray args;
    if (args.add(static_cast<kGameObject*>(this)) && args.add(m_damageMask))
        object->processMessage(MESSAGE_INSTANT_KILL, args);
}

void aDamageZone::doOnInside(kGameObject* zone, kGameObject* object)
{
    // The flag stays false in a zone that is not continuously damaging, so its occupants are hit
    // only on entering.
    if (zone == this && m_damageDue && object)
        sendDamage(*object);
}

void aDamageZone::sendDamage(kGameObject& object)
{
    kMessageVariantArray args;
    // The arguments go in a fixed order: zone, amount, mask, vector, token. If one cannot be
    // added, nothing is sent rather than a shortened list.
    if (args.add(static_cast<kGameObject*>(this)) && args.add(m_damageAmount) && args.add(m_damageMask) &&
        args.add(kVectorF3(0.0f, 0.0f, 1.0f)) && args.add(kToken()))
        object.processMessage(MESSAGE_DEAL_DAMAGE, args);
}
