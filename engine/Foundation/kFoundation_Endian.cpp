/*
 * Decides byte swapping by a table lookup that treats big-endian and native alike.
 */
#include "engine/Foundation/kFoundation_Endian.h"

namespace
{
// [from][to]; native is big-endian.
constexpr bool SWAP_TABLE[3][3] = {
    {false, true, true},
    {true, false, false},
    {true, false, false},
};
} // namespace

bool kEndian::needsSwapping(keEndianState from, keEndianState to)
{
    // Negative states become large unsigned values, so the upper-bound test catches them too.
    const unsigned f = static_cast<unsigned>(from);
    const unsigned t = static_cast<unsigned>(to);
    if (f > 2 || t > 2)
        return false;
    return SWAP_TABLE[f][t];
}
