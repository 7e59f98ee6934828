// The sound system as the engine ticks it: banks load through its tick and
// their cues become known; master volumes stay at or below full level.
#include <gtest/gtest.h>

#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "engine/SoundSystem/kSoundSystem_TestSupport.h"
#include "platform/Audio/plAudio_Sim.h"

namespace
{
using namespace bankbuild;

// Each test starts with a disc holding one bank and a sound system that is created but not yet
// initialised, so a test can set up the audio device first and then choose when, or whether, to
// call initialise.
struct System : assettest::AssetFixture
{
    kSoundSystem* sound = nullptr;

    void SetUp() override
    {
        AssetFixture::SetUp();
        pl::audioReset();
        // The smallest useful bank: one cue, SHOT, whose sound index 0 picks the only entry in
        // sounds.
        SoundBank b;
        b.name = "FX";
        b.waveBanks = {"W"};
        Cue c;
        c.name = "SHOT";
        c.sound = 0;
        b.cues = {c};
        b.sounds = {Sound()};
        start({disctest::file("FX.XSB", writeSoundBank(b))});
        ASSERT_TRUE(kSoundSystem::create(kString("kSoundSystem"), *kMemorySystem::get().getDefaultHeap()));
        sound = kSoundSystem::get();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the sound system goes first, the asset fixture last.
        kSoundSystem::destroy();
        pl::audioReset();
        AssetFixture::TearDown();
    }
};

TEST_F(System, BanksLoadedThroughTheTickMakeTheirCuesKnown)
{
    ASSERT_TRUE(sound->initialise());
    EXPECT_TRUE(pl::audioIsRunning());
    EXPECT_EQ(kHardwareManagerBase::get()->getFreeChannelCount(), kHardwareManagerBase::MAX_CHANNELS);
    EXPECT_TRUE(sound->loadSoundBank(kTokenPath("FX.XSB")));
    EXPECT_FALSE(sound->cueExists(kToken("SHOT")));
    // Loading needs both calls: frame() moves the disc and assets on, tick() lets the sound system
    // take in what arrived. The limit of 100 turns a bank that never arrives into a failed check
    // instead of a hang.
    for (int i = 0; i < 100 && !sound->cueExists(kToken("SHOT")); ++i)
    {
        frame();
        sound->tick(0.1f);
    }
    EXPECT_TRUE(sound->cueExists(kToken("SHOT")));
    // Unloading needs no tick: the cue is unknown straight after the call.
    sound->unloadSoundBank(kTokenPath("FX.XSB"));
    EXPECT_FALSE(sound->cueExists(kToken("SHOT")));
}

// Banks are updated before sounds in a tick: a cue is playable from the
// call after the tick in which its bank arrived.
TEST_F(System, ACueIsPlayableOnceItsBankHasArrived)
{
    ASSERT_TRUE(sound->initialise());
    sound->loadSoundBank(kTokenPath("FX.XSB"));
    EXPECT_EQ(sound->playSound(kToken("SHOT")), -1);
    for (int i = 0; i < 100 && !sound->cueExists(kToken("SHOT")); ++i)
    {
        EXPECT_EQ(sound->playSound(kToken("SHOT")), -1);
        frame();
        sound->tick(0.1f);
    }
    EXPECT_EQ(sound->playSound(kToken("SHOT")), 0) << "failed plays take no handle number";
    EXPECT_EQ(sound->playSound(kToken("SHOT")), 1);
}

TEST_F(System, MasterVolumesAreClampedToFullLevel)
{
    // The ceiling is 0.0, so 3.0 reads back as 0.0, while -12.5 lies below it and comes back
    // unchanged. Neither setter needs initialise first.
    sound->setMasterSoundVolume(3.0f);
    EXPECT_EQ(sound->getMasterSoundVolume(), 0.0f);
    sound->setMasterStreamVolume(-12.5f);
    EXPECT_EQ(sound->getMasterStreamVolume(), -12.5f);
}

TEST_F(System, AConsoleWhoseAudioCannotStartFailsTheStart)
{
    pl::audioSetAvailable(false);
    EXPECT_FALSE(sound->initialise());
    EXPECT_FALSE(sound->isInitialised());
    pl::audioSetAvailable(true);
}

} // namespace
