/*
 * Pins down the string's edge cases, its memory use and its behaviour when memory runs out, along
 * with the literal wrapper and the number converter. Single-expression cases sit in a table whose
 * lambdas turn each result into text, and one parameterised test compares that text with the
 * expected one. Cases that need several steps, a chosen heap or an exhausted one are separate
 * tests. Several operations read from the very text they replace, which forces an order on the
 * string: copy the source first, free the old block afterwards.
 */
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "engine/StandardLibrary/kStandardLibrary_StringConverter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "kStandardLibrary_ContainerTestSupport.h"

using containertest::destroyOnHeap;

namespace
{
// A string's whole state as text: its characters (embedded NULs included)
// and whether it keeps a block. Tests compare against this so that an empty
// string that still holds a block is caught.
std::string state(const kString& s)
{
    std::string text(s.c_str(), static_cast<std::size_t>(s.length()));
    // A zero length must come with an empty C text. If old characters still showed through
    // c_str(), the marker returned here would match no expected value in the table.
    if (s.length() == 0 && std::strlen(s.c_str()) != 0)
        return "<bad empty>";
    return "'" + text + "'";
}

struct EdgeCase
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // Called inside the test body, so the string work runs there and not while the static table is
    // being built.
    std::function<std::string()> actual;
    std::string expected;
};

// GoogleTest finds this by its name and argument type, and prints the case's name in a report
// instead of the raw bytes of the struct.
void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string number(long v)
{
    // Comparison results that are bool arrive here as 1 or 0, which is why the table expects "1"
    // and "0" for them.
    return std::to_string(v);
}

// The first rows fix an unusual rule: an empty string compares as -1 against "", so == "" answers
// false, yet it compares as 0 against null and equals another empty kString. Code that wants to
// know whether a string is empty should therefore ask isEmpty() and not compare with "".
const EdgeCase kEdgeCases[] = {
    {"EmptyCStringGivesNoText", [] { return state(kString("")); }, "''"},
    {"EmptyCompareWithEmptyCString", [] { return number(kString("").compare("")); }, "-1"},
    {"EmptyEqualsEmptyCStringIsFalse", [] { return number(kString("") == ""); }, "0"},
    {"EmptyCompareWithNull", [] { return number(kString("").compare(static_cast<const char*>(nullptr))); }, "0"},
    {"NonEmptyCompareWithNull", [] { return number(kString("a").compare(static_cast<const char*>(nullptr))); }, "1"},
    {"TwoEmptyStringsAreEqual", [] { return number(kString() == kString("")); }, "1"},
    {"NullCStringGivesNoText", [] { return state(kString(static_cast<const char*>(nullptr))); }, "''"},
    {"SelfAppendDoubles",
     [] {
         kString s("abc");
         // Source and target are the same object, so the three characters have to be read before
         // the old block goes.
         s += s;
         return state(s);
     },
     "'abcabc'"},
    {"SubstrNegativePositionStartsAtZero", [] { return state(kString("abcdef").substr(-5, 3)); }, "'abc'"},
    {"SubstrCountClampedToTheEnd", [] { return state(kString("abcdef").substr(4, 10)); }, "'ef'"},
    {"SubstrAtTheLengthIsEmpty", [] { return state(kString("abcdef").substr(6, 1)); }, "''"},
    {"SubstrToTheEnd", [] { return state(kString("abcdef").substr(2)); }, "'cdef'"},
    {"SubstrPastTheEndIsEmpty", [] { return state(kString("abcdef").substr(6)); }, "''"},
    {"RsubstrTakesTheFirstCharacters", [] { return state(kString("abcdef").rsubstr(2)); }, "'ab'"},
    {"RsubstrLongerThanTheText", [] { return state(kString("abcdef").rsubstr(9)); }, "'abcdef'"},
    {"RsubstrNegativeIsEmpty", [] { return state(kString("abcdef").rsubstr(-1)); }, "''"},
    {"RtrimRemovesTheFirstCharacters",
     [] {
         kString s("abcdef");
         // Despite its name, rtrim takes characters off the front: 2 removes "ab". In the same way
         // rsubstr(2) keeps the first two characters.
         return state(s.rtrim(2));
     },
     "'cdef'"},
    {"CleanStripsBothEnds",
     [] {
         kString s("  a b \t");
         // The argument is a set of characters, not a text to match. The blank between a and b
         // stays because stripping stops at the first character outside the set.
         return state(s.clean(" \t"));
     },
     "'a b'"},
    {"CleanOfOnlyBlanksIsEmpty",
     [] {
         kString s("    ");
         return state(s.clean(" \t"));
     },
     "''"},
    {"CleanWithNullSetChangesNothing",
     [] {
         kString s(" a ");
         return state(s.clean(nullptr));
     },
     "' a '"},
    {"ReplaceResumesAfterTheInsertedText",
     [] {
         kString s("aba");
         // The search goes on behind the inserted "aa": a, b, a becomes aa, b, aa. Searching the
         // inserted text again would find another "a" each time and never finish.
         s.replace("a", "aa");
         return state(s);
     },
     "'aabaa'"},
    {"ReplaceByNullRemoves",
     [] {
         kString s("a-b-c");
         s.replace("-", nullptr);
         return state(s);
     },
     "'abc'"},
    {"ReplaceRangeInTheMiddle",
     [] {
         kString s("abcdef");
         // Position 1 and count 3 cut out "bcd", and the replacement may differ in length: 6 - 3 +
         // 2 gives 5 characters.
         s.replace(1, 3, "XY");
         return state(s);
     },
     "'aXYef'"},
    {"FindOfAnEmptyTextIsMinusOne", [] { return number(kString("abc").find(0, "")); }, "-1"},
    {"FindOfATextFromAPosition", [] { return number(kString("abcabc").find(2, "bc")); }, "4"},
    {"FindOfATextThatRunsOffTheEnd", [] { return number(kString("abcab").find(0, "abx")); }, "-1"},
    {"FindOfACharFromANegativePosition", [] { return number(kString("abc").find(-3, 'a')); }, "0"},
    {"RfindFromBeyondTheEnd", [] { return number(kString("abca").rfind(100, 'a')); }, "3"},
    {"RfindFromANegativePosition", [] { return number(kString("abca").rfind(-1, 'a')); }, "-1"},
    {"CopyToABufferOfOneWritesOnlyTheNul",
     [] {
         char buffer[4] = {'x', 'x', 'x', 'x'};
         // The size counts the terminating NUL, so a size of 1 leaves room for no characters. The
         // x filling shows that the bytes behind it stay untouched.
         kString("abc").copyTo(buffer, 1);
         return std::string(buffer, 4);
     },
     std::string("\0xxx", 4)},
    {"CopyToCutsAtTheBufferSize",
     [] {
         char buffer[8];
         kString("abcdef").copyTo(buffer, 4);
         return std::string(buffer);
     },
     "abc"},
    {"PrintfKeepsTheFirst2047Characters",
     [] {
         kString s;
         // The arguments make 2100 characters, of which 2047 are kept. The last kept one, at index
         // 2046, is the 47th y.
         s.printf("%s%s", std::string(2000, 'x').c_str(), std::string(100, 'y').c_str());
         return number(s.length()) + (s[2046] == 'y' ? " y" : " ?");
     },
     "2047 y"},
    {"PrintfWithANullFormatEmpties",
     [] {
         kString s("old");
         s.printf(nullptr);
         return state(s);
     },
     "''"},
    {"AppendingTheNulCharacterChangesNothing",
     [] {
         kString s("ab");
         s += '\0';
         return state(s);
     },
     "'ab'"},
    {"SetWithACountKeepsEmbeddedNuls",
     [] {
         kString s;
         // The expected text is built with a length of 5, two quotes and three characters, because
         // a plain literal would end at the NUL.
         s.set("a\0b", 3);
         return state(s);
     },
     std::string("'a\0b'", 5)},
    {"CaseChangesOnlyAsciiLetters",
     [] {
         // In Latin-1 the bytes e9 and c9 are the two cases of one letter, so a conversion that
         // looked beyond ASCII would change them.
         kString s("aZ9\xe9");
         s.uppercase();
         kString t("aZ9\xc9");
         t.lowercase();
         return state(s) + state(t);
     },
     "'AZ9\xe9''az9\xc9'"},
    {"OperatorPlusLeavesTheOperandsAlone",
     [] {
         const kString a("ab");
         return state(a + "cd" + 'e') + state(a);
     },
     "'abcde''ab'"},
};

class kStringEdgeCase : public ::testing::TestWithParam<EdgeCase>
{
};

TEST_P(kStringEdgeCase, GivesTheExpectedResult)
{
    EXPECT_EQ(GetParam().actual(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(kString, kStringEdgeCase, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& param) { return param.param.name; });

// The source of each operation lies in the string's own text, which the
// operation replaces (the sanitizers catch a read of the freed block).
TEST(kString, OwnTextAsTheSourceIsCopiedBeforeItIsFreed)
{
    kString s("abcdef");
    EXPECT_TRUE(s.set(s));
    EXPECT_EQ(s, "abcdef");
    // The source starts inside the current text, two characters in, so the result is "cdef".
    EXPECT_TRUE(s.set(s.c_str() + 2));
    EXPECT_EQ(s, "cdef");
    EXPECT_TRUE(s.set(s.c_str(), 2));
    EXPECT_EQ(s, "cd");
    s = s.c_str() + 1;
    EXPECT_EQ(s, "d");
    s = s;
    EXPECT_EQ(s, "d");

    s = "xy";
    // Each call doubles the text, first through a pointer and then through the object: 2, 4, then
    // 8 characters.
    EXPECT_TRUE(s.add(s.c_str()));
    EXPECT_TRUE(s.add(s));
    EXPECT_EQ(s, "xyxyxyxy");

    // Both arguments point into the string being formatted, so the result has to be complete
    // before the old text is replaced.
    s.printf("%s|%s", s.c_str(), &s[6]);
    EXPECT_EQ(s, "xyxyxyxy|xy");

    s = "a.b";
    s.replace(1, 1, s.c_str() + 2);
    EXPECT_EQ(s, "abb");
    // Search text and replacement both lie in "abb": "bb" is found at position 1 and replaced by
    // the whole "abb", which gives "aabb".
    s.replace(s.c_str() + 1, s.c_str());
    EXPECT_EQ(s, "aabb");
}

TEST(kString, EveryChangeTakesABlockOfExactlyTheLengthPlusOne)
{
    kABCHeap& heap = containertest::namedHeap();
    auto* s = new (heap) kString("abc");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(&s->getHeap(), &heap);
    EXPECT_EQ(kMemorySystem::get().whatHeap(s->c_str()), &heap);

    // Measured with 3 + 1 bytes in use. Adding 7 characters needs 11, a difference of 7; cutting 5
    // off the front leaves 5 + 1, a difference of 2.
    const std::int32_t withThree = heap.getAllocationBytes();
    s->add("defghij");
    EXPECT_EQ(heap.getAllocationBytes() - withThree, 7);
    s->rtrim(5);
    EXPECT_EQ(heap.getAllocationBytes() - withThree, 2);
    EXPECT_EQ(*s, "fghij");
    s->release();
    EXPECT_TRUE(s->isEmpty());
    // None of these three inputs carries a character, so the string stays empty and c_str() still
    // gives a readable empty text.
    s->add("");
    s->add(nullptr, 3);
    s->set("x", 0);
    EXPECT_EQ(std::strcmp(s->c_str(), ""), 0);

    // A copy made on the stack belongs to the default heap.
    s->set("text");
    kString copy(*s);
    EXPECT_EQ(kMemorySystem::get().whatHeap(copy.c_str()), kMemorySystem::get().getDefaultHeap());
    destroyOnHeap(s);
}

TEST(kString, ComparisonsFollowTheCRuntimeOrder)
{
    const kString a("apple");
    const kString b("banana");
    EXPECT_LT(a.compare(b), 0);
    EXPECT_GT(b.compare(a), 0);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a == "apple");
    EXPECT_TRUE(a != "apples");
    EXPECT_TRUE(a != b);
    EXPECT_LT(kString().compare(a), 0);
    EXPECT_EQ(a.compare(kString("apple")), 0);
}

TEST(kString, ReplacingCharactersWorksInPlace)
{
    kString s("a\r\nb\r");
    // One character replaces another, so the length stays the same. The existing \n is kept and no
    // pairs are merged.
    s.replace('\r', '\n');
    EXPECT_EQ(s, "a\n\nb\n");
    s[0] = 'z';
    EXPECT_EQ(s[0], 'z');
    EXPECT_EQ(s.substr(0, 1), "z");
}

TEST(kString, AllocationFailureLeavesTheStringUnchanged)
{
    auto* s = new (containertest::arenaHeap()) kString("keep");
    ASSERT_NE(s, nullptr);
    {
        containertest::Exhaustion exhaustion;
        exhaustion.exhaust();
        // The new block has to be obtained before the old one is given up, otherwise a refusal
        // would lose "keep".
        EXPECT_FALSE(s->set("other text"));
        EXPECT_FALSE(s->set(s->c_str() + 1));
        EXPECT_FALSE(s->add("more"));
        EXPECT_FALSE(s->add(*s));
        *s += 'x';
        *s = "assigned";
        EXPECT_FALSE(s->replace(0, 1, "K"));
        EXPECT_FALSE(s->replace("e", "E"));
        // Shortening also takes a new block, so it can fail too. Either call, had it worked, would
        // have left "eep".
        s->rtrim(1);
        s->clean("k");
        EXPECT_EQ(*s, "keep");
        // Emptying needs no memory.
        EXPECT_TRUE(s->set(nullptr));
        EXPECT_TRUE(s->isEmpty());
    }
    EXPECT_TRUE(s->set("back"));
    EXPECT_EQ(*s, "back");
    destroyOnHeap(s);
}

TEST(kStaticString, WrapsTheLiteralWithoutCopying)
{
    static const char literal[] = "Wall";
    // A constexpr pointer needs an address fixed before run time, which is why the array is
    // static.
    constexpr kStaticString s(literal);
    EXPECT_EQ(s.c_str(), literal);
    EXPECT_EQ(sizeof(kStaticString), sizeof(const char*));
}
} // namespace

TEST(kStringConverter, WholeNumbersInDecimalAndOthersWithTwoDecimals)
{
    const struct
    {
        kString text;
        const char* expected;
    } cases[] = {
        {kStringConverter::toString<std::int32_t>(0), "0"},
        {kStringConverter::toString<std::int32_t>(-2147483647 - 1), "-2147483648"},
        {kStringConverter::toString<std::uint32_t>(4294967295u), "4294967295"},
        {kStringConverter::toString<long>(-42), "-42"},
        {kStringConverter::toString<unsigned long>(9999), "9999"},
        {kStringConverter::toString<float>(3.14159f), "3.14"},
        {kStringConverter::toString<float>(-0.5f), "-0.50"},
        {kStringConverter::toString<float>(2.0f), "2.00"},
        {kStringConverter::toString<double>(1234.567), "1234.57"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.text.c_str(), c.expected);
}
