// The variants as the data definitions hold them: their tags and records,
// and how they go into and come out of an archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem_ChildElement.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"

namespace
{
// The data-definition list (18 types), built here to show that arrays,
// element pointers and child elements take part.
using tDDFList = ktTypeList<bool, std::int32_t, float, kString, kVectorF3, kInstanceHandle, ktArray<bool>,
                            ktArray<std::int32_t>, ktArray<float>, ktArray<kString>, ktArray<kVectorF3>,
                            ktArray<kInstanceHandle>, kElement*, ktArray<kElement*>, kChildElement,
                            ktArray<kChildElement>, kToken, ktArray<kToken>>;
using tDDFVariant = ktVariant<tDDFList>;
using tStateVariant = ktVariant<ktTypeList<std::int32_t, float, kToken, bool>>;
using tUiVariant = ktVariant<ktTypeList<bool, std::int32_t, kString, kVectorF4>>;

// Collects one string per call so that a test can compare the order and the overload chosen by
// applyVisitor. There is an overload for each of the six types a kMessageVariant holds here, and
// the strings differ by type, so a value sent to the wrong overload shows up in the list.
struct tVisitor
{
    std::vector<std::string> seen;
    void acceptVariant(std::int32_t v) { seen.push_back("long " + std::to_string(v)); }
    void acceptVariant(float v) { seen.push_back("float " + std::to_string(v)); }
    void acceptVariant(bool v) { seen.push_back(v ? "true" : "false"); }
    void acceptVariant(const kToken& v) { seen.push_back(std::string("token ") + v.str()); }
    void acceptVariant(const kVectorF3&) { seen.push_back("vector"); }
    // A null pointer still counts as an object argument: it reaches this overload and is recorded
    // under its own text, unlike an empty variant, which calls no overload.
    void acceptVariant(kGameObject* v) { seen.push_back(v ? "object" : "null object"); }
};

// Saves one variant under the name "Value" and returns the archive as a string, which may hold
// zero bytes in binary mode because it is built from a range. The archive is closed before the
// failure flag and the bytes are read. A failure is reported but does not stop the caller, which
// still gets the bytes.
template <class V>
std::string write(V& variant, kScribe::keScribeMode mode)
{
    kScribe scribe(mode);
    scribe.transcribe("Value", variant);
    scribe.close();
    EXPECT_FALSE(scribe.failed());
    const ktArray<char>& bytes = scribe.getSavedBytes();
    return std::string(bytes.begin(), bytes.end());
}

// The counterpart of write: the name must again be "Value" and the mode must be the read mode that
// matches the one used for writing. Closing comes before the result is asked for, since references
// are settled only at the end of the archive. The first error goes to message, which stays
// untouched when there is none.
template <class V>
bool read(const std::string& archive, kScribe::keScribeMode mode, V& variant, std::string* message = nullptr)
{
    kScribe scribe(static_cast<std::int32_t>(archive.size()), archive.data(), mode);
    scribe.transcribe("Value", variant);
    scribe.close();
    if (message && scribe.getErrorMessages().getCount() > 0)
        *message = scribe.getErrorMessages()[0].c_str();
    return !scribe.failed();
}
} // namespace

TEST(Variant, TagsFollowTheTypeList)
{
    // A tag is the zero-based position of the type in the variant's own list, so reordering a list
    // changes every tag stored in archives.
    EXPECT_EQ(kMessageVariant(std::int32_t(3)).getType(), 0);
    EXPECT_EQ(kMessageVariant(3.0f).getType(), 1);
    EXPECT_EQ(kMessageVariant(true).getType(), 2);
    EXPECT_EQ(kMessageVariant(kToken("a")).getType(), 3);
    EXPECT_EQ(kMessageVariant(kVectorF3()).getType(), 4);
    EXPECT_EQ(kMessageVariant(static_cast<kGameObject*>(nullptr)).getType(), 5);
    // An empty variant has the tag -1, which no position in a list can equal.
    EXPECT_EQ(kMessageVariant().getType(), -1);
    // Counting from bool as 0, kChildElement is the fifteenth type of tDDFList and ktArray<kToken>
    // the eighteenth, which gives 14 and 17.
    EXPECT_EQ(tDDFVariant(kChildElement()).getType(), 14);
    EXPECT_EQ(tDDFVariant(ktArray<kToken>()).getType(), 17);
    // The same kToken has tag 3 in a message variant but 2 here, so a tag means something only
    // together with its list.
    EXPECT_EQ(tStateVariant(kToken("x")).getType(), 2);
    EXPECT_EQ(tUiVariant(kVectorF4()).getType(), 3);
}

TEST(Variant, CopiesShareTheRecordUntilTheLastGoes)
{
    // Made on the heap so that the test can end the first owner's life while the copies go on.
    kMessageVariant* first = new kMessageVariant(kToken("Shared"));
    // This plain pointer adds no reference. The later reads through it are valid only because at
    // least one variant, in the end copy, still holds the record.
    const auto* record = first->getImpl();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getRefCount(), 1);
    kMessageVariant copy(*first);
    kMessageVariant assigned;
    // Assignment shares as copying does: first, copy and assigned now hold one record, hence the
    // count of 3.
    assigned = copy;
    EXPECT_EQ(copy.getImpl(), record);
    EXPECT_EQ(record->getRefCount(), 3);
    delete first;
    EXPECT_EQ(record->getRefCount(), 2);
    EXPECT_STREQ(copy.get<kToken>().str(), "Shared");
    // Taking a new value gives up the share in the old record, so the count falls from 2 to 1 and
    // copy is the last owner.
    assigned = kMessageVariant(std::int32_t(1));
    EXPECT_EQ(record->getRefCount(), 1);
    assigned = assigned; // self-assignment keeps the record
    EXPECT_EQ(assigned.get<std::int32_t>(), 1);
}

TEST(Variant, CompareNeedsTheSameTagAndAnEqualValue)
{
    // The rows cover both halves of the rule. An integer 3 and a float 3.0 differ by tag alone.
    // 0.0f and -0.0f are equal although their bits differ, so floats are compared as numbers and
    // not as bytes. Two empty variants are equal, but empty and false are not, as their tags are
    // -1 and 2.
    struct Case
    {
        kMessageVariant a;
        kMessageVariant b;
        bool equal;
    } cases[] = {
        {kMessageVariant(std::int32_t(3)), kMessageVariant(3.0f), false},
        {kMessageVariant(std::int32_t(3)), kMessageVariant(std::int32_t(3)), true},
        {kMessageVariant(kToken("same")), kMessageVariant(kToken("same")), true},
        {kMessageVariant(kToken("same")), kMessageVariant(kToken("other")), false},
        {kMessageVariant(0.0f), kMessageVariant(-0.0f), true},
        {kMessageVariant(), kMessageVariant(), true},
        {kMessageVariant(), kMessageVariant(false), false},
        {kMessageVariant(kVectorF3(1, 2, 3)), kMessageVariant(kVectorF3(1, 2, 3)), true},
    };
    // Each pair is compared in both directions, so the result may not depend on which side is
    // asked.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
    // Arrays are compared by content: two separate arrays holding 1.0 are equal, and a second
    // element in b alone makes them differ.
    ktArray<float> a;
    a.add(1.0f);
    ktArray<float> b(a);
    EXPECT_TRUE(tDDFVariant(a) == tDDFVariant(b));
    b.add(2.0f);
    EXPECT_FALSE(tDDFVariant(a) == tDDFVariant(b));
}

TEST(Variant, ArgumentListsAreCheckedAgainstSignatures)
{
    kMessageVariantArray args;
    ASSERT_TRUE(args.add(std::int32_t(1)));
    ASSERT_TRUE(args.add(2.0f));
    // The first parameter is the index where checking starts, and each listed type is matched
    // against the argument at the following position. The extra parentheses keep the comma between
    // the template arguments from splitting the macro's arguments.
    EXPECT_TRUE((ktVariantArrayTestType<std::int32_t, float>::test(0, args)));
    EXPECT_FALSE((ktVariantArrayTestType<float, std::int32_t>::test(0, args)));
    EXPECT_TRUE((ktVariantArrayTestType<float>::test(1, args)));
    // From index 1 the float matches, but bool would need index 2 and the list holds only two
    // arguments at this point.
    EXPECT_FALSE((ktVariantArrayTestType<float, bool>::test(1, args))) << "too few arguments";
    // A negative start index is answered with false and not used to reach into the array.
    EXPECT_FALSE((ktVariantArrayTestType<std::int32_t>::test(-1, args)));
    // The empty variant lands at index 2, where the next check starts.
    args.add(kMessageVariant());
    EXPECT_FALSE((ktVariantArrayTestType<std::int32_t>::test(2, args))) << "an empty variant has no type";

    tVisitor visitor;
    args.add(kToken("T"));
    for (const kMessageVariant& v : args)
        v.applyVisitor(visitor);
    // Four arguments were visited but three strings are expected, because the empty variant at
    // index 2 calls nothing. std::to_string prints a float with six decimals, hence 2.000000.
    EXPECT_EQ(visitor.seen, (std::vector<std::string>{"long 1", "float 2.000000", "token T"}));
}

TEST(Variant, ArchivesHoldTheTagAndTheData)
{
    // Both archive forms must bring back the same values, so the whole set runs once in binary and
    // once in text.
    for (const kScribe::keScribeMode mode : {kScribe::BINARY_WRITE, kScribe::TEXT_WRITE})
    {
        const kScribe::keScribeMode readMode = mode == kScribe::BINARY_WRITE ? kScribe::BINARY_READ : kScribe::TEXT_READ;
        ktArray<kToken> tokens;
        tokens.add(kToken("One"));
        tokens.add(kToken("Two"));
        // The set has an empty variant, plain values, an array and a null element pointer, which
        // must come back as a typed null and not as an empty variant.
        const tDDFVariant values[] = {tDDFVariant(),
                                      tDDFVariant(true),
                                      tDDFVariant(std::int32_t(-7)),
                                      tDDFVariant(kString("text")),
                                      tDDFVariant(kVectorF3(1, 2, 3)),
                                      tDDFVariant(kChildElement()),
                                      tDDFVariant(tokens),
                                      tDDFVariant(static_cast<kElement*>(nullptr))};
        for (const tDDFVariant& value : values)
        {
            // The values are const and write takes a reference it may change, so a copy is saved.
            tDDFVariant saved = value;
            const std::string archive = write(saved, mode);
            // The target starts with a token so that loading has to replace an earlier value. For
            // the empty variant this shows that a stored -1 clears the target.
            tDDFVariant loaded(kToken("previous"));
            ASSERT_TRUE(read(archive, readMode, loaded)) << value.getType();
            EXPECT_TRUE(loaded == value) << value.getType();
        }
    }
    kMessageVariant empty;
    // In text each field starts with a line break and the nested ones with a tab. An empty variant
    // writes its type only, with no Data line.
    EXPECT_EQ(write(empty, kScribe::TEXT_WRITE), "\r\nValue: \r\n\tType: -1");
    kMessageVariant number(std::int32_t(5));
    EXPECT_EQ(write(number, kScribe::TEXT_WRITE), "\r\nValue: \r\n\tType: 0\r\n\tData: 5");
}

// Instances are kept by handle and archived as references: a handle read
// before or after the instance it names is made once the archive is read and
// answers the loaded instance; a handle to an instance that was gone when
// saved comes back null.
TEST(Variant, InstanceHandlesAreReferencesMadeOnceTheArchiveIsRead)
{
    struct tPlaced : kInstance
    {
    };
    for (const kScribe::keScribeMode mode : {kScribe::BINARY_WRITE, kScribe::TEXT_WRITE})
    {
        const kScribe::keScribeMode readMode =
            mode == kScribe::BINARY_WRITE ? kScribe::BINARY_READ : kScribe::TEXT_READ;
        tPlaced placed;
        auto* gone = new tPlaced();
        // The handle is taken while the instance lives and the instance is deleted afterwards, so
        // the handle names something that no longer exists when the archive is written.
        const kInstanceHandle goneHandle(gone);
        delete gone;
        ktArray<kInstanceHandle> list;
        list.add(kInstanceHandle(&placed));
        list.add(goneHandle);
        tDDFVariant before{kInstanceHandle(&placed)};
        tDDFVariant after{list};
        kScribe writer(mode);
        // The order matters: Before refers forward to an instance not yet in the archive, and
        // After refers back to one already there. The reader must ask for the same names in the
        // same order.
        writer.transcribe("Before", before);
        writer.transcribe("Placed", placed);
        writer.transcribe("After", after);
        writer.close();
        ASSERT_FALSE(writer.failed());
        const ktArray<char>& bytes = writer.getSavedBytes();
        // Loading goes into a second instance while the first still lives, so a handle that merely
        // kept the old address would not equal &loadedPlaced.
        tPlaced loadedPlaced;
        tDDFVariant loadedBefore;
        tDDFVariant loadedAfter;
        kScribe reader(bytes.getCount(), bytes.begin(), readMode);
        reader.transcribe("Before", loadedBefore);
        reader.transcribe("Placed", loadedPlaced);
        reader.transcribe("After", loadedAfter);
        // The handles are checked only after this call, because those read before the instance
        // cannot be completed earlier.
        reader.close();
        ASSERT_EQ(loadedBefore.getType(), 5);
        ASSERT_EQ(loadedAfter.getType(), 11);
        EXPECT_EQ(loadedBefore.get<kInstanceHandle>().get(), &loadedPlaced);
        const ktArray<kInstanceHandle>& loadedList = loadedAfter.get<ktArray<kInstanceHandle>>();
        // The dead handle keeps its place in the list as a null entry, so the count stays 2 and
        // later positions do not shift.
        ASSERT_EQ(loadedList.getCount(), 2);
        EXPECT_EQ(loadedList[0].get(), &loadedPlaced);
        EXPECT_EQ(loadedList[1], kInstanceHandle());
    }
}

TEST(Variant, ObjectArgumentsAreReferencesCheckedByType)
{
    // An object referenced by a message argument, saved as a plain value of
    // another type elsewhere in the archive, must not be patched in.
    std::int32_t number = 3;
    // The pointer holds the address of number under a false type. The test never uses the object
    // behind it; only the address has to match the value saved as "Number".
    kMessageVariant pointer(reinterpret_cast<kGameObject*>(&number));
    kScribe writer(kScribe::BINARY_WRITE);
    writer.transcribe("Number", number);
    writer.transcribe("Value", pointer);
    writer.close();
    const ktArray<char>& bytes = writer.getSavedBytes();
    std::int32_t readNumber = 0;
    kMessageVariant loaded;
    kScribe reader(bytes.getCount(), bytes.begin(), kScribe::BINARY_READ);
    reader.transcribe("Number", readNumber);
    reader.transcribe("Value", loaded);
    reader.close();
    // The mismatch makes the archive fail as a whole, yet the variant keeps its object tag 5 with
    // a null pointer, so no integer can be reached as an object.
    EXPECT_TRUE(reader.failed());
    ASSERT_EQ(loaded.getType(), 5);
    EXPECT_EQ(loaded.get<kGameObject*>(), nullptr);
}

TEST(Variant, StoredTagOutsideTheListFails)
{
    // With six types the valid tags are -1 to 5, so 6 and -2 are the nearest values outside on
    // either side.
    for (const char* text : {"\r\nValue: \r\n\tType: 6\r\n\tData: 1", "\r\nValue: \r\n\tType: -2"})
    {
        kMessageVariant loaded(true);
        std::string message;
        EXPECT_FALSE(read(std::string(text), kScribe::TEXT_READ, loaded, &message));
        EXPECT_NE(message.find("is not one of the 6 types"), std::string::npos) << message;
        // The variant held true before the read. A bad tag must leave it empty rather than with
        // the old value.
        EXPECT_TRUE(loaded.isEmpty());
    }
}
