// The music manager against streams whose states the test sets: volumes,
// fades, the action cooldown, one-off tracks, the dialog system's channel
// and the random choice of action tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/External/kExternal_System.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "game/PlayStates/aPlayStates_MusicManager.h"
#include "game/PlayStates/aPlayStates_TestSupport.h"

namespace
{
// Streams that stay in the state the test gives them; the log keeps what
// was asked of them: "prime IDLE.OGG loop music", "start 1", "stop 1".
class tStreams : public aiMusicStreams
{
public:
    // Decibels starts at 1000, far above anything aMusicManager::decibels gives, so a stream whose
    // volume was never set can't pass for one at full volume or at silence.
    struct tStream
    {
        std::string path;
        std::int32_t state = 0;
        float decibels = 1000.0f;
        bool started = false;
        bool stopped = false;
    };
    // The request is logged before the refusal is looked up, so a refused track still leaves its
    // "prime" line. Handles count up from 1 and a refusal uses none up: "start 2" in the log means
    // the second stream that really opened.
    kStreamHandle primeStream(const kTokenPath& path, bool loop, bool music) override
    {
        const std::string name = path.asString('/').c_str();
        log.push_back("prime " + name + (loop ? " loop" : " once") + (music ? " music" : " ambient"));
        if (failing.count(name))
            return -1;
        streams[next] = tStream{name};
        return next++;
    }
    void startStream(kStreamHandle h) override
    {
        log.push_back("start " + std::to_string(h));
        // at() throws for a handle that was never given out, so a start, stop or volume call with
        // -1 fails the test instead of passing unnoticed.
        streams.at(h).started = true;
    }
    void stopStream(kStreamHandle h) override
    {
        log.push_back("stop " + std::to_string(h));
        streams.at(h).stopped = true;
    }
    std::int32_t getStreamState(kStreamHandle h) const override
    {
        // A stopped or unknown stream reports 3 whatever state the test gave it, the same value a
        // test sets by hand to let a track end.
        const auto it = streams.find(h);
        return it == streams.end() || it->second.stopped ? 3 : it->second.state;
    }
    void setStreamVolume(kStreamHandle h, float db) override { streams.at(h).decibels = db; }

    // The newest stream of the path.
    tStream* find(const char* path)
    {
        // Handles rise and the map is ordered by them, so the last match is the newest stream.
        // Stopped streams stay in the map, and its nodes don't move: a pointer to an old stream
        // stays valid and can be compared with the one found later.
        tStream* found = nullptr;
        for (auto& entry : streams)
            if (entry.second.path == path)
                found = &entry.second;
        return found;
    }
    std::vector<std::string> takeLog()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::map<kStreamHandle, tStream> streams;
    // Only the presence of the key counts, as primeStream asks count(); an entry set to false
    // would refuse the track too.
    std::map<std::string, bool> failing;
    std::vector<std::string> log;
    kStreamHandle next = 1;
};

// Holds the dialog system's stream in place of the music manager, so that the manager's own
// request is turned down.
class tOtherBorrower : public aiDialogStreamBorrower
{
public:
    virtual ~tOtherBorrower() = default;
    void returnBorrowedStream() override {}
};

class MusicManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(aDialogSystem::create(kString("aDialogSystem"), *kMemorySystem::get().getDefaultHeap()));
        music.setIdleTrack(kTokenPath("IDLE.OGG"));
    }
    void TearDown() override { aDialogSystem::destroy(); }

    // Opens the active stream and brings it to playing.
    tStreams::tStream& play(const char* path)
    {
        music.tick(0.0f);
        tStreams::tStream* stream = streams.find(path);
        EXPECT_NE(stream, nullptr) << path;
        stream->state = 1;
        music.tick(0.0f);
        stream->state = 2;
        return *stream;
    }

    tStreams streams;
    // Declared after the streams it is built on, so it is constructed after them and destroyed
    // before them.
    aMusicManager music{streams};
};

TEST(MusicDecibels, TwentyLogTenWithSilenceAtMinusEighty)
{
    struct tCase
    {
        float volume, decibels;
    };
    // 20 x log10(0.1) is -20 and 1e-4 lands exactly on -80. From there the floor holds: 1e-5 would
    // give -100, and zero and negative volumes, which have no logarithm, give -80 as well.
    const tCase cases[] = {
        {1.0f, 0.0f},         {0.5f, -6.0206f}, {0.1f, -20.0f}, {1e-4f, -80.0f}, {1e-5f, -80.0f},
        {1.2e-7f, -80.0f},    {1.0e-7f, -80.0f}, {0.0f, -80.0f}, {-0.5f, -80.0f},
    };
    for (const tCase& c : cases)
        EXPECT_NEAR(aMusicManager::decibels(c.volume), c.decibels, 1e-3f) << c.volume;
}

TEST_F(MusicManagerTest, SilentAtStartThenRaisedComesInAtFullVolume)
{
    // The arguments are the music volume, the effects volume and the ambient ratio. With the music
    // volume at 0 a started manager doesn't even prime its track, hence the empty log below.
    music.initialise(0.0f, 0.75f, 1.0f);
    music.startMusic();
    music.tick(0.5f);
    EXPECT_FALSE(music.isMusicOn());
    EXPECT_TRUE(streams.takeLog().empty());

    music.setMusicVolume(0.5f);
    EXPECT_TRUE(music.isMusicOn());
    music.tick(0.1f);
    EXPECT_EQ(streams.takeLog(), (std::vector<std::string>{"prime IDLE.OGG loop music"}));
    tStreams::tStream& idle = *streams.find("IDLE.OGG");
    // Within the 2 s hold the new track takes the music volume at once.
    EXPECT_FLOAT_EQ(music.getIdleStream().volume, 0.5f);
    // The stream is primed but silent until it reports state 1; only the next tick starts it and
    // passes the volume on.
    idle.state = 1;
    music.tick(0.1f);
    EXPECT_TRUE(idle.started);
    EXPECT_NEAR(idle.decibels, -6.0206f, 1e-3f);

    // Volume 0 stops the music; the track starts again from its start.
    music.setMusicVolume(0.0f);
    EXPECT_FALSE(music.isMusicOn());
    EXPECT_TRUE(idle.stopped);
    EXPECT_EQ(music.getIdleStream().handle, -1);
}

TEST_F(MusicManagerTest, WithoutActionTracksTheIdleTrackStays)
{
    music.initialise(0.35f, 0.75f, 1.0f);
    music.startMusic();
    play("IDLE.OGG");
    music.actionStarted();
    music.tick(1.0f);
    music.actionStopped();
    // 4 s is longer than the 3 s cooldown, so a switch back to idle would have shown by now. A
    // single stream in the map proves that the idle track was neither replaced nor opened again.
    music.tick(4.0f);
    EXPECT_EQ(music.getActionState(), aMusicManager::ACTION_IDLE);
    EXPECT_EQ(music.getActiveStream(), &music.getIdleStream());
    EXPECT_EQ(streams.streams.size(), 1u);
}

TEST_F(MusicManagerTest, ActionFadesInAndReturnsToIdleAfterTheCooldown)
{
    music.initialise(0.6f, 0.75f, 1.0f);
    music.addActionTrack(kTokenPath("FIGHT.OGG"));
    music.startMusic();
    tStreams::tStream& idle = play("IDLE.OGG");
    music.tick(2.0f); // the hold is over
    music.actionStarted();
    // The change only clears the active stream; the action track is chosen and primed by the next
    // tick.
    EXPECT_EQ(music.getActiveStream(), nullptr);
    music.tick(0.0f);
    ASSERT_NE(streams.find("FIGHT.OGG"), nullptr);
    // The idle stream fades on the channel lent by the dialog system.
    EXPECT_TRUE(music.isDialogStreamBorrowed());
    EXPECT_FALSE(idle.stopped);
    tStreams::tStream& fight = *streams.find("FIGHT.OGG");
    fight.state = 1;
    music.tick(0.0f);
    fight.state = 2;
    // 3 s fades: 0.2 a second.
    music.tick(1.5f);
    // The rate is the music volume over the fade time, 0.6 / 3 = 0.2 a second. After 1.5 s the
    // action stream has climbed from 0 to 0.3 and the idle one has dropped from 0.6 to 0.3.
    EXPECT_NEAR(music.getActionStream().volume, 0.3f, 1e-5f);
    EXPECT_NEAR(music.getIdleStream().volume, 0.3f, 1e-5f);
    EXPECT_NEAR(fight.decibels, aMusicManager::decibels(0.3f), 1e-4f);
    // 3.1 s in all, just past the fade: the action volume stops at 0.6 instead of 0.62, and the
    // idle stream, down to nothing, is stopped and its borrowed channel handed back.
    music.tick(1.6f);
    EXPECT_NEAR(music.getActionStream().volume, 0.6f, 1e-5f);
    EXPECT_TRUE(idle.stopped);
    EXPECT_FALSE(music.isDialogStreamBorrowed());
    EXPECT_FALSE(aDialogSystem::get()->isStreamLent());

    // Action again within the cooldown: the same stream plays on.
    music.actionStopped();
    music.tick(2.0f);
    music.actionStarted();
    // 4 s have gone by since the action stopped, more than the cooldown, but the new action after
    // 2 s called it off. Without that the state would be ACTION_IDLE here.
    music.tick(2.0f);
    EXPECT_EQ(music.getActionState(), aMusicManager::ACTION_ON);
    EXPECT_EQ(music.getActiveStream(), &music.getActionStream());
    EXPECT_FALSE(fight.stopped);
    EXPECT_EQ(streams.streams.size(), 2u);

    // 3 s after the last let go, the idle track comes back.
    music.actionStopped();
    music.tick(2.9f);
    EXPECT_EQ(music.getActionState(), aMusicManager::ACTION_COOLING);
    music.tick(0.2f);
    EXPECT_EQ(music.getActionState(), aMusicManager::ACTION_IDLE);
    EXPECT_EQ(music.getActiveStream(), &music.getIdleStream());
    // The first idle stream was stopped at the end of its fade, so the return opens a second one
    // for the same path.
    EXPECT_NE(streams.find("IDLE.OGG"), &idle);
}

TEST_F(MusicManagerTest, AOneOffTrackOverActionMusicAndAfterIt)
{
    music.initialise(0.5f, 0.75f, 1.0f);
    music.addActionTrack(kTokenPath("FIGHT.OGG"));
    // Action begins before the music does, so the first track opened is the action track and no
    // idle stream is made.
    music.actionStarted();
    music.startMusic();
    tStreams::tStream& fight = play("FIGHT.OGG");
    // Longer than the 2 s hold, so the one-off track fades in rather than taking the full volume
    // at once.
    music.tick(2.5f);

    music.playSpecificTrack(kTokenPath("BOSS.OGG"));
    tStreams::tStream& boss = play("BOSS.OGG");
    const std::vector<std::string> log = streams.takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "prime BOSS.OGG once music"), log.end());
    EXPECT_EQ(log.back(), "start 2");
    // A 1 s fade in, and the action track fades out as fast.
    music.tick(0.5f);
    // The one-off fade covers the volume of 0.5 in 1 s, so half a second moves each stream by
    // 0.25, one up and one down.
    EXPECT_NEAR(music.getSpecificStream().volume, 0.25f, 1e-5f);
    EXPECT_NEAR(music.getActionStream().volume, 0.25f, 1e-5f);
    music.tick(0.5f);
    EXPECT_TRUE(fight.stopped);

    // When it ends, the action state picks the music again: a new action
    // stream while action goes on.
    boss.state = 3;
    // Two ticks are needed: the first sees the ended stream and lets it go, the second picks and
    // primes the next track.
    music.tick(0.0f);
    EXPECT_EQ(music.getActiveStream(), nullptr);
    music.tick(0.0f);
    EXPECT_EQ(music.getActiveStream(), &music.getActionStream());
    EXPECT_NE(streams.find("FIGHT.OGG"), &fight);

    // During a cooldown a finished one-off track leaves silence until the
    // idle track starts.
    music.actionStopped();
    music.playSpecificTrack(kTokenPath("BOSS.OGG"));
    tStreams::tStream& again = play("BOSS.OGG");
    again.state = 3;
    music.tick(1.0f);
    // 2 s of the 3 s cooldown are over, as the ticks inside play() add nothing. The 1.5 s below
    // bring it to 3.5 s, and one more tick opens the idle track.
    music.tick(1.0f);
    EXPECT_EQ(music.getActiveStream(), nullptr);
    EXPECT_EQ(streams.find("IDLE.OGG"), nullptr);
    music.tick(1.5f);
    music.tick(0.0f);
    EXPECT_EQ(music.getActiveStream(), &music.getIdleStream());
    EXPECT_NE(streams.find("IDLE.OGG"), nullptr);
}

TEST_F(MusicManagerTest, AVolumeChangeDuringACrossFadeMovesOnlyTheActiveStream)
{
    music.initialise(0.6f, 0.75f, 1.0f);
    music.startMusic();
    play("IDLE.OGG");
    music.tick(2.5f);
    music.playSpecificTrack(kTokenPath("BOSS.OGG"));
    play("BOSS.OGG");
    music.tick(0.5f); // 0.6 a second: 0.3 in, 0.3 out
    tStreams::tStream& boss = *streams.find("BOSS.OGG");
    music.setMusicVolume(0.9f);
    EXPECT_FLOAT_EQ(music.getSpecificStream().volume, 0.9f);
    EXPECT_NEAR(boss.decibels, aMusicManager::decibels(0.9f), 1e-4f);
    // The fading stream keeps the old rate.
    music.tick(0.25f);
    // 0.3 less 0.25 s at 0.6 a second is 0.15. A rate taken from the new volume of 0.9 would have
    // left 0.075.
    EXPECT_NEAR(music.getIdleStream().volume, 0.15f, 1e-5f);
}

TEST_F(MusicManagerTest, ARefusedLoanCutsTheOldStream)
{
    tOtherBorrower other;
    music.initialise(0.5f, 0.75f, 1.0f);
    music.startMusic();
    tStreams::tStream& idle = play("IDLE.OGG");
    music.tick(2.5f);
    // The loan has to be taken before the track changes, because the manager asks for the channel
    // inside playSpecificTrack. No tick follows, so the refusal must stop the idle stream within
    // that same call.
    ASSERT_TRUE(aDialogSystem::get()->borrowStream(other));
    music.playSpecificTrack(kTokenPath("BOSS.OGG"));
    EXPECT_TRUE(idle.stopped);
    EXPECT_EQ(music.getIdleStream().handle, -1);
    EXPECT_FLOAT_EQ(music.getIdleStream().volume, 0.0f);
    EXPECT_FALSE(music.isDialogStreamBorrowed());
}

TEST_F(MusicManagerTest, TheDialogSystemTakesItsChannelBack)
{
    music.initialise(0.5f, 0.75f, 1.0f);
    music.startMusic();
    tStreams::tStream& idle = play("IDLE.OGG");
    music.tick(2.5f);
    music.playSpecificTrack(kTokenPath("BOSS.OGG"));
    ASSERT_TRUE(music.isDialogStreamBorrowed());
    // The stream is cut in the middle of its fade and without a tick: the dialog system needs the
    // channel at once, so both sides must agree that the loan is over when this call returns.
    aDialogSystem::get()->reclaimStream();
    EXPECT_TRUE(idle.stopped);
    EXPECT_FALSE(music.isDialogStreamBorrowed());
    EXPECT_FALSE(aDialogSystem::get()->isStreamLent());
}

TEST_F(MusicManagerTest, AFailedTrackIsNotTriedAgainUntilItIsMadeActive)
{
    streams.failing["IDLE.OGG"] = true;
    music.initialise(0.5f, 0.75f, 1.0f);
    music.startMusic();
    music.tick(0.1f);
    music.tick(0.1f);
    // Two ticks but one request: primeFailed keeps the second tick from asking for the same file
    // again.
    EXPECT_EQ(streams.takeLog(), (std::vector<std::string>{"prime IDLE.OGG loop music"}));
    EXPECT_TRUE(music.getIdleStream().primeFailed);
}

TEST_F(MusicManagerTest, TheRandomActionTrackIndex)
{
    // rand / 32767 x count, at most count - 1: 32767 picks the last one.
    struct tCase
    {
        std::int32_t draw;
        const char* track;
    };
    // With three tracks 10922 gives 0.99997, cut to index 0, and 10923 gives 1.00006, index 1.
    // 21845 is the first draw to reach 2, and 32767 gives exactly 3, which the limit brings back
    // to 2.
    const tCase cases[] = {{0, "A.OGG"}, {10922, "A.OGG"}, {10923, "B.OGG"}, {21845, "C.OGG"}, {32767, "C.OGG"}};
    for (const tCase& c : cases)
    {
        tStreams own;
        aMusicManager manager(own);
        manager.initialise(0.5f, 0.75f, 1.0f);
        for (const char* track : {"A.OGG", "B.OGG", "C.OGG"})
            manager.addActionTrack(kTokenPath(track));
        manager.actionStarted();
        manager.startMusic();
        // Seeded right before the tick, so that the draw made while the tick picks its track is
        // the one the case names.
        kSystem::srand(playtest::seedForNextRand(c.draw));
        manager.tick(0.0f);
        EXPECT_NE(own.find(c.track), nullptr) << c.draw;
        ASSERT_EQ(own.log.size(), 1u);
    }
}

TEST_F(MusicManagerTest, AmbientSoundAtEffectsVolumeTimesTheRatio)
{
    music.initialise(0.5f, 0.8f, 0.5f);
    music.setAmbientTrack(kTokenPath("WIND.OGG"));
    music.startAmbientTrack();
    tStreams::tStream* wind = streams.find("WIND.OGG");
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(streams.log.front(), "prime WIND.OGG loop ambient");
    // Ambient sound doesn't go through the tick: it is primed and started in one call, while its
    // stream still reports state 0.
    EXPECT_TRUE(wind->started);
    EXPECT_NEAR(wind->decibels, aMusicManager::decibels(0.4f), 1e-4f);
    // The ratio of 0.5 stays in force, so 0.2 becomes 0.1, just as 0.8 became 0.4 at the start.
    music.setAmbientVolume(0.2f);
    EXPECT_NEAR(wind->decibels, aMusicManager::decibels(0.1f), 1e-4f);
    music.stopAmbientTrack();
    EXPECT_TRUE(wind->stopped);
}
} // namespace
