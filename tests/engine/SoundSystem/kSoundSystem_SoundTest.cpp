// Playing sounds: tracks ending by the clock (with the pitch shortening
// them), loop modes, the 64-channel budget by weight, stopping, and a cue
// heard in the capture, and positional sources placed in a world.
#include <cstdlib>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/SoundSystem/kSoundSystem_BankManager.h"
#include "engine/SoundSystem/kSoundSystem_Component.h"
#include "engine/SoundSystem/kSoundSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem_Instance.h"
#include "engine/SoundSystem/kSoundSystem_VorbisStream.h"
#include "engine/SoundSystem/kSoundSystem_HardwareChannel.h"
#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "engine/SoundSystem/kSoundSystem_Sound.h"
#include "engine/SoundSystem/kSoundSystem_SoundManager.h"
#include "engine/SoundSystem/kSoundSystem_TestSupport.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "platform/Audio/plAudio_Sim.h"

namespace
{
using namespace bankbuild;

Event play(std::uint16_t wave, std::uint32_t timeMs = 0, std::uint16_t loop = 0)
{
    Event e;
    e.type = EVENT_PLAY;
    e.wave = wave;
    e.timeMs = timeMs;
    e.loopCount = loop;
    return e;
}

Event typed(EventType type, std::uint32_t timeMs, std::uint16_t loop = 0)
{
    Event e;
    e.type = type;
    e.timeMs = timeMs;
    e.loopCount = loop;
    return e;
}

Sound tracks(std::vector<Track> t, std::int16_t pitch = 0)
{
    Sound s;
    s.kind = SOUND_TRACKS;
    s.tracks = std::move(t);
    s.pitch = pitch;
    return s;
}

Sound manyTracks(std::size_t n)
{
    return tracks(std::vector<Track>(n, Track{{play(0)}}));
}

// Waves: 0 is one second, 1 two seconds, both a steady level at 32 kHz.
struct Sounds : assettest::AssetFixture
{
    kSoundSystem* system = nullptr;
    kSoundManager* manager = nullptr;

    void SetUp() override
    {
        AssetFixture::SetUp();
        pl::audioReset();
        WaveBank w;
        w.name = "W";
        Wave one;
        one.format = WAVE_PCM16;
        one.samples = level(8000, 32000);
        Wave two = one;
        two.samples = level(8000, 64000);
        w.waves = {one, two};

        SoundBank b;
        b.name = "FX";
        b.waveBanks = {"W"};
        const std::vector<std::pair<std::string, Sound>> sounds = {
            {"ONE", tracks({Track{{play(0)}}})},
            {"TWO", tracks({Track{{play(1)}}})},
            {"TWO_FAST", tracks({Track{{play(1)}}}, 4096)},
            {"REPLAY2", tracks({Track{{play(0), typed(EVENT_LOOP_START, 0, 2)}}})},
            {"REPLAY_EVER", tracks({Track{{play(0), typed(EVENT_LOOP_START, 0, 0xFFFF)}}})},
            {"LOOP_WITH_STOP", tracks({Track{{play(0, 0, 0xFFFF), typed(EVENT_STOP, 500)}}})},
            {"TIMED", tracks({Track{{play(1), typed(EVENT_STOP, 500)}}})},
            {"TIMED0", tracks({Track{{play(1), typed(EVENT_STOP, 0)}}})},
            {"DELAYED", tracks({Track{{play(1, 1000)}}})},
            {"T64", manyTracks(64)},
            {"T63", manyTracks(63)},
            {"T3", manyTracks(3)},
        };
        for (std::size_t i = 0; i < sounds.size(); ++i)
        {
            Cue c;
            c.name = sounds[i].first;
            c.sound = static_cast<std::int32_t>(i);
            b.cues.push_back(c);
            b.sounds.push_back(sounds[i].second);
        }
        start({disctest::file("FX.XSB", writeSoundBank(b)), disctest::file("W.XWB", writeWaveBank(w))});
        ASSERT_TRUE(kSoundSystem::create(kString("kSoundSystem"), *kMemorySystem::get().getDefaultHeap()));
        system = kSoundSystem::get();
        ASSERT_TRUE(system->initialise());
        manager = kSoundManager::get();
        system->loadWaveBank(kTokenPath("W.XWB"));
        system->loadSoundBank(kTokenPath("FX.XSB"));
        for (int i = 0; i < 200 && kBankManager::get()->getPendingCount() > 0; ++i)
        {
            frame();
            system->tick(0.0f);
        }
        ASSERT_TRUE(system->cueExists(kToken("ONE")));
        ASSERT_NE(kBankManager::get()->getWaveBankByName(kToken("W")), nullptr);
    }
    void TearDown() override
    {
        kSoundSystem::destroy();
        pl::audioReset();
        AssetFixture::TearDown();
    }
    kSoundCue& cue(const char* name) { return *kBankManager::get()->getSoundCue(kToken(name)); }
};

// Sounds without channels end by the clock: a track finishes in the first
// update at or after its length, the sound one update later.
TEST_F(Sounds, TracksWithoutChannelsEndByTheClock)
{
    struct Case
    {
        const char* cue;
        float trackEnds; // first update (0.1 s steps) that finds the track over
    } cases[] = {
        {"ONE", 1.0f},     {"TWO", 2.0f}, {"TWO_FAST", 1.0f}, // an octave up plays the wave in half the time
        {"TIMED", 0.5f},                                      // the stop time decides, not the wave
        {"TIMED0", 0.1f},                                     // no length at all: over at the first look
        {"DELAYED", 3.0f},                                    // one second's delay, then two of wave
    };
    for (const Case& c : cases)
    {
        kSound sound;
        ASSERT_TRUE(sound.initialise(cue(c.cue), -1)) << c.cue;
        sound.play(0.0f);
        EXPECT_FALSE(sound.update(0.0f)); // set-up
        int step = 1;
        for (; step < 100 && !sound.getTrackState(0).finished; ++step)
            EXPECT_FALSE(sound.update(0.1f * static_cast<float>(step))) << c.cue;
        EXPECT_NEAR(0.1f * static_cast<float>(step - 1), c.trackEnds, 1e-4) << c.cue;
        EXPECT_TRUE(sound.update(0.1f * static_cast<float>(step))) << c.cue << ": one update later";
        EXPECT_TRUE(sound.isStopped());
    }
}

// A sound that gets its channels late rejoins the clock: its track starts
// from the wave's beginning at once and is over by the time left.
TEST_F(Sounds, ChannelsGainedLateJoinTheClock)
{
    kSound sound;
    ASSERT_TRUE(sound.initialise(cue("DELAYED"), -1)); // 1 s delay, 2 s wave
    sound.setVolume(-6.0f);
    sound.play(0.0f);
    EXPECT_FALSE(sound.update(0.0f));
    EXPECT_FALSE(sound.update(1.0f));
    sound.acquireChannels();
    const kSound::kTrackState& track = sound.getTrackState(0);
    ASSERT_NE(track.channel, nullptr);
    EXPECT_FLOAT_EQ(track.channel->getVolume(), -6.0f) << "the volume set while silent";
    EXPECT_FALSE(sound.update(1.5f));
    EXPECT_FLOAT_EQ(track.endTime, 3.0f);
    EXPECT_FLOAT_EQ(track.channel->getQueuedSound().delay, track.channel->getClock()) << "no delay left";
    EXPECT_EQ(track.channel->getQueueLength(), 1);

    // Stopped before the wave starts: nothing is queued any more.
    kHardwareChannelWii* channel = track.channel;
    sound.stop();
    EXPECT_EQ(channel->getQueueLength(), 0);
    EXPECT_FALSE(sound.hasChannels());
    EXPECT_TRUE(sound.update(1.6f));
}

TEST_F(Sounds, LoopModes)
{
    // Replay count 2: three plays of the one-second wave.
    kSound replay;
    ASSERT_TRUE(replay.initialise(cue("REPLAY2"), -1));
    replay.play(0.0f);
    replay.update(0.0f);
    for (int s = 1; s <= 2; ++s)
    {
        EXPECT_FALSE(replay.update(static_cast<float>(s)));
        EXPECT_EQ(replay.getTrackState(0).replays, static_cast<std::uint32_t>(s));
        EXPECT_FALSE(replay.getTrackState(0).finished);
    }
    EXPECT_FALSE(replay.update(2.5f));
    EXPECT_FALSE(replay.update(3.0f));
    EXPECT_TRUE(replay.getTrackState(0).finished);
    EXPECT_TRUE(replay.update(3.1f));

    // Endless replays and an endless hardware loop (even with a stop time)
    // never end by themselves.
    for (const char* name : {"REPLAY_EVER", "LOOP_WITH_STOP"})
    {
        kSound endless;
        ASSERT_TRUE(endless.initialise(cue(name), -1));
        endless.play(0.0f);
        for (int s = 0; s <= 1000; ++s)
            ASSERT_FALSE(endless.update(0.1f * static_cast<float>(s))) << name;
        endless.stop();
        EXPECT_TRUE(endless.update(101.0f)) << name;
    }
}

TEST_F(Sounds, HandlesCountSuccessfulPlaysAndStoppedSoundsGoAtTheNextUpdate)
{
    EXPECT_EQ(system->playSound(kToken("ONE")), 0);
    EXPECT_EQ(system->playSound(kToken("NO_SUCH_CUE")), -1);
    EXPECT_EQ(system->playSound(kToken("TWO")), 1);
    EXPECT_EQ(manager->getSoundState(0), kSoundManager::STATE_SILENT) << "not yet assigned";
    system->tick(0.1f);
    EXPECT_EQ(manager->getSoundState(0), kSoundManager::STATE_AUDIBLE);
    system->stopSound(0);
    EXPECT_EQ(manager->getSoundState(0), kSoundManager::STATE_SILENT);
    EXPECT_EQ(manager->getSoundState(1), kSoundManager::STATE_AUDIBLE);
    system->tick(0.1f);
    EXPECT_EQ(manager->getSoundState(0), kSoundManager::STATE_GONE);
    EXPECT_EQ(manager->getSoundState(7), kSoundManager::STATE_GONE) << "never issued";
    // Unloading a bank stops every sound at once.
    system->unloadSoundBank(kTokenPath("FX.XSB"));
    EXPECT_EQ(manager->getSoundState(1), kSoundManager::STATE_GONE);
}

// One listener at the origin; sound i sits i + 1 units away.
TEST_F(Sounds, SeventySoundsLeaveTheSevenFarthestSilent)
{
    for (int i = 0; i < 70; ++i)
        ASSERT_EQ(manager->playSound(kToken("TWO"), i, kVectorF3(static_cast<float>(i + 1), 0, 0)), i);
    system->tick(0.1f);
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(manager->getSoundState(i), i < 63 ? 0 : 1) << "distance " << i + 1;
    EXPECT_FLOAT_EQ(manager->getSound(1)->getWeight(), 5000.0f);
    EXPECT_EQ(kHardwareManagerBase::get()->getFreeChannelCount(), 1u);

    // The farthest comes right up to the listener: it takes the channel of
    // the sound now 64th, in the same frame.
    manager->updatePosition(69, kVectorF3(0, 0, 0));
    manager->updatePosition(-1, kVectorF3(0, 0, 0)); // matches nothing
    system->tick(0.1f);
    EXPECT_FLOAT_EQ(manager->getSound(69)->getWeight(), kSoundManager::MAX_WEIGHT);
    EXPECT_EQ(manager->getSoundState(69), 0);
    EXPECT_EQ(manager->getSoundState(62), 1);
    EXPECT_EQ(manager->getSoundState(61), 0);
}

TEST_F(Sounds, ASoundMustNeedFewerChannelsThanThereAre)
{
    const kVectorF3 far(100, 0, 0);
    // 64 tracks never fit; 63 fit only as the heaviest.
    const kSoundHandle t64 = system->playSound(kToken("T64"));
    const kSoundHandle t63 = manager->playSound(kToken("T63"), 1, far);
    system->tick(0.1f);
    EXPECT_EQ(manager->getSoundState(t64), 1);
    EXPECT_EQ(manager->getSoundState(t63), 0);
    const kSoundHandle heavier = manager->playSound(kToken("ONE"), 2, kVectorF3(1, 0, 0));
    system->tick(0.1f);
    EXPECT_EQ(manager->getSoundState(heavier), 0);
    EXPECT_EQ(manager->getSoundState(t63), 1);
}

// Non-positional fillers take their channels first; then two positional
// sounds compete for what is left.
TEST_F(Sounds, WhatIsLeftGoesByWeightAndFit)
{
    struct Case
    {
        const char* why;
        int fillers;
        const char* firstCue;
        kVectorF3 firstAt;
        const char* secondCue;
        kVectorF3 secondAt;
        int firstState, secondState;
    } cases[] = {
        // 3 left: a 3-track sound is skipped, a lighter single one after it
        // still gets a channel.
        {"skipped", 61, "T3", kVectorF3(2, 0, 0), "TWO", kVectorF3(3, 0, 0), 1, 0},
        // 2 left, room for one: equal weights keep their start order.
        {"start order", 62, "TWO", kVectorF3(0, 4, 0), "TWO", kVectorF3(4, 0, 0), 0, 1},
    };
    for (const Case& c : cases)
    {
        system->stopAll();
        for (int i = 0; i < c.fillers; ++i)
            system->playSound(kToken("TWO"));
        const kSoundHandle first = manager->playSound(kToken(c.firstCue), 1, c.firstAt);
        const kSoundHandle second = manager->playSound(kToken(c.secondCue), 2, c.secondAt);
        system->tick(0.1f);
        EXPECT_EQ(manager->getSoundState(first), c.firstState) << c.why;
        EXPECT_EQ(manager->getSoundState(second), c.secondState) << c.why;
    }
}

TEST_F(Sounds, ACueIsHeardInTheCaptureUntilItEnds)
{
    pl::audioCaptureEnable(true);
    const kSoundHandle h = system->playSound(kToken("ONE"));
    auto loudSamples = []
    {
        std::size_t loud = 0;
        for (std::int16_t s : pl::audioCapture())
            loud += std::abs(s) > 4000;
        return loud / 2;
    };
    // Ticks every 30 ms, each followed by ten audio frames of 3 ms: 0.9 s.
    for (int i = 0; i < 30; ++i)
    {
        system->tick(0.03f);
        pl::audioRunFrames(10);
    }
    // The first tick queues the wave and the channel starts it at the
    // next: 29 ticks of 960 samples are heard.
    EXPECT_EQ(loudSamples(), 29u * 960);
    EXPECT_EQ(manager->getSoundState(h), 0) << "still sounding";
    for (int i = 0; i < 10 && manager->getSoundState(h) != 2; ++i)
    {
        system->tick(0.03f);
        pl::audioRunFrames(10);
    }
    EXPECT_EQ(manager->getSoundState(h), 2) << "ends once the channel has played the wave";
    EXPECT_NEAR(static_cast<double>(loudSamples()), 32000.0, 200.0) << "the whole second, once";
}

// What a world's replicator hears from the sound sources.
struct SoundLog : kABCSceneReplicator
{
    std::vector<std::string> log;
    void onSoundPlayed(const kVectorF3& at, std::int32_t owner, const kToken& cue,
                       std::int32_t sound) override
    {
        log.push_back("play " + std::string(cue.str()) + " owner " + std::to_string(owner) + " sound " +
                      std::to_string(sound) + " at " + std::to_string(int(at.x)) + "," +
                      std::to_string(int(at.y)));
    }
    void onSoundStopped(std::int32_t sound) override { log.push_back("stop " + std::to_string(sound)); }
    void onOwnerSoundsStopped(std::int32_t owner) override
    {
        log.push_back("stop owner " + std::to_string(owner));
    }
};

kTransform placedAt(const kVectorF3& at)
{
    return kTransform(at, 1.0f, kQuatF4(0, 0, 0, 1));
}

// Positional sources in a world: the rings ask for activation, the scene
// database's flush starts the startup cues at the instance's place, moves
// them with it and stops them on deactivation.
TEST_F(Sounds, PositionalSoundsFollowTheirInstance)
{
    registerTessanClasses();
    kWorld* world = new kWorld();
    ASSERT_TRUE(world->initialise());
    world->registerWorldableSystem(*system);
    auto* component = world->getWorldComponentAs<kSoundComponent>(*system);
    ASSERT_NE(component, nullptr) << "the sound system gives the world its component";
    EXPECT_EQ(component->getWorld(), world);
    SoundLog replicator;
    world->addReplicator(replicator);

    kSoundElement* element = component->loadSoundElement(12.5f);
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->hasState(kElement::ELEMENT_LOADED)) << "the definition is complete";
    EXPECT_EQ(element->getSceneDatabase(), &world->getSceneDatabase());
    element->getStartupCues().add(kToken("TWO"));
    element->getStartupCues().add(kToken("REPLAY_EVER"));

    // The replication seed, though the world never asks for it: kind 4, the
    // id, the owning system's name, the radius and the cues, big-endian.
    EXPECT_FALSE(element->isReplicable());
    kSink seed;
    ASSERT_TRUE(element->generateReplicationMessage(seed, 0x0102));
    char* bytes = nullptr;
    std::int32_t size = 0;
    seed.getBuffer(&bytes, size);
    const std::string expectedSeed = std::string("\x04\x01\x02", 3) + std::string("\0\0\0\x0c", 4) +
                                     "kSoundSystem" + std::string("\x41\x48\0\0", 4) +
                                     std::string("\0\0\0\x02", 4) + std::string("\0\0\0\x03", 4) + "TWO" +
                                     std::string("\0\0\0\x0b", 4) + "REPLAY_EVER";
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(size)), expectedSeed);

    const kVectorF3 at(3, 4, 0);
    auto* a = tessan_cast<kSoundInstance>(element->createInstance(placedAt(at)));
    auto* b = tessan_cast<kSoundInstance>(element->createInstance(placedAt(at)));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getOwnerHandle(), a->getOwnerHandle() + 1);
    EXPECT_FLOAT_EQ(a->getRadius(), 12.5f);
    EXPECT_EQ(a->getPropertyMask(), 0x300u);
    world->flushSceneDatabase();
    ktArray<kInstance*> placed;
    world->getInstances(placed);
    EXPECT_EQ(placed.getCount(), 2) << "both inserted";

    EXPECT_EQ(a->playSound(kToken("ONE")), -1) << "not active";
    // Entering the innermost ring, as the pebble task calls it.
    a->ring(-1, 0);
    EXPECT_EQ(manager->getSoundCount(), 0) << "nothing before the flush commits the activation";
    world->flushSceneDatabase();
    EXPECT_TRUE(a->isActive());
    EXPECT_FALSE(b->isActive());
    ASSERT_EQ(manager->getSoundCount(), 2) << "both startup cues";
    const kSoundHandle first = 0, second = 1;
    EXPECT_EQ(manager->getSound(first)->getOwner(), a->getOwnerHandle());
    EXPECT_EQ(manager->getSound(first)->getPosition(), at);
    const kSoundHandle extra = a->playSound(kToken("ONE"));
    EXPECT_EQ(extra, 2);
    EXPECT_EQ(a->playSound(kToken("NO_SUCH_CUE")), -1);
    system->tick(0.1f);
    EXPECT_FLOAT_EQ(manager->getSound(first)->getWeight(), 2000.0f) << "5 units from the listener";

    const kVectorF3 moved(0, 2, 0);
    a->submitTransformTransaction(placedAt(moved));
    EXPECT_EQ(manager->getSound(first)->getPosition(), at) << "not before the commit";
    world->flushSceneDatabase();
    for (kSoundHandle h : {first, second, extra})
        EXPECT_EQ(manager->getSound(h)->getPosition(), moved) << h;
    const std::uint32_t track = 0;
    const kHardwareChannelWii* channel = manager->getSound(first)->getTrackState(track).channel;
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->m_position, moved) << "the channel too";
    EXPECT_TRUE(channel->m_positional);

    // Moving to another ring keeps it active and its sounds playing.
    a->ring(0, 1);
    world->flushSceneDatabase();
    EXPECT_TRUE(a->isActive());
    EXPECT_EQ(manager->getSoundState(first), 0);

    a->ring(1, -1);
    world->flushSceneDatabase();
    EXPECT_FALSE(a->isActive());
    system->tick(0.1f);
    EXPECT_EQ(manager->getSoundCount(), 0) << "every sound of the instance stopped";
    EXPECT_EQ(a->playSound(kToken("ONE")), -1);

    const std::string owner = std::to_string(a->getOwnerHandle());
    const std::vector<std::string> expected = {
        "play TWO owner " + owner + " sound 0 at 3,4",
        "play REPLAY_EVER owner " + owner + " sound 1 at 3,4",
        "play ONE owner " + owner + " sound 2 at 3,4",
        "stop owner " + owner,
    };
    EXPECT_EQ(replicator.log, expected);
    delete world;
}

TEST_F(Sounds, ASoundElementSurvivesAnArchive)
{
    kSoundElement element;
    element.loadElement(12.5f);
    EXPECT_TRUE(element.hasState(kElement::ELEMENT_LOADED));
    element.getStartupCues().add(kToken("TWO"));
    element.getStartupCues().add(kToken("ONE"));
    kScribe writer(kScribe::BINARY_WRITE);
    writer.transcribe("Element", element);
    writer.close();
    ASSERT_FALSE(writer.failed());
    const auto& bytes = writer.getSavedBytes();

    kSoundElement loaded;
    kScribe elementReader(static_cast<std::int32_t>(bytes.getCount()), bytes.begin(), kScribe::BINARY_READ);
    elementReader.transcribe("Element", loaded);
    elementReader.close();
    ASSERT_FALSE(elementReader.failed());
    EXPECT_FLOAT_EQ(loaded.getRadius(), 12.5f);
    ASSERT_EQ(loaded.getStartupCues().getCount(), 2);
    EXPECT_EQ(loaded.getStartupCues()[0], kToken("TWO"));
    EXPECT_EQ(loaded.getStartupCues()[1], kToken("ONE"));
    EXPECT_TRUE(loaded.hasState(kElement::ELEMENT_LOADED)) << "marked ready after loading";

    kSoundInstance instance;
    kScribe instanceWriter(kScribe::BINARY_WRITE);
    instanceWriter.transcribe("Instance", instance);
    instanceWriter.close();
    const auto& instanceBytes = instanceWriter.getSavedBytes();
    kSoundInstance loadedInstance;
    kScribe instanceReader(static_cast<std::int32_t>(instanceBytes.getCount()), instanceBytes.begin(),
                           kScribe::BINARY_READ);
    instanceReader.transcribe("Instance", loadedInstance);
    instanceReader.close();
    EXPECT_FALSE(instanceReader.failed());
    EXPECT_EQ(loadedInstance.getOwnerHandle(), instance.getOwnerHandle() + 1) << "a fresh owner handle";
}

TEST_F(Sounds, StopAllStopsSoundsThenStreamsThenFlushes)
{
    const kSoundHandle h = system->playSound(kToken("TWO"));
    system->tick(0.1f);
    ASSERT_EQ(manager->getSoundState(h), 0);
    EXPECT_EQ(system->getStreamState(0), kStreamManager::ENDED) << "never issued";
    system->stopAll();
    EXPECT_EQ(manager->getSoundState(h), 2) << "gone at once, without an update";
    EXPECT_EQ(kHardwareManagerBase::get()->getFreeChannelCount(), kHardwareManagerBase::MAX_CHANNELS);
    system->releaseWorldComponent(nullptr);
}

} // namespace
