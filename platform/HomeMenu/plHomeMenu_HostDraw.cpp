#include "platform/HomeMenu/plHomeMenu_HostDraw.h"

#include <cstdint>
#include <cstring>

#include "platform/Graphics/plGraphics_ScreenSpace.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/HomeMenu/plHomeMenu_Library.h"
#include "platform/Matrix/plMatrix_Mtx.h"
#include "platform/System/plSystem_Font.h"

namespace pl
{

namespace
{
// The layout, in a 640 x 480 frame with y down.
constexpr std::int16_t FRAME_W = 640, FRAME_H = 480;
constexpr std::int16_t BAND_TOP = 150, BAND_BOTTOM = 330;
constexpr std::uint8_t DIM_ALPHA = 160;
// The band's colour, the console menu's blue.
constexpr std::uint8_t BAND_R = 30, BAND_G = 70, BAND_B = 150, BAND_ALPHA = 230;
// The vertex format the drawing declares, one the game's renderer does not
// use (the program restores 0 and 1 after the library's drawing).
constexpr std::uint32_t VTXFMT = 6;

struct Line
{
    const char* text;
    std::int16_t top;
    std::int16_t scale;
    std::int16_t centre; // the x the line is centred on
};
const Line LINES[] = {
    {"HOME Menu", 160, 2, FRAME_W / 2},
    {"Wii Menu", 219, 1, 210},
    {"Reset", 219, 1, 430},
    {"Choose: LEFT or RIGHT, then A", 262, 1, FRAME_W / 2},
    {"Back to the game: HOME or B", 284, 1, FRAME_W / 2},
    {"(keyboard: arrows and Z; H or Escape, or X)", 306, 1, FRAME_W / 2},
};

// The buttons: "Wii Menu" on the left, "Reset" on the right, each a box in
// a lighter blue, the highlighted one inside a white frame.
struct Button
{
    std::int32_t select;
    std::int16_t left, right;
};
constexpr std::int16_t BUTTON_TOP = 205, BUTTON_BOTTOM = 249, FRAME_WIDTH = 3;
constexpr Button BUTTONS[] = {
    {HOME_MENU_SELECT_BUTTON1, 130, 290},
    {HOME_MENU_SELECT_BUTTON2, 350, 510},
};
constexpr std::uint8_t BUTTON_R = 60, BUTTON_G = 110, BUTTON_B = 200;

// The system font, copied once; the renderer's lookups share it.
alignas(32) std::uint8_t g_fontBuffer[OS_FONT_SIZE_ANSI];
bool g_fontReady = false;

const OsFontHeader* font()
{
    if (!g_fontReady)
        g_fontReady = osInitFont(reinterpret_cast<OsFontHeader*>(g_fontBuffer));
    return g_fontReady ? reinterpret_cast<const OsFontHeader*>(g_fontBuffer) : nullptr;
}


void quad(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom, std::uint8_t r,
          std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    gxBegin(GX_QUADS, VTXFMT, 4);
    gxPosition3s16(left, top, 0);
    gxColor4u8(r, g, b, a);
    gxPosition3s16(right, top, 0);
    gxColor4u8(r, g, b, a);
    gxPosition3s16(right, bottom, 0);
    gxColor4u8(r, g, b, a);
    gxPosition3s16(left, bottom, 0);
    gxColor4u8(r, g, b, a);
    gxEnd();
}

// The drawing's vertices: a position of three 16-bit integers, then one
// more attribute, both given directly.
void declareVertex(std::uint32_t attribute, std::uint32_t count, std::uint32_t type)
{
    gxClearVtxDesc();
    gxSetVtxDesc(GX_VA_POS, GX_DIRECT);
    gxSetVtxDesc(attribute, GX_DIRECT);
    gxSetVtxAttrFmt(VTXFMT, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
    gxSetVtxAttrFmt(VTXFMT, attribute, count, type, 0);
}

// Plain colours blended over the picture.
void drawPanels(std::int32_t highlighted)
{
    declareVertex(GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8);
    gxSetNumChans(1);
    gxSetChanCtrl(GX_COLOR0A0, false, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    gxSetNumTexGens(0);
    gxSetNumTevStages(1);
    gxSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    gxSetTevOp(0, GX_PASSCLR);
    gxSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    quad(0, 0, FRAME_W, FRAME_H, 0, 0, 0, DIM_ALPHA);
    quad(0, BAND_TOP, FRAME_W, BAND_BOTTOM, BAND_R, BAND_G, BAND_B, BAND_ALPHA);
    for (const Button& b : BUTTONS)
    {
        if (b.select == highlighted)
            quad(static_cast<std::int16_t>(b.left - FRAME_WIDTH), BUTTON_TOP - FRAME_WIDTH,
                 static_cast<std::int16_t>(b.right + FRAME_WIDTH), BUTTON_BOTTOM + FRAME_WIDTH, 255, 255, 255,
                 255);
        quad(b.left, BUTTON_TOP, b.right, BUTTON_BOTTOM, BUTTON_R, BUTTON_G, BUTTON_B, 255);
    }
}

// White strokes added to the picture, each line centred.
void drawLines(const OsFontHeader& f)
{
    declareVertex(GX_VA_TEX0, GX_TEX_ST, GX_S16);
    gxSetNumChans(0);
    gxSetNumTevStages(1);
    gxSetTevOp(0, GX_REPLACE);
    gxSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    gxSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
    float scale[3][4];
    mtxScale(scale, 1.0f / f.sheetWidth, 1.0f / f.sheetHeight, 1.0f);
    gxLoadTexMtxImm(scale, GX_TEXMTX0, GX_MTX2x4);
    gxSetNumTexGens(1);
    gxSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, false, GX_PTIDENTITY);
    for (const Line& line : LINES)
    {
        const std::int16_t w = static_cast<std::int16_t>(f.cellWidth * line.scale);
        const std::int16_t h = static_cast<std::int16_t>(f.cellHeight * line.scale);
        std::int16_t x =
            static_cast<std::int16_t>(line.centre - w * static_cast<std::int16_t>(std::strlen(line.text)) / 2);
        for (const char* c = line.text; *c;)
        {
            void* sheet = nullptr;
            std::int32_t s = 0, t = 0, cellWidth = 0;
            const char* next = osGetFontTexture(c, &sheet, &s, &t, &cellWidth);
            if (next == c)
                return;
            c = next;
            GxTexObj texture;
            gxInitTexObj(&texture, sheet, f.sheetWidth, f.sheetHeight, f.sheetFormat, GX_CLAMP, GX_CLAMP,
                         false);
            // Nearest texels: a filtered glyph, drawn larger than its cell,
            // would take in the edge of its neighbour on the sheet.
            gxInitTexObjLOD(&texture, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, false, false, GX_ANISO_1);
            gxLoadTexObj(&texture, GX_TEXMAP0);
            const std::int16_t s0 = static_cast<std::int16_t>(s), t0 = static_cast<std::int16_t>(t);
            const std::int16_t s1 = static_cast<std::int16_t>(s + f.cellWidth);
            const std::int16_t t1 = static_cast<std::int16_t>(t + f.cellHeight);
            const std::int16_t right = static_cast<std::int16_t>(x + w);
            const std::int16_t bottom = static_cast<std::int16_t>(line.top + h);
            gxBegin(GX_QUADS, VTXFMT, 4);
            gxPosition3s16(x, line.top, 0);
            gxTexCoord2s16(s0, t0);
            gxPosition3s16(right, line.top, 0);
            gxTexCoord2s16(s1, t0);
            gxPosition3s16(right, bottom, 0);
            gxTexCoord2s16(s1, t1);
            gxPosition3s16(x, bottom, 0);
            gxTexCoord2s16(s0, t1);
            gxEnd();
            x = right;
        }
    }
}
} // namespace

void homeMenuHostDraw(std::int32_t highlighted)
{
    gxSetUpScreenSpace(FRAME_W, FRAME_H);
    drawPanels(highlighted);
    if (const OsFontHeader* f = font())
        drawLines(*f);
}

} // namespace pl
