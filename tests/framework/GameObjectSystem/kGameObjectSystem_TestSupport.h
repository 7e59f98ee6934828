/*
 * Builds game objects from text and records what they do as strings in the shared g_log.
 * ObjectFixture::SetUp registers the archetype factories and supplies the DDFs; addRecord() then
 * loads archetypes and stores object records, and initialise() passes the record manager and the
 * level to the object manager. The archetypes make the objects through make(), frame() drives
 * them, and takeLog() returns the events since it was last called. Hooks on the objects and the
 * level let a test act in the middle of an event. Instance values belong between addRecord() and
 * initialise().
 */
#pragma once
// A level for object-model tests: DDF files in an in-memory pak, archetype
// classes that log what happens to them, a level that hands out counting
// bodies, and a fixture that builds the object manager from object records.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/DDFSystem/kDDFSystem_TestSupport.h"
#include "support/kTestSupport_MessageArgs.h"
#include "support/kTestSupport_NullLevel.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/DynamicsSystem/kDynamicsSystem.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameLevelSystem/kGameLevelSystem_SequenceQueue.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectFactory.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "framework/MessageSystem/kMessageSystem.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"

namespace objtest
{
// What happened, in order: "tick Name", "load DDF", "deload DDF",
// "finalise Name", "activate Name" ...
inline std::vector<std::string> g_log;
// Gives "what Name", so entry("tick", A) reads "tick A". Expected logs in tests have to match this
// spacing exactly.
inline std::string entry(const char* what, const kToken& name)
{
    return std::string(what) + " " + name.str();
}

// The base items every object reads, and the archetype's own.
inline std::string ddfText(const char* typeName, const char* extra = "", const char* prerequisites = "",
                           const char* mask = "\"thing\"", bool preload = false)
{
    // The prerequisites and mask texts are pasted between braces as they stand, so callers bring
    // their own quotes: "\"Thing\"" yields {"Thing"} and "" yields an empty list. The extra text
    // must consist of whole declarations, each with its semicolon.
    return std::string("string typeName = \"") + typeName + "\";\nstring[] prerequisites = {" +
           prerequisites + "};\nstring[] objectMask = {" + mask +
           "};\nbool shouldPreloadAssets = " + (preload ? "true" : "false") +
           ";\nstring script = \"\";\nfloat activationRadius = 10.0;\n"
           "bool ignoreAttachmentScale = false;\nstring constraintObject = \"\";\n" +
           extra;
}

// A logging object: its tick runs the test's hook, if any.
class kTestThing : public kGameObject
{
public:
    void tick(float dt) override
    {
        // Logged before the hook runs, so whatever the hook causes appears after this object's own
        // entry.
        g_log.push_back(entry("tick", getName()));
        // Calling an empty std::function throws, hence the test here and before the other hooks.
        if (onTick)
            onTick(*this);
        // The base tick comes last, so the hook sees the object as it was before this frame's base
        // update.
        kGameObject::tick(dt);
    }
    void onActivate() override { g_log.push_back(entry("activate", getName())); }
    void onDeactivate() override
    {
        g_log.push_back(entry("deactivate", getName()));
        if (onSleep)
            onSleep(*this);
    }
    void onFinalizeTransform(const kTransform& transform) override
    {
        g_log.push_back(entry("finalise", getName()));
        kGameObject::onFinalizeTransform(transform);
    }
    void onScriptedSequenceStart() override { g_log.push_back(entry("sequence", getName())); }
    // An event handler for subscriptions: (sender, number).
    void onNumber(kGameObject* sender, std::int32_t number)
    {
        // Object A receiving 5 from B logs "number A 5 from B"; a null sender is written as "null"
        // instead of being dereferenced.
        g_log.push_back(entry("number", getName()) + " " + std::to_string(number) + " from " +
                        (sender ? sender->getName().str() : "null"));
    }
    void onSender(kGameObject* sender)
    {
        g_log.push_back(entry("heard", getName()) + " from " + (sender ? sender->getName().str() : "null"));
        if (onHeard)
            onHeard(*this);
    }
    // Gives tests access to the inherited radius without a DDF item for it.
    void setConstraintRadius(float radius) { m_constraintRadius = radius; }

    std::function<void(kTestThing&)> onTick;
    // Runs as the object goes to sleep.
    std::function<void(kTestThing&)> onSleep;
    // Runs after onSender has logged.
    std::function<void(kTestThing&)> onHeard;
};

// An archetype whose update order is its DDF item "updateOrder" and whose
// loads are logged.
class kTestThingArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override
    {
        // The base class goes first; if it refuses the record, its err is passed on and the update
        // order is not read.
        if (!kGameObjectArchetype::initialise(record, manager, level, err))
            return false;
        const std::int32_t* order = nullptr;
        // A DDF without the item leaves m_order at 1, which puts "Thing" between "Early" with 0
        // and "Late" with 2.
        if (record.getValue<std::int32_t>(kToken("updateOrder"), order))
            m_order = *order;
        return true;
    }
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<kTestThing>(record, err);
    }
    std::int32_t getUpdateOrder() const override { return m_order; }
    // Loads and deloads are logged under the DDF's name, not an object's, as one archetype can
    // serve several objects.
    void onLoad() const override { g_log.push_back(entry("load", getDDFName())); }
    void onDeload() const override { g_log.push_back(entry("deload", getDDFName())); }

protected:
    // Shared by the derived archetypes, which differ only in T. T needs a default constructor and
    // the initialise() of a game object.
    template <class T> kGameObject* make(const kGameObjectRecord& record, kString& err)
    {
        T* object = new (getHeap()) T();
        // A null object skips initialise() and is returned as null.
        if (object && !object->initialise(record, *this, err))
        {
            // The caller receives only null and err, so a half-built object has to be freed here
            // or it would leak.
            delete object;
            return nullptr;
        }
        return object;
    }

    std::int32_t m_order = 1;
};

// A logging object that listens to its own collision shapes, so that the
// object is found behind them.
class kTestListeningThing : public kTestThing, public kABCCollisionListener
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        // strcmp returns 0 on a match. Other names go to the base class, so its own interfaces can
        // still be found.
        return std::strcmp(name, "kABCCollisionListener") == 0 ? interfaceOffset<kABCCollisionListener>(this)
                                                               : kTestThing::getThunk(name);
    }
    // Contacts are ignored: the class only has to be a listener, not to react.
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                   const kContactData&) override
    {
    }
};

// An object that keeps others at or below x = its own x minus their radius.
class kTestFence : public kTestThing, public kiConstraint
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        // The offset leads from the object to its kiConstraint part, which with two base classes
        // does not start at the same address.
        return std::string(name) == "kiConstraint" ? interfaceOffset<kiConstraint>(this) : -1;
    }
    // The interface asks for a mutable object from a const method, hence the cast.
    kGameObject* getGameObject() const override { return const_cast<kTestFence*>(this); }
    void repositionWithinConstraints(float radius, kTransform& transform) const override
    {
        // With the fence at x = 10 and a radius of 2 the limit is 8: a transform at 9 is moved to
        // 8, one at 7 stays. The other axes are not touched.
        const float limit = getPosition().x - radius;
        if (transform.x > limit)
            transform.x = limit;
    }
    bool isPositionWithinConstraints(const kVectorF3& position) const override
    {
        // Tests the bare point, without a radius and with the boundary included: for a fence at
        // 10, x = 10 is within, although repositioning with radius 2 would move it to 8.
        return position.x <= getPosition().x;
    }
};

// Inherits the update order and the load logging, so "Fence" objects differ from "Thing" objects
// only in their class.
class kTestFenceArchetype : public kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<kTestFence>(record, err);
    }
};

// Declared here so that SetUp can call them; the definitions come from the TESSAN_DEFINE_FACTORY
// lines in the source file.
void registerFactory_kTestThingArchetype();
void registerFactory_kTestFenceArchetype();

// A body that counts its sweeps.
class kTestBody : public kDynamicsBody
{
public:
    bool sweepToInner(kVectorF3& from, kVectorF3& to, const kVectorF3& motion) override
    {
        // Counts the call whatever its outcome, then leaves the result to the real body.
        ++sweeps;
        return kDynamicsBody::sweepToInner(from, to, motion);
    }
    int sweeps = 0;
};

class kTestLevel : public kNullGameLevel
{
public:
    void broadcastLevelEvent(const kToken& name, const kMessageVariantArray& args) const override
    {
        // The entry precedes the hook, so a test can look for "level Name" in the log even while
        // the hook is running.
        g_log.push_back(entry("level", name));
        if (onLevelEvent)
            onLevelEvent(name, args);
    }
    // Bodies without a world: nothing to hit, so every sweep arrives.
    kDynamicsBody* createBody(kGameObject& object, const kVectorF3& position) override
    {
        // Allocated from the object's own heap and given back through releaseBody().
        kTestBody* body = new (object.getHeap()) kTestBody();
        if (body)
            initializeDerivedBody(*body, object, position);
        return body;
    }
    // Kept apart from createBody() so that a body of another class can be set up by the same
    // dynamics system.
    void initializeDerivedBody(kDynamicsBody& body, kGameObject& object, const kVectorF3& position) override
    {
        dynamics.initializeDerivedBody(body, object, position);
    }
    void releaseBody(kDynamicsBody& body) override { delete &body; }
    // Each player's camera stack, top last; pushed counts the cameras on
    // every stack at once.
    void pushCamera(kCamera&) override { ++pushed; }
    void removeCamera(kCamera&) override { --pushed; }
    // The map creates a player's stack on the first push, so players need no registration.
    void pushCamera(kCamera& camera, std::int32_t player) override { cameras[player].push_back(&camera); }
    void removeCamera(kCamera& camera, std::int32_t player) override
    {
        // Takes out the lowest entry for this camera, wherever it lies in the stack. A camera that
        // is not there changes nothing.
        std::vector<kCamera*>& stack = cameras[player];
        for (auto it = stack.begin(); it != stack.end(); ++it)
            if (*it == &camera)
            {
                // Erasing invalidates the iterator, so the loop has to end here.
                stack.erase(it);
                return;
            }
    }
    kCamera* getCamera(std::int32_t player) const override
    {
        // Uses find() because operator[] would insert a stack and cannot be called on a const map.
        // An unknown player and an emptied stack both give null; back() on an empty vector would
        // be undefined.
        const auto it = cameras.find(player);
        return it == cameras.end() || it->second.empty() ? nullptr : it->second.back();
    }

    kGameObject* getLogicalPlayer(std::int32_t i) const override
    {
        // With two players, 0 and 1 are valid while -1 and 2 give null. The signed cast keeps a
        // negative index from comparing as a huge unsigned number.
        return i >= 0 && i < static_cast<std::int32_t>(players.size()) ? players[i] : nullptr;
    }
    std::int32_t getLogicalPlayerCount() const override { return static_cast<std::int32_t>(players.size()); }

    kWorld* getWorld() override { return world; }
    const char* getLevelFileName() const override { return levelFile; }
    kInventory* getInventory() override { return inventory; }
    const kInventory* getInventory() const override { return inventory; }
    // The level's own queue: tests run it with sequences.process(manager).
    void enqueueScriptedSequence(kiScriptedSequence& sequence) override { sequences.enqueue(sequence); }
    void removeScriptedSequence(kiScriptedSequence& sequence) override
    {
        // Needs the level's manager pointer, which ObjectFixture::SetUp sets; a level used on its
        // own must have it set first.
        sequences.remove(sequence, *manager);
    }
    bool isScriptedSequenceActive() const override { return sequences.isActive(); }

    kDynamicsSystem dynamics;
    kWorld* world = nullptr;
    const char* levelFile = "";
    std::map<std::int32_t, std::vector<kCamera*>> cameras;
    std::vector<kGameObject*> players;
    int pushed = 0;
    kInventory* inventory = nullptr;
    kScriptedSequenceQueue sequences;
    std::function<void(const kToken&, const kMessageVariantArray&)> onLevelEvent;
};

// A derived archetype of the level, name, made from the DDF record ddf with
// the overrides given (item, value), bound to its record as a level file's
// load binds it (every derived archetype added so far is bound). False, with
// the failure reported, when it is refused or an override does not fit.
inline bool deriveArchetype(kRecordManager& records, const char* name, const char* ddf,
                            const std::vector<std::pair<const char*, kDDFVariant>>& overrides = {})
{
    auto* derived = new (*kMemorySystem::get().getDefaultHeap()) kDerivedArchetypeRecord();
    derived->setArchetypeName(kToken(name));
    derived->setDDFName(kToken(ddf));
    // The overrides go in before the record is added, so they are present when resynch() checks
    // them.
    for (const auto& [item, value] : overrides)
        derived->getOverriddenItems().replace(kToken(item), value);
    if (!records.addDerivedArchetype(derived))
    {
        // A refused record still belongs to this function; an accepted one belongs to the record
        // manager.
        delete derived;
        ADD_FAILURE() << "the derived archetype " << name << " was refused";
        return false;
    }
    // onPostLoad() takes a scribe, but nothing reads what this one holds.
    kScribe unused(kScribe::TEXT_WRITE);
    records.onPostLoad(unused);
    kString message;
    // An override that does not fit shows up as text in message, so an empty message means
    // success.
    records.resynch(message);
    // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
    // function returning bool.
    EXPECT_TRUE(message.isEmpty()) << message.c_str();
    return message.isEmpty();
}

// Tests derive from this and may override SetUp and TearDown, calling these versions first and
// last respectively, as the steps here rely on each other.
class ObjectFixture : public ddftest::DDFFixture
{
protected:
    void SetUp() override
    {
        DDFFixture::SetUp();
        ASSERT_TRUE(kMessageSystem::create("kMessageSystem", *kMemorySystem::get().getDefaultHeap()));
        // Without its factory a class named by typeName cannot be created, so both are registered
        // before any archetype is loaded.
        registerFactory_kTestThingArchetype();
        registerFactory_kTestFenceArchetype();
        // The log is global and would otherwise carry entries over from an earlier test.
        g_log.clear();
        level.manager = &manager;
        // Besides ordinary things there are DDFs for the awkward cases: "Ghost" names a class with
        // no factory, "CycleA" and "CycleB" require each other, "Abstract" leaves an item
        // unspecified and "Preloader" asks for its assets early.
        setDDFs({
            {"Thing", ddfText("kTestThing")},
            {"Early", ddfText("kTestThing", "int updateOrder = 0;\n")},
            {"Late", ddfText("kTestThing", "int updateOrder = 2;\n")},
            {"Fence", ddfText("kTestFence")},
            {"Ghost", ddfText("kNoSuchClass")},
            {"Needy", ddfText("kTestThing", "", "\"Thing\"")},
            {"CycleA", ddfText("kTestThing", "", "\"CycleB\"")},
            {"CycleB", ddfText("kTestThing", "", "\"CycleA\"")},
            {"Abstract", ddfText("kTestThing", "unspecified float speed;\n")},
            {"Preloader", ddfText("kTestThing", "", "", "\"thing\"", true)},
        });
        records = new (*kMemorySystem::get().getDefaultHeap()) kRecordManager();
        records->setDDFOwner(&system());
    }
    void TearDown() override
    {
        // The objects go first, while the message system, the level and the DDFs are still there.
        manager.clear();
        // After initialise() the manager owns the records, and deleting them here as well would
        // free them twice.
        if (records && !handedOver)
            delete records;
        kMessageSystem::destroy();
        DDFFixture::TearDown();
    }

    // A level object record; instance values may be added to the answer.
    kGameObjectRecord& addRecord(const char* ddf, const char* name, std::int32_t id, kVectorF3 position = {})
    {
        kString err;
        kArchetypeRecord* archetype = records->loadArchetype(kToken(ddf), err);
        EXPECT_NE(archetype, nullptr) << ddf << ": " << err.c_str();
        kTransform transform;
        transform.setTranslate(position);
        // On the heap because the record manager keeps it; the reference returned lets setValue()
        // add to it afterwards.
        auto* record = new (*kMemorySystem::get().getDefaultHeap())
            kGameObjectRecord(*archetype, transform, kToken(name), id);
        EXPECT_TRUE(records->backwardsCompatibilityAdd(record));
        return *record;
    }
    // A placed instance (or a list of them) is kept by handle, as a level
    // file's load keeps it.
    template <class T> static void setValue(kGameObjectRecord& record, const char* item, const T& value)
    {
        // The branches are chosen at compile time, so each is compiled only for types it accepts:
        // an object pointer becomes a handle, an array of instances an array of handles, and a
        // plain value such as a float goes in directly.
        if constexpr (std::is_convertible_v<T, const kInstance*>)
            record.getInstanceValues().replace(kToken(item), kDDFVariant(kInstanceHandle(value)));
        else if constexpr (std::is_same_v<T, ktArray<kInstance*>>)
        {
            ktArray<kInstanceHandle> handles;
            for (kInstance* instance : value)
                handles.add(kInstanceHandle(instance));
            record.getInstanceValues().replace(kToken(item), kDDFVariant(handles));
        }
        else
            record.getInstanceValues().replace(kToken(item), kDDFVariant(value));
    }

    keResult initialise()
    {
        // Set before the call, so that TearDown leaves the records alone even when initialise()
        // fails.
        handedOver = true;
        kString err;
        const keResult result = manager.initialise(records, level, err);
        EXPECT_TRUE(err.isEmpty()) << err.c_str();
        return result;
    }
    kTestThing* thing(const char* name)
    {
        // The cast is unchecked, so the name must belong to a kTestThing or a class derived from
        // it.
        return static_cast<kTestThing*>(manager.getGameObject(kToken(name)));
    }
    // One frame with the given focus positions.
    void frame(std::vector<kVectorF3> positions = {})
    {
        ktArray<kVectorF3> focus;
        for (const kVectorF3& p : positions)
            focus.add(p);
        // The time step is fixed at a sixtieth of a second, which keeps results independent of the
        // machine's speed.
        manager.update(1.0f / 60.0f, focus, nullptr);
    }
    std::vector<std::string> takeLog()
    {
        std::vector<std::string> log;
        // Swapping empties g_log as well, so a second call returns only what happened after the
        // first.
        log.swap(g_log);
        return log;
    }

    // Declared before the manager and therefore destroyed after it, since the manager is given a
    // reference to it.
    kTestLevel level;
    kGameObjectManager manager;
    kRecordManager* records = nullptr;
    // Tells TearDown who owns records: false means the fixture, true the object manager.
    bool handedOver = false;
};

template <class... T> kMessageVariantArray args(const T&... values)
{
    // Argument types are kept as passed, and handlers run only on exact types, so 3 and 3.0f are
    // not interchangeable.
    return messageArgs(values...);
}
} // namespace objtest

// In one source file: the archetype class NAME, a kTestThingArchetype whose
// objects are of the class CLASS.
#define OBJTEST_THING_ARCHETYPE(NAME, CLASS)                                                                 \
    class NAME : public objtest::kTestThingArchetype                                                         \
    {                                                                                                        \
        TESSAN_DECLARE_TYPEINFO();                                                                           \
        TESSAN_DECLARE_FACTORY();                                                                            \
        kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override           \
        {                                                                                                    \
            return make<CLASS>(record, err);                                                                 \
        }                                                                                                    \
    };                                                                                                       \
    TESSAN_DEFINE_TYPEINFO(NAME, objtest::kTestThingArchetype)                                               \
    TESSAN_DEFINE_FACTORY(NAME, objtest::kTestThingArchetype)
