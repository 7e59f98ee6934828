#pragma once
// The UI placed in the 3-D world: its objects, their archetypes, the object
// manager and the world that owns and drives them.
//
// World-UI objects are described by archetype and object records like game
// objects, but are not game objects: each archetype makes its objects with
// instantiateWorldObject (instantiateGameObject answers null), and the world
// (aUiFaceWorld) owns them. Every record read goes through the archetype's
// typed record reader, which names a missing or mistyped item; a read that
// fails ends the object's initialisation, so callers pass an empty error
// string.
//
// The world calls, for each object it is given, onPostCreate; at activate,
// onActivate on every object in the order they were added, then enters the
// first of the states "DEFAULT", "DEFAULT1" and "DEFAULT2" that exists; at
// each update, the state's timer, then onUpdate on every object. Fonts enter
// the manager's font map under their font name and variables the world's
// variable table under their name when they are added. A level's world is
// made from the world-UI data by aUiFaceWorldLevel.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/GuiSystem/aGuiSystem_WorldVar.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

class aUiFaceWorld;
class aUiFaceWorldObjectBaseArchetype;
class aUiFaceWorldObjectAttachArchetype;
class aUiFaceWorldObjectCharacters;
class aUiFaceWorldObjectState;
class kArchetypeRecord;
class kElement;
class kGameObjectRecord;
class kPropInstance;

class aUiFaceWorldObjectBase : public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();

    aUiFaceWorldObjectBase() = default;
    virtual ~aUiFaceWorldObjectBase() = default;
    aUiFaceWorldObjectBase(const aUiFaceWorldObjectBase&) = delete;
    aUiFaceWorldObjectBase& operator=(const aUiFaceWorldObjectBase&) = delete;

    virtual void onPostCreate(const kGameObjectRecord&, kString&) {}
    virtual void onUpdate(aUiFaceWorld&) {}
    virtual void onActivate(aUiFaceWorld&) {}

    // Remembers the archetype; always true.
    bool initialise(const kGameObjectRecord& record, const aUiFaceWorldObjectBaseArchetype& archetype,
                    kString& err);
    const aUiFaceWorldObjectBaseArchetype* getArchetype() const { return m_archetype; }

protected:
    const aUiFaceWorldObjectBaseArchetype* m_archetype = nullptr;
};

// An object with a name and a placement that others (attach objects) move.
class aUiFaceWorldObjectTransform : public aUiFaceWorldObjectBase
{
    TESSAN_DECLARE_TYPEINFO();

    // Name and transform from the record; the base scale is the record
    // transform's scale. Always true.
    bool initialise(const kGameObjectRecord& record, const aUiFaceWorldObjectBaseArchetype& archetype,
                    kString& err);
    // Stores t and calls onSetTransform, unless t equals the stored one.
    void setTransform(const kTransform& t);
    virtual void onSetTransform() {}

    const kToken& getName() const { return m_name; }
    const kTransform& getTransform() const { return m_transform; }
    float getBaseScale() const { return m_baseScale; }

protected:
    kToken m_name;
    kTransform m_transform;
    float m_baseScale = 1.0f;
};

// Moves its target transform objects with a bone of an animated prop, or
// with the prop itself while the bone cannot be found.
class aUiFaceWorldObjectAttach : public aUiFaceWorldObjectBase
{
    TESSAN_DECLARE_TYPEINFO();

    bool initialise(const kGameObjectRecord& record, const aUiFaceWorldObjectAttachArchetype& archetype,
                    kString& err);
    // Finds the targets by name (names without an object are left out).
    void onActivate(aUiFaceWorld& world) override;
    void onUpdate(aUiFaceWorld& world) override;
    // The bone's id, looked up by name until it is found (255 until then).
    std::uint32_t getBoneId();

    // Null once the prop was destroyed.
    kPropInstance* getInstance() const;
    const ktArray<aUiFaceWorldObjectTransform*>& getTargets() const { return m_targets; }

private:
    // By handle: the prop is the level's, and one its owner destroys is
    // followed no more.
    ktInstanceHandle<kPropInstance> m_instance;
    kToken m_boneName;
    ktArray<aUiFaceWorldObjectTransform*> m_targets;
    ktArray<kToken> m_targetNames;
    std::uint32_t m_boneId = 255;
};

// The world-UI kinds sit under kGameObjectArchetype so that their names are
// made through the archetype factories like every other kind.
class aUiFaceWorldObjectBaseArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord&, kString& err) override;
    // A new object of the kind on the archetype's heap, initialised from
    // record; null (the object deleted) when that fails.
    virtual aUiFaceWorldObjectBase* instantiateWorldObject(const kGameObjectRecord&, kString&) const
    {
        return nullptr;
    }
    // Refuses an abstract record, naming its first unspecified item.
    virtual bool initialise(const kArchetypeRecord& record, kString& err);
    using kGameObjectArchetype::initialise;

protected:
    template <class T, class A>
    aUiFaceWorldObjectBase* makeObject(const kGameObjectRecord& record, const A& archetype,
                                       kString& err) const
    {
        T* object = new (getHeap(), __FILE__, __LINE__) T();
        if (!object)
            err = "out of memory making a world UI object";
        else if (!object->initialise(record, archetype, err))
        {
            if (err.isEmpty())
                err = "out of memory setting up a world UI object";
            delete object;
            return nullptr;
        }
        return object;
    }
};

class aUiFaceWorldObjectAttachArchetype : public aUiFaceWorldObjectBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    aUiFaceWorldObjectBase* instantiateWorldObject(const kGameObjectRecord& record,
                                                   kString& err) const override
    {
        return makeObject<aUiFaceWorldObjectAttach>(record, *this, err);
    }
};

class aUiFaceWorldObjectManager
{
public:
    aUiFaceWorldObjectManager() = default;
    ~aUiFaceWorldObjectManager();
    aUiFaceWorldObjectManager(const aUiFaceWorldObjectManager&) = delete;
    aUiFaceWorldObjectManager& operator=(const aUiFaceWorldObjectManager&) = delete;

    // The manager owns the object from here (false: not listed, not owned).
    bool addObject(aUiFaceWorldObjectBase* object);
    // A font under its name; a second font of one name replaces the first.
    bool addFont(const kToken& name, aUiFaceWorldObjectCharacters& font);

    // The first transform object of that name in list order, else null.
    aUiFaceWorldObjectTransform* getObjectTransform(const kToken& name) const;
    // The font's element and advance for the character; null and 0 without
    // such a font.
    void getFontData(const kToken& fontName, std::int32_t code, kElement*& element, float& width) const;
    // 0 without such a font.
    float getFontLineHeight(const kToken& fontName) const;

    const ktArray<aUiFaceWorldObjectBase*>& getObjects() const { return m_objects; }

private:
    ktArray<aUiFaceWorldObjectBase*> m_objects;
    ktHashMap<kToken, aUiFaceWorldObjectCharacters*, 0, 31, 32> m_fonts;
};

// Pooled: the world level makes it on the act's heap and deletes it, and a
// delete must give the block back to the heap it came from in any program,
// not only in one whose global operators go to the engine's heaps.
class aUiFaceWorld : public kPooledObject
{
public:
    static const kToken s_defaultPendingStateName[3];
    // The text collection of the world's texts.
    static const kToken TEXT_COLLECTION;

    aUiFaceWorld() = default;
    aUiFaceWorld(const aUiFaceWorld&) = delete;
    aUiFaceWorld& operator=(const aUiFaceWorld&) = delete;

    // Takes the object (owned from here, also on failure), calls its
    // onPostCreate and files fonts, variables and states; false with err
    // set when onPostCreate fails or the object cannot be listed.
    bool addObject(aUiFaceWorldObjectBase* object, const kGameObjectRecord& record, kString& err);
    // Every object's onActivate, then the default state.
    void activate();
    // The current state's timer (running out enters its target), then every
    // object's onUpdate.
    void update(float seconds);
    // Runs the current state's events of that name in record order; false
    // when none has that name.
    bool fireEvent(const kToken& name);
    // Leaves the current state (its exit animation), enters the named one
    // (its enter animation, its timer from 0); false, nothing changed, when
    // there is no such state.
    bool enterState(const kToken& name);

    // A copy of the named variable; an empty one when there is no such name.
    aUiFaceWorldVar getVar(const kToken& name) const;
    bool setVar(const kToken& name, const aUiFaceWorldVar& value);

    const aUiFaceWorldObjectState* getCurrentState() const { return m_current; }
    float getStateTime() const { return m_stateTime; }
    aUiFaceWorldObjectManager& getObjectManager() { return m_manager; }
    const aUiFaceWorldObjectManager& getObjectManager() const { return m_manager; }

private:
    aUiFaceWorldObjectState* findState(const kToken& name) const;
    void runEvent(const aUiFaceWorldState::TEventData& event);
    void showChainInstances();

    ktHashMap<kToken, aUiFaceWorldVar, 0, 31, 32> m_vars;
    aUiFaceWorldObjectManager m_manager;
    ktArray<aUiFaceWorldObjectState*> m_states;
    aUiFaceWorldObjectState* m_current = nullptr;
    float m_stateTime = 0.0f;
    bool m_timerRunning = false;
};

void registerFactory_aUiFaceWorldObjectBaseArchetype();
void registerFactory_aUiFaceWorldObjectAttachArchetype();
