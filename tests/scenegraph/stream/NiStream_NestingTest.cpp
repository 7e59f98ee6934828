#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "NiSceneTestObjects.h"
#include "NiStream_Fixtures.h"
#include "NiTestSupport.h"
#include "scenegraph/system/NiSystem_MemStream.h"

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

// Files of the graphs of NodeChain(levels) and ControllerChain(length) (no
// transforms), their objects numbered as the writer numbers them (the root
// 0, then depth first): made by hand, as the writer refuses the graphs past
// the limits.
HandFile NodeChainFile(unsigned int levels)
{
    HandFile f;
    f.classes = {"NiNode"};
    for (std::uint32_t k = 0; k < levels; ++k)
    {
        f.strings.push_back("N" + std::to_string(k));
        std::vector<std::uint32_t> children;
        if (k + 1 < levels)
            children.push_back(k + 1);
        f.objects.push_back({0, ModernNodeRecord(false, k, children)});
    }
    f.topLevel = {0};
    return f;
}

HandFile ControllerChainFile(unsigned int length)
{
    HandFile f;
    f.classes = {"NiNode", "TestController"};
    f.strings = {"Driven"};
    f.objects.push_back({0, ModernNodeRecord(false, 0, {}, {}, 0x000E, 1)});
    for (std::uint32_t k = 1; k <= length; ++k)
    {
        NifBytes r(false);
        r.U32(k < length ? k + 1 : NiStream::NULL_LINKID).U32(k);
        f.objects.push_back({1, r});
    }
    f.topLevel = {0};
    return f;
}

struct NestingCase
{
    const char* name;
    std::function<NiObjectPtr(unsigned int)> build;
    std::function<HandFile(unsigned int)> file;
    unsigned int limit;
    std::function<void(NiObject*, unsigned int)> check;
    // The refusals of limit + 1: the writer's, and the loader's of the
    // file made by hand.
    std::string saveRefusal;
    std::string loadRefusal;
};

// Writer-saved graphs exactly at the limit load and update; one level or
// link more is refused by the writer before anything is written, and its
// file, made by hand, by the loader with the corrupt-file code, naming the
// object.
TEST_F(NiStreamNesting, GraphsAtTheLimitSaveAndLoadOneMoreIsRefusedByBoth)
{
    const std::string depth = std::to_string(MAX_DEPTH + 1);
    const std::string chain = std::to_string(MAX_CHAIN + 1);
    const std::vector<NestingCase> cases = {
        {"node tree", NodeChain, NodeChainFile, MAX_DEPTH, CheckLoadedNodes,
         "Cannot save: \"N" + std::to_string(MAX_DEPTH) + "\" lies " + depth +
             " levels deep, more than the " + std::to_string(MAX_DEPTH) + " a file can hold.",
         "Corrupt NIF file: object " + std::to_string(MAX_DEPTH) + " (NiNode): \"N" +
             std::to_string(MAX_DEPTH) + "\" lies " + depth + " levels deep, more than " +
             std::to_string(MAX_DEPTH) + "."},
        {"controller chain", ControllerChain, ControllerChainFile, MAX_CHAIN, CheckLoadedControllers,
         "Cannot save: a chain of " + chain + " controllers, more than the " + std::to_string(MAX_CHAIN) +
             " a file can hold.",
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
        {
            NiStream stream;
            stream.InsertObject(c.build(c.limit + 1));
            NiMemStream out;
            EXPECT_FALSE(stream.Save(&out));
            EXPECT_EQ(out.GetSize(), 0u) << "nothing written";
            EXPECT_EQ(stream.GetLastError(), static_cast<std::uint32_t>(NiStream::BEYOND_LIMITS));
            EXPECT_EQ(std::string(stream.GetLastErrorMessage()), c.saveRefusal);
        }
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, c.file(c.limit + 1).Build()));
        EXPECT_EQ(stream.GetLastError(), static_cast<std::uint32_t>(NiStream::CORRUPT_FILE));
        EXPECT_EQ(std::string(stream.GetLastErrorMessage()), c.loadRefusal);
        EXPECT_EQ(stream.GetTopLevelObjectCount(), 0u);
    }
}

// The writer measures nesting as the file will hold it: the levels above a
// saved subtree and the controllers that are not saved are not in it.
TEST_F(NiStreamNesting, OnlyWhatIsSavedCountsTowardsTheLimits)
{
    {
        SCOPED_TRACE("a subtree of a deeper tree");
        NiObjectPtr whole = NodeChain(MAX_DEPTH + 3);
        NiNode* top = NiDynamicCast<NiNode>(static_cast<NiObject*>(whole));
        for (int i = 0; i < 3; ++i)
            top = NiDynamicCast<NiNode>(top->GetAt(0));
        ASSERT_STREQ(top->GetName(), "N3");
        const std::vector<char> bytes = SaveToBytes(top);
        ASSERT_FALSE(bytes.empty());
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
        unsigned int depth = 1;
        for (NiNode* node = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
             (node = NiDynamicCast<NiNode>(node->GetAt(0))) != nullptr;)
            ++depth;
        EXPECT_EQ(depth, MAX_DEPTH);
    }
    {
        SCOPED_TRACE("a chain with a controller that is not saved");
        NiObjectPtr driven = ControllerChain(MAX_CHAIN + 1);
        auto* root = NiDynamicCast<NiNode>(static_cast<NiObject*>(driven));
        auto* second = static_cast<TestController*>(root->GetControllers()->GetNext());
        second->m_bStreamable = false;
        const std::vector<char> bytes = SaveToBytes(root);
        ASSERT_FALSE(bytes.empty());
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
        auto* loaded = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->GetControllers(), nullptr);
        EXPECT_EQ(loaded->GetControllers()->ItemsInList(), MAX_CHAIN);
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
