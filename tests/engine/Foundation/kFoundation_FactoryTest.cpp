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
TESSAN_DEFINE_ROOT_FACTORY(TestRoot)
TESSAN_DEFINE_FACTORY(TestChild, TestRoot)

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

} // namespace
