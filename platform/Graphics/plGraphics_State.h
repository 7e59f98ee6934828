#pragma once
// The graphics processor (GX): the state-setting calls used around overlays
// drawn outside the scene-graph renderer (the HOME-button menu and its
// prohibited-sign icon), the copy of the frame into the external frame
// buffer the video interface shows, and the break-point callback. Every call
// writes the state it sets into one state that both backends keep.
//
// What a backend provides:
//
//   call                  host backend                        sim backend
//   gxSet... / gxGet...   the shared state                    the shared state
//   gxBegin ... gxEnd     checked, then dropped               recorded with the state in force
//                                                             (gxGetDraws, plGraphics_Sim.h)
//   gxCopyDisp            the copy-clear colour into the      the same
//                         external frame buffer
//   break-point callback  kept (no break points are set)      kept
//
// Limitations: nothing is rasterised; a copied frame holds only the clear
// colour.
//
// The enumerations keep the graphics processor's numbering.
#include <cstdint>

namespace pl
{

enum GxCullMode : std::uint32_t
{
    GX_CULL_NONE = 0,
    GX_CULL_FRONT = 1,
    GX_CULL_BACK = 2,
    GX_CULL_ALL = 3,
};

enum GxCompare : std::uint32_t
{
    GX_NEVER = 0,
    GX_LESS = 1,
    GX_EQUAL = 2,
    GX_LEQUAL = 3,
    GX_GREATER = 4,
    GX_NEQUAL = 5,
    GX_GEQUAL = 6,
    GX_ALWAYS = 7,
};

enum GxBlendMode : std::uint32_t
{
    GX_BM_NONE = 0,
    GX_BM_BLEND = 1,
    GX_BM_LOGIC = 2,
    GX_BM_SUBTRACT = 3,
};

enum GxBlendFactor : std::uint32_t
{
    GX_BL_ZERO = 0,
    GX_BL_ONE = 1,
    GX_BL_SRCCLR = 2,
    GX_BL_INVSRCCLR = 3,
    GX_BL_SRCALPHA = 4,
    GX_BL_INVSRCALPHA = 5,
    GX_BL_DSTALPHA = 6,
    GX_BL_INVDSTALPHA = 7,
};

enum GxLogicOp : std::uint32_t
{
    GX_LO_CLEAR = 0,
    GX_LO_COPY = 3,
    GX_LO_NOOP = 5,
};

enum GxChannel : std::uint8_t
{
    GX_CH_RED = 0,
    GX_CH_GREEN = 1,
    GX_CH_BLUE = 2,
    GX_CH_ALPHA = 3,
};

enum GxProjection : std::uint32_t
{
    GX_PERSPECTIVE = 0,
    GX_ORTHOGRAPHIC = 1,
};

enum GxGamma : std::uint32_t
{
    GX_GM_1_0 = 0,
    GX_GM_1_7 = 1,
    GX_GM_2_2 = 2,
};

// Vertex attributes.
enum GxAttr : std::uint32_t
{
    GX_VA_PNMTXIDX = 0,
    GX_VA_POS = 9,
    GX_VA_NRM = 10,
    GX_VA_CLR0 = 11,
    GX_VA_CLR1 = 12,
    GX_VA_TEX0 = 13, // GX_VA_TEX0 + n for texture coordinate n (0 to 7)
    GX_VA_NBT = 25,
    GX_VA_COUNT = 26,
};

enum GxAttrType : std::uint32_t
{
    GX_NONE = 0,
    GX_DIRECT = 1,
    GX_INDEX8 = 2,
    GX_INDEX16 = 3,
};

// Component counts (their meaning depends on the attribute).
enum GxCompCount : std::uint32_t
{
    GX_POS_XY = 0,
    GX_POS_XYZ = 1,
    GX_NRM_XYZ = 0,
    GX_NRM_NBT = 1,
    GX_CLR_RGB = 0,
    GX_CLR_RGBA = 1,
    GX_TEX_S = 0,
    GX_TEX_ST = 1,
};

// Component types (GX_U8 to GX_F32 for positions, normals and texture
// coordinates; GX_RGB565 to GX_RGBA8 for colours).
enum GxCompType : std::uint32_t
{
    GX_U8 = 0,
    GX_S8 = 1,
    GX_U16 = 2,
    GX_S16 = 3,
    GX_F32 = 4,
    GX_RGB565 = 0,
    GX_RGB8 = 1,
    GX_RGBX8 = 2,
    GX_RGBA4 = 3,
    GX_RGBA6 = 4,
    GX_RGBA8 = 5,
};

constexpr std::uint32_t GX_VTXFMT_COUNT = 8;
constexpr std::uint32_t GX_TEV_STAGES = 16;
constexpr std::uint32_t GX_SWAP_TABLES = 4;
constexpr std::uint32_t GX_TEV_REGISTERS = 4; // PREV, REG0, REG1, REG2

// Position-normal matrix slots.
constexpr std::uint32_t GX_PNMTX0 = 0;
constexpr std::uint32_t GX_PNMTX3 = 9;
constexpr std::uint32_t GX_PNMTX_SLOTS = 10; // slots 0, 3, 6 and 9 are used here

constexpr std::uint32_t GX_QUADS = 0x80;

// Texture-coordinate generation.
constexpr std::uint32_t GX_TEXCOORD0 = 0;
constexpr std::uint32_t GX_TG_MTX2x4 = 1;
constexpr std::uint32_t GX_TG_TEX0 = 4;
constexpr std::uint32_t GX_IDENTITY = 60;
constexpr std::uint32_t GX_TEXMAP0 = 0;
constexpr std::uint32_t GX_TEXMAP_NULL = 0xFF;
constexpr std::uint32_t GX_TEXCOORD_NULL = 0xFF;

// Colour channels and their sources.
constexpr std::uint32_t GX_COLOR0A0 = 4;
constexpr std::uint32_t GX_COLOR_NULL = 0xFF;
constexpr std::uint32_t GX_SRC_REG = 0;
constexpr std::uint32_t GX_SRC_VTX = 1;
constexpr std::uint32_t GX_DF_NONE = 0;
constexpr std::uint32_t GX_AF_NONE = 2;

// Texture-environment inputs, operations and registers.
enum GxTevColorArg : std::uint32_t
{
    GX_CC_CPREV = 0,
    GX_CC_APREV = 1,
    GX_CC_C0 = 2,
    GX_CC_A0 = 3,
    GX_CC_TEXC = 8,
    GX_CC_TEXA = 9,
    GX_CC_RASC = 10,
    GX_CC_RASA = 11,
    GX_CC_ONE = 12,
    GX_CC_ZERO = 15,
};

enum GxTevAlphaArg : std::uint32_t
{
    GX_CA_APREV = 0,
    GX_CA_A0 = 1,
    GX_CA_TEXA = 4,
    GX_CA_RASA = 5,
    GX_CA_ZERO = 7,
};

constexpr std::uint32_t GX_TEV_ADD = 0;
constexpr std::uint32_t GX_TB_ZERO = 0;
constexpr std::uint32_t GX_CS_SCALE_1 = 0;
constexpr std::uint32_t GX_TEVPREV = 0;
constexpr std::uint32_t GX_TEVREG0 = 1;

struct GxColor
{
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const GxColor&) const = default;
};

// A texture as the texture unit sees it (the texels stay where they are).
struct GxTexObj
{
    const void* data = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
};

// The part of a render mode that the copy filter and full-screen set-up
// read: frame-buffer width, embedded-frame-buffer height, anti-aliasing,
// sample pattern and vertical filter. The defaults are the host's
// non-anti-aliased 640 x 480 mode.
struct GxRenderMode
{
    std::uint16_t fbWidth = 640;
    std::uint16_t efbHeight = 480;
    bool antiAliasing = false;
    std::uint8_t samplePattern[12][2] = {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                                         {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}};
    std::uint8_t verticalFilter[7] = {0, 0, 21, 22, 21, 0, 0};
};

struct GxVtxAttrFormat
{
    std::uint32_t count = 0;
    std::uint32_t type = 0;
    std::uint8_t fraction = 0;
    bool operator==(const GxVtxAttrFormat&) const = default;
};

struct GxTevStage
{
    std::uint32_t texCoord = GX_TEXCOORD_NULL;
    std::uint32_t texMap = GX_TEXMAP_NULL;
    std::uint32_t channel = GX_COLOR_NULL;
    std::uint32_t colorIn[4] = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO};
    std::uint32_t alphaIn[4] = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO};
    std::uint32_t colorOp = GX_TEV_ADD;
    std::uint32_t alphaOp = GX_TEV_ADD;
    bool colorClamp = true;
    bool alphaClamp = true;
    std::uint32_t colorOut = GX_TEVPREV;
    std::uint32_t alphaOut = GX_TEVPREV;
    std::uint8_t rasSwap = 0;
    std::uint8_t texSwap = 0;
};

struct GxChannelControl
{
    bool lighting = false;
    std::uint32_t ambientSource = GX_SRC_REG;
    std::uint32_t materialSource = GX_SRC_REG;
    std::uint32_t lightMask = 0;
    std::uint32_t diffuse = GX_DF_NONE;
    std::uint32_t attenuation = GX_AF_NONE;
};

struct GxTexCoordGen
{
    std::uint32_t function = GX_TG_MTX2x4;
    std::uint32_t source = GX_TG_TEX0;
    std::uint32_t matrix = GX_IDENTITY;
};

// Everything the calls below set.
struct GxState
{
    bool colorUpdate = true;
    std::uint32_t scissor[4] = {0, 0, 640, 480}; // left, top, width, height
    std::int32_t scissorOffset[2] = {0, 0};
    float viewport[6] = {0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f}; // x, y, w, h, near, far
    GxProjection projectionType = GX_PERSPECTIVE;
    float projection[4][4] = {};
    bool copyAntiAliasing = false;
    std::uint8_t copySamplePattern[12][2] = {};
    bool copyVerticalFilterOn = false;
    std::uint8_t copyVerticalFilter[7] = {};
    GxCullMode cullMode = GX_CULL_BACK;
    bool zCompare = true;
    GxCompare zFunction = GX_LEQUAL;
    bool zUpdate = true;
    GxBlendMode blendMode = GX_BM_NONE;
    GxBlendFactor blendSource = GX_BL_ONE;
    GxBlendFactor blendDestination = GX_BL_ZERO;
    GxLogicOp logicOp = GX_LO_NOOP;
    std::uint8_t indirectStages = 0;
    GxTevStage tev[GX_TEV_STAGES];
    std::uint8_t tevStages = 1;
    std::uint8_t swapTables[GX_SWAP_TABLES][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}};
    GxColor tevRegisters[GX_TEV_REGISTERS];
    GxGamma copyGamma = GX_GM_1_0;
    std::uint32_t vtxDesc[GX_VA_COUNT] = {};
    GxVtxAttrFormat vtxFormat[GX_VTXFMT_COUNT][GX_VA_COUNT];
    float positionMatrices[GX_PNMTX_SLOTS][3][4] = {};
    std::uint32_t currentMatrix = GX_PNMTX0;
    std::uint8_t channels = 0;
    GxChannelControl channelControl; // GX_COLOR0A0
    std::uint8_t texGens = 0;
    GxTexCoordGen texCoordGen; // GX_TEXCOORD0
    GxTexObj texMap0;
    bool texMap0Loaded = false;
    GxColor copyClear;
    std::uint32_t copyClearZ = 0x00FFFFFF;
};

// ---------------------------------------------------------------------------
// The graphics processor's calls.

void gxSetColorUpdate(bool on);
void gxSetScissor(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height);
void gxGetScissor(std::uint32_t* left, std::uint32_t* top, std::uint32_t* width, std::uint32_t* height);
void gxSetScissorBoxOffset(std::int32_t x, std::int32_t y);
void gxSetViewport(float x, float y, float width, float height, float nearZ, float farZ);
// The six values of the viewport: x, y, width, height, near, far.
void gxGetViewportv(float viewport[6]);
void gxSetProjection(const float matrix[4][4], GxProjection type);
void gxSetCopyFilter(bool antiAliasing, const std::uint8_t samplePattern[12][2], bool verticalFilterOn,
                     const std::uint8_t verticalFilter[7]);
void gxSetCullMode(GxCullMode mode);
void gxGetCullMode(GxCullMode* mode);
void gxSetZMode(bool compare, GxCompare function, bool update);
void gxSetBlendMode(GxBlendMode mode, GxBlendFactor source, GxBlendFactor destination, GxLogicOp op);
void gxSetNumIndStages(std::uint8_t count);
void gxSetTevSwapMode(std::uint32_t stage, std::uint8_t rasTable, std::uint8_t texTable);
void gxSetTevSwapModeTable(std::uint32_t table, GxChannel red, GxChannel green, GxChannel blue,
                           GxChannel alpha);
void gxSetDispCopyGamma(GxGamma gamma);
void gxClearVtxDesc();
void gxSetVtxDesc(std::uint32_t attr, std::uint32_t type);
void gxSetVtxAttrFmt(std::uint32_t format, std::uint32_t attr, std::uint32_t count, std::uint32_t type,
                     std::uint8_t fraction);
void gxLoadPosMtxImm(const float matrix[3][4], std::uint32_t slot);
void gxSetCurrentMtx(std::uint32_t slot);
void gxSetNumChans(std::uint8_t count);
void gxSetChanCtrl(std::uint32_t channel, bool lighting, std::uint32_t ambientSource,
                   std::uint32_t materialSource, std::uint32_t lightMask, std::uint32_t diffuse,
                   std::uint32_t attenuation);
void gxSetNumTexGens(std::uint8_t count);
void gxSetTexCoordGen(std::uint32_t coord, std::uint32_t function, std::uint32_t source,
                      std::uint32_t matrix);
void gxSetNumTevStages(std::uint8_t count);
void gxSetTevOrder(std::uint32_t stage, std::uint32_t texCoord, std::uint32_t texMap, std::uint32_t channel);
void gxSetTevColorIn(std::uint32_t stage, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
void gxSetTevAlphaIn(std::uint32_t stage, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
void gxSetTevColorOp(std::uint32_t stage, std::uint32_t op, std::uint32_t bias, std::uint32_t scale,
                     bool clamp, std::uint32_t out);
void gxSetTevAlphaOp(std::uint32_t stage, std::uint32_t op, std::uint32_t bias, std::uint32_t scale,
                     bool clamp, std::uint32_t out);
void gxSetTevColor(std::uint32_t reg, GxColor color);
void gxInitTexObj(GxTexObj* obj, const void* data, std::uint32_t width, std::uint32_t height,
                  std::uint32_t format);
void gxLoadTexObj(const GxTexObj* obj, std::uint32_t map);
void gxBegin(std::uint32_t primitive, std::uint32_t vtxFormat, std::uint16_t vertexCount);
void gxPosition2s16(std::int16_t x, std::int16_t y);
void gxTexCoord2s16(std::int16_t s, std::int16_t t);
void gxEnd();

// The orthographic projection matrix of the graphics library's maths
// (depth mapped to -1..0).
void gxOrthoMatrix(float matrix[4][4], float top, float bottom, float left, float right, float nearZ,
                   float farZ);

// The copy of the embedded frame buffer into an external frame buffer: the
// colour (and depth) a copy with clear leaves behind, and the copy itself.
// xfb receives VI_XFB_WIDTH x VI_XFB_HEIGHT pixels in the video interface's
// format (plVideo_Interface.h: VI_XFB_SIZE bytes).
void gxSetCopyClear(GxColor colour, std::uint32_t z);
void gxCopyDisp(void* xfb, bool clear);

// The state the calls above have set.
const GxState& gxGetState();

// The break-point callback (run when the processor reaches a break point set
// in its command stream). Answers the callback it replaces; null removes it.
using GxBreakPointCallback = void (*)();
GxBreakPointCallback gxSetBreakPointCallback(GxBreakPointCallback callback);

} // namespace pl
