// Reference records: one listing per holder and object, registration order
// when the object goes, and entries that disappear with their last holder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"

namespace
{
std::vector<std::string> g_calls;

struct tReferenceHolder final : kiGameObjectReferent
{
    explicit tReferenceHolder(const char* name_) : name(name_) {}
    virtual ~tReferenceHolder() = default;
    void detachReference(kGameObject&) override { g_calls.push_back(name); }
    std::string name;
};

TEST(ReferenceManagerTest, HoldersAreListedOnceAndToldInRegistrationOrder)
{
    kReferenceManager references;
    kGameObject object;
    kGameObject other;
    tReferenceHolder first("first");
    tReferenceHolder second("second");
    tReferenceHolder third("third");
    g_calls.clear();

    ASSERT_TRUE(references.addReference(object, second));
    ASSERT_TRUE(references.addReference(object, first));
    ASSERT_TRUE(references.addReference(object, second));
    ASSERT_TRUE(references.addReference(object, third));
    ASSERT_TRUE(references.addReference(other, first));
    ASSERT_EQ(references.getHolders(object)->getCount(), 3);

    // One removal undoes a doubled registration; unlisted holders and
    // objects are ignored.
    references.removeReference(object, third);
    references.removeReference(object, third);
    references.removeReference(other, second);
    ASSERT_EQ(references.getHolders(object)->getCount(), 2);

    references.removeGameObject(object);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(references.getHolders(object), nullptr);

    // The last holder takes the entry with it.
    references.removeReference(other, first);
    EXPECT_EQ(references.getHolders(other), nullptr);
    references.removeGameObject(other);
    EXPECT_EQ(g_calls.size(), 2u);
}
} // namespace

namespace
{
// A holder whose detach destroys another holder, as a detach that destroys
// an object (and so the components listed as its holders) does.
struct tDestroyingHolder final : kiGameObjectReferent
{
    void detachReference(kGameObject&) override
    {
        g_calls.push_back("destroyer");
        delete victim;
        victim = nullptr;
    }
    tReferenceHolder* victim = nullptr;
};

TEST(ReferenceManagerTest, AHolderThatGoesWhileListedIsNeverCalledAndTheOthersStillAre)
{
    kReferenceManager references;
    kGameObject object;
    g_calls.clear();

    // Gone without deregistering: its own teardown forgot, the interface's
    // destructor unlists it.
    auto* forgetful = new tReferenceHolder("forgetful");
    tReferenceHolder live("live");
    ASSERT_TRUE(references.addReference(object, *forgetful));
    ASSERT_TRUE(references.addReference(object, live));
    delete forgetful;
    ASSERT_EQ(references.getHolders(object)->getCount(), 1);

    // Destroyed by an earlier holder's detach during the walk that would
    // call it next.
    tDestroyingHolder destroyer;
    destroyer.victim = new tReferenceHolder("victim");
    tReferenceHolder after("after");
    ASSERT_TRUE(references.addReference(object, destroyer));
    ASSERT_TRUE(references.addReference(object, *destroyer.victim));
    ASSERT_TRUE(references.addReference(object, after));

    references.removeGameObject(object);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"live", "destroyer", "after"}));
    EXPECT_EQ(references.getHolders(object), nullptr);
}

TEST(ReferenceManagerTest, AnObjectMadeWhereAGoneOneLayDoesNotInheritItsHolders)
{
    kReferenceManager references;
    tReferenceHolder stale("stale");
    tReferenceHolder fresh("fresh");
    g_calls.clear();

    alignas(kGameObject) unsigned char room[sizeof(kGameObject)];
    auto* gone = new (room) kGameObject();
    ASSERT_TRUE(references.addReference(*gone, stale));
    // Gone without deregistering (a fault of its destroyer): its entry
    // stays under a key no later object has.
    gone->~kGameObject();

    auto* made = new (room) kGameObject();
    EXPECT_EQ(references.getHolders(*made), nullptr);
    ASSERT_TRUE(references.addReference(*made, fresh));
    references.removeGameObject(*made);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"fresh"}));
    made->~kGameObject();
}
} // namespace
