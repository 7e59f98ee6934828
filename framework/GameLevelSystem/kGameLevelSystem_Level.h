#pragma once
// kiGameLevel: how game objects and game systems see the level they live in.
// Limitations: only the services the object model uses so far (world, level
// events, object manager, dynamics bodies); cameras, players, gameplay
// events, inventory, queries, scripted sequences and the level's options are
// still to come.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/Math/kMath_Vector.h"

class kDynamicsBody;
class kGameObject;
class kGameObjectManager;
class kWorld;

class kiGameLevel
{
public:
    virtual kWorld* getWorld() = 0;
    // processMessage(name, args) on every level event listener, in
    // registration order.
    virtual void broadcastLevelEvent(const kToken& name, const kMessageVariantArray& args) const = 0;
    virtual kGameObjectManager& getGameObjectManager() = 0;
    // A body for object at position; null when none can be made.
    virtual kDynamicsBody* createBody(kGameObject& object, const kVectorF3& position) = 0;
    virtual void releaseBody(kDynamicsBody& body) = 0;

protected:
    ~kiGameLevel() = default;
};
