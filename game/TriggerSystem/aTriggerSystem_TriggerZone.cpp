/*
 * Turns raw collision contacts into enter, inside and exit events. The collision box calls
 * onCollide, which gathers object ids in m_contacts; the next tick compares them with m_occupants,
 * broadcasts the differences and makes the contacts the new occupants. The zone's own callbacks,
 * registered in initialise, pass those events to doOnEnter, doOnInside and doOnExit. Occupants are
 * also registered with the object manager, so the list and the registrations have to change
 * together. Switching the zone either way empties the list.
 */
#include "game/TriggerSystem/aTriggerSystem_TriggerZone.h"

#include <cmath>
#include <cstring>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/External/kExternal_System.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/CameraSystem/aCameraSystem_CameraZone.h"
#include "game/TriggerSystem/aTriggerSystem_Archetypes.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aTriggerZone, kGameObject)

const kToken aTriggerZone::EVENT_ON_ENTER("onEnter");
const kToken aTriggerZone::EVENT_ON_INSIDE("onInside");
const kToken aTriggerZone::EVENT_ON_EXIT("onExit");
bool aTriggerZone::s_drawExtents = false;

namespace
{
bool finite(const kVectorF3& v)
{
    // Needed besides the sign tests in initialise: a NaN compares false with zero and would pass
    // them.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void unusable(const char* item, kString& err)
{
    err.printf("Unusable value of item: %s", item);
}
} // namespace

aTriggerZone::~aTriggerZone()
{
    if (m_box)
    {
        // The box is destroyed through a transaction, so the listener is cleared first and no
        // later contact can call into the destroyed zone.
        m_box->setListener(nullptr);
        m_box->submitDestroyTransaction();
    }
    forgetOccupants();
}

std::ptrdiff_t aTriggerZone::getThunk(const char* name) const
{
    // The listener base lies at its own offset inside the object; onCollide asks by the same name
    // to get from a listener back to its game object.
    if (std::strcmp(name, "kABCCollisionListener") == 0)
        return interfaceOffset<kABCCollisionListener>(this);
    return -1;
}

const aTriggerZoneArchetype* aTriggerZone::getArchetype() const
{
    // The cast holds because initialise accepts only an aTriggerZoneArchetype.
    return static_cast<const aTriggerZoneArchetype*>(kGameObject::getArchetype());
}

bool aTriggerZone::initialise(const kGameObjectRecord& record, const aTriggerZoneArchetype& archetype,
                              kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    kABCHeap& heap = getHeap();
    const struct
    {
        const kToken& event;
        void (aTriggerZone::*handler)(kGameObject*, kGameObject*);
    } own[] = {{EVENT_ON_ENTER, &aTriggerZone::message_onEnter},
               {EVENT_ON_INSIDE, &aTriggerZone::message_onInside},
               {EVENT_ON_EXIT, &aTriggerZone::message_onExit}};
    for (const auto& e : own)
    {
        kEventFuncCallback callback(ktMessageFunc(this, e.handler, heap));
        if (!registerEventCallback(callback, *this, e.event, kMessageVariantArray(), true))
        {
            err.printf("Could not listen to the zone's own event %s", e.event.str());
            return false;
        }
    }

    ktArray<kToken> classes;
    if (!aReadRecordItem(record, kToken("collidesWithMask"), classes, err))
        return false;
    // Each class name adds its bits; with an empty list the mask stays 0.
    for (const kToken& name : classes)
        m_collidesWith |= kObjectMask::getMaskFromToken(name);
    if (!aReadRecordItem(record, kToken("bounds"), m_bounds, err))
        return false;
    // The box and the activation radius are made from the bounds.
    if (!finite(m_bounds) || m_bounds.x < 0.0f || m_bounds.y < 0.0f || m_bounds.z < 0.0f)
        return unusable("bounds", err), false;

    kCollisionComponent* collision = aCollisionComponentOf(archetype.getGameLevel());
    // A level without a collision component takes the same failure path as a box that could not be
    // loaded.
    m_boxElement = collision
                       ? collision->loadCollisionBox(m_bounds, archetype.getObjectMask(), m_collidesWith)
                       : nullptr;
    if (!m_boxElement)
    {
        err = "Failed to create the Collision Box Element.";
        return false;
    }
    m_box = static_cast<kCollisionInstance*>(m_boxElement->createInstance(getTransform()));
    if (!m_box)
    {
        err = "Failed to create the Collision Box Instance.";
        return false;
    }
    m_box->setListener(this);
    m_box->submitActivationTransaction();

    const float red = static_cast<float>(kSystem::rand()) / 32767.0f;
    const float green = static_cast<float>(kSystem::rand()) / 32767.0f;
    const float blue = static_cast<float>(kSystem::rand()) / 32767.0f;
    m_debugColour = kColour(red, green, blue, 0.6f);

    float margin = 0.0f;
    if (!aReadRecordItem(record, kToken("activationRadius"), margin, err))
        return false;
    if (!std::isfinite(margin))
        return unusable("activationRadius", err), false;
    // Bounds of (2, 3, 6) have length 7, so a margin of 1 gives a radius of 8.
    setActivationRadius(m_bounds.length() + margin);
    return true;
}

void aTriggerZone::tick(float dt)
{
    kGameObject::tick(dt);
    if (!m_enabled)
    {
        // Contacts noted before the switch are dropped, so they cannot become entries once the
        // zone is enabled again.
        m_contacts.clear();
        return;
    }
    if (!m_contacts.isEmpty() || !m_occupants.isEmpty())
        updateOccupants();
    if (s_drawExtents && m_box)
        if (kABCRenderer* renderer = kRenderer::get())
        {
            const kTransform& at = m_box->getTransform();
            renderer->debugRectangle(at.getTranslate(), m_bounds, at.rotation, m_debugColour);
        }
}

// Events for who entered, stayed and left since the last tick; with nobody
// in or near the zone there is nothing to tell.
void aTriggerZone::updateOccupants()
{
    kGameObjectManager* manager = getGameObjectManager();
    // The events run scripts, which may switch the zone and so forget its
    // occupants: the list is kept true to the registrations at every event,
    // and when the occupants were forgotten meanwhile they stay forgotten.
    const std::uint32_t forgetCount = m_forgetCount;
    // Copies, because event handlers may change both members during the loops. With previous {1,
    // 2} and contacts {2, 3}, object 2 gets inside, 3 gets enter and then inside, and 1 gets exit
    // last.
    const ktArray<std::int32_t> contacts = m_contacts;
    const ktArray<std::int32_t> previous = m_occupants;
    // Emptied before any event, so contacts reported from here on count for the next tick.
    m_contacts.clear();
    for (std::int32_t id : contacts)
    {
        kGameObject* object = manager ? manager->getGameObject(id) : nullptr;
        if (!object)
            continue;
        if (!previous.exists(id))
        {
            // Unlisted, a registration would outlive the zone.
            if (m_occupants.addUnique(id) < 0)
                continue;
            manager->registerReference(*object, *this);
            broadcastEvent(EVENT_ON_ENTER, object);
        }
        broadcastEvent(EVENT_ON_INSIDE, object);
    }
    for (std::int32_t id : previous)
    {
        kGameObject* object = manager ? manager->getGameObject(id) : nullptr;
        if (!object || contacts.exists(id))
            continue;
        // Released before the event, so the list and the registrations already agree when a script
        // hears the exit.
        manager->deregisterReference(*object, *this);
        m_occupants.del(id);
        broadcastEvent(EVENT_ON_EXIT, object);
    }
    // The loop can still register newcomers after a script has switched the zone, so the other
    // branch forgets once more to release them.
    if (forgetCount == m_forgetCount)
        m_occupants = contacts;
    else
        forgetOccupants();
}

void aTriggerZone::onFinalizeTransform(const kTransform& transform)
{
    kGameObject::onFinalizeTransform(transform);
    // The box is a separate instance and has to be told of each move; there is none until
    // initialise has made it.
    if (m_box)
        m_box->submitTransformTransaction(transform);
}

void aTriggerZone::onActivate()
{
    kGameObject::onActivate();
    kABCHeap& heap = getHeap();
    // A name registered at an earlier activation is refused and keeps its
    // first handler.
    registerMessage(kToken("enable"), ktMessageFunc(this, &aTriggerZone::message_enable, heap));
    registerMessage(kToken("disable"), ktMessageFunc(this, &aTriggerZone::message_disable, heap));
    registerMessage(EVENT_ON_ENTER, ktMessageFunc(this, &aTriggerZone::message_onEnter, heap));
    registerMessage(EVENT_ON_INSIDE, ktMessageFunc(this, &aTriggerZone::message_onInside, heap));
    registerMessage(EVENT_ON_EXIT, ktMessageFunc(this, &aTriggerZone::message_onExit, heap));
}

void aTriggerZone::onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener* otherListener,
                             const kContactData&)
{
    kGameObject* object =
        internal_query_concrete<kGameObject, kABCCollisionListener>("kABCCollisionListener", otherListener);
    // Several contacts with one object in a tick are noted once, so it gets a single "onInside".
    if (object && !m_contacts.exists(object->getID()))
        m_contacts.add(object->getID());
}

void aTriggerZone::detachReference(kGameObject& object)
{
    m_occupants.del(object.getID());
}

void aTriggerZone::message_enable()
{
    setEnabled(true);
}

void aTriggerZone::message_disable()
{
    setEnabled(false);
}

void aTriggerZone::setEnabled(bool on)
{
    m_enabled = on;
    if (m_box)
        m_box->setEnabled(on);
    setShouldBroadcast(on);
    // Runs even when the state does not change: "enable" on a zone already on makes those still
    // touching it enter again, without an "onExit" first.
    forgetOccupants();
}

void aTriggerZone::forgetOccupants()
{
    // Counted even when the list is empty, since updateOccupants must notice the switch itself.
    ++m_forgetCount;
    kGameObjectManager* manager = getGameObjectManager();
    for (std::int32_t id : m_occupants)
        if (kGameObject* object = manager ? manager->getGameObject(id) : nullptr)
            manager->deregisterReference(*object, *this);
    m_occupants.clear();
}
