#pragma once
// The value layouts every attribute uses, the value type codes, and the
// variant: a code and 16 bytes of value. Strings and arrays do not fit in 16
// bytes; a variant of such a code owns one block and keeps its address in
// the first data word (see CVariantHeap).
#include <cstdint>

namespace Vuzor
{

struct _VECTOR4
{
    float x, y, z, w;
};

struct _COLOR4
{
    std::uint8_t r, g, b, a;
};

struct _MATRIX16
{
    float m[16];
};

// Value type codes, shared by the type records, the attribute maps and the
// presentation files.
enum EVariant : std::uint32_t
{
    VT_NONE = 0,
    VT_VARIANT = 1, // a declared field holding a whole variant; never a value's code
    VT_BOOL = 2,
    VT_INT8 = 3,
    VT_INT16 = 4,
    VT_INT32 = 5,
    VT_UINT8 = 6,
    VT_UINT16 = 7,
    VT_UINT32 = 8,
    VT_FLOAT = 9,
    VT_ELEMENTREF = 10,
    VT_VECTOR4 = 11,
    VT_COLOR4 = 12,
    VT_MATRIX16 = 13,
    VT_STRING = 14,
    // An array's code is its element's code plus ARRAY_OFFSET.
    VT_ARRAY_OFFSET = 127,
    VT_BOOL_ARRAY = 129,
    VT_INT8_ARRAY = 130,
    VT_INT16_ARRAY = 131,
    VT_INT32_ARRAY = 132,
    VT_UINT8_ARRAY = 133,
    VT_UINT16_ARRAY = 134,
    VT_UINT32_ARRAY = 135,
    VT_FLOAT_ARRAY = 136,
    VT_ELEMENTREF_ARRAY = 137,
};

// Every code above 128 names an array and owns a block; 14 owns a string.
constexpr bool IsArrayCode(std::uint32_t code)
{
    return code > 128u;
}

union UVariantData
{
    void* m_pPointer; // the first data word: a string object's or an array block's address
    std::uint8_t m_Bytes[16];
};
static_assert(sizeof(UVariantData) == 16);

struct SVariantBase
{
    std::uint32_t m_Type;
    UVariantData m_Data;
};

} // namespace Vuzor
