#pragma once
// Culls a scene for a camera and draws what is visible through the current
// renderer: through its accumulator when it has one, else in culling order.
class NiAVObject;
class NiCamera;
class NiCullingProcess;
class NiVisibleArray;

// Uses the culler's visible set when none is passed; 0 when there is none.
// Answers the number of visible objects.
unsigned int NiDrawScene(NiCamera* camera, NiAVObject* scene, NiCullingProcess& culler,
                         NiVisibleArray* visibleSet = nullptr);
// Hands the array to the renderer's accumulator, or draws it at once without
// one; 0 without a renderer, else the array's count.
unsigned int NiDrawVisibleArrayAppend(NiVisibleArray& array);
