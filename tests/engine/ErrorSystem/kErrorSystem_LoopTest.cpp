#include <cstring>

#include "kErrorSystem_TestSupport.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/System/plSystem_Sim.h"

namespace
{

// What the screen and the sound were at each poll of the drive.
struct tPollLog
{
    struct tEntry
    {
        std::uint32_t frames;
        std::string text;
        float soundDb;
        float streamDb;
    };
    std::vector<tEntry> entries;

    static void record(std::uint32_t, void* user)
    {
        auto* log = static_cast<tPollLog*>(user);
        kSoundSystem* sound = kSoundSystem::get();
        log->entries.push_back({ErrorSystemFixture::frames(), ErrorSystemFixture::shownText(),
                                sound ? sound->getMasterSoundVolume() : 0.0f,
                                sound ? sound->getMasterStreamVolume() : 0.0f});
    }
};

using LoopTest = ErrorSystemFixture;

struct tStatusCase
{
    std::int32_t status;
    int entry; // -1: no message
};

// Every status the drive can report: the four that need the player bring
// up their message, the rest leave the program running.
const tStatusCase kStatusCases[] = {
    {-1, 3}, {4, 0}, {6, 1}, {11, 2}, {0, -1}, {1, -1}, {2, -1}, {3, -1},
    {5, -1}, {7, -1}, {8, -1}, {9, -1}, {10, -1}, {12, -1},
};

TEST_F(LoopTest, EachDriveStatusShowsItsMessageOrNone)
{
    for (const tStatusCase& c : kStatusCases)
    {
        SCOPED_TRACE(c.status);
        pl::discResetDriveStatus();
        const std::uint32_t before = frames();
        script({c.status});
        EXPECT_FALSE(es->tick());
        EXPECT_FALSE(es->isMessagePending());
        EXPECT_EQ(es->getDriveStatus(), c.entry < 0 ? c.status : 0);
        if (c.entry < 0)
        {
            EXPECT_EQ(frames(), before) << "no error screen";
            EXPECT_EQ(pl::discGetDriveStatusPolls(), 1u) << "one poll, no loop";
            continue;
        }
        EXPECT_EQ(frames(), before + 1);
        EXPECT_EQ(pl::discGetDriveStatusPolls(), 2u);
        EXPECT_EQ(shownText(), expected(kErrorSystemWii::s_dvdErrorMessagesEnglish, c.entry));
        EXPECT_EQ(std::string(es->getMessage().c_str()), shownText());
    }
}

TEST_F(LoopTest, WrongDiscMessageNamesTheGameOnItsOwnIndentedLineInWhiteAtTenTen)
{
    script({6});
    es->tick();
    ASSERT_NE(ndl(), nullptr) << "the error screen makes the renderer it needs";
    ASSERT_EQ(ndl()->getLastFrameText().getCount(), 1);
    const kNDLRenderer::tTextLine& line = ndl()->getLastFrameText()[0];
    EXPECT_EQ(line.x, 10u);
    EXPECT_EQ(line.y, 10u);
    EXPECT_EQ(line.colour, kColour::WHITE);
    EXPECT_EQ(std::string(line.text.c_str()), "Please insert the\n    Quorvel\nGame Disc.");
}

TEST_F(LoopTest, LoopKeepsTheMessageUpUntilTheDriveIsIdleAndFollowsItsChanges)
{
    tPollLog log;
    pl::discSetDriveStatusHook(&tPollLog::record, &log);
    // No disc, then busy while the disc spins up, then a retry, busy, idle.
    script({4, 1, 1, 11, 1, 0});
    EXPECT_FALSE(es->tick());

    const std::string noDisc = expected(kErrorSystemWii::s_dvdErrorMessagesEnglish, 0);
    const std::string retry = expected(kErrorSystemWii::s_dvdErrorMessagesEnglish, 2);
    // Poll n sees the frames drawn before it: one new frame per pass, each
    // showing the message of the last error status seen.
    const std::vector<std::string> shown = {"", noDisc, noDisc, noDisc, retry, retry};
    ASSERT_EQ(log.entries.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.entries[i].frames, i);
        EXPECT_EQ(log.entries[i].text, shown[i]);
    }
    EXPECT_EQ(frames(), 5u);
    EXPECT_FALSE(es->isMessagePending());

    // Once idle, the next tick polls once and returns.
    pl::discSetDriveStatusHook(nullptr, nullptr);
    es->tick();
    EXPECT_EQ(frames(), 5u);
    EXPECT_EQ(pl::discGetDriveStatusPolls(), 7u);
}

TEST_F(LoopTest, LoopEndsWhenTheDriveReturnsToIdleAfterManyPolls)
{
    // A drive that stays in error for a long time: the loop polls it every
    // pass and ends at the first idle answer.
    std::vector<std::int32_t> statuses(500, 11);
    statuses.insert(statuses.begin(), 4);
    pl::discScriptDriveStatus(statuses.data(), statuses.size(), 0);
    // The graphics recorder would keep every draw of the 500 messages
    // (each with the whole graphics state), which nothing here reads.
    pl::discSetDriveStatusHook(
        [](std::uint32_t, void*)
        {
            pl::gxClearDraws();
            pl::gxClearCallLog();
        },
        nullptr);
    es->tick();
    EXPECT_EQ(pl::discGetDriveStatusPolls(), statuses.size() + 1);
    EXPECT_EQ(frames(), statuses.size());
    EXPECT_EQ(es->getDriveStatus(), 0);
}

TEST_F(LoopTest, RenderDrawsOnlyAPendingMessage)
{
    es->render();
    EXPECT_FALSE(kRenderer::exists()) << "nothing to draw, nothing made";
    es->formatErrorMessage(kErrorSystemWii::s_dvdErrorMessagesEnglish, kErrorSystemWii::DVD_ERROR_FATAL);
    EXPECT_TRUE(es->isMessagePending());
    es->render();
    EXPECT_EQ(frames(), 1u);
    EXPECT_FALSE(es->isMessagePending());
    es->render();
    EXPECT_EQ(frames(), 1u);
}

TEST_F(LoopTest, FormattingIsBoundedByTheMessageBuffer)
{
    // An insert-disc text far longer than the message buffer.
    std::string longText = "%s ";
    longText.append(3 * kErrorSystemWii::MESSAGE_BUFFER_SIZE, 'x');
    const kToken table[kErrorSystemWii::DVD_ERROR_COUNT] = {longText.c_str(), longText.c_str(), "a", "b"};
    es->formatErrorMessage(table, kErrorSystemWii::DVD_ERROR_NO_DISC);
    EXPECT_EQ(es->getMessage().length(), kErrorSystemWii::MESSAGE_BUFFER_SIZE - 1);
    EXPECT_EQ(std::strncmp(es->getMessage().c_str(), "Quorvel xxx", 11), 0);

    // Entries 2 and 3 are shown as written: a '%' in them is not a format.
    const kToken percent[kErrorSystemWii::DVD_ERROR_COUNT] = {"%s", "%s", "100%s done", "%d%n"};
    es->formatErrorMessage(percent, kErrorSystemWii::DVD_ERROR_RETRY);
    EXPECT_EQ(std::string(es->getMessage().c_str()), "100%s done");
    es->formatErrorMessage(percent, kErrorSystemWii::DVD_ERROR_FATAL);
    EXPECT_EQ(std::string(es->getMessage().c_str()), "%d%n");

    // An entry outside the table changes nothing.
    es->render();
    es->formatErrorMessage(percent, static_cast<kErrorSystemWii::eDvdError>(4));
    EXPECT_FALSE(es->isMessagePending());
    EXPECT_EQ(std::string(es->getMessage().c_str()), "%d%n");
}

TEST_F(LoopTest, SoundIsSilencedDuringTheLoopAndRestoredAfterIt)
{
    ASSERT_TRUE(kSoundSystem::create("kSoundSystem", *kMemorySystem::get().getDefaultHeap()));
    kSoundSystem& sound = kSoundSystem::getRef();

    struct tCase
    {
        float before;
        float after;
    };
    // Restored through amplitudes, never below silence; the sound system
    // keeps master volumes at or below full level (+6 is stored as 0).
    const tCase cases[] = {{0.0f, 0.0f}, {-80.0f, -80.0f}, {-12.5f, -12.5f}, {6.0f, 0.0f}, {-100.0f, -80.0f}};
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.before);
        sound.setMasterSoundVolume(c.before);
        sound.setMasterStreamVolume(c.before / 2.0f);
        tPollLog log;
        pl::discSetDriveStatusHook(&tPollLog::record, &log);
        script({6, 1, 1});
        es->tick();
        ASSERT_EQ(log.entries.size(), 4u);
        for (std::size_t i = 1; i < log.entries.size(); ++i)
        {
            EXPECT_EQ(log.entries[i].soundDb, -80.0f);
            EXPECT_EQ(log.entries[i].streamDb, -80.0f);
        }
        EXPECT_NEAR(sound.getMasterSoundVolume(), c.after, 1e-4f);
        const float streamAfter = c.before / 2.0f < -80.0f ? -80.0f : (c.before > 0.0f ? 0.0f : c.before / 2.0f);
        EXPECT_NEAR(sound.getMasterStreamVolume(), streamAfter, 1e-4f);
    }
    pl::discSetDriveStatusHook(nullptr, nullptr);

    // Without an error the volumes are left exactly as they were.
    sound.setMasterSoundVolume(-100.0f);
    sound.setMasterStreamVolume(-3.3f);
    es->tick();
    EXPECT_EQ(sound.getMasterSoundVolume(), -100.0f);
    EXPECT_EQ(sound.getMasterStreamVolume(), -3.3f);
}

TEST_F(LoopTest, LoopRunsWithoutASoundSystem)
{
    ASSERT_EQ(kSoundSystem::get(), nullptr);
    script({-1, -1, 11});
    es->tick();
    EXPECT_EQ(frames(), 3u);
}

TEST_F(LoopTest, DisplayTextDrawsOneWhiteFrameEachCall)
{
    for (int i = 0; i < 3; ++i)
        es->displayText("Licensed notice", 190, 200);
    ASSERT_NE(ndl(), nullptr);
    EXPECT_EQ(frames(), 3u);
    ASSERT_EQ(ndl()->getLastFrameText().getCount(), 1);
    const kNDLRenderer::tTextLine& line = ndl()->getLastFrameText()[0];
    EXPECT_EQ(std::string(line.text.c_str()), "Licensed notice");
    EXPECT_EQ(line.x, 190u);
    EXPECT_EQ(line.y, 200u);
    EXPECT_EQ(line.colour, kColour::WHITE);
}

TEST_F(LoopTest, CreateGetAndDestroyManageOneInitialisedInstance)
{
    EXPECT_EQ(kErrorSystem::get(), es);
    EXPECT_EQ(std::string(es->getApplicationTitle().str()), "Quorvel");
    EXPECT_EQ(es->getExitAction(), kErrorSystemWii::EXIT_NONE);
    EXPECT_FALSE(es->isInHomeMenu());
    EXPECT_EQ(pl::getResetCallback(), &kErrorSystemWii::resetCallback);
    EXPECT_EQ(pl::getPowerCallback(), &kErrorSystemWii::powerCallback);

    kErrorSystem::destroy();
    pl::resetPowerState();
    pl::setSystemExitHook(&throwExit);
    // get() with no instance makes and initialises one.
    es = static_cast<kErrorSystemWii*>(kErrorSystem::get());
    ASSERT_NE(es, nullptr);
    EXPECT_EQ(kErrorSystem::get(), es);
    EXPECT_EQ(pl::getResetCallback(), &kErrorSystemWii::resetCallback);
    EXPECT_EQ(std::string(es->getApplicationTitle().str()), "Quorvel");
}

} // namespace

namespace
{

TEST_F(LoopTest, CreatingAgainReplacesTheInstance)
{
    // The old instance is destroyed, not lost (the sanitizer build sees a
    // leak otherwise); the new one starts idle.
    script({6});
    es->checkDVDState();
    ASSERT_TRUE(es->isMessagePending());
    es = static_cast<kErrorSystemWii*>(kErrorSystem::create());
    ASSERT_NE(es, nullptr);
    EXPECT_EQ(kErrorSystem::get(), es);
    EXPECT_FALSE(es->isMessagePending());
    EXPECT_TRUE(es->getMessage().isEmpty());
}

} // namespace
