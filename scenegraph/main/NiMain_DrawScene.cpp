/*
 * Draws one camera's view of a scene: the culler fills the visible array, which then goes to the
 * renderer's sorter or, without one, is drawn in array order. NiDrawScene brackets the hand-over
 * with the sorter's start and finish; NiDrawVisibleArrayAppend does neither.
 */
#include "scenegraph/main/NiMain_DrawScene.h"

#include "scenegraph/main/NiMain_Accumulator.h"
#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_CullingProcess.h"
#include "scenegraph/main/NiMain_Geometry.h"
#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_VisibleArray.h"

unsigned int NiDrawScene(NiCamera* camera, NiAVObject* scene, NiCullingProcess& culler, NiVisibleArray* visibleSet)
{
    if (!visibleSet)
        visibleSet = culler.GetVisibleSet();
    if (!visibleSet)
        return 0;
    // Without a scene nothing is culled, and the array would keep whatever
    // it held: nothing is drawn then.
    if (!scene)
        return 0;
    NiRenderer* renderer = NiRenderer::ms_pkRenderer;
    // Here the array is neither cleared nor refilled, so the answer counts its earlier contents.
    if (!renderer || !camera)
        return visibleSet->GetCount();
    renderer->SetCameraData(camera);
    // Emptied before culling so that the drawing and the count cover this pass alone.
    visibleSet->RemoveAll();
    culler.Process(camera, scene, visibleSet);
    NiAccumulatorPtr sorter = renderer->GetSorter();
    if (sorter)
        sorter->StartAccumulating(camera);
    NiDrawVisibleArrayAppend(*visibleSet);
    if (sorter)
        sorter->FinishAccumulating();
    return visibleSet->GetCount();
}

unsigned int NiDrawVisibleArrayAppend(NiVisibleArray& array)
{
    NiRenderer* renderer = NiRenderer::ms_pkRenderer;
    if (!renderer)
        return 0;
    if (NiAccumulator* sorter = renderer->GetSorter())
    {
        sorter->RegisterObjectArray(array);
    }
    else
    {
        const std::uint32_t count = array.GetCount();
        for (std::uint32_t i = 0; i < count; ++i)
            array.GetAt(i)->RenderImmediate(renderer);
    }
    return array.GetCount();
}
