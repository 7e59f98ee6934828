#pragma once
// Small generic helpers shared by the containers: minimum and maximum,
// comparison objects, and the handful of algorithms the engine runs over its
// arrays (linear find, element-wise comparison, a stable bubble sort and the
// binary search the sorted maps and pools are built on).
#include <cstdint>
#include <type_traits>

// a if a < b, else b (b on a tie).
template <class T>
inline const T& ktMin(const T& a, const T& b)
{
    return a < b ? a : b;
}

// a if a > b, else b (b on a tie).
template <class T>
inline const T& ktMax(const T& a, const T& b)
{
    return a > b ? a : b;
}

// The equality test of the hash maps.
template <class T>
inline bool compareLogical(const T& a, const T& b)
{
    return a == b;
}

template <class T>
struct kCompareLess
{
    bool operator()(const T& a, const T& b) const { return a < b; }
};

template <class T>
struct kCompareLTE
{
    bool operator()(const T& a, const T& b) const { return a <= b; }
};

struct kAlgorithm
{
    // First position of array whose element equals item, else array.end().
    template <class ARRAY, class T>
    static auto find(ARRAY& array, const T& item) -> decltype(array.begin())
    {
        auto it = array.begin();
        const auto last = array.end();
        for (; it != last; ++it)
            if (*it == item)
                break;
        return it;
    }

    // Equal counts and pairwise-equal elements.
    template <class ARRAY>
    static bool cmp(const ARRAY& a, const ARRAY& b)
    {
        if (a.getCount() != b.getCount())
            return false;
        for (std::int32_t i = 0; i < a.getCount(); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }

    template <class T>
    static void swap(T& a, T& b)
    {
        T held(a);
        a = b;
        b = held;
    }

    // Passes over the whole array swapping each neighbour pair whose right
    // element is less than its left one, until a pass swaps nothing. Equal
    // elements are never swapped, so the sort is stable.
    template <class ARRAY, class LESS>
    static void bubbleSort(ARRAY& array, LESS less)
    {
        const std::int32_t count = array.getCount();
        if (count < 2)
            return;
        bool swapped = true;
        while (swapped)
        {
            swapped = false;
            for (std::int32_t i = 0; i + 1 < count; ++i)
            {
                if (less(array[i + 1], array[i]))
                {
                    swap(array[i], array[i + 1]);
                    swapped = true;
                }
            }
        }
    }

    template <class ARRAY>
    static void bubbleSort(ARRAY& array)
    {
        using T = std::remove_cv_t<std::remove_reference_t<decltype(array[0])>>;
        bubbleSort(array, kCompareLess<T>());
    }

    // lo = -1, hi = count; while the gap is wider than one, halve it keeping
    // compare(items[lo], key) true and compare(items[hi], key) false.
    // With kCompareLess: the first index whose item is not less than key;
    // with kCompareLTE: the first index whose item is greater than key.
    template <class T, class KEY, class COMPARE>
    static std::int32_t binarySearch(const T* items, std::int32_t count, const KEY& key, COMPARE compare)
    {
        std::int32_t lo = -1;
        std::int32_t hi = count;
        while (hi - lo > 1)
        {
            const std::int32_t mid = (lo + hi) / 2;
            if (compare(items[mid], key))
                lo = mid;
            else
                hi = mid;
        }
        return hi;
    }

    template <class T>
    static std::int32_t binarySearch(const T* items, std::int32_t count, const T& key)
    {
        return binarySearch(items, count, key, kCompareLess<T>());
    }

    // Linear scan: the last element that is not greater than key, or the end
    // when every element is greater (or the array is empty).
    template <class ARRAY, class T>
    static auto upperBound(ARRAY& array, const T& key) -> decltype(array.begin())
    {
        const auto last = array.end();
        auto found = last;
        for (auto it = array.begin(); it != last; ++it)
            if (!(key < *it))
                found = it;
        return found;
    }
};
