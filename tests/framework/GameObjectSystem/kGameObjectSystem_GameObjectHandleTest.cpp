// Handles to game objects: they answer the object while it exists (dying
// included) and null once it is deleted, whoever deletes it, and a later
// object in the same memory or slot is never taken for the old one.
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"

#include "kGameObjectSystem_TestSupport.h"

using namespace objtest;

namespace
{
const kVectorF3 NEAR(0.0f, 0.0f, 0.0f);

class HandleTest : public ObjectFixture
{
};

TEST_F(HandleTest, AHandleAnswersItsObjectUntilTheKillListDeletesIt)
{
    addRecord("Thing", "A", 1);
    addRecord("Thing", "B", 2);
    initialise();
    frame({NEAR});
    kGameObject* a = thing("A");
    const kGameObjectHandle handle(a);
    const kGameObjectHandle copy = handle;
    EXPECT_EQ(handle.get(), a);
    EXPECT_TRUE(handle == a);
    EXPECT_EQ(copy, handle);
    EXPECT_NE(kGameObjectHandle(thing("B")), handle);

    manager.destroyGameObject(*a);
    // Dying, not gone: the object still answers until the next update.
    EXPECT_EQ(handle.get(), a);
    frame({NEAR});
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(handle == a);
    // Gone handles still compare by the object they were made from.
    EXPECT_EQ(copy, handle);
    EXPECT_NE(handle, kGameObjectHandle());
    EXPECT_EQ(kGameObjectHandle::fromKey(handle.toKey()), handle);
    EXPECT_EQ(kGameObjectHandle::fromKey(handle.toKey()).get(), nullptr);
}

TEST_F(HandleTest, NewObjectsInTheFreedMemoryOrSlotAreNotTheOldOne)
{
    addRecord("Thing", "A", 1);
    initialise();
    frame({NEAR});
    std::vector<kGameObjectHandle> gone;
    std::vector<kGameObject*> addresses;
    // Made and destroyed in turn: the heap and the table hand back the
    // same memory and slot again and again.
    for (int i = 0; i < 8; ++i)
    {
        kGameObject* made = manager.createGameObject(kToken("Thing"), kTransform());
        ASSERT_NE(made, nullptr);
        const kGameObjectHandle handle(made);
        for (const kGameObjectHandle& old : gone)
        {
            EXPECT_EQ(old.get(), nullptr);
            EXPECT_NE(old, handle);
        }
        EXPECT_EQ(handle.get(), made);
        gone.push_back(handle);
        addresses.push_back(made);
        manager.destroyGameObject(*made);
        frame({NEAR});
    }
    for (const kGameObjectHandle& old : gone)
        EXPECT_EQ(old.get(), nullptr);
}

// An object whose handles have ended (being torn down) keeps its identity:
// a handle made from it then equals the one kept while it lived and
// answers null, even once its slot is given to a new object, which is
// never taken for it; its own late end leaves the new object's handles be.
TEST_F(HandleTest, AGoingObjectKeepsItsIdentityWhenItsSlotIsGivenAgain)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    auto* going = new (heap) kTestThing();
    const kGameObjectHandle kept(going);
    going->expireHandles();
    auto* next = new (heap) kTestThing();
    const kGameObjectHandle late(going);
    EXPECT_EQ(late, kept);
    EXPECT_EQ(late.get(), nullptr);
    EXPECT_NE(late, kGameObjectHandle(next)) << "the new object in the slot is not the going one";
    EXPECT_EQ(kGameObjectHandle(next).get(), next);
    delete going;
    EXPECT_EQ(kGameObjectHandle(next).get(), next) << "the going one's end closed the new one's slot";
    delete next;
}

TEST_F(HandleTest, NullHandlesAndReassignment)
{
    addRecord("Thing", "A", 1);
    addRecord("Thing", "B", 2);
    initialise();
    kGameObjectHandle handle;
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(handle, kGameObjectHandle(nullptr));
    EXPECT_EQ(handle.toKey(), 0u);
    EXPECT_FALSE(handle == static_cast<kGameObject*>(nullptr));
    handle = thing("A");
    EXPECT_EQ(handle.get(), thing("A"));
    handle.reset(thing("B"));
    EXPECT_EQ(handle.get(), thing("B"));
    handle.reset();
    EXPECT_EQ(handle, kGameObjectHandle());
    // No key made by hand reaches an object it was not made from.
    EXPECT_EQ(kGameObjectHandle::fromKey(~0ull).get(), nullptr);
    EXPECT_EQ(kGameObjectHandle::fromKey(1).get(), nullptr);
}

// Every way an object goes: the level's teardown, and an object deleted
// by its archetype (refused by initialise) without the factory.
TEST_F(HandleTest, HandlesOutliveTheirLevelAndDirectDeletion)
{
    addRecord("Thing", "A", 1);
    initialise();
    frame({NEAR});
    const std::uint32_t open = kGameObjectHandle::getOpenSlotCount();
    const kGameObjectHandle handle(thing("A"));
    manager.clear();
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(kGameObjectHandle::getOpenSlotCount(), open - 1);

    auto* loose = new (*kMemorySystem::get().getDefaultHeap()) kTestThing();
    const kGameObjectHandle direct(loose);
    EXPECT_EQ(direct.get(), loose);
    delete loose;
    EXPECT_EQ(direct.get(), nullptr);
    EXPECT_EQ(kGameObjectHandle::getOpenSlotCount(), open - 1);
}
} // namespace
