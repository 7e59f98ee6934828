/*
 * Drives trigger zones through a small level and turns what happens into text. Archetypes make
 * zones and touchers from records, contacts reach a zone either by a direct call or from the flat
 * collision world, and a frame then lets the zone act on them. Touchers write what they receive to
 * the shared g_log, which events() drains and filters, so tests compare plain strings. Records and
 * their values are set before the level is initialised; zones and touchers are looked up by name
 * after it.
 */
#pragma once
// A level for zone tests: the object-model test level with a flat collision
// world, the zone archetypes, and objects that touch the zones: each logs
// the zone events it subscribes to and the messages zones send it
// ("dealDamage", "instantKill", "message_jumpZoneLaunch").
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem.h"
#include "game/TriggerSystem/aTriggerSystem_Archetypes.h"
#include "game/TriggerSystem/aTriggerSystem_TriggerZone.h"
#include "tests/framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "tests/support/kTestSupport_FlatCollision.h"

namespace zonetest
{
using objtest::g_log;

inline std::string nameOf(const kGameObject* object)
{
    // A null object is logged as "null", so a message without a sender still gives a line that can
    // be compared.
    return object ? object->getName().str() : "null";
}

// The listener base lets a toucher be passed to a zone's onCollide as the object that touched it.
class tToucher : public objtest::kTestThing, public kABCCollisionListener
{
public:
    // The listener is a second base and may lie at another address than the object, so the lookup
    // by name returns its offset. Every other name gets -1 without asking the base class.
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::strcmp(name, "kABCCollisionListener") == 0 ? interfaceOffset<kABCCollisionListener>(this)
                                                               : -1;
    }
    // Contacts are of interest on the zone's side only; a toucher shows them through the messages
    // and events it gets back.
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                   const kContactData&) override
    {
    }
    void registerMessages()
    {
        kABCHeap& heap = getHeap();
        registerMessage(kToken("dealDamage"), ktMessageFunc(this, &tToucher::onDealDamage, heap));
        registerMessage(kToken("instantKill"), ktMessageFunc(this, &tToucher::onInstantKill, heap));
        registerMessage(kToken("message_jumpZoneLaunch"), ktMessageFunc(this, &tToucher::onLaunch, heap));
    }
    void onDealDamage(kGameObject* from, float amount, std::int32_t mask, const kVectorF3& direction,
                      const kToken& part)
    {
        // std::to_string writes floats with six decimals, so an amount of 10 reads "10.000000". Of
        // the direction only z is logged, and the quotes keep an empty part visible.
        g_log.push_back("damage " + std::string(getName().str()) + " " + std::to_string(amount) + " from " +
                        nameOf(from) + " mask " + std::to_string(mask) + " z " + std::to_string(direction.z) +
                        " part '" + part.str() + "'");
    }
    void onInstantKill(kGameObject* from, std::int32_t mask)
    {
        g_log.push_back("kill " + std::string(getName().str()) + " from " + nameOf(from) + " mask " +
                        std::to_string(mask));
    }
    void onLaunch(float scale)
    {
        g_log.push_back("launch " + std::string(getName().str()) + " " + std::to_string(scale));
    }
    // Zone events, subscribed to by watch().
    void onEnter(kGameObject* zone, kGameObject* object)
    {
        g_log.push_back("enter " + nameOf(zone) + " " + nameOf(object));
    }
    void onInside(kGameObject* zone, kGameObject* object)
    {
        g_log.push_back("inside " + nameOf(zone) + " " + nameOf(object));
    }
    void onExit(kGameObject* zone, kGameObject* object)
    {
        g_log.push_back("exit " + nameOf(zone) + " " + nameOf(object));
    }
};

class tToucherArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    // Messages are registered once the object is made. When make() gives null, registration is
    // skipped and the null goes back to the caller along with err.
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        kGameObject* object = make<tToucher>(record, err);
        if (object)
            static_cast<tToucher*>(object)->registerMessages();
        return object;
    }
};

// The same object under another type name.
class tStrangerArchetype : public tToucherArchetype
{
    // Instantiation is inherited, so a stranger is a tToucher object too and toucher() can cast
    // it; only the type info and the factory differ.
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
};

void registerFactory_tToucherArchetype();
void registerFactory_tStrangerArchetype();

class ZoneFixture : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once, so world and collision then stay null.
        ObjectFixture::SetUp();
        ASSERT_TRUE(
            kCollisionSystem::create(kString("kCollisionSystem"), *kMemorySystem::get().getDefaultHeap()));
        world = new kWorld();
        collision = new flattest::tFlatCollision(*world);
        level.world = world;
        level.levelFile = "LEVELS/ZONES.LVL";
        registerFactory_aTriggerZoneArchetype();
        registerFactory_aDamageZoneArchetype();
        registerFactory_aDialogZoneArchetype();
        registerFactory_aJumpZoneArchetype();
        registerFactory_aTriggerZone_LevelCompleteArchetype();
        registerFactory_tToucherArchetype();
        registerFactory_tStrangerArchetype();
        // The left name is the one records use, the text names the type behind it: a "Hero" record
        // makes a tToucher.
        setDDFs({{"Zone", objtest::ddfText("aTriggerZone", "", "", "\"TriggerZone\"")},
                 {"DamageZone", objtest::ddfText("aDamageZone", "", "", "\"TriggerZone\"")},
                 {"DialogZone", objtest::ddfText("aDialogZone", "", "", "\"TriggerZone\"")},
                 {"JumpZone", objtest::ddfText("aJumpZone", "", "", "\"TriggerZone\"")},
                 {"EndZone", objtest::ddfText("aTriggerZone_LevelComplete", "", "", "\"TriggerZone\"")},
                 {"Hero", objtest::ddfText("tToucher")},
                 {"Stranger", objtest::ddfText("tStranger")}});
    }
    void TearDown() override
    {
        // Zones go before the world that holds their shapes.
        ObjectFixture::TearDown();
        // The flat collision was built on a reference to the world, so it goes first. Both are
        // null if SetUp stopped early, and deleting null does nothing.
        delete collision;
        delete world;
        kCollisionSystem::destroy();
        // The flag belongs to the class, not to a zone, so it would carry over into the next test.
        aTriggerZone::DEBUGshouldDrawExtents(false);
    }
    // A zone record with the items every zone needs: it touches "thing".
    kGameObjectRecord& zone(const char* ddf, const char* name, std::int32_t id, const kVectorF3& at = {},
                            const kVectorF3& bounds = kVectorF3(2, 2, 2))
    {
        // The record is returned so that a test can add items of its own, as dialogZone() does
        // with "dialogLine".
        kGameObjectRecord& r = addRecord(ddf, name, id, at);
        ktArray<kToken> classes;
        classes.add(kToken("thing"));
        setValue(r, "collidesWithMask", classes);
        setValue(r, "bounds", bounds);
        setValue(r, "activationRadius", 10.0f);
        return r;
    }
    template <class Z = aTriggerZone> Z* placed(const char* name)
    {
        // The cast is unchecked: Z must be the class that the record's type makes.
        return static_cast<Z*>(manager.getGameObject(kToken(name)));
    }
    tToucher* toucher(const char* name)
    {
        return static_cast<tToucher*>(manager.getGameObject(kToken(name)));
    }
    // Logs the zone's three events through the watcher.
    void watch(aTriggerZone& z, tToucher& watcher)
    {
        kABCHeap& heap = watcher.getHeap();
        const struct
        {
            const char* event;
            void (tToucher::*handler)(kGameObject*, kGameObject*);
        } events[] = {{"onEnter", &tToucher::onEnter},
                      {"onInside", &tToucher::onInside},
                      {"onExit", &tToucher::onExit}};
        for (const auto& e : events)
        {
            kEventFuncCallback callback(ktMessageFunc(&watcher, e.handler, heap));
            // A failed ASSERT here leaves only watch(); the calling test runs on with the failure
            // recorded.
            ASSERT_TRUE(
                z.registerEventCallback(callback, watcher, kToken(e.event), kMessageVariantArray(), true));
        }
    }
    // The zone is registered as a holder of a reference to the object.
    bool refersTo(aTriggerZone& z, kGameObject& object)
    {
        // No holder list counts as no reference. The cast matters because holders are compared by
        // the address of that interface, which may differ from the zone's own.
        const kReferenceManager::tHolders* holders = manager.getReferenceManager()->getHolders(object);
        return holders && holders->exists(static_cast<kiGameObjectReferent*>(&z));
    }
    // A contact report, as the collision system makes it.
    static void touch(aTriggerZone& z, tToucher& object)
    {
        // The listener argument alone tells who touched; both instances are the zone's own box, so
        // the toucher needs no shape.
        z.onCollide(*z.getBoxInstance(), *z.getBoxInstance(), &object, kContactData());
    }
    // One frame of 1/60 s with a player at the origin (near) or far away.
    void tickNear() { frame({kVectorF3(0, 0, 0)}); }
    // About 7071 units from the origin, far outside the activation radius of 10 that zone() sets.
    void tickFar() { frame({kVectorF3(5000, 5000, 0)}); }
    // The log without the test objects' own ticks, activations and loads.
    std::vector<std::string> events()
    {
        // Taking the log empties it, so each call returns only the lines since the one before.
        std::vector<std::string> out;
        for (const std::string& line : takeLog())
        {
            // A line without a space is taken whole, since find() then gives npos, so a bare
            // "tick" is dropped as well.
            const std::string what = line.substr(0, line.find(' '));
            if (what != "tick" && what != "activate" && what != "deactivate" && what != "finalise" &&
                what != "load" && what != "deload")
                out.push_back(line);
        }
        return out;
    }
    void collide()
    {
        // Commit comes first so that shapes added or moved since the last call take part.
        collision->commit();
        collision->component->collideWorld();
    }

    kWorld* world = nullptr;
    flattest::tFlatCollision* collision = nullptr;
};
} // namespace zonetest
