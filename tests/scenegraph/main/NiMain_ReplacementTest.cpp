// The images that stand in for textures the renderer cannot make.
#include <gtest/gtest.h>

#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_Texture.h"

namespace
{

using RD = NiTexture::RendererData;
using NiReplacement = NiStartup;

TEST_F(NiReplacement, EveryFailureGetsTheOneMagentaImage)
{
    EXPECT_EQ(RD::ms_kReplacementFormat, NiPixelFormat::RGBA32);
    // A value that is not one of the listed failures gets null instead of the image.
    EXPECT_EQ(RD::GetReplacementData(nullptr, static_cast<RD::CreationFailure>(0x00000005u)), nullptr);
    NiPixelData* image = RD::GetReplacementData(nullptr, RD::NO_MATCHING_FORMAT);
    ASSERT_TRUE(image);
    // Comparing pointers shows that the failures share one image object and not equal copies.
    for (RD::CreationFailure f :
         {RD::CANNOT_CONVERT, RD::CONVERSION_FAILED, RD::NO_PIXELS_OR_BAD_SIZE, RD::STARTUP})
        EXPECT_EQ(RD::GetReplacementData(nullptr, f), image);
    EXPECT_EQ(image->GetPixelFormat(), NiPixelFormat::RGBA32);
    EXPECT_EQ(image->GetWidth(), 32u);
    EXPECT_EQ(image->GetHeight(), 32u);
    // Pixels are 4 bytes each with no gap between rows, so pixel 33, the second of row 1, starts
    // at byte 132.
    for (std::uint32_t i = 0; i < 32 * 32; ++i)
    {
        const std::uint8_t* p = image->GetPixels() + 4 * i;
        ASSERT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 255 && p[3] == 255) << i;
    }
}

// Each quarter is 16 x 16. The first colour fills the top left and bottom right, the second the
// other two, so (3, 15) is still the first colour and (16, 0) already the second.
TEST_F(NiReplacement, TwoColoursMakeQuarters)
{
    const NiColorA a(1.0f, 0.5f, 0.0f, 1.0f), b(0.0f, 0.0f, 1.0f, 0.25f);
    NiPixelDataPtr rgba = RD::MakeDataFromColors(nullptr, a, b, NiPixelFormat::RGBA32, 2);
    ASSERT_TRUE(rgba);
    const std::uint8_t* topLeft = (*rgba)(3, 15, 0, 1);
    const std::uint8_t* topRight = (*rgba)(16, 0, 0, 1);
    const std::uint8_t* bottomRight = (*rgba)(31, 31, 0, 0);
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127, and 0.25 gives
    // 63.75 and so 63.
    EXPECT_EQ((std::vector<int>{topLeft[0], topLeft[1], topLeft[2], topLeft[3]}),
              (std::vector<int>{255, 127, 0, 255}));
    EXPECT_EQ((std::vector<int>{topRight[0], topRight[1], topRight[2], topRight[3]}),
              (std::vector<int>{0, 0, 255, 63}));
    EXPECT_EQ(bottomRight[1], 127);
    // Blue first in BGR565: 255 cut to 5 bits, the red 255 to 5 bits at 11.
    NiPixelDataPtr packed = RD::MakeDataFromColors(nullptr, a, b, NiPixelFormat::BGR565, 1);
    const std::uint8_t* p = (*packed)(0, 0);
    EXPECT_EQ(p[0] | (p[1] << 8), (31 << 11) | (127 & 63) << 5);
}

} // namespace
