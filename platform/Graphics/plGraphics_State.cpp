#include "platform/Graphics/plGraphics_Backend.h"

#include <cstring>

#include "platform/Video/plVideo_Xfb.h"

namespace pl
{

namespace
{
GxState g_state;
std::uint32_t g_errors = 0;

// The primitive being built between gxBegin and gxEnd.
bool g_inPrimitive = false;
GxDraw g_current;
std::uint16_t g_expected = 0;
bool g_positionPending = false;

bool validStage(std::uint32_t stage)
{
    if (stage < GX_TEV_STAGES)
        return true;
    ++g_errors;
    return false;
}

// A vertex starts with its position; the texture coordinate completes it.
GxVertex* nextVertex()
{
    if (!g_inPrimitive || g_current.vertices.size() >= g_expected)
    {
        ++g_errors;
        return nullptr;
    }
    g_current.vertices.emplace_back();
    return &g_current.vertices.back();
}
} // namespace

void gxSetColorUpdate(bool on)
{
    g_state.colorUpdate = on;
}

void gxSetScissor(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height)
{
    g_state.scissor[0] = left;
    g_state.scissor[1] = top;
    g_state.scissor[2] = width;
    g_state.scissor[3] = height;
}

void gxGetScissor(std::uint32_t* left, std::uint32_t* top, std::uint32_t* width, std::uint32_t* height)
{
    *left = g_state.scissor[0];
    *top = g_state.scissor[1];
    *width = g_state.scissor[2];
    *height = g_state.scissor[3];
}

void gxSetScissorBoxOffset(std::int32_t x, std::int32_t y)
{
    g_state.scissorOffset[0] = x;
    g_state.scissorOffset[1] = y;
}

void gxSetViewport(float x, float y, float width, float height, float nearZ, float farZ)
{
    const float v[6] = {x, y, width, height, nearZ, farZ};
    std::memcpy(g_state.viewport, v, sizeof v);
}

void gxGetViewportv(float viewport[6])
{
    std::memcpy(viewport, g_state.viewport, sizeof g_state.viewport);
}

void gxSetProjection(const float matrix[4][4], GxProjection type)
{
    std::memcpy(g_state.projection, matrix, sizeof g_state.projection);
    g_state.projectionType = type;
}

void gxSetCopyFilter(bool antiAliasing, const std::uint8_t samplePattern[12][2], bool verticalFilterOn,
                     const std::uint8_t verticalFilter[7])
{
    g_state.copyAntiAliasing = antiAliasing;
    std::memcpy(g_state.copySamplePattern, samplePattern, sizeof g_state.copySamplePattern);
    g_state.copyVerticalFilterOn = verticalFilterOn;
    std::memcpy(g_state.copyVerticalFilter, verticalFilter, sizeof g_state.copyVerticalFilter);
}

void gxSetCullMode(GxCullMode mode)
{
    g_state.cullMode = mode;
}

void gxGetCullMode(GxCullMode* mode)
{
    *mode = g_state.cullMode;
}

void gxSetZMode(bool compare, GxCompare function, bool update)
{
    g_state.zCompare = compare;
    g_state.zFunction = function;
    g_state.zUpdate = update;
}

void gxSetBlendMode(GxBlendMode mode, GxBlendFactor source, GxBlendFactor destination, GxLogicOp op)
{
    g_state.blendMode = mode;
    g_state.blendSource = source;
    g_state.blendDestination = destination;
    g_state.logicOp = op;
}

void gxSetNumIndStages(std::uint8_t count)
{
    g_state.indirectStages = count;
}

void gxSetTevSwapMode(std::uint32_t stage, std::uint8_t rasTable, std::uint8_t texTable)
{
    if (!validStage(stage))
        return;
    g_state.tev[stage].rasSwap = rasTable;
    g_state.tev[stage].texSwap = texTable;
}

void gxSetTevSwapModeTable(std::uint32_t table, GxChannel red, GxChannel green, GxChannel blue,
                           GxChannel alpha)
{
    if (table >= GX_SWAP_TABLES)
    {
        ++g_errors;
        return;
    }
    g_state.swapTables[table][0] = red;
    g_state.swapTables[table][1] = green;
    g_state.swapTables[table][2] = blue;
    g_state.swapTables[table][3] = alpha;
}

void gxSetDispCopyGamma(GxGamma gamma)
{
    g_state.copyGamma = gamma;
}

void gxClearVtxDesc()
{
    for (std::uint32_t& d : g_state.vtxDesc)
        d = GX_NONE;
}

void gxSetVtxDesc(std::uint32_t attr, std::uint32_t type)
{
    if (attr >= GX_VA_COUNT)
    {
        ++g_errors;
        return;
    }
    g_state.vtxDesc[attr] = type;
}

void gxSetVtxAttrFmt(std::uint32_t format, std::uint32_t attr, std::uint32_t count, std::uint32_t type,
                     std::uint8_t fraction)
{
    if (format >= GX_VTXFMT_COUNT || attr >= GX_VA_COUNT)
    {
        ++g_errors;
        return;
    }
    g_state.vtxFormat[format][attr] = {count, type, fraction};
}

void gxLoadPosMtxImm(const float matrix[3][4], std::uint32_t slot)
{
    if (slot >= GX_PNMTX_SLOTS)
    {
        ++g_errors;
        return;
    }
    std::memcpy(g_state.positionMatrices[slot], matrix, sizeof g_state.positionMatrices[slot]);
}

void gxSetCurrentMtx(std::uint32_t slot)
{
    g_state.currentMatrix = slot;
}

void gxSetNumChans(std::uint8_t count)
{
    g_state.channels = count;
}

void gxSetChanCtrl(std::uint32_t channel, bool lighting, std::uint32_t ambientSource,
                   std::uint32_t materialSource, std::uint32_t lightMask, std::uint32_t diffuse,
                   std::uint32_t attenuation)
{
    if (channel != GX_COLOR0A0)
    {
        ++g_errors;
        return;
    }
    g_state.channelControl = {lighting, ambientSource, materialSource, lightMask, diffuse, attenuation};
}

void gxSetNumTexGens(std::uint8_t count)
{
    g_state.texGens = count;
}

void gxSetTexCoordGen(std::uint32_t coord, std::uint32_t function, std::uint32_t source, std::uint32_t matrix)
{
    if (coord != GX_TEXCOORD0)
    {
        ++g_errors;
        return;
    }
    g_state.texCoordGen = {function, source, matrix};
}

void gxSetNumTevStages(std::uint8_t count)
{
    g_state.tevStages = count;
}

void gxSetTevOrder(std::uint32_t stage, std::uint32_t texCoord, std::uint32_t texMap, std::uint32_t channel)
{
    if (!validStage(stage))
        return;
    g_state.tev[stage].texCoord = texCoord;
    g_state.tev[stage].texMap = texMap;
    g_state.tev[stage].channel = channel;
}

void gxSetTevColorIn(std::uint32_t stage, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    if (!validStage(stage))
        return;
    const std::uint32_t in[4] = {a, b, c, d};
    std::memcpy(g_state.tev[stage].colorIn, in, sizeof in);
}

void gxSetTevAlphaIn(std::uint32_t stage, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    if (!validStage(stage))
        return;
    const std::uint32_t in[4] = {a, b, c, d};
    std::memcpy(g_state.tev[stage].alphaIn, in, sizeof in);
}

void gxSetTevColorOp(std::uint32_t stage, std::uint32_t op, std::uint32_t, std::uint32_t, bool clamp,
                     std::uint32_t out)
{
    if (!validStage(stage))
        return;
    g_state.tev[stage].colorOp = op;
    g_state.tev[stage].colorClamp = clamp;
    g_state.tev[stage].colorOut = out;
}

void gxSetTevAlphaOp(std::uint32_t stage, std::uint32_t op, std::uint32_t, std::uint32_t, bool clamp,
                     std::uint32_t out)
{
    if (!validStage(stage))
        return;
    g_state.tev[stage].alphaOp = op;
    g_state.tev[stage].alphaClamp = clamp;
    g_state.tev[stage].alphaOut = out;
}

void gxSetTevColor(std::uint32_t reg, GxColor color)
{
    if (reg >= GX_TEV_REGISTERS)
    {
        ++g_errors;
        return;
    }
    g_state.tevRegisters[reg] = color;
}

void gxInitTexObj(GxTexObj* obj, const void* data, std::uint32_t width, std::uint32_t height,
                  std::uint32_t format)
{
    *obj = {data, width, height, format};
}

void gxLoadTexObj(const GxTexObj* obj, std::uint32_t map)
{
    // Only the first texture map is used by the overlays.
    if (map != GX_TEXMAP0)
    {
        ++g_errors;
        return;
    }
    g_state.texMap0 = *obj;
    g_state.texMap0Loaded = true;
}

void gxBegin(std::uint32_t primitive, std::uint32_t vtxFormat, std::uint16_t vertexCount)
{
    if (g_inPrimitive || vtxFormat >= GX_VTXFMT_COUNT)
        ++g_errors;
    g_inPrimitive = true;
    g_positionPending = false;
    g_expected = vertexCount;
    g_current = GxDraw();
    g_current.primitive = primitive;
    g_current.vtxFormat = vtxFormat;
    g_current.vertices.reserve(vertexCount);
    g_current.state = g_state;
}

void gxPosition2s16(std::int16_t x, std::int16_t y)
{
    if (GxVertex* v = nextVertex())
    {
        v->x = x;
        v->y = y;
        g_positionPending = true;
    }
}

void gxTexCoord2s16(std::int16_t s, std::int16_t t)
{
    if (!g_inPrimitive || !g_positionPending || g_current.vertices.empty())
    {
        ++g_errors;
        return;
    }
    g_current.vertices.back().s = s;
    g_current.vertices.back().t = t;
    g_positionPending = false;
}

void gxEnd()
{
    if (!g_inPrimitive)
    {
        ++g_errors;
        return;
    }
    if (g_current.vertices.size() != g_expected)
        ++g_errors;
    g_inPrimitive = false;
    gxBackendDraw(std::move(g_current));
    g_current = GxDraw();
}

void gxOrthoMatrix(float m[4][4], float top, float bottom, float left, float right, float nearZ, float farZ)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = 0.0f;
    const float rl = 1.0f / (right - left);
    const float tb = 1.0f / (top - bottom);
    const float fn = 1.0f / (farZ - nearZ);
    m[0][0] = 2.0f * rl;
    m[0][3] = -(right + left) * rl;
    m[1][1] = 2.0f * tb;
    m[1][3] = -(top + bottom) * tb;
    m[2][2] = -fn;
    m[2][3] = -farZ * fn;
    m[3][3] = 1.0f;
}

const GxState& gxGetState()
{
    return g_state;
}

std::uint32_t gxSharedErrorCount()
{
    return g_errors;
}

void gxSharedReset()
{
    g_state = GxState();
    g_errors = 0;
    g_inPrimitive = false;
    g_positionPending = false;
    g_expected = 0;
    g_current = GxDraw();
}

void gxSetCopyClear(GxColor colour, std::uint32_t z)
{
    g_state.copyClear = colour;
    g_state.copyClearZ = z;
}

void gxCopyDisp(void* xfb, bool)
{
    // Nothing is rasterised, so the embedded frame buffer holds the clear
    // colour whether or not this copy clears it.
    if (xfb)
        viFillXfb(static_cast<std::uint8_t*>(xfb), g_state.copyClear.r, g_state.copyClear.g, g_state.copyClear.b);
}

} // namespace pl
