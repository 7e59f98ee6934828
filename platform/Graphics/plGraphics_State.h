#pragma once
// The graphics processor (GX): set-up and synchronisation, the command FIFO
// with its break point and draw-sync tokens, display lists, vertex formats
// and immediate vertices, matrices, projection and viewport, pixel state,
// lights and colour channels, texture-environment stages, texture-coordinate
// generation and the indirect stage, texture and palette objects, and the
// copies out of the embedded frame buffer. Every call writes what it sets
// into one state record (gxGetState) that both backends keep, and is handed
// to the backend as a call record.
//
// The command FIFO: calls that reach the processor are commands; each moves
// the write position (gxGetFifoPtrs) on by the bytes it takes. The processor
// runs them as they come, except past an armed break point: there it stops,
// raises the break-point interrupt (plSystem_Interrupts.h) and holds every
// later command until the break point is moved or disabled. What a command
// does at the processor (a copy, a draw-sync token) happens when it runs.
// gxFlush and gxDrawDone are interrupt delivery points; gxDrawDone waits,
// letting the retraces and interrupts go on, until the processor is idle.
//
// Display lists are byte streams in the processor's format: a primitive is
// its command byte (the primitive ORed with the vertex format), the 16-bit
// vertex count and the vertex data, big-endian, as the vertex descriptor and
// format lay it out; raw register commands written through the write-gather
// pipe keep their bytes; gxEndDisplayList pads with no-operations to a
// multiple of 32. gxCallDisplayList decodes the list against the current
// vertex descriptor and formats and replays it as the same calls.
//
// What a backend provides:
//
//   call                  host backend                        sim backend
//   every call            applied to the shared state          the same, and recorded in the call log
//                                                             (gxGetCallLog, plGraphics_Sim.h)
//   gxBegin ... gxEnd     checked, then drawn into the        recorded with the state in force
//                         embedded frame buffer (gxEfb)       (gxGetDraws); drawn too when a test
//                                                             asks (gxSimRasterise)
//   copies                the embedded frame buffer copied    the same; a test may stall the processor
//                         out, and cleared when asked         (gxSimStallProcessor)
//                         (plGraphics_Copy.h)
//
// Limitations:
// [ ] poking pixels: gxPokeARGB is only recorded
// [ ] state calls in a display list: only primitives and raw register writes go in, state
//     calls made while one is open take effect at once
// [ ] a display list calling another: display lists
//
// The enumerations keep the graphics processor's numbering.
#include <cstdint>

#include "platform/Video/plVideo_Interface.h"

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
    GX_VA_TEX0MTXIDX = 1, // + n for texture coordinate n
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
    GX_NRM_NBT3 = 2,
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
constexpr std::uint32_t GX_PNMTX_SLOTS = 30; // GX_PNMTX0 + 3n for the ten matrices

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

// Primitives (the command byte's upper five bits).
constexpr std::uint32_t GX_TRIANGLES = 0x90;
constexpr std::uint32_t GX_TRIANGLESTRIP = 0x98;
constexpr std::uint32_t GX_TRIANGLEFAN = 0xA0;
constexpr std::uint32_t GX_LINES = 0xA8;
constexpr std::uint32_t GX_LINESTRIP = 0xB0;
constexpr std::uint32_t GX_POINTS = 0xB8;

constexpr std::uint32_t GX_TEXCOORDS = 8;
constexpr std::uint32_t GX_TEXMAPS = 8;
constexpr std::uint32_t GX_LIGHTS = 8;
constexpr std::uint32_t GX_CHANNEL_CONTROLS = 4;
constexpr std::uint32_t GX_KCOLORS = 4;
constexpr std::uint32_t GX_IND_STAGES = 4;
constexpr std::uint32_t GX_IND_MATRICES = 3;

// Texture-coordinate generation: functions (GX_TG_BUMP0 + n: emboss bump
// from the light of channel n), sources, matrices.
constexpr std::uint32_t GX_TG_MTX3x4 = 0;
constexpr std::uint32_t GX_TG_BUMP0 = 2;
constexpr std::uint32_t GX_TG_SRTG = 10;
constexpr std::uint32_t GX_TG_POS = 0;
constexpr std::uint32_t GX_TG_NRM = 1;
constexpr std::uint32_t GX_TG_BINRM = 2;
constexpr std::uint32_t GX_TG_TANGENT = 3;
constexpr std::uint32_t GX_TG_TEXCOORD0 = 12;
constexpr std::uint32_t GX_TG_COLOR0 = 19;
constexpr std::uint32_t GX_TEXMTX0 = 30;   // + 3n for the ten texture matrices
constexpr std::uint32_t GX_PTTEXMTX0 = 64; // + 3n for the twenty post-transform matrices
constexpr std::uint32_t GX_PTIDENTITY = 125;
constexpr std::uint32_t GX_PTTEXMTX_COUNT = 20;
constexpr std::uint32_t GX_MTX3x4 = 0;
constexpr std::uint32_t GX_MTX2x4 = 1;

// Colour channels.
constexpr std::uint32_t GX_COLOR0 = 0;
constexpr std::uint32_t GX_COLOR1 = 1;
constexpr std::uint32_t GX_ALPHA0 = 2;
constexpr std::uint32_t GX_ALPHA1 = 3;
constexpr std::uint32_t GX_COLOR1A1 = 5;
constexpr std::uint32_t GX_DF_SIGN = 1;
constexpr std::uint32_t GX_DF_CLAMP = 2;
constexpr std::uint32_t GX_AF_SPEC = 0;
constexpr std::uint32_t GX_AF_SPOT = 1;

// Lights: GX_LIGHT0 << n is light n; masks OR them.
constexpr std::uint32_t GX_LIGHT0 = 1;
constexpr std::uint32_t GX_LIGHT_NULL = 0;

enum GxSpotFn : std::uint32_t
{
    GX_SP_OFF = 0,
    GX_SP_FLAT = 1,
    GX_SP_COS = 2,
    GX_SP_COS2 = 3,
    GX_SP_SHARP = 4,
    GX_SP_RING1 = 5,
    GX_SP_RING2 = 6,
};

// Texture formats; GX_TF_C8 and friends index a palette (TLUT).
enum GxTexFormat : std::uint32_t
{
    GX_TF_I4 = 0x0,
    GX_TF_I8 = 0x1,
    GX_TF_IA4 = 0x2,
    GX_TF_IA8 = 0x3,
    GX_TF_RGB565 = 0x4,
    GX_TF_RGB5A3 = 0x5,
    GX_TF_RGBA8 = 0x6,
    GX_TF_C4 = 0x8,
    GX_TF_C8 = 0x9,
    GX_TF_C14X2 = 0xA,
    GX_TF_CMPR = 0xE,
};

enum GxTlutFormat : std::uint32_t
{
    GX_TL_IA8 = 0,
    GX_TL_RGB565 = 1,
    GX_TL_RGB5A3 = 2,
};

constexpr std::uint32_t GX_CLAMP = 0;
constexpr std::uint32_t GX_REPEAT = 1;
constexpr std::uint32_t GX_MIRROR = 2;
constexpr std::uint32_t GX_NEAR = 0;
constexpr std::uint32_t GX_LINEAR = 1;
constexpr std::uint32_t GX_ANISO_1 = 0;
constexpr std::uint32_t GX_TLUTS = 20; // palette slots GX_TLUT0 ...

// Texture-environment presets (gxSetTevOp), konst colours and more inputs.
enum GxTevMode : std::uint32_t
{
    GX_MODULATE = 0,
    GX_DECAL = 1,
    GX_BLEND = 2,
    GX_REPLACE = 3,
    GX_PASSCLR = 4,
};
constexpr std::uint32_t GX_CC_C1 = 4;
constexpr std::uint32_t GX_CC_A1 = 5;
constexpr std::uint32_t GX_CC_C2 = 6;
constexpr std::uint32_t GX_CC_A2 = 7;
constexpr std::uint32_t GX_CC_HALF = 13;
constexpr std::uint32_t GX_CC_KONST = 14;
constexpr std::uint32_t GX_CA_A1 = 2;
constexpr std::uint32_t GX_CA_A2 = 3;
constexpr std::uint32_t GX_CA_KONST = 6;
constexpr std::uint32_t GX_TEV_SUB = 1;
constexpr std::uint32_t GX_TEVREG1 = 2;
constexpr std::uint32_t GX_TEVREG2 = 3;
constexpr std::uint32_t GX_TEV_KCSEL_1 = 0x00;
constexpr std::uint32_t GX_TEV_KASEL_1 = 0x00;

// Alpha compare combination.
constexpr std::uint32_t GX_AOP_AND = 0;
constexpr std::uint32_t GX_AOP_OR = 1;

// Embedded-frame-buffer pixel formats and depth compression.
constexpr std::uint32_t GX_PF_RGB8_Z24 = 0;
constexpr std::uint32_t GX_PF_RGB565_Z16 = 2;
constexpr std::uint32_t GX_ZC_LINEAR = 0;

// Indirect texturing.
constexpr std::uint32_t GX_INDTEXSTAGE0 = 0;
constexpr std::uint32_t GX_ITM_OFF = 0;
constexpr std::uint32_t GX_ITM_0 = 1;

// The pixel stage's numbering: the rest of the indirect set-up (formats,
// biases on s, t and u, the dynamic matrices, wraps, bump alpha, coordinate
// scales as powers of two), texture filters with mipmaps, texture maps used
// for coordinates only, the other TEV operations, biases, scales, konst
// selections and rasterised inputs, the other alpha combinations and the fog
// types (bit 3: orthographic).
constexpr std::uint32_t GX_ITF_8 = 0, GX_ITF_5 = 1, GX_ITF_4 = 2, GX_ITF_3 = 3;
constexpr std::uint32_t GX_ITB_NONE = 0, GX_ITB_S = 1, GX_ITB_T = 2, GX_ITB_U = 4, GX_ITB_STU = 7;
constexpr std::uint32_t GX_ITM_S0 = 5, GX_ITM_T0 = 9;
constexpr std::uint32_t GX_ITW_OFF = 0, GX_ITW_256 = 1, GX_ITW_16 = 5, GX_ITW_0 = 6;
constexpr std::uint32_t GX_ITBA_OFF = 0, GX_ITBA_S = 1, GX_ITBA_T = 2, GX_ITBA_U = 3;
constexpr std::uint32_t GX_ITS_1 = 0;
constexpr std::uint32_t GX_NEAR_MIP_NEAR = 2, GX_LIN_MIP_NEAR = 3, GX_NEAR_MIP_LIN = 4, GX_LIN_MIP_LIN = 5;
constexpr std::uint32_t GX_TEXMAP_DISABLE = 0x100;
constexpr std::uint32_t GX_TEV_COMP_R8_GT = 8, GX_TEV_COMP_R8_EQ = 9, GX_TEV_COMP_GR16_GT = 10,
                        GX_TEV_COMP_GR16_EQ = 11, GX_TEV_COMP_BGR24_GT = 12, GX_TEV_COMP_BGR24_EQ = 13,
                        GX_TEV_COMP_RGB8_GT = 14, GX_TEV_COMP_RGB8_EQ = 15, GX_TEV_COMP_A8_GT = 14,
                        GX_TEV_COMP_A8_EQ = 15;
constexpr std::uint32_t GX_TB_ADDHALF = 1, GX_TB_SUBHALF = 2;
constexpr std::uint32_t GX_CS_SCALE_2 = 1, GX_CS_SCALE_4 = 2, GX_CS_DIVIDE_2 = 3;
// Konst selections: 0 to 7 the fractions 1, 7/8 ... 1/8; GX_TEV_KCSEL_K0 + n
// konst colour n (colour only); then K0_R + n, K0_G + n, K0_B + n, K0_A + n.
constexpr std::uint32_t GX_TEV_KCSEL_1_2 = 0x04, GX_TEV_KCSEL_K0 = 0x0C, GX_TEV_KCSEL_K0_R = 0x10,
                        GX_TEV_KCSEL_K0_G = 0x14, GX_TEV_KCSEL_K0_B = 0x18, GX_TEV_KCSEL_K0_A = 0x1C;
constexpr std::uint32_t GX_COLOR_ZERO = 6, GX_ALPHA_BUMP = 7, GX_ALPHA_BUMPN = 8;
constexpr std::uint32_t GX_AOP_XOR = 2, GX_AOP_XNOR = 3;
constexpr std::uint32_t GX_FOG_NONE = 0, GX_FOG_PERSP_LIN = 2, GX_FOG_PERSP_EXP = 4, GX_FOG_PERSP_EXP2 = 5,
                        GX_FOG_PERSP_REVEXP = 6, GX_FOG_PERSP_REVEXP2 = 7, GX_FOG_ORTHO_LIN = 10;

// Copy-only formats: depth (GX_TF_Z*, GX_CTF_Z*) and single channels or
// pairs of them, in the tiled layout of the texture format of the same bit
// size (R4/Z4 as I4, A8/R8/G8/B8/Z8 as I8, RA4 as IA4, RA8/RG8/GB8/Z16 as
// IA8, Z24X8 as RGBA8).
constexpr std::uint32_t GX_TF_Z8 = 0x11, GX_TF_Z16 = 0x13, GX_TF_Z24X8 = 0x16;
constexpr std::uint32_t GX_CTF_R4 = 0x20, GX_CTF_RA4 = 0x22, GX_CTF_RA8 = 0x23, GX_CTF_A8 = 0x27,
                        GX_CTF_R8 = 0x28, GX_CTF_G8 = 0x29, GX_CTF_B8 = 0x2A, GX_CTF_RG8 = 0x2B,
                        GX_CTF_GB8 = 0x2C;
constexpr std::uint32_t GX_CTF_Z4 = 0x30, GX_CTF_Z8M = 0x39, GX_CTF_Z8L = 0x3A, GX_CTF_Z16L = 0x3C;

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
    std::uint32_t wrapS = GX_CLAMP;
    std::uint32_t wrapT = GX_CLAMP;
    bool mipmap = false;
    std::uint32_t tlut = 0; // colour-index formats: the palette slot
    std::uint32_t minFilter = GX_LINEAR;
    std::uint32_t magFilter = GX_LINEAR;
    float minLod = 0.0f;
    float maxLod = 0.0f;
    float lodBias = 0.0f;
    bool biasClamp = false;
    bool edgeLod = false;
    std::uint32_t maxAniso = GX_ANISO_1;
    bool operator==(const GxTexObj&) const = default;
};

// A palette for the colour-index formats.
struct GxTlutObj
{
    const void* data = nullptr;
    std::uint32_t format = GX_TL_IA8;
    std::uint32_t entries = 0;
    bool operator==(const GxTlutObj&) const = default;
};

// A light as gxInitLight... leave it for gxLoadLightObjImm.
struct GxLightObj
{
    GxColor color;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};
    float angleAttenuation[3] = {1.0f, 0.0f, 0.0f};    // a0, a1, a2
    float distanceAttenuation[3] = {1.0f, 0.0f, 0.0f}; // k0, k1, k2
    bool operator==(const GxLightObj&) const = default;
};

struct GxFog
{
    std::uint32_t type = 0;
    float startZ = 0.0f, endZ = 0.0f, nearZ = 0.0f, farZ = 0.0f;
    GxColor color;
};

// The one indirect stage's set-up and the indirect matrices.
struct GxIndStage
{
    std::uint32_t texCoord = GX_TEXCOORD_NULL;
    std::uint32_t texMap = GX_TEXMAP_NULL;
    std::uint32_t scaleS = 0, scaleT = 0;
};

struct GxIndMatrix
{
    float offset[2][3] = {};
    std::int8_t scaleExponent = 0;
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
    std::uint32_t colorBias = GX_TB_ZERO, colorScale = GX_CS_SCALE_1;
    std::uint32_t alphaBias = GX_TB_ZERO, alphaScale = GX_CS_SCALE_1;
    std::uint32_t konstColorSel = GX_TEV_KCSEL_1;
    std::uint32_t konstAlphaSel = GX_TEV_KASEL_1;
    // Indirect: stage, format, bias, matrix, wrap s and t, add-previous, unmodified
    // level of detail, alpha; all 0 is a direct stage.
    std::uint32_t indirect[9] = {};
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
    bool normalise = false;
    std::uint32_t postMatrix = GX_PTIDENTITY;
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
    GxChannelControl channelControls[GX_CHANNEL_CONTROLS]; // GX_COLOR0, GX_COLOR1, GX_ALPHA0, GX_ALPHA1
    GxColor ambientColors[2];
    GxColor materialColors[2];
    GxLightObj lights[GX_LIGHTS];
    std::uint8_t lightsLoaded = 0; // bit n: light n
    std::uint8_t texGens = 0;
    GxTexCoordGen texCoordGens[GX_TEXCOORDS];
    GxTexObj texMaps[GX_TEXMAPS];
    std::uint8_t texMapsLoaded = 0; // bit n: map n
    GxColor copyClear;
    std::uint32_t copyClearZ = 0x00FFFFFF;

    bool alphaUpdate = true;
    bool dither = true;
    bool zCompareBeforeTexture = true;
    std::uint32_t pixelFormat = GX_PF_RGB8_Z24;
    std::uint32_t zFormat = GX_ZC_LINEAR;
    bool fieldRendering = false, halfAspect = false;
    std::uint32_t lineWidth = 6, lineTexOffset = 0; // sixths of a pixel
    std::uint32_t jitterField = 0;
    std::uint32_t alphaCompare[5] = {GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0}; // comp0, ref0, op, comp1, ref1
    GxFog fog;
    GxColor tevKColors[GX_KCOLORS];
    std::int16_t tevRegistersS10[GX_TEV_REGISTERS][4] = {};
    GxIndStage indStages[GX_IND_STAGES];
    GxIndMatrix indMatrices[GX_IND_MATRICES];
    float normalMatrices[GX_PNMTX_SLOTS][3][3] = {};
    // Texture matrices by id (GX_TEXMTX0 + 3n; 2x4 ones fill rows 0 and 1).
    float textureMatrices[GX_IDENTITY][3][4] = {};
    // Post-transform matrices by number (GX_PTTEXMTX0 + 3n is number n).
    float postTextureMatrices[GX_PTTEXMTX_COUNT][3][4] = {};
    const void* arrays[GX_VA_COUNT] = {};
    std::uint8_t arrayStrides[GX_VA_COUNT] = {};
    GxTlutObj tluts[GX_TLUTS];
    std::uint32_t dispCopySource[4] = {0, 0, 640, 480}; // left, top, width, height
    std::uint32_t dispCopyWidth = 640, dispCopyLines = 480;
    float dispCopyYScale = 1.0f;
    std::uint32_t texCopySource[4] = {0, 0, 0, 0};
    std::uint32_t texCopyWidth = 0, texCopyHeight = 0, texCopyFormat = GX_TF_RGBA8;
    bool texCopyMipmap = false;
    std::uint32_t miscToken = 0, miscValue = 0;
    std::uint32_t gpMetric[2] = {0x23, 0x16}; // both performance counters off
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
                  std::uint32_t format, std::uint32_t wrapS = GX_CLAMP, std::uint32_t wrapT = GX_CLAMP,
                  bool mipmap = false);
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

// ---------------------------------------------------------------------------
// Set-up, the command FIFO and synchronisation.

// The FIFO as the library describes it.
struct GxFifoObj
{
    void* base = nullptr;
    std::uint32_t size = 0;
};

// Back to the power-on state with the FIFO at base (size bytes); the
// processor becomes a source that a waiting thread steps. Answers the FIFO.
GxFifoObj* gxInit(void* base, std::uint32_t size);
GxFifoObj* gxGetCPUFifo();
// Where the processor reads and the processor writes, inside the FIFO.
void gxGetFifoPtrs(const GxFifoObj* fifo, void** readPointer, void** writePointer);
void gxFlush();
void gxDrawDone();
// Commands not yet run are dropped; the break point is disabled.
void gxAbortFrame();
void gxSetDrawSync(std::uint16_t token);
// The last token the processor has passed (0 before any).
std::uint16_t gxReadDrawSync();
// A break point at a write position of the FIFO (as gxGetFifoPtrs gives it).
void gxEnableBreakPt(void* writePointer);
void gxDisableBreakPt();
void gxSetMisc(std::uint32_t token, std::uint32_t value);
void gxSetGPMetric(std::uint32_t metric0, std::uint32_t metric1);
void gxClearGPMetric();
void gxInvalidateVtxCache();
void gxInvalidateTexAll();
void gxResetWriteGatherPipe();
// Raw bytes through the write-gather pipe, big-endian (register commands).
void gxWriteU8(std::uint8_t value);
void gxWriteU16(std::uint16_t value);
void gxWriteU32(std::uint32_t value);
void gxWriteF32(float value);

// ---------------------------------------------------------------------------
// Display lists.

// Commands go into list (size bytes, 32-byte aligned) until gxEndDisplayList,
// which answers the bytes used, a multiple of 32, or 0 when they did not fit.
void gxBeginDisplayList(void* list, std::uint32_t size);
std::uint32_t gxEndDisplayList();
// Replays a list: decoded against the current vertex descriptor and formats
// into the calls that made it. A list that does not decode (an unknown
// command, a primitive cut short) is replayed up to the fault and counted as
// an error.
void gxCallDisplayList(const void* list, std::uint32_t bytes);

// ---------------------------------------------------------------------------
// Vertices.

void gxSetArray(std::uint32_t attr, const void* base, std::uint8_t stride);
// Immediate vertex data, in the order the descriptor gives (a matrix index,
// position, normal, colours, texture coordinates). Into a display list, a
// call whose form does not match the attribute's descriptor and format is
// counted as an error: its bytes would not decode back into it.
void gxMatrixIndex1x8(std::uint8_t index);
void gxPosition3f32(float x, float y, float z);
void gxPosition3s16(std::int16_t x, std::int16_t y, std::int16_t z);
void gxPosition3u16(std::uint16_t x, std::uint16_t y, std::uint16_t z);
void gxPosition2f32(float x, float y);
void gxPosition1x16(std::uint16_t index);
void gxPosition1x8(std::uint8_t index);
void gxNormal3f32(float x, float y, float z);
void gxNormal3s16(std::int16_t x, std::int16_t y, std::int16_t z);
void gxNormal1x16(std::uint16_t index);
void gxNormal1x8(std::uint8_t index);
void gxColor4u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
// Recorded as the four bytes (gxColor4u8), red in the high byte.
void gxColor1u32(std::uint32_t rgba);
void gxColor1x16(std::uint16_t index);
void gxColor1x8(std::uint8_t index);
void gxTexCoord2f32(float s, float t);
void gxTexCoord1x16(std::uint16_t index);
void gxTexCoord1x8(std::uint8_t index);
// Any form: attr, the values of one call and the component type they are
// sent as (the decoder replays through this). The call's name follows from
// them, e.g. GX_VA_POS, 3 values of GX_S16: GXPosition3s16.
void gxVertexValues(std::uint32_t attr, const double* values, std::uint32_t count, std::uint32_t type);
void gxVertexIndex(std::uint32_t attr, std::uint32_t index, std::uint32_t indexType);

// ---------------------------------------------------------------------------
// Matrices, projection, viewport, pixel state.

void gxLoadNrmMtxImm(const float matrix[3][4], std::uint32_t slot);
void gxLoadTexMtxImm(const float matrix[3][4], std::uint32_t id, std::uint32_t type);
void gxSetViewportJitter(float x, float y, float width, float height, float nearZ, float farZ,
                         std::uint32_t field);
void gxSetLineWidth(std::uint8_t width, std::uint32_t texOffsets);
void gxSetFieldMode(bool fieldRendering, bool halfAspect);
void gxSetPixelFmt(std::uint32_t pixelFormat, std::uint32_t zFormat);
void gxSetAlphaUpdate(bool on);
void gxSetDither(bool on);
void gxSetZCompLoc(bool beforeTexture);
void gxSetAlphaCompare(std::uint32_t comp0, std::uint8_t ref0, std::uint32_t op, std::uint32_t comp1,
                       std::uint8_t ref1);
void gxSetFog(std::uint32_t type, float startZ, float endZ, float nearZ, float farZ, GxColor color);

// ---------------------------------------------------------------------------
// Copies out of the embedded frame buffer.

void gxSetDispCopySrc(std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height);
void gxSetDispCopyDst(std::uint16_t width, std::uint16_t lines);
// Answers the lines a copy of the display-copy source's height gives at
// that vertical scale.
std::uint32_t gxSetDispCopyYScale(float scale);
void gxSetTexCopySrc(std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height);
void gxSetTexCopyDst(std::uint16_t width, std::uint16_t height, std::uint32_t format, bool mipmap);
// Copies the texture-copy source into dest in the texture-copy format.
void gxCopyTex(void* dest, bool clear);
void gxPokeARGB(std::uint16_t x, std::uint16_t y, std::uint32_t argb);

// ---------------------------------------------------------------------------
// Lights and colour channels.

void gxInitLightColor(GxLightObj* light, GxColor color);
void gxInitLightPos(GxLightObj* light, float x, float y, float z);
void gxInitLightDir(GxLightObj* light, float x, float y, float z);
void gxInitLightAttn(GxLightObj* light, float a0, float a1, float a2, float k0, float k1, float k2);
// The angle attenuation of a spot with a cut-off angle in degrees; a cut-off
// outside (0, 90] or GX_SP_OFF turns the spot off.
void gxInitLightSpot(GxLightObj* light, float cutoff, GxSpotFn function);
// light: one GX_LIGHT0 << n.
void gxLoadLightObjImm(const GxLightObj* light, std::uint32_t lightId);
void gxSetChanAmbColor(std::uint32_t channel, GxColor color);
void gxSetChanMatColor(std::uint32_t channel, GxColor color);

// ---------------------------------------------------------------------------
// Texture environment, texture coordinates, indirect stage.

void gxSetTevOp(std::uint32_t stage, GxTevMode mode);
void gxSetTevKColor(std::uint32_t id, GxColor color);
void gxSetTevKColorSel(std::uint32_t stage, std::uint32_t selection);
void gxSetTevKAlphaSel(std::uint32_t stage, std::uint32_t selection);
void gxSetTevColorS10(std::uint32_t reg, const std::int16_t rgba[4]);
void gxSetTexCoordGen2(std::uint32_t coord, std::uint32_t function, std::uint32_t source,
                       std::uint32_t matrix, bool normalise, std::uint32_t postMatrix);
void gxSetTevDirect(std::uint32_t stage);
void gxSetTevIndirect(std::uint32_t stage, std::uint32_t indStage, std::uint32_t format, std::uint32_t bias,
                      std::uint32_t matrix, std::uint32_t wrapS, std::uint32_t wrapT, bool addPrevious,
                      bool unmodifiedLod, std::uint32_t alpha);
// An emboss-style bump stage: indirect stage indStage through matrix, full
// 8-bit offsets, no bias on the normal's z.
void gxSetTevIndBumpXYZ(std::uint32_t stage, std::uint32_t indStage, std::uint32_t matrix);
void gxSetIndTexOrder(std::uint32_t indStage, std::uint32_t texCoord, std::uint32_t texMap);
void gxSetIndTexCoordScale(std::uint32_t indStage, std::uint32_t scaleS, std::uint32_t scaleT);
// matrix: GX_ITM_0 + n.
void gxSetIndTexMtx(std::uint32_t matrix, const float offset[2][3], std::int8_t scaleExponent);

// ---------------------------------------------------------------------------
// Textures and palettes.

void gxInitTexObjCI(GxTexObj* obj, const void* data, std::uint32_t width, std::uint32_t height,
                    std::uint32_t format, std::uint32_t wrapS, std::uint32_t wrapT, bool mipmap,
                    std::uint32_t tlut);
void gxInitTexObjLOD(GxTexObj* obj, std::uint32_t minFilter, std::uint32_t magFilter, float minLod,
                     float maxLod, float lodBias, bool biasClamp, bool edgeLod, std::uint32_t maxAniso);
void gxInitTlutObj(GxTlutObj* tlut, const void* data, std::uint32_t format, std::uint16_t entries);
void gxLoadTlut(const GxTlutObj* tlut, std::uint32_t slot);
// Bytes a texture takes in its tiled layout: the format's tiles (8 x 8 for
// the 4-bit formats, 8 x 4 for the 8-bit ones, 4 x 4 otherwise; 32 bytes a
// tile, 64 for RGBA8) covering each level; with mipmaps, levels halve down
// to 1 x 1 but at most maxLevels of them (0: all). 0 for an unknown format.
std::uint32_t gxGetTexBufferSize(std::uint16_t width, std::uint16_t height, std::uint32_t format, bool mipmap,
                                 std::uint8_t maxLevels);

// ---------------------------------------------------------------------------
// Render modes (the console's standard ones).

extern const GxRenderMode GX_NTSC_480_INT_DF;
extern const GxRenderMode GX_NTSC_480_PROG;
extern const GxRenderMode GX_PAL_528_INT_DF;
extern const GxRenderMode GX_EURGB60_480_INT_DF;
extern const GxRenderMode GX_EURGB60_480_PROG;
extern const GxRenderMode GX_MPAL_480_INT_DF;
extern const GxRenderMode GX_MPAL_480_PROG;

} // namespace pl
