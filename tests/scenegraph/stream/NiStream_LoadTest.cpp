/*
 * Builds NIF files in memory, loads them through NiStream and checks the result, the error code,
 * the message and the objects that come out. Most tests start from a valid fixture file, change
 * one thing and pass the bytes to LoadBytes, so a failure points at that change. The cases run
 * from header checks through links, names and old layouts to range limits, truncation and the
 * loader registry. The registry, the endian hint and the object count are shared by the whole
 * process, so a test that alters one of the first two puts it back, and leak checks compare
 * against a count taken beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NiSceneTestObjects.h"
#include "NiSceneTestObjects.inl"
#include "NiStream_Fixtures.h"
#include "NiTestSupport.h"
#include "NiTestVersion.h"
#include "scenegraph/main/NiMain_ExtraData.h"

namespace
{

// Registers the loaders again before each test, after the base class has set up. NiBinaryExtraData
// is left out, which the registry test at the end relies on.
class NiStreamLoad : public NiStartup
{
protected:
    void SetUp() override
    {
        NiStartup::SetUp();
        RegisterTestLoaders();
    }
};

// Opens the protected endian hint for the one test that needs it set.
class EndianHint : public NiBinaryStream
{
public:
    // The hint is static and so applies to every stream in the process; whoever sets it must clear
    // it again.
    static void Set(bool on) { ms_bEndianMatchHint = on; }
};

// A file with no objects in the layout of its version.
std::vector<char> EmptyFile(std::uint32_t version, std::uint32_t userVersion = 0, bool big = false,
                            const std::string& line = "SceneGraph File Format, Version x")
{
    HandFile f;
    f.version = version;
    f.userVersion = userVersion;
    f.bigEndian = big;
    f.headerLine = line;
    if (version < V(5, 0, 0, 1))
    {
        NifBytes out(false);
        out.Text(line + "\n").LeU32(version).LeU32(0).U32(0);
        return out.Chars();
    }
    return f.Build();
}

// One row of the header table: the bytes to load and the outcome expected from them.
struct HeaderCase
{
    const char* name;
    std::vector<char> bytes;
    bool loads;
    std::uint32_t code;
    // Null means the exact text is not fixed; the message must then mention an offset.
    const char* message;
};

// Each part takes one byte, highest first: 20, 2, 1, 7 become 0x14, 0x02, 0x01, 0x07. Versions can
// therefore be compared as plain numbers, which the version gates depend on.
TEST(NiStreamVersions, PackAsOneNumber)
{
    EXPECT_EQ(NiStream::GetVersion(20, 2, 1, 7), 0x14020107u);
    EXPECT_EQ(NiStream::ms_uiNifMinVersion, NiStream::GetVersion(4, 2, 1, 0));
    EXPECT_EQ(NiStream::GetKestruneVersion(), NiStream::ms_uiNifMaxVersion);
}

// The header's refusals in their order of checking, and the version gates
// of its optional fields.
TEST_F(NiStreamLoad, HeaderChecksRunInOrder)
{
    // The version number is a good one, so the refusal must come from the first line, which lacks
    // the words "File Format".
    std::vector<char> notNif = NifBytes().Text("Hello world\n").LeU32(V(20, 2, 1, 7)).Chars();
    std::vector<char> tooOldAndBadUser = NifBytes().Text("File Format\n").LeU32(0x040200FF).LeU32(7).Chars();
    // One byte stands where the four-byte version should be, so reading runs out in the middle of
    // the number.
    std::vector<char> truncated = NifBytes().Text("File Format\n").U8(7).Chars();
    const std::vector<HeaderCase> cases = {
        {"not a NIF", notNif, false, 2, "Not a NIF file"},
        {"4.2.0.255", EmptyFile(0x040200FF), false, 3, "NIF version is too old."},
        {"too old wins over anything after it", tooOldAndBadUser, false, 3, "NIF version is too old."},
        {"20.2.1.8", EmptyFile(0x14020108), false, 4, "Unknown NIF version."},
        {"user version 1 at 10.0.1.8", EmptyFile(V(10, 0, 1, 8), 1), false, 4, "Unknown NIF user defined version."},
        {"10.0.1.7 has no user version", EmptyFile(V(10, 0, 1, 7), 1), true, 0, ""},
        {"20.0.0.2 has no endian byte", EmptyFile(V(20, 0, 0, 2)), true, 0, ""},
        {"20.0.0.3 has one", EmptyFile(V(20, 0, 0, 3)), true, 0, ""},
        {"only the words count", EmptyFile(V(4, 2, 1, 0), 0, false, "File Format"), true, 0, ""},
        {"the written line", EmptyFile(V(20, 2, 1, 7), 0, false, "SceneGraph File Format, Version 20.2.1.7"),
         true, 0, ""},
        {"truncated version", truncated, false, NiStream::CORRUPT_FILE, nullptr},
    };
    for (const HeaderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NiStream stream;
        EXPECT_EQ(LoadBytes(stream, c.bytes), c.loads);
        EXPECT_EQ(stream.GetLastError(), c.code);
        // A message is compared in full where the row gives one; the truncated file has to say
        // where reading stopped instead.
        if (c.message)
            EXPECT_STREQ(stream.GetLastErrorMessage(), c.message);
        else
            EXPECT_NE(std::strstr(stream.GetLastErrorMessage(), "offset"), nullptr) << stream.GetLastErrorMessage();
    }
}

// A byte-swapped body normally loads and leaves a warning text with error code 0, so a non-empty
// message does not mean failure. With the hint set, the same bytes are refused.
TEST_F(NiStreamLoad, ABigEndianBodyWarnsOrIsRefusedByTheHint)
{
    const std::vector<char> bytes = ThreeNodeFile(true).Build();
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, bytes));
        EXPECT_EQ(stream.GetLastError(), 0u);
        EXPECT_STREQ(stream.GetLastErrorMessage(), "Warning:  has to be endian swapped.\n");
    }
    EndianHint::Set(true);
    NiStream stream;
    // This is an EXPECT and not an ASSERT on purpose: a fatal failure would leave the test before
    // the hint is cleared and upset the tests after it.
    EXPECT_FALSE(LoadBytes(stream, bytes));
    EndianHint::Set(false);
    EXPECT_EQ(stream.GetLastError(), 6u);
    EXPECT_STREQ(stream.GetLastErrorMessage(), "Endian mismatch.");
}

// The same graph from a little-endian and a big-endian body.
TEST_F(NiStreamLoad, BothBodyByteOrdersGiveTheSameGraph)
{
    // These smart pointers keep both graphs alive after the stream of each pass is destroyed, so
    // they can be compared below.
    NiNodePtr roots[2];
    for (int big = 0; big < 2; ++big)
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, ThreeNodeFile(big != 0).Build())) << stream.GetLastErrorMessage();
        ASSERT_EQ(stream.GetTopLevelObjectCount(), 1u);
        roots[big] = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(roots[big], nullptr);
    }
    EXPECT_STREQ(roots[1]->GetName(), "Root");
    ASSERT_EQ(roots[1]->GetArrayCount(), 2u);
    EXPECT_STREQ(roots[1]->GetAt(1)->GetName(), "B");
    // The file stores links from parent to child; the parent pointer has to be set up during
    // loading.
    EXPECT_EQ(roots[1]->GetAt(0)->GetParent(), roots[1]);
    EXPECT_EQ(roots[1]->GetScale(), 1.0f);
    EXPECT_EQ(roots[1]->GetRotate(), NiMatrix3::IDENTITY);
    // The field checks above look at the big-endian graph; this comparison ties the little-endian
    // one to it.
    EXPECT_TRUE(roots[0]->IsEqual(roots[1]));
}

TEST_F(NiStreamLoad, TheStreamIsTheOnlyHolderAndUnreachableObjectsDie)
{
    HandFile f = ThreeNodeFile();
    f.objects.push_back({0, ModernNodeRecord(false, 0xFFFFFFFFu, {})});  // reached by nothing
    NiStream stream;  // with its texture palette
    // Taken after the stream is built, so the objects the stream owns itself are in the count on
    // both sides.
    const std::uint32_t before = NiRefObject::GetTotalObjectCount();
    ASSERT_TRUE(LoadBytes(stream, f.Build()));
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before + 3) << "the fourth node must be gone";
    NiObject* root = stream.GetTopLevelObjectAt(0);
    // The one reference is the stream's own; the raw pointer here adds none. The next load
    // therefore frees this node, and root must not be used after it.
    EXPECT_EQ(root->GetRefCount(), 1u);
    // A second load releases the first one's roots.
    ASSERT_TRUE(LoadBytes(stream, ThreeNodeFile().Build()));
    // Still three more than before: had the first graph been kept, the count would be up by six.
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before + 3);
}

TEST_F(NiStreamLoad, NullLinksAndNullNames)
{
    HandFile f = ThreeNodeFile();
    // Entry 1 is an empty string, to be told apart from having no name: object 1 uses that entry,
    // while the root below carries the null index.
    f.strings = {"Root", "", "B"};
    // The null link sits between two real children, so a loader that dropped it would shift B into
    // slot 1.
    f.objects[0].record = ModernNodeRecord(false, NiStream::NULL_LINKID, {1, NiStream::NULL_LINKID, 2});
    f.topLevel = {0, NiStream::NULL_LINKID};
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, f.Build())) << stream.GetLastErrorMessage();
    // A null top-level link keeps its place in the list, so the count is 2 and the second entry is
    // null.
    ASSERT_EQ(stream.GetTopLevelObjectCount(), 2u);
    EXPECT_EQ(stream.GetTopLevelObjectAt(1), nullptr);
    auto* root = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
    EXPECT_FALSE(root->GetName().Exists());
    EXPECT_EQ(root->GetArrayCount(), 3u);
    EXPECT_EQ(root->GetAt(1), nullptr);
    const NiFixedString& empty = root->GetAt(0)->GetName();
    // An empty name exists and has length 0, unlike the root's missing name, for which Exists is
    // false.
    EXPECT_TRUE(empty.Exists());
    EXPECT_EQ(empty.GetLength(), 0u);
}

// Each top-level object knows where its record starts, so that a reader
// that refuses what a file holds can say where: the records follow the
// header and tables in object order and the top-level list ends the file,
// so record k starts at the file's size less the list and the records from
// k on. An inserted object has no place in a file.
TEST_F(NiStreamLoad, TopLevelObjectsKnowWhereTheirRecordsStart)
{
    HandFile f = ThreeNodeFile();
    // Listed out of object order, so that an offset looked up by list position instead of by
    // object would be wrong.
    f.topLevel = {2, 0};
    const std::vector<char> bytes = f.Build();
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
    ASSERT_EQ(stream.GetTopLevelObjectCount(), 2u);
    // recordsFrom[k] becomes the total size of records k to 2, summed from the back; entry 3 stays
    // 0 as the starting value. The loop tests k before lowering it, so the body sees 2, 1 and 0
    // and the unsigned index is not used after wrapping.
    std::size_t recordsFrom[4] = {0, 0, 0, 0};
    for (std::size_t k = 3; k-- > 0;)
        recordsFrom[k] = recordsFrom[k + 1] + f.objects[k].record.Size();
    // The file ends with a four-byte count and four bytes per link, 12 bytes for two links; what
    // lies before that is the end of the last record.
    const std::size_t recordsEnd = bytes.size() - 4 - 4 * f.topLevel.size();
    EXPECT_EQ(stream.GetTopLevelObjectOffset(0), recordsEnd - recordsFrom[2]) << "object 2";
    EXPECT_EQ(stream.GetTopLevelObjectOffset(1), recordsEnd - recordsFrom[0]) << "object 0";
    // 0 can stand for "no offset" because the header comes first, so no record starts there.
    EXPECT_EQ(stream.GetTopLevelObjectOffset(2), 0u) << "beyond the list";

    NiStream made;
    made.InsertObject(stream.GetTopLevelObjectAt(0));
    EXPECT_EQ(made.GetTopLevelObjectOffset(0), 0u);
}

// An unknown class fails the load unless its index carries the skip bit,
// which means something only from 20.2.0.5 on.
TEST_F(NiStreamLoad, TheSkipBitFrom20205)
{
    for (const std::uint32_t version : {V(20, 2, 0, 5), V(20, 2, 1, 7)})
    {
        HandFile f = ThreeNodeFile();
        f.version = version;
        f.classes.push_back("NiMystery");
        // 0x8001 is the skip bit plus class index 1, "NiMystery". The eight bytes of the record
        // are not a valid node, so reading them as one would go wrong.
        f.objects[2] = {static_cast<std::uint16_t>(0x8000 | 1), NifBytes().U32(0xDEADBEEF).U32(7)};
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, f.Build())) << stream.GetLastErrorMessage();
        // The load succeeds and still leaves code 5 behind, so callers must judge success by the
        // return value and not by the code.
        EXPECT_EQ(stream.GetLastError(), 5u);
        EXPECT_STREQ(stream.GetLastErrorMessage(), "NiMystery: cannot find create function.");
        auto* root = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
        EXPECT_EQ(root->GetArrayCount(), 2u);
        EXPECT_EQ(root->GetAt(1), nullptr) << "a link to a skipped object is null";

        // The same file without the skip bit: code 5 again, but this time the load fails.
        f.objects[2].classIndex = 1;
        NiStream strict;
        EXPECT_FALSE(LoadBytes(strict, f.Build()));
        EXPECT_EQ(strict.GetLastError(), 5u);
    }
    // Before 20.2.0.5 bit 15 is part of the index: 0x8000 is index 32768.
    HandFile old = ThreeNodeFile();
    old.version = V(20, 2, 0, 4);
    // The file has one class, so index 32768 is out of range. That is reported as a corrupt file
    // and not as the missing create function of code 5.
    old.objects[2].classIndex = 0x8000;
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, old.Build()));
    EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE);
    EXPECT_NE(std::strstr(stream.GetLastErrorMessage(), "class index 32768"), nullptr) << stream.GetLastErrorMessage();
}

TEST_F(NiStreamLoad, LoadingAPathThatDoesNotExist)
{
    NiStream stream;
    EXPECT_FALSE(stream.Load("/no/such/dir/file.nif"));
    EXPECT_EQ(stream.GetLastError(), 1u);
    EXPECT_STREQ(stream.GetLastErrorMessage(), "Cannot open file.");
    // The name is kept after a failed open, so the caller can still report it.
    EXPECT_STREQ(stream.GetFileName(), "/no/such/dir/file.nif");
}

// Old files chain their extra data; loading names them in chain order.
TEST_F(NiStreamLoad, OldExtraDataChainsBecomeNamedArrays)
{
    {
        NiStream stream;
        // With no bytes in the middle record, all three links of the chain stay plain extra data.
        // Their records hold no names, so loading makes them up from the position in the chain,
        // starting at 000.
        ASSERT_TRUE(LoadBytes(stream, OldChainFile().Build())) << stream.GetLastErrorMessage();
        auto* root = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->GetName(), "Old");
        ASSERT_EQ(root->GetExtraDataSize(), 3u);
        for (const char* name : {"NiED000", "NiED001", "NiED002"})
            EXPECT_NE(root->GetExtraData(NiFixedString(name)), nullptr) << name;
    }
    // A plain extra data with bytes becomes a binary extra data in its place.
    NiStream stream;
    // Twelve bytes in the middle record turn that link alone into a binary one.
    ASSERT_TRUE(LoadBytes(stream, OldChainFile(std::vector<std::uint8_t>(12, 0xAB)).Build()))
        << stream.GetLastErrorMessage();
    auto* root = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
    ASSERT_EQ(root->GetExtraDataSize(), 3u);
    // The number is still the position in the chain: the second entry is 001 under its new prefix,
    // and the last one stays NiED002. The fixture registers no loader for NiBinaryExtraData, so
    // this conversion must not depend on one.
    auto* binary = NiDynamicCast<NiBinaryExtraData>(root->GetExtraData(NiFixedString("NiBinaryED001")));
    ASSERT_NE(binary, nullptr);
    ASSERT_EQ(binary->GetSize(), 12u);
    EXPECT_EQ(binary->GetData()[11], 0xAB);
    EXPECT_NE(root->GetExtraData(NiFixedString("NiED002")), nullptr);
}

TEST_F(NiStreamLoad, AChainThatLoopsStops)
{
    HandFile f = OldChainFile();
    // The links now run 1, 2, 3 and back to 1, where the fixture ends with a null link. Each
    // object must be taken once, giving three entries and not an endless walk.
    f.objects[3].record = OldExtraRecord(f.version, 1);  // back to the first
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, f.Build())) << stream.GetLastErrorMessage();
    EXPECT_EQ(NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0))->GetExtraDataSize(), 3u);
}

// Files before 5.0.0.1 name each record's class and remap the flags.
TEST_F(NiStreamLoad, PreClassTableFilesAndTheirFlags)
{
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, PreClassTableFile(0x01FF, false))) << stream.GetLastErrorMessage();
    auto* root = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
    ASSERT_NE(root, nullptr);
    // The file's 0x01FF comes out as 0x001F, so the old flag word is translated and not copied as
    // it is.
    EXPECT_EQ(root->GetFlags(), 0x001F);
    ASSERT_NE(root->GetAt(0), nullptr);
    // The child's class name follows directly after the root's record, so finding it shows that
    // the root was read to its exact end.
    EXPECT_STREQ(root->GetAt(0)->GetName(), "Child");
}

TEST_F(NiStreamLoad, AnOldBoundingVolumeIsRefused)
{
    NiStream stream;
    // The true writes a 1 in the byte that says a bounding volume follows. The loader has to stop
    // there with a message of its own and hand out no objects.
    EXPECT_FALSE(LoadBytes(stream, PreClassTableFile(0x0004, true)));
    EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE);
    EXPECT_NE(std::strstr(stream.GetLastErrorMessage(), "bounding volume"), nullptr);
    EXPECT_EQ(stream.GetTopLevelObjectCount(), 0u);
}

TEST_F(NiStreamLoad, SortingBitIsClearedBefore20004)
{
    for (const auto& [version, expected] :
         std::vector<std::pair<std::uint32_t, std::uint16_t>>{{V(20, 0, 0, 3), 0x0000}, {V(20, 0, 0, 4), 0x0040}})
    {
        HandFile f;
        f.version = version;
        f.classes = {"NiNode"};
        f.objects.push_back({0, MidNodeRecord(false, "Root", {1}, 0x0040)});
        f.objects.push_back({0, MidNodeRecord(false, "Child", {})});
        f.topLevel = {0};
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, f.Build())) << stream.GetLastErrorMessage();
        EXPECT_EQ(NiDynamicCast<NiAVObject>(stream.GetTopLevelObjectAt(0))->GetFlags(), expected);
    }
}

// Data that breaks the format's limits is refused with its own code and a
// message that says what and where.
TEST_F(NiStreamLoad, OutOfRangeDataIsRefused)
{
    // expect is a piece of the message that names the fault, so a file refused for some other
    // reason does not pass.
    struct Case
    {
        const char* name;
        std::vector<char> bytes;
        const char* expect;
    };
    std::vector<Case> cases;
    {
        HandFile f = ThreeNodeFile();
        // Three objects make 0, 1 and 2 the valid link IDs. Link 1 is good, so the check has to
        // reach the second child.
        f.objects[0].record = ModernNodeRecord(false, 0, {1, 9});
        cases.push_back({"link", f.Build(), "link ID 9"});
    }
    {
        HandFile f = ThreeNodeFile();
        // The table holds strings 0 to 2, so 3 is the first index past its end.
        f.objects[1].record = ModernNodeRecord(false, 3, {});
        cases.push_back({"string index", f.Build(), "string index 3"});
    }
    {
        HandFile f = ThreeNodeFile();
        // The records themselves are intact; the bad link is found in the list at the end, after
        // the objects were read.
        f.topLevel = {3};
        cases.push_back({"top-level link", f.Build(), "top-level link ID 3"});
    }
    {
        HandFile f = ThreeNodeFile();
        // The length must be checked before the class is looked up, or the result would be code 5
        // for an unknown class.
        f.classes[0] = std::string(300, 'N');
        cases.push_back({"class name", f.Build(), "class name of 300"});
    }
    {
        // The string table claims a greatest length of 2 but holds "Root".
        std::vector<char> bytes = ThreeNodeFile().Build();
        // The string table comes before the records, and nothing earlier in the file contains
        // "Root", so the first match is the table's entry. Before it stand its own length in four
        // bytes and, before that, the greatest length.
        const std::string table = "Root";
        auto at = std::search(bytes.begin(), bytes.end(), table.begin(), table.end());
        ASSERT_NE(at, bytes.end());
        *(at - 8) = 2;  // the greatest length, just before the first entry's length
        cases.push_back({"string longer than the greatest", bytes, "longer than the greatest length"});
    }
    {
        HandFile f = ThreeNodeFile();
        // Keeps the three names and adds 69997 more. The strings are really there, so it is the
        // count that is refused and not a lack of bytes.
        f.strings.resize(70000, "x");
        cases.push_back({"too many strings", f.Build(), "string count 70000"});
    }
    {
        HandFile f = ThreeNodeFile();
        // Build takes the size table from the longer record, so table and bytes agree with each
        // other; the mismatch shows when the reader has used four bytes fewer than the table
        // gives.
        f.objects[0].record.U32(0);  // four bytes the record does not read
        cases.push_back({"record size", f.Build(), "the size table gives"});
    }
    {
        HandFile f = OldChainFile();
        // No group, no next link, then a size of 0x80000000, or 2147483648, one more than a signed
        // 32-bit number holds, with no data behind it.
        f.objects[2].record = NifBytes().U32(0).U32(NiStream::NULL_LINKID).U32(0x80000000u);
        cases.push_back({"huge old extra data", f.Build(), "extra data size of 2147483648"});
    }
    {
        HandFile f = OldChainFile();
        // The group list in this file is empty, so 4 refers to nothing. The next link and the size
        // after it are valid.
        f.objects[1].record = NifBytes().U32(4).U32(2).U32(0);  // group 4 of none
        cases.push_back({"group index", f.Build(), "group index 4"});
    }
    {
        HandFile f = ThreeNodeFile();
        std::vector<char> bytes = f.Build();
        // The object count in the header, far beyond what the bytes hold.
        const std::size_t countAt = std::strlen("SceneGraph File Format, Version 20.2.1.7\n") + 4 + 1 + 4;
        // The count is little-endian, so its last byte is the highest: 3 objects become
        // 0x7F000003, or 2130706435.
        bytes[countAt + 3] = 0x7F;
        cases.push_back({"object count", bytes, "object count"});
    }
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, c.bytes));
        EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE);
        EXPECT_NE(std::strstr(stream.GetLastErrorMessage(), c.expect), nullptr) << stream.GetLastErrorMessage();
        // A refused load must not leave a partly built graph behind in the stream.
        EXPECT_EQ(stream.GetTopLevelObjectCount(), 0u);
    }
}

// Every prefix of a valid file is refused cleanly.
TEST_F(NiStreamLoad, EveryTruncationIsRefused)
{
    const std::uint32_t before = NiRefObject::GetTotalObjectCount();
    // One big-endian modern file and one old chained file, so cuts fall in both kinds of header,
    // table and record. n stops short of the full size, because the whole file would load.
    for (const std::vector<char>& full : {ThreeNodeFile(true).Build(), OldChainFile({1, 2, 3}).Build()})
        for (std::size_t n = 0; n < full.size(); ++n)
        {
            std::vector<char> cut(full.begin(), full.begin() + static_cast<long>(n));
            NiStream stream;
            ASSERT_FALSE(LoadBytes(stream, cut)) << n;
            // A cut in the first line can look like no NIF at all; later cuts are corrupt files.
            // The other codes would mean that missing bytes were taken for a real version or
            // class.
            EXPECT_TRUE(stream.GetLastError() == NiStream::NOT_NIF_FILE ||
                        stream.GetLastError() == NiStream::CORRUPT_FILE)
                << n << ": " << stream.GetLastErrorMessage();
        }
    // Objects created before the data ran out must be released as well, over all the cuts
    // together.
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before);
}

TEST_F(NiStreamLoad, TheRegistryServesAndRefuses)
{
    EXPECT_TRUE(NiStream::IsLoaderRegistered("NiNode"));
    EXPECT_TRUE(NiStream::IsLoaderRegistered("NiExtraData"));
    EXPECT_FALSE(NiStream::IsLoaderRegistered("NiBinaryExtraData"));
    // The smart pointer frees the node at the end of the test. The exact-kind check rules out a
    // derived class.
    NiObjectPtr node = NiStream::CreateObjectByRTTI(nullptr, "NiNode");
    EXPECT_TRUE(NiIsExactKindOf<NiNode>(static_cast<NiObject*>(node)));
    // A name without a loader gives null and no object.
    EXPECT_EQ(NiStream::CreateObjectByRTTI(nullptr, "NiCollisionData"), nullptr);
    // Starting the main library again registers nothing twice.
    NiMainSDM::Init();
    // Taking the name out once must be enough: a second entry left by the repeated Init would
    // still be found below.
    NiStream::UnregisterLoader("NiNode");
    EXPECT_FALSE(NiStream::IsLoaderRegistered("NiNode"));
    // The registry is shared, so NiNode goes back in for code that runs later. The checks above
    // are all EXPECTs, so a failure there still reaches this line.
    NiStream::RegisterLoader("NiNode", &NiNode::CreateObject);
}

} // namespace
