// The clip and model writers lay their files out byte for byte as the
// engine reads them: a small clip payload and a small model, worked out by
// hand, and a clip file whose packed stream expands back to its payload.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <ucl/ucl.h>

#include "tools/anim/animformat.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// One bone track (x 1 byte, y 2 bytes, z 1 byte, scale 2 bytes), one tag.
animformat::Clip smallClip()
{
    animformat::Clip c;
    c.rootMin = {-1, -1, -1, 0};
    c.rootMax = {1, 1, 1, 0};
    c.boneMax = {2, 2, 2, 0};
    c.duration = 2.0f;
    c.positionWidths = {1, 2, 1};
    c.scaleWidth = 2;
    c.boneMap = {0};
    animformat::BoneTrack t;
    t.positionTimes = {0};
    t.positions = {{{0x7F}, {0x1234}, {0x05}}};
    t.rotationTimes = {0};
    t.rotations = {0xE0000000u};
    t.scaleTimes = {0};
    t.scales = {0xFFFF};
    c.bones = {t};
    c.tags = {{0x8000, "hit"}};
    return c;
}

// The payload above, worked out by hand.
const Bytes kSmallPayload = {
    // 0: root minimum -1, -1, -1, 0; 16: root maximum 1, 1, 1, 0
    0xBF, 0x80, 0, 0, 0xBF, 0x80, 0, 0, 0xBF, 0x80, 0, 0, 0, 0, 0, 0, //
    0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0, //
    // 32: bone minimum 0; 48: bone maximum 2, 2, 2, 0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,          //
    0x40, 0, 0, 0, 0x40, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, //
    // 64: scale 0..1, texture 0..1; 80: duration 2; 84: bone map at 116,
    // texture and material maps and tag table at 117
    0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0, //
    0x40, 0, 0, 0, 0, 0, 0, 116, 0, 0, 0, 117, 0, 0, 0, 117,    //
    // 96: tag table; 100: 1 bone track, 0, 0, 1 tag; 104: widths 1 2 1, 2
    0, 0, 0, 117, 1, 0, 0, 1, 1, 2, 1, 2, 0, 0, 0, 0, //
    // 112: track 0 at 128; 116: bone map; 117: tag at 0x8000 named at 123
    0, 0, 0, 128, 0, 0x80, 0, 0, 0, 0, 123, 'h', 'i', 't', 0, 0, //
    // 128: 1, 1, 1 keys; values at +18, +24, +28; times 0, 0, 0
    0, 1, 0, 1, 0, 1, 0, 18, 0, 24, 0, 28, 0, 0, 0, 0, //
    // 144: last time; 146: x plane (padded); 148: y plane; 150: z (padded);
    // 152: rotation; 156: scale
    0, 0, 0x7F, 0, 0x12, 0x34, 0x05, 0, 0xE0, 0, 0, 0, 0xFF, 0xFF, //
};

TEST(Animformat, ClipPayloadIsLaidOutAsWorkedOutByHand)
{
    EXPECT_EQ(animformat::payload(smallClip()), kSmallPayload);
}

TEST(Animformat, OlderClipsUseOneByteKeysWithoutPadding)
{
    animformat::Clip c = smallClip();
    c.version = 4;
    c.bones[0].positions = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    c.bones[0].positionTimes = {0, 1, 2};
    const Bytes p = animformat::payload(c);
    // The record at 128 holds 5 key times (10 bytes) after its 12-byte head.
    ASSERT_EQ(p[135], 22);
    EXPECT_EQ(Bytes(p.begin() + 150, p.begin() + 159), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(p[137], 22 + 9) << "the rotations straight after the planes";
    EXPECT_EQ(p[139], 22 + 9 + 4) << "scale after the rotation, one byte per key";
    EXPECT_EQ(p.size(), 128u + 35 + 1);
}

TEST(Animformat, ClipFileHeaderAndStreamExpandToThePayload)
{
    Bytes file;
    std::string error;
    ASSERT_TRUE(animformat::file(smallClip(), file, error)) << error;
    ASSERT_GT(file.size(), 12u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 12), (Bytes{'T', 'A', 'F', 'Y', 0, 0, 0, 5, 0, 0, 0, 158}));
    Bytes out(kSmallPayload.size());
    ucl_uint length = static_cast<ucl_uint>(out.size());
    ASSERT_EQ(ucl_nrv2b_decompress_safe_8(file.data() + 12, static_cast<ucl_uint>(file.size() - 12),
                                          out.data(), &length, nullptr),
              UCL_E_OK);
    EXPECT_EQ(length, kSmallPayload.size());
    EXPECT_EQ(out, kSmallPayload);
}

TEST(Animformat, ModelIsLaidOutAsWorkedOutByHand)
{
    animformat::Model m;
    m.bones = {{"root", animformat::IDENTITY, 255, 0}, {"head", {1, 2, 3, 1, 0, 0, 0, 1}, 0, 2}};
    m.skinned = {{animformat::IDENTITY, {1, 0}}};
    m.rigid = {{animformat::IDENTITY, 1}};
    const Bytes f = animformat::model(m);
    // 32 + 2 x 80 + 48 + 48 bytes of records, then the 2-byte skin block.
    ASSERT_EQ(f.size(), 290u);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 32),
              (Bytes{'T', 'M', 'F', 'Y', 0, 0, 0, 5,  0, 0, 0, 2,   0, 0, 0, 1,
                     0,   0,   0,   1,   0, 0, 0, 32, 0, 0, 0, 192, 0, 0, 0, 240}));
    const std::size_t head = 112;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[head])), "head");
    EXPECT_EQ(Bytes(f.begin() + head + 32, f.begin() + head + 48),
              (Bytes{0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0, 0x3F, 0x80, 0, 0}));
    EXPECT_EQ(Bytes(f.begin() + head + 60, f.begin() + head + 72),
              (Bytes{0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(Bytes(f.begin() + 32 + 64, f.begin() + 32 + 68), (Bytes{0, 0, 0, 255})) << "root's parent";
    // Skinned group: block of 2 at 288; rigid group follows bone 1.
    EXPECT_EQ(Bytes(f.begin() + 192 + 32, f.begin() + 192 + 40), (Bytes{0, 0, 0, 2, 0, 0, 1, 32}));
    EXPECT_EQ(Bytes(f.begin() + 240 + 32, f.begin() + 240 + 36), (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(Bytes(f.begin() + 288, f.end()), (Bytes{1, 0}));
}

} // namespace
