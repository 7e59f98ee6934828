/*
 * Guards the renderer's drawing sequence and routes class-wide clean-up to the current renderer. A
 * frame goes through BeginFrame, BeginUsingRenderTargetGroup, SetCameraData and drawing,
 * EndUsingRenderTargetGroup, EndFrame and DisplayFrame. Each frame or target step checks the
 * state, calls its Do_ operation and advances only if that succeeds, so a failed step can be tried
 * again. The static Remove functions go through ms_pkRenderer and do nothing while it is null.
 */
#include "scenegraph/main/NiMain_Renderer.h"

#include "scenegraph/main/NiMain_Accumulator.h"
#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_RenderTargetGroup.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_TriStrips.h"

NiImplementRTTI(NiRenderer, NiObject);

NiRenderer* NiRenderer::ms_pkRenderer = nullptr;
char NiRenderer::ms_acErrorString[256] = {};
bool NiRenderer::ms_bWarnedNullTarget = false;
unsigned int NiRenderer::ms_uiWarnings = 0;

bool NiRenderer::CreateSourceTextureRendererData(NiSourceTexture* texture)
{
    return texture && texture->GetRendererData();
}

NiRenderer::NiRenderer()
{
    // A renderer made while another is current does not replace it.
    if (!ms_pkRenderer)
        ms_pkRenderer = this;
}

NiRenderer::~NiRenderer()
{
    // The accumulator goes while ms_pkRenderer is still set. If this is the current renderer,
    // Remove calls made meanwhile reach the Purge functions of this base, since the derived part
    // is already destroyed.
    m_spAccum = nullptr;
    ms_pkRenderer = nullptr;
}

void NiRenderer::_SDMShutdown()
{
    // Only the pointer is cleared; the renderer itself is not deleted. Later Remove calls do
    // nothing, and the next renderer constructed becomes current.
    ms_pkRenderer = nullptr;
    ms_acErrorString[0] = '\0';
}

void NiRenderer::Warning(const char*, ...)
{
    ++ms_uiWarnings;
}

void NiRenderer::RemoveEffect(NiDynamicEffect* effect)
{
    // The base PurgeEffect is empty, so this has an effect only when the concrete renderer
    // overrides it. The other Remove functions work the same way.
    if (ms_pkRenderer)
        ms_pkRenderer->PurgeEffect(effect);
}

void NiRenderer::RemoveMaterial(NiMaterialProperty* material)
{
    if (ms_pkRenderer)
        ms_pkRenderer->PurgeMaterial(material);
}

void NiRenderer::RemoveGeometryData(NiGeometryData* data)
{
    if (ms_pkRenderer)
        ms_pkRenderer->PurgeGeometryData(data);
}

void NiRenderer::RemoveScreenTextureRendererData(NiScreenTexture* texture)
{
    if (ms_pkRenderer)
        ms_pkRenderer->PurgeScreenTextureRendererData(texture);
}

void NiRenderer::RemoveSkinPartitionRendererData(NiSkinPartition* partition)
{
    if (ms_pkRenderer)
        ms_pkRenderer->PurgeSkinPartitionRendererData(partition);
}

void NiRenderer::Do_BatchRenderShape(NiTriShape* shape)
{
    // The states are set even when nothing can be drawn, and before the draw so that
    // Do_RenderShape can read them. They are plain pointers that stay set after the call, so they
    // must not be used once the shape's states are gone. The shape must not be null.
    SetCurrentStates(shape->GetCurrentPropertyState(), shape->GetCurrentEffectState());
    if (IsDrawing())
        Do_RenderShape(shape);
}

void NiRenderer::Do_BatchRenderStrips(NiTriStrips* strips)
{
    SetCurrentStates(strips->GetCurrentPropertyState(), strips->GetCurrentEffectState());
    if (IsDrawing())
        Do_RenderTristrips(strips);
}

NiAccumulator* NiRenderer::GetSorter() const
{
    return m_spAccum;
}
void NiRenderer::SetSorter(NiAccumulator* accumulator)
{
    // The counted pointer takes the new accumulator before it drops the old one; null just
    // releases the old.
    m_spAccum = accumulator;
}

Ni2DBuffer* NiRenderer::GetDefaultBackBuffer() const
{
    NiRenderTargetGroup* group = GetDefaultRenderTargetGroup();
    // A default group without colour buffers also gives null, and the back buffer size is then 0.
    return group ? group->GetBuffer(0) : nullptr;
}

void NiRenderer::BeginFrame()
{
    if (m_eFrameState == FRAMESTATE_OUTSIDE_FRAME && Do_BeginFrame())
        m_eFrameState = FRAMESTATE_INSIDE_FRAME;
}

void NiRenderer::EndFrame()
{
    // End the use of the target group before this call: outside the frame
    // EndUsingRenderTargetGroup is ignored, and the flag would stay set.
    if (m_eFrameState == FRAMESTATE_INSIDE_FRAME && Do_EndFrame())
        m_eFrameState = FRAMESTATE_WAITING_FOR_DISPLAY;
}

void NiRenderer::DisplayFrame()
{
    if (m_eFrameState == FRAMESTATE_WAITING_FOR_DISPLAY && Do_DisplayFrame())
    {
        m_eFrameState = FRAMESTATE_OUTSIDE_FRAME;
        // Only displayed frames are counted, so the ID stays the same from BeginFrame until a
        // successful DisplayFrame.
        ++m_uiFrameID;
    }
}

void NiRenderer::BeginUsingRenderTargetGroup(NiRenderTargetGroup* group, unsigned int clearMode)
{
    if (!IsInsideFrame() || m_bRenderTargetGroupActive)
        return;
    if (!group)
    {
        // The flag is class-wide, so a second renderer does not warn again.
        if (!ms_bWarnedNullTarget)
        {
            Warning("NiRenderer::BeginUsingRenderTargetGroup> Failed - NULL pointer for render target. Call "
                    "BeginUsingDefaultRenderTargetGroup if you intended to use the backbuffer instead.");
            ms_bWarnedNullTarget = true;
        }
        return;
    }
    if (Do_BeginUsingRenderTargetGroup(group, clearMode))
        m_bRenderTargetGroupActive = true;
}

void NiRenderer::BeginUsingDefaultRenderTargetGroup(unsigned int clearMode)
{
    // Tested here as well, so that the default group is not asked for in the wrong state. A
    // missing default group ends in the null case of the call below.
    if (!IsInsideFrame() || m_bRenderTargetGroupActive)
        return;
    BeginUsingRenderTargetGroup(GetDefaultRenderTargetGroup(), clearMode);
}

void NiRenderer::EndUsingRenderTargetGroup()
{
    if (IsInsideFrame() && m_bRenderTargetGroupActive && Do_EndUsingRenderTargetGroup())
        m_bRenderTargetGroupActive = false;
}

void NiRenderer::SetCameraData(const NiCamera* camera)
{
    if (!camera || !IsDrawing())
        return;
    const NiMatrix3& r = camera->GetWorldRotate();
    // Columns 0, 1 and 2 of the world rotation are passed as direction, up and right, in that
    // order.
    Do_SetCameraData(camera->GetWorldTranslate(), r.GetCol(0), r.GetCol(1), r.GetCol(2), camera->GetViewFrustum(),
                     camera->GetViewPort(), 0.0f, 1.0f);
}

void NiRenderer::BeginBatch(NiPropertyState* propertyState, NiDynamicEffectState* effectState)
{
    // Set before the call, so an override of Do_BeginBatch already sees the batch as open.
    m_bBatchOpen = true;
    Do_BeginBatch(propertyState, effectState);
}
