#pragma once
// The roots of the heads-up display's elements. HUD elements are not game
// objects: the HUD component makes one element of each kind from the HUD
// world's records and keeps it as a prototype, then clones it whenever a
// viewport shows that kind. A clone copies the prototype's set-up (its
// archetype, transform and the class's own set-up data) and never its
// run-time state (instances, counters, timers). An element's world
// instances exist only between onActivate and onDeactivate.
//
// aHudBaseArchetype sits under kGameObjectArchetype so that the HUD world's
// archetype names are created through the level's archetype factory and
// share its counted load()/deload(); its elements are made by
// instantiateHudElement, and instantiateGameObject answers null.
// Limitations:
// [ ] naming an abstract record's first unspecified item in definition order: it is named
//     in the order of the DDF record's item table
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

class aHudBaseArchetype;
class kArchetypeRecord;
class kGameObjectRecord;

class aHudBase : public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();

    aHudBase() = default;
    virtual ~aHudBase() = default;
    aHudBase(const aHudBase&) = delete;
    aHudBase& operator=(const aHudBase&) = delete;

    // HUD elements offer no interfaces.
    virtual std::int32_t getThunk(const char*) const { return -1; }
    virtual void onPostCreate(const kGameObjectRecord&, kString&) {}
    virtual void tick(float) {}
    // A new element of the same class on this element's heap, set up from
    // this one through onClone.
    virtual aHudBase* clone() = 0;
    virtual bool hasFinishedAnimation() const { return false; }
    // Each class calls its parent's first, then copies its own set-up data.
    virtual void onClone(aHudBase& prototype);
    virtual void onSetAlpha(float) {}
    virtual void onActivate() {}
    virtual void onDeactivate() {}

    // Takes the record's transform and remembers the archetype; always true.
    bool initialise(const kGameObjectRecord& record, const aHudBaseArchetype& archetype, kString& err);
    void setTransform(const kTransform& transform) { m_transform = transform; }
    const kTransform& getTransform() const { return m_transform; }
    void setAlpha(float alpha) { onSetAlpha(alpha); }
    void activate() { onActivate(); }
    void deactivate() { onDeactivate(); }
    // The archetype's counted asset load; the prototypes hold it.
    void load();
    void deload();
    const aHudBaseArchetype* getArchetype() const { return m_archetype; }

protected:
    // The concrete classes' clone(): a default-constructed T on this
    // element's heap, then T's onClone from this element.
    template <class T> aHudBase* cloneAs()
    {
        T* copy = new (getHeap(), __FILE__, __LINE__) T();
        if (copy)
            copy->onClone(*this);
        return copy;
    }

    kTransform m_transform;
    const aHudBaseArchetype* m_archetype = nullptr;
};

class aHudBaseArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    // HUD kinds make HUD elements, not game objects.
    kGameObject* instantiateGameObject(const kGameObjectRecord&, kString& err) override;
    // A new element of the kind on the archetype's heap, initialised from
    // record; null (the element deleted) when its initialise fails, and
    // null for the abstract kinds.
    virtual aHudBase* instantiateHudElement(const kGameObjectRecord&, kString&) const { return nullptr; }
    // Refuses an abstract record, naming its first unspecified item.
    virtual bool initialise(const kArchetypeRecord& record, kString& err);
    using kGameObjectArchetype::initialise;
    // True for a record that is not abstract; otherwise false with err
    // naming the record and its first unspecified item (the world-UI kinds
    // follow the same rule).
    static bool refuseAbstractRecord(const kArchetypeRecord& record, kString& err);

protected:
    // instantiateHudElement for element class T.
    template <class T, class A>
    aHudBase* makeElement(const kGameObjectRecord& record, const A& archetype, kString& err) const
    {
        T* element = new (getHeap(), __FILE__, __LINE__) T();
        if (element && !element->initialise(record, archetype, err))
        {
            delete element;
            return nullptr;
        }
        return element;
    }
};

void registerFactory_aHudBaseArchetype();
