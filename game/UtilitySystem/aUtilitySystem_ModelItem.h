#pragma once
// Helpers for placed-object kinds: the model named by an element item or,
// failing that, by a model file item, and the usual way an archetype makes
// and initialises its objects.
#include <cmath>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/Math/kMath_Vector.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"

// The prop element of elementItem; when it names none, the model file of
// fileItem loaded by the level's animation component with the animation
// "Default" (an empty file or no component gives none). False only when an
// item is missing (error says which); out may still be null.
template <class R>
bool aReadPropElementItems(const R& record, const kToken& elementItem, const kToken& fileItem,
                           kiGameLevel& level, kPropElement*& out, kString& error)
{
    kElement* element = nullptr;
    if (!aReadRecordItem(record, elementItem, element, error))
        return false;
    out = tessan_cast<kPropElement>(element);
    if (out)
        return true;
    kToken file;
    if (!aReadRecordItem(record, fileItem, file, error))
        return false;
    kAnimationComponent* animations = aAnimationComponentOfWorld(level.getWorld());
    if (file.length() > 0 && animations)
        out = animations->loadPropElement(kTokenPath(file), kToken("Default"));
    return true;
}

// A half-size read from data that a box can be made of: finite and not
// negative on any axis.
inline bool aIsUsableHalfSize(const kVectorF3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && v.x >= 0.0f && v.y >= 0.0f &&
           v.z >= 0.0f;
}

// A new T on the archetype's heap, initialised from the record; null (the
// object deleted) when its initialisation fails.
template <class T, class A>
kGameObject* aInstantiateObject(A& archetype, const kGameObjectRecord& record, kString& err)
{
    T* object = new (archetype.getHeap()) T();
    if (!object)
        return nullptr;
    if (object->initialise(record, archetype, err))
        return object;
    delete object;
    return nullptr;
}

// A new instance of the model at transform; null without a model or when
// none can be made.
inline kPropInstance* aCreatePropInstance(kPropElement* element, const kTransform& transform)
{
    return element ? static_cast<kPropInstance*>(element->createInstance(transform)) : nullptr;
}

// The model of element placed at transform and asked to become active;
// null without an element or when no instance can be made.
inline kPropInstance* aPlacePropInstance(kPropElement* element, const kTransform& transform)
{
    kPropInstance* model = aCreatePropInstance(element, transform);
    if (model)
        model->submitActivationTransaction();
    return model;
}
