// The texture gallery in play: data/replays/gallery-textures.qvil (made by
// `demoplan gallery OUT --act=G1TEX`, tools/demoplan/galleryroute.h) goes
// from the title through the story's menus to the level select, where the
// gallery (act "G1TEX"), an extras act that waits for no act, is open, and
// plays it: Bolt stands at the start, then walks north between the
// runners, stops, and + opens the pause menu. Besides its golden pictures (GOLDEN), the picture at VIEW_FRAME
// is checked against values worked out from the level's design alone
// (tools/level/gallery_g1tex.h), not from the renderer:
//  - the palette panel's sixteen blocks, each seen in the colour-table
//    entry its index picks: the 5-6-5 entry widened to 8 bits a channel the
//    way the hardware widens it (the top bits repeated into the low ones);
//  - the transform panel's sixteen blocks, each showing the texture's block
//    that the map's texture transform sends its middle to;
//  - the fog panel's white, fogged by the linear fog between the start the
//    world's fog value gives and the camera's far plane, at the panel's
//    depth from the camera.
//  - the blend panels: the backing's own blue beside the pane, and through
//    the pane its red at half its alpha over that blue;
//  - the environment-bumped panel's sixteen cells, each showing the sphere
//    map's block that the reflection, shifted by the cell's bump offsets
//    through the bump matrix, reads.
// At the walk's end + opens the pause menu over the gallery (PAUSE_FRAME):
// its texts are the GUI system's, each one screen texture whose glyph
// rectangles are screen elements; their strokes are checked where the
// menu's layout and the GUI font's design put them.
// Where things are on the screen follows from the start camera of the
// level's records (CAMZONE.DDF: 8 m behind and 6 m above the camera zone at
// (0, -6, 1.5), looking at the hero standing at his hover height 0.5 m above
// the start, 50 degrees of vertical field of view, 150 m draw distance; the
// camera's near plane is the engine's default 1 m) on the 640 x 480 screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/font/strokefont.h"
#include "tools/level/gallery_g1tex.h"

// A named namespace: the other replay tests of this program, built with it
// in one unity batch, have file-local names of their own.
namespace gallerytextures
{

const std::string LOG = "gallery-textures.qvil";
// A frame with the hero standing at the start and the camera settled.
constexpr std::uint64_t VIEW_FRAME = 1091;
// A frame with the pause menu open over the gallery.
constexpr std::uint64_t PAUSE_FRAME = 1290;

constexpr unsigned WIDTH = 640, HEIGHT = 480;

struct Vec
{
    double x, y, z;
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    double dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec unit() const
    {
        const double n = std::sqrt(dot(*this));
        return {x / n, y / n, z / n};
    }
};

// The start camera (see the file's opening comment).
const Vec EYE = {0.0, -6.0 - 8.0, 1.5 + 6.0};
const Vec LOOK_AT = {0.0, 0.0, 0.5};
constexpr double FOV_VERTICAL_DEGREES = 50.0, NEAR_PLANE = 1.0, FAR_PLANE = 150.0;

struct ScreenPoint
{
    int x, y;
    double depth; // along the view direction
};

ScreenPoint project(const Vec& p)
{
    const Vec forward = (LOOK_AT - EYE).unit();
    const Vec right = forward.cross({0.0, 0.0, 1.0}).unit();
    const Vec up = right.cross(forward);
    const Vec v = p - EYE;
    const double depth = v.dot(forward);
    const double t = std::tan(0.5 * FOV_VERTICAL_DEGREES * 3.14159265358979 / 180.0);
    const double aspect = static_cast<double>(WIDTH) / HEIGHT;
    const double sx = 0.5 * WIDTH * (1.0 + v.dot(right) / (depth * t * aspect));
    const double sy = 0.5 * HEIGHT * (1.0 - v.dot(up) / (depth * t));
    return {static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)), depth};
}

struct Picture
{
    const std::vector<std::uint8_t>& rgb;
    // The channels at (x, y).
    const std::uint8_t* at(int x, int y) const { return rgb.data() + 3 * (static_cast<std::size_t>(y) * WIDTH + x); }
};

// The golden pictures, set from a run whose pictures were looked at, and
// the state hash at exit (END). A change of the game that changes them is
// reviewed the same way: replay the log (--replay-input
// data/replays/gallery-textures.qvil --screenshot-at N:FILE), look at the
// pictures, and only then store the new values.
struct GoldenRow
{
    std::uint64_t frame;
    std::uint64_t hash;
    const char* shows;
};
const GoldenRow GOLDEN[] = {
    {VIEW_FRAME, 0xa9082be1e0c2ac44ull,
     "the view from the start: the nine runners (the third and the ninth magenta), their levels 1 to 5 "
     "from near to far, the palette and glow panels either side of Bolt, the environment-mapped panel "
     "far left in amber and blue bands crossed by its dark map's darker bars and above it the "
     "environment-bumped panel's cells of coloured blocks (a red bottom row, cyan and magenta, orange, "
     "green and purple, blue, green, pink and grey along the top), the transform panel far "
     "right with its blocks turned (black, orange, grey, yellow along the top), the ribbon and the fog "
     "panel over the north wall, the blue backing above Bolt with the purple of the half-transparent red "
     "pane in its middle"},
    {1241, 0xbfc28cc3365289a6ull,
     "Bolt between the crates: the runners' finer levels near the camera, the panels larger, the glow "
     "panel's bloom, the environment-mapped panel's bands bottom left under the environment-bumped panel's "
     "coloured cells, the transform panel cut by the "
     "right edge, the blue backing and its purple pane straight ahead"},
    {PAUSE_FRAME, 0xfa1bc696f6a17d19ull,
     "the pause menu over the gallery, the view behind it dimmed by the menu's light-blue panel: Paused "
     "and the chosen Resume in white, Options, Level information and Quit in dark blue, the dashed arrow "
     "left of Resume over the dimmed environment-bumped panel, the backing and its pane dimmed behind "
     "Resume"},
    {END, 0x035d1b432db12687ull, "the state at exit, in the gallery (the pause menu open)"},
};

// The log traced once for the cases here: its events, and the pictures of
// the golden frames with their hashes, from the same run.
struct Session
{
    kTestTempFolder folder{"quorvel_gallery_trace"};
    Trace trace;
    Replay shots;
};

const Session& session()
{
    static Session s;
    static const bool ran = [](Session& made)
    {
        std::vector<std::string> args;
        for (const GoldenRow& row : GOLDEN)
            if (row.frame != END)
                args.insert(args.end(), {"--screenshot-at", std::to_string(row.frame) + ":" +
                                                                shotPath(made.folder.path(), "g", row.frame)});
        made.trace = trace(LOG, made.folder, "g1tex", args);
        made.shots.status = made.trace.status;
        made.shots.errors = made.trace.errors;
        for (const GoldenRow& row : GOLDEN)
        {
            if (row.frame == END)
            {
                made.shots.hashes[END] = made.trace.state;
                continue;
            }
            unsigned width = 0, height = 0;
            std::vector<std::uint8_t> rgb =
                readRgb(shotPath(made.folder.path(), "g", row.frame), width, height);
            if (width == WIDTH && height == HEIGHT && rgb.size() == WIDTH * HEIGHT * 3u)
            {
                made.shots.hashes[row.frame] = fnv1a(rgb);
                made.shots.pictures[row.frame] = std::move(rgb);
            }
        }
        return true;
    }(s);
    (void)ran;
    return s;
}

// The picture at a golden frame (empty when there is none).
Picture pictureAt(std::uint64_t frame)
{
    static const std::vector<std::uint8_t> none;
    const auto found = session().shots.pictures.find(frame);
    return {found == session().shots.pictures.end() ? none : found->second};
}
Picture viewPicture()
{
    return pictureAt(VIEW_FRAME);
}

// Every pixel of the (2r+1)-square round centre is within `tolerance` of
// the expected channels; the first one that is not, described.
std::string checkSquare(const Picture& p, const ScreenPoint& centre, int r, const double expected[3],
                        double tolerance)
{
    if (centre.x - r < 0 || centre.y - r < 0 || centre.x + r >= static_cast<int>(WIDTH) ||
        centre.y + r >= static_cast<int>(HEIGHT) || centre.depth <= 0.0)
        return "(" + std::to_string(centre.x) + ", " + std::to_string(centre.y) + ") is off the screen";
    for (int y = centre.y - r; y <= centre.y + r; ++y)
        for (int x = centre.x - r; x <= centre.x + r; ++x)
        {
            const std::uint8_t* c = p.at(x, y);
            for (int k = 0; k < 3; ++k)
                if (std::fabs(c[k] - expected[k]) > tolerance)
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(c[0]) + " " +
                           std::to_string(c[1]) + " " + std::to_string(c[2]) + ", expected " +
                           std::to_string(expected[0]) + " " + std::to_string(expected[1]) + " " +
                           std::to_string(expected[2]);
        }
    return "";
}

// The hardware widens an n-bit channel to 8 bits by repeating its top bits
// below it.
double widen(unsigned value, unsigned bits)
{
    const unsigned shifted = value << (8 - bits);
    return static_cast<double>(shifted | (shifted >> bits));
}

TEST(GalleryTextures, TheSessionPlaysTheGalleryActWithTheHeroAtItsStart)
{
    ASSERT_TRUE(session().folder.made());
    const Trace& t = session().trace;
    ASSERT_EQ(t.status, 0) << t.errors;
    // The level select proposes the training act; Up, round from its first
    // row, passes the later galleries to this one, the first of them.
    std::vector<std::string> focus;
    for (const Event& e : t.all("focus"))
        focus.push_back(e.values.at(0));
    EXPECT_EQ(focus, (std::vector<std::string>{"TRAINING", "G3ANIM", "G2LIGHT", "G1TEX"}));
    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G1TEX");
    EXPECT_EQ(act[0].values.at(1), "1");
    // The act's play state is the last state on top: the session stays in
    // the level.
    const std::vector<std::string> tops = t.tops();
    ASSERT_FALSE(tops.empty());
    EXPECT_EQ(tops.back(), "aStoryPlayState");
    // The hero appears once, at the start at his hover height, well before
    // the view is taken (the trace counts the game's frames, a few retraces
    // behind the log's): the view's camera looks at him.
    const std::vector<Event> levels = t.all("level");
    ASSERT_EQ(levels.size(), 1u) << "the hero appears in the level once";
    EXPECT_LT(static_cast<std::uint64_t>(levels[0].frame) + 60, VIEW_FRAME);
    EXPECT_NEAR(levels[0].number(0), 0.0f, 0.01f);
    EXPECT_NEAR(levels[0].number(1), 0.0f, 0.01f);
    EXPECT_NEAR(levels[0].number(2), static_cast<float>(LOOK_AT.z), 0.01f);
    EXPECT_TRUE(t.all("bolt-dead").empty());
    // The pause menu is closed (its screen 7) from the act's start until +
    // at the walk's end opens it, once, on its main screen (0) with its
    // first row, Resume, chosen, before the picture of it.
    std::vector<Event> opened;
    for (const Event& e : t.all("ingame"))
        if (e.values.at(0) != "7")
            opened.push_back(e);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].values.at(0), "0");
    EXPECT_EQ(opened[0].values.at(1), "0");
    EXPECT_GT(opened[0].frame, levels[0].frame);
    EXPECT_LT(static_cast<std::uint64_t>(opened[0].frame), PAUSE_FRAME);
}

TEST(GalleryTextures, TheGoldenPicturesAndStateHashMatchTheStoredValues)
{
    const Replay& r = session().shots;
    ASSERT_EQ(r.status, 0) << r.errors;
    for (const GoldenRow& row : GOLDEN)
    {
        const std::string where =
            row.frame == END ? std::string("at exit (state hash)") : "frame " + std::to_string(row.frame);
        ASSERT_EQ(r.hashes.count(row.frame), 1u) << where << ": no picture or hash";
        EXPECT_EQ(hashText(r.hashes.at(row.frame)), hashText(row.hash))
            << where << ", seen to show " << row.shows << ": look at the picture before storing a new value";
    }
}

// Block (bx, by) of the palette panel holds index by * 4 + bx, row 0 at the
// top; each is 0.4 m square. Its middle 5 x 5 pixels show the entry.
TEST(GalleryTextures, ThePalettePanelShowsEachIndexInItsColourTableEntry)
{
    const Picture p = viewPicture();
    ASSERT_EQ(p.rgb.size(), WIDTH * HEIGHT * 3u) << "no picture at frame " << VIEW_FRAME;
    using namespace galleryg1tex;
    const double block = PANEL_SIDE / 4.0;
    for (unsigned by = 0; by < 4; ++by)
        for (unsigned bx = 0; bx < 4; ++bx)
        {
            const Vec middle = {PALETTE_PANEL_X + (bx + 0.5) * block, PALETTE_PANEL_Y,
                                PALETTE_PANEL_Z + PANEL_SIDE - (by + 0.5) * block};
            const ScreenPoint s = project(middle);
            // The panel stands before the fog starts: its colours are the
            // entries themselves.
            ASSERT_LT(s.depth, FAR_PLANE - FOG_VALUE * (FAR_PLANE - NEAR_PLANE));
            const tPaletteColour& e = PALETTE_PANEL[by * 4 + bx];
            const double expected[3] = {widen(e.r5, 5), widen(e.g6, 6), widen(e.b5, 5)};
            EXPECT_EQ(checkSquare(p, s, 2, expected, 1.0), "")
                << "block " << bx << ", " << by << " (index " << by * 4 + bx << ")";
        }
}

// The transform panel: the texture coordinates (u, v) of a point of the
// panel (0 to 1 from its west edge and from its top) are mapped by the
// map's transform before the texture is read, repeated. The older Maya
// method's matrix, with rotation r about the centre (cx, cy), scale
// (sx, sy) and translation (tx, ty), c = cos r and s = sin r, has the rows
// (c sx, -s sy, cx + c (tx - cx) - s (ty - cy)) and
// (s sx, c sy, cy + s (tx - cx) + c (ty - cy)). The middle 5 x 5 pixels
// of each of the panel's 4 x 4 blocks show the texture's block that the
// mapped middle falls in.
TEST(GalleryTextures, TheTransformPanelShowsItsTextureTurnedAndShifted)
{
    const Picture p = viewPicture();
    ASSERT_EQ(p.rgb.size(), WIDTH * HEIGHT * 3u) << "no picture at frame " << VIEW_FRAME;
    using namespace galleryg1tex;
    const double c = std::cos(static_cast<double>(TRANSFORM_ROTATION));
    const double s = std::sin(static_cast<double>(TRANSFORM_ROTATION));
    const double cx = 0.5, cy = 0.5, sx = 1.0, sy = 1.0, tx = TRANSFORM_SHIFT_U, ty = TRANSFORM_SHIFT_V;
    const double m[2][3] = {{c * sx, -s * sy, cx + c * (tx - cx) - s * (ty - cy)},
                            {s * sx, c * sy, cy + s * (tx - cx) + c * (ty - cy)}};
    const double block = PANEL_SIDE / 4.0;
    for (unsigned by = 0; by < 4; ++by)
        for (unsigned bx = 0; bx < 4; ++bx)
        {
            const double u = (bx + 0.5) / 4.0, v = (by + 0.5) / 4.0;
            const double mapped[2] = {m[0][0] * u + m[0][1] * v + m[0][2],
                                      m[1][0] * u + m[1][1] * v + m[1][2]};
            unsigned texture[2];
            for (int k = 0; k < 2; ++k)
                texture[k] = static_cast<unsigned>(std::floor(4.0 * (mapped[k] - std::floor(mapped[k])))) % 4;
            const ScreenPoint sp = project({TRANSFORM_PANEL_X + (bx + 0.5) * block, TRANSFORM_PANEL_Y,
                                            TRANSFORM_PANEL_Z + PANEL_SIDE - (by + 0.5) * block});
            ASSERT_LT(sp.depth, FAR_PLANE - FOG_VALUE * (FAR_PLANE - NEAR_PLANE));
            const tRGB8& e = TRANSFORM_COLOURS[texture[1] * 4 + texture[0]];
            const double expected[3] = {static_cast<double>(e.r), static_cast<double>(e.g),
                                        static_cast<double>(e.b)};
            EXPECT_EQ(checkSquare(p, sp, 2, expected, 1.0), "")
                << "block " << bx << ", " << by << " shows the texture's block " << texture[0] << ", "
                << texture[1];
        }
}

// The fog panel's middle, 5 x 5 pixels: white mixed with the fog colour by
// the linear fog at its depth.
TEST(GalleryTextures, TheFogPanelShowsWhiteFoggedByItsDepth)
{
    const Picture p = viewPicture();
    ASSERT_EQ(p.rgb.size(), WIDTH * HEIGHT * 3u) << "no picture at frame " << VIEW_FRAME;
    using namespace galleryg1tex;
    const ScreenPoint s = project(
        {FOG_PANEL_X + 0.5 * FOG_PANEL_WIDTH, FOG_PANEL_Y, FOG_PANEL_Z + 0.5 * FOG_PANEL_HEIGHT});
    const double start = FAR_PLANE - FOG_VALUE * (FAR_PLANE - NEAR_PLANE);
    const double f = (s.depth - start) / (FAR_PLANE - start);
    ASSERT_GT(f, 0.05) << "the panel must stand well inside the fog";
    const double fog[3] = {FOG_RED, FOG_GREEN, FOG_BLUE};
    double expected[3];
    for (int k = 0; k < 3; ++k)
        expected[k] = 255.0 * (1.0 - f) + 255.0 * fog[k] * f;
    // The depth varies by a few centimetres over the square, and the
    // hardware's fog factor and colour are 8-bit values.
    EXPECT_EQ(checkSquare(p, s, 2, expected, 3.0), "") << "fog factor " << f << " at depth " << s.depth;
}

// The blend panels above the start: the backing beside the pane shows its
// own blue; through the pane, the pane's red at its material alpha over
// the blue, a(red) + (1 - a)(blue), with a the 8-bit alpha the hardware
// keeps of one half (127 or 128). Neither stands in the fog. Middle 5 x 5
// pixels of each.
TEST(GalleryTextures, TheBlendPaneShowsItsRedHalfOverTheBlueBacking)
{
    const Picture p = viewPicture();
    ASSERT_EQ(p.rgb.size(), WIDTH * HEIGHT * 3u) << "no picture at frame " << VIEW_FRAME;
    using namespace galleryg1tex;
    const tBlendQuad& back = BLEND_BACK;
    const tBlendQuad& pane = BLEND_PANE;
    const double fogStart = FAR_PLANE - FOG_VALUE * (FAR_PLANE - NEAR_PLANE);
    // The backing's strip west of the pane.
    const ScreenPoint side = project({0.5 * (back.x + pane.x), back.y, pane.z + 0.5 * pane.height});
    ASSERT_LT(side.depth, fogStart);
    const double blue[3] = {255.0 * back.red, 255.0 * back.green, 255.0 * back.blue};
    EXPECT_EQ(checkSquare(p, side, 2, blue, 1.0), "") << "the backing beside the pane";
    const ScreenPoint through = project({pane.x + 0.5 * pane.width, pane.y, pane.z + 0.5 * pane.height});
    ASSERT_LT(through.depth, fogStart);
    const double a = pane.alpha;
    double mixed[3];
    const double front[3] = {pane.red, pane.green, pane.blue};
    for (int k = 0; k < 3; ++k)
        mixed[k] = 255.0 * (a * front[k] + (1.0 - a) * blue[k] / 255.0);
    EXPECT_EQ(checkSquare(p, through, 2, mixed, 1.5), "") << "through the pane";
}

// The environment-bumped panel. The renderer gives each vertex the eye
// direction d (camera minus vertex) reflected about the normal n,
// r = 2 (d.n) n - d, and the sphere map's coordinates are
// (0.5 + 0.5 rz / |r|, 0.5 - 0.5 ry / |r|) (the effect's world matrix for
// an unturned node: rows (0, 0, 0.5) and (0, -0.5, 0), translation
// (0.5, 0.5)), interpolated across each of the quad's two triangles. The
// bump texel of a cell holds (du, dv); read as an indirect texture its
// offsets (s, t) are du and dv again, and the bump matrix moves the
// sphere map's read by (m00 s + m01 t, m10 s + m11 t) texels. The point-
// sampled, clamped map shows the block the moved read falls in, added to
// the panel's own unlit grey. The middle 5 x 5 pixels of each cell (row 0
// at the top); every read falls well inside its block, so the test also
// asserts that margin of the design.
TEST(GalleryTextures, TheEnvironmentBumpedPanelShiftsEachCellsReflectionByItsOffsets)
{
    const Picture p = viewPicture();
    ASSERT_EQ(p.rgb.size(), WIDTH * HEIGHT * 3u) << "no picture at frame " << VIEW_FRAME;
    using namespace galleryg1tex;
    const Vec corner = {ENVIRONMENT_BUMP_PANEL_X, ENVIRONMENT_BUMP_PANEL_Y, ENVIRONMENT_BUMP_PANEL_Z};
    // The sphere map's coordinates at the quad's corners, in its order:
    // lower west, lower east, upper east, upper west.
    double st[4][2];
    const double corners[4][2] = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
    for (int i = 0; i < 4; ++i)
    {
        const Vec at = {corner.x + corners[i][0] * PANEL_SIDE, corner.y,
                        corner.z + corners[i][1] * PANEL_SIDE};
        const Vec d = EYE - at, n = {0.0, -1.0, 0.0};
        const double m = 2.0 * d.dot(n);
        const Vec r = {m * n.x - d.x, m * n.y - d.y, m * n.z - d.z};
        const double length = std::sqrt(r.dot(r));
        st[i][0] = 0.5 + 0.5 * r.z / length;
        st[i][1] = 0.5 - 0.5 * r.y / length;
    }
    const double size = ENVIRONMENT_BUMP_MAP_SIZE, block = size / 4.0;
    const double grey = std::lround(255.0 * ENVIRONMENT_BUMP_EMIT);
    for (unsigned cy = 0; cy < 4; ++cy)
        for (unsigned cx = 0; cx < 4; ++cx)
        {
            SCOPED_TRACE("cell " + std::to_string(cx) + ", " + std::to_string(cy));
            // a east, b up, 0 to 1 across the panel; triangle (0, 1, 2)
            // below the diagonal, (0, 2, 3) above it.
            const double a = (cx + 0.5) / 4.0, b = 1.0 - (cy + 0.5) / 4.0;
            double read[2];
            for (int k = 0; k < 2; ++k)
                read[k] = size * (a >= b ? st[0][k] + a * (st[1][k] - st[0][k]) + b * (st[2][k] - st[1][k])
                                         : st[0][k] + a * (st[2][k] - st[3][k]) + b * (st[3][k] - st[0][k]));
            const tBumpOffset& o = ENVIRONMENT_BUMP_OFFSETS[cy][cx];
            read[0] += ENVIRONMENT_BUMP_MATRIX[0][0] * o.du + ENVIRONMENT_BUMP_MATRIX[0][1] * o.dv;
            read[1] += ENVIRONMENT_BUMP_MATRIX[1][0] * o.du + ENVIRONMENT_BUMP_MATRIX[1][1] * o.dv;
            unsigned blocks[2];
            for (int k = 0; k < 2; ++k)
            {
                const double clamped = std::clamp(read[k], 0.0, size - 1.0);
                const double within = clamped - block * std::floor(clamped / block);
                const bool inside = read[k] > 0.0 && read[k] < size - 1.0;
                ASSERT_TRUE(!inside || (within > 1.0 && within < block - 1.0))
                    << "a read " << read[k] << " near a block's edge";
                blocks[k] = static_cast<unsigned>(clamped / block);
            }
            const tRGB8& c = ENVIRONMENT_BUMP_COLOURS[blocks[1] * 4 + blocks[0]];
            const double expected[3] = {std::min(255.0, grey + c.r), std::min(255.0, grey + c.g),
                                        std::min(255.0, grey + c.b)};
            const ScreenPoint sp = project({corner.x + a * PANEL_SIDE, corner.y, corner.z + b * PANEL_SIDE});
            ASSERT_LT(sp.depth, FAR_PLANE - FOG_VALUE * (FAR_PLANE - NEAR_PLANE));
            EXPECT_EQ(checkSquare(p, sp, 2, expected, 2.0), "")
                << "the sphere map's block " << blocks[0] << ", " << blocks[1];
        }
}

// The pause menu's texts, laid out for a 640 x 480 screen of 4:3 (which
// the screen textures' horizontal squeeze leaves as it is) with everything
// at 448 of its 480 lines about the middle: the title "Paused" at
// (0.125, 0.31) in size 4 and the rows from (0.2, 0.42), 0.1125 apart, in
// size 3, "Resume" (chosen: white) over "Options" (not chosen: the menu's
// dark blue, 0, 52, 104); the menu draws each size at three quarters, so
// that our font's texts stay apart and inside the frame. The GUI font (UI/FONT.XML, made at scale 2 from
// the stroke font) gives each character a cell of 24 x 32 texels of its
// image, shown at half size on the GUI's virtual 800 x 600 screen, so one
// texel is size x 3/4 x 448/480 x 0.5 x 640/800 screen pixels wide and as many
// high. 'P', 'R' and 'O' all begin with the stroke font's left stem, the
// grid line x = 0 from y = 0 to 6: texel columns 4 to 7 and rows 2 to 27
// of the cell at scale 2 (checked on the font's own sheet below). The
// stem's middle column, two texels from either edge, at three heights
// down it, shows the text's colour whole (the glyph's alpha is 1 there,
// however the texture is filtered).
struct MenuText
{
    const char* what;
    char first; // the text's first character
    double x, y, size;
    double rgb[3];
};
const MenuText MENU_TEXTS[] = {
    {"the title Paused", 'P', 0.125, 0.31, 4.0, {255, 255, 255}},
    {"the chosen row Resume", 'R', 0.2, 0.42, 3.0, {255, 255, 255}},
    {"the row Options", 'O', 0.2, 0.42 + 0.1125, 3.0, {0, 52, 104}},
};

TEST(GalleryTextures, ThePauseMenusTextsShowTheirGlyphsStrokesInTheirColours)
{
    const Picture p = pictureAt(PAUSE_FRAME);
    ASSERT_EQ(p.rgb.size(), WIDTH * HEIGHT * 3u) << "no picture at frame " << PAUSE_FRAME;
    constexpr int FONT_SCALE = 2;
    constexpr double MENU_SCALE = 448.0 / 480.0;
    constexpr int STEM_LEFT = 4, STEM_RIGHT = 8, STEM_TOP = 2, STEM_BOTTOM = 28;
    strokefont::Sheet sheet;
    ASSERT_TRUE(strokefont::draw(sheet, FONT_SCALE, "test"));
    for (const MenuText& text : MENU_TEXTS)
    {
        SCOPED_TRACE(text.what);
        // The stem as drawn in the character's cell of the sheet.
        const int cell = text.first - 32;
        const int cellX = cell % strokefont::COLUMNS * strokefont::CELL_W * FONT_SCALE;
        const int cellY = cell / strokefont::COLUMNS * strokefont::CELL_H * FONT_SCALE;
        for (int y = STEM_TOP; y < STEM_BOTTOM; ++y)
            for (int x = STEM_LEFT; x < STEM_RIGHT; ++x)
                ASSERT_EQ(sheet.px[static_cast<std::size_t>((cellY + y) * sheet.width + cellX + x)], 15)
                    << "the stem's texel " << x << ", " << y;
        const double left = WIDTH * text.x;
        const double top = HEIGHT * (0.5 + (text.y - 0.5) * MENU_SCALE);
        const double texel = text.size * 0.75 * MENU_SCALE * 0.5 * WIDTH / 800.0;
        const double middle = 0.5 * (STEM_LEFT + STEM_RIGHT);
        for (const double down : {0.25, 0.5, 0.75})
        {
            const double v = STEM_TOP + 2.0 + down * (STEM_BOTTOM - STEM_TOP - 4.0);
            const ScreenPoint at = {static_cast<int>(std::floor(left + middle * texel)),
                                    static_cast<int>(std::floor(top + v * texel)), 1.0};
            EXPECT_EQ(checkSquare(p, at, 0, text.rgb, 3.0), "") << "a quarter of the way down: " << down * 4;
        }
    }
}

} // namespace gallerytextures
