#pragma once
// Proximity activation: every game object has an activation sphere, and once
// a frame the system is handed the focus positions (one per player view).
// An object is in range while at least one position lies within its sphere
// (squared distance <= squared radius, so no square roots); the listener is
// told of every object whose state flipped, after the whole scan, so that a
// listener creating or releasing objects cannot disturb the scan.
#include <cstdint>

#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_Pool.h"

class kGameObject;

class kProximityObject
{
public:
    kProximityObject() = default;
    virtual ~kProximityObject() = default;

    void setPosition(const kVectorF3& position) { m_position = position; }
    void setActivationRadius(float radius) { m_squaredActivationRadius = radius * radius; }

    kGameObject* getGameObject() const { return m_gameObject; }
    bool isActive() const { return m_inRange; }
    const kVectorF3& getPosition() const { return m_position; }
    float getSquaredActivationRadius() const { return m_squaredActivationRadius; }

private:
    friend class kProximitySystem;

    kGameObject* m_gameObject = nullptr;
    bool m_inRange = false;
    kVectorF3 m_position;
    float m_squaredActivationRadius = 0.0f;
};

class kiProximityListener
{
public:
    // Called after the object's in-range flag changed.
    virtual void onProximityChange(const kProximityObject& object) = 0;

protected:
    ~kiProximityListener() = default;
};

class kProximitySystem
{
public:
    static constexpr std::int32_t PAGE_SIZE = 128;

    kProximitySystem() = default;
    virtual ~kProximitySystem() = default;
    kProximitySystem(const kProximitySystem&) = delete;
    kProximitySystem& operator=(const kProximitySystem&) = delete;

    void initialise(kiProximityListener& listener) { m_listener = &listener; }

    // Out of range until an update finds it in range; null when no page could
    // be allocated.
    kProximityObject* createProximityObject(const kVectorF3& position, float activationRadius,
                                            kGameObject* owner);
    void releaseProximityObject(kProximityObject& object);

    // Scans the objects, newest first, against positions; an empty list
    // changes nothing.
    void update(const ktArray<kVectorF3>& positions);

    std::int32_t getObjectCount() const { return m_pool.getInUse(); }

private:
    ktPool<kProximityObject, PAGE_SIZE> m_pool;
    kiProximityListener* m_listener = nullptr;
    // The objects whose state flipped in the current update, in scan order;
    // kept between updates so that a frame allocates nothing once it has
    // grown to the largest change seen.
    ktArray<kProximityObject*> m_changed;
};
