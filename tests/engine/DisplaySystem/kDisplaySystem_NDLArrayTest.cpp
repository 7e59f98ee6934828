// Arrays the renderer hands to the scene-graph engine, and the debug store.
#include <gtest/gtest.h>

#include "scenegraph/main/NiMain_Color.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLDebug.h"
#include "scenegraph/main/NiMain_Point2.h"
#include "scenegraph/main/NiMain_Point3.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

using ArrayTest = dstest::RendererFixture;

// Three arrays are made, two with an owner pointer and one with null. The heap each array is later
// found in shows the rule: an owner's array goes to the heap that holds the owner, and a null
// owner means the default heap.
TEST_F(ArrayTest, ArraysAreCountedAndLandInTheOwnersHeap)
{
    kABCHeap* named = kMemorySystem::get().createHeap("NDLArrayTest", nullptr, true);
    ASSERT_NE(named, nullptr);
    // Any block of the heap stands for an owner that lives there.
    void* ownerBlock = kMemorySystem::get().malloc(64, 16, named);
    // No NiMemObject is ever constructed here. The pointer is only an address inside the named
    // heap, so nothing in this test may use it as a real object.
    const auto* owner = static_cast<const NiMemObject*>(ownerBlock);
    NiAllocator* allocator = NiMemManager::GetAllocator();
    ASSERT_NE(allocator, nullptr);

    NiPoint3* points = newNDLArray<NiPoint3>(10, 16, owner, __FILE__, __LINE__);
    NiPoint2* uvs = newNDLArray<NiPoint2>(3, 16, nullptr, __FILE__, __LINE__);
    NiColorA* colours = newNDLArray<NiColorA>(5, 16, owner, __FILE__, __LINE__);
    ASSERT_TRUE(points && uvs && colours);
    // The count is read back from the allocator, which is given the element size again, so the
    // size passed must be that of the type the array was made with.
    EXPECT_EQ(allocator->GetArrayCount(points, sizeof(NiPoint3)), 10u);
    EXPECT_EQ(allocator->GetArrayCount(uvs, sizeof(NiPoint2)), 3u);
    EXPECT_EQ(allocator->GetArrayCount(colours, sizeof(NiColorA)), 5u);
    EXPECT_EQ(kMemorySystem::get().findHeap(points), named);
    EXPECT_EQ(kMemorySystem::get().findHeap(colours), named);
    EXPECT_EQ(kMemorySystem::get().findHeap(uvs), kMemorySystem::get().getDefaultHeap());
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(colours[i].r, 0.0f);
        EXPECT_EQ(colours[i].a, 0.0f) << "colours start transparent";
    }
    // The points, the colours and the owner block all live in the named heap, so they are given
    // back before that heap is destroyed.
    deleteNDLArray(points);
    deleteNDLArray(uvs);
    deleteNDLArray(colours);
    kMemorySystem::get().free(ownerBlock);
    kMemorySystem::get().destroyHeap(named);
}

TEST_F(ArrayTest, DebugStoreHoldsOneDirectionalLightAndWhatTheDebugOperationsQueue)
{
    // The reference is taken once and read before and after the debug calls, so the count of 0
    // here and of 2 at the end belong to the same store.
    const kNDLDebug& debug = r().getDebug();
    EXPECT_EQ(debug.getPrimitiveCount(), 0);
    ASSERT_NE(debug.getEffectState(), nullptr);
    EXPECT_EQ(debug.getEffectState()->GetEffectCount(), 1u);
    const NiDynamicEffectState::ListItem* pos = debug.getEffectState()->GetLightHeadPos();
    ASSERT_NE(pos, nullptr);
    NiDynamicEffect* light = NiDynamicEffectState::GetNext(pos);
    EXPECT_TRUE((NiIsExactKindOf<NiDirectionalLight>(light)));
    // The debug operations queue what they are given for the debug view;
    // the rectangle is not drawn.
    r().debugLine(kVectorF3(0, 0, 0), kVectorF3(1, 1, 1), kColour::WHITE);
    r().debugText(kString("x"), 1, 2, kColour::WHITE);
    r().debugRectangle(kVectorF3(0, 0, 0), kVectorF3(1, 1, 1), kQuatF4(0, 0, 0, 1), kColour::WHITE);
    // The line and the text add one each and the rectangle adds none, so the count goes from 0 to
    // 2.
    EXPECT_EQ(debug.getPrimitiveCount(), 2);
}

} // namespace
