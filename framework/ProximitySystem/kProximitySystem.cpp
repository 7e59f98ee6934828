/*
 * Tracks which pooled objects have a focus position within their activation radius. An update
 * collects the objects whose state differs, then flips their flags, then calls the listener, so
 * the first callback already sees the whole frame's flags settled.
 */
#include "framework/ProximitySystem/kProximitySystem.h"

kProximityObject* kProximitySystem::createProximityObject(const kVectorF3& position, float activationRadius,
                                                          kGameObject* owner)
{
    kProximityObject* object = m_pool.alloc();
    if (!object)
        return nullptr;
    // Pooled objects come back as they were released.
    object->m_gameObject = owner;
    object->m_inRange = false;
    object->setPosition(position);
    object->setActivationRadius(activationRadius);
    return object;
}

void kProximitySystem::releaseProximityObject(kProximityObject& object)
{
    m_pool.release(&object);
}

void kProximitySystem::update(const ktArray<kVectorF3>& positions)
{
    if (positions.isEmpty())
        return;
    m_changed.setCount(0);
    for (kProximityObject& object : m_pool.getUsedList())
    {
        bool inRange = false;
        // One position is enough; at radius 5 the stored square is 25, so a distance of exactly 5
        // still counts.
        for (const kVectorF3& position : positions)
            if ((position - object.m_position).squaredLength() <= object.m_squaredActivationRadius)
            {
                inRange = true;
                break;
            }
        // No flag has been flipped yet, so after an early return each changed object still differs
        // from its stored state.
        if (inRange != object.m_inRange && !m_changed.add(&object))
            return; // out of memory: this frame's changes are picked up by the next update
    }
    for (kProximityObject* object : m_changed)
        object->m_inRange = !object->m_inRange;
    if (m_listener)
        for (kProximityObject* object : m_changed)
            m_listener->onProximityChange(*object);
}
