// Saves that cannot be made, in play: data/replays/savefail.qvil (made by
// `demoplan retry --file 1`, tools/demoplan/saveretry.h) on the save area
// prepared in data/replays/savefail.nand, the title's area of 1,024 blocks
// full: file 1 holding a save (the one saves-file1.qvil writes, 1 block), a
// banner cut short to 100 bytes (1 block) and another title's file of
// 1,022 blocks. A save replaces the banner by a whole one (29,344 bytes, 2
// blocks), one block more than the damaged one frees, and there is none:
// the check says so before anything is written. The session: file 1
// loaded on the load screen, the tutorial act on its shortest way, the
// save screen's Yes; the screen says how much room is needed and asks
// whether to try again: Yes asks "Save your progress?" again, whose Yes
// meets the same, twice, and the third time No leaves without a save.
// (Had the check counted the damaged banner as whole, the write would have
// replaced file 1 and only then failed at the banner.) Followed by its
// events, once: the messages in order (the texts of the English
// LOAD_SAVE_DIALOGS_WII.XML, the room as the console's save device words
// it), the screens, and the save area afterwards (the file saved before and
// the damaged banner kept byte for byte, nothing written). Its pictures are
// golden rows of aGameEngine_ReplayTest.cpp too, so that its first minute
// runs in the sanitizer build.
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
#include "aGameEngine_SaveTexts.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

// A namespace of its own: the program is built in batches of sources.
namespace savefail
{

using Bytes = std::vector<std::uint8_t>;

const char* const LOG = "savefail.qvil";
// The no-room question the first time, Yes highlighted, and the third
// time, with No highlighted.
constexpr int NO_ROOM = 1500, NO_ROOM_LEAVE = 1700;
constexpr int PICTURES[] = {NO_ROOM, NO_ROOM_LEAVE};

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
    // "NAME SIZE" of each file in the save area afterwards.
    std::vector<std::string> area;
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
        made.trace = trace(LOG, made.folder, "savefail",
                           shotArgs(std::vector<std::uint64_t>(std::begin(PICTURES), std::end(PICTURES)),
                                    made.folder.path(), ""));
        for (int f : PICTURES)
            made.pictures[f] = pictureHash(shotPath(made.folder.path(), "", f));
        made.area = listing(made.folder / "nand");
        return true;
    }(s);
    (void)ran;
    return s;
}

using namespace savetexts;
// The one block the whole banner needs beyond the damaged one's.
const std::string NO_ROOM_TEXT =
    "Not enough room | There is not enough room to save (1 blocks needed). Try again? | Yes | No";

// The lack of room is said with the room needed, before the overwrite
// question or any write; Yes to it asks "Save your progress?" again, whose
// Yes checks the flash memory again, and the third time No leaves the save
// screen for the main menu. Nothing says the game was saved.
TEST(SaveFail, TheLackOfRoomIsSaidAndAnswered)
{
    const Trace& t = session().trace;
    ASSERT_EQ(t.status, 0) << t.errors;
    EXPECT_EQ(dialogs(t), (std::vector<std::string>{CHECKING, LOADING, LOADED, CHECKING, NO_ROOM_TEXT, CHECKING,
                                                    NO_ROOM_TEXT, CHECKING, NO_ROOM_TEXT}));
    std::vector<std::string> questions;
    for (const Event& e : t.all("question"))
        questions.push_back(e.values.at(0));
    // "Save your progress?" stays behind the messages, and the warning of
    // the save screen's own No is never asked.
    EXPECT_EQ(questions, (std::vector<std::string>{"save"}));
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

// The saves that could not be made leave the file saved before and the
// damaged banner as they were, byte for byte, and write nothing else.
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
    EXPECT_EQ(bytesOf(s.folder / "nand/banner.bin"), bytesOf(s.prepared / "banner.bin"));
    EXPECT_EQ(s.area, (std::vector<std::string>{"0 1120", "banner.bin 100", "other 16744448"}));
}

// The questions as they show: each picture was looked at before its value
// was stored.
TEST(SaveFail, TheQuestionsShowTheirGoldenPictures)
{
    const struct
    {
        int frame;
        std::uint64_t hash;
        const char* shows;
    } golden[] = {
        {NO_ROOM, 0x3ec428003773ce0eull,
         "the save screen: Save your progress? above the prompt Not enough room over There is not enough "
         "room to save (1 / blocks needed). Try again? in two lines, Yes on the highlight, No "
         "in dark blue"},
        {NO_ROOM_LEAVE, 0xc294c0f445f52998ull,
         "the same prompt the third time, with No chosen: Yes in dark blue, No in white on the "
         "highlight"},
    };
    for (const auto& g : golden)
    {
        const std::map<int, std::uint64_t>& pictures = session().pictures;
        EXPECT_EQ(hashText(pictures.at(g.frame)), hashText(g.hash))
            << "frame " << g.frame << ", seen to show " << g.shows
            << ": look at the picture before storing a new value";
    }
    // The golden test leaves this log to this file: the run's state at exit
    // is its golden row's too.
    EXPECT_EQ(hashText(session().trace.state), hashText(goldenStateHash(LOG)));
}

} // namespace savefail
