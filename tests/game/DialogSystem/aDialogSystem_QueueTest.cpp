// The dialog system at run time: admission, the queue, the voice-over
// stream, the borrowed slot, listeners, subtitles and the HUD picture,
// against a scripted sound engine, the GUI's texts and a recording level.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/External/kExternal_System.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "tests/support/aTestSupport_ScriptedAudio.h"
#include "tests/support/kTestSupport_RecordingLevel.h"

namespace
{
using tLog = std::vector<std::string>;

// Gives six groups. Those of Voice have equal priority and Loud's is higher, to test admission.
// Slow has a real delay and two lines to draw from, and the negative lines of Text have no voice.
const char* const DIALOG = R"(<D>
  <Voice Priority="0.5" Delay="-1">
    <A><L Line="1" Character="Max" Text="Over here"/></A>
    <B><L Line="2" Character="Kid" EGH="1"/></B>
  </Voice>
  <Loud Priority="0.8"><C><L Line="3"/></C></Loud>
  <Slow Priority="0.5" Delay="5"><D><L Line="4"/><L Line="5"/></D></Slow>
  <Text Priority="0.5"><T><L Line="-1" Text="Hello"/></T><U><L Line="-2" Text="Hi there"/></U></Text>
</D>)";

// Writes its callbacks into the scripted engine's log, so their order with
// the engine's calls shows.
class tListener : public aiDialogListener
{
public:
    // Keeps a pointer to the log, not a copy, so the log must outlive the listener. The tests pass
    // the log of the fixture's audio member.
    tListener(tLog& log, const char* name) : m_log(&log), m_name(name) {}
    virtual ~tListener() = default;
    void onDialogStreamed() override { m_log->push_back(m_name + " streamed"); }
    void onDialogStopped() override { m_log->push_back(m_name + " stopped"); }
    void onDialogIgnored() override { m_log->push_back(m_name + " ignored"); }

private:
    tLog* m_log;
    std::string m_name;
};

// Gives the slot back from inside the callback, so the dialog system can go straight on to use it
// in the same call.
class tQueueBorrower : public aiDialogStreamBorrower
{
public:
    explicit tQueueBorrower(tLog& log) : m_log(&log) {}
    virtual ~tQueueBorrower() = default;
    void returnBorrowedStream() override
    {
        m_log->push_back("returned");
        aDialogSystem::get()->streamReturned();
    }

private:
    tLog* m_log;
};

// The scripted engine does nothing by itself. A test sets the state of a stream by its handle, and
// the next tick() of the dialog system reacts to it.
class DialogQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        // The GUI is created before the dialog system and destroyed after it, because the
        // subtitles live in the GUI and are removed through it.
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), heap));
        ASSERT_TRUE(aDialogSystem::create(kString("aDialogSystem"), heap));
        // Fixes the random draws, so the line picked from a group with several is the same in each
        // run.
        kSystem::srand(1);
        kXmlDocument document;
        document.LoadMemory(std::strlen(DIALOG), DIALOG);
        ASSERT_TRUE(document.RootElement());
        ASSERT_TRUE(dialog().readDialog(*document.RootElement()));
        ASSERT_EQ(dialog().getGroupCount(), 6);
        dialog().registerLevel(level);
        // Every delay timer passes its delay of 0.
        dialog().tick(0.1f);
    }
    void TearDown() override
    {
        aDialogSystem::destroy();
        kGuiSystem::destroy();
    }
    static aDialogSystem& dialog() { return *aDialogSystem::get(); }
    // The level events so far, as "name player [...]", then emptied.
    std::vector<std::string> levelEvents()
    {
        std::vector<std::string> out;
        for (const kRecordedCall& call : calls)
        {
            std::string line = call.name.str();
            // The first argument is the player's seat and the number at the end is how many
            // arguments were sent: "message_hudNifActivate 0 3" is seat 0 with three arguments.
            if (call.args.getCount() > 0)
                line += " " + std::to_string(call.args[0].get<int>());
            line += " " + std::to_string(call.args.getCount());
            out.push_back(line);
        }
        calls.clear();
        return out;
    }

    // As a member, the scripted engine exists before SetUp() creates the dialog system and until
    // after TearDown() has destroyed it.
    aScriptedAudio audio;
    kCallLog calls;
    kRecordingGameLevel level{calls};
};

TEST_F(DialogQueueTest, AdmissionQueueOrderAndListeners)
{
    tListener a(audio.log, "a"), b(audio.log, "b"), c(audio.log, "c"), late(audio.log, "late");
    // Both asked for in one frame with no stream held: both admitted.
    dialog().primeDialog("VOICE_A", a);
    dialog().primeDialog("VOICE_B", b);
    // An unknown group is passed over silently: nothing is queued, and "late" appears in none of
    // the logs below.
    dialog().primeDialog("NOSUCHGROUP", late);
    EXPECT_EQ(dialog().getQueueCount(), 2);
    dialog().tick(0.1f);
    // Two groups wait but just one stream is primed. The scripted engine numbers its streams from
    // 100.
    EXPECT_EQ(audio.take(), tLog({"prime 0001", "streamvolume 100 -2.50"}));
    EXPECT_FALSE(dialog().isDialogStreamFree());

    // With a stream held: equal priority refused, higher queued behind.
    dialog().primeDialog("VOICE_A", late);
    // VOICE_A has 0.5 against a queued 0.5, and equal is not enough. The refusal is silent too, as
    // the empty log after the next tick shows.
    EXPECT_EQ(dialog().getQueueCount(), 2);
    dialog().primeDialog("LOUD_C", c);
    EXPECT_EQ(dialog().getQueueCount(), 3);
    EXPECT_FLOAT_EQ(dialog().getQueuedPriority(), 0.8f);

    dialog().tick(0.1f);
    EXPECT_TRUE(audio.take().empty()) << "still preparing";
    audio.streamStates[100] = aiAudioOutput::STREAM_PRIMED;
    dialog().tick(0.1f);
    dialog().tick(0.1f);
    // The start is repeated on each tick for as long as the engine reports the stream as primed,
    // but the listener hears of it just once.
    EXPECT_EQ(audio.take(), tLog({"a streamed", "start 100", "start 100"})) << "readiness is told once";
    audio.streamStates[100] = aiAudioOutput::STREAM_PLAYING;
    dialog().tick(0.1f);
    audio.streamStates[100] = aiAudioOutput::STREAM_ENDED;
    dialog().tick(0.1f);
    // The tick that sees a stream end also primes the next group, so no tick is lost between two
    // lines.
    EXPECT_EQ(audio.take(), tLog({"a stopped", "prime 0002", "streamvolume 101 -2.50"}));
    audio.failPrime = true;
    audio.streamStates[101] = aiAudioOutput::STREAM_ENDED;
    dialog().tick(0.1f);
    dialog().tick(0.1f);
    // LOUD_C came last and is also streamed last: its higher priority let it into the queue but
    // did not move it forward. Its prime fails, so the listener hears "ignored" and no volume is
    // set.
    EXPECT_EQ(audio.take(), tLog({"b stopped", "prime 0003", "c ignored"}));
    EXPECT_EQ(dialog().getQueueCount(), 0);
    EXPECT_TRUE(dialog().isDialogStreamFree());

    // The queued priority stays, but with no stream held all are admitted.
    EXPECT_FLOAT_EQ(dialog().getQueuedPriority(), 0.8f);
    // 0.5 is below the 0.8 still remembered, which would be refused if a stream were held.
    dialog().primeDialog("VOICE_A");
    EXPECT_EQ(dialog().getQueueCount(), 1);
}

TEST_F(DialogQueueTest, OnlyTheFirstListenerOfAWaitingGroupIsKeptAndADyingOneIsForgotten)
{
    tListener first(audio.log, "first"), second(audio.log, "second");
    dialog().primeDialog("VOICE_A", first);
    dialog().primeDialog("VOICE_A", second);
    // (The delay of -1 lets the group in again at once.)
    EXPECT_EQ(dialog().getQueueCount(), 2) << "a group admitted twice streams twice";
    {
        tListener dying(audio.log, "dying");
        // The listener is destroyed at the end of this block while its group still waits. The
        // group must drop its pointer by then, or the ticks below would call a dead object.
        dialog().primeDialog("VOICE_B", dying);
    }
    dialog().tick(0.1f);
    // Each round brings one stream to its start and then its end, and the ending tick primes the
    // group that gets the next handle.
    for (kStreamHandle stream : {100, 101, 102})
    {
        audio.streamStates[stream] = aiAudioOutput::STREAM_PRIMED;
        dialog().tick(0.1f);
        audio.streamStates[stream] = aiAudioOutput::STREAM_ENDED;
        dialog().tick(0.1f);
    }
    // VOICE_A streams twice, but "first" is told just about the first time, and the second run has
    // no listener at all. Nothing from "second" or "dying" appears.
    const tLog expected = {
        "prime 0001", "streamvolume 100 -2.50", "first streamed", "start 100",  "first stopped",
        "prime 0001", "streamvolume 101 -2.50", "start 101",      "prime 0002", "streamvolume 102 -2.50",
        "start 102"};
    EXPECT_EQ(audio.take(), expected);
}

TEST_F(DialogQueueTest, ADelayedGroupWaitsAndEveryTestDraws)
{
    // A failing prime empties the queue without a stream being held, so the delay alone decides
    // whether the group is admitted again.
    audio.failPrime = true;
    // Draws from seed 1: 16838, 5758, 10113, 17515, 31051, 5627 of 32767,
    // times two phrases: 1, 0, 0, 1, 1, 0.
    dialog().primeDialog("SLOW_D");
    EXPECT_EQ(dialog().getQueueCount(), 1);
    EXPECT_EQ(dialog().getGroup("SLOW_D")->getLastPhrase()->getLine(), 5);
    // Works off the queue without moving the delay timer, so the times below count from the
    // admission.
    dialog().tick(0.0f);
    EXPECT_EQ(dialog().getQueueCount(), 0);
    const struct
    {
        float before;
        long line;
        bool admitted;
    } attempts[] = {{2.5f, 4, false}, {2.5f, 4, false}, {0.001f, 5, true}};
    for (const auto& attempt : attempts)
    {
        dialog().tick(attempt.before);
        dialog().primeDialog("SLOW_D");
        EXPECT_EQ(dialog().getGroup("SLOW_D")->getLastPhrase()->getLine(), attempt.line);
        EXPECT_EQ(dialog().getQueueCount(), attempt.admitted ? 1 : 0);
    }
}

TEST_F(DialogQueueTest, TheLentSlotIsAskedBackBeforeQueueingAndPriming)
{
    tQueueBorrower music(audio.log);
    tListener a(audio.log, "a");
    ASSERT_TRUE(dialog().borrowStream(music));
    dialog().primeDialog("VOICE_A", a);
    // The slot is asked back by primeDialog() itself, before any tick.
    EXPECT_EQ(audio.take(), tLog({"returned"}));
    EXPECT_FALSE(dialog().isStreamLent());
    // Lent again while the group waits: asked back before the prime.
    ASSERT_TRUE(dialog().borrowStream(music));
    dialog().tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"returned", "prime 0001", "streamvolume 100 -2.50"}));
    EXPECT_FALSE(dialog().borrowStream(music)) << "a held stream is not lent";
    // Every volume goes through as given: 20 log10 2 = 6.02 dB above the
    // line's own level for 2 (the voice's mix level is capped below that).
    dialog().setVolume(0.0f);
    dialog().setVolume(2.0f);
    // Volume 0 has no finite logarithm, so it is sent as a floor of -80 dB.
    EXPECT_EQ(audio.take(), tLog({"streamvolume 100 -80.00", "streamvolume 100 6.02"}));
    audio.streamStates[100] = aiAudioOutput::STREAM_ENDED;
    dialog().tick(0.1f);
    // The stream has ended and nothing else is queued, so the slot can be lent again.
    EXPECT_TRUE(dialog().borrowStream(music));
}

TEST_F(DialogQueueTest, TextOnlyLinesShowSubtitlesAndTakeTheirTurnUnstreamed)
{
    kGuiSystem& gui = *kGuiSystem::get();
    tListener t(audio.log, "t");
    dialog().primeDialog("TEXT_T", t);
    // The subtitle of a text-only line appears within primeDialog(), not with the tick that works
    // off the queue. It must be an ASSERT, as the text is dereferenced next.
    ASSERT_EQ(gui.getTextCount(), 1);
    const kGuiText& hello = *gui.getText(0);
    EXPECT_STREQ(hello.m_text.c_str(), "Hello");
    // Left edge trunc(320 - 3.75 x 5) = 301 px, top trunc(484 x 0.625) = 302 px.
    EXPECT_FLOAT_EQ(hello.m_x, 301.0f / 800.0f);
    EXPECT_FLOAT_EQ(hello.m_y, 302.0f / 600.0f);

    dialog().primeDialog("TEXT_U");
    dialog().primeDialog("TEXT_T");
    ASSERT_EQ(gui.getTextCount(), 3);
    const struct
    {
        const char* text;
        // The newest line sits lowest and pushes the older ones up. Each height is scaled by 0.625
        // and cut to whole pixels: 468 x 0.625 = 292.5 gives 292. The left edge depends on the
        // length: 8 characters give 320 - 3.75 x 8 = 290.
        float x, y; // pixels
    } expected[] = {
        {"Hello", 301.0f, 272.0f},    // 500 - 16 x 4 = 436
        {"Hi there", 290.0f, 292.0f}, // 468
        {"Hello", 301.0f, 302.0f},    // 484
    };
    for (std::int32_t i = 0; i < 3; ++i)
    {
        const kGuiText& text = *gui.getText(i);
        EXPECT_STREQ(text.m_text.c_str(), expected[i].text);
        EXPECT_FLOAT_EQ(text.m_x, expected[i].x / 800.0f) << i;
        EXPECT_FLOAT_EQ(text.m_y, expected[i].y / 600.0f) << i;
        EXPECT_FLOAT_EQ(text.m_scale, 1.0f);
    }

    EXPECT_EQ(dialog().getQueueCount(), 3);
    // One tick takes all three off the queue, since none of them waits for a stream. The time of 0
    // keeps their subtitles from fading meanwhile.
    dialog().tick(0.0f);
    EXPECT_EQ(dialog().getQueueCount(), 0);
    // TEXT_T was queued twice, but just its first admission had a listener, so there is one
    // "stopped" and no "streamed".
    EXPECT_EQ(audio.take(), tLog({"t stopped"})) << "nothing is streamed";
}

// The subtitle option decides whether a voiced line is shown as it starts;
// a text-only line shows either way (it has no voice), and a voiced line
// without text shows nothing.
TEST_F(DialogQueueTest, VoicedLinesFollowTheSubtitleOption)
{
    kGuiSystem& gui = *kGuiSystem::get();
    const struct
    {
        bool option;
        const char* group;
        std::int32_t shown; // texts once the line is primed
    } cases[] = {
        {false, "VOICE_A", 0},
        {true, "VOICE_A", 1},
        {true, "VOICE_B", 0},
        {false, "TEXT_T", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.group) + (c.option ? " on" : " off"));
        // Each row starts afresh: this drops the stream and the texts the previous row left
        // behind, and with them the groups, which is why the dialog is read again.
        dialog().clearDialog();
        kXmlDocument document;
        document.LoadMemory(std::strlen(DIALOG), DIALOG);
        ASSERT_TRUE(dialog().readDialog(*document.RootElement()));
        // A delay timer starts equal to its delay and has to exceed it, so without this tick the
        // groups would not be admitted.
        dialog().tick(0.1f);
        dialog().setSubtitles(c.option);
        dialog().primeDialog(c.group);
        dialog().tick(0.1f);
        // The handle handed out last, that of the line just primed. The TEXT_T row primes nothing,
        // so there it is an older stream and its text is already showing.
        audio.streamStates[audio.nextStream - 1] = aiAudioOutput::STREAM_PRIMED;
        dialog().tick(0.1f);
        ASSERT_EQ(gui.getTextCount(), c.shown);
        if (c.shown && std::strcmp(c.group, "VOICE_A") == 0)
        {
            // Shown at once where a text-only line is: "Over here" (9
            // characters) at trunc(320 - 3.75 x 9) = 286 px, 302 px down.
            const kGuiText& text = *gui.getText(0);
            EXPECT_STREQ(text.m_text.c_str(), "Over here");
            EXPECT_FLOAT_EQ(text.m_x, 286.0f / 800.0f);
            EXPECT_FLOAT_EQ(text.m_y, 302.0f / 600.0f);
            // Told once: a stream left primed does not show it again.
            dialog().tick(0.1f);
            EXPECT_EQ(gui.getTextCount(), 1);
        }
    }
    dialog().clearDialog();
    EXPECT_EQ(gui.getTextCount(), 0) << "clearing takes the subtitles away";
}

TEST_F(DialogQueueTest, ASubtitleFadesInHoldsAndFadesOut)
{
    kGuiSystem& gui = *kGuiSystem::get();
    dialog().primeDialog("TEXT_T");
    // Both references die with the subtitle, so after the last tick below just the count and the
    // group's list are looked at.
    const aDialogText& subtitle = *dialog().getGroup("TEXT_T")->getSubtitles()[0];
    const kGuiText& text = *gui.getText(0);
    // Half-second ticks: 0.375 a tick in, the hold ends at the 14th (5.25),
    // then 0.375 a tick out; removed at the 17th.
    const struct
    {
        std::int32_t ticks;
        // The third tick would reach 1.125 and is held at 1. From 0.25 a further 0.375 down would
        // pass below 0, and there the text is removed instead of being drawn with a negative
        // alpha.
        float alpha;
    } steps[] = {{1, 0.375f}, {1, 0.75f}, {1, 1.0f}, {11, 1.0f}, {1, 0.625f}, {1, 0.25f}};
    for (const auto& step : steps)
    {
        for (std::int32_t i = 0; i < step.ticks; ++i)
            dialog().tick(0.5f);
        EXPECT_FLOAT_EQ(text.m_colour.a, step.alpha);
        EXPECT_EQ(text.m_colour.r, 1.0f);
        EXPECT_EQ(text.m_colour.g, 1.0f);
        EXPECT_EQ(text.m_colour.b, 0.0f);
    }
    // The fade of the subtitle is the very value that was written into the alpha of the text.
    EXPECT_FLOAT_EQ(subtitle.getFade(), 0.25f);
    dialog().tick(0.5f);
    EXPECT_EQ(gui.getTextCount(), 0);
    EXPECT_TRUE(dialog().getGroup("TEXT_T")->getSubtitles().isEmpty());
}

TEST_F(DialogQueueTest, PictureMessagesForOneOrTwoPlayers)
{
    for (std::int32_t players : {1, 2})
    {
        level.logicalPlayers = players;
        // VOICE_B can be asked for again in the second round because its delay is -1 and the first
        // round's stream has ended.
        dialog().primeDialog("VOICE_B");
        dialog().tick(0.1f);
        const kStreamHandle stream = audio.nextStream - 1;
        audio.streamStates[stream] = aiAudioOutput::STREAM_PRIMED;
        dialog().tick(0.1f);
        // The picture appears when the stream is ready and goes when it ends, with one message for
        // each player's seat. With a single player nothing is sent to seat 1.
        tLog shown = {"message_hudNifActivate 0 3"}, hidden = {"message_hudNifDeactivate 0 2"};
        if (players == 2)
        {
            shown.push_back("message_hudNifActivate 1 3");
            hidden.push_back("message_hudNifDeactivate 1 2");
        }
        EXPECT_EQ(levelEvents(), shown) << players;
        audio.streamStates[stream] = aiAudioOutput::STREAM_ENDED;
        dialog().tick(0.1f);
        EXPECT_EQ(levelEvents(), hidden) << players;
    }
    ASSERT_TRUE(calls.empty());
    dialog().primeDialog("VOICE_A");
    dialog().tick(0.1f);
    audio.streamStates[audio.nextStream - 1] = aiAudioOutput::STREAM_PRIMED;
    dialog().tick(0.1f);
    EXPECT_TRUE(levelEvents().empty()) << "only lines that ask for it";
}

TEST_F(DialogQueueTest, ClearingDuringAPictureLineIsSilent)
{
    tListener b(audio.log, "b");
    dialog().primeDialog("VOICE_B", b);
    // Leaves a second group with the same listener waiting, and its subtitle on screen, so
    // clearing has to deal with a playing line, a queued one and a text at once.
    dialog().primeDialog("TEXT_T", b);
    dialog().tick(0.1f);
    audio.streamStates[100] = aiAudioOutput::STREAM_PRIMED;
    dialog().tick(0.1f);
    // Throws away what starting the line logged, in both the audio and the level log, so the
    // checks below see just what clearDialog() does.
    audio.take();
    levelEvents();
    dialog().clearDialog();
    EXPECT_EQ(audio.take(), tLog({"stopstream 100"})) << "no listener is told";
    // The listeners stay uninformed but the level does not: the picture must be taken down, or it
    // would stay on the HUD after its line is gone.
    EXPECT_EQ(levelEvents(), tLog({"message_hudNifDeactivate 0 2"}));
    EXPECT_EQ(dialog().getGroupCount(), 0);
    EXPECT_EQ(dialog().getQueueCount(), 0);
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 0);
    EXPECT_TRUE(dialog().isDialogStreamFree());
}
} // namespace
