/*
 * Checks the engine's own random numbers, its decimal parser and its bounded text formatting
 * against fixed results. The generator keeps one global state that each draw advances, so the
 * tests seed it first, except the one that checks the unseeded start in a separate process.
 */
#include "engine/External/kExternal_System.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

TEST(kSystemRand, SeededSequencesMatchTheConsoleLibrary)
{
    struct Row
    {
        std::uint32_t seed;
        std::int32_t values[5];
    };
    // Seed 0 steps to state 12345, whose bits 16 to 30 are 0. The row for seed 12345 is therefore
    // the row for seed 0 moved on by one draw.
    const Row rows[] = {
        {1u, {16838, 5758, 10113, 17515, 31051}},
        {0u, {0, 21468, 9988, 22117, 3498}},
        // The state wraps at 32 bits.
        {0xFFFFFFFFu, {15929, 4409, 9862, 26718, 8713}},
        {12345u, {21468, 9988, 22117, 3498, 16927}},
    };
    for (const Row& r : rows)
    {
        kSystem::srand(r.seed);
        for (std::int32_t v : r.values)
        {
            EXPECT_EQ(kSystem::rand(), v) << "seed " << r.seed;
        }
    }
}

// The state a replayed run hashes: the seed, then each step's new state
// (1 * 1103515245 + 12345 = 1103527590; its bits 16 to 30 are 16838).
TEST(kSystemRand, TheStateIsTheSeedThenEachStepsNewState)
{
    kSystem::srand(1u);
    EXPECT_EQ(kSystem::randomState(), 1u);
    EXPECT_EQ(kSystem::rand(), 16838);
    EXPECT_EQ(kSystem::randomState(), 1103527590u);
    kSystem::srand(0xFFFFFFFFu);
    EXPECT_EQ(kSystem::randomState(), 0xFFFFFFFFu);
    (void)kSystem::rand();
    // The unsigned product wraps modulo 2^32 to 3191464396. Its bits 16 to 30 are 15929, the first
    // value listed for this seed above.
    EXPECT_EQ(kSystem::randomState(), 0xFFFFFFFFu * 1103515245u + 12345u);
}

TEST(kSystemRand, StaysInRangeAndIgnoresTheHostGenerator)
{
    kSystem::srand(1u);
    const std::int32_t first = kSystem::rand();
    kSystem::srand(1u);
    std::srand(99u);
    (void)std::rand();
    EXPECT_EQ(kSystem::rand(), first) << "the host's generator must not disturb the engine's";
    // Each bound starts at the opposite end of the range, so the draws themselves must move both.
    std::int32_t lowest = 32767;
    std::int32_t highest = 0;
    // The run continues from seed 1 and is the same every time, so reaching both ends does not
    // depend on luck. Another seed or fewer draws could miss one.
    for (int i = 0; i < 100000; ++i)
    {
        const std::int32_t v = kSystem::rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
}

TEST(kSystemRand, UnseededStartsFromOne)
{
    // Run in a fresh process so that no earlier test has moved the state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The draws happen in the child process, so the result comes back as its exit code. The &&
    // fixes their order: 16838 first, then 5758, as for seed 1.
    EXPECT_EXIT(std::exit(kSystem::rand() == 16838 && kSystem::rand() == 5758 ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

TEST(kSystemAtoi, ConvertsTheLeadingDecimal)
{
    struct Row
    {
        const char* text;
        std::int32_t value;
    };
    // White space is skipped before the sign but not after it, so " - 5" gives 0. Parsing stops at
    // the first character that is not a decimal digit, so "0x1F" gives 0.
    const Row rows[] = {
        {"42", 42},
        {"  -17xyz", -17},
        {"+5", 5},
        {"\t\n\v\f\r 12", 12},
        {"007", 7},
        {"0x1F", 0},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {" - 5", 0},
        {"12 34", 12},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        // Beyond the 32-bit range: saturated, never undefined.
        {"2147483648", INT32_MAX},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999", INT32_MAX},
        {"-99999999999999999999999", INT32_MIN},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(kSystem::atoi(r.text), r.value) << '"' << r.text << '"';
    }
}

TEST(kSystemFormat, SprintfFormatsLikeTheCLibrary)
{
    char buffer[16];
    EXPECT_EQ(kSystem::sprintf(buffer, "%d-%s-%04X", 12, "ab", 0xBEEFu), 10);
    EXPECT_STREQ(buffer, "12-ab-BEEF");
    // Exactly fills the buffer with its terminator.
    char exact[6];
    EXPECT_EQ(kSystem::sprintf(exact, "%s", "hello"), 5);
    EXPECT_STREQ(exact, "hello");
}

TEST(kSystemFormat, SnprintfNeverWritesPastTheSize)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // Size 4 leaves room for three characters and the terminator. A result not below the size,
    // here 5, tells the caller that the text was cut.
    EXPECT_EQ(kSystem::snprintf(buffer, 4, "%s", "hello"), 5) << "returns the untruncated length";
    EXPECT_STREQ(buffer, "hel");
    EXPECT_EQ(buffer[4], 'x');
    // With size 0 nothing is written, so a null buffer is allowed and the call only measures the
    // text.
    EXPECT_EQ(kSystem::snprintf(nullptr, 0, "%d", 12345), 5);
    EXPECT_EQ(kSystem::snprintf(buffer, sizeof buffer, "%u", 7u), 1);
    EXPECT_STREQ(buffer, "7");
}
