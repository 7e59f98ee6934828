// Variants: re-typing releases what a variant owned, array blocks are kept
// while their byte length stays, deep copies are independent, and the
// variant map keeps its keys in unsigned order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "VZTestHeap.h"
#include "ui/kernel/VZKernel_Variant.h"

namespace
{

using namespace Vuzor;

// Variants are cleared by hand at the end of a test, because the base fixture's TearDown reports
// each block still live.
class VZVariant : public VZTest::CHeapFixture
{
protected:
    CVariantHeap variants;
    // Bytes an array block needs beyond its elements, added to each expected request size below.
    static constexpr long HEADER = CVariantAllocator::ARRAY_HEADER;
};

TEST_F(VZVariant, RetypingAStringKeepsOrReleasesIt)
{
    SVariantBase v{};
    ASSERT_TRUE(variants.Set(v, TString("a text long enough to live on the heap, not in the object")));
    TString* object = CVariantHeap::StringOf(v);
    // Baseline taken while both the string object and its separate character block are live.
    const std::size_t liveWithString = heap.live.size();

    // Setting the type a string already has is no reset: both the object and its text stay.
    EXPECT_TRUE(variants.SetSimple(v, VT_STRING));
    EXPECT_EQ(CVariantHeap::StringOf(v), object);
    EXPECT_EQ(*CVariantHeap::StringOf(v), "a text long enough to live on the heap, not in the object");

    EXPECT_TRUE(variants.SetSimple(v, VT_INT32));
    EXPECT_EQ(v.m_Type, static_cast<std::uint32_t>(VT_INT32));
    // A drop of only one would mean that the object's memory was freed without destroying the
    // string, leaking its characters.
    EXPECT_EQ(heap.live.size(), liveWithString - 2); // the string object and its characters
    const std::int32_t value = -7;
    std::memcpy(v.m_Data.m_Bytes, &value, 4);
    std::int32_t read;
    std::memcpy(&read, v.m_Data.m_Bytes, 4);
    EXPECT_EQ(read, -7);

    // A string object is tagged as such.
    ASSERT_TRUE(variants.SetSimple(v, VT_STRING));
    EXPECT_EQ(heap.requests.back().type, "VZ_STRING");
    // The tag is compared exactly, line number included, so an allocation that passes another
    // number fails here.
    EXPECT_EQ(heap.requests.back().line, 185);
    variants.Clear(v);
}

TEST_F(VZVariant, ArrayBlocksAreKeptWhileTheirLengthStays)
{
    SVariantBase v{};
    const float floats[4] = {1, 2, 3, 4};
    float* stored = variants.Set(v, floats, 4);
    ASSERT_NE(stored, nullptr);
    // Four floats of 4 bytes make 16, plus the header.
    EXPECT_EQ(heap.requests.back().size, 16 + HEADER);
    EXPECT_EQ(heap.requests.back().type, "char[]");

    const std::int32_t ints4[4] = {5, 6, 7, 8};
    // Four 32-bit integers also take 16 bytes, so the block is reused and only the type code and
    // contents change.
    auto* sameBlock = variants.Set(v, ints4, 4);
    EXPECT_EQ(static_cast<void*>(sameBlock), static_cast<void*>(stored));
    EXPECT_EQ(v.m_Type, static_cast<std::uint32_t>(VT_INT32_ARRAY));
    EXPECT_EQ(sameBlock[3], 8);
    EXPECT_TRUE(heap.frees.empty());

    const std::int32_t ints5[5] = {1, 2, 3, 4, 5};
    // Five integers need 20 bytes instead of 16, so the old block is given back and a new one
    // requested.
    std::int32_t* grown = variants.Set(v, ints5, 5);
    ASSERT_NE(grown, nullptr);
    ASSERT_EQ(heap.frees.size(), 1u);
    EXPECT_EQ(heap.frees[0], 16 + HEADER);
    EXPECT_EQ(heap.requests.back().size, 20 + HEADER);
    EXPECT_EQ(grown[4], 5);

    // No elements: a block that holds only its length, freed by Clear.
    variants.Set<std::int32_t>(v, nullptr, 0);
    EXPECT_EQ(heap.requests.back().size, HEADER);
    // The pointer is not null even for an empty array, so emptiness has to be read from the stored
    // length.
    EXPECT_EQ(CVariantAllocator::ByteLength(v.m_Data.m_pPointer), 0u);
    variants.Clear(v);
    EXPECT_EQ(v.m_Type, 0u);
    EXPECT_EQ(v.m_Data.m_pPointer, nullptr);
}

TEST_F(VZVariant, AScalarIsNeverTakenForABlockAddress)
{
    SVariantBase v{};
    variants.SetSimple(v, VT_INT32);
    // Fills the data with a pattern that would read as a non-null pointer. Set must go by the type
    // code; following or freeing this value would crash or raise badFrees.
    std::memset(v.m_Data.m_Bytes, 0x5A, sizeof v.m_Data.m_Bytes);
    const std::uint8_t bytes[3] = {1, 2, 3};
    std::uint8_t* stored = variants.Set(v, bytes, 3);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(heap.badFrees, 0);
    EXPECT_EQ(stored[2], 3);
    // From a string to an array: the string goes.
    SVariantBase s{};
    variants.Set(s, TString("x"));
    // "x" is short enough to need no character block, so the string counts as one live block.
    const std::size_t live = heap.live.size();
    variants.Set(s, bytes, 3);
    EXPECT_EQ(heap.live.size(), live); // one string object out, one block in
    EXPECT_EQ(s.m_Type, static_cast<std::uint32_t>(VT_UINT8_ARRAY));
    variants.Clear(v);
    variants.Clear(s);
}

TEST_F(VZVariant, DeepCopiesAreIndependent)
{
    SVariantBase text{};
    variants.Set(text, TString("original"));
    SVariantBase textCopy = variants.DeepCopy(text);
    ASSERT_EQ(textCopy.m_Type, static_cast<std::uint32_t>(VT_STRING));
    EXPECT_NE(CVariantHeap::StringOf(textCopy), CVariantHeap::StringOf(text));
    *CVariantHeap::StringOf(textCopy) = "changed";
    EXPECT_EQ(*CVariantHeap::StringOf(text), "original");

    SVariantBase array{};
    const float values[2] = {1.5f, 2.5f};
    variants.Set(array, values, 2);
    SVariantBase arrayCopy = variants.DeepCopy(array);
    ASSERT_EQ(arrayCopy.m_Type, static_cast<std::uint32_t>(VT_FLOAT_ARRAY));
    ASSERT_NE(arrayCopy.m_Data.m_pPointer, array.m_Data.m_pPointer);
    // Writes through the copy only; the original must still hold 1.5 afterwards.
    static_cast<float*>(CVariantAllocator::Elements(arrayCopy.m_Data.m_pPointer))[0] = 9.0f;
    EXPECT_EQ(static_cast<float*>(CVariantAllocator::Elements(array.m_Data.m_pPointer))[0], 1.5f);

    // A float is copied bit for bit, a NaN's payload included.
    SVariantBase number{};
    variants.SetSimple(number, VT_FLOAT);
    // A quiet NaN with payload 0x1234. Passing it through float arithmetic could change those
    // bits, and a NaN never equals itself, so the check below uses memcmp.
    const std::uint32_t nanBits = 0x7FC01234u;
    std::memcpy(number.m_Data.m_Bytes, &nanBits, 4);
    SVariantBase numberCopy = variants.DeepCopy(number);
    EXPECT_EQ(std::memcmp(&numberCopy, &number, sizeof number), 0);

    // Each copy owns its own block and must be cleared as well as its original. The float variants
    // own nothing and are left out.
    for (SVariantBase* v : {&text, &textCopy, &array, &arrayCopy})
    {
        variants.Clear(*v);
    }
}

TEST_F(VZVariant, ClearingAnEmptyVariantTouchesOnlyTheFirstWord)
{
    SVariantBase v{};
    // Type 0 with leftover bytes: Clear must not take them for an address to free.
    std::memset(v.m_Data.m_Bytes, 0x77, sizeof v.m_Data.m_Bytes);
    variants.Clear(v);
    EXPECT_EQ(v.m_Type, 0u);
    EXPECT_EQ(v.m_Data.m_pPointer, nullptr);
    // With 8-byte pointers, bytes 0 to 7 become zero and bytes 8 to 15 keep 0x77.
    for (std::size_t i = sizeof(void*); i < 16; ++i)
    {
        EXPECT_EQ(v.m_Data.m_Bytes[i], 0x77);
    }
}

TEST_F(VZVariant, AStringThatCannotBeMadeLeavesNoValueAndAMissingOneIsMade)
{
    SVariantBase v{};
    heap.failAfter = 0;
    EXPECT_FALSE(variants.Set(v, TString("x")));
    // The type falls back to 0, so the variant never claims a string it does not have and needs no
    // Clear.
    EXPECT_EQ(v.m_Type, 0u);
    const float values[2] = {1, 2};
    EXPECT_EQ(variants.Set(v, values, 2), nullptr);
    EXPECT_EQ(v.m_Type, 0u);
    heap.failAfter = -1;

    // A string code without its object gets one before the text goes in.
    SVariantBase bare{};
    // The type already matches but the pointer is null, so Set has to test for the object as well
    // as the code.
    bare.m_Type = VT_STRING;
    ASSERT_TRUE(variants.Set(bare, TString("x")));
    EXPECT_EQ(*CVariantHeap::StringOf(bare), "x");
    variants.Clear(bare);
}

TEST_F(VZVariant, MapKeepsUnsignedKeyOrder)
{
    CVariantMap map;
    SVariantBase one{};
    one.m_Type = VT_INT32;
    // Keys go in from highest to lowest, so a map that merely kept insertion order would fail.
    for (std::uint32_t key : {0xFFFFFFFFu, 0x80000001u, 0x80000000u})
    {
        map.Set(key, one);
    }
    std::vector<std::uint32_t> order;
    for (CVariantMapIterator it(map); !it.IsDone(); ++it)
    {
        order.push_back(it.GetCurrentKey());
    }
    EXPECT_EQ(order, (std::vector<std::uint32_t>{0x80000000u, 0x80000001u, 0xFFFFFFFFu}));

    SVariantBase other{};
    other.m_Type = VT_FLOAT;
    // Setting an existing key replaces its value in place: the count stays at 3.
    SVariantBase* stored = map.Set(0x80000001u, other);
    EXPECT_EQ(stored->m_Type, static_cast<std::uint32_t>(VT_FLOAT));
    EXPECT_EQ(map.Count(), 3u);

    SVariantBase out{};
    // A marker value: a Remove that finds no key must leave the output untouched.
    out.m_Type = 99;
    EXPECT_FALSE(map.Remove(0x12345678u, &out));
    EXPECT_EQ(out.m_Type, 99u);
    EXPECT_TRUE(map.Remove(0x80000001u, &out));
    EXPECT_EQ(out.m_Type, static_cast<std::uint32_t>(VT_FLOAT));
    // The output pointer is optional; null discards the removed value.
    EXPECT_TRUE(map.Remove(0x80000000u, nullptr));
    EXPECT_FALSE(map.Has(0x80000000u));
    EXPECT_EQ(map.Count(), 1u);
    CVariantMapIterator empty(map);
    // One entry is left, 0xFFFFFFFF, so a single step must reach the end.
    ++empty;
    EXPECT_TRUE(empty.IsDone());
}

} // namespace
