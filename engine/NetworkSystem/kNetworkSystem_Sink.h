#pragma once
// kSink: a byte buffer with a position that packs values one after another
// (writing) or unpacks them in the same order (reading). One templated call,
// sink<T>(value), serves both directions, so a class names its values once.
//
// Values carry no tags and no padding; every scalar is stored most
// significant byte first, as on the console: bool and unsigned char 1 byte,
// unsigned short 2, long, unsigned long, float and enumerations 4 (a host
// `long` is packed as its low 32 bits and read back sign-extended). A kString
// is a 4-byte length and its characters; tokens and paths travel as their
// text, the maths types as their float components.
//
// A failed growth or a read past the end clears the good flag for the rest
// of the sink's life and leaves data and position as they were.
#include <cstdint>
#include <bit>
#include <type_traits>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kSink
{
public:
    // An empty sink for writing.
    kSink() = default;
    // A sink for reading that holds a copy of the n bytes (an empty, failed
    // sink when the copy cannot be made).
    kSink(const char* data, std::int32_t n);
    kSink(const kSink&) = delete;
    kSink& operator=(const kSink&) = delete;

    bool isWriting() const { return m_direction == 1; }
    bool isGood() const { return m_good; }
    std::int32_t getPosition() const { return m_position; }

    // Stores n bytes at the position (overwriting, and extending the bytes to
    // exactly position + n where that is past the end); the good flag.
    bool write(const char* data, std::int32_t n);
    // Copies n bytes from the position when they are all there; the good
    // flag.
    bool read(char* buffer, std::int32_t n);

    // A 4-byte length and the characters.
    bool put(const kString& value);
    // A 4-byte length, checked against the bytes left before anything is
    // taken, then the characters (up to the first NUL, if any).
    bool get(kString& value);

    // Writes or reads value by the sink's direction; the good flag.
    template <class T>
    bool sink(T& value);

    // The bytes and the number written so far (the position).
    void getBuffer(char** data, std::int32_t& size);

    // Reading: whether count items of at least bytesPerItem bytes each can
    // still be in the data; otherwise clears the good flag.
    bool checkCount(std::int32_t count, std::int32_t bytesPerItem);
    // Clears the good flag (a value that could not be stored).
    bool markFailed() { return m_good = false; }

private:
    // The step itself: whether this write or read happened.
    bool writeBytes(const char* data, std::int32_t n);
    bool readBytes(char* buffer, std::int32_t n);
    bool putString(const kString& value);
    bool getString(kString& value);
    template <class U>
    bool sinkUnsigned(U& value, int bytes);
    template <class T>
    bool sinkValue(T& value);

    ktArray<char> m_bytes;
    std::int32_t m_direction = 1;
    std::int32_t m_position = 0;
    bool m_good = true;
};

template <class U>
bool kSink::sinkUnsigned(U& value, int bytes)
{
    unsigned char b[4];
    if (isWriting())
    {
        std::uint32_t v = static_cast<std::uint32_t>(value);
        for (int i = bytes - 1; i >= 0; --i, v >>= 8)
            b[i] = static_cast<unsigned char>(v);
        return writeBytes(reinterpret_cast<const char*>(b), bytes);
    }
    if (!readBytes(reinterpret_cast<char*>(b), bytes))
        return false;
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | b[i];
    value = static_cast<U>(v);
    return true;
}

template <class T>
bool kSink::sink(T& value)
{
    sinkValue(value);
    return m_good;
}

// Whether this value was stored or read.
template <class T>
bool kSink::sinkValue(T& value)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        unsigned char b = value ? 1 : 0;
        if (!sinkUnsigned(b, 1))
            return false;
        value = b != 0;
        return true;
    }
    else if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, signed char> || std::is_same_v<T, char>)
    {
        unsigned char b = static_cast<unsigned char>(value);
        if (!sinkUnsigned(b, 1))
            return false;
        value = static_cast<T>(b);
        return true;
    }
    else if constexpr (std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::int16_t>)
    {
        std::uint16_t v = static_cast<std::uint16_t>(value);
        if (!sinkUnsigned(v, 2))
            return false;
        value = static_cast<T>(v);
        return true;
    }
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    {
        // long, unsigned long and enumerations: 4 bytes.
        std::uint32_t v = static_cast<std::uint32_t>(value);
        if (!sinkUnsigned(v, 4))
            return false;
        if constexpr (std::is_enum_v<T> || std::is_signed_v<T>)
            value = static_cast<T>(static_cast<std::int32_t>(v));
        else
            value = static_cast<T>(v);
        return true;
    }
    else if constexpr (std::is_same_v<T, float>)
    {
        std::uint32_t v = std::bit_cast<std::uint32_t>(value);
        if (!sinkUnsigned(v, 4))
            return false;
        value = std::bit_cast<float>(v);
        return true;
    }
    else if constexpr (std::is_same_v<T, kString>)
    {
        return isWriting() ? putString(value) : getString(value);
    }
    else if constexpr (std::is_same_v<T, kToken>)
    {
        kString text;
        if (isWriting())
            return text.set(value.str()) ? sinkValue(text) : markFailed();
        if (!sinkValue(text))
            return false;
        value = text;
        return true;
    }
    else if constexpr (std::is_same_v<T, kTokenPath>)
    {
        kString text;
        if (isWriting())
        {
            text = value.asString('\\');
            return sinkValue(text);
        }
        if (!sinkValue(text))
            return false;
        if (text.isEmpty())
            value.clear();
        else if (!value.set(text.c_str()))
            return markFailed();
        return true;
    }
    else if constexpr (std::is_same_v<T, kVectorF3>)
        return sinkValue(value.x) && sinkValue(value.y) && sinkValue(value.z);
    else if constexpr (std::is_same_v<T, kQuatF4>)
        return sinkValue(value.x) && sinkValue(value.y) && sinkValue(value.z) && sinkValue(value.w);
    else if constexpr (std::is_same_v<T, kColour>)
        return sinkValue(value.r) && sinkValue(value.g) && sinkValue(value.b) && sinkValue(value.a);
    else if constexpr (std::is_same_v<T, kTransform>)
        return sinkValue(value.x) && sinkValue(value.y) && sinkValue(value.z) && sinkValue(value.rotation) &&
               sinkValue(value.scale);
    else
        static_assert(sizeof(T) == 0, "no packed form for this type");
}

namespace kSinkImp
{
// The count (4 bytes), then each element; reading sets the count first. A
// stored count that cannot fit the bytes left fails before anything is
// allocated.
template <class T>
bool sink(kSink& s, ktArray<T>& array)
{
    std::int32_t count = array.getCount();
    const std::int32_t before = s.getPosition();
    s.sink(count);
    if (s.getPosition() == before)
        return false;
    if (!s.isWriting())
    {
        if (!s.checkCount(count, 1))
            return false;
        if (!array.setCount(count))
            return s.markFailed();
    }
    for (std::int32_t i = 0; i < array.getCount(); ++i)
        s.sink(array[i]);
    return s.isGood();
}
} // namespace kSinkImp
