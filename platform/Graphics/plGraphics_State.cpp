// The graphics processor's state calls: each checks its arguments, is
// recorded, and sets the state the rasteriser and the copies read.
//
// Map of the file, in order:
//  - argument checks, the call record and the error count;
//  - pixel-engine switches, fog, scissor, viewport, projection, cull, depth
//    and blend modes, copy sources and destinations;
//  - vertex descriptor, formats and matrices;
//  - colour channels and lights;
//  - texture coordinates, the texture environment, the indirect stage;
//  - textures and palettes;
//  - render modes;
//  - the orthographic matrix and the readers of the state.
#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/Graphics/plGraphics_Copy.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/Matrix/plMatrix_Mtx.h"

namespace pl
{

namespace
{
// The single copy of the state. Setters write it as soon as they have issued their call, so it
// holds what the program last asked for even while commands wait in the queue.
GxState g_state;
// Grows by one for each refused argument test and goes back to 0 in gxSharedReset.
std::uint32_t g_errors = 0;

// Hands its argument back so that a caller can count an error and refuse the call in one
// expression. Where tests are joined with ||, the first failure ends them, so one bad call counts
// once.
bool check(bool ok)
{
    if (!ok)
        ++g_errors;
    return ok;
}

// Tests against the number of stages there are, not the number gxSetNumTevStages switched on, so a
// stage may be set up before it is in use.
bool validStage(std::uint32_t stage)
{
    return check(stage < GX_TEV_STAGES);
}

// Matrix ids step by three rows of the transform unit's memory.
bool validMatrixSlot(std::uint32_t slot)
{
    // A slot is the number of a matrix's first row: 0, 3 and 6 each start a matrix, while 4 would
    // start inside one and is refused.
    return check(slot < GX_PNMTX_SLOTS && slot % 3 == 0);
}

// A matrix load takes its header and a word a value.
constexpr std::uint32_t matrixBytes(std::uint32_t values)
{
    // Twelve values, a full 3 x 4 matrix, come to 5 + 48 = 53 bytes.
    return 5 + 4 * values;
}
} // namespace

// Gives out the state itself. Changes made through this reference are neither recorded nor
// checked, and no command goes out for them.
GxState& gxWritableState()
{
    return g_state;
}

void gxCountError()
{
    ++g_errors;
}

// Arguments beyond MAX_ARGS are left out of the record without counting an error, so a long call
// still goes through but its record is cut short.
GxCall gxMakeCall(const char* name, std::initializer_list<GxCallArg> args)
{
    GxCall call;
    call.name = name;
    for (const GxCallArg& a : args)
        if (call.count < GxCall::MAX_ARGS)
            call.args[call.count++] = a;
    return call;
}

// Adds values behind the arguments already in the call and stops when it is full. Callers that
// then store one more argument do so without a test, so MAX_ARGS has to be at least 17: the
// sixteen values of gxSetProjection and its type.
void gxAppendArgs(GxCall& call, const float* values, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count && call.count < GxCall::MAX_ARGS; ++i)
        call.args[call.count++] = GxCallArg(values[i]);
}

// For calls that pass no byte count on: getters, the initialisers of light, texture and palette
// objects, and calls that do their work through other calls.
void gxRecord(const char* name, std::initializer_list<GxCallArg> args)
{
    gxRecordCall(gxMakeCall(name, args));
}

// The byte count is the command's size, and atProcessor is work handed on with it. The setters in
// this file pass no such work: they change g_state themselves once this returns.
void gxCommand(const char* name, std::initializer_list<GxCallArg> args, std::uint32_t bytes,
               std::function<void()> atProcessor)
{
    gxIssueCall(gxMakeCall(name, args), bytes, std::move(atProcessor));
}

void gxRecordCall(const GxCall& call)
{
    gxBackendCall(call);
}

namespace
{
// The field is a reference into g_state, so one helper serves the on/off calls below and keeps
// their record and their state from drifting apart.
void setSwitch(const char* name, bool& field, bool on)
{
    gxCommand(name, {on});
    field = on;
}
} // namespace

void gxSetColorUpdate(bool on)
{
    setSwitch("GXSetColorUpdate", g_state.colorUpdate, on);
}

void gxSetAlphaUpdate(bool on)
{
    setSwitch("GXSetAlphaUpdate", g_state.alphaUpdate, on);
}

void gxSetDither(bool on)
{
    setSwitch("GXSetDither", g_state.dither, on);
}

void gxSetZCompLoc(bool beforeTexture)
{
    setSwitch("GXSetZCompLoc", g_state.zCompareBeforeTexture, beforeTexture);
}

void gxSetPixelFmt(std::uint32_t pixelFormat, std::uint32_t zFormat)
{
    gxCommand("GXSetPixelFmt", {pixelFormat, zFormat});
    g_state.pixelFormat = pixelFormat;
    g_state.zFormat = zFormat;
}

void gxSetFieldMode(bool fieldRendering, bool halfAspect)
{
    gxCommand("GXSetFieldMode", {fieldRendering, halfAspect});
    g_state.fieldRendering = fieldRendering;
    g_state.halfAspect = halfAspect;
}

void gxSetLineWidth(std::uint8_t width, std::uint32_t texOffsets)
{
    gxCommand("GXSetLineWidth", {width, texOffsets});
    g_state.lineWidth = width;
    g_state.lineTexOffset = texOffsets;
}

// Only the last pair is kept: setting a second token forgets the first one and its value.
void gxSetMisc(std::uint32_t token, std::uint32_t value)
{
    gxRecord("GXSetMisc", {token, value});
    g_state.miscToken = token;
    g_state.miscValue = value;
}

void gxSetGPMetric(std::uint32_t metric0, std::uint32_t metric1)
{
    gxCommand("GXSetGPMetric", {metric0, metric1});
    g_state.gpMetric[0] = metric0;
    g_state.gpMetric[1] = metric1;
}

// Only the command goes out. The two metrics chosen with gxSetGPMetric stay selected in g_state.
void gxClearGPMetric()
{
    gxCommand("GXClearGPMetric", {});
}

void gxSetAlphaCompare(std::uint32_t comp0, std::uint8_t ref0, std::uint32_t op, std::uint32_t comp1,
                       std::uint8_t ref1)
{
    gxCommand("GXSetAlphaCompare", {comp0, ref0, op, comp1, ref1});
    // Widens the byte references to words so that the whole test fits one array in argument order:
    // index 1 is ref0, index 2 the operator, index 4 ref1.
    const std::uint32_t v[5] = {comp0, ref0, op, comp1, ref1};
    std::memcpy(g_state.alphaCompare, v, sizeof v);
}

void gxSetFog(std::uint32_t type, float startZ, float endZ, float nearZ, float farZ, GxColor color)
{
    gxCommand("GXSetFog", {type, startZ, endZ, nearZ, farZ, color.r, color.g, color.b, color.a}, 25);
    g_state.fog = {type, startZ, endZ, nearZ, farZ, color};
}

// Stored as a corner and a size, not as two corners, and gxGetScissor returns it in the same form.
// The offset of gxSetScissorBoxOffset is kept apart and not added in.
void gxSetScissor(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height)
{
    gxCommand("GXSetScissor", {left, top, width, height}, 10);
    g_state.scissor[0] = left;
    g_state.scissor[1] = top;
    g_state.scissor[2] = width;
    g_state.scissor[3] = height;
}

// Answers from g_state, so it gives the last values set even if their command has not run yet.
// Each of the four pointers is written, so none may be null.
void gxGetScissor(std::uint32_t* left, std::uint32_t* top, std::uint32_t* width, std::uint32_t* height)
{
    gxRecord("GXGetScissor", {});
    *left = g_state.scissor[0];
    *top = g_state.scissor[1];
    *width = g_state.scissor[2];
    *height = g_state.scissor[3];
}

void gxSetScissorBoxOffset(std::int32_t x, std::int32_t y)
{
    gxCommand("GXSetScissorBoxOffset", {x, y});
    g_state.scissorOffset[0] = x;
    g_state.scissorOffset[1] = y;
}

void gxSetViewport(float x, float y, float width, float height, float nearZ, float farZ)
{
    gxCommand("GXSetViewport", {x, y, width, height, nearZ, farZ}, matrixBytes(6));
    const float v[6] = {x, y, width, height, nearZ, farZ};
    std::memcpy(g_state.viewport, v, sizeof v);
}

// For field 0 the state gets y less half a line: y = 10 is stored as 9.5, while another field
// stores 10. The recorded call keeps the y that was passed, but gxGetViewportv returns the shifted
// one.
void gxSetViewportJitter(float x, float y, float width, float height, float nearZ, float farZ,
                         std::uint32_t field)
{
    gxCommand("GXSetViewportJitter", {x, y, width, height, nearZ, farZ, field}, matrixBytes(6));
    // The lower field is drawn half a line lower.
    const float v[6] = {x, field == 0 ? y - 0.5f : y, width, height, nearZ, farZ};
    std::memcpy(g_state.viewport, v, sizeof v);
    g_state.jitterField = field;
}

void gxGetViewportv(float viewport[6])
{
    gxRecord("GXGetViewportv", {});
    std::memcpy(viewport, g_state.viewport, sizeof g_state.viewport);
}

// The record and g_state take all sixteen values, while the command is sized for seven words, 5 +
// 28 = 33 bytes. The type is stored with the matrix, so the two change together.
void gxSetProjection(const float matrix[4][4], GxProjection type)
{
    GxCall call = gxMakeCall("GXSetProjection", {});
    gxAppendArgs(call, &matrix[0][0], 16);
    call.args[call.count++] = GxCallArg(static_cast<std::uint32_t>(type));
    gxIssueCall(call, matrixBytes(7));
    std::memcpy(g_state.projection, matrix, sizeof g_state.projection);
    g_state.projectionType = type;
}

// Both tables are copied even when their switch is off, so the pointers must be good in either
// case. The record holds only the two switches: a change in the tables alone does not show there.
void gxSetCopyFilter(bool antiAliasing, const std::uint8_t samplePattern[12][2], bool verticalFilterOn,
                     const std::uint8_t verticalFilter[7])
{
    gxCommand("GXSetCopyFilter", {antiAliasing, verticalFilterOn}, 30);
    g_state.copyAntiAliasing = antiAliasing;
    std::memcpy(g_state.copySamplePattern, samplePattern, sizeof g_state.copySamplePattern);
    g_state.copyVerticalFilterOn = verticalFilterOn;
    std::memcpy(g_state.copyVerticalFilter, verticalFilter, sizeof g_state.copyVerticalFilter);
}

void gxSetCullMode(GxCullMode mode)
{
    gxCommand("GXSetCullMode", {mode});
    g_state.cullMode = mode;
}

void gxGetCullMode(GxCullMode* mode)
{
    gxRecord("GXGetCullMode", {});
    *mode = g_state.cullMode;
}

// The three settings are stored independently: turning the comparison off still replaces the
// function and the update flag, so a caller restoring depth state has to give all three again.
void gxSetZMode(bool compare, GxCompare function, bool update)
{
    gxCommand("GXSetZMode", {compare, function, update});
    g_state.zCompare = compare;
    g_state.zFunction = function;
    g_state.zUpdate = update;
}

void gxSetBlendMode(GxBlendMode mode, GxBlendFactor source, GxBlendFactor destination, GxLogicOp op)
{
    gxCommand("GXSetBlendMode", {mode, source, destination, op});
    g_state.blendMode = mode;
    g_state.blendSource = source;
    g_state.blendDestination = destination;
    g_state.logicOp = op;
}

void gxSetDispCopyGamma(GxGamma gamma)
{
    gxCommand("GXSetDispCopyGamma", {gamma});
    g_state.copyGamma = gamma;
}

void gxSetCopyClear(GxColor colour, std::uint32_t z)
{
    gxCommand("GXSetCopyClear", {colour.r, colour.g, colour.b, colour.a, z}, 15);
    g_state.copyClear = colour;
    g_state.copyClearZ = z;
}

void gxSetDispCopySrc(std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height)
{
    gxCommand("GXSetDispCopySrc", {left, top, width, height}, 10);
    // Kept as left, top, width, height. Index 3, the height, is what gxSetDispCopyYScale works
    // from.
    const std::uint32_t v[4] = {left, top, width, height};
    std::memcpy(g_state.dispCopySource, v, sizeof v);
}

void gxSetDispCopyDst(std::uint16_t width, std::uint16_t lines)
{
    gxCommand("GXSetDispCopyDst", {width, lines});
    g_state.dispCopyWidth = width;
    g_state.dispCopyLines = lines;
}

// Returns how many lines the current source height gives at this scale, so gxSetDispCopySrc has to
// come first; otherwise the answer belongs to the previous height. The result is not stored: the
// caller passes it on to gxSetDispCopyDst if it wants it.
std::uint32_t gxSetDispCopyYScale(float scale)
{
    gxCommand("GXSetDispCopyYScale", {scale});
    g_state.dispCopyYScale = scale;
    return gxDispCopyLineCount(g_state.dispCopySource[3], scale);
}

void gxSetTexCopySrc(std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height)
{
    gxCommand("GXSetTexCopySrc", {left, top, width, height}, 10);
    const std::uint32_t v[4] = {left, top, width, height};
    std::memcpy(g_state.texCopySource, v, sizeof v);
}

void gxSetTexCopyDst(std::uint16_t width, std::uint16_t height, std::uint32_t format, bool mipmap)
{
    gxCommand("GXSetTexCopyDst", {width, height, format, mipmap}, 10);
    g_state.texCopyWidth = width;
    g_state.texCopyHeight = height;
    g_state.texCopyFormat = format;
    g_state.texCopyMipmap = mipmap;
}

void gxPokeARGB(std::uint16_t x, std::uint16_t y, std::uint32_t argb)
{
    gxRecord("GXPokeARGB", {x, y, argb});
}

// ---------------------------------------------------------------------------
// Vertex descriptor, formats and matrices.

void gxClearVtxDesc()
{
    // Switches each attribute off, so that none left from an earlier set-up stays part of the
    // vertex. gxSetVtxDesc changes one entry at a time, which is why a new layout starts with this
    // call. The formats of gxSetVtxAttrFmt stay.
    gxCommand("GXClearVtxDesc", {});
    for (std::uint32_t& d : g_state.vtxDesc)
        d = GX_NONE;
}

// The command goes out before the test, as in the other checked setters: a refused call is still
// recorded and queued, but g_state stays as it was.
void gxSetVtxDesc(std::uint32_t attr, std::uint32_t type)
{
    gxCommand("GXSetVtxDesc", {attr, type});
    if (!check(attr < GX_VA_COUNT && type <= GX_INDEX16))
        return;
    g_state.vtxDesc[attr] = type;
}

// There is one entry for each pair of format and attribute, so several layouts can stand ready
// side by side and setting one leaves the other formats alone.
void gxSetVtxAttrFmt(std::uint32_t format, std::uint32_t attr, std::uint32_t count, std::uint32_t type,
                     std::uint8_t fraction)
{
    gxCommand("GXSetVtxAttrFmt", {format, attr, count, type, fraction});
    if (!check(format < GX_VTXFMT_COUNT && attr < GX_VA_COUNT))
        return;
    g_state.vtxFormat[format][attr] = {count, type, fraction};
}

// Keeps the address, not the contents. The array must stay in place for as long as indexed
// vertices are drawn from it, and later changes to it are seen through the same pointer.
void gxSetArray(std::uint32_t attr, const void* base, std::uint8_t stride)
{
    gxCommand("GXSetArray", {attr, base, stride}, 12);
    if (!check(attr < GX_VA_COUNT))
        return;
    g_state.arrays[attr] = base;
    g_state.arrayStrides[attr] = stride;
}

void gxInvalidateVtxCache()
{
    // One byte of its own, which a display list keeps too.
    const std::uint8_t command = 0x48;
    // gxRecord passes no bytes on, so the command byte has to be emitted separately after it.
    gxRecord("GXInvalidateVtxCache", {});
    gxEmitBytes(&command, 1);
}

void gxInvalidateTexAll()
{
    gxCommand("GXInvalidateTexAll", {}, 10);
}

// The slot is used as the array index as it stands, not divided by three. A bad slot leaves the
// stored matrices alone, although its command has already been issued.
void gxLoadPosMtxImm(const float matrix[3][4], std::uint32_t slot)
{
    GxCall call = gxMakeCall("GXLoadPosMtxImm", {});
    gxAppendArgs(call, &matrix[0][0], 12);
    call.args[call.count++] = GxCallArg(slot);
    gxIssueCall(call, matrixBytes(12));
    if (validMatrixSlot(slot))
        std::memcpy(g_state.positionMatrices[slot], matrix, sizeof g_state.positionMatrices[slot]);
}

void gxLoadNrmMtxImm(const float matrix[3][4], std::uint32_t slot)
{
    GxCall call = gxMakeCall("GXLoadNrmMtxImm", {});
    gxAppendArgs(call, &matrix[0][0], 12);
    call.args[call.count++] = GxCallArg(slot);
    // Nine values, 5 + 36 = 41 bytes, though the record shows all twelve given: the fourth column
    // is not part of what is loaded.
    gxIssueCall(call, matrixBytes(9));
    if (!validMatrixSlot(slot))
        return;
    // The normal matrix is the upper-left 3 x 3 of the one given.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g_state.normalMatrices[slot][r][c] = matrix[r][c];
}

void gxLoadTexMtxImm(const float matrix[3][4], std::uint32_t id, std::uint32_t type)
{
    // A 2 x 4 matrix has only its first eight values read, so the caller's third row need not be
    // filled. It makes a command of 5 + 32 = 37 bytes against 53 for three rows.
    const std::uint32_t rows = type == GX_MTX2x4 ? 2 : 3;
    GxCall call = gxMakeCall("GXLoadTexMtxImm", {});
    gxAppendArgs(call, &matrix[0][0], rows * 4);
    call.args[call.count++] = GxCallArg(id);
    call.args[call.count++] = GxCallArg(type);
    gxIssueCall(call, matrixBytes(rows * 4));
    // Texture matrices (0 to 57, which positions share) or the
    // post-transform ones (64 to 121).
    float(*target)[4] = nullptr;
    // Texture ids index their array directly, while post-transform ids are first brought to a
    // count from 0: id 67 becomes (67 - 64) / 3 = 1. An id that fits neither range, or is not on a
    // matrix's first row, leaves the target null.
    if (id < GX_IDENTITY && id % 3 == 0)
        target = g_state.textureMatrices[id];
    else if (id >= GX_PTTEXMTX0 && id < GX_PTTEXMTX0 + 3 * GX_PTTEXMTX_COUNT && (id - GX_PTTEXMTX0) % 3 == 0)
        target = g_state.postTextureMatrices[(id - GX_PTTEXMTX0) / 3];
    // Refuses a null target and an unknown type together, before anything is written.
    if (!check(target && type <= GX_MTX2x4))
        return;
    // Clears all three rows first. Without this a 2 x 4 load over an earlier 3 x 4 one would keep
    // the old third row.
    std::memset(target, 0, sizeof(float[3][4]));
    std::memcpy(target, matrix, rows * sizeof matrix[0]);
}

// Loading a matrix does not select it: a new slot needs gxLoadPosMtxImm for its contents and this
// call to make it current, as gxSetUpScreenSpace does. The slot is kept as given, without the test
// the loads make.
void gxSetCurrentMtx(std::uint32_t slot)
{
    gxCommand("GXSetCurrentMtx", {slot}, 10);
    g_state.currentMatrix = slot;
}

// ---------------------------------------------------------------------------
// Colour channels and lights.

namespace
{
// GX_COLOR0A0 and GX_COLOR1A1 set a colour and its alpha together.
template <typename Fn> bool forChannels(std::uint32_t channel, Fn fn)
{
    // Calls fn once for a single channel and twice for a combined one, so fn only sees single
    // channel ids and can use them as an index. For an unknown id it counts an error and fn does
    // not run.
    switch (channel)
    {
    case GX_COLOR0:
    case GX_COLOR1:
    case GX_ALPHA0:
    case GX_ALPHA1:
        fn(channel);
        return true;
    case GX_COLOR0A0:
        fn(GX_COLOR0);
        fn(GX_ALPHA0);
        return true;
    case GX_COLOR1A1:
        fn(GX_COLOR1);
        fn(GX_ALPHA1);
        return true;
    default:
        ++g_errors;
        return false;
    }
}

// A channel's register colours: colour channels write red to blue, alpha
// channels the alpha.
void setChannelColor(GxColor* registers, std::uint32_t channel, GxColor color)
{
    forChannels(channel,
                [&](std::uint32_t c)
                {
                    // The low bit picks the register, so the colour channel and the alpha channel
                    // of the same number share one GxColor.
                    GxColor& target = registers[c & 1];
                    // Each kind of channel writes its own part only. Setting GX_ALPHA0 leaves red,
                    // green and blue of register 0 as they were, and setting GX_COLOR0 leaves its
                    // alpha.
                    if (c < GX_ALPHA0)
                    {
                        target.r = color.r;
                        target.g = color.g;
                        target.b = color.b;
                    }
                    else
                        target.a = color.a;
                });
}
} // namespace

void gxSetNumChans(std::uint8_t count)
{
    gxCommand("GXSetNumChans", {count});
    g_state.channels = count;
}

void gxSetChanCtrl(std::uint32_t channel, bool lighting, std::uint32_t ambientSource,
                   std::uint32_t materialSource, std::uint32_t lightMask, std::uint32_t diffuse,
                   std::uint32_t attenuation)
{
    gxCommand("GXSetChanCtrl",
              {channel, lighting, ambientSource, materialSource, lightMask, diffuse, attenuation});
    forChannels(channel,
                [&](std::uint32_t c) {
                    // Replaces the channel's whole control, so a caller cannot change just the
                    // light mask. A combined id gives its colour and its alpha channel the same
                    // settings.
                    g_state.channelControls[c] = {lighting,  ambientSource, materialSource,
                                                  lightMask, diffuse,       attenuation};
                });
}

void gxSetChanAmbColor(std::uint32_t channel, GxColor color)
{
    gxCommand("GXSetChanAmbColor", {channel, color.r, color.g, color.b, color.a});
    setChannelColor(g_state.ambientColors, channel, color);
}

void gxSetChanMatColor(std::uint32_t channel, GxColor color)
{
    gxCommand("GXSetChanMatColor", {channel, color.r, color.g, color.b, color.a});
    setChannelColor(g_state.materialColors, channel, color);
}

// This and the other initialisers fill in the caller's object only. The state's lights change when
// gxLoadLightObjImm copies the object, so a change made after loading needs another load.
void gxInitLightColor(GxLightObj* light, GxColor color)
{
    gxRecord("GXInitLightColor", {light, color.r, color.g, color.b, color.a});
    light->color = color;
}

void gxInitLightPos(GxLightObj* light, float x, float y, float z)
{
    gxRecord("GXInitLightPos", {light, x, y, z});
    light->position[0] = x;
    light->position[1] = y;
    light->position[2] = z;
}

void gxInitLightDir(GxLightObj* light, float x, float y, float z)
{
    gxRecord("GXInitLightDir", {light, x, y, z});
    // Held pointing the other way, as the lighting hardware uses it.
    light->direction[0] = -x;
    light->direction[1] = -y;
    light->direction[2] = -z;
}

// Sets both groups of coefficients. gxInitLightSpot replaces the angle group and leaves the
// distance group, so of the two calls the later one decides the angle.
void gxInitLightAttn(GxLightObj* light, float a0, float a1, float a2, float k0, float k1, float k2)
{
    gxRecord("GXInitLightAttn", {light, a0, a1, a2, k0, k1, k2});
    const float a[3] = {a0, a1, a2};
    const float k[3] = {k0, k1, k2};
    std::memcpy(light->angleAttenuation, a, sizeof a);
    std::memcpy(light->distanceAttenuation, k, sizeof k);
}

void gxInitLightSpot(GxLightObj* light, float cutoff, GxSpotFn function)
{
    gxRecord("GXInitLightSpot", {light, cutoff, function});
    // The cut-off is in degrees. At 0 its cosine is 1 and the divisors 1 - cr below would be 0, so
    // values outside the range turn the spot off instead.
    if (cutoff <= 0.0f || cutoff > 90.0f)
        function = GX_SP_OFF;
    // The attenuation is a quadratic in the cosine of the angle to the
    // spot's axis, shaped by the function and reaching zero at the cut-off.
    const float cr = std::cos(cutoff * 3.14159265358979f / 180.0f);
    // The value is a0 + a1 * cos + a2 * cos * cos. These starting values make it 1 at every angle,
    // which is what GX_SP_OFF and unknown functions keep.
    float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    switch (function)
    {
    case GX_SP_FLAT:
        // A very steep line, 1000 * (cos - cr), standing in for a hard edge. With a cut-off of 60
        // degrees cr is 0.5, and the value goes from 0 at cosine 0.5 to 1 at 0.501.
        a0 = -1000.0f * cr;
        a1 = 1000.0f;
        break;
    case GX_SP_COS:
        // The line (cos - cr) / (1 - cr), 0 at the cut-off and 1 on the axis. At 60 degrees a0 is
        // -1 and a1 is 2.
        a0 = -cr / (1.0f - cr);
        a1 = 1.0f / (1.0f - cr);
        break;
    case GX_SP_COS2:
        // The line of GX_SP_COS multiplied by the cosine once more, so it still runs from 0 to 1
        // but falls off faster beside the axis. At 60 degrees a1 is -1 and a2 is 2.
        a0 = 0.0f;
        a1 = -cr / (1.0f - cr);
        a2 = 1.0f / (1.0f - cr);
        break;
    case GX_SP_SHARP:
    {
        // Works out as 1 - (1 - cos) squared / d. At 60 degrees d is 0.25 and the coefficients are
        // -3, 8 and -4: 0 at cosine 0.5 and 1 on the axis.
        const float d = (1.0f - cr) * (1.0f - cr);
        a0 = cr * (cr - 2.0f) / d;
        a1 = 2.0f / d;
        a2 = -1.0f / d;
        break;
    }
    case GX_SP_RING1:
    {
        // Works out as 4 * (cos - cr) * (1 - cos) / d, which is 0 both at the cut-off and on the
        // axis, with its peak of 1 halfway. At 60 degrees the coefficients are -8, 24 and -16, and
        // cosine 0.75 gives -8 + 18 - 9 = 1.
        const float d = (1.0f - cr) * (1.0f - cr);
        a0 = -4.0f * cr / d;
        a1 = 4.0f * (1.0f + cr) / d;
        a2 = -4.0f / d;
        break;
    }
    case GX_SP_RING2:
    {
        const float d = (1.0f - cr) * (1.0f - cr);
        a0 = 1.0f - 2.0f * cr * cr / d;
        a1 = 4.0f * cr / d;
        a2 = -2.0f / d;
        break;
    }
    default:
        break;
    }
    light->angleAttenuation[0] = a0;
    light->angleAttenuation[1] = a1;
    light->angleAttenuation[2] = a2;
}

void gxLoadLightObjImm(const GxLightObj* light, std::uint32_t lightId)
{
    gxCommand("GXLoadLightObjImm", {light, lightId}, matrixBytes(16));
    // Exactly one light.
    if (!check(lightId != 0 && lightId <= 0x80 && (lightId & (lightId - 1)) == 0))
        return;
    // An id is a single set bit and its position is the light's index: 0x04 gives 2, and 0x80, the
    // highest allowed, gives 7.
    const std::uint32_t n = static_cast<std::uint32_t>(std::countr_zero(lightId));
    g_state.lights[n] = *light;
    // The id doubles as the light's bit in the mask. Loading the same light again replaces its
    // data and leaves the bit set.
    g_state.lightsLoaded = static_cast<std::uint8_t>(g_state.lightsLoaded | lightId);
}

// ---------------------------------------------------------------------------
// Texture coordinates, texture environment, indirect stage.

void gxSetNumTexGens(std::uint8_t count)
{
    gxCommand("GXSetNumTexGens", {count});
    g_state.texGens = count;
}

// Makes no record of its own: the call appears as GXSetTexCoordGen2, without normalising and with
// the identity as post-transform matrix.
void gxSetTexCoordGen(std::uint32_t coord, std::uint32_t function, std::uint32_t source, std::uint32_t matrix)
{
    gxSetTexCoordGen2(coord, function, source, matrix, false, GX_PTIDENTITY);
}

void gxSetTexCoordGen2(std::uint32_t coord, std::uint32_t function, std::uint32_t source,
                       std::uint32_t matrix, bool normalise, std::uint32_t postMatrix)
{
    gxCommand("GXSetTexCoordGen2", {coord, function, source, matrix, normalise, postMatrix}, 10);
    if (!check(coord < GX_TEXCOORDS))
        return;
    g_state.texCoordGens[coord] = {function, source, matrix, normalise, postMatrix};
}

void gxSetNumTevStages(std::uint8_t count)
{
    gxCommand("GXSetNumTevStages", {count});
    g_state.tevStages = count;
}

void gxSetTevOrder(std::uint32_t stage, std::uint32_t texCoord, std::uint32_t texMap, std::uint32_t channel)
{
    gxCommand("GXSetTevOrder", {stage, texCoord, texMap, channel});
    if (!validStage(stage))
        return;
    g_state.tev[stage].texCoord = texCoord;
    g_state.tev[stage].texMap = texMap;
    g_state.tev[stage].channel = channel;
}

// Sets only what the stage reads. The operation and the output register come from gxSetTevColorOp,
// and a stage keeps whatever it last had for the half that is not set.
void gxSetTevColorIn(std::uint32_t stage, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    gxCommand("GXSetTevColorIn", {stage, a, b, c, d});
    if (!validStage(stage))
        return;
    const std::uint32_t in[4] = {a, b, c, d};
    std::memcpy(g_state.tev[stage].colorIn, in, sizeof in);
}

void gxSetTevAlphaIn(std::uint32_t stage, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    gxCommand("GXSetTevAlphaIn", {stage, a, b, c, d});
    if (!validStage(stage))
        return;
    const std::uint32_t in[4] = {a, b, c, d};
    std::memcpy(g_state.tev[stage].alphaIn, in, sizeof in);
}

void gxSetTevColorOp(std::uint32_t stage, std::uint32_t op, std::uint32_t bias, std::uint32_t scale,
                     bool clamp, std::uint32_t out)
{
    gxCommand("GXSetTevColorOp", {stage, op, bias, scale, clamp, out});
    if (!validStage(stage))
        return;
    GxTevStage& t = g_state.tev[stage];
    t.colorOp = op;
    t.colorBias = bias;
    t.colorScale = scale;
    t.colorClamp = clamp;
    t.colorOut = out;
}

void gxSetTevAlphaOp(std::uint32_t stage, std::uint32_t op, std::uint32_t bias, std::uint32_t scale,
                     bool clamp, std::uint32_t out)
{
    gxCommand("GXSetTevAlphaOp", {stage, op, bias, scale, clamp, out});
    if (!validStage(stage))
        return;
    GxTevStage& t = g_state.tev[stage];
    t.alphaOp = op;
    t.alphaBias = bias;
    t.alphaScale = scale;
    t.alphaClamp = clamp;
    t.alphaOut = out;
}

// Recorded under its own name and then carried out by four other setters, which record themselves
// as well, so one good call leaves five entries.
void gxSetTevOp(std::uint32_t stage, GxTevMode mode)
{
    gxRecord("GXSetTevOp", {stage, mode});
    // The mode indexes the five-row tables below, so it has to be tested before they are read. The
    // stage is tested here too, so that a bad one counts one error and not one in each of the four
    // setters.
    if (!validStage(stage) || !check(mode <= GX_PASSCLR))
        return;
    // The first stage has no previous stage: it starts from the rasterised
    // colour.
    const std::uint32_t c = stage == 0 ? GX_CC_RASC : GX_CC_CPREV;
    const std::uint32_t a = stage == 0 ? GX_CA_RASA : GX_CA_APREV;
    // The stage computes d + (1 - c) * a + c * b. Modulate thus gives texture times incoming
    // colour, 0.5 and 0.5 making 0.25; decal mixes the two by the texture's alpha; blend moves the
    // incoming colour towards one by the texture's colour.
    const std::uint32_t colors[5][4] = {
        {GX_CC_ZERO, GX_CC_TEXC, c, GX_CC_ZERO},          // modulate
        {c, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO},          // decal
        {c, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO},           // blend
        {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC}, // replace
        {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, c},          // pass the colour
    };
    // The rows follow the same order of modes. Modulate and blend multiply the two alphas, decal
    // and pass keep the incoming one, and replace takes the texture's.
    const std::uint32_t alphas[5][4] = {
        {GX_CA_ZERO, GX_CA_TEXA, a, GX_CA_ZERO}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, a},
        {GX_CA_ZERO, GX_CA_TEXA, a, GX_CA_ZERO}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA},
        {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, a},
    };
    const std::uint32_t* cc = colors[mode];
    const std::uint32_t* ca = alphas[mode];
    gxSetTevColorIn(stage, cc[0], cc[1], cc[2], cc[3]);
    gxSetTevAlphaIn(stage, ca[0], ca[1], ca[2], ca[3]);
    // A plain clamped sum written to GX_TEVPREV, the register the next stage reads as its previous
    // colour and alpha. That is what lets stages set up by this call be chained.
    gxSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    gxSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
}

// Writes both views of the register, as gxSetTevColorS10 does, so it does not matter which of the
// two calls was the last.
void gxSetTevColor(std::uint32_t reg, GxColor color)
{
    gxCommand("GXSetTevColor", {reg, color.r, color.g, color.b, color.a}, 10);
    if (!check(reg < GX_TEV_REGISTERS))
        return;
    g_state.tevRegisters[reg] = color;
    // One register behind both calls: the signed view the stages read.
    const std::int16_t wide[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(g_state.tevRegistersS10[reg], wide, sizeof wide);
}

void gxSetTevColorS10(std::uint32_t reg, const std::int16_t rgba[4])
{
    gxCommand("GXSetTevColorS10", {reg, rgba[0], rgba[1], rgba[2], rgba[3]}, 10);
    if (!check(reg < GX_TEV_REGISTERS))
        return;
    std::memcpy(g_state.tevRegistersS10[reg], rgba, sizeof g_state.tevRegistersS10[reg]);
    // The byte view cannot hold the whole signed range, so it is clamped: -5 becomes 0 and 300
    // becomes 255, while the signed view keeps -5 and 300.
    auto low = [](std::int16_t v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    g_state.tevRegisters[reg] = {low(rgba[0]), low(rgba[1]), low(rgba[2]), low(rgba[3])};
}

void gxSetTevKColor(std::uint32_t id, GxColor color)
{
    gxCommand("GXSetTevKColor", {id, color.r, color.g, color.b, color.a}, 10);
    if (!check(id < GX_KCOLORS))
        return;
    g_state.tevKColors[id] = color;
}

// Chooses which constant the stage uses; the constants themselves are set by gxSetTevKColor. The
// selection is stored as given, only the stage is tested.
void gxSetTevKColorSel(std::uint32_t stage, std::uint32_t selection)
{
    gxCommand("GXSetTevKColorSel", {stage, selection});
    if (validStage(stage))
        g_state.tev[stage].konstColorSel = selection;
}

void gxSetTevKAlphaSel(std::uint32_t stage, std::uint32_t selection)
{
    gxCommand("GXSetTevKAlphaSel", {stage, selection});
    if (validStage(stage))
        g_state.tev[stage].konstAlphaSel = selection;
}

void gxSetTevSwapMode(std::uint32_t stage, std::uint8_t rasTable, std::uint8_t texTable)
{
    gxCommand("GXSetTevSwapMode", {stage, rasTable, texTable});
    // Both table numbers are tested before either is stored, so a bad one cannot leave the stage
    // half changed.
    if (!validStage(stage) || !check(rasTable < GX_SWAP_TABLES && texTable < GX_SWAP_TABLES))
        return;
    g_state.tev[stage].rasSwap = rasTable;
    g_state.tev[stage].texSwap = texTable;
}

// Each place in the table names the channel that supplies it, so GX_CH_ALPHA given for red makes
// red read the alpha. Stages refer to a table by number, so a change reaches all stages that use
// it.
void gxSetTevSwapModeTable(std::uint32_t table, GxChannel red, GxChannel green, GxChannel blue,
                           GxChannel alpha)
{
    gxCommand("GXSetTevSwapModeTable", {table, red, green, blue, alpha}, 10);
    if (!check(table < GX_SWAP_TABLES))
        return;
    g_state.swapTables[table][0] = red;
    g_state.swapTables[table][1] = green;
    g_state.swapTables[table][2] = blue;
    g_state.swapTables[table][3] = alpha;
}

void gxSetNumIndStages(std::uint8_t count)
{
    gxCommand("GXSetNumIndStages", {count});
    g_state.indirectStages = count;
}

// Takes the stage off indirect texturing by choosing GX_ITM_OFF as its matrix. It is recorded as
// GXSetTevIndirect, with no entry under its own name.
void gxSetTevDirect(std::uint32_t stage)
{
    gxSetTevIndirect(stage, GX_INDTEXSTAGE0, 0, 0, GX_ITM_OFF, 0, 0, false, false, 0);
}

void gxSetTevIndirect(std::uint32_t stage, std::uint32_t indStage, std::uint32_t format, std::uint32_t bias,
                      std::uint32_t matrix, std::uint32_t wrapS, std::uint32_t wrapT, bool addPrevious,
                      bool unmodifiedLod, std::uint32_t alpha)
{
    gxCommand("GXSetTevIndirect",
              {stage, indStage, format, bias, matrix, wrapS, wrapT, addPrevious, unmodifiedLod, alpha});
    if (!validStage(stage) || !check(indStage < GX_IND_STAGES))
        return;
    // One array in argument order without the stage, the two flags as 0 or 1: index 0 is the
    // indirect stage, 3 the matrix and 8 the alpha.
    const std::uint32_t v[9] = {indStage, format,      bias,          matrix, wrapS,
                                wrapT,    addPrevious, unmodifiedLod, alpha};
    std::memcpy(g_state.tev[stage].indirect, v, sizeof v);
}

void gxSetTevIndBumpXYZ(std::uint32_t stage, std::uint32_t indStage, std::uint32_t matrix)
{
    // Eight-bit offsets, biased on s, t and u, no wrapping, the level of
    // detail from the unmodified coordinates.
    gxRecord("GXSetTevIndBumpXYZ", {stage, indStage, matrix});
    gxSetTevIndirect(stage, indStage, GX_ITF_8, GX_ITB_STU, matrix, GX_ITW_OFF, GX_ITW_OFF, false, true, 0);
}

void gxSetIndTexOrder(std::uint32_t indStage, std::uint32_t texCoord, std::uint32_t texMap)
{
    gxCommand("GXSetIndTexOrder", {indStage, texCoord, texMap});
    if (!check(indStage < GX_IND_STAGES))
        return;
    g_state.indStages[indStage].texCoord = texCoord;
    g_state.indStages[indStage].texMap = texMap;
}

void gxSetIndTexCoordScale(std::uint32_t indStage, std::uint32_t scaleS, std::uint32_t scaleT)
{
    gxCommand("GXSetIndTexCoordScale", {indStage, scaleS, scaleT});
    if (!check(indStage < GX_IND_STAGES))
        return;
    g_state.indStages[indStage].scaleS = scaleS;
    g_state.indStages[indStage].scaleT = scaleT;
}

void gxSetIndTexMtx(std::uint32_t matrix, const float offset[2][3], std::int8_t scaleExponent)
{
    GxCall call = gxMakeCall("GXSetIndTexMtx", {matrix});
    gxAppendArgs(call, &offset[0][0], 6);
    // Converted to a 32-bit integer so that it is recorded as a number. The exponent is kept
    // beside the offsets and is not multiplied into them.
    call.args[call.count++] = GxCallArg(static_cast<std::int32_t>(scaleExponent));
    gxIssueCall(call, 15);
    // GX_ITM_0 to GX_ITM_2.
    if (!check(matrix >= GX_ITM_0 && matrix < GX_ITM_0 + GX_IND_MATRICES))
        return;
    // The ids start at GX_ITM_0 and the array at 0, so GX_ITM_1 is entry 1. The lower bound tested
    // above keeps a smaller id from wrapping round to a huge index.
    GxIndMatrix& m = g_state.indMatrices[matrix - GX_ITM_0];
    std::memcpy(m.offset, offset, sizeof m.offset);
    m.scaleExponent = scaleExponent;
}

// ---------------------------------------------------------------------------
// Textures and palettes.

namespace
{
void initTexture(GxTexObj* obj, const void* data, std::uint32_t width, std::uint32_t height,
                 std::uint32_t format, std::uint32_t wrapS, std::uint32_t wrapT, bool mipmap)
{
    *obj = GxTexObj();
    // The object has just been put back to its defaults, so nothing from an earlier use remains.
    // The texels are not copied: only their address is held, and they must outlive the object's
    // use.
    obj->data = data;
    obj->width = width;
    obj->height = height;
    obj->format = format;
    obj->wrapS = wrapS;
    obj->wrapT = wrapT;
    obj->mipmap = mipmap;
    // Without mipmaps the minifying filter cannot use them.
    obj->minFilter = mipmap ? 5u : GX_LINEAR;
}
} // namespace

void gxInitTexObj(GxTexObj* obj, const void* data, std::uint32_t width, std::uint32_t height,
                  std::uint32_t format, std::uint32_t wrapS, std::uint32_t wrapT, bool mipmap)
{
    gxRecord("GXInitTexObj", {obj, data, width, height, format, wrapS, wrapT, mipmap});
    initTexture(obj, data, width, height, format, wrapS, wrapT, mipmap);
}

void gxInitTexObjCI(GxTexObj* obj, const void* data, std::uint32_t width, std::uint32_t height,
                    std::uint32_t format, std::uint32_t wrapS, std::uint32_t wrapT, bool mipmap,
                    std::uint32_t tlut)
{
    gxRecord("GXInitTexObjCI", {obj, data, width, height, format, wrapS, wrapT, mipmap, tlut});
    initTexture(obj, data, width, height, format, wrapS, wrapT, mipmap);
    // Has to follow initTexture, which resets the whole object and would wipe the palette number.
    obj->tlut = tlut;
    // The result is not used: a format without a palette is counted as an error, but the object is
    // filled in all the same.
    check(format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2);
}

// Has to come after gxInitTexObj or gxInitTexObjCI, since both reset the object and would undo
// these settings, the minifying filter among them.
void gxInitTexObjLOD(GxTexObj* obj, std::uint32_t minFilter, std::uint32_t magFilter, float minLod,
                     float maxLod, float lodBias, bool biasClamp, bool edgeLod, std::uint32_t maxAniso)
{
    gxRecord("GXInitTexObjLOD",
             {obj, minFilter, magFilter, minLod, maxLod, lodBias, biasClamp, edgeLod, maxAniso});
    obj->minFilter = minFilter;
    obj->magFilter = magFilter;
    obj->minLod = minLod;
    obj->maxLod = maxLod;
    obj->lodBias = lodBias;
    obj->biasClamp = biasClamp;
    obj->edgeLod = edgeLod;
    obj->maxAniso = maxAniso;
}

void gxLoadTexObj(const GxTexObj* obj, std::uint32_t map)
{
    gxCommand("GXLoadTexObj", {obj, map}, 30);
    if (!check(map < GX_TEXMAPS))
        return;
    // Copies the object, so changing the caller's afterwards has no effect until it is loaded
    // again. The texels are still reached through the caller's pointer.
    g_state.texMaps[map] = *obj;
    // One bit for each map: map 3 sets 0x08. The shift is only reached once the map number has
    // passed its test.
    g_state.texMapsLoaded = static_cast<std::uint8_t>(g_state.texMapsLoaded | (1u << map));
}

void gxInitTlutObj(GxTlutObj* tlut, const void* data, std::uint32_t format, std::uint16_t entries)
{
    gxRecord("GXInitTlutObj", {tlut, data, format, entries});
    *tlut = {data, format, entries};
    // Counts an error for a bad format or too many entries, after the object has been filled in;
    // nothing is refused here.
    check(format <= GX_TL_RGB5A3 && entries <= 16384);
}

void gxLoadTlut(const GxTlutObj* tlut, std::uint32_t slot)
{
    gxCommand("GXLoadTlut", {tlut, slot}, 10);
    if (!check(slot < GX_TLUTS))
        return;
    // Takes the address, format and entry count, not the colours themselves, so the palette's
    // memory must stay valid while the slot is in use.
    g_state.tluts[slot] = *tlut;
}

// Adds up the bytes of each level, counted in whole tiles. An unknown format gives 0 and is not
// counted as an error, so callers have to look at the result.
std::uint32_t gxGetTexBufferSize(std::uint16_t width, std::uint16_t height, std::uint32_t format, bool mipmap,
                                 std::uint8_t maxLevels)
{
    // Starts from a tile of 4 x 4 texels in 32 bytes, which the 16-bit formats use as it is; the
    // other cases change only what differs.
    std::uint32_t tileW = 4, tileH = 4, tileBytes = 32;
    switch (format)
    {
    case GX_TF_I4:
    case GX_TF_C4:
    case GX_TF_CMPR:
        tileW = 8;
        tileH = 8;
        break;
    case GX_TF_I8:
    case GX_TF_IA4:
    case GX_TF_C8:
        tileW = 8;
        break;
    case GX_TF_IA8:
    case GX_TF_RGB565:
    case GX_TF_RGB5A3:
    case GX_TF_C14X2:
        break;
    case GX_TF_RGBA8:
        tileBytes = 64;
        break;
    default:
        return 0;
    }
    std::uint32_t w = width, h = height, total = 0;
    for (std::uint32_t level = 0;; ++level)
    {
        // Rounds both sides up to whole tiles. A 10 x 10 GX_TF_I8 picture has tiles of 8 x 4, so
        // it takes 2 * 3 tiles of 32 bytes, 192 in all.
        total += (w + tileW - 1) / tileW * ((h + tileH - 1) / tileH) * tileBytes;
        // Ends after one level without mipmaps, at 1 x 1, or when maxLevels have been added; a
        // maxLevels of 0 sets no limit. An 8 x 8 GX_TF_CMPR picture with mipmaps has four levels
        // of one tile each, 128 bytes, or 64 with a limit of 2.
        if (!mipmap || (w == 1 && h == 1) || (maxLevels != 0 && level + 1 >= maxLevels))
            break;
        // Neither side goes below 1, so a picture that is not square still works down to the end:
        // 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return total;
}

// ---------------------------------------------------------------------------
// Render modes. The double-field interlaced modes soften each line with its
// neighbours; the progressive ones show the copy unfiltered.

namespace
{
constexpr GxRenderMode renderMode(std::uint32_t tvMode, std::uint16_t lines, std::uint16_t viHeight,
                                  std::uint16_t yOrigin, bool interlaced)
{
    // Fields not set here keep the defaults of GxRenderMode, and for progressive modes that
    // includes the vertical filter.
    GxRenderMode m;
    m.viTvMode = tvMode;
    m.efbHeight = lines;
    m.xfbHeight = lines;
    m.viYOrigin = yOrigin;
    m.viHeight = viHeight;
    m.xfbMode = interlaced ? 1 : 0;
    // The weights add up to 64, with the larger ones in the middle.
    const std::uint8_t soft[7] = {7, 7, 12, 12, 12, 7, 7};
    if (interlaced)
        for (int i = 0; i < 7; ++i)
            m.verticalFilter[i] = soft[i];
    return m;
}
} // namespace

const GxRenderMode GX_NTSC_480_INT_DF = renderMode(0, 480, 480, 0, true);
const GxRenderMode GX_NTSC_480_PROG = renderMode(2, 480, 480, 0, false);
const GxRenderMode GX_PAL_528_INT_DF = renderMode(4, 528, 528, 23, true);
const GxRenderMode GX_EURGB60_480_INT_DF = renderMode(20, 480, 480, 0, true);
const GxRenderMode GX_EURGB60_480_PROG = renderMode(22, 480, 480, 0, false);
const GxRenderMode GX_MPAL_480_INT_DF = renderMode(8, 480, 480, 0, true);
const GxRenderMode GX_MPAL_480_PROG = renderMode(10, 480, 480, 0, false);

// ---------------------------------------------------------------------------

void gxOrthoMatrix(float m[4][4], float top, float bottom, float left, float right, float nearZ, float farZ)
{
    // Only fills in the caller's matrix. The projection in force does not change until the result
    // is given to gxSetProjection.
    mtxOrtho(m, top, bottom, left, right, nearZ, farZ);
}

// A reference to the live state, not a snapshot: later calls show through it. To compare before
// and after, copy it first.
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
    // Assigns into the same object, so references from gxGetState stay valid and now show the
    // defaults. The queue is reset along with the state and the error count.
    g_state = GxState();
    g_errors = 0;
    gxFifoReset();
}

} // namespace pl
