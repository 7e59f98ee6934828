#pragma once
// Branch-free choices for the allocator's hot paths, where a condition that
// depends on which block comes back is a coin toss the branch predictor keeps
// losing: the compiler turns plain selects on such conditions back into
// branches, so these are written as conditional moves.

// value != 0 ? a : b without a branch; value is an integer, a bool or a
// pointer, a and b are 2 to 8 bytes wide.
template <class V, class T>
inline T kSelect(V value, T a, T b)
{
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "cmov moves 2, 4 or 8 bytes");
#if defined(__x86_64__)
    asm("test %2, %2\n\tcmovne %1, %0" : "+r"(b) : "r"(a), "r"(value) : "cc");
    return b;
#else
    return value ? a : b;
#endif
}

// The value of cond, hidden from the optimiser so that a condition combined
// from several tests is branched on once instead of test by test.
inline bool kOpaque(bool cond)
{
    asm("" : "+r"(cond));
    return cond;
}
