#pragma once
// aThrowableComponent: a hero's hands for throwable objects: reaching for,
// holding, throwing, throwing down and dropping one. The hero's state
// machine plays the animations and calls back; the component tells it what
// happens through events and asks it whether a pick-up is allowed now.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/HeroSystem/aHeroSystem_ThrowableComponentFoundation.h"

class aMovementComponent;
class aVisualsComponent;
class aiThrowableObject;
class kGameObject;
class kStateEngine;

class aThrowableComponent
{
public:
    enum keState : std::int32_t
    {
        STATE_EMPTY = 0,
        STATE_REACHING_SMALL = 1,
        STATE_REACHING_LARGE = 2,
        STATE_HOLDING_SMALL = 3,
        STATE_HOLDING_LARGE = 4,
    };
    static const kToken TOKEN_WEAPON_NODE;
    static const kToken TOKEN_HAND_NODE;
    static const kToken EVENT_DROP_THROWABLE_OBJECT;
    static const kToken EVENT_PICKUP_LARGE_OBJECT;
    static const kToken EVENT_PICKUP_SMALL_OBJECT;
    static const kToken VAR_CAN_PICKUP_THROWABLE_OBJECT;

    aThrowableComponent() = default;
    virtual ~aThrowableComponent();
    aThrowableComponent(const aThrowableComponent&) = delete;
    aThrowableComponent& operator=(const aThrowableComponent&) = delete;

    void initialise(const aThrowableComponentFoundation& foundation, kGameObject& hero,
                    aVisualsComponent& visuals, kStateEngine& stateEngine, aMovementComponent& movement,
                    float hoverHeight);

    bool canPickUpThrowableObject(const aiThrowableObject& object) const;
    void pickUpThrowableObject(const kTransform& heroTransform, aiThrowableObject& object);
    void onReach();
    void onObjectAttach();
    void onObjectSlide();
    void onCancelPickUp();
    void onThrow();
    void onThrowDown();
    void onDrop();
    void onDeleteThrowableObject(const aiThrowableObject& object);
    void reset();
    kVectorF3 getWorldSpaceAttachmentPoint(const kTransform& heroTransform) const;

    keState getState() const { return m_state; }
    aiThrowableObject* getHeldObject() const
    {
        return m_heldObject.isSet() ? m_heldObject.get() : m_heldPlain;
    }

protected:
    // Seconds left in the hero's current animation, at least 0.
    virtual float getAnimationTimeLeft() const;

private:
    // The held object, or null; one destroyed without telling us (see
    // onDeleteThrowableObject) is let go of here as if it had.
    aiThrowableObject* held();
    void hold(aiThrowableObject* object);
    void forgetHeld();
    void release();
    void doThrow(const kVectorF3& velocity);
    void raise(const kToken& event) const;

    const aThrowableComponentFoundation* m_foundation = nullptr;
    kGameObject* m_hero = nullptr;
    aVisualsComponent* m_visuals = nullptr;
    kStateEngine* m_stateEngine = nullptr;
    aMovementComponent* m_movement = nullptr;
    float m_hoverHeight = 0.0f;
    keState m_state = STATE_EMPTY;
    // A throwable that is a game object (every one data makes) is held by
    // handle, as a script or the level may destroy it while it is held;
    // one that is none, which no data or script makes or destroys, by
    // address.
    ktInterfaceHandle<aiThrowableObject> m_heldObject;
    aiThrowableObject* m_heldPlain = nullptr;
};
