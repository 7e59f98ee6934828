#include <gtest/gtest.h>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/MemorySystem/kMemorySystem.h"

namespace
{

// A hierarchy of its own, so registrations here do not touch the engine's.
struct TestRoot : kPooledObject
{
    TESSAN_DECLARE_FACTORY();
    virtual ~TestRoot() = default;
    virtual int which() const { return 0; }
};
struct TestChild : TestRoot
{
    TESSAN_DECLARE_FACTORY();
    int which() const override { return 1; }
};
// A base between the two that is never registered under its own name.
struct TestBase : TestRoot
{
    TESSAN_DECLARE_BASE_FACTORY();
};
struct TestLeaf : TestBase
{
    TESSAN_DECLARE_FACTORY();
    int which() const override { return 2; }
};
TESSAN_DEFINE_ROOT_FACTORY(TestRoot)
TESSAN_DEFINE_FACTORY(TestChild, TestRoot)
TESSAN_DEFINE_BASE_FACTORY(TestBase, TestRoot)
TESSAN_DEFINE_FACTORY(TestLeaf, TestBase)

void* makeOther(kABCHeap& heap) { return new (heap) TestRoot(); }

TEST(kFactory, TheFirstRegistrationOfANameWinsInEveryFactory)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    registerFactory_TestRoot();
    registerFactory_TestChild();
    TestChild::getFactory().reg(kToken("TestChild"), &makeOther);
    TestChild::getFactory().reg(kToken("Ignored"), nullptr);
    EXPECT_FALSE(TestRoot::getFactory().exists(kToken("Ignored")));
    for (kFactory* f : {&TestChild::getFactory(), &TestRoot::getFactory()})
    {
        auto* o = static_cast<TestRoot*>(f->create(kToken("TestChild"), heap));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->which(), 1);
        delete o;
    }
    EXPECT_EQ(TestChild::getFactory().getParent(), &TestRoot::getFactory());
    EXPECT_EQ(TestRoot::getFactory().getParent(), nullptr);
}

// A registered class reaches the factory of a base that has no registration
// of its own, and the factories above it; the base's own name is known to
// none of them.
TEST(kFactory, ABaseWithoutARegistrationOfItsOwnGathersTheClassesBelowIt)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    registerFactory_TestLeaf();
    EXPECT_EQ(TestLeaf::getFactory().getParent(), &TestBase::getFactory());
    EXPECT_EQ(TestBase::getFactory().getParent(), &TestRoot::getFactory());
    for (kFactory* f : {&TestLeaf::getFactory(), &TestBase::getFactory(), &TestRoot::getFactory()})
    {
        auto* o = static_cast<TestRoot*>(f->create(kToken("TestLeaf"), heap));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->which(), 2);
        delete o;
        EXPECT_FALSE(f->exists(kToken("TestBase")));
    }
}

} // namespace
