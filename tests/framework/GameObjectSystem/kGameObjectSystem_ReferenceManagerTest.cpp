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
