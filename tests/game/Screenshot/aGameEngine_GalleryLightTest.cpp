// The light gallery (the act "G2LIGHT", tools/level/gallery_light.h) in its
// recorded session, data/replays/gallery-light.qvil, made by `demoplan
// gallery OUT --act=G2LIGHT` (tools/demoplan/galleryroute.h): a new
// campaign goes through the story's menus to the level select, where the
// gallery, an extras act that waits for no act, is open, and plays it;
// then Bolt walks west past a tracked light, to the totem in its ring of
// six point lights (more than one instance may take), east towards the
// obelisk under its two spot lights, and south towards the sun, where the
// gnomon throws its projected shadow; while Bolt stands at the start the
// lantern's green light goes a quarter of the way round its circle. The
// projector's plate, west of the check pad, shows the four quarters its
// projected light lays on it, north of the pad the banner, facing
// north, shows its back, and east of the start the four swatches show
// their textures, each of which reached the console in a form of its own. The pictures at the stops were
// looked at before their hashes were stored; the check pad's lit colour, the sunlit floor and the shadow
// round the gnomon, the projector's quarters and the banner's back, and the swatches' decoded texels, are
// worked out by hand from the gallery's design, apart from the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/level/gallery_light.h"

// A namespace of its own: the program is built as one unity source.
namespace gallerylighttest
{

const char* const LOG = "gallery-light.qvil";

// The frame the gallery's play state first showed Bolt, when the log was made.
constexpr int LEVEL_FRAME = 978;

struct Picture
{
    int frame;
    std::uint64_t hash; // FNV-1a of the RGB rows
    const char* shows;
};

const Picture PICTURES[] = {
    {974, 0xde2387719039a35eull,
     "the gallery from the start: Bolt in front of the check pad, lit in one flat orange by its lamp; at "
     "the left the totem, its visible faces magenta, over a ring of coloured pools on the dark floor; at "
     "the right the white plinth, the obelisk with the spots' white pools at its foot, a pink pool of the "
     "tracked light beside Bolt; the lantern's small bright yellow star at the left over the two west tiles, "
     "which its light tints green, brightest below and right of it, with the blue of the tracked light; "
     "the west wall's end green at the left edge; the sun's two tiles bright at the lower right, the tip "
     "of the gnomon's black shadow reaching onto them from the right edge; the north wall tinted pink; "
     "left of the pad and nearer, the projector's small plate in four flat quarters, red at its lower "
     "left, green lower right, blue upper left, yellow upper right; beyond the pad's right half the "
     "banner's back, a flat grey quad against the dark floor; right of Bolt, nearer than the pad, the "
     "four swatches in two rows of two, each in four flat quarters: near left red and blue below, "
     "crimson and violet above; near right green and yellow below, lime and yellow-green above; far "
     "left red and green below, blue and white above; far right orange and sky blue below, violet and "
     "mint above"},
    {1034, 0x07301374955ec216ull,
     "as at 974, Bolt and the camera still, but the lantern's yellow star a quarter turn on, further left "
     "and "
     "lower, the green on the west tiles now brightest round and below it and gone from the floor right "
     "of it; the rest of the picture as before, the four swatches right of Bolt among it"},
    {1414, 0xa453c0804322e6e2ull,
     "Bolt at the totem: its south face magenta, its east face pale grey, the floor round it in green, "
     "red, blue and magenta pools where the ring's lights reach it; the west wall lit pale green by the "
     "lantern, the north wall pink, the check pad's corner at the lower right; at the bottom edge the "
     "projector's plate, its blue quarter above its red and yellow ones"},
    {1564, 0xa12313980b8982d4ull,
     "Bolt at the north wall, east of the totem: the spots' cool white pool spreading over the floor at "
     "the right, the rest of the floor dark grey, the wall pink; in the lower right the "
     "banner's grey back"},
    {1814, 0x0a308264c6706d12ull,
     "Bolt back near the start, seen from the south-west: the check pad in orange at the left, the white "
     "plinth, the obelisk behind it in the spots' white pool against the east wall's bluish corner, the "
     "pink tracked light's pool under Bolt, and the sun's tiles bright in the foreground with the tip of "
     "the gnomon's shadow in the lower right corner, the lantern's green on the west tile at the lower "
     "left; at the left edge the projector's plate, blue and yellow above red and green; beyond the pad "
     "the banner's grey back; in the middle, before Bolt and round his feet, the four swatches large in "
     "their coloured quarters"},
    {1880, 0x655525c4fd3dbf76ull,
     "Bolt walking south onto the sun's tiles, seen from behind: at the right the gnomon, its sunlit "
     "south face pale above and black below, its west face dark, and its black shadow running from its "
     "foot up to the left over the bright tiles and their grid to a narrow tip; the check pad, the "
     "plinth and the obelisk behind; at the left the lantern's bright yellow star over its green-lit west "
     "tiles, and "
     "beyond it the projector's four-coloured plate; beyond the pad the banner's grey back; beyond "
     "Bolt the four swatches in their coloured quarters"},
};
// Two pictures of the start a quarter of the lantern's round apart, and
// the picture of the gnomon's shadow.
constexpr int LANTERN_BEFORE = 0, LANTERN_AFTER = 1, SHADOW_PICTURE = 5;
// The state hash at exit, Bolt still in the sun's corner (the level's
// objects, the cloth among them, enter it).
constexpr std::uint64_t STATE_AT_EXIT = 0x1164c7f1c441bd7bull;

// Where the check pad's top is seen in the start's picture, clear of Bolt.
struct Spot
{
    unsigned x, y;
};
const Spot PAD_SPOTS[] = {{300, 172}, {345, 180}, {285, 188}};

// Every channel of the 5 x 5 pixels round the spot within 1.5 of its
// expected value: the colours reach the hardware as bytes, through a
// product or two.
void expectAround(const std::vector<std::uint8_t>& rgb, const Spot& at, const float (&expected)[3],
                  const char* what)
{
    for (unsigned y = at.y - 2; y <= at.y + 2; ++y)
        for (unsigned x = at.x - 2; x <= at.x + 2; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(rgb[(y * 640 + x) * 3 + k], expected[k], 1.5f)
                    << what << ": pixel (" << x << ", " << y << ") channel " << k;
}

// One traced run with a picture at each stop, for all the cases.
struct Session
{
    kTestTempFolder folder{"quorvel_gallery_light"};
    Trace trace;
    std::vector<std::vector<std::uint8_t>> pictures;
};

const Session& session()
{
    static Session s;
    static const bool ran = [](Session& made)
    {
        std::vector<std::uint64_t> frames;
        for (const Picture& p : PICTURES)
            frames.push_back(p.frame);
        made.trace = trace(LOG, made.folder, "light", shotArgs(frames, made.folder.path(), ""));
        for (const Picture& p : PICTURES)
        {
            unsigned width = 0, height = 0;
            std::vector<std::uint8_t> rgb = readRgb(shotPath(made.folder.path(), "", p.frame), width, height);
            if (width != 640 || height != 480)
                rgb.clear();
            made.pictures.push_back(rgb);
        }
        return true;
    }(s);
    (void)ran;
    return s;
}

TEST(GalleryLightSession, ReplaysToItsEnd)
{
    const Session& s = session();
    EXPECT_EQ(s.trace.status, 0) << s.trace.errors;
    EXPECT_EQ(hashText(s.trace.state), hashText(STATE_AT_EXIT)) << "the state at exit, in the gallery";
}

// The story's menus and the level select lead into the gallery, two Ups
// from the proposed training act, round past the animation gallery; Bolt
// appears at its hero start, at his hover height half a unit above the
// floor's top, with his health whole (100 x 0.5 on easy).
TEST(GalleryLightSession, TheMenusLeadIntoTheGallery)
{
    const Trace& t = session().trace;
    const std::vector<std::string> expected = {"aTitleState",       "aMainMenuState",  "aDifficultyState",
                                               "aLevelSelectState", "aLevelLoadState", "aStoryPlayState"};
    const std::vector<std::string> tops = t.tops();
    std::size_t next = 0;
    for (const std::string& top : tops)
        if (next < expected.size() && top == expected[next])
            ++next;
    EXPECT_EQ(next, expected.size()) << "the states on top: " << ::testing::PrintToString(tops);
    ASSERT_FALSE(tops.empty());
    EXPECT_EQ(tops.back(), "aStoryPlayState") << "the session ends in the gallery";
    std::vector<std::string> focus;
    for (const Event& e : t.all("focus"))
        focus.push_back(e.values.at(0));
    EXPECT_EQ(focus, (std::vector<std::string>{"TRAINING", "G3ANIM", "G2LIGHT"}));
    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G2LIGHT");
    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level[0].frame, LEVEL_FRAME);
    ASSERT_GE(level[0].values.size(), 6u);
    EXPECT_NEAR(level[0].number(0), 0.0f, 1e-3f);
    EXPECT_NEAR(level[0].number(1), 0.0f, 1e-3f);
    EXPECT_NEAR(level[0].number(2), 0.5f, 1e-3f);
    EXPECT_EQ(level[0].values[4], "50");
    EXPECT_EQ(level[0].values[5], "50");
    EXPECT_TRUE(t.all("bolt-dead").empty());
}

TEST(GalleryLightSession, GoldenPictures)
{
    const Session& s = session();
    for (std::size_t i = 0; i < std::size(PICTURES); ++i)
    {
        const Picture& p = PICTURES[i];
        ASSERT_FALSE(s.pictures[i].empty()) << "no picture at frame " << p.frame;
        EXPECT_EQ(hashText(fnv1a(s.pictures[i])), hashText(p.hash))
            << "frame " << p.frame << ", seen to show " << p.shows
            << ": look at the picture (demoplan trace data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    }
}

// The check pad's top is lit by the fill and its lamp alone, and only at
// its four corners (one quad): the lamp stands PAD_LAMP_HEIGHT straight
// above the pad's centre, so every corner is d = sqrt(2 s^2 + h^2) from it
// and sees it at cos = h / d to the pad's normal. The pad's material takes
// all of the ambient light and its texture is white, so each channel of
// every pixel of the top is
//   255 x min(1, fill + cos / (constant + quadratic x d^2) x lamp).
TEST(GalleryLightSession, TheCheckPadShowsItsLampWorkedOutByHand)
{
    using namespace gallerylight;
    const float d2 = 2.0f * PAD_HALF_SIDE * PAD_HALF_SIDE + PAD_LAMP_HEIGHT * PAD_LAMP_HEIGHT; // 17
    const float reach = PAD_LAMP_HEIGHT / std::sqrt(d2) / (PAD_CONSTANT + PAD_QUADRATIC * d2); // 0.3933
    float expected[3];
    for (int k = 0; k < 3; ++k)
        expected[k] = 255.0f * std::min(1.0f, PAD_FILL + reach * PAD_LAMP[k]); // 151.3 111.2 71.1
    const Session& s = session();
    ASSERT_FALSE(s.pictures[0].empty());
    const std::vector<std::uint8_t>& rgb = s.pictures[0];
    for (const Spot& at : PAD_SPOTS)
        expectAround(rgb, at, expected, "the check pad");
}

// The cloth is procedural geometry the game builds: its archetype makes a
// dynamic element of CLOTH_ROWS x CLOTH_COLUMNS vertices, the object places
// one instance (the gallery is a level with physics, where cloths exist)
// and turns only its shadow casting off. From the level's first frame to
// the session's end the instance is active with the one renderer geometry,
// made from geometry data of its own holding the sheet's vertices, lit by
// the lights that reach it: before the north wall, the fill alone (the
// reach of the pad's lamp, the spots, the totem's ring, the tracked lights,
// the lantern and the sun all end metres short of the sheet's sphere round
// CLOTH_X, CLOTH_Y, of the larger of its width and height). Its vertices
// all at one point, it covers no pixel: the pictures of the start show the
// floor there as before it came.
TEST(GalleryLightSession, TheClothsProceduralGeometryIsBuiltAndKept)
{
    using namespace gallerylight;
    const Trace& t = session().trace;
    const std::vector<Event> cloth = t.all("cloth");
    ASSERT_EQ(cloth.size(), 1u) << ::testing::PrintToString(t.texts("cloth"));
    EXPECT_LE(cloth[0].frame, LEVEL_FRAME);
    const std::string expected = std::string(CLOTH_NAME) + " active 1 " +
                                 std::to_string(CLOTH_ROWS * CLOTH_COLUMNS) + " lit no-caster lights 1";
    EXPECT_EQ(t.texts("cloth")[0], expected);
}

// Where the two pictures of the start show the floor of the west tiles,
// which the lantern reaches, where its light went away between them and
// where it came; and places it does not reach: the check pad, the plinth,
// the obelisk, the sunlit floor, the gnomon's shadow.
const Spot LANTERN_LEFT[] = {{170, 240}, {180, 250}, {190, 240}};
const Spot LANTERN_CAME[] = {{80, 280}, {90, 270}, {100, 270}};
const Spot OUT_OF_REACH[] = {{300, 172}, {345, 180}, {540, 195}, {545, 90}, {450, 400}, {610, 345}};

// The lantern's light goes round with its clip's light bone: between two
// pictures with Bolt and the camera still, only what it reaches changes.
// There the floor's colour changes by the lantern's light alone, which is
// its colour (LIGHT_COLOUR_90_255_120 in tools/anim/objectanims.cpp) times
// what the floor's grey texels and the change of distance and angle give
// alike to every channel: so the change in red and blue stands to the
// change in green as 90 and 120 to 255, lighter where the light came
// nearer and darker where it went away. Everything out of its reach is
// unchanged, to the bit.
TEST(GalleryLightSession, TheLanternsLightMovesAndChangesOnlyWhatItReaches)
{
    const Session& s = session();
    ASSERT_FALSE(s.pictures[LANTERN_BEFORE].empty());
    ASSERT_FALSE(s.pictures[LANTERN_AFTER].empty());
    const std::vector<std::uint8_t>& before = s.pictures[LANTERN_BEFORE];
    const std::vector<std::uint8_t>& after = s.pictures[LANTERN_AFTER];
    // The change of each channel summed over the squares round the spots.
    auto change = [&](const Spot* spots, std::size_t count, float(&sum)[3])
    {
        sum[0] = sum[1] = sum[2] = 0.0f;
        for (std::size_t i = 0; i < count; ++i)
            for (unsigned y = spots[i].y - 2; y <= spots[i].y + 2; ++y)
                for (unsigned x = spots[i].x - 2; x <= spots[i].x + 2; ++x)
                    for (int k = 0; k < 3; ++k)
                        sum[k] += static_cast<float>(after[(y * 640 + x) * 3 + k]) -
                                  static_cast<float>(before[(y * 640 + x) * 3 + k]);
    };
    const float red = 90.0f / 255.0f, blue = 120.0f / 255.0f;
    float left[3], came[3];
    change(LANTERN_LEFT, std::size(LANTERN_LEFT), left);
    change(LANTERN_CAME, std::size(LANTERN_CAME), came);
    // At least 10 levels of green a pixel, on 75 pixels.
    EXPECT_LT(left[1], -750.0f) << "the floor the light went away from";
    EXPECT_GT(came[1], 750.0f) << "the floor the light came to";
    if (left[1] < 0.0f && came[1] > 0.0f)
    {
        EXPECT_NEAR(left[0] / left[1], red, 0.04f);
        EXPECT_NEAR(left[2] / left[1], blue, 0.04f);
        EXPECT_NEAR(came[0] / came[1], red, 0.04f);
        EXPECT_NEAR(came[2] / came[1], blue, 0.04f);
    }
    for (const Spot& p : OUT_OF_REACH)
        for (unsigned y = p.y - 2; y <= p.y + 2; ++y)
            for (unsigned x = p.x - 2; x <= p.x + 2; ++x)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(after[(y * 640 + x) * 3 + k], before[(y * 640 + x) * 3 + k])
                        << "out of the lantern's reach: pixel (" << x << ", " << y << ") channel " << k;
}

// Where the picture at 1880 shows the floor round the gnomon (counted on the
// floor's metre grid from the gnomon's foot in the looked-at picture): on
// the shadow's axis between the foot and the tip; beside the shadow on
// either side; past its tip.
const Spot IN_SHADOW[] = {{495, 289}, {515, 295}, {552, 307}};
const Spot BESIDE_SHADOW[] = {{500, 262}, {530, 270}, {560, 282}, {500, 318}, {530, 325}, {560, 335}};
const Spot PAST_THE_TIP[] = {{455, 281}};

// The sun shines along SUN_DIRECTION, north-west and down, so the gnomon's
// shadow lies north-west of its foot, as long as the post is tall times
// the sun's run over its fall (3 m x 0.64 / 0.8 = 2.4 m), as wide as the
// post. A projected shadow is drawn in the shadow colour, one less the
// casting light's ambient colour, and the receiver's colour is multiplied
// by one less that: the sun has no ambient colour, so the floor inside the
// shadow is black. Outside it the floor takes the fill and the sun, at
// cos = 0.8 / |SUN_DIRECTION| to the floor's normal; the floor's texels
// are greys, so the channels stand in the ratio of fill + cos x sun.
TEST(GalleryLightSession, TheGnomonsShadowLiesNorthWestOfItOnTheSunlitFloor)
{
    using namespace gallerylight;
    const float* d = SUN_DIRECTION;
    const float cosine = -d[2] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]); // 0.781
    const float sun[3] = {1.0f, 0.95f, 0.8f};
    float lit[3];
    for (int k = 0; k < 3; ++k)
        lit[k] = PAD_FILL + cosine * sun[k]; // 0.981 0.942 0.825
    const Session& s = session();
    ASSERT_FALSE(s.pictures[SHADOW_PICTURE].empty());
    const std::vector<std::uint8_t>& rgb = s.pictures[SHADOW_PICTURE];
    auto at = [&](unsigned x, unsigned y, int k) { return static_cast<float>(rgb[(y * 640 + x) * 3 + k]); };
    for (const Spot& p : IN_SHADOW)
        for (unsigned y = p.y - 2; y <= p.y + 2; ++y)
            for (unsigned x = p.x - 2; x <= p.x + 2; ++x)
                for (int k = 0; k < 3; ++k)
                    EXPECT_LE(at(x, y, k), 2.0f)
                        << "in the shadow: pixel (" << x << ", " << y << ") channel " << k;
    std::vector<Spot> sunlit(std::begin(BESIDE_SHADOW), std::end(BESIDE_SHADOW));
    sunlit.insert(sunlit.end(), std::begin(PAST_THE_TIP), std::end(PAST_THE_TIP));
    for (const Spot& p : sunlit)
    {
        // The mean of the square round the spot: the grid's lines and the
        // texels' 5- and 6-bit channels vary from pixel to pixel.
        float sum[3] = {0, 0, 0};
        for (unsigned y = p.y - 2; y <= p.y + 2; ++y)
            for (unsigned x = p.x - 2; x <= p.x + 2; ++x)
                for (int k = 0; k < 3; ++k)
                    sum[k] += at(x, y, k);
        EXPECT_GT(sum[0] / 25.0f, 255.0f * lit[0] * 0.3f) << "sunlit floor at (" << p.x << ", " << p.y << ")";
        ASSERT_GT(sum[0], 0.0f);
        EXPECT_NEAR(sum[1] / sum[0], lit[1] / lit[0], 0.03f)
            << "green to red at (" << p.x << ", " << p.y << ")";
        EXPECT_NEAR(sum[2] / sum[0], lit[2] / lit[0], 0.03f)
            << "blue to red at (" << p.x << ", " << p.y << ")";
    }
}

// Where the start's picture shows the middle of each quarter of the
// projector's plate, in the order of PROJECTOR_QUARTERS (south-west,
// south-east, north-west, north-east): the camera looks north, so west is
// left and south is nearer, lower in the picture.
const Spot PROJECTOR_SPOTS[4] = {{205, 199}, {232, 199}, {205, 189}, {232, 189}};

// The projected light lays its texture over the plate: s = (x - X) / side
// + 1/2 and t likewise with y, so each quarter of the plate takes the
// texture's quarter of the same corner, texel row 0 (t = 0) to the south.
// The plate takes no light of the hall: its lit colour is its glow. Its
// base texture is white and modulates the lit colour into the first
// register; the projected light then multiplies that by its texel (and
// adds nothing else: where it is black the plate is black). So every
// pixel of a quarter is 255 x glow x texel / 255 in each channel, and
// the quarters' colours stand where the projection puts them.
TEST(GalleryLightSession, TheProjectorsLightLaysItsQuartersOverThePlate)
{
    using namespace gallerylight;
    const Session& s = session();
    ASSERT_FALSE(s.pictures[0].empty());
    const std::vector<std::uint8_t>& rgb = s.pictures[0];
    const char* const quarters[4] = {"south-west quarter", "south-east quarter", "north-west quarter",
                                     "north-east quarter"};
    for (int q = 0; q < 4; ++q)
    {
        float expected[3];
        for (int k = 0; k < 3; ++k)
            expected[k] = PROJECTOR_GLOW * PROJECTOR_QUARTERS[q][k];
        expectAround(rgb, PROJECTOR_SPOTS[q], expected, quarters[q]);
    }
}

// Where the start's picture shows the banner's back.
const Spot BANNER_SPOTS[] = {{380, 125}, {395, 135}, {370, 140}};

// The banner faces north and the start looks north: it is seen by its back,
// which a one-sided piece would not draw at all. It draws both sides, and
// the back takes the light its front's normal gets. The pad's lamp stands
// south of it (behind the front: no diffuse light), the obelisk's spots
// point away from it, every other lamp is out of reach: only the fill
// lights it, and its material takes all of the fill's ambient light over a
// white texture, so every channel is 255 x fill.
TEST(GalleryLightSession, TheBannersBackIsDrawnLitByTheFillAlone)
{
    using namespace gallerylight;
    const Session& s = session();
    ASSERT_FALSE(s.pictures[0].empty());
    const std::vector<std::uint8_t>& rgb = s.pictures[0];
    const float grey = 255.0f * PAD_FILL;
    for (const Spot& at : BANNER_SPOTS)
        expectAround(rgb, at, {grey, grey, grey}, "the banner's back");
}

// Where the picture at 1814, Bolt back near the start, shows the middle of
// each quarter of the swatches, in the order of SWATCHES and, within a
// swatch, south-west, south-east, north-west, north-east.
constexpr int SWATCH_PICTURE = 4;
const Spot SWATCH_SPOTS[gallerylight::SWATCH_KINDS][4] = {
    {{259, 338}, {291, 332}, {253, 320}, {283, 314}},
    {{333, 324}, {362, 318}, {323, 307}, {351, 302}},
    {{245, 297}, {273, 292}, {240, 282}, {267, 278}},
    {{311, 285}, {337, 281}, {302, 273}, {333, 268}},
};

// The swatches glow white and take no light, so each quarter shows its
// texel as the texture decodes, whatever form the file gave it:
//  - the block-compressed ones: quarter q shows entry q of its block, the
//    two RGB565 endpoints widened by keeping their bits at the top of each
//    byte (0xF800 is 248, 0, 0; 0x001F is 0, 0, 248; 0x07E0 is 0, 252, 0;
//    0xFFE0 is 248, 252, 0), then entry 2 = (2 e0 + e1) / 3 and entry 3 =
//    (e0 + 2 e1) / 3 per channel, rounded down, in four-colour mode even
//    where the second endpoint is the larger (DXT5's pair);
//  - the palette one: its palette's entries, the texture converted to true
//    colour through them;
//  - the external one: the image the game read from the file the plate
//    names.
// The file's own fog would pull every one of them towards grey.
TEST(GalleryLightSession, TheSwatchesShowTheirTexturesDecodedAsTheyReachTheConsole)
{
    using namespace gallerylight;
    const float dxt3[4][3] = {{248, 0, 0}, {0, 0, 248}, {165, 0, 82}, {82, 0, 165}};
    const float dxt5[4][3] = {{0, 252, 0}, {248, 252, 0}, {82, 252, 0}, {165, 252, 0}};
    float palette[4][3], image[4][3];
    for (int q = 0; q < 4; ++q)
        for (int k = 0; k < 3; ++k)
        {
            palette[q][k] = SWATCH_PALETTE_ENTRIES[q][k];
            image[q][k] = SWATCH_IMAGE_QUARTERS[q][k];
        }
    const float(*expected[SWATCH_KINDS])[3] = {dxt3, dxt5, palette, image};
    const char* const kinds[SWATCH_KINDS] = {"DXT3 swatch", "DXT5 swatch", "palette swatch",
                                             "external swatch"};
    const Session& s = session();
    ASSERT_FALSE(s.pictures[SWATCH_PICTURE].empty());
    const std::vector<std::uint8_t>& rgb = s.pictures[SWATCH_PICTURE];
    for (int kind = 0; kind < SWATCH_KINDS; ++kind)
        for (int q = 0; q < 4; ++q)
        {
            const std::string what = std::string(kinds[kind]) + ", quarter " + std::to_string(q);
            const float(&colour)[3] = expected[kind][q];
            expectAround(rgb, SWATCH_SPOTS[kind][q], colour, what.c_str());
        }
}

} // namespace gallerylighttest
