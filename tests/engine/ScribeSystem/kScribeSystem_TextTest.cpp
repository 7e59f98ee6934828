/*
 * Checks the text form of kScribe archives from both sides: the exact characters written, and what
 * comes back when they are read. The round trips hand a lambda of transcribe calls to writtenText,
 * pass the resulting string to readText with a matching lambda, and compare the values. Both
 * lambdas must name the same sections in the same order. Hand-written strings cover alternative
 * number forms and malformed input, and the last test cuts a saved graph at many lengths.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/ScribeSystem/kScribeSystem_StrUtil.h"
#include "engine/ScribeSystem/kScribeSystem_Text.h"
#include "kScribeSystem_TestGraph.h"

using namespace scribetest;

namespace
{
template <class F> std::string writtenText(F&& transcribe)
{
    kScribe scribe(kScribe::TEXT_WRITE);
    transcribe(scribe);
    // Closed before the flag and the bytes are read. A failed write is recorded by the expectation
    // but the text is still returned, so the test goes on.
    scribe.close();
    EXPECT_FALSE(scribe.failed());
    return toString(scribe.getSavedBytes());
}

// Reads text with transcribe; answers whether the scribe failed.
template <class F>
bool readText(const std::string& text, F&& transcribe, std::vector<std::string>* messages = nullptr)
{
    kScribe scribe(static_cast<std::int32_t>(text.size()), text.data(), kScribe::TEXT_READ);
    transcribe(scribe);
    scribe.close();
    if (messages)
        for (const kString& m : scribe.getErrorMessages())
            messages->push_back(m.c_str());
    return scribe.failed();
}

TEST(TextArchive, TransformLayout)
{
    kTransform transform(kVectorF3(1.0f, 2.0f, 3.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
    // A section starts with its line break, so the text opens with an empty line, and nested
    // sections gain one tab a level. Scale comes last here though it is the constructor's second
    // argument.
    const std::string expected = "\r\n"
                                 "Transform: \r\n"
                                 "\tPosition: \r\n"
                                 "\t\tX: 1.000000\r\n"
                                 "\t\tY: 2.000000\r\n"
                                 "\t\tZ: 3.000000\r\n"
                                 "\tRotation: \r\n"
                                 "\t\tX: 0.000000\r\n"
                                 "\t\tY: 0.000000\r\n"
                                 "\t\tZ: 0.000000\r\n"
                                 "\t\tW: 1.000000\r\n"
                                 "\tScale: 1.000000\r\n";
    const std::string text = writtenText([&](kScribe& s) { s.transcribe("Transform", transform); });
    EXPECT_EQ(text, expected);

    kTransform read(kVectorF3(9.0f, 9.0f, 9.0f), 9.0f, kQuatF4(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(readText(text, [&](kScribe& s) { s.transcribe("Transform", read); }));
    EXPECT_EQ(read, transform);
}

TEST(TextArchive, ReferencedValuesCarryOneIdMark)
{
    std::int32_t player = 12;
    std::int32_t* a = &player;
    std::int32_t* b = &player;
    std::int32_t* none = nullptr;
    const std::string text = writtenText(
        [&](kScribe& s)
        {
            // A goes out before the value it points to, so id 1 is in use before Player appears.
            // The value's own section then carries the same id ahead of its 12, and null becomes
            // id 0.
            s.transcribe("A", a);
            s.transcribe("Player", player);
            s.transcribe("B", b);
            s.transcribe("None", none);
        });
    EXPECT_EQ(text, "\r\nA: oid: 1  \r\nPlayer: oid: 1 12\r\nB: oid: 1  \r\nNone: oid: 0  ");

    std::int32_t loaded = 0;
    std::int32_t* ra = nullptr;
    std::int32_t* rb = nullptr;
    // Starts non-null, so the check below passes only if reading id 0 really clears it.
    std::int32_t* rn = &loaded;
    EXPECT_FALSE(readText(text, [&](kScribe& s) {
        s.transcribe("A", ra);
        s.transcribe("Player", loaded);
        s.transcribe("B", rb);
        s.transcribe("None", rn);
    }));
    EXPECT_EQ(loaded, 12);
    EXPECT_EQ(ra, &loaded);
    EXPECT_EQ(rb, &loaded);
    EXPECT_EQ(rn, nullptr);
}

TEST(TextArchive, IntegerForms)
{
    std::uint32_t big = 4294967295u;
    std::uint64_t wide = 0x0123456789ABCDEFull;
    kRaw128 raw = {{1, 0xABCDEF01u, 0, 0xFFFFFFFFu}};
    char c = -5;
    const std::string text = writtenText(
        [&](kScribe& s)
        {
            s.transcribe("Big", big);
            s.transcribe("Wide", wide);
            s.transcribe("Raw", raw);
            s.transcribe("C", c);
        });
    // Big is 32 one bits and is written as signed decimal, hence -1; reading it into 32 unsigned
    // bits gives 4294967295 again. Wide and Raw are padded hex, with Raw's first word leftmost,
    // and a char is written as a number.
    EXPECT_EQ(text, "\r\nBig: -1\r\nWide: 0x0123456789ABCDEF\r\nRaw: 0x00000001ABCDEF0100000000FFFFFFFF\r\nC: -5");

    std::uint32_t rbig = 0;
    std::uint64_t rwide = 0;
    kRaw128 rraw = {};
    char rc = 0;
    EXPECT_FALSE(readText(text, [&](kScribe& s) {
        s.transcribe("Big", rbig);
        s.transcribe("Wide", rwide);
        s.transcribe("Raw", rraw);
        s.transcribe("C", rc);
    }));
    EXPECT_EQ(rbig, big);
    EXPECT_EQ(rwide, wide);
    EXPECT_TRUE(rraw == raw);
    EXPECT_EQ(rc, c);

    // Short forms: one hex word, or a decimal, land in the last word.
    for (const char* form : {"0x1F", "31", "0x1f"})
    {
        // The nines show that the first three words are set to zero and not left alone. 0x1F is 1
        // * 16 + 15 = 31.
        kRaw128 value = {{9, 9, 9, 9}};
        EXPECT_FALSE(readText(std::string("V: ") + form, [&](kScribe& s) { s.transcribe("V", value); }));
        EXPECT_TRUE(value == (kRaw128{{0, 0, 0, 31}})) << form;
    }
}

TEST(TextArchive, RealsReadBackExactly)
{
    const float floats[] = {1.0f,
                            0.1f,
                            -0.0f,
                            1e-7f,
                            123456.789f,
                            3.4028235e38f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (float f : floats)
    {
        float value = f;
        const std::string text = writtenText([&](kScribe& s) { s.transcribe("F", value); });
        float read = 12345.0f;
        EXPECT_FALSE(readText(text, [&](kScribe& s) { s.transcribe("F", read); })) << text;
        // NaN compares unequal to itself, so only its being NaN is checked. The others are
        // compared as bits, since == would let -0.0 pass as 0.0.
        if (std::isnan(f))
            EXPECT_TRUE(std::isnan(read)) << text;
        else
            EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(f)) << text;
    }
    // -2.5e-310 lies below the smallest normal double in size, so it covers subnormals, as
    // denorm_min does for float.
    for (double d : {1.0 / 3.0, 1e300, -2.5e-310, 0.1})
    {
        double value = d;
        const std::string text = writtenText([&](kScribe& s) { s.transcribe("D", value); });
        double read = 0.0;
        EXPECT_FALSE(readText(text, [&](kScribe& s) { s.transcribe("D", read); })) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(d)) << text;
    }
    // Six decimals stay where they are exact; older files in that form load.
    float half = 0.5f;
    EXPECT_EQ(writtenText([&](kScribe& s) { s.transcribe("F", half); }), "\r\nF: 0.500000");
    float old = 0.0f;
    EXPECT_FALSE(readText("\r\nF: 0.100000", [&](kScribe& s) { s.transcribe("F", old); }));
    EXPECT_EQ(old, 0.1f);
}

TEST(TextArchive, StringsAreEscaped)
{
    kString tricky("a\"b\\\t");
    // Five characters become eight: the quote, the backslash and the tab take two each, and the
    // outer quotes are added by the archive.
    EXPECT_EQ(writtenText([&](kScribe& s) { s.transcribe("S", tricky); }), "\r\nS: \"a\\\"b\\\\\\t\"");

    struct Case
    {
        char byte;
        const char* escaped;
    } cases[] = {{'\a', "\\a"}, {'\b', "\\b"}, {'\t', "\\t"}, {'\n', "\\n"},   {'\v', "\\v"},
                 {'\f', "\\f"}, {'\r', "\\r"}, {'"', "\\\""}, {'\'', "\\'"}, {'\\', "\\\\"}};
    for (const Case& c : cases)
    {
        kString out;
        ASSERT_TRUE(kStrUtil::escape(kString().printf("x%cy", c.byte), out));
        EXPECT_EQ(std::string(out.c_str()), std::string("x") + c.escaped + "y");
        kString back;
        ASSERT_TRUE(kStrUtil::unescape(out.c_str(), out.length(), back));
        EXPECT_EQ(back, kString().printf("x%cy", c.byte));
    }

    kString read;
    // Both characters of the pair go, and the read still succeeds.
    EXPECT_FALSE(readText("S: \"a\\qb\"", [&](kScribe& s) { s.transcribe("S", read); }));
    EXPECT_STREQ(read.c_str(), "ab") << "an unknown escape pair is dropped";
}

TEST(TextArchive, LongStringsSurvive)
{
    kString text;
    for (int i = 0; i < 3000; ++i)
        text += "\"\\x";
    // 3000 pieces of three characters. Escaping doubles the quote and the backslash in each, so
    // the archive holds 15000 characters between the outer quotes.
    ASSERT_EQ(text.length(), 9000);
    const std::string archive = writtenText([&](kScribe& s) { s.transcribe("S", text); });
    kString read;
    EXPECT_FALSE(readText(archive, [&](kScribe& s) { s.transcribe("S", read); }));
    EXPECT_EQ(read, text);
}

TEST(TextArchive, MalformedTextFailsWithTheLine)
{
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"\r\nA: 1\r\nB: ", "Text archive line 3: integer expected"},
        {"\r\nA: 1\r\nB: x", "Text archive line 3: integer expected"},
        {"\r\nA: 1\r\nB: 2\r\nS: \"open", "Text archive line 4: string without closing quote"},
        {"\r\nA: 1\r\nB: 2\r\nS: open\"", "Text archive line 4: opening quote of a string expected"},
        {"\r\nA: 1\r\nB: 2\r\nS: \"x\\", "Text archive line 4: string without closing quote"},
        {"\r\nA: 1\r\n\r\nB: 2\r\nS: \"\"\r\nF: ", "Text archive line 6: number expected"},
        {"\r\nA: 1\r\nX: 2", "Section \"B\" expected at line 3"},
    };
    for (const Case& c : cases)
    {
        std::int32_t a = 0, b = 0;
        kString s;
        float f = 0.0f;
        std::vector<std::string> messages;
        EXPECT_TRUE(readText(c.text,
                             [&](kScribe& sc) {
                                 sc.transcribe("A", a);
                                 sc.transcribe("B", b);
                                 sc.transcribe("S", s);
                                 sc.transcribe("F", f);
                             },
                             &messages))
            << c.text;
        // Looks through the whole list, as reads after the faulty section may add messages of
        // their own.
        bool found = false;
        for (const std::string& m : messages)
            found = found || m == c.message;
        EXPECT_TRUE(found) << c.text << " -> " << (messages.empty() ? "" : messages.back());
    }
}

TEST(TextArchive, TruncationsFailWithTheLine)
{
    tNode* original = makeGraph();
    const ktArray<char> bytes = save(original, kScribe::TEXT_WRITE);
    // Tries each length below 200 and then steps by 17: 200, 217, 234 and so on.
    for (std::int32_t size = 0; size < bytes.getCount(); size += size < 200 ? 1 : 17)
    {
        // A copy of exactly size bytes, so the buffer ends at the cut. At size 0 it is empty and
        // data() may be null.
        std::vector<char> kept(bytes.begin(), bytes.begin() + size);
        bool failed = false;
        std::vector<std::string> messages;
        tNode* loaded = load(kept.data(), size, kScribe::TEXT_READ, failed, &messages);
        if (failed)
        {
            bool named = false;
            for (const std::string& m : messages)
                named = named || m.find("line") != std::string::npos;
            EXPECT_TRUE(named) << size << ": " << messages[0] << " | " << messages.back();
        }
        else
        {
            // Text cannot tell a number cut short at the very end (the last
            // reference's id) from a shorter one; anything earlier is caught.
            EXPECT_GE(size, bytes.getCount() - 8) << size;
            ASSERT_NE(loaded, nullptr);
        }
        // Runs for failed and successful loads alike, so a graph handed back despite a failure is
        // freed too; null is harmless.
        delete loaded;
    }
    delete original;
}
} // namespace
