/*
 * Checks a mounted archive as its callers see it: names are looked up, packed files are read and
 * sought, and damaged archives are refused with a message. A test builds the archive in memory,
 * may patch its bytes, and then calls mount(), which must come before fs() or pak() because they
 * dereference what it creates. The damage cases run from one table, with the fixture rebuilt after
 * each row.
 */
#include <cstring>
#include <memory>

#include "kFileSystem_TestSupport.h"

namespace
{
using disctest::archive;
using disctest::file;
using disctest::pattern;

struct FileDeleter
{
    // The caller owns what open() returns. A local tFile deletes it when the test body ends,
    // before TearDown destroys the file system.
    void operator()(kFile* f) const { delete f; }
};
using tFile = std::unique_ptr<kFile, FileDeleter>;

struct PakFixture : disctest::DiscFixture
{
    kFile* open(const char* path) { return fs().open(kTokenPath(path), FILE_OPEN_READ, FILE_OPEN_MODE); }
};

TEST_F(PakFixture, NamesAreFoundWithoutRegardToCaseAndTheFirstRecordWins)
{
    const auto a = pattern(100, 1), b = pattern(50, 2), c = pattern(70, 3);
    // The packer refuses names that collide without regard to case: pack
    // two names, then make the second a case variant of the first.
    std::vector<std::uint8_t> bytes = archive({file("Levels\\One.dat", a), file("LEVELS\\ONX.DAT", b),
                                               file("hidden.bin", c, 0, 1)});
    const std::size_t names = 28 + 3 * 28;
    // Three records of 28 bytes follow the first 28, so the names start at 112. The first takes 14
    // characters and a NUL, the second starts at 127, and its index 9 (byte 136) is the X of ONX.
    bytes[names + std::strlen("Levels\\One.dat") + 1 + 9] = 'E';
    ASSERT_TRUE(mount(bytes)) << fs().getPakError().c_str();
    // The duplicate still counts as an entry; only the lookup by name passes it over.
    EXPECT_EQ(pak().getEntryCount(), 3u);
    for (const char* name : {"levels\\one.dat", "LEVELS/ONE.DAT"})
    {
        EXPECT_TRUE(fs().exists(kTokenPath(name))) << name;
        EXPECT_EQ(fs().size(kTokenPath(name)), 100u) << "the first record is found for both spellings";
    }
    EXPECT_TRUE(pak().exists(kTokenPath("HIDDEN.BIN")));
    EXPECT_EQ(pak().size(kTokenPath("HIDDEN.BIN")), 70u);
    EXPECT_EQ(pak().open(kTokenPath("HIDDEN.BIN"), FILE_OPEN_READ, FILE_OPEN_MODE), nullptr)
        << "a record with flags 1 cannot be opened";
    EXPECT_EQ(pak().open(kTokenPath("LEVELS/ONE.DAT"), FILE_OPEN_WRITE, FILE_OPEN_MODE), nullptr);
    kFileDirectoryFile* entry = nullptr;
    EXPECT_EQ(pak().resolveFileName(kTokenPath("nothing.here"), entry), kFileSystemPAK::ASYNC_NOT_FOUND);
    // An empty path is told apart from a name that is merely missing.
    EXPECT_EQ(pak().resolveFileName(kTokenPath(), entry), kFileSystemPAK::ASYNC_INVALID);
    EXPECT_EQ(pak().resolveFileName(kTokenPath("levels\\one.dat"), entry), kFileSystemPAK::ASYNC_FOUND);
    EXPECT_EQ(entry, pak().getEntry(0));
}

TEST_F(PakFixture, AnEmptyDirectoryMounts)
{
    ASSERT_TRUE(mount(archive({})));
    EXPECT_FALSE(pak().exists(kTokenPath("ANY.BIN")));
    kFileDirectoryFile* entry = nullptr;
    EXPECT_EQ(pak().resolveFileName(kTokenPath("ANY.BIN"), entry), kFileSystemPAK::ASYNC_NOT_FOUND);
}

TEST_F(PakFixture, PackedFilesReadAndSeekWithinTheirEntry)
{
    const auto a = pattern(5000, 4), b = pattern(300, 5);
    // A.BIN asks for its data at 4196, not a multiple of archive()'s default alignment of 32, so
    // reads begin at an unaligned place.
    ASSERT_TRUE(mount(archive({file("A.BIN", a, 4096 + 100), file("B.BIN", b)})));
    tFile f(open("A.BIN"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 5000);
    std::vector<std::uint8_t> out(6000);
    EXPECT_EQ(f->read(out.data(), 10), 10);
    EXPECT_EQ(std::memcmp(out.data(), a.data(), 10), 0);
    // Seeks are clamped to the entry and answer the position reached: -5 becomes 0, and 5010
    // becomes 5000.
    EXPECT_EQ(f->lseek(-5, SEEKMODE_SET), 0);
    EXPECT_EQ(f->lseek(5000 + 10, SEEKMODE_SET), 5000);
    EXPECT_EQ(f->read(out.data(), 10), 0);
    EXPECT_TRUE(f->atEndOfFile());
    EXPECT_EQ(f->lseek(5000 - 40, SEEKMODE_SET), 4960);
    EXPECT_FALSE(f->atEndOfFile());
    EXPECT_EQ(f->read(out.data(), 100), 40) << "never past the entry's end";
    EXPECT_EQ(std::memcmp(out.data(), a.data() + 4960, 40), 0);
    EXPECT_EQ(f->lseek(7, SEEKMODE_CUR), 5000);
    EXPECT_EQ(f->lseek(0, static_cast<eSeekMode>(9)), -1);

    tFile g(open("b.bin"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->read(out.data(), 1000), 300);
    EXPECT_EQ(std::memcmp(out.data(), b.data(), 300), 0);
    EXPECT_TRUE(g->close());
    EXPECT_FALSE(g->close());
    EXPECT_EQ(g->read(out.data(), 1), -1);
    EXPECT_EQ(g->tell(), -1);
    EXPECT_TRUE(g->atEndOfFile());
}

// A packed file is at its end on its last byte and past it; an empty one
// always.
TEST_F(PakFixture, AtEndOfFileFromTheLastByteOn)
{
    ASSERT_TRUE(mount(archive({file("A.BIN", pattern(5000, 4)), file("E.BIN", {})})));
    tFile f(open("A.BIN"));
    ASSERT_TRUE(f);
    // The last of 5000 bytes lies at 4999, so the end is reported while one byte can still be
    // read.
    disctest::expectAtEndOfFile(*f, {{0, false}, {4998, false}, {4999, true}, {5000, true}});
    tFile e(open("E.BIN"));
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->atEndOfFile());
}

// Corrupt archives: each fails to mount with a message naming the place.
struct Corruption
{
    const char* what;
    void (*damage)(std::vector<std::uint8_t>&);
    const char* message;
};

void set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { pakformat::set32(b, at, v); }
constexpr std::size_t RECORD0 = 28; // directory records start here (D = 8)

// Offsets fit the two-file archive of the test below. The directory starts at byte 24 with its
// record count; record 0 is at 28 and record 1 at 56, which the messages call directory offset 32.
// In a record the flags are at 0, the name offset at 8 and the data offset at 12 and 16. The names
// fill bytes 84 to 95, six each with the NUL, so the unterminated case overwrites byte 95.
const Corruption kCorruptions[] = {
    {"truncated header", [](auto& b) { b.resize(6); }, "description version at offset 4: file ends"},
    {"zero description length", [](auto& b) { set32(b, 0, 0); }, "description length at offset 0 is 0"},
    {"wrong version", [](auto& b) { set32(b, 4, 3); }, "description version at offset 4 is 3"},
    {"flagged description", [](auto& b) { set32(b, 12, 1); }, "bit 0 set"},
    {"directory longer than the file", [](auto& b) { set32(b, 16, 0x7FFFFFFF); }, "runs past the end of the file"},
    {"record table larger than the directory", [](auto& b) { set32(b, 24, 0x10000000); }, "records of 28 bytes"},
    {"records out of data order", [](auto& b) { set32(b, RECORD0 + 28 + 16, 0); set32(b, RECORD0 + 28 + 12, 0); },
     "record 1 (directory offset 32): data at 0 lies before"},
    {"data past the end", [](auto& b) { set32(b, RECORD0 + 28 + 24, 0x100000); }, "record 1 (directory offset 32): data"},
    {"name offset outside the names", [](auto& b) { set32(b, RECORD0 + 8, 5000); }, "name offset 5000 is outside"},
    {"unterminated last name", [](auto& b) { b[RECORD0 + 2 * 28 + 6 + 6 - 1] = 'X'; }, "no terminating NUL"},
    {"reserved flag bits", [](auto& b) { set32(b, RECORD0, 0x200); }, "reserved bits"},
    {"truncated data", [](auto& b) { b.erase(b.end() - 10, b.end()); }, "runs past the end of the archive"},
};

TEST_F(PakFixture, CorruptArchivesFailToMountWithAClearError)
{
    const std::vector<std::uint8_t> good = archive({file("A.BIN", pattern(100)), file("B.BIN", pattern(200))});
    for (const Corruption& c : kCorruptions)
    {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(mount(bytes)) << c.what;
        const std::string error = fs().getPakError().c_str();
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(error.rfind("MAIN.PAK: ", 0), 0u) << error;
        EXPECT_EQ(fs().getPakFileSystem(), nullptr);
        EXPECT_EQ(fs().getFileSystemCount(), 1) << "the game goes on from the plain disc";
        // mount() creates the singletons and puts MAIN.PAK on the disc, so both must be cleared
        // before the next row. SetUp then leaves a fresh state for it.
        TearDown();
        SetUp();
    }
}

} // namespace
