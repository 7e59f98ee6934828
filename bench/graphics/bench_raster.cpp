// One 640 x 480 frame of a representative scene through our software
// rasteriser on two worker threads, against the 16.7 ms of a 60 Hz frame,
// and the same scene through Mesa's llvmpipe (OpenGL ES 3 on a surfaceless
// EGL display, two rasteriser threads) as the peer, when the build found EGL
// and GLES (the peer's benchmark is left out otherwise).
//
// The scene: a lit, textured height field of 4,050 triangles seen in
// perspective (one directional light and an ambient colour per vertex, a
// 128 x 128 RGB565 texture repeated and filtered, depth tested), then a
// bloom-like pass: the frame copied whole and at half size, shrunk to an
// eighth, blurred across and down with four taps each, and added back over
// the whole frame; then the display copy (ours) or the read-back of the
// pixels (the peer's) to end the frame.
//
// The CPU time is the whole process's, every thread of ours or of llvmpipe
// counted. Run it pinned to two cores: taskset -c 0,1
// build/<dir>/bench/graphics/bench_raster
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/Graphics/plGraphics_Copy.h"
#include "platform/Graphics/plGraphics_Raster.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/Matrix/plMatrix_Mtx.h"
#include "platform/Video/plVideo_Xfb.h"

#ifdef QUORVEL_BENCH_GLES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#endif

namespace
{

// The field has 46 x 46 = 2,116 vertices, few enough for the 16-bit indices of the GL version.
constexpr int GRID = 45; // quads a side: 2 x 45 x 45 = 4,050 triangles
constexpr int TEX = 128;
// Its length is about 1.001, near enough to one that the GL shader can use it in a dot product as
// it stands.
constexpr float LIGHT[3] = {-0.4f, 0.8f, 0.45f}; // towards the light, world space

// Eight packed floats, 32 bytes. The GL attribute offsets (0, 12 and 24) and the size reckoned for
// the display list both follow from this layout, so a change here has to be made there too.
struct Vertex
{
    float p[3], n[3], uv[2];
};

// The height field over x, z in -10..10, texture repeated eight times.
std::vector<Vertex> heightField()
{
    // Vertices are stored row by row, which puts (i, j) at j * (GRID + 1) + i. stripIndex() relies
    // on this order.
    std::vector<Vertex> v;
    for (int j = 0; j <= GRID; ++j)
        for (int i = 0; i <= GRID; ++i)
        {
            const float x = -10.0f + 20.0f * i / GRID, z = -10.0f + 20.0f * j / GRID;
            // The two slopes below are the partial derivatives of this height; 0.56 is 0.8 * 0.7
            // from the inner factor of z. The normal of a surface y = h(x, z) is (-dh/dx, 1,
            // -dh/dz), then brought to unit length.
            const float y = 0.8f * std::sin(x) * std::cos(0.7f * z);
            const float dx = 0.8f * std::cos(x) * std::cos(0.7f * z);
            const float dz = -0.56f * std::sin(x) * std::sin(0.7f * z);
            float n[3] = {-dx, 1.0f, -dz};
            const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            v.push_back({{x, y, z}, {n[0] / l, n[1] / l, n[2] / l}, {8.0f * i / GRID, 8.0f * j / GRID}});
        }
    return v;
}

// A row of the field as a strip: vertex (i, j + 1) then (i, j).
int stripIndex(int row, int k)
{
    // Each pair of k moves one column on, and the even one of the pair takes the far row. In row
    // 0, k = 0, 1, 2, 3 give vertices 46, 0, 47 and 1.
    const int i = k / 2;
    const int j = row + 1 - k % 2;
    return j * (GRID + 1) + i;
}

// Bricks in two tones over a gradient.
std::vector<pl::GxColor> texturePixels()
{
    std::vector<pl::GxColor> t(TEX * TEX);
    for (int y = 0; y < TEX; ++y)
        for (int x = 0; x < TEX; ++x)
        {
            // A mortar line runs along every 16th row and down every 32nd column, with odd courses
            // shifted by half a brick. At y = 20, in course 1, the upright lines fall at x = 16,
            // 48, 80 and 112.
            const bool mortar = y % 16 == 0 || (x + (y / 16 % 2) * 16) % 32 == 0;
            // Green runs from 90 to 153 down the texture and red from 150 to 181 across it, so
            // neither overflows its byte.
            const std::uint8_t g = static_cast<std::uint8_t>(90 + y / 2);
            t[y * TEX + x] = mortar ? pl::GxColor{200, 200, 190, 255}
                                    : pl::GxColor{static_cast<std::uint8_t>(150 + x / 4), g, 60, 255};
        }
    return t;
}

// The camera at (0, 7, 15) looking at the origin: a rotation about x and a
// translation (row-major, column vectors).
void viewMatrix(pl::Mtx m)
{
    const float ey = 7.0f, ez = 15.0f;
    const float len = std::sqrt(ey * ey + ez * ez);
    // The length is the root of 274, about 16.55, which gives c = 0.906 and s = 0.423.
    const float c = ez / len, s = ey / len; // looking down by atan(7 / 15)
    // Rows: right (1, 0, 0), up (0, c, -s), back (0, s, c).
    const float r[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
    const float eye[3] = {0.0f, ey, ez};
    for (int i = 0; i < 3; ++i)
    {
        m[i][0] = r[i][0];
        m[i][1] = r[i][1];
        m[i][2] = r[i][2];
        // The translation is the eye turned by the rotation and negated. For the up row the two
        // parts cancel (0.906 * 7 - 0.423 * 15 = 0), and the back row gives -16.55, so the world's
        // origin lies straight ahead at that distance.
        m[i][3] = -(r[i][0] * eye[0] + r[i][1] * eye[1] + r[i][2] * eye[2]);
    }
}

// ---------------------------------------------------------------------------
// Ours.

class GxScene
{
public:
    // gxInit() comes first, as the texture encoding and the list recording after it use the
    // library. The buffers get their final sizes here and are not resized later, so the addresses
    // handed to the library stay good for the scene's life.
    GxScene()
    {
        m_fifo.resize(1 << 20);
        pl::gxInit(m_fifo.data(), static_cast<std::uint32_t>(m_fifo.size()));
        pl::gxRasterSetThreads(2);
        const std::vector<pl::GxColor> pixels = texturePixels();
        m_texels.resize(pl::gxGetTexBufferSize(TEX, TEX, pl::GX_TF_RGB565, false, 0));
        pl::gxEncodeTexture(pl::GX_TF_RGB565, pixels.data(), nullptr, TEX, TEX, m_texels.data());
        m_sceneCopy.resize(pl::gxGetTexBufferSize(640, 480, pl::GX_TF_RGB565, false, 0));
        m_half.resize(pl::gxGetTexBufferSize(320, 240, pl::GX_TF_RGB565, false, 0));
        // Two buffers of the same size, because the blur reads one while its result is copied to
        // the other.
        for (auto& b : m_small)
            b.resize(pl::gxGetTexBufferSize(80, 60, pl::GX_TF_RGB565, false, 0));
        m_xfb.resize(pl::VI_XFB_SIZE);
        buildList();
    }

    // Every frame starts from a cleared buffer and sets all the state it needs, so frames are
    // alike and the hash taken after the last one does not depend on how many were run.
    void frame()
    {
        // The renderer's clear: a copy of no size.
        pl::gxSetCopyClear({30, 40, 70, 255}, 0xFFFFFF);
        pl::gxSetDispCopySrc(0, 0, 640, 480);
        pl::gxSetDispCopyDst(0, 0);
        pl::gxCopyDisp(nullptr, true);
        // The display size of 0 x 0 served only for the clear; the copy that ends the frame needs
        // the full size again.
        pl::gxSetDispCopyDst(640, 480);

        drawField();
        bloom();
        pl::gxCopyDisp(m_xfb.data(), true);
        // Waits until the drawing is finished, so that the whole frame's work falls within the
        // timed iteration.
        pl::gxDrawDone();
    }

    // FNV-1a of the displayed frame: a faster rasteriser must leave it as it
    // was.
    std::uint32_t xfbHash() const
    {
        // Each byte is mixed in before the multiplication, so the result depends on the order of
        // the bytes as well as their values. Unsigned overflow is part of the hash.
        std::uint32_t h = 2166136261u;
        for (std::uint8_t b : m_xfb)
            h = (h ^ b) * 16777619u;
        return h;
    }

private:
    // Records the field's vertices once; drawField() then replays the list each frame, so building
    // the geometry is not part of the frame time.
    void buildList()
    {
        const std::vector<Vertex> v = heightField();
        // A strip takes 3 bytes of header and 92 vertices of 32 bytes, which is 2,947 bytes; 45
        // strips make 132,615, and 64 bytes are spare. A further vertex attribute would need a
        // larger figure here.
        m_list.resize(GRID * (3 + 2 * (GRID + 1) * 32) + 64);
        setFieldFormat();
        pl::gxBeginDisplayList(m_list.data(), static_cast<std::uint32_t>(m_list.size()));
        for (int row = 0; row < GRID; ++row)
        {
            // The count promised here must be the number of vertices the loop sends. 92 vertices
            // give 90 triangles, and 45 rows of them the 4,050 of the scene.
            pl::gxBegin(pl::GX_TRIANGLESTRIP, 0, 2 * (GRID + 1));
            for (int k = 0; k < 2 * (GRID + 1); ++k)
            {
                const Vertex& p = v[stripIndex(row, k)];
                // The attributes of a vertex go in the order position, normal, texture coordinate,
                // as the format set before the recording expects.
                pl::gxPosition3f32(p.p[0], p.p[1], p.p[2]);
                pl::gxNormal3f32(p.n[0], p.n[1], p.n[2]);
                pl::gxTexCoord2f32(p.uv[0], p.uv[1]);
            }
            pl::gxEnd();
        }
        m_listBytes = pl::gxEndDisplayList();
    }

    // Used both when the list is recorded and when it is replayed. The list holds bare vertex
    // data, so the same description must be in force both times, or its bytes would be read
    // wrongly.
    static void setFieldFormat()
    {
        pl::gxClearVtxDesc();
        pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
        pl::gxSetVtxDesc(pl::GX_VA_NRM, pl::GX_DIRECT);
        pl::gxSetVtxDesc(pl::GX_VA_TEX0, pl::GX_DIRECT);
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_NRM, pl::GX_NRM_XYZ, pl::GX_F32, 0);
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_TEX0, pl::GX_TEX_ST, pl::GX_F32, 0);
    }

    void drawField()
    {
        pl::Mtx44 projection;
        // The arguments are top, bottom, left, right, near and far. 0.6667 to 0.5 is the 4:3 shape
        // of the screen, and the GL version repeats these numbers.
        pl::mtxFrustum(projection, 0.5f, -0.5f, -0.6667f, 0.6667f, 1.0f, 100.0f);
        pl::gxSetProjection(projection, pl::GX_PERSPECTIVE);
        pl::Mtx view;
        viewMatrix(view);
        pl::gxLoadPosMtxImm(view, pl::GX_PNMTX0);
        // The view only rotates and translates, so its rotation part is also right for the
        // normals; a scaled matrix would need its inverse transpose here.
        pl::gxLoadNrmMtxImm(view, pl::GX_PNMTX0);
        pl::gxSetCurrentMtx(pl::GX_PNMTX0);
        pl::gxSetViewport(0, 0, 640, 480, 0, 1);
        pl::gxSetCullMode(pl::GX_CULL_NONE);
        pl::gxSetZMode(true, pl::GX_LEQUAL, true);
        pl::gxSetBlendMode(pl::GX_BM_NONE, pl::GX_BL_ONE, pl::GX_BL_ZERO, pl::GX_LO_NOOP);

        // A light far along its direction, in view space.
        pl::MtxVec toLight{LIGHT[0] * 10000.0f, LIGHT[1] * 10000.0f, LIGHT[2] * 10000.0f}, eye;
        // The light is given in view space, where the lit positions and normals are after the
        // matrices above. Being 10,000 units off while the field reaches only 10 from the centre,
        // it has almost the same direction at every vertex.
        pl::mtxMultVec(view, &toLight, &eye);
        pl::GxLightObj light;
        pl::gxInitLightColor(&light, {255, 245, 230, 255});
        pl::gxInitLightPos(&light, eye.x, eye.y, eye.z);
        pl::gxLoadLightObjImm(&light, pl::GX_LIGHT0);
        pl::gxSetNumChans(1);
        // The vertices carry no colour, so ambient and material both come from registers. With a
        // white material and no attenuation the result is the ambient colour plus the light's
        // colour times the clamped cosine, the same sum as in the GL vertex shader.
        pl::gxSetChanCtrl(pl::GX_COLOR0A0, true, pl::GX_SRC_REG, pl::GX_SRC_REG, pl::GX_LIGHT0,
                          pl::GX_DF_CLAMP, pl::GX_AF_NONE);
        pl::gxSetChanAmbColor(pl::GX_COLOR0A0, {60, 60, 75, 255});
        pl::gxSetChanMatColor(pl::GX_COLOR0A0, {255, 255, 255, 255});

        pl::GxTexObj texture;
        // Repeating is needed because the texture coordinates run from 0 to 8 over the field.
        pl::gxInitTexObj(&texture, m_texels.data(), TEX, TEX, pl::GX_TF_RGB565, pl::GX_REPEAT, pl::GX_REPEAT);
        pl::gxLoadTexObj(&texture, pl::GX_TEXMAP0);
        pl::gxSetNumTexGens(1);
        pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX2x4, pl::GX_TG_TEX0, pl::GX_IDENTITY);
        pl::gxSetNumTevStages(1);
        pl::gxSetTevOrder(0, pl::GX_TEXCOORD0, pl::GX_TEXMAP0, pl::GX_COLOR0A0);
        pl::gxSetTevOp(0, pl::GX_MODULATE);

        // The previous frame's bloom() left a description without normals selected, so it has to
        // be set again before the list is replayed.
        setFieldFormat();
        pl::gxCallDisplayList(m_list.data(), m_listBytes);
    }

    // A texture over a screen rectangle (pixels, y down) with its texture
    // coordinates moved by (du, dv) texels of a w x h texture.
    static void quad(const pl::GxTexObj& t, float left, float top, float right, float bottom, float du = 0.0f,
                     float dv = 0.0f)
    {
        pl::gxLoadTexObj(&t, pl::GX_TEXMAP0);
        // Converts texels to texture coordinates: an offset of -1.5 on a texture 80 wide becomes
        // -0.01875.
        const float u = du / static_cast<float>(t.width), v = dv / static_cast<float>(t.height);
        // Vertex format 1 and the pixel coordinates are set up by bloom(), so this may be called
        // only after that setup.
        pl::gxBegin(pl::GX_QUADS, 1, 4);
        pl::gxPosition3f32(left, top, 0);
        pl::gxTexCoord2f32(u, v);
        pl::gxPosition3f32(right, top, 0);
        pl::gxTexCoord2f32(1 + u, v);
        pl::gxPosition3f32(right, bottom, 0);
        pl::gxTexCoord2f32(1 + u, 1 + v);
        pl::gxPosition3f32(left, bottom, 0);
        pl::gxTexCoord2f32(u, 1 + v);
        pl::gxEnd();
    }

    // Copies the top left w x h pixels of the frame buffer to a texture without clearing them. The
    // destination must already be large enough for dw x dh texels; half asks for the picture at
    // half size, so dw and dh are then half of w and h.
    static void copyTo(std::vector<std::uint8_t>& dest, std::uint16_t w, std::uint16_t h, std::uint16_t dw,
                       std::uint16_t dh, bool half)
    {
        pl::gxSetTexCopySrc(0, 0, w, h);
        pl::gxSetTexCopyDst(dw, dh, pl::GX_TF_RGB565, half);
        pl::gxCopyTex(dest.data(), false);
    }

    // Works in the frame buffer the scene was drawn in: the small pictures are drawn over its top
    // left corner and copied out, and the saved scene is then drawn back over everything.
    void bloom()
    {
        // Has to come before the first small quad, which overwrites part of the scene; this copy
        // is what the frame is restored from.
        copyTo(m_sceneCopy, 640, 480, 640, 480, false);
        copyTo(m_half, 640, 480, 320, 240, true);

        // Screen-space quads: no lights, no depth, one texture stage.
        pl::Mtx44 ortho;
        // Top 0 and bottom 480 put y downwards, so that quad() can take its corners in pixels.
        pl::mtxOrtho(ortho, 0, 480, 0, 640, 0, 1);
        pl::gxSetProjection(ortho, pl::GX_ORTHOGRAPHIC);
        pl::Mtx identity;
        pl::mtxIdentity(identity);
        pl::gxLoadPosMtxImm(identity, pl::GX_PNMTX0);
        // The field's depth values are still in the buffer. With the test off, the flat quads
        // cover it whatever lies there.
        pl::gxSetZMode(false, pl::GX_ALWAYS, false);
        pl::gxSetNumChans(0);
        pl::gxClearVtxDesc();
        pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
        pl::gxSetVtxDesc(pl::GX_VA_TEX0, pl::GX_DIRECT);
        pl::gxSetVtxAttrFmt(1, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
        pl::gxSetVtxAttrFmt(1, pl::GX_VA_TEX0, pl::GX_TEX_ST, pl::GX_F32, 0);
        pl::gxSetTevOrder(0, pl::GX_TEXCOORD0, pl::GX_TEXMAP0, pl::GX_COLOR_NULL);
        pl::gxSetTevOp(0, pl::GX_REPLACE);

        // Shrunk to an eighth of the screen (80 x 60).
        pl::GxTexObj half, small[2], scene;
        pl::gxInitTexObj(&half, m_half.data(), 320, 240, pl::GX_TF_RGB565);
        // Blending is still off from drawField(), so this replaces the scene's corner instead of
        // mixing with it.
        quad(half, 0, 0, 80, 60);
        copyTo(m_small[0], 80, 60, 80, 60, false);

        // Blurred across, then down: four taps of a quarter each, added.
        pl::gxSetTevColorIn(0, pl::GX_CC_ZERO, pl::GX_CC_TEXC, pl::GX_CC_KONST, pl::GX_CC_ZERO);
        // With the inputs set above, the stage gives the texture colour times this constant. Four
        // quarters added together keep the brightness of an even area.
        pl::gxSetTevKColorSel(0, 6); // a quarter
        // The first pass reads buffer 0 and writes buffer 1, the second goes back, so the finished
        // blur is in buffer 0, where the last quad looks for it.
        for (int pass = 0; pass < 2; ++pass)
        {
            pl::gxInitTexObj(&small[pass], m_small[pass].data(), 80, 60, pl::GX_TF_RGB565);
            for (int tap = 0; tap < 4; ++tap)
            {
                // The first tap overwrites what the corner held and the other three add to it;
                // blending the first one too would let the old picture into the blur.
                pl::gxSetBlendMode(tap == 0 ? pl::GX_BM_NONE : pl::GX_BM_BLEND, pl::GX_BL_ONE, pl::GX_BL_ONE,
                                   pl::GX_LO_NOOP);
                // The taps lie at -1.5, -0.5, 0.5 and 1.5 texels, evenly about the centre, so the
                // blur does not shift the picture.
                const float offset = -1.5f + tap;
                quad(small[pass], 0, 0, 80, 60, pass == 0 ? offset : 0.0f, pass == 0 ? 0.0f : offset);
            }
            copyTo(m_small[1 - pass], 80, 60, 80, 60, false);
        }

        // The frame back, and the glow added over it.
        pl::gxSetTevOp(0, pl::GX_REPLACE);
        // Blending was left adding by the last tap, so it is turned off again to let the saved
        // scene cover the small picture in the corner.
        pl::gxSetBlendMode(pl::GX_BM_NONE, pl::GX_BL_ONE, pl::GX_BL_ZERO, pl::GX_LO_NOOP);
        pl::gxInitTexObj(&scene, m_sceneCopy.data(), 640, 480, pl::GX_TF_RGB565);
        // The scene goes back one texel to one pixel, so nearest sampling returns it as it was
        // copied, without softening it.
        pl::gxInitTexObjLOD(&scene, pl::GX_NEAR, pl::GX_NEAR, 0, 0, 0, false, false, pl::GX_ANISO_1);
        quad(scene, 0, 0, 640, 480);
        pl::gxSetBlendMode(pl::GX_BM_BLEND, pl::GX_BL_ONE, pl::GX_BL_ONE, pl::GX_LO_NOOP);
        // The 80 x 60 glow is stretched eight times each way and added to the scene, with sums
        // held at full brightness.
        quad(small[0], 0, 0, 640, 480);
    }

    std::vector<std::uint8_t> m_fifo, m_texels, m_sceneCopy, m_half, m_small[2], m_xfb, m_list;
    std::uint32_t m_listBytes = 0;
};

void BM_RasterFrameOurs(benchmark::State& state)
{
    GxScene scene;
    scene.frame(); // warm: threads started, tables made
    for (auto _ : state)
        scene.frame();
    state.counters["budget_ms"] = 1000.0 / 60.0;
    // A counter is a double, which holds any 32-bit value exactly, so the hash can be compared
    // between runs.
    state.counters["xfb_hash"] = scene.xfbHash();
}
// Process CPU time takes in the worker threads, while the real time decides how many iterations
// are run.
BENCHMARK(BM_RasterFrameOurs)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The copies of our frame alone, over a frame buffer of varied colours: the
// display copy with the interlaced modes' vertical filter, and the texture
// copies of the bloom (whole, half, and three of an eighth).
void BM_RasterFrameCopies(benchmark::State& state)
{
    pl::GxEfb& efb = pl::gxEfb();
    // The colours are written straight into the frame buffer, so no drawing is needed. The casts
    // keep the low byte, so red repeats every 256 pixels and green changes once in that span.
    for (std::size_t i = 0; i < efb.color.size(); ++i)
        efb.color[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                        static_cast<std::uint8_t>(i * 7), 255};
    // This is a copy of the state; the settings below are passed to the copy functions and leave
    // the library's own state alone.
    pl::GxState s = pl::gxGetState();
    s.copyVerticalFilterOn = true;
    // The seven weights add up to 64, the whole weight of the copy filter, so the picture is
    // smoothed between lines without getting brighter or darker.
    const std::uint8_t soft[7] = {7, 7, 12, 12, 12, 7, 7};
    std::copy(soft, soft + 7, s.copyVerticalFilter);
    std::vector<std::uint8_t> xfb(pl::VI_XFB_SIZE);
    // Sized for the largest of the copies and used again by each of them.
    std::vector<std::uint8_t> texture(pl::gxGetTexBufferSize(640, 480, pl::GX_TF_RGB565, false, 0));
    const struct
    {
        std::uint32_t w, h, dw, dh;
        bool half;
    } copies[] = {{640, 480, 640, 480, false},
                  {640, 480, 320, 240, true},
                  {80, 60, 80, 60, false},
                  {80, 60, 80, 60, false},
                  {80, 60, 80, 60, false}};
    for (auto _ : state)
    {
        for (const auto& c : copies)
        {
            const std::uint32_t source[4] = {0, 0, c.w, c.h};
            std::copy(source, source + 4, s.texCopySource);
            s.texCopyWidth = c.dw;
            s.texCopyHeight = c.dh;
            s.texCopyFormat = pl::GX_TF_RGB565;
            s.texCopyMipmap = c.half;
            // The last argument leaves the frame buffer uncleared, so every iteration copies the
            // same colours.
            pl::gxCopyEfbToTexture(s, efb, texture.data(), false);
        }
        pl::gxCopyEfbToXfb(s, efb, xfb.data(), false);
        benchmark::DoNotOptimize(xfb.data());
    }
}
BENCHMARK(BM_RasterFrameCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QUORVEL_BENCH_GLES
// ---------------------------------------------------------------------------
// The peer: the same scene in OpenGL ES 3 on llvmpipe.

const char* const FIELD_VS = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform mat4 viewProjection;
uniform vec3 toLight;
out vec3 lit;
out vec2 texCoord;
void main() {
    gl_Position = viewProjection * vec4(position, 1.0);
    lit = min(vec3(60.0, 60.0, 75.0) / 255.0 + vec3(1.0, 0.96, 0.9) * max(dot(normal, toLight), 0.0), 1.0);
    texCoord = uv;
})";
const char* const FIELD_FS = R"(#version 300 es
precision mediump float;
in vec3 lit;
in vec2 texCoord;
uniform sampler2D bricks;
out vec4 colour;
void main() { colour = vec4(lit, 1.0) * texture(bricks, texCoord); })";
// One corner in 0..1 serves as the texture coordinate and, stretched to -1..1, as the position.
// Corner (1, 0) lands at (1, -1), the lower right.
const char* const QUAD_VS = R"(#version 300 es
layout(location = 0) in vec2 corner;
out vec2 texCoord;
void main() { texCoord = corner; gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0); })";
const char* const COPY_FS = R"(#version 300 es
precision mediump float;
in vec2 texCoord;
uniform sampler2D source;
out vec4 colour;
void main() { colour = texture(source, texCoord); })";
// All four taps are summed in one draw, where the other renderer adds four blended quads. step is
// one texel along the direction of the blur and 0 along the other.
const char* const BLUR_FS = R"(#version 300 es
precision mediump float;
in vec2 texCoord;
uniform sampler2D source;
uniform vec2 step;
out vec4 colour;
void main() {
    colour = 0.25 * (texture(source, texCoord - 1.5 * step) + texture(source, texCoord - 0.5 * step) +
                     texture(source, texCoord + 0.5 * step) + texture(source, texCoord + 1.5 * step));
})";
// Adds the glow in a single draw into a target of its own, so no blending is needed; the 8-bit
// target holds the sum at one.
const char* const ADD_FS = R"(#version 300 es
precision mediump float;
in vec2 texCoord;
uniform sampler2D scene;
uniform sampler2D glow;
out vec4 colour;
void main() { colour = texture(scene, texCoord) + texture(glow, texCoord); })";

// Returns 0 when the program does not link. A shader that failed to compile makes the link fail as
// well, so this one check covers both stages.
GLuint compile(const char* vs, const char* fs)
{
    auto shader = [](GLenum type, const char* text)
    {
        const GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        return s;
    };
    const GLuint p = glCreateProgram();
    glAttachShader(p, shader(GL_VERTEX_SHADER, vs));
    glAttachShader(p, shader(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok ? p : 0;
}

struct Target
{
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;
};

// Makes a texture that can be drawn into and then sampled. It leaves its texture and frame buffer
// bound, so callers must bind what they need afterwards.
Target makeTarget(int w, int h, GLenum format, bool depth)
{
    Target t;
    t.width = w;
    t.height = h;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    // The storage has a single level, so the minifying filter set next must be one that uses no
    // mipmaps.
    glTexStorage2D(GL_TEXTURE_2D, 1, format, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    // Only the target the field is drawn into needs depth; the passes after it draw with the depth
    // test off.
    if (depth)
    {
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
    }
    return t;
}

// Each step of the constructor that fails returns early and leaves m_ready false, so frame() may
// be called only when ready() is true.
class GlScene
{
public:
    bool ready() const { return m_ready; }

    GlScene()
    {
        // Mesa's software rasteriser on two threads.
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::setenv("LP_NUM_THREADS", "2", 1);
        // The surfaceless platform is reached through an extension function that has to be looked
        // up by name and may be absent. The environment is set before this, so that it is in place
        // when the driver starts.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay)
            return;
        m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, nullptr, nullptr))
            return;
        // Everything is drawn into frame buffer objects: no surface and, when
        // the display offers no configuration, none (EGL_KHR_no_config_context).
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLConfig config = EGL_NO_CONFIG_KHR;
        EGLint configs = 0;
        // The call can succeed and still find nothing, so the count is tested as well as the
        // result.
        if (!eglChooseConfig(m_display, configAttribs, &config, 1, &configs) || configs == 0)
            config = EGL_NO_CONFIG_KHR;
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttribs);
        if (m_context == EGL_NO_CONTEXT ||
            !eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
            return;
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // glGetString() can return null, from which a string may not be built.
        m_renderer = renderer ? renderer : "";

        m_field = compile(FIELD_VS, FIELD_FS);
        m_copy = compile(QUAD_VS, COPY_FS);
        m_blur = compile(QUAD_VS, BLUR_FS);
        m_add = compile(QUAD_VS, ADD_FS);
        if (!m_field || !m_copy || !m_blur || !m_add)
            return;

        const std::vector<Vertex> v = heightField();
        std::vector<std::uint16_t> indices;
        for (int row = 0; row < GRID; ++row)
        {
            // Strips joined by repeated vertices (degenerate triangles draw nothing).
            if (row > 0)
                indices.push_back(static_cast<std::uint16_t>(stripIndex(row, 0)));
            // With the repeats, row 0 gives 93 indices and each later row 94, so the whole field
            // is one draw of 4,229 indices.
            for (int k = 0; k < 2 * (GRID + 1); ++k)
                indices.push_back(static_cast<std::uint16_t>(stripIndex(row, k)));
            indices.push_back(indices.back());
        }
        m_indexCount = static_cast<GLsizei>(indices.size());
        glGenVertexArrays(1, &m_fieldVao);
        glBindVertexArray(m_fieldVao);
        GLuint buffers[2];
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
                     GL_STATIC_DRAW);
        // The index buffer's binding is stored in the vertex array bound at this moment, so
        // frame() needs to bind only the array before it draws.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                     GL_STATIC_DRAW);
        for (GLuint a = 0; a < 3; ++a)
            glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        // The offsets skip the three floats of the position (12 bytes) and, on the next line,
        // those of the normal too (24).
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));

        glGenVertexArrays(1, &m_quadVao);
        glBindVertexArray(m_quadVao);
        // In strip order: lower left, lower right, upper left, upper right, which makes two
        // triangles covering the target.
        const float corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        GLuint quad;
        glGenBuffers(1, &quad);
        glBindBuffer(GL_ARRAY_BUFFER, quad);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

        // The bricks as 5-6-5 texels, repeated and filtered.
        const std::vector<pl::GxColor> pixels = texturePixels();
        std::vector<std::uint16_t> texels(pixels.size());
        // Keeps the top 5, 6 and 5 bits of each colour. The mortar (200, 200, 190) becomes 25, 50
        // and 23, packed as 52823.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            texels[i] = static_cast<std::uint16_t>((pixels[i].r >> 3) << 11 | (pixels[i].g >> 2) << 5 |
                                                   pixels[i].b >> 3);
        glGenTextures(1, &m_bricks);
        glBindTexture(GL_TEXTURE_2D, m_bricks);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, TEX, TEX, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
        // Only level 0 is given, and the default minifying filter wants mipmaps; without this line
        // the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

        // The frame and the final picture have 8 bits a channel, while the pictures between them
        // are 5-6-5 like the texture copies of the other renderer.
        m_frame = makeTarget(640, 480, GL_RGBA8, true);
        m_sceneCopy = makeTarget(640, 480, GL_RGB565, false);
        m_half = makeTarget(320, 240, GL_RGB565, false);
        m_small[0] = makeTarget(80, 60, GL_RGB565, false);
        m_small[1] = makeTarget(80, 60, GL_RGB565, false);
        m_final = makeTarget(640, 480, GL_RGBA8, false);
        m_pixels.resize(640 * 480 * 4);
        // Set last, so that an error raised by any GL call before it also marks the scene as not
        // ready.
        m_ready = glGetError() == GL_NO_ERROR;
    }

    // The context is released before it is destroyed, and its textures, buffers and programs go
    // with it. The checks let this run after a constructor that gave up at any step.
    ~GlScene()
    {
        if (m_display != EGL_NO_DISPLAY)
        {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (m_context != EGL_NO_CONTEXT)
                eglDestroyContext(m_display, m_context);
            eglTerminate(m_display);
        }
    }

    const std::string& renderer() const { return m_renderer; }

    void frame()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_frame.framebuffer);
        glViewport(0, 0, 640, 480);
        glClearColor(30 / 255.0f, 40 / 255.0f, 70 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glUseProgram(m_field);
        float vp[16];
        viewProjection(vp);
        glUniformMatrix4fv(glGetUniformLocation(m_field, "viewProjection"), 1, GL_FALSE, vp);
        // The shader lights in world space, where the normals already are. The other renderer does
        // so in view space, but the view's rotation leaves the cosine unchanged.
        glUniform3f(glGetUniformLocation(m_field, "toLight"), LIGHT[0], LIGHT[1], LIGHT[2]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_bricks);
        glUniform1i(glGetUniformLocation(m_field, "bricks"), 0);
        glBindVertexArray(m_fieldVao);
        glDrawElements(GL_TRIANGLE_STRIP, m_indexCount, GL_UNSIGNED_SHORT, nullptr);

        // The bloom: the frame copied whole and halved, shrunk, blurred both
        // ways, added back.
        glDisable(GL_DEPTH_TEST);
        // Texture unit 0 is still active and the field's target still bound for reading, so the
        // copy below takes the scene just drawn. It must come before the first pass(), which binds
        // another target.
        glBindTexture(GL_TEXTURE_2D, m_sceneCopy.texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 640, 480);
        glBindVertexArray(m_quadVao);
        // Each pixel of the half-size target is sampled where four texels of the frame meet, so
        // the linear filter averages a 2 x 2 block.
        pass(m_copy, m_half, m_frame.texture);
        pass(m_copy, m_small[0], m_half.texture);
        // The step uniform belongs to the program in use, so the program is made current before it
        // is set; pass() selects it only later.
        glUseProgram(m_blur);
        glUniform2f(glGetUniformLocation(m_blur, "step"), 1.0f / 80.0f, 0.0f);
        pass(m_blur, m_small[1], m_small[0].texture);
        glUniform2f(glGetUniformLocation(m_blur, "step"), 0.0f, 1.0f / 60.0f);
        // Reads the picture the pass before it wrote and returns the result to the first small
        // target. A pass must not sample the texture it is drawing into, hence the two.
        pass(m_blur, m_small[0], m_small[1].texture);
        glUseProgram(m_add);
        glUniform1i(glGetUniformLocation(m_add, "scene"), 0);
        glUniform1i(glGetUniformLocation(m_add, "glow"), 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_small[0].texture);
        // pass() binds its source to the active unit. Without going back to unit 0 it would
        // replace the glow on unit 1 with the scene.
        glActiveTexture(GL_TEXTURE0);
        // Leaves the final target bound, which is where the read-back below takes its pixels from.
        pass(m_add, m_final, m_sceneCopy.texture);

        // The frame read back, as the display copy stores ours.
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
    }

private:
    // Fills the whole target from one source texture. The caller must have bound the quad's vertex
    // array, turned the depth test and blending off and set the program's other uniforms; the
    // target and program stay bound afterwards.
    static void pass(GLuint program, const Target& target, GLuint source)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, target.width, target.height);
        glUseProgram(program);
        glBindTexture(GL_TEXTURE_2D, source);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // The same frustum and camera as ours, column-major for GL (depth to -1..1).
    static void viewProjection(float out[16])
    {
        pl::Mtx view;
        viewMatrix(view);
        const float n = 1.0f, f = 100.0f, r = 0.6667f, t = 0.5f;
        // A perspective matrix for a symmetric frustum. The -1 in the last row makes w the
        // distance in front of the camera, and the third row takes the near plane to depth -1 and
        // the far plane to 1.
        const float p[4][4] = {{n / r, 0, 0, 0},
                               {0, n / t, 0, 0},
                               {0, 0, -(f + n) / (f - n), -2 * f * n / (f - n)},
                               {0, 0, -1, 0}};
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
            {
                float sum = 0.0f;
                // The view matrix has three rows; its fourth would be (0, 0, 0, 1), so that row
                // adds something only in the last column, which is done below.
                for (int k = 0; k < 3; ++k)
                    sum += p[row][k] * view[k][col];
                if (col == 3)
                    sum += p[row][3];
                // Element (row, col) goes to col * 4 + row, so the last column fills places 12 to
                // 15.
                out[col * 4 + row] = sum;
            }
    }

    bool m_ready = false;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    std::string m_renderer;
    GLuint m_field = 0, m_copy = 0, m_blur = 0, m_add = 0;
    GLuint m_fieldVao = 0, m_quadVao = 0, m_bricks = 0;
    GLsizei m_indexCount = 0;
    Target m_frame, m_sceneCopy, m_half, m_small[2], m_final;
    std::vector<std::uint8_t> m_pixels;
};

void BM_RasterFrameLlvmpipe(benchmark::State& state)
{
    GlScene scene;
    // Without a usable context the benchmark is reported as skipped and the others in the program
    // still run.
    if (!scene.ready())
    {
        state.SkipWithError("no OpenGL ES 3 context on a surfaceless EGL display");
        return;
    }
    // Puts the driver's own name in the report, which shows whether the software rasteriser really
    // drew the frames.
    state.SetLabel(scene.renderer());
    // One frame outside the timing, so that work the driver puts off until the first draw is not
    // counted.
    scene.frame();
    for (auto _ : state)
        scene.frame();
    state.counters["budget_ms"] = 1000.0 / 60.0;
}
BENCHMARK(BM_RasterFrameLlvmpipe)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
#endif

} // namespace

BENCHMARK_MAIN();
