// The demo disc's sound banks, built from their descriptions in data/audio
// as the data build builds them: loaded through the sound system, every cue
// the menus and the level play is known and is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_BankManager.h"
#include "platform/Audio/plAudio_Sim.h"
#include "tools/bank/bankbuild.h"

namespace
{
// The menu screens' cue names, the hero's and the level's.
struct tBankCues
{
    const char* bank;
    std::vector<const char*> cues;
};
const tBankCues BANKS[] = {
    {"MENU", {"FOCUS", "SELECT", "BACK", "TOGGLE", "OPTION"}},
    {"BOLT", {"JUMP", "ATTACK", "HURT"}},
    {"LEVEL", {"HIT", "PICKUP", "ENEMY_DEATH", "GENERATOR"}},
};

std::vector<std::uint8_t> built(const std::string& description)
{
    const char* data = std::getenv("QUORVEL_DATA");
    EXPECT_NE(data, nullptr);
    std::ifstream in(std::string(data ? data : ".") + "/audio/" + description, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(bankbuild::buildFromText(text.str(), bytes, error)) << description << ": " << error;
    return bytes;
}

struct DemoBanks : assettest::AssetFixture
{
    kSoundSystem* sound = nullptr;

    void SetUp() override
    {
        AssetFixture::SetUp();
        pl::audioReset();
        std::vector<pakformat::File> files;
        for (const tBankCues& b : BANKS)
        {
            const std::string name(b.bank);
            files.push_back(disctest::file(("SOUNDS/" + name + ".XWB").c_str(), built(name + "-waves.txt")));
            files.push_back(disctest::file(("SOUNDS/" + name + ".XSB").c_str(), built(name + "-sounds.txt")));
        }
        start(files);
        ASSERT_TRUE(kSoundSystem::create(kString("kSoundSystem"), *kMemorySystem::get().getDefaultHeap()));
        sound = kSoundSystem::get();
        ASSERT_TRUE(sound->initialise());
    }
    void TearDown() override
    {
        kSoundSystem::destroy();
        pl::audioReset();
        AssetFixture::TearDown();
    }
};

TEST_F(DemoBanks, EveryCueIsKnownAndHeard)
{
    for (const tBankCues& b : BANKS)
    {
        const std::string name = std::string("SOUNDS/") + b.bank;
        sound->loadWaveBank(kTokenPath((name + ".XWB").c_str()));
        sound->loadSoundBank(kTokenPath((name + ".XSB").c_str()));
    }
    // Every cue known and every wave bank arrived (a sound bank may arrive
    // first: its cues are then known but silent).
    auto allKnown = [&]
    {
        for (const tBankCues& b : BANKS)
            for (const char* cue : b.cues)
                if (!sound->cueExists(kToken(cue)))
                    return false;
        for (const tBankCues& b : BANKS)
            if (!kBankManager::get()->getWaveBank(
                    kTokenPath((std::string("SOUNDS/") + b.bank + ".XWB").c_str())))
                return false;
        return true;
    };
    for (int i = 0; i < 100 && !allKnown(); ++i)
    {
        frame();
        sound->tick(0.1f);
    }
    ASSERT_TRUE(allKnown());
    for (const tBankCues& b : BANKS)
        for (const char* cue : b.cues)
        {
            SCOPED_TRACE(cue);
            ASSERT_TRUE(sound->cueExists(kToken(cue)));
            pl::audioCaptureEnable(true);
            const kSoundHandle handle = sound->playSound(kToken(cue));
            EXPECT_NE(handle, -1);
            // A few ticks of a 60th of a second, each with its audio frames.
            for (int i = 0; i < 6; ++i)
            {
                sound->tick(1.0f / 60);
                pl::audioRunFrames(6);
            }
            int peak = 0;
            for (std::int16_t s : pl::audioCapture())
                peak = std::max(peak, std::abs(static_cast<int>(s)));
            // The quietest wave is a tone of amplitude 4,000 of 32,767; a
            // cue played with no owner is not placed in the world, so it is
            // heard well above rounding noise.
            EXPECT_GT(peak, 500);
            pl::audioCaptureEnable(false);
            sound->stopSound(handle);
            sound->tick(1.0f / 60);
        }
}

} // namespace
