// The bank manager over the asset system and an archive on the in-memory
// disc: banks load asynchronously, become visible by path and by stored
// name, and cues, sounds and waves are found across banks.
#include <string>

#include <gtest/gtest.h>

#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/SoundSystem/kSoundSystem_BankManager.h"
#include "engine/SoundSystem/kSoundSystem_TestSupport.h"

namespace
{
using namespace bankbuild;

// Builds the smallest bank that reaches a wave: one cue, its sound 0, and that sound's wave 1 in
// the named wave bank. The bank is given by its stored name, which need not match any file path.
std::vector<std::uint8_t> soundBank(const char* name, const char* cue, const char* waveBank)
{
    SoundBank b;
    b.name = name;
    b.waveBanks = {waveBank};
    Cue c;
    c.name = cue;
    c.sound = 0;
    Sound s;
    s.kind = SOUND_SIMPLE;
    s.wave = 1;
    // The name is turned into a std::string because comparing two char pointers would compare
    // addresses and not text.
    s.volume = std::string(name) == "ZED" ? 100 : 0; // tells the banks apart
    b.cues = {c};
    b.sounds = {s};
    return writeSoundBank(b);
}

// Two waves make index 1 valid and index 2 the first one past the end, which the lookups rely on.
// Each wave has 28 samples.
std::vector<std::uint8_t> waveBank(const char* name)
{
    WaveBank b;
    b.name = name;
    for (int i = 0; i < 2; ++i)
    {
        Wave w;
        w.samples = level(100, 28);
        b.waves.push_back(w);
    }
    return writeWaveBank(b);
}

// Puts six files on the disc and creates the manager on top of the running asset system.
// FXCOPY.XSB shares the stored name FX with FX.XSB but has another cue, and three banks share the
// cue SHOT, so clashes of names can be tested.
struct Banks : assettest::AssetFixture
{
    kBankManager* banks = nullptr;

    void SetUp() override
    {
        AssetFixture::SetUp();
        std::vector<std::uint8_t> broken = soundBank("BROKEN", "X", "W");
        // Only the version is changed, so the file is found and read without trouble and fails
        // when it is parsed.
        broken[4] = 10; // version
        start({disctest::file("SOUND/FX.XSB", soundBank("FX", "SHOT", "WAVES")),
               disctest::file("SOUND/ZED.XSB", soundBank("ZED", "SHOT", "WAVES")),
               disctest::file("SOUND/ABC.XSB", soundBank("ABC", "SHOT", "WAVES")),
               disctest::file("SOUND/FXCOPY.XSB", soundBank("FX", "OTHER", "WAVES")),
               disctest::file("SOUND/BROKEN.XSB", broken),
               disctest::file("SOUND/WAVES.XWB", waveBank("WAVES"))});
        // The manager is created after the asset system has started with its files, since loads go
        // through it.
        ASSERT_TRUE(kBankManager::create(*kMemorySystem::get().getDefaultHeap()));
        banks = kBankManager::get();
    }
    void TearDown() override
    {
        // Destroyed first, in the reverse order of SetUp, so that the manager is gone before the
        // asset system it loads through.
        kBankManager::destroy();
        AssetFixture::TearDown();
    }
    // Frames until nothing is pending (at most a bounded number).
    void settle()
    {
        // One turn moves the asset system on by a frame and then lets the manager pick up what has
        // finished; without either call the count would not fall. The limit of 200 turns makes a
        // stuck load a failed test and not an endless one.
        for (int i = 0; i < 200 && banks->getPendingCount() > 0; ++i)
        {
            frame();
            banks->update();
        }
        // A failed ASSERT here leaves settle only; the calling test goes on with its next line.
        ASSERT_EQ(banks->getPendingCount(), 0);
    }
};

TEST_F(Banks, LoadedBanksAreFoundByPathAndByStoredName)
{
    banks->loadSoundBank(kTokenPath("SOUND/FX.XSB"));
    banks->loadWaveBank(kTokenPath("SOUND/WAVES.XWB"));
    EXPECT_EQ(banks->getSoundBank(kTokenPath("SOUND/FX.XSB")), nullptr)
        << "not before an update finds it loaded";
    // A cue lookup skips a bank that is still loading, just as the path lookup does.
    EXPECT_EQ(banks->getSoundCue(kToken("SHOT")), nullptr);
    settle();

    // The bank was requested in capitals and is looked up in small letters: a path finds its bank
    // whatever the case.
    kSoundBank* fx = banks->getSoundBank(kTokenPath("sound/fx.xsb"));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(banks->getSoundBankByName(kToken("FX")), fx);
    kWaveBank* waves = banks->getWaveBank(kTokenPath("SOUND/WAVES.XWB"));
    ASSERT_NE(waves, nullptr);
    EXPECT_EQ(banks->getWaveBankByName(kToken("WAVES")), waves);

    kSoundCue* shot = banks->getSoundCue(kToken("SHOT"));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(banks->getSoundEffect(0, kToken("FX")), fx->getSound(0));
    // FX holds a single sound, so index 1 is past its end and gives null, as does a bank name
    // nobody loaded.
    EXPECT_EQ(banks->getSoundEffect(1, kToken("FX")), nullptr);
    EXPECT_EQ(banks->getSoundEffect(0, kToken("NONE")), nullptr);
    EXPECT_EQ(banks->getSoundWave(1, kToken("WAVES")), waves->getWave(1));
    EXPECT_EQ(banks->getSoundWave(2, kToken("WAVES")), nullptr);

    // References resolve through the manager while their banks are loaded.
    kSoundEffect* sound = shot->getVariedSound();
    ASSERT_EQ(sound, fx->getSound(0));
    // The track stores a bank name and an index, here WAVES and 1, and looks the wave up when
    // asked. That is why the same track gives null below once the wave bank is unloaded, though
    // its own sound bank stays.
    EXPECT_EQ(sound->tracks[0]->getVariedWave(), waves->getWave(1));
    banks->unloadWaveBank(kTokenPath("SOUND/WAVES.XWB"));
    EXPECT_EQ(banks->getWaveBankByName(kToken("WAVES")), nullptr);
    EXPECT_EQ(sound->tracks[0]->getVariedWave(), nullptr);
    banks->unloadSoundBank(kTokenPath("SOUND/FX.XSB"));
    // The result is stored in shot as well, so that the variable no longer points at a cue of the
    // bank just unloaded.
    EXPECT_EQ(shot = banks->getSoundCue(kToken("SHOT")), nullptr);
    // Unloading a path that was never loaded must be accepted without effect.
    banks->unloadSoundBank(kTokenPath("SOUND/UNKNOWN.XSB"));
}

TEST_F(Banks, APathLoadsOnceAndAnUnloadCancelsALoadInProgress)
{
    banks->loadSoundBank(kTokenPath("SOUND/FX.XSB"));
    // The same path in another case joins the load already pending, so the count stays 1 and not
    // 2.
    banks->loadSoundBank(kTokenPath("sound/FX.xsb"));
    EXPECT_EQ(banks->getPendingCount(), 1);
    settle();
    kSoundBank* fx = banks->getSoundBank(kTokenPath("SOUND/FX.XSB"));
    banks->loadSoundBank(kTokenPath("SOUND/FX.XSB"));
    EXPECT_EQ(banks->getPendingCount(), 0) << "already loaded";
    EXPECT_EQ(banks->getSoundBank(kTokenPath("SOUND/FX.XSB")), fx);

    banks->loadWaveBank(kTokenPath("SOUND/WAVES.XWB"));
    // The unload arrives before any update, and the pending count falls at once without waiting
    // for the disc.
    banks->unloadWaveBank(kTokenPath("SOUND/WAVES.XWB"));
    EXPECT_EQ(banks->getPendingCount(), 0);
    // Twenty frames give a load that was still running time to finish, so the null below is a real
    // result and not just an early look.
    for (int i = 0; i < 20; ++i)
    {
        frame();
        banks->update();
    }
    EXPECT_EQ(banks->getWaveBank(kTokenPath("SOUND/WAVES.XWB")), nullptr) << "never becomes visible";
}

TEST_F(Banks, TheFirstBankByStoredNameAnswersForASharedCueOrName)
{
    // ZED is loaded alone and first, so an answer by order of loading would be ZED. The expected
    // cue comes from ABC, which shows that the order of the stored names decides.
    banks->loadSoundBank(kTokenPath("SOUND/ZED.XSB"));
    settle();
    banks->loadSoundBank(kTokenPath("SOUND/ABC.XSB"));
    banks->loadSoundBank(kTokenPath("SOUND/FX.XSB"));
    settle();
    EXPECT_EQ(banks->getSoundCue(kToken("SHOT")),
              banks->getSoundBankByName(kToken("ABC"))->getCue(kToken("SHOT")))
        << "ABC sorts before FX and ZED";

    // The stored name FX is already held by FX.XSB when this bank arrives, so the copy gets no
    // entry under that name.
    banks->loadSoundBank(kTokenPath("SOUND/FXCOPY.XSB"));
    settle();
    kSoundBank* copy = banks->getSoundBank(kTokenPath("SOUND/FXCOPY.XSB"));
    ASSERT_NE(copy, nullptr) << "reachable by its path";
    EXPECT_NE(banks->getSoundBankByName(kToken("FX")), copy) << "the name keeps finding the first";
    // The cue search goes through the banks that hold a name, so a cue found only in the copy
    // cannot be reached this way.
    EXPECT_EQ(banks->getSoundCue(kToken("OTHER")), nullptr);
    // Removal must check which bank owns the name. Erasing by name alone would drop FX.XSB's entry
    // here.
    banks->unloadSoundBank(kTokenPath("SOUND/FXCOPY.XSB"));
    EXPECT_NE(banks->getSoundBankByName(kToken("FX")), nullptr)
        << "unloading the copy leaves the first named";
}

TEST_F(Banks, BanksThatFailAreDroppedAndMayBeTriedAgain)
{
    // No such file is on the disc. The request is still counted as pending until an update looks
    // at it, so the caller gets no failure at once.
    banks->loadWaveBank(kTokenPath("SOUND/MISSING.XWB"));
    EXPECT_EQ(banks->getPendingCount(), 1);
    // Capturing starts before the updates that print the errors and ends before the text is
    // examined.
    testing::internal::CaptureStderr();
    banks->update();
    EXPECT_EQ(banks->getPendingCount(), 0) << "could not start: dropped at the next update";
    // A failure is not remembered against the path, so a new request counts as pending again.
    banks->loadWaveBank(kTokenPath("SOUND/MISSING.XWB"));
    EXPECT_EQ(banks->getPendingCount(), 1) << "a new attempt";
    banks->update();

    banks->loadSoundBank(kTokenPath("SOUND/BROKEN.XSB"));
    settle();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(banks->getSoundBank(kTokenPath("SOUND/BROKEN.XSB")), nullptr);
    // The message gives the path and offset 4, the byte that the fixture changed.
    EXPECT_NE(printed.find("BROKEN.XSB: offset 4: unsupported sound-bank version"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("MISSING.XWB"), std::string::npos) << printed;
}

} // namespace
