#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/Audio/plAudio_Device.h"
#include "platform/Audio/plAudio_Sim.h"
#include "platform/Host/plHost_Options.h"
#include "platform/Memory/plMemory_Address.h"

namespace
{

// The host backend opens a real SDL2 device (the dummy driver here, which
// consumes the queue on SDL's thread as a sound card would), queues what the
// mixer makes on this thread, and closes it again.
TEST(HostAudio, DummyDeviceOpensTakesTheMixAndCloses)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    pl::HostOptions options;
    pl::hostSetOptions(options);

    ASSERT_TRUE(pl::audioInitialise());
    EXPECT_TRUE(pl::audioIsRunning());
    ASSERT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    ASSERT_NE(SDL_GetCurrentAudioDriver(), nullptr);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");

    pl::axInit();
    pl::audioCaptureEnable(true);
    std::vector<unsigned char> tone;
    for (int i = 0; i < 64; ++i)
    {
        const auto s = static_cast<std::uint16_t>(i < 32 ? 8000 : -8000);
        tone.push_back(static_cast<unsigned char>(s >> 8));
        tone.push_back(static_cast<unsigned char>(s));
    }
    pl::AxVoice* v = pl::axAcquireVoice(31, nullptr, 0);
    ASSERT_NE(v, nullptr);
    const std::uint32_t base = pl::cachedToPhysical(tone.data()) / 2;
    pl::AxAddr addr;
    addr.loopFlag = 1;
    addr.format = pl::AX_FORMAT_PCM16;
    addr.loopAddressHi = addr.currentAddressHi = static_cast<std::uint16_t>(base >> 16);
    addr.loopAddressLo = addr.currentAddressLo = static_cast<std::uint16_t>(base);
    addr.endAddressHi = static_cast<std::uint16_t>((base + 63) >> 16);
    addr.endAddressLo = static_cast<std::uint16_t>(base + 63);
    pl::axSetVoiceAddr(v, addr);
    pl::AxMix mix;
    mix.left = mix.right = pl::AX_UNITY;
    pl::axSetVoiceMix(v, mix);
    pl::axSetVoiceState(v, pl::AX_VOICE_RUN);

    pl::audioRunFrames(200); // 0.6 s, more than the queue keeps
    ASSERT_EQ(pl::audioCapture().size(), 200u * 96u * 2u);
    EXPECT_EQ(pl::audioCapture()[0], 8000);

    pl::audioReset(); // stops the output too
    EXPECT_FALSE(pl::audioIsRunning());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// A device that cannot open leaves the game silent, not stopped.
TEST(HostAudio, MissingDriverGivesSilenceNotFailure)
{
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    pl::hostSetOptions(pl::HostOptions());
    EXPECT_TRUE(pl::audioInitialise());
    EXPECT_TRUE(pl::audioIsRunning());
    pl::axInit();
    pl::audioCaptureEnable(true);
    pl::audioRunFrames(3);
    EXPECT_EQ(pl::audioCapture().size(), 3u * 96u * 2u);
    pl::audioReset();
    EXPECT_FALSE(pl::audioIsRunning());
}

} // namespace
