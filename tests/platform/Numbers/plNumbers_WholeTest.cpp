// Script and data numbers taken as integers: the edges of each type, the
// fraction dropped toward zero, and what has no whole number in the type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Numbers/plNumbers_Whole.h"

namespace
{

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INFINITE = std::numeric_limits<double>::infinity();

// One input with the answers of both conversions. When whole is true they agree on out; when it is
// false, out is just the saturated answer.
template <class T> struct tCase
{
    double value;
    bool whole;
    T out; // the whole number, or what a saturated conversion gives
};

template <class T> void check(const tCase<T>& c, T notANumber)
{
    // 77 marks the target as untouched. No row that is refused may expect 77 from the plain
    // conversion by any other route.
    T out = 77;
    EXPECT_EQ(pl::wholeNumber(c.value, out), c.whole) << c.value;
    EXPECT_EQ(out, c.whole ? c.out : T{77}) << c.value << ": a refusal leaves the target alone";
    EXPECT_EQ(pl::saturatedWholeNumber(c.value, notANumber), c.out) << c.value;
}

TEST(WholeNumbers, ThirtyTwoBitSigned)
{
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    // The fraction is dropped before the range is judged, so anything strictly between MIN - 1 and
    // MAX + 1 is accepted: 2147483647.99 gives MAX, while 2147483648.0 is refused and saturates.
    // The NaN row expects -5, the fallback passed to check, which no clamping could produce.
    const tCase<std::int32_t> cases[] = {
        {0.0, true, 0},
        {-0.0, true, 0},
        {1.9, true, 1},
        {-1.9, true, -1},
        {2147483647.0, true, MAX},
        {2147483647.99, true, MAX},
        {2147483648.0, false, MAX},
        {-2147483648.0, true, MIN},
        {-2147483648.99, true, MIN},
        {-2147483649.0, false, MIN},
        {1e10, false, MAX},
        {1e20, false, MAX},
        {-1e20, false, MIN},
        {INFINITE, false, MAX},
        {-INFINITE, false, MIN},
        {NOT_A_NUMBER, false, -5},
    };
    for (const auto& c : cases)
        check<std::int32_t>(c, -5);
}

TEST(WholeNumbers, UnsignedAndSixtyFourBit)
{
    // -0.99 drops to 0 and is accepted even for an unsigned type, but -1.0 is already out of range
    // and clamps to 0.
    const tCase<std::uint32_t> unsigned32[] = {
        {4294967295.5, true, 4294967295u},
        {4294967296.0, false, 4294967295u},
        {-0.99, true, 0u},
        {-1.0, false, 0u},
        {NOT_A_NUMBER, false, 3u},
    };
    for (const auto& c : unsigned32)
        check<std::uint32_t>(c, 3u);
    // The largest value, 2^64 - 1, has no exact double and rounds up to 2^64. A range check that
    // accepted everything up to the converted maximum would let 2^64 through, so that edge is
    // tested.
    const tCase<std::uint64_t> unsigned64[] = {
        {std::ldexp(1.0, 64), false, std::numeric_limits<std::uint64_t>::max()},
        {std::ldexp(1.0, 63), true, std::uint64_t{1} << 63},
        {1e20, false, std::numeric_limits<std::uint64_t>::max()},
        {-1e20, false, 0u},
    };
    for (const auto& c : unsigned64)
        check<std::uint64_t>(c, 0u);
    // The range is lopsided in doubles: 2^63 is one too many, while -2^63 is exactly the minimum
    // and is accepted.
    const tCase<std::int64_t> signed64[] = {
        {std::ldexp(1.0, 63), false, std::numeric_limits<std::int64_t>::max()},
        {-std::ldexp(1.0, 63), true, std::numeric_limits<std::int64_t>::min()},
        {9007199254740993.0, true, 9007199254740992}, // the double nearest
    };
    for (const auto& c : signed64)
        check<std::int64_t>(c, 0);
}

} // namespace
