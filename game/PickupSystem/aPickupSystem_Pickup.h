#pragma once
// aPickup: a collectable (coin, health, power, loot). Objects that touch its
// sphere are asked in order of first touch whether they want it; the first
// that says yes gets it, at once or, in magnet mode (and always when sold
// from a vending machine), after the pickup has flown into it. Collection
// tells the level ("onPickedUp"), hands message and value to the collector,
// spawns the follow-up object and destroys the pickup.
// aPickupBouncy is launched upwards at a random heading, bounces off the
// level, settles (riding a moving solid it lands on), flashes near the end
// of a limited life and then vanishes.
#include <cstddef>
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "game/PickupSystem/aPickupSystem_BounceMotion.h"
#include "game/PickupSystem/aPickupSystem_Vendable.h"

class aAudioComponent;
class aPickupArchetype;
class aPickupBouncyArchetype;
class kPropInstance;

class aPickup : public kGameObject,
                public kABCCollisionListener,
                public kiGameObjectReferent,
                public aiVendable
{
public:
    static const kTypeInfo s_typeinfo;
    static constexpr const char* EVENT_PICKED_UP = "onPickedUp";

    aPickup() = default;
    ~aPickup() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;

    bool initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype, kString& err);
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;
    void onDeactivate() override;

    void onCollide(kCollisionInstance& mine, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;
    void detachReference(kGameObject& gone) override;
    void vendableStocked() override { m_stocked = true; }
    void vendableSold(kGameObject& buyer) override { onPickupAccepted(&buyer); }
    virtual void onPickupAccepted(kGameObject* collector);
    virtual void onPickupCollected(kGameObject* collector);

    bool isAccepted() const { return m_accepted; }
    bool isStocked() const { return m_stocked; }
    float getValue() const { return m_value; }
    kGameObject* getFlyTarget() const { return m_flyTarget.get(); }
    const ktArray<std::int32_t>& getTouches() const { return m_touches; }
    kCollisionInstance* getCollisionInstance() const { return m_collision; }
    aAudioComponent* getAudioComponent() const { return m_audio; }

protected:
    const aPickupArchetype& getPickupArchetype() const;
    void destroySelf();

    kPropInstance* m_model = nullptr;

private:
    void updateFlight(float dt);

    aAudioComponent* m_audio = nullptr;
    kCollisionInstance* m_collision = nullptr;
    ktArray<std::int32_t> m_touches;
    float m_preventionTimer = 0.0f;
    bool m_accepted = false;
    float m_value = 0.0f;
    // By handle: detachReference ends the flight as the collector goes, and
    // one gone without it answers null and ends it the same way.
    kGameObjectHandle m_flyTarget;
    float m_flyTime = 0.0f;
    bool m_stocked = false;
};

class aPickupBouncy : public aPickup
{
public:
    static const kTypeInfo s_typeinfo;
    static constexpr float RESTITUTION = 0.65f;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    bool initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype, kString& err);
    void tick(float dt) override;
    void onDeactivate() override;

    bool isAtRest() const { return m_atRest; }
    float getLifeLeft() const { return m_lifeLeft; }
    const kVectorF3& getVelocity() const { return m_motion.getVelocity(); }
    // 1 when the last flash toggle lit the pickup (opacity 0.9), else 0.
    float getFlashState() const { return m_flashState; }
    // The opacity the last flash toggle chose; 1 before any flash.
    float getFlashOpacity() const { return m_flashOpacity; }

private:
    const aPickupBouncyArchetype& getBouncyArchetype() const;
    void updateMotion(float dt);
    void updateLife(float dt);

    bool m_atRest = false;
    float m_lifeLeft = 0.0f;
    float m_bounceSoundTimer = 0.0f;
    float m_flashTimer = 0.0f;
    float m_flashState = 0.0f;
    float m_flashOpacity = 1.0f;
    aBounceMotion m_motion{RESTITUTION};
};
