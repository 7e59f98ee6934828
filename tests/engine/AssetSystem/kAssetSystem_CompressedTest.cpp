/*
 * Exercises the compressed-file format at two levels: the header reader and unpacker called
 * directly, and the asset system loading packed files from a simulated disc. Raw sample data is
 * packed with each of three methods, optionally damaged, then unpacked and compared byte for byte
 * or refused with a message naming the offset. The direct tests size the output buffer from the
 * header themselves, while the asset tests see only blobs, load states and log records.
 */
#include <cstring>
#include <string>

#include "engine/AssetSystem/kAssetSystem_Compressed.h"
#include "kAssetSystem_TestSupport.h"
#include "platform/Log/plLog_Sim.h"

namespace
{
using assettest::packed;
using disctest::file;
using disctest::pattern;

// Text-like data that packs well.
std::vector<std::uint8_t> sample(std::size_t n)
{
    // Repeats a 20-character phrase and shifts its letters by 0, 1 or 2, changing every 997 bytes.
    // At i = 997 the phrase index is 17, an 'o', and the shift is 1, giving 'p'. The data is
    // repetitive yet not purely periodic.
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>("the quick brown fox "[i % 20] + (i / 997) % 3);
    return v;
}

TEST(Compressed, EachMethodUnpacksExactly)
{
    const auto raw = sample(20000);
    for (std::uint32_t method : {0u, 1u, 2u})
    {
        const auto bytes = packed(raw, method);
        EXPECT_LT(bytes.size(), raw.size() / 4) << method;
        kCompressedHeader header;
        ASSERT_TRUE(kCompressedHeader::read(bytes.data(), bytes.size(), header));
        EXPECT_EQ(header.method, method);
        EXPECT_EQ(header.unpackedSize, raw.size());
        EXPECT_EQ(std::memcmp(bytes.data(), "FFCT", 4), 0) << "the magic read little-endian is 'TCFF'";
        // The unpacker receives no separate output size, so the caller must provide the header's
        // unpacked size plus the slack; only the first raw.size() bytes are compared.
        std::vector<std::uint8_t> out(raw.size() + kCompressedHeader::OUTPUT_SLACK);
        kString error;
        ASSERT_TRUE(kUnpackCompressed(header, bytes.data(), bytes.size(), out.data(), &error)) << error.c_str();
        EXPECT_EQ(std::memcmp(out.data(), raw.data(), raw.size()), 0);
    }
}

// Corrupt and truncated payloads, each with the place and cause named.
struct BadPayload
{
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*damage)(std::vector<std::uint8_t>&);
    // Part of the expected error text, not the whole of it.
    const char* message;
};

// Writes the low byte first: 9999 is 0x270F, stored as 0F 27 00 00. There is no bounds check, so
// at + 4 must lie within the buffer.
void setLE(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Method, unpacked size and packed size sit at offsets 4, 8 and 12, and the stream begins at 16,
// so header faults name their field and decoding faults name 16. Cutting the tail leaves the
// packed size field unchanged, which is why truncation is reported at 12. The values 9999 and
// 10001 are tied to the 10000-byte sample of the test below.
const BadPayload kBad[] = {
    {"truncated stream", [](auto& b) { b.erase(b.end() - 40, b.end()); }, "offset 12: packed size"},
    {"unknown method", [](auto& b) { setLE(b, 4, 7); }, "offset 4: unknown method 7"},
    {"unpacked size too large", [](auto& b) { setLE(b, 8, 0x7FFFFFFF); }, "offset 8: unpacked size"},
    {"unpacked size one short", [](auto& b) { setLE(b, 8, 9999); }, "offset 16: "},
    {"unpacked size one long", [](auto& b) { setLE(b, 8, 10001); }, "offset 16: "},
    {"damaged stream", [](auto& b) { for (std::size_t i = 40; i < b.size(); i += 7) b[i] ^= 0x5A; }, "offset 16: "},
    {"packed size short of the stream", [](auto& b) { setLE(b, 12, 20); }, "offset 16: "},
};

TEST(Compressed, CorruptPayloadsAreRefusedWithTheirPlace)
{
    const auto raw = sample(10000);
    for (std::uint32_t method : {0u, 1u, 2u})
        for (const BadPayload& c : kBad)
        {
            // Packed afresh for each pair of method and damage, since the damage edits the bytes
            // in place.
            auto bytes = packed(raw, method);
            c.damage(bytes);
            kCompressedHeader header;
            // Reading the header succeeds even for damaged fields; judging their values is left to
            // the unpacker.
            ASSERT_TRUE(kCompressedHeader::read(bytes.data(), bytes.size(), header)) << c.what;
            // Keeps the 0x7FFFFFFF case from allocating about 2 GiB, while 10001 still gets a real
            // buffer.
            const bool fits = header.unpackedSize <= 20000;
            std::vector<std::uint8_t> out(fits ? header.unpackedSize + kCompressedHeader::OUTPUT_SLACK : 1);
            kString error;
            if (!fits)
            {
                // Refused before the output is touched.
                EXPECT_FALSE(kUnpackCompressed(header, bytes.data(), bytes.size(), nullptr, &error)) << c.what;
            }
            else
                EXPECT_FALSE(kUnpackCompressed(header, bytes.data(), bytes.size(), out.data(), &error))
                    << c.what << " " << method;
            // A substring match, because the text after "offset 16: " may differ between methods.
            EXPECT_NE(std::string(error.c_str()).find(c.message), std::string::npos) << c.what << ": " << error.c_str();
        }
}

struct CompressedAssets : assettest::AssetFixture
{
};

TEST_F(CompressedAssets, PackedFilesAreUnpackedAndPlainOnesPassThrough)
{
    const auto raw = sample(5000);
    auto magicOnly = assettest::text("FFCTaaaabbbbcccc"); // exactly 16 bytes
    auto plain = pattern(300);
    // Makes sure the plain file cannot begin with the magic.
    plain[0] = 'X';
    auto bad = packed(raw, 2);
    // The header still states the old packed size, so the refusal names offset 12.
    bad.erase(bad.end() - 30, bad.end()); // truncated
    start({file("B.TCF", packed(raw, 0)), file("D.TCF", packed(raw, 1)), file("E.TCF", packed(raw, 2)),
           file("MAGIC16.BIN", magicOnly), file("PLAIN.BIN", plain), file("BAD.TCF", bad)});
    for (const char* name : {"B.TCF", "D.TCF", "E.TCF"})
    {
        kAssetBlob* blob = assets->loadBlobSynchronous(kTokenPath(name));
        ASSERT_NE(blob, nullptr) << name;
        EXPECT_EQ(blob->getSize(), 5000u) << "a packed blob reports the unpacked size";
        EXPECT_EQ(std::memcmp(blob->getData(), raw.data(), raw.size()), 0) << name;
        assets->returnAsset(*blob, false);
    }
    kAssetBlob* m = assets->loadBlobSynchronous(kTokenPath("MAGIC16.BIN"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getSize(), 16u);
    EXPECT_EQ(std::memcmp(m->getData(), magicOnly.data(), 16), 0) << "16 bytes or fewer are never unpacked";
    kAssetBlob* p = assets->loadBlobSynchronous(kTokenPath("PLAIN.BIN"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p->getData(), plain.data(), plain.size()), 0);

    // A corrupt payload: the synchronous load is not "loaded"; the
    // asynchronous one ends with load error 1 and says why.
    EXPECT_EQ(assets->loadBlobSynchronous(kTokenPath("BAD.TCF")), nullptr);
    EXPECT_EQ(manager().find(kTokenPath("BAD.TCF")), nullptr) << "nobody else held it";
    // The synchronous attempt came before this; clearing makes the count below cover the
    // asynchronous load alone.
    pl::clearLogRecords();
    kAssetBlob* a = assets->loadBlobAsynchronous(kTokenPath("BAD.TCF"));
    ASSERT_NE(a, nullptr);
    frame(0.1f, 12);
    // Its holder only sees the error; the game's log says why, once.
    int said = 0;
    for (const pl::LogRecord& r : pl::getLogRecords())
        if (r.level == pl::LogLevel::Error && r.system == "AssetSystem" &&
            r.text.find("BAD.TCF: offset 12: packed size") != std::string::npos)
            ++said;
    EXPECT_EQ(said, 1);
    EXPECT_EQ(a->getLoadState(), kAssetBase::NOT_LOADED);
    EXPECT_EQ(a->getLoadError(), kAssetBase::ERROR_LOAD_FAILED);
    EXPECT_NE(std::string(a->getLoadMessage().c_str()).find("BAD.TCF: offset 12: packed size"), std::string::npos)
        << a->getLoadMessage().c_str();
    // The failed asset stays valid for its holder, without data, until it is returned.
    EXPECT_EQ(a->getData(), nullptr);
    assets->returnAsset(*a, false);
    assets->returnAsset(*m, false);
    assets->returnAsset(*p, false);
}

} // namespace
