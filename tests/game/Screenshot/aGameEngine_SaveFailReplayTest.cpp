// A save that the flash memory refuses, in play: data/replays/savefail.qvil
// (made by `demoplan retry --file 1`, tools/demoplan/saveretry.h) on the
// save area prepared in data/replays/savefail.nand: file 1 holds a save
// (the one saves-file1.qvil writes), and where the game writes a file's new
// content before it replaces the file (".0.tmp") there is a folder, so that
// no write of file 1 can start. The session: file 1 loaded on the load
// screen, the tutorial act on its shortest way, the save screen's Yes; the
// overwrite question, Yes; the write fails and the screen says so and asks
// whether to try again: Yes, the same again, then No, which leaves without
// a save. Followed by its events, once: the messages in order (the texts of
// the English LOAD_SAVE_DIALOGS_WII.XML), the screens, and the save area
// afterwards (the file saved before kept byte for byte, nothing else
// written). Its pictures are golden rows of aGameEngine_ReplayTest.cpp too,
// so that its first minute runs in the sanitizer build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

// A namespace of its own: the program is built in batches of sources.
namespace savefail
{

using Bytes = std::vector<std::uint8_t>;

const char* const LOG = "savefail.qvil";
// The two answers to "Try again?": Yes highlighted on the first, No on the
// second.
constexpr int FIRST_FAILURE = 1690, SECOND_FAILURE = 1975;

Bytes bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Session
{
    kTestTempFolder folder{"quorvel_save_fail"};
    std::filesystem::path prepared = kTestPath("QUORVEL_REPLAYS") + "/savefail.nand";
    Trace trace;
    std::map<int, std::uint64_t> pictures;
    // "NAME SIZE" of each file in the save area afterwards, and of each in
    // its write folder.
    std::vector<std::string> area, writeFolder;
};

std::vector<std::string> listing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string() +
                        (entry.is_directory() ? " folder" : " " + std::to_string(entry.file_size())));
    std::sort(names.begin(), names.end());
    return names;
}

const Session& session()
{
    static Session s;
    static const bool ran = [](Session& made)
    {
        std::error_code error;
        std::filesystem::copy(made.prepared, made.folder / "nand", std::filesystem::copy_options::recursive,
                              error);
        std::vector<std::string> args;
        for (int f : {FIRST_FAILURE, SECOND_FAILURE})
            args.insert(args.end(), {"--screenshot-at",
                                     std::to_string(f) + ":" + made.folder / (std::to_string(f) + ".png")});
        made.trace = trace(LOG, made.folder, "savefail", args);
        for (int f : {FIRST_FAILURE, SECOND_FAILURE})
            made.pictures[f] = pictureHash(made.folder / (std::to_string(f) + ".png"));
        made.area = listing(made.folder / "nand");
        made.writeFolder = listing(made.folder / "nand/.0.tmp");
        return true;
    }(s);
    (void)ran;
    return s;
}

std::vector<std::string> dialogs(const Trace& t)
{
    std::vector<std::string> shown;
    for (const Event& e : t.all("dialog"))
    {
        std::string text;
        for (const std::string& word : e.values)
            text += (text.empty() ? "" : " ") + word;
        shown.push_back(text);
    }
    return shown;
}

const std::string CHECKING = "Checking | Checking the console's flash memory... | |";
const std::string LOADING = "Loading | Loading... | |";
const std::string LOADED = "Done | Loaded. | |";
const std::string OVERWRITE = "Overwrite | Overwrite the file? | Yes | No";
const std::string SAVING = "Saving | Saving... Do not turn the power off. | |";
const std::string FAILED = "Save failed | The file could not be saved. Try again? | Yes | No";

// The failed write is said to have failed, every time, and the two answers
// lead where they say: Yes tries the whole save again (the flash memory
// checked, the overwrite question, the write), No leaves the save screen
// for the main menu. Nothing says the game was saved.
TEST(SaveFail, AFailedWriteIsReportedAndTriedAgainOrLeft)
{
    const Trace& t = session().trace;
    ASSERT_EQ(t.status, 0) << t.errors;
    EXPECT_EQ(dialogs(t), (std::vector<std::string>{CHECKING, LOADING, LOADED, CHECKING, OVERWRITE, SAVING,
                                                    FAILED, CHECKING, OVERWRITE, SAVING, FAILED}));
    std::vector<std::string> questions;
    for (const Event& e : t.all("question"))
        questions.push_back(e.values.at(0));
    EXPECT_EQ(questions, (std::vector<std::string>{"save"})) << "the save screen asked again";
    const std::vector<std::string> tops = t.tops();
    ASSERT_GE(tops.size(), 3u);
    EXPECT_EQ(tops[tops.size() - 3], "aPostGameState");
    EXPECT_EQ(tops[tops.size() - 2], "aSaveState");
    EXPECT_EQ(tops.back(), "aMainMenuState");
    // The load screen showed file 1 as a save, 0% complete.
    std::vector<std::vector<std::string>> files;
    for (const Event& e : t.all("file"))
        if (e.values.at(1) != "0")
            files.push_back(e.values);
    EXPECT_EQ(files, (std::vector<std::vector<std::string>>{{"1", "2", "0"}}));
}

// The save that failed leaves the file saved before as it was, byte for
// byte, and writes nothing else: no other file, no banner, nothing left in
// the write folder.
TEST(SaveFail, TheFileSavedBeforeIsKept)
{
    const Session& s = session();
    ASSERT_EQ(s.trace.status, 0) << s.trace.errors;
    const Bytes before = bytesOf(s.prepared / "0");
    // The prepared file is a whole save: its 96-byte description entry and
    // the 1,024-byte record of version 50.
    ASSERT_EQ(before.size(), 96u + 1024u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(before.data())), "Quorvel:QV Save - 0%");
    EXPECT_EQ((Bytes{before[96], before[97], before[98], before[99]}), (Bytes{0, 0, 0, 50}));
    EXPECT_EQ(bytesOf(s.folder / "nand/0"), before);
    EXPECT_EQ(s.area, (std::vector<std::string>{".0.tmp folder", "0 1120"}));
    EXPECT_EQ(s.writeFolder, listing(s.prepared / ".0.tmp"));
}

// The failure's question as it shows: each picture was looked at before
// its value was stored.
TEST(SaveFail, TheFailureShowsItsGoldenPictures)
{
    const struct
    {
        int frame;
        std::uint64_t hash;
        const char* shows;
    } golden[] = {
        {FIRST_FAILURE, 0x347d1b5c59f39ff8ull,
         "the save screen's message alone: Save failed in light blue over The file could not be saved. Try / "
         "again? in two lines, Yes in gold on the left and No in grey-blue on the right"},
        {SECOND_FAILURE, 0x39abeda94e70b344ull,
         "the same message with No chosen: Yes in grey-blue, No in gold"},
    };
    for (const auto& g : golden)
    {
        const std::map<int, std::uint64_t>& pictures = session().pictures;
        EXPECT_EQ(hashText(pictures.at(g.frame)), hashText(g.hash))
            << "frame " << g.frame << ", seen to show " << g.shows
            << ": look at the picture before storing a new value";
    }
}

} // namespace savefail
