#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "NiSceneTestObjects.h"
#include "NiStream_Fixtures.h"
#include "NiTestSupport.h"

// Update, save, clone and release recurse down node trees and along
// controller chains: a file nesting either too deep is refused once linked,
// and the refusal itself must not recurse down what it releases.
namespace
{

constexpr unsigned int MAX_DEPTH = NiStream::MAX_NODE_DEPTH;
constexpr unsigned int MAX_CHAIN = NiStream::MAX_CONTROLLER_CHAIN;

class NiStreamNesting : public NiStartup
{
protected:
    void SetUp() override
    {
        NiStartup::SetUp();
        RegisterTestLoaders();
    }
};

// levels nested nodes "N0" (the root) to "N<levels-1>", each one unit along
// x from its parent.
NiObjectPtr NodeChain(unsigned int levels)
{
    NiNodePtr root;
    NiNode* last = nullptr;
    for (unsigned int i = 0; i < levels; ++i)
    {
        NiNode* node = new NiNode(0);
        node->SetName(("N" + std::to_string(i)).c_str());
        node->SetTranslate(NiPoint3(1, 0, 0));
        if (last)
            last->AttachChild(node);
        else
            root = node;
        last = node;
    }
    return NiObjectPtr(root);
}

// A node driven by a chain of length controllers valued 1 to length.
NiObjectPtr ControllerChain(unsigned int length)
{
    NiNodePtr root = new NiNode(0);
    root->SetName("Driven");
    NiPointer<TestController> head;
    for (unsigned int i = length; i > 0; --i)
    {
        auto* c = new TestController(static_cast<std::int32_t>(i));
        c->SetNext(head);
        head = c;
    }
    root->SetControllers(head);
    return NiObjectPtr(root);
}

// Checks a loaded graph: the chain is complete and the update passes run
// through it.
void CheckLoadedNodes(NiObject* top, unsigned int levels)
{
    auto* root = NiDynamicCast<NiNode>(top);
    ASSERT_NE(root, nullptr);
    root->Update(0.5f);
    unsigned int depth = 1;
    NiNode* node = root;
    while (NiNode* child = NiDynamicCast<NiNode>(node->GetAt(0)))
    {
        node = child;
        ++depth;
    }
    EXPECT_EQ(depth, levels);
    EXPECT_STREQ(node->GetName(), ("N" + std::to_string(levels - 1)).c_str());
    EXPECT_EQ(node->GetWorldTranslate(), NiPoint3(static_cast<float>(levels), 0, 0));
}

void CheckLoadedControllers(NiObject* top, unsigned int length)
{
    auto* root = NiDynamicCast<NiNode>(top);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetControllers(), nullptr);
    EXPECT_EQ(root->GetControllers()->ItemsInList(), length);
    root->Update(0.5f);
    const NiTimeController* last = root->GetControllers();
    while (last->GetNext())
        last = last->GetNext();
    auto* tail = NiDynamicCast<TestController>(const_cast<NiTimeController*>(last));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->m_iValue, static_cast<std::int32_t>(length));
    EXPECT_EQ(tail->m_uiUpdates, 1u);
}

struct NestingCase
{
    const char* name;
    std::function<NiObjectPtr(unsigned int)> build;
    unsigned int limit;
    std::function<void(NiObject*, unsigned int)> check;
    // The refusal of limit + 1 (the writer numbers the root 0, then depth
    // first).
    std::string refusal;
};

// Writer-saved graphs exactly at the limit load and update; one level or
// link more is refused with the corrupt-file code, naming the object.
TEST_F(NiStreamNesting, WriterSavedGraphsAtTheLimitLoadOneMoreIsRefused)
{
    const std::string depth = std::to_string(MAX_DEPTH + 1);
    const std::string chain = std::to_string(MAX_CHAIN + 1);
    const std::vector<NestingCase> cases = {
        {"node tree", NodeChain, MAX_DEPTH, CheckLoadedNodes,
         "Corrupt NIF file: object " + std::to_string(MAX_DEPTH) + " (NiNode): \"N" +
             std::to_string(MAX_DEPTH) + "\" lies " + depth + " levels deep, more than " +
             std::to_string(MAX_DEPTH) + "."},
        {"controller chain", ControllerChain, MAX_CHAIN, CheckLoadedControllers,
         "Corrupt NIF file: object 1 (TestController): a chain of " + chain +
             " controllers starts here, more than " + std::to_string(MAX_CHAIN) + "."},
    };
    for (const NestingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            const std::vector<char> bytes = SaveToBytes(c.build(c.limit));
            ASSERT_FALSE(bytes.empty());
            NiStream stream;
            ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
            ASSERT_EQ(stream.GetTopLevelObjectCount(), 1u);
            c.check(stream.GetTopLevelObjectAt(0), c.limit);
        }
        const std::vector<char> bytes = SaveToBytes(c.build(c.limit + 1));
        ASSERT_FALSE(bytes.empty());
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, bytes));
        EXPECT_EQ(stream.GetLastError(), static_cast<std::uint32_t>(NiStream::CORRUPT_FILE));
        EXPECT_EQ(std::string(stream.GetLastErrorMessage()), c.refusal);
        EXPECT_EQ(stream.GetTopLevelObjectCount(), 0u);
    }
}

// Far beyond the limit, and deep enough that recursing down the chain
// would exhaust an 8 MiB stack (controllers take little stack per link).
constexpr unsigned int HUGE_NODE_DEPTH = 30000;
constexpr unsigned int HUGE_CONTROLLER_CHAIN = 300000;

// In both files the object at the top of the chain comes after every
// object below it, so releasing the list front to back leaves it holding
// the whole chain: without the links cut first, its release would recurse
// down all of it. Both link in linear time.

// HUGE_NODE_DEPTH nested nodes: object 0 is the leaf "Leaf", object k holds
// object k - 1, the last is the top.
HandFile DeepNodeFile()
{
    HandFile f;
    f.classes = {"NiNode"};
    f.strings = {"Leaf"};
    f.objects.push_back({0, ModernNodeRecord(false, 0, {})});
    for (std::uint32_t k = 1; k < HUGE_NODE_DEPTH; ++k)
        f.objects.push_back({0, ModernNodeRecord(false, NiStream::NULL_LINKID, {k - 1})});
    f.topLevel = {HUGE_NODE_DEPTH - 1};
    return f;
}

// A node (object 0) driven by a chain of HUGE_CONTROLLER_CHAIN controllers: the head
// is the last object and links to object 1, object k to object k + 1.
HandFile LongControllerFile()
{
    HandFile f;
    f.classes = {"NiNode", "TestController"};
    f.strings = {"Driven"};
    constexpr std::uint32_t n = HUGE_CONTROLLER_CHAIN;
    f.objects.push_back({0, ModernNodeRecord(false, 0, {}, {}, 0x000E, n)});
    for (std::uint32_t k = 1; k <= n; ++k)
    {
        const std::uint32_t next = k == n ? 1 : k + 1 < n ? k + 1 : NiStream::NULL_LINKID;
        NifBytes r(false);
        r.U32(next).U32(k);
        f.objects.push_back({1, r});
    }
    f.topLevel = {0};
    return f;
}

// Data nesting far beyond the limit is refused, and released without
// exhausting the stack even in the worst order for release.
TEST_F(NiStreamNesting, HugeNestingIsRefusedWithoutRecursing)
{
    struct
    {
        const char* name;
        HandFile file;
        std::string message;
    } cases[] = {
        {"nodes leaf first", DeepNodeFile(),
         "Corrupt NIF file: object 0 (NiNode): \"Leaf\" lies " + std::to_string(HUGE_NODE_DEPTH) +
             " levels deep, more than " + std::to_string(MAX_DEPTH) + "."},
        // The first object found over the limit is named: the chain from
        // object 1 leaves out the head.
        {"controllers head last", LongControllerFile(),
         "Corrupt NIF file: object 1 (TestController): a chain of " +
             std::to_string(HUGE_CONTROLLER_CHAIN - 1) + " controllers starts here, more than " +
             std::to_string(MAX_CHAIN) + "."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, c.file.Build()));
        EXPECT_EQ(stream.GetLastError(), static_cast<std::uint32_t>(NiStream::CORRUPT_FILE));
        EXPECT_EQ(std::string(stream.GetLastErrorMessage()), c.message);
        EXPECT_EQ(stream.GetTopLevelObjectCount(), 0u);
    }
}

} // namespace
