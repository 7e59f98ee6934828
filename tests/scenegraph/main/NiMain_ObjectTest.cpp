/*
 * Checks the object base layer: the tables of start-up and shutdown steps, reference counting
 * through NiPointer, run-time class tests, equality, cloning and object groups. Several cases
 * compare the global object count before and after an inner scope, so a leaked or doubly released
 * object shows up as a difference. The order tests only read the step tables and run none of the
 * steps.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "NiMain_TestObjects.h"
#include "NiTestSupport.h"

// TestLeaf names TestNode as its base and the others name NiObject, which gives the kind tests a
// chain of three classes and an unrelated branch.
NiImplementRTTI(TestProperty, NiObject);
NiImplementRTTI(TestSharedData, NiObject);
NiImplementRTTI(TestNode, NiObject);
NiImplementRTTI(TestLeaf, TestNode);

namespace
{

using NiObjects = NiStartup;

TEST(NiMainSDM, TheMainLibraryIsTheRegisteredRoot)
{
    EXPECT_EQ(NiStaticDataManager::ms_pfnRootInitFunction, &NiMainSDM::Init);
    EXPECT_EQ(NiStaticDataManager::ms_pfnRootShutdownFunction, &NiMainSDM::Shutdown);
}

// The steps Init and Shutdown run, in their order: the image converter
// before the stream and its loaders; the renderer data of textures taken
// down after the stream and the renderer; the string table last.
TEST(NiMainSDM, StartUpAndShutdownRunInTheLibrarysOrder)
{
    const std::vector<std::string> properties = {
        "NiAlphaProperty",       "NiDitherProperty",           "NiFogProperty",
        "NiMaterialProperty",    "NiRendererSpecificProperty", "NiShadeProperty",
        "NiSpecularProperty",    "NiStencilProperty",          "NiTexturingProperty",
        "NiVertexColorProperty", "NiWireframeProperty",        "NiZBufferProperty"};
    std::vector<std::string> init = {"NiGlobalStringTable", "NiTextureEffect"};
    init.insert(init.end(), properties.begin(), properties.end());
    init.insert(init.end(), {"NiImageConverter", "NiStream", "loaders", "NiTexture::RendererData", "NiPoint3",
                             "NiMaterialLibrary", "NiMaterial"});
    // This is not the start-up list reversed: loaders and effects go first, and the properties
    // keep their order. NiRenderer and the item pool appear only here, and the material library
    // now follows NiMaterial instead of preceding it.
    std::vector<std::string> shutdown = {"loaders", "NiTextureEffect"};
    shutdown.insert(shutdown.end(), properties.begin(), properties.end());
    shutdown.insert(shutdown.end(),
                    {"NiImageConverter", "NiStream", "NiRenderer", "NiTexture::RendererData", "NiPoint3",
                     "NiMaterial", "NiMaterialLibrary", "NiGlobalStringTable", "item pool"});
    // Copies only the step names out of a table, so that a mismatch prints both lists in full.
    const auto names = [](const NiMainSDM::Step* steps, unsigned int count)
    {
        std::vector<std::string> out;
        for (unsigned int i = 0; i < count; ++i)
            out.push_back(steps[i].m_pcName);
        return out;
    };
    EXPECT_EQ(names(NiMainSDM::ms_akInitSteps, NiMainSDM::ms_uiInitStepCount), init);
    EXPECT_EQ(names(NiMainSDM::ms_akShutdownSteps, NiMainSDM::ms_uiShutdownStepCount), shutdown);
}

TEST_F(NiObjects, CountsDeleteTheObjectWithItsLastHolder)
{
    const std::uint32_t before = NiRefObject::GetTotalObjectCount();
    {
        auto* p = new TestProperty();
        ASSERT_NE(p, nullptr);
        // A new object starts with no holders. The raw pointer p is not counted, so the object
        // lives only as long as some NiPointer holds it.
        EXPECT_EQ(p->GetRefCount(), 0u);
        EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before + 1);
        NiPointer<TestProperty> a = p;
        EXPECT_EQ(p->GetRefCount(), 1u);
        {
            NiPointer<TestProperty> b = a;
            // A pointer to the base class counts on the same object, so a, b and c make three
            // holders.
            NiPointer<NiObject> c = p;
            EXPECT_EQ(p->GetRefCount(), 3u);
            EXPECT_TRUE(c == p);
        }
        EXPECT_EQ(p->GetRefCount(), 1u);
        a = a;  // the same object: nothing happens
        EXPECT_EQ(p->GetRefCount(), 1u);
    }
    // The inner scope released a, the last holder, so the object must be gone by now.
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before);
}

TEST_F(NiObjects, AssigningWhatOnlyTheOldObjectHoldsIsSafe)
{
    NiPointer<TestNode> holder = new TestNode();
    holder->children[0] = new TestNode();
    // The new node needs its reference before the old one is released. In the other order,
    // deleting the old node would drop the child's last reference and leave holder with a deleted
    // object.
    holder = holder->children[0];  // the old node held the new one's only reference
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetRefCount(), 1u);
}

// A moved pointer hands its reference over: the source is left null, and a
// moved-into pointer lets go of what it held.
TEST_F(NiObjects, MovingAPointerHandsItsReferenceOver)
{
    auto* p = new TestProperty();
    NiPointer<TestProperty> a = p;
    NiPointer<TestProperty> b = std::move(a);
    EXPECT_TRUE(a == nullptr);
    EXPECT_TRUE(b == p);
    EXPECT_EQ(p->GetRefCount(), 1u);
    NiPointer<TestProperty> c = new TestProperty();
    // Taken while both objects are alive: the one b holds and the one only c holds. The move must
    // delete exactly the second.
    const std::uint32_t before = NiRefObject::GetTotalObjectCount();
    c = std::move(b);
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before - 1) << "the object c held alone is gone";
    EXPECT_TRUE(b == nullptr);
    EXPECT_TRUE(c == p);
    // Still one after two moves, since a move transfers the reference without adding another.
    EXPECT_EQ(p->GetRefCount(), 1u);
}

TEST_F(NiObjects, KindTestsWalkTheClassChain)
{
    NiPointer<TestLeaf> leaf = new TestLeaf();
    NiObject* o = leaf;
    EXPECT_STREQ(o->GetRTTI()->GetName(), "TestLeaf");
    EXPECT_EQ(TestLeaf::ms_RTTI.GetBaseRTTI(), &TestNode::ms_RTTI);
    EXPECT_EQ(NiObject::ms_RTTI.GetBaseRTTI(), nullptr);

    struct Case
    {
        const NiRTTI* rtti;
        bool kind;
        bool exact;
    };
    // The object's own class, its base, the root of the chain, and a class outside it. Only the
    // first is an exact match, but the first three all count as its kind.
    const Case cases[] = {{&TestLeaf::ms_RTTI, true, true},
                          {&TestNode::ms_RTTI, true, false},
                          {&NiObject::ms_RTTI, true, false},
                          {&TestProperty::ms_RTTI, false, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(o->IsKindOf(c.rtti), c.kind) << c.rtti->GetName();
        EXPECT_EQ(o->IsExactKindOf(c.rtti), c.exact) << c.rtti->GetName();
        EXPECT_EQ(NiObject::DynamicCast(c.rtti, o), c.kind ? o : nullptr) << c.rtti->GetName();
    }
    // A null object casts to null even for the root class, so callers can cast first and test the
    // result afterwards.
    EXPECT_EQ(NiObject::DynamicCast(&NiObject::ms_RTTI, nullptr), nullptr);
    EXPECT_EQ(NiDynamicCast<TestNode>(o), leaf);
    EXPECT_EQ(NiDynamicCast<TestProperty>(o), nullptr);
    EXPECT_EQ(NiDynamicCast<TestNode>(static_cast<NiObject*>(nullptr)), nullptr);
    EXPECT_TRUE(NiIsExactKindOf<TestLeaf>(o));
    EXPECT_FALSE(NiIsKindOf<TestLeaf>(static_cast<NiObject*>(nullptr)));
}

TEST_F(NiObjects, EqualityComparesClassesThenMembers)
{
    NiPointer<TestProperty> a = new TestProperty();
    NiPointer<TestProperty> b = new TestProperty();
    NiPointer<TestSharedData> other = new TestSharedData();
    EXPECT_TRUE(a->IsEqual(b));
    // The class is compared before the members, so two objects without any differing data still
    // count as different.
    EXPECT_FALSE(a->IsEqual(other)) << "different classes differ even when both are empty";
    EXPECT_FALSE(a->IsEqual(nullptr));
    b->value = 3;
    EXPECT_FALSE(a->IsEqual(b));
}

TEST_F(NiObjects, ClonesShareWhatTheSourceShares)
{
    const std::uint32_t before = NiRefObject::GetTotalObjectCount();
    {
        NiPointer<TestNode> root = new TestNode();
        NiPointer<TestProperty> shared = new TestProperty();
        shared->value = 42;
        NiPointer<TestSharedData> data = new TestSharedData();
        // Both children hold the same property. A clone that copied each child on its own would
        // end up with two properties.
        for (auto& child : root->children)
        {
            child = new TestNode();
            child->property = shared;
        }
        root->data = data;
        // Held by the local pointer and by root. The clone adds a third holder below instead of
        // making a second data object.
        EXPECT_EQ(data->GetRefCount(), 2u);

        NiPointer<NiObject> copy = root->Clone();
        ASSERT_NE(copy, nullptr);
        auto* r = NiDynamicCast<TestNode>(static_cast<NiObject*>(copy));
        ASSERT_NE(r, nullptr);
        EXPECT_NE(r, root);
        ASSERT_NE(r->children[0], nullptr);
        ASSERT_NE(r->children[1], nullptr);
        EXPECT_NE(r->children[0], root->children[0]);
        // The copy has to mirror the sharing: one new property for both children, distinct from
        // the source's.
        EXPECT_EQ(r->children[0]->property, r->children[1]->property) << "one copied property, shared";
        EXPECT_NE(r->children[0]->property, shared);
        EXPECT_EQ(r->children[0]->property->value, 42);
        EXPECT_EQ(r->data, data) << "a class that does not copy is shared";
        EXPECT_EQ(data->GetRefCount(), 3u);
        // The second pass reached every copy.
        EXPECT_EQ(r->processedPartner, root);
        // Each copy is paired with its own source object, the children as well as the root.
        EXPECT_EQ(r->children[1]->processedPartner, root->children[1]);
        EXPECT_TRUE(r->IsEqual(root));
    }
    // Source and copy are both released here, so any reference kept back by the cloning itself
    // would show.
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before);
}

TEST_F(NiObjects, ObjectGroupsHoldTheirBlock)
{
    NiObjectGroup* group = new NiObjectGroup(256);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetSize(), 256u);
    EXPECT_NE(group->GetBlock(), nullptr);
    // Nothing has been handed out yet, so the free position is the start of the block.
    EXPECT_EQ(group->GetFreePosition(), group->GetBlock());
    EXPECT_EQ(group->GetUserCount(), 0u);
    group->AddUser();
    // Returns the number of users left. Reaching zero does not delete the group; the test does
    // that itself on the next line.
    EXPECT_EQ(group->RemoveUser(), 0u);
    delete group;

    // A size of zero is allowed and simply gives a group without a block.
    NiObjectGroup empty(0);
    EXPECT_EQ(empty.GetBlock(), nullptr);

    NiPointer<TestProperty> p = new TestProperty();
    // An object made with plain new belongs to no group, and so reports a block size of 0.
    EXPECT_EQ(p->GetGroup(), nullptr);
    EXPECT_EQ(p->GetBlockAllocationSize(), 0u);
    EXPECT_EQ(p->GetStreamableRTTI(), &TestProperty::ms_RTTI);
    EXPECT_FALSE(p->StreamCanSkip());
}

TEST_F(NiObjects, CloningWithoutMemoryAnswersNull)
{
    NiPointer<TestProperty> p = new TestProperty();
    // Set only after p exists, so that the failure hits the allocation inside Clone and not the
    // setup.
    allocator.failAfter = 0;
    EXPECT_EQ(p->Clone(), nullptr);
    // Switched off again before p and the fixture are taken down, so that the failure stays
    // limited to the Clone call.
    allocator.failAfter = -1;
}

} // namespace
