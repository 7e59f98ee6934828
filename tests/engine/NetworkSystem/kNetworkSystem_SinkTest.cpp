/*
 * Checks the sink's byte stream in both directions. Values packed into an empty sink are fetched
 * with getBuffer, then compared with literal bytes or handed to a second sink built over them,
 * where the same calls read instead of write. The remaining tests feed in bad lengths and short
 * buffers, and follow how the position and the good flag behave after a failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/NetworkSystem/kNetworkSystem_Sink.h"

namespace
{
// Copies the sink's bytes into a vector, so the result no longer depends on the sink's own buffer.
std::vector<unsigned char> bytesOf(kSink& sink)
{
    char* data = nullptr;
    std::int32_t size = 0;
    sink.getBuffer(&data, size);
    return std::vector<unsigned char>(data, data + size);
}

enum class eColour
{
    RED = 1,
    // Four different bytes, so a wrong byte order or a shortened enum would show up in the output.
    BLUE = 0x01020304,
};

// Every packed kind, named once for both directions.
struct tRecord
{
    bool flag = false;
    unsigned char byte = 0;
    std::uint16_t ushort = 0;
    std::int32_t number = 0;
    long hostLong = 0;
    unsigned long hostULong = 0;
    float real = 0.0f;
    eColour colour = eColour::RED;
    kString text;
    kToken token;
    kTokenPath path;
    kVectorF3 vector;
    kQuatF4 quat;
    kColour rgba;
    kTransform transform;
    ktArray<std::int32_t> numbers;

    // One routine serves for writing and reading: the sink decides the direction, so the order of
    // fields cannot differ between the two. Adding a field here covers both, but the round-trip
    // test must also set and compare it.
    bool pack(kSink& s)
    {
        s.sink(flag);
        s.sink(byte);
        s.sink(ushort);
        s.sink(number);
        s.sink(hostLong);
        s.sink(hostULong);
        s.sink(real);
        s.sink(colour);
        s.sink(text);
        s.sink(token);
        s.sink(path);
        s.sink(vector);
        s.sink(quat);
        s.sink(rgba);
        s.sink(transform);
        return kSinkImp::sink(s, numbers);
    }
};
} // namespace

TEST(Sink, ScalarsAreBigEndianWithLongAsFourBytes)
{
    kSink sink;
    long l = -2;
    std::uint16_t u = 0x0102;
    float f = 1.0f;
    eColour c = eColour::BLUE;
    bool b = true;
    EXPECT_TRUE(sink.sink(l));
    EXPECT_TRUE(sink.sink(u));
    EXPECT_TRUE(sink.sink(f));
    EXPECT_TRUE(sink.sink(c));
    EXPECT_TRUE(sink.sink(b));
    // In order: -2 as FF FF FF FE, 0x0102 as 1 2, 1.0f (0x3F800000) as 3F 80 0 0, BLUE as 1 2 3 4
    // and true as 1, which makes 15 bytes without padding.
    const std::vector<unsigned char> expected = {0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 0x3F, 0x80, 0, 0, 1, 2, 3, 4, 1};
    EXPECT_EQ(bytesOf(sink), expected);
}

TEST(Sink, LongAndOneCharacterStringAreNineBytes)
{
    kSink sink;
    std::int32_t n = 7;
    kString s("x");
    sink.sink(n);
    sink.sink(s);
    char* data = nullptr;
    std::int32_t size = 0;
    sink.getBuffer(&data, size);
    // Four bytes for the number, four for the string's length and one for its character; no NUL is
    // stored.
    EXPECT_EQ(size, 9);
    EXPECT_EQ(bytesOf(sink), (std::vector<unsigned char>{0, 0, 0, 7, 0, 0, 0, 1, 'x'}));
}

TEST(Sink, ReadingBackWithTheSameCallsRestoresEveryValue)
{
    tRecord out;
    out.flag = true;
    out.byte = 200;
    out.ushort = 65535;
    out.number = -123456;
    out.hostLong = -5;
    // Above the signed 32-bit maximum but within the unsigned one, so it survives a four-byte
    // field only if it is read back without sign extension.
    out.hostULong = 4000000000ul;
    out.real = 0.1f;
    out.colour = eColour::BLUE;
    out.text = "hello";
    out.token = kToken("SomeToken");
    out.path.set("data\\levels\\one.tbw");
    out.vector = kVectorF3(1.0f, -2.0f, 3.5f);
    out.quat = kQuatF4(0.0f, 0.5f, 0.5f, 0.70710677f);
    out.rgba = kColour(0.25f, 0.5f, 0.75f, 1.0f);
    out.transform = kTransform(kVectorF3(4.0f, 5.0f, 6.0f), 2.0f, kQuatF4(0.0f, 0.0f, 1.0f, 0.0f));
    out.numbers.add(1);
    out.numbers.add(-1);
    kSink writer;
    ASSERT_TRUE(out.pack(writer));

    char* data = nullptr;
    std::int32_t size = 0;
    writer.getBuffer(&data, size);
    kSink reader(data, size);
    tRecord in;
    ASSERT_TRUE(in.pack(reader));
    EXPECT_EQ(in.flag, out.flag);
    EXPECT_EQ(in.byte, out.byte);
    EXPECT_EQ(in.ushort, out.ushort);
    EXPECT_EQ(in.number, out.number);
    EXPECT_EQ(in.hostLong, out.hostLong);
    EXPECT_EQ(in.hostULong, out.hostULong);
    EXPECT_EQ(in.real, out.real);
    EXPECT_EQ(in.colour, out.colour);
    EXPECT_EQ(in.text, out.text);
    EXPECT_EQ(in.token, out.token);
    EXPECT_EQ(in.path, out.path);
    EXPECT_EQ(in.vector, out.vector);
    EXPECT_EQ(in.quat, out.quat);
    EXPECT_EQ(in.rgba, out.rgba);
    EXPECT_EQ(in.transform, out.transform);
    EXPECT_EQ(in.numbers, out.numbers);
    // Ending exactly at the size shows that reading consumed as many bytes as writing produced.
    EXPECT_EQ(reader.getPosition(), size);
}

TEST(Sink, LengthsAndCountsBeyondTheBytesLeftReadNothing)
{
    // Each case begins with a big-endian length: 5 with two bytes left, -1 with one left, and
    // 0x1000 (4096) with three left.
    struct Case
    {
        std::vector<unsigned char> bytes;
    } cases[] = {
        {{0, 0, 0, 5, 'a', 'b'}},            // longer than what is left
        {{0xFF, 0xFF, 0xFF, 0xFF, 'a'}},     // negative
        {{0, 0, 0x10, 0, 'a', 'b', 'c'}},    // far beyond any fixed buffer
    };
    for (const Case& c : cases)
    {
        kSink sink(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::int32_t>(c.bytes.size()));
        kString text("kept");
        EXPECT_FALSE(sink.get(text));
        EXPECT_FALSE(sink.isGood());
        EXPECT_STREQ(text.c_str(), "kept");
        // The four length bytes are given back too, so a refused string leaves the position where
        // it began.
        EXPECT_EQ(sink.getPosition(), 0);

        // A fresh sink is needed because the failed string read has cleared the good flag of the
        // first one.
        kSink arraySink(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::int32_t>(c.bytes.size()));
        ktArray<std::int32_t> numbers;
        EXPECT_FALSE(kSinkImp::sink(arraySink, numbers));
        EXPECT_EQ(numbers.getCount(), 0);
    }

    // A long string passes when its bytes are all there.
    kSink writer;
    // 2000 characters show that the refusals above come from the missing bytes and not from a
    // limit on length at this size.
    kString big;
    for (int i = 0; i < 2000; ++i)
        big += "y";
    writer.sink(big);
    char* data = nullptr;
    std::int32_t size = 0;
    writer.getBuffer(&data, size);
    kSink reader(data, size);
    kString back;
    EXPECT_TRUE(reader.sink(back));
    EXPECT_EQ(back, big);
}

TEST(Sink, FailedReadKeepsPositionAndLaterCallsGoOn)
{
    const unsigned char bytes[] = {0, 0, 0, 9, 1};
    kSink sink(reinterpret_cast<const char*>(bytes), 5);
    char buffer[8] = {};
    // Six bytes are asked for and five are there: the read takes nothing instead of a part.
    EXPECT_FALSE(sink.read(buffer, 6));
    EXPECT_EQ(sink.getPosition(), 0);
    std::int32_t n = 0;
    EXPECT_FALSE(sink.sink(n)) << "the good flag stays cleared";
    EXPECT_EQ(n, 9) << "but the read still happens";
    EXPECT_EQ(sink.getPosition(), 4);
}

TEST(Sink, WritingOverReceivedBytesOverwritesThenExtends)
{
    const char bytes[] = {'a', 'b', 'c'};
    kSink sink(bytes, 3);
    EXPECT_TRUE(sink.write("XY", 2));
    // The first write left the position at 2, so Z replaces 'c' and W is appended, growing the
    // buffer from three bytes to four.
    EXPECT_TRUE(sink.write("ZW", 2));
    char* data = nullptr;
    std::int32_t size = 0;
    sink.getBuffer(&data, size);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(std::string(data, 4), "XYZW");
}
