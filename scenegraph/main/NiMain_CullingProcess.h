#pragma once
// What an object visited by culling hands itself to. The frustum test and
// the visible set belong to the concrete culler.
#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiAVObject;

class NiCullingProcess : public NiMemObject
{
public:
    virtual ~NiCullingProcess() = default;
    // Tests the object and, when it is visible, calls its OnVisible.
    virtual void Process(NiAVObject* object) = 0;
};
