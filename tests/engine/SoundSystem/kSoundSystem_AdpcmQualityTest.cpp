// The bank tool's DSP-ADPCM encoder on real sound: every Ogg file of the
// sound-theme-freedesktop package (which install-deps adds), decoded, its
// first channel encoded and decoded again the way the voices decode.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/bank/bankbuild.h"

namespace
{

const char* const kThemeFolder = "/usr/share/sounds/freedesktop/stereo";

// The first channel of an Ogg Vorbis file as 16-bit samples, and its rate.
std::vector<std::int16_t> firstChannel(const std::string& path, long& rate)
{
    std::vector<std::int16_t> out;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return out;
    const vorbis_info* info = ov_info(&file, -1);
    rate = info->rate;
    const int channels = info->channels;
    std::vector<std::int16_t> interleaved;
    char buffer[8192];
    int section = 0;
    for (;;)
    {
        const long n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n <= 0)
            break;
        const auto* s = reinterpret_cast<const std::int16_t*>(buffer);
        interleaved.insert(interleaved.end(), s, s + n / 2);
    }
    ov_clear(&file);
    for (std::size_t i = 0; i + static_cast<std::size_t>(channels) <= interleaved.size(); i += channels)
        out.push_back(interleaved[i]);
    return out;
}

int be16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::int16_t>(b[at] << 8 | b[at + 1]);
}

// The DSP-ADPCM block decoded: the eight coefficient pairs at 28, then
// frames of 8 bytes (predictor and scale, fourteen 4-bit codes).
std::vector<std::int16_t> decodeBlock(const std::vector<std::uint8_t>& block, std::size_t count)
{
    int coefficients[8][2];
    for (int i = 0; i < 8; ++i)
        coefficients[i][0] = be16(block, 28 + 4 * i), coefficients[i][1] = be16(block, 30 + 4 * i);
    std::vector<std::int16_t> out;
    std::int64_t h1 = 0, h2 = 0;
    for (std::size_t frame = 0; out.size() < count; ++frame)
    {
        const std::size_t at = 96 + frame * 8;
        const int pair = block[at] >> 4, scale = block[at] & 15;
        for (int k = 0; k < 14 && out.size() < count; ++k)
        {
            int code = block[at + 1 + k / 2] >> (k % 2 == 0 ? 4 : 0) & 15;
            code = code >= 8 ? code - 16 : code;
            std::int64_t v = (static_cast<std::int64_t>(code) * (1 << scale) * 2048 + 1024 +
                              coefficients[pair][0] * h1 + coefficients[pair][1] * h2) >>
                             11;
            v = std::clamp<std::int64_t>(v, -32768, 32767);
            out.push_back(static_cast<std::int16_t>(v));
            h2 = h1;
            h1 = v;
        }
    }
    return out;
}

// The signal-to-noise ratio over the whole package (the energy of every
// file's samples over the energy of every file's coding error) is at least
// 35 dB, and no file's own falls below 25 dB.
TEST(AdpcmQuality, RealSoundsKeepTheirDetail)
{
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kThemeFolder, error))
        if (entry.path().extension() == ".oga")
            paths.push_back(entry.path().string());
    if (paths.empty())
        GTEST_SKIP() << kThemeFolder << " is missing: install sound-theme-freedesktop (tools/scripts/install-deps)";
    std::sort(paths.begin(), paths.end());
    double signal = 0, noise = 0;
    for (const std::string& path : paths)
    {
        long rate = 0;
        const std::vector<std::int16_t> samples = firstChannel(path, rate);
        ASSERT_FALSE(samples.empty()) << path;
        const std::vector<std::uint8_t> block =
            bankbuild::encodeAdpcm(samples, static_cast<std::uint32_t>(rate), false, 0);
        const std::vector<std::int16_t> decoded = decodeBlock(block, samples.size());
        double fileSignal = 0, fileNoise = 0;
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            const double d = static_cast<double>(samples[i]) - decoded[i];
            fileSignal += static_cast<double>(samples[i]) * samples[i];
            fileNoise += d * d;
        }
        EXPECT_GE(10 * std::log10(fileSignal / std::max(fileNoise, 1.0)), 25.0) << path;
        signal += fileSignal;
        noise += fileNoise;
    }
    EXPECT_GE(10 * std::log10(signal / std::max(noise, 1.0)), 35.0);
}

} // namespace
