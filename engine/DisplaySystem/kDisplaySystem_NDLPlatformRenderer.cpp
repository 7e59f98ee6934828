/*
 * Brings the GX renderer up for the connected television and adds the drawing calls and shared
 * resources the display system needs. The constructor chooses a video mode, widens a static copy
 * of it, hands that copy to Initialize and shows warm-up frames; the target aspect, shadow and
 * bloom steps come after because they work with the initialised renderer. Geometry is drawn
 * through one type switch, with the current states either set just before or left over from the
 * batch's first geometry. Text bypasses the scene graph: it programs GX directly, draws one
 * textured quad per character, then restores cull, alpha, depth and vertex formats.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLPlatformRenderer.h"

#include <algorithm>

#include "engine/MemorySystem/kMemorySystem.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/Matrix/plMatrix_Mtx.h"
#include "platform/System/plSystem_Config.h"
#include "scenegraph/main/NiMain_ShadeProperty.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_TriStrips.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCAlphaState.h"
#include "scenegraph/renderer/NiRenderer_NGCSimpleStates.h"
#include "scenegraph/renderer/NiRenderer_NGCZBufferState.h"

pl::GxRenderMode kNDLPlatformRenderer::s_horizStretchedGXRenderMode;

namespace
{
constexpr unsigned int CLEAR_ALL = 7;
constexpr unsigned int FLUSH_FRAMES = 5;
constexpr unsigned int WARM_UP_FRAMES = 3;
} // namespace

const pl::GxRenderMode* kNDLPlatformRenderer::getInterlacedGXRenderMode(bool& timingTest)
{
    timingTest = false;
    switch (pl::viGetTvFormat())
    {
    case pl::VI_TVFORMAT_NTSC:
        return &pl::GX_NTSC_480_INT_DF;
    case pl::VI_TVFORMAT_PAL:
        // A PAL console whose 60 Hz setting is 1 gets the 480-line mode, and with other values of
        // the setting the 528-line one.
        return pl::getEuRgb60ModeSetting() == 1 ? &pl::GX_EURGB60_480_INT_DF : &pl::GX_PAL_528_INT_DF;
    case pl::VI_TVFORMAT_MPAL:
        return &pl::GX_MPAL_480_INT_DF;
    case pl::VI_TVFORMAT_EURGB60:
        return &pl::GX_EURGB60_480_INT_DF;
    default:
        // The constructor replaces this null with the NTSC interlaced mode, so other callers must
        // test for it themselves.
        return nullptr;
    }
}

const pl::GxRenderMode* kNDLPlatformRenderer::chooseRenderMode(bool& timingTest)
{
    timingTest = false;
    // Progressive output needs both the console setting and a video output that reports it can
    // carry it; if either is missing the interlaced table decides.
    if (pl::getProgressiveModeSetting() != 1 || pl::viGetDtvStatus() != 1)
        return getInterlacedGXRenderMode(timingTest);
    // The timing is measured only when the display is not already scanning progressively, that is,
    // when this start-up makes the switch.
    timingTest = pl::viGetScanMode() != pl::VI_PROGRESSIVE;
    switch (pl::viGetTvFormat())
    {
    case pl::VI_TVFORMAT_NTSC:
        return &pl::GX_NTSC_480_PROG;
    // PAL has no progressive entry of its own here, so it shares the 60 Hz one whatever the 60 Hz
    // setting says.
    case pl::VI_TVFORMAT_PAL:
    case pl::VI_TVFORMAT_EURGB60:
        return &pl::GX_EURGB60_480_PROG;
    case pl::VI_TVFORMAT_MPAL:
        return &pl::GX_MPAL_480_PROG;
    default:
        return nullptr;
    }
}

void kNDLPlatformRenderer::widenRenderMode(pl::GxRenderMode& mode)
{
    // The shift is capped by the origin so that the unsigned subtraction cannot wrap below zero.
    // An origin of 40 and a width of 640 become 25 and 670; an origin of 8 gives only 0 and 656.
    // Both edges move by d, so the picture stays centred.
    const std::uint16_t d = std::min<std::uint16_t>(15, mode.viXOrigin);
    mode.viXOrigin = static_cast<std::uint16_t>(mode.viXOrigin - d);
    mode.viWidth = static_cast<std::uint16_t>(mode.viWidth + 2 * d);
}

kNDLPlatformRenderer::kNDLPlatformRenderer()
{
    pl::viInit();
    bool timingTest = false;
    const pl::GxRenderMode* mode = chooseRenderMode(timingTest);
    // An unknown television is driven as NTSC rather than left without a
    // picture.
    s_horizStretchedGXRenderMode = mode ? *mode : pl::GX_NTSC_480_INT_DF;
    // Widening works on the static copy, which leaves the platform's shared mode tables untouched
    // and gives Initialize an address that outlives this constructor.
    widenRenderMode(s_horizStretchedGXRenderMode);
    if (timingTest)
        pl::viSetVSyncTimingTest();

    Initialize(640, 480, &s_horizStretchedGXRenderMode, false, true);

    if (timingTest)
    {
        // A hundred retraces take about 1.7 seconds at 60 Hz, which lets the test started before
        // Initialize gather its measurement before it is read.
        for (int i = 0; i < 100; ++i)
            pl::viWaitForRetrace();
        (void)pl::viGetVSyncTimingTest();
    }
    pl::gxSetDispCopyGamma(pl::GX_GM_1_0);
    // Set before the warm-up frames, because they have no content other than this clear colour.
    SetBackgroundColor(NiColor(0.0f, 0.0f, 0.0f));
    for (unsigned int i = 0; i < WARM_UP_FRAMES; ++i)
        clearedFrame();
    // The next flip lifts the black screen; from now on clears happen when a
    // target is begun, not with the display copy.
    ms_turnOffBlackScreen = true;
    SetDisplayCopyKeepsEFB(true);

    // This is the shape of the pixel buffer, not of the television: 640 by 480 gives 1.33 even
    // when getAspectRatio answers 1.78 for a wide screen. Without a default target it stays 0.
    if (NiRenderTargetGroup* group = GetDefaultRenderTargetGroup())
        if (Ni2DBuffer* buffer = group->GetBuffer(0))
            m_targetAspect = static_cast<float>(buffer->GetWidth()) / static_cast<float>(buffer->GetHeight());

    kMemorySystem& memory = kMemorySystem::get();
    // The buffer has to be large enough for the font of the console's own encoding, because
    // osInitFont fills it.
    const std::uint32_t fontSize =
        pl::osGetFontEncode() == pl::OS_FONT_ENCODE_SJIS ? pl::OS_FONT_SIZE_SJIS : pl::OS_FONT_SIZE_ANSI;
    m_font = static_cast<pl::OsFontHeader*>(
        memory.malloc(fontSize, 32, memory.getDefaultHeap(), __FILE__, __LINE__));
    // After this a non-null m_font means a usable font. A failed load gives the buffer back and
    // leaves null, which turns renderText into a call that does nothing.
    if (m_font && !pl::osInitFont(m_font))
    {
        memory.free(m_font);
        m_font = nullptr;
    }
    setupProjectedShadows();
    setupBasicBloom();
}

kNDLPlatformRenderer::~kNDLPlatformRenderer()
{
    if (m_font)
        kMemorySystem::get().free(m_font);
    m_font = nullptr;
    freeProjectedShadows();
    freeBasicBloom();
    // freeProjectedShadows drops only the caster properties, so the shared textures go here, each
    // target before the texture whose buffer it draws into, and all while the base renderer still
    // exists.
    m_workTarget = nullptr;
    m_workTexture = nullptr;
    m_stencilTarget = nullptr;
    m_stencilTexture = nullptr;
    m_standardMaterial = nullptr;
}

float kNDLPlatformRenderer::getAspectRatio() const
{
    return pl::getAspectRatioSetting() == 1 ? 16.0f / 9.0f : 4.0f / 3.0f;
}

void kNDLPlatformRenderer::drawByType(NiTriBasedGeom* geometry)
{
    // The NDL renderer draws only inside its views: the GX renderer's
    // drawing is called directly, without the base class's frame check.
    if (!geometry)
        return;
    // The geometry's own type value is what makes the downcasts valid. A type other than strips or
    // triangles draws nothing and reports nothing.
    switch (geometry->GetGeometryType())
    {
    case NiGeometry::GEOMETRY_STRIPS:
        Do_RenderTristrips(static_cast<NiTriStrips*>(geometry));
        break;
    case NiGeometry::GEOMETRY_TRIANGLES:
        Do_RenderShape(static_cast<NiTriShape*>(geometry));
        break;
    default:
        break;
    }
}

void kNDLPlatformRenderer::renderGeometry(NiTriBasedGeom* geometry, bool)
{
    if (!geometry)
        return;
    SetCurrentStates(geometry->GetCurrentPropertyState(), geometry->GetCurrentEffectState());
    drawByType(geometry);
}

// Opens a batch by making this geometry's states current and drawing it. Later batchGeometry calls
// reuse those states, so their geometries must share its properties and effects, and nothing may
// change the current states in between.
void kNDLPlatformRenderer::beginBatch(NiTriBasedGeom* geometry, bool)
{
    if (!geometry)
        return;
    SetCurrentStates(geometry->GetCurrentPropertyState(), geometry->GetCurrentEffectState());
    batchGeometry(geometry);
}

void kNDLPlatformRenderer::renderLines(NiLines* lines, NiPropertyState* properties,
                                       NiDynamicEffectState* effects)
{
    if (!lines)
        return;
    // The states come from the caller rather than from the lines; with null lines the function has
    // already returned and the current states are unchanged.
    SetCurrentStates(properties, effects);
    Do_RenderLines(lines);
}

void kNDLPlatformRenderer::batchGeometry(NiTriBasedGeom* geometry)
{
    drawByType(geometry);
}

void kNDLPlatformRenderer::clearedFrame()
{
    // A frame already open is used up rather than nested, so whether or not one was open at entry,
    // it is closed again by EndFrame below.
    if (GetFrameState() == FRAMESTATE_OUTSIDE_FRAME)
        BeginFrame();
    // Beginning the target with a clear and ending it at once makes the clear the whole content of
    // this pass.
    BeginUsingDefaultRenderTargetGroup(CLEAR_ALL);
    EndUsingRenderTargetGroup();
    EndFrame();
    DisplayFrame();
}

void kNDLPlatformRenderer::flush()
{
    // Null states replace those of the last geometry drawn, so the flushed frames do not run with
    // a scene's properties or effects.
    SetCurrentStates(nullptr, nullptr);
    // Read before the loop, because the first clearedFrame closes the frame and the answer would
    // then be lost.
    const bool wasOpen = IsInsideFrame();
    for (unsigned int i = 0; i < FLUSH_FRAMES; ++i)
    {
        clearedFrame();
        // With a frame open at entry, each pass ends it and opens another, which the next pass
        // uses up; the fifth leaves a new one open for the caller. With none open, clearedFrame
        // begins its own each time.
        if (wasOpen)
            BeginFrame();
    }
}

void kNDLPlatformRenderer::renderText(const char* text, unsigned long x, unsigned long y, const NiColor&)
{
    if (!text || !m_font)
        return;
    pl::GxCullMode cull = pl::GX_CULL_NONE;
    pl::gxGetCullMode(&cull);
    pl::gxSetCullMode(pl::GX_CULL_NONE);
    // Copies of the renderer's depth and alpha records are taken because the raw GX calls below
    // bypass them; the copies can then write the scene's settings back.
    const NiNGCZBufferState savedZ = *GetZBufferState();
    pl::gxSetZMode(true, pl::GX_ALWAYS, true);
    const NiNGCAlphaState savedAlpha = *GetAlphaState();
    // Both factors are one, so font texels are added to the picture: a black texel leaves the
    // pixel beneath as it was.
    pl::gxSetBlendMode(pl::GX_BM_BLEND, pl::GX_BL_ONE, pl::GX_BL_ONE, pl::GX_LO_CLEAR);

    float projection[4][4];
    // Top is 0 and bottom 480, so y grows downwards and positions are in a 640 by 480 space with
    // the origin at the top left.
    pl::mtxOrtho(projection, 0.0f, 480.0f, 0.0f, 640.0f, 0.0f, -100.0f);
    pl::gxSetProjection(projection, pl::GX_ORTHOGRAPHIC);
    float identity[3][4];
    pl::mtxIdentity(identity);
    pl::gxLoadPosMtxImm(identity, pl::GX_PNMTX0);
    pl::gxSetCurrentMtx(pl::GX_PNMTX0);

    // With no colour channel and a single stage that replaces its input by the texture, the text
    // takes its colour from the font sheet alone.
    pl::gxSetNumChans(0);
    pl::gxSetNumTevStages(1);
    pl::gxSetTevOp(0, pl::GX_REPLACE);
    pl::gxSetTevOrder(0, pl::GX_TEXCOORD0, pl::GX_TEXMAP0, pl::GX_COLOR_NULL);
    pl::gxClearVtxDesc();
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
    pl::gxSetVtxDesc(pl::GX_VA_TEX0, pl::GX_DIRECT);
    // Zero fraction bits make the 16-bit values whole pixels and whole texels. The types must
    // match the position and texture coordinate calls in drawCell, or GX misreads the vertex
    // stream.
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_S16, 0);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_TEX0, pl::GX_TEX_ST, pl::GX_S16, 0);
    NiNGCSetStandardSwapTables();

    drawString(x, y, text, GetBackbufferWidth(), GetBackbufferHeight());

    pl::gxSetCullMode(cull);
    savedAlpha.RestoreState();
    savedZ.RestoreState();
    // Format 0 goes back to floats, since later draws that use it with float vertices would
    // otherwise have their data read as 16-bit integers.
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_TEX0, pl::GX_TEX_ST, pl::GX_F32, 0);
}

void kNDLPlatformRenderer::drawString(unsigned long x, unsigned long y, const char* text, unsigned int width,
                                      unsigned int height)
{
    // For a 640 by 480 target the margins are 64 and 48 and the right limit is 576, so text asked
    // for at 0, 0 starts at 64, 48. A start further in is kept and becomes the left edge of
    // wrapped lines too.
    const std::int32_t mx = static_cast<std::int32_t>(width / 10);
    const std::int32_t my = static_cast<std::int32_t>(height / 10);
    const std::int32_t right = static_cast<std::int32_t>(width) - mx;
    const std::int32_t left = std::max<std::int32_t>(static_cast<std::int32_t>(x), mx);
    std::int32_t penX = left;
    std::int32_t penY = std::max<std::int32_t>(static_cast<std::int32_t>(y), my);
    const pl::OsFontHeader& font = *m_font;
    while (*text)
    {
        if (*text == '\n')
        {
            penX = left;
            penY += font.leading;
            ++text;
            continue;
        }
        void* sheet = nullptr;
        std::int32_t s = 0, t = 0, cellWidth = 0;
        // The call returns the position after the character it decoded, which can be more than one
        // byte on in a Shift-JIS font, so the text advances by its answer and not by one.
        const char* next = pl::osGetFontTexture(text, &sheet, &s, &t, &cellWidth);
        if (next == text)
            break; // nothing decoded: no font to draw with
        text = next;
        // An exact fit stays on the line: with a limit of 576, a character 16 wide is drawn at 560
        // but wraps at 561. The test is made once per character, so one wider than the whole line
        // is still drawn.
        if (penX + cellWidth > right)
        {
            penX = left;
            penY += font.leading;
        }
        // The sheet is returned per character and a font may span several, so the texture is set
        // up again for each one.
        pl::GxTexObj texture;
        pl::gxInitTexObj(&texture, sheet, font.sheetWidth, font.sheetHeight, font.sheetFormat, pl::GX_CLAMP,
                         pl::GX_CLAMP, false);
        pl::gxInitTexObjLOD(&texture, pl::GX_LINEAR, pl::GX_LINEAR, 0.0f, 0.0f, 0.0f, false, false,
                            pl::GX_ANISO_1);
        pl::gxLoadTexObj(&texture, pl::GX_TEXMAP0);
        float scale[3][4];
        // drawCell sends texel positions, and this matrix turns them into the 0 to 1 range: on a
        // sheet 512 wide, s of 128 becomes 0.25.
        pl::mtxScale(scale, 1.0f / font.sheetWidth, 1.0f / font.sheetHeight, 1.0f);
        pl::gxLoadTexMtxImm(scale, pl::GX_TEXMTX0, pl::GX_MTX2x4);
        pl::gxSetNumTexGens(1);
        pl::gxSetTexCoordGen2(pl::GX_TEXCOORD0, pl::GX_TG_MTX2x4, pl::GX_TG_TEX0, pl::GX_TEXMTX0, false,
                              pl::GX_PTIDENTITY);
        drawCell(penX, penY, s, t);
        // The pen moves by this character's own width, while drawCell draws the font's full cell,
        // so the quads of narrow characters can overlap.
        penX += cellWidth;
    }
}

void kNDLPlatformRenderer::drawCell(std::int32_t x, std::int32_t y, std::int32_t s, std::int32_t t)
{
    const std::int32_t w = m_font->cellWidth;
    const std::int32_t h = m_font->cellHeight;
    auto vertex = [](std::int32_t px, std::int32_t py, std::int32_t ps, std::int32_t pt)
    {
        pl::gxPosition3s16(static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 0);
        pl::gxTexCoord2s16(static_cast<std::int16_t>(ps), static_cast<std::int16_t>(pt));
    };
    // GX is promised four vertices, so exactly four must follow, each sending position before
    // texture coordinate. They run from the top left to the right, down and back. m_font must not
    // be null here; renderText has checked it.
    pl::gxBegin(pl::GX_QUADS, 0, 4);
    vertex(x, y, s, t);
    vertex(x + w, y, s + w, t);
    vertex(x + w, y + h, s + w, t + h);
    vertex(x, y + h, s, t + h);
    pl::gxEnd();
}

void kNDLPlatformRenderer::setupBasicBloom()
{
    if (!m_bloom)
        m_bloom = new kNDLRendererBasicBloom(this);
}

void kNDLPlatformRenderer::freeBasicBloom()
{
    delete m_bloom;
    // Null makes the bloom getters answer null, a repeated free do nothing and a later
    // setupBasicBloom build a new object.
    m_bloom = nullptr;
}

NiTexture::FormatPrefs kNDLPlatformRenderer::projectedShadowFormat()
{
    NiTexture::FormatPrefs prefs;
    // 32-bit colour stands unless the default target reports exactly 16 bits per pixel; a missing
    // group or format leaves it as it is.
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    if (NiRenderTargetGroup* group = GetDefaultRenderTargetGroup())
        if (const NiPixelFormat* format = group->GetPixelFormat(0))
            if (format->GetBitsPerPixel() == 16)
                prefs.m_ePixelLayout = NiTexture::FormatPrefs::HIGH_COLOR_16;
    prefs.m_eAlphaFmt = 0;
    prefs.m_eMipMapped = 0;
    return prefs;
}

NiRenderedTexture* kNDLPlatformRenderer::createProjectedShadowTexture(kShadow::keShadowQuality quality)
{
    // The quality is an index into the table, so its range is tested before the read; the test
    // relies on HIGH being the lowest value and LOW the highest.
    const std::uint32_t side = quality >= kShadow::QUALITY_HIGH && quality <= kShadow::QUALITY_LOW
                                   ? PROJECTED_SHADOW_RESOLUTION[quality]
                                   : PROJECTED_SHADOW_RESOLUTION[kShadow::QUALITY_LOW];
    return NiRenderedTexture::Create(this, side, side, this, projectedShadowFormat(),
                                     Ni2DBuffer::MULTISAMPLE_NONE, 1);
}

NiRenderTargetGroup* kNDLPlatformRenderer::createProjectedShadowTarget(NiRenderedTexture* texture)
{
    return texture ? NiRenderTargetGroup::Create(this, texture->GetBuffer(), this, false, false) : nullptr;
}

NiRenderedTexture* kNDLPlatformRenderer::getProjectedShadowStencilTexture()
{
    setupProjectedShadows();
    return m_stencilTexture;
}

void kNDLPlatformRenderer::setupProjectedShadows()
{
    if (m_projectedShadowsSetUp)
        return;
    m_projectedShadowsSetUp = true;
    // Unlit, flat, without vertex colours, textures or depth: the caster
    // shows as one colour over everything drawn before it.
    auto* vertexColour = new NiVertexColorProperty();
    // Clearing the 0x38 bits of 8 leaves 0.
    vertexColour->SetFlags(static_cast<std::uint16_t>(8 & ~0x38));
    m_projectedShadowMaterial = new NiMaterialProperty();
    m_projectedShadowMaterial->SetEmittance(NiColor(0.0f, 0.0f, 0.0f));
    m_projectedShadowMaterial->IncRevisionID();
    auto* shade = new NiShadeProperty();
    shade->SetFlags(static_cast<std::uint16_t>(1 & ~1));
    auto* depth = new NiZBufferProperty();
    // 15 without its two low bits is 12, which takes depth out of the caster's drawing.
    depth->SetFlags(static_cast<std::uint16_t>(15 & ~3));
    m_projectedShadowProperties[0] = vertexColour;
    // The array and m_projectedShadowMaterial share one object, so a colour set through
    // getProjectedShadowMaterial reaches the casters that carry this list.
    m_projectedShadowProperties[1] = m_projectedShadowMaterial;
    m_projectedShadowProperties[2] = new NiTexturingProperty();
    m_projectedShadowProperties[3] = shade;
    m_projectedShadowProperties[4] = depth;

    // These have their own null tests because they outlive freeProjectedShadows: a second setup
    // rebuilds the properties but keeps the stencil, which is drawn only once.
    if (!m_stencilTexture)
    {
        m_stencilTexture = NiRenderedTexture::Create(this, 16, 16, this, projectedShadowFormat(),
                                                     Ni2DBuffer::MULTISAMPLE_NONE, 1);
        m_stencilTarget = createProjectedShadowTarget(m_stencilTexture);
    }
    if (!m_workTexture)
    {
        // Made at the finest quality, so the shared blur texture is no smaller than the shadow
        // textures that use it.
        m_workTexture = createProjectedShadowTexture(kShadow::QUALITY_HIGH);
        m_workTarget = createProjectedShadowTarget(m_workTexture);
    }
}

// The textures and targets stay until the renderer goes.
void kNDLPlatformRenderer::freeProjectedShadows()
{
    if (!m_projectedShadowsSetUp)
        return;
    // With the flag down, getProjectedShadowPropertyList answers null and the next setup builds
    // the properties again.
    m_projectedShadowsSetUp = false;
    m_projectedShadowMaterial = nullptr;
    for (NiPropertyPtr& p : m_projectedShadowProperties)
        p = nullptr;
}
