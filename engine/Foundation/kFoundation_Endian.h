#pragma once
// Byte-order test for data read from files. "Native" is the console's own
// order (big-endian), the order the engine's readers decode to: a reader of
// little-endian data asks needsSwapping(ENDIAN_LITTLE, ENDIAN_NATIVE) once and
// keeps the answer as its byte-swap flag.

class kEndian
{
public:
    // A fixed underlying type: a state read from data may hold any value,
    // and the functions below answer for values outside 0..2 too.
    enum keEndianState : int
    {
        ENDIAN_LITTLE = 0,
        ENDIAN_BIG = 1,
        ENDIAN_NATIVE = 2,
    };

    // True exactly when one side is little-endian and the other big-endian
    // or native; false for every other pair, including values outside 0..2.
    static bool needsSwapping(keEndianState from, keEndianState to);
};
