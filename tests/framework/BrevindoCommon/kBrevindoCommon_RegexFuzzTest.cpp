// Deterministic mutation fuzzing of the expression compiler and matcher:
// random patterns from the grammar's own characters, and bit flips and cuts
// of the patterns the data languages use. Under the sanitizers any read out
// of bounds or runaway recursion fails the run, and every match found must
// agree with the expression's first-character set and, for expressions
// kept as flat steps, with the general matcher.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/kTestSupport_Random.h"
#include "framework/BrevindoCommon/kBrevindoCommon_Regex.h"

namespace
{
using tRandom = kTestRandom;

const char* const kSeeds[] = {
    "[\\s|\\t|\\n]*", "//.*(\\n)", "[\\a|_][\\w|_]*", "0|1|true|false", "-?[0-9]+", "-?[0-9]+(\\.[0-9]+)?f?",
    "\"((\\\\\")|.)*\"", "null|NULL", "\\[[\\s|\\t]*\\]", "[\\w|\\p]+", "(?:ab|c{2,3})+$", "[^a-z\\d]?\\b.",
};
const char kAlphabet[] = "()[]{}^$.*+?|\\-,:0123456789abnstdwxcplABSWDXCPu \"";

std::string randomSubject(tRandom& random)
{
    static const char kSubject[] = "ab01 _\t\n\"\\.-|;,fxyzTRUEnull";
    std::string s(random.below(24), ' ');
    for (char& c : s)
        c = random.below(16) == 0 ? static_cast<char>(random.next()) : kSubject[random.below(sizeof kSubject - 1)];
    return s;
}

// An expression kept as flat steps must match exactly as the general
// matcher does on its nodes (the steps are set aside to run it).
void expectFlatAgrees(kRegex* regex, const std::string& pattern, const std::string& subject)
{
    if (!regex->steps)
        return;
    const char* begin = subject.data();
    const char* end = begin + subject.size();
    tagRegexStep* steps = regex->steps;
    regex->steps = nullptr;
    const char* generalEnd = nullptr;
    const bool general = regex_matchNext(regex, begin, end, nullptr, &generalEnd);
    regex->steps = steps;
    const char* flatEnd = nullptr;
    EXPECT_EQ(regex_matchNext(regex, begin, end, nullptr, &flatEnd), general) << pattern << " on " << subject;
    EXPECT_EQ(flatEnd, generalEnd) << pattern << " on " << subject;
}

void exercise(const std::string& pattern, tRandom& random)
{
    const char* error = nullptr;
    kRegex* regex = regex_compile(pattern.c_str(), &error);
    if (!regex)
    {
        ASSERT_NE(error, nullptr) << pattern;
        return;
    }
    for (int i = 0; i < 3; ++i)
    {
        const std::string subject = randomSubject(random);
        const char* begin = nullptr;
        const char* end = nullptr;
        if (regex_matchNext(regex, subject.data(), subject.data() + subject.size(), &begin, &end))
        {
            ASSERT_EQ(begin, subject.data());
            ASSERT_TRUE(end >= begin && end <= subject.data() + subject.size()) << pattern;
            // The first-character set and the empty flag let a caller skip
            // the match; they must never rule out one that succeeds.
            if (end > begin)
                ASSERT_TRUE(regex_canStartWith(regex, *begin)) << pattern << " on " << subject;
            else
                ASSERT_TRUE(regex_canMatchEmpty(regex)) << pattern << " on " << subject;
        }
        expectFlatAgrees(regex, pattern, subject);
    }
    regex_free(regex);
}
} // namespace

TEST(RegexFuzz, RandomPatternsFromTheGrammar)
{
    tRandom random{0x9E3779B97F4A7C15ull};
    for (int n = 0; n < 60000; ++n)
    {
        std::string pattern(1 + random.below(20), ' ');
        for (char& c : pattern)
            c = kAlphabet[random.below(sizeof kAlphabet - 1)];
        exercise(pattern, random);
    }
}

TEST(RegexFuzz, MutatedLanguagePatterns)
{
    tRandom random{12345};
    for (int n = 0; n < 60000; ++n)
    {
        std::string pattern = kSeeds[random.below(sizeof kSeeds / sizeof kSeeds[0])];
        const int edits = 1 + static_cast<int>(random.below(3));
        for (int e = 0; e < edits && !pattern.empty(); ++e)
        {
            const std::size_t at = random.below(static_cast<std::uint32_t>(pattern.size()));
            switch (random.below(4))
            {
            case 0: // bit flip (a zero byte ends the pattern early)
                pattern[at] = static_cast<char>(pattern[at] ^ (1 << random.below(8)));
                break;
            case 1:
                pattern.resize(at);
                break;
            case 2:
                pattern.insert(at, 1, kAlphabet[random.below(sizeof kAlphabet - 1)]);
                break;
            default:
                pattern.erase(at, 1);
                break;
            }
        }
        exercise(pattern.c_str(), random);
    }
}

// Short sequences of one-character atoms, repetitions of them and optional
// groups of them, the expressions kept as flat steps, over subjects of few letters, so that
// repetitions meet the elements that follow them often: the flat matcher
// must agree with the general one on every subject.
TEST(RegexFuzz, FlatPatternsMatchAsTheGeneralMatcher)
{
    static const char* const kAtoms[] = {"a", "b", "[ab]", ".", "\\d", "[^a]", "0"};
    static const char* const kQuantifiers[] = {"", "", "*", "+", "?", "{2}", "{1,2}", "{0,3}", "{2,}"};
    // Optional groups of such elements, which stay flat too.
    static const char* const kGroups[] = {"(ab)?", "(?:\\d+)?", "(a*b)?", "(0)?", "([ab]+1?)?"};
    tRandom random{777};
    int flatCount = 0;
    for (int n = 0; n < 20000; ++n)
    {
        std::string pattern = random.below(2) ? "^" : "";
        for (int e = 0, count = 1 + static_cast<int>(random.below(4)); e < count; ++e)
        {
            if (random.below(5) == 0)
            {
                pattern += kGroups[random.below(sizeof kGroups / sizeof kGroups[0])];
                continue;
            }
            pattern += kAtoms[random.below(sizeof kAtoms / sizeof kAtoms[0])];
            pattern += kQuantifiers[random.below(sizeof kQuantifiers / sizeof kQuantifiers[0])];
        }
        kRegex* regex = regex_compile(pattern.c_str(), nullptr);
        ASSERT_NE(regex, nullptr) << pattern;
        if (regex->steps)
            ++flatCount;
        for (int i = 0; i < 8; ++i)
        {
            std::string subject(random.below(8), ' ');
            for (char& c : subject)
                c = "ab01"[random.below(4)];
            expectFlatAgrees(regex, pattern, subject);
        }
        regex_free(regex);
    }
    // Most of them are flat (a repetition before a repetition with a
    // minimum of 2 or more is not).
    EXPECT_GT(flatCount, 12000) << flatCount;
}

TEST(RegexFuzz, DeepNestingIsRefused)
{
    const std::string ok = std::string(kRegex::MAX_GROUP_DEPTH, '(') + "a" + std::string(kRegex::MAX_GROUP_DEPTH, ')');
    kRegex* regex = regex_compile(ok.c_str(), nullptr);
    ASSERT_NE(regex, nullptr);
    const char text[] = "a";
    EXPECT_TRUE(regex_matchNext(regex, text, text + 1, nullptr, nullptr));
    regex_free(regex);
    const std::string deep = std::string(100000, '(');
    const char* error = nullptr;
    EXPECT_EQ(regex_compile(deep.c_str(), &error), nullptr);
    EXPECT_STREQ(error, "nesting too deep");
    // Long flat patterns and alternations do not recurse.
    std::string alternatives = "a";
    for (int i = 0; i < 50000; ++i)
        alternatives += "|b";
    alternatives += "|c";
    regex = regex_compile(alternatives.c_str(), nullptr);
    ASSERT_NE(regex, nullptr);
    const char c[] = "c";
    EXPECT_TRUE(regex_matchNext(regex, c, c + 1, nullptr, nullptr));
    regex_free(regex);
}
