/*
 * Installs kNDLAllocator as the scene graph library's allocator and checks which engine heap its
 * blocks land in. The fixture makes two heaps and hands the first to the allocator as its default;
 * requests then arrive through _NiMalloc, through new with an owner, or from inside the library,
 * and whatHeap tells where each block went. Blocks follow the heap that holds their owner and fall
 * back to the scene heap otherwise. TearDown expects both heaps to be empty, so each test using
 * the fixture also checks that everything was given back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLAllocator.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "scenegraph/main/NiMain_FixedString.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Object.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TArray.h"
#include "scenegraph/main/NiMain_TList.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_MemStream.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

namespace
{

class Probe : public NiObject
{
    NiDeclareRTTI
};

} // namespace

// Stands outside the unnamed namespace, where Probe is still visible because its members may be
// defined in the enclosing namespace.
NiImplementRTTI(Probe, NiObject);

namespace
{

struct NDLAllocatorFixture : ::testing::Test
{
    void SetUp() override
    {
        scene = ms.createHeap("SceneHeap", nullptr, true);
        other = ms.createHeap("OtherHeap", nullptr, true);
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(other, nullptr);
        // Each step needs the one before: the heap feeds the allocator, the options carry the
        // allocator, and Init hands it to the library before any scene object is made.
        allocator = new kNDLAllocator(*scene);
        options = new NiInitOptions(allocator);
        NiStaticDataManager::Init(options);
    }
    void TearDown() override
    {
        // The library shuts down first, so that what it still holds goes back through the
        // allocator while that exists. Only then are the byte counts meaningful, and the heaps go
        // last.
        NiStaticDataManager::Shutdown();
        delete options;
        delete allocator;
        EXPECT_EQ(scene->getAllocationBytes(), 0) << "the scene graph gave back all it took";
        EXPECT_EQ(other->getAllocationBytes(), 0);
        ms.destroyHeap(other);
        ms.destroyHeap(scene);
    }

    kMemorySystem& ms = kMemorySystem::get();
    kABCHeap* scene = nullptr;
    kABCHeap* other = nullptr;
    kNDLAllocator* allocator = nullptr;
    NiInitOptions* options = nullptr;
};

TEST_F(NDLAllocatorFixture, BlocksFollowTheirOwnersHeap)
{
    void* ownerBlock = ms.malloc(64, 16, other);
    ASSERT_NE(ownerBlock, nullptr);
    // No object is ever built in this block. It stands in as an owner by its address alone, which
    // is what the allocator looks up.
    const auto* owner = static_cast<const NiMemObject*>(ownerBlock);
    int onStack = 0;
    struct Case
    {
        const NiMemObject* owner;
        kABCHeap* heap;
    };
    const Case cases[] = {
        {nullptr, scene},
        {owner, other},
        {reinterpret_cast<const NiMemObject*>(&onStack), scene},  // no engine heap holds it
    };
    for (const Case& c : cases)
    {
        void* p = _NiMalloc(100, 32, c.owner);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ms.whatHeap(p), c.heap) << c.heap->getName();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u);
        _NiFree(p);
    }
    ms.free(ownerBlock);
}

TEST_F(NDLAllocatorFixture, SceneObjectsAndTheirContainersLiveWithTheirOwner)
{
    void* ownerBlock = ms.malloc(64, 16, other);
    const auto* owner = static_cast<const NiMemObject*>(ownerBlock);
    {
        // The inner scope ends before ownerBlock is freed, so the smart pointer and the string let
        // go of their memory first.
        NiPointer<Probe> probe = new (owner) Probe();
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(ms.whatHeap(probe), other);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(static_cast<Probe*>(probe)) % 32, 0u);

        // A list made for the owner lives on the owner's heap; its items come
        // from the shared item pool, wherever that pool's blocks were made.
        auto* list = new (owner) NiTPointerList<Probe*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(ms.whatHeap(list), other);
        ASSERT_NE(list->AddTail(probe), nullptr);
        EXPECT_NE(ms.findHeap(list->GetHeadPos()), nullptr);
        delete list;

        auto* array = new (owner) NiTObjectArray<NiPointer<Probe>>(4, 4);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->Append(probe), 0u);
        EXPECT_EQ(ms.whatHeap(array->GetBase()), other);
        // Counts the slots the block has room for, 4 as constructed, not the single item appended.
        EXPECT_EQ(allocator->GetArrayCount(array->GetBase(), sizeof(NiPointer<Probe>)), 4u);
        // One reference is held by the local pointer and one by the array; deleting the array must
        // drop its own.
        EXPECT_EQ(probe->GetRefCount(), 2u);
        delete array;
        EXPECT_EQ(probe->GetRefCount(), 1u);

        NiFixedString name("SceneRoot");
        EXPECT_EQ(ms.whatHeap(static_cast<const char*>(name)), scene) << "the string table has no owner";
    }
    ms.free(ownerBlock);
}

TEST_F(NDLAllocatorFixture, PhysicalMemoryComesFromTheMemorySystem)
{
    void* p = _NiPhysicalAlloc(4096, 0, 32, 0, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u);
    _NiPhysicalFree(p);
    // Null must be accepted by both ways of freeing.
    _NiPhysicalFree(nullptr);
    allocator->Deallocate(nullptr);
}

// A scene load on a thread of its own allocates from the engine's heaps
// while the thread that started it goes on allocating from the same heap:
// the loader's span is one of shared use, and the heap comes out whole (its
// count of bytes back at 0 when everything is given back, checked at
// TearDown).
TEST_F(NDLAllocatorFixture, ABackgroundLoadAllocatesBesideTheStartingThread)
{
    std::vector<char> bytes;
    {
        NiNodePtr root = new NiNode();
        root->SetName("Root");
        for (int i = 0; i < 300; ++i)
        {
            NiNode* child = new NiNode();
            child->SetName(("Child" + std::to_string(i)).c_str());
            root->AttachChild(child);
        }
        NiStream writer;
        writer.InsertObject(root);
        char* buffer = nullptr;
        int size = 0;
        ASSERT_TRUE(writer.Save(buffer, size));
        // The saved buffer belongs to the caller. Its bytes are copied into a vector so it can be
        // freed at once and the same data loaded eight times.
        bytes.assign(buffer, buffer + size);
        _NiFree(buffer);
    }
    EXPECT_FALSE(kMemorySystem::isInSharedUse());
    for (int load = 0; load < 8; ++load)
    {
        // Declared before the stream that reads from it, and so destroyed after it.
        NiMemStream input(bytes.data(), static_cast<unsigned int>(bytes.size()));
        NiStream stream;
        ASSERT_TRUE(stream.BackgroundLoadBegin(&input));
        EXPECT_TRUE(kMemorySystem::isInSharedUse());
        // Blocks of every kind the heap serves, small to large, until the
        // load has ended (and a last round after it).
        bool done = false;
        while (!done)
        {
            done = stream.IsBackgroundLoadDone();
            void* blocks[24];
            for (int i = 0; i < 24; ++i)
                blocks[i] = ms.malloc(static_cast<std::size_t>(16) << (i % 12), 16, scene);
            for (void* block : blocks)
                ms.free(block);
        }
        // Finishing ends the span of shared use, and the loaded objects are looked at only
        // afterwards.
        ASSERT_TRUE(stream.BackgroundLoadFinish()) << load;
        EXPECT_FALSE(kMemorySystem::isInSharedUse());
        ASSERT_EQ(stream.GetTopLevelObjectCount(), 1u);
        auto* root = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetChildCount(), 300u);
        // The loader names no owner for the root, so it falls to the default heap.
        EXPECT_EQ(ms.whatHeap(root), scene);
    }
}
} // namespace
