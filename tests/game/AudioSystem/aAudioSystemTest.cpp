// The object audio: cues, animation tags, looping tracks, voice-overs and the
// reclaiming of released components, against a scripted sound engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/MemorySystem/kMemorySystem.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/AudioSystem/aAudioSystem_LoopingSound.h"
#include "tests/support/aTestSupport_ScriptedAudio.h"
#include "tests/support/kTestSupport_NullLevel.h"

namespace
{
using tLog = std::vector<std::string>;

class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(aAudioSystem::create(kString("aAudioSystem"), *kMemorySystem::get().getDefaultHeap()));
        audio.cues = {"Step", "Hum", "Wind", "Rain", "Roar"};
        kNullGameLevel level;
        kString error;
        ASSERT_TRUE(foundation.initialise(level, error));
    }
    void TearDown() override { aAudioSystem::destroy(); }

    aAudioComponent* make()
    {
        aAudioComponent* component = aAudioSystem::get()->createAudioComponent();
        kString error;
        EXPECT_TRUE(component->initialise(foundation, kTransform(), error));
        audio.take();
        return component;
    }

    aScriptedAudio audio;
    aAudioComponentFoundation foundation;
};

TEST_F(AudioTest, FoundationAndInstanceFailuresSayWhy)
{
    EXPECT_EQ(audio.take(), tLog({"element 1.00"}));
    aScriptedAudio failing;
    failing.failElement = true;
    aAudioComponentFoundation other;
    kNullGameLevel level;
    kString error;
    EXPECT_FALSE(other.initialise(level, error));
    EXPECT_STREQ(error.c_str(), "no element");

    failing.failElement = false;
    ASSERT_TRUE(other.initialise(level, error));
    failing.failInstance = true;
    aAudioComponent component;
    EXPECT_FALSE(component.initialise(other, kTransform(), error));
    EXPECT_STREQ(error.c_str(), "Creation of a sound instance from its element failed");
    aiAudioOutput::set(&audio);
}

TEST_F(AudioTest, CuesWaitForTheInstanceToBecomeActive)
{
    audio.instancesActive = false;
    aAudioComponent* c = make();
    c->playSoundCue("Step");
    c->playSoundCue("Missing");
    c->playSoundCue(kToken());
    EXPECT_FALSE(c->isSilent());
    c->tick(0.1f);
    EXPECT_TRUE(audio.take().empty());
    audio.active.insert(c->getSoundInstance());
    c->tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"play Step"}));
    ASSERT_EQ(c->getPlayingCues().getCount(), 1);
    audio.soundStates[c->getPlayingCues()[0]] = 1;
    c->tick(0.1f);
    EXPECT_TRUE(c->isSilent());
}

// Stopping every cue stops each playing sound; the handles go on the next
// tick, once each sound says it stopped.
TEST_F(AudioTest, StoppedCuesLeaveTheListAsTheirSoundsReportStopping)
{
    aAudioComponent* c = make();
    audio.active.insert(c->getSoundInstance());
    c->playSoundCue("Step");
    c->playSoundCue("Hum");
    c->tick(0.1f);
    ASSERT_EQ(c->getPlayingCues().getCount(), 2);
    const kSoundHandle first = c->getPlayingCues()[0], second = c->getPlayingCues()[1];
    audio.take();
    c->stopAllSoundCues();
    EXPECT_EQ(audio.take(), tLog({"stop " + std::to_string(first), "stop " + std::to_string(second)}));
    EXPECT_EQ(c->getPlayingCues().getCount(), 2);
    c->tick(0.1f);
    EXPECT_TRUE(c->getPlayingCues().isEmpty());
    EXPECT_TRUE(c->isSilent());
}

TEST_F(AudioTest, AnimationTagsCarryTheCueSixPastTheMarker)
{
    struct tCase
    {
        const char* tag;
        const char* played; // "" when nothing plays
    } cases[] = {
        {"SOUND_Step", "Step"}, {"SOUND", ""},      {"SOUNDx", ""},        {"FOOT_SOUND_Step", "Step"},
        {"Walk", ""},           {"sound_Step", ""}, {"SOUND_Missing", ""}, {"XSOUNDXHum", "Hum"},
    };
    aAudioComponent* c = make();
    for (const tCase& t : cases)
    {
        c->onAnimationTag("Run", t.tag, 0.0f);
        const tLog expected = *t.played ? tLog({std::string("play ") + t.played}) : tLog();
        EXPECT_EQ(audio.take(), expected) << t.tag;
    }
}

TEST_F(AudioTest, LoopingTrackCases)
{
    // Each case: what the frame does, then the log of the tick that follows.
    aAudioComponent* c = make();
    // Two tracks asked for in one frame: the first starts, the second
    // cross-fades with it a tick later.
    c->playLoopingTrack("Hum", 0.5f, 2);
    c->playLoopingTrack("Wind", 0.5f, 2);
    EXPECT_TRUE(audio.take().empty()) << "nothing starts at once";
    c->tick(0.25f);
    EXPECT_EQ(audio.take(), tLog({"play Hum"}));
    c->tick(0.25f);
    EXPECT_EQ(audio.take(), tLog({"volume 1 -6.02", "play Wind"}));
    c->tick(0.25f);
    EXPECT_EQ(audio.take(), tLog({"volume 1 -80.00", "stop 1", "volume 2 -6.02"}));
    ASSERT_NE(c->getChannel(2), nullptr);
    EXPECT_EQ(c->getChannel(2)->tracks.getCount(), 1);

    // A missing cue stops the channel instead.
    c->playLoopingTrack("Missing", 0.0f, 2);
    EXPECT_EQ(c->getChannel(2)->current, nullptr);
    c->tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"volume 2 -80.00", "stop 2"}));
    EXPECT_TRUE(c->isSilent());

    // Channels go in ascending order; a fade of 0 is full volume at the
    // first tick and silence at the first tick after fading out.
    c->playLoopingTrack("Rain", 0.0f, 9);
    c->playLoopingTrack("Roar", 0.0f, 1);
    c->tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"play Roar", "play Rain"}));
    c->tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"volume 3 0.00", "volume 4 0.00"}));
    c->stopAllLoopingTracks(0.0f);
    EXPECT_TRUE(c->isSilent()) << "fading tracks do not count";
    c->tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"volume 3 -80.00", "stop 3", "volume 4 -80.00", "stop 4"}));
}

TEST_F(AudioTest, StoppingAChannelWithQueuedRequests)
{
    aAudioComponent* c = make();
    c->playLoopingTrack("Hum", 1.0f, 0);
    c->tick(0.0f);
    EXPECT_EQ(audio.take(), tLog({"play Hum"}));
    c->playLoopingTrack("Wind", 1.0f, 0);
    c->playLoopingTrack("Rain", 1.0f, 0);
    ASSERT_EQ(c->getChannel(0)->tracks.getCount(), 1);
    // A new track whose first tick took no time stayed at 0 and went on;
    // told to fade out at 0 it ends at once.
    c->stopLoopingTrack(1.0f, 0);
    c->tick(0.0f);
    EXPECT_EQ(audio.take(), tLog({"stop 1", "play Wind"}));
    EXPECT_EQ(c->getChannel(0)->tracks.getCount(), 1);
    c->tick(0.5f);
    EXPECT_EQ(audio.take(), tLog({"volume 2 -6.02", "play Rain"}));
    c->tick(0.5f);
    EXPECT_EQ(audio.take(), tLog({"volume 2 -80.00", "stop 2", "volume 3 -6.02"}));

    // Without a current track, stopping drops the oldest request.
    c->stopLoopingTrack(0.0f, 0);
    c->playLoopingTrack("Roar", 0.0f, 0);
    c->stopLoopingTrack(0.0f, 0);
    c->tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"volume 3 -80.00", "stop 3"}));
    EXPECT_TRUE(c->isSilent());
}

TEST_F(AudioTest, LoopingSoundRamp)
{
    kSoundInstance* instance = audio.newInstance();
    struct tCase
    {
        float fade, dt;
        float volume;
        bool goesOn;
    } cases[] = {
        {0.5f, 0.25f, 0.5f, true},
        {0.0f, 0.01f, 1.0f, true},
        {2.0f, 4.0f, 1.0f, true},
        {1.0f, 0.0f, 0.0f, true},
    };
    for (const tCase& t : cases)
    {
        aLoopingSound track(instance, "Hum", t.fade);
        EXPECT_EQ(track.tick(t.dt), t.goesOn);
        EXPECT_FLOAT_EQ(track.getVolume(), t.volume);
    }
    aLoopingSound zero(instance, "Hum", 0.0f);
    EXPECT_EQ(zero.getFadeRate(), kMath::K_FLOAT_MAX);
    zero.fadeOut(0.0f);
    EXPECT_EQ(zero.getFadeRate(), -kMath::K_FLOAT_MAX);
    EXPECT_FALSE(zero.tick(0.0f)) << "already silent on its way out";

    audio.failPlay = true;
    aLoopingSound failed(instance, "Hum", 1.0f);
    EXPECT_FALSE(failed.tick(0.1f));
}

TEST_F(AudioTest, VoiceOversArePrimedStartedAndAdvanced)
{
    aAudioComponent* c = make();
    c->queueVoiceOver("VO\\0001");
    c->queueVoiceOver("VO\\0002");
    c->tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"prime VO/0001"}));
    c->tick(0.1f);
    EXPECT_TRUE(audio.take().empty()) << "still preparing";
    audio.streamStates[100] = aiAudioOutput::STREAM_PRIMED;
    c->tick(0.1f);
    c->tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"start 100"})) << "started once";
    audio.streamStates[100] = aiAudioOutput::STREAM_ENDED;
    c->tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"prime VO/0002"}));
    c->clearAllVoiceOvers();
    EXPECT_EQ(audio.take(), tLog({"stopstream 101"}));
    EXPECT_TRUE(c->isSilent());

    audio.failPrime = true;
    c->queueVoiceOver("VO\\0003");
    c->queueVoiceOver("VO\\0004");
    c->tick(0.1f);
    c->tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"prime VO/0003", "prime VO/0004"}));
    EXPECT_TRUE(c->isSilent());
}

TEST_F(AudioTest, ReleasedComponentsGoOnceSilent)
{
    aAudioSystem& system = *aAudioSystem::get();
    aAudioComponent* cue = make();
    aAudioComponent* fading = make();
    aAudioComponent* voice = make();
    cue->playSoundCue("Step");
    fading->playLoopingTrack("Hum", 0.0f, 0);
    fading->tick(0.1f);
    fading->tick(0.1f);
    voice->queueVoiceOver("VO\\0001");
    voice->tick(0.1f);
    audio.take();

    system.releaseAudioComponent(*cue, true, 1.0f);
    system.releaseAudioComponent(*fading, true, 1.0f);
    system.releaseAudioComponent(*voice, false, 1.0f);
    system.releaseAudioComponent(*voice, false, 1.0f);
    EXPECT_EQ(system.getLiveCount(), 0);
    EXPECT_EQ(system.getPendingCount(), 3);
    EXPECT_EQ(audio.take(), tLog({}));

    // The fading one is silent at once; its track stops as it goes.
    system.tick(0.1f);
    EXPECT_EQ(system.getPendingCount(), 2);
    EXPECT_EQ(audio.take(), tLog({"volume 2 -0.92", "stop 2", "stopall", "destroy"}));

    // The voice-over is started once primed and the component goes when it ends.
    audio.streamStates[100] = aiAudioOutput::STREAM_PRIMED;
    system.tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"start 100"}));
    audio.streamStates[100] = aiAudioOutput::STREAM_ENDED;
    audio.soundStates[1] = 1;
    system.tick(0.1f);
    EXPECT_EQ(system.getPendingCount(), 0);
    EXPECT_EQ(audio.take(), tLog({"stopall", "destroy", "stopall", "destroy"}));
}

TEST_F(AudioTest, AmongManyReleasedComponentsOnlyTheSilentOnesGo)
{
    // More released components than the system looks ahead, every third
    // one silent at once: the others keep their order and their tracks.
    aAudioSystem& system = *aAudioSystem::get();
    std::vector<aAudioComponent*> components;
    for (int i = 0; i < 10; ++i)
    {
        aAudioComponent* component = make();
        if (i % 3 != 0)
        {
            // The cue keeps it; the tracks only fade.
            component->playSoundCue("Step");
            component->playLoopingTrack("Hum", 0.0f, 0);
            component->playLoopingTrack("Wind", 0.0f, 2);
            // Started, then risen to full volume.
            component->tick(0.1f);
            component->tick(0.1f);
        }
        components.push_back(component);
    }
    for (aAudioComponent* component : components)
        system.releaseAudioComponent(*component, true, 1.0e6f);
    audio.take();
    system.tick(0.1f);
    EXPECT_EQ(system.getPendingCount(), 6);
    system.tick(0.1f);
    EXPECT_EQ(system.getPendingCount(), 6);
    // Each remaining component set the volumes of its two tracks each tick.
    int volumes = 0;
    for (const std::string& line : audio.take())
        volumes += line.rfind("volume ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(volumes, 6 * 2 * 2);
    system.clear();
    EXPECT_EQ(system.getPendingCount(), 0);
}

TEST_F(AudioTest, ALevelEndingLeavesComponentsWithoutSound)
{
    aAudioSystem& system = *aAudioSystem::get();
    aAudioComponent* live = make();
    aAudioComponent* pending = make();
    pending->playSoundCue("Step");
    system.releaseAudioComponent(*pending, true, 0.5f);
    live->playLoopingTrack("Hum", 0.5f, 0);
    live->tick(0.1f);
    audio.take();

    system.onLevelDestroyed();
    live->playSoundCue("Step");
    live->onAnimationTag("Run", "SOUND_Step", 0.0f);
    live->playLoopingTrack("Wind", 0.5f, 0);
    live->queueVoiceOver("VO\\0009");
    live->tick(0.1f);
    EXPECT_EQ(audio.take(), tLog({"prime VO/0009"}));
    EXPECT_TRUE(live->isSilent());
    system.tick(0.1f);
    EXPECT_EQ(system.getPendingCount(), 0);

    // A component its owner deletes leaves nothing behind.
    delete live;
    EXPECT_EQ(system.getLiveCount(), 0);
    system.clear();
}
} // namespace
