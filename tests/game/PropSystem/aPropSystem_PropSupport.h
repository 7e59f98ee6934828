#pragma once
// What the prop and action-box tests share: the avatar tests' world (a
// collision component, the actor "HERO.XML" with the one-shot "once" and the
// two-second "walk", the plain model "SHADOW.XML", the audio system), a
// level that records its level events with their arguments and holds an
// inventory, test players (a collision sphere of the class "Player" each,
// recording the messages they get), a prop class whose permission and
// radius callbacks the test sees, a watcher that records a prop's events,
// and the DDF text of a prop type with every item replaceable.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "aAvatarSystem_AvatarSupport.h"
#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "game/PropSystem/aPropSystem_Archetypes.h"
#include "game/PropSystem/aPropSystem_Prop.h"
#include "support/aTestSupport_StandInPlayer.h"
#include "support/kTestSupport_FlatCollision.h"

namespace proptest
{
inline std::vector<std::string> g_events;

std::string describe(const kMessageVariantArray& args);

// The level: the avatar tests' world and bodies, level events recorded with
// their arguments ("message_putDialogInViewport 3 ? 2"), one inventory.
class tPropLevel : public avatartest::tAvatarLevel
{
public:
    void broadcastLevelEvent(const kToken& name, const kMessageVariantArray& args) const override
    {
        g_events.push_back("level " + std::string(name.str()) + describe(args));
    }
    kInventory* getInventory() override { return &inventory; }
    const kInventory* getInventory() const override { return &inventory; }
    bool usesPhysics() const override { return physics; }
    // The index of the object among the logical players, else -1.
    std::int32_t getLogicalPlayerNumberFromGameObject(const kGameObject& object) const override
    {
        for (std::int32_t i = 0; i < getLogicalPlayerCount(); ++i)
            if (getLogicalPlayer(i) == &object)
                return i;
        return -1;
    }

    kInventory inventory;
    bool physics = true;
};

// A player: a game object answering "aiPlayer" and "kABCCollisionListener",
// whose collision sphere of the class "Player" the test places.
class tPropPlayer : public atStandInPlayer<objtest::kTestThing>, public kABCCollisionListener
{
public:
    ~tPropPlayer() override;
    std::ptrdiff_t getThunk(const char* name) const override;
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                   const kContactData&) override
    {
    }
    bool processMessage(const kToken& message, const kMessageVariantArray& args) override
    {
        g_events.push_back(std::string(getName().str()) + " " + message.str() + describe(args));
        return atStandInPlayer<objtest::kTestThing>::processMessage(message, args);
    }
    // The sphere at the position (made on first use), moved at the next flush.
    void placeSphere(kCollisionComponent& collision, const kVectorF3& position, float radius = 0.5f);

    kCollisionInstance* sphere = nullptr;
};

// A prop whose permission the test sets and whose radius callbacks it sees.
class tTestProp : public aProp
{
public:
    bool shouldAllowAction(kGameObject& actor) const override { return allow && actor.getName() != refused; }
    void onEnteredActionableRadius(kGameObject& actor) override
    {
        g_events.push_back("entered " + std::string(actor.getName().str()));
    }
    void onExitedActionableRadius(kGameObject& actor) override
    {
        g_events.push_back("exited " + std::string(actor.getName().str()));
    }
    bool allow = true;
    kToken refused;
};

// Records the events of the props it watches.
class tWatcher : public objtest::kTestThing
{
public:
    void onHitEvent(kGameObject* prop, kGameObject* attacker);
    void onActionEvent(kGameObject* prop, kGameObject* actor);
    void onEndEvent(kGameObject* prop, kToken animation);
    void onDestroyEvent(kGameObject* prop);
    void onNotEnoughEvent(kGameObject* prop, bool value);
    void watch(kGameObject& prop);
};

} // namespace proptest

// The archetypes of the test classes, by the names their DDF type names give.
class tPropPlayerArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<proptest::tPropPlayer>(record, err);
    }
};
void registerFactory_tPropPlayerArchetype();

class tTestPropArchetype : public aPropArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<proptest::tTestProp>(record, err);
    }
};
void registerFactory_tTestPropArchetype();

class tWatcherArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<proptest::tWatcher>(record, err);
    }
};
void registerFactory_tWatcherArchetype();

namespace proptest
{
// The DDF text of a prop type: every item of the archetype and its parts,
// an entry of replace (item -> whole declaration, "" leaves it out) taking
// the default's place.
std::string propDDF(const std::map<std::string, std::string>& replace = {}, const char* typeName = "aProp",
                    const char* mask = "\"prop\"");

// The item name of a DDF declaration ("float mass = 1.0;" -> "mass").
std::string itemOf(const char* declaration);

// The world's pending transactions and loads carried out (a few rounds).
void flushWorld(kWorld& world);
// One frame of a level in that world: the flush, the contacts of the
// collision component, then the objects (a focus at the origin keeps
// everything within 10 units active), then the flush again.
void worldFrame(kWorld& world, kCollisionComponent& collision, kGameObjectManager& manager, float seconds);

class PropFixture : public avatartest::AvatarFixture
{
protected:
    // Starts the level and loads the type: "" when it loads, else its error.
    std::string typeError(const char* ddf);
    // A fresh world and records for the next case of a table.
    void restart()
    {
        TearDown();
        SetUp();
        handedOver = false;
    }
    void SetUp() override;
    void TearDown() override;

    // The level on the prop level with the records added so far.
    keResult startProps();
    // One frame: the world's flush, its contacts, then the objects (a focus
    // at the origin keeps everything within 10 units active).
    void frame(float seconds = 1.0f / 60.0f);
    void flush();
    // A floor slab of the class "Floor" with its top at z = 0, owned by no
    // game object.
    void addFloor();
    // The placed player of that name with its sphere at the position.
    tPropPlayer& placePlayer(const char* name, const kVectorF3& position);
    template <class T = aProp> T* prop(const char* name)
    {
        return static_cast<T*>(manager.getGameObject(kToken(name)));
    }
    // The events since the last call.
    std::vector<std::string> takeEvents()
    {
        std::vector<std::string> events;
        events.swap(g_events);
        return events;
    }
    // How many living objects were made from the DDF.
    int countOf(const char* ddf) const;

    tPropLevel propLevel;
    flattest::tPlainListener floorListener;
    std::vector<tPropPlayer*> players;
};
} // namespace proptest
