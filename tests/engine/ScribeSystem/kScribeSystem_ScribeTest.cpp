/*
 * Saves object graphs, single values and hand-made passes with kScribe, reads them back, and
 * checks values, ownership, references, post-load calls and the wording of failures. The
 * ScribeGraph tests run once per archive form, with the write mode as parameter and the read mode
 * looked up from it. Revision limits and the post-load log are shared by the whole process, so
 * tests that change or read them must set them up first. A pass makes the same calls in the same
 * order in both directions, is closed, and is then judged by failed(), the messages and the
 * pointers. Loaded objects belong to the test, also after a failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "kScribeSystem_TestGraph.h"
#include "support/kTestSupport_TempFolder.h"

using namespace scribetest;

namespace
{
// Indexed by the numeric value of the write mode, so it depends on the order of the enumerators:
// values 0 and 1 read as binary, 2 and 3 as text. A mode with a higher value would index past the
// end, so a new one needs its entry here.
const kScribe::keScribeMode kReadOf[] = {kScribe::BINARY_READ, kScribe::BINARY_READ, kScribe::TEXT_READ,
                                        kScribe::TEXT_READ};

kScribe::keScribeMode readMode(kScribe::keScribeMode write) { return kReadOf[write]; }

// Puts the accepted revisions back to 1 to 2 on both sides of a test, because some tests change
// them to save an archive of another revision and a failed ASSERT can leave before they are
// restored. The log is emptied before a test but not after it.
class ScribeGraph : public ::testing::TestWithParam<kScribe::keScribeMode>
{
protected:
    void SetUp() override
    {
        tRevisions::current = 2;
        tRevisions::minimum = 1;
        postLoadLog().clear();
    }
    void TearDown() override
    {
        tRevisions::current = 2;
        tRevisions::minimum = 1;
    }
};

TEST_P(ScribeGraph, RoundTripRestoresValuesOwnershipAndReferences)
{
    tNode* original = makeGraph();
    const ktArray<char> bytes = save(original, GetParam());
    ASSERT_GT(bytes.getCount(), 0);

    // Starts as true, so the load has to report success itself.
    bool failed = true;
    std::vector<std::string> messages;
    tNode* loaded = load(bytes, readMode(GetParam()), failed, &messages);
    ASSERT_FALSE(failed) << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(messages.empty());
    ASSERT_NE(loaded, nullptr);
    std::string why;
    EXPECT_TRUE(original->sameAs(*loaded, why)) << why;

    // References point into the loaded graph: forward, backward, to a value.
    ASSERT_EQ(loaded->m_children.getCount(), 4);
    tNode* grandchild = loaded->m_children[2]->m_children[0];
    EXPECT_EQ(loaded->m_ref, grandchild);
    EXPECT_EQ(loaded->m_children[0]->m_ref, loaded->m_children[2]);
    EXPECT_EQ(loaded->m_children[2]->m_ref, loaded);
    EXPECT_EQ(grandchild->m_ref, loaded->m_children[0]);
    EXPECT_EQ(loaded->m_children[3], nullptr);
    EXPECT_EQ(loaded->m_refs[0], loaded->m_leaf);
    EXPECT_EQ(loaded->m_refs[1], nullptr);
    EXPECT_EQ(loaded->m_refs[2], loaded->m_children[1]);
    // The target is a plain member inside another object: references work for the address of a
    // value, not just for owned objects.
    EXPECT_EQ(loaded->m_numberRef, &loaded->m_children[1]->m_long);
    EXPECT_EQ(loaded->m_child.m_element, loaded->m_element);
    EXPECT_TRUE(tessan_is_type<tElement>(loaded->m_element));
    EXPECT_TRUE(tessan_is_type<tLeaf>(loaded->m_leaf));

    delete original;
    delete loaded;
}

TEST_P(ScribeGraph, PostLoadCallsRunFromTheLastRegisteredToTheFirst)
{
    tNode* original = makeGraph();
    const ktArray<char> bytes = save(original, GetParam());
    EXPECT_TRUE(postLoadLog().empty()) << "saving makes no post-load calls";
    bool failed = true;
    tNode* loaded = load(bytes, readMode(GetParam()), failed);
    ASSERT_FALSE(failed);
    // Objects register as they are met, the root first and the leaf last. Run backwards, the calls
    // reach the grandchild before the children and the root after everything below it, so an
    // object can rely on what it holds being finished.
    const std::vector<std::string> expected = {"leaf", "grandchild", "child3", "child2", "child1", "root"};
    EXPECT_EQ(postLoadLog(), expected);
    delete original;
    delete loaded;
}

TEST_P(ScribeGraph, AcceptedOlderRevisionIsAMessageNotAFailure)
{
    // Saves as revision 1, which a reader at revision 2 with minimum 1 still accepts. Without the
    // return to 2 before the load the revisions would be equal and no mismatch message would
    // appear.
    tRevisions::current = 1;
    tNode* original = makeGraph();
    const ktArray<char> bytes = save(original, GetParam());
    tRevisions::current = 2;
    bool failed = true;
    std::vector<std::string> messages;
    tNode* loaded = load(bytes, readMode(GetParam()), failed, &messages);
    EXPECT_FALSE(failed);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Mismatched revision for class: tNode");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_numberRef, nullptr) << "revision 1 has no NumberRef";
    EXPECT_EQ(loaded->m_long, original->m_long);
    delete original;
    delete loaded;
}

TEST_P(ScribeGraph, RevisionOutsideTheRangeFailsWithoutPostLoadCalls)
{
    // 3 lies above the current revision 2, and 0 below the minimum 1. Both limits move to the
    // stored number for the save and back before the load, so that only the archive is out of
    // range.
    for (const std::int32_t stored : {3, 0})
    {
        SCOPED_TRACE(stored);
        postLoadLog().clear();
        tRevisions::current = stored;
        tRevisions::minimum = stored;
        tNode* original = makeGraph();
        const ktArray<char> bytes = save(original, GetParam());
        tRevisions::current = 2;
        tRevisions::minimum = 1;
        bool failed = false;
        std::vector<std::string> messages;
        tNode* loaded = load(bytes, readMode(GetParam()), failed, &messages);
        EXPECT_TRUE(failed);
        ASSERT_FALSE(messages.empty());
        ASSERT_EQ(messages.size(), 2u);
        const std::string before = "Revision " + std::to_string(stored) + " of class tNode read before ";
        // With position 0, rfind is a prefix test. A mismatch here does not end the test, so the
        // substr below limits its start: one past the end of a shorter message would throw.
        EXPECT_EQ(messages[1].rfind(before, 0), 0u) << messages[1];
        // The first message is the class's name alone; the second gives the
        // place.
        const std::string where = messages[1].substr(std::min(before.size(), messages[1].size()));
        EXPECT_EQ(where.rfind(GetParam() == kScribe::TEXT_WRITE ? "line " : "offset ", 0), 0u) << where;
        EXPECT_EQ(messages[0], "Incompatible revision for class: tNode");
        EXPECT_TRUE(postLoadLog().empty());
        ASSERT_NE(loaded, nullptr) << "the root object was created before the failure";
        EXPECT_EQ(loaded->m_long, 0) << "fields after the failure stay as they were";
        EXPECT_EQ(loaded->m_ref, nullptr);
        delete original;
        delete loaded;
    }
}

TEST_P(ScribeGraph, OwnedObjectsAreMadeOnTheHeapAndOfTheClassTheirArchiveNames)
{
    registerClasses();
    kMemorySystem& ms = kMemorySystem::get();
    kABCHeap* other = ms.createHeap("ScribeOtherHeap", nullptr, true);
    ASSERT_NE(other, nullptr);
    kABCHeap* standard = ms.getDefaultHeap();
    // Heaps and classes change from one object to the next, and come back.
    kABCHeap* heaps[] = {standard, other, other, standard, other};
    // From item to item the heap changes, then the class, then the heap again, then both, and item
    // 4 repeats the pair of item 1, a tLeaf on the other heap. A reader that carried over the heap
    // or class of the object before would be caught.
    const bool leaves[] = {true, true, false, false, true};
    ktArray<tThing*> things;
    for (int i = 0; i < 5; ++i)
    {
        // The cast gives both branches of the conditional the type tThing*.
        tThing* thing = leaves[i] ? static_cast<tThing*>(new (*heaps[i]) tLeaf()) : new (*heaps[i]) tThing();
        ASSERT_NE(thing, nullptr);
        thing->m_name.printf("thing%d", i);
        things.add(thing);
    }
    kScribe writer(GetParam());
    writer.transcribe("Things", things, true);
    writer.close();
    ASSERT_FALSE(writer.failed());
    const ktArray<char> bytes = writer.getSavedBytes();
    for (tThing* thing : things)
        delete thing;

    ktArray<tThing*> loaded;
    kScribe reader(bytes.getCount(), bytes.begin(), readMode(GetParam()));
    reader.transcribe("Things", loaded, true);
    reader.close();
    ASSERT_FALSE(reader.failed()) << reader.getErrorMessages()[0].c_str();
    ASSERT_EQ(loaded.getCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(loaded[i], nullptr);
        EXPECT_EQ(ms.whatHeap(loaded[i]), heaps[i]);
        EXPECT_EQ(tessan_is_type<tLeaf>(loaded[i]), leaves[i]);
        EXPECT_STREQ(loaded[i]->m_name.c_str(), ("thing" + std::to_string(i)).c_str());
        delete loaded[i];
    }

    // Another pass after the heap has gone finds no heap of that name.
    ms.destroyHeap(other);
    ktArray<tThing*> again;
    kScribe late(bytes.getCount(), bytes.begin(), readMode(GetParam()));
    late.transcribe("Things", again, true);
    late.close();
    EXPECT_TRUE(late.failed());
    ASSERT_GT(late.getErrorMessages().getCount(), 0);
    // Item 0 lies on the standard heap and can still be made. Item 1 is the first to name the
    // destroyed heap, and it is a tLeaf, hence this text.
    EXPECT_STREQ(late.getErrorMessages()[0].c_str(), "Failed to instantiate type: tLeaf from pool: ScribeOtherHeap");
    for (tThing* thing : again)
        delete thing;
}

// A class that the owned objects before it named (and that the load made)
// is not made for a pointer whose hierarchy does not hold it.
TEST_P(ScribeGraph, AClassNamedAgainIsNotMadeForAnotherPointerType)
{
    registerClasses();
    ktArray<tThing*> leaves;
    for (int i = 0; i < 3; ++i)
    {
        tLeaf* leaf = new tLeaf();
        leaf->m_name.printf("leaf%d", i);
        leaves.add(leaf);
    }
    kScribe writer(GetParam());
    writer.transcribe("Things", leaves, true);
    // Saves the same leaves a second time, under a name that the reader below loads into tChain
    // pointers. A tLeaf stored there would later be used and deleted as a tChain.
    writer.transcribe("Chains", leaves, true);
    writer.close();
    ASSERT_FALSE(writer.failed());
    const ktArray<char> bytes = writer.getSavedBytes();
    for (tThing* leaf : leaves)
        delete leaf;

    ktArray<tThing*> things;
    ktArray<tChain*> chains;
    kScribe reader(bytes.getCount(), bytes.begin(), readMode(GetParam()));
    reader.transcribe("Things", things, true);
    // Checked between the two sections, so that the failure expected below can come only from the
    // chains.
    EXPECT_FALSE(reader.failed());
    reader.transcribe("Chains", chains, true);
    reader.close();
    EXPECT_TRUE(reader.failed());
    ASSERT_GT(reader.getErrorMessages().getCount(), 0);
    EXPECT_STREQ(reader.getErrorMessages()[0].c_str(), "Failed to instantiate type: tLeaf from pool: DefaultHeap");
    EXPECT_EQ(things.getCount(), 3);
    for (tChain* chain : chains)
        EXPECT_EQ(chain, nullptr);
    for (tThing* thing : things)
        delete thing;
}

// A failure in the middle of a pass (here one the caller flags, as a record
// does when its arrays disagree) stops it, though every later value is
// there in full: a number, a string, a vector, a transform, a reference, an
// owned object of the class just read, and that object's revision.
struct tAfterFirst
{
    // The starting values differ from those the test saves, -1 against 7 or a scale of 1 against
    // 2, so a value read after the failure would show.
    std::int32_t number = -1;
    kString text = "untouched";
    kVectorF3 vector = kVectorF3(-1.0f, -1.0f, -1.0f);
    kTransform transform;
    tThing* ref = nullptr;
    tThing* second = nullptr;

    void transcribe(kScribe& scribe)
    {
        scribe.transcribe("Number", number);
        scribe.transcribe("Text", text);
        scribe.transcribe("Vector", vector);
        scribe.transcribe("Transform", transform);
        scribe.transcribe("Ref", ref);
        scribe.transcribe("Second", second, true);
    }
};

TEST_P(ScribeGraph, AFailureMidPassLeavesEveryLaterValueAlone)
{
    registerClasses();
    tLeaf* first = new tLeaf();
    first->m_name = "first";
    tLeaf* second = new tLeaf();
    second->m_name = "second";
    tThing* firstOut = first;
    tAfterFirst out;
    out.number = 7;
    out.text = "text";
    out.vector = kVectorF3(1.0f, 2.0f, 3.0f);
    out.transform = kTransform(kVectorF3(4.0f, 5.0f, 6.0f), 2.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
    out.ref = first;
    out.second = second;
    kScribe writer(GetParam());
    writer.transcribe("First", firstOut, true);
    out.transcribe(writer);
    writer.close();
    ASSERT_FALSE(writer.failed());
    const ktArray<char> bytes = writer.getSavedBytes();

    tThing* firstIn = nullptr;
    tAfterFirst in;
    // Not null on purpose: a reader that stored null in a skipped pointer would otherwise go
    // unnoticed.
    in.ref = second;
    in.second = second;
    kScribe reader(bytes.getCount(), bytes.begin(), readMode(GetParam()));
    reader.transcribe("First", firstIn, true);
    ASSERT_FALSE(reader.failed());
    ASSERT_NE(firstIn, nullptr);
    reader.flagFailure("stopped here");
    in.transcribe(reader);
    reader.close();
    EXPECT_EQ(in.number, -1);
    EXPECT_STREQ(in.text.c_str(), "untouched");
    EXPECT_EQ(in.vector.x, -1.0f);
    EXPECT_EQ(in.transform.x, 0.0f);
    EXPECT_EQ(in.transform.scale, 1.0f);
    EXPECT_EQ(in.ref, second);
    EXPECT_EQ(in.second, second) << "no object is made after the failure";
    // Neither the six skipped values nor close() add a message, so the cause given by the caller
    // stands alone.
    ASSERT_EQ(reader.getErrorMessages().getCount(), 1);
    EXPECT_STREQ(reader.getErrorMessages()[0].c_str(), "stopped here");
    // Even the object that loaded in full before the failure gets no call: a failed pass makes
    // none at all.
    EXPECT_TRUE(postLoadLog().empty());
    // The objects first and second are the saved originals, and in.second merely borrows one of
    // them, so these three deletes free each object once.
    delete firstIn;
    delete first;
    delete second;
}

// Only the write modes are parameters, since readMode() supplies the reader. The lambda makes the
// test names end in Binary or Text instead of a number.
INSTANTIATE_TEST_SUITE_P(Forms, ScribeGraph, ::testing::Values(kScribe::BINARY_WRITE, kScribe::TEXT_WRITE),
                         [](const auto& param) { return param.param == kScribe::BINARY_WRITE ? "Binary" : "Text"; });

TEST(Scribe, BinaryAndTextLoadsOfOneGraphAreEqual)
{
    tNode* original = makeGraph();
    bool failedB = true;
    bool failedT = true;
    // The saved bytes are a temporary that is gone after this statement, so the loaded graph must
    // not point into them.
    tNode* fromBinary = load(save(original, kScribe::BINARY_WRITE), kScribe::BINARY_READ, failedB);
    tNode* fromText = load(save(original, kScribe::TEXT_WRITE), kScribe::TEXT_READ, failedT);
    ASSERT_FALSE(failedB);
    ASSERT_FALSE(failedT);
    std::string why;
    EXPECT_TRUE(fromBinary->sameAs(*fromText, why)) << why;
    delete original;
    delete fromBinary;
    delete fromText;
}

// A hand-made pass: a value, an owned leaf, and references to both, written
// and read by the same calls.
struct tPass
{
    // The leaf is owned and deleted by the pass; numberRef and leafRef only point. A filled pass
    // must not be copied or moved: numberRef would still lead to the old number, and two
    // destructors would delete one leaf.
    std::int32_t number = 0;
    tLeaf* leaf = nullptr;
    std::int32_t* numberRef = nullptr;
    tThing* leafRef = nullptr;
    ~tPass() { delete leaf; }

    void transcribe(kScribe& s)
    {
        s.transcribe("Number", number);
        s.transcribe("Leaf", leaf, true);
        s.transcribe("NumberRef", numberRef);
        s.transcribe("LeafRef", leafRef);
    }
};

// Returns the archive as a string, so that a test can edit it before loading. The pass and its
// leaf are gone by then.
std::string writePass(kScribe::keScribeMode mode)
{
    registerClasses();
    tPass pass;
    pass.number = 5;
    pass.leaf = new tLeaf();
    pass.leaf->m_name = "leaf";
    pass.numberRef = &pass.number;
    pass.leafRef = pass.leaf;
    kScribe scribe(mode);
    pass.transcribe(scribe);
    scribe.close();
    return toString(scribe.getSavedBytes());
}

TEST(Scribe, ReferenceToObjectOfAnotherTypeFailsTheLoad)
{
    std::string text = writePass(kScribe::TEXT_WRITE);
    // Makes sure that the leaf has id 2 and that the wording is the one the edit below searches
    // for.
    ASSERT_NE(text.find("LeafRef: oid: 2"), std::string::npos) << text;
    {
        tPass pass;
        kScribe scribe(static_cast<std::int32_t>(text.size()), text.data(), kScribe::TEXT_READ);
        pass.transcribe(scribe);
        scribe.close();
        ASSERT_FALSE(scribe.failed());
        EXPECT_EQ(pass.numberRef, &pass.number);
        EXPECT_EQ(pass.leafRef, pass.leaf) << "a tThing reference accepts a tLeaf";
    }
    // Replaces 15 characters with 15, changing just the id, so the rest of the archive stays as it
    // was. Id 1 is the number, an integer, which a tThing pointer cannot refer to.
    text.replace(text.find("LeafRef: oid: 2"), 15, "LeafRef: oid: 1");
    tPass pass;
    kScribe scribe(static_cast<std::int32_t>(text.size()), text.data(), kScribe::TEXT_READ);
    pass.transcribe(scribe);
    scribe.close();
    EXPECT_TRUE(scribe.failed());
    EXPECT_EQ(pass.leafRef, nullptr);
    ASSERT_EQ(scribe.getErrorMessages().getCount(), 1);
    EXPECT_STREQ(scribe.getErrorMessages()[0].c_str(),
                 "Reference to object id 1 does not match the type of that object");
}

TEST(Scribe, ReferenceToAnObjectOutsideTheArchiveLoadsAsNull)
{
    registerClasses();
    tNode outside;
    tNode* ref = &outside;
    kScribe writer(kScribe::BINARY_WRITE);
    writer.transcribe("Ref", ref);
    writer.close();
    const ktArray<char>& bytes = writer.getSavedBytes();
    // A reference takes four bytes, the id alone. The object itself is not transcribed, so on
    // loading nothing registers under id 1 and the pointer ends as null, without a failure.
    ASSERT_EQ(bytes.getCount(), 4);
    EXPECT_EQ(bytes[3], 1) << "the object gets an id but no section";

    // Starts non-null, so the null expected below must come from the reader.
    tNode* loaded = &outside;
    kScribe reader(bytes.getCount(), bytes.begin(), kScribe::BINARY_READ);
    reader.transcribe("Ref", loaded);
    reader.close();
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(loaded, nullptr);
}

TEST(Scribe, NullOwnedPointerIsWrittenAsNullAndLoadsWithoutMessage)
{
    tNode* none = nullptr;
    kScribe writer(kScribe::TEXT_WRITE);
    writer.transcribe("Object", none, true);
    writer.close();
    // A null pointer still writes a section with a class name and a heap name, so a reader asking
    // for Object finds it and can tell null from a missing section.
    EXPECT_EQ(toString(writer.getSavedBytes()), "\r\nObject: typeID: \"NULL\" pool: \"\" ");

    // Any non-null address will do, as it is not followed: the test only needs to see it replaced
    // by null.
    tNode* loaded = reinterpret_cast<tNode*>(&writer);
    const ktArray<char>& bytes = writer.getSavedBytes();
    kScribe reader(bytes.getCount(), bytes.begin(), kScribe::TEXT_READ);
    reader.transcribe("Object", loaded, true);
    reader.close();
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(reader.getErrorMessages().getCount(), 0);
}

TEST(Scribe, SavingOneAddressTwiceKeepsItsFirstSection)
{
    std::int32_t value = 7;
    std::int32_t* ref = &value;
    kScribe writer(kScribe::BINARY_WRITE);
    writer.transcribe("First", value);
    writer.transcribe("Second", value);
    writer.transcribe("Ref", ref);
    writer.close();
    // In words of four bytes this is 1, 7, 0, 7, 1. The second save writes its value in full, but
    // its section word stays 0, so id 1 names one place and not two.
    const std::vector<unsigned char> expected = {0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1};
    const ktArray<char>& bytes = writer.getSavedBytes();
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), expected);
}

TEST(Scribe, AfterAFailureLaterValuesAreLeftAlone)
{
    const std::string text = "\r\nA: 1\r\nC: 3\r\nD: 4";
    std::int32_t a = -1, b = -1, c = -1, d = -1;
    kScribe scribe(static_cast<std::int32_t>(text.size()), text.data(), kScribe::TEXT_READ);
    scribe.transcribe("A", a);
    scribe.transcribe("B", b);
    scribe.transcribe("C", c);
    scribe.transcribe("D", d);
    scribe.close();
    EXPECT_TRUE(scribe.failed());
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, -1);
    // C and D are present and well formed, yet the failure at B ends the reading for them. A was
    // read before it and keeps its value.
    EXPECT_EQ(c, -1);
    EXPECT_EQ(d, -1);
    ASSERT_EQ(scribe.getErrorMessages().getCount(), 2);
    EXPECT_STREQ(scribe.getErrorMessages()[0].c_str(), "Cannot open section :B");
    EXPECT_STREQ(scribe.getErrorMessages()[1].c_str(), "Section \"B\" expected at line 3");
}

TEST(Scribe, OwnedObjectsThatCannotBeCreatedFail)
{
    registerClasses();
    // The texts fail at the class name, the heap name and the pointer's type in turn, but share
    // one form of message: the message alone does not tell which of the three was wrong.
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"\r\nRoot: typeID: \"tMissing\" pool: \"DefaultHeap\" ", "Failed to instantiate type: tMissing from pool: DefaultHeap"},
        {"\r\nRoot: typeID: \"tNode\" pool: \"NoSuchHeap\" ", "Failed to instantiate type: tNode from pool: NoSuchHeap"},
        // A class outside the pointer's hierarchy.
        {"\r\nRoot: typeID: \"tElement\" pool: \"DefaultHeap\" ", "Failed to instantiate type: tElement from pool: DefaultHeap"},
    };
    for (const Case& c : cases)
    {
        bool failed = false;
        std::vector<std::string> messages;
        tNode* root = load(c.text, static_cast<std::int32_t>(std::strlen(c.text)), kScribe::TEXT_READ, failed, &messages);
        EXPECT_TRUE(failed);
        EXPECT_EQ(root, nullptr);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0], c.message);
    }
}

TEST(Scribe, OwnedObjectsNestedTooDeeplyFail)
{
    registerClasses();
    tChain* head = new tChain();
    tChain* tail = head;
    // Links each new object to the tail and then makes it the tail. With the head that gives
    // MAX_OBJECT_DEPTH + 6 objects, each nested in the one before.
    for (std::int32_t i = 0; i < kScribe::MAX_OBJECT_DEPTH + 5; ++i)
        tail = tail->m_next = new tChain();
    kScribe writer(kScribe::BINARY_WRITE);
    writer.transcribe("Head", head, true);
    writer.close();
    // Saving the same chain succeeds: the depth limit is met on reading.
    ASSERT_FALSE(writer.failed());
    delete head;

    const ktArray<char>& bytes = writer.getSavedBytes();
    tChain* loaded = nullptr;
    kScribe reader(bytes.getCount(), bytes.begin(), kScribe::BINARY_READ);
    reader.transcribe("Head", loaded, true);
    reader.close();
    EXPECT_TRUE(reader.failed());
    ASSERT_GT(reader.getErrorMessages().getCount(), 0);
    EXPECT_NE(std::string(reader.getErrorMessages()[0].c_str()).find("nested too deeply"), std::string::npos);
    delete loaded;
}

TEST(Scribe, ConstructionFailures)
{
    const char data[4] = {};
    // A given buffer can only be read, so pairing it with a write mode is refused. The constructor
    // reports this itself: failed() is already true with no transcribe or close() call.
    kScribe writeModeOverBuffer(4, data, kScribe::BINARY_WRITE);
    EXPECT_TRUE(writeModeOverBuffer.failed());
    ASSERT_EQ(writeModeOverBuffer.getErrorMessages().getCount(), 1);
    EXPECT_STREQ(writeModeOverBuffer.getErrorMessages()[0].c_str(), "Failed to create archive.");

    kScribe negativeSize(-1, data, kScribe::TEXT_READ);
    EXPECT_TRUE(negativeSize.failed());

    kScribe missing(kTokenPath("/no/such/folder/missing.tbw"), kScribe::BINARY_READ, false);
    EXPECT_TRUE(missing.failed());
    ASSERT_EQ(missing.getErrorMessages().getCount(), 1);
    // The path appears as kTokenPath renders it, in upper case with backslashes, and not as it was
    // passed in.
    EXPECT_STREQ(missing.getErrorMessages()[0].c_str(), "Failed to load archive: \\NO\\SUCH\\FOLDER\\MISSING.TBW");
}

// An archive read from a file keeps each message's own text and names the
// file once, in a message of its own after the first.
TEST(Scribe, AFileArchiveNamesItsPathInAMessageOfItsOwn)
{
    const kTestTempFolder folder("quorvel_scribe");
    ASSERT_TRUE(folder.made());
    const std::string file = folder / "level.txt";
    std::int32_t a = 1;
    {
        // The inner scope ends the writer before a reader opens the same file.
        kScribe writer(kTokenPath(file.c_str()), kScribe::TEXT_WRITE, false);
        writer.transcribe("A", a);
        writer.close();
        ASSERT_FALSE(writer.failed());
    }
    kScribe reader(kTokenPath(file.c_str()), kScribe::TEXT_READ, false);
    reader.transcribe("A", a);
    reader.transcribe("Root", a);
    reader.close();
    ASSERT_TRUE(reader.failed());
    std::vector<std::string> messages;
    for (const kString& m : reader.getErrorMessages())
        messages.push_back(m.c_str());
    // The path stands between the error and its place. It goes through kTokenPath, as the messages
    // do, because the temporary folder is not known beforehand and the path is rendered in another
    // form than it was given.
    const std::vector<std::string> expected = {
        "Cannot open section :Root",
        std::string("In archive: ") + kTokenPath(file.c_str()).asString('\\').c_str(),
        "Section \"Root\" expected at line 2",
    };
    EXPECT_EQ(messages, expected);
}

TEST(Scribe, FilesAreWrittenAndReadThroughThePath)
{
    const kTestTempFolder folder("quorvel_scribe");
    ASSERT_TRUE(folder.made());
    const std::string file = folder / "level.tbw";
    tNode* original = makeGraph();
    {
        kScribe writer(kTokenPath(file.c_str()), kScribe::BINARY_WRITE, false);
        writer.transcribe("Root", original, true);
        writer.close();
        ASSERT_FALSE(writer.failed());
    }
    tNode* loaded = nullptr;
    {
        kScribe reader(kTokenPath(file.c_str()), kScribe::BINARY_READ, false);
        reader.transcribe("Root", loaded, true);
        reader.close();
        ASSERT_FALSE(reader.failed());
    }
    std::string why;
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(original->sameAs(*loaded, why)) << why;

    // A folder that does not exist: the save fails and says where.
    const std::string bad = folder / "missing/level.tbw";
    // Nothing creates the folder "missing", so the file cannot be made. The failure shows in
    // failed() and a single message once the writer is closed.
    kScribe writer(kTokenPath(bad.c_str()), kScribe::BINARY_WRITE, false);
    writer.transcribe("Root", original, true);
    writer.close();
    EXPECT_TRUE(writer.failed());
    ASSERT_EQ(writer.getErrorMessages().getCount(), 1);
    EXPECT_NE(std::string(writer.getErrorMessages()[0].c_str()).find("Failed to save archive: "), std::string::npos);

    delete original;
    delete loaded;
}

// Vectors, quaternions and transforms are read whole when nothing refers to
// a part of them; a reference to the value or to one of its floats puts an
// object id into a section word inside it, which must still register.
TEST(Scribe, ReferencesIntoVectorsAndTransformsArePatched)
{
    struct tValues
    {
        kTransform transform;
        kVectorF3 vector;
        kColour colour;
        kQuatF4* rotationRef = nullptr;
        float* scaleRef = nullptr;
        float* yRef = nullptr;
        kTransform* transformRef = nullptr;
        kColour* colourRef = nullptr;
        // Read last as a check on position: if a value before it, read whole or in parts, took too
        // many or too few bytes, this would not come out as 99.
        std::int32_t after = 0;

        void transcribe(kScribe& s)
        {
            s.transcribe("Transform", transform);
            s.transcribe("Vector", vector);
            s.transcribe("Colour", colour);
            s.transcribe("RotationRef", rotationRef);
            s.transcribe("ScaleRef", scaleRef);
            s.transcribe("YRef", yRef);
            s.transcribe("TransformRef", transformRef);
            s.transcribe("ColourRef", colourRef);
            s.transcribe("After", after);
        }
    };
    for (const auto& modes : {std::pair(kScribe::BINARY_WRITE, kScribe::BINARY_READ),
                              std::pair(kScribe::TEXT_WRITE, kScribe::TEXT_READ)})
    {
        tValues saved;
        saved.transform = kTransform(kVectorF3(1.0f, 2.0f, 3.0f), 4.0f, kQuatF4(0.5f, 0.5f, 0.5f, 0.5f));
        saved.vector = kVectorF3(5.0f, 6.0f, 7.0f);
        saved.colour = kColour(0.25f, 0.5f, 0.75f, 1.0f);
        // From here on saved holds pointers into itself and must not be copied or moved. The same
        // goes for loaded once it has been read.
        saved.rotationRef = &saved.transform.rotation;
        saved.scaleRef = &saved.transform.scale;
        saved.yRef = &saved.vector.y;
        saved.transformRef = &saved.transform;
        saved.colourRef = &saved.colour;
        saved.after = 99;
        kScribe writer(modes.first);
        saved.transcribe(writer);
        writer.close();
        ASSERT_FALSE(writer.failed());
        const ktArray<char>& bytes = writer.getSavedBytes();

        tValues loaded;
        kScribe reader(bytes.getCount(), bytes.begin(), modes.second);
        loaded.transcribe(reader);
        reader.close();
        ASSERT_FALSE(reader.failed()) << reader.getErrorMessages()[0].c_str();
        EXPECT_TRUE(loaded.transform == saved.transform);
        EXPECT_EQ(loaded.vector, saved.vector);
        EXPECT_TRUE(loaded.colour == saved.colour);
        // Compares addresses, not values: a pointer that still led into saved would show equal
        // contents, since both objects are alive here.
        EXPECT_EQ(loaded.rotationRef, &loaded.transform.rotation);
        EXPECT_EQ(loaded.scaleRef, &loaded.transform.scale);
        EXPECT_EQ(loaded.yRef, &loaded.vector.y);
        EXPECT_EQ(loaded.transformRef, &loaded.transform);
        EXPECT_EQ(loaded.colourRef, &loaded.colour);
        EXPECT_EQ(loaded.after, 99);
    }
}

// A transform that is not finite is no placement: its read fails, naming
// the field and where the reader stood, whether the transform is read whole,
// part by part (something refers into it), or as an array's item.
TEST(Scribe, TransformsThatAreNotFiniteAreRefused)
{
    struct tValues
    {
        kTransform transform;
        float* scaleRef = nullptr;
        ktArray<kTransform> list;
        std::int32_t after = 0;

        void transcribe(kScribe& s)
        {
            s.transcribe("Transform", transform);
            s.transcribe("ScaleRef", scaleRef);
            s.transcribe("List", list);
            s.transcribe("After", after);
        }
    };
    constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
    constexpr float INFINITE = std::numeric_limits<float>::infinity();
    // The member pointer picks the float to spoil, inList moves it from the transform to an item
    // of the list, and referenced aims scaleRef at the scale so that the transform is read in
    // parts. There the spoiled float is z, not the one referred to.
    const struct
    {
        const char* what;
        float kTransform::*field; // in the transform or in the list's item
        bool inList;
        bool referenced;
        float value;
        const char* message;
    } cases[] = {
        {"x not a number", &kTransform::x, false, false, NOT_A_NUMBER, "Transform \"Transform\" is not finite"},
        {"scale infinite", &kTransform::scale, false, false, -INFINITE, "Transform \"Transform\" is not finite"},
        {"z infinite, read in parts", &kTransform::z, false, true, INFINITE, "Transform \"Transform\" is not finite"},
        {"an item's y not a number", &kTransform::y, true, false, NOT_A_NUMBER, "Transform \"Item\" is not finite"},
    };
    for (const auto& modes : {std::pair(kScribe::BINARY_WRITE, kScribe::BINARY_READ),
                              std::pair(kScribe::TEXT_WRITE, kScribe::TEXT_READ)})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            tValues saved;
            saved.after = 99;
            // Only the second item is ever spoiled, so in the list case a good item is read before
            // the bad one.
            ASSERT_TRUE(saved.list.setCount(2));
            kTransform& target = c.inList ? saved.list[1] : saved.transform;
            // Parsed as target.*(c.field), since member access binds tighter than the
            // pointer-to-member operator.
            target.*c.field = c.value;
            if (c.referenced)
                saved.scaleRef = &saved.transform.scale;
            kScribe writer(modes.first);
            saved.transcribe(writer);
            writer.close();
            // Saving accepts the value as it is; the check is made on reading.
            ASSERT_FALSE(writer.failed());
            const ktArray<char>& bytes = writer.getSavedBytes();

            tValues loaded;
            kScribe reader(bytes.getCount(), bytes.begin(), modes.second);
            loaded.transcribe(reader);
            reader.close();
            ASSERT_TRUE(reader.failed());
            ASSERT_EQ(reader.getErrorMessages().getCount(), 1);
            const std::string message = reader.getErrorMessages()[0].c_str();
            // Position 0 makes this a prefix test. The rest of the message holds the place, an
            // offset or a line depending on the form.
            EXPECT_EQ(message.find(c.message), 0u) << message;
            EXPECT_NE(message.find(modes.second == kScribe::BINARY_READ ? " before offset " : " before line "),
                      std::string::npos)
                << message;
            EXPECT_EQ(loaded.after, 0) << "nothing after it is read";
        }
}

// Enough objects that a load's lists span several blocks, registered out of
// id order (the references are saved before their targets, last first):
// every reference still finds its target, and the post-load calls still run
// from the last registered object to the first.
TEST(Scribe, ManyObjectsWithIdsOutOfOrderAreAllPatched)
{
    registerClasses();
    constexpr std::int32_t COUNT = 1500;
    ktArray<tThing*> things;
    ktArray<tThing*> refs;
    for (std::int32_t i = 0; i < COUNT; ++i)
    {
        tThing* thing = new tThing();
        thing->m_name.printf("t%d", i);
        things.add(thing);
    }
    // Fills refs backwards: refs[0] is things[1499] and refs[1499] is things[0].
    for (std::int32_t i = 0; i < COUNT; ++i)
        refs.add(things[COUNT - 1 - i]);
    for (const auto& modes : {std::pair(kScribe::BINARY_WRITE, kScribe::BINARY_READ),
                              std::pair(kScribe::TEXT_WRITE, kScribe::TEXT_READ)})
    {
        kScribe writer(modes.first);
        writer.transcribe("Refs", refs);
        writer.transcribe("Things", things, true);
        writer.close();
        ASSERT_FALSE(writer.failed());
        const ktArray<char>& bytes = writer.getSavedBytes();

        // The log is shared and gains one entry per loaded object. Entries left from the first
        // form would double the count and shift the indexes compared below.
        postLoadLog().clear();
        ktArray<tThing*> loadedRefs;
        ktArray<tThing*> loadedThings;
        kScribe reader(bytes.getCount(), bytes.begin(), modes.second);
        reader.transcribe("Refs", loadedRefs);
        reader.transcribe("Things", loadedThings, true);
        reader.close();
        ASSERT_FALSE(reader.failed()) << reader.getErrorMessages()[0].c_str();
        ASSERT_EQ(loadedThings.getCount(), COUNT);
        ASSERT_EQ(loadedRefs.getCount(), COUNT);
        // Mismatches are counted and checked once after the loop, so a systematic error gives one
        // report and not 1500.
        std::int32_t wrongRefs = 0;
        std::int32_t wrongCalls = 0;
        ASSERT_EQ(postLoadLog().size(), static_cast<std::size_t>(COUNT));
        for (std::int32_t i = 0; i < COUNT; ++i)
        {
            wrongRefs += loadedRefs[i] != loadedThings[COUNT - 1 - i];
            char expected[16];
            // Entry i must name object 1499 - i: the first call goes to t1499, the last to t0.
            std::snprintf(expected, sizeof expected, "t%d", COUNT - 1 - i);
            wrongCalls += postLoadLog()[static_cast<std::size_t>(i)] != expected;
        }
        EXPECT_EQ(wrongRefs, 0);
        EXPECT_EQ(wrongCalls, 0);
        for (tThing* thing : loadedThings)
            delete thing;
    }
    // The originals are saved in both forms, so they are freed only after the loop.
    for (tThing* thing : things)
        delete thing;
    // No fixture looks after the log here, so the test empties it itself.
    postLoadLog().clear();
}
} // namespace
