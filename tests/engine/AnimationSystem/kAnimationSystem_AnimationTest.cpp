// Clips: the rotation code, the key decoders of both file versions, the
// payload's life with the reference count, and files refused with their
// place named.
#include <cmath>
#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Animation.h"
#include "engine/AnimationSystem/kAnimationSystem_HypersphereCompression32.h"
#include "engine/AnimationSystem/kAnimationSystem_Read.h"
#include "kAnimationSystem_TestSupport.h"

namespace
{
using animtest::Bytes;
using disctest::file;

struct QuatCase
{
    std::uint32_t word;
    float x, y, z, w;
};

TEST(HypersphereCompression32, DecodesAnglesAndSigns)
{
    const float tiny = -4.371139e-08f; // cos of the single-precision half pi
    const QuatCase cases[] = {
        {0xE0000000u, 0, 0, 0, 1},
        // a = 1023: w is the tiny negative cosine, not 0; z = -sin = -1.
        {0x1FF80000u, -0.0f, -0.0f, -1, tiny},
        {0xFFFFFFFFu, 1, tiny, tiny, tiny},
        // a = 512, b = 256, c = 100, only y kept positive.
        {0x50020064u, -0.0820158565f, 0.258350775f, -0.653678849f, 0.706563683f},
    };
    for (const QuatCase& c : cases)
    {
        const kQuatF4 q = kHypersphereCompression32::decompress(c.word);
        EXPECT_NEAR(q.x, c.x, 1e-6) << std::hex << c.word;
        EXPECT_NEAR(q.y, c.y, 1e-6) << std::hex << c.word;
        EXPECT_NEAR(q.z, c.z, 1e-6) << std::hex << c.word;
        EXPECT_NEAR(q.w, c.w, 1e-6) << std::hex << c.word;
    }
    const kQuatF4 zero = kHypersphereCompression32::decompress(0);
    EXPECT_TRUE(std::signbit(zero.x) && std::signbit(zero.y) && std::signbit(zero.z))
        << "the zeros are negated";
    EXPECT_EQ(zero.w, 1.0f);
    EXPECT_LT(kHypersphereCompression32::decompress(0x1FF80000u).w, 0.0f);
}

// Three position keys per axis (an odd count), values given by the bone
// range 0..255 (1-byte axes) or 0..65535 (2-byte axes) as themselves.
animformat::Clip decodeClip(std::uint32_t version, std::array<std::uint8_t, 3> widths,
                            std::uint8_t scaleWidth)
{
    animformat::Clip c;
    c.version = version;
    c.positionWidths = widths;
    c.scaleWidth = scaleWidth;
    c.rootMin = {-1, -1, -1, 0};
    c.rootMax = {1, 1, 1, 0};
    for (int a = 0; a < 3; ++a)
        c.boneMax[a] = version == 5 && widths[a] == 2 ? 65535.0f : 255.0f;
    c.scaleMin = 0;
    c.scaleMax = version == 5 && scaleWidth == 2 ? 65535.0f : 255.0f;
    c.duration = 1.5f;
    c.boneMap = {0, 255, 1};
    animformat::BoneTrack t;
    t.positionTimes = {0, 100, 65535};
    t.positions = {{{11, 12, 13}, {21, 22, 23}, {31, 32, 33}}};
    if (widths[1] == 2)
        t.positions[1] = {0x1234, 0x2345, 0x3456};
    t.rotationTimes = {0, 65535};
    t.rotations = {0xE0000000u, 0x1FF80000u};
    t.scaleTimes = {0, 7, 9};
    t.scales = {5, 6, 200};
    animformat::BoneTrack second = t;
    second.positions = {{{41, 42, 43}, {51, 52, 53}, {61, 62, 63}}};
    c.bones = {t, second};
    c.tags = {{0, "start"}, {32768, "middle"}};
    return c;
}

struct Clips : animtest::AnimationFixture
{
};

struct DecodeCase
{
    const char* name;
    std::uint32_t version;
    std::array<std::uint8_t, 3> widths;
    std::uint8_t scaleWidth;
    // Key 2 of track 0 with the bone range: x, y, z, then scale.
    float x, y, z, scale;
};

TEST_F(Clips, KeysDecodeInBothVersions)
{
    const DecodeCase cases[] = {
        // 1-byte planes of 3 keys are padded to 4 bytes: the y plane starts
        // one byte later than width x keys.
        {"V5.TAF", 5, {1, 1, 1}, 1, 13, 23, 33, 200},
        {"V5W.TAF", 5, {1, 2, 1}, 2, 13, 0x3456, 33, 200},
        // Version 4: every width is 1 and the planes are not padded, whatever
        // bytes 104 to 107 say (the writer stores the widths asked for).
        {"V4.TAF", 4, {1, 2, 1}, 2, 13, 0x56, 33, 200},
    };
    std::vector<pakformat::File> files;
    for (const DecodeCase& c : cases)
    {
        animformat::Clip clip = decodeClip(c.version, c.widths, c.scaleWidth);
        if (c.version == 4)
            clip.bones[0].positions[1] = {0x12, 0x34, 0x56};
        files.push_back(file(c.name, animtest::clipFile(clip)));
    }
    start(files);
    for (const DecodeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        kAnimation clip{kTokenPath(c.name)};
        clip.incRefCount();
        clip.load();
        ASSERT_TRUE(poll(clip)) << clip.getLoadMessage().c_str();
        EXPECT_EQ(clip.isVersion4(), c.version == 4);
        const kVectorF3 p = clip.restorePosition(0, 2, 1);
        EXPECT_NEAR(p.x, c.x, 1e-3);
        EXPECT_NEAR(p.y, c.y, c.y > 255 ? 1e-2 : 1e-3);
        EXPECT_NEAR(p.z, c.z, 1e-3);
        EXPECT_NEAR(clip.restoreScale(0, 2), c.scale, 1e-3);
        // The other planes of the same record, and the second record.
        EXPECT_NEAR(clip.restorePosition(0, 0, 1).x, 11, 1e-3);
        EXPECT_NEAR(clip.restorePosition(1, 1, 1).z, 62, 1e-3);
        // Selector 0: the root range, min + v/255 x (max - min).
        EXPECT_NEAR(clip.restorePosition(0, 0, 0).x, -1 + 11.0 / 255 * 2, 1e-6);
        const kQuatF4 r = clip.restoreRotation(1, 1);
        EXPECT_NEAR(r.z, -1, 1e-6);
        EXPECT_NEAR(r.w, -4.371139e-08, 1e-12);
        EXPECT_NEAR(clip.getDuration(), 1.5f, 0);
        // Outside the clip: neutral values.
        EXPECT_EQ(clip.restorePosition(0, 3, 1).x, 0.0f);
        EXPECT_EQ(clip.restorePosition(2, 0, 1).x, 0.0f);
        EXPECT_EQ(clip.restoreRotation(0, 2).w, 1.0f);
        EXPECT_EQ(clip.restoreScale(0, 3), 1.0f);
        EXPECT_EQ(clip.getBoneTrack(0), 0);
        EXPECT_EQ(clip.getBoneTrack(1), kAnimation::NO_TRACK);
        EXPECT_EQ(clip.getBoneTrack(2), 1);
        clip.decRefCount();
    }
}

TEST_F(Clips, PayloadIsExpandedWhileReferencedAndTagNamesAreKept)
{
    start({file("A.TAF", animtest::clipFile(decodeClip(5, {1, 1, 1}, 1)))});
    kAnimation clip{kTokenPath("A.TAF")};
    clip.load();
    ASSERT_TRUE(poll(clip));
    EXPECT_EQ(clip.getPayload(), nullptr) << "checked at load, then freed: nobody plays it";
    ASSERT_EQ(clip.getTagNames().getCount(), 2);
    EXPECT_EQ(clip.getTagNames()[1], kToken("middle"));

    clip.incRefCount();
    ASSERT_NE(clip.getPayload(), nullptr);
    EXPECT_EQ(clip.getTrackTable(), clip.getPayload() + 112);
    clip.incRefCount();
    clip.decRefCount();
    EXPECT_NE(clip.getPayload(), nullptr) << "one reference left";
    clip.decRefCount();
    EXPECT_EQ(clip.getPayload(), nullptr);
    EXPECT_EQ(clip.getTrackTable(), nullptr);
    clip.incRefCount();
    EXPECT_NE(clip.getPayload(), nullptr) << "expanded again";
    EXPECT_EQ(clip.getTagNames().getCount(), 2) << "filled once";
    EXPECT_NEAR(clip.restorePosition(0, 1, 1).y, 22, 1e-3);

    // Unloading under a reference keeps the payload; the last release frees it.
    clip.unload();
    EXPECT_FALSE(clip.isLoaded());
    ASSERT_NE(clip.getPayload(), nullptr);
    EXPECT_NEAR(clip.restorePosition(0, 1, 1).y, 22, 1e-3);
    clip.decRefCount();
    EXPECT_EQ(clip.getPayload(), nullptr);
    clip.incRefCount();
    EXPECT_EQ(clip.getPayload(), nullptr) << "no file held: nothing to expand";
    clip.decRefCount();
    // Loaded again: a fresh check.
    clip.load();
    ASSERT_TRUE(poll(clip));
    EXPECT_EQ(clip.getPayload(), nullptr);
}

TEST_F(Clips, MapsAreCheckedAgainstTheModel)
{
    animformat::Clip c = decodeClip(5, {1, 1, 1}, 1);
    c.textureMap = {255, 2};
    c.materialMap = {3, 255};
    c.textures.push_back({{{{0}, {}, {}, {}, {}}}, {7}});
    c.materials.push_back({{{{0}, {0}, {}, {}, {}}}, {9, 1, 2, 3}});
    animformat::Clip wrongKind = c;
    wrongKind.textureMap = {255, 3}; // a material track
    start({file("M.TAF", animtest::clipFile(c)), file("W.TAF", animtest::clipFile(wrongKind))});
    kAnimation clip{kTokenPath("M.TAF")}, wrong{kTokenPath("W.TAF")};
    clip.incRefCount();
    wrong.incRefCount();
    clip.load();
    wrong.load();
    ASSERT_TRUE(poll(clip)) << clip.getLoadMessage().c_str();
    ASSERT_TRUE(poll(wrong));
    EXPECT_TRUE(clip.checkMaps(3, 2));
    EXPECT_EQ(clip.getTextureTrack(1), 2);
    EXPECT_EQ(clip.getTextureTrack(0), kAnimation::NO_TRACK);
    EXPECT_EQ(clip.getMaterialTrack(0), 3);
    // Maps at 128 (bones), 131 (textures), 133 (materials).
    EXPECT_EQ(clip.getBoneTrack(4), kAnimation::NO_TRACK) << "past the bone map: a texture track";
    // A third group reads the material map: track 3 under two kinds.
    EXPECT_FALSE(clip.checkMaps(3, 3));
    EXPECT_NE(
        std::string(clip.getLoadMessage().c_str())
            .find("M.TAF: payload offset 133: track 3 is named by the texture map and the material map"),
        std::string::npos)
        << clip.getLoadMessage().c_str();
    EXPECT_FALSE(clip.checkMaps(3, 100000));
    EXPECT_NE(
        std::string(clip.getLoadMessage().c_str()).find("M.TAF: payload offset 88: map of 100000 entries"),
        std::string::npos)
        << clip.getLoadMessage().c_str();
    EXPECT_FALSE(wrong.checkMaps(3, 2));
    EXPECT_NE(
        std::string(wrong.getLoadMessage().c_str())
            .find("W.TAF: payload offset 133: track 3 is named by the texture map and the material map"),
        std::string::npos)
        << wrong.getLoadMessage().c_str();
    clip.decRefCount();
    wrong.decRefCount();
}

void animationSet32(Bytes& b, std::size_t at, std::uint32_t v)
{
    animformat::put32(b, at, v);
}

// The track offset table may list the kinds in any order: the maps give the
// numbers. The same clip with its tracks renumbered (material track first,
// then the bones, then the texture track) reads the same keys through its
// maps; a map naming a record that is not of its kind is refused.
TEST_F(Clips, TracksAreReadByTheKindTheirMapGivesInAnyOrder)
{
    animformat::Clip c = decodeClip(5, {1, 1, 1}, 1);
    c.textureMap = {255, 2};
    c.materialMap = {3, 255};
    c.textures.push_back({{{{0}, {}, {}, {}, {}}}, {7}});
    c.materials.push_back({{{{0}, {0}, {}, {}, {}}}, {9, 1, 2, 3}});
    Bytes payload = animformat::payload(c);
    // Usual order 0, 1 bones, 2 texture, 3 material; new numbers: material
    // 0, bones 1 and 2, texture 3.
    const std::uint32_t table = kAnimation::PAYLOAD_HEADER_SIZE;
    std::uint32_t offsets[4];
    for (std::uint32_t t = 0; t < 4; ++t)
        offsets[t] = kAnimationRead::be32(payload.data() + table + 4 * t);
    const std::uint32_t renumber[4] = {1, 2, 3, 0};
    for (std::uint32_t t = 0; t < 4; ++t)
        animationSet32(payload, table + 4 * renumber[t], offsets[t]);
    for (int m = 0; m < 3; ++m)
    {
        const std::uint32_t map = kAnimationRead::be32(payload.data() + 84 + 4 * m);
        const std::uint32_t entries = m == 0 ? 3 : 2;
        for (std::uint32_t i = 0; i < entries; ++i)
            if (payload[map + i] != kAnimation::NO_TRACK)
                payload[map + i] = static_cast<std::uint8_t>(renumber[payload[map + i]]);
    }
    // The texture map naming the material record is refused by the check.
    Bytes crossed = payload;
    crossed[kAnimationRead::be32(payload.data() + 88) + 1] = 0;
    start({file("O.TAF", animtest::packedPayload(payload)), file("X.TAF", animtest::packedPayload(crossed))});
    kAnimation clip{kTokenPath("O.TAF")}, cross{kTokenPath("X.TAF")};
    clip.incRefCount();
    cross.incRefCount();
    clip.load();
    cross.load();
    ASSERT_TRUE(poll(clip)) << clip.getLoadMessage().c_str();
    ASSERT_TRUE(poll(cross)) << cross.getLoadMessage().c_str();
    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked ? "maps checked" : "maps not checked");
        if (checked)
        {
            ASSERT_TRUE(clip.checkMaps(3, 2)) << clip.getLoadMessage().c_str();
        }
        EXPECT_EQ(clip.getBoneTrack(0), 1);
        EXPECT_EQ(clip.getBoneTrack(1), kAnimation::NO_TRACK);
        EXPECT_EQ(clip.getBoneTrack(2), 2);
        EXPECT_EQ(clip.getTextureTrack(1), 3);
        EXPECT_EQ(clip.getMaterialTrack(0), 0);
        // The keys of the first bone's record, now track 1, and the second's.
        EXPECT_NEAR(clip.restorePosition(1, 0, 1).x, 11, 1e-3);
        EXPECT_NEAR(clip.restorePosition(2, 1, 1).z, 62, 1e-3);
        EXPECT_NEAR(clip.restoreScale(1, 2), 200, 1e-3);
    }
    // Checked, the material track is no bone track.
    EXPECT_EQ(clip.restorePosition(0, 0, 1).x, 0.0f);
    EXPECT_FALSE(cross.checkMaps(3, 2));
    EXPECT_NE(
        std::string(cross.getLoadMessage().c_str())
            .find("X.TAF: payload offset 133: track 0 is named by the texture map and the material map"),
        std::string::npos)
        << cross.getLoadMessage().c_str();
    clip.decRefCount();
    cross.decRefCount();
}

struct BadClip
{
    const char* name;
    Bytes bytes;
    const char* message;
};

TEST_F(Clips, DamagedFilesFailWithTheirPlace)
{
    const Bytes good = animtest::clipFile(decodeClip(5, {1, 1, 1}, 1));
    const Bytes payload = animformat::payload(decodeClip(5, {1, 1, 1}, 1));
    // The payload's layout: table at 112 (2 tracks), bone map at 120 (3),
    // tag table at 123 (2 x 6), names at 135 and 141, records from 148.
    auto withFile = [&](auto damage)
    {
        Bytes b = good;
        damage(b);
        return b;
    };
    auto withPayload = [&](auto damage)
    {
        Bytes p = payload;
        damage(p);
        return animtest::packedPayload(p);
    };
    const std::vector<BadClip> cases = {
        {"SHORT.TAF", Bytes(good.begin(), good.begin() + 11), "SHORT.TAF: offset 0: 11 bytes"},
        {"MAGIC.TAF", withFile([](Bytes& b) { b[3] = 'X'; }), "MAGIC.TAF: offset 0: not a clip file"},
        {"V3.TAF", withFile([](Bytes& b) { animationSet32(b, 4, 3); }), "V3.TAF: offset 4: version 3"},
        {"V6.TAF", withFile([](Bytes& b) { animationSet32(b, 4, 6); }), "V6.TAF: offset 4: version 6"},
        {"HUGE.TAF", withFile([](Bytes& b) { animationSet32(b, 8, 0x7FFFFFFF); }),
         "HUGE.TAF: offset 8: expanded size"},
        {"TINY.TAF", withFile([](Bytes& b) { animationSet32(b, 8, 111); }),
         "TINY.TAF: offset 8: expanded size 111"},
        {"LONG.TAF", withFile([&](Bytes& b) { animationSet32(b, 8, payload.size() + 1); }),
         "LONG.TAF: offset 12: the packed payload does not expand"},
        {"SHORTER.TAF", withFile([&](Bytes& b) { animationSet32(b, 8, payload.size() - 1); }),
         "SHORTER.TAF: offset 12: "},
        {"CUT.TAF", withFile([](Bytes& b) { b.resize(b.size() - 3); }), "CUT.TAF: offset 12: "},
        {"ZERO.TAF", withPayload([](Bytes& p) { animformat::putF(p, 80, 0.0f); }),
         "ZERO.TAF: payload offset 80: duration"},
        {"NAN.TAF", withPayload([](Bytes& p) { animformat::putF(p, 80, std::nanf("")); }),
         "NAN.TAF: payload offset 80: duration"},
        {"INF.TAF", withPayload([](Bytes& p) { animformat::putF(p, 80, INFINITY); }),
         "INF.TAF: payload offset 80: duration"},
        {"WIDTH.TAF", withPayload([](Bytes& p) { p[105] = 3; }), "WIDTH.TAF: payload offset 105: key width"},
        {"TRACKS.TAF", withPayload([](Bytes& p) { p[100] = 250; }),
         "TRACKS.TAF: payload offset 112: track offset table"},
        {"MAP.TAF", withPayload([&](Bytes& p) { animationSet32(p, 88, payload.size() + 1); }),
         "MAP.TAF: payload offset 88: map offset"},
        {"TAGS.TAF", withPayload([](Bytes& p) { p[103] = 200; }), "TAGS.TAF: payload offset 96: tag table"},
        {"NAME.TAF", withPayload([&](Bytes& p) { animationSet32(p, 129 + 2, payload.size()); }),
         "NAME.TAF: payload offset 131: tag name"},
        {"NUL.TAF", withPayload([&](Bytes& p) { animationSet32(p, 129 + 2, payload.size() - 1); }),
         "NUL.TAF: payload offset 131: tag name"},
        {"RECORD.TAF", withPayload([&](Bytes& p) { animationSet32(p, 116, payload.size() - 4); }),
         "bone track record past the end (track 1, offset entry at payload offset 116)"},
        {"KEYS.TAF", withPayload([&](Bytes& p) { animformat::put16(p, 148, 0xFFFF); }),
         "KEYS.TAF: payload offset 148: bone track key times past the end (track 0"},
        {"ROT.TAF", withPayload([&](Bytes& p) { animformat::put16(p, 148 + 8, 0xFFF0); }),
         "ROT.TAF: payload offset 156: rotation values"},
    };
    std::vector<pakformat::File> files;
    for (const BadClip& c : cases)
        files.push_back(file(c.name, c.bytes));
    start(files);
    for (const BadClip& c : cases)
    {
        kAnimation clip{kTokenPath(c.name)};
        clip.incRefCount();
        clip.load();
        EXPECT_FALSE(poll(clip)) << c.name;
        EXPECT_TRUE(clip.isFailed()) << c.name;
        EXPECT_FALSE(clip.isLoaded()) << c.name;
        EXPECT_EQ(clip.getPayload(), nullptr) << c.name;
        EXPECT_NE(std::string(clip.getLoadMessage().c_str()).find(c.message), std::string::npos)
            << c.name << ": " << clip.getLoadMessage().c_str();
        clip.decRefCount();
    }
    // A file the asset system cannot find fails too, with its name.
    kAnimation missing{kTokenPath("NONE.TAF")};
    missing.load();
    EXPECT_FALSE(poll(missing));
    EXPECT_TRUE(missing.isFailed());
    EXPECT_NE(std::string(missing.getLoadMessage().c_str()).find("NONE.TAF"), std::string::npos)
        << missing.getLoadMessage().c_str();
}
} // namespace
