// The three save files in play: recorded sessions (made by `demoplan save`
// and `demoplan load` with --file, in this order, on one save area) replayed
// one after the other in a fresh game each on the same save area, as a
// player who switches the console off and on again would:
//   saves-file1/2/3.qvil     the load screen's file 1, 2, 3 (each empty: the
//                            "New game" message), the tutorial act on its
//                            shortest way, the save screen's Yes, saved
//   saves-load1/3.qvil       the load screen's file 1, 3 (saved): loaded
//   saves-overwrite3-kept.qvil
//                            file 3 loaded, the act again, its save's
//                            overwrite question answered No, then the save
//                            screen's questions No and Yes: file 3 kept
//   saves-overwrite2.qvil    file 2 loaded, the act again, its save asks
//                            whether to overwrite the file, Yes
// then, on a second save area prepared with file 1 cut short (the files of
// data/replays/damaged.nand, as the coverage script's replays prepare it),
//   damaged.qvil             file 1 refused as damaged; a new game;
// and on full save areas (the title's quota is 32 files and 1,024 blocks of
// 16 KB: the 31 small files of data/replays/noroom.nand, or one of 16 MB
// that the test writes), where a new file and its banner cannot be made,
//   noroom.qvil              file 1 (empty) chosen: the messages that there
//                            is no room, OK to each; the game goes on
//                            without a file;
// and on an empty save area
//   declined.qvil            file 1 (empty), the act on its shortest way, and
//                            the save screen's questions answered No, No,
//                            No and Yes: nothing saved.
// Each is traced by tools/demoplan (the screens on top, the load screen's
// highlighted file with what it shows of it, each message of the two
// screens, the campaign's saved-state hash) with pictures at its screens.
// The texts come from the English LOAD_SAVE_DIALOGS_WII.XML, the file's
// layout from the console's save area (a 96-byte description entry, then
// the 1024-byte record, whose first word is the record's version, 50).
// A change of the game that moves these frames is reviewed by making the
// logs again in the same order, tracing them and looking at their pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_SaveTexts.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

// A namespace of its own: the program is built in batches of sources.
namespace savefiles
{

using Bytes = std::vector<std::uint8_t>;

Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Step
{
    const char* log;
    std::vector<int> pictures; // frames to take a picture at
};

// In the order the logs were made.
const Step STEPS[] = {
    {"saves-file1.qvil", {530, 1400, 1560}},
    {"saves-file2.qvil", {}},
    {"saves-file3.qvil", {530, 570}},
    {"saves-load1.qvil", {}},
    {"saves-load3.qvil", {650}},
    {"saves-overwrite2.qvil", {1490}},
    {"saves-overwrite3-kept.qvil", {1575}},
};
const char* const DAMAGED = "damaged.qvil";
constexpr int DAMAGED_PICTURE = 530;
// The prepared damage: file 1 cut short, 100 bytes of its 1120 left.
constexpr std::size_t DAMAGED_LENGTH = 100;
// The same log on both full save areas.
const char* const NO_ROOM = "noroom.qvil";
const std::string NO_ENTRIES_RUN = std::string(NO_ROOM) + " files",
                  NO_BLOCKS_RUN = std::string(NO_ROOM) + " blocks";
constexpr int NO_ROOM_HOW = 570, NO_ROOM_GO_ON = 610;
constexpr int FILLER_FILES = 31;
const char* const DECLINE = "declined.qvil";
constexpr int DECLINE_WARNING = 1405;
constexpr std::size_t FILLER_BLOCKS_SIZE = 1024u * 16384u;

struct SavedRun
{
    Trace trace;
    Bytes files[3]; // the save area's files "0", "1", "2" after the run
    std::map<int, std::uint64_t> pictures;
    std::vector<std::string> area; // "NAME SIZE" of each file left in the save area
};

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Sessions
{
    kTestTempFolder chain{"quorvel_save_files"};
    kTestTempFolder damagedArea{"quorvel_save_damaged"};
    kTestTempFolder noEntriesArea{"quorvel_save_noentries"};
    kTestTempFolder noBlocksArea{"quorvel_save_noblocks"};
    kTestTempFolder declineArea{"quorvel_save_decline"};
    std::map<std::string, SavedRun> runs;
    Bytes prepared;
};

void runStep(kTestTempFolder& folder, const std::string& log, const std::vector<int>& frames, SavedRun& run)
{
    std::vector<std::string> extra;
    for (int f : frames)
        extra.insert(extra.end(), {"--screenshot-at",
                                   std::to_string(f) + ":" + folder / (log + std::to_string(f) + ".png")});
    run.trace = trace(log, folder, log, extra);
    for (const auto& entry : std::filesystem::directory_iterator(folder / "nand"))
        run.area.push_back(entry.path().filename().string() + " " + std::to_string(entry.file_size()));
    std::sort(run.area.begin(), run.area.end());
    for (int i = 0; i < 3; ++i)
        run.files[i] = fileBytes(folder / ("nand/" + std::to_string(i)));
    for (int f : frames)
        run.pictures[f] = pictureHash(folder / (log + std::to_string(f) + ".png"));
}

const Sessions& sessions()
{
    static Sessions s;
    static const bool ran = [](Sessions& made)
    {
        for (const Step& step : STEPS)
            runStep(made.chain, step.log, step.pictures, made.runs[step.log]);
        // The prepared areas.
        const auto prepare = [](kTestTempFolder& area, const char* log)
        {
            std::error_code error;
            std::filesystem::copy(kTestPath("QUORVEL_REPLAYS") + "/" +
                                      std::string(log, std::strlen(log) - 5) + ".nand",
                                  area / "nand", std::filesystem::copy_options::recursive, error);
        };
        prepare(made.damagedArea, DAMAGED);
        made.prepared = fileBytes(made.damagedArea / "nand/0");
        runStep(made.damagedArea, DAMAGED, {DAMAGED_PICTURE}, made.runs[DAMAGED]);
        // Full save areas: files of another version of the game, say.
        prepare(made.noEntriesArea, NO_ROOM);
        runStep(made.noEntriesArea, NO_ROOM, {NO_ROOM_HOW, NO_ROOM_GO_ON}, made.runs[NO_ENTRIES_RUN]);
        std::filesystem::create_directories(made.noBlocksArea / "nand");
        writeFile(made.noBlocksArea / "nand/other", Bytes(FILLER_BLOCKS_SIZE));
        runStep(made.noBlocksArea, NO_ROOM, {}, made.runs[NO_BLOCKS_RUN]);
        std::filesystem::create_directories(made.declineArea / "nand");
        runStep(made.declineArea, DECLINE, {DECLINE_WARNING}, made.runs[DECLINE]);
        return true;
    }(s);
    (void)ran;
    return s;
}

const SavedRun& run(const std::string& log)
{
    return sessions().runs.at(log);
}

// What the load screen showed of each file it highlighted: (file, state,
// percentage) once it had looked (state 1 empty, 2 saved).
std::vector<std::vector<long>> filesShown(const Trace& t)
{
    std::vector<std::vector<long>> shown;
    for (const Event& e : t.all("file"))
        if (e.values.at(1) != "0")
            shown.push_back(
                {std::stol(e.values.at(0)), std::stol(e.values.at(1)), std::stol(e.values.at(2))});
    return shown;
}

using namespace savetexts;
const std::string DAMAGED_FILE =
    "Damaged file | This file is damaged and cannot be loaded. It is left as it is. | OK |";

constexpr std::size_t DESCRIPTION_SIZE = 96, RECORD_SIZE = 1024;
constexpr std::uint32_t RECORD_VERSION = 50;
// The file's description: the game, its subtitle's abbreviation and the
// share of the campaign's canon acts complete. The tutorial act is in tier
// 0, outside the canon, so completing it leaves the share at 0.
const std::string DESCRIPTION = "Quorvel:QV Save - 0%";

std::string descriptionOf(const Bytes& file)
{
    std::string text;
    for (std::size_t i = 0; i < file.size() && i < DESCRIPTION_SIZE && file[i] != 0; ++i)
        text += static_cast<char>(file[i]);
    return text;
}

std::uint32_t versionOf(const Bytes& file)
{
    if (file.size() < DESCRIPTION_SIZE + 4)
        return 0;
    const std::uint8_t* b = &file[DESCRIPTION_SIZE];
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

// The campaign as the main menu first comes up: the one loaded from the
// file chosen, or a new game's.
std::uint64_t campaignAtMenu(const Trace& t)
{
    int menuFrame = -1;
    for (const Event& e : t.all("top"))
        if (e.values.at(0) == "aMainMenuState" && menuFrame < 0)
            menuFrame = e.frame;
    std::uint64_t campaign = 0;
    for (const Event& e : t.all("campaign"))
        if (e.frame <= menuFrame)
            campaign = std::stoull(e.values.at(0), nullptr, 16);
    return campaign;
}

TEST(SaveFiles, EverySessionRunsToTheMainMenu)
{
    for (const auto& [log, r] : sessions().runs)
    {
        ASSERT_EQ(r.trace.status, 0) << log << ": " << r.trace.errors;
        ASSERT_FALSE(r.trace.tops().empty()) << log;
        EXPECT_EQ(r.trace.tops().back(), "aMainMenuState") << log;
    }
}

// Each empty file chosen on the load screen starts a new game there; the
// act's end saves into that file and no other. The load screen shows each
// file it passes as it then is: saved (0% complete) or empty.
TEST(SaveFiles, EachEmptyFileStartsAGameThatIsSavedIntoIt)
{
    const char* logs[] = {"saves-file1.qvil", "saves-file2.qvil", "saves-file3.qvil"};
    for (int n = 0; n < 3; ++n)
    {
        const SavedRun& r = run(logs[n]);
        SCOPED_TRACE(logs[n]);
        std::vector<std::vector<long>> expected;
        for (long file = 1; file <= n + 1; ++file)
            expected.push_back({file, file == n + 1 ? 1 : 2, 0});
        EXPECT_EQ(filesShown(r.trace), expected);
        EXPECT_EQ(dialogs(r.trace), (std::vector<std::string>{CHECKING, NEW_GAME, CHECKING, SAVING, SAVED}));
        const std::vector<std::string> tops = r.trace.tops();
        ASSERT_GE(tops.size(), 2u);
        EXPECT_EQ(tops[tops.size() - 2], "aSaveState");
        for (int i = 0; i < 3; ++i)
        {
            if (i > n)
            {
                EXPECT_TRUE(r.files[i].empty()) << "file " << i + 1 << " exists";
                continue;
            }
            EXPECT_EQ(r.files[i].size(), DESCRIPTION_SIZE + RECORD_SIZE) << "file " << i + 1;
            EXPECT_EQ(descriptionOf(r.files[i]), DESCRIPTION) << "file " << i + 1;
            EXPECT_EQ(versionOf(r.files[i]), RECORD_VERSION) << "file " << i + 1;
        }
        if (n > 0)
        {
            const SavedRun& before = run(logs[n - 1]);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(r.files[i], before.files[i]) << "file " << i + 1 << " changed";
        }
        // The saved campaign is the new game's with the act completed.
        EXPECT_NE(r.trace.saved, campaignAtMenu(r.trace));
    }
}

// A saved file chosen on the load screen is loaded: the campaign at the
// main menu is the one that was saved into it.
TEST(SaveFiles, EachSavedFileLoadsBackTheCampaignSavedIntoIt)
{
    const struct
    {
        const char* log;
        long file;
        const char* savedBy;
    } cases[] = {
        {"saves-load1.qvil", 1, "saves-file1.qvil"},
        {"saves-overwrite2.qvil", 2, "saves-file2.qvil"},
        {"saves-load3.qvil", 3, "saves-file3.qvil"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.log);
        const SavedRun& r = run(c.log);
        std::vector<std::vector<long>> expected;
        for (long file = 1; file <= c.file; ++file)
            expected.push_back({file, 2, 0});
        EXPECT_EQ(filesShown(r.trace), expected);
        const std::vector<std::string> shown = dialogs(r.trace);
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 3),
                  (std::vector<std::string>{CHECKING, LOADING, LOADED}));
        EXPECT_EQ(campaignAtMenu(r.trace), run(c.savedBy).trace.saved);
    }
    EXPECT_EQ(run("saves-load1.qvil").trace.saved, run("saves-file1.qvil").trace.saved);
    EXPECT_EQ(run("saves-load3.qvil").trace.saved, run("saves-file3.qvil").trace.saved);
}

// Saving again into a file that holds a save asks first; Yes writes it.
// The act completed again adds nothing to the campaign, so the file holds
// the same record as before, and the other two are untouched.
TEST(SaveFiles, SavingIntoASavedFileAsksToOverwriteIt)
{
    const SavedRun& r = run("saves-overwrite2.qvil");
    EXPECT_EQ(dialogs(r.trace),
              (std::vector<std::string>{CHECKING, LOADING, LOADED, CHECKING, OVERWRITE, SAVING, SAVED}));
    const SavedRun& before = run("saves-load3.qvil");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.files[i], before.files[i]) << "file " << i + 1;
    EXPECT_EQ(r.trace.saved, run("saves-file2.qvil").trace.saved);
}

// No to overwriting a saved file asks "Save your progress?" again; No and
// then Yes to "Go on without saving?" leave with the file as it was.
TEST(SaveFiles, NoToOverwritingKeepsTheFile)
{
    const SavedRun& r = run("saves-overwrite3-kept.qvil");
    EXPECT_EQ(dialogs(r.trace), (std::vector<std::string>{CHECKING, LOADING, LOADED, CHECKING, OVERWRITE}));
    std::vector<std::string> questions;
    for (const Event& e : r.trace.all("question"))
        questions.push_back(e.values.at(0));
    EXPECT_EQ(questions, (std::vector<std::string>{"save", "warning"}));
    const std::vector<std::string> tops = r.trace.tops();
    ASSERT_GE(tops.size(), 2u);
    EXPECT_EQ(tops[tops.size() - 2], "aSaveState");
    EXPECT_EQ(tops.back(), "aMainMenuState");
    const SavedRun& before = run("saves-overwrite2.qvil");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.files[i], before.files[i]) << "file " << i + 1;
}

// A file cut short is refused with its message on the load screen, left as
// it was, and the game goes on as a new one.
TEST(SaveFiles, ADamagedFileIsRefusedAndLeftAsItIs)
{
    const Sessions& s = sessions();
    const SavedRun& r = run(DAMAGED);
    // The damage: the first file as the chain saved it, cut short.
    Bytes cut = run("saves-file1.qvil").files[0];
    cut.resize(std::min(cut.size(), DAMAGED_LENGTH));
    ASSERT_EQ(s.prepared, cut);
    EXPECT_EQ(dialogs(r.trace), (std::vector<std::string>{CHECKING, DAMAGED_FILE}));
    EXPECT_EQ(r.files[0], s.prepared) << "the damaged file was changed";
    EXPECT_TRUE(r.files[1].empty());
    // A new game's campaign, as on the empty first file.
    EXPECT_EQ(r.trace.saved, campaignAtMenu(run("saves-file1.qvil").trace));
}

// With no room for a new file and its banner, an empty file chosen on the
// load screen says so, says how to make room (remove files when the
// area's files are used up, free blocks when its blocks are), and asks
// whether to go on without saving; OK goes on, nothing written.
TEST(SaveFiles, WithoutRoomTheGameGoesOnWithoutAFile)
{
    const struct
    {
        std::string run;
        const char* how;
        std::size_t files;
    } cases[] = {
        {NO_ENTRIES_RUN, "Remove some files in the Data Management screen.", FILLER_FILES},
        {NO_BLOCKS_RUN, "Free some blocks in the Data Management screen.", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.run);
        const SavedRun& r = run(c.run);
        EXPECT_EQ(filesShown(r.trace), (std::vector<std::vector<long>>{{1, 1, 0}}));
        EXPECT_EQ(
            dialogs(r.trace),
            (std::vector<std::string>{
                CHECKING,
                "Not enough room | There is not enough room in the console's flash memory for a new file. "
                "| OK |",
                std::string("Not enough room | ") + c.how + " | OK |",
                "Not enough room | Go on without saving? Progress will not be saved. | OK | Wii Menu",
            }));
        EXPECT_EQ(r.area.size(), c.files) << "something was written: " << ::testing::PrintToString(r.area);
        EXPECT_EQ(r.trace.saved, campaignAtMenu(run("saves-file1.qvil").trace)) << "a new game";
    }
}

// The save screen's questions (SAVE.xml): No to "Save your progress?"
// asks "Go on without saving?", whose No asks the first again and whose
// Yes leaves without saving: the main menu, and nothing written.
TEST(SaveFiles, TheSaveScreenDeclinedAsksAgainAndSavesNothing)
{
    const SavedRun& r = run(DECLINE);
    std::vector<std::string> questions;
    for (const Event& e : r.trace.all("question"))
        questions.push_back(e.values.at(0));
    EXPECT_EQ(questions, (std::vector<std::string>{"save", "warning", "save", "warning"}));
    const std::vector<std::string> tops = r.trace.tops();
    ASSERT_GE(tops.size(), 2u);
    EXPECT_EQ(tops[tops.size() - 2], "aSaveState");
    EXPECT_EQ(dialogs(r.trace), (std::vector<std::string>{CHECKING, NEW_GAME})) << "no save was tried";
    EXPECT_TRUE(r.area.empty()) << ::testing::PrintToString(r.area);
}

// The pictures at the screens, each looked at before its value was stored.
TEST(SaveFiles, TheScreensShowTheirGoldenPictures)
{
    const struct
    {
        const char* log;
        int frame;
        std::uint64_t hash;
        const char* shows;
    } golden[] = {
        {"saves-file1.qvil", 530, 0x7b551ed8971e4383ull,
         "the load screen: Choose a file above the new-game prompt, which covers the files: New game in "
         "white on its dark blue title bar, This file is empty: a new game / starts here. in two white lines "
         "on its blue body, OK on the lighter highlight at its lower left, the red border round it; nothing "
         "of the files beside it"},
        {"saves-file1.qvil", 1400, 0x054388af74e25166ull,
         "the save screen: Save your progress? in warm yellow above the saving prompt, which covers its "
         "answers: Saving on the title bar, Saving... Do not turn the power off. in one line, no button"},
        {"saves-file1.qvil", 1560, 0x5c6c8294be8dfbe6ull,
         "the save screen: Save your progress? above the prompt Done over Saved., no button"},
        {"saves-file3.qvil", 530, 0x0b96b29381aea669ull,
         "the load screen with File 2 highlighted in gold and 0% complete in green right of it"},
        {"saves-file3.qvil", 570, 0x7b551ed8971e4383ull,
         "File 3 picked: the same new-game prompt over the load screen as file 1's"},
        {"saves-load3.qvil", 650, 0x0f1f091da61a6400ull,
         "the load screen: Choose a file above the prompt Done over Loaded., no button; nothing of the "
         "files or of file 3's 0% complete beside it"},
        {"saves-overwrite2.qvil", 1490, 0x92f4415860182339ull,
         "the save screen: Save your progress? above the overwrite prompt: Overwrite on the title bar, "
         "Overwrite the file? below, Yes in white on the highlight at the lower left, No in dark blue right "
         "of it"},
        {"saves-overwrite3-kept.qvil", 1575, 0x7ad9a57f536022b3ull,
         "the overwrite prompt with No chosen: Yes in dark blue, No in white on the highlight at the lower "
         "right"},
        {NO_ENTRIES_RUN.c_str(), NO_ROOM_HOW, 0x996817533a3f6d50ull,
         "the load screen: Choose a file above the prompt Not enough room over Remove some files in the Data "
         "/ Management screen. in two lines, OK on the highlight"},
        {NO_ENTRIES_RUN.c_str(), NO_ROOM_GO_ON, 0xaf0323d2c485907aull,
         "the same with Go on without saving? Progress will / not be saved. and two answers, OK in white "
         "on the highlight and Wii Menu in dark blue"},
        {DECLINE, DECLINE_WARNING, 0xe9d2b5418d527b97ull,
         "the save screen's second question: Go on without saving? in warm yellow at the top, as high as "
         "the other menus' titles, Yes in grey-blue and No in gold in the middle"},
        {DAMAGED, DAMAGED_PICTURE, 0xba569d284bfad2a6ull,
         "the load screen: Choose a file above the prompt Damaged file over This file is damaged and cannot "
         "be / loaded. It is left as it is. in two lines, OK on the highlight; nothing of the "
         "files beside it"},
    };
    for (const auto& g : golden)
    {
        const std::map<int, std::uint64_t>& pictures = run(g.log).pictures;
        ASSERT_EQ(pictures.count(g.frame), 1u) << g.log << " " << g.frame;
        EXPECT_EQ(hashText(pictures.at(g.frame)), hashText(g.hash))
            << g.log << " frame " << g.frame << ", seen to show " << g.shows
            << ": look at the picture before storing a new value";
    }
}

} // namespace savefiles
