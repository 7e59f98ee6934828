/*
 * Checks the expression compiler and matcher through tables of worked examples and a few direct
 * tests. Most examples go through run, which compiles, matches at the start of the subject and
 * folds the outcome into one string, so matches, failures and compile errors share one table. A
 * second table lists the characters that each expression can start with and compares them with the
 * compiled set over all 256 byte values. The direct tests cover the match limits and outputs, the
 * node layout and repetitions whose body matches nothing. Every compiled expression is released
 * with regex_free by the code that compiled it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/BrevindoCommon/kBrevindoCommon_Regex.h"

namespace
{
// Compiles pattern and matches it at the start of subject: the matched text,
// or "<no match>", or "<error: message>".
std::string run(const std::string& pattern, const std::string& subject)
{
    // Starts as null so that the check after a successful compile shows that no message was
    // written.
    const char* error = nullptr;
    kRegex* regex = regex_compile(pattern.c_str(), &error);
    if (!regex)
        return std::string("<error: ") + (error ? error : "null") + ">";
    EXPECT_EQ(error, nullptr);
    const char* begin = nullptr;
    const char* end = nullptr;
    const bool matched =
        regex_matchNext(regex, subject.data(), subject.data() + subject.size(), &begin, &end);
    // The expression can go before the result is read, because begin and end point into subject
    // and not into the expression.
    regex_free(regex);
    if (!matched)
        return "<no match>";
    // A match is anchored: it begins at the first character or fails, and nothing searches further
    // along the subject. That is why "[\\a|_][\\w|_]*" gives no match on "1abc".
    EXPECT_EQ(begin, subject.data());
    return std::string(begin, end);
}

struct tCase
{
    // The expected text takes one of the three forms run returns, so an empty expected string
    // means an empty match, not a failure.
    const char* pattern;
    std::string subject;
    std::string expected;
};

// Must stay above kCases, whose initializers copy it: objects in one source file are initialized
// in order of definition.
const std::string kHigh = std::string(1, static_cast<char>(0xE9));

// A repetition takes its first character before it looks ahead. In "a*a" on "aa" the star takes
// one a, sees that the next element fits and stops; on "a" it has already used the only character,
// so the match fails. Counts are kept in 16 bits: a{65537} behaves as a{1}, since 65537 - 65536 =
// 1. A count of nine digits still compiles, while one of ten is refused as an overflow. Rows with
// an empty subject can only show a compile error or no match.
const tCase kCases[] = {
    // Repetitions stop by looking one element ahead and never retry.
    {"a*a", "aa", "aa"},
    {"a*a", "a", "<no match>"},
    {"//.*(\\n)", "//\nabc\n", "//\nabc\n"},
    {"//.*(\\n)", "// x\ny\n", "// x\n"},
    {"\"((\\\\\")|.)*\"", "\"a\\\"b\" tail\"", "\"a\\\"b\""},
    {"\"((\\\\\")|.)*\"", "\"\"abc", "<no match>"},
    {"-?[0-9]+(\\.[0-9]+)?f?", "12.5f", "12.5f"},
    {"-?[0-9]+(\\.[0-9]+)?f?", "-3;", "-3"},
    {"-?[0-9]+(\\.[0-9]+)?f?", ".5", "<no match>"},
    {"0|1|true|false", "10", "1"},
    {"0|1|true|false", "false", "false"},
    {"[\\d|\\-]*", "abc", ""},
    {"[\\s|\\t|\\n]*", " \t|\n x", " \t|\n "},
    {"[\\a|_][\\w|_]*", "_ab1|c d", "_ab1|c"},
    {"[\\a|_][\\w|_]*", "1abc", "<no match>"},
    {"a{2,3}", "aaaa", "aaa"},
    {"a{2}", "a", "<no match>"},
    {"a{2,}", "aaaaa", "aaaaa"},
    {"a{65537}", "aaa", "a"},
    {"a{0}b", "b", "b"},
    // Anchors, groups, alternation.
    {"^ab", "abc", "ab"},
    {"a^b", "a^b", "a^b"},
    {"(^a|^b)c", "bc", "bc"},
    {"(?:ab)+", "ababx", "abab"},
    {"ab$", "ab", "ab"},
    {"ab$", "abc", "<no match>"},
    {"a|b|c|d", "d", "d"},
    {"x(a|bc)y", "xbcy", "xbcy"},
    // Literal operators where an atom is expected.
    {"*a", "*a", "*a"},
    {")", ")", ")"},
    {"a??", "a?", "a?"},
    {"a?{", "{", "{"},
    {"a|b^", "b^", "b^"},
    {"a|^", "", "<error: letter expected>"},
    // Classes.
    {"[]a]+", "]a]b", "]a]"},
    {"[-a]+", "-a-b", "-a-"},
    {"[a-c-e]+", "abc-ef", "abc-e"},
    {"[^a-c]", "d", "d"},
    {"[^a-c]", "b", "<no match>"},
    {"[\\b]", "b", "b"},
    {"[\\]]", "]", "]"},
    {"[\\n-\\r]+", "\n\v\r\t", "\n\v\r"},
    {"\\d+\\D", "12a", "12a"},
    {"\\l\\u", "aB", "aB"},
    {"\\l", "A", "<no match>"},
    {"\\x\\X", "fg", "fg"},
    {"\\p\\P", "!a", "!a"},
    {"\\c\\C", "\x01" "a", "\x01" "a"},
    {"\\s\\S", " x", " x"},
    {"\\.\\*", ".*", ".*"},
    // Bytes of 0x80 and above are negative: only dots and negated classes.
    {".", kHigh, kHigh},
    {"\\A", kHigh, kHigh},
    {"\\W", kHigh, kHigh},
    {"\\S", kHigh, kHigh},
    {"\\D", kHigh, kHigh},
    {"\\X", kHigh, kHigh},
    {"\\C", kHigh, kHigh},
    {"\\P", kHigh, kHigh},
    {"[^a]", kHigh, kHigh},
    {"\\a", kHigh, "<no match>"},
    {"\\w", kHigh, "<no match>"},
    {"\\p", kHigh, "<no match>"},
    {"\\c", kHigh, "<no match>"},
    {"[ -~]", kHigh, "<no match>"},
    // Word boundaries.
    {"ab\\b", "ab c", "ab"},
    {"a\\b", "ab", "<no match>"},
    {"a\\B", "ab", "a"},
    {"\\bab", "ab", "ab"},
    {"ab\\b", "ab", "ab"},
    // Compile messages.
    {"a**", "", "<error: unexpected character>"},
    {"a+*", "", "<error: unexpected character>"},
    {"a)", "", "<error: unexpected character>"},
    {"(a**)", "", "<error: expected paren>"},
    {"(?a)", "", "<error: expected paren>"},
    {"(ab", "", "<error: expected paren>"},
    {"a{2,3", "", "<error: expected paren>"},
    {"a{2,", "", "<error: expected paren>"},
    {"[a-]", "", "<error: unfinished range>"},
    {"[z-a]", "", "<error: invalid range>"},
    {"[\\d-z]", "", "<error: cannot use character classes in ranges>"},
    {"[abc", "", "<error: letter expected>"},
    {"a\tb", "", "<error: letter expected>"},
    {"[a-\x01]", "", "<error: letter expected>"},
    {"a{x}", "", "<error: number expected>"},
    {"a{1234567890}", "", "<error: overflow in numeric constant>"},
    {"a{123456789}", "", "<no match>"},
    {"a{2;", "", "<error: , or } expected>"},
    {"", "", "<error: letter expected>"},
    {"a\\", "", "<error: letter expected>"},
    {"[a\\", "", "<error: letter expected>"},
    {"a|", "", "<error: letter expected>"},
};

class RegexTable : public ::testing::TestWithParam<tCase>
{
};

TEST_P(RegexTable, MatchesOrFailsAsSpecified)
{
    // The pattern is streamed because a failing row would otherwise show just the two result
    // strings.
    const tCase& c = GetParam();
    EXPECT_EQ(run(c.pattern, c.subject), c.expected) << "pattern " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Examples, RegexTable, ::testing::ValuesIn(kCases));

TEST(Regex, MatchNeedsASubjectAndWritesOnlyGivenOutputs)
{
    kRegex* regex = regex_compile("[\\d]*", nullptr);
    ASSERT_NE(regex, nullptr);
    const char text[] = "12";
    // An empty range fails even though "[\\d]*" can match nothing, and so does a range whose end
    // lies before its begin. Callers that want the empty match must ask regex_canMatchEmpty.
    EXPECT_FALSE(regex_matchNext(regex, text, text, nullptr, nullptr));
    EXPECT_FALSE(regex_matchNext(regex, text + 1, text, nullptr, nullptr));
    const char* end = nullptr;
    EXPECT_TRUE(regex_matchNext(regex, text, text + 2, nullptr, &end));
    EXPECT_EQ(end, text + 2);
    regex_free(regex);
    // Freeing null has to be accepted, so callers need no check of their own.
    regex_free(nullptr);
}

TEST(Regex, NodeTableFollowsTheGrammar)
{
    // The whole expression is group 0 and the parentheses are group 1, hence a groupCount of 2. A
    // group holds its number in right and its first element in left; elements that follow each
    // other are chained by next, with -1 at the end.
    kRegex* regex = regex_compile("(a|b)*c", nullptr);
    ASSERT_NE(regex, nullptr);
    const tagRegexNode* n = regex->nodes;
    EXPECT_EQ(regex->root, 0);
    EXPECT_EQ(n[0].type, REGEX_GROUP);
    EXPECT_EQ(n[0].right, 0);
    EXPECT_EQ(regex->groupCount, 2);
    const tagRegexNode& repeat = n[n[0].left];
    ASSERT_EQ(repeat.type, REGEX_REPEAT);
    // The two limits share one 32-bit value: the minimum in the upper half, here 0, and the
    // maximum in the lower half, where 0xFFFF stands for no limit.
    EXPECT_EQ(static_cast<std::uint32_t>(repeat.right), 0xFFFFu); // 0 .. unbounded
    const tagRegexNode& group = n[repeat.left];
    EXPECT_EQ(group.type, REGEX_GROUP);
    EXPECT_EQ(group.right, 1);
    const tagRegexNode& alternation = n[group.left];
    EXPECT_EQ(alternation.type, REGEX_ALTERNATE);
    EXPECT_EQ(alternation.next, -1);
    // A literal has no type code of its own: its node type is the character itself.
    EXPECT_EQ(n[alternation.left].type, 'a');
    EXPECT_EQ(n[alternation.right].type, 'b');
    EXPECT_EQ(n[repeat.next].type, 'c');
    regex_free(regex);
}

TEST(Regex, EmptyIterationsEndAtTheLimit)
{
    // Nested repetitions of something that matches nothing terminate, and
    // the minimum is reached by empty iterations.
    EXPECT_EQ(run("((a*)*)*b", "b"), "b");
    // Each pass of the group matches nothing at b, yet three such passes count towards the minimum
    // of 3, so b is reached.
    EXPECT_EQ(run("(a*){3}b", "b"), "b");
    // With a minimum of 3 above the maximum of 2 the repetition can never be satisfied.
    EXPECT_EQ(run("(a*){3,2}", "b"), "<no match>");
}

struct tFirstCase
{
    const char* pattern;
    std::string starts; // the characters a non-empty match can begin with
    bool allBut;        // starts lists the characters that are not in the set
    bool empty;         // whether a match can be empty
};

// An element that may be skipped adds the start of what follows it: in "a?b?c" both a and b can be
// absent, so a, b and c are all possible starts. Anchors and word boundaries take no character and
// are passed over, as in "\\bq".
const tFirstCase kFirstCases[] = {
    {"^abc", "a", false, false},
    {"a*b", "ab", false, false},
    {"a?b?c", "abc", false, false},
    {"a+b", "a", false, false},
    {"x|yz|^w", "xyw", false, false},
    {"(a*)(b?)c", "abc", false, false},
    {"(?:a|b*)", "ab", false, true},
    {"a*", "a", false, true},
    {"[a-c_]+", "abc_", false, false},
    {"[-a]", "-a", false, false},
    {"[^a\\d]", "a0123456789", true, false},
    {"\\d{2}", "0123456789", false, false},
    {"[\\s|\\t|\\n]*", " \t\n\v\f\r|", false, true},
    {"\\W", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_", true, false},
    {".x", "", true, false},
    {"$", "", false, true},
    {"\\bq", "q", false, false},
    {"-?[0-9]+(\\.[0-9]+)?f?", "-0123456789", false, false},
    {"\"((\\\\\")|.)*\"", "\"", false, false},
};

class RegexFirstTable : public ::testing::TestWithParam<tFirstCase>
{
};

// The characters an expression can start with, worked out once at compile
// time, over every byte (bytes from 0x80 belong only to negated sets).
TEST_P(RegexFirstTable, FirstCharactersAndEmptyMatches)
{
    const tFirstCase& c = GetParam();
    kRegex* regex = regex_compile(c.pattern, nullptr);
    ASSERT_NE(regex, nullptr) << c.pattern;
    for (int byte = 0; byte < 256; ++byte)
    {
        const char ch = static_cast<char>(byte);
        // Byte 0 counts as not listed, because find looks at the string's characters and not at
        // its terminator.
        const bool listed = c.starts.find(ch) != std::string::npos;
        // The inequality flips the list when allBut is set: for "[^a\\d]" the letter a is listed
        // and allBut is true, so the expected answer is false, while for b it is true.
        EXPECT_EQ(regex_canStartWith(regex, ch), listed != c.allBut) << c.pattern << " byte " << byte;
    }
    EXPECT_EQ(regex_canMatchEmpty(regex), c.empty) << c.pattern;
    regex_free(regex);
}

INSTANTIATE_TEST_SUITE_P(Examples, RegexFirstTable, ::testing::ValuesIn(kFirstCases));
} // namespace
