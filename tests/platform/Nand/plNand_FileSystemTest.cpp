/*
 * Runs the save-area calls against a real folder on the host's disk and checks both their answers
 * and the files left behind. The fixture points the platform at a new temporary folder, resets
 * limits, faults and counters, and initialises last, because these settings belong to the process
 * and would leak between tests. Its helpers take a whole file through create, safe write and
 * commit and read it back, so a test can compare content before and after an interruption. Faults
 * and quotas are set before the operation they should stop. The banner test uses no folder: it
 * checks a record in memory byte by byte.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Log/plLog_Sim.h"
#include "platform/Nand/plNand_Banner.h"
#include "support/kTestSupport_TempFolder.h"
#include "platform/Nand/plNand_FileSystem.h"
#include "platform/Nand/plNand_Sim.h"

namespace fs = std::filesystem;

namespace
{

// Byte i is seed + 7i modulo 256, so bytes(3, 1) gives 1, 8, 15. Two different seeds differ at
// every position, which lets a comparison tell old content from new wherever the two might be
// mixed.
std::vector<std::uint8_t> bytes(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(seed + i * 7);
    return v;
}

// A fresh save folder per test, with the default limits and no faults.
struct NandFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(temp.made());
        root = temp.path();
        // The save area is a child of the temporary folder, so a test can put files beside it and
        // check that they are left alone.
        folder = root + "/save";
        pl::nandSetFolder(folder.c_str());
        pl::nandSetLimits(pl::NandLimits{});
        pl::nandClearFaults();
        pl::nandResetStats();
        // Initialising comes after the folder is set: file calls on a newly set folder answer
        // NOT_INITIALISED until nandInit has run.
        ASSERT_EQ(pl::nandInit(), pl::NAND_OK);
    }
    void TearDown() override
    {
        pl::nandClearFaults();
        // Null drops the explicit folder, so a later test does not inherit a path inside this
        // fixture's temporary folder.
        pl::nandSetFolder(nullptr);
    }

    // Writes a whole file the way a save does: create, safe write, commit.
    static std::int32_t save(const char* name, const std::vector<std::uint8_t>& data)
    {
        const std::int32_t created = pl::nandCreateFile(name);
        // EXISTS is accepted because a rewrite takes the same path as a first save; safe writing
        // needs the file to be there already.
        if (created != pl::NAND_OK && created != pl::NAND_ERROR_EXISTS)
            return created;
        pl::NandFile file;
        if (const std::int32_t r = pl::nandOpenForSafeWriting(name, &file); r != pl::NAND_OK)
            return r;
        const std::int32_t written =
            pl::nandWrite(&file, data.data(), static_cast<std::uint32_t>(data.size()));
        // A short count is a failure too. The handle is closed without a commit, which abandons
        // the new data and keeps the previous file. A negative answer is passed on as it is, and a
        // short count becomes NAND_ERROR_IO.
        if (written != static_cast<std::int32_t>(data.size()))
        {
            pl::nandClose(&file);
            return written < 0 ? written : pl::NAND_ERROR_IO;
        }
        return pl::nandCommit(&file);
    }

    // Returns an empty vector both for an empty file and for one that cannot be opened, so a test
    // that must tell them apart has to check the open itself.
    static std::vector<std::uint8_t> load(const char* name)
    {
        pl::NandFile file;
        if (pl::nandOpenForReading(name, &file) != pl::NAND_OK)
            return {};
        std::uint32_t length = 0;
        EXPECT_EQ(pl::nandGetLength(&file, &length), pl::NAND_OK);
        std::vector<std::uint8_t> data(length);
        EXPECT_EQ(pl::nandRead(&file, data.data(), length), static_cast<std::int32_t>(length));
        pl::nandClose(&file);
        return data;
    }

    static std::vector<std::string> list()
    {
        std::uint32_t count = 0;
        EXPECT_EQ(pl::nandListFiles(nullptr, &count), pl::NAND_OK);
        // The first call, with a null buffer, asks for the count; the second fills the names. The
        // one extra byte keeps the vector non-empty when there are no files, as data() of an empty
        // vector may be null and would ask for the count again.
        std::vector<char> names(count * (pl::NAND_NAME_MAX + 1) + 1);
        EXPECT_EQ(pl::nandListFiles(names.data(), &count), pl::NAND_OK);
        std::vector<std::string> out;
        const char* p = names.data();
        // The names lie end to end, each closed by a NUL, so the next one starts strlen + 1 bytes
        // further on.
        for (std::uint32_t i = 0; i < count; ++i, p += std::strlen(p) + 1)
            out.emplace_back(p);
        return out;
    }

    kTestTempFolder temp{"quorvel_nand"};
    std::string root;
    std::string folder;
};

TEST(NandFolder, ComesFromTheHostSettingsInOrder)
{
    struct Case
    {
        const char* saveDir;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // Each row removes or spoils the source that won before it. The save directory is used as
    // given, while the other two get a subfolder appended. A relative XDG path is passed over in
    // favour of HOME, and with nothing set the folder is empty.
    const Case cases[] = {
        {"/x/save", "/x/xdg", "/x/home", "/x/save"},
        {nullptr, "/x/xdg", "/x/home", "/x/xdg/quorvel/nand"},
        {nullptr, "relative", "/x/home", "/x/home/.local/share/quorvel/nand"},
        {nullptr, nullptr, "/x/home", "/x/home/.local/share/quorvel/nand"},
        {nullptr, nullptr, nullptr, ""},
    };
    const char* names[] = {"QUORVEL_SAVE_DIR", "XDG_DATA_HOME", "HOME"};
    std::string saved[3];
    bool had[3];
    // The values are copied into strings because setenv and unsetenv can invalidate what getenv
    // returned. The flag keeps a variable that was unset apart from one that was set but empty, so
    // the restore at the end is exact.
    for (int i = 0; i < 3; ++i)
        if ((had[i] = std::getenv(names[i]) != nullptr))
            saved[i] = std::getenv(names[i]);
    // An explicit folder would hide the environment, so it is dropped before the rows are tried.
    pl::nandSetFolder(nullptr);
    for (const Case& c : cases)
    {
        const char* values[] = {c.saveDir, c.xdg, c.home};
        for (int i = 0; i < 3; ++i)
            values[i] ? ::setenv(names[i], values[i], 1) : ::unsetenv(names[i]);
        EXPECT_EQ(pl::nandGetFolder(), c.expected);
    }
    pl::nandSetFolder("/x/explicit");
    EXPECT_EQ(pl::nandGetFolder(), "/x/explicit") << "the folder set by the program wins";
    pl::nandSetFolder(nullptr);
    for (int i = 0; i < 3; ++i)
        had[i] ? ::setenv(names[i], saved[i].c_str(), 1) : ::unsetenv(names[i]);
}

TEST_F(NandFixture, InitMakesNestedFoldersAndFailsWhereNoFolderCanBe)
{
    const std::string nested = root + "/a/b/c";
    pl::nandSetFolder(nested.c_str());
    EXPECT_EQ(pl::nandCreateFile("0"), pl::NAND_ERROR_NOT_INITIALISED) << "a new folder needs nandInit";
    ASSERT_EQ(pl::nandInit(), pl::NAND_OK);
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(pl::nandCreateFile("0"), pl::NAND_OK);

    // A regular file in the middle of the path means that no folder can be made below it, whatever
    // the permissions of the user running the test.
    std::ofstream(root + "/plain") << "x";
    const std::string blocked = root + "/plain/save";
    pl::nandSetFolder(blocked.c_str());
    EXPECT_EQ(pl::nandInit(), pl::NAND_ERROR_ACCESS);
    std::uint32_t count = 0;
    // A failed nandInit leaves the area uninitialised, so later calls are refused and do not fall
    // back to the folder that worked before.
    EXPECT_EQ(pl::nandListFiles(nullptr, &count), pl::NAND_ERROR_NOT_INITIALISED);
}

// A player sees only "Save failed"; the log says which folder and why, once
// however often the game tries again.
TEST_F(NandFixture, TheHostsReasonIsLoggedOnceWithTheFolder)
{
    // Counts the records that hold both the quoted folder and the reason. The quotes stop a longer
    // path that merely starts with the same folder from matching.
    const auto linesNaming = [](const std::string& where, const char* reason) {
        int n = 0;
        for (const pl::LogRecord& r : pl::getLogRecords())
            if (r.text.find("\"" + where + "\"") != std::string::npos && r.text.find(reason) != std::string::npos)
                ++n;
        return n;
    };
    std::ofstream(root + "/plain") << "x";
    const std::string blocked = root + "/plain/save";
    pl::nandSetFolder(blocked.c_str());
    pl::clearLogRecords();
    EXPECT_EQ(pl::nandInit(), pl::NAND_ERROR_ACCESS);
    EXPECT_EQ(pl::nandInit(), pl::NAND_ERROR_ACCESS);
    EXPECT_EQ(linesNaming(blocked, std::strerror(ENOTDIR)), 2) << "each start of the save area says it once";

    // The folder taken away under a running game: its first file write
    // fails and says why; a retry adds nothing.
    pl::nandSetFolder(folder.c_str());
    ASSERT_EQ(pl::nandInit(), pl::NAND_OK);
    // A plain file now stands where the folder was, so opening anything below it gives the same
    // ENOTDIR as the blocked path above.
    fs::remove_all(folder);
    std::ofstream(folder) << "x";
    pl::clearLogRecords();
    EXPECT_EQ(pl::nandCreateFile("0"), pl::NAND_ERROR_ACCESS);
    EXPECT_EQ(pl::nandCreateFile("0"), pl::NAND_ERROR_ACCESS);
    EXPECT_EQ(linesNaming(folder, std::strerror(ENOTDIR)), 1);
    // The total is checked as well, so a retry that logged a differently worded line would also be
    // caught.
    EXPECT_EQ(pl::getLogRecords().size(), 1u);
}

TEST_F(NandFixture, NamesThatCouldLeaveTheFolderAreRefusedEverywhere)
{
    std::ofstream(root + "/outside") << "keep";
    // The list covers null, empty, path parts, separators, leading dots, white space and length.
    // The 13-character name is one too long, as the 12-character name accepted below shows. The
    // name .0.tmp is what a safe write of "0" uses for its unfinished copy.
    const char* bad[] = {nullptr,       "",     ".",       "..",     "../outside",    "a/b",
                         "/etc/passwd", "a\\b", ".hidden", ".0.tmp", "thirteen_char", "tab\tname",
                         "sp ace"};
    for (const char* name : bad)
    {
        const std::string shown = name ? name : "(null)";
        pl::NandFile file;
        EXPECT_EQ(pl::nandCreateFile(name), pl::NAND_ERROR_INVALID) << shown;
        EXPECT_EQ(pl::nandDeleteFile(name), pl::NAND_ERROR_INVALID) << shown;
        EXPECT_EQ(pl::nandOpenForReading(name, &file), pl::NAND_ERROR_INVALID) << shown;
        EXPECT_EQ(pl::nandOpenForSafeWriting(name, &file), pl::NAND_ERROR_INVALID) << shown;
        // A refused open must leave the handle unused, or the next round could not tell a refusal
        // from a handle already open.
        EXPECT_EQ(file.descriptor, -1);
    }
    EXPECT_TRUE(fs::exists(root + "/outside"));
    // A refused create must not leave anything in the folder either, not even a hidden file that
    // the listing would skip.
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(pl::nandCreateFile("banner.bin"), pl::NAND_OK);
    EXPECT_EQ(pl::nandCreateFile("twelve_chars"), pl::NAND_OK);
}

TEST_F(NandFixture, SymbolicLinksAreNeitherFollowedNorListed)
{
    std::ofstream(root + "/outside") << "keep";
    fs::create_symlink(root + "/outside", folder + "/0");
    pl::NandFile file;
    EXPECT_EQ(pl::nandOpenForReading("0", &file), pl::NAND_ERROR_ACCESS);
    EXPECT_EQ(pl::nandOpenForSafeWriting("0", &file), pl::NAND_ERROR_ACCESS);
    // The link still occupies the name, so creating answers EXISTS although the listing does not
    // show it.
    EXPECT_EQ(pl::nandCreateFile("0"), pl::NAND_ERROR_EXISTS);
    EXPECT_TRUE(list().empty());
    // The target is read directly through the host, since the point is that neither the open for
    // writing nor the create reached it.
    std::ifstream in(root + "/outside");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
}

TEST_F(NandFixture, CreateDeleteAndTheirAnswers)
{
    EXPECT_EQ(pl::nandDeleteFile("0"), pl::NAND_ERROR_NOT_FOUND);
    EXPECT_EQ(pl::nandCreateFile("0"), pl::NAND_OK);
    EXPECT_EQ(pl::nandCreateFile("0"), pl::NAND_ERROR_EXISTS);
    pl::NandFile file;
    EXPECT_EQ(pl::nandOpenForSafeWriting("1", &file), pl::NAND_ERROR_NOT_FOUND)
        << "safe writes need the file";
    EXPECT_EQ(pl::nandOpenForReading("1", &file), pl::NAND_ERROR_NOT_FOUND);
    EXPECT_EQ(load("0").size(), 0u);
    EXPECT_EQ(pl::nandDeleteFile("0"), pl::NAND_OK);
    EXPECT_EQ(pl::nandDeleteFile("0"), pl::NAND_ERROR_NOT_FOUND);
}

TEST_F(NandFixture, HandlesRefuseTheWrongDirection)
{
    ASSERT_EQ(save("0", bytes(10, 1)), pl::NAND_OK);
    pl::NandFile reader;
    ASSERT_EQ(pl::nandOpenForReading("0", &reader), pl::NAND_OK);
    EXPECT_EQ(pl::nandOpenForReading("0", &reader), pl::NAND_ERROR_INVALID) << "the handle is in use";
    const std::uint8_t b = 0;
    EXPECT_EQ(pl::nandWrite(&reader, &b, 1), pl::NAND_ERROR_INVALID);
    EXPECT_EQ(pl::nandCommit(&reader), pl::NAND_ERROR_INVALID);
    EXPECT_EQ(pl::nandClose(&reader), pl::NAND_OK);
    // Closing ends the handle's use, so a second close and the read after it are refused and
    // cannot act on a descriptor that may since belong to another file.
    EXPECT_EQ(pl::nandClose(&reader), pl::NAND_ERROR_INVALID);
    std::uint8_t out[4];
    EXPECT_EQ(pl::nandRead(&reader, out, 4), pl::NAND_ERROR_INVALID);

    pl::NandFile writer;
    ASSERT_EQ(pl::nandOpenForSafeWriting("0", &writer), pl::NAND_OK);
    EXPECT_EQ(pl::nandRead(&writer, out, 4), pl::NAND_ERROR_INVALID);
    EXPECT_EQ(pl::nandClose(&writer), pl::NAND_OK);
}

TEST_F(NandFixture, ReadsStopAtTheEndOfTheFile)
{
    const auto data = bytes(100, 3);
    ASSERT_EQ(save("0", data), pl::NAND_OK);
    pl::NandFile file;
    ASSERT_EQ(pl::nandOpenForReading("0", &file), pl::NAND_OK);
    // The buffer is twice the file's size and filled with 0xEE, so a read that ran past byte 99
    // would show at out[100].
    std::vector<std::uint8_t> out(200, 0xEE);
    EXPECT_EQ(pl::nandRead(&file, out.data(), 60), 60);
    EXPECT_EQ(pl::nandRead(&file, out.data() + 60, 140), 40);
    // At the end of the file a read answers 0, not an error. It aims at the start of the buffer so
    // that the comparison below would also notice bytes written by mistake.
    EXPECT_EQ(pl::nandRead(&file, out.data(), 10), 0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    EXPECT_EQ(out[100], 0xEE);
    pl::nandClose(&file);
}

// What a safe write leaves behind when it does not reach its commit.
struct tInterruption
{
    const char* what;
    bool writeError; // the write fails part-way
    bool noSpace;    // the write is refused
};

class NandSafeWrite : public NandFixture, public ::testing::WithParamInterface<tInterruption>
{
};

TEST_P(NandSafeWrite, AnUnfinishedWriteLeavesThePreviousFile)
{
    const tInterruption& c = GetParam();
    const auto previous = bytes(1120, 1);
    ASSERT_EQ(save("0", previous), pl::NAND_OK);

    // The fault is set after the first save, because that save writes too and would use it up.
    // Opening still succeeds under either fault; the write is what fails.
    if (c.writeError)
        pl::nandInjectFault(pl::NAND_FAULT_WRITE_ERROR);
    if (c.noSpace)
        pl::nandInjectFault(pl::NAND_FAULT_NO_SPACE);
    pl::NandFile file;
    ASSERT_EQ(pl::nandOpenForSafeWriting("0", &file), pl::NAND_OK);
    const auto next = bytes(1120, 9);
    const std::int32_t written = pl::nandWrite(&file, next.data(), 1120);
    if (c.writeError)
        EXPECT_EQ(written, pl::NAND_ERROR_IO);
    else if (c.noSpace)
        EXPECT_EQ(written, pl::NAND_ERROR_NO_SPACE);
    else
        EXPECT_EQ(written, 1120);
    EXPECT_EQ(load("0"), previous) << c.what << ": readable while the write is open";
    pl::nandClose(&file);
    EXPECT_EQ(file.descriptor, -1);
    EXPECT_EQ(load("0"), previous) << c.what;
    EXPECT_EQ(list(), std::vector<std::string>{"0"});
    // The folder is counted through the host because the listing hides names with a leading dot
    // and would miss a leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no temporary file is left";
    EXPECT_EQ(pl::nandGetStats().abandoned, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, NandSafeWrite,
                         ::testing::Values(tInterruption{"closed without commit", false, false},
                                           tInterruption{"write cut short", true, false},
                                           tInterruption{"no space", false, true}));

TEST_F(NandFixture, ACommitReplacesTheFileAsAWhole)
{
    ASSERT_EQ(save("0", bytes(3000, 1)), pl::NAND_OK);
    const auto shorter = bytes(500, 4);
    ASSERT_EQ(save("0", shorter), pl::NAND_OK);
    EXPECT_EQ(load("0"), shorter) << "nothing of the longer previous content stays";
    // SetUp reset the counters, so exactly the two saves above are counted.
    EXPECT_EQ(pl::nandGetStats().commits, 2u);
}

TEST_F(NandFixture, AKilledWriterLeavesThePreviousFileReadable)
{
    const auto previous = bytes(1120, 1);
    ASSERT_EQ(save("0", previous), pl::NAND_OK);

    // A real process is killed because SIGKILL cannot be caught: no close, destructor or exit
    // handler gets to tidy up. Inside the child, failures leave through _exit, so it neither runs
    // the parent's teardown nor deletes the shared temporary folder. Codes 2 and 3 tell a failed
    // open from a failed write.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The writer is killed half-way through its data.
        pl::NandFile file;
        if (pl::nandOpenForSafeWriting("0", &file) != pl::NAND_OK)
            ::_exit(2);
        const auto next = bytes(1120, 9);
        if (pl::nandWrite(&file, next.data(), 560) != 560)
            ::_exit(3);
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    EXPECT_EQ(load("0"), previous);
    EXPECT_EQ(list(), std::vector<std::string>{"0"}) << "the half-written copy is not a file of the game";
    EXPECT_TRUE(fs::exists(folder + "/.0.tmp"));
    // Initialising again stands for the next start of the game, which removes the leftover copy
    // and keeps the committed file.
    ASSERT_EQ(pl::nandInit(), pl::NAND_OK);
    EXPECT_FALSE(fs::exists(folder + "/.0.tmp")) << "the next start clears what the kill left";
    EXPECT_EQ(load("0"), previous);
}

TEST_F(NandFixture, BlockQuotaCountsTheReplacedFileOnce)
{
    pl::NandLimits limits;
    limits.areaBlocks = 3;
    pl::nandSetLimits(limits);
    const std::uint32_t block = pl::NAND_BLOCK_SIZE;
    ASSERT_EQ(save("0", bytes(2 * block, 1)), pl::NAND_OK);
    // One byte over a block takes a second block: 2 used + 2 needed = 4, over the limit of 3. The
    // failed save has already created "1" as an empty file, so the next save of it meets EXISTS
    // and goes on.
    EXPECT_EQ(save("1", bytes(block + 1, 2)), pl::NAND_ERROR_NO_SPACE) << "2 + 2 blocks exceed 3";
    EXPECT_EQ(save("1", bytes(block, 2)), pl::NAND_OK);
    // The old 2 blocks of "0" are given back in the sum: 1 for "1" plus 2 new makes 3, which fits.
    // Counting old and new together would make 5 and refuse every rewrite in a nearly full area.
    // One byte more needs 3 blocks, 4 in all, and fails.
    EXPECT_EQ(save("0", bytes(2 * block, 3)), pl::NAND_OK) << "a rewrite takes the old file's place";
    EXPECT_EQ(save("0", bytes(2 * block + 1, 3)), pl::NAND_ERROR_NO_SPACE);
    EXPECT_EQ(load("0"), bytes(2 * block, 3));

    // The start values of 99 would show up if the call answered OK without writing its results.
    std::uint32_t freeBlocks = 99, freeEntries = 99;
    EXPECT_EQ(pl::nandGetFreeSpace(&freeBlocks, &freeEntries), pl::NAND_OK);
    EXPECT_EQ(freeBlocks, 0u);
    EXPECT_EQ(freeEntries, limits.areaEntries - 2);
}

TEST_F(NandFixture, EntryQuotaAndInjectedFaultsStopCreation)
{
    pl::NandLimits limits;
    limits.areaEntries = 2;
    pl::nandSetLimits(limits);
    EXPECT_EQ(pl::nandCreateFile("0"), pl::NAND_OK);
    // The arguments after the kind are how many times the fault strikes and how many operations
    // pass first: here one strike, at once.
    pl::nandInjectFault(pl::NAND_FAULT_NO_ENTRIES, 1, 0);
    EXPECT_EQ(pl::nandCreateFile("1"), pl::NAND_ERROR_NO_ENTRIES);
    EXPECT_EQ(pl::nandCreateFile("1"), pl::NAND_OK) << "the fault was for one creation";
    EXPECT_EQ(pl::nandCreateFile("2"), pl::NAND_ERROR_NO_ENTRIES) << "the quota is full";
    EXPECT_EQ(list(), (std::vector<std::string>{"0", "1"}));
}

TEST_F(NandFixture, FaultsWaitForTheirTurnAndCountDown)
{
    ASSERT_EQ(save("0", bytes(10, 1)), pl::NAND_OK);
    // Two strikes after one pass: the first open succeeds, the second and third fail, and the
    // fourth succeeds because the fault is used up.
    pl::nandInjectFault(pl::NAND_FAULT_CORRUPT_FILE, 2, 1);
    const std::int32_t expected[] = {pl::NAND_OK, pl::NAND_ERROR_CORRUPT, pl::NAND_ERROR_CORRUPT,
                                     pl::NAND_OK};
    for (std::int32_t e : expected)
    {
        pl::NandFile file;
        EXPECT_EQ(pl::nandOpenForReading("0", &file), e);
        // A failed open must leave the descriptor negative, and just the successful ones are
        // closed.
        EXPECT_EQ(file.descriptor >= 0, e == pl::NAND_OK);
        if (file.descriptor >= 0)
            pl::nandClose(&file);
    }
    pl::nandInjectFault(pl::NAND_FAULT_NO_SPACE, 5);
    pl::nandClearFaults();
    EXPECT_EQ(save("0", bytes(10, 2)), pl::NAND_OK);
}

TEST_F(NandFixture, RoomCheckAnswersWhatWouldNotFit)
{
    pl::NandLimits limits;
    limits.areaBlocks = 10;
    limits.areaEntries = 4;
    limits.memoryBlocks = 6;
    limits.memoryEntries = 3;
    pl::nandSetLimits(limits);
    ASSERT_EQ(save("0", bytes(pl::NAND_BLOCK_SIZE, 1)), pl::NAND_OK); // 1 block, 1 entry used
    struct Case
    {
        std::uint32_t blocks, entries, answer;
    };
    // With one block and one entry used, the memory has 5 blocks and 2 entries left and the area
    // has 9 and 3. So 5 and 2 just fit, 6 blocks exceed the memory alone, and 10 exceed both. Each
    // shortage sets its own bit, and 20 of both sets all four.
    const Case cases[] = {
        {0, 0, 0},
        {5, 2, 0},
        {6, 0, pl::NAND_ROOM_MEMORY_BLOCKS},
        {10, 0, pl::NAND_ROOM_MEMORY_BLOCKS | pl::NAND_ROOM_AREA_BLOCKS},
        {0, 3, pl::NAND_ROOM_MEMORY_ENTRIES},
        {0, 4, pl::NAND_ROOM_MEMORY_ENTRIES | pl::NAND_ROOM_AREA_ENTRIES},
        {20, 20, 0xF},
    };
    for (const Case& c : cases)
    {
        std::uint32_t answer = 0xFF;
        EXPECT_EQ(pl::nandCheckRoom(c.blocks, c.entries, &answer), pl::NAND_OK);
        EXPECT_EQ(answer, c.answer) << c.blocks << " blocks, " << c.entries << " entries";
    }
    EXPECT_EQ(pl::nandGetStats().roomChecks, std::size(cases));
    std::uint32_t freeBlocks = 0, freeEntries = 0;
    EXPECT_EQ(pl::nandGetFreeSpace(&freeBlocks, &freeEntries), pl::NAND_OK);
    // Free space is the tighter of the two limits: the smaller of 9 and 5 blocks, and of 3 and 2
    // entries.
    EXPECT_EQ(freeBlocks, 5u);
    EXPECT_EQ(freeEntries, 2u);
}

TEST_F(NandFixture, ListingIsSortedAndStopsWhereAsked)
{
    for (const char* name : {"banner.bin", "3", "0", "10"})
        ASSERT_EQ(pl::nandCreateFile(name), pl::NAND_OK);
    // Neither a name over the length limit nor a directory can be a file of the game, so both are
    // left out of the listing.
    std::ofstream(folder + "/far_too_long_a_name") << "x";
    fs::create_directory(folder + "/dir");
    // The order is by character, not by number, so "10" comes before "3".
    EXPECT_EQ(list(), (std::vector<std::string>{"0", "10", "3", "banner.bin"}));

    char names[16];
    std::memset(names, '#', sizeof(names));
    // With a buffer given, count goes in as the number of names wanted and comes back as the
    // number written.
    std::uint32_t count = 2;
    EXPECT_EQ(pl::nandListFiles(names, &count), pl::NAND_OK);
    EXPECT_EQ(count, 2u);
    // Two names take 5 bytes with their NULs, and the sixth must still be the filler. The literal
    // is split because \0 followed by 10 would be read as the single octal escape \010, and the
    // length of 5 keeps the embedded NULs.
    EXPECT_EQ(std::string(names, 6), std::string("0\0"
                                                 "10\0",
                                                 5) +
                                         "#");
}

TEST(NandBanner, RecordHeaderLinesAndIconSpeeds)
{
    // The 0xAB filler shows which bytes the call writes and which it leaves alone.
    std::vector<std::uint8_t> record(pl::nandBannerSize(2), 0xAB);
    const std::wstring longTitle(40, L'x');
    // The subtitle is split after the escape because a hexadecimal escape would take the b as one
    // more digit.
    pl::nandInitBanner(record.data(), 0x10, longTitle.c_str(),
                       L"\x263A"
                       L"b");
    EXPECT_EQ(pl::nandBannerSize(1), 29344u);
    EXPECT_EQ(std::memcmp(record.data(), "WIBN\0\0\0\x10", 8), 0);
    // Text is stored as big-endian 16-bit units, so an ASCII letter sits in the second byte of its
    // pair. The 40-letter title is cut to 31 units to leave room for the NUL.
    for (std::uint32_t i = 0; i < 31; ++i)
        EXPECT_EQ(record[pl::NAND_BANNER_TITLE_OFFSET + 2 * i + 1], 'x') << i;
    EXPECT_EQ(record[pl::NAND_BANNER_TITLE_OFFSET + 62], 0) << "the 32nd unit is the NUL";
    EXPECT_EQ(record[pl::NAND_BANNER_TITLE_OFFSET + 63], 0);
    EXPECT_EQ(record[pl::NAND_BANNER_SUBTITLE_OFFSET], 0x26);
    EXPECT_EQ(record[pl::NAND_BANNER_SUBTITLE_OFFSET + 1], 0x3A);
    EXPECT_EQ(record[pl::NAND_BANNER_SUBTITLE_OFFSET + 3], 'b');
    EXPECT_EQ(record[pl::nandBannerSize(0) - 1], 0) << "the picture is cleared";
    EXPECT_EQ(record[pl::nandBannerSize(0)], 0xAB) << "the icons are the caller's";

    pl::nandSetBannerIconSpeed(record.data(), 0, 3);
    pl::nandSetBannerIconSpeed(record.data(), 1, 2);
    pl::nandSetBannerIconSpeed(record.data(), 7, 1);
    // Setting icon 1 back to 0 checks that a new speed replaces the old bits and is not merely
    // ORed into them.
    pl::nandSetBannerIconSpeed(record.data(), 1, 0);
    EXPECT_EQ(pl::nandGetBannerIconSpeed(record.data(), 0), 3u);
    EXPECT_EQ(pl::nandGetBannerIconSpeed(record.data(), 1), 0u);
    EXPECT_EQ(pl::nandGetBannerIconSpeed(record.data(), 7), 1u);
    // Each speed takes two bits, icon 0 lowest, in a big-endian 16-bit word: 3 for icon 0 and 1 <<
    // 14 for icon 7 make 0x4003, stored as 0x40, 0x03.
    EXPECT_EQ(record[8], 0x40);
    EXPECT_EQ(record[9], 0x03);
}

} // namespace
