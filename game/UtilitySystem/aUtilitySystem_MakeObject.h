#pragma once
// Creating what an archetype makes: the game object of class T initialised
// from its record and its archetype type, and a prop model placed in the
// world.
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/MemorySystem/kMemorySystem_Heap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kGameObject;
class kGameObjectRecord;

// A new T on heap, initialised; null (err set) with the object gone when
// initialise fails.
template <class T, class A>
kGameObject* aMakeGameObject(kABCHeap& heap, const kGameObjectRecord& record, const A& type, kString& err)
{
    T* object = new (heap) T();
    if (object && !object->initialise(record, type, err))
    {
        delete object;
        return nullptr;
    }
    return object;
}

// The model of element placed at transform and asked to become active;
// null without an element or when no instance can be made.
inline kPropInstance* aPlacePropInstance(kPropElement* element, const kTransform& transform)
{
    auto* model = element ? static_cast<kPropInstance*>(element->createInstance(transform)) : nullptr;
    if (model)
        model->submitActivationTransaction();
    return model;
}
