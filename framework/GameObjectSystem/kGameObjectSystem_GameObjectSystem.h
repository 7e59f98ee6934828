#pragma once
// kiGameObjectSystem: a game system that follows the objects of the kinds in
// its interest mask as the object manager creates and destroys them, and is
// ticked once per update before the objects.
#include "engine/Foundation/kFoundation_TokenMask.h"

class kGameObject;

class kiGameObjectSystem
{
public:
    virtual void tick(float dt) = 0;
    virtual void onGameObjectCreate(kGameObject& object) = 0;
    virtual void onGameObjectDestroy(kGameObject& object) = 0;
    virtual ktTokenMask<kObjectMask> getObjectsOfInterest() const = 0;

protected:
    ~kiGameObjectSystem() = default;
};
