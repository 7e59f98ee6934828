#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NiSceneTestObjects.h"
#include "NiStream_Fixtures.h"
#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_ExtraData.h"
#include "scenegraph/system/NiSystem_File.h"
#include "scenegraph/system/NiSystem_MemStream.h"

namespace
{

class NiStreamSave : public NiStartup
{
protected:
    void SetUp() override
    {
        NiStartup::SetUp();
        RegisterTestLoaders();
        NiStream::RegisterLoader("NiBinaryExtraData", &NiBinaryExtraData::CreateObject);
    }
};

// Reads a saved file's tables back (the body is big-endian).
struct SavedLayout
{
    explicit SavedLayout(const std::vector<char>& bytes) : b(bytes)
    {
        while (b[pos] != '\n')
            line += b[pos++];
        ++pos;
        version = Le32();
        endian = static_cast<std::uint8_t>(b[pos++]);
        user = Le32();
        count = Le32();
        const std::uint16_t classCount = Be16();
        for (unsigned int c = 0; c < classCount; ++c)
            classes.push_back(BeString());
        for (unsigned int i = 0; i < count; ++i)
            classOf.push_back(Be16());
        for (unsigned int i = 0; i < count; ++i)
            sizes.push_back(Be32());
        const std::uint32_t strCount = Be32();
        longest = Be32();
        for (unsigned int s = 0; s < strCount; ++s)
            strings.push_back(BeString());
        const std::uint32_t groups = Be32();
        pos += 4 * groups;
        recordsAt = pos;
    }
    std::uint32_t Le32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[pos++])) << (8 * i);
        return v;
    }
    std::uint32_t Be32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<std::uint8_t>(b[pos++]);
        return v;
    }
    std::uint16_t Be16()
    {
        const std::uint16_t v = static_cast<std::uint16_t>((static_cast<std::uint8_t>(b[pos]) << 8) |
                                                           static_cast<std::uint8_t>(b[pos + 1]));
        pos += 2;
        return v;
    }
    std::string BeString()
    {
        const std::uint32_t n = Be32();
        std::string s(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + n));
        pos += n;
        return s;
    }

    const std::vector<char>& b;
    std::size_t pos = 0;
    std::string line;
    std::uint32_t version, user, count, longest;
    std::uint8_t endian;
    std::vector<std::string> classes, strings;
    std::vector<std::uint16_t> classOf;
    std::vector<std::uint32_t> sizes;
    std::size_t recordsAt;
};

TEST_F(NiStreamSave, SaveThenLoadGivesAnEqualGraph)
{
    NiNodePtr original = BuildGraph();
    const std::vector<char> bytes = SaveToBytes(original);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
    auto* loaded = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(original->IsEqual(loaded));
    EXPECT_TRUE(loaded->IsEqual(original));

    // The shared property was written once and links back to one object.
    auto* child = NiDynamicCast<NiNode>(loaded->GetAt(2));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetProperty(NiProperty::MATERIAL), loaded->GetProperty(NiProperty::MATERIAL));
    EXPECT_EQ(loaded->GetAt(1), nullptr);
    EXPECT_EQ(loaded->GetArrayCount(), 3u);
    // Properties keep their order (front to back: fog, alpha, material).
    NiTListIterator pos = loaded->GetPropertyList().GetHeadPos();
    EXPECT_EQ(loaded->GetPropertyList().GetNext(pos)->Type(), NiProperty::FOG);
    EXPECT_EQ(loaded->GetPropertyList().GetNext(pos)->Type(), NiProperty::ALPHA);
    EXPECT_EQ(loaded->GetPropertyList().GetNext(pos)->Type(), NiProperty::MATERIAL);
    ASSERT_NE(loaded->GetControllers(), nullptr);
    EXPECT_EQ(loaded->GetControllers()->ItemsInList(), 2u);

    // A change is seen.
    static_cast<TestValueProperty*>(child->GetProperty(NiProperty::MATERIAL))->m_iValue = 43;
    EXPECT_FALSE(original->IsEqual(loaded));
}

TEST_F(NiStreamSave, TheWrittenLayout)
{
    NiNodePtr original = BuildGraph();
    const std::vector<char> bytes = SaveToBytes(original);
    SavedLayout file(bytes);
    EXPECT_EQ(file.line, "SceneGraph File Format, Version 20.2.1.7");
    EXPECT_EQ(file.version, 0x14020107u);
    EXPECT_EQ(file.endian, 0u) << "the body is big-endian";
    EXPECT_EQ(file.user, 0u);
    // Depth first from the root: itself, its extra data, its controllers,
    // its properties, then its children; the shared property once.
    EXPECT_EQ(file.count, 10u);
    // Extra data are kept in name-handle order, so the first two classes
    // after the root's may come either way round.
    std::vector<std::string> classes = file.classes;
    ASSERT_EQ(classes.size(), 6u) << "each class once";
    if (classes[1] == "NiBinaryExtraData")
        std::swap(classes[1], classes[2]);
    const std::vector<std::string> expected = {"NiNode", "NiExtraData", "NiBinaryExtraData", "TestController",
                                               "TestValueProperty", "TestAVLeaf"};
    EXPECT_EQ(classes, expected) << "in order of first appearance";
    EXPECT_EQ(file.classOf[0], 0u);
    // "Twin" is carried by two objects and written once; no null name.
    EXPECT_EQ(std::count(file.strings.begin(), file.strings.end(), "Twin"), 1);
    EXPECT_EQ(file.longest, std::strlen("NiBinaryED001")) << "the binary extra data's default name";
    // The size table covers the records exactly; the top-level list follows.
    std::size_t end = file.recordsAt;
    for (std::uint32_t size : file.sizes)
        end += size;
    file.pos = end;
    EXPECT_EQ(file.Be32(), 1u);
    EXPECT_EQ(file.Be32(), 0u) << "the root is object 0";
    EXPECT_EQ(file.pos, bytes.size());
}

// A large graph saved into the growable buffer (sized ahead from what was
// registered, grown past that) gives the same bytes as into a caller's
// buffer that never grows, and its tables cover every object.
TEST_F(NiStreamSave, ALargeGraphSavesTheSameBytesHoweverTheBufferGrows)
{
    constexpr unsigned int COUNT = 5000;
    std::vector<NiNode*> nodes;
    NiNodePtr root = new NiNode(0);
    root->SetName("Root");
    nodes.push_back(root);
    for (unsigned int i = 1; i < COUNT; ++i)
    {
        auto* node = new NiNode(0);
        // Long names for some, shared ones for others: records of unequal sizes.
        node->SetName((i % 3 ? "Node " + std::to_string(i % 700) : std::string(200, 'a' + i % 26)).c_str());
        node->SetTranslate(NiPoint3(static_cast<float>(i % 7), static_cast<float>(i % 5), 1.0f));
        nodes[(i - 1) / 8]->AttachChild(node);
        nodes.push_back(node);
    }
    const std::vector<char> grown = SaveToBytes(root);
    ASSERT_FALSE(grown.empty());
    // Exactly as large: a save that wanted more would be cut short and fail.
    std::vector<char> fixed(grown.size(), '\0');
    NiMemStream target(fixed.data(), static_cast<unsigned int>(fixed.size()), true);
    NiStream stream;
    stream.InsertObject(root);
    ASSERT_TRUE(stream.Save(&target));
    EXPECT_TRUE(fixed == grown);

    SavedLayout file(grown);
    EXPECT_EQ(file.count, COUNT);
    EXPECT_EQ(file.strings.size(), 1u + 700u + 26u);
    std::size_t end = file.recordsAt;
    for (std::uint32_t size : file.sizes)
        end += size;
    file.pos = end;
    EXPECT_EQ(file.Be32(), 1u);
    EXPECT_EQ(file.Be32(), 0u);
    EXPECT_EQ(file.pos, grown.size());
}

TEST_F(NiStreamSave, NullAndUnregisteredReferencesAreNullLinks)
{
    NiNodePtr root = new NiNode(0);
    root->SetAt(1, new NiNode(0));
    NiStream stream;
    stream.InsertObject(root);
    EXPECT_EQ(stream.GetLinkIDFromObject(nullptr), NiStream::NULL_LINKID);
    EXPECT_EQ(stream.GetLinkIDFromObject(root), NiStream::NULL_LINKID) << "not registered yet";
    EXPECT_TRUE(root->RegisterStreamables(stream));
    EXPECT_FALSE(root->RegisterStreamables(stream)) << "met before";
    EXPECT_EQ(stream.GetLinkIDFromObject(root), 0u);
    EXPECT_EQ(stream.GetLinkIDFromObject(root->GetAt(1)), 1u);
}

TEST_F(NiStreamSave, UnsavedControllersAreSkippedInTheChain)
{
    NiNodePtr root = new NiNode(0);
    auto* first = new TestController(1);
    first->m_bStreamable = false;
    auto* second = new TestController(2);
    first->SetNext(second);
    root->SetControllers(first);
    const std::vector<char> bytes = SaveToBytes(root);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
    auto* loaded = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
    ASSERT_NE(loaded->GetControllers(), nullptr);
    EXPECT_EQ(loaded->GetControllers()->ItemsInList(), 1u);
    EXPECT_EQ(static_cast<TestController*>(loaded->GetControllers())->m_iValue, 2);
}

// Counts the files opened for writing, and opens none.
struct FilesOpened
{
    static NiFile* Create(const char*, NiFile::OpenMode mode, unsigned int)
    {
        if (mode == NiFile::WRITE_ONLY)
            ++s_writes;
        return nullptr;
    }
    static inline int s_writes = 0;
};

TEST_F(NiStreamSave, AGraphPastTheLoadersStringLimitIsRefusedBeforeAnythingIsWritten)
{
    // 1 + 255 + 255 x 256 nodes, each with a name of its own: one string
    // more than a file can hold.
    NiNodePtr root = new NiNode(0);
    root->SetName("Root");
    std::uint32_t named = 1;
    for (int i = 0; i < 255; ++i)
    {
        auto* child = new NiNode(0);
        child->SetName(("Child " + std::to_string(i)).c_str());
        root->AttachChild(child);
        ++named;
        for (int j = 0; j < 256; ++j)
        {
            auto* leaf = new NiNode(0);
            leaf->SetName(("Leaf " + std::to_string(i) + " " + std::to_string(j)).c_str());
            child->AttachChild(leaf);
            ++named;
        }
    }
    ASSERT_EQ(named, NiStream::MAX_STRINGS + 1);
    NiStream stream;
    stream.InsertObject(root);
    NiMemStream out;
    EXPECT_FALSE(stream.Save(&out));
    EXPECT_EQ(out.GetSize(), 0u) << "nothing written";
    EXPECT_EQ(stream.GetLastError(), NiStream::BEYOND_LIMITS);
    EXPECT_NE(std::strstr(stream.GetLastErrorMessage(), "65536 strings"), nullptr)
        << stream.GetLastErrorMessage();
    char* buffer = nullptr;
    int size = 0;
    EXPECT_FALSE(stream.Save(buffer, size));
    EXPECT_EQ(buffer, nullptr);
    // Saved by name, the file is never opened, so one already there stays.
    FilesOpened::s_writes = 0;
    const NiFile::FileCreateFunc create = NiFile::ms_pfnFileCreateFunc;
    NiFile::ms_pfnFileCreateFunc = &FilesOpened::Create;
    const bool saved = stream.Save("Big.nif");
    NiFile::ms_pfnFileCreateFunc = create;
    EXPECT_FALSE(saved);
    EXPECT_EQ(FilesOpened::s_writes, 0);
    EXPECT_EQ(stream.GetLastError(), NiStream::BEYOND_LIMITS);

    // One name fewer and the graph saves into a file its loader reads.
    root->GetAt(0)->SetName("Root");
    const std::vector<char> bytes = SaveToBytes(root);
    ASSERT_FALSE(bytes.empty());
    NiStream loaded;
    ASSERT_TRUE(LoadBytes(loaded, bytes)) << loaded.GetLastErrorMessage();
    auto* top = NiDynamicCast<NiNode>(loaded.GetTopLevelObjectAt(0));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetChildCount(), 255u);
}

TEST_F(NiStreamSave, AControllerChainCannotLoop)
{
    auto* a = new TestController(1);
    NiTimeControllerPtr hold = a;
    auto* b = new TestController(2);
    EXPECT_TRUE(a->SetNext(b));
    EXPECT_FALSE(b->SetNext(a));
    EXPECT_FALSE(a->SetNext(a));
    EXPECT_EQ(a->ItemsInList(), 2u);
}

// A leaf that, while a stream saves it, saves the graph it lies in through
// a second stream: once as it registers, once as it writes its record. It
// is written as a plain leaf (its class record is the leaf's).
class NestedSaveLeaf : public TestAVLeaf
{
public:
    bool RegisterStreamables(NiStream& stream) override
    {
        if (!TestAVLeaf::RegisterStreamables(stream))
            return false;
        SaveInner();
        return true;
    }
    void SaveBinary(NiStream& stream) override
    {
        TestAVLeaf::SaveBinary(stream);
        SaveInner();
    }

    NiObject* m_pkRoot = nullptr;
    std::vector<std::vector<char>> m_kInner;

private:
    void SaveInner()
    {
        if (!m_pkRoot || m_bInside)
            return;
        m_bInside = true;
        m_kInner.push_back(SaveToBytes(m_pkRoot));
        m_bInside = false;
    }
    bool m_bInside = false;
};

// Link IDs live in the objects while one save runs; a save that starts
// inside it, over the same objects, numbers them apart, and neither file
// changes. Afterwards, and after a stream that registered without saving
// is gone, the objects are free for the next save.
TEST_F(NiStreamSave, ASaveInsideAnotherAndTheNextSaveWriteTheSameBytes)
{
    NiNodePtr root = BuildGraph();
    NiPointer<NestedSaveLeaf> leaf = new NestedSaveLeaf();
    leaf->SetName("Twin");
    root->SetAt(0, leaf);
    const std::vector<char> alone = SaveToBytes(root);
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(SavedLayout(alone).count, 10u);

    leaf->m_pkRoot = root;
    const std::vector<char> outer = SaveToBytes(root);
    leaf->m_pkRoot = nullptr;
    ASSERT_EQ(leaf->m_kInner.size(), 2u);
    EXPECT_TRUE(outer == alone);
    EXPECT_TRUE(leaf->m_kInner[0] == alone) << "saved while the outer save registered";
    EXPECT_TRUE(leaf->m_kInner[1] == alone) << "saved while the outer save wrote records";
    EXPECT_TRUE(SaveToBytes(root) == alone) << "the next save";

    {
        NiStream registeredOnly;
        EXPECT_TRUE(root->RegisterStreamables(registeredOnly));
        EXPECT_EQ(registeredOnly.GetLinkIDFromObject(leaf), 8u);
    }
    EXPECT_TRUE(SaveToBytes(root) == alone) << "after a stream that only registered";
}

} // namespace
