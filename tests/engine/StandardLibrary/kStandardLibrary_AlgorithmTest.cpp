/*
 * Checks the sort, search, comparison and swap helpers of kAlgorithm, along with ktMin, ktMax and
 * the compare functors. Inputs are small tables with repeated values, since ties are where the
 * results could differ: equal keys carry a tag, and equal objects are told apart by address. Each
 * test builds its own data, so the tests can run in any order.
 */
#include "engine/StandardLibrary/kStandardLibrary_Algorithm.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"

namespace
{
// Ordered by key only; tag tells equal keys apart.
struct Keyed
{
    int key;
    char tag;
    bool operator<(const Keyed& other) const { return key < other.key; }
    bool operator==(const Keyed& other) const { return key == other.key && tag == other.tag; }
};

struct Boxed
{
    int v;
    bool operator<(const Boxed& o) const { return v < o.v; }
    bool operator>(const Boxed& o) const { return v > o.v; }
};

ktArray<int> arrayOf(std::initializer_list<int> values)
{
    ktArray<int> a;
    for (int v : values)
        a.add(v);
    return a;
}
} // namespace

TEST(kAlgorithm, BubbleSortIsStable)
{
    ktArray<Keyed> array;
    const Keyed input[] = {{3, 'a'}, {1, 'a'}, {3, 'b'}, {2, 'a'}, {1, 'b'}, {3, 'c'}, {1, 'c'}};
    for (const Keyed& k : input)
        array.add(k);
    kAlgorithm::bubbleSort(array);
    std::vector<std::pair<int, char>> sorted;
    for (const Keyed& k : array)
        sorted.emplace_back(k.key, k.tag);
    EXPECT_EQ(sorted, (std::vector<std::pair<int, char>>{
                          {1, 'a'}, {1, 'b'}, {1, 'c'}, {2, 'a'}, {3, 'a'}, {3, 'b'}, {3, 'c'}}));

    ktArray<int> numbers = arrayOf({1, 5, 2, 4});
    // With a > b as the order the result is descending, so the functor replaces operator<.
    kAlgorithm::bubbleSort(numbers, [](int a, int b) { return a > b; });
    EXPECT_TRUE(numbers == arrayOf({5, 4, 2, 1}));

    ktArray<int> empty;
    kAlgorithm::bubbleSort(empty);
    EXPECT_EQ(empty.getCount(), 0);
}

TEST(kAlgorithm, BinarySearchWithLessAndLessOrEqual)
{
    const int items[] = {1, 3, 3, 3, 7};
    struct Row
    {
        int key;
        std::int32_t less;
        std::int32_t lessOrEqual;
    };
    // With plain less the result counts the items below the key, with less-or-equal those not
    // above it. Key 3 gives 1 and 4, which bound the run of threes at indices 1 to 3; key 2 is
    // absent and gives 1 twice.
    const Row rows[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 1}, {3, 1, 4}, {5, 4, 4}, {7, 4, 5}, {8, 5, 5}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(kAlgorithm::binarySearch(items, 5, r.key), r.less) << "key " << r.key;
        EXPECT_EQ(kAlgorithm::binarySearch(items, 5, r.key, kCompareLTE<int>()), r.lessOrEqual) << "key " << r.key;
    }
    EXPECT_EQ(kAlgorithm::binarySearch(items, 0, 3), 0);
}

TEST(kAlgorithm, UpperBoundIsTheLastElementNotGreaterThanTheKey)
{
    ktArray<int> array = arrayOf({2, 4, 4, 8});
    struct Row
    {
        int key;
        std::int32_t index; // -1: the end
    };
    // Among equal elements the last one is chosen: key 4 gives index 2, not 1. Key 7 falls back to
    // the same 4, and key 1 has nothing at or below it, so the result is end().
    const Row rows[] = {{1, -1}, {2, 0}, {3, 0}, {4, 2}, {7, 2}, {8, 3}, {100, 3}};
    for (const Row& r : rows)
    {
        const int* expected = r.index < 0 ? array.end() : array.begin() + r.index;
        EXPECT_EQ(kAlgorithm::upperBound(array, r.key), expected) << "key " << r.key;
    }
    ktArray<int> empty;
    EXPECT_EQ(kAlgorithm::upperBound(empty, 1), empty.end());
}

TEST(kAlgorithm, FindCmpAndSwap)
{
    ktArray<int> a = arrayOf({4, 5, 6});
    EXPECT_EQ(kAlgorithm::find(a, 5), a.begin() + 1);
    EXPECT_EQ(kAlgorithm::find(a, 9), a.end());
    EXPECT_TRUE(kAlgorithm::cmp(a, arrayOf({4, 5, 6})));
    EXPECT_FALSE(kAlgorithm::cmp(a, arrayOf({4, 5})));
    EXPECT_FALSE(kAlgorithm::cmp(a, arrayOf({4, 5, 7})));
    kAlgorithm::swap(a[0], a[2]);
    EXPECT_TRUE(a == arrayOf({6, 5, 4}));
}

TEST(kAlgorithm, MinAndMaxPreferTheSecondOnATie)
{
    const Boxed a{1};
    const Boxed b{1};
    const Boxed c{2};
    // a and b hold the same value, so comparing addresses is what shows which reference came back.
    EXPECT_EQ(&ktMin(a, b), &b);
    EXPECT_EQ(&ktMax(a, b), &b);
    EXPECT_EQ(&ktMin(a, c), &a);
    EXPECT_EQ(&ktMax(a, c), &c);
    EXPECT_EQ(&ktMin(c, a), &a);
    EXPECT_TRUE(compareLogical(3, 3));
    EXPECT_FALSE(compareLogical(3, 4));
    EXPECT_TRUE(kCompareLess<int>()(1, 2));
    EXPECT_FALSE(kCompareLess<int>()(2, 2));
    EXPECT_TRUE(kCompareLTE<int>()(2, 2));
}
